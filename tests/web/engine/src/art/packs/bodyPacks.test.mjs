// Body packs, HD arena bodies and natives: every error text by its
// corruption switch, the frame choice, the palettes, the tiers, the fallback
// mage and the natives records.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  BodyPack, HdBodyPack, loadBodyPack, loadHdBodyPack, BodyPackSet, HdBodyPackSet, bodyFrameAt, facingSector, cellRgba,
  orderRamp, paletteSignature, loadNatives, imageNatives, ImageNatives, nativeKey,
} from "../../../../../../web/engine/src/art/packs/bodyPacks.js";
import { failureKind } from "../../../../../../web/engine/src/files/fetching.js";
import {
  bodyPack, bodyPackBytes, BODY_CORRUPTIONS, hdBodyPack, hdBodyPackBytes, HD_BODY_CORRUPTIONS, bodyIndex, teamRamps,
  skinRamps, basePalette, gzip, manifestEntry, siteFetch, gridNatives, imageNativesDoc, NATIVES_CORRUPTIONS,
  IMAGE_NATIVES_CORRUPTIONS,
} from "../../fixtures/artPacks.js";

const WALK = 10; // model 0's walk image
const DEATH = 21; // model 0's death image

// -------------------------------------------------------------- the readers

test("every body pack error, by the rule its switch breaks", () => {
  const expected = {
    length: "wrong byte length",
    magic: "unsupported magic",
    truncatedHeader: "truncated header",
    headerJson: "header is not JSON",
    version: "unsupported version",
    mage: "unknown mage nobody",
    tones: "tones differ from the game's",
    defaultTone: "bad default tone",
    ranges: "unsupported palette ranges",
    base: "bad base palette",
    teams: "bad team ramps",
    skins: "bad skin ramps",
    sets: "no frames",
    noCrouch: "no crouch",
    views: "walk: 8 views, expected 5",
    sizes: "float: bad sizes",
    atlas: "walk: atlas 13x20 is not 4x5 cells",
    pastEnd: "death: atlas past the end",
    playback: "walk: bad playback",
    emptyCell: "crouch: view 1 frame 0 is empty",
  };
  assert.deepEqual(Object.keys(expected).sort(), [...BODY_CORRUPTIONS].sort());
  for (const corrupt of BODY_CORRUPTIONS) {
    assert.throws(() => new BodyPack(bodyPackBytes({ corrupt })), { message: `Body pack: ${expected[corrupt]}` }, corrupt);
  }
});

test("a body pack inflates within its limits, and only death's last frame may be empty while held", async () => {
  const pack = await loadBodyPack(bodyPack({ mage: "seer" }));
  assert.equal(pack.mage, "seer");
  assert.equal(pack.name, "Ash Seer");
  assert.equal((await loadBodyPack(bodyPack({ name: "Custom" }))).name, "Custom");
  await assert.rejects(loadBodyPack(new Uint8Array(0)), { message: "Body pack: invalid compressed size" });
  await assert.rejects(loadBodyPack(gzip(new Uint8Array(8 * 1048576 + 1))), { message: "Body pack: decompressed size limit" });
  assert.ok(new BodyPack(bodyPackBytes({ emptyDeathEnd: true })));
  assert.throws(() => new BodyPack(bodyPackBytes({ emptyDeathEnd: true, hold: false })), { message: "Body pack: death: view 0 frame 2 is empty" });
});

test("every HD body pack error, by the rule its switch breaks", () => {
  const expected = {
    magic: "unsupported magic",
    version: "unsupported version",
    mage: "unknown mage nobody",
    density: "bad density",
    palettes: "bad palettes",
    noFloat: "no float",
    views: "crouch: 1 views, expected 5",
    sizes: "walk: bad sizes",
    cellMultiple: "walk: cell is not 2x a whole cell",
    playback: "walk: bad playback",
    cells: "walk: 19 cells, expected views x frames",
    crop: "walk: bad crop",
    cropPastEnd: "death: crop past the end",
    columnSpan: "walk: bad column span",
    emptyFrame: "walk: an empty frame",
  };
  assert.deepEqual(Object.keys(expected).sort(), [...HD_BODY_CORRUPTIONS].sort());
  for (const corrupt of HD_BODY_CORRUPTIONS) {
    assert.throws(() => new HdBodyPack(hdBodyPackBytes({ corrupt })), { message: `HD body pack: ${expected[corrupt]}` }, corrupt);
  }
});

