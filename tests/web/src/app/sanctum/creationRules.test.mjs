import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  archNote, classListsLine, classOffers, classSummary, creatableClasses, nameRefusal, statHintParts,
} from '../../../../../web/src/app/sanctum/creationRules.js';
import { SpellBook } from '../../../../../web/engine/src/game/spells/spellBook.js';
import { spellFile } from '../../../engine/src/spellFileFixture.mjs';

test('the classes an account may make', () => {
  const table = [
    // [client flags, classes]
    [{}, [0, 1, 2, 3]],
    [{ mayCreateDruid: true }, [0, 1, 2, 3, 5]],
    [{ mayCreateBard: true }, [0, 1, 2, 3, 6]],
    [{ mayCreateGod: true, mayCreateDruid: true, mayCreateBard: true }, [0, 1, 2, 3, 4, 5, 6]],
  ];
  for (const [flags, classes] of table) assert.deepEqual(creatableClasses(flags), classes, JSON.stringify(flags));
});

test('each offered class: name, blurb (the trial sentence for the trial classes), tags and summary', () => {
  const offers = classOffers({ mayCreateGod: true, mayCreateDruid: true, isGodTester: true }, { maxLevel: 30 });
  const byId = Object.fromEntries(offers.map((o) => [o.id, o]));
  assert.deepEqual(offers.map((o) => o.id), [0, 1, 2, 3, 4, 5]);
  assert.equal(byId[0].blurb, 'Elemental destruction. The frailest body, the hardest hitter.');
  assert.equal(byId[5].blurb, 'Roots, groves and beasts. Holds the ground; weak to fire. A trial class: try it and tell us what you think with Feedback.');
  assert.deepEqual(offers.map((o) => [o.trial, o.extra]), [[false, false], [false, false], [false, false], [false, false], [false, true], [true, false]]);
  assert.equal(byId[4].extraTag, '(tester)');
  // Level 1, every stat 80: an Elementalist's 20 health gains 3 from
  // constitution; 5 spell points gain 0.75 from empathy.
  assert.equal(byId[0].stats, 'Health 23 • Spell points 5.75 at level 1');
  // The Arch Magus at the level limit with every stat 200, Exceptional
  // Health included.
  assert.equal(byId[4].stats, 'Level 30 • Health 416 • Spell points 134.75');
  assert.equal(classSummary(4, { maxLevel: 30 }, true), 'Level 30: health 416, spell points 134.75');
  assert.equal(classSummary(3, {}, true), 'Health 32, spell points 5.75 at level 1');
});

test('the Arch Magus tag and the plain note follow who the player is', () => {
  const table = [
    [{ isAdmin: true }, '(admin)', ''],
    [{ isGodTester: true }, '(tester)', 'Arch Magus tester: you may have one Arch Magus character.'],
    [{}, '(Arch Magus Arena event)', 'Arch Magus Arena event: you may have one Arch Magus character. It plays only while an event runs (locked, kept, between events), only in Arch Magus arenas, and nothing it does counts.'],
  ];
  for (const [client, tag, note] of table) {
    assert.equal(classOffers({ ...client, mayCreateGod: true }).find((o) => o.id === 4).extraTag, tag);
    assert.equal(archNote(client), note);
  }
});

test('the stat hint: spell point stats first, then constitution, then quickness, titled stats, the idle ones last', () => {
  const parts = statHintParts(0);
  const text = parts.map((p) => p.text).join('');
  assert.ok(text.startsWith('Every stat starts at 80. Each level brings 5 stat points to spend in the Sanctum. For an Elementalist: empathy (spell points), constitution ('), text);
  assert.ok(text.endsWith('; intuition, presence have no effect for an Elementalist. Hover a stat for its numbers.'), text);
  const stats = parts.filter((p) => p.stat).map((p) => p.stat);
  assert.deepEqual(stats.slice(0, 3), ['empathy', 'constitution', 'quickness']);
  assert.ok(parts.filter((p) => p.stat).every((p) => p.title.length > 20), 'every named stat carries its tip');

  const runewright = statHintParts(1).filter((p) => p.stat).map((p) => p.stat);
  assert.deepEqual(runewright.slice(0, 5), ['empathy', 'intuition', 'presence', 'constitution', 'quickness']);
  assert.ok(statHintParts(1).map((p) => p.text).join('').endsWith('strength (jumping, bolts). Hover a stat for its numbers.'), 'no idle stats: a full stop');
  assert.ok(statHintParts(5).map((p) => p.text).join('').includes('; presence has no effect for a Druid.'), 'one idle stat: "has"');
  assert.deepEqual(statHintParts(4), [{ text: "An Arch Magus's stats are all 200 (the most any stat can do) and it has 14 readied spell slots." }]);
});

test('the lists line names the class lists from the spell file', () => {
  const book = new SpellBook(spellFile({
    spells: { 10: {}, 11: {} },
    lists: { 1: { levels: [10] }, 4: { levels: [11] } },
    classLists: { thaumaturge: [1, 0, 4] },
  }));
  assert.equal(classListsLine(0, book), 'Spell lists: Ember Law, Elemental Wards');
  assert.equal(classListsLine(0, undefined), '', 'nothing until the spell file is there');
  assert.equal(classListsLine(4, undefined), 'Every list of the four classes and the GM lists, researched to the end.');
  assert.equal(classListsLine(4, book, true), 'Spell lists: every list of the four classes and the GM lists (Godly Gifts, Death Law, the [Beta] lists...), researched to the end.');
});

test('names are checked after trimming', () => {
  const refusal = 'Names are 3-11 letters or digits, starting with a letter, with at most one underscore.';
  const table = [
    ['Mo', refusal],
    ['1abc', refusal],
    ['ab__c', refusal],
    ['Abcdefghijkl', refusal],
    ['', refusal],
    ['  Mira  ', undefined],
    ['A_b', undefined],
  ];
  for (const [name, expected] of table) assert.equal(nameRefusal(name), expected, name);
});
