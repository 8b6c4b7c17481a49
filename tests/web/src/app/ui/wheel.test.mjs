import { test } from 'node:test';
import assert from 'node:assert/strict';
import { wheelStep, RowAccumulator, rowHeightOf, clampScroll } from '../../../../../web/src/app/ui/wheel.js';

test('wheel deltas read as notches or pixels', () => {
  const cases = [
    [{ deltaY: 120, deltaMode: 0 }, { notches: 1 }],
    [{ deltaY: -240, deltaMode: 0 }, { notches: -2 }],
    [{ deltaY: 40, deltaMode: 0 }, { notches: 1 }],
    [{ deltaY: 39, deltaMode: 0 }, { pixels: 39 }],
    [{ deltaY: 7.5, deltaMode: 0 }, { pixels: 7.5 }],
    [{ deltaY: 100.5, deltaMode: 0 }, { pixels: 100.5 }],
    [{ deltaY: 3, deltaMode: 1 }, { notches: 1 }],
    [{ deltaY: -1, deltaMode: 1 }, { notches: -1 }],
    [{ deltaY: 9, deltaMode: 1 }, { notches: 3 }],
    [{ deltaY: -1, deltaMode: 2 }, { notches: -3 }],
    [{ deltaX: 120, deltaY: 0, deltaMode: 0 }, null],
    [{ deltaX: 120, deltaY: 0, deltaMode: 0, shiftKey: true }, { notches: 1 }],
    [{ deltaX: 120, deltaY: 2, deltaMode: 0 }, null],
    [{ deltaY: 0, deltaMode: 0 }, null],
  ];
  for (const [event, want] of cases) assert.deepEqual(wheelStep(event), want, JSON.stringify(event));
});

test('trackpad pixels add up into whole rows, keeping the rest', () => {
  const acc = new RowAccumulator(20);
  const rows = [7.5, 7.5, 7.5, 7.5, 7.5, 7.5].map((px) => acc.add(px));
  assert.deepEqual(rows, [0, 0, 1, 0, 0, 1]);
  assert.equal(acc.rest, 5);
  assert.equal(acc.add(-30), -1);
  assert.equal(acc.rest, -5);
});

test('row height: data attribute, else a first child between 10 and 80, else 20', () => {
  assert.equal(rowHeightOf('32', 50), 32);
  assert.equal(rowHeightOf(undefined, 50), 50);
  assert.equal(rowHeightOf(undefined, 9), 20);
  assert.equal(rowHeightOf('', 81), 20);
  assert.equal(clampScroll(500, 300, 100), 200);
  assert.equal(clampScroll(-5, 300, 100), 0);
  assert.equal(clampScroll(50, 80, 100), 0);
});