test("an odd-sized HD crop is followed by one zero byte before its column rows", async () => {
  const hd = await loadHdBodyPack(hdBodyPack({ density: 2 }));
  const cell = hd.cell("walk", 2, 1); // 1× cell 3 × 4, so 6 × 8 at 2×; crop 5 × 7 = 35 indices
  assert.deepEqual(cell.cell, { w: 6, h: 8, x: 1, y: 1 });
  assert.equal(cell.columns.length, 35);
  for (let c = 0; c < 5; c++) {
    for (let r = 0; r < 7; r++) assert.equal(cell.columns[c * 7 + r], bodyIndex(0, 2, 1, c, r));
  }
  assert.deepEqual([...cell.top], [0, 0, 0, 0, 0]);
  assert.deepEqual([...cell.bottom], [6, 6, 6, 6, 6]);
  assert.equal(new HdBodyPack(hdBodyPackBytes({ nullDeathEnd: true })).cell("death", 0, 2), undefined);
});

test("an HD pack fits its 1x pack only with the same mage, palettes, sizes and playback", async () => {
  const oneX = new BodyPack(bodyPackBytes());
  assert.equal(new HdBodyPack(hdBodyPackBytes({ density: 4 })).fits(oneX), undefined);
  const cases = [
    [{ mage: "seer" }, "pack is seer, not male"],
    [{ mismatch: "palette" }, "palette differs from the 1x pack's"],
    [{ mismatch: "world" }, "walk: world 21x30, 1x 20x30"],
    [{ mismatch: "cell" }, "crouch: cell 8x8 is not 2x 3x4"],
    [{ mismatch: "playback" }, "walk: views, frames or playback differ from 1x"],
  ];
  for (const [options, reason] of cases) assert.equal(new HdBodyPack(hdBodyPackBytes(options)).fits(oneX), reason);
});

// ---------------------------------------------------------- frame choice

test("facing sectors: sector 0 spans -256..255", () => {
  const cases = [[0, 0], [255, 0], [256, 1], [-256, 0], [-257, 7], [767, 1], [768, 2], [3839, 7], [3840, 0], [4095, 0], [4096 + 256, 1]];
  for (const [facing, sector] of cases) assert.equal(facingSector(facing), sector, `facing ${facing}`);
});

test("frame choice for bodies", () => {
  const walk = { views: 5, frames: 4, playback: [0, 1, 2, 3] };
  const float = { views: 8, frames: 2, playback: [1, 0] };
  const death = { views: 1, frames: 3, playback: [0] };
  const cases = [
    ["5 views from the front", walk, 0, 1, false, { view: 0, frame: 1, mirrored: false }],
    ["5 views, sector 2", walk, 2, 5, false, { view: 2, frame: 1, mirrored: false }],
    ["5 views, sector 6 mirrors view 2 and reverses the playback", walk, 6, 1, false, { view: 2, frame: 2, mirrored: true }],
    ["5 views, sector 5", walk, 5, 0, false, { view: 3, frame: 3, mirrored: true }],
    ["8 views use the sector", float, 6, 1, false, { view: 6, frame: 0, mirrored: false }],
    ["a negative step wraps", float, 3, -1, false, { view: 3, frame: 0, mirrored: false }],
    ["dying holds the last frame", death, 4, 9, true, { view: 0, frame: 2, mirrored: false }],
    ["dying starts at frame 0", death, 4, -3, true, { view: 0, frame: 0, mirrored: false }],
    ["a dying walk shows view 0", walk, 6, 2.7, true, { view: 0, frame: 2, mirrored: false }],
    ["playback past the frames is capped", { views: 8, frames: 2, playback: [5] }, 1, 0, false, { view: 1, frame: 1, mirrored: false }],
  ];
  for (const [name, set, sector, step, dying, want] of cases) assert.deepEqual(bodyFrameAt(set, sector, step, dying), want, name);
});

