// The move outbox over a fake link: spacing, a full socket, forced sends,
// coalescing and a closed link.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { MoveOutbox } from '../../../../../../web/src/app/arena/input/moveOutbox.js';
import { fakeMoveLink } from './fakeInput.mjs';

test('moves go out at most every 33 ms; a later flush sends the one that waited', () => {
  const link = fakeMoveLink();
  const box = new MoveOutbox(link);
  box.offer({ x: 1 }, 1000);
  box.offer({ x: 2 }, 1010);
  box.offer({ x: 3 }, 1020);
  assert.deepEqual(link.sent, [{ x: 1 }]);
  assert.equal(box.waiting, true);
  assert.equal(box.coalesced, 1, 'the move at 1010 was replaced before it went');
  box.flush(1032);
  assert.equal(link.sent.length, 1);
  box.flush(1033);
  assert.deepEqual(link.sent, [{ x: 1 }, { x: 3 }]);
  assert.equal(box.waiting, false);
  assert.equal(box.sent, 2);
  box.flush(2000);
  assert.equal(link.sent.length, 2, 'nothing waits, nothing goes');
});

test('over 1,024 waiting bytes unforced moves wait and coalesce; a forced one goes at once', () => {
  const link = fakeMoveLink();
  const box = new MoveOutbox(link);
  link.waiting = 2000;
  for (let i = 0; i < 5; i++) box.offer({ x: i }, 1000 + i * 100);
  assert.equal(link.sent.length, 0);
  assert.equal(box.coalesced, 4);
  box.offer({ cast: true }, 1500, true);
  assert.deepEqual(link.sent, [{ cast: true }]);
  link.waiting = 1024;
  box.offer({ x: 9 }, 1600);
  assert.deepEqual(link.sent.at(-1), { x: 9 }, 'exactly 1,024 bytes still lets a move through');
  box.offer({ x: 10 }, 1610, true);
  assert.deepEqual(link.sent.at(-1), { x: 10 }, 'a forced move ignores the spacing too');
});

test('a closed link drops the waiting move', () => {
  const link = fakeMoveLink();
  const box = new MoveOutbox(link);
  box.offer({ x: 1 }, 0);
  box.offer({ x: 2 }, 10);
  link.isOpen = false;
  box.flush(100);
  assert.equal(box.waiting, false);
  box.offer({ x: 3 }, 200, true);
  assert.equal(box.waiting, false);
  link.isOpen = true;
  box.flush(300);
  assert.deepEqual(link.sent, [{ x: 1 }], 'nothing stale goes out once the link is back');
  box.offer({ x: 4 }, 400);
  box.offer({ x: 5 }, 410);
  box.clear();
  box.flush(500);
  assert.deepEqual(link.sent, [{ x: 1 }, { x: 4 }], 'a cleared move never goes');
});
