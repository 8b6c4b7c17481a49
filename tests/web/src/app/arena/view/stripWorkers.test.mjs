import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { StripWorkers } from '../../../../../../web/src/app/arena/view/stripWorkers.js';
import { ColumnRenderer } from '../../../../../../web/engine/src/render/column/columnRenderer.js';
import { renderArena } from '../../../../engine/src/fixtures/renderArena.js';
import { stubCanvas } from '../../../../engine/src/fixtures/canvas.js';

// A worker that answers "ready" at once and records what it is sent.
class ReadyWorker {
  onmessage = null;
  onerror = null;
  received = [];
  terminated = false;
  answered = 0;

  postMessage(message) {
    this.received.push(message);
    if (message.type === 'init') queueMicrotask(() => this.onmessage({ data: { type: 'ready' } }));
  }

  terminate() {
    this.terminated = true;
  }

  frames() {
    return this.received.filter((m) => m.type === 'frame');
  }

  // Answers its oldest frame not yet answered with the strip and its buffer.
  answerStrip() {
    const f = this.frames()[this.answered++];
    this.onmessage({ data: { type: 'strip', id: f.id, x0: f.x0, x1: f.x1, strip: f.strip, ms: 1, steps: 0, walls: 0 } });
  }
}

async function host() {
  const arena = await renderArena();
  const renderer = new ColumnRenderer(stubCanvas(48, 64));
  renderer.resolutionScale = 1;
  renderer.transposed = true;
  renderer.setWorld(arena.grid, arena.textures);
  renderer.setDoors(arena.doors);
  renderer.setLighting(arena.lighting);
  // What the controller keeps: the HD art last applied, the frames on screen.
  const seen = { hdArt: undefined, presented: 0 };
  const c = new StripWorkers({ arena, renderer, hdArt: () => seen.hdArt, presented: () => { seen.presented += 1; } });
  const workers = [];
  const create = () => {
    const w = new ReadyWorker();
    workers.push(w);
    return w;
  };
  return { c, seen, workers, create };
}

const cam = { x: 200, y: 200, z: 54, yaw: 0, pitch: 0 };

