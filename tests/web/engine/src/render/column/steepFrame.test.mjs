// The column renderer looking steeply up or down: the world goes into a
// cylindrical panorama and is re-projected into the output. Checked against
// a true-perspective ray cast of every output pixel, over an arena whose
// textures are each one flat index, so a pixel tells the texture it shows.
import { before, describe, test } from "node:test";
import assert from "node:assert/strict";

import { SteepView, steepnessOf } from "../../../../../../web/engine/src/render/steepView.js";
import { SpriteBank } from "../../../../../../web/engine/src/art/spriteBank.js";
import { BodyPack } from "../../../../../../web/engine/src/art/packs/bodyPacks.js";
import { TEX, renderArena, renderCells } from "../../fixtures/renderArena.js";
import { stubCanvas } from "../../fixtures/canvas.js";
import { framePixels, worldRenderer } from "../../fixtures/pageViews.js";
import { decodeTexel } from "../../fixtures/col.js";
import { bodyPackBytes } from "../../fixtures/artPacks.js";
import { castWorld } from "./rayOracle.mjs";

const W = 160;
const H = 100;
const EYE = 54;
const deg = (d) => (d * Math.PI) / 180;

let arena; // without thin walls: the oracle below knows only cells
let pillared; // and with a pillar standing free in the courtyard, 384 high
let flatArt;
const PILLAR = [12, 10];
before(async () => {
  arena = await renderArena({ thins: [] });
  const cells = renderCells();
  const key = PILLAR.join(",");
  cells[key] = { ...cells[key], ceilH: 0, wallTex: TEX.pillar };
  pillared = await renderArena({ thins: [], cells });
  flatArt = flatTextures(arena.textures);
});

// Every texture drawn as one index, 16 times its id (texture 0 is the first).
function flatTextures(bank) {
  const cache = new Map();
  return {
    get(id, now) {
      const frame = bank.get(id, now);
      if (!frame) return frame;
      if (!cache.has(frame)) cache.set(frame, { ...frame, columns: new Uint8Array(frame.columns.length).fill(Math.max(1, id) * 16), lod: undefined });
      return cache.get(frame);
    },
    colFor: (frame) => bank.colFor(frame),
    colById: (id) => bank.colById(id),
  };
}

function renderer({ world = arena, textures = flatArt, width = W, height = H, perspective = false, sprites } = {}) {
  return worldRenderer(world, stubCanvas(width, height), { perspective, textures, sprites });
}

const pixels = framePixels;

// The texture a pixel shows (0 for the sky, whose pixels are all red 255).
const textureOf = (p) => ((p & 255) === 255 ? 0 : decodeTexel(p).index / 16);

// Camera-relative direction of a world point: forward, lateral (right), up.
function relative(cam, x, y, z) {
  const dx = x - cam.x;
  const dy = y - cam.y;
  return [dx * Math.cos(cam.yaw) + dy * Math.sin(cam.yaw), -dx * Math.sin(cam.yaw) + dy * Math.cos(cam.yaw), z - cam.z];
}

// What a camera pitched by cam.pitch sees through each output pixel: the
// texture of the first surface on the pixel's exact ray.
function perspectiveTextures(cam, r, world = arena) {
  const { width, height } = r.outSize;
  const D = width / 2 / Math.tan(r.fov / 2);
  const p = cam.pitch;
  const out = new Int32Array(width * height);
  for (let py = 0; py < height; py++) {
    for (let px = 0; px < width; px++) {
      const x = (px - width / 2) / D;
      const y = (height / 2 - py) / D;
      const f = Math.cos(p) - y * Math.sin(p);
      const up = Math.sin(p) + y * Math.cos(p);
      const rx = f * Math.cos(cam.yaw) - x * Math.sin(cam.yaw);
      const ry = f * Math.sin(cam.yaw) + x * Math.cos(cam.yaw);
      const hit = castWorld(world.grid, cam, rx, ry, up, () => 24);
      out[py * width + px] = hit ? hit.look.texture : 0;
    }
  }
  return out;
}

