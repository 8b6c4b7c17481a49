// The words and fixed numbers of the Sanctum, character creation and the
// careful character actions (level sync, the research and stat resets,
// deletion).
import { bardBlurb } from '../../../engine/src/game/classes/bardTable.js';
import { druidBlurb } from '../../../engine/src/game/classes/druidTable.js';

export const SLOT_COUNT = 8;

// Where the painted screens put what the art does not place.
export const STATUS_ANCHOR = [320, 56];
export const EXTRA_BUTTONS = Object.freeze([
  Object.freeze({ id: 'account', label: 'Account', at: [14, 14, 70, 22], title: 'Your account: its name, and Rename account to your Discord name' }),
  Object.freeze({ id: 'guide', label: 'Guide', at: [480, 14, 70, 22], title: 'The first-time guide: making a mage, spells, your first match and the settings' }),
  Object.freeze({ id: 'calendar', label: 'Calendar', at: [556, 14, 70, 22], title: 'Calendar: the season, its quest resets and the bonus XP events' }),
]);
export const ACTION_BARS = Object.freeze({
  side: [24, 325, 100, 22],
  right: [508, 328, 98, 16],
  single: [36, 322, 568, 20],
});
export const PAGE_NUMERALS = Object.freeze(['I', 'II', 'III', 'IV']);
// The figure placeholder keys, by slot number when a slot names none.
export const PLACEHOLDER_KEYS = Object.freeze(['archmage', 'rune-weaver', 'warden', 'seer']);
// The mage of a character to the placeholder figure key.
export const FIGURE_OF_MAGE = Object.freeze({ male: 'archmage', female: 'rune-weaver', warden: 'warden', seer: 'seer' });

export const sanctumTexts = Object.freeze({
  deleted: (name) => `${name} was deleted.`,
  signedOut: 'Signed out.',
  loggedOut: 'Logged out.',
  sealed: 'Sealed',
  empty: 'Empty',
  createHere: 'Create a mage',
  sealedAlcove: 'Sealed alcove',
  emptyAlcove: 'Empty alcove: create a mage',
  emptyTitle: 'Create a mage here',
  chooseFirst: 'Choose a mage first',
  enterAs: (name) => `Enter the tavern as ${name}`,
  select: (name) => `Select ${name} (double-click to enter)`,
  synced: (level, real) => `Level-synced: playing as level ${level} (real level ${real}); changed with Play as`,
  characterN: (n) => `Character ${n}`,
  contextActions: 'character actions',
  noTitle: 'No title',
  titleButton: 'Choose the title shown under your name',
  barLabel: 'This mage',
  rightBarLabel: "This mage's level",
  question: 'Delete this mage?',
  questionNote: 'This cannot be undone. Type the name to confirm.',
  questionField: "Type the mage's name to confirm",
  deleting: 'Deleting…',
  lockedEvent: 'Locked until the next Arch Magus Arena event (kept; it plays again while one runs)',
  // The plain list.
  heading: 'Choose a character',
  newCharacter: '+ New character',
  play: 'Play',
  locked: 'Locked',
  lockedPlayEvent: 'Locked until the next Arch Magus Arena event',
  lockedPlayPermission: 'Locked (no Arch Magus tester permission)',
  lockedCardEvent: 'Locked until the next Arch Magus Arena event. The character is kept; it plays again while an event runs.',
  lockedCardPermission: 'Locked: this account no longer has the Arch Magus tester permission. The character is kept; an administrator can grant it again.',
  notCounted: 'Not counted (Arch Magus)',
  notCountedTitle: "An Arch Magus's matches, kills and deaths are not counted: no leaderboard, no record",
  recordTitle: 'Matches won, lost and drawn (leaving early is not a loss)',
  recordUnavailable: 'Record not available now: it shows when the Sanctum is opened again',
  figureUnavailable: 'No picture now',
  maxLevel: 'Max level',
  deleteTitle: (name) => `Delete ${name} (asks you to type the name)`,
  logOut: 'Log out',
});