describe('the controller strip workers', () => {
  test('no count, no pool; a count starts one and applies the HD art already loaded', async () => {
    const { c, seen, workers, create } = await host();
    c.startWorkers(0, { createWorker: create });
    assert.equal(c.pool(), undefined);
    seen.hdArt = { textures: null, sky: null, failed: [] };
    c.startWorkers(2, { createWorker: create });
    assert.equal(c.pool().workers, 2);
    assert.deepEqual(workers[0].received.map((m) => m.type), ['init', 'hdtex', 'hdsky']);
    c.startWorkers(2, { createWorker: create });
    assert.equal(workers.length, 2, 'a second start keeps the pool');
    c.stopWorkers();
  });

  test('the next animation frame starts a frame while one is drawn; one that finds two in flight follows the first at once', async () => {
    const { c, seen, workers, create } = await host();
    c.startWorkers(2, { createWorker: create });
    await new Promise((resolve) => setImmediate(resolve));
    const first = { ...cam, yaw: 0.5 };
    const second = { ...cam, yaw: 0.7 };
    const missed = { ...cam, x: 230, yaw: 1 };
    const billboards = [];
    const missedBillboards = [];
    assert.equal(c.startPoolFrame(first, 0), true);
    c.poolSprites(billboards);
    // The next animation frame: the first is still in flight, the second starts.
    assert.equal(c.startPoolFrame(second, 16), true);
    c.poolSprites(billboards);
    assert.deepEqual(workers.map((w) => w.frames().length), [2, 2], 'the second frame went out at once');
    // And the next: two are in flight.
    assert.equal(c.startPoolFrame(missed, 32), true);
    c.poolSprites(missedBillboards);
    assert.deepEqual(workers.map((w) => w.frames().length), [2, 2], 'nothing new sent while two are in flight');

    workers[0].answerStrip();
    assert.equal(seen.presented, 0);
    workers[1].answerStrip();
    assert.equal(seen.presented, 1);
    // The missed step's frame went out at once, with its camera, time and billboards.
    for (const w of workers) {
      const [, , third] = w.frames();
      assert.deepEqual([third.cam.x, third.cam.yaw, third.now], [230, 1, 32]);
    }
    assert.equal(c.pool().busy, true);

    // Both land with no animation frame missed meanwhile: nothing else starts.
    for (const w of workers) w.answerStrip();
    assert.equal(seen.presented, 2);
    assert.equal(c.pool().inFlight.billboards, missedBillboards);
    for (const w of workers) w.answerStrip();
    assert.equal(seen.presented, 3);
    assert.deepEqual(workers.map((w) => w.frames().length), [3, 3]);
    assert.equal(c.pool().inFlight, null);
    // A stopped pool forgets a kept frame: the page draws the next, and
    // that step's billboards go nowhere.
    for (const t of [48, 64, 80]) c.startPoolFrame(first, t);
    c.stopWorkers();
    assert.ok(workers.every((w) => w.terminated));
    assert.equal(c.startPoolFrame(first, 96), false);
    c.poolSprites(billboards);
    assert.equal(c.poolThreads(), 0);
  });

  // A worker that stops answering without an error (here: neither does) must
  // not hold the view: after 120 animation frames and 2 s in flight the page
  // draws alone. A page asleep for long, or a fast display, is not a stall.
  test('a frame that never lands fails the pool after 120 frames and 2 s; the page renderer draws', async () => {
    const warned = [];
    const warn = console.warn;
    console.warn = (text) => warned.push(text);
    try {
      const cases = [
        { name: 'asleep: 2.5 s but few frames', frames: 10, step: 250, stalled: false },
        { name: 'a fast display: 150 frames in 1 s', frames: 150, step: 1000 / 150, stalled: false },
        { name: '120 frames in 2 s', frames: 120, step: 2000 / 120, stalled: true },
      ];
      for (const { name, frames, step, stalled } of cases) {
        const { c, seen, workers, create } = await host();
        c.startWorkers(2, { createWorker: create });
        await new Promise((resolve) => setImmediate(resolve));
        assert.equal(c.startPoolFrame(cam, 1000), true, name);
        let owned = true;
        for (let i = 1; i <= frames; i++) owned = c.startPoolFrame(cam, 1000 + i * step);
        assert.equal(owned, !stalled, `${name}: the pool keeps the frame`);
        if (!stalled) {
          // The two frames land after all: the pool goes on.
          for (let k = 0; k < 2; k++) for (const w of workers) w.answerStrip();
          assert.equal(seen.presented, 2, name);
          assert.equal(c.pool().failed, false, name);
          c.stopWorkers();
          continue;
        }
        c.dropFailedWorkers();
        assert.equal(c.pool(), undefined, name);
        assert.ok(workers.every((w) => w.terminated), name);
        assert.match(warned.at(-1), /^render worker: frame 1 was not drawn in 2000 ms: a worker stopped answering$/);
      }
    } finally {
      console.warn = warn;
    }
  });

  test('a failed pool is disposed in the next frame and never restarted; the page renderer draws', async () => {
    const warn = console.warn;
    console.warn = () => {};
    try {
      const { c, seen, workers, create } = await host();
      c.startWorkers(2, { createWorker: create });
      await new Promise((resolve) => setImmediate(resolve));
      assert.equal(c.poolThreads(), 2);
      assert.equal(c.startPoolFrame(cam, 0), true);
      assert.equal(c.startPoolFrame(cam, 16), true);
      assert.equal(c.startPoolFrame(cam, 32), true, 'busy: the pool keeps the frame, nothing new is drawn');
      workers[1].onmessage({ data: { type: 'error', message: 'lost the arena' } });
      c.dropFailedWorkers();
      assert.equal(c.pool(), undefined);
      assert.ok(workers.every((w) => w.terminated));
      assert.equal(c.startPoolFrame(cam, 32), false, 'the page renderer draws');
      c.startWorkers(2, { createWorker: create });
      assert.equal(c.pool(), undefined, 'not started again');
    } finally {
      console.warn = warn;
    }
  });
});
