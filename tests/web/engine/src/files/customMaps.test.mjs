import { test } from 'node:test';
import assert from 'node:assert/strict';
import { customMapOf } from '../../../../../web/engine/src/files/customMaps.js';

test('custom maps and their test versions by grid number; legacy arenas are none', () => {
  const cases = [
    [100, undefined], [101, { map: 1, test: false }], [150, { map: 50, test: false }], [170, { map: 70, test: false }],
    [171, undefined], [180, undefined], [181, { map: 1, test: true }], [250, { map: 70, test: true }], [251, undefined],
    [3, undefined], [0, undefined], ['150', { map: 50, test: false }], [150.5, undefined], [undefined, undefined],
  ];
  for (const [grid, expected] of cases) assert.deepEqual(customMapOf(grid), expected, String(grid));
});
