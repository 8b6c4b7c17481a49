// The GPU view in a real page (WebGL2 in software, opened with `force`): its
// programs link, and the renderer fixture arena drawn by it decodes to the
// same (light level, texel) as the column view's picture of the same camera,
// doors, see-through panes, draw limit, light changes and a lost context
// included. The page loads the engine and the fixtures from the repository.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { join, normalize } from 'node:path';
import { kitSuite } from './kitPage.mjs';

const suite = kitSuite();
const root = fileURLToPath(new URL('../../', import.meta.url));
const served = [join(root, 'web/'), join(root, 'tests/web/')];

async function openPage(t) {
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
  // Both views side by side, with helpers that draw a camera and give each
  // picture as decoded pixels: "sky" or level * 256 + texel.
  await page.evaluate(async () => {
    const { GlRenderer } = await import('/__repo/web/engine/src/render/gl/glRenderer.js');
    const { ColumnRenderer, fovForAspect } = await import('/__repo/web/engine/src/render/column/columnRenderer.js');
    const fixture = await import('/__repo/tests/web/engine/src/fixtures/renderArena.js');
    const { decodeTexel } = await import('/__repo/tests/web/engine/src/fixtures/col.js');
    const W = 320;
    const H = 200;
    const code = (p) => {
      if ((p & 255) === 255) return -1;
      const { level, index } = decodeTexel(p);
      return level * 256 + index;
    };
    window.bench = {
      W, H, fixture, GlRenderer,
      async world(overrides) {
        const arena = await fixture.renderArena(overrides);
        const make = (tag) => {
          const canvas = document.createElement('canvas');
          canvas.dataset.view = tag;
          document.body.appendChild(canvas);
          return canvas;
        };
        const fov = fovForAspect(W, H);
        const cpu = new ColumnRenderer(make('cpu'));
        cpu.resolutionScale = 1;
        cpu.bufferSize = { width: W, height: H };
        cpu.fov = fov;
        cpu.setWorld(arena.grid, arena.textures);
        cpu.setDoors(arena.doors);
        cpu.setLighting(arena.lighting);
        cpu.sky = arena.sky;
        cpu.translucency = arena.translucency;
        const gpu = new GlRenderer(make('gpu'), { force: true });
        gpu.bufferSize = { width: W, height: H };
        gpu.fov = fov;
        gpu.setWorld(arena.grid, arena.textures);
        gpu.setDoors(arena.doors);
        gpu.setLighting(arena.lighting);
        gpu.setTranslucency(arena.translucency);
        gpu.sky = arena.sky;
        return { arena, cpu, gpu };
      },
      cpuPicture(view, cam) {
        view.render(cam);
        const { rgba } = view.frame();
        const px = new Uint32Array(rgba.buffer.slice(rgba.byteOffset, rgba.byteOffset + rgba.byteLength));
        return Array.from(px, code);
      },
      gpuPicture(view, cam) {
        if (!view.render(cam)) return null;
        const gl = view.canvas.getContext('webgl2');
        const raw = new Uint8Array(W * H * 4);
        gl.readPixels(0, 0, W, H, gl.RGBA, gl.UNSIGNED_BYTE, raw);
        const out = new Array(W * H);
        const px = new Uint32Array(raw.buffer);
        for (let y = 0; y < H; y++) for (let x = 0; x < W; x++) out[y * W + x] = code(px[(H - 1 - y) * W + x] | 0xff000000);
        return out;
      },
    };
  });
  return page;
}

// Share of equal pixels, and the differing pixels that are not beside an
// edge of the column view's picture (a 4-neighbour decoding otherwise; on
// the picture's border the unseen neighbour may be one).
function compare(cpu, gpu, W, H) {
  let same = 0;
  const inland = [];
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const i = y * W + x;
      if (cpu[i] === gpu[i]) {
        same++;
        continue;
      }
      const edge = [[1, 0], [-1, 0], [0, 1], [0, -1]].some(([dx, dy]) => {
        const nx = x + dx;
        const ny = y + dy;
        return nx < 0 || ny < 0 || nx >= W || ny >= H || cpu[ny * W + nx] !== cpu[i];
      });
      if (!edge) inland.push({ x, y, cpu: cpu[i], gpu: gpu[i] });
    }
  }
  return { share: same / (W * H), inland };
}

function assertAlike(cpu, gpu, W, H, what) {
  const { share, inland } = compare(cpu, gpu, W, H);
  assert.ok(share >= 0.98, `${what}: ${(share * 100).toFixed(2)} % of the pixels agree`);
  assert.deepEqual(inland.slice(0, 5), [], `${what}: ${inland.length} differences away from edges`);
}

test('every one of the 18 programs compiles and links', async (t) => {
  const page = await openPage(t);
  const linked = await page.evaluate(async () => {
    const { ShaderPrograms, PROGRAMS } = await import('/__repo/web/engine/src/render/gl/shaders.js');
    const gl = document.createElement('canvas').getContext('webgl2');
    const programs = new ShaderPrograms(gl);
    for (const [kind, flags] of PROGRAMS) programs.get(kind, flags);
    return programs.count;
  });
  assert.equal(linked, 18);
});