test("a body look: death only for the dying, the chosen cell's indices, mirrored RGBA", () => {
  const pack = new BodyPack(bodyPackBytes());
  assert.equal(pack.look("walk", 0, 0, true, 1), undefined);
  assert.equal(pack.look("death", 0, 0, false, 1), undefined);
  const look = pack.look("walk", 6 * 512, 1, false, 2);
  assert.equal(look.mirrored, true);
  assert.equal(look.worldW, 20);
  assert.equal(look.worldH, 30);
  assert.equal(look.frame, pack.cell("walk", 2, 2));
  const { frame } = look;
  assert.equal(frame.columns[1 * 4 + 3], bodyIndex(0, 2, 2, 1, 3));
  assert.deepEqual([...frame.top], [0, 0, 0]);
  assert.deepEqual([...frame.bottom], [3, 3, 3]);
  const rgba = cellRgba(frame, look.palette, true);
  // Row 3, drawn column 0 is stored column 2 when mirrored.
  const index = bodyIndex(0, 2, 2, 2, 3);
  const at = (3 * 3 + 0) * 4;
  assert.deepEqual([...rgba.subarray(at, at + 4)], [...look.palette.rgb.subarray(3 * index, 3 * index + 3), 255]);
});

// ---------------------------------------------------------------- palettes

test("a palette writes the order ramp at 224..239 and the tone's ramp at 240..255", () => {
  const pack = new BodyPack(bodyPackBytes());
  const base = basePalette();
  const teams = teamRamps();
  const skins = skinRamps();
  const cases = [
    [1, undefined, "cinder", "fair"],
    [2, "very-deep", "moon", "very-deep"],
    [3, 3, "reed", "light-olive"],
    [0, 99, "neutral", "fair"],
    [7, "nonsense", "neutral", "fair"],
  ];
  for (const [team, tone, order, toneKey] of cases) {
    const palette = pack.palette(team, tone);
    assert.equal(palette.key, `male:${order}:${toneKey}`);
    assert.deepEqual([...palette.rgb.subarray(0, 672)], base.slice(0, 672));
    assert.deepEqual([...palette.rgb.subarray(672, 720)], teams[order], `${order} ramp`);
    assert.deepEqual([...palette.rgb.subarray(720, 768)], skins[toneKey], `${toneKey} ramp`);
  }
  const p = pack.palette(0);
  assert.equal(p.inten[0], 0);
  assert.equal(p.inten[224], 1, "black still has intensity 1");
  assert.equal(p.inten[5], 30, "(5, 250, 35): round(250 × 31/255)");
  assert.equal(p.abgr[5], ((255 << 24) | (35 << 16) | (250 << 8) | 5) >>> 0);
  assert.equal(pack.palette(1), pack.palette(1, "fair"), "cached");
});

test("the reed shift leaves a green ramp as it is and turns another one greener, in gamut", () => {
  const green = teamRamps().reed;
  assert.deepEqual(orderRamp("reed", green), green);
  const yellow = Array.from({ length: 16 }, (_, k) => [100 + 10 * k, 100 + 10 * k, 0]).flat();
  const shifted = orderRamp("reed", yellow);
  assert.notDeepEqual(shifted, yellow);
  assert.equal(shifted.length, 48);
  for (let i = 0; i < 48; i += 3) {
    const [r, g, b] = shifted.slice(i, i + 3);
    assert.ok([r, g, b].every((v) => Number.isInteger(v) && v >= 0 && v <= 255));
    assert.ok(g > r, `entry ${i / 3} leans green: ${r}, ${g}, ${b}`);
  }
  assert.equal(orderRamp("reed", [...yellow]), shifted, "cached by its colours");
  const grey = Array.from({ length: 16 }, (_, k) => [8 * k, 8 * k, 8 * k]).flat();
  const greyShifted = orderRamp("reed", grey);
  for (let i = 0; i < 48; i++) assert.ok(Math.abs(greyShifted[i] - grey[i]) <= 1, "no chroma to turn");
  assert.equal(orderRamp("cinder", yellow), yellow, "other orders are used unchanged");
  const pack = new BodyPack(bodyPackBytes({ teams: { ...teamRamps(), reed: yellow } }));
  assert.deepEqual([...pack.palette(3).rgb.subarray(672, 720)], shifted);
});

