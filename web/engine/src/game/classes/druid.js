import { druidQuietSounds, briarDartSpriteScale, druidSpellNames, druidSpells } from './druidTable.js';

export function druidSoundVolume(spell) {
  return druidQuietSounds[spell] ?? 1;
}

export function briarDartScale(spell, property) {
  return spell === briarDartSpriteScale.spell && briarDartSpriteScale.fields.includes(property) ? briarDartSpriteScale.scale : 1;
}

export function druidSoundFile(name) {
  return `Druid-${name}.wav`;
}

const castableNames = new Map(druidSpells.map((s) => [s.id, s.name]));

// The Druid's castable spell ids.
export const druidCastable = Object.freeze(new Set(castableNames.keys()));

// A Druid spell family: the display name a Druid spell shares with its
// effects, or nothing for a spell of no Druid family.
export function druidFamily(spellId) {
  return castableNames.get(spellId) ?? druidSpellNames[spellId];
}