// Pixels showing a texture the exact ray shows neither there nor within a
// pixel of it.
function strays(got, want, width, height) {
  const out = [];
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const t = textureOf(got[y * width + x]);
      if (t === want[y * width + x]) continue;
      let near = false;
      for (let dy = -1; dy <= 1 && !near; dy++) {
        for (let dx = -1; dx <= 1 && !near; dx++) {
          const nx = x + dx;
          const ny = y + dy;
          near = nx >= 0 && ny >= 0 && nx < width && ny < height && want[ny * width + nx] === t;
        }
      }
      if (!near) out.push(`(${x},${y}) ${t} for ${want[y * width + x]}`);
    }
  }
  return out;
}

describe("the steep view", () => {
  test("up to 30° of pitch the frame is the flat view's", () => {
    for (const perspective of [false, true]) {
      for (const pitch of [deg(30), deg(-30), deg(20)]) {
        const cam = { x: 330.3, y: 250.6, z: EYE, yaw: 2.9, pitch };
        const steep = renderer({ perspective, textures: arena.textures });
        const flat = renderer({ perspective, textures: arena.textures });
        flat.steepView = false;
        steep.render(cam);
        flat.render(cam);
        assert.equal(steep.steepness, 0);
        assert.deepEqual(steep.size, steep.outSize);
        assert.deepEqual(pixels(steep), pixels(flat), `${perspective ? "retail" : "shift"} at ${pitch}`);
      }
    }
    const beyond = renderer();
    beyond.render({ x: 330.3, y: 250.6, z: EYE, yaw: 2.9, pitch: deg(31) });
    assert.ok(beyond.steepness > 0 && beyond.steepness < 1);
    assert.notDeepEqual(beyond.size, beyond.outSize, "drawn through a panorama");
  });

  // Eyes off the whole unit, so that no ray runs exactly along a cell edge.
  const CASES = [
    ["looking down 60° in the room, at the step and a pillar", { x: 250.3, y: 200.6, z: EYE, yaw: 0.7, pitch: deg(-60) }, false, [TEX.floor, TEX.pillar]],
    ["looking up 50° in the room at the walls and the ceiling (retail)", { x: 350.3, y: 220.6, z: EYE, yaw: 2.2, pitch: deg(50) }, true, [TEX.ceiling, TEX.wall, TEX.pillar]],
    ["looking down 45° from the roof", { x: 470.3, y: 650.2, z: 160 + EYE, yaw: 2.6, pitch: deg(-45) }, false, [TEX.roof, TEX.yard]],
    ["looking up 70° past the building to the sky", { x: 620.3, y: 700.6, z: EYE, yaw: 2.9, pitch: deg(70) }, false, [TEX.upperWall, TEX.wall, 0]],
    ["looking straight up in the courtyard: every azimuth, wrapping at the seam", { x: 300.3, y: 600.6, z: EYE, yaw: 0.3, pitch: deg(88.8) }, false, [TEX.wall, TEX.upperWall, 0]],
    ["looking straight down: every azimuth", { x: 350.3, y: 220.6, z: EYE, yaw: -2.5, pitch: deg(-88.5) }, true, [TEX.floor]],
  ];

  for (const [name, cam, perspective, shows] of CASES) {
    test(`from 45° on it is the true perspective: ${name}`, () => {
      const r = renderer({ perspective });
      r.render(cam);
      assert.equal(r.steepness, 1);
      const want = perspectiveTextures(cam, r);
      const seen = new Set(want);
      for (const t of shows) assert.ok(seen.has(t), `the view shows ${t ? `texture ${t}` : "the sky"}`);
      assert.deepEqual(strays(pixels(r), want, W, H).slice(0, 5), []);
    });
  }

  test("looking straight up, the sky fades to its first row's average colour at the zenith", () => {
    // The fixture sky's first row: green 0, blue running over 0..255; an
    // indexed sky of the same colours through its palette.
    const pictured = arena.sky;
    const palette = Uint32Array.from({ length: 256 }, (_, i) => ((255 << 24) | (i << 16) | 255) >>> 0);
    const indices = Uint8Array.from({ length: pictured.width * pictured.height }, (_, k) => k % pictured.width);
    const indexed = { width: pictured.width, height: pictured.height, indices, palette, horizonRow: 64, pixelsPerRadian: 40 };
    for (const sky of [pictured, indexed]) {
      const r = renderer();
      r.sky = sky;
      r.render({ x: 600.3, y: 600.6, z: EYE, yaw: 0.3, pitch: deg(89) });
      const centre = pixels(r)[(H >> 1) * W + (W >> 1)];
      assert.equal(centre & 255, 255);
      assert.equal((centre >>> 8) & 255, 0);
      const blue = (centre >>> 16) & 255;
      assert.ok(blue > 117 && blue < 138, `blue ${blue}`);
    }
  });

  test("a pillar's vertical edges follow their projected lines within a pixel", () => {
    const cam = { x: 700.3, y: 560.6, z: EYE, yaw: 0.84, pitch: deg(55) };
    const r = renderer({ world: pillared });
    r.render(cam);
    const got = pixels(r);
    const D = W / 2 / Math.tan(r.fov / 2);
    const [px, py] = PILLAR.map((c) => c * 64);
    // The pillar's corners as lines on screen, down from its top.
    const lines = [[px, py], [px + 64, py], [px, py + 64], [px + 64, py + 64]].map(([x, y]) => {
      const a = r.screenPoint(x, y, 200);
      const b = r.screenPoint(x, y, 384);
      return [{ x: W / 2 + a.x * D, y: H / 2 - a.y * D }, { x: W / 2 + b.x * D, y: H / 2 - b.y * D }];
    });
    // Below the lowest corner top, every row crosses all four edges.
    const below = Math.max(...lines.map(([, b]) => b.y)) + 1;
    const at = (line, row) => {
      const [a, b] = line;
      return a.x + ((b.x - a.x) * (row - a.y)) / (b.y - a.y);
    };
    let rows = 0;
    for (let y = 0; y < H; y++) {
      let left = -1;
      let right = -1;
      for (let x = 0; x < W; x++) {
        if (textureOf(got[y * W + x]) !== TEX.pillar) continue;
        if (left < 0) left = x;
        right = x;
      }
      if (y <= below || left <= 0 || right >= W - 1) continue;
      const xs = lines.map((line) => at(line, y));
      // An edge lies between the last pixel on one side and the first on the other.
      assert.ok(Math.abs(left - 0.5 - Math.min(...xs)) <= 1, `row ${y}: left edge ${left - 0.5}, line ${Math.min(...xs).toFixed(2)}`);
      assert.ok(Math.abs(right + 0.5 - Math.max(...xs)) <= 1, `row ${y}: right edge ${right + 0.5}, line ${Math.max(...xs).toFixed(2)}`);
      rows++;
    }
    assert.ok(rows > 20, `the pillar spans ${rows} rows`);
    const slant = lines.map(([a, b]) => Math.abs(b.x - a.x));
    assert.ok(Math.max(...slant) > 5, "its edges lean: a column view would show them upright");
  });

  test("without smoothing the centre pixel always shows the panorama's aim pixel", () => {
    for (const [width, height] of [[160, 100], [97, 61]]) {
      for (const pitch of [31, 38.2, 47.3, 60, -55, 64.9].map(deg)) {
        const r = renderer({ width, height, textures: arena.textures });
        const cam = { x: 330.7, y: 250.1, z: EYE, yaw: 2.9, pitch };
        r.render(cam);
        const { width: pw, height: ph } = r.size;
        const pano = new Uint32Array(pw * ph);
        r.stripOut(0, pw, pano, new Float32Array(pw * ph), new Float64Array(pw));
        const sv = new SteepView();
        sv.set(pitch, steepnessOf(pitch), false, width / 2 / Math.tan(r.fov / 2), width, height, r.steepBudget);
        assert.equal(sv.W, pw);
        const centre = pixels(r)[(height >> 1) * width + (width >> 1)];
        assert.equal(centre, pano[(pw / 2) * ph + sv.c0], `${width}x${height} at ${pitch}`);
      }
    }
  });

  test("the panorama is a multiple of 16 wide and at most three output widths", () => {
    for (const [width, height] of [[160, 100], [97, 61], [64, 120]]) {
      for (const pitch of [31, 45, 60, -70, 89].map(deg)) {
        const r = renderer({ width, height });
        r.render({ x: 330.7, y: 250.1, z: EYE, yaw: 1, pitch });
        const { width: pw } = r.size;
        assert.equal(pw % 16, 0, `${width}x${height} at ${pitch}`);
        assert.ok(pw >= 16 && pw <= 3 * width, `${pw} for ${width}`);
      }
    }
  });

  test("smoothing blends four panorama pixels whose weights sum to one", () => {
    // Without a sky picture every sky pixel is the plain colour, blended or not.
    const r = renderer({ world: pillared });
    r.sky = null;
    r.steepSmooth = true;
    const cam = { x: 700.3, y: 560.6, z: EYE, yaw: 0.84, pitch: deg(75) };
    r.render(cam);
    const smooth = pixels(r);
    const want = perspectiveTextures(cam, r, pillared);
    let sky = 0;
    for (let i = 0; i < want.length; i++) {
      if (want[i] !== 0) continue;
      // Away from the edges of walls.
      const x = i % W;
      const y = Math.floor(i / W);
      let open = true;
      for (let dy = -3; dy <= 3 && open; dy++) {
        for (let dx = -3; dx <= 3 && open; dx++) open = want[Math.min(H - 1, Math.max(0, y + dy)) * W + Math.min(W - 1, Math.max(0, x + dx))] === 0;
      }
      if (!open) continue;
      assert.equal(smooth[i], 0xff2a1c14, `sky at ${x},${y}`);
      sky++;
    }
    assert.ok(sky > 1000);
    r.steepSmooth = false;
    r.render(cam);
    const nearest = pixels(r);
    const blended = smooth.filter((p, i) => p !== nearest[i] && !nearest.includes(p));
    assert.ok(blended.length > 0, "edges get colours of their own");
  });
});

