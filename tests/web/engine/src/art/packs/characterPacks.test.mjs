import { test } from "node:test";
import assert from "node:assert/strict";
import {
  CharacterPack, loadCharacterPack, loadCharacterArt, LookRgbaPack, CharacterArtSet, LookArtLibrary, slotChoice,
} from "../../../../../../web/engine/src/art/packs/characterPacks.js";
import { LookRegistry } from "../../../../../../web/engine/src/game/lookRegistry.js";
import {
  characterPackBytes, characterPack, CHAR_CORRUPTIONS, charIndex, lookRgbaPackBytes, LOOK_RGBA_CORRUPTIONS,
  gzip, sha256, siteFetch, atlasPixel,
} from "../../fixtures/artPacks.js";
import { pngDecoder } from "../../fixtures/png.js";

const entry = (key, url, bytes) => ({ key, url, sha256: sha256(bytes), bytes: bytes.length });

test("every VCH1 rule fails with its own text", () => {
  for (const [corrupt, text] of Object.entries(CHAR_CORRUPTIONS)) {
    assert.throws(() => new CharacterPack(characterPackBytes({ corrupt })), { message: `Character pack: ${text}` }, corrupt);
  }
});

test("gzip limits of a character pack", async () => {
  await assert.rejects(loadCharacterPack(new Uint8Array(0)), { message: "Character pack: invalid compressed size" });
  await assert.rejects(loadCharacterPack(gzip(new Uint8Array(24 * 1048576 + 1))), { message: "Character pack: decompressed size limit" });
});

test("a character pack keeps its poses with column bounds", async () => {
  const pack = await loadCharacterPack(characterPack());
  assert.equal(pack.model, 6);
  assert.equal(pack.frameCount, 3 + 2 + 1 + 3);
  const walk = pack.pose(212);
  assert.deepEqual([walk.action, walk.width, walk.height, walk.worldW, walk.worldH, walk.colorTable, walk.views, walk.steps], ["walk", 3, 4, 30, 64, 5, 8, 2]);
  assert.equal(walk.frames[1].columns[2 * 4 + 3], charIndex(0, 1, 2, 3));
  assert.deepEqual([...walk.frames[0].top], [0, 0, 0]);
  assert.deepEqual([...walk.frames[0].bottom], [3, 3, 3]);
  const end = pack.pose(214).frames[2];
  assert.deepEqual([...end.top], [-1, -1, -1]);
  assert.equal(pack.pose(214).transparentEnd, true);
});

test("views and steps of a look", async () => {
  const pack = await loadCharacterPack(characterPack());
  const cases = [
    // [image, angle, step, death, frame, mirrored]
    [212, 300, 0, false, 1, false], // view 1
    [212, -300, 0, false, 1, true], // view 7: (7 + 0) mod 3, mirrored
    [212, 0, 9, false, 1, false], // walk step 9 of 2 → step 1
    [212, 2560, -1, false, 0, true], // view 5, step -1 → 1: (5 + 1) mod 3
    [214, 1234, 9, true, 2, false], // death step 9 of 6 → step 5
    [214, 0, -4, true, 0, false],
  ];
  for (const [image, angle, step, death, frame, mirrored] of cases) {
    const look = pack.look(image, angle, step, death);
    assert.equal(look.frame, pack.pose(image).frames[frame], `${image} ${angle} ${step}`);
    assert.equal(look.mirrored, mirrored, `${image} ${angle} ${step}`);
  }
  assert.equal(slotChoice(pack.pose(212), 300, 0).view, 1);
  assert.equal(slotChoice(pack.pose(212), -300, 0).view, 7);
  assert.equal(slotChoice(pack.pose(214), 0, 9).step, 5);
  assert.equal(slotChoice(pack.pose(212), 0, 9).step, 1);
  const look = pack.look(212, 0, 0);
  assert.deepEqual([look.colorTable, look.worldW, look.worldH], [5, 30, 64]);
  // Death only dying, the others only alive; no missing image or odd numbers.
  assert.equal(pack.look(214, 0, 0, false), undefined);
  assert.equal(pack.look(212, 0, 0, true), undefined);
  assert.equal(pack.look(10, 0, 0), undefined);
  assert.equal(pack.look(212, NaN, 0), undefined);
  assert.equal(pack.look(212, 0, Infinity), undefined);
});

