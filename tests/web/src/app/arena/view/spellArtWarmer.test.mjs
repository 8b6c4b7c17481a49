import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  SpellArtWarmer, nextAtlases, spellImages, warmAllowed, warmOrder, warmedBytes,
} from '../../../../../../web/src/app/arena/view/spellArtWarmer.js';

// A spell book over a few records: `lists` maps a class to its lists,
// `spells` maps a list to its spells by position (index 0 = position 1),
// `recs` gives a spell's numeric fields.
function fakeBook({ lists, spells, recs = {} }) {
  return {
    classLists: (cls) => lists[cls] ?? [],
    known: ({ level, lists: ids, listLevels }) => {
      const out = [];
      const seen = new Set();
      ids.forEach((list, slot) => {
        (spells[list] ?? []).forEach((id, position) => {
          if (seen.has(id) || position + 1 > level || position + 1 > listLevels[slot]) return;
          seen.add(id);
          out.push({ spell: id, list, level: position });
        });
      });
      return out;
    },
    get: (id) => (id > 0 ? { id, ...(recs[id] ?? {}) } : undefined),
  };
}

// A spell-effect pack: `blobs` maps a spell id to its blobs, `sizes` a blob to
// its bytes; `started` lists blobs already decoded or decoding.
function fakePack({ blobs, sizes, started = [] }) {
  const warmed = [];
  const begun = new Set(started);
  return {
    warmed,
    blobsOf: (id) => blobs[id] ?? [],
    blobStarted: (blob) => begun.has(blob),
    blobBytes: (blob) => sizes[blob] ?? 0,
    warmBlob: async (blob, low) => {
      begun.add(blob);
      warmed.push({ blob, low });
    },
  };
}

// A sleep the test steps by hand: each call waits until `next()`.
function steppedSleep() {
  const waits = [];
  const sleep = (ms) => new Promise((resolve) => waits.push({ ms, resolve }));
  const flush = async () => {
    for (let i = 0; i < 20; i += 1) await Promise.resolve();
  };
  return {
    sleep,
    waits,
    async next() {
      await flush();
      const w = waits.shift();
      assert.ok(w, 'the warmer is sleeping');
      w.resolve();
      await flush();
      return w.ms;
    },
    flush,
  };
}

describe('warmOrder', () => {
  test('classes ascending at their highest level, ordered by position then turn, follow-ups after each', () => {
    const book = fakeBook({
      lists: { 1: [0, 10], 2: [20] },
      spells: { 10: [101, 102, 103], 20: [201, 202] },
      recs: { 102: { death_effect: 300 }, 300: { creation_effect: 301 } },
    });
    const order = warmOrder(book, [{ class: 2, level: 2 }, { class: 1, level: 1 }, { class: 1, level: 2 }]);
    // position 0: 101 (class 1), 201 (class 2); position 1: 102 → 300 → 301, 202.
    assert.deepEqual(order, [101, 201, 102, 300, 301, 202]);
  });

  test('a loop of effects is warmed once each; the chain stops at depth 4', () => {
    const loop = fakeBook({
      lists: { 1: [10] },
      spells: { 10: [1] },
      recs: { 1: { death_effect: 2 }, 2: { bolt_death_effect: 1 } },
    });
    assert.deepEqual(warmOrder(loop, [{ class: 1, level: 5 }]), [1, 2]);
    const chain = fakeBook({
      lists: { 1: [10] },
      spells: { 10: [1] },
      recs: { 1: { death_effect: 2 }, 2: { death_effect: 3 }, 3: { death_effect: 4 }, 4: { death_effect: 5 }, 5: { death_effect: 6 } },
    });
    assert.deepEqual(warmOrder(chain, [{ class: 1, level: 1 }]), [1, 2, 3, 4, 5]);
  });

  test('no bodies, no spells', () => {
    assert.deepEqual(warmOrder(fakeBook({ lists: {}, spells: {} }), []), []);
  });
});

