import { test } from "node:test";
import assert from "node:assert/strict";
import {
  HdFigures, FigurePortraits, BodyPreview, WalkTicker, teamRecolour, foldView, figureCellSize, useHdPortrait, uiScale,
  figureViews, previewBody, previewBank, lookPortrait, bodyCrop, drawBodyFrame, showPortrait,
} from "../../../../../web/engine/src/art/portraits.js";
import { BodyPackSet } from "../../../../../web/engine/src/art/packs/bodyPacks.js";
import { LookArtLibrary } from "../../../../../web/engine/src/art/packs/characterPacks.js";
import { LookRegistry } from "../../../../../web/engine/src/game/lookRegistry.js";
import { bodyPackSite, siteFetch, sha256, lookRgbaPackBytes, atlasPixel } from "../fixtures/artPacks.js";
import { pngBytes, pngDecoder } from "../fixtures/png.js";
import { webpHeader } from "../fixtures/webp.js";
import { imageHeaderSize } from "../../../../../web/engine/src/art/fxDecode.js";
import { fakeGameFiles } from "../fixtures/gameFiles.js";

const settle = () => new Promise((resolve) => setImmediate(resolve));
async function until(check) {
  const give = Date.now() + 20000;
  while (!check() && Date.now() < give) await settle();
  assert.ok(check(), "condition reached");
}

// HD figure images: WebP headers declaring the key's size from `sizes` (the
// first size for keys past the list); the decoded "bitmap" has the header's
// size, or `decodedAs` when given, and remembers whether it was closed.
function hdSite(keys, sizes, decodedAs = undefined) {
  const files = new Map();
  const packs = keys.map((key, i) => {
    const bytes = webpHeader("VP8X", ...(sizes[i] ?? sizes[0]));
    files.set(`/art/hd-${key}.webp`, bytes);
    return { key, url: `/art/hd-${key}.webp`, sha256: sha256(bytes), bytes: bytes.length };
  });
  files.set("/art/bodies-hd.json", { packs });
  const decoded = [];
  const decode = async (bytes) => {
    const { width, height } = decodedAs ?? imageHeaderSize(bytes);
    const image = { width, height, closed: false, close() { this.closed = true; } };
    decoded.push(image);
    return image;
  };
  return { fetch: siteFetch(files), decode, decoded, files };
}

test("HD figure geometry", () => {
  assert.deepEqual(figureCellSize("walk", 1000, 1000), { cellW: 200, cellH: 200 });
  assert.deepEqual(figureCellSize("front", 300, 480), { cellW: 300, cellH: 480 });
  for (const [kind, w, h] of [["walk", 1002, 1000], ["walk", 1005, 1000], ["front", 513 * 2, 100], ["team", 5, 5]]) {
    assert.throws(() => figureCellSize(kind, w, h), { message: `HD ${kind} image is ${w}x${h}` });
  }
});

test("HD figures: loading, geometry failure warned once, and the placed cell", async () => {
  const site = hdSite(["seer-fair", "seer-fair-front", "warden-fair", "seer-team"], [[1000, 1000], [300, 400], [1002, 1000], [1000, 1000]]);
  const warnings = [];
  const hd = new HdFigures({ fetch: site.fetch, decode: site.decode, warn: (t) => warnings.push(t) });
  const heard = [];
  hd.onLoaded((key) => heard.push(key));
  assert.equal(hd.cell("seer", "fair", 1, 2), undefined, "requested, not there yet");
  await until(() => hd.state.ready.includes("seer-fair"));
  assert.deepEqual(hd.cell("seer", "fair", 1, 2), { image: site.decoded[0], sx: 400, sy: 200, w: 200, h: 200, x: 156, y: 312 });
  assert.equal(hd.cell("seer", "fair", 0, 0, true), undefined, "the front pose is asked for");
  await until(() => hd.state.ready.includes("seer-fair-front"));
  assert.deepEqual(hd.cell("seer", "fair", 0, 0, true), { image: site.decoded[1], sx: 0, sy: 0, w: 300, h: 400, x: 106, y: 112 });
  assert.equal(await hd.want("warden", "walk", "fair"), undefined);
  assert.equal(await hd.want("seer", "walk", "porcelain"), undefined);
  assert.equal(await hd.want("nobody", "walk", "fair"), undefined, "no such mage: no key");
  assert.deepEqual(warnings, ['[bodies] HD figure "warden-fair" unavailable (HD walk image is 1002x1000): the arena figure is drawn instead']);
  assert.equal(hd.failure("seer-porcelain"), "not on this server");
  assert.equal(site.decoded.length, 2, "a sheet of the wrong geometry is refused before decoding");
  assert.deepEqual(heard, ["seer-fair", "seer-fair-front"]);
  assert.equal(hd.team("seer"), undefined);
  await until(() => hd.team("seer") !== undefined);
});

