// The GPU view in a real page (WebGL2 in software, opened with `force`): its
// programs link, and the renderer fixture arena drawn by it decodes to the
// same (light level, texel) as the column view's picture of the same camera,
// doors, see-through panes, draw limit, light changes and a lost context
// included. The page loads the engine and the fixtures from the repository.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite } from './kitPage.mjs';
import { serveRepo } from './repoRoute.mjs';
import { bodyPackBytes } from '../web/engine/src/fixtures/artPacks.js';

const suite = kitSuite();

async function openPage(t) {
  const page = await suite.open(t);
  await serveRepo(page, suite.origin.url);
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
      async world(overrides, sprites) {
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
        cpu.setWorld(arena.grid, arena.textures, sprites);
        cpu.setDoors(arena.doors);
        cpu.setLighting(arena.lighting);
        cpu.sky = arena.sky;
        cpu.translucency = arena.translucency;
        const gpu = new GlRenderer(make('gpu'), { force: true });
        gpu.bufferSize = { width: W, height: H };
        gpu.fov = fov;
        gpu.setWorld(arena.grid, arena.textures, sprites);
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

test('the border cells\' floor goes on beyond the grid as in the column view, with no sky between', async (t) => {
  const page = await openPage(t);
  // Near the courtyard's east edge, looking along it: the grid ends 74 units
  // to one side and 426 units ahead.
  const cameras = [
    { x: 950, y: 470, z: 54, yaw: Math.PI / 2, pitch: 0 },
    { x: 60.5, y: 860.5, z: 54, yaw: 2.6, pitch: 0 },
  ];
  const pictures = await page.evaluate(async (cams) => {
    const b = window.bench;
    const { cpu, gpu } = await b.world();
    return cams.map((cam) => ({ cpu: b.cpuPicture(cpu, cam), gpu: b.gpuPicture(gpu, cam) }));
  }, cameras);
  for (const [k, { cpu, gpu }] of pictures.entries()) {
    assert.ok(gpu, 'drawn');
    const skyOnly = gpu.filter((p, i) => p === -1 && cpu[i] !== -1).length;
    const floor = cpu.filter((p) => p !== -1).length;
    assert.ok(floor > 0.3 * cpu.length, `camera ${k}: a picture mostly of floor`);
    assert.ok(skyOnly < 0.002 * cpu.length, `camera ${k}: ${skyOnly} pixels of sky where the column view draws`);
  }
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

// ------------------------------------------------------------ billboards

// Both views with a sprite bank drawing bodies from the fixture body pack,
// decals and spell-wall art from full-colour fixture frames; `rgb` gives a
// picture as packed colours (rows from the top).
async function withSprites(page) {
  // The pack is written here (its writer uses node's gzip) and handed over.
  await page.evaluate(async (packBytes) => {
    const b = window.bench;
    const { SpriteBank } = await import('/__repo/web/engine/src/art/spriteBank.js');
    const { BodyPack } = await import('/__repo/web/engine/src/art/packs/bodyPacks.js');
    const { fxFrame, packedRgba } = await import('/__repo/tests/web/engine/src/fixtures/fxFrames.js');
    const body = new BodyPack(new Uint8Array(packBytes));
    const ring = fxFrame(16, (x, y) => ((x + y) % 2 ? packedRgba(200, 40, 40) : packedRgba(40, 200, 40)));
    const wallFx = fxFrame(8, (x) => (x < 4 ? packedRgba(250, 0, 0) : packedRgba(0, 0, 250)), { intenAt: () => 31 });
    b.bank = () => {
      const sprites = new SpriteBank({ byNumber: () => undefined }, async () => undefined);
      sprites.setBodyArt({ look: (bb, image, facing, step, dying) => body.look('walk', facing, step, dying, bb.team, bb.tone) });
      sprites.waystoneRing = () => ring;
      sprites.fxWall = () => wallFx;
      sprites.fxWallOwn = () => true;
      return sprites;
    };
    b.rgb = (canvas, view) => {
      if (view === 'cpu') {
        const { rgba } = canvas.frame();
        return Array.from(new Uint32Array(rgba.buffer.slice(rgba.byteOffset, rgba.byteOffset + rgba.byteLength)), (p) => p & 0xffffff);
      }
      const gl = canvas.canvas.getContext('webgl2');
      const raw = new Uint8Array(b.W * b.H * 4);
      gl.readPixels(0, 0, b.W, b.H, gl.RGBA, gl.UNSIGNED_BYTE, raw);
      const px = new Uint32Array(raw.buffer);
      const out = new Array(b.W * b.H);
      for (let y = 0; y < b.H; y++) for (let x = 0; x < b.W; x++) out[y * b.W + x] = px[(b.H - 1 - y) * b.W + x] & 0xffffff;
      return out;
    };
    b.spriteWorld = async () => {
      const sprites = b.bank();
      return { ...(await b.world(undefined, sprites)), sprites };
    };
  }, Array.from(bodyPackBytes({ cell: [6, 8] })));
}

const COURTYARD = Object.freeze({ x: 950.3, y: 470.2, z: 54, yaw: Math.PI / 2, pitch: 0 });
const ROOM = Object.freeze({ x: 330.3, y: 250.6, z: 54, yaw: Math.PI + 0.35, pitch: 0 });
const walker = (x, y, over = {}) => ({ x, y, z: 0, height: 56, imagenum: 10, facing: 0, body: { mage: 1, team: 1 }, fallbackColor: 15, ...over });

// Share of pixels whose channels differ by at most 2.
function agreement(a, b) {
  let same = 0;
  for (let i = 0; i < a.length; i++) {
    const p = a[i];
    const q = b[i];
    if (Math.abs((p & 255) - (q & 255)) <= 2 && Math.abs(((p >> 8) & 255) - ((q >> 8) & 255)) <= 2 && Math.abs(((p >> 16) & 255) - ((q >> 16) & 255)) <= 2) same++;
  }
  return same / a.length;
}

test('Classic billboards: bodies drawn by the GPU agree with the column view', async (t) => {
  const page = await openPage(t);
  await withSprites(page);
  const r = await page.evaluate(async ([cam, bodies]) => {
    const b = window.bench;
    const { cpu, gpu } = await b.spriteWorld();
    cpu.render(cam, []);
    const cpuEmpty = b.rgb(cpu, 'cpu');
    cpu.render(cam, bodies);
    const cpuPic = b.rgb(cpu, 'cpu');
    gpu.render(cam, bodies);
    const gpuPic = b.rgb(gpu, 'gpu');
    const sprites = gpu.stats.sprites;
    let bodyPixels = 0;
    let bodySame = 0;
    for (let i = 0; i < cpuPic.length; i++) {
      if (cpuPic[i] === cpuEmpty[i]) continue;
      bodyPixels++;
      if (cpuPic[i] === gpuPic[i]) bodySame++;
    }
    return { cpuPic, gpuPic, sprites, bodyPixels, bodySame };
  }, [ROOM, [walker(217.2, 212.4), walker(160.6, 300.1, { facing: 1024, body: { mage: 1, team: 2 } })]]);
  assert.equal(r.sprites, 2);
  assert.ok(r.bodyPixels > 300, `the bodies cover ${r.bodyPixels} pixels`);
  const share = agreement(r.cpuPic, r.gpuPic);
  assert.ok(share >= 0.97, `${(share * 100).toFixed(2)} % of the pixels agree`);
  assert.ok(r.bodySame / r.bodyPixels >= 0.8, `${r.bodySame} of ${r.bodyPixels} body pixels are equal`);
});

test('billboards left out: too near, beyond the Low preset\'s limit, a decal under the eye', async (t) => {
  const page = await openPage(t);
  await withSprites(page);
  const counts = await page.evaluate(async ([cam, near, far, ring]) => {
    const b = window.bench;
    const { GRAPHICS_PRESETS } = await import('/__repo/web/engine/src/render/graphicsPresets.js');
    const { gpu } = await b.spriteWorld();
    const count = (list, preset = GRAPHICS_PRESETS.classic, at = cam) => {
      gpu.graphics = preset;
      gpu.render(at, list);
      return gpu.stats.sprites;
    };
    const low = GRAPHICS_PRESETS.low;
    const farCam = { ...cam, y: 300.2 };
    return {
      near: count([near]),
      nearAt30: count([{ ...near, y: near.y + 10 }]),
      farClassic: count([far], GRAPHICS_PRESETS.classic, farCam),
      farLow: count([far], low, farCam),
      decalAbove: count([ring]),
      decalAtEye: count([{ ...ring, z: cam.z - 0.5 }]),
    };
  }, [COURTYARD, walker(950.3, 490.2), walker(950.3, 2900.2), { x: 950.3, y: 560.2, z: 0, decal: { art: 'waystone-ring', part: 'ring', size: 64 } }]);
  assert.deepEqual(counts, { near: 0, nearAt30: 1, farClassic: 1, farLow: 0, decalAbove: 1, decalAtEye: 0 });
});

// One decal under uniform light at two levels, in the three drawers: its
// brightest channel (the art's 200 times the shade) must follow one rule.
test('a decal takes the same shade from its light in the column view and the GPU view with and without smooth light', async (t) => {
  const page = await openPage(t);
  await withSprites(page);
  const tops = await page.evaluate(async ([cam, ring, levels]) => {
    const b = window.bench;
    const { arena, cpu, gpu } = await b.spriteWorld();
    // The light samples are 16 units apart: the decal and all it reads.
    const light = (level) => arena.lighting.patch(50, 28, 68, 42, new Array(19 * 15).fill(level));
    const brightest = (view, tag) => {
      view.render(cam, []);
      const empty = b.rgb(view, tag);
      view.render(cam, [ring]);
      const pic = b.rgb(view, tag);
      let top = 0;
      for (let i = 0; i < pic.length; i++) {
        if (pic[i] !== empty[i]) top = Math.max(top, pic[i] & 255, (pic[i] >> 8) & 255, (pic[i] >> 16) & 255);
      }
      return top;
    };
    const out = {};
    for (const level of levels) {
      light(level);
      gpu.graphics = { ...gpu.graphics, smoothLight: false };
      const flat = brightest(gpu, 'gpu');
      gpu.graphics = { ...gpu.graphics, smoothLight: true };
      out[level] = { column: brightest(cpu, 'cpu'), gpu: flat, smooth: brightest(gpu, 'gpu') };
    }
    return out;
  }, [COURTYARD, { x: 950.3, y: 560.2, z: 0, decal: { art: 'waystone-ring', part: 'ring', size: 64 } }, [32, 12]]);
  // Full light: full colour; 20 levels darker: half of it.
  for (const [level, shade] of [[32, 1], [12, 0.5]]) {
    for (const [drawer, top] of Object.entries(tops[level])) {
      assert.ok(Math.abs(top - 200 * shade) <= 4, `${drawer} at level ${level}: brightest channel ${top}, not ${200 * shade} (${JSON.stringify(tops)})`);
    }
  }
});

test('a decal lies on the floor in front of the eye; a spell wall repeated 3 times is three tiles', async (t) => {
  const page = await openPage(t);
  await withSprites(page);
  const r = await page.evaluate(async ([cam, ring]) => {
    const b = window.bench;
    const { gpu } = await b.spriteWorld();
    gpu.render(cam, []);
    const empty = b.rgb(gpu, 'gpu');
    gpu.render(cam, [ring]);
    const decal = b.rgb(gpu, 'gpu');
    let changed = 0;
    let upper = 0;
    for (let i = 0; i < empty.length; i++) {
      if (empty[i] === decal[i]) continue;
      changed++;
      if (Math.floor(i / b.W) < b.H / 2) upper++;
    }
    // Art with its own colours under a table: blended, at full gain.
    const wall = (repeatU) => ({ x1: 850, y1: 620, x2: 1050, y2: 620, z: 0, top: 80, bornAt: 0, spellId: 12, t0: 0, t1: 1, art: { id: 3 }, table: 1, repeatU });
    const runs = (repeatU) => {
      gpu.spellWalls = [wall(repeatU)];
      gpu.render(cam, []);
      const pic = b.rgb(gpu, 'gpu');
      const tiles = gpu.stats.fxSprites;
      gpu.spellWalls = [];
      const row = Math.round(b.H / 2) - 5;
      let seen = '';
      const near = (p, r, g, bl) => Math.abs((p & 255) - r) <= 2 && Math.abs(((p >> 8) & 255) - g) <= 2 && Math.abs(((p >> 16) & 255) - bl) <= 2;
      for (let x = 0; x < b.W; x++) {
        const p = pic[row * b.W + x];
        seen += near(p, 250, 0, 0) ? 'r' : near(p, 0, 0, 250) ? 'b' : '-';
      }
      // Linear filtering mixes the pixels of one texel where red meets blue.
      const runs = seen.replace(/(?<=[rb])-{1,40}(?=[rb])/g, '').replace(/(.)\1+/g, '$1');
      return { tiles, runs };
    };
    return { changed, upper, once: runs(undefined), thrice: runs(3) };
  }, [COURTYARD, { x: 950.3, y: 560.2, z: 0, decal: { art: 'waystone-ring', part: 'ring', size: 64 } }]);
  assert.ok(r.changed > 100, `the decal covers ${r.changed} pixels`);
  assert.equal(r.upper, 0, 'all of it below the horizon');
  assert.deepEqual(r.once, { tiles: 1, runs: '-br-' });
  assert.deepEqual(r.thrice, { tiles: 3, runs: '-brbrbr-' });
});

// ------------------------------------------------------------ post chain

test('post-chain labels: multisampling, too few samples, no smoothing, off by the server', async (t) => {
  const page = await openPage(t);
  const labels = await page.evaluate(async () => {
    const b = window.bench;
    const { GRAPHICS_PRESETS } = await import('/__repo/web/engine/src/render/graphicsPresets.js');
    const labelOf = async (post, maxSamples) => {
      const { gpu } = await b.world();
      if (maxSamples !== undefined) {
        const gl = gpu.canvas.getContext('webgl2');
        const real = gl.getParameter.bind(gl);
        gl.getParameter = (p) => (p === gl.MAX_SAMPLES ? maxSamples : real(p));
      }
      gpu.graphics = GRAPHICS_PRESETS.enhanced;
      gpu.post = post;
      const drew = gpu.render({ x: 330.3, y: 250.6, z: 54, yaw: Math.PI + 0.35, pitch: 0 }, []);
      return drew ? gpu.stats.post : 'not drawn';
    };
    return [
      await labelOf({ on: true, aa: 'msaa', bloom: 0.9, soft: 24 }, 4),
      await labelOf({ on: true, aa: 'msaa', bloom: 0.9, soft: 24 }, 1),
      await labelOf({ on: true, aa: 'none', bloom: 0, soft: 0 }),
      await labelOf({ on: true, aa: 'fxaa', bloom: 2, soft: 0 }),
      await labelOf({ on: false, aa: 'fxaa', bloom: 2, soft: 0 }),
    ];
  });
  assert.deepEqual(labels, ['msaa4+bloom+soft+additive', 'fxaa+bloom+soft+additive', 'no-aa+additive', 'fxaa+bloom+additive', 'off (server)']);
});

test('an incomplete buffer fails the chain for good: later frames draw straight to the screen', async (t) => {
  const page = await openPage(t);
  const r = await page.evaluate(async () => {
    const b = window.bench;
    const { GRAPHICS_PRESETS } = await import('/__repo/web/engine/src/render/graphicsPresets.js');
    const cam = { x: 330.3, y: 250.6, z: 54, yaw: Math.PI + 0.35, pitch: 0 };
    const { gpu } = await b.world();
    const gl = gpu.canvas.getContext('webgl2');
    const real = gl.checkFramebufferStatus.bind(gl);
    gl.checkFramebufferStatus = () => 0x8cd6;
    gpu.graphics = GRAPHICS_PRESETS.enhanced;
    gpu.post = { on: true, aa: 'fxaa', bloom: 0.9, soft: 24 };
    const first = [gpu.render(cam, []), gpu.stats.post];
    gl.checkFramebufferStatus = real;
    const second = [gpu.render(cam, []), gpu.stats.post];
    const picture = b.gpuPicture(gpu, cam);
    return { first, second, colours: new Set(picture).size };
  });
  assert.deepEqual(r.first, [true, 'direct: the frame incomplete (0x8cd6)']);
  assert.deepEqual(r.second, [true, 'direct: the frame incomplete (0x8cd6)']);
  assert.ok(r.colours > 20, 'the direct frame is a picture');
});

test('bloom passes run only in a frame where something glowed', async (t) => {
  const page = await openPage(t);
  await withSprites(page);
  const sizes = await page.evaluate(async () => {
    const b = window.bench;
    const { GRAPHICS_PRESETS } = await import('/__repo/web/engine/src/render/graphicsPresets.js');
    const { fxFrame, packedRgba } = await import('/__repo/tests/web/engine/src/fixtures/fxFrames.js');
    const cam = { x: 950.3, y: 470.2, z: 54, yaw: Math.PI / 2, pitch: 0 };
    const { gpu, sprites } = await b.spriteWorld();
    const burst = fxFrame(16, () => packedRgba(255, 220, 120));
    sprites.ultLook = () => ({ frame: burst, mirrored: false, colorTable: 0, worldW: 40, worldH: 40, ownColour: true });
    const gl = gpu.canvas.getContext('webgl2');
    const real = gl.viewport.bind(gl);
    let seen = [];
    gl.viewport = (x, y, w, h) => {
      seen.push(`${w}x${h}`);
      real(x, y, w, h);
    };
    gpu.graphics = GRAPHICS_PRESETS.enhanced;
    gpu.post = { on: true, aa: 'fxaa', bloom: 0.9, soft: 24 };
    gpu.render(cam, []);
    const quiet = seen;
    seen = [];
    gpu.render(cam, [{ x: 950.3, y: 590.2, z: 20, height: 40, imagenum: 0, noTarget: true, ult: { key: 'burst', part: 'burst', frame: 0 } }]);
    return { quiet, glowing: seen, fx: gpu.stats.fxSprites };
  });
  assert.equal(sizes.fx, 1);
  assert.deepEqual(sizes.quiet, ['320x200', '320x200'], 'the frame and the composite only');
  assert.deepEqual(sizes.glowing, ['320x200', '160x100', '80x50', '40x25', '80x50', '160x100', '320x200']);
});

// The composite over a small hand-painted frame: FXAA softens a staircase
// edge and leaves flat areas alone; the bloom spreads a glowing square's
// light around it, and a later frame's glow starts from nothing even when
// the caller's scissor is narrow.
test('the composite: FXAA softens an edge, the bloom spreads light', async (t) => {
  const page = await openPage(t);
  const r = await page.evaluate(async () => {
    const { ShaderPrograms } = await import('/__repo/web/engine/src/render/gl/shaders.js');
    const { PostFxChain } = await import('/__repo/web/engine/src/render/gl/postFx.js');
    const W = 32;
    const H = 32;
    const canvas = document.createElement('canvas');
    canvas.width = W;
    canvas.height = H;
    const gl = canvas.getContext('webgl2', { antialias: false, preserveDrawingBuffer: true });
    const chain = new PostFxChain(gl, new ShaderPrograms(gl));
    const box = (buffer, x, y, w, h, v) => {
      gl.scissor(x, y, w, h);
      gl.clearBufferfv(gl.COLOR, buffer, [v, v, v, 1]);
    };
    const frame = (cfg, paint) => {
      if (!chain.begin(W, H, cfg)) throw new Error(chain.failed);
      gl.enable(gl.SCISSOR_TEST);
      box(0, 0, 0, W, H, 0);
      paint();
      gl.disable(gl.SCISSOR_TEST);
      const strength = chain.finish(null);
      const px = new Uint8Array(W * H * 4);
      gl.readPixels(0, 0, W, H, gl.RGBA, gl.UNSIGNED_BYTE, px);
      return { strength, red: Array.from({ length: W * H }, (_, i) => px[i * 4]) };
    };
    // White right of a staircase that moves one pixel every three rows.
    const edgeX = (y) => 8 + Math.floor(y / 3);
    const stairs = () => {
      for (let y = 0; y < H; y++) box(0, edgeX(y), y, W - edgeX(y), 1, 1);
    };
    const plain = frame({ on: true, aa: 'none', bloom: 0, soft: 0 }, stairs).red;
    const fxaa = frame({ on: true, aa: 'fxaa', bloom: 0, soft: 0 }, stairs).red;
    const glowCfg = { on: true, aa: 'none', bloom: 1, soft: 0 };
    const glowing = frame(glowCfg, () => {
      chain.drawGlow(true);
      chain.glowDrawn = true;
      box(1, 14, 14, 4, 4, 1);
      chain.drawGlow(false);
    });
    const after = frame(glowCfg, () => {
      gl.scissor(0, 0, 1, 1);
      chain.drawGlow(true);
      chain.glowDrawn = true;
      chain.drawGlow(false);
    });
    return { W, edges: Array.from({ length: H }, (_, y) => edgeX(y)), plain, fxaa, glowing, after };
  });
  const { W, edges, plain, fxaa, glowing, after } = r;
  const at = (picture, x, y) => picture[y * W + x];
  assert.ok(plain.every((v) => v === 0 || v === 255), 'without smoothing the edge is hard');
  let softened = 0;
  edges.forEach((edge, y) => {
    for (let x = 0; x < W; x++) {
      const v = at(fxaa, x, y);
      if (Math.abs(x - edge) >= 3) assert.equal(v, at(plain, x, y), `flat pixel ${x},${y} left alone`);
      else if (v > 0 && v < 255) softened++;
    }
  });
  assert.ok(softened >= edges.length / 2, `FXAA blends the staircase (${softened} pixels between black and white)`);
  // The frame is black: all the light is the bloom's.
  assert.equal(glowing.strength, 1);
  const row = Array.from({ length: 14 }, (_, i) => at(glowing.red, 15 - i, 15));
  assert.ok(row[0] > 0 && row[5] > 0, `light inside the square and 4 pixels beyond it: ${row}`);
  for (let i = 1; i < row.length; i++) assert.ok(row[i] <= row[i - 1], `the light falls off away from the square: ${row}`);
  assert.ok(at(glowing.red, 0, 0) < row[0], 'the far corner is darker');
  assert.equal(after.strength, 1);
  assert.ok(after.red.every((v) => v === 0), 'an earlier frame\'s glow does not linger');
});

// The glow and soft-particle step alone, on one pixel: its colour, alpha,
// glow share and art, and for the soft step the scene's depth beside the
// pixel's own.
test('fxOut: the additive knee and soft particles', async (t) => {
  const page = await openPage(t);
  const out = await page.evaluate(async () => {
    const { fxOutSnippet } = await import('/__repo/web/engine/src/render/gl/shaders.js');
    const canvas = document.createElement('canvas');
    canvas.width = 1;
    canvas.height = 1;
    const gl = canvas.getContext('webgl2', { antialias: false, premultipliedAlpha: false, preserveDrawingBuffer: true });
    const vs = `#version 300 es
uniform float uZ;
void main() { vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0); gl_Position = vec4(p, uZ, 1.0); }`;
    const fs = `#version 300 es
precision highp float;
layout(location = 0) out vec4 oColor;
${fxOutSnippet}
uniform vec3 uColour;
uniform float uAlpha;
uniform float uE;
void main() { fxOut(uColour, uAlpha, uE, uColour); }`;
    const compile = (type, text) => {
      const s = gl.createShader(type);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(s));
      return s;
    };
    const p = gl.createProgram();
    gl.attachShader(p, compile(gl.VERTEX_SHADER, vs));
    gl.attachShader(p, compile(gl.FRAGMENT_SHADER, fs));
    gl.linkProgram(p);
    gl.useProgram(p);
    const depth = gl.createTexture();
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, depth);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    const u = (name) => gl.getUniformLocation(p, name);
    gl.uniform1i(u('uDepthCopy'), 0);
    gl.uniform1i(u('uPost'), 1);
    const run = ({ colour, alpha = 1, e = 1, glow = 1, soft = 0, z = 0, scene = 1 }) => {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.DEPTH_COMPONENT32F, 1, 1, 0, gl.DEPTH_COMPONENT, gl.FLOAT, new Float32Array([scene]));
      gl.uniform3fv(u('uColour'), colour);
      gl.uniform1f(u('uAlpha'), alpha);
      gl.uniform1f(u('uE'), e);
      gl.uniform1f(u('uFxGlow'), glow);
      gl.uniform1f(u('uSoft'), soft);
      gl.uniform1f(u('uZ'), z);
      gl.clearColor(0, 0, 0, 0);
      gl.clear(gl.COLOR_BUFFER_BIT);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
      const px = new Uint8Array(4);
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
      return px[3];
    };
    const own = (z) => (z + 1) / 2;
    return {
      white: run({ colour: [1, 1, 1] }),
      red: run({ colour: [1, 0, 0] }),
      whiteHalf: run({ colour: [1, 1, 1], glow: 0.5 }),
      redHalf: run({ colour: [1, 0, 0], glow: 0.5 }),
      softAtWall: run({ colour: [0.3, 0.3, 0.3], e: 0, glow: 0, soft: 24, z: 0.5, scene: own(0.5) }),
      softInOpen: run({ colour: [0.3, 0.3, 0.3], e: 0, glow: 0, soft: 24, z: 0.5, scene: 1 }),
    };
  });
  // alpha' = 1 − add: white adds 0.55 of its share and lays the rest over.
  assert.deepEqual(out, { white: 115, red: 0, whiteHalf: 185, redHalf: 128, softAtWall: 0, softInOpen: 255 });
});

// ------------------------------------------------------------ the choice

test('the WebGL2 here is software: the strict probe refuses it and detection says so', async (t) => {
  const page = await openPage(t);
  const r = await page.evaluate(async () => {
    const { detectWebGl2, probeWebGl2 } = await import('/__repo/web/src/app/display/rendererChoice.js');
    return { strict: probeWebGl2(false), forced: probeWebGl2(true), cap: detectWebGl2() };
  });
  assert.equal(r.strict.ok, false);
  assert.ok(r.forced.ok && r.forced.renderer, `forced: ${JSON.stringify(r.forced)}`);
  assert.equal(r.strict.reason, `software renderer (${r.forced.renderer})`);
  assert.deepEqual(r.cap, {
    hardware: false, any: true, renderer: r.forced.renderer, maxTexture: r.forced.maxTexture, caveat: false, reason: `software WebGL (${r.forced.renderer})`,
  });
});
