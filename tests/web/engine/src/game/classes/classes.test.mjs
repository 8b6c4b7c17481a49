import test from 'node:test';
import assert from 'node:assert/strict';
import { classLevelLabel, classKeyTitles, isTableClass, isNewClass, archName, classById } from '../../../../../../web/engine/src/game/classes/classes.js';
import { listNames } from '../../../../../../web/engine/src/game/classes/classesTable.js';

test('classLevelLabel', () => {
  const cases = [
    [[6, 12, true, 14], 'Brd · Lv 12 (14)'],
    [[4, 50], 'Arch Magus · Lv 50'],
    [[9, 3], 'Lv 3'],
    [[0, 7], 'Elementalist · Lv 7'],
    [[5, 7, true], 'Drd · Lv 7'],
    [[2, 14, false, 12], 'Mindweaver · Lv 14'],
    [[3, 0], ''],
    [[3, -2], ''],
    [[3, undefined], ''],
    [[undefined, 2, true], 'Lv 2'],
  ];
  for (const [args, text] of cases) assert.equal(classLevelLabel(...args), text, JSON.stringify(args));
});

test('class membership and names', () => {
  assert.deepEqual([0, 1, 2, 3, 4, 5, 6, 7].map(isTableClass), [true, true, true, true, false, true, true, false]);
  assert.deepEqual([0, 4, 5, 6].map(isNewClass), [false, false, true, true]);
  assert.deepEqual(classKeyTitles, ['Thaumaturge', 'Glyphist', 'Seer', 'Votary']);
  assert.equal(classById(4).key, undefined);
  assert.equal(archName('Mora', 4), '[ARCH] Mora');
  assert.equal(archName('Mora', 0), 'Mora');
  assert.equal(listNames[13], 'Lifegiving');
  assert.equal(listNames[51], undefined);
});
