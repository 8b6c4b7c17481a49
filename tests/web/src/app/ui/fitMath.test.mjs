import { test } from 'node:test';
import assert from 'node:assert/strict';
import { shrinkSize, firstFitting } from '../../../../../web/src/app/ui/fitMath.js';

// A text of n characters at size s is n × s × 0.5 wide.
const fitsIn = (width, chars) => (size) => chars * size * 0.5 <= width;

test('sizes shrink in quarter steps until the text fits or the floor is passed', () => {
  assert.equal(shrinkSize(11, 11 * 0.72, fitsIn(100, 20)), 10);
  assert.equal(shrinkSize(11, 11 * 0.72, fitsIn(1000, 20)), 11);
  // Never fits: stops at the first step at or under the floor.
  assert.equal(shrinkSize(11, 7.92, () => false), 7.75);
});

test('fitFirst keeps the first candidate that fits, else the last at the floor', () => {
  const fits = (text, size) => text.length * size * 0.5 <= 60;
  assert.deepEqual(firstFitting(['a much longer text here', 'short one'], 10, 0.8, fits), { text: 'short one', size: 10 });
  assert.deepEqual(firstFitting(['x'.repeat(13)], 10, 0.8, fits), { text: 'x'.repeat(13), size: 9 });
  assert.deepEqual(firstFitting(['x'.repeat(40), 'y'.repeat(30)], 10, 0.8, fits), { text: 'y'.repeat(30), size: 8 });
});
