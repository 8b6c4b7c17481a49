// The strip workers in a real page: module workers, each with its own copy
// of the renderer fixture arena, draw the strips of a frame, and the frame
// the page composes equals the one the column renderer draws alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite } from './kitPage.mjs';
import { serveRepo } from './repoRoute.mjs';

const suite = kitSuite();

// Draws each camera of `cams` through a pool of `workers` strip workers and
// on the page thread alone, at 160 x 100; with `swingDoor` the door opens
// half a step more each frame. Gives the workers' names, the pool's strips,
// the count of differing bytes per frame, the most colours in a frame, the
// pooled panorama widths and the renderer's steepness.
async function composed(t, { workers, cams, swingDoor = false }) {
  const page = await suite.open(t);
  await serveRepo(page, suite.origin.url);
  return page.evaluate(async ({ workers: count, cams: views, swingDoor: swing }) => {
    const { StripWorkerPool } = await import('/__repo/web/engine/src/render/stripPool.js');
    const { renderArena } = await import('/__repo/tests/web/engine/src/fixtures/renderArena.js');
    const { columnView, poolReady } = await import('/__repo/tests/web/engine/src/fixtures/pageViews.js');
    const arena = await renderArena();
    const size = { width: 160, height: 100 };
    const pooled = columnView(arena, document.createElement('canvas'), size);
    const single = columnView(arena, document.createElement('canvas'), size);
    const names = [];
    const pool = new StripWorkerPool(pooled, arena, 7, count, {
      createWorker: (name) => {
        names.push(name);
        return new Worker('/__repo/tests/web/engine/src/fixtures/renderArenaWorker.js', { type: 'module', name });
      },
    });
    await poolReady(pool);
    const differing = [];
    const panoramas = [];
    let colours = 0;
    for (const [i, cam] of views.entries()) {
      if (swing) arena.doors.door(0).openness = i * 0.5;
      await new Promise((resolve, reject) => {
        if (!pool.draw(cam, [], 16 * (i + 1), resolve)) reject(new Error('refused'));
      });
      panoramas.push(pooled.size.width);
      const a = pooled.frame().rgba;
      single.render(cam, [], 16 * (i + 1));
      const b = single.frame().rgba;
      let differ = 0;
      for (let k = 0; k < b.length; k++) if (a[k] !== b[k]) differ++;
      differing.push(differ);
      const seen = new Set();
      for (let k = 0; k < a.length; k += 4) seen.add(`${a[k]},${a[k + 1]},${a[k + 2]}`);
      colours = Math.max(colours, seen.size);
    }
    const strips = pool.lanes.length;
    pool.dispose();
    return { names, strips, differing, colours, panoramas, steepness: single.steepness };
  }, { workers, cams, swingDoor });
}

test('module workers draw the fixture arena and the composed frames equal the page-thread frames', async (t) => {
  const result = await composed(t, {
    workers: 3,
    swingDoor: true,
    cams: [
      { x: 330.3, y: 250.6, z: 54, yaw: Math.PI + 0.35, pitch: 0.2 },
      { x: 220, y: 300, z: 54, yaw: 1.5, pitch: -0.1 },
    ],
  });
  assert.deepEqual(result.names, ['render-0', 'render-1', 'render-2']);
  assert.equal(result.strips, 3);
  assert.deepEqual(result.differing, [0, 0]);
  assert.ok(result.colours > 50, 'a picture, not a blank');
});

test('looking steeply up and down, the workers draw panorama strips and the composed frames equal the page-thread frames', async (t) => {
  const result = await composed(t, {
    workers: 2,
    cams: [
      { x: 330.3, y: 250.6, z: 54, yaw: Math.PI + 0.35, pitch: 0.95 },
      { x: 600.3, y: 700.6, z: 54, yaw: 1.5, pitch: -1.1 },
      { x: 600.3, y: 700.6, z: 54, yaw: -0.4, pitch: 1.5 },
    ],
  });
  assert.equal(result.strips, 2);
  assert.deepEqual(result.differing, [0, 0, 0]);
  assert.equal(result.steepness, 1);
  assert.ok(result.panoramas.every((w) => w % 16 === 0 && w !== 160), `panorama widths ${result.panoramas}`);
});
