import { test } from 'node:test';
import assert from 'node:assert/strict';
import { menuPlacement, menuMaxWidth, wholeRowsHeight } from '../../../../../web/src/app/ui/menuGeometry.js';

test('on a 300 px viewport a menu list is at most 268 wide and 16 px from both edges', () => {
  const spot = menuPlacement({ viewportWidth: 300, viewportHeight: 600, menu: { right: 290, bottom: 40 }, listWidth: 400 });
  assert.equal(spot.width, 268);
  assert.equal(spot.left, 16);
  assert.equal(spot.left + spot.width, 284);
});

test('the list aligns right with the menu, stays inside, and is at least 120 tall', () => {
  const spot = menuPlacement({ viewportWidth: 1000, viewportHeight: 700, menu: { right: 600, bottom: 50 }, listWidth: 200 });
  assert.deepEqual([spot.left, spot.top, spot.maxHeight], [400, 56, 628]);
  assert.equal(menuPlacement({ viewportWidth: 1000, viewportHeight: 700, menu: { right: 100, bottom: 50 }, listWidth: 200 }).left, 16);
  assert.equal(menuPlacement({ viewportWidth: 1000, viewportHeight: 100, menu: { right: 600, bottom: 50 }, listWidth: 200 }).maxHeight, 120);
  assert.equal(menuMaxWidth(100), 160);
});

test('a scrolling list ends under the last whole row that fits, or keeps its room', () => {
  const bottoms = [30, 62, 95, 130, 160];
  for (const [room, height, why] of [
    [100, 95, 'the row ending at 130 would be cut: the list ends at 95'],
    [130, 130, 'a row ending right at the edge is whole'],
    [200, 200, 'every row fits: nothing to trim'],
    [20, 20, 'not even the first row fits: the room stays'],
  ]) assert.equal(wholeRowsHeight(bottoms, room), height, why);
  assert.equal(wholeRowsHeight([], 80), 80);
});
