// The countdown the overlay shows when the quiet period ends counts from
// then, not from when the pause began.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ReconnectMachine, SHELL_RECONNECT } from '../../../../../web/src/app/shell/reconnect.js';

// A manual clock whose timers fire as it is advanced.
function fakeTime() {
  let now = 0;
  let nextId = 1;
  const pending = new Map();
  const timers = {
    set(fn, ms) {
      pending.set(nextId, { fn, at: now + ms });
      return nextId++;
    },
    clear(id) {
      pending.delete(id);
    },
  };
  async function advance(ms) {
    const end = now + ms;
    for (;;) {
      const due = [...pending.entries()].filter(([, t]) => t.at <= end).sort((a, b) => a[1].at - b[1].at)[0];
      if (!due) break;
      pending.delete(due[0]);
      now = due[1].at;
      due[1].fn();
      for (let i = 0; i < 5; i++) await Promise.resolve();
    }
    now = end;
  }
  return { timers, now: () => now, advance };
}

test('the view shown when the quiet period ends gives the time left until the next try', async () => {
  const time = fakeTime();
  const shown = [];
  const m = new ReconnectMachine({
    ...SHELL_RECONNECT,
    jitter: 0,
    jitterMs: 0,
    timers: time.timers,
    now: time.now,
    ui: { show: (v) => shown.push({ ...v, at: time.now() }), hide: () => {} },
    attempt: async () => { throw new Error('no answer'); },
  });
  m.lost();
  // Attempts at 0 and 1000 fail; the third is due at 3000.
  await time.advance(2499);
  assert.deepEqual(shown, [], 'nothing during the quiet period');
  await time.advance(1);
  assert.equal(shown.length, 1);
  assert.deepEqual([shown[0].at, shown[0].state, shown[0].attempt, shown[0].inMs], [2500, 'waiting', 3, 500]);
  assert.equal(m.view.inMs, 500);
  shown[0].retry();
  assert.equal(m.attempts, 3, 'the shown view still retries');
});