test("the palette signature names the palettes, ramps, tones and default tone", () => {
  const oneX = new BodyPack(bodyPackBytes());
  const hd = new HdBodyPack(hdBodyPackBytes());
  assert.equal(hd.paletteSig, oneX.paletteSig);
  assert.notEqual(new BodyPack(bodyPackBytes({ defaultTone: "fair" })).paletteSig, new BodyPack(bodyPackBytes({ defaultTone: "fair", teams: { ...teamRamps(), moon: teamRamps().cinder } })).paletteSig);
  assert.notEqual(new BodyPack(bodyPackBytes({ defaultTone: "porcelain" })).paletteSig, oneX.paletteSig);
  const objects = paletteSignature(basePalette(), teamRamps());
  assert.equal(JSON.parse(objects).length, 5);
});

// ------------------------------------------------------------- the HD set

function hdSite(packs) {
  const files = new Map();
  const entries = [];
  for (const [key, bytes] of Object.entries(packs)) {
    const url = `/art/${key}.mwh.gz`;
    files.set(url, bytes);
    entries.push(manifestEntry(key, url, bytes));
  }
  files.set("/art/bodies-arena.json", { packs: entries });
  return siteFetch(files);
}

// Resolves after `count` loads or failures of the set.
function settled(set, count) {
  return new Promise((resolve) => {
    const seen = [];
    const done = (what) => {
      seen.push(what);
      if (seen.length === count) resolve(seen);
    };
    set.onLoaded = (info) => done(info.key);
    set.onFailed = (key, message, allocation) => done({ key, message, allocation });
  });
}

test("HD bodies follow the tier: 4 fetches 2x then 4x one at a time, 2 drops the 4x at once, 1 draws none", async () => {
  const oneX = new BodyPack(bodyPackBytes());
  const fetch = hdSite({ "male-2x": hdBodyPack({ density: 2 }), "male-4x": hdBodyPack({ density: 4 }) });
  const warnings = [];
  const set = new HdBodyPackSet(fetch, undefined, (text) => warnings.push(text));
  assert.equal(set.look(oneX, "walk", 0, 1, false, 1), undefined, "tier 1");
  assert.equal(fetch.calls.length, 0, "tier 1 fetches nothing");

  set.setTier(4);
  const loaded = settled(set, 2);
  assert.equal(set.look(oneX, "walk", 0, 1, false, 1), undefined, "nothing loaded yet");
  assert.equal(set.state.loading, "male-2x");
  assert.deepEqual(set.state.queued, ["male-4x"]);
  assert.deepEqual(await loaded, ["male-2x", "male-4x"]);

  const look = set.look(oneX, "walk", 6 * 512, 1, false, 1);
  assert.equal(look.mips.length, 3);
  assert.equal(look.mips[0], oneX.cell("walk", 2, 2));
  assert.equal(look.mips[1], set.pack("male", 2).cell("walk", 2, 2));
  assert.equal(look.frame, set.pack("male", 4).cell("walk", 2, 2));
  assert.equal(look.mirrored, true);
  assert.equal(look.palette, oneX.palette(1));

  set.setTier(2);
  assert.deepEqual(set.state.ready, ["male-2x"]);
  assert.equal(set.look(oneX, "walk", 0, 1, false, 1).mips.length, 2);
  set.setTier(1);
  assert.deepEqual(set.state.ready, []);
  assert.equal(set.state.residentBytes, 0);
  assert.deepEqual(warnings, []);
});

test("an HD pack that does not fit its 1x pack is refused and warned about once", async () => {
  const oneX = new BodyPack(bodyPackBytes());
  const fetch = hdSite({ "male-2x": hdBodyPack({ density: 2, mismatch: "palette" }), "male-4x": hdBodyPack({ density: 2 }) });
  const warnings = [];
  const set = new HdBodyPackSet(fetch, undefined, (text) => warnings.push(text));
  set.setTier(4);
  const failures = settled(set, 2);
  set.want(oneX);
  assert.deepEqual(await failures, [
    { key: "male-2x", message: "palette differs from the 1x pack's", allocation: false },
    { key: "male-4x", message: "pack is 2x", allocation: false },
  ]);
  assert.deepEqual(warnings, [
    "[bodies] HD arena pack male-2x did not load (palette differs from the 1x pack's): its mage is drawn from the 1x pack; docs/BODIES.md \"HD arena bodies\"",
  ]);
  assert.equal(set.look(oneX, "walk", 0, 0, false, 0), undefined, "the caller draws 1x");
  const calls = fetch.calls.length;
  set.want(oneX);
  assert.equal(fetch.calls.length, calls, "a failure is remembered until retried");
});

// ------------------------------------------------------------ the 1× set

