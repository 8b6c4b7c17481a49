// Words of the spell descriptions: element names, the scope phrases, the
// spell lists' colours and runes.

import { SpellElement } from '../game/spells/spellBookTable.js';

// By a spell record's `element`; 0 and unknown numbers have no name.
export const elementNames = Object.freeze({
  1: 'fire', 2: 'frost', 3: 'storm', 4: 'hollow', 5: 'holy', 6: 'stone', 7: 'nature', 8: 'air', 9: 'ley',
});

// The two elements that resistances cut by half.
export const HALF_RESISTED = Object.freeze([SpellElement.Void, SpellElement.Mana]);

// Persons whose verbs take no "s".
export const PLURAL_PERSONS = Object.freeze(['you', 'them', 'teammates']);

// A Fly effect shorter than this ends a flight rather than granting one.
export const FLIGHT_END_MS = 1000;

export const FULL_HEAL_LEVEL = 255;
export const DAMAGE_CAP = 255;

// Whom a spell reaches, as the spell bar and the descriptions say it.
export const scopeTexts = Object.freeze({
  self: 'Self only',
  fallen: 'Targets a fallen teammate',
  ally: 'Targets a teammate under your crosshair (a miss if nobody is)',
  bloom: 'Heals the ally it hits and allies in its blast',
  blastHeal: 'Heals teammates in its blast',
  blastRaise: 'Raises fallen teammates in its blast',
  wall: 'Heals whoever touches it',
});

// The colour of a spell list (its school), by list id.
export const listColours = Object.freeze({
  1: '#ECA875', 2: '#DAF8EF', 3: '#D5C8AD', 4: '#B4C3C7', 5: '#EEE3CA', 6: '#BCE1A5', 7: '#FFC9A0',
  8: '#E2E9E6', 9: '#90D9DD', 10: '#B9A6E2', 11: '#9079C1', 12: '#90D9DD', 13: '#DCF8C7', 14: '#E6D9FF',
  15: '#90D9DD', 16: '#91A4AB', 17: '#B4C3C7', 51: '#B7D08A', 52: '#C9A57A', 53: '#9FE0B4',
});
// Every other list's colour, also that of the lists of no class.
export const PLAIN_LIST_COLOUR = '#F5F1DD';

// The rune of a list, by the class that owns it; lists of no class and the
// staff lists take the plain rune.
export const listRunes = Object.freeze([
  Object.freeze({ rune: 'esh', lists: Object.freeze([51, 52, 53]) }),
  Object.freeze({ rune: 'ar', lists: Object.freeze([1, 2, 3, 4]) }),
  Object.freeze({ rune: 'dor', lists: Object.freeze([5, 6, 7, 8, 13]) }),
  Object.freeze({ rune: 'bel', lists: Object.freeze([9, 10, 11, 12]) }),
  Object.freeze({ rune: 'cev', lists: Object.freeze([14, 15, 16, 17]) }),
]);
export const PLAIN_RUNE = 'ith';
