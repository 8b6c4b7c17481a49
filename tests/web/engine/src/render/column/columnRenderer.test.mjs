import { before, describe, test } from "node:test";
import assert from "node:assert/strict";

import {
  ColumnRenderer,
  clampPitch,
  fovForAspect,
  lookLimit,
  pickTarget,
} from "../../../../../../web/engine/src/render/column/columnRenderer.js";
import { STEEP_LOOK_MAX } from "../../../../../../web/engine/src/render/steepView.js";
import { TextureBank } from "../../../../../../web/engine/src/art/textureBank.js";
import { moodColorTable, moodSkyPixel } from "../../../../../../web/engine/src/world/mood.js";
import { RENDER_LAYOUT, RENDER_LIGHT, TEX, renderArena, renderSky, renderStore } from "../../fixtures/renderArena.js";
import { stubCanvas } from "../../fixtures/canvas.js";
import { framePixels, worldRenderer } from "../../fixtures/pageViews.js";
import { decodeTexel, texelPixel } from "../../fixtures/col.js";
import { expectedFrame, strayPixels } from "./rayOracle.mjs";

const W = 96;
const H = 72;
const EYE = 54;
const FIELDS = 19;

let arena;
before(async () => {
  arena = await renderArena();
});

function renderer(world = arena, { width = W, height = H, transposed = false, perspective = false } = {}) {
  return worldRenderer(world, stubCanvas(transposed ? height : width, transposed ? width : height), { transposed, perspective });
}

const pixels = framePixels;

// Renders the view and compares it with the oracle's; gives the oracle's picture.
function matchesOracle(cam, { perspective = false, world = arena, transposed = false } = {}) {
  const r = renderer(world, { perspective, transposed });
  r.render(cam);
  const got = pixels(r);
  const want = expectedFrame(world, cam, { width: W, height: H, fov: r.fov, perspective });
  const stray = strayPixels(got, want, W, H);
  const describe = (p) => ((p & 255) === 255 ? `sky ${(p >>> 16) & 255},${(p >>> 8) & 255}` : JSON.stringify(decodeTexel(p)));
  assert.deepEqual(
    stray.slice(0, 5).map(({ x, y, got: g, want: w }) => `(${x},${y}) ${describe(g)} for ${describe(w)}`),
    [],
    `${stray.length} pixels differ from the oracle`,
  );
  return { ...want, renderer: r, got };
}

const shown = (view) => new Set(view.textures);

