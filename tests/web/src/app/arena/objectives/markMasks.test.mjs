// Ground-mark masks over the small test arena: a mark by a wall covers its
// own side and not the far side; masks are kept per mark and dropped when a
// frame does not ask for them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { buildArena } from '../../../../engine/src/fixtures/arena.js';
import { MarkMasks, buildMarkMask, inMarkMask } from '../../../../../../web/src/app/arena/objectives/markMasks.js';

const arena = buildArena();
// Room B's west side, by the solid column 5 (x 320..383) beyond which the
// courtyard lies.
const MARK = { kind: 1, x: 6 * 64 + 32, y: 6 * 64 + 32, z: 0, radius: 128 };

test('a mark behind a wall does not cover the ground on the far side', () => {
  const mask = buildMarkMask(arena, MARK);
  const cases = [
    [MARK.x, MARK.y, true, 'the centre'],
    [MARK.x + 60, MARK.y - 20, true, 'room B beside the mark'],
    [300, MARK.y, false, 'the courtyard beyond the wall'],
    [MARK.x, MARK.y + 120, false, 'the solid row below'],
    [MARK.x + 500, MARK.y, false, 'outside the square'],
  ];
  for (const [x, y, covered, what] of cases) assert.equal(inMarkMask(mask, x, y), covered, what);
  assert.equal(inMarkMask(undefined, MARK.x, MARK.y), false);
  // With every sight line blocked nothing is covered.
  const blind = buildMarkMask(arena, MARK, () => false);
  assert.equal(blind.bits.some((b) => b), false);
});

test('masks are cached per mark and dropped at the end of a frame that did not ask for them', () => {
  let lines = 0;
  const masks = new MarkMasks((...args) => {
    lines += 1;
    return true;
  });
  const a = masks.get(arena, MARK, 16, 0);
  const asked = lines;
  assert.equal(masks.get(arena, MARK, 16, 10), a);
  assert.equal(lines, asked, 'a cached mask asks no sight line');
  masks.endFrame();
  assert.equal(masks.size, 1);
  masks.endFrame();
  assert.equal(masks.size, 0);
  assert.notEqual(masks.get(arena, MARK, 16, 20), a);
});
