// The objective packs: every error text by its corruption switch, the looks
// of the shrine, the waystone (fill, ring, glyphs) and the Cradle, the HD
// object packs under the body-detail tier, the pack sources with their
// manifests and warnings, the HUD icons and the two trackers.
import { before, test } from "node:test";
import assert from "node:assert/strict";
import {
  ShrinePack, WaystonePack, CradlePack, HdObjectPack, HdObjectPackSet, ShrinePackSource, WaystonePackSource,
  CradlePackSource, ShrineTracker, CradleTracker, loadShrinePack, loadWaystonePack, loadCradlePack, loadHdObjectPack,
  shrineIcon, waystoneGlyph, waystoneGlyphUrl, cropUv,
} from "../../../../../../web/engine/src/art/packs/objectivePacks.js";
import { orderRamp } from "../../../../../../web/engine/src/art/packs/bodyPacks.js";
import { SpriteBank } from "../../../../../../web/engine/src/art/spriteBank.js";
import {
  shrinePack, shrinePackBytes, SHRINE_CORRUPTIONS, waystonePack, waystonePackBytes, WAYSTONE_CORRUPTIONS, cradlePack,
  cradlePackBytes, CRADLE_CORRUPTIONS, hdObjectPack, hdObjectPackBytes, HD_OBJECT_CORRUPTIONS, shrineIndex,
  waystoneIndex, cradleIndex, fillValue, ringPixel, RING_COLOUR, eventCell, EVENT_SIZE, shrineIconIndex, teamRamps,
  basePalette, hdObjectIndex, hdFillValue, HD_CROP, STONE_H, gzip, withTrailer, manifestEntry, siteFetch,
} from "../../fixtures/artPacks.js";

const MIB = 1048576;
let shrine;
let waystone;
let cradle;
before(() => {
  shrine = new ShrinePack(shrinePackBytes());
  waystone = new WaystonePack(waystonePackBytes());
  cradle = new CradlePack(cradlePackBytes());
});

// The index at (x, y) of a column-major frame.
const at = (frame, x, y) => frame.columns[x * frame.height + y];
const rgbOf = (p) => [p & 255, (p >>> 8) & 255, (p >>> 16) & 255];

// ------------------------------------------------------------- the readers

test("every objective pack error, by the rule its switch breaks", () => {
  const shrineErrors = {
    magic: "unsupported magic", version: "unsupported version", object: "a waystone pack, not the Keystone's",
    cell: "cell [192,280] is not 192x288", range: "unsupported palette range", base: "bad base palette",
    teams: "bad team ramps", noState: "no state 33", frames: "broken: 7 frames, expected 8", sizes: "66: bad sizes",
    atlas: "restore: atlas 1344x288 is not 8 cells of 192x288", pastEnd: "100: atlas past the end",
    next: "break: bad next gone", emptyFrame: "33: frame 5 is empty", icon: "icon desecrator-64: bad sizes",
  };
  const waystoneErrors = {
    version: "unsupported version", object: "a keystone pack, not a waystone's", cell: "cell [288,192] is not 192x288",
    anchor: "the anchor is not the bottom centre", range: "unsupported palette range", base: "bad base palette",
    teams: "bad team ramps", noSet: "no set banner",
    contract: "contested: not the contract's (12 frames at 100 ms, loop true, next null, world 64x96)",
    capturedLoops: "captured: not the contract's (8 frames at 80 ms, loop true, next owned-idle, world 64x96)",
    atlas: "owned-idle: atlas 2304x287 is not 12 cells of 192x288", pastEnd: "neutralised: past the end",
    fillIndex: "capturing: frame 3 uses index 245 (240-255 are the fill's)", emptyFrame: "banner: frame 11 is empty",
    fillShape: "the fill is not over the cell", fillPastEnd: "fill: past the end", fillLow: "the fill does not reach the top",
    ringShape: "the ring is not 512 square with 20 sectors", ringPastEnd: "ring tint: past the end", sector: "ring: sector 21",
    noEvent: "ring: no neutralised", eventShape: "ring captured: not 8 frames at 80 ms", eventCrop: "ring neutralised 2: bad crop",
    eventPastEnd: "ring captured 4: past the end", glyphKey: "glyph North: bad key", glyphSize: "glyph a: size 48",
    glyphPastEnd: "glyph north-1: past the end",
  };
  const cradleErrors = {
    version: "unsupported version", size: "bad size [60,61]", range: "unsupported palette range", views: "5 views, expected 8",
    base: "bad base palette", teams: "bad team ramps", noState: "no state moving", noEffect: "no effect arrival",
    frames: "contested: 15 frames, expected 16", sizes: "idle: bad sizes",
    atlas: "checkpoint: atlas 384x48 is not 16x1 cells of 24", pastEnd: "arrival: atlas past the end",
  };
  // Integer-like set names come first in a JSON object: "33", "66", "100", ...
  const hdErrors = {
    magic: "unsupported magic", version: "unsupported version", object: "unknown object orb", density: "bad density",
    palettes: "bad palettes", noSets: "no sets", sizes: "33: bad sizes", world: "66: bad world size",
    cellMultiple: "33: cell is not 2x a whole cell", cells: "66: 7 cells, expected views x frames", crop: "33: bad crop",
    cropPastEnd: "66: crop past the end", columnSpan: "33: bad column span", emptyFrame: "33: an empty frame",
  };
  const families = [
    ["Shrine pack", ShrinePack, shrinePackBytes, SHRINE_CORRUPTIONS, shrineErrors],
    ["Waystone pack", WaystonePack, waystonePackBytes, WAYSTONE_CORRUPTIONS, waystoneErrors],
    ["Escort pack", CradlePack, cradlePackBytes, CRADLE_CORRUPTIONS, cradleErrors],
    ["HD object pack", HdObjectPack, hdObjectPackBytes, HD_OBJECT_CORRUPTIONS, hdErrors],
  ];
  for (const [prefix, Pack, bytes, switches, errors] of families) {
    assert.deepEqual(Object.keys(errors).sort(), [...switches].sort(), prefix);
    for (const corrupt of switches) {
      assert.throws(() => new Pack(bytes({ corrupt })), { message: `${prefix}: ${errors[corrupt]}` }, `${prefix} ${corrupt}`);
    }
  }
});

