// An arena's HD art set (chosen per grid, loaded per kind, remembered and
// forgotten), installing it, and the page's spell-effect pack set.
import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { ArenaArtSets, applyArenaArt, SpellEffectArt } from "../../../../../web/engine/src/art/arenaArt.js";
import { readSkyPack } from "../../../../../web/engine/src/art/packs/skyPack.js";
import { PropPack } from "../../../../../web/engine/src/art/packs/propPack.js";
import {
  hdTexturePack, skyPack, skyPackBytes, propPackBytes, spellFxPackBytes, nativeSkyRecord, manifestEntry, siteFetch, sha256,
} from "../fixtures/artPacks.js";
import { pngDecoder } from "../fixtures/png.js";

const WALL = { name: "wall1", nativeW: 4, nativeH: 2, colorTable: 3, nativeCrc: 111 };

// A server's HD art: textures and a sky for grid07, props for grid07 and
// grid112, shared objects; grid 112 names base grid 7. `change` edits the
// files (path → bytes, JSON, or a status).
function hdSite(change = {}) {
  const files = new Map();
  const list = (path, packs) => {
    files.set(path, { packs: packs.map(([key, url, bytes]) => {
      files.set(url, bytes);
      return manifestEntry(key, url, bytes);
    }) });
  };
  list("/art/textures.json", [["grid07", "/art/tex-grid07.vtx", hdTexturePack({ textures: [WALL] })]]);
  list("/art/skies.json", [["grid07", "/art/sky-grid07.vsy", skyPack()]]);
  list("/art/props.json", [
    ["grid07", "/art/props-grid07.vpr", propPackBytes()],
    ["grid112", "/art/props-grid112.vpr", propPackBytes({ key: "grid112" })],
    ["objects", "/art/objects.vpr", propPackBytes({ key: "objects" })],
  ]);
  files.set("/game/Grids/Grid112/base.json", { base: 7 });
  for (const [path, value] of Object.entries(change)) files.set(path, value);
  return siteFetch(files);
}

// A fake clock in milliseconds.
function clock(t = 0) {
  const now = () => t;
  now.advance = (ms) => {
    t += ms;
  };
  return now;
}

describe("choosing and loading an arena's set", () => {
  test("grid 112 with base 7 looks for grid112 first and grid07 second in each manifest", async () => {
    const fetcher = hdSite();
    const set = await new ArenaArtSets().get(112, { fetcher, decoder: pngDecoder });
    assert.deepEqual([set.textures.key, set.sky.key, set.props.key, set.objects.key], ["grid07", "grid07", "grid112", "objects"]);
    assert.deepEqual(set.failed, []);
    const base = fetcher.calls.find((c) => c.url === "/game/Grids/Grid112/base.json");
    assert.equal(base.init.cache, "no-store");
    assert.equal(fetcher.calls.filter((c) => c.url === "/art/props.json").length, 1, "props and objects share one manifest read");
  });

  test("a kind that is not listed, or whose manifest is missing, is none without a failure", async () => {
    const set = await new ArenaArtSets().get(9, { fetcher: hdSite() });
    assert.deepEqual([set.textures, set.sky, set.props, set.failed], [undefined, undefined, undefined, []]);
    assert.equal(set.objects.key, "objects");
    const noSky = await new ArenaArtSets().get(7, { fetcher: hdSite({ "/art/skies.json": 404 }) });
    assert.equal(noSky.sky, undefined);
    assert.deepEqual(noSky.failed, []);
    assert.equal(noSky.textures.key, "grid07");
  });

  test("failures are listed by kind; a set fails only when none of textures, sky and props loaded", async () => {
    const wrongKey = hdTexturePack({ key: "grid08", textures: [WALL] });
    const partial = await new ArenaArtSets().get(7, {
      fetcher: hdSite({
        "/art/textures.json": { packs: [manifestEntry("grid07", "/art/tex.vtx", wrongKey)] }, "/art/tex.vtx": wrongKey, "/art/props-grid07.vpr": 500,
      }),
    });
    assert.deepEqual(partial.failed, ["textures: HD textures: pack grid08 listed as grid07", "props: HD props unavailable"]);
    assert.equal(partial.sky.key, "grid07");
    await assert.rejects(
      new ArenaArtSets().get(7, { fetcher: hdSite({ "/art/textures.json": 500, "/art/skies.json": 503, "/art/props.json": { packs: "none" } }) }),
      { message: "textures: HD textures unavailable (500); sky: HD textures unavailable (503); props: HD textures manifest invalid; objects: HD textures manifest invalid" },
    );
  });

  test("placeholders load only when asked for", async () => {
    const placeholder = propPackBytes({ corrupt: "placeholder" });
    const fetcher = hdSite({ "/art/props.json": { packs: [manifestEntry("grid07", "/art/p.vpr", placeholder)] }, "/art/p.vpr": placeholder });
    const refused = await new ArenaArtSets().get(7, { fetcher });
    assert.deepEqual(refused.failed, ["props: HD prop pack: a placeholder pack (never shipped) - refused"]);
    const allowed = await new ArenaArtSets().get(7, { fetcher, allowPlaceholder: true });
    assert.equal(allowed.props.placeholder, true);
  });
});

