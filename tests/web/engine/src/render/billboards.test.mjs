// Billboards, decals and spell walls in the software view, read back from
// its pixels: the renderer fixture's colour tables encode a pixel's light
// level and index, so a sprite's pixels can be traced to the art and light
// they came from. Plus the shared rules (tints, display modes, turning,
// mips, wall repeats, where both views find a billboard's look and size).
import { before, describe, test } from "node:test";
import assert from "node:assert/strict";

import {
  monsterTint, monsterTintCode, spellArtMode, turnedArt, chooseMip, travelMatrix, scaleMatrix, druidWall, druidWallKey,
  wallRepeats, wallTable, wallRepeatU, seenFacing, ownLook, standInLook, billboardSize, levelForWidth,
} from "../../../../../web/engine/src/render/billboards.js";
import { MONSTER_TINTS } from "../../../../../web/engine/src/render/billboardTables.js";
import { SpriteBank } from "../../../../../web/engine/src/art/spriteBank.js";
import { BodyPack, HdBodyPack } from "../../../../../web/engine/src/art/packs/bodyPacks.js";
import { ShrinePack } from "../../../../../web/engine/src/art/packs/objectivePacks.js";
import { RENDER_LIGHT, RENDER_THINS, GLASS_TABLE, renderArena } from "../fixtures/renderArena.js";
import { stubCanvas } from "../fixtures/canvas.js";
import { framePixels, worldRenderer } from "../fixtures/pageViews.js";
import { recordingCanvas } from "../fixtures/recordingCanvas.js";
import { decodeTexel, texelPixel } from "../fixtures/col.js";
import { bodyPackBytes, hdBodyPackBytes, bodyIndex, shrinePackBytes, teamRamps } from "../fixtures/artPacks.js";

const W = 160;
const H = 120;
const EYE = 54;
// In the courtyard, looking north (+y) over open ground.
const CAM = Object.freeze({ x: 950.3, y: 470.2, z: EYE, yaw: Math.PI / 2, pitch: 0 });
const WALK = 10; // model 0's walk image

let arena;
let bare; // the same arena without its glass panes
let body;
let shrine;
before(async () => {
  arena = await renderArena();
  bare = await renderArena({ thins: RENDER_THINS.filter((t) => t.texture !== 8) });
  body = new BodyPack(bodyPackBytes({ cell: [6, 8] }));
  shrine = new ShrinePack(shrinePackBytes());
});

// A sprite bank drawing bodies from the fixture pack and shrines from the
// fixture shrine pack; `extra` replaces any of its look functions.
function bank(extra = {}) {
  const sprites = new SpriteBank({ byNumber: () => undefined }, async () => undefined);
  sprites.setBodyArt({ look: (b, image, facing, step, dying) => body.look("walk", facing, step, dying, b.team, b.tone) });
  sprites.setShrineArt({ look: (state) => shrine.look(state) });
  return Object.assign(sprites, extra);
}

function view({ world = arena, sprites = bank(), walls = [], overlay } = {}) {
  const r = worldRenderer(world, stubCanvas(W, H), { sprites });
  r.spellWalls = walls;
  if (overlay) r.nameCanvas = overlay;
  return r;
}

function frameOf(r, billboards, cam = CAM) {
  r.render(cam, billboards);
  return framePixels(r);
}

// The pixels (x, y, colour) that differ between two frames.
function changed(a, b) {
  const out = [];
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) out.push({ x: i % W, y: Math.floor(i / W), p: b[i] });
  return out;
}

const at = (pixels, x, y) => pixels[y * W + x];
const walker = (x, y, over = {}) => ({ x, y, z: 0, height: 56, imagenum: WALK, facing: 0, body: { mage: 1, team: 1 }, fallbackColor: 15, ...over });

// The texel-encoding table's gain per channel at a level: the sum of its
// colours 1..255 at that level over the sum at level 32.
function gain(level) {
  const sum = (l) => {
    const s = [0, 0, 0];
    for (let i = 1; i < 256; i++) {
      const p = texelPixel(l, i);
      s[0] += p & 255;
      s[1] += (p >>> 8) & 255;
      s[2] += (p >>> 16) & 255;
    }
    return s;
  };
  const [top, here] = [sum(32), sum(level)];
  return here.map((v, c) => v / top[c]);
}

const packed = (r, g, b) => ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0;
// A palette colour as drawn at a level (palette × the level's gains).
function lit(palette, index, level) {
  const g = gain(level);
  const c = (k) => Math.min(255, Math.max(0, Math.round(palette.rgb[3 * index + k] * g[k])));
  return packed(c(0), c(1), c(2));
}

// ------------------------------------------------------------- bodies