test("an HD figure is held to its header: a huge or odd sheet is never decoded, a decoding of another size is closed", async () => {
  const cases = [
    [[[12000, 12000]], undefined, "HD walk image is 12000x12000", 0],
    [[[16383, 1000]], undefined, "HD walk image is 16383x1000", 0],
    [[[1000, 1000]], { width: 12000, height: 12000 }, "decoded size differs", 1],
  ];
  for (const [sizes, decodedAs, failure, decodings] of cases) {
    const site = hdSite(["seer-fair"], sizes, decodedAs);
    const hd = new HdFigures({ fetch: site.fetch, decode: site.decode, warn: () => {} });
    assert.equal(await hd.want("seer", "walk", "fair"), undefined);
    assert.equal(hd.failure("seer-fair"), failure);
    assert.equal(site.decoded.length, decodings, failure);
    assert.ok(site.decoded.every((image) => image.closed), failure);
  }
  const png = hdSite(["seer-fair"], [[1000, 1000]]);
  const bytes = pngBytes(5, 5, () => [0, 0, 0, 255]);
  png.files.set("/art/bodies-hd.json", { packs: [{ key: "seer-fair", url: "/art/hd-seer-fair.webp", sha256: sha256(bytes), bytes: bytes.length }] });
  png.files.set("/art/hd-seer-fair.webp", bytes);
  const hd = new HdFigures({ fetch: png.fetch, decode: png.decode, warn: () => {} });
  await hd.want("seer", "walk", "fair");
  assert.equal(hd.failure("seer-fair"), "a png image, not WebP");
  assert.equal(png.decoded.length, 0);
});

test("HD figure fetch checks", async () => {
  const site = hdSite(["seer-fair", "seer-fawn"], [[1000, 1000]]);
  const listed = site.files.get("/art/bodies-hd.json").packs[0];
  const cases = [
    [{ ...listed, bytes: 5 }, new Uint8Array(4), "size differs from the manifest"],
    [listed, new Uint8Array(listed.bytes).fill(9), "checksum differs"],
    [listed, 404, "unavailable (404)"],
  ];
  for (const [entry, served, message] of cases) {
    site.files.set("/art/bodies-hd.json", { packs: [entry] });
    site.files.set(entry.url, served);
    const hd = new HdFigures({ fetch: site.fetch, decode: site.decode, warn: () => {} });
    assert.equal(await hd.want("seer", "walk", "fair"), undefined);
    assert.equal(hd.failure("seer-fair"), message);
  }
  site.files.set("/art/bodies-hd.json", 503);
  const hd = new HdFigures({ fetch: site.fetch, decode: site.decode, warn: () => {} });
  await hd.want("seer", "walk", "fair");
  assert.equal(hd.failure("seer-fair"), "no HD figures (503)");
});

test("only four walk sheets stay decoded", async () => {
  const mages = ["male", "female", "warden", "seer", "ember"];
  const site = hdSite(mages.map((m) => `${m}-fair`), mages.map(() => [1000, 1000]));
  const hd = new HdFigures({ fetch: site.fetch, decode: site.decode, warn: () => {} });
  for (const m of mages.slice(0, 4)) await hd.want(m, "walk", "fair");
  hd.cell("male", "fair", 0, 0); // male is now the most recently used
  await hd.want("ember", "walk", "fair");
  assert.deepEqual(hd.state.ready, ["ember-fair", "male-fair", "seer-fair", "warden-fair"]);
  assert.equal(site.decoded[1].closed, true, "the least recently used sheet is closed");
  assert.equal(site.decoded.filter((d) => d.closed).length, 1);
});