function bodySite(mages) {
  const files = new Map();
  const entries = [];
  for (const mage of mages) {
    const bytes = bodyPack({ mage });
    files.set(`/art/body-${mage}.gz`, bytes);
    entries.push(manifestEntry(mage, `/art/body-${mage}.gz`, bytes));
  }
  files.set("/art/bodies.json", { bodies: entries });
  return siteFetch(files);
}

test("a body whose mage has no pack is drawn as its fallback mage, with one warning", async () => {
  const warnings = [];
  const set = new BodyPackSet(bodySite(["male", "seer"]), undefined, (text) => warnings.push(text));
  const warden = { mage: 3, team: 1, tone: 2 }; // "warden" is listed nowhere
  assert.equal(set.look(warden, WALK, 0, 0), undefined, "requested");
  await set.load("warden");
  assert.equal(set.failure("warden"), 'mage "warden": no pack on this server');
  assert.equal(set.look(warden, WALK, 0, 0), undefined, "the fallback is on its way");
  await set.load("male");
  const look = set.look(warden, WALK, 0, 0);
  assert.equal(look.frame, set.pack("male").cell("walk", 0, 0));
  assert.equal(look.palette.key, "male:cinder:fair");
  set.look({ mage: 3 }, WALK, 0, 0);
  assert.deepEqual(warnings, [
    '[bodies] mage "warden": no pack on this server',
    '[bodies] a body is drawn as its fallback mage (mage "warden" has no pack here: drawn as male); docs/BODIES.md "Fallback"',
  ]);
  assert.deepEqual(set.state, { ready: ["male"], loading: [], failed: ["warden"] });
  assert.equal(set.look(warden, 999, 0, 0), undefined, "not a body image");
  assert.equal(set.look(warden, DEATH, 0, 0, false), undefined, "death only while dying");
  assert.ok(set.look(warden, DEATH, 0, 1, true));
});

test("when the fallback mage failed too, the first loaded pack draws the body; with none, nothing", async () => {
  const set = new BodyPackSet(bodySite(["seer"]), undefined, () => {});
  await set.warm(["male", "warden"]);
  assert.equal(set.look({ mage: 3 }, WALK, 0, 0), undefined, "no pack loaded at all");
  await set.load("seer");
  assert.equal(set.look({ mage: 3 }, WALK, 0, 0).frame, set.pack("seer").cell("walk", 0, 0));
  assert.equal(set.anyFailed, true);
  assert.equal(set.retry(), true);
  assert.deepEqual(set.state.failed, []);
  assert.deepEqual(await set.available(), ["seer"]);
});

test("a body pack that is another mage's is refused, and a failed manifest lists nothing", async () => {
  const bytes = bodyPack({ mage: "seer" });
  const fetch = siteFetch({ "/art/bodies.json": { bodies: [manifestEntry("male", "/art/b.gz", bytes)] }, "/art/b.gz": bytes });
  const set = new BodyPackSet(fetch, undefined, () => {});
  assert.equal(await set.load("male"), undefined);
  assert.equal(set.failure("male"), 'mage "male": pack is seer');
  const down = new BodyPackSet(siteFetch({ "/art/bodies.json": 503 }), undefined, () => {});
  assert.deepEqual(await down.available(), []);
  const arrived = [];
  const ok = new BodyPackSet(bodySite(["male"]), undefined, () => {});
  ok.onLoaded((mage) => arrived.push(mage));
  await ok.warm();
  assert.deepEqual(arrived, ["male"]);
});

test("with HD bodies in force the body set draws the HD look", async () => {
  const fetch = hdSite({ "male-2x": hdBodyPack({ density: 2 }) });
  const hd = new HdBodyPackSet(fetch, undefined, () => {});
  hd.setTier(2);
  const set = new BodyPackSet(bodySite(["male"]), undefined, () => {}, { hd });
  await set.load("male");
  const loaded = settled(hd, 1);
  assert.equal(set.look({ mage: 1 }, WALK, 0, 0).mips, undefined, "1x until the HD pack arrives");
  await loaded;
  assert.equal(set.look({ mage: 1 }, WALK, 0, 0).mips.length, 2);
});

// ------------------------------------------------------------------ natives

function nativesSite(grid, images = imageNativesDoc()) {
  return siteFetch({ "/game-derived/natives/grid/7.json": grid, "/game-derived/natives/images.json": images });
}

