// The vitals layer's words, sizes and times: the four bars, the experience
// row, the spell bar's titles and school colours, the ghost and Elysium
// texts, the badges of invulnerability and the timers of the small pops.

export const bars = Object.freeze([
  Object.freeze({ id: 'hp', label: 'Health' }),
  Object.freeze({ id: 'sp', label: 'Spell points' }),
  Object.freeze({ id: 'fat', label: 'Fatigue' }),
  Object.freeze({ id: 'ley', label: 'Ley' }),
]);

// Ley counts the seconds taken off a 40-second full refill, at most 30.
export const LEY_MAX = 30;
export const LEY_FULL_S = 40;
export const LOW_HEALTH = 0.35;

export const vitalsTexts = Object.freeze({
  blockTitle: 'Tap to show numbers',
  running: ' running',
  leySlow: 'slow',
  leySeconds: (s) => `${s} s`,
  leyTitle: (ley) => `Ley - how fast your spell points refill: ${ley > 0
    ? `full refill in ${LEY_FULL_S - ley} s`
    : `full refill in ${LEY_FULL_S} s or slower (never stopped: at least a slow trickle)`}`,
  expTitle: 'Experience',
  funLabel: 'Fun exp',
  funTag: 'just for fun',
  funTitle: 'Just for fun: the experience you would have earned this match at your level under the normal rules. Nothing is saved - Arch Magi never gain experience and nothing in the Arch Magus Arena counts.',
  funPopsSetting: 'Arch Magus Arena: small "+120" pops by the Fun exp line as the experience you would have earned ticks up (just for fun; on by default)',
  matchExpTitle: (amount) => `Experience earned this match so far: ${amount} (the victory bonus is added when the match ends; Tab shows everyone's)`,
  funResultsLine: (mine) => `Arch Magus Arena: ${mine} exp (just for fun)`,
  emptySlot: 'empty slot',
  god: 'GOD',
  godTitle: '/god: you take no harm; spells cost nothing and have no cast delay; no experience',
  invulnerable: 'INVULNERABLE',
  invulnerableTitle: '/invuln: hits show the damage they would do; you take none',
  wildRerolled: 'Your spells have been re-rolled!',
  wildStatus: (n) => `Wild Hotbar: re-roll in ${n} ${n === 1 ? 'death' : 'deaths'}`,
  ghostFallen: ['You are a ghost. Your shrine has fallen.', 'You rise with the next match (or when a Warden raises you).'],
  ghost: (waitS) => ['You are a ghost.', `Press E to call on your shrine's power${waitS > 0 ? ` (in ${waitS} s)` : ''}: you rise in Elysium.`],
  elysium: ['In Elysium', 'Nobody can be hurt here. Walk into the teleporter to return to the arena.'],
  statusGlyph: '✦',
  xpMark: 'XP',
});

// Kind labels of the spell bar's titles: the type names, but for two.
export const kindLabels = Object.freeze({ bolt: 'lance', dispell: 'unbinding' });

// Spell names ending in a rank numeral up to X split it off.
export const RANK_NAME = /^(.*\S) (I|II|III|IV|V|VI|VII|VIII|IX|X)$/;

// Fun-experience pops: at most four, merged within 150 ms, shown 1,250 ms,
// forgotten after 1,200 ms; their places along the line by id.
export const FUN_POPS = Object.freeze({ max: 4, mergeMs: 150, keepMs: 1200, showMs: 1250, offsets: Object.freeze([0, 52, 18, 72]) });
export const FUN_POPS_KEY = 'hud.funExpPops';

// A spell slot's name: its size in the slot's ems (as the style sheet sets
// it), and how far and in what steps it may shrink so its longest word fits.
export const SLOT_NAME = Object.freeze({ em: 0.88, least: 0.6, step: 0.05 });

export const TIMES = Object.freeze({
  growMs: 900,
  toastMs: 3500,
  healNoteMs: 1600,
  bannerSettleMs: 3000,
  slotPressMs: 500,
  sweepSlackMs: 40,
  clearOfListMs: 500,
});

// The results panel lists the first five of each kind.
export const FUN_RESULT_ROWS = 5;

export const DEAD_BANNER = Object.freeze({ manifest: '/art/deadbanner.json', large: '512', small: '128', limit: 4 * 1024 * 1024 });

// The health strip of a companion's row.
export const companionHealthColours = Object.freeze([
  Object.freeze({ above: 50, colour: '#5fd35f' }),
  Object.freeze({ above: 25, colour: '#e0b040' }),
  Object.freeze({ above: -Infinity, colour: '#e05050' }),
]);

export const ICON_SIZE = 32;
export const PLAYER_LIST_GAP = 8;

// The title of the match's experience: how the amount is made up.
export const matchExpTexts = Object.freeze({
  expTitle: 'Experience earned this match so far (kills, hits, healing, raises, shrines, pools, orbs, the Cradle, bounties and creature rewards, less death penalties)',
  expTitleEnd: '. The victory bonus is added when the match ends.',
  expCounted: (counted, objective) => `${counted} of ${objective} objective (objective counts up to your combat experience)`,
  expObjective: (objective) => `${objective} objective`,
  expBreakdown: (combat, objectivePart, bonus) => `: ${combat} combat, ${objectivePart}, ${bonus} bonus`,
});