// Camera positions are off the whole unit where nothing needs them there, so
// that no row lands exactly on the edge between two texels.
const CASES = [
  {
    name: "room: walls, pillars, floor, ceiling and a lit thin wall",
    cam: { x: 330.3, y: 250.6, z: EYE, yaw: Math.PI + 0.35, pitch: 0.05 },
    shows: [TEX.wall, TEX.pillar, TEX.floor, TEX.ceiling, TEX.thin],
  },
  {
    name: "a pillar's two faces, u mirrored on the x and y sides",
    cam: { x: 160.7, y: 140.3, z: EYE, yaw: 0.6, pitch: -0.1 },
    shows: [TEX.pillar, TEX.wall],
  },
  {
    name: "the other two faces, looking back",
    cam: { x: 360.2, y: 330.9, z: EYE, yaw: -2.4, pitch: 0.12 },
    shows: [TEX.pillar],
  },
  {
    name: "a ramp continuous across two cells",
    cam: { x: 290.4, y: 150.2, z: EYE, yaw: -0.35, pitch: -0.3 },
    shows: [TEX.ramp, TEX.wall],
  },
  {
    name: "the step",
    cam: { x: 260.3, y: 240.1, z: EYE, yaw: 2.2, pitch: -0.4 },
    shows: [TEX.floor],
  },
  {
    name: "an upper level from below; the wall open to the sky ends 384 above the floor",
    cam: { x: 200.3, y: 700.7, z: EYE, yaw: 0.1, pitch: 0.5 },
    shows: [TEX.upperWall, TEX.upperCeiling, TEX.ceiling, TEX.yard, 0],
  },
  {
    name: "the courtyard's walls end 384 up, the sky above",
    cam: { x: 600.4, y: 830.3, z: EYE, yaw: -1.75, pitch: 0.5 },
    shows: [TEX.wall, 0],
  },
  {
    name: "an upper level from above",
    cam: { x: 470.3, y: 650.2, z: 160 + EYE, yaw: 2.6, pitch: -0.45 },
    shows: [TEX.roof, TEX.yard, 0],
  },
  {
    name: "rays leaving the grid keep the last floor to the horizon",
    cam: { x: 900.2, y: 830.7, z: EYE, yaw: 0.4, pitch: -0.05 },
    shows: [TEX.yard, 0],
  },
  {
    name: "a yaw exactly along the x axis",
    cam: { x: 100.3, y: 200.2, z: EYE, yaw: 0, pitch: 0.1 },
    shows: [TEX.wall, TEX.pillar, TEX.floor],
  },
  {
    name: "a yaw exactly along the y axis",
    cam: { x: 340.6, y: 80.1, z: EYE, yaw: Math.PI / 2, pitch: -0.2 },
    shows: [TEX.wall, TEX.pillar, TEX.floor],
  },
  {
    name: "the eye on a 4-unit boundary at the step's edge",
    cam: { x: 192, y: 340, z: 32 + EYE, yaw: Math.PI - 0.3, pitch: -0.35 },
    shows: [TEX.floor, TEX.wall],
  },
  {
    name: "two see-through panes in a column: only the nearer is drawn",
    cam: { x: 650.3, y: 545.2, z: EYE, yaw: 0.2, pitch: 0.05 },
    shows: [TEX.wall, TEX.yard],
    panes: true,
  },
  {
    name: "a thin wall of texture 255 is not drawn",
    cam: { x: 190.3, y: 700.2, z: EYE, yaw: Math.PI / 2 + 0.1, pitch: -0.1 },
    shows: [TEX.yard, 0],
  },
];

describe("against the ray oracle", () => {
  for (const perspective of [false, true]) {
    for (const { name, cam, shows, panes } of CASES) {
      test(`${name} (${perspective ? "retail" : "shift"} projection)`, () => {
        const view = matchesOracle(cam, { perspective });
        const seen = shown(view);
        for (const texture of shows) assert.ok(seen.has(texture), `the view shows ${texture ? `texture ${texture}` : "the sky"}`);
        if (panes) assert.ok(view.panes.includes(1), "a pane is seen");
      });
    }
  }

  test("from inside a wide void region: ground at 0, open sky, and the room beyond it", async () => {
    // Void cells (all fields 0) have a roof at 0 and nothing above; a ray
    // crosses such a region in jumps over squares of alike cells.
    const solid = { wallTex: TEX.wall, floorTex: TEX.floor, ceilTex: TEX.ceiling, floorH: 0, ceilH: 0, roofH: 32767 };
    const cells = {};
    for (let y = 0; y < 8; y++) for (let x = 24; x < 40; x++) cells[`${x},${y}`] = solid;
    for (let y = 1; y < 7; y++) for (let x = 24; x < 39; x++) cells[`${x},${y}`] = { ...solid, ceilH: 128 };
    const world = await renderArena({ width: 40, height: 8, cells, thins: [] });
    for (const perspective of [false, true]) {
      const view = matchesOracle({ x: 1000.3, y: 260.7, z: EYE, yaw: 0.05, pitch: 0.1 }, { perspective, world });
      for (const texture of [TEX.wall, TEX.floor, TEX.ceiling, 0]) assert.ok(shown(view).has(texture), String(texture));
    }
  });

  test("a sliding door half open shows its leaf slid and the courtyard beyond", async () => {
    const world = await renderArena();
    const door = world.doors.door(RENDER_LAYOUT.thins.door);
    door.openness = 0.5;
    door.state = "open";
    for (const perspective of [false, true]) {
      const view = matchesOracle({ x: 240.3, y: 300.6, z: EYE, yaw: 1.75, pitch: -0.1 }, { perspective, world });
      assert.ok(shown(view).has(TEX.door) && shown(view).has(TEX.yard));
    }
  });

  test("a lift's new height is drawn in the next frame, culling bounds included", async () => {
    // The rays cross the path before the lift, where the rows that nothing
    // ahead can reach are cut: its walls now reach 884, far above the 384
    // the courtyard's blocks held before.
    const world = await renderArena();
    const cam = { x: 100.3, y: 800.4, z: EYE, yaw: -0.09, pitch: 0.5 };
    const [lx, ly] = RENDER_LAYOUT.lift;
    const before = matchesOracle(cam, { world });
    const r = before.renderer;
    world.grid.cells[(ly * world.grid.width + lx) * FIELDS + 3] = 500;
    r.render(cam);
    const got = pixels(r);
    const want = expectedFrame(world, cam, { width: W, height: H, fov: r.fov });
    assert.deepEqual(strayPixels(got, want, W, H), []);
    const risen = want.textures.filter((t) => t === TEX.wall).length;
    assert.ok(risen > before.textures.filter((t) => t === TEX.wall).length, "the risen floor shows walls");
  });
});

