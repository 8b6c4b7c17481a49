import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  NO_ANSWER, PageTimerWatch, ReconnectMachine, SHELL_RECONNECT, backlogStart, reconnectReportText, reconnectReporter,
} from '../../../../../web/src/app/shell/reconnect.js';

// A manual clock with timers that fire when it is advanced.
function fakeTime() {
  let now = 0;
  let nextId = 1;
  const pending = new Map();
  const timers = {
    set(fn, ms) {
      const id = nextId++;
      pending.set(id, { fn, at: now + ms });
      return id;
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
    for (let i = 0; i < 5; i++) await Promise.resolve();
  }
  return { timers, now: () => now, advance };
}

function machine(time, { attempt, random = () => 0, ...rest } = {}) {
  const shown = [];
  const calls = [];
  const ui = { show: (v) => shown.push({ ...v, at: time.now() }), hide: () => shown.push({ state: 'hidden', at: time.now() }) };
  const starts = [];
  const m = new ReconnectMachine({
    ...SHELL_RECONNECT,
    timers: time.timers,
    now: time.now,
    random,
    ui,
    attempt: async (n) => {
      starts.push(time.now());
      return attempt ? attempt(n) : Promise.reject(new Error('no'));
    },
    onResumed: () => calls.push('resumed'),
    onGiveUp: (why) => calls.push(`gave up: ${why}`),
    ...rest,
  });
  return { m, shown, calls, starts };
}

describe('ReconnectMachine', () => {
  test('the shell values try at 0, 1, 2, 4, 8 and then every 15 seconds after each failure, then give up', async () => {
    const time = fakeTime();
    const { m, shown, calls, starts } = machine(time);
    m.lost();
    await time.advance(120000);
    const gaps = starts.map((t, i) => t - (i ? starts[i - 1] : 0));
    assert.deepEqual(gaps, [0, 1000, 2000, 4000, 8000, 15000, 15000, 15000, 15000, 15000, 15000, 15000]);
    assert.equal(m.state, 'gaveup');
    assert.equal(m.attempts, 12);
    assert.deepEqual(calls, [`gave up: ${NO_ANSWER}`]);
    const last = shown.at(-1);
    assert.deepEqual([last.state, last.attempt, last.reason, last.inMs], ['gaveup', 12, NO_ANSWER, 0]);
  });

  test('each pause is up to a quarter longer plus up to 50 ms, from the random numbers given', () => {
    const time = fakeTime();
    const { m } = machine(time, { random: () => 0.5 });
    assert.equal(m.pauseMs(), Math.round(0 * 1.125 + 25));
    m.attempts = 1;
    assert.equal(m.pauseMs(), 1150);
    m.attempts = 40;
    assert.equal(m.pauseMs(), 16900);
    const empty = new ReconnectMachine({ backoffMs: [], jitter: 0, random: () => 0.5 });
    assert.equal(empty.pauseMs(), 1000);
  });

  test('a comeback within the quiet period never shows the overlay; a longer outage shows it after 2.5 s', async () => {
    const time = fakeTime();
    let ok = false;
    const quick = machine(time, { attempt: async (n) => { if (n < 2) throw new Error('not yet'); } });
    quick.m.lost();
    await time.advance(3000);
    assert.deepEqual(quick.calls, ['resumed']);
    assert.deepEqual(quick.shown.map((v) => v.state), ['hidden']);

    const time2 = fakeTime();
    const slow = machine(time2, { attempt: async () => { if (!ok) throw new Error('not yet'); } });
    slow.m.lost();
    await time2.advance(2499);
    assert.equal(slow.shown.length, 0);
    await time2.advance(1);
    assert.deepEqual([slow.shown[0].state, slow.shown[0].at], ['waiting', 2500]);
    ok = true;
    await time2.advance(5000);
    assert.equal(slow.shown.at(-1).state, 'hidden');
    assert.equal(slow.m.state, 'idle');
  });

  test('a fatal failure gives up at once with its text; Reconnect then starts a fresh count', async () => {
    const time = fakeTime();
    let fatal = true;
    const { m, shown, calls, starts } = machine(time, {
      attempt: async () => {
        const e = new Error('Your sign-in expired; sign in again.');
        if (fatal) e.fatal = true;
        throw e;
      },
    });
    m.lost();
    await time.advance(10);
    assert.equal(m.state, 'gaveup');
    assert.equal(shown.at(-1).reason, 'Your sign-in expired; sign in again.');
    assert.equal(shown.at(-1).at, 0, 'shown at once despite the quiet period');
    assert.deepEqual(calls, ['gave up: Your sign-in expired; sign in again.']);
    fatal = false;
    shown.at(-1).retry();
    await time.advance(0);
    assert.equal(m.attempts, 1);
    assert.equal(m.state, 'waiting');
    assert.equal(starts.length, 2);
  });

  test('Reconnect while waiting tries at once and keeps the count; a stale attempt after cancel is dropped', async () => {
    const time = fakeTime();
    let release;
    const { m, calls } = machine(time, {
      attempt: (n) => (n === 1 ? Promise.reject(new Error('no')) : new Promise((resolve) => { release = resolve; })),
    });
    m.lost();
    await time.advance(0);
    assert.deepEqual([m.state, m.attempts], ['waiting', 1]);
    m.now();
    assert.deepEqual([m.state, m.attempts], ['trying', 2]);
    m.now();
    assert.equal(m.attempts, 2, 'ignored while trying');
    m.cancel();
    release();
    await time.advance(0);
    assert.equal(m.state, 'idle');
    assert.deepEqual(calls, []);
    m.lost();
    m.lost();
    await time.advance(0);
    assert.equal(m.attempts, 1, 'a second loss while waiting is ignored');
  });
});

describe('reconnect reports', () => {
  const base = { code: 1006, reason: '', clean: false, sinceDataMs: 2345, hidden: false, online: true, pageLateMs: 120 };
  const cases = [
    [base, 'back', 1250, 1,
      '[reconnect] close 1006 (unclean, no reason), the socket silent 2.3s before; tab visible, online; page timers late at most 0.1s in the 30 s before; back after 1.3s, 1 attempt'],
    [{ ...base, code: 1000, reason: 'bye', clean: true, sinceDataMs: -1, hidden: true, online: false }, 'gave up (The server did not answer.)', 90000, 12,
      '[reconnect] close 1000 (clean: bye), nothing received on it; tab hidden, offline; page timers late at most 0.1s in the 30 s before; gave up (The server did not answer.) after 90.0s, 12 attempts'],
    [{ ...base, byPage: 'bad checksum' }, 'back in the arena (token)', 0, 2,
      '[reconnect] closed by the page (bad checksum), the socket silent 2.3s before; tab visible, online; page timers late at most 0.1s in the 30 s before; back in the arena (token) after 0.0s, 2 attempts'],
  ];
  for (const [loss, outcome, elapsed, attempts, text] of cases) {
    test(text.slice(12, 60), () => assert.equal(reconnectReportText(loss, outcome, elapsed, attempts), text));
  }

  test('at most five reports per page load, posted as JSON and cut to 480 characters', async () => {
    const posts = [];
    const send = reconnectReporter((url, init) => {
      posts.push([url, init]);
      return Promise.reject(new Error('offline'));
    });
    const results = [];
    for (let i = 0; i < 6; i++) results.push(send(`${'x'.repeat(500)}${i}`, i === 0 ? 'session:7' : undefined));
    assert.deepEqual(results, [true, true, true, true, true, false]);
    assert.equal(posts.length, 5);
    const [url, init] = posts[0];
    assert.equal(url, '/api/client-error');
    assert.equal(init.method, 'POST');
    assert.equal(init.keepalive, true);
    assert.equal(init.credentials, 'same-origin');
    assert.equal(init.headers['Content-Type'], 'application/json');
    const body = JSON.parse(init.body);
    assert.deepEqual(Object.keys(body), ['kind', 'message', 'source', 'stack', 'page', 'account']);
    assert.deepEqual([body.kind, body.source, body.stack, body.page, body.account, body.message.length], ['other', 'reconnect-report', '', '/', 'session:7', 480]);
    assert.equal(JSON.parse(posts[1][1].body).account, undefined);
  });
});

test('the page-timer watch keeps the worst lateness of the last 30 seconds', () => {
  let now = 0;
  const watch = new PageTimerWatch({ now: () => now, timers: { every: () => 1, stop: () => {} } });
  watch.start();
  for (const step of [1000, 1400, 1000, 1100]) {
    now += step;
    watch.tick();
  }
  assert.equal(watch.worst(), 400);
  now += 30000;
  watch.tick();
  assert.equal(watch.worst(), 29000, 'the overdue tick itself counts');
  now += 1000;
  watch.tick();
  assert.equal(watch.worst(), 29000);
  for (let i = 0; i < 31; i++) { now += 1000; watch.tick(); }
  assert.equal(watch.worst(), 0);
});

test('the tavern backlog starts at the earlier of 30 s before the loss and 5 s before the last data', () => {
  assert.equal(backlogStart(100000, 99000), 70000);
  assert.equal(backlogStart(100000, 60000), 55000);
  assert.equal(backlogStart(100000, 0), 70000);
});

// The countdown the overlay shows when the quiet period ends counts from
// then, not from when the pause began.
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