describe("billboards, decals, spell walls and the aim in the steep view", () => {
  const body = () => new BodyPack(bodyPackBytes({ cell: [6, 8] }));
  function sprites(extra = {}) {
    const pack = body();
    const bank = new SpriteBank({ byNumber: () => undefined }, async () => undefined);
    bank.setBodyArt({ look: (b, image, facing, step, dying) => pack.look("walk", facing, step, dying, b.team, b.tone) });
    return Object.assign(bank, extra);
  }
  const walker = (x, y) => ({ x, y, z: 0, height: 56, imagenum: 10, facing: 0, body: { mage: 1, team: 1 }, fallbackColor: 15 });
  // In the courtyard, looking north and down.
  const cam = { x: 950.3, y: 470.2, z: EYE, yaw: Math.PI / 2, pitch: deg(-60) };

  function changedBy(r, list) {
    r.render(cam, []);
    const empty = pixels(r);
    r.render(cam, list);
    const got = pixels(r);
    const out = [];
    for (let i = 0; i < got.length; i++) if (got[i] !== empty[i]) out.push({ x: i % W, y: Math.floor(i / W) });
    return out;
  }

  test("a billboard is drawn where its place projects; within 24 units it is not drawn", () => {
    const r = renderer({ sprites: sprites(), textures: arena.textures });
    const D = W / 2 / Math.tan(r.fov / 2);
    const near = walker(950.3 - 5, 470.2 + 20);
    assert.equal(changedBy(r, [near]).length, 0, "20 units away");
    assert.equal(r.stats.sprites, 0);
    // Seen from above: its feet and middle are on screen.
    const far = walker(950.3 + 12, 470.2 + 40);
    const drawn = changedBy(r, [far]);
    assert.equal(r.stats.sprites, 1);
    assert.ok(drawn.length > 50);
    const centre = r.screenPoint(far.x, far.y, 28);
    const feet = r.screenPoint(far.x, far.y, 0);
    const xs = drawn.map((q) => q.x);
    const ys = drawn.map((q) => q.y);
    const mx = (Math.min(...xs) + Math.max(...xs)) / 2;
    assert.ok(Math.abs(mx - (W / 2 + centre.x * D)) < 2, `drawn about column ${mx}, placed at ${W / 2 + centre.x * D}`);
    for (const row of [H / 2 - feet.y * D, H / 2 - centre.y * D]) {
      assert.ok(Math.min(...ys) < row && Math.max(...ys) > row, `rows ${Math.min(...ys)}..${Math.max(...ys)} cover ${row}`);
    }
  });

  test("billboards are depth-tested through the panorama: one behind the pillar is hidden", () => {
    // North of the eye stands the courtyard's pillar (x 768..832, y 640..704).
    for (const pitch of [deg(-38), deg(-46)]) {
      const view = { x: 800.3, y: 560.6, z: EYE, yaw: Math.PI / 2, pitch };
      const r = renderer({ world: pillared, sprites: sprites(), textures: arena.textures });
      const cases = [["behind it", walker(800.3, 760.2), 0], ["beside it", walker(690.3, 760.2), 1], ["before it", walker(800.3, 620.2), 1]];
      for (const [name, body, seen] of cases) {
        r.render(view, [body]);
        assert.equal(r.stats.sprites, seen, `${name} at ${pitch}`);
      }
    }
  });

  test("decals and spell walls are drawn into the panorama at their places", () => {
    const n = 16;
    const rgba = new Uint32Array(n * n).fill(0xff2828c8);
    const level = { w: n, h: n, ox: 0, oy: 0, cw: n, ch: n, rgba, inten: new Uint8Array(n * n).fill(20), top: new Int16Array(n), bottom: new Int16Array(n).fill(n - 1) };
    const bank = sprites({ ultLook: () => ({ frame: { levels: [level] } }), originalWall: () => true, fxWall: () => undefined });
    const r = renderer({ sprites: bank, textures: arena.textures });
    const D = W / 2 / Math.tan(r.fov / 2);
    const decal = { x: 950.3, y: 520, z: 0, imagenum: 0, noTarget: true, decal: { size: 40, art: "mark", part: "ring", frame: 0, ult: true } };
    const drawn = changedBy(r, [decal]);
    assert.ok(drawn.length > 30);
    const onScreen = (x, y) => {
      const p = r.screenPoint(x, y, 0);
      return { x: W / 2 + p.x * D, y: H / 2 - p.y * D };
    };
    const corners = [[-20, -20], [20, -20], [-20, 20], [20, 20]].map(([dx, dy]) => onScreen(decal.x + dx, decal.y + dy));
    const [x0, x1] = [Math.min(...corners.map((c) => c.x)) - 1.5, Math.max(...corners.map((c) => c.x)) + 1.5];
    const [y0, y1] = [Math.min(...corners.map((c) => c.y)) - 1.5, Math.max(...corners.map((c) => c.y)) + 1.5];
    assert.deepEqual(drawn.filter((q) => q.x < x0 || q.x > x1 || q.y < y0 || q.y > y1), [], "within its projected corners");
    const mid = onScreen(decal.x, decal.y);
    assert.ok(drawn.some((q) => q.x === Math.round(mid.x) && q.y === Math.round(mid.y)), "over its projected centre");

    const wall = { x1: 900, y1: 510, x2: 1000, y2: 510, z: 0, top: 80, bornAt: 0, spellId: 12, t0: 0, t1: 1, art: { id: 3, timer: 0, frames: [{ width: 8, height: 8, columns: new Uint8Array(64).fill(9), colorTable: 0, name: "wall" }] } };
    r.spellWalls = [wall];
    r.render(cam, []);
    const got = pixels(r);
    const q = r.screenPoint(950, 510, 20);
    const at = got[Math.round(H / 2 - q.y * D) * W + Math.round(W / 2 + q.x * D)];
    assert.equal(decodeTexel(at).index, 9, "the wall's texel where its middle projects");
  });

  test("the aim distance is the panorama's at its aim pixel; hitscan stops there", () => {
    const r = renderer({ textures: arena.textures });
    r.render(cam);
    // The floor under the aim line lies eye height / tan 60° ahead.
    assert.ok(Math.abs(r.stats.centreDistance - EYE / Math.tan(deg(60))) < 1, String(r.stats.centreDistance));
    const up = { ...cam, pitch: deg(50) };
    const target = { bodyId: 1, x: 950.3, y: 470.2 + 100, z: 100 * Math.tan(deg(50)) + EYE - 28, height: 56 };
    r.render(up);
    assert.equal(r.hitscan([target], up)?.bodyId, 1);
  });
});