describe("remembering", () => {
  test("below grid 100 for good; from 100 up for 60 seconds; per placeholder choice", async () => {
    const now = clock(1000);
    const sets = new ArenaArtSets();
    const fetcher = hdSite();
    const three = sets.get(3, { fetcher, now });
    await three;
    now.advance(10 * 60000);
    assert.equal(sets.get(3, { fetcher, now }), three);
    const big = sets.get(140, { fetcher, now });
    await big;
    now.advance(59999);
    assert.equal(sets.get(140, { fetcher, now }), big);
    now.advance(1);
    const again = sets.get(140, { fetcher, now });
    assert.notEqual(again, big);
    await again;
    assert.notEqual(sets.get(140, { fetcher, now, allowPlaceholder: true }), again);
  });

  test("a set with a failure, or a failed set, is forgotten so entering again retries", async () => {
    const sets = new ArenaArtSets();
    const broken = hdSite({ "/art/props-grid07.vpr": 500 });
    const first = sets.get(7, { fetcher: broken });
    assert.equal((await first).failed.length, 1);
    const second = sets.get(7, { fetcher: hdSite() });
    assert.notEqual(second, first);
    assert.deepEqual((await second).failed, []);
    assert.equal(sets.get(7, { fetcher: broken }), second, "a clean set is kept");
    const failing = new ArenaArtSets();
    const down = { "/art/textures.json": 500, "/art/skies.json": 500, "/art/props.json": 500 };
    const lost = failing.get(7, { fetcher: hdSite(down) });
    await assert.rejects(lost);
    assert.notEqual(failing.get(7, { fetcher: hdSite() }), lost);
  });

  test("an HD texture pack listed again with the same checksum is taken from memory", async () => {
    const sets = new ArenaArtSets();
    const texture = hdTexturePack({ textures: [WALL] });
    const a = await sets.get(7, { fetcher: hdSite() });
    // Grid 107 lists the same pack at an address this server does not answer.
    const elsewhere = hdSite({ "/game/Grids/Grid107/base.json": { base: 7 }, "/art/textures.json": { packs: [manifestEntry("grid07", "/art/moved.vtx", texture)] } });
    const b = await sets.get(107, { fetcher: elsewhere });
    assert.equal(b.textures, a.textures);
    assert.deepEqual(b.failed, []);
    assert.equal(elsewhere.calls.some((c) => c.url === "/art/moved.vtx"), false);
  });
});

