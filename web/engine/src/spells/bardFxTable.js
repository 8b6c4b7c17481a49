// What the Bard effects draw: the art's size ratios and exact quads, burst
// sizes, the spells whose rank look is the second, the songs' cast arts, the
// floor mask kinds, the timings, and the rules of the spell-icon list.

import { BardSpell as B, BardSpell2 as B2, BardSpell3 as B3, bardTuning } from '../game/classes/bardTable.js';
import { ultimateTuning } from '../game/spells/ultimatesTable.js';

// A decal is the effect's diameter times its art's ratio: the art's canvas
// is wider than the ring it paints.
export const artRatio = Object.freeze({
  ring: 531.332 / 224,
  pulse: 503.849 / 224,
  hymnBurst: 1404.343 / 384,
  windup: 847.448 / 288,
  shockwave: 1009.973 / 288,
  crescendo: 448 / 224,
  drumPulse: 442.811 / 128,
  refrain: 540.981 / 224,
});

// Arts drawn to an exact quad: `quad` wide for a ring `across` wide.
export const artQuads = Object.freeze({
  'cadence/cast': Object.freeze({ quad: 670.25, across: 576 }),
  'cadence/tempo-ring': Object.freeze({ quad: 109.71, across: 96 }),
  'dissonant-field/field': Object.freeze({ quad: 365.71, across: 320 }),
  'dissonant-field/pulse': Object.freeze({ quad: 365.71, across: 320 }),
  'dissonant-field/fade': Object.freeze({ quad: 365.71, across: 320 }),
});

export const burstSizes = Object.freeze({
  discordantWave: 320,
  discordantWave2: (320 * 192) / 160,
  rally: 576,
  requiem: 512,
  shatterpitch: 192,
  crescendo: 448,
});

export const bardFxSizes = Object.freeze({
  overlayHeight: 80,
  footLine: 248 / 256,
  depthBias: 4,
  drumHeight: 64,
  defaultRadius: 224,
  secondSong: 0.9,
  rallyLift: 40,
  requiemLift: 32,
  // The Resounding Chord's wave: its length and the apex cut off its art.
  chordLength: 224,
  chordApex: 16,
  // The chord's facing travels in the stacks byte, in these steps of 4096.
  chordFacingStep: 16,
});

export const bardFxTiming = Object.freeze({
  loopMs: 1000,
  oneShotExtraMs: 50,
  muteMs: 600,
  moteMs: 1500,
  moteExtraMs: 100,
  windupExtraMs: 150,
});

// Floor mask kinds.
export const BardMask = Object.freeze({
  songBase: 300, pulse: 301, crescendo: 302, battleHymn: 311, windup: 312, shockwave: 313, chord: 320, drumPulse: 321,
  field: 322, fieldPulse: 323, cadenceBurst: 324, cadenceRing: 325,
});

// Song message kinds and flags; a song's slot by its flags.
export const SongKind = Object.freeze({ State: 0, Pulse: 1 });
export const SongFlag = Object.freeze({ Start: 1, End: 2, FreeForAll: 8, Second: 16, Refrain: 32 });
export const SongSlot = Object.freeze({ Song: 0, Second: 1, Refrain: 2 });

// The spells drawn with the second rank's look.
export const rankTwoSpells = Object.freeze(new Set([
  B3.wardingHum2, B3.discordantWave2, B3.shatterpitch2, B3.shatterpitch2Echo, B3.resonantBolt2, B3.resonantBolt2Echo,
]));

// The cast art of a song, by its rank 1 song.
export const songCastArts = Object.freeze({
  [B.marchOfHaste]: 'march-of-haste/cast',
  [B.hymnOfMending]: 'hymn-of-mending/cast',
  [B.songOfTheLey]: 'song-of-the-ley/cast',
  [B.balladOfCourage]: 'ballad-of-courage/cast',
  [B2.dirgeOfWeariness]: 'dirge-of-weariness/cast',
});

// Spell families as the song messages and impacts name them.
export const bardFamilies = Object.freeze({
  discord: Object.freeze([B.discord]),
  lullaby: Object.freeze([B.lullaby]),
  hush: Object.freeze([B.hush]),
  echo: Object.freeze([B.echo]),
  crescendo: Object.freeze([B.crescendo]),
  chord: Object.freeze([B2.resoundingChord, B2.chordHit]),
  lament: Object.freeze([B2.lament, B2.lamentMark]),
  counterpoint: Object.freeze([B2.counterpoint, B2.counterpointEffect]),
  requiem: Object.freeze([B2.requiem, B2.requiemMark]),
  wardingHum: Object.freeze([B2.wardingHum, B3.wardingHum2]),
  cadence: Object.freeze([B3.cadence]),
  field: Object.freeze([B3.dissonantField]),
  fieldTick: Object.freeze([B3.dissonantTick]),
  encore: Object.freeze([B2.encore]),
  discordantWave: Object.freeze([B2.discordantWave, B3.discordantWave2]),
  rally: Object.freeze([B2.rally]),
  drum: Object.freeze([B2.warDrum]),
  drumBeat: Object.freeze([B2.warDrumBeat]),
  shatterpitch: Object.freeze([B2.shatterpitch, B2.shatterpitchEcho, B3.shatterpitch2, B3.shatterpitch2Echo]),
});

// An impact of this kind struck a spell wall.
export const WALL_IMPACT_KIND = 7;

export const bardTimes = Object.freeze({
  drumMs: bardTuning.drumMs,
  drumRadius: bardTuning.drumRadius,
  fieldMs: bardTuning.fieldMs,
  fieldRadius: bardTuning.fieldRadius,
  cadenceRadius: bardTuning.cadenceRadius,
  hymnRadius: ultimateTuning.battleHymn.radius,
  hymnMs: ultimateTuning.battleHymn.durationMs,
  finaleRadius: ultimateTuning.thunderousFinale.radius,
  windupMs: ultimateTuning.thunderousFinale.windupMs,
  finaleRings: 4,
});

// ------------------------------------------------------------ spell icons

export const SPELL_ICONS_URL = '/art/spellicons.json';
export const MAX_SPELL_ICONS = 1024;
export const SPELL_ICON_KEY = /^[a-z0-9][a-z0-9-]{0,31}$/;
// A path in /art/ (folders of word characters and hyphens) to a file
// "spellicon-….png".
export const SPELL_ICON_URL = /^\/art\/(?:[\w-]+\/)*spellicon-[\w.-]+\.png$/;
export const CRESCENDO_PIPS = 'crescendo-pips-';
export const ANTHEM_KEY = 'anthem-second-key-';
export const LARGE_PIPS = '-128';