test("team colours from the mask's green", () => {
  const ramp = Uint8Array.from({ length: 48 }, (_, i) => 16 * Math.floor(i / 3) + (i % 3));
  const pixels = Uint8ClampedArray.of(1, 2, 3, 200, 1, 2, 3, 200, 1, 2, 3, 200, 1, 2, 3, 200);
  const mask = Uint8ClampedArray.of(255, 255, 0, 255, 255, 0, 0, 255, 0, 128, 0, 255, 9, 25, 0, 255);
  teamRecolour(pixels, mask, ramp);
  assert.deepEqual([...pixels.slice(0, 4)], [240, 241, 242, 200], "green 255: the last colour");
  assert.deepEqual([...pixels.slice(4, 8)], [0, 1, 2, 200], "green 0: the first");
  assert.deepEqual([...pixels.slice(8, 12)], [1, 2, 3, 200], "no red in the mask: untouched");
  // green 25 → level 1.47: between entries 1 and 2.
  assert.deepEqual([...pixels.slice(12, 16)], [24, 25, 26, 200]);
});

test("views fold, HD is chosen by size, the UI scale", () => {
  assert.deepEqual(foldView(6), { view: 2, mirrored: true });
  assert.deepEqual(foldView(4), { view: 4, mirrored: false });
  assert.deepEqual(foldView(-1), { view: 1, mirrored: true });
  assert.equal(figureViews[6], "Side (mirrored)");
  assert.equal(useHdPortrait(undefined), true);
  assert.equal(useHdPortrait(100, 2), true);
  assert.equal(useHdPortrait(100, 1.5), false);
  assert.equal(uiScale({ innerWidth: 1280, innerHeight: 720 }), 1.5);
  assert.equal(uiScale(undefined), 1);
});

// A canvas for node: pixels in memory, each data URL numbered.
let made = 0;
function memoryCanvas(width, height) {
  const pixels = { width, height, data: new Uint8ClampedArray(width * height * 4) };
  const calls = [];
  const context = {
    imageSmoothingEnabled: true,
    drawImage: (...args) => calls.push(args),
    createImageData: (w, h) => ({ width: w, height: h, data: new Uint8ClampedArray(w * h * 4) }),
    getImageData: () => ({ ...pixels, data: pixels.data.slice() }),
    putImageData: (image) => pixels.data.set(image.data),
  };
  return { width, height, pixels, calls, getContext: () => context, toDataURL: () => `data:image/png;n=${made++}` };
}

function bodySet(mages = ["seer"]) {
  return new BodyPackSet(siteFetch(bodyPackSite({ mages })), undefined, () => {});
}

test("portraits: legacy, HD by scale, view 6 is view 2 mirrored", async () => {
  const packs = bodySet();
  const site = hdSite(["seer-fair", "seer-team"], [[1000, 1000], [1000, 1000]]);
  const hd = new HdFigures({ fetch: site.fetch, decode: site.decode, warn: () => {} });
  const canvases = [];
  const portraits = new FigurePortraits({ packs, hd, canvas: (w, h) => { const c = memoryCanvas(w, h); canvases.push(c); return c; }, dpr: () => 1 });
  const legacy = await portraits.figurePortrait("seer", 2, 0, "fair");
  assert.equal(legacy.hd, false);
  assert.deepEqual(await portraits.figurePortrait("seer", 2, 0, "fair"), legacy);
  assert.equal(await portraits.figurePortrait("nobody", 0, 0, "fair"), undefined);
  let loaded = 0;
  const small = await portraits.figurePortrait("seer", 1, 2, "fair", undefined, 0, { scale: 100, onLoad: () => loaded++ });
  assert.equal(small.hd, false, "too small for HD");
  const first = await portraits.figurePortrait("seer", 1, 2, "fair", undefined, 0, { scale: 300, onLoad: () => loaded++ });
  assert.equal(first.hd, false, "HD images not loaded yet");
  await until(() => loaded === 1);
  const big = await portraits.figurePortrait("seer", 1, 2, "fair", undefined, 0, { scale: 300 });
  assert.equal(big.hd, true);
  const out = canvases.at(-1);
  assert.deepEqual([out.width, out.height], [512, 512]);
  const turner = await portraits.viewTurner("seer", "fair");
  assert.equal(turner.views, figureViews);
  const six = await turner.frame(6, "neutral", 0);
  const two = await turner.frame(2, "neutral", 0);
  assert.equal(six.mirror, true);
  assert.equal(two.mirror, false);
  assert.equal(six.url, two.url, "the same picture, mirrored");
});