describe("bodies and objects", () => {
  test("a body's pixels are its pack's indices through its order and tone palette at the level of its feet", () => {
    const r = view();
    const empty = frameOf(r, []);
    const drawn = changed(empty, frameOf(r, [walker(950.3, 590.2, { body: { mage: 1, team: 2, tone: 3 } })]));
    // Seen from the south, a body facing 0 shows the look for facing -2048.
    const look = body.look("walk", -2048, 0, false, 2, 3);
    const palette = body.palette(2, 3);
    const colours = new Set();
    for (const index of look.frame.columns) colours.add(lit(palette, index, RENDER_LIGHT));
    assert.ok(drawn.length > 200, `a body of some size (${drawn.length} pixels)`);
    const stray = drawn.filter(({ p }) => !colours.has(p));
    assert.deepEqual(stray.slice(0, 3), [], "every pixel a lit body colour");
    assert.equal(new Set(drawn.map(({ p }) => p)).size, colours.size, "every index of the cell shows");
    assert.equal(r.stats.sprites, 1);
  });

  test("a shrine's order ramp glows at full light; its other indices are lit like the place", () => {
    const r = view();
    const empty = frameOf(r, []);
    const drawn = changed(empty, frameOf(r, [{ x: 950.3, y: 590.2, z: 0, imagenum: 0, keystone: { state: "66", frame: 2, team: 1 }, height: 112 }]));
    const palette = shrine.palette(1);
    const ramp = new Set();
    const plain = new Set();
    for (let i = 1; i < 256; i++) (i >= 224 && i <= 239 ? ramp : plain).add(i >= 224 && i <= 239 ? packed(...palette.rgb.subarray(3 * i, 3 * i + 3)) : lit(palette, i, RENDER_LIGHT));
    const glowing = drawn.filter(({ p }) => ramp.has(p));
    assert.ok(glowing.length > 20, "the ramp band shows unlit by the dark");
    assert.deepEqual(drawn.filter(({ p }) => !ramp.has(p) && !plain.has(p)).slice(0, 3), []);
    const cinder = teamRamps().cinder;
    assert.ok(glowing.every(({ p }) => cinder.some((_, k) => k % 3 === 0 && packed(cinder[k], cinder[k + 1], cinder[k + 2]) === p)));
  });

  test("billboards are drawn far to near, with 384 and with 385 of them", () => {
    for (const count of [3, 384, 385]) {
      const near = walker(950.3, 560.2);
      const far = walker(950.3, 640.2, { tint: "ghoul" });
      // The rest stand in front of the camera but off the picture.
      const fillers = Array.from({ length: count - 2 }, (_, i) => walker(950.3 + 2000 + i, 600));
      for (const list of [[near, ...fillers, far], [far, ...fillers, near]]) {
        const r = view();
        const got = frameOf(r, list);
        const alone = frameOf(view(), [near]);
        assert.equal(at(got, W / 2, 70), at(alone, W / 2, 70), `${count}: the near body covers the far one`);
        assert.equal(r.stats.sprites, 2);
      }
    }
  });

  test("nothing 24 units or less in front of the camera is drawn", () => {
    const r = view();
    const empty = frameOf(r, []);
    assert.equal(changed(empty, frameOf(r, [walker(950.3, 470.2 + 24, { z: 40, height: 20 })])).length, 0);
    assert.ok(changed(empty, frameOf(r, [walker(950.3, 470.2 + 25, { z: 40, height: 20 })])).length > 0);
    assert.equal(changed(empty, frameOf(r, [walker(950.3, 400)])).length, 0, "behind the camera");
  });

  test("a dithered billboard leaves every other pixel in a checkerboard", () => {
    const r = view();
    const empty = frameOf(r, []);
    const solid = changed(empty, frameOf(r, [walker(950.3, 590.2)]));
    const dithered = changed(empty, frameOf(r, [walker(950.3, 590.2, { dither: true })]));
    assert.ok(dithered.length > 100);
    assert.ok(dithered.every(({ x, y }) => (x + y) % 2 === 0), "only even squares");
    const even = solid.filter(({ x, y }) => (x + y) % 2 === 0);
    assert.deepEqual(dithered, even);
  });

  test("clipZ cuts a billboard only while the eye is above it", () => {
    const r = view();
    const clipped = walker(950.3, 590.2, { clipZ: 20 });
    const lowest = (cam) => Math.max(...changed(frameOf(r, [], cam), frameOf(r, [clipped], cam)).map(({ y }) => y));
    const full = (cam) => Math.max(...changed(frameOf(r, [], cam), frameOf(r, [walker(950.3, 590.2)], cam)).map(({ y }) => y));
    const depth = 590.2 - 470.2;
    const P = W / 2 / Math.tan(r.fov / 2);
    const clipRow = H / 2 - ((20 - EYE) * P) / depth;
    assert.ok(lowest(CAM) <= clipRow && lowest(CAM) >= clipRow - 1, `cut at the row of z 20 (${lowest(CAM)} for ${clipRow})`);
    assert.ok(full(CAM) > clipRow + 10);
    const low = { ...CAM, z: 10 };
    assert.equal(lowest(low), full(low), "an eye below the plane sees it whole");
  });

  test("a sprite behind a see-through pane keeps the pane's tint", () => {
    // Looking east through the nearer glass pane (x 736) at a body beyond it.
    const cam = { x: 690.3, y: 544.6, z: EYE, yaw: 0, pitch: 0 };
    const standing = [walker(860.3, 544.6)];
    const glass = frameOf(view(), [], cam);
    const through = frameOf(view(), standing, cam);
    const open = frameOf(view({ world: bare }), standing, cam);
    const openEmpty = frameOf(view({ world: bare }), [], cam);
    const sprite = changed(openEmpty, open);
    assert.ok(sprite.length > 100);
    let tinted = 0;
    for (const { x, y, p } of sprite) {
      const pane = decodeTexel(at(glass, x, y));
      const strength = 32 - pane.level;
      if (at(glass, x, y) === at(openEmpty, x, y)) continue; // no glass texel here
      assert.equal(at(through, x, y), arena.translucency.blend(strength, p, GLASS_TABLE), `${x},${y}`);
      tinted++;
    }
    assert.ok(tinted > 50, "the pane lies over the body");
  });

  test("HD mips are chosen by pixel height", () => {
    // Heights 8, 32 and 64 (a cropped frame counts by its cell) reach 10, 40 and 80 pixels.
    const mips = [{ height: 8 }, { height: 2, cell: { h: 32 } }, { height: 10, cell: { h: 64 } }];
    for (const [px, want] of [[4, 0], [10, 0], [10.5, 1], [40, 1], [40.5, 2], [500, 2]]) assert.equal(chooseMip(mips, px), mips[want], String(px));
    const hd = new HdBodyPack(hdBodyPackBytes({ cell: [6, 8], density: 4 }));
    const oneX = body.look("walk", 0, 0, false, 1);
    const hdFrame = hd.cell("walk", 0, 0);
    const look = { ...oneX, frame: hdFrame, mips: [oneX.frame, hdFrame] };
    const sprites = bank({ originalLook: () => look });
    const oneXColours = new Set();
    for (let x = 0; x < 6; x++) for (let y = 0; y < 8; y++) oneXColours.add(lit(look.palette, bodyIndex(0, 0, 0, x, y), RENDER_LIGHT));
    const drawnAt = (y) => {
      const r = view({ sprites });
      return changed(frameOf(r, []), frameOf(r, [walker(950.3, y, { z: 34, height: 20 })]));
    };
    const far = drawnAt(470.2 + 200); // 20 units tall: about 8.6 pixels, under 8 × 1.25
    assert.ok(far.length > 0 && far.every(({ p }) => oneXColours.has(p)), "far: the 1x cell");
    const near = drawnAt(470.2 + 40); // about 43 pixels
    assert.ok(near.some(({ p }) => !oneXColours.has(p)), "near: the HD crop's own indices");
  });

  test("a body without an image draws the fallback box only with a shade table at hand; a final refusal draws nothing", () => {
    const sprites = bank({ originalLook: (b) => (b.refused ? null : b.body ? undefined : null) });
    const missing = walker(950.3, 590.2, { imagenum: 999 });
    const r = view({ sprites });
    const empty = frameOf(r, []);
    assert.equal(changed(empty, frameOf(r, [missing])).length, 0, "no table shaded yet");
    // A shrine drawn first (farther) leaves its colour table's shades at hand.
    const object = { x: 950.3, y: 800, z: 0, imagenum: 0, keystone: { state: "100", frame: 0, team: 0 }, height: 112 };
    const withObject = frameOf(r, [object]);
    const box = changed(withObject, frameOf(r, [object, missing]));
    assert.ok(box.length > 50);
    assert.ok(box.every(({ p }) => p === texelPixel(RENDER_LIGHT, 15)), "the fallback colour at the place's light");
    const xs = box.map(({ x }) => x);
    const ys = box.map(({ y }) => y);
    const [w, h] = [Math.max(...xs) - Math.min(...xs) + 1, Math.max(...ys) - Math.min(...ys) + 1];
    assert.ok(Math.abs(w - 0.6 * h) <= 2, `0.6 times as wide as tall (${w} x ${h})`);
    assert.equal(changed(withObject, frameOf(r, [object, { ...missing, refused: true }])).length, 0);
  });
});