describe("layouts and strips", () => {
  const cam = { x: 330.3, y: 250.6, z: EYE, yaw: Math.PI + 0.35, pitch: 0.2 };

  test("the transposed layout draws the same picture into the canvas turned", () => {
    const normal = renderer();
    normal.render(cam);
    const turned = renderer(arena, { transposed: true });
    turned.render(cam);
    assert.deepEqual(pixels(turned), pixels(normal));
    assert.deepEqual(turned.outSize, { width: W, height: H });
    assert.deepEqual([turned.canvas.width, turned.canvas.height], [H, W]);
    assert.equal(turned.stats.cellSteps, normal.stats.cellSteps);
  });

  test("an explicit buffer size resizes the canvas when presenting", () => {
    const r = renderer(arena, { transposed: true });
    r.bufferSize = { width: 80, height: 50 };
    r.render(cam);
    assert.deepEqual(r.outSize, { width: 80, height: 50 });
    assert.deepEqual([r.canvas.width, r.canvas.height], [50, 80]);
    assert.equal(r.ctx.imageSmoothingEnabled, false);
  });

  test("strips drawn by worker renderers and accepted by the page give the whole frame", () => {
    const whole = renderer();
    whole.render(cam);
    const page = renderer(arena, { transposed: true });
    const workers = [renderer(arena, { transposed: true }), renderer(arena, { transposed: true })];
    assert.equal(page.prepare(cam, 0, false), true);
    const halves = [[0, W / 2], [W / 2, W]];
    let steps = 0;
    halves.forEach(([x0, x1], i) => {
      const worker = workers[i];
      worker.prepare(cam, 0);
      worker.columns(x0, x1);
      const colours = new Uint32Array((x1 - x0) * H);
      const distances = new Float32Array((x1 - x0) * H);
      const depths = new Float64Array(x1 - x0);
      const trans = new Float64Array(8 * (x1 - x0));
      worker.stripOut(x0, x1, colours, distances, depths, trans);
      steps += worker.stats.cellSteps;
      page.acceptStrip(x0, x1, colours, distances, depths, worker.stats.cellSteps, worker.stats.walls, i === 0 ? trans : undefined);
    });
    page.finish([]);
    assert.deepEqual(pixels(page), pixels(whole));
    assert.equal(page.stats.cellSteps, steps);
    assert.equal(page.stats.cellSteps, whole.stats.cellSteps);
    assert.equal(page.stats.centreDistance, whole.stats.centreDistance);
    assert.equal(page.stats.minDistance, whole.stats.minDistance);
  });

  test("outputs are never below 64 x 48", () => {
    const cases = [
      [{ canvas: [10, 10], scale: 1 }, { width: 64, height: 48 }],
      [{ canvas: [200, 120], scale: 0.5 }, { width: 100, height: 60 }],
      [{ canvas: [200, 120], scale: 0.3 }, { width: 64, height: 48 }],
      [{ canvas: [200, 120], scale: 1, buffer: { width: 50, height: 20 } }, { width: 64, height: 48 }],
    ];
    for (const [{ canvas, scale, buffer }, want] of cases) {
      const r = new ColumnRenderer(stubCanvas(...canvas));
      r.resolutionScale = scale;
      r.bufferSize = buffer ?? null;
      r.resize();
      assert.deepEqual(r.outSize, want, JSON.stringify({ canvas, scale, buffer }));
    }
  });
});

