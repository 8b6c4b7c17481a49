// The big countdown: waiting, counting with a chime each second, NOW!, the
// end count, the escort's setup count and reduced motion; painted on the
// page's animation frames with the client's clock.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../../fakeDom.mjs';
import { MatchCountdown, countdownView } from '../../../../../../web/src/app/arena/combat/countdown.js';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => page.remove());

function fakeClient(clock) {
  const listeners = new Set();
  return {
    matchPhase: undefined,
    now: () => clock.t,
    onMatchPhase(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    setPhase(p) {
      this.matchPhase = p;
      for (const fn of listeners) fn(p);
    },
  };
}

test('a match 12 s away counting 10: waiting 2 s, then 10 … 1 with the quiet chime, then NOW! with a louder one', () => {
  const clock = { t: 1000 };
  const client = fakeClient(clock);
  const played = [];
  const countdown = new MatchCountdown(client, { play: (id, at, volume) => played.push({ id, at: clock.t, volume }) });
  assert.equal(page.frames.size, 0, 'nothing to show: no frames');
  client.setPhase({ phase: 2, at: 1000, goAt: 13000, countS: 10 });
  const kinds = [];
  for (; clock.t <= 15000; clock.t += 50) {
    page.runFrame(clock.t);
    kinds.push([clock.t, countdown.view.kind, countdown.view.big, countdown.live.textContent]);
  }
  const at = (t) => kinds.find((k) => k[0] === t);
  assert.deepEqual(at(2950), [2950, 'waiting', '', 'Waiting for players']);
  assert.deepEqual(at(3050), [3050, 'count', '10', 'Match starting in a few seconds']);
  assert.deepEqual(at(12950), [12950, 'count', '1', 'Match starting in a few seconds']);
  assert.deepEqual(at(13000), [13000, 'now', 'NOW!', 'NOW! The match has begun']);
  assert.deepEqual(at(14350), [14350, 'now', 'NOW!', 'NOW! The match has begun']);
  assert.deepEqual(at(14400), [14400, 'none', '', '']);
  assert.equal(countdown.start.classList.contains('on'), false);
  assert.deepEqual(played.map((p) => p.volume), [...Array(10).fill(0.3), 0.55]);
  assert.deepEqual(played.map((p) => p.id), Array(11).fill(1000));
  assert.equal(page.frames.size, 0, 'the countdown stops asking for frames once nothing shows');
  countdown.dispose();
});

test('the views: numbers pop, the end count, NOW! fades, reduced motion holds still', () => {
  const p = { phase: 2, at: 0, goAt: 10000, countS: 10 };
  const early = countdownView(p, 1000);
  assert.deepEqual([early.kind, early.big, early.key, early.alpha], ['count', '9', 'count:9', 0]);
  const mid = countdownView(p, 1500);
  assert.equal(mid.alpha, 1);
  assert.ok(mid.scale < 1.5 && mid.scale >= 1);
  assert.equal(countdownView(p, 1000, undefined, true).alpha, 1);
  assert.equal(countdownView({ phase: 2, at: 0, goAt: 20000, countS: 10 }, 5000, undefined, true).line1, 'Waiting for players...');
  const end = countdownView({ phase: 4, at: 0, leftMs: 5000 }, 500);
  assert.deepEqual([end.kind, end.big, end.key], ['end', '5', 'end:5']);
  assert.equal(countdownView({ phase: 4, at: 0, leftMs: 5000 }, 5000).kind, 'none');
  assert.equal(countdownView({ phase: 3, at: 0, goAt: 0 }, 700).alpha, 1, 'NOW! is solid for its first 55 %');
  const now = countdownView({ phase: 3, at: 0, goAt: 0 }, 1000);
  assert.deepEqual([now.kind, now.key], ['now', 'now']);
  assert.ok(now.alpha > 0 && now.alpha < 1);
  assert.equal(countdownView({ phase: 3, at: 0, goAt: 0 }, 700, undefined, true).scale, 1);
});

test('the escort setup count is not restarted within 400 ms, and its NOW! chimes at full volume', () => {
  const clock = { t: 0 };
  const client = fakeClient(clock);
  const played = [];
  const countdown = new MatchCountdown(client, { play: (id, at, volume) => played.push(volume) });
  countdown.setupCount(5);
  assert.equal(countdown.setupAt, 5000);
  clock.t = 200;
  countdown.setupCount(5);
  assert.equal(countdown.setupAt, 5000, 'the same count again keeps its go time');
  clock.t = 1000;
  countdown.setupCount(8);
  assert.equal(countdown.setupAt, 9000, 'a different count restarts it');
  page.runFrame(clock.t);
  assert.equal(countdown.view.key, 'setup:8');
  assert.equal(countdown.view.line1, 'Starting in');
  clock.t = 9000;
  countdown.setupNow();
  assert.equal(countdown.setupAt, 9000);
  clock.t = 9500;
  countdown.setupNow();
  assert.equal(countdown.setupAt, 9000, 'a second NOW! within 1,4 s is the same one');
  page.runFrame(clock.t);
  assert.equal(countdown.view.key, 'setup-now');
  assert.equal(countdown.live.textContent, 'NOW! The Cradle can move');
  assert.deepEqual(played, [0.3, 1]);
  countdown.dispose();
});
