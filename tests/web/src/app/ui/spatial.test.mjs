import { test } from 'node:test';
import assert from 'node:assert/strict';
import { nearestInDirection, arrowDirection } from '../../../../../web/src/app/ui/spatial.js';

test('the nearest candidate ahead wins, sideways drift costing 2.2 times more', () => {
  const from = { x: 100, y: 100 };
  const centres = [
    { x: 100, y: 160 }, // straight below, 60 ahead
    { x: 130, y: 120 }, // 20 ahead, 30 across: 86
    { x: 102, y: 101 }, // 1 ahead: not ahead
    { x: 100, y: 40 }, // above
  ];
  assert.equal(nearestInDirection(from, centres, arrowDirection('ArrowDown')), 0);
  assert.equal(nearestInDirection(from, centres, arrowDirection('ArrowUp')), 3);
  assert.equal(nearestInDirection(from, centres, arrowDirection('ArrowRight')), 1);
  assert.equal(nearestInDirection(from, centres, arrowDirection('ArrowLeft')), -1);
  assert.equal(arrowDirection('Enter'), null);
});
