// Loading the sound table once, with the background retry after a failure.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { audioListsLoader } from '../../../../../web/src/app/audio/loadAudioLists.js';
import { FetchFailure } from '../../../../../web/engine/src/files/fetching.js';
import { fakeTimers, settle } from './fakeAudio.mjs';

const failure = (kind) => new FetchFailure(`sounds.json: ${kind}`, kind, 0);

// An engine whose load answers from `script` (an outcome per call: true
// loads, a failure kind fails), then keeps loading.
function engineOf(script) {
  const engine = {
    calls: 0,
    async load() {
      const step = script[engine.calls++] ?? true;
      if (step !== true) throw failure(step);
    },
  };
  return engine;
}

function loaderWith(script) {
  const timers = fakeTimers();
  const scheduled = [];
  const engine = engineOf(script);
  const load = audioListsLoader(engine, {
    timer: (fn, ms) => {
      scheduled.push(ms);
      return timers.setTimeout(fn, ms);
    },
    clearTimer: timers.clearTimeout,
  });
  return { load, engine, timers, scheduled };
}

test('one load per page; later calls share it', async () => {
  const { load, engine, timers } = loaderWith([true]);
  const first = load();
  assert.equal(load(), first);
  assert.equal(await first, true);
  await load();
  await timers.advance(600000);
  assert.equal(engine.calls, 1);
});

test('after a connection failure it tries again after 5, 15, 30 and 60 seconds until it loads', async () => {
  const { load, engine, timers, scheduled } = loaderWith(['connection', 'connection', 'missing', 'connection', 'connection', true]);
  assert.equal(await load(), false);
  await settle();
  await timers.advance(4999);
  assert.equal(engine.calls, 1);
  await timers.advance(1);
  assert.equal(engine.calls, 2);
  await timers.advance(15000 + 30000 + 60000 + 60000);
  assert.equal(engine.calls, 6);
  assert.deepEqual(scheduled, [5000, 15000, 30000, 60000, 60000]);
  await timers.advance(600000);
  assert.equal(engine.calls, 6, 'loaded: no more tries');
  load();
  assert.equal(engine.calls, 6);
});

test('an ended sign-in stops the retries; the next call starts over', async () => {
  const { load, engine, timers } = loaderWith(['connection', 'signed-out', true]);
  await load();
  await timers.advance(5000);
  assert.equal(engine.calls, 2);
  await timers.advance(600000);
  assert.equal(engine.calls, 2);
  assert.equal(await load(), true, 'signed in again');
  assert.equal(engine.calls, 3);

  const first = loaderWith(['signed-out', true]);
  assert.equal(await first.load(), false);
  await first.timers.advance(600000);
  assert.equal(first.engine.calls, 1, 'no retries after a signed-out first try');
  assert.equal(await first.load(), true);
});

test('the background retries end after 40 tries', async () => {
  const { load, engine, timers } = loaderWith(Array(100).fill('connection'));
  await load();
  await timers.advance(60000 * 45);
  assert.equal(engine.calls, 41);
  await load();
  assert.equal(engine.calls, 42, 'a call after giving up starts over');
});
