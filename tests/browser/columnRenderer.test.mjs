// The software arena view in a real page: the picture it draws reaches its
// canvas in the normal layout, turned in the transposed one, and scaled with
// hard edges when the canvas is larger than the picture. The view draws the
// renderer fixture arena, loaded from the repository's own modules.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite } from './kitPage.mjs';
import { serveRepo } from './repoRoute.mjs';

const suite = kitSuite();

async function openView(t) {
  const page = await suite.open(t);
  await serveRepo(page, suite.origin.url);
  return page;
}

// Renders one frame of the fixture arena on a canvas of the given size and
// gives the canvas pixels and the renderer's own picture, both as RGBA lists.
async function drawn(page, options) {
  return page.evaluate(async ({ canvasSize, transposed, scale, bufferSize }) => {
    const { ColumnRenderer } = await import('/__repo/web/engine/src/render/column/columnRenderer.js');
    const { renderArena } = await import('/__repo/tests/web/engine/src/fixtures/renderArena.js');
    const arena = await renderArena();
    const canvas = document.createElement('canvas');
    [canvas.width, canvas.height] = canvasSize;
    document.body.appendChild(canvas);
    const view = new ColumnRenderer(canvas);
    view.transposed = transposed;
    view.resolutionScale = scale;
    view.bufferSize = bufferSize;
    view.setWorld(arena.grid, arena.textures);
    view.setDoors(arena.doors);
    view.setLighting(arena.lighting);
    view.sky = arena.sky;
    view.translucency = arena.translucency;
    view.render({ x: 330.3, y: 250.6, z: 54, yaw: Math.PI + 0.35, pitch: 0.2 });
    const frame = view.frame();
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    return {
      frame: { width: frame.width, height: frame.height, rgba: Array.from(frame.rgba) },
      canvas: { width: canvas.width, height: canvas.height, rgba: Array.from(shown.data) },
    };
  }, options);
}

const pixel = (image, x, y) => image.rgba.slice(4 * (y * image.width + x), 4 * (y * image.width + x) + 4);

test('the normal layout puts the picture on the canvas as drawn', async (t) => {
  const page = await openView(t);
  const { frame, canvas } = await drawn(page, { canvasSize: [96, 72], transposed: false, scale: 1, bufferSize: null });
  assert.deepEqual([frame.width, frame.height], [96, 72]);
  assert.deepEqual(canvas.rgba, frame.rgba);
  const colours = new Set();
  for (let i = 0; i < frame.rgba.length; i += 4) colours.add(frame.rgba.slice(i, i + 4).join());
  assert.ok(colours.size > 50, 'a picture, not a blank');
});

test('the transposed layout holds the picture turned, the canvas sized to the buffer', async (t) => {
  const page = await openView(t);
  const { frame, canvas } = await drawn(page, { canvasSize: [10, 10], transposed: true, scale: 1, bufferSize: { width: 96, height: 72 } });
  assert.deepEqual([frame.width, frame.height], [96, 72]);
  assert.deepEqual([canvas.width, canvas.height], [72, 96]);
  for (const [x, y] of [[0, 0], [95, 0], [0, 71], [40, 30], [95, 71]]) {
    assert.deepEqual(pixel(canvas, y, x), pixel(frame, x, y), `${x},${y}`);
  }
});

test('a canvas larger than the picture shows it scaled with hard edges', async (t) => {
  const page = await openView(t);
  const { frame, canvas } = await drawn(page, { canvasSize: [192, 144], transposed: false, scale: 0.5, bufferSize: null });
  assert.deepEqual([frame.width, frame.height], [96, 72]);
  let same = 0;
  for (let y = 0; y < 72; y++) {
    for (let x = 0; x < 96; x++) {
      const want = pixel(frame, x, y);
      if ([[0, 0], [1, 0], [0, 1], [1, 1]].every(([dx, dy]) => pixel(canvas, 2 * x + dx, 2 * y + dy).every((v, i) => v === want[i]))) same++;
    }
  }
  assert.equal(same, 96 * 72, 'every picture pixel covers its 2 x 2 canvas pixels unblended');
});