describe('spellImages and nextAtlases', () => {
  test('only image fields above 0', () => {
    assert.deepEqual(spellImages({ imagenum: 5, death_imagenum: 0, overlay_imagenum: 9, name: 'x', effect_imagenum: -1 }),
      { imagenum: 5, overlay_imagenum: 9 });
  });

  test('atlases in spell order, each once, skipping started ones and those over what is left', () => {
    const pack = fakePack({ blobs: { 1: [0, 1], 2: [1, 2, 3], 3: [4] }, sizes: { 0: 100, 1: 50, 2: 500, 3: 40, 4: 10 }, started: [0] });
    assert.deepEqual(nextAtlases(pack, [1, 2, 3], () => ({}), 120), [
      { blob: 1, bytes: 50 },
      { blob: 3, bytes: 40 },
      { blob: 4, bytes: 10 },
    ]);
    assert.deepEqual(nextAtlases(pack, [1, 2, 3], () => ({}), 0), []);
  });
});

describe('warmAllowed', () => {
  for (const [touch, memory, want] of [
    [false, undefined, true],
    [false, 8, true],
    [false, 16, true],
    [false, 4, false],
    [true, undefined, false],
    [true, 32, false],
  ]) {
    test(`touch ${touch}, memory ${memory} → ${want}`, () => assert.equal(warmAllowed(touch, memory), want));
  }
});

describe('SpellArtWarmer', () => {
  test('waits 4 s, warms one atlas at a time at low priority, pausing 150 ms, counting page-wide', async () => {
    const steps = steppedSleep();
    const pack = fakePack({ blobs: { 1: [7, 8] }, sizes: { 7: 1000, 8: 2000 } });
    const before = warmedBytes.value;
    const warmer = new SpellArtWarmer({ pack: () => pack, spells: () => [1], imagesOf: () => ({}), allowed: () => true, sleep: steps.sleep });
    warmer.start();
    warmer.start();
    assert.equal(await steps.next(), 4000);
    assert.deepEqual(pack.warmed, [{ blob: 7, low: true }]);
    assert.equal(await steps.next(), 150);
    assert.deepEqual(pack.warmed.map((w) => w.blob), [7, 8]);
    assert.deepEqual(warmer.stats, { atlases: 2, bytes: 3000, done: false });
    assert.equal(warmedBytes.value - before, 3000);
    assert.equal(await steps.next(), 150);
    assert.equal(await steps.next(), 5000, 'nothing left to warm: it idles');
    warmer.stop();
    await steps.next();
    assert.equal(steps.waits.length, 0, 'stopped: no more sleeps');
  });

  test('while the page is hidden it waits in 5-s steps, then resumes', async () => {
    const steps = steppedSleep();
    const pack = fakePack({ blobs: { 1: [3] }, sizes: { 3: 10 } });
    let visible = false;
    const warmer = new SpellArtWarmer({ pack: () => pack, spells: () => [1], imagesOf: () => ({}), allowed: () => visible, sleep: steps.sleep });
    warmer.start();
    assert.equal(await steps.next(), 4000);
    assert.equal(await steps.next(), 5000);
    assert.equal(pack.warmed.length, 0);
    visible = true;
    assert.equal(await steps.next(), 5000);
    assert.deepEqual(pack.warmed.map((w) => w.blob), [3]);
    warmer.stop();
  });

  test('in a later arena with under 256 KiB of the budget left and nothing that fits, it is done at its first step', async () => {
    const steps = steppedSleep();
    const pack = fakePack({ blobs: { 1: [1] }, sizes: { 1: 300000 } });
    const warmer = new SpellArtWarmer(
      { pack: () => pack, spells: () => [1], imagesOf: () => ({}), allowed: () => true, sleep: steps.sleep },
      warmedBytes.value + 200000,
    );
    warmer.start();
    assert.equal(await steps.next(), 4000);
    assert.equal(warmer.stats.done, true);
    assert.equal(pack.warmed.length, 0);
    assert.equal(steps.waits.length, 0);
  });

  test('a failing pack is swallowed', async () => {
    const steps = steppedSleep();
    const warmer = new SpellArtWarmer({
      pack: () => { throw new Error('broken'); }, spells: () => [], imagesOf: () => ({}), allowed: () => true, sleep: steps.sleep,
    });
    warmer.start();
    await steps.next();
    assert.equal(warmer.stats.atlases, 0);
  });
});
