import { describe, test, mock, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';

import { ArtReadiness, magesPresent } from '../../../../../../web/src/app/arena/view/artReadiness.js';
import { initPackArt } from '../../../../../../web/src/app/arena/view/packArt.js';
import { BodyDetail } from '../../../../../../web/engine/src/render/bodyDetail.js';
import { saveBodyDetail } from '../../../../../../web/engine/src/render/viewScale.js';
import { HdBodyPackSet } from '../../../../../../web/engine/src/art/packs/bodyPacks.js';
import { installMemoryStorage } from '../../memoryStorage.mjs';

// A pack source with a state that the test sets; `retry` counts.
function source(state = 'ready') {
  return {
    state,
    retries: 0,
    retry() {
      this.retries += 1;
      this.state = 'loading';
    },
  };
}

// An HD pack set with tier, hooks and failures.
function hdSet() {
  return {
    tier: 1,
    failed: {},
    wanted: [],
    released: 0,
    onLoaded: undefined,
    onFailed: undefined,
    setTier(t) { this.tier = t; },
    release() { this.released += 1; },
    retry() { this.failed = {}; },
    want(oneX) { this.wanted.push(oneX); },
    get state() { return { tier: this.tier, failed: this.failed }; },
  };
}

function fakeSources() {
  return {
    bodies: {
      anyFailed: false,
      packs: new Map(),
      loads: [],
      retried: 0,
      pack(m) { return this.packs.get(m); },
      load(m) { this.loads.push(m); return Promise.resolve(undefined); },
      retry() { this.retried += 1; this.anyFailed = false; },
      warm() { return Promise.resolve([]); },
      state: {},
    },
    hdBodies: hdSet(),
    hdObjects: hdSet(),
    shrine: source(),
    cradle: source(),
    waystone: source(),
    looks: { anyFailed: false, retry() { this.anyFailed = false; } },
    icons: {
      st: 'ready',
      loads: 0,
      state() { return this.st; },
      load() { this.loads += 1; return Promise.resolve(); },
      retry() { this.st = 'loading'; },
    },
  };
}

function fakeController({ epic, detail } = {}) {
  const packs = new Map();
  const c = {
    running: true,
    cleanups: [],
    presented: 0,
    o: {
      arena: { sprites: { packState: (n) => packs.get(n), spellFxPack: undefined } },
      client: { epic, players: new Map([[5, { mage: 4, class: 2, level: 9 }], [6, { mage: 4 }], [7, { mage: 6 }], [8, { mage: 0, model: 1 }]]) },
      // Mages on the wire: 3 warden, 4 seer, 6 tide; none is the model's fallback.
      character: { mage: 3, class: 1, level: 3 },
      book: { get: () => undefined, classLists: () => [], known: () => [] },
    },
    bodyDetail: detail ?? {
      tier: 2,
      target: undefined,
      decodedCalls: [],
      pressure: [],
      decoded(d, ms, now) { this.decodedCalls.push([d, ms, now]); },
      memoryPressure(now, why) { this.pressure.push(why); },
    },
    artRetries: { spells: mock.fn(), hd: mock.fn() },
  };
  return { c, packs };
}

// The part over a fake controller: its ports read the controller's fields.
function readiness(c, options) {
  const { arena, client, character, book } = c.o;
  return new ArtReadiness({
    arena, client, character, book, bodyDetail: c.bodyDetail, running: () => c.running, artRetries: () => c.artRetries, presented: () => c.presented,
  }, options);
}

function setup(opts) {
  const { c, packs } = fakeController(opts);
  const sources = fakeSources();
  if (opts?.hdBodies) sources.hdBodies = opts.hdBodies;
  const lines = [];
  const listeners = new Set();
  const part = readiness(c, {
    sources,
    clock: () => 42,
    log: (line) => lines.push(line),
    onNetwork: (fn) => {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    warmer: { sleep: () => new Promise(() => {}) },
  });
  const network = (reason) => { for (const fn of [...listeners]) fn(reason); };
  const stop = () => part.dispose();
  return { c, part, packs, sources, lines, network, listeners, stop };
}

describe('the art-retry ticker', () => {
  beforeEach(() => mock.timers.enable({ apis: ['setInterval', 'Date'], now: 0 }));
  afterEach(() => mock.timers.reset());

  test('retries failed sources in their named order after the first back-off, and says so', () => {
    const { c, packs, sources, lines, stop } = setup();
    packs.set('spellFx', 'failed');
    packs.set('objects', 'failed');
    sources.shrine.state = 'failed';
    sources.icons.st = 'failed';
    sources.cradle.state = 'failed';
    mock.timers.tick(1000);
    assert.deepEqual(lines, [], 'first seen: a plan, no retry yet');
    mock.timers.tick(1000);
    mock.timers.tick(1000);
    assert.deepEqual(lines, ['[art] trying again: spell effects, arena textures, sky and props, Keystone shrine, buff icons, Keystone Cradle']);
    assert.equal(c.artRetries.spells.mock.callCount(), 1);
    assert.equal(c.artRetries.hd.mock.callCount(), 1);
    assert.equal(sources.shrine.retries, 1);
    assert.equal(sources.icons.loads, 2, 'the icons are loaded again after the first load at init');
    stop();
    mock.timers.tick(60000);
    assert.equal(lines.length, 1, 'stopped: the ticker is gone');
  });

  test('the waystone counts only while a Warfront is on', () => {
    for (const [epic, want] of [[undefined, 0], [{ phase: 1 }, 1]]) {
      const { sources, lines, stop } = setup({ epic });
      sources.waystone.state = 'failed';
      for (let i = 0; i < 3; i += 1) mock.timers.tick(1000);
      assert.equal(sources.waystone.retries, want);
      assert.equal(lines.length, want);
      if (want) assert.equal(lines[0], '[art] trying again: waystone');
      stop();
    }
  });

  test('a network change retries at once; going offline does not', () => {
    const { sources, lines, network, listeners, stop } = setup();
    sources.bodies.anyFailed = true;
    sources.looks.anyFailed = true;
    network('offline');
    assert.deepEqual(lines, []);
    network('online');
    assert.deepEqual(lines, ['[art] trying again: mage bodies, looks']);
    assert.equal(sources.bodies.retried, 1);
    stop();
    assert.equal(listeners.size, 0);
  });
});

describe('the ticker over the pack art', () => {
  beforeEach(() => {
    mock.timers.enable({ apis: ['setTimeout', 'setInterval', 'Date'], now: 0 });
    mock.method(console, 'warn', () => {});
  });
  afterEach(() => {
    mock.timers.reset();
    mock.restoreAll();
  });

  // A controller whose sprite bank keeps the pack states, with the real pack
  // art and ticker over it; the spell effects never load, the HD art does.
  function packArtArena() {
    const states = new Map();
    const sprites = {
      setSkinArt() {},
      setSpellFx() {},
      setPackState: (name, state) => states.set(name, state),
      packState: (name) => states.get(name),
      warmFx() {},
      setProps() {},
      setObjects() {},
    };
    const { c } = fakeController();
    c.o.arena = { sprites, gridId: 7, textures: { setHd: () => ({ slots: 0 }) }, sky: null };
    const asked = [];
    const art = initPackArt({ arena: c.o.arena, renderer: {}, pool: () => undefined, spellKeys: () => c.spellKeys, logLine: () => {} }, {
      loadSpells: async () => {
        asked.push(Date.now());
        throw new Error('Spell effect artwork unavailable (404)');
      },
      loadHd: async () => ({ failed: [] }),
    });
    c.artRetries = art.retries;
    const part = readiness(c, { sources: fakeSources(), log: () => {}, onNetwork: () => () => {}, warmer: { sleep: () => new Promise(() => {}) } });
    const stop = () => {
      part.dispose();
      art.dispose();
    };
    return { c, asked, stop };
  }

  const flush = () => new Promise((resolve) => setImmediate(resolve));
  async function playSeconds(seconds) {
    for (let i = 0; i < seconds; i += 1) {
      mock.timers.tick(1000);
      await flush();
    }
  }

  test('a pack that keeps failing is asked on the back-off, its own second try counted in, and never after the arena stops', async (t) => {
    const { c, asked, stop } = packArtArena();
    t.after(stop);
    await flush();
    await playSeconds(180);
    // Each round is the pack's own try and its try 2 s later; the ticker
    // starts a round 2, 5, 15, 30 and 60 s after the last one's start.
    assert.deepEqual(asked.map((ms) => ms / 1000), [0, 2, 5, 7, 10, 12, 25, 27, 55, 57, 115, 117, 175, 177]);
    c.running = false;
    stop();
    await playSeconds(300);
    assert.equal(asked.length, 14, 'a stopped arena asks for nothing');
  });
});

describe('the body-detail governor over both HD pack sets', () => {
  test('a tier reaches both, decodes and allocation failures report, stop returns to tier 1', () => {
    const { c, sources, stop } = setup();
    assert.equal(sources.hdObjects.tier, 2, 'the object packs take the current tier');
    c.bodyDetail.target.setTier(4);
    assert.equal(sources.hdBodies.tier, 4);
    assert.equal(sources.hdObjects.tier, 4);
    sources.hdObjects.onLoaded({ density: 4, decodeMs: 12 });
    assert.deepEqual(c.bodyDetail.decodedCalls, [[4, 12, 42]]);
    sources.hdBodies.onFailed('ash-4x', 'Array buffer allocation failed', true);
    sources.hdBodies.onFailed('ash-2x', 'bad pack', false);
    assert.deepEqual(c.bodyDetail.pressure, ['an allocation failed (Array buffer allocation failed)']);
    stop();
    assert.equal(sources.hdBodies.tier, 1);
    assert.equal(sources.hdObjects.tier, 1);
    assert.equal(sources.hdObjects.released, 1);
    assert.equal(sources.hdBodies.onLoaded, undefined);
  });
});

describe('warming for the mages present', () => {
  test('each mage once: HD packs for those with a 1× pack, the 1× pack asked for the rest', () => {
    // The real HD set, its fetch held: the key it starts on is the request.
    const hdBodies = new HdBodyPackSet(() => new Promise(() => {}), undefined, () => {});
    hdBodies.setTier(2);
    const { c, part, sources, stop } = setup({ hdBodies });
    assert.deepEqual(magesPresent(c.o), ['warden', 'seer', 'tide', 'male']);
    const seer = { mage: 'seer' };
    sources.bodies.packs.set('seer', seer);
    part.warmPresentBodies();
    assert.equal(hdBodies.state.loading, 'seer-2x');
    assert.deepEqual(hdBodies.state.queued, []);
    assert.deepEqual(sources.bodies.loads, ['warden', 'tide', 'male']);
    stop();
  });

  test('the spell-art warmer starts only after a presented frame, and stops with the arena', async () => {
    // The warmer first waits (its sleep, held here), then asks whether it may warm.
    const waits = [];
    const asked = [];
    const { c } = fakeController();
    const part = readiness(c, {
      sources: fakeSources(), log: () => {}, onNetwork: () => () => {},
      warmer: {
        sleep: () => new Promise((resolve) => { waits.push(resolve); }),
        allowed: () => { asked.push(true); return false; },
      },
    });
    part.startArtWarmer();
    assert.equal(waits.length, 0, 'nothing on screen yet');
    c.presented = 1;
    part.startArtWarmer();
    part.startArtWarmer();
    assert.equal(waits.length, 1, 'started once');
    part.dispose();
    waits[0]();
    await new Promise((resolve) => setImmediate(resolve));
    assert.deepEqual(asked, [], 'stopped with the arena: it warms nothing');
  });
});

test('the character detail chosen during the match sets both HD pack sets at once, until the arena stops', () => {
  installMemoryStorage();
  try {
    const detail = new BodyDetail(undefined, { kind: 'cpu', dpr: 1, coarse: false }, 'auto');
    const { sources, stop } = setup({ detail });
    saveBodyDetail('low');
    assert.deepEqual([detail.tier, sources.hdBodies.tier, sources.hdObjects.tier], [1, 1, 1]);
    saveBodyDetail('high');
    assert.deepEqual([detail.tier, sources.hdBodies.tier, sources.hdObjects.tier], [4, 4, 4]);
    stop();
    saveBodyDetail('medium');
    assert.deepEqual([detail.tier, sources.hdBodies.tier], [4, 1], 'a stopped arena no longer follows the setting');
  } finally {
    delete globalThis.localStorage;
  }
});