test("natives of a grid and of the images", async () => {
  const { grid, images } = await loadNatives(7, nativesSite(gridNatives()), new ImageNatives());
  assert.deepEqual(grid.textures[nativeKey("WALL1", 3)], [64, 32, 1001]);
  assert.deepEqual(grid.props.tree, [4, 2, 2, 96, 1002]);
  assert.deepEqual(grid.sky, [512, 128, 1003]);
  assert.deepEqual(images.tree, [4, 2, 2, 96], "image bases in lower case");
  assert.equal(images.constructor, undefined, "no inherited names");
  assert.equal(nativeKey("Rocka", 0), "rocka|0");
});

test("every natives error, by the rule its switch breaks", async () => {
  const gridErrors = {
    version: "natives: invalid", grid: "natives: invalid", textures: "natives: invalid",
    texture: "natives: invalid texture", prop: "natives: invalid prop", sky: "natives: invalid sky",
  };
  assert.deepEqual(Object.keys(gridErrors), NATIVES_CORRUPTIONS);
  for (const corrupt of NATIVES_CORRUPTIONS) {
    await assert.rejects(loadNatives(7, nativesSite(gridNatives({ corrupt })), new ImageNatives()), { message: gridErrors[corrupt] }, corrupt);
  }
  const imageErrors = { version: "natives: invalid images", images: "natives: invalid images", image: "natives: invalid image" };
  assert.deepEqual(Object.keys(imageErrors), IMAGE_NATIVES_CORRUPTIONS);
  for (const corrupt of IMAGE_NATIVES_CORRUPTIONS) {
    await assert.rejects(loadNatives(7, nativesSite(gridNatives(), imageNativesDoc({ corrupt })), new ImageNatives()), { message: imageErrors[corrupt] }, corrupt);
  }
});

test("natives fetch failures are FetchFailures of the right kind", async () => {
  const label = "natives of grid 7 unavailable";
  const cases = [
    [() => { throw new Error("socket hang up"); }, "connection", `${label}: socket hang up`],
    [() => { throw new Error(""); }, "connection", `${label}: the request failed`],
    [() => new Response("", { status: 401 }), "signed-out", `${label} (401)`],
    [() => new Response("", { status: 403 }), "signed-out", `${label} (403)`],
    [() => new Response("", { status: 408 }), "connection", `${label} (408)`],
    [() => new Response("", { status: 503 }), "connection", `${label} (503)`],
    [() => new Response("", { status: 404 }), "missing", `${label} (404)`],
    [() => new Response("{", { status: 200 }), "connection", `${label}: unreadable answer`],
  ];
  const images = imageNativesDoc();
  for (const [grid, kind, message] of cases) {
    const fetch = async (url) => (url.endsWith("images.json") ? Response.json(images) : grid());
    const error = await loadNatives(7, fetch, new ImageNatives()).catch((e) => e);
    assert.equal(failureKind(error), kind, message);
    assert.equal(error.message, message);
  }
  const images404 = await imageNatives(siteFetch({}), new ImageNatives()).catch((e) => e);
  assert.equal(images404.message, "image natives unavailable (404)");
  assert.equal(failureKind(images404), "missing");
});

test("the image natives are fetched once per page; a failed fetch is forgotten", async () => {
  const cache = new ImageNatives();
  let answer = 503;
  const fetch = siteFetch({ get "/game-derived/natives/images.json"() { return answer; } });
  await assert.rejects(imageNatives(fetch, cache), { message: "image natives unavailable (503)" });
  answer = imageNativesDoc();
  const first = await imageNatives(fetch, cache);
  const second = await imageNatives(fetch, cache);
  assert.equal(second, first);
  assert.equal(fetch.calls.length, 2);
});

test("a listener that throws is reported once to the page's error handler, and the others still hear", async (t) => {
  const reported = [];
  globalThis.reportError = (error) => reported.push(error.message);
  t.after(() => { delete globalThis.reportError; });
  const heard = [];
  const set = new BodyPackSet(bodySite(["male", "female"]), undefined, () => {});
  set.onLoaded(() => { throw new Error("listener broke"); });
  set.onLoaded((mage) => heard.push(mage));
  await set.warm();
  assert.deepEqual(heard.sort(), ["female", "male"]);
  assert.deepEqual(reported, ["listener broke"]);
});