// ---------------------------------------------------------- RGBA sprites

// A 16 x 16 full-colour frame: its left half `left`, its right half
// `right`; glow 255 on the right half when `glowRight`.
function rgbaFrame(left, right, glowRight = false) {
  const n = 16;
  const rgba = new Uint32Array(n * n);
  const emit = new Uint8Array(n * n);
  for (let x = 0; x < n; x++) {
    rgba.fill(x < n / 2 ? left : right, x * n, (x + 1) * n);
    if (glowRight && x >= n / 2) emit.fill(255, x * n, (x + 1) * n);
  }
  return { levels: [{ w: n, h: n, ox: 0, oy: 0, cw: n, ch: n, rgba, inten: new Uint8Array(n * n).fill(12), emit, top: new Int16Array(n), bottom: new Int16Array(n).fill(n - 1) }] };
}

describe("full-colour sprites", () => {
  const ORANGE = packed(200, 100, 50);
  const TEAL = packed(20, 160, 140);
  const effect = (over = {}) => ({ x: 950.3, y: 590.2, z: 20, height: 40, imagenum: 0, noTarget: true, ult: { key: "glow-burst", part: "burst", frame: 0 }, ...over });
  const withLook = (frame, ownColour = true) => bank({
    ultLook: () => ({ frame, mirrored: false, colorTable: 0, worldW: 40, worldH: 40, ownColour }),
    skinLook: () => ({ frame, mirrored: false, colorTable: 0, worldW: 40, worldH: 40, ownColour: true }),
  });

  test("lit by the colour table's gains at their light, glowing texels resisting the dark", () => {
    const r = view({ sprites: withLook(rgbaFrame(ORANGE, ORANGE, true)) });
    const drawn = changed(frameOf(r, []), frameOf(r, [effect()]));
    const g = gain(RENDER_LIGHT);
    const colours = new Set(drawn.map(({ p }) => p));
    assert.deepEqual([...colours].sort(), [packed(Math.round(200 * g[0]), Math.round(100 * g[1]), Math.round(50 * g[2])), ORANGE].sort());
    assert.deepEqual([r.stats.sprites, r.stats.fxSprites, r.stats.skinSprites], [1, 1, 0]);
    frameOf(r, [effect({ ult: undefined, skin: { art: "ember", part: "flight" } })]);
    assert.deepEqual([r.stats.fxSprites, r.stats.skinSprites], [0, 1]);
  });

  test("with a translucency table: own-colour art alpha-blended unshaded, other art through its strengths", () => {
    const empty = frameOf(view(), []);
    const own = changed(empty, frameOf(view({ sprites: withLook(rgbaFrame(ORANGE, ORANGE)) }), [effect({ translucencyTable: GLASS_TABLE })]));
    assert.ok(own.length > 100 && own.every(({ p }) => p === ORANGE));
    const seeThrough = changed(empty, frameOf(view({ sprites: withLook(rgbaFrame(ORANGE, ORANGE), false) }), [effect({ translucencyTable: GLASS_TABLE })]));
    assert.ok(seeThrough.length > 100);
    for (const { x, y, p } of seeThrough) assert.equal(p, arena.translucency.blend(12, at(empty, x, y), GLASS_TABLE));
  });

  test("art with a display mode turns along its flight: upright art mirrors with its direction and narrows toward the eye", () => {
    const sprites = withLook(rgbaFrame(ORANGE, TEAL));
    const flying = (travel) => effect({ ult: { key: "briar-wall-touch", part: "touch", frame: 0 }, travel });
    const shape = (travel) => {
      const r = view({ sprites });
      const drawn = changed(frameOf(r, []), frameOf(r, [flying(travel)]));
      const g = gain(RENDER_LIGHT);
      const shaded = (c) => packed(Math.round((c & 255) * g[0]), Math.round(((c >>> 8) & 255) * g[1]), Math.round(((c >>> 16) & 255) * g[2]));
      const xs = (colour) => drawn.filter(({ p }) => p === shaded(colour)).map(({ x }) => x);
      const all = drawn.map(({ x }) => x);
      assert.ok(xs(ORANGE).length > 20 && xs(TEAL).length > 20);
      return { width: Math.max(...all) - Math.min(...all) + 1, orangeLeft: Math.max(...xs(ORANGE)) < Math.min(...xs(TEAL)) };
    };
    const east = shape({ x: -1, y: 0, z: 0 });
    const west = shape({ x: 1, y: 0, z: 0 });
    assert.notEqual(east.orangeLeft, west.orangeLeft, "the other way round");
    const toward = shape({ x: 0, y: -1, z: 0 });
    assert.ok(Math.abs(toward.width / east.width - 0.55) < 0.1, `at the least scale (${toward.width} of ${east.width})`);
    const straight = changed(frameOf(view({ sprites }), []), frameOf(view({ sprites }), [effect({ travel: { x: 0, y: -1, z: 0 } })]));
    const all = straight.map(({ x }) => x);
    assert.ok(Math.abs(Math.max(...all) - Math.min(...all) + 1 - east.width) <= 1, "art without a mode stays upright, full width");
  });
});