test("gzip limits: the three packs by their inflated size, the HD packs by their trailer before inflating", async () => {
  await assert.rejects(loadShrinePack(new Uint8Array(0)), { message: "Shrine pack: invalid compressed size" });
  await assert.rejects(loadShrinePack(gzip(new Uint8Array(16 * MIB + 1))), { message: "Shrine pack: decompressed size limit" });
  await assert.rejects(loadWaystonePack(gzip(new Uint8Array(32 * MIB + 1))), { message: "Waystone pack: decompressed size limit" });
  await assert.rejects(loadCradlePack(new Uint8Array(4 * MIB + 1)), { message: "Escort pack: invalid compressed size" });
  assert.equal((await loadCradlePack(cradlePack({ name: "Cart" }))).name, "Cart");
  const hd = hdObjectPack();
  assert.equal((await loadHdObjectPack(hd)).object, "shrine");
  // The gzip stream checks its own trailer when it ends; a trailer that
  // claims less than arrives is caught while the data still streams in.
  const long = gzip(new Uint8Array(300000).map((_, i) => (i * 7) % 251));
  for (const [bytes, size, message] of [
    [long, 200000, "decompressed size differs from the trailer"],
    [hd, hdObjectPackBytes().length + 1, "unreadable gzip data (incorrect length check)"],
    [hd, 96 * MIB + 1, "decompressed size limit"],
    [hd, 7, "wrong byte length"],
  ]) {
    await assert.rejects(loadHdObjectPack(withTrailer(bytes, size)), { message: `HD object pack: ${message}` }, String(size));
  }
});

// -------------------------------------------------------------- the shrine

test("a shrine look: the state's frame held to its eight, the pack's indices, the order's palette and emissive ramp", () => {
  assert.equal(shrine.name, "Keystone shard");
  const look = shrine.look({ state: "33", frame: 11.7, team: 2 });
  assert.equal(look.frame, shrine.look({ state: "33", frame: 7 }).frame, "held to the last frame");
  assert.equal(shrine.look({ state: "33", frame: -3 }).frame, shrine.look({ state: "33", frame: 0 }).frame);
  for (const [x, y] of [[64, 96], [70, 200], [95, 287], [127, 150], [10, 10]]) {
    assert.equal(at(look.frame, x, y), shrineIndex(2, 7, x, y), `${x},${y}`);
  }
  assert.deepEqual([look.frame.top[64], look.frame.bottom[64], look.frame.top[0]], [96, 287, -1]);
  assert.equal(look.worldH, 112);
  assert.ok(Math.abs(look.worldW - 74.67) < 0.01);
  assert.deepEqual(look.emissive, [224, 239]);
  assert.equal(look.palette.key, "shrine:moon");
  assert.deepEqual([...look.palette.rgb.subarray(3 * 224, 3 * 240)], teamRamps().moon);
  assert.deepEqual([...look.palette.rgb.subarray(3 * 5, 3 * 6)], basePalette().slice(15, 18));
  assert.equal(shrine.palette(9).key, "shrine:neutral");
  assert.equal(shrine.look({ state: "gone" }), undefined);
  assert.deepEqual(shrine.slot("break"), { frames: 8, frameMs: 100, next: "broken", loop: false });
});

