import test from 'node:test';
import assert from 'node:assert/strict';
import { SpellBook, spellProp } from '../../../../../../web/engine/src/game/spells/spellBook.js';
import { SpellType, EffectKind, Friendliness } from '../../../../../../web/engine/src/game/spells/spellBookTable.js';
import { spellFile, at } from '../../spellFileFixture.mjs';

// A small world: four legacy classes, a Druid and a Bard list, two GM lists,
// a list of missing spells, a beta copy of a list, and Lantern Rebirth.
const file = spellFile({
  spells: {
    10: { type: SpellType.Projectile, friendly: 7, death_spell_effect: 11 },
    11: { type: SpellType.Effect },
    12: { type: SpellType.Target, caster_spell_effect: 13, target_spell_effect: 20 },
    13: { type: SpellType.Wall },
    20: {}, 21: {}, 30: {}, 40: {}, 50: {}, 51: {}, 60: {}, 61: {}, 62: {}, 70: {}, 80: {}, 90: {},
    198: { friendly: 2 },
    259: { type: SpellType.Projectile },
    296: { friendly: 0 },
    308: { target_spell_effect: 309 },
    309: {},
    322: { type: SpellType.Rune, death_spell_effect: 326 },
    323: { type: SpellType.Wall },
    326: {},
    329: { type: SpellType.Effect, effect: 0 },
    521: { name: 'Grand Breath' },
  },
  lists: {
    1: { levels: [10, 11, 12, 0, 13] },
    2: { name: 'Frost Lore', levels: [20, 21] },
    3: { levels: at(11, 51, [20]) },
    5: { levels: [30, 51] },
    9: { levels: [50] },
    13: { levels: at(21, 521) },
    14: { levels: [40] },
    30: { name: 'Godly Gifts', levels: [60, 61] },
    31: { name: 'Nothing here', levels: [999] },
    40: { name: 'Frost Lore [Beta]', levels: [62] },
    51: { levels: [80] },
    54: { levels: [90, 30] },
  },
  classLists: { thaumaturge: [1, 2, 3], glyphist: [14, -1], seer: [9], votary: [5, 13], druid: [51], bard: [54, 5] },
});

const book = new SpellBook(file, { levelGate: (spell) => ((spell?.id ?? spell) === 521 ? 30 : 0) });
const ids = (list) => list.map((k) => k.spell);

test('records become spells by index + 1; get refuses 0 and unknown ids', () => {
  const first = new SpellBook({ records: [{ index: 0, name: ' Orb ', type: 1 }], lists: [], classLists: {} });
  assert.equal(first.get(1).id, 1);
  assert.equal(first.get(1).installName, 'Orb');
  for (const id of [0, -1, 2, 1.5, '1', undefined]) assert.equal(first.get(id), undefined, String(id));
  assert.equal(new SpellBook(undefined).get(1), undefined);
  assert.equal(new SpellBook({ records: [{ name: 'no index' }, null] }).spells.length, 0);
});

test('behaviour flags: overrides first, then the record', () => {
  assert.equal(book.get(10).friendly, Friendliness.NonFriendly);
  assert.equal(book.get(198).friendly, Friendliness.FriendlyDead);
  assert.equal(book.get(198).damageByDistance, true);
  assert.equal(book.get(296).friendly, Friendliness.Friendly);
  assert.equal(book.get(296).areaEffectSpell, 266);
  assert.equal(book.get(259).areaEffectSpell, 308);
  assert.equal(spellProp(book.get(329), 'effect'), EffectKind.Healing);
  assert.deepEqual(book.get(322).aura, { casterEffect: 326, targetEffect: 327, pulseMs: 1750, health: 65, stackable: false });
  assert.equal(book.get(323).aura, undefined);
});

test('spellProp reads numbers only', () => {
  const cases = [[{ range: 400 }, 'range', 400], [{ range: '400' }, 'range', 0], [{}, 'range', 0], [undefined, 'range', 0], [{ rec: { fatigue: 3 } }, 'fatigue', 3]];
  for (const [spell, field, value] of cases) assert.equal(spellProp(spell, field), value, JSON.stringify(spell));
});

test('class lists, god lists and GM lists', () => {
  assert.deepEqual(book.tableLists(1), [14, 0]);
  assert.deepEqual(book.classLists(0), [1, 2, 3]);
  assert.deepEqual(book.classLists(7), []);
  assert.deepEqual(book.gmLists, [30, 40]);
  assert.deepEqual(book.godLists, [1, 2, 3, 14, 9, 5, 13, 51, 54, 30, 40]);
  assert.deepEqual(book.classLists(4), book.godLists);
  assert.deepEqual([30, 40, 31, 1].map((l) => book.isGmList(l)), [true, true, false, false]);
  assert.deepEqual([5, 54, 30, 14].map((l) => book.listClass(l)), [3, 6, -1, 1]);
  assert.deepEqual([2, 55, 40, 80].map((l) => book.listName(l)), ['Rime Law', 'Discord', 'Rime Law [Beta]', 'List 80']);
  assert.deepEqual(new SpellBook({ records: [], lists: [] }).tableLists(0), []);
});

