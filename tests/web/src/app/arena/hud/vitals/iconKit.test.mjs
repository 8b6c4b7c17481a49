import { test } from 'node:test';
import assert from 'node:assert/strict';

import { iconRatio } from '../../../../../../../web/src/app/arena/hud/vitals/iconKit.js';
import { cellRgba } from '../../../../../../../web/engine/src/art/packs/bodyPacks.js';

// A 2 × 2 frame, column-major: column 0 holds indices 0 (clear) and 1,
// column 1 holds 2 and 1.
const frame = { width: 2, height: 2, columns: Uint8Array.from([0, 1, 2, 1]) };
const palette = new Uint8Array(256 * 3);
palette.set([10, 20, 30], 3);
palette.set([200, 100, 50], 6);

test('an indexed frame is painted row by row through its palette, index 0 left clear', () => {
  assert.deepEqual([...cellRgba(frame, { rgb: palette })], [
    0, 0, 0, 0, 200, 100, 50, 255,
    10, 20, 30, 255, 10, 20, 30, 255,
  ]);
});

test('a mirrored frame swaps its columns', () => {
  assert.deepEqual([...cellRgba(frame, { rgb: palette }, true)], [
    200, 100, 50, 255, 0, 0, 0, 0,
    10, 20, 30, 255, 10, 20, 30, 255,
  ]);
});

test('the pixel ratio is rounded into 1..4', () => {
  assert.deepEqual([0, 0.5, 1.4, 1.6, 3, 9, undefined].map(iconRatio), [1, 1, 1, 2, 3, 4, 1]);
});