test("a shrine icon in an order's colours, index 0 clear", () => {
  const icon = shrine.iconRgba("minimap-24", 1);
  assert.deepEqual([icon.w, icon.h], [24, 24]);
  const ramp = teamRamps().cinder;
  for (const [x, y] of [[0, 0], [1, 0], [5, 7]]) {
    const index = shrineIconIndex(x, y);
    const want = index === 0 ? [0, 0, 0, 0] : [...ramp.slice(3 * (index - 224), 3 * (index - 224) + 3), 255];
    assert.deepEqual([...icon.rgba.subarray(4 * (y * 24 + x), 4 * (y * 24 + x) + 4)], want, `${x},${y}`);
  }
  assert.equal(shrine.iconRgba("nothing", 1), undefined);
  assert.equal(new ShrinePack(shrinePackBytes({ icons: false })).iconRgba("minimap-24", 1), undefined);
});

// ------------------------------------------------------------ the waystone

test("a waystone capture at fill 0.5 colours the stone up to fill value 128 (level 20 of 40)", () => {
  const look = waystone.look({ set: "capturing", frame: 4, team: 1, fill: 0.5 });
  const plain = waystone.look({ set: "capturing", frame: 4, team: 1 }).frame;
  let risen = 0;
  let dimmed = 0;
  for (let x = 64; x < 128; x++) {
    for (let y = 0; y < STONE_H; y++) {
      const index = at(plain, x, y);
      const got = at(look.frame, x, y);
      if (index < 224) {
        assert.equal(got, index, "other colours stay");
        continue;
      }
      if (fillValue(y) > 128) {
        assert.equal(got, index + 16, `${x},${y} not captured yet`);
        dimmed++;
      } else {
        assert.equal(got, index, `${x},${y} captured`);
        risen++;
      }
    }
  }
  assert.ok(risen > 0 && dimmed > 0);
  assert.deepEqual(look.emissive, [224, 255]);
  assert.equal(waystone.look({ set: "banner", frame: 0 }).emissive, undefined, "the banner does not glow");
  assert.deepEqual([look.worldW, look.worldH], [64, 96]);
  assert.equal(waystone.look({ set: "owned-idle", frame: 0, fill: 0.5 }).frame, waystone.look({ set: "owned-idle", frame: 0 }).frame, "only capturing fills");
  const { rgb } = waystone.palette(3);
  assert.deepEqual([...rgb.subarray(3 * 240, 3 * 256)], teamRamps().neutral.map((v) => Math.round(v * 0.6)));
  const empty = waystone.look({ set: "capturing", frame: 4, fill: 0 }).frame;
  const full = waystone.look({ set: "capturing", frame: 4, fill: 1 }).frame;
  assert.equal(at(empty, 90, 287), at(plain, 90, 287) + 16, "nothing at 0");
  assert.equal(at(full, 90, 48), at(plain, 90, 48), "everything at 1");
});

test("filled cells are kept for at most four levels per cell, the oldest dropped", () => {
  const frame = waystone.look({ set: "capturing", frame: 0 }).frame;
  const first = waystone.filled(frame, 0.1);
  assert.equal(waystone.filled(frame, 0.1001), first, "the same level of 40");
  for (const fill of [0.3, 0.5, 0.7]) waystone.filled(frame, fill);
  assert.equal(waystone.filled(frame, 0.3), waystone.filled(frame, 0.3));
  waystone.filled(frame, 0.9);
  assert.notEqual(waystone.filled(frame, 0.1), first, "the oldest level was dropped");
});

test("the ring lights its sectors: flash, the order's ramp, its own colour, dimmed halves", () => {
  const template = ringPixel;
  // (x, y) of a tinted pixel in sector 1 and one in sector 11.
  const s1 = [256 + 230, 262];
  const s11 = [256 - 230, 250];
  assert.equal(template(...s1).sector, 1);
  assert.equal(template(...s11).sector, 11);
  const texel = (frame, [x, y]) => {
    const level = frame.levels[0];
    const i = (x - level.ox) * level.ch + (y - level.oy);
    return { rgb: rgbOf(level.rgba[i]), alpha: level.rgba[i] >>> 24, emit: level.emit[i], inten: level.inten[i] };
  };
  const lit = waystone.ringFrame({ team: 1, lit: 5 });
  const lift = Math.min(255, 1.3 * Math.max(...RING_COLOUR));
  const k = Math.round((lift / 255) * 15);
  assert.deepEqual(texel(lit, s1).rgb, teamRamps().cinder.slice(3 * k, 3 * k + 3), "lit: the order's ramp");
  assert.equal(texel(lit, s1).emit, 255);
  assert.deepEqual(texel(lit, s11).rgb, RING_COLOUR.map((c) => Math.round(c / 2)), "unlit: halved");
  assert.equal(texel(lit, s11).emit, 0);
  assert.equal(texel(lit, s11).alpha, 255);
  assert.deepEqual(texel(waystone.ringFrame({ team: 2, lit: 20, flash: true }), s11).rgb, [236, 242, 250]);
  const idle = waystone.ringFrame({ team: 0, lit: 0 });
  assert.deepEqual(texel(idle, s1).rgb, RING_COLOUR);
  assert.equal(texel(idle, s1).emit, Math.round(0.45 * 255));
  assert.deepEqual(texel(waystone.ringFrame({ team: 0, lit: 3 }), s1).rgb, RING_COLOUR, "lit without order: its own colour");
  const untinted = [256 + 205, 256];
  assert.deepEqual(texel(lit, untinted).rgb, RING_COLOUR, "untinted pixels keep their colour");
  assert.equal(texel(lit, untinted).inten, Math.round((Math.max(...RING_COLOUR) * 31) / 255));
  const level = lit.levels[0];
  assert.deepEqual([level.w, level.h, level.ox, level.oy, level.cw, level.ch], [512, 512, 6, 6, 500, 500]);
});

