import { test } from 'node:test';
import assert from 'node:assert/strict';
import { researchResetPreview, statResetState } from '../../../../../web/src/app/character/resetRules.js';
import { SpellBook } from '../../../../../web/engine/src/game/spells/spellBook.js';
import { spellFile } from '../../../engine/src/spellFileFixture.mjs';

// Ember Law (1) and Elemental Wards (4), the Elementalist's lists.
const book = new SpellBook(spellFile({
  spells: { 10: { name: 'Spark' }, 11: { name: 'Cinder' }, 12: { name: 'Flame Lash' }, 20: { name: 'Ward' }, 21: { name: 'Wall' } },
  lists: { 1: { levels: [10, 11, 12, 0, 0] }, 4: { levels: [20, 21, 0] } },
  classLists: { thaumaturge: [1, 4] },
}), { levelGate: () => 0 });

const keys = (...ids) => [...ids, ...new Array(14 - ids.length).fill(0)].map((spell) => ({ spell }));

// A level 6 Elementalist with Ember Law at 5 and Elemental Wards at 3: three
// picks spent of six, three left.
const ember = (fields = {}) => ({
  name: 'Ash', class: 0, level: 6, experience: 30000, lists: [1, 4, 0, 0, 0, 0, 0, 0, 0, 0],
  listLevels: [5, 3, 0, 0, 0, 0, 0, 0, 0, 0], spellPicks: 3, spellKeys: keys(10, 20), ...fields,
});

test('the research reset preview: both lists named, the picks back, the readied spells kept', () => {
  const result = researchResetPreview(ember(), book, { maxLevel: 30 });
  assert.equal(result.ok, true);
  assert.deepEqual(result.lines, [
    'Every spell list goes back to level 1, as a new level 6 Elementalist has (now: Ember Law 5, Elemental Wards 3).',
    'You get back 3 spell list picks: 6 picks to spend again.',
    'Your readied spells stay: you still know all of them.',
    'Your loadouts are kept as they are; a spell you no longer know is left out when you load one.',
    'Your level, experience, stats and stat points do not change.',
  ]);
  assert.deepEqual(
    [result.preview.refunded, result.preview.picksBefore, result.preview.picksAfter, result.preview.lists],
    [3, 3, 6, [{ list: 1, level: 5 }, { list: 4, level: 3 }]],
  );
});

test('readied spells from above the first place of a list are named; an unknown one by its number', () => {
  const result = researchResetPreview(ember({ spellKeys: keys(10, 12, 21) }), book, { maxLevel: 30 });
  assert.equal(result.lines[2], `Readied spells you would no longer know leave their slots: ${book.get(12).name}, ${book.get(21).name}.`);
  assert.deepEqual(result.preview.cleared.map((k) => k.spell), [12, 21]);

  // One pick spent, one list above 1; a readied spell the book does not
  // hold is called by its number.
  const lone = ember({ level: 1, lists: [1], listLevels: [3], spellPicks: 0, spellKeys: keys(10, 99) });
  assert.deepEqual(researchResetPreview(lone, book, { maxLevel: 30 }).lines.slice(0, 3), [
    'Every spell list goes back to level 1, as a new level 1 Elementalist has (now: Ember Law 3).',
    'You get back 1 spell list pick: 1 pick to spend again.',
    'Readied spells you would no longer know leave their slots: Spell 99.',
  ]);
});

test('research reset refusals', () => {
  assert.deepEqual(researchResetPreview(ember({ class: 4 }), book), { ok: false, reason: 'An Arch Magus knows every spell already: there is no research to reset.' });
  const fresh = ember({ listLevels: [1, 1, 0, 0, 0, 0, 0, 0, 0, 0], spellPicks: 6 });
  assert.deepEqual(researchResetPreview(fresh, book), { ok: false, reason: 'There is no research to reset: every spell list is at level 1.' });
});

test('the stat reset state: the count of resets left and the first refusal that applies', () => {
  const spent = { class: 0, constitution: 90, agility: 85 };
  const table = [
    // [character, blocked, left]
    [{ ...spent, statResets: 255 }, '', ''],
    [{ ...spent }, '', ''],
    [{ ...spent, statResets: 1 }, '', '1 reset left'],
    [{ ...spent, statResets: 3 }, '', '3 resets left'],
    [{ ...spent, statResets: 0 }, 'No stat resets left for this character.', '0 resets left'],
    [{ class: 0, statResets: 0 }, 'There are no stat points to return: every stat is at 80.', '0 resets left'],
    [{ class: 0, constitution: 90, statSpent: [0, 0, 0, 0, 0, 0, 0, 0, 0, 0] }, 'There are no stat points to return: every stat is at 80.', ''],
    [{ class: 0, statSpent: [0, 4, 0, 0, 0, 0, 0, 0, 0, 0], statResets: 2 }, '', '2 resets left'],
    [{ ...spent, class: 4, statResets: 0 }, "An Arch Magus's stats are fixed: there are no stat points to return.", '0 resets left'],
  ];
  for (const [character, blocked, left] of table) assert.deepEqual(statResetState(character), { blocked, left }, JSON.stringify(character));
});
