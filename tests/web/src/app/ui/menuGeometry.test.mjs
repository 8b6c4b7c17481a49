import { test } from 'node:test';
import assert from 'node:assert/strict';
import { menuPlacement, menuMaxWidth } from '../../../../../web/src/app/ui/menuGeometry.js';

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
