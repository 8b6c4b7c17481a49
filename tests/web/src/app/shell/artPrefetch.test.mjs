import { describe, test, mock, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';

import {
  ArenaArtPrefetch, PackPrefetcher, artSummary, countingFetch, entryArtWait, texturesShown, waitForArenaArt,
} from '../../../../../web/src/app/shell/artPrefetch.js';

// Lets every queued promise callback run.
const flush = async () => {
  for (let i = 0; i < 20; i += 1) await Promise.resolve();
};

// Loaders whose every call waits for the test: `calls[name]` lists the
// calls, each with `ok()` and `fail(message)`.
function fakeLoaders() {
  const calls = { arena: [], shrine: [], bodies: [], spells: [], icons: [] };
  const loaders = {};
  for (const name of Object.keys(calls)) {
    loaders[name] = () => new Promise((resolve, reject) => {
      calls[name].push({ ok: () => resolve(), fail: (text = `${name} broke`) => reject(new Error(text)) });
    });
  }
  const last = (name) => calls[name][calls[name].length - 1];
  return { calls, loaders, last };
}

// The page-wide network signal, faked: `change(reason)` tells the listeners.
function fakeNetwork() {
  const listeners = new Set();
  return {
    onNetwork: (fn) => {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    change: (reason) => {
      for (const fn of [...listeners]) fn(reason);
    },
    get listeners() {
      return listeners.size;
    },
  };
}

function prefetchWith(extra = {}) {
  const fake = fakeLoaders();
  const net = fakeNetwork();
  const clock = { t: 1000 };
  const state = { online: true, lastArt: 0 };
  const prefetch = new ArenaArtPrefetch(7, {
    loaders: fake.loaders,
    now: () => clock.t,
    online: () => state.online,
    onNetwork: net.onNetwork,
    lastProgress: () => state.lastArt,
    changeNetwork: net.change,
    fetcher: async () => { throw new Error('no fetch in this test'); },
    ...extra,
  });
  return { prefetch, ...fake, net, clock, state };
}

// A fetch answer with a Content-Length and a body of the given chunks.
function streamedAnswer(chunks, length = chunks.reduce((n, c) => n + c.length, 0)) {
  const body = new ReadableStream({
    start(controller) {
      for (const c of chunks) controller.enqueue(new Uint8Array(c));
      controller.close();
    },
  });
  return { ok: true, status: 200, headers: new Headers({ 'content-length': String(length) }), body };
}

describe('ArenaArtPrefetch', () => {
  beforeEach(() => mock.timers.enable({ apis: ['setTimeout'] }));
  afterEach(() => mock.timers.reset());

  test('the critical parts start at once; the deferred ones when those settle', async () => {
    const { prefetch, calls, last } = prefetchWith();
    await flush();
    assert.deepEqual(Object.fromEntries(Object.entries(calls).map(([k, v]) => [k, v.length])),
      { arena: 1, shrine: 1, bodies: 1, spells: 0, icons: 0 });
    last('arena').ok();
    last('shrine').ok();
    await flush();
    assert.equal(calls.spells.length, 0, 'bodies still loading');
    last('bodies').ok();
    await flush();
    assert.equal(calls.spells.length, 1);
    assert.equal(calls.icons.length, 1);
    const critical = await prefetch.critical;
    assert.equal(critical.criticalDone, true);
    assert.equal(critical.criticalFraction, 1);
    prefetch.dispose();
  });

  test('the deferred parts start after 4 s when the critical ones hang', async () => {
    const { prefetch, calls } = prefetchWith();
    await flush();
    mock.timers.tick(3999);
    await flush();
    assert.equal(calls.spells.length, 0);
    mock.timers.tick(1);
    await flush();
    assert.equal(calls.spells.length, 1);
    assert.equal(calls.icons.length, 1);
    prefetch.dispose();
  });

  test('progress counts settled parts and, for loading ones, the bytes so far', async () => {
    const { prefetch, last } = prefetchWith();
    await flush();
    assert.equal(prefetch.progress().fraction, 0);
    last('arena').ok();
    last('shrine').fail();
    await flush();
    // shrine failed once: a retry waits 500 ms, the part still loading.
    let p = prefetch.progress();
    assert.equal(p.parts.arena, 'ready');
    assert.equal(p.parts.shrine, 'loading');
    assert.equal(p.fraction, 1 / 5);
    assert.equal(p.criticalFraction, 1 / 3);
    assert.equal(p.done, false);
    assert.deepEqual(p.failed, []);
    prefetch.dispose();

  });

  test('the counting fetch adds each Content-Length and each chunk', async () => {
    const counts = { bytes: 0, total: 0, marks: 0, mark() { this.marks += 1; } };
    const fetchFn = countingFetch(async () => streamedAnswer([[1, 2], [3, 4]], 8), counts);
    const answer = await fetchFn('/art/x');
    assert.equal(counts.total, 8);
    assert.equal(counts.bytes, 0, 'nothing counted before the body is read');
    assert.deepEqual([...new Uint8Array(await answer.arrayBuffer())], [1, 2, 3, 4]);
    assert.equal(counts.bytes, 4);
    assert.equal(counts.marks, 3, 'the answer and each chunk mark progress');
    // An answer without a length or a body passes through uncounted.
    const plain = { ok: true, status: 200 };
    assert.equal(await countingFetch(async () => plain, counts)('/y'), plain);
    assert.equal(counts.total, 8);
  });

  test('the byte share of loading parts enters the fraction', async () => {
    let read;
    const hang = () => new Promise(() => {});
    const loaders = {
      arena: (fetchFn) => fetchFn('/art/arena.pack').then((a) => a.arrayBuffer()).then(() => { read = true; }).then(hang),
      shrine: () => Promise.resolve(),
      bodies: () => Promise.resolve(),
      spells: hang,
      icons: () => Promise.resolve(),
    };
    const net = fakeNetwork();
    const prefetch = new ArenaArtPrefetch(7, {
      loaders,
      onNetwork: net.onNetwork,
      changeNetwork: net.change,
      online: () => true,
      fetcher: async () => streamedAnswer([[1, 2, 3, 4, 5]], 10),
    });
    while (!read) await flush();
    await flush();
    const p = prefetch.progress();
    assert.equal(p.bytes, 5);
    assert.equal(p.total, 10);
    // arena loads (w = 0.5) and the deferred parts wait for it: shrine and
    // bodies are the only settled parts.
    assert.ok(Math.abs(p.fraction - (2 + 0.5 * 3 * 0.95) / 5) < 1e-9, String(p.fraction));
    assert.ok(Math.abs(p.criticalFraction - (2 + 0.5 * 0.95) / 3) < 1e-9, String(p.criticalFraction));
    prefetch.dispose();
  });

  test('a failed part is retried once after 500 ms, then "failed"', async () => {
    const { prefetch, calls, last } = prefetchWith();
    await flush();
    last('arena').fail('textures: bad');
    await flush();
    mock.timers.tick(499);
    await flush();
    assert.equal(calls.arena.length, 1);
    mock.timers.tick(1);
    await flush();
    assert.equal(calls.arena.length, 2);
    last('arena').fail('textures: still bad');
    await flush();
    assert.equal(prefetch.state('arena'), 'failed');
    assert.equal(prefetch.failure('arena'), 'textures: still bad');
    mock.timers.tick(5000);
    await flush();
    assert.equal(calls.arena.length, 2, 'no third try');
    assert.deepEqual(prefetch.progress().failed, ['arena']);
    prefetch.dispose();
  });

  test('a failure while offline stays "loading" and runs again when the network returns', async () => {
    const { prefetch, calls, last, net, state } = prefetchWith();
    await flush();
    state.online = false;
    last('shrine').fail();
    await flush();
    mock.timers.tick(5000);
    await flush();
    assert.equal(prefetch.state('shrine'), 'loading');
    net.change('offline');
    await flush();
    assert.equal(calls.shrine.length, 1, 'going offline runs nothing');
    state.online = true;
    net.change('online');
    await flush();
    assert.equal(calls.shrine.length, 2);
    last('shrine').ok();
    await flush();
    assert.equal(prefetch.state('shrine'), 'ready');
    prefetch.dispose();
  });

  test('a late result of an earlier run is ignored', async () => {
    const { prefetch, calls, net } = prefetchWith();
    await flush();
    const first = calls.bodies[0];
    net.change('online');
    await flush();
    assert.equal(calls.bodies.length, 2);
    first.fail('late');
    await flush();
    mock.timers.tick(1000);
    await flush();
    assert.equal(calls.bodies.length, 2, 'the stale failure schedules no retry');
    assert.equal(prefetch.state('bodies'), 'loading');
    calls.bodies[1].ok();
    await flush();
    assert.equal(prefetch.state('bodies'), 'ready');
    prefetch.dispose();
  });

  test('retry() raises the network change and so re-runs parts not ready; dispose() stops listening', async () => {
    const { prefetch, calls, last, net } = prefetchWith();
    await flush();
    last('arena').ok();
    await flush();
    prefetch.retry();
    await flush();
    assert.equal(calls.arena.length, 1, 'a ready part is left alone');
    assert.equal(calls.shrine.length, 2);
    assert.equal(calls.spells.length, 0, 'deferred parts not yet started stay unstarted');
    prefetch.dispose();
    assert.equal(net.listeners, 0);
  });

  test('stalledMs counts from the later of its own and the page\'s last art progress', async () => {
    const { prefetch, clock, state } = prefetchWith();
    clock.t = 4000;
    assert.equal(prefetch.stalledMs(), 3000);
    state.lastArt = 3500;
    assert.equal(prefetch.stalledMs(), 500);
    prefetch.dispose();
  });

  test('the art summary of the loading panel', async () => {
    const { prefetch, last } = prefetchWith();
    await flush();
    for (const name of ['arena', 'shrine', 'bodies']) last(name).ok();
    await flush();
    last('spells').ok();
    last('icons').fail();
    await flush();
    mock.timers.tick(500);
    await flush();
    last('icons').fail();
    await flush();
    assert.deepEqual(artSummary(prefetch), { progress: 1, done: false, failed: true });
    assert.equal(artSummary(undefined), undefined);
    const all = await prefetch.done;
    assert.equal(all.done, true);
    prefetch.dispose();
  });
});

describe('waitForArenaArt', () => {
  beforeEach(() => mock.timers.enable({ apis: ['setTimeout'] }));
  afterEach(() => mock.timers.reset());

  const fakePrefetch = () => {
    const p = {};
    p.critical = new Promise((r) => { p.criticalDone = r; });
    p.done = new Promise((r) => { p.allDone = r; });
    return p;
  };

  test('"timeout" when the critical art does not settle in time', async () => {
    const p = fakePrefetch();
    const wait = waitForArenaArt(p, { criticalMs: 20000, graceMs: 1500 });
    await flush();
    mock.timers.tick(20000);
    assert.equal(await wait, 'timeout');
  });

  test('"critical" when the rest misses the grace, "all" when it makes it', async () => {
    const p = fakePrefetch();
    const wait = waitForArenaArt(p, { criticalMs: 20000, graceMs: 1500 });
    p.criticalDone();
    await flush();
    mock.timers.tick(1500);
    assert.equal(await wait, 'critical');

    const q = fakePrefetch();
    const waitAll = waitForArenaArt(q, { criticalMs: 20000, graceMs: 1500 });
    q.criticalDone();
    await flush();
    mock.timers.tick(1000);
    q.allDone();
    assert.equal(await waitAll, 'all');
  });

  test('a cancellation rejects', async () => {
    const p = fakePrefetch();
    let cancel;
    const cancelled = new Promise((_, reject) => { cancel = reject; });
    const wait = waitForArenaArt(p, { criticalMs: 20000, graceMs: 1500, cancelled });
    cancel(new Error('cancelled'));
    await assert.rejects(wait, /cancelled/);
  });
});

describe('the entry\'s hold for the art', () => {
  beforeEach(() => mock.timers.enable({ apis: ['setTimeout'] }));
  afterEach(() => mock.timers.reset());

  // A prefetch whose critical part never arrives holds the join 20 s (12 s
  // when resuming), then the entry goes on.
  for (const [resume, holdMs] of [[false, 20000], [true, 12000]]) {
    test(`resume ${resume}: held ${holdMs} ms`, async () => {
      const net = fakeNetwork();
      const hang = () => new Promise(() => {});
      const prefetch = new ArenaArtPrefetch(3, {
        loaders: { arena: hang, shrine: () => Promise.resolve(), bodies: () => Promise.resolve(), spells: hang, icons: hang },
        onNetwork: net.onNetwork,
        changeNetwork: net.change,
        online: () => true,
        fetcher: async () => { throw new Error('unused'); },
      });
      let outcome;
      entryArtWait(prefetch, { resume }).then((r) => { outcome = r; });
      await flush();
      mock.timers.tick(holdMs - 1);
      await flush();
      assert.equal(outcome, undefined, 'still held');
      mock.timers.tick(1);
      await flush();
      assert.equal(outcome, 'timeout');
      prefetch.dispose();
    });
  }

  test('without a prefetch nothing is held; the texture stage is the mean with the critical art', async () => {
    assert.equal(await entryArtWait(undefined), undefined);
    assert.equal(texturesShown(0.6, undefined), 0.6);
    assert.equal(texturesShown(0.6, { progress: () => ({ criticalFraction: 0.2 }) }), 0.4);
  });
});

describe('PackPrefetcher', () => {
  beforeEach(() => mock.timers.enable({ apis: ['setTimeout'] }));
  afterEach(() => mock.timers.reset());

  function prefetcher(extra = {}) {
    const fetches = [];
    const state = { busy: false, wanted: true, allowed: true };
    const p = new PackPrefetcher({
      spells: () => state.wanted,
      busy: () => state.busy,
      allowed: () => state.allowed,
      fetchSpells: (signal, fetchFn) => new Promise((resolve, reject) => {
        fetches.push({ signal, fetchFn, resolve, reject });
      }),
      fetch: async (url, init) => ({ url, init }),
      ...extra,
    });
    return { p, fetches, state };
  }

  test('skips on a slow or metered connection', async () => {
    const { p, fetches, state } = prefetcher();
    state.allowed = false;
    await p.kick();
    assert.equal(p.status, 'skipped');
    assert.equal(fetches.length, 0);
  });

  test('waits its delay and while an arena loads, then fetches at low priority', async () => {
    const { p, fetches, state } = prefetcher();
    state.busy = true;
    const round = p.kick();
    assert.equal(p.status, 'waiting');
    mock.timers.tick(1500);
    await flush();
    mock.timers.tick(500);
    await flush();
    assert.equal(fetches.length, 0, 'busy: still waiting');
    state.busy = false;
    mock.timers.tick(500);
    await flush();
    assert.equal(p.status, 'loading');
    assert.equal(fetches.length, 1);
    const answer = await fetches[0].fetchFn('/art/spells.json', { method: 'GET' });
    assert.equal(answer.init.priority, 'low');
    assert.equal(answer.init.method, 'GET');
    fetches[0].resolve();
    await round;
    assert.equal(p.status, 'ready');
    await p.kick();
    assert.equal(fetches.length, 1, 'ready ends it for the page');
  });

  test('never runs two rounds at once; a kick during a round runs one more after it', async () => {
    const { p, fetches } = prefetcher();
    const first = p.kick();
    const second = p.kick();
    assert.equal(first, second);
    mock.timers.tick(1500);
    await flush();
    assert.equal(fetches.length, 1);
    fetches[0].reject(new Error('down'));
    await flush();
    assert.equal(p.status, 'waiting', 'the second round started');
    mock.timers.tick(1500);
    await flush();
    assert.equal(fetches.length, 2);
    fetches[1].resolve();
    await first;
    assert.equal(p.status, 'ready');
  });

  test('nothing is due while the packs are not wanted; disposal ends a waiting round', async () => {
    const { p, fetches, state } = prefetcher();
    state.wanted = false;
    await p.kick();
    assert.equal(p.status, 'idle');
    state.wanted = true;
    const round = p.kick();
    p.dispose();
    mock.timers.tick(1500);
    await round;
    assert.equal(fetches.length, 0);
  });
});
