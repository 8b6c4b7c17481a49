// The touch controls' arithmetic: the stick, the look drag and the merge
// of the touch codes into the held set.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { knobOffset, lookTurn, mergeTouchCodes, stickDirections } from '../../../../../../web/src/app/arena/touch/touchRules.js';

test('stick offsets and the codes they hold', () => {
  const table = [
    [10, 0, []],
    [30, -30, ['KeyD', 'KeyW']],
    [0, -70, ['KeyW', 'ShiftLeft']],
    [-40, 0, ['KeyA']],
    [0, 40, ['KeyS']],
    [-40, 40, ['KeyA', 'KeyS']],
    [-50, 50, ['KeyA', 'KeyS', 'ShiftLeft']],
    [64, 0, ['KeyD']],
    [65, 0, ['KeyD', 'ShiftLeft']],
  ];
  for (const [dx, dy, codes] of table) assert.deepEqual([...stickDirections(dx, dy)].sort(), codes.sort(), `${dx},${dy}`);
});

test('a 100-pixel drag at sensitivity 1 turns 0.325 radians, half of it under aim assist', () => {
  assert.ok(Math.abs(lookTurn(100, 0, 1, false).yaw - 0.325) < 1e-12);
  assert.ok(Math.abs(lookTurn(100, 0, 1, true).yaw - 0.1625) < 1e-12);
  assert.ok(Math.abs(lookTurn(0, 100, 2, false).pitch + 0.65) < 1e-12, 'dragging down looks down');
});

test('merging never lets go of a key that touch did not put there', () => {
  const target = new Set(['KeyW']);
  const added = new Set();
  mergeTouchCodes(new Set(['KeyW', 'KeyD', 'TouchCast']), added, target);
  assert.deepEqual([...target].sort(), ['KeyD', 'KeyW', 'TouchCast']);
  assert.deepEqual([...added].sort(), ['KeyD', 'TouchCast']);
  mergeTouchCodes(new Set(), added, target);
  assert.deepEqual([...target], ['KeyW'], 'the keyboard\'s W stays held');
  assert.equal(added.size, 0);
});

test('the knob stops at the stick\'s rim', () => {
  assert.deepEqual(knobOffset(30, 40), { x: 30, y: 40 });
  const far = knobOffset(300, 400);
  assert.ok(Math.abs(far.x - 33.6) < 1e-9 && Math.abs(far.y - 44.8) < 1e-9);
});