const CAMERAS = [
  { name: 'room, looking back west', cam: { x: 330.3, y: 250.6, z: 54, yaw: Math.PI + 0.35, pitch: 0 } },
  { name: 'room, towards the ramp and the lit thin wall', cam: { x: 250.2, y: 300.7, z: 54, yaw: -2.2, pitch: 0 } },
  { name: 'courtyard, the roofed building and the north wall', cam: { x: 420.4, y: 850.3, z: 54, yaw: -1.45, pitch: 0 } },
  { name: 'room, the doorway and its door', cam: { x: 224.3, y: 150.2, z: 54, yaw: Math.PI / 2, pitch: 0 } },
];

test('a Classic frame decodes to the column view\'s (level, texel) at several cameras', async (t) => {
  const page = await openPage(t);
  const results = await page.evaluate(async (cameras) => {
    const b = window.bench;
    const { cpu, gpu } = await b.world();
    return cameras.map(({ name, cam }) => ({ name, cpu: b.cpuPicture(cpu, cam), gpu: b.gpuPicture(gpu, cam) }));
  }, CAMERAS);
  for (const { name, cpu, gpu } of results) {
    assert.ok(gpu, `${name}: drawn`);
    assert.ok(new Set(cpu).size > 20, `${name}: a picture, not a blank`);
    assertAlike(cpu, gpu, 320, 200, name);
  }
});

test('a door the server manages is drawn closed; a door open all the way is not drawn', async (t) => {
  const page = await openPage(t);
  const r = await page.evaluate(async () => {
    const b = window.bench;
    const { arena, gpu } = await b.world();
    const cam = { x: 224.3, y: 250.2, z: 54, yaw: Math.PI / 2, pitch: 0 };
    const slot = b.fixture.RENDER_LAYOUT.thins.door;
    const door = arena.doors.door(slot);
    const closed = b.gpuPicture(gpu, cam);
    door.managed = true;
    door.openness = 0.5;
    const managed = b.gpuPicture(gpu, cam);
    door.managed = false;
    door.openness = 1;
    const open = b.gpuPicture(gpu, cam);
    door.openness = 0;
    const thin = arena.doors.allThins()[slot];
    thin.texture = 255;
    const none = b.gpuPicture(gpu, cam);
    return { closed, managed, open, none };
  });
  assert.deepEqual(r.managed, r.closed, 'its local openness is ignored');
  const centre = 100 * 320 + 160;
  assert.notEqual(r.open[centre], r.closed[centre], 'the doorway shows what lies behind');
  assert.deepEqual(r.open, r.none, 'open all the way is the same as no door');
});

// A closed hall with two panes one behind the other and a wall not far
// behind them: nothing beyond the grid shows through (the column view runs
// the last cell's floor on past the grid's edge; the GPU view has no geometry
// there), and the wall's texels are not so small that every pixel lies on a
// texel's edge.
function paneHall() {
  const solid = { wallTex: 1, floorTex: 2, ceilTex: 3, floorH: 0, ceilH: 0, roofH: 32767 };
  const cells = {};
  for (let y = 0; y < 14; y++) for (let x = 0; x < 16; x++) cells[`${x},${y}`] = { ...solid, ceilH: x && y && x < 9 && y < 13 ? 128 : 0 };
  const pane = (slot, x) => ({ slot, x1: x, y1: 300, x2: x, y2: 428, kind: 0, height: 100, texture: 8, unk60: 1, enabled: 1 });
  return { cells, thins: [pane(1, 400), pane(2, 464)] };
}

test('of two see-through panes only the nearer is blended where they overlap', async (t) => {
  const page = await openPage(t);
  const r = await page.evaluate(async (hall) => {
    const b = window.bench;
    const { arena, cpu, gpu } = await b.world(hall);
    const results = {};
    for (const [name, cam] of [['close', { x: 360.2, y: 364.3, z: 54, yaw: 0.03, pitch: 0 }], ['aside', { x: 250.2, y: 270.3, z: 54, yaw: 0.5, pitch: 0 }]]) {
      const both = b.gpuPicture(gpu, cam);
      const bothCpu = b.cpuPicture(cpu, cam);
      const far = arena.doors.allThins()[2];
      far.texture = 255;
      const nearOnly = b.gpuPicture(gpu, cam);
      far.texture = 8;
      results[name] = { both, bothCpu, nearOnly };
    }
    return results;
  }, paneHall());
  assert.deepEqual(r.close.both, r.close.nearOnly, 'the near pane fills the view: the far one adds nothing');
  assertAlike(r.close.bothCpu, r.close.both, 320, 200, 'two panes, close');
  assert.notDeepEqual(r.aside.both, r.aside.nearOnly, 'from aside the far pane shows beside the near one');
});