test("every VCR1 rule fails with its own text", () => {
  for (const [corrupt, text] of Object.entries(LOOK_RGBA_CORRUPTIONS)) {
    assert.throws(() => new LookRgbaPack(lookRgbaPackBytes({ corrupt }), pngDecoder), { message: `look rgba pack: ${text}` }, corrupt);
  }
});

test("a full-colour look decodes one image per task and then drops its blobs", async () => {
  const pack = new LookRgbaPack(lookRgbaPackBytes(), pngDecoder);
  const decoded = [];
  pack.onDecoded = (image) => decoded.push(image);
  assert.equal(pack.look(212, 0, 1), undefined, "not decoded yet");
  assert.equal(pack.imageState(212), "decoding");
  await pack.settled();
  assert.deepEqual(decoded, [212]);
  const look = pack.look(212, 0, 1);
  // Frame 1: the 6 × 4 crop at atlas x 8, placed at (1, 2) of an 8 × 6 cell.
  const level = look.frame.levels[0];
  assert.deepEqual([level.w, level.h, level.ox, level.oy, level.cw, level.ch], [8, 6, 1, 2, 6, 4]);
  const [r, g, b, a] = atlasPixel(0)(8, 0);
  assert.equal(level.rgba[0], ((a << 24) | (b << 16) | (g << 8) | r) >>> 0);
  assert.ok(level.emit, "the walk has a glow mask");
  assert.equal(look.frame.levels.length, 2, "scale 2 gives two levels");
  pack.blob(0);
  pack.warm();
  await pack.settled();
  assert.deepEqual(["walk", "crouch", "float", "death"].map((_, i) => pack.imageState([212, 213, 215, 214][i])), ["ready", "ready", "ready", "ready"]);
  assert.throws(() => pack.blob(0), /its compressed atlases were released/);
  const end = pack.look(214, 0, 2, true).frame.levels[0];
  assert.deepEqual([end.w, end.h, end.cw, end.ch, end.rgba[0]], [8, 6, 1, 1, 0]);
});

test("an image that fails to decode is told apart", async () => {
  const decoder = async (bytes, codec) => {
    const out = await pngDecoder(bytes, codec);
    return out.width === 8 && out.height === 6 && bytes.length < 0 ? out : { ...out, width: out.width + (out.width === 8 ? 1 : 0) };
  };
  const pack = new LookRgbaPack(lookRgbaPackBytes(), decoder);
  pack.warm();
  await pack.settled();
  assert.equal(pack.imageState(212), "ready");
  assert.equal(pack.failed(213), true);
  assert.ok(pack.failures.includes("crouch: decoded size differs"));
});

// ------------------------------------------------------------ the sets

function charSite({ models = [6], extra = {} } = {}) {
  const files = new Map();
  const list = [];
  for (const model of models) {
    const bytes = characterPack();
    const url = `/art/chars-${model}.vch.gz`;
    list.push({ model, url, sha256: sha256(bytes), bytes: bytes.length });
    files.set(url, bytes);
  }
  files.set("/art/chars.json", { models: list });
  for (const [k, v] of Object.entries(extra)) files.set(k, v);
  return files;
}

const settle = () => new Promise((resolve) => setImmediate(resolve));
// Turns of the event loop until `check` holds (a generous bound, no timing).
async function until(check) {
  const give = Date.now() + 20000;
  while (!check() && Date.now() < give) await settle();
  assert.ok(check(), "condition reached");
}