test("the 161st HD portrait drops the oldest", async () => {
  const packs = bodySet();
  const site = hdSite(["seer-fair"], [[1000, 1000]]);
  const hd = new HdFigures({ fetch: site.fetch, decode: site.decode, warn: () => {} });
  await hd.want("seer", "walk", "fair");
  const portraits = new FigurePortraits({ packs, hd, canvas: memoryCanvas, dpr: () => 1 });
  const crop = (i) => [i, 0, i + 256, 256];
  const first = portraits.hdPortrait("seer", 0, 0, "fair", crop(0));
  assert.ok(first);
  for (let i = 1; i < 160; i++) portraits.hdPortrait("seer", 0, 0, "fair", crop(i));
  assert.equal(portraits.hdPortrait("seer", 0, 0, "fair", crop(0)), first, "160 kept");
  portraits.hdPortrait("seer", 0, 0, "fair", crop(160));
  assert.equal(portraits.hdPortraits, 160);
  assert.notEqual(portraits.hdPortrait("seer", 0, 0, "fair", crop(0)), first, "made again once dropped");
});

test("figureCrop covers the doubled walk cells, mirrored too", async () => {
  const packs = bodySet(["seer", "hallow-male"]);
  const portraits = new FigurePortraits({ packs, hd: {}, canvas: memoryCanvas });
  const box = await portraits.figureCrop(["seer", "hallow-male"]);
  const seer = await packs.load("seer");
  const { cellW, cellH } = seer.sets.walk;
  // Every fixture cell is solid: the box is the doubled cell, centred at 128.
  assert.deepEqual(box, [128 - cellW, 256 - 2 * cellH, 128 + cellW, 256]);
  assert.equal(await portraits.figureCrop(["hallow-male"]), undefined, "admin mages are skipped");
  assert.deepEqual(await portraits.figureCrop(["hallow-male"], true), box);
  assert.equal(await portraits.figureCrop([]), undefined);
});

test("showPortrait marks HD images", () => {
  const attrs = new Map();
  const img = { getAttribute: (k) => attrs.get(k) ?? null, setAttribute: (k, v) => attrs.set(k, v), removeAttribute: (k) => attrs.delete(k) };
  let sets = 0;
  const setAttribute = img.setAttribute;
  img.setAttribute = (k, v) => { if (k === "src") sets++; setAttribute(k, v); };
  showPortrait(img, { url: "data:a", hd: true });
  assert.equal(attrs.get("data-hd"), "1");
  showPortrait(img, { url: "data:a", hd: true });
  assert.equal(sets, 1, "the source is set only when it changes");
  showPortrait(img, { url: "data:b", hd: false });
  assert.equal(attrs.has("data-hd"), false);
});

// ------------------------------------------------------------ previews

function fakeTimers() {
  const live = new Map();
  let next = 0;
  return {
    live,
    every: (fn, ms) => { live.set(++next, { fn, ms }); return next; },
    clear: (id) => live.delete(id),
    tick: () => { for (const { fn } of [...live.values()]) fn(); },
  };
}

// A 2 × 3 body whose pixel tells the step and angle it was drawn for.
function stepBody() {
  const frame = (angle, step) => ({
    width: 2, height: 3, top: Int16Array.of(0, 1), bottom: Int16Array.of(2, 2), mirrored: angle > 2000,
    pixel: (x, y) => (0xff000000 | (step << 16) | (Math.round(angle) % 256 << 8) | (10 * x + y)) >>> 0,
  });
  return { frame, crop: { x0: 0, y0: 0, w: 2, h: 3 }, steps: 4, density: 1, worldPerPx: 2, fromArt: true };
}

function fakeElement() {
  const attrs = new Map();
  const listeners = {};
  let image;
  return {
    attrs,
    style: {},
    isConnected: true,
    classList: { names: new Set(), add(...n) { for (const x of n) this.names.add(x); } },
    setAttribute: (k, v) => attrs.set(k, v),
    removeAttribute: (k) => attrs.delete(k),
    addEventListener: (type, fn) => { listeners[type] = fn; },
    fire: (type, event) => listeners[type]?.(event),
    getContext: () => ({
      createImageData: (w, h) => ({ width: w, height: h, data: new Uint8ClampedArray(w * h * 4) }),
      putImageData: (img) => { image = img; },
    }),
    get words() { return new Uint32Array(image.data.buffer); },
  };
}

