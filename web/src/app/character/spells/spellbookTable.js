// The words and fixed numbers of the plain spellbook: its tabs, the research
// and readied-spells tabs, the loadout cards, the appearance and spell-skin
// panels and the painted spell-skin page.

import { GM_LISTS_HEADING, researchStateTexts } from '../../../../engine/src/spells/spellTextTable.js';

export const READIED_KEYS = 14;

// The tabs in their order; `label` may count the unspent stat points.
export const TABS = Object.freeze([
  Object.freeze({ id: 'lists', label: () => 'Spell lists' }),
  Object.freeze({ id: 'ready', label: () => 'Readied spells' }),
  Object.freeze({ id: 'stats', label: (points) => (points > 0 ? `Stats (${points})` : 'Stats') }),
  Object.freeze({ id: 'look', label: () => 'Appearance' }),
  Object.freeze({ id: 'skin', label: () => 'Spell skin' }),
]);

// The Grimoire's tab names as the plain screen reads them; "quests" and
// "feats" open panels of their own.
export const GRIMOIRE_TABS = Object.freeze({
  research: 'lists', appearance: 'look', spells: 'ready', loadouts: 'ready',
  lists: 'lists', ready: 'ready', stats: 'stats', look: 'look', skin: 'skin',
});

export const bookTexts = Object.freeze({
  title: (name) => `${name}'s spellbook`,
  line: (level, cls, experience) => `Level ${level} ${cls} - ${experience} experience`,
  back: 'Back',
  save: 'Save',
  saved: 'Saved.',
  spend: 'Spend',
  changedOnServer: 'Your character was changed on the server.',
  paintedFailed: 'The painted Grimoire could not load on this device, so the plain spellbook is shown. Reload to try again.',
  tabs: 'Spellbook sections',
});

export const researchTexts = Object.freeze({
  arch: (a, b) => `An Arch Magus knows every spell of the four classes and of the GM lists (${a} + ${b} lists, researched to the end): ready any of them on the Readied spells tab.`,
  picks: (n) => `You have ${n} spell list pick${n === 1 ? '' : 's'}. A pick researches a list 2 levels further.`,
  noPicks: 'You have no spell list picks. You get one each level, and a bonus pick at levels 35, 40, 45 and 50.',
  listLevel: (level) => ` list level ${level}`,
  undo: 'Undo',
  undoTitle: 'Undo this research',
  research: 'Research',
  researchTitle: 'Spend a pick: this list goes two levels further',
  chipTitle: (position, state, type) => `level ${position}: ${state} - ${type}`,
  info: (name, position, state, type, description) => `${name}, level ${position}: ${state} - ${type}.${description ? ` ${description}` : ''}`,
  infoStart: 'Tap a spell for its details.',
  unknown: (id) => `#${id}`,
});

// The research states' labels, by the rules' state names.
export const STATE_LABELS = Object.freeze({
  known: researchStateTexts.known,
  'above-level': researchStateTexts.aboveLevel,
  'next-pick': researchStateTexts.nextPick,
  locked: researchStateTexts.locked,
});

export const readiedTexts = Object.freeze({
  none: 'none',
  hint: 'Select a slot, then click a spell (or drag it onto a slot). A spell is readied in one slot only.',
  memory: (n) => ` Your Memory gives you ${n} slots.`,
  empty: '<empty>',
  clear: 'x',
  clearTitle: 'Clear this slot',
  slotTitle: (name, key) => `${name} - key ${key}`,
  emptyTitle: (key) => `Empty - key ${key}`,
  companion: 'Spirit Companion calls: ',
  strongest: (name) => `Strongest (${name})`,
  companionTitle: 'The form Spirit Companion calls from your next cast (also /companion wolf, bear, guardian, colossus or best)',
  chipTitle: (name, type, position, list) => `${name} - ${type}, level ${position} of ${list}`,
  clickToReady: (slot) => `Click to ready it in slot ${slot}.`,
  noSpells: 'No spells known yet.',
  allSp: 'all SP',
  sp: (points) => `${points} SP`,
  gmLists: GM_LISTS_HEADING,
  gmNote: (n) => ` - ${n} lists no class has (Godly Gifts, the [Debug], [Premium] and [Beta] copies...), for testing`,
  slotsLabel: 'Readied slots',
});

export const loadoutTexts = Object.freeze({
  heading: 'Loadouts',
  loading: 'Loading your loadouts...',
  active: (name) => `Active: ${name}`,
  changed: ' - changed since loaded or saved',
  noActive: 'No loadout active.',
  clearAll: 'Clear all',
  clearAllTitle: 'Empty every readied slot, to build a new set',
  clearAllQuestion: 'Clear all readied spells? Every slot will be empty.',
  cleared: 'Every readied slot is empty: ready new spells, then Save (or load a loadout).',
  empty: 'Empty',
  activeTag: 'active',
  activeChangedTag: 'active *',
  activeTitle: 'Active',
  activeChangedTitle: 'Active; the readied spells changed since',
  count: (n) => `${n} spell${n === 1 ? '' : 's'}`,
  noSpells: 'no spells',
  load: 'Load',
  loadTitle: (n, name) => `Load loadout ${n}, ${name}: ready its spells`,
  loadQuestion: (name) => `Load "${name}"? It replaces the readied spells you have not saved.`,
  saveHere: 'Save here',
  saveHereTitle: (n, name) => `Save your readied spells over loadout ${n}, ${name}`,
  replaceQuestion: (name) => `Replace "${name}" with the spells readied now?`,
  replace: 'Replace',
  rename: 'Rename',
  renameTitle: (n, name) => `Rename loadout ${n}, ${name}`,
  remove: 'Delete',
  removeTitle: (n, name) => `Delete loadout ${n}, ${name}`,
  removeQuestion: (name) => `Delete the loadout "${name}"?`,
  saveCurrent: 'Save current here',
  saveCurrentTitle: (n) => `Save your readied spells as loadout ${n}`,
  defaultName: (n) => `Loadout ${n}`,
  nameLabel: 'Loadout name',
  save: 'Save',
  cancel: 'Cancel',
});