// -------------------------------------------------------------- plates

describe("name plates from the view", () => {
  test("a drawn body offers its plate; a label behind a nearer surface does not", () => {
    const overlay = recordingCanvas(W, H);
    const r = view({ overlay });
    frameOf(r, [walker(950.3, 590.2, { nameplate: { text: "Ash", color: "#f33" } })]);
    assert.deepEqual(overlay.drawn("fillText").map((c) => c.args[0]), ["Ash", "Ash"], "its shadow and itself");
    assert.equal(overlay.style.visibility, "visible");
    // The courtyard's south wall (y 448) stands between the camera and a label beyond it.
    const behind = { x: 950.3, y: 300, z: 0, labelOnly: true, nameplate: { text: "Pool" } };
    const cam = { ...CAM, yaw: -Math.PI / 2 };
    r.render(cam, [behind]);
    assert.equal(overlay.style.visibility, "hidden");
    r.render(cam, [{ ...behind, y: 520 }]);
    assert.equal(overlay.style.visibility, "hidden", "behind the camera");
    r.render(CAM, [{ ...behind, y: 700 }]);
    assert.equal(overlay.style.visibility, "visible", "in the open");
  });
});

// -------------------------------------------------------------- decals

// A 16 x 16 RGBA frame: opaque red-ish texels, glow in its first column.
function decalFrame() {
  const n = 16;
  const rgba = new Uint32Array(n * n).fill(packed(200, 40, 40));
  const emit = new Uint8Array(n * n);
  emit.fill(255, 0, n);
  return { levels: [{ w: n, h: n, ox: 0, oy: 0, cw: n, ch: n, rgba, inten: new Uint8Array(n * n).fill(20), emit, top: new Int16Array(n), bottom: new Int16Array(n).fill(n - 1) }] };
}

describe("decals", () => {
  const sprites = () => bank({ ultLook: () => ({ frame: decalFrame() }) });
  const decal = (over = {}, z = 0) => ({ x: 950.3, y: 600, z, imagenum: 0, noTarget: true, decal: { size: 160, art: "mark", part: "ring", frame: 0, ult: true, ...over } });

  test("a decal lies on its floor, not within 1 unit below the eye or above it", () => {
    const r = view({ sprites: sprites() });
    const empty = frameOf(r, []);
    const drawn = changed(empty, frameOf(r, [decal()]));
    assert.ok(drawn.length > 300);
    assert.ok(drawn.every(({ y }) => y > H / 2), "below the horizon");
    for (const z of [EYE - 1, EYE - 0.5, EYE + 10]) assert.equal(changed(empty, frameOf(r, [decal({}, z)])).length, 0, String(z));
    assert.ok(changed(empty, frameOf(r, [decal({}, EYE - 1.5)])).length > 0, "1.5 below the eye");
  });

  test("a mask limits a decal to its set cells; an empty mask draws nothing", () => {
    const r = view({ sprites: sprites() });
    const empty = frameOf(r, []);
    const n = 8;
    const west = Uint8Array.from({ length: n * n }, (_, i) => (i % n < n / 2 ? 1 : 0));
    const mask = { x0: 950.3 - 80, y0: 600 - 80, cell: 20, n, bits: west };
    const drawn = changed(empty, frameOf(r, [decal({ mask })]));
    assert.ok(drawn.length > 100);
    // Looking north, west lies on the right of the picture.
    assert.ok(drawn.every(({ x }) => x >= W / 2 - 1), "only the western half");
    assert.equal(changed(empty, frameOf(r, [decal({ mask: { ...mask, bits: new Uint8Array(n * n) } })])).length, 0);
  });

  test("a decal writes no depth: a sprite beyond it still shows through its plane", () => {
    const r = view({ sprites: sprites() });
    const raised = decal({}, 30);
    const behind = walker(950.3, 790.2);
    const spriteAlone = changed(frameOf(r, []), frameOf(r, [behind]));
    const both = frameOf(r, [raised, behind]);
    const decalOnly = frameOf(r, [raised]);
    const overlap = spriteAlone.filter(({ x, y }) => at(decalOnly, x, y) !== at(frameOf(r, []), x, y));
    assert.ok(overlap.length > 10, "the raised decal's plane crosses the sprite's rows");
    for (const { x, y, p } of overlap) assert.equal(at(both, x, y), p);
  });

  test("a decal is shaded by its place's light, its glowing texels at full colour", () => {
    const r = view({ sprites: sprites() });
    const empty = frameOf(r, []);
    const drawn = changed(empty, frameOf(r, [decal({ rank: { brightness: 1, alpha: 1 } })]));
    const shadeBy = Math.max(0.25, 1 - (32 - RENDER_LIGHT) / 40);
    const colours = new Set(drawn.map(({ p }) => p));
    assert.ok(colours.has(packed(Math.round(200 * shadeBy), Math.round(40 * shadeBy), Math.round(40 * shadeBy))));
    assert.ok(colours.has(packed(200, 40, 40)), "the glowing column");
  });
});

