// Words, tiers, categories and kill-chain names of feats.

// One feat, and the collection, in every heading and message.
export const featWord = 'Feat';
export const featsWord = 'Feats';

// Tiers 1 to 5.
export const tierNames = Object.freeze(['Bronze', 'Silver', 'Gold', 'Mithril', 'Arcane']);
// Colours of the tier marks and pips.
export const tierColours = Object.freeze(['#c08a52', '#c9d1da', '#e8c048', '#7fdbff', '#c77dff']);

// The server's category number indexes this list; any other is "special".
export const featCategories = Object.freeze([
  ['kills', 'Kills'],
  ['victories', 'Victories'],
  ['battlegrounds', 'Battlegrounds'],
  ['levels', 'Levels'],
  ['mastery', 'Class mastery'],
  ['defeats', 'Defeats'],
  ['special', 'Special'],
  ['escort', 'Escort'],
  ['ultimates', 'Ultimates'],
  ['warfront', 'Warfront'],
  ['druid', 'Druid'],
  ['bard', 'Bard'],
].map(([id, label]) => Object.freeze({ id, label })));

export const fallbackCategory = 'special';

// Kills, each within this long of the last, make a chain.
export const chainWindowSeconds = 6;
// Chains of 2 to 10 kills; longer ones are "<n> kills in a row".
export const chainNames = Object.freeze([
  'Double kill', 'Triple kill', 'Quad kill', 'Penta kill', 'Hexa kill',
  'Septa kill', 'Octa kill', 'Nona kill', 'Deca kill',
]);

// The drawn emblems of "badge:" icons; any other shape is a star.
export const badgeShapes = Object.freeze([
  'crown', 'swords', 'skull', 'shield', 'banner', 'laurel', 'flame', 'orb', 'eye', 'book', 'chalice',
]);

// Icons whose art comes from a pack: the shrine pack's images, the
// ultimates' glyphs, the legacy art kit; without it they show a rune.
export const shrineArtImages = Object.freeze({ stonebreaker: 'stonebreaker-64', desecrator: 'desecrator-64' });
export const artFallbackRune = Object.freeze({ art: 'esh', ult: 'ar' });
export const ultimateGlyphSize = 128;

// A feat reported with this icon is not remembered by name for the chat
// badges.
export const unregisteredIcon = 'badge:eye';

// How long feat and level-up toasts show, and how many at once, until the
// server says otherwise.
export const defaultFeatTiming = Object.freeze({ toastSec: 4, levelUpSec: 7, maxStacked: 3 });
