import test from 'node:test';
import assert from 'node:assert/strict';
import {
  ultimateById, classUltimates, normaliseChoice, chosenUltimate, choiceOf, choiceProblem, effectiveUltimate,
  ultimateLabel, knownFromText, ultimatesInOrder, isUltimateSpellId, ultimateSpellName, ultimateSpellId,
} from '../../../../../../web/engine/src/game/spells/ultimates.js';
import { UltimateId } from '../../../../../../web/engine/src/game/spells/ultimatesTable.js';

const name = (u) => u?.name;

test('classUltimates gives each pair in order; the Arch Magus uses the Elementalist pair', () => {
  const cases = [
    [0, ['Empower', 'Cataclysm']], [1, ['Sealing Circle', 'Bastion']], [2, ['Mind Storm', 'Dominion']],
    [3, ['Dawn Ward', 'Mercy']], [4, ['Empower', 'Cataclysm']], [5, ['Call of the Wild', 'Heart of the Wildwood']],
    [6, ['Battle Hymn', 'Thunderous Finale']], [7, []], [undefined, []],
  ];
  for (const [cls, names] of cases) assert.deepEqual(classUltimates(cls).map(name), names, `class ${cls}`);
});

test('normaliseChoice', () => {
  const cases = [[0, 0], [1, 1], [2, 0], [16, 0], [17, 17], [28, 28], [29, 0], [-1, 0], ['1', 0], [1.5, 0], [undefined, 0]];
  for (const [value, choice] of cases) assert.equal(normaliseChoice(value), choice, String(value));
});

test('choiceProblem and effectiveUltimate', () => {
  const cases = [
    // class, level, value, problem, effective
    [3, 4, 1, 'Mercy is known from level 5.', 'Dawn Ward'],
    [3, 5, 1, '', 'Mercy'],
    [4, 2, 16 + 11, '', 'Battle Hymn'],
    [0, 2, 16 + 11, "Only an Arch Magus may ready another class's ultimate.", 'Empower'],
    [4, 1, 17, '', 'Empower'],
    [4, 1, 1, '', 'Cataclysm'],
    [0, 9, 2, 'No such ultimate.', 'Empower'],
    [0, 9, 16 + 13, 'No such ultimate.', 'Empower'],
    [0, 9, '1', 'No such ultimate.', 'Empower'],
    [7, 9, 0, 'That class has no such ultimate.', undefined],
    [6, 1, 0, '', 'Battle Hymn'],
    [5, 4, 1, 'Heart of the Wildwood is known from level 5.', 'Call of the Wild'],
  ];
  for (const [cls, level, value, problem, effective] of cases) {
    assert.equal(choiceProblem(cls, level, value), problem, JSON.stringify([cls, level, value]));
    assert.equal(name(effectiveUltimate(cls, level, value)), effective, JSON.stringify([cls, level, value]));
  }
});

test('chosenUltimate and choiceOf', () => {
  assert.equal(name(chosenUltimate(4, 17)), 'Empower');
  assert.equal(chosenUltimate(0, 27), undefined);
  assert.equal(name(chosenUltimate(0, 99)), 'Empower');
  assert.equal(choiceOf(4, ultimateById(UltimateId.BattleHymn)), 27);
  assert.equal(choiceOf(0, ultimateById(UltimateId.Cataclysm)), 1);
  assert.equal(choiceOf(4, ultimateById(UltimateId.Cataclysm)), 1);
  // A choice survives the round trip for every ultimate an Arch Magus may ready.
  for (const u of ultimatesInOrder) assert.equal(chosenUltimate(4, choiceOf(4, u)), u);
});

test('labels and known-from texts', () => {
  assert.equal(ultimateLabel(ultimateById(9)), 'Druid: Call of the Wild');
  assert.equal(ultimateLabel(ultimateById(9), true), 'Drd: Call of the Wild');
  assert.equal(ultimateLabel(ultimateById(6), true), 'Rnw: Bastion');
  assert.equal(knownFromText(ultimateById(1)), 'Known from level 1');
  assert.equal(knownFromText({ level: 0 }), 'Known from level 1');
  assert.equal(knownFromText(ultimateById(12)), 'Known from level 5');
});

test('ultimatesInOrder lists classes 0, 3, 1, 2, 5, 6', () => {
  assert.deepEqual(ultimatesInOrder.map((u) => u.class), [0, 0, 3, 3, 1, 1, 2, 2, 5, 5, 6, 6]);
  assert.deepEqual(ultimatesInOrder.map((u) => u.index), [0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1]);
});

test('ultimate pseudo-spell ids', () => {
  const cases = [[32518, 'Bastion'], [32512, ''], [32513, 'Empower'], [32524, 'Thunderous Finale'], [32525, ''], [32767, ''], [32768, ''], [6, '']];
  for (const [n, text] of cases) assert.equal(ultimateSpellName(n), text, String(n));
  assert.deepEqual([32512, 32513, 32767, 32768].map(isUltimateSpellId), [false, true, true, false]);
  assert.equal(ultimateSpellId(UltimateId.Bastion), 32518);
});