// ---------------------------------------------------------- spell walls

// A native wall texture: every texel `index`, 8 x 8.
const wallArt = (index, translucent = false) => ({
  id: 3, timer: 0, translucent,
  frames: [{ width: 8, height: 8, columns: new Uint8Array(64).fill(index), colorTable: 0, name: "wall" }],
});
const crossing = (y, over = {}) => ({ x1: 850, y1: y, x2: 1050, y2: y, z: 0, top: 80, bornAt: 0, spellId: 12, t0: 0, t1: 1, ...over });

describe("spell walls", () => {
  const lenient = () => bank({ originalWall: () => true, fxWall: () => undefined });

  test("a solid wall is drawn with its colour table's shades and hides what stands behind it", () => {
    const r = view({ sprites: lenient(), walls: [crossing(620, { art: wallArt(9) })] });
    const got = frameOf(r, [walker(950.3, 700)]);
    assert.equal(decodeTexel(at(got, W / 2, 60)).index, 9);
    assert.equal(at(got, W / 2, 60), texelPixel(RENDER_LIGHT, 9));
    assert.equal(r.stats.sprites, 0, "the body behind it is hidden");
  });

  test("a translucent spell wall between two sprites is drawn between them", () => {
    const near = walker(950.3, 560.2, { height: 30 });
    const far = walker(950.3, 700.2, { height: 110 });
    const wall = crossing(620, { art: wallArt(9, true), table: GLASS_TABLE });
    const sprites = lenient();
    const without = frameOf(view({ sprites }), [near, far]);
    const got = frameOf(view({ sprites, walls: [wall] }), [far, near]);
    const nearOnly = changed(frameOf(view({ sprites }), []), frameOf(view({ sprites }), [near]));
    for (const { x, y, p } of nearOnly.slice(0, 40)) assert.equal(at(got, x, y), p, "the near body is over the wall");
    const farOnly = changed(frameOf(view({ sprites }), [near]), without).filter(({ x, y }) => !nearOnly.some((q) => q.x === x && q.y === y));
    assert.ok(farOnly.length > 20);
    const wallOnly = frameOf(view({ sprites, walls: [wall] }), []);
    const empty = frameOf(view({ sprites }), []);
    let covered = 0;
    for (const { x, y, p } of farOnly) {
      if (at(wallOnly, x, y) === at(empty, x, y)) continue; // above the wall's top
      covered++;
      assert.equal(at(got, x, y), arena.translucency.blend(9, p, GLASS_TABLE), `the wall over the far body at ${x},${y}`);
    }
    assert.ok(covered > 20, "the wall stands over part of the far body");
  });

  test("spell-effect walls repeat their art along the wall and count in fxWalls", () => {
    const n = 8;
    const rgba = new Uint32Array(n * n);
    for (let x = 0; x < n; x++) rgba.fill(x < n / 2 ? packed(250, 0, 0) : packed(0, 0, 250), x * n, (x + 1) * n);
    const level = { w: n, h: n, ox: 0, oy: 0, cw: n, ch: n, rgba, inten: new Uint8Array(n * n).fill(31), top: new Int16Array(n), bottom: new Int16Array(n).fill(n - 1) };
    const sprites = bank({ fxWall: () => ({ levels: [level] }), fxWallOwn: () => false });
    // Plain walls are lit by the colour table's gains at their light.
    const g = gain(RENDER_LIGHT);
    const red = packed(Math.round(250 * g[0]), 0, 0);
    const blue = packed(0, 0, Math.round(250 * g[2]));
    const row = (repeatU) => {
      const r = view({ sprites, walls: [crossing(620, { art: wallArt(9), repeatU })] });
      const got = frameOf(r, []);
      assert.equal(r.stats.fxWalls, 1);
      const runs = [];
      for (let x = 0; x < W; x++) {
        const p = at(got, x, 60);
        const seen = p === red ? "r" : p === blue ? "b" : "-";
        if (runs.at(-1) !== seen) runs.push(seen);
      }
      return runs.join("");
    };
    // Looking north the wall's first end (its west end) is on the right.
    assert.equal(row(undefined), "-br-");
    assert.equal(row(3), "-brbrbr-");
  });
});

// ------------------------------------------------- drawn strip by strip

