// The words and numbers of entering an arena: the loading stages, the
// loading panel's texts, the refusals of an entry, the rotation hand-off and
// the results host's endings.

// Each stage's share of the loading bar, in order.
export const LOADING_STAGES = Object.freeze([
  Object.freeze({ id: 'map', from: 0, to: 0.1, label: 'Loading map…' }),
  Object.freeze({ id: 'textures', from: 0.1, to: 0.7, label: 'Loading textures…' }),
  Object.freeze({ id: 'opening', from: 0.7, to: 0.85, label: 'Opening arena…' }),
  Object.freeze({ id: 'joining', from: 0.85, to: 1, label: 'Joining…' }),
]);

export const LOADING_TIMES = Object.freeze({
  retryShowMs: 3500,
  stallMs: 10000,
  stallCheckMs: 500,
  outMs: 220,
  tickMs: 250,
  closeAfterStartMs: 4000,
});

export const loadingTexts = Object.freeze({
  retrying: ' (connection trouble, trying again)',
  ready: 'Ready',
  barLabel: 'Loading the arena',
  slow: 'Still loading…',
  retry: 'Retry',
  back: 'Back to the tavern',
  tryAgain: 'Try again',
  artReady: 'Arena art ready',
  artFailed: 'Some arena art could not load - the original is drawn there',
  artLoading: 'Loading arena art…',
});

export const entryTexts = Object.freeze({
  archMagus: (title) => `Not entered: ${title} is an Arch Magus testing arena.`,
  enter: 'Enter',
  cancelled: (title) => `Not entered: loading ${title} was cancelled.`,
  placeGone: (title) => `Your place in ${title} was no longer held. Enter it again on the same team within a few minutes and your match goes on.`,
  couldNot: (message) => `Could not enter: ${message}`,
  nextMapFailed: (message) => `Could not enter the next map: ${message}`,
  filesLog: (message) => `arena files: ${message}`,
  codeFailed: 'The arena could not be opened: part of the game did not load. Check the connection, then try again.',
  codeLog: (message) => `the arena's code did not load: ${message}`,
  earlyCodeLog: (message) => `the arena's code did not load ahead of the entry (the entry loads it again): ${message}`,
});

// A summary flag bit that makes an arena open afresh on entry.
export const OPENING_FLAGS = 16 | 32;

export const rotationHandOffTexts = Object.freeze({
  defaultName: 'Battlegrounds',
  noMap: '…',
  nextRound: (modeOnMap) => `Next round: ${modeOnMap}`,
  nextMap: (map) => `Next map: ${map}`,
  size: (text) => ` (${text})`,
  loading: ' - loading…',
  closed: (name) => `The ${name} closed.`,
});

// The painted results' endings by the match end's reason. The reason 4 (the
// last team standing) reads as the chronicle and the share card put it.
export const RESULT_ENDINGS = Object.freeze({
  0: 'shrine victory',
  1: 'time limit',
  2: 'kill limit',
  4: 'last team standing',
  5: 'escorted the Cradle',
  6: 'held the Cradle',
  7: 'held the marches',
});
export const OTHER_ENDING = 'ended by an administrator';

export const resultsTexts = Object.freeze({
  youTop: 'You top the free for all',
  topsFfa: (name) => `${name} tops the free for all`,
  ffaOver: 'The free for all is over',
  prevails: (order) => `${order} prevails`,
  draw: 'A draw',
  summary: (arena, ending) => `${arena} — ${ending}`,
  won: 'Your order won',
  lost: 'Your order lost',
  over: 'Match over',
  experience: (total) => ` · ${total} experience`,
  standing: (place, name, exp) => `${place}. ${name} ${exp}`,
  matches: (n) => ` (${n} matches)`,
  noOrder: '—',
  notes: ' · ',
  hostClass: 'mw-results-host',
});

// Feats from this long before a match began count as earned in it.
export const FEATS_BEFORE_START_MS = 5000;
export const FEATS_KEPT = 50;

// A world loaded for a custom map is fetched again after this long.
export const CUSTOM_WORLD_MS = 20000;
export const PREFETCH_DELAY_MS = 800;
export const SLOW_CONNECTIONS = Object.freeze(['slow-2g', '2g', '3g']);
