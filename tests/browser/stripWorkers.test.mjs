// The strip workers in a real page: module workers, each with its own copy
// of the renderer fixture arena, draw the strips of a frame, and the frame
// the page composes equals the one the column renderer draws alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { join, normalize } from 'node:path';
import { kitSuite } from './kitPage.mjs';

const suite = kitSuite();
const root = fileURLToPath(new URL('../../', import.meta.url));
const served = [join(root, 'web/'), join(root, 'tests/web/')];

async function openView(t) {
  const page = await suite.open(t);
  await page.route(`${suite.origin.url}__repo/**`, async (route) => {
    const path = new URL(route.request().url()).pathname.slice('/__repo/'.length);
    const file = normalize(join(root, path));
    if (!served.some((dir) => file.startsWith(dir)) || !file.endsWith('.js')) {
      await route.fulfill({ status: 404, body: '' });
      return;
    }
    await route.fulfill({ status: 200, contentType: 'text/javascript', body: await readFile(file) });
  });
  return page;
}

test('module workers draw the fixture arena and the composed frames equal the page-thread frames', async (t) => {
  const page = await openView(t);
  const result = await page.evaluate(async () => {
    const { ColumnRenderer } = await import('/__repo/web/engine/src/render/column/columnRenderer.js');
    const { StripWorkerPool } = await import('/__repo/web/engine/src/render/stripPool.js');
    const { renderArena } = await import('/__repo/tests/web/engine/src/fixtures/renderArena.js');
    const arena = await renderArena();
    const make = () => {
      const canvas = document.createElement('canvas');
      const r = new ColumnRenderer(canvas);
      r.transposed = true;
      r.resolutionScale = 1;
      r.bufferSize = { width: 160, height: 100 };
      r.setWorld(arena.grid, arena.textures);
      r.setDoors(arena.doors);
      r.setLighting(arena.lighting);
      r.sky = arena.sky;
      r.translucency = arena.translucency;
      return r;
    };
    const pooled = make();
    const single = make();
    const names = [];
    const pool = new StripWorkerPool(pooled, arena, 7, 3, {
      createWorker: (name) => {
        names.push(name);
        return new Worker('/__repo/tests/web/engine/src/fixtures/renderArenaWorker.js', { type: 'module', name });
      },
    });
    await new Promise((resolve, reject) => {
      const check = () => {
        if (pool.failed) reject(new Error('the pool failed'));
        else if (pool.ready) resolve();
        else requestAnimationFrame(check);
      };
      check();
    });
    const cams = [
      { x: 330.3, y: 250.6, z: 54, yaw: Math.PI + 0.35, pitch: 0.2 },
      { x: 220, y: 300, z: 54, yaw: 1.5, pitch: -0.1 },
    ];
    const differing = [];
    let colours = 0;
    for (const [i, cam] of cams.entries()) {
      arena.doors.door(0).openness = i * 0.5;
      await new Promise((resolve, reject) => {
        if (!pool.draw(cam, [], 16 * (i + 1), resolve)) reject(new Error('refused'));
      });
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
    return { names, differing, colours, strips };
  });
  assert.deepEqual(result.names, ['render-0', 'render-1', 'render-2']);
  assert.equal(result.strips, 3);
  assert.deepEqual(result.differing, [0, 0]);
  assert.ok(result.colours > 50, 'a picture, not a blank');
});

test('looking steeply up and down, the workers draw panorama strips and the composed frames equal the page-thread frames', async (t) => {
  const page = await openView(t);
  const result = await page.evaluate(async () => {
    const { ColumnRenderer } = await import('/__repo/web/engine/src/render/column/columnRenderer.js');
    const { StripWorkerPool } = await import('/__repo/web/engine/src/render/stripPool.js');
    const { renderArena } = await import('/__repo/tests/web/engine/src/fixtures/renderArena.js');
    const arena = await renderArena();
    const make = () => {
      const r = new ColumnRenderer(document.createElement('canvas'));
      r.transposed = true;
      r.resolutionScale = 1;
      r.bufferSize = { width: 160, height: 100 };
      r.setWorld(arena.grid, arena.textures);
      r.setDoors(arena.doors);
      r.setLighting(arena.lighting);
      r.sky = arena.sky;
      r.translucency = arena.translucency;
      return r;
    };
    const pooled = make();
    const single = make();
    const pool = new StripWorkerPool(pooled, arena, 7, 2, {
      createWorker: (name) => new Worker('/__repo/tests/web/engine/src/fixtures/renderArenaWorker.js', { type: 'module', name }),
    });
    await new Promise((resolve, reject) => {
      const check = () => {
        if (pool.failed) reject(new Error('the pool failed'));
        else if (pool.ready) resolve();
        else requestAnimationFrame(check);
      };
      check();
    });
    const cams = [
      { x: 330.3, y: 250.6, z: 54, yaw: Math.PI + 0.35, pitch: 0.95 },
      { x: 600.3, y: 700.6, z: 54, yaw: 1.5, pitch: -1.1 },
      { x: 600.3, y: 700.6, z: 54, yaw: -0.4, pitch: 1.5 },
    ];
    const differing = [];
    const panoramas = [];
    for (const [i, cam] of cams.entries()) {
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
    }
    pool.dispose();
    return { differing, panoramas, steepness: single.steepness };
  });
  assert.deepEqual(result.differing, [0, 0, 0]);
  assert.equal(result.steepness, 1);
  assert.ok(result.panoramas.every((w) => w % 16 === 0 && w !== 160), `panorama widths ${result.panoramas}`);
});