test("a body preview sizes itself, draws, and walks only when motion is welcome", async () => {
  for (const reduced of [false, true]) {
    const timers = fakeTimers();
    let now = 1000;
    const el = fakeElement();
    const preview = new BodyPreview({}, { walk: true, worldUnit: "3px", turnOnHover: true, className: "mine", canvas: el, timers, now: () => now, reduced: () => reduced, body: async () => stepBody() });
    preview.show(0, 6, "A look", "spirit-wolf");
    await until(() => el.attrs.get("data-ready") === "1");
    assert.deepEqual([el.width, el.height], [2, 3]);
    assert.deepEqual([...el.classList.names], ["body-preview", "mine"]);
    assert.equal(el.attrs.get("aria-label"), "A look");
    assert.equal(el.attrs.get("data-image"), "212");
    assert.equal(el.attrs.get("data-art"), "spirit-wolf");
    // 2 px × 2 world units per px × the wolf's 1.3.
    assert.equal(el.style.width, "calc(3px * 5.2)");
    assert.equal(el.style.height, "calc(3px * 7.8)");
    now += 3 * 160 + 5;
    timers.tick();
    const step = (el.words[0] >>> 16) & 255;
    if (reduced) {
      assert.equal(timers.live.size, 0, "no timer with reduced motion");
      preview.draw();
      assert.equal((el.words[0] >>> 16) & 255, 0, "step 0");
      el.fire("pointerenter", { pointerType: "mouse" });
      assert.equal(timers.live.size, 1, "turning runs the timer");
      el.fire("pointerleave", { pointerType: "mouse" });
      timers.tick();
      assert.equal(timers.live.size, 0, "stops after one last draw");
    } else {
      assert.equal(step, 3);
      assert.equal(timers.live.size, 1);
      el.isConnected = false;
      timers.tick();
      assert.equal(timers.live.size, 0, "stops once the canvas left the page");
    }
  }
});

test("touch toggles turning and the turn walks 12 angles", async () => {
  const timers = fakeTimers();
  let now = 0;
  const el = fakeElement();
  const preview = new BodyPreview({}, { turnOnHover: true, canvas: el, timers, now: () => now, reduced: () => false, body: async () => stepBody() });
  preview.show(1, undefined, "Class body");
  await until(() => preview.body !== undefined);
  assert.equal(el.attrs.get("data-image"), "52", "a class's default walk");
  assert.equal(el.attrs.has("data-art"), false);
  assert.equal(timers.live.size, 0);
  el.fire("pointerup", { pointerType: "touch" });
  now += 420 * 13;
  assert.deepEqual(preview.pose(), { step: 0, angle: 4096 / 12 });
  el.fire("pointerup", { pointerType: "pen" });
  assert.equal(preview.turning, false);
});

test("a walk ticker steps every 160 ms unless motion is unwelcome", () => {
  for (const [reduced, hasWindow, runs] of [[false, true, true], [true, true, false], [false, false, false]]) {
    const timers = fakeTimers();
    const el = { isConnected: true };
    const ticker = new WalkTicker(el, { timers, reduced: () => reduced, hasWindow: () => hasWindow });
    const drawn = [];
    ticker.start((s) => drawn.push(s));
    assert.deepEqual(drawn, [0]);
    assert.equal(ticker.running, runs);
    if (!runs) continue;
    assert.equal([...timers.live.values()][0].ms, 160);
    timers.tick();
    el.isConnected = false;
    timers.tick();
    assert.deepEqual(drawn, [0, 1]);
    assert.equal(ticker.running, false);
  }
});

test("body crops and frame drawing honour mirroring", () => {
  const frame = (angle) => ({ width: 4, height: 2, top: Int16Array.of(-1, 0, -1, -1), bottom: Int16Array.of(-1, 1, -1, -1), mirrored: angle > 0, pixel: () => 0xff0000ff });
  assert.deepEqual(bodyCrop(frame, 1), { x0: 1, y0: 0, w: 2, h: 2 });
  const words = new Uint32Array(4);
  drawBodyFrame(words, { x0: 1, y0: 0, w: 2, h: 2 }, frame(1));
  assert.deepEqual([...words], [0, 0xff0000ff, 0, 0xff0000ff]);
  assert.equal(bodyCrop(() => undefined, 3), undefined);
});

