// The objective HUDs' shared clock: seconds rounded up as minutes and
// seconds, counted down from the record's report, urgent from the limit on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { countdown, objectiveClock } from '../../../../../../web/src/app/arena/objectives/objectiveHud.js';

test('the clock counts down from the report, rounds up and turns urgent at the limit', () => {
  const record = { remainingS: 90, at: 1000 };
  const cases = [
    // [now, text, urgent]
    [1000, '1:30', false],
    [30999, '1:01', false],
    [31000, '1:00', true],
    [31500, '1:00', true],
    [90000, '0:01', true],
    [500000, '0:00', true],
  ];
  for (const [now, text, urgent] of cases) assert.deepEqual(countdown(record, now, 60), { text, urgent }, `at ${now}`);
  assert.deepEqual(countdown({ at: 0 }, 0, 60), { text: '0:00', urgent: true }, 'a record without a clock reads nothing left');
});

test('minutes go on past the hour', () => {
  for (const [s, text] of [[0, '0:00'], [-4, '0:00'], [59.01, '1:00'], [3600, '60:00'], [3661, '61:01']]) assert.equal(objectiveClock(s), text);
});