test("ring events: the event's cell as a frame of its size, tinted toward the order", () => {
  const frame = waystone.ringFrame({ team: 3, event: { kind: "captured", frame: 2 } });
  const cell = eventCell(2);
  const level = frame.levels[0];
  assert.deepEqual([level.w, level.h, level.ox, level.oy, level.cw, level.ch], [EVENT_SIZE, EVENT_SIZE, cell.x, cell.y, cell.w, cell.h]);
  const t = cell.tint / 255;
  const lift = Math.min(255, 1.3 * Math.max(...cell.rgb));
  const k = Math.round((lift / 255) * 15);
  const ramp = orderRamp("reed", teamRamps().reed).slice(3 * k, 3 * k + 3);
  assert.deepEqual(rgbOf(level.rgba[0]), cell.rgb.map((c, i) => Math.round(c + (ramp[i] - c) * t)));
  assert.equal(level.emit[0], Math.round(t * 255));
  assert.deepEqual(rgbOf(waystone.ringFrame({ event: { kind: "captured", frame: 2 } }).levels[0].rgba[0]), cell.rgb);
  assert.equal(waystone.ringFrame({ event: { kind: "neutralised", frame: 7 } }), undefined, "an empty cell");
});

test("the ring cache holds 16 compositions; the 17th new key drops the least recently used", () => {
  const pack = new WaystonePack(waystonePackBytes());
  const first = pack.ringFrame({ team: 1, lit: 0 });
  for (let lit = 1; lit <= 15; lit++) pack.ringFrame({ team: 1, lit });
  assert.equal(pack.ringKeys.length, 16);
  assert.equal(pack.ringFrame({ team: 1, lit: 0 }), first, "kept, and now the most recent");
  pack.ringFrame({ team: 2, lit: 0 });
  assert.equal(pack.ringKeys.length, 16);
  assert.ok(pack.ringKeys.includes("r:0:1:0"));
  assert.ok(!pack.ringKeys.includes("r:1:1:0"), "the least recently used went");
});

test("glyphs: the smallest stored size that is large enough, mono without an order, tinted through the mask with one", () => {
  assert.deepEqual(waystone.glyphIds, ["a", "north-1"]);
  assert.equal(waystone.glyphRgba("a", 40, 0).size, 64);
  assert.equal(waystone.glyphRgba("a", 20, 0).size, 32);
  assert.equal(waystone.glyphRgba("a", 128, 0).size, 64, "else the largest");
  const mono = waystone.glyphRgba("a", 32, 0);
  assert.deepEqual([...mono.rgba.subarray(4 * 300, 4 * 301)], [300 % 256, 0, 0, 255]);
  const tinted = waystone.glyphRgba("a", 32, 1);
  const k = Math.round((Math.min(255, 1.15 * 200) / 255) * 15);
  assert.deepEqual([...tinted.rgba.subarray(0, 4)], [...teamRamps().cinder.slice(3 * k, 3 * k + 3), 255], "mask 255");
  assert.deepEqual([...tinted.rgba.subarray(4, 8)], [200, 200, 200, 255], "mask 0");
  assert.equal(waystone.glyphRgba("zz", 32, 1), undefined);
});

// --------------------------------------------------------------- the Cradle

test("a Cradle facing the viewer shows view 0, sector 1 view 7; effects have one view and their own size", () => {
  const body = (facing) => cradle.look({ kind: "body", state: "moving", frame: 3, team: 1 }, facing);
  assert.equal(body(0).frame, cradle.frame("moving", 0, 3));
  assert.equal(body(255).frame, cradle.frame("moving", 0, 3));
  assert.equal(body(256).frame, cradle.frame("moving", 7, 3));
  assert.equal(body(-256).frame, cradle.frame("moving", 0, 3));
  assert.equal(body(2048).frame, cradle.frame("moving", 4, 3));
  assert.equal(at(body(512).frame, 0, 0), 224 + 7, "the view is in the pixels");
  assert.equal(at(body(0).frame, 2, 5), cradleIndex(1, 0, 3, 2, 5));
  assert.deepEqual([body(0).worldW, body(0).worldH, body(0).palette.key], [40, 40, "escort:cinder"]);
  const fx = cradle.look({ kind: "fx", effect: "arrival", frame: 20, team: 2 }, 1000);
  assert.equal(fx.frame, cradle.frame("arrival", 0, 15));
  assert.deepEqual([fx.frame.width, fx.worldW], [24, 60]);
  assert.deepEqual(fx.emissive, [224, 239]);
  assert.equal(cradle.frameMs("arrival"), 90);
  assert.equal(cradle.look({ kind: "body", state: "asleep" }), undefined);
});