// Where strip workers draw the image, the page draws the billboards into
// each strip as it lands, in whatever order they land, then finishes the
// frame: the frame must equal the one drawn whole, pixels, counts and plates.
describe("a frame drawn strip by strip", () => {
  const fxLevel = () => {
    const n = 8;
    const rgba = new Uint32Array(n * n).fill(packed(250, 0, 0));
    return { w: n, h: n, ox: 0, oy: 0, cw: n, ch: n, rgba, inten: new Uint8Array(n * n).fill(31), top: new Int16Array(n), bottom: new Int16Array(n).fill(n - 1) };
  };
  const plate = (text) => ({ nameplate: { text, color: "#f33" } });
  const scenes = [
    {
      name: "bodies across strip edges with plates, a fallback box, a label behind a wall and one in the open",
      sprites: () => bank(),
      billboards: [
        walker(950.3, 590.2, plate("Ash")), walker(930, 640, plate("Birch")), walker(975, 560, { height: 30, dither: true }),
        { x: 965, y: 600, z: 0, height: 56, imagenum: 999, fallbackColor: 15, body: { mage: 1, team: 1 }, ...plate("Unseen") },
        { x: 950.3, y: 700, z: 0, labelOnly: true, ...plate("Pool") },
      ],
    },
    {
      name: "labels only, one behind a solid spell wall",
      sprites: () => bank({ originalWall: () => true, fxWall: () => undefined }),
      walls: [crossing(620, { x1: 940, art: wallArt(5) })],
      billboards: [{ x: 990, y: 700, z: 0, labelOnly: true, ...plate("Behind") }, { x: 900, y: 700, z: 0, labelOnly: true, ...plate("Open") }],
      shows: ["Open"],
    },
    {
      name: "a translucent spell wall between bodies and a solid one beyond",
      sprites: () => bank({ originalWall: () => true, fxWall: () => undefined }),
      walls: [crossing(620, { art: wallArt(9, true), table: GLASS_TABLE }), crossing(760, { art: wallArt(5) })],
      billboards: [walker(950.3, 700.2, { height: 110 }), walker(950.3, 560.2, { height: 30, ...plate("Near") }), walker(910, 600)],
    },
    {
      name: "a spell-effect wall and a decal",
      sprites: () => bank({ fxWall: () => ({ levels: [fxLevel()] }), fxWallOwn: () => false, ultLook: () => ({ frame: decalFrame() }) }),
      walls: [crossing(620, { art: wallArt(9) })],
      billboards: [{ x: 950.3, y: 600, z: 0, imagenum: 0, noTarget: true, decal: { size: 160, art: "mark", part: "ring", frame: 0, ult: true } }],
    },
  ];
  // Uneven strips, one a single column, landing out of order.
  const strips = [[81, 82], [0, 37], [120, 160], [37, 81], [82, 120]];
  const counts = (r) => {
    const { sprites, skinSprites, fxSprites, fxWalls, minDistance } = r.stats;
    return { sprites, skinSprites, fxSprites, fxWalls, minDistance };
  };

  for (const scene of scenes) {
    test(scene.name, () => {
      const cam = scene.cam ?? CAM;
      const draw = (byStrips) => {
        const overlay = recordingCanvas(W, H);
        const r = view({ sprites: scene.sprites(), walls: scene.walls ?? [], overlay });
        if (!byStrips) {
          r.render(cam, scene.billboards);
        } else {
          // Each strip's columns are in only once it has landed.
          assert.ok(r.prepare(cam, 0, true));
          for (const [k, [x0, x1]] of strips.entries()) {
            r.columns(x0, x1);
            if (k === 0) assert.equal(r.beginStrips(scene.billboards), true);
            r.finishStrip(x0, x1);
          }
          r.finish(scene.billboards);
        }
        return { pixels: framePixels(r), counts: counts(r), plates: overlay.drawn("fillText").map((c) => c.args) };
      };
      const whole = draw(false);
      const byStrips = draw(true);
      const empty = frameOf(view({ sprites: scene.sprites() }), [], cam);
      assert.ok(changed(empty, whole.pixels).length > 0 || whole.plates.length > 0, "the scene draws something");
      assert.deepEqual(changed(whole.pixels, byStrips.pixels), []);
      assert.deepEqual(byStrips.counts, whole.counts);
      assert.deepEqual(byStrips.plates, whole.plates);
      if (scene.shows) assert.deepEqual([...new Set(whole.plates.map((args) => args[0]))], scene.shows);
    });
  }

  test("a frame left unfinished by its strips does not leak into the next", () => {
    const overlay = recordingCanvas(W, H);
    const r = view({ overlay });
    const billboards = [walker(950.3, 590.2, plate("Ash"))];
    r.prepare(CAM, 0, true);
    r.columns(0, W);
    r.beginStrips(billboards);
    r.finishStrip(0, 80);
    // Dropped (the view was resized meanwhile): the next frame is drawn whole.
    r.render(CAM, billboards);
    const whole = view({ overlay: recordingCanvas(W, H) });
    whole.render(CAM, billboards);
    assert.deepEqual(changed(framePixels(whole), framePixels(r)), []);
    assert.equal(r.stats.sprites, 1);
    assert.deepEqual(overlay.drawn("fillText").map((c) => c.args[0]), ["Ash", "Ash"]);
  });

  test("the steep view is finished whole: its billboards stand on the re-projected output", () => {
    const r = view();
    assert.ok(r.prepare({ ...CAM, pitch: 1.2 }, 0, true));
    assert.equal(r.beginStrips([]), false);
  });
});

// ------------------------------------------------------------- the rules

