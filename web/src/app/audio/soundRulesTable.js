// The game's fixed audio vocabulary: levels, ranges, gains and sound ids.

// Every sound effect and announcer line starts at -3 dB.
export const BASE_LEVEL_DB = -3;

export const SCREAM_RANGE = 2048;
export const MECHANISM_RANGE = 640;
// Goblin poof, monster rise and monster wind-up.
export const CREATURE_SOUND_RANGE = 1664;
// Within this many units (on either axis) a death counts as nearby.
export const NEAR_SCREAM_DISTANCE = 512;

export const MENU_MUSIC_GAIN = 144 / 256;
export const MUSIC_GAIN = 96 / 256;

export const SoundId = Object.freeze({
  hurt: 3,
  levelUp: 8,
  bias: 9,
  noCast: 23,
  goblinPoof: 62,
  monsterRise: 68,
  shrine: 86,
  evilLaugh: 92,
  featChime: 1000,
});

// Death screams, by their legacy names.
export const Scream = Object.freeze({
  male: 2, // maltaps1
  warden: 87, // maltaps2
  female: 88, // femtaps1
});

export const MONSTER_WIND_UP = 55;
// Monster attacks that warn with the wind-up sound.
export const WIND_UP_ATTACKS = Object.freeze(['pulse', 'single']);

// Death screams of male mages by mage id; female mages scream `Scream.female`.
export const mageScreams = Object.freeze({
  male: Scream.male,
  ember: Scream.male,
  warden: Scream.warden,
  'hallow-male': Scream.male,
  'harvest-mage': Scream.male,
});

// Image-name prefixes of the non-player bodies whose scream is not the male one.
export const bodyScreamPrefixes = Object.freeze([
  Object.freeze({ prefixes: Object.freeze(['ming_', 'mel_']), scream: Scream.warden }),
  Object.freeze({ prefixes: Object.freeze(['just_', 'frey_']), scream: Scream.female }),
]);

// The announcer's lines; each line's file is "Announcer-" + line + ".wav".
export const announcerLines = Object.freeze({
  'cinder-vow-wins': 1001,
  'moon-veil-wins': 1002,
  'reed-vigil-wins': 1003,
  stalemate: 1004,
  offense: 1005,
  defense: 1006,
  'objective-complete': 1007,
});

// The winning order's line, by order number.
export const winnerLines = Object.freeze({ 1: 'cinder-vow-wins', 2: 'moon-veil-wins', 3: 'reed-vigil-wins' });
export const NO_WINNER_LINE = 'stalemate';
export const announcerFile = (line) => `Announcer-${line}.wav`;

// The ultimate effects' sounds; each file is "Ult-" + name + ".wav".
export const ultimateSounds = Object.freeze({
  ready: 1010,
  'fire-ally': 1011,
  'fire-enemy': 1012,
  'empower-cast': 1013,
  'empower-loop': 1014,
  'empower-end': 1015,
  'cataclysm-windup': 1016,
  'cataclysm-impact': 1017,
  'cataclysm-interrupt': 1018,
  'dawnward-cast': 1019,
  'dawnward-shield': 1020,
  'dawnward-shield-break': 1021,
});
export const ultimateSoundFile = (name) => `Ult-${name}.wav`;

// The engine's own sounds play their ambient level with this volume.
export const OWN_SOUND_VOLUME = 5;
export const FEAT_CHIME_FILE = 'Ping.wav';

// The song of each place outside the arena.
export const placeSongs = Object.freeze({
  login: Object.freeze({ name: 'Menu', gain: MENU_MUSIC_GAIN }),
  characters: Object.freeze({ name: 'Menu', gain: MENU_MUSIC_GAIN }),
  lobby: Object.freeze({ name: 'Chat', gain: MUSIC_GAIN }),
});
// The arena song when the grid has no song of its own.
export const ARENA_FALLBACK_SONG = 'Play';
