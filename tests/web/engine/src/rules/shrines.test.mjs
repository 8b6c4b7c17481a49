import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { GridMap } from '../../../../../web/engine/src/world/gridMap.js';
import {
  biasEvent, biasStep, shrineEventLines, shrineGap, shrineStatusLine,
} from '../../../../../web/engine/src/rules/shrines.js';
import { buildGridDat, ROOM } from '../fixtures/grid.js';

// A corridor of open cells, row 1 running along x, with the shrine at cell
// (5, 1): its near edge is x = 320. Cells named in `cells` replace the room.
const arenaWith = (cells = {}) => ({ grid: new GridMap(buildGridDat({ width: 8, height: 3, fill: ROOM, cells })) });
const SHRINE = { cells: [{ x: 5, y: 1 }] };
const body = (x, z = 0, eye = 54) => ({ x, y: 96, z, eye });

// The line of sight of the real arena stood in by the grid alone: a segment
// is clear while every point of it is inside an open cell.
const gridLine = (arena, x0, y0, z0, x1, y1, z1) => arena.grid.segmentOpen(x0, y0, z0, x1, y1, z1);

describe('shrine reach', () => {
  const cases = [
    // [what, cells, body, range, gap]
    ['over the cell, feet on its floor', {}, { x: 350, y: 96, z: 0, eye: 54 }, 56, 0],
    ['over the cell, 64 above its floor', {}, { x: 350, y: 96, z: 64, eye: 54 }, 56, 0],
    ['over the cell, 65 above its floor', {}, { x: 350, y: 96, z: 65, eye: 54 }, 56, undefined],
    ['over the cell, 65 below its floor', { '5,1': { ...ROOM, floorH: 65, ceilH: 200 } }, { x: 350, y: 96, z: 0, eye: 54 }, 56, undefined],
    ['84 from the edge, in sight', {}, body(236), 56, 56],
    ['85 from the edge', {}, body(235), 56, undefined],
    ['a wider range', {}, body(220), 80, 72],
    ['past a wider range', {}, body(211), 80, undefined],
    ['a ledge hides the cell from low but not from the eye', { '4,1': { ...ROOM, floorH: 40 } }, body(250), 56, 42],
    ['a wall between', { '4,1': { ...ROOM, floorH: 0, ceilH: 0 } }, body(250), 56, undefined],
    ['a ledge too high for the eye', { '4,1': { ...ROOM, floorH: 100, ceilH: 200 } }, body(250), 56, undefined],
    // Standing on a raised floor the low line starts from the feet, clearing
    // a ledge at 60 under a lintel at 90 that stops the eye line.
    ['from a raised floor, over a ledge under a lintel',
      { '3,1': { ...ROOM, floorH: 40 }, '4,1': { ...ROOM, floorH: 60, ceilH: 90 } }, body(236, 40), 56, 56],
  ];
  for (const [what, cells, b, range, gap] of cases) {
    test(what, () => {
      assert.equal(shrineGap(arenaWith(cells), SHRINE, b, range, gridLine), gap);
      assert.equal(shrineGap(arenaWith(cells), SHRINE, b, range), gap, 'the arena\'s own line of sight');
    });
  }

  test('the range defaults to 56', () => {
    const arena = arenaWith();
    assert.equal(shrineGap(arena, SHRINE, body(236), undefined, gridLine), 56);
    assert.equal(shrineGap(arena, SHRINE, body(235), undefined, gridLine), undefined);
  });

  test('the nearest cell in reach counts; a nearer one out of sight or out of height does not', () => {
    const arena = arenaWith();
    // Cell (4, 1) is 56 from the body, cell (5, 1) 120.
    const pairs = [[{ x: 4, y: 1 }, { x: 5, y: 1 }], [{ x: 5, y: 1 }, { x: 4, y: 1 }]];
    const notNear = (a, x0, y0, z0, x1) => x1 > 300;
    for (const cells of pairs) {
      assert.equal(shrineGap(arena, { cells }, body(200), 100, gridLine), 28);
      assert.equal(shrineGap(arena, { cells }, body(200), 100, notNear), 92);
    }
    const raised = arenaWith({ '4,1': { ...ROOM, floorH: 70, ceilH: 200 } });
    assert.equal(shrineGap(raised, { cells: pairs[0] }, body(200), 100, () => true), 92);
  });

  test('a body over a cell needs no sight test; others need the line test', () => {
    const asked = [];
    const never = (...args) => asked.push(args) && false;
    assert.equal(shrineGap(arenaWith(), SHRINE, { x: 330, y: 70, z: 0, eye: 54 }, 56, never), 0);
    assert.deepEqual(asked, []);
    assert.equal(shrineGap(arenaWith(), SHRINE, body(236), 56, never), undefined);
    assert.equal(asked.length, 2);
  });

  test('the sight lines aim 2 units in front of the nearest point, low then at the eye', () => {
    const asked = [];
    const never = (arena, ...segment) => {
      asked.push(segment);
      return false;
    };
    shrineGap(arenaWith({ '5,1': { ...ROOM, floorH: 10 } }), SHRINE, body(240, 0, 50), 56, never);
    assert.deepEqual(asked, [[240, 96, 50, 318, 96, 34], [240, 96, 50, 318, 96, 50]]);
  });
});