test("the character set loads a model's pack once and reports failures once per activation", async () => {
  const files = charSite({ models: [6, 7] });
  const fetch = siteFetch(files);
  const set = new CharacterArtSet({ fetch, cache: new Map() });
  assert.equal(set.look(212, 0, 0), undefined, "inactive: nothing requested");
  assert.equal(fetch.calls.length, 0);
  set.activate();
  const ready = [];
  let failures = 0;
  set.onReady = (m) => ready.push(m);
  set.onFailure = () => failures++;
  set.look(212, 0, 0);
  set.want(7);
  await until(() => set.state.loading.length === 0);
  assert.deepEqual(set.state, { ready: [6], loading: [], failed: [7] });
  assert.equal(set.failure(7), "Character pack: model 6 where 7 was listed");
  assert.deepEqual(ready, [6]);
  assert.equal(failures, 1);
  // Both listings name the same bytes: fetched once.
  assert.equal(fetch.calls.filter((c) => c.url.endsWith(".vch.gz")).length, 1);
  assert.ok(set.look(212, 300, 0));
  set.want(7);
  assert.equal(set.state.loading.length, 0, "a failed model waits for the next activation");
  set.activate();
  set.want(7);
  await until(() => set.state.loading.length === 0);
  assert.equal(failures, 2, "once more after reactivation");
});

test("deactivating aborts the loads in flight", async () => {
  const files = charSite();
  const inner = siteFetch(files);
  let signal;
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  const fetch = async (url, init) => {
    if (url.endsWith(".vch.gz")) {
      signal = init.signal;
      await held;
      if (signal.aborted) throw new DOMException("aborted", "AbortError");
    }
    return inner(url, init);
  };
  const set = new CharacterArtSet({ fetch, cache: new Map() });
  set.activate();
  let failures = 0;
  set.onFailure = () => failures++;
  set.want(6);
  await until(() => signal !== undefined);
  set.deactivate();
  assert.equal(signal.aborted, true);
  release();
  await settle();
  await settle();
  assert.deepEqual(set.state, { ready: [], loading: [], failed: [] });
  assert.equal(failures, 0, "an abort is no failure");
});

test("a cancelled character load says so", async () => {
  const controller = new AbortController();
  const bytes = characterPack();
  const listed = { model: 6, url: "/art/c.vch.gz", sha256: sha256(bytes), bytes: bytes.length };
  const fetch = async (url, init) => {
    controller.abort();
    throw init.signal.reason ?? new Error("aborted");
  };
  await assert.rejects(loadCharacterArt(listed, 6, controller.signal, fetch, new Map()), { message: "Character artwork request cancelled" });
});

// A registry with one indexed look ("plain", model 6) and one full-colour
// look ("bright", model 6, also indexed).
const registry = new LookRegistry([
  { id: "plain-look", name: "Plain", model: 6, wire: 90, art: "plain", female: false },
  { id: "bright-look", name: "Bright", model: 6, wire: 91, art: "bright", rgba: true, female: false },
]);

function lookSite({ rgba = true, indexed = ["plain", "bright"], rgbaStatus } = {}) {
  const files = new Map();
  const vch = characterPack();
  files.set("/art/looks.json", { looks: indexed.map((art) => entry(art, `/art/look-${art}-v1.vch.gz`, vch)) });
  for (const art of indexed) files.set(`/art/look-${art}-v1.vch.gz`, vch);
  const vcr = lookRgbaPackBytes();
  files.set("/art/looks-rgba.json", { looks: rgba ? [entry("bright", "/art/look-bright.vcr", vcr)] : [] });
  files.set("/art/look-bright.vcr", rgbaStatus ?? vcr);
  return files;
}

test("the library reads a full-colour look and answers indexed looks from their pack", async () => {
  const fetch = siteFetch(lookSite());
  const lib = new LookArtLibrary({ fetch, decoder: pngDecoder, registry, cache: new Map() });
  const ready = [];
  lib.onReady = (art) => ready.push(art);
  assert.equal(lib.pending("bright"), true);
  assert.equal(lib.lookRgba("bright", 212, 0, 0), undefined);
  assert.equal(lib.artState("bright", 212), "loading");
  await until(() => lib.lookRgba("bright", 212, 0, 0) !== undefined);
  assert.equal(lib.loaded("bright"), true);
  assert.equal(lib.wantsRgba("bright"), true);
  assert.ok(ready.includes("bright"));
  assert.equal(lib.look("plain", 212, 0, 0), undefined);
  await until(() => lib.look("plain", 212, 0, 0) !== undefined);
  assert.equal(lib.artState("plain", 10), "missing");
  assert.deepEqual(lib.state, { ready: ["bright", "plain"], loading: [], failed: [] });
  // The indexed pack was listed twice: fetched once.
  assert.equal(fetch.calls.filter((c) => c.url.endsWith(".vch.gz")).length, 1);
});

