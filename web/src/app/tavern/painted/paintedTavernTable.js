// The painted tavern's measures (stage units of the 640 × 480 canvas) and
// its words. Only constants: the arithmetic over them is paintedTavernRules.js.

export const MATCHES_PANEL = Object.freeze([16, 88, 440, 143]);
export const TEAM_HEADING = Object.freeze([16, 234, 440, 18]);
export const PLATE_LINE_Y = 255;
export const PLATE_HEIGHT = 26;
export const CREST_HEIGHT = 15;
export const CHAT_PANEL = Object.freeze([16, 286, 440, 131]);
export const CHAT_TABS = Object.freeze({ y: 292, width: 76, height: 17, gap: 6 });
export const CHAT_FIELD = Object.freeze([16, 429, 440, 27]);
// Join controls of the art's own layout lie this far apart down the list.
export const JOIN_STEP = 28;

export const STATUS_LINE = Object.freeze({ anchor: [446, 106], maxWidth: 250, size: 10 });
export const SPEND_BUTTON = Object.freeze([196, 98, 250, 16]);
export const BOTS_TOGGLE = Object.freeze({ width: 74, height: 14, right: 446, above: 7 });
export const ONLINE_AREA = Object.freeze([480, 98, 134, 309]);
export const ONLINE_TOP = 118;
export const ONLINE_HEADING = Object.freeze([484, 106]);
export const HEADING_AT = Object.freeze([30, 104]);

export const COLUMN_X = Object.freeze({ name: 30, mode: 186, players: 252, time: 312 + 16 });
export const DENSE = Object.freeze({ headY: 121, headSize: 8.5, rowTop: 128, rowHeight: 13, cellSize: 8.5, join: Object.freeze({ width: 36, height: 11, size: 7 }) });
export const COARSE = Object.freeze({ headY: 128, headSize: 10, cellSize: 10, rowTop: 137, rowStep: 32, aboveJoin: 6 });

export const PREVIEW = Object.freeze({ width: 480, height: 270, inset: 8, holdMs: 450, holdMove: 10, showMs: 4000 });
// From the fourth row on, the list scrolls so the row before it is on top.
export const SCROLL_FROM_ROW = 3;

export const EVENT_LINE = Object.freeze({ anchor: [414, 243], size: 9, maxWidth: 236 });
// The staff's notices, in stage units: right edge, top and width.
export const NOTICES_COLUMN = Object.freeze({ right: 632, top: 8, width: 200 });
export const TAB_GAP = 5;
// Sizes in stage units; letter spacing in em, from the tabs' own spacing
// down to the tightest a word may close up to at the smallest size.
export const TAB_SIZE = Object.freeze({ largest: 10, step: 0.25, smallest: 7.5, spacing: -0.04, spacingStep: 0.01, tightest: -0.1 });

// The tabs in their order; `offer` names the model's action that must be
// there for the tab to show (none: always shown).
export const TABS = Object.freeze([
  { id: 'matches', label: 'Matches', title: 'Matches: the arenas open now' },
  { id: 'spells', offer: 'spells', label: 'Spells', title: 'Spells: ready your spells and use your loadouts (the Grimoire, without leaving the tavern)' },
  { id: 'create', offer: 'privateMatch', label: 'Create', title: 'Create match: a public one for everyone (any mode, bots on or off) or a private one for you and invited friends (0-8 bots an order); or join one with a code' },
  { id: 'guild', offer: 'guild', label: 'Guild', title: 'Guild: your guild, its members and their stats, invites, found a guild, the top guilds (G)' },
  { id: 'tourney', offer: 'tourney', label: 'Tourney', title: 'Guild tournaments: upcoming, your guild\'s entry, the bracket, results (T)' },
  { id: 'leaderboard', label: 'Leaderboard', title: 'Leaderboard: the top mages by level, kills, K/D, wins, win rate and bot kills, by class; your own statistics' },
  { id: 'feedback', label: 'Feedback', title: 'Feedback' },
  { id: 'quests', label: 'Quests', title: 'Quests' },
  { id: 'feats', label: 'Feats', title: 'Feats' },
  { id: 'hall', label: 'Hall', title: 'Hall' },
  { id: 'calendar', offer: 'calendar', label: 'Calendar', title: 'Calendar: the season, its quest resets and the bonus XP events' },
  { id: 'settings', offer: 'settings', label: 'Settings', title: 'Settings: display, sound, controls and access' },
].map(Object.freeze));

const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;

export const tavernTexts = Object.freeze({
  title: 'The Tavern',
  heading: 'Find a battle',
  heads: Object.freeze({ name: 'Arena', mode: 'Mode', players: 'Players', time: 'Time' }),
  list: 'Arenas',
  join: 'Join',
  players: (players, max, range) => `${players} / ${max}${range ? ` (${range})` : ''}`,
  rowTitle: (blocked, detail) => (blocked ? `${blocked} · ${detail}` : detail),
  playerMade: 'Player-made',
  playerMadeTitle: 'A player-made public match: anyone may join. Make your own with Create match.',
  by: (maker, noBots) => ` by ${maker}${noBots ? ', no bots' : ''}`,
  newMap: ' (new)',
  newMapTitle: 'A new map, made for Menhirwarden',
  entering: (name) => `Entering ${name}…`,
  spend: (picks, points) => [picks ? plural(picks, 'spell pick') : '', points ? plural(points, 'stat point') : ''].filter(Boolean).join(' and '),
  spendButton: (spend) => `${spend} to spend`,
  spendTitle: (spend, where) => `${spend} ready to spend in the Grimoire: open the Grimoire's ${where}`,
  research: 'Research',
  stats: 'Stats',
  bots: (on) => `Bots: ${on ? 'on' : 'off'}`,
  botsTitle: 'On: bots fill the teams around you. Off: an arena you enter with nobody in it has no bots this match.',
  teamHeading: 'Choose a team for this match',
  ffaTitle: 'A free for all: no orders',
  orderTitle: (name, bodies, bots) => `${name}: ${bodies} here${bots ? ` (${bots} bots)` : ''}`,
  closedTitle: (name) => `${name} has no place in this match`,
  auto: 'Auto-balance',
  autoFfa: 'Free for all',
  autoTitle: 'Auto-balance: the open order with the fewest players',
  autoChosenTitle: (short) => `Auto-balance: joins ${short}, the open order with the fewest players`,
  autoSub: (short) => `→ ${short}`,
  enter: 'Enter',
  enterTitle: (name, short, auto) => `Enter ${name}${short ? ` as ${short}${auto ? ' (auto-balance)' : ''}` : ''}`,
  chooseArena: 'Choose an arena',
  back: 'Back',
  backTitle: 'Back to the Sanctum: your mages, to switch to another (Esc)',
  foldLabel: 'Fold the Arch Magus Arena line',
  foldTitle: 'Fold to a small chip',
  chip: '⚡ Arch Magus Arena',
  chipLabel: 'Show the Arch Magus Arena line',
  chipTitle: (line) => `${line} - show it`,
  eventTitle: (line, title) => `${line}. ${title}`,
  needsYou: 'A guild tournament needs you: confirm, check in or enter your match (T)',
  artUnavailable: 'Tavern art unavailable',
});