// The character actions, in their order. `painted` and `plain` say where an
// action shows; the plain card names some differently. An action is shown
// only once its screen exists: `run` is supplied by the place that opens it.
export const CHARACTER_ACTIONS = Object.freeze([
  Object.freeze({ id: 'grimoire', label: 'Grimoire', title: 'Spells, research and readied spells', painted: true, plain: { label: 'Spellbook' } }),
  Object.freeze({ id: 'stats', label: 'Stats', title: 'Stats and stat points', painted: true, plain: { label: 'Stats' } }),
  Object.freeze({ id: 'appearance', label: 'Appearance', title: 'The mage\'s look: the Sanctum figure and the arena look', painted: true, plain: { label: 'Appearance', title: (name) => `${name}'s look in the arena` } }),
  Object.freeze({ id: 'skin', label: 'Spell skin', title: '', painted: false, plain: { label: 'Spell skin', title: (name) => `How ${name}'s flying spells look to everyone` } }),
  Object.freeze({ id: 'feats', label: 'Feats', title: 'Feats: earned and next', painted: true, plain: { label: 'Feats', title: (name) => `${name}'s Feats: earned and next` } }),
  Object.freeze({ id: 'quests', label: 'Quests', title: 'Daily quests and the season', painted: true, plain: null }),
  Object.freeze({ id: 'chronicle', label: 'Chronicle', title: 'The last matches and personal bests', painted: true, plain: { label: 'Chronicle', title: (name) => `${name}'s Chronicle: the last matches and personal bests` }, noArch: true }),
  Object.freeze({ id: 'play-as', label: 'Play as', title: 'Level sync: play as a lower level beside lower-level friends', painted: true, right: true, plain: { label: 'Play as' }, noArch: true }),
]);

export const creationTexts = Object.freeze({
  title: 'New mage',
  heading: 'Create your mage',
  appearance: 'Appearance',
  name: 'Name',
  discipline: 'Discipline',
  orderNote: 'Choose your order in the Tavern before each match.',
  namePlaceholder: '3-11 letters or digits',
  plainNamePlaceholder: '3-11 letters or digits, one _ allowed',
  nameRefused: (rule) => `Names are ${rule}.`,
  nameAvailable: 'Name available',
  creating: 'Creating…',
  defaultLook: (name, error) => `${name} was created with the default look: ${error}`,
  back: 'Back to the Sanctum (Esc)',
  turnLeft: 'Turn left',
  turnRight: 'Turn right',
  previousMage: 'Previous mage',
  nextMage: 'Next mage',
  defaultTone: 'Default',
  ownTone: "The mage's own skin tone",
  trial: ' (Trial)',
  trialTag: 'Trial',
  trialSentence: ' A trial class: try it and tell us what you think with Feedback.',
  archListsPainted: 'Every list of the four classes and the GM lists, researched to the end.',
  archListsPlain: 'Spell lists: every list of the four classes and the GM lists (Godly Gifts, Death Law, the [Beta] lists...), researched to the end.',
  lists: (names) => `Spell lists: ${names}`,
  archHint: "An Arch Magus's stats are all 200 (the most any stat can do) and it has 14 readied spell slots.",
  hintHead: (aClass) => `Every stat starts at 80. Each level brings 5 stat points to spend in the Sanctum. For ${aClass}: `,
  hintTail: ' Hover a stat for its numbers.',
  archTester: 'Arch Magus tester: you may have one Arch Magus character.',
  archEvent: 'Arch Magus Arena event: you may have one Arch Magus character. It plays only while an event runs (locked, kept, between events), only in Arch Magus arenas, and nothing it does counts.',
  plainTitle: 'New character',
  classHeading: 'Class',
  cancel: 'Cancel',
  create: 'Create',
  tapToTurn: 'Tap to turn',
  clickToTurn: 'Click to turn',
  skinLine: (tone) => `${tone} skin · neutral colours (your order's in the arena)`,
  pickerNote: (verb) => `How others see you in the arena, in your order's colours. ${verb} the figure to turn it round; change it later in Appearance.`,
});

// Class blurbs by class id; the trial classes add the trial sentence.
export const classBlurbs = Object.freeze({
  0: 'Elemental destruction. The frailest body, the hardest hitter.',
  1: 'Wards, walls and mana. Twice the objective experience.',
  2: 'Psionics and control of the mind.',
  3: 'Healing and resurrection. The toughest of the four.',
  4: 'A test class: always the level cap, every stat 200, every spell of all four classes and the GM lists. Shown as [ARCH]; its matches and fights are not counted (no leaderboard, no experience).',
  5: druidBlurb,
  6: bardBlurb,
});

// The painted form's four class controls and the classes they show.
export const CLASS_CONTROLS = Object.freeze([
  Object.freeze({ id: 'class-invoker', cls: 0 }),
  Object.freeze({ id: 'class-scholar', cls: 2 }),
  Object.freeze({ id: 'class-keeper', cls: 1 }),
  Object.freeze({ id: 'class-warden', cls: 3 }),
]);
// The rune keys of the classes on the painted form; the extra classes wear
// glyphs of their own.
export const CLASS_RUNES = Object.freeze({ 0: 'ar', 1: 'cev', 2: 'bel', 3: 'dor', 4: 'crown', 5: 'branch', 6: 'lyre' });
export const EXTRA_TAGS = Object.freeze({ '(admin)': 'Admin', '(tester)': 'Tester', '(Arch Magus Arena event)': 'Event' });

// The eight views of a mage figure, front first, turning right.
export const VIEW_NAMES = Object.freeze(['front', 'front right', 'right', 'back right', 'back', 'back left', 'left', 'front left']);