describe("light, shade and sky", () => {
  const cam = { x: 600.4, y: 830.3, z: EYE, yaw: -1.75, pitch: 0.45 };

  test("without map lighting the level falls with distance", () => {
    const r = renderer();
    r.setLighting(null);
    const cases = [[0, 0, 32], [100, 0, 28], [800, 0, 8], [1599, 0, 0], [1600, 0, 0], [5000, 0, 0], [800, 30, 32], [0, -40, 0]];
    for (const [distance, bonus, level] of cases) assert.equal(r.levelFor(distance, undefined, undefined, bonus), level, `${distance} ${bonus}`);
    r.setLighting(arena.lighting);
    assert.equal(r.levelFor(5000, 300, 300), RENDER_LIGHT, "map lighting decides when it is there");
  });

  test("the plain sky colour without a sky picture, and the mood's tints of both", () => {
    const r = renderer();
    r.sky = null;
    r.render(cam);
    const plain = pixels(r);
    const want = expectedFrame(arena, cam, { width: W, height: H, fov: r.fov });
    const skyAt = want.textures.indexOf(0);
    assert.ok(skyAt >= 0);
    assert.equal(plain[skyAt], 0xff2a1c14);
    const night = 1 | (16 << 2) | (2 << 8);
    r.setMood(night);
    r.render(cam);
    assert.equal(pixels(r)[skyAt], moodSkyPixel(0xff2a1c14, night & 255));
    r.sky = renderSky();
    r.render(cam);
    assert.equal(pixels(r)[skyAt], moodSkyPixel(want.pixels[skyAt], night & 255));
  });

  test("a mood draws every texel through its shade table; at most 8 moods are kept per colour table", () => {
    const r = renderer();
    r.render(cam);
    const plain = pixels(r);
    const table = arena.textures.colById(0);
    const plainShade = new Uint32Array(33 * 256);
    for (let level = 0; level < 33; level++) for (let i = 0; i < 256; i++) plainShade[level * 256 + i] = texelPixel(level, i);
    const codes = [];
    for (let step = 1; step <= 10; step++) codes.push(1 | (step << 2) | (2 << 8));
    for (const code of codes) {
      r.setMood(code);
      r.render(cam);
    }
    assert.deepEqual(r.moodKeys(table), codes.slice(-8));
    const code = codes.at(-1);
    const shade = moodColorTable(plainShade, code, 33);
    const moody = pixels(r);
    // See-through panes blend through their own table, which no mood tints.
    const { panes } = expectedFrame(arena, cam, { width: W, height: H, fov: r.fov });
    let texels = 0;
    for (let i = 0; i < plain.length; i++) {
      if ((plain[i] & 255) === 255 || panes[i]) continue;
      const { level, index } = decodeTexel(plain[i]);
      assert.equal(moody[i], shade[level * 256 + index]);
      texels++;
    }
    assert.ok(texels > W * H / 4);
    assert.equal(r.mood, code);
  });

  test("without any colour table textured pieces are skipped and the sky shows", async () => {
    const world = await renderArena();
    const pictures = renderStore();
    world.textures = await TextureBank.build(world.misc, world.colors, { texture: (name) => pictures.texture(name), col: () => undefined });
    assert.equal(world.textures.count, Object.keys(TEX).length);
    const r = renderer(world);
    r.render(cam);
    assert.ok(pixels(r).every((p) => (p & 255) === 255), "all sky");
  });
});