// ------------------------------------------------------------- HD objects

function hdSite(packs) {
  const files = new Map();
  const entries = [];
  for (const [key, bytes] of Object.entries(packs)) {
    files.set(`/art/${key}.mwo.gz`, bytes);
    entries.push(manifestEntry(key, `/art/${key}.mwo.gz`, bytes));
  }
  files.set("/art/objects-hd.json", { packs: entries });
  return siteFetch(files);
}

function settled(set, count) {
  return new Promise((resolve) => {
    const seen = [];
    const done = (what) => {
      seen.push(what);
      if (seen.length === count) resolve(seen);
    };
    set.onLoaded = (info) => done(info);
    set.onFailed = (key, message) => done({ key, message });
  });
}

test("at tier 1 no HD object pack is fetched; at tier 4 the 2x and then the 4x, one at a time", async () => {
  const fetch = hdSite({ "shrine-2x": hdObjectPack({ density: 2 }), "shrine-4x": hdObjectPack({ density: 4 }) });
  const set = new HdObjectPackSet(fetch, undefined, () => assert.fail("no warning"));
  const oneXFrame = shrine.look({ state: "66", frame: 2 }).frame;
  assert.equal(set.mips("shrine", shrine, "66", 0, 2, oneXFrame), undefined);
  set.want("shrine", shrine);
  assert.equal(fetch.calls.length, 0, "tier 1 fetches nothing");
  set.setTier(4);
  const loaded = settled(set, 2);
  assert.equal(set.mips("shrine", shrine, "66", 0, 2, oneXFrame), undefined, "nothing loaded yet");
  assert.deepEqual([set.state.loading, set.state.queued], ["shrine-2x", ["shrine-4x"]]);
  const infos = await loaded;
  assert.deepEqual(infos.map((i) => [i.key, i.object, i.density]), [["shrine-2x", "shrine", 2], ["shrine-4x", "shrine", 4]]);
  const mips = set.mips("shrine", shrine, "66", 0, 2, oneXFrame);
  assert.equal(mips.length, 3);
  assert.equal(mips[0], oneXFrame);
  assert.equal(mips[2], set.pack("shrine", 4).cell("66", 0, 2));
  // "66" is the second set in the pack (after "33").
  assert.equal(at(mips[1], 1, 2), hdObjectIndex(1, 0, 2, 1, 2));
  assert.deepEqual(mips[1].cell, { w: 384, h: 576, x: 191, y: 572 });
  set.setTier(2);
  assert.deepEqual(set.state.ready, ["shrine-2x"]);
  set.release("waystone");
  assert.deepEqual(set.state.ready, ["shrine-2x"]);
  set.release();
  assert.deepEqual(set.state.ready, []);
});

test("an HD object pack that does not fit its 1x pack is refused, warned about once per object", async () => {
  const mismatches = {
    "shrine-2x": [{ mismatch: "palette" }, "palette differs from the 1x pack's"],
    "shrine-4x": [{ density: 2 }, "pack is shrine 2x"],
    "waystone-2x": [{ object: "waystone", mismatch: "set" }, "no fill"],
    "waystone-4x": [{ object: "waystone", density: 4, mismatch: "cell" }, "neutral-idle: cell 772x1152 is not 4x 192x288"],
    "cradle-2x": [{ object: "cradle", mismatch: "world" }, "moving: world 40.5x40, 1x 40x40"],
    "cradle-4x": [{ object: "cradle", density: 4, mismatch: "views" }, "contested: views or frames differ from 1x"],
  };
  const fetch = hdSite(Object.fromEntries(Object.entries(mismatches).map(([key, [options]]) => [key, hdObjectPack(options)])));
  const warnings = [];
  const set = new HdObjectPackSet(fetch, undefined, (text) => warnings.push(text));
  set.setTier(4);
  const failures = settled(set, 6);
  set.want("shrine", shrine);
  set.want("waystone", waystone);
  set.want("cradle", cradle);
  const got = Object.fromEntries((await failures).map(({ key, message }) => [key, message]));
  assert.deepEqual(got, Object.fromEntries(Object.entries(mismatches).map(([key, [, message]]) => [key, message])));
  assert.deepEqual(warnings, [
    "[shrine] HD pack shrine-2x did not load (palette differs from the 1x pack's): the 1x Keystone shrine is drawn; docs/SHRINE.md",
    "[waystone] HD pack waystone-2x did not load (no fill): the 1x waystone is drawn; docs/WARFRONT.md",
    "[escort] HD pack cradle-2x did not load (moving: world 40.5x40, 1x 40x40): the 1x Keystone Cradle is drawn; docs/ESCORT.md",
  ]);
  const calls = fetch.calls.length;
  set.want("shrine", shrine);
  assert.equal(fetch.calls.length, calls, "failures are remembered until retried");
  assert.equal(set.retry(), true);
});

