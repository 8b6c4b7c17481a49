import { druidQuietSounds, briarDartSpriteScale } from './druidTable.js';

export function druidSoundVolume(spell) {
  return druidQuietSounds[spell] ?? 1;
}

export function briarDartScale(spell, property) {
  return spell === briarDartSpriteScale.spell && briarDartSpriteScale.fields.includes(property) ? briarDartSpriteScale.scale : 1;
}

export function druidSoundFile(name) {
  return `Druid-${name}.wav`;
}
