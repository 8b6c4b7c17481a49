import { test } from 'node:test';
import assert from 'node:assert/strict';

import { animationLength, frameAt } from '../../../../../web/engine/src/art/frameAt.js';

test('the frame of an animation at an age', () => {
  const times = [100, 50, 200];
  const cases = [
    // [frame times, loop, age, hold, frame]
    [[], true, 0, true, -1],
    [undefined, false, 10, true, -1],
    [times, false, -40, true, 0],
    [times, false, 0, true, 0],
    [times, false, 99, true, 0],
    [times, false, 100, true, 1],
    [times, false, 149.5, true, 1],
    [times, false, 150, true, 2],
    [times, false, 349, true, 2],
    // A one-shot past its end: its last frame when held, else nothing.
    [times, false, 350, true, 2],
    [times, false, 5000, true, 2],
    [times, false, 350, false, -1],
    [times, false, 5000, false, -1],
    // A loop wraps round its total of 350.
    [times, true, 350, true, 0],
    [times, true, 350 + 120, false, 1],
    [times, true, 7 * 350 + 160, true, 2],
    [times, true, -10, true, 0],
    // Frames of no length are never shown.
    [[0, 100], false, 0, true, 1],
  ];
  for (const [frameMs, loop, age, hold, frame] of cases) {
    assert.equal(frameAt(frameMs, loop, age, hold), frame, `${JSON.stringify(frameMs)} loop ${loop} age ${age} hold ${hold}`);
  }
  assert.equal(frameAt(times, false, 400), 2, 'hold is the default');
});

test('the length of an animation', () => {
  assert.equal(animationLength([100, 50, 200]), 350);
  assert.equal(animationLength([]), 0);
  assert.equal(animationLength(undefined), 0);
});
