// The words and numbers of casting: refusal codes and their texts, the
// throttles, the no-cast places, the cast-block line, the use, bias and
// light texts.

// The client decides some refusals itself under the server's own codes; the
// others are keyed by name.
export const Refusal = Object.freeze({
  NoPoints: 1,
  Recovering: 2,
  Dead: 3,
  Unknown: 4,
  NotLearnt: 5,
  NoTarget: 6,
  Sight: 7,
  NotInVersion: 9,
  Tired: 10,
  Running: 11,
  Crouching: 12,
  Paused: 14,
  Pool: 15,
  Elysium: 16,
  Shrine: 17,
  NoCastHere: 18,
  NotStarted: 19,
  NoDispell: 25,
  GhostCall: 26,
  Silenced: 32,
  NoWallRoom: 33,
  Cooldown: 40,
  Hushed: 42,
  Empty: 'empty',
  Control: 'control',
  Aim: 'aim',
});

export const refusalTexts = Object.freeze({
  1: 'Not enough spell points.',
  2: 'Still recovering.',
  3: 'The dead cannot cast.',
  4: 'Unknown spell.',
  5: 'You have not learnt that spell.',
  6: 'No target in range.',
  7: 'No line of sight.',
  8: 'You must face your target.',
  9: 'That kind of spell is not in this version yet.',
  10: 'Too tired - rest a moment.',
  11: 'You cannot cast while running.',
  12: 'You cannot cast while crouching.',
  13: 'The match is over.',
  14: 'Spells are paused by an admin.',
  15: 'You cannot cast in a pool your team has not fully biased.',
  16: 'You cannot cast in Elysium.',
  17: 'You cannot cast on a shrine.',
  18: 'You cannot cast here.',
  19: 'The match has not started yet - wait for NOW!',
  20: 'You have cast too many Walls!',
  21: 'You have cast too many Runes!',
  22: 'There are too many runes nearby already!',
  23: "You can't place a Rune in a Shrine!",
  24: 'There is no room there.',
  25: 'There is no wall in front of you to dispell.',
  26: 'There is no ghost of your team to call.',
  27: 'An aura of that kind is already here.',
  28: 'That spell is not allowed in this arena.',
  29: 'A closed door is in the way - open it or step back to place the rune.',
  30: 'A wall is in the way - there is no room for the rune there.',
  31: 'The ground rises too high there for a rune - step closer or onto it.',
  32: 'You are silenced - step out of the Sealing Circle.',
  33: 'No room for the wall here.',
  41: 'Not now - see the chat for why.',
  42: 'You are hushed - no spells for a moment (your ultimate still fires).',
  43: 'Your song falls silent.',
  empty: 'No spell in that slot (K: your spells).',
  aim: 'Nobody on your aim line - aim straight at them.',
});

export const castTexts = Object.freeze({
  other: (code) => `Cast refused (${code}).`,
  cooldown: (name, seconds) => `${name} is not ready yet (${seconds} s).`,
  ghostCall: (deadS, againS) => `There is no ghost of your team to call (dead ${deadS} s, not called in the last ${againS} s).`,
  outOfRange: 'Out of range.',
  stunned: 'You are stunned - you can\'t cast.',
  feared: 'You are feared - you can\'t cast while you flee.',
  runningFlyToast: 'Can\'t cast while flying forward fast - strafe, back up or slow down',
  runningAlwaysToast: 'Can\'t cast while running - press R to walk',
  runningToast: 'Can\'t cast while running - release Shift',
  runningFlyLog: 'You cannot cast while flying forward fast.',
  tiredToast: 'Too tired to cast - rest a moment',
  ultOther: 'Your ultimate was refused.',
  ultCharge: (percent) => ` (${percent}%)`,
  ultWait: (seconds) => ` (${seconds} s)`,
});

// The server's ghost-call rule when it sends none.
export const GHOST_CALL_DEFAULTS = Object.freeze({ deadS: 5, againS: 20 });

// Ultimate refusals are keyed apart from the spell codes, so that the two
// never share a throttle.
export const ULT_KEY = 'ult';

export const CASTING_TIMES = Object.freeze({
  noCastSoundMs: 500,
  repeatMs: 2500,
  tapMs: 500,
  torchMs: 1000,
  flickerMs: 100,
});

// Warnings that the cast-warnings setting silences.
export const WARNING_CODES = Object.freeze([2, 10, 11, 12]);

// Grid cell codes: where nobody casts while the bias pacing says so.
export const NoCastPlace = Object.freeze({
  elysium: 210,
  shrineFrom: 150,
  shrineTo: 168,
  otherFrom: 211,
  otherTo: 219,
});
export const POOL_CODES = Object.freeze({ from: 120, to: 148 });
// A pool or place counts while the body is less than this above its floor.
export const PLACE_REACH = 96;
export const CELL = 64;

// Rule bits of the arena.
export const RuleBit = Object.freeze({ NoPoolBias: 8, TeammatesTargetable: 16384 });

export const RUNEWRIGHT = 1;
export const FULL_BIAS = 100;

// Spells with rules of their own.
export const THREADSWAP = 410;
export const FALLBACK_DISPELL_RANGE = 400;
// Without aim assist a targeted spell sees along the aim this far.
export const AIM_LINE_LENGTH = 100000;
export const FRIENDLY_CONE_DEG = 10;
export const TOOLTIP_CACHE = 200;
export const FULL_TURN = 4096;
export const MAX_PITCH_DEG = 90;
// The view's half-height as a tangent (the column renderer's projection).
export const VIEW_HALF_TAN = 156.5 / 225;

// Looking for a shrine or pool to tell about.
export const BIAS_LOOK = Object.freeze({ cells: 2, maxDeg: 90, reach: 97 });
// A pool site's marker stands this far above its cell's floor.
export const SITE_MARKER_RISE = 40;

export const useTexts = Object.freeze({
  resurrect: 'You attempt to resurrect...',
});

export const biasTexts = Object.freeze({
  inert: 'Inert pool: no order can bias it - a Runewright\'s ley fills here.',
  runewright: 'Runewrights cannot bias pools.',
  inside: 'Pools bias on their own while you stand in them.',
  stepIn: 'Step into the pool to bias it.',
  nothing: 'B tells how a shrine or pool stands: face one nearby. Shrines bias on their own while you stand near them, pools while you stand in them.',
});

export const torchTexts = Object.freeze({ on: 'You carry a light', off: 'Light put away' });
export const LIGHT_LEVEL = Object.freeze({ effect: 40, torch: 24 });

export const castBlockTexts = Object.freeze({
  flying: 'Flying fast - no casting',
  runningAlways: 'Running - no casting (R: walk)',
  running: 'Running - no casting',
  crouching: 'Crouching - no casting',
  pool: 'In a pool not fully yours - no casting',
  elysium: 'In Elysium - no casting',
  shrine: 'On a shrine - no casting',
  other: 'No casting here',
  tired: 'Too tired to cast',
  cooldown: (name, seconds) => `${name} not ready (${seconds} s)`,
});

export const companionTexts = Object.freeze({
  tip: 'Right-click (or long-press) to change it, or /companion.',
});