test('places keep list order, with the secondary place last', () => {
  assert.deepEqual(book.places.get(51), [{ list: 5, level: 1 }, { list: 3, level: 10 }]);
  assert.deepEqual(book.places.get(30), [{ list: 5, level: 0 }, { list: 54, level: 1 }]);
  // Spell 51 at that place alone stays where it is.
  const alone = new SpellBook(spellFile({ spells: { 51: {} }, lists: { 3: { levels: at(11, 51) } } }));
  assert.deepEqual(alone.places.get(51), [{ list: 3, level: 10 }]);
});

test('gmOnly: placed only on lists no class holds', () => {
  assert.deepEqual([60, 62, 10, 70, 999].map((s) => book.gmOnly(s)), [true, true, false, false, true]);
});

const elementalist = { class: 0, level: 5, lists: [1, 2, 3], listLevels: [3, 1, 49] };
const warden = (level) => ({ class: 3, level, lists: [5, 13], listLevels: [2, 49] });
const archMagus = { class: 4, level: 1, lists: [], listLevels: [] };

test('canCast', () => {
  const cases = [
    // spell, character, isAdmin, result
    [12, elementalist, false, true],
    [13, elementalist, false, false],
    [21, elementalist, false, false],
    [51, elementalist, false, false], // list 3 position 11 is above level 5
    [51, warden(5), false, true],
    [521, warden(25), false, false], // position 21 reached, but below the grand level
    [521, warden(30), false, true],
    [521, archMagus, false, true],
    [60, archMagus, false, true],
    [13, { class: 0, level: 1, lists: [], listLevels: [] }, true, true],
    [60, { class: 0, level: 1, lists: [], listLevels: [] }, true, false],
    [70, elementalist, true, true],
    [70, elementalist, false, false],
    [999, elementalist, true, false],
    [0, archMagus, true, false],
  ];
  for (const [spell, character, isAdmin, result] of cases) {
    assert.equal(book.canCast(spell, character, isAdmin), result, JSON.stringify([spell, character, isAdmin]));
  }
});

test('the first place on a list the character holds decides', () => {
  // The Warden's list 5 holds spell 51 at position 2: that place decides,
  // although the secondary place is also in the Elementalist's lists.
  const both = { class: 3, level: 12, lists: [3, 5], listLevels: [49, 1] };
  assert.equal(book.canCast(51, both), false);
  assert.equal(book.spellLevel(51, both), 2);
  assert.equal(book.spellLevel(51, elementalist), 11);
  assert.equal(book.spellLevel(51, { class: 2, lists: [9] }), 2);
  assert.equal(book.spellLevel(30, { class: 6, lists: [54] }), 2);
  assert.equal(book.spellLevel(30, archMagus), 1);
  assert.equal(book.spellLevel(521, archMagus), 21);
  assert.equal(book.spellLevel(70, elementalist), 1);
});

test('known walks the lists in order, each spell once', () => {
  assert.deepEqual(book.known(elementalist), [
    { spell: 10, list: 1, level: 0 }, { spell: 11, list: 1, level: 1 }, { spell: 12, list: 1, level: 2 }, { spell: 20, list: 2, level: 0 },
  ]);
  assert.deepEqual(ids(book.known(warden(5))), [30, 51]);
  assert.deepEqual(ids(book.known(warden(30))), [30, 51, 521]);
  assert.deepEqual(ids(book.known(archMagus)), [10, 11, 12, 13, 20, 21, 51, 40, 50, 30, 521, 80, 90, 60, 61, 62]);
  assert.deepEqual(book.spellView(archMagus).listLevels, book.godLists.map(() => 49));
  assert.deepEqual(book.known({ class: 0, level: 0, lists: [1], listLevels: [5] }), []);
});

test('the default level gate reads the grand level of the rebirth settings', async () => {
  const { setRebirthSettings, defaultRebirthSettings } = await import('../../../../../../web/engine/src/game/spells/spellRanks.js');
  const plain = new SpellBook(file);
  try {
    assert.equal(plain.levelGate(521), 30);
    assert.equal(plain.canCast(521, warden(29)), false);
    setRebirthSettings({ ...defaultRebirthSettings, grandLevel: 20 });
    assert.equal(plain.canCast(521, warden(25)), true);
    assert.equal(plain.levelGate(10), 0);
  } finally {
    setRebirthSettings(defaultRebirthSettings);
  }
});

test('effectSpell by type and role', () => {
  const id = (s) => s?.id;
  const cases = [
    [10, 'death', 11], [10, 'area', undefined], [10, 'target', undefined],
    [259, 'area', 309], [259, 'death', undefined],
    [322, 'death', 326], [322, 'area', undefined],
    [12, 'caster', 13], [12, 'target', 20], [12, 'death', undefined],
    [13, 'anything', 13], [11, 'target', 11], [999, 'target', undefined],
  ];
  for (const [spell, role, result] of cases) assert.equal(id(book.effectSpell(spell, role)), result, `${spell} ${role}`);
  assert.equal(book.effectSpell(book.get(12), 'target').id, 20);
});
