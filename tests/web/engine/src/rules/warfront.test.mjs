import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  StoneState, autoChoice, baseChoice, resolveSpawnChoice, spawnOptions, stoneLetter, stoneOwnerNames, stoneStatus,
} from '../../../../../web/engine/src/rules/warfront.js';

// A waystone row as the Warfront state carries it.
const stone = (fields) => ({
  owner: 0, capturer: 0, meter: 0, presence: 0, state: 0, x: 0, y: 0, z: 0, radius: 96, id: 'w', name: 'Well', ...fields,
});

describe('rising options', () => {
  test('the base and each waystone, for the Cinder Vow (team 1)', () => {
    const stones = [
      stone({ owner: 2 }),
      stone({ owner: 1, presence: 2 | 4 }),
      stone({ owner: 1, presence: 8 }),
      stone({ owner: 1, presence: 2 }),
      stone({ owner: 1, presence: 1 | 2 | 16 }),
      stone({ owner: 0 }),
    ];
    assert.deepEqual(spawnOptions(1, { baseStands: true, stones }),
      ['', 'Not held', 'Contested', 'Enemy near', '', '', 'Not held']);
    assert.deepEqual(spawnOptions(1, { baseStands: false, stones: [] }), ['Fallen']);
  });
});

describe('resolving a rising choice', () => {
  // Stones at x 1000 and x 200 on the same line; the base stands or not.
  const stones = [stone({ x: 1000, y: 0 }), stone({ x: 200, y: 0 })];
  const here = { x: 100, y: 0 };
  const cases = [
    // [what, choice, options, position, answer]
    ['a chosen open stone', 1, ['', '', ''], here, 1],
    ['the chosen base', baseChoice, ['', '', ''], here, 0],
    ['automatic with a position: the nearest open stone, even with the base standing', autoChoice, ['', '', ''], here, 2],
    ['automatic with a position: the nearest of the open stones', autoChoice, ['', '', 'Enemy near'], here, 1],
    ['automatic without a position: the standing base', autoChoice, ['', '', ''], undefined, 0],
    ['automatic without a position, base fallen: the first open stone', autoChoice, ['Fallen', 'Not held', ''], undefined, 2],
    ['a chosen stone no longer open: the standing base', 2, ['', '', 'Contested'], here, 0],
    ['a chosen stone no longer open, base fallen: the nearest open stone', 1, ['Fallen', 'Enemy near', ''], here, 2],
    ['a choice beyond the options: the base', 7, ['', '', ''], here, 0],
    ['base fallen and nothing open', 1, ['Fallen', 'Not held', 'Contested'], here, -1],
    ['automatic, nothing open', autoChoice, ['Fallen', 'Not held', 'Contested'], here, -1],
  ];
  for (const [what, choice, options, position, answer] of cases) {
    test(what, () => assert.equal(resolveSpawnChoice(choice, options, stones, position), answer));
  }

  test('equal distances go to the earlier stone', () => {
    const twins = [stone({ x: 0, y: 300 }), stone({ x: 300, y: 0 })];
    assert.equal(resolveSpawnChoice(autoChoice, ['', '', ''], twins, { x: 0, y: 0 }), 1);
  });
});

describe('waystone letters', () => {
  const cases = [['The Old Mill', 'O'], ['Theatre', 'T'], ['the\tweir', 'W'], ['THE  ford', 'F'], ['', '?'],
    [' ', '?'], ['The ', '?'], [undefined, '?'], ['ärn', 'Ä']];
  for (const [name, letter] of cases) test(`${JSON.stringify(name)} → ${letter}`, () => assert.equal(stoneLetter(name), letter));
});

describe('waystone status', () => {
  const C = StoneState;
  // As seen by the Cinder Vow (team 1).
  const cases = [
    [{ owner: 1, capturer: 2, state: C.Contested, meter: 40 }, 'Contested'],
    [{ owner: 2, capturer: 1, state: C.Draining, meter: 62.5 }, "Draining Veil's stone 63%"],
    [{ owner: 0, capturer: 1, state: C.Capturing, meter: 49.4 }, 'Capturing 49%'],
    [{ owner: 0, capturer: 3, state: C.Draining, meter: 30 }, "Breaking Reed's claim 30%"],
    [{ owner: 1, capturer: 0, state: 0, meter: 80 }, 'Restoring 80%'],
    [{ owner: 1, capturer: 0, state: C.Draining, meter: 99 }, 'Restoring 99%'],
    [{ owner: 1, capturer: 0, state: 0, meter: 100 }, 'Held'],
    [{ owner: 3, capturer: 0, state: 0, meter: 100 }, "Reed's stone"],
    [{ owner: 0, capturer: 2, state: C.Capturing, meter: 20 }, 'Veil claim 20%'],
    [{ owner: 0, capturer: 1, state: 0, meter: 20 }, 'Cinder claim 20%'],
    [{ owner: 0, capturer: 0, state: 0, meter: 0 }, 'Neutral'],
  ];
  for (const [fields, line] of cases) {
    test(line, () => assert.equal(stoneStatus(stone(fields), 1), line));
  }

  test('owners are named by the orders\' short names', () => {
    assert.deepEqual(stoneOwnerNames, ['', 'Cinder', 'Veil', 'Reed']);
  });
});