// Image.dat of the fixture look's walk image (model 6).
const IMAGE_DAT = "[ImageDefs]\nnumimages=1\n[Image212]\nname=oakwalk.cim\nwpixels=4\nhpixels=3\nnuminseq=2\nimageseq=0,1\ncolor_table=0\n";

test("a preview body and a portrait of a full-colour look", async () => {
  const vcr = lookRgbaPackBytes();
  const files = new Map([
    ["/art/looks-rgba.json", { looks: [{ key: "bright", url: "/art/bright.vcr", sha256: sha256(vcr), bytes: vcr.length }] }],
    ["/art/bright.vcr", vcr],
    ["/art/looks.json", { looks: [] }],
  ]);
  const registry = new LookRegistry([{ id: "bright-look", name: "Bright", model: 6, wire: 91, art: "bright", rgba: true, female: false }]);
  const looks = new LookArtLibrary({ fetch: siteFetch(files), decoder: pngDecoder, registry, cache: new Map() });
  const store = fakeGameFiles({ "Image.dat": IMAGE_DAT });
  const bank = previewBank(store, { natives: async () => ({ images: {} }), lenient: () => false });
  // The wait for the pack ends with the library's next word.
  const nextWord = () => new Promise((resolve) => { const off = looks.addReadyListener(() => { off(); resolve(); }); });
  const sources = { bank: () => bank, looks: () => looks, chars: () => ({}), packs: {}, sleep: nextWord };
  const body = await previewBody(store, 212, "bright", false, undefined, sources);
  assert.equal(body.fromArt, true);
  assert.deepEqual(body.crop, { x0: 0, y0: 0, w: 8, h: 6 });
  assert.equal(body.density, 2, "6 pixels over the legacy 3");
  assert.equal(body.worldPerPx, 64 / 6);
  const [r, g, b, a] = atlasPixel(0)(0, 0);
  assert.equal(body.frame(0, 0).pixel(0, 0), ((a << 24) | (b << 16) | (g << 8) | r) >>> 0);
  assert.equal(body.frame(2560, 0).mirrored, true, "view 5 is mirrored");
  assert.equal((await bank).bank.noOriginals, true, "native art only");
  assert.ok(!store.calls.some((c) => /\.cim$/i.test(c)), "no legacy sheet read");
  // The portrait: the frame scaled by 4 × world per pixel, standing on y 256.
  const canvases = [];
  const canvas = (w, h) => { const c = memoryCanvas(w, h); canvases.push(c); return c; };
  const url = await lookPortrait(store, 0, 6, "bright", undefined, 4, { canvas, body: async () => body });
  assert.match(url, /^data:image\/png/);
  const [figure, out] = canvases;
  assert.deepEqual([figure.width, figure.height, out.width, out.height], [8, 6, 256, 256]);
  const k = 4 * (64 / 6);
  assert.deepEqual(out.calls[0].slice(1), [128 - 4 * k, 256 - 6 * k, 8 * k, 6 * k]);
  assert.equal(new Uint32Array(figure.pixels.data.buffer)[0], body.frame(0, 0).pixel(0, 0));
});

test("a look portrait without its art warns once and gives nothing", async () => {
  const warnings = [];
  const options = { canvas: memoryCanvas, body: async () => ({ ...stepBody(), fromArt: false }), warn: (t) => warnings.push(t) };
  assert.equal(await lookPortrait({}, 0, 6, "gone", undefined, 4, options), undefined);
  assert.equal(await lookPortrait({}, 0, 6, "gone", [0, 0, 128, 128], 4, options), undefined);
  assert.deepEqual(warnings, ['look art "gone" did not load: the mage is shown instead']);
});

test("a mage's preview body comes from its body pack", async () => {
  const packs = bodySet(["female"]);
  const sources = { packs, bank: () => { throw new Error("not needed"); }, looks: () => ({}), chars: () => ({}), sleep: settle };
  const body = await previewBody({}, 212, undefined, false, { id: "female", tone: 0 }, sources);
  const pack = await packs.load("female");
  assert.equal(body.fromArt, false);
  assert.equal(body.density, 1);
  assert.equal(body.worldPerPx, 64 / pack.sets.walk.cellH);
  assert.equal(body.steps, pack.sets.walk.playback.length);
  assert.deepEqual(body.crop, { x0: 0, y0: 0, w: pack.sets.walk.cellW, h: pack.sets.walk.cellH });
});