test("cropUv gives a frame's crop as fractions of its cell", () => {
  const frame = { width: 3, height: 4, cell: { w: 12, h: 16, x: 6, y: 10 } };
  assert.deepEqual(cropUv(frame), { l: 0.5, r: 0.75, b: 1 - 14 / 16, t: 1 - 10 / 16 });
  assert.deepEqual(cropUv(frame, true), { l: 0.25, r: 0.5, b: 1 - 14 / 16, t: 1 - 10 / 16 });
  assert.deepEqual(cropUv({ width: 3, height: 4 }), { l: 0, r: 1, b: 0, t: 1 });
});

// ---------------------------------------------------------------- sources

function packSite(kind, bytes, manifest = "/art/shrine.json") {
  return siteFetch(new Map([[manifest, manifestEntry(kind, `/art/${kind}.gz`, bytes)], [`/art/${kind}.gz`, bytes]]));
}

test("a source loads its pack once on first look, and keeps the first failure, warned once, until retried", async () => {
  const warnings = [];
  const source = new ShrinePackSource(packSite("shrine", shrinePack()), undefined, (t) => warnings.push(t));
  assert.equal(source.state, "idle");
  assert.equal(source.look({ state: "100", frame: 0, team: 1 }), undefined, "asked for");
  assert.equal(source.state, "loading");
  const changes = [];
  source.onChange((state) => changes.push(state));
  const pack = await source.load();
  assert.equal(source.state, "ready");
  assert.equal(source.ready, pack);
  assert.deepEqual(changes, ["ready"]);
  assert.equal(source.look({ state: "100", frame: 0, team: 1 }).frame, pack.look({ state: "100", frame: 0 }).frame);

  const good = shrinePack();
  const cases = [
    [siteFetch({ "/art/shrine.json": 404 }), "no shrine pack (404)"],
    [siteFetch({ "/art/shrine.json": { url: "/art/s.gz" } }), "shrine manifest invalid"],
    [siteFetch({ "/art/shrine.json": manifestEntry("s", "/art/s.gz", good), "/art/s.gz": 500 }), "pack unavailable (500)"],
    [siteFetch({ "/art/shrine.json": { ...manifestEntry("s", "/art/s.gz", good), bytes: good.length + 1 }, "/art/s.gz": good }), "pack size differs from the manifest"],
    [siteFetch({ "/art/shrine.json": manifestEntry("s", "/art/s.gz", good), "/art/s.gz": good.map((b, i) => (i === 40 ? b ^ 1 : b)) }), "pack checksum differs"],
    [packSite("s", shrinePack({ corrupt: "next" })), "Shrine pack: break: bad next gone"],
  ];
  for (const [fetch, reason] of cases) {
    const said = [];
    const failing = new ShrinePackSource(fetch, undefined, (t) => said.push(t));
    assert.equal(await failing.load(), undefined, reason);
    assert.deepEqual([failing.state, failing.failure], ["failed", reason]);
    assert.equal(failing.look({ state: "100" }), undefined);
    await failing.load();
    assert.deepEqual(said, [`[shrine] the Keystone shrine pack did not load (${reason}): the legacy pillars are drawn instead; docs/SHRINE.md "Fallback"`]);
  }
  const flaky = [siteFetch({ "/art/shrine.json": 503 })];
  const retried = new ShrinePackSource((...args) => flaky[0](...args), undefined, () => {});
  await retried.load();
  flaky[0] = packSite("shrine", good);
  assert.ok(await retried.retry(), "loads again");
  assert.equal(retried.state, "ready");
  assert.deepEqual(warnings, []);
});

test("the waystone and Cradle sources warn in their own words and read their own manifests", async () => {
  const said = [];
  const way = new WaystonePackSource(siteFetch({}), undefined, (t) => said.push(t));
  const cart = new CradlePackSource(siteFetch({}), undefined, (t) => said.push(t));
  await way.load();
  await cart.load();
  assert.deepEqual(said, [
    '[waystone] the waystone pack did not load (no waystone pack (404)): simple markers are drawn instead; docs/WARFRONT.md "Art"',
    '[escort] the Keystone Cradle pack did not load (no escort pack (404)): a plain marker is drawn; docs/ESCORT.md "Fallback"',
  ]);
  const okCart = new CradlePackSource(packSite("escort", cradlePack(), "/art/escort.json"), undefined, () => {});
  await okCart.load();
  assert.equal(okCart.look({ kind: "body", state: "idle", frame: 0 }, 512).frame, okCart.ready.frame("idle", 7, 0));
});