describe('bias steps', () => {
  const cases = [
    // [state, team, step, outcome]
    [{ team: 1, bias: 95 }, 1, 10, { bias: 100, event: 'full', amount: 100, moved: 5 }],
    [{ team: 1, bias: 50 }, 1, 10, { bias: 60, event: 'restored', amount: 10, moved: 10 }],
    [{ team: 1, bias: 100 }, 1, 10, { bias: 100, event: 'none', amount: 0, moved: 0 }],
    [{ team: 1, bias: 30 }, 2, 10, { bias: 20, event: 'damaged', amount: 246, moved: 10 }],
    [{ team: 1, bias: 5 }, 2, 10, { bias: 0, event: 'destroyed', amount: 156, moved: 5 }],
    [{ team: 1, bias: 0 }, 2, 10, { bias: 0, event: 'none', amount: 0, moved: 0 }],
    [{ team: 0, bias: 40 }, 3, 40, { bias: 0, event: 'destroyed', amount: 156, moved: 40 }],
    [{ team: 1, bias: 30 }, 0, 10, { bias: 30, event: 'none', amount: 0, moved: 0 }],
    [{ team: 1, bias: 30 }, 2, 0, { bias: 30, event: 'none', amount: 0, moved: 0 }],
    [{ team: 1, bias: 30 }, 2, -5, { bias: 30, event: 'none', amount: 0, moved: 0 }],
  ];
  for (const [state, team, step, outcome] of cases) {
    test(`team ${team} steps ${step} on ${JSON.stringify(state)}`, () => {
      const before = { ...state };
      assert.deepEqual(biasStep(state, team, step), outcome);
      assert.deepEqual(state, before, 'the shrine itself is left alone');
    });
  }

  test('every step\'s amount byte reads back as its event', () => {
    for (let bias = 0; bias <= 100; bias++) {
      for (const team of [1, 2]) {
        for (let step = 1; step <= 120; step++) {
          const { event, amount } = biasStep({ team: 1, bias }, team, step);
          if (event !== 'none') assert.equal(biasEvent(amount), event, `bias ${bias} team ${team} step ${step}`);
        }
      }
    }
  });
});

describe('bias event bytes', () => {
  const cases = [[0, 'failed'], [100, 'full'], [127, 'full'], [156, 'destroyed'], [128, 'destroyed'],
    [1, 'restored'], [99, 'restored'], [200, 'damaged'], [255, 'damaged'], [157, 'damaged']];
  for (const [byte, event] of cases) test(`${byte} is ${event}`, () => assert.equal(biasEvent(byte), event));
});

describe('shrine lines', () => {
  test('the line on reaching a shrine', () => {
    const cases = [
      [{ team: 1, bias: 0 }, 'The Cinder Vow shrine has been destroyed.'],
      [{ team: 2, bias: 100 }, 'The Moon Veil shrine is fully powered.'],
      [{ team: 3, bias: 1 }, 'The Reed Vigil shrine is partially powered.'],
      [{ team: 0, bias: 99 }, 'The Neutral shrine is partially powered.'],
      [{ team: 9, bias: 50 }, 'The Neutral shrine is partially powered.'],
    ];
    for (const [state, line] of cases) assert.equal(shrineStatusLine(state), line);
  });

  test('the lines of a bias event', () => {
    const cases = [
      ['damaged', 1, 2, { mine: 'You damage the Cinder Vow Shrine.', theirs: '%s damages the Cinder Vow Shrine.' }],
      ['destroyed', 2, 3, { mine: 'You destroy the Moon Veil Shrine.', theirs: '%s destroys the Moon Veil Shrine.' }],
      ['restored', 3, 3, { mine: 'You restore the Reed Vigil Shrine.', theirs: '%s restores the Reed Vigil Shrine.' }],
      ['full', 0, 2, { mine: 'You fully restore the Shrine towards Moon Veil.', theirs: '%s fully restores a Shrine to Moon Veil.' }],
      ['none', 1, 1, undefined],
      ['failed', 1, 1, undefined],
      ['toString', 1, 1, undefined],
    ];
    for (const [event, shrineTeam, actorTeam, lines] of cases) {
      assert.deepEqual(shrineEventLines(event, shrineTeam, actorTeam), lines, event);
    }
  });
});