describe("installing a set", () => {
  // An arena whose grid holds two trees and a rock; the texture bank and
  // sprite bank record what they are given.
  function arena(sky = nativeSkyRecord()) {
    const given = {};
    const images = { byNumber: (n) => ({ 40: { base: "Tree" }, 41: { base: "rock" } })[n] };
    return {
      given,
      arena: {
        sky,
        images,
        grid: { objects: [{ type: 1 }, { type: 1 }, { type: 2 }, { type: 3 }] },
        olist: { byType: (t) => ({ 1: { imagenum: 40 }, 2: { imagenum: 41 }, 3: { imagenum: 0 } })[t] },
        textures: { setHd: (pack) => ({ installed: pack }) },
        sprites: { setProps: (p) => { given.props = p; }, setObjects: (o) => { given.objects = o; } },
      },
    };
  }

  test("textures, a matching HD sky, props and objects go where they are drawn from", async () => {
    const { arena: a, given } = arena();
    const renderer = {};
    const hdTextures = { key: "grid07" };
    const props = new PropPack(propPackBytes(), pngDecoder);
    const objects = new PropPack(propPackBytes({ key: "objects" }), pngDecoder);
    const strips = [];
    const parallel = { setHdTextures: (t) => strips.push(["textures", t]), setHdSky: (s) => strips.push(["sky", s]) };
    const sky = readSkyPack(skyPackBytes());
    const report = applyArenaArt({ arena: a, renderer, parallel }, { textures: hdTextures, sky, props, objects, failed: [] });
    assert.deepEqual(report.textures, { installed: hdTextures });
    assert.equal(report.sky, "hd");
    assert.equal(renderer.sky.width, 8);
    assert.equal(report.props, 1, "the two trees are one image; the rock is not in the pack");
    assert.equal(props.frameState("tree"), "decoding", "warmed");
    assert.equal(objects.frameState("banner"), "decoding", "every shared object is decoded");
    assert.deepEqual([given.props, given.objects], [props, objects]);
    assert.deepEqual(strips, [["textures", hdTextures], ["sky", renderer.sky]]);
    const again = applyArenaArt({ arena: a, renderer: {}, parallel }, { sky, failed: [] });
    assert.equal(again.sky, "hd");
    await props.settled();
    await objects.settled();
  });

  test("an HD sky made for another native sky leaves the native one and says why; no set clears everything", () => {
    const native = { ...nativeSkyRecord(), width: 5, abgr: new Uint32Array(10) };
    const { arena: a, given } = arena(native);
    const renderer = {};
    const report = applyArenaArt({ arena: a, renderer }, { sky: readSkyPack(skyPackBytes()), failed: [] });
    assert.equal(report.sky, "native size 5x2, the pack's 4x2");
    assert.equal(renderer.sky, native);
    const cleared = applyArenaArt({ arena: a, renderer }, undefined);
    assert.deepEqual([cleared.sky, cleared.props, given.props, given.objects], ["original", 0, null, null]);
    assert.deepEqual(cleared.textures, { installed: null });
  });
});

describe("the spell-effect pack set", () => {
  function spellSite(change = {}) {
    const files = new Map();
    const one = (manifest, url, bytes) => {
      files.set(url, bytes);
      files.set(manifest, { url, sha256: sha256(bytes), bytes: bytes.length });
    };
    one("/art/spells.json", "/art/spells.vsfx", spellFxPackBytes({ edit: (i) => { i.ults = []; i.blobs = i.blobs.slice(0, 3); } }));
    one("/art/spells2.json", "/art/spells2.vsfx", spellFxPackBytes());
    for (const [k, v] of Object.entries(change)) files.set(k, v);
    return siteFetch(files);
  }

  test("the main pack with the second attached; a missing third is silent", async () => {
    const warnings = [];
    const art = new SpellEffectArt({ warn: (t) => warnings.push(t), decoder: pngDecoder, cutter: () => undefined });
    const fetch = spellSite();
    const set = await art.load(undefined, fetch);
    assert.equal(set.attached.length, 1);
    assert.equal(set.ult("bastion-wall", "wall").canvasW, 8, "ultimates of the second pack through the first");
    assert.equal(art.secondPackError(), undefined);
    assert.equal(art.thirdPackError(), "Spell effect artwork (third pack) unavailable (404)");
    assert.deepEqual(warnings, []);
    const calls = fetch.calls.length;
    assert.equal(await art.load(undefined, fetch), set, "loaded once for the page");
    assert.equal(fetch.calls.length, calls);
  });

  test("a broken second pack is warned about and held; the set still loads", async () => {
    const warnings = [];
    const art = new SpellEffectArt({ warn: (t) => warnings.push(t), decoder: pngDecoder, cutter: () => undefined });
    const set = await art.load(undefined, spellSite({ "/art/spells2.vsfx": 500 }));
    assert.deepEqual(set.attached, []);
    assert.equal(art.secondPackError(), "Spell effect artwork (second pack) unavailable");
    assert.deepEqual(warnings, ["The second spell effects pack could not load: Spell effect artwork (second pack) unavailable"]);
  });

  test("callers share one load; a caller that gives up is told so; a failed main pack is loaded again", async () => {
    const art = new SpellEffectArt({ warn: () => {}, decoder: pngDecoder, cutter: () => undefined });
    const fetch = spellSite();
    const first = art.load(undefined, fetch);
    const impatient = new AbortController();
    const second = art.load(impatient.signal, fetch);
    impatient.abort();
    await assert.rejects(second, { message: "Spell effect artwork request cancelled" });
    const set = await first;
    assert.equal(fetch.calls.filter((c) => c.url === "/art/spells.json").length, 1);
    assert.equal(await art.load(undefined, fetch), set);

    const flaky = new SpellEffectArt({ warn: () => {}, decoder: pngDecoder, cutter: () => undefined });
    await assert.rejects(flaky.load(undefined, spellSite({ "/art/spells.json": 503 })), { message: "Spell effect artwork unavailable (503)" });
    assert.ok(await flaky.load(undefined, spellSite()));
  });
});