describe("texture levels and the torch", () => {
  // A wall texture with mip levels, each level one index: 100 for the full
  // size, then 200, 201, 202.
  function withMips(bank) {
    const level = (size, index) => ({ width: size, height: size, columns: new Uint8Array(size * size).fill(index), heightShift: Math.log2(size) });
    const hd = { ...bank.get(TEX.wall), ...level(16, 100), lod: [level(8, 200), level(4, 201), level(2, 202)] };
    return { get: (id, now) => (id === TEX.wall || id === 0 ? hd : bank.get(id, now)), colFor: (frame) => bank.colFor(frame) };
  }

  test("a texture with mip levels draws smaller levels farther away", () => {
    const r = renderer();
    r.setWorld(arena.grid, withMips(arena.textures));
    r.setDoors(arena.doors);
    r.setLighting(arena.lighting);
    const cam = { x: 100.3, y: 100.6, z: EYE, yaw: 0.12, pitch: 0.05 };
    r.prepare(cam);
    r.columns(0, W);
    const colours = new Uint32Array(W * H);
    const distances = new Float32Array(W * H);
    r.stripOut(0, W, colours, distances, new Float64Array(W));
    const { textures } = expectedFrame(arena, cam, { width: W, height: H, fov: r.fov });
    const nearest = new Map();
    for (let x = 0; x < W; x++) {
      for (let y = 0; y < H; y++) {
        if (textures[y * W + x] !== TEX.wall) continue;
        const { index } = decodeTexel(colours[x * H + y]);
        const kind = index === 100 ? 0 : index - 199;
        nearest.set(kind, Math.min(nearest.get(kind) ?? Infinity, distances[x * H + y]));
      }
    }
    assert.deepEqual([...nearest.keys()].sort(), [0, 1, 2, 3]);
    assert.ok(nearest.get(0) < nearest.get(1) && nearest.get(1) < nearest.get(2) && nearest.get(2) < nearest.get(3));
  });

  test("the torch lights from a beam point 128 ahead; without it flats read the light table", () => {
    const calls = [];
    const levels = new Int32Array(64 * 56).fill(20);
    const lighting = {
      level(x, y, bonus, beamX, beamY) {
        calls.push([beamX, beamY]);
        return 20;
      },
      table: () => ({ levels, width: 64, height: 56 }),
    };
    const r = renderer();
    r.setLighting(lighting);
    const cam = { x: 330.3, y: 250.6, z: EYE, yaw: 0.5, pitch: -0.2 };
    r.render(cam);
    const walls = calls.length;
    assert.ok(walls > 0 && walls < W * 2, "walls ask once a piece");
    assert.ok(calls.every(([bx, by]) => bx === undefined && by === undefined));
    calls.length = 0;
    r.torch = true;
    r.render(cam);
    assert.ok(calls.length > W * 10, "with the torch every floor and ceiling pixel asks");
    const beam = [Math.floor((cam.x + 128 * Math.cos(cam.yaw)) / 16), Math.floor((cam.y + 128 * Math.sin(cam.yaw)) / 16)];
    assert.ok(calls.every(([bx, by]) => bx === beam[0] && by === beam[1]));
  });
});