test("monsterTint over the table: every tint's weights on a colour, alpha kept; unknown tints leave it", () => {
  const [R, G, B] = [200, 100, 50];
  const L = 0.3 * R + 0.59 * G + 0.11 * B;
  const want = {
    goblin: [0.35 * R + 0.25 * L, 0.55 * G + 0.65 * L, 0.25 * B + 0.1 * L],
    ghoul: [0.6 * L + 8, L + 30, 0.5 * L],
    banshee: [0.6 * L + 50, 0.95 * L + 60, L + 70],
    "pumpkin-witch": [1.15 * L + 40, 0.6 * L + 10, 0.12 * L],
    scarecrow: [1.25 * L + 45, 1.1 * L + 35, 0.45 * L + 5],
    "wild-turkey": [L + 30, 0.7 * L + 12, 0.4 * L],
    gobbler: [1.05 * L + 25, 0.5 * L + 5, 0.3 * L],
    "pilgrim-musketeer": [0.75 * L + 10, 0.78 * L + 12, 0.85 * L + 18],
    "spirit-wolf": [0.4 * L + 20, L + 60, 0.95 * L + 55],
    "ancient-guardian": [0.7 * L + 18, 0.95 * L + 28, 0.4 * L + 4],
    "ward-neutral": [0.9 * L + 40, 0.95 * L + 45, L + 55],
    "ward-cinder": [1.2 * L + 60, 0.45 * L + 10, 0.25 * L],
    "ward-moon": [0.35 * L + 10, 0.9 * L + 40, 1.2 * L + 70],
    "ward-reed": [0.45 * L + 10, 1.15 * L + 50, 0.4 * L + 5],
  };
  assert.deepEqual(Object.keys(want).sort(), Object.keys(MONSTER_TINTS).sort());
  const pixel = ((0x80 << 24) | (B << 16) | (G << 8) | R) >>> 0;
  for (const [tint, rgb] of Object.entries(want)) {
    const [r, g, b] = rgb.map((v) => Math.min(255, Math.max(0, Math.round(v))));
    assert.equal(monsterTint(pixel, tint), ((0x80 << 24) | (b << 16) | (g << 8) | r) >>> 0, tint);
  }
  assert.equal(monsterTint(pixel, "dragon"), pixel);
  const codes = ["goblin", "ghoul", "banshee", "pumpkin-witch", "scarecrow", "ward-neutral", "ward-cinder", "ward-moon", "ward-reed", "wild-turkey", "gobbler", "pilgrim-musketeer", "spirit-wolf", "ancient-guardian"];
  assert.deepEqual(codes.map(monsterTintCode), codes.map((_, i) => i + 1));
  assert.equal(monsterTintCode("dragon"), 0);
});

test("a tinted billboard draws its shades through the tint", () => {
  const r = view();
  const plain = frameOf(r, [walker(950.3, 590.2)]);
  const tinted = frameOf(r, [walker(950.3, 590.2, { tint: "banshee" })]);
  const p = at(plain, W / 2, 70);
  assert.notEqual(p, at(frameOf(r, []), W / 2, 70));
  assert.equal(at(tinted, W / 2, 70), monsterTint(p, "banshee"));
});

test("display modes of flying spell art: one table for skins by part and for ultimates, only with travel", () => {
  const cases = [
    [{ skin: { art: "druid-thorn-shot", part: "flight" } }, { kind: "turn", min: 0.38 }],
    [{ skin: { art: "druid-stampede", part: "flight" } }, { kind: "upright", min: 0.38 }],
    [{ skin: { art: "druid-thornstorm", part: "impact" } }, { kind: "turn", min: 0.55 }],
    [{ skin: { art: "druid-strangling-vines", part: "impact" } }, undefined],
    [{ skin: { art: "druid-thorn-shot", part: "particles" } }, undefined],
    [{ ult: { key: "ult-mindstorm-arc" } }, { kind: "turn", min: 0.02 }],
    [{ ult: { key: "briar-wall-touch" } }, { kind: "upright", min: 0.55 }],
    [{ ult: { key: "ult-call-of-the-wild-wave" } }, { kind: "upright", min: 0.38 }],
  ];
  for (const [b, want] of cases) {
    const got = spellArtMode({ ...b, travel: { x: 1, y: 0, z: 0 } });
    assert.deepEqual(got && { kind: got.kind, min: got.min }, want, JSON.stringify(b));
    assert.equal(spellArtMode(b), undefined, "no travel, no mode");
    if (b.skin) assert.equal(turnedArt(b.skin), got);
  }
});

test("travel matrices: upright squashes and mirrors by the sideways share, turn aligns with the travel", () => {
  const x = [2, 0];
  const y = [0, -2];
  const upright = { kind: "upright", min: 0.38, scale: 1 };
  assert.deepEqual(travelMatrix([1, 0], x, y, upright), { a: 0.5, b: 0, c: 0, d: 1 });
  assert.deepEqual(travelMatrix([-4, 0], x, y, upright), { a: -1, b: 0, c: 0, d: 1 });
  assert.deepEqual(travelMatrix([0, 3], x, y, upright), { a: 0.38, b: 0, c: 0, d: 1 });
  assert.equal(travelMatrix([1, 0], [1, 0], [2, 0], upright), undefined, "degenerate axes");
  const turn = travelMatrix([2, 0], x, y, { kind: "turn", min: 0.38, scale: 1 });
  // Sideways travel at a full scale: the sprite's x axis stays along the screen's x.
  assert.ok(Math.abs(turn.a - 1) < 1e-9 && Math.abs(turn.c) < 1e-9, JSON.stringify(turn));
  const still = travelMatrix([0, 0], x, y, { kind: "turn", min: 0.38, scale: 1 });
  assert.ok(Math.abs(still.c - 0.38) < 1e-9, "no travel: turned upright, at the least scale");
  assert.deepEqual(scaleMatrix({ a: 1, b: 2, c: 3, d: 4 }, 2), { a: 2, b: 4, c: 6, d: 8 });
});

test("spell-wall helpers: Druid walls, repeats, tables and repeat positions", () => {
  assert.deepEqual(druidWall(431), { spell: 431, key: "druid-walls-briar-wall", fx: 32497 });
  assert.deepEqual(druidWall(493), { spell: 493, key: "druid-walls-earthen-rampart", fx: 32499 });
  assert.equal(druidWall(12), undefined);
  assert.equal(druidWallKey(32498), "druid-walls-living-wall");
  assert.equal(druidWallKey(32518), undefined, "the Bastion is not a Druid wall");
  for (const [length, height, want] of [[256, 64, 4], [90, 64, 1], [100, 64, 2], [10, 64, 1], [0, 64, 1], [64, 0, 1], [-5, 10, 1]]) {
    assert.equal(wallRepeats(length, height), want, `${length} x ${height}`);
  }
  assert.equal(wallTable(false, 3, { translucent: true }), 3);
  assert.equal(wallTable(true, 3, { translucent: false }), 3);
  assert.equal(wallTable(false, 3, { translucent: false }), undefined);
  for (const [u, repeats, want] of [[0.3, 1, 0.3], [0.3, 2, 0.6], [0.5, 2, 1], [1, 3, 1], [0, 3, 0], [0.75, 2, 0.5]]) {
    assert.equal(wallRepeatU(u, repeats), want, `${u} x ${repeats}`);
  }
});