export const syncTexts = Object.freeze({
  heading: 'Level sync',
  close: 'Close',
  chooseFirst: 'Choose a character first.',
  intro: (real) => `Play as a lower level beside lower-level friends. Your health, spell points, stats and spells are fitted to that level - your own build is kept and comes back when you return. Others see your level as "10 (${real})". You earn 75% experience, added to your real level.`,
  yourLevel: 'Your level',
  playingAs: 'Playing as',
  syncedAs: (level) => `level ${level} (synced)`,
  ownLevel: (real) => `level ${real} (your own)`,
  arch: 'An Arch Magus always plays at the level cap.',
  levelOne: 'A level 1 mage has no lower level to play at.',
  choice: 'Level to play as',
  option: (x) => `Level ${x}`,
  play: 'Play as this level',
  back: (real) => `Return to level ${real}`,
  noteSanctum: 'It stays with this mage until you change it - here, or in the tavern (its Play as, or /sync 10 and /sync off in the chat). Not inside an arena. A place still held for you in a match you left is given up by a change.',
  noteElsewhere: "It stays with this mage until you change it - here (or type /sync 10 and /sync off in the chat), or on the mage's own screen. Not inside an arena. A place still held for you in a match you left is given up by a change.",
  failed: 'Could not change your level sync.',
  label: (level, real) => `Play as: ${level} (${real})`,
  plainLabel: (level) => `Play as: ${level}`,
  syncedTitle: (level, real) => `Level sync: you play as level ${level} (your real level is ${real}). Press to change it or return to level ${real}.`,
  archTitle: 'An Arch Magus always plays at the level cap.',
  title: (level) => `Level sync: play as a lower level beside lower-level friends (you are level ${level}).`,
});

export const resetTexts = Object.freeze({
  word: 'RESET',
  freeNote: 'Free during early access — reset all your research and spend your points again.',
  freeTag: 'Free',
  archResearch: 'An Arch Magus knows every spell already: there is no research to reset.',
  noResearch: 'There is no research to reset: every spell list is at level 1.',
  researchHeading: 'Reset research',
  researchButton: 'Reset research...',
  researchButtonTitle: 'Every spell list back to level 1, every pick back to spend again',
  researchLine: 'Every spell list goes back to level 1 and every pick you spent comes back.',
  researchQuestion: (name) => `Reset ${name}'s research?`,
  unsaved: 'Changes on this page that are not saved are dropped.',
  typeToConfirm: (word) => `Type ${word} to confirm: `,
  resetting: 'Resetting...',
  cancel: 'Cancel',
  linesBack: (level, cls, now) => `Every spell list goes back to level 1, as a new level ${level} ${cls} has${now ? ` (now: ${now})` : ''}.`,
  linesPicks: (n, m) => `You get back ${n} spell list pick${n === 1 ? '' : 's'}: ${m} pick${m === 1 ? '' : 's'} to spend again.`,
  linesCleared: (names) => `Readied spells you would no longer know leave their slots: ${names}.`,
  linesStay: 'Your readied spells stay: you still know all of them.',
  linesLoadouts: 'Your loadouts are kept as they are; a spell you no longer know is left out when you load one.',
  linesKept: 'Your level, experience, stats and stat points do not change.',
  unknownSpell: (id) => `Spell ${id}`,
  archStats: "An Arch Magus's stats are fixed: there are no stat points to return.",
  noStats: 'There are no stat points to return: every stat is at 80.',
  noResets: 'No stat resets left for this character.',
  resetsLeft: (n) => `${n} reset${n === 1 ? '' : 's'} left`,
  statsHeading: 'Reset stats',
  statsButton: 'Reset stats...',
  statsButtonTitle: 'Every stat back to 80, every stat point back to spend again',
  statsLine: 'Return every stat point: your stats go back to 80 and every point is yours to spend again.',
  statsQuestion: 'Return all stat points? Your stats go back to 80 and every point is yours to spend again.',
  statsConfirm: 'Reset stats',
  statsDone: (n, left) => `Stats reset: ${n} stat point${n === 1 ? ' is' : 's are'} yours to spend again${left ? ` (${left})` : ''}.`,
  refused: 'The server refused.',
  // Deletion.
  deleteQuestion: (name) => `Delete ${name}?`,
  deleteWho: (name, discipline, level) => `${name} — ${discipline} · Level ${level}`,
  deleteWarning: 'This cannot be undone. Its spells, stats, feats, appearance and Chronicle go with it, and its slot is freed.',
  deleteType: (name) => `Type ${name} to confirm: `,
  deleting: 'Deleting...',
  deleteButton: 'Delete',
});

// Unlimited stat resets.
export const UNLIMITED_RESETS = 255;
