// The leaderboard: its boards, class filters, sizes and texts.

const board = (id, label, title, panelTitle = title) => Object.freeze({ id, label, title, panelTitle });

// The `sort` sent is the board's position here.
export const leaderboardBoards = Object.freeze([
  board('level', 'Level', 'Level, then experience'),
  board('kills', 'Kills', 'Player kills (bots not counted)'),
  board('kd', 'K/D', 'Player kills per death (with enough fights)', 'Player kills per death, with at least 10 player kills + deaths'),
  board('wins', 'Wins', 'Matches won'),
  board('winrate', 'Win rate', 'Matches won of those counted (with enough matches)', 'Matches won of those counted, with at least 5'),
  board('bots', 'Bot kills', 'Kills of bots (their own board)'),
]);
export const MINE_TAB = Object.freeze({ id: 'mine', label: 'My characters', title: "Your mages' lifetime statistics", panelTitle: "Your characters' lifetime statistics" });

// The server's class filters: 0 every class, then the class's number + 1.
export const CLASS_FILTERS = Object.freeze([
  Object.freeze({ id: 0, classId: undefined }), Object.freeze({ id: 1, classId: 0 }), Object.freeze({ id: 2, classId: 1 }),
  Object.freeze({ id: 3, classId: 2 }), Object.freeze({ id: 4, classId: 3 }), Object.freeze({ id: 6, classId: 5 }),
]);

export const sortedColumn = Object.freeze({ level: 'Level', kills: 'Kills', kd: 'K/D', wins: 'W-L-D', winrate: 'Win %', bots: 'Bot kills' });

export const LEADERBOARD_SIZES = Object.freeze({ rowsPage: 9, nameMax: 12, defaultFights: 10, defaultMatches: 5 });

export const paintedHeads = Object.freeze(['#', 'Mage', 'Class', 'Level', 'Kills', 'Deaths', 'K/D', 'Bot kills', 'W-L-D', 'Win %']);
export const panelHeads = Object.freeze(['#', 'Name', 'Class', 'Level', 'Team', 'Kills', 'Deaths', 'K/D', 'Bot kills', 'Matches', 'W-L-D', 'Win %']);

export const leaderboardTexts = Object.freeze({
  title: 'Leaderboard',
  back: 'Back to the tavern (Esc)',
  close: 'Close',
  artMissing: 'Leaderboard art unavailable',
  allClasses: 'All classes',
  everyClass: 'Every class',
  classOnly: (label) => `${label}s only`,
  findName: 'Find a name',
  loading: 'Loading…',
  unavailable: (message) => `The leaderboard is unavailable: ${message}`,
  status: (board, cls, rows, total) => `${board} · ${cls} · top ${rows} of ${total}`,
  asOf: (age) => ` · as of ${age} s ago`,
  statusEmpty: (board, cls) => `${board} · ${cls}`,
  noMatch: 'No name on this board matches.',
  noMatchPanel: 'No name matches.',
  noFights: (n) => `Nobody has ${n} player kills + deaths yet.`,
  noMatches: (n) => `Nobody has ${n} counted matches yet.`,
  empty: 'Nobody on this board yet - be the first.',
  page: (n, of) => `Page ${n} of ${of}`,
  yours: ' (yours)',
  experienceTitle: (n) => ` · ${n} experience`,
  rule: (title) => `${title}. Kills, deaths and K/D count players only; a match counts after 5 minutes in it, and leaving early is not a loss.`,
  panelNote: (title) => `${title}. Kills, deaths and K/D count players only (bots have their own board). A match counts after 5 minutes in it; leaving early is not a loss. Top 50; updated every few seconds.`,
  noDeaths: 'No deaths yet',
  yourCharacters: 'Your characters',
  yourMages: 'Your mages',
  mineStatus: (n) => `Your ${n} character${n === 1 ? '' : 's'}: lifetime statistics since the date on each card`,
  minePanelStatus: (n) => `Your ${n} character${n === 1 ? '' : 's'}`,
  mineNote: "Lifetime statistics since the date on each card. Places are on the level boards (all classes, and the character's class).",
  noCharacters: 'No characters yet: make one in the Sanctum.',
  statsUnavailable: (message) => `Your statistics are unavailable: ${message}`,
  button: 'Leaderboard',
  buttonTitle: 'Leaderboard: top players by level, kills, K/D and wins; your own statistics',
  cardLevel: (level, cls) => ` Level ${level} ${cls}`,
  mostly: ' · mostly ',
  ranks: (rank, classRank, cls) => `#${rank} overall · #${classRank} ${cls}`,
  chronicle: 'Chronicle',
  chronicleTitle: (name) => `${name}'s last matches and personal bests`,
  archCard: "An Arch Magus's matches, kills and deaths are not counted: it has no statistics and is never on the leaderboard.",
  since: (date, exp) => `Since ${date} · ${exp} experience`,
});
