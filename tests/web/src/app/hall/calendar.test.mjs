// The painted tavern's bonus line: fetched at most once a minute on a fake
// clock, at once again for a new tavern, and a failed fetch ignored.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bonusLineSource } from '../../../../../web/src/app/hall/calendar.js';

const settle = () => new Promise((resolve) => setImmediate(resolve));

test('the bonus line is fetched at most once a minute, and at once after a reset', async () => {
  let t = Date.parse('2025-03-09T16:00:00Z');
  const asked = [];
  let status = 200;
  const fetch = async (path) => {
    asked.push(path);
    return {
      ok: status === 200, status,
      json: async () => ({ ok: true, timeline: [], events: [{ label: 'Feast', bonus: '2x', startsAt: '2025-03-09T15:00:00Z', endsAt: '2025-03-09T18:00:00Z' }] }),
    };
  };
  const source = bonusLineSource({ fetch, now: () => t });
  const lines = [];
  assert.equal(source.refresh((l) => lines.push(l)), true);
  await settle();
  assert.match(lines[0], /^Now: Feast - Bonus XP 2x \(ends /);
  t += 59_000;
  assert.equal(source.refresh(), false, 'within the minute');
  t += 1000;
  status = 503;
  assert.equal(source.refresh((l) => lines.push(l)), true);
  await settle();
  assert.equal(lines.length, 1, 'a failure is ignored');
  assert.match(source.line(), /^Now: Feast/, 'the last line known stays');
  source.reset();
  assert.equal(source.refresh(), true, 'a new tavern fetches at once');
  assert.deepEqual(asked, ['/api/calendar', '/api/calendar', '/api/calendar']);
});