test('a lift rebuilds the chunk of its cell and the chunks its neighbours lie in, once', async (t) => {
  const page = await openPage(t);
  const r = await page.evaluate(async () => {
    const b = window.bench;
    const hall = { wallTex: 1, floorTex: 2, ceilTex: 3, floorH: 0, ceilH: 128, roofH: 32767 };
    const cells = {};
    for (let y = 0; y < 48; y++) for (let x = 0; x < 48; x++) cells[`${x},${y}`] = { ...hall };
    const { arena, gpu } = await b.world({ width: 48, height: 48, cells, thins: [] });
    const cam = { x: 40.5, y: 40.5, z: 54, yaw: Math.PI / 4, pitch: 0 };
    gpu.render(cam);
    const idle = gpu.stats.chunksRebuilt;
    // Cell (16, 16) is the corner cell of chunk (1, 1): its west and north
    // neighbours lie in chunks (0, 1) and (1, 0).
    arena.grid.cells[(16 * 48 + 16) * 19 + 3] = 24;
    gpu.render(cam);
    const lifted = gpu.stats.chunksRebuilt;
    gpu.render(cam);
    return { idle, lifted, after: gpu.stats.chunksRebuilt };
  });
  assert.deepEqual(r, { idle: 0, lifted: 3, after: 0 });
});

test('an eye 1 unit from a wall is drawn from 2.25 units away', async (t) => {
  const page = await openPage(t);
  const seen = await page.evaluate(async () => {
    const b = window.bench;
    const { gpu } = await b.world();
    gpu.render({ x: 447, y: 250.5, z: 54, yaw: 0, pitch: 0 });
    return gpu.lastCamera;
  });
  assert.equal(seen.x, 448 - 2.25);
  assert.equal(seen.y, 250.5);
});

test('the Low preset leaves out a chunk wholly beyond 2,560 units', async (t) => {
  const page = await openPage(t);
  const drawn = await page.evaluate(async () => {
    const b = window.bench;
    const hall = { wallTex: 1, floorTex: 2, ceilTex: 3, floorH: 0, ceilH: 128, roofH: 32767 };
    const cells = {};
    for (let y = 0; y < 16; y++) for (let x = 0; x < 64; x++) cells[`${x},${y}`] = { ...hall };
    const { gpu } = await b.world({ width: 64, height: 16, cells, thins: [] });
    const cam = { x: 100.5, y: 512.5, z: 54, yaw: 0, pitch: 0 };
    gpu.render(cam);
    const classic = gpu.stats.chunksDrawn;
    gpu.graphics = { smoothLight: false, smoothTextures: false, postFx: false, stipple: true, drawCells: 40, scale: '75' };
    gpu.render(cam);
    return { classic, low: gpu.stats.chunksDrawn };
  });
  assert.deepEqual(drawn, { classic: 4, low: 3 });
});

test('light changed in 49 small rectangles reaches the picture', async (t) => {
  const page = await openPage(t);
  const r = await page.evaluate(async () => {
    const b = window.bench;
    const { arena, cpu, gpu } = await b.world();
    const cam = { x: 100.5, y: 100.5, z: 54, yaw: 0.7, pitch: 0 };
    b.gpuPicture(gpu, cam);
    for (let j = 0; j < 7; j++) for (let i = 0; i < 7; i++) arena.lighting.patch(4 + 3 * i, 4 + 3 * j, 5 + 3 * i, 5 + 3 * j, [8, 8, 8, 8]);
    return { gpu: b.gpuPicture(gpu, cam), cpu: b.cpuPicture(cpu, cam) };
  });
  assert.ok(r.cpu.some((v) => v >> 8 === 8), 'the patched floor is in view');
  assertAlike(r.cpu, r.gpu, 320, 200, 'after the light changed');
});

test('a lost context stops drawing; after restoration everything is uploaded and drawn again', async (t) => {
  const page = await openPage(t);
  const r = await page.evaluate(async () => {
    const b = window.bench;
    const { gpu } = await b.world();
    const cam = { x: 330.3, y: 250.6, z: 54, yaw: Math.PI + 0.35, pitch: 0 };
    const before = b.gpuPicture(gpu, cam);
    const changes = [];
    const changed = () => new Promise((resolve) => {
      gpu.onContextChange = (lost) => {
        changes.push(lost);
        resolve();
      };
    });
    const ext = gpu.canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
    let next = changed();
    ext.loseContext();
    await next;
    // The browser allows a restoration only once the loss event has been
    // dispatched to its end, after the listener that resolved the wait.
    await new Promise((resolve) => setTimeout(resolve, 0));
    const whileLost = gpu.render(cam);
    next = changed();
    ext.restoreContext();
    await next;
    const after = b.gpuPicture(gpu, cam);
    return { before, whileLost, after, changes, lost: gpu.stats.lost };
  });
  assert.equal(r.whileLost, false);
  assert.deepEqual(r.changes, [true, false]);
  assert.equal(r.lost, false);
  assert.deepEqual(r.after, r.before);
});
