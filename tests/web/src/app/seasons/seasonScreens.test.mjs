import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tipPosition } from '../../../../../web/src/app/seasons/seasonScreens.js';

test('a reward tooltip: centred over its preview, 6 inside the stage\'s sides, above when its top stays at 60 or more, else below', () => {
  const cases = [
    // [x, y, w, h] of the preview → where the 150 × 150 tooltip goes
    [[300, 300, 26, 18], { left: 238, top: 146 }],
    [[300, 214, 26, 18], { left: 238, top: 60 }],
    [[300, 213, 26, 18], { left: 238, top: 235 }],
    [[2, 114, 26, 18], { left: 6, top: 136 }],
    [[574, 114, 26, 18], { left: 484, top: 136 }],
    [[544, 114, 56, 18], { left: 484, top: 136 }],
    // Below, but never lower than the stage allows.
    [[300, 40, 26, 400], { left: 238, top: 326 }],
  ];
  for (const [rect, want] of cases) assert.deepEqual(tipPosition(rect), want, String(rect));
});