describe("aim and screen points", () => {
  test("screenPoint: lateral and height over depth, nothing within a unit of the camera plane", () => {
    const r = renderer();
    const cam = { x: 300, y: 200, z: EYE, yaw: 0.3, pitch: 0 };
    r.prepare(cam);
    const along = (forward, side, up) => [
      cam.x + forward * Math.cos(cam.yaw) - side * Math.sin(cam.yaw),
      cam.y + forward * Math.sin(cam.yaw) + side * Math.cos(cam.yaw),
      cam.z + up,
    ];
    const p = r.screenPoint(...along(100, 20, 10));
    assert.ok(Math.abs(p.x - 0.2) < 1e-9 && Math.abs(p.y - 0.1) < 1e-9, JSON.stringify(p));
    assert.equal(r.screenPoint(...along(0.9, 0, 0)), undefined);
    assert.equal(r.screenPoint(...along(-50, 0, 0)), undefined);
    r.perspective = true;
    r.prepare({ ...cam, pitch: 0.3 });
    const q = r.screenPoint(...along(100, 0, 100 * Math.tan(0.3)));
    assert.ok(Math.abs(q.y) < 0.02 && Math.abs(q.x) < 1e-9, "a point on the look line is at the centre");
  });

  test("pickTarget takes the nearest body on the aim line before the wall", () => {
    const cam = { x: 0, y: 0, z: EYE, yaw: 0, pitch: 0 };
    const body = (id, x, y, extra = {}) => ({ id, x, y, z: 0, height: 56, ...extra });
    const cases = [
      ["nearest first", [body(1, 300, 0), body(2, 200, 0)], Infinity, 2],
      ["effects are never targets", [body(1, 200, 0, { noTarget: true })], Infinity, undefined],
      ["beside the line", [body(1, 200, 30)], Infinity, undefined],
      ["within 0.3 of the height sideways", [body(1, 200, 16)], Infinity, 1],
      ["behind the wall", [body(1, 200, 0)], 150, undefined],
      ["the wall just behind the body", [body(1, 200, 0)], 190, 1],
      ["behind the eye", [body(1, -100, 0)], Infinity, undefined],
      ["below the eye's height", [body(1, 200, 0, { z: -100 })], Infinity, undefined],
      ["squashed low", [body(1, 200, 0, { squash: 0.5 })], Infinity, undefined],
    ];
    for (const [name, list, limit, want] of cases) assert.equal(pickTarget(list, cam, limit)?.id, want, name);
    const up = { ...cam, pitch: Math.atan(100 / 300) };
    assert.equal(pickTarget([body(1, 300, 0, { z: 100 })], up)?.id, 1, "on a rising aim line");
    assert.equal(pickTarget([body(1, 300, 0)], up)?.id, undefined);
  });

  test("hitscan stops at the wall under the aim point", () => {
    const r = renderer();
    const cam = { x: 100.3, y: 200.2, z: EYE, yaw: 0, pitch: 0 };
    r.render(cam);
    const wall = r.stats.centreDistance;
    assert.ok(wall > 50 && wall < 400);
    const near = { id: 1, x: cam.x + wall - 30, y: cam.y, z: 0, height: 56 };
    const far = { id: 2, x: cam.x + wall + 40, y: cam.y, z: 0, height: 56 };
    assert.equal(r.hitscan([far, near], cam)?.id, 1);
    assert.equal(r.hitscan([far], cam), undefined);
  });
});

describe("set-up", () => {
  test("no 2D context is an error; no world draws nothing", () => {
    assert.throws(() => new ColumnRenderer({ getContext: () => null }), { message: "2d canvas context unavailable" });
    const r = new ColumnRenderer(stubCanvas(96, 72));
    assert.equal(r.ready, false);
    assert.equal(r.prepare({ x: 0, y: 0, z: 0, yaw: 0, pitch: 0 }), false);
    assert.doesNotThrow(() => r.render({ x: 0, y: 0, z: 0, yaw: 0, pitch: 0 }));
    assert.equal(r.stats.columns, 0);
  });

  test("look limits and the field of view", () => {
    const deg = Math.PI / 180;
    assert.equal(STEEP_LOOK_MAX, 65);
    const cases = [[undefined, 30], [0, 30], [-5, 30], [45, 45], [0.5, 1], [120, 89]];
    for (const [limit, want] of cases) assert.ok(Math.abs(lookLimit(limit) - want * deg) < 1e-12, String(limit));
    assert.ok(Math.abs(clampPitch(25 * deg, 10 * deg, 30) - 30 * deg) < 1e-12);
    assert.ok(Math.abs(clampPitch(-25 * deg, -10 * deg) + 30 * deg) < 1e-12);
    assert.ok(Math.abs(clampPitch(0.1, 0.2, 65) - 0.3) < 1e-12);
    assert.ok(Math.abs(fovForAspect(1280, 800) - 2 * Math.atan((1.6 * 156.5) / 225)) < 1e-12);
    assert.ok(Math.abs(new ColumnRenderer(stubCanvas()).fov - 2 * Math.atan(210 / 225)) < 1e-12);
  });
});