test("a full-colour pack that cannot be fetched gives way to the indexed pack", async () => {
  const fetch = siteFetch(lookSite({ rgbaStatus: 503 }));
  const lib = new LookArtLibrary({ fetch, decoder: pngDecoder, registry, cache: new Map() });
  lib.lookRgba("bright", 212, 0, 0);
  await until(() => lib.look("bright", 212, 0, 0) !== undefined);
  assert.equal(lib.wantsRgba("bright"), false);
  assert.equal(lib.lookRgba("bright", 212, 0, 0), undefined);
  assert.equal(lib.missing("bright"), false);
  assert.equal(lib.pending("bright"), false);
  assert.ok(fetch.calls.some((c) => c.url === "/art/look-bright-v1.vch.gz"));
});

test("missing art, the fallback and retry", async () => {
  const files = lookSite({ indexed: [] , rgba: false });
  const fetch = siteFetch(files);
  const lib = new LookArtLibrary({ fetch, decoder: pngDecoder, registry, cache: new Map() });
  assert.equal(lib.drawn("plain", "bright"), "plain");
  await until(() => lib.missing("plain"));
  assert.equal(lib.failure("plain"), "Look art plain: not on this server");
  assert.equal(lib.pending("plain"), false);
  assert.equal(lib.artState("plain", 212), "failed");
  assert.equal(lib.drawn("plain", "bright"), "bright");
  await until(() => lib.missing("bright"));
  assert.equal(lib.failure("bright"), "Look art bright: not on this server");
  assert.equal(lib.anyFailed, true);
  // The server gains the packs: retry asks again for both, and only them.
  const vch = characterPack();
  files.set("/art/looks.json", { looks: [entry("plain", "/art/p.vch.gz", vch)] });
  files.set("/art/p.vch.gz", vch);
  const fresh = new LookArtLibrary({ fetch: siteFetch(files), decoder: pngDecoder, registry, cache: new Map() });
  fresh.want("plain");
  await until(() => fresh.loaded("plain"));
  fresh.want("nobody");
  await until(() => fresh.failure("nobody") !== undefined);
  assert.equal(fresh.failure("nobody"), "Look art nobody: no look has this art");
  assert.equal(fresh.retry(), true, "the failed art is asked again");
  assert.equal(fresh.loaded("plain"), true, "a loaded art is left alone");
  await until(() => fresh.failure("nobody") !== undefined);
  assert.equal(fresh.retry(), true);
  assert.equal(new LookArtLibrary({ fetch, registry }).retry(), false);
});

test("retry leaves an art that is still loading alone", async () => {
  const files = lookSite();
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  const inner = siteFetch(files);
  const fetch = async (url, init) => {
    if (url === "/art/look-plain-v1.vch.gz") await held;
    return inner(url, init);
  };
  const lib = new LookArtLibrary({ fetch, decoder: pngDecoder, registry, cache: new Map() });
  lib.want("plain");
  lib.want("ghost");
  await until(() => lib.failure("ghost") !== undefined);
  assert.equal(lib.retry(), true);
  assert.deepEqual(lib.state.loading.includes("plain"), true);
  release();
  await until(() => lib.loaded("plain"));
  assert.equal(inner.calls.filter((c) => c.url === "/art/look-plain-v1.vch.gz").length, 1);
});

test("a look pack of another model is refused", async () => {
  const other = new LookRegistry([{ id: "tall-look", name: "Tall", model: 3, wire: 92, art: "plain", female: false }]);
  const lib = new LookArtLibrary({ fetch: siteFetch(lookSite()), decoder: pngDecoder, registry: other, cache: new Map() });
  lib.want("plain");
  await until(() => lib.failure("plain") !== undefined);
  assert.equal(lib.failure("plain"), "Look art plain: model 6 where 3 was expected");
});
