// The feats screens' views, sizes, storage keys and words.

export const featFilters = Object.freeze([
  Object.freeze({ id: 'all', label: 'All' }),
  Object.freeze({ id: 'going', label: 'In progress' }),
  Object.freeze({ id: 'done', label: 'Completed' }),
]);
export const featSizes = Object.freeze([
  Object.freeze({ id: 's', label: 'S', title: 'Small: a dense grid', columns: 6, rows: 4, icon: 30 }),
  Object.freeze({ id: 'm', label: 'M', title: 'Medium tiles', columns: 3, rows: 2, icon: 40 }),
  Object.freeze({ id: 'l', label: 'L', title: 'Large tiles with the details', columns: 2, rows: 2, icon: 60 }),
]);
export const DEFAULT_VIEW = Object.freeze({ filter: 'all', size: 'm' });
export const VIEW_KEY = 'mw.feats.view';
export const LEGACY_VIEW_KEY = 'vq.feats.tab';
export const legacyFilters = Object.freeze({ earned: 'done', next: 'going', all: 'all' });

export const FeatFlag = Object.freeze({ Earned: 1, Backfilled: 2, Hidden: 4, Account: 8, Manual: 16, Off: 32 });
export const FeatsFlag = Object.freeze({ AccountTotals: 1, ArchMagus: 2 });
export const NO_CLASS = 255;
export const BY_NAME_SLOT = 255;

export const months = Object.freeze(['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec']);

export const featTexts = Object.freeze({
  heading: 'Feats',
  headingOf: (name) => `Feats of ${name}`,
  loading: 'Loading…',
  close: 'Close',
  sizeGroup: 'Tile size',
  filterGroup: 'Show feats',
  earned: 'Earned',
  hidden: 'Hidden',
  going: 'In progress',
  locked: 'Locked',
  hiddenFeat: 'A hidden feat',
  earnedBefore: (date) => `earned before ${date}`,
  summary: (earned, total) => `${earned} of ${total} Feats`,
  account: (earned, total) => `Your account: ${earned} of ${total} different Feats earned`,
  archMagus: 'An Arch Magus earns no Feats: its matches and fights are not counted.',
  noFeats: 'no Feats',
  status: (level, cls, summary) => `Level ${level} ${cls} · ${summary}`,
  unavailable: (message) => `Feats are unavailable: ${message}`,
  empty: Object.freeze({
    done: 'No Feats yet - win a match, level up or make your first kill.',
    going: 'Nothing in progress yet - a Feat you have started shows here, the closest to done first.',
    all: 'No Feats to show.',
  }),
  manual: ' · granted by an administrator',
  off: ' · no longer offered',
  accountTag: ' · account',
  button: 'Feats',
  buttonTitle: 'Feats: what you have earned and what is next',
  guild: (name, tag) => `Guild: ${name}${tag ? ` ${tag}` : ''}`,
  leader: 'Leader',
  guildMate: (level, cls, line) => `Guild-mate: level ${level} ${cls}${line ? ` · ${line}` : ''}`,
  // The join strip.
  join: 'Join',
  joinTitle: (name) => `Join ${name}'s arena`,
  joinRefused: (reason) => `Join: ${reason}`,
  fairTitle: 'Fair: the order with the fewest players (then the fewest bodies)',
  cancel: 'Cancel',
});

export const JOIN_STRIP_REFRESH_MS = 1000;
