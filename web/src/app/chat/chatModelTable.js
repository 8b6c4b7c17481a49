// The chat categories, the fixed chat tabs and the settings defaults that the
// arena's chat box and the tavern's chat share.

export const chatCategories = Object.freeze([
  Object.freeze({ id: 'chat', label: 'Player chat', hint: 'what players say to the arena' }),
  Object.freeze({ id: 'team', label: 'Team chat', hint: '/t lines' }),
  Object.freeze({ id: 'whisper', label: 'Whispers', hint: 'lines to you alone' }),
  Object.freeze({ id: 'guild', label: 'Guild chat', hint: '/g lines to and from your guild, wherever its members are' }),
  Object.freeze({ id: 'admin', label: 'Admin announcements', hint: 'always shown' }),
  Object.freeze({ id: 'kills', label: 'Kills & deaths (kill feed)', hint: 'kills, deaths, raises, ghosts called' }),
  Object.freeze({ id: 'objectives', label: 'Objectives', hint: "shrines, pools and their bias, orbs, the match's start and end" }),
  Object.freeze({ id: 'combat', label: 'Combat log', hint: 'your hits, heals on you, effects and experience' }),
  Object.freeze({
    id: 'healing',
    label: 'Your heals & raises',
    hint: '"You heal Bob for 20 (+48 exp).", "Bob is already at full health.", your raises - the Combat tab, not the Chat tab',
  }),
  Object.freeze({ id: 'feats', label: 'Feats', hint: '"[Feats] Alice earned the ..." - Feats players earn' }),
  Object.freeze({ id: 'system', label: 'System & help', hint: 'players coming and going, tips, answers to commands' }),
]);

export const CATEGORY_IDS = Object.freeze(chatCategories.map((c) => c.id));

// Announcements show in every tab and can never be muted.
export const ALWAYS_SHOWN = 'admin';

export const fixedTabs = Object.freeze([
  Object.freeze({ id: 'all', name: 'All', cats: CATEGORY_IDS }),
  Object.freeze({ id: 'chat', name: 'Chat', cats: Object.freeze(['chat', 'team', 'whisper', 'guild', 'admin']) }),
  Object.freeze({ id: 'combat', name: 'Combat', cats: Object.freeze(['kills', 'combat', 'healing']) }),
  Object.freeze({ id: 'guild', name: 'Guild', cats: Object.freeze(['guild']) }),
]);

// The player's own tabs: these ids only, each once, in this order.
export const CUSTOM_TAB_IDS = Object.freeze(['c1', 'c2']);
export const customTabDefaultNames = Object.freeze({ c1: 'Mine', c2: 'Mine 2' });
export const CUSTOM_NAME_MAX = 12;

export const TAVERN_FILTERS = Object.freeze(['all', 'chat', 'guild']);

export const chatSettingsDefaults = Object.freeze({
  tab: 'all',
  muted: Object.freeze([]),
  collapse: true,
  custom: Object.freeze([]),
  tavern: 'all',
  perCharacter: false,
  times: true,
});

export const CHAT_SETTINGS_KEY = 'vq.chat';
export const CHARACTER_SETTINGS_PREFIX = 'vq.chat.c.';

export const HISTORY_MAX = 800;
export const TAB_ROWS_MAX = 200;

// System lines, told apart by their text (the first rule that matches).
export const WHISPER_SYSTEM = /^\[Level sync\] /;
export const ADMIN_SYSTEM = /^(?:\[Admin\]|\[Admin,|\[Event\] |\[Honours\] |\[Tournament\] )/;
export const FEATS_SYSTEM = /^\[Feats\] /;
export const COMBAT_SYSTEM = /\bstaggers\b|^The wall weakens/;
export const OBJECTIVE_SYSTEM = Object.freeze([
  /has fallen|has been destroyed/,
  /^Shrines are not biased|^Shrines cannot be biased/,
  /^The \S+(?: \S+)? shrine (?:is closed|cannot be destroyed)/,
  /Shrines bias on their own|cannot bias shrines|Stand near the shrine/,
  /^Pools cannot be biased|^Stand in the pool|cannot bias pools|Pools bias on their own/,
  /has conquered all shrines|'s conquest is broken/,
  /HAS TRIUMPHED!|^The match was a draw/,
  /is the last team standing!|is no longer the last team standing|^The free for all is over/,
  /^Match \d+ begins in/,
  /^Under one minute remaining!/,
  /^\[Battlegrounds\]/,
  /^\[[^\]]{1,20}\] Next (?:map|round):/,
]);

// " x3" behind a line that came three times in a row.
export const repeatMark = (n) => (n > 1 ? ` x${n}` : '');
