import { describe, test, mock, afterEach } from 'node:test';
import assert from 'node:assert/strict';

import {
  arenaWorldCache, assembleArenaWorld, currentGridOf, loadCounter, networkAllowsPrefetch, spellBookLoader, worldPrefetcher,
} from '../../../../../web/src/app/shell/arenaWorld.js';
import { arenaSource } from '../../../engine/src/fixtures/gameFiles.js';
import { ARENA_GRID_ID } from '../../../engine/src/fixtures/arena.js';
import { spellFile } from '../../../engine/src/spellFileFixture.mjs';
import { FetchFailure } from '../../../../../web/engine/src/files/fetching.js';

// An assembler that records its calls and lets the test settle each world.
function fakeAssembler() {
  const calls = [];
  const assemble = (gridId, progress) => {
    let resolve;
    let reject;
    const promise = new Promise((res, rej) => {
      resolve = res;
      reject = rej;
    });
    calls.push({ gridId, progress, resolve: (v = { gridId }) => resolve(v), reject });
    return promise;
  };
  return { calls, assemble };
}

describe('loadArenaWorld', () => {
  test('a legacy arena is reused however old, until another grid is loaded', async () => {
    const clock = { t: 0 };
    const { calls, assemble } = fakeAssembler();
    const cache = arenaWorldCache({ assemble, now: () => clock.t });
    const first = cache.loadArenaWorld(7);
    calls[0].resolve();
    clock.t += 600000;
    assert.equal(cache.loadArenaWorld(7), first);
    assert.equal(calls.length, 1);
    cache.loadArenaWorld(8);
    cache.loadArenaWorld(7);
    assert.deepEqual(calls.map((c) => c.gridId), [7, 8, 7]);
  });

  test('a custom map is reused within 20 seconds and loaded again after', () => {
    const clock = { t: 5000 };
    const { calls, assemble } = fakeAssembler();
    const cache = arenaWorldCache({ assemble, now: () => clock.t });
    const first = cache.loadArenaWorld(101);
    clock.t += 20000;
    assert.equal(cache.loadArenaWorld(101), first, 'at 20 s it is still the same world');
    clock.t += 1;
    assert.notEqual(cache.loadArenaWorld(101), first);
    assert.deepEqual(calls.map((c) => c.gridId), [101, 101]);
    clock.t += 19000;
    cache.loadArenaWorld(250);
    cache.loadArenaWorld(250);
    assert.equal(calls.length, 3, 'a test version is a custom map too');
  });

  test('a failed world is forgotten, unless another took its place meanwhile', async () => {
    const { calls, assemble } = fakeAssembler();
    const cache = arenaWorldCache({ assemble });
    const failing = cache.loadArenaWorld(7);
    calls[0].reject(new Error('no files'));
    await assert.rejects(failing, /no files/);
    const again = cache.loadArenaWorld(7);
    assert.equal(calls.length, 2, 'tried again');

    const nine = cache.loadArenaWorld(9);
    calls[1].reject(new Error('late failure of grid 7'));
    await assert.rejects(again, /late failure/);
    assert.equal(cache.loadArenaWorld(9), nine, 'the later world stays');
    assert.equal(calls.length, 3);
  });

  test('a listener gets the last progress event at once, then the later ones until the world settles', async () => {
    const { calls, assemble } = fakeAssembler();
    const cache = arenaWorldCache({ assemble });
    const early = [];
    cache.loadArenaWorld(7, (e) => early.push(e));
    calls[0].progress({ stage: 'map', done: 1, total: 3 });
    calls[0].progress({ stage: 'map', done: 2, total: 3 });
    const late = [];
    const world = cache.loadArenaWorld(7, (e) => late.push(e));
    calls[0].progress({ stage: 'textures', done: 1, total: 2 });
    calls[0].resolve();
    await world;
    calls[0].progress({ stage: 'textures', done: 2, total: 2 });
    assert.deepEqual(late, [{ stage: 'map', done: 2, total: 3 }, { stage: 'textures', done: 1, total: 2 }]);
    assert.equal(early.length, 3);
    const after = [];
    await cache.loadArenaWorld(7, (e) => after.push(e));
    assert.deepEqual(after, [], 'a settled world tells nothing more');
  });

  test('the real assembly attaches the mechanics from Trigger.dat', async () => {
    const source = arenaSource();
    const events = [];
    const arena = await assembleArenaWorld(source, ARENA_GRID_ID, (e) => events.push(e), { install: null, natives: null });
    assert.deepEqual([...arena.mechanics.triggers.keys()], [1, 2]);
    assert.equal(arena.mechanics.grid, arena.grid);
    assert.ok(events.some((e) => e.stage === 'map') && events.some((e) => e.stage === 'textures'));
    assert.ok(source.calls.includes('read Grids/Grid07/Trigger.dat'));
  });

  test('the spell walls\' textures: their legacy frames when the original art is drawn, else a stand-in frame each, no file read', async () => {
    const defs = new Map([
      [154, { id: 154, frames: ['door.pcx', 'gone.pcx'], colorTable: 0, timer: 120, translucent: false }],
      [155, { id: 155, frames: ['lost.pcx'], colorTable: 0, timer: 0, translucent: true }],
    ]);
    const original = arenaSource();
    const drawn = await assembleArenaWorld(original, ARENA_GRID_ID, undefined, { install: null, natives: null, wallDefs: async () => defs });
    const legacy = await drawn.wallTextures;
    assert.deepEqual([...legacy.keys()], [154], 'a wall none of whose frames can be read is left out');
    assert.deepEqual(legacy.get(154).frames.map((f) => [f.name, f.width > 1]), [['door.pcx', true]]);
    assert.equal(legacy.get(154).timer, 120);
    assert.ok(original.calls.includes('read Textures/door.pcx'));

    const neutral = arenaSource();
    const natives = async () => ({ grid: { textures: {}, props: {} }, images: {} });
    const standIn = await assembleArenaWorld(neutral, ARENA_GRID_ID, undefined, { install: null, natives, wallDefs: async () => defs });
    const walls = await standIn.wallTextures;
    assert.deepEqual([...walls.keys()].sort(), [154, 155]);
    assert.deepEqual([...walls.values()].map((w) => w.frames.map((f) => [f.name, f.width, f.height])), [[['door.pcx', 1, 1]], [['lost.pcx', 1, 1]]]);
    assert.equal(walls.get(155).translucent, true);
    assert.ok(!neutral.calls.some((c) => /Textures\/(door|lost)\.pcx/i.test(c)), 'no legacy wall art is read');
  });

  test('an arena without a readable Trigger.dat has no mechanisms', async () => {
    const source = arenaSource({ fail: { path: 'Grids/Grid07/Trigger.dat', kind: 'connection' } });
    const arena = await assembleArenaWorld(source, ARENA_GRID_ID, undefined, { install: null, natives: null });
    assert.equal(arena.mechanics.triggers.size, 0);
  });
});