// Loadout wire facts: four per character, the active index 255 for none.
export const LOADOUT_COUNT = 4;
export const NO_ACTIVE_LOADOUT = 255;
export const LOADOUT_NAME_MAX = 24;

export const lookTexts = Object.freeze({
  mageHeading: 'Mage',
  toneHeading: 'Skin tone',
  defaultTone: 'Default',
  ownTone: "The mage's own skin tone",
  loading: 'Loading...',
  turnLeft: 'Turn left',
  turnRight: 'Turn right',
  tapToTurn: 'Tap to turn',
  clickToTurn: 'Click to turn',
  saveAppearance: 'Save appearance',
  wearMageInstead: (look) => `Wear mage instead of ${look}`,
  wearingMage: 'Wearing this mage',
  wearLook: 'Wear this look',
  wearingLook: 'Wearing this look',
  rewardLooks: 'Reward looks',
  adminLooks: 'Admin looks',
  adminNote: 'Administrators only: drawn instead of the mage, with no team colours or skin tone.',
  inPlay: (name) => `${name} is in play: the appearance is changed in the Sanctum.`,
  howOthersSee: (name) => `How others see ${name} in the arena. A change takes effect the next time ${name} enters an arena.`,
  unavailable: (message) => `Looks are unavailable: ${message}`,
  saved: 'Saved.',
  wearingTag: '✓ Wearing',
  front: (name) => `${name}, front view`,
  adminLookTag: 'Not unlocked on this account: yours to wear as an administrator (recorded).',
  drawnInstead: 'Drawn instead of the mage.',
  replaces: (look) => `${look} is worn now: this mage replaces it once saved.`,
  skinLine: (tone) => `${tone} skin · neutral colours (your order's in the arena)`,
  soon: ': coming soon',
  lockedBecause: (reward) => `: locked, ${reward}`,
  adminOnly: ' (administrators only)',
  // The labels of look rows.
  wearing: 'Wearing',
  locked: 'Locked',
  admin: 'admin',
  pastSeason: 'Past season',
  nextSeason: 'Next season',
  season: (n) => `Season ${n}`,
  retired: (n) => `Season ${n} - retired`,
  seasonRank: (n, rank) => `Season ${n}: rank ${rank}`,
  seasonReward: (n) => `Season ${n} reward`,
  wornReward: (n) => ` - Season ${n} reward`,
  rankUnlock: (rank) => `Unlocked at season rank ${rank}`,
  // Mage card tags.
  tagLocked: 'Locked',
  tagWearing: 'Wearing',
  tagAdmin: 'Admin',
  tagSoon: 'SOON',
});

export const skinTexts = Object.freeze({
  none: 'None',
  equippedTag: '✓ Equipped',
  equipped: 'Equipped',
  noSkinOn: 'No skin on',
  equip: 'Equip this skin',
  takeOff: 'Take the skin off',
  legend: 'Left: the flight. Right: the impact. A see-through spell keeps its colour, so others can still tell what you cast.',
  inPlay: (name) => `${name} is in play: the spell skin is changed in the Sanctum.`,
  howEveryoneSees: (name) => `How everyone sees ${name}'s flying spells (darts, arrows, balls, bolts) and their impacts. A new skin takes effect the next time ${name} enters an arena.`,
  unavailable: (message) => `Spell skins are unavailable: ${message}`,
  saved: 'Saved.',
  flightAndImpact: (name) => `${name}: its flight and its impact`,
  noSkin: 'No spell skin',
  adminTag: 'Not unlocked on this account: yours to use as an administrator (recorded).',
  replacesProjectiles: 'Replaces the look of your flying projectiles for everyone.',
  asAlways: 'Your spells look as they always do.',
  // The painted page.
  pageTitle: 'Spell skin',
  pageBack: 'Back to the Grimoire (Esc)',
  pageHeading: (name) => `Spell skins · ${name}`,
  pageLoading: 'Loading…',
  pageAdmin: 'ADMIN',
  pageLocked: (tag) => `Locked: ${tag || 'not unlocked yet'}.`,
  pageReplaces: 'Replaces the look of your flying spells (darts, arrows, balls, bolts) and their impacts, for everyone.',
  pageInPlay: (name) => `${name} is in play: the spell skin is changed out of the arena.`,
  pageHow: (name) => `How everyone sees ${name}'s flying spells; a new skin applies from the next arena.`,
  enterKey: ' (Enter)',
});

// Look and skin row flags.
export const RowFlag = Object.freeze({ usable: 1, current: 2, admin: 16, past: 32, upcoming: 64 });
// The views' flag of a character in play.
export const IN_PLAY = 2;

// Where the painted spell-skin page puts its pieces, in art coordinates.
export const SKIN_PAGE = Object.freeze({
  heading: [30, 110],
  list: [24, 122, 256, 288],
  name: [316, 110],
  preview: [318, 124, 288, 112],
  previewSize: 96,
  tag: [318, 244],
  description: [318, 264, 288, 64],
  legend: [318, 362],
  status: [20, 456],
});

// The skin preview's numbers.
export const PREVIEW = Object.freeze({
  gap: 8,
  margin: 0.06,
  defaultFrameMs: 80,
  holdFrames: 3,
  settleMs: 5000,
  wideWindow: 700,
  large: 96,
  small: 64,
  card: 32,
});