test("with HD objects in force a filling waystone fills every HD level with its own density's map", async () => {
  const hd = new HdObjectPackSet(hdSite({ "waystone-2x": hdObjectPack({ object: "waystone", density: 2 }) }), undefined, () => {});
  hd.setTier(2);
  const source = new WaystonePackSource(packSite("waystone", waystonePack(), "/art/waystone.json"), undefined, () => {}, { hd });
  await source.load();
  const state = { set: "capturing", frame: 5, team: 2, fill: 0.5 };
  const loaded = settled(hd, 1);
  assert.equal(source.look(state).mips, undefined, "1x until the HD pack arrives");
  await loaded;
  const look = source.look(state);
  assert.equal(look.mips.length, 2);
  assert.equal(look.mips[0], source.ready.look(state).frame, "the 1x level keeps the 1x fill");
  assert.equal(look.frame, look.mips[1]);
  // "capturing" is the third set; its HD crop holds order pixels only where
  // the fixture's rule gives them, so fill the crop by hand and compare.
  const raw = hd.pack("waystone", 2).cell("capturing", 0, 5);
  const threshold = 128;
  for (let c = 0; c < HD_CROP.w; c++) {
    for (let r = 0; r < HD_CROP.h; r++) {
      const index = at(raw, c, r);
      const lifted = index >= 224 && index <= 239 && hdFillValue(r) > threshold;
      assert.equal(at(look.frame, c, r), lifted ? index + 16 : index, `${c},${r}`);
    }
  }
  assert.ok(look.frame.columns !== raw.columns, "a filled copy");
});

// ------------------------------------------------------------- HUD icons

// A canvas factory for node: records the pixels put on each canvas.
function recordingCanvases() {
  const made = [];
  const make = (w, h) => {
    const canvas = {
      width: w,
      height: h,
      pixels: null,
      getContext: () => ({
        createImageData: (iw, ih) => ({ width: iw, height: ih, data: new Uint8ClampedArray(iw * ih * 4) }),
        putImageData: (image) => {
          canvas.pixels = image.data;
        },
      }),
      toDataURL: (type) => `data:${type};${made.indexOf(canvas)}`,
    };
    made.push(canvas);
    return canvas;
  };
  return { make, made };
}

test("HUD icons: shrine icons and waystone glyphs as canvases, each made once, a missing glyph kept as none", async () => {
  const shrines = new ShrinePackSource(packSite("shrine", shrinePack()), undefined, () => {});
  const stones = new WaystonePackSource(packSite("waystone", waystonePack(), "/art/waystone.json"), undefined, () => {});
  const { make, made } = recordingCanvases();
  assert.equal(shrineIcon("stonebreaker-64", 1, shrines, make), undefined, "the pack starts loading");
  assert.equal(waystoneGlyph("a", 40, 2, stones, make), undefined);
  await Promise.all([shrines.load(), stones.load()]);
  const icon = shrineIcon("stonebreaker-64", 1, shrines, make);
  assert.deepEqual([icon.width, icon.height], [64, 64]);
  assert.deepEqual([...icon.pixels], [...shrines.ready.iconRgba("stonebreaker-64", 1).rgba]);
  assert.equal(shrineIcon("stonebreaker-64", 1, shrines, make), icon);
  assert.notEqual(shrineIcon("stonebreaker-64", 2, shrines, make), icon);
  const glyph = waystoneGlyph("a", 40, 2, stones, make);
  assert.equal(glyph.width, 64);
  assert.equal(waystoneGlyph("a", 64, 2, stones, make), glyph, "40 asks for 64");
  assert.equal(waystoneGlyph("a", 200, 2, stones, make).width, 64, "128 asked, 64 the largest stored");
  const count = made.length;
  assert.equal(waystoneGlyph("zz", 32, 1, stones, make), undefined);
  assert.equal(waystoneGlyph("zz", 32, 1, stones, make), undefined);
  assert.equal(made.length, count, "a missing glyph makes no canvas");
  const url = waystoneGlyphUrl("a", 64, 2, stones, make);
  assert.equal(url, `data:image/png;${made.indexOf(glyph)}`);
  assert.equal(waystoneGlyphUrl("a", 64, 2, stones, make), url);
  assert.equal(waystoneGlyphUrl("zz", 64, 2, stones, make), undefined);
});

