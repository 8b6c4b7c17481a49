// The character classes. `key` names the class's entry in the spell file's
// class-list table; the Arch Magus has none because it sees every list.

export const classes = Object.freeze([
  Object.freeze({ id: 0, name: 'Elementalist', short: 'Ele', key: 'thaumaturge', tableClass: true }),
  Object.freeze({ id: 1, name: 'Runewright', short: 'Rnw', key: 'glyphist', tableClass: true }),
  Object.freeze({ id: 2, name: 'Mindweaver', short: 'Mnw', key: 'seer', tableClass: true }),
  Object.freeze({ id: 3, name: 'Warden', short: 'Wdn', key: 'votary', tableClass: true }),
  Object.freeze({ id: 4, name: 'Arch Magus', short: 'Arch', key: undefined, tableClass: false }),
  Object.freeze({ id: 5, name: 'Druid', short: 'Drd', key: 'druid', tableClass: true }),
  Object.freeze({ id: 6, name: 'Bard', short: 'Brd', key: 'bard', tableClass: true }),
]);

// The four legacy classes only.
export const classNames = Object.freeze(['Elementalist', 'Runewright', 'Mindweaver', 'Warden']);
export const classShortNames = Object.freeze(['Ele', 'Rnw', 'Mnw', 'Wdn']);
export const classKeys = Object.freeze(['thaumaturge', 'glyphist', 'seer', 'votary']);

export const tableClasses = Object.freeze([0, 1, 2, 3, 5, 6]);
export const newClasses = Object.freeze([5, 6]);
export const ARCH_MAGUS = 4;

// Spell-list names of the legacy classes, by list id.
export const listNames = Object.freeze({
  1: 'Ember Law',
  2: 'Rime Law',
  3: 'Shard Law',
  4: 'Elemental Wards',
  5: 'Psalms',
  6: 'Mending',
  7: 'Bright Law',
  8: 'Shield Law',
  9: 'Skyward',
  10: 'Mind Rending',
  11: 'Mind Wards',
  12: 'Storm Threads',
  13: 'Lifegiving',
  14: 'Hollow Law',
  15: 'Ley Law',
  16: 'Runes',
  17: 'Ley Wards',
});