describe('prefetchArenaWorld', () => {
  afterEach(() => mock.timers.reset());

  function prefetcher({ connection, inFlight = loadCounter() } = {}) {
    mock.timers.enable({ apis: ['setTimeout'] });
    const loads = [];
    const prefetch = worldPrefetcher({
      loadArenaWorld: (gridId) => {
        loads.push(gridId);
        return Promise.resolve();
      },
      inFlight,
      network: () => networkAllowsPrefetch(connection),
    });
    return { prefetch, loads, inFlight };
  }

  test('loads 800 ms after the last selection, only the last one', () => {
    const { prefetch, loads } = prefetcher();
    prefetch({ id: 1, gridId: 7 });
    mock.timers.tick(500);
    prefetch({ id: 2, gridId: 9 });
    mock.timers.tick(799);
    assert.deepEqual(loads, []);
    mock.timers.tick(1);
    assert.deepEqual(loads, [9]);
  });

  test('a rotation arena loads its current map, unless the rotation is closed', () => {
    const { prefetch, loads } = prefetcher();
    const listing = { id: 3, gridId: 7, rotation: true };
    prefetch(listing, { phase: 0, currentGrid: 12 });
    mock.timers.tick(800);
    prefetch(listing, { phase: 3, currentGrid: 12 });
    mock.timers.tick(800);
    assert.deepEqual(loads, [12, 7]);
  });

  test('nothing while an entry is under way', () => {
    const { prefetch, loads, inFlight } = prefetcher();
    prefetch({ id: 1, gridId: 7 });
    inFlight.add(1);
    mock.timers.tick(800);
    assert.deepEqual(loads, []);
  });

  const slow = [
    // [connection, loads]
    [{ effectiveType: '3g' }, false],
    [{ effectiveType: '2g' }, false],
    [{ effectiveType: 'slow-2g' }, false],
    [{ effectiveType: '4g', saveData: true }, false],
    [{ effectiveType: '4g' }, true],
    [undefined, true],
  ];
  for (const [connection, allowed] of slow) {
    test(`${JSON.stringify(connection) ?? 'no network information'}: ${allowed ? 'loads' : 'fetches nothing'}`, () => {
      const { prefetch, loads } = prefetcher({ connection });
      prefetch({ id: 1, gridId: 7 });
      mock.timers.tick(1000);
      assert.deepEqual(loads, allowed ? [7] : []);
    });
  }
});

describe('the rest of an entry', () => {
  test('the current grid of a listing', () => {
    assert.equal(currentGridOf({ gridId: 7 }, { phase: 0, currentGrid: 12 }), 7, 'not a rotation arena');
    assert.equal(currentGridOf({ gridId: 7, rotation: true }, { phase: 1, currentGrid: 12 }), 12);
    assert.equal(currentGridOf({ gridId: 7, rotation: true }, { phase: 0, currentGrid: 0 }), 7);
    assert.equal(currentGridOf({ gridId: 7, rotation: true }, undefined), 7);
  });

  test('the entries counter tells every change and never goes below 0', () => {
    const counter = loadCounter();
    const heard = [];
    const off = counter.onChange((n) => heard.push(n));
    counter.add(1);
    counter.add(1);
    counter.add(-1);
    counter.add(-5);
    off();
    counter.add(1);
    assert.deepEqual(heard, [1, 2, 1, 0]);
    assert.equal(counter.count, 1);
  });

  test('the spell book loads once; a failure is kept and the next call tries again', async () => {
    let calls = 0;
    let fail = true;
    const loader = spellBookLoader(async () => {
      calls += 1;
      if (fail) throw new FetchFailure('spells: 503', 'connection', 503);
      return spellFile({ spells: { 10: {} }, lists: { 1: { levels: [10] } } });
    });
    assert.equal(await loader.loadSpellBook(), undefined);
    assert.equal(loader.error.kind, 'connection');
    fail = false;
    const [a, b] = await Promise.all([loader.loadSpellBook(), loader.loadSpellBook()]);
    assert.equal(a, b);
    assert.equal(a.get(10).id, 10);
    assert.equal(loader.error, undefined);
    await loader.loadSpellBook();
    assert.equal(calls, 2);
  });
});
