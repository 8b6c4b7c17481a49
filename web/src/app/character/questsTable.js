// The quests' words and numbers: the counters a quest kind names, the legacy
// class names some server texts still carry, and the panel's texts.

// A quest's `kind` indexes this list; any other number counts kills.
export const questKinds = Object.freeze([
  'kills', 'matches', 'wins', 'healing', 'damage', 'raises', 'pools', 'shrines', 'captures', 'feats',
  'top3', 'goblins', 'monsters', 'bounties', 'roots', 'groveheal', 'beastkills', 'songbeats', 'hymnheal', 'notedamage',
]);

// Legacy class name → today's name.
export const legacyClassNames = Object.freeze({
  Thaumaturge: 'Elementalist',
  Glyphist: 'Runewright',
  Seer: 'Mindweaver',
  Votary: 'Warden',
});

// Quest flag bits.
export const QuestFlag = Object.freeze({ Done: 1, Weekly: 2, Manual: 4, Free: 8 });
// Quests state flag bits.
export const QuestsFlag = Object.freeze({ On: 1, Season: 2, Answer: 4, AutoTitle: 16 });
export const ANY_CLASS = 255;

// The reroll confirmation: a press this soon after arming is the second half
// of a double click; the arming lapses after `lapseMs`, and the panel takes
// the shown confirmation away a little later.
export const rerollTiming = Object.freeze({ ignoreMs: 300, lapseMs: 5000, panelDropMs: 5020, focusGraceMs: 1000 });
export const RESET_REFRESH_MS = 30000;

export const questTexts = Object.freeze({
  heading: 'Quests',
  close: 'Close',
  loading: 'Loading…',
  tabs: Object.freeze([['quests', 'Quests'], ['ranks', 'Ranks and titles'], ['board', 'Season board']]),
  off: 'Quests are switched off for now.',
  today: 'Today',
  thisWeek: 'This week',
  noDailies: 'No daily Quests today.',
  footer: 'A Quest counts what you do in the arenas with any of your characters (a class Quest only with that class). Finished ones add their points at once; unfinished ones expire at the reset.',
  dailies: (duration, moment) => `New dailies in ${duration}${moment ? ` (${moment})` : ''}`,
  weeklies: (duration, moment) => `New weeklies in ${duration}${moment ? ` (${moment})` : ''}`,
  freeRerolls: (n) => ` · ${n} free ${n === 1 ? 'reroll' : 'rerolls'} left`,
  done: 'Done',
  byAdmin: ' (by an administrator)',
  pointsAdded: ' - points added',
  reroll: 'Reroll',
  cancel: 'Cancel',
  confirm: 'Confirm',
  rerollAsk: (label) => `Reroll ${label}?`,
  usesFree: ' Uses your free reroll for today.',
  freeMode: ' Its mode is not played right now, so this reroll is free.',
  rerollFreeTitle: 'Its mode is not played right now: swap it for another (free, keeps your daily reroll)',
  rerollTitle: 'Swap this quest for another (free, once a day)',
  doneTitle: 'Finished: its points are added',
  countsTitle: 'Counts what you do in the arenas',
  titleList: 'Title under your name',
  titleListName: 'The title shown under your name',
  automatic: 'Automatic (best this season)',
  noTitle: 'No title',
  titlesNote: 'Titles are cosmetic: others see yours under your name in the arena, and your rank badge beside your name in the chat. A title unlocked stays yours in later seasons, marked with the season that gave it (S1 · Novice).',
  pastSeasons: 'Earned in past seasons',
  noSeason: 'No season is running.',
  boardHead: (season, total) => `${season} - ${total} ${total === 1 ? 'player' : 'players'} with points`,
  boardColumns: Object.freeze(['#', 'Player', 'Rank', 'Title', 'Points']),
  boardEmpty: 'Nobody has points yet this season - be the first.',
  unavailable: (message) => `Quests are unavailable: ${message}`,
  boardUnavailable: (message) => `The board is unavailable: ${message}`,
  button: 'Quests',
  buttonTitle: "Quests: today's goals, your season rank and title (Q)",
  reward: (points) => `Reward: ${points} season points`,
});