describe("placing a billboard (both views)", () => {
  test("the facing seen from the eye: its own facing less the bearing from the eye", () => {
    const cases = [
      [{ x: 0, y: 100, facing: 2048 }, 0],
      [{ x: 100, y: 0, facing: 1024 }, 0],
      [{ x: -100, y: 0, facing: 0 }, -3072],
      [{ x: 0, y: -100, facing: 2048 }, 2048],
      [{ x: 0, y: 100, facing: "north" }, -2048],
    ];
    for (const [b, want] of cases) assert.equal(Math.round(seenFacing(b, 0, 0)), want, JSON.stringify(b));
  });

  // A bank that answers with the name of the art asked for.
  const bank = (absent = []) => {
    const answer = (name) => (...args) => (absent.includes(name) ? (name === "waystoneLook" ? null : undefined) : { from: name, args });
    return Object.fromEntries(["skinLook", "ultLook", "fxLook", "lookRgba", "propLook", "teamLook", "shrineLook", "waystoneLook",
      "escortLook", "originalLook"].map((name) => [name, answer(name)]));
  };

  test("a billboard's own look: the first source it carries decides, with its kind", () => {
    const cases = [
      [{ skin: { art: "frost", part: "flight" }, fx: { spell: 3 }, art: "mage" }, "skinLook", "skin"],
      [{ ult: { key: "nova" }, fx: { spell: 3 } }, "ultLook", "spell"],
      [{ fx: { spell: 3, field: 1 }, art: "mage" }, "fxLook", "spell"],
      [{ art: "mage", prop: true }, "lookRgba", "look"],
      [{ prop: true }, "propLook", "look"],
      [{ prop: true, colorTable: 4 }, undefined, "look"],
      [{ team: 2 }, "teamLook", "look"],
      [{ team: 2, body: 7 }, undefined, "look"],
    ];
    const out = {};
    for (const [b, from, kind] of cases) {
      const got = ownLook({ imagenum: 5, ...b }, bank(), 100, out);
      assert.equal(got, out, "the record given is filled");
      assert.deepEqual([got.look?.from, got.kind], [from, kind], JSON.stringify(b));
    }
    assert.equal(ownLook({ fx: { spell: 3 } }, bank(["fxLook"]), 0).look, undefined, "absent art: no look");
    assert.deepEqual(ownLook({ prop: true, imagenum: 9, step: 2, dying: 1 }, bank(), 300).look.args, [9, 300, 2, true]);
  });

  test("the stand-in look: shrines fall back to the original art, a waystone or a Cradle floor effect without art is gone", () => {
    const cases = [
      [{ keystone: 1 }, [], ["shrineLook", true, false]],
      [{ keystone: 1 }, ["shrineLook"], ["originalLook", false, false]],
      [{ waystone: {} }, [], ["waystoneLook", true, false]],
      [{ waystone: {} }, ["waystoneLook"], [undefined, false, true]],
      [{ escort: { kind: "fx" } }, ["escortLook"], [undefined, false, true]],
      [{ escort: { kind: "body" } }, ["escortLook"], [undefined, false, false]],
      [{ body: 3 }, [], ["originalLook", false, false]],
    ];
    for (const [b, absent, want] of cases) {
      const got = standInLook(b, bank(absent), 0, { gone: true, objective: true });
      assert.deepEqual([got.look?.from, got.objective, got.gone], want, `${JSON.stringify(b)} without ${absent}`);
    }
  });

  test("the size: height and width from the look, squashed, and a rank's scale grown about the middle", () => {
    const look = { worldW: 30, worldH: 60 };
    const cases = [
      [{}, 0, { baseZ: 0, worldW: 30, drawnH: 60 }],
      [{ height: 40 }, 5, { baseZ: 5, worldW: 20, drawnH: 40 }],
      [{ height: 40, squash: 0.5, drawScale: 2 }, 0, { baseZ: 0, worldW: 40, drawnH: 40 }],
      [{ height: 40, rankMod: { scale: 2 } }, 10, { baseZ: -10, worldW: 40, drawnH: 80 }],
      [{ rankMod: { scale: 0.5 } }, 0, { baseZ: 15, worldW: 15, drawnH: 30 }],
    ];
    for (const [b, z, want] of cases) {
      const got = billboardSize(b, look, "look", z);
      assert.deepEqual({ baseZ: got.baseZ, worldW: got.worldW, drawnH: got.drawnH }, want, JSON.stringify(b));
      assert.equal(got.rank, b.rankMod);
    }
    assert.equal(billboardSize({ height: 0, drawScale: 0 }, look, "look", 0), undefined);
    assert.equal(billboardSize({ height: 40 }, { worldW: 30, worldH: 0 }, "look", 0), undefined, "art without height");
  });

  test("the level of full-colour art: the coarsest still as wide as drawn", () => {
    const levels = [{ w: 64 }, { w: 32 }, { w: 16 }, { w: 8 }];
    const cases = [[100, 64], [40, 64], [31, 32], [10, 16], [1, 8]];
    for (const [pixelW, w] of cases) assert.equal(levelForWidth(levels, pixelW).w, w, `${pixelW} px`);
  });
});