test("the sprite bank's objective looks answer from their sources", async () => {
  const bank = new SpriteBank({ byNumber: () => undefined }, async () => undefined);
  assert.equal(bank.shrineLook({ state: "100" }), undefined, "no source, no look");
  const shrines = new ShrinePackSource(packSite("shrine", shrinePack()), undefined, () => {});
  const stones = new WaystonePackSource(packSite("waystone", waystonePack(), "/art/waystone.json"), undefined, () => {});
  const carts = new CradlePackSource(packSite("escort", cradlePack(), "/art/escort.json"), undefined, () => {});
  bank.setShrineArt(shrines);
  bank.setWaystoneArt(stones);
  bank.setEscortArt(carts);
  await Promise.all([shrines.load(), stones.load(), carts.load()]);
  assert.equal(bank.shrineLook({ state: "break", frame: 3, team: 1 }).frame, shrines.ready.look({ state: "break", frame: 3 }).frame);
  assert.equal(bank.waystoneLook({ set: "banner", frame: 2 }).frame, stones.ready.look({ set: "banner", frame: 2 }).frame);
  assert.equal(bank.waystoneRing({ team: 1, lit: 4 }), stones.ready.ringFrame({ team: 1, lit: 4 }));
  assert.equal(bank.escortLook({ kind: "body", state: "idle", frame: 1 }, 512).frame, carts.ready.frame("idle", 7, 1));
  assert.equal(at(bank.waystoneLook({ set: "neutral-idle", frame: 1 }).frame, 70, 100), waystoneIndex(0, 1, 70, 100));
});

// --------------------------------------------------------------- trackers

test("the shrine tracker: tiers by health, the break and restore shots, the per-shrine loop", () => {
  const tracker = new ShrineTracker();
  assert.deepEqual(tracker.update(7, 2, 34, 0), { state: "66", frame: Math.floor((7 * 377) / 120) % 8, team: 2 }, "34 is tier 66");
  const tiers = [[100, "100"], [67, "100"], [66, "66"], [33, "33"], [1, "33"], [0, "broken"], [-5, "broken"], [NaN, "broken"]];
  for (const [health, tier] of tiers) assert.equal(new ShrineTracker().update(1, 1, health, 0).state, tier, String(health));
  tracker.update(7, 2, 10, 1000);
  assert.equal(tracker.update(7, 2, 10, 1000).state, "33", "no shot between living tiers");
  const fall = 5000;
  for (let f = 0; f < 8; f++) {
    for (const into of [0, 89]) {
      assert.deepEqual(tracker.update(7, 2, 0, fall + 90 * f + into), { state: "break", frame: f, team: 2 }, `break frame ${f}`);
    }
  }
  const after = tracker.update(7, 2, 0, fall + 720);
  assert.equal(after.state, "broken");
  assert.equal(after.frame, Math.floor((fall + 720 + 7 * 377) / 120) % 8);
  assert.deepEqual(tracker.state, [{ id: 7, tier: "broken", shot: null }]);
  assert.deepEqual(tracker.update(7, 5, 50, 9000), { state: "restore", frame: 0, team: 0 });
  assert.deepEqual(tracker.state, [{ id: 7, tier: "66", shot: { state: "restore", start: 9000 } }]);
  assert.equal(new ShrineTracker().update(300, 1, 0, 0).state, "broken", "a first sighting plays no shot");
  assert.equal(new ShrineTracker().update(300, 1, 90, 0).frame, Math.floor(((300 % 256) * 377) / 120) % 8);
  tracker.reset();
  assert.deepEqual(tracker.state, []);
});

test("the Cradle tracker: its state and frame by phase, checkpoint and arrival effects for 16 frames", () => {
  const tracker = new CradleTracker();
  const at0 = { x: 1, y: 2, z: 3 };
  const phases = [[1, "moving", 80], [3, "moving", 80], [2, "contested", 110], [4, "idle", 150], [0, "idle", 150]];
  for (const [phase, state, period] of phases) {
    assert.deepEqual(new CradleTracker().update({ attackers: 2, phase, reached: 0 }, at0, 1000), { kind: "body", state, frame: Math.floor(1000 / period) % 16, team: 2 });
  }
  assert.equal(new CradleTracker().update({ attackers: 7, phase: 1 }, at0, 0).team, 0);
  tracker.update({ attackers: 1, phase: 1, reached: 1 }, at0, 0);
  assert.deepEqual(tracker.effects(10), [], "the first update only notes the count");
  tracker.update({ attackers: 1, phase: 1, reached: 2 }, { x: 5, y: 6, z: 7 }, 100);
  tracker.update({ attackers: 1, phase: 4, reached: 2 }, { x: 8, y: 9, z: 10 }, 200);
  tracker.update({ attackers: 1, phase: 4, reached: 2 }, at0, 300);
  assert.deepEqual(tracker.effects(100 + 70 * 3), [
    { kind: "fx", effect: "checkpoint", frame: 3, team: 1, x: 5, y: 6, z: 7 },
    { kind: "fx", effect: "arrival", frame: 1, team: 1, x: 8, y: 9, z: 10 },
  ]);
  assert.deepEqual(tracker.effects(100 + 70 * 16).map((e) => e.effect), ["arrival"], "the checkpoint is over");
  assert.deepEqual(tracker.effects(200 + 90 * 16), []);
  tracker.update({ attackers: 1, phase: 4, reached: 2 }, at0, 5000);
  assert.deepEqual(tracker.effects(5000), [], "only the first arrival");
  tracker.reset();
  tracker.update({ attackers: 1, phase: 4, reached: 9 }, at0, 6000);
  assert.deepEqual(tracker.effects(6000), []);
});
