import { test } from 'node:test';
import assert from 'node:assert/strict';

import { WalkTracker } from '../../../../../web/engine/src/rules/walkTracker.js';

// Position updates of body 7 arrive at `updates` (ms); the controller asks in
// every frame, so the tracker is asked at each arrival. Then: is the body
// walking `after` ms past its last update?
function walkingAfter(updates, after, speed = 110) {
  const tracker = new WalkTracker();
  for (const at of updates) tracker.walking({ id: 7, seenAt: at, speed }, at);
  const last = updates.at(-1);
  return tracker.walking({ id: 7, seenAt: last, speed }, last + after);
}

const cases = [
  // [what, updates, after, walking]
  ['updates 100 ms apart, 449 ms on', [0, 100, 200, 300], 449, true],
  ['updates 100 ms apart, 450 ms on', [0, 100, 200, 300], 450, false],
  ['updates 400 ms apart, 799 ms on', [0, 400, 800], 799, true],
  ['updates 400 ms apart, 800 ms on', [0, 400, 800], 800, false],
  ['updates 1,500 ms apart, 1,999 ms on', [0, 1500, 3000], 1999, true],
  ['updates 1,500 ms apart, 2,000 ms on', [0, 1500, 3000], 2000, false],
  ['updates 5,000 ms apart count as 2,000', [0, 5000], 1999, true],
  ['a single update, 449 ms on', [1000], 449, true],
  ['a single update, 450 ms on', [1000], 450, false],
];
for (const [what, updates, after, walking] of cases) {
  test(what, () => assert.equal(walkingAfter(updates, after), walking));
}

test('a body with speed 0 or less never walks', () => {
  for (const speed of [0, -5]) assert.equal(walkingAfter([0, 100, 200], 10, speed), false);
});

test('an update from an earlier time keeps the gap; bodies are tracked apart', () => {
  const tracker = new WalkTracker();
  for (const at of [0, 1000, 2000]) tracker.walking({ id: 1, seenAt: at, speed: 1 }, at);
  tracker.walking({ id: 2, seenAt: 2000, speed: 1 }, 2000);
  // Body 1's clock went back: the gap stays 1,000, so it walks for 2,000 ms.
  assert.equal(tracker.walking({ id: 1, seenAt: 500, speed: 1 }, 2499), true);
  assert.equal(tracker.walking({ id: 2, seenAt: 2000, speed: 1 }, 2450), false);
});

test('asking again without a new update does not shrink the gap', () => {
  const tracker = new WalkTracker();
  tracker.walking({ id: 3, seenAt: 0, speed: 1 }, 0);
  tracker.walking({ id: 3, seenAt: 1000, speed: 1 }, 1000);
  for (let now = 1000; now < 2900; now += 16) tracker.walking({ id: 3, seenAt: 1000, speed: 1 }, now);
  assert.equal(tracker.walking({ id: 3, seenAt: 1000, speed: 1 }, 2999), true);
});
