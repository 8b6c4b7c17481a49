// Seeded, bounded fuzzing of the art pack readers: every mutated input gives
// a pack or the format's own error, never another exception or a hang.
import { test } from "node:test";
import assert from "node:assert/strict";
import { seededRandom, mutate } from "../fixtures/fuzz.js";
import {
  bodyPackParts, bodyPackBytes, hdBodyPackBytes, header8Pack, header12Pack, header16Pack, gzip, gridNatives, imageNativesDoc,
  shrinePackBytes, waystonePackBytes, cradlePackBytes, hdObjectPackBytes,
  atlasPack, spellFxIndex, spellFxBlobs, propIndex, propBlobs, skinIndex, skinBlobs, hdTexturePackBytes, skyPackBytes,
} from "../fixtures/artPacks.js";
import { pngDecoder } from "../fixtures/png.js";
import { readSpellFxPack } from "../../../../../web/engine/src/art/packs/spellFxPack.js";
import { PropPack } from "../../../../../web/engine/src/art/packs/propPack.js";
import { SpellSkinPack } from "../../../../../web/engine/src/art/packs/skinPack.js";
import { HdTexturePack, loadHdTexturePack } from "../../../../../web/engine/src/art/packs/hdTexturePack.js";
import { readSkyPack, loadSkyPack } from "../../../../../web/engine/src/art/packs/skyPack.js";
import { gunzipLimited, gunzipByTrailer, readHeader8, readHeader12, readHeader16 } from "../../../../../web/engine/src/art/packs/packs.js";
import { BodyPack, HdBodyPack, loadBodyPack, loadHdBodyPack, loadNatives, ImageNatives } from "../../../../../web/engine/src/art/packs/bodyPacks.js";
import {
  ShrinePack, WaystonePack, CradlePack, HdObjectPack, loadShrinePack, loadWaystonePack, loadCradlePack, loadHdObjectPack,
} from "../../../../../web/engine/src/art/packs/objectivePacks.js";

const ODD = [-1, 0, 1, 2, 7, 255, 256, 4097, 1e9, -0.5, 2.5, null, "x", true, [], {}, [0, 0], [1e9, 1e9]];

// A copy of a JSON value with one value somewhere inside replaced by an odd one.
function mutateJson(value, random) {
  const copy = structuredClone(value);
  const paths = [];
  const walk = (node, path) => {
    paths.push(path);
    if (node && typeof node === "object") for (const key of Object.keys(node)) walk(node[key], [...path, key]);
  };
  walk(copy, []);
  const path = paths[1 + Math.floor(random() * (paths.length - 1))];
  let parent = copy;
  for (const key of path.slice(0, -1)) parent = parent[key];
  const last = path.at(-1);
  if (random() < 0.15 && !Array.isArray(parent)) delete parent[last];
  else parent[last] = ODD[Math.floor(random() * ODD.length)];
  return copy;
}

// Runs `read` (sync or async) over `rounds` inputs; each must give a result
// or an Error that `clear` accepts.
async function survive(name, rounds, next, read, clear) {
  let readable = 0;
  for (let round = 0; round < rounds; round++) {
    const input = next();
    try {
      await read(input);
      readable += 1;
    } catch (error) {
      if (!(error instanceof Error) || !clear(error.message)) {
        assert.fail(`${name}, round ${round}: unclear failure ${error?.stack ?? error}`);
      }
    }
  }
  return readable;
}

const prefixed = (prefix) => (message) => message.startsWith(`${prefix}: `);

test("body packs: mutated bytes, headers and gzip give a pack or a body pack error", async () => {
  const random = seededRandom(23);
  const clear = prefixed("Body pack");
  const base = bodyPackBytes();
  await survive("bytes", 300, () => mutate(base, random, 64), (b) => new BodyPack(b), clear);
  const { header, body } = bodyPackParts();
  const readable = await survive("header", 600, () => header8Pack("MWB1", mutateJson(header, random), body), (b) => new BodyPack(b), clear);
  assert.ok(readable > 0, "some mutations keep a valid pack");
  const packed = gzip(base);
  await survive("gzip", 60, () => mutate(packed, random, 32), loadBodyPack, clear);
});

test("HD body packs: mutated bytes, headers and gzip give a pack or an HD body pack error", async () => {
  const random = seededRandom(46);
  const clear = prefixed("HD body pack");
  const base = hdBodyPackBytes();
  await survive("bytes", 300, () => mutate(base, random, 64), (b) => new HdBodyPack(b), clear);
  const n = new DataView(base.buffer).getUint32(4, true);
  const header = JSON.parse(new TextDecoder().decode(base.subarray(8, 8 + n)));
  const body = base.subarray(Math.ceil((8 + n) / 4) * 4);
  await survive("header", 600, () => header8Pack("MWH1", mutateJson(header, random), body, { align: 4 }), (b) => new HdBodyPack(b), clear);
  await survive("body", 200, () => {
    const out = base.slice();
    for (let i = 0; i < 6; i++) out[8 + n + Math.floor(random() * (out.length - 8 - n))] = Math.floor(random() * 256);
    return out;
  }, (b) => new HdBodyPack(b), clear);
  await survive("gzip", 60, () => mutate(gzip(base), random, 32), loadHdBodyPack, clear);
});

test("gzip readers: a result or a prefixed error, within their limits", async () => {
  const random = seededRandom(7);
  const packed = gzip(new Uint8Array(4000).map((_, i) => (i * 13) % 256));
  await survive("limited", 150, () => mutate(packed, random, 24), (b) => gunzipLimited(b, 8000, 5000, "Pack"), prefixed("Pack"));
  await survive("trailer", 150, () => mutate(packed, random, 24), async (b) => {
    const out = await gunzipByTrailer(b, 8000, 5000, "Pack");
    assert.ok(out.length <= 5000);
  }, prefixed("Pack"));
});

test("header families: a header or the family's error", async () => {
  const random = seededRandom(12);
  const data = new Uint8Array(40).fill(3);
  const families = [
    ["12", header12Pack("VSFX", { format: "VSFX", version: 1, blobs: [] }, data), (b) => readHeader12(b, { magic: "VSFX", prefix: "P", limit: 4096, indexLimit: 1024 })],
    ["16", header16Pack("VTX1", { format: "VTX1", version: 1 }, data), (b) => readHeader16(b, { magic: "VTX1", prefix: "P", indexLimit: 1024 })],
    ["8", header8Pack("MWB1", { v: 1 }, data), (b) => readHeader8(b, { magic: "MWB1", prefix: "P", limit: 4096, align: 4 })],
  ];
  for (const [name, base, read] of families) {
    await survive(name, 400, () => mutate(base, random, 20), read, prefixed("P"));
  }
});

test("natives: mutated records give natives, an invalid-natives error or an unreadable answer", async () => {
  const random = seededRandom(99);
  const clear = (m) => m.startsWith("natives: invalid") || m.endsWith(": unreadable answer");
  const grid = new TextEncoder().encode(JSON.stringify(gridNatives()));
  const images = imageNativesDoc();
  const serve = (gridBytes, imagesDoc) => async (url) => (url.endsWith("images.json") ? Response.json(imagesDoc) : new Response(gridBytes));
  await survive("grid bytes", 200, () => mutate(grid, random, 40), (b) => loadNatives(7, serve(b, images), new ImageNatives()), clear);
  await survive("grid values", 300, () => JSON.stringify(mutateJson(gridNatives(), random)), (t) => loadNatives(7, serve(t, images), new ImageNatives()), clear);
  await survive("image values", 200, () => mutateJson(images, random), (doc) => loadNatives(7, serve(grid, doc), new ImageNatives()), clear);
});

// The header and body of an 8-byte-family pack, to mutate the header alone.
function split8(bytes, align = 1) {
  const n = new DataView(bytes.buffer, bytes.byteOffset).getUint32(4, true);
  const header = JSON.parse(new TextDecoder().decode(bytes.subarray(8, 8 + n)));
  return { header, body: bytes.subarray(Math.ceil((8 + n) / align) * align) };
}

test("objective packs: mutated shrine, waystone and Cradle packs give a pack or their own error", async () => {
  const readers = [
    ["Shrine pack", "MWS1", shrinePackBytes(), ShrinePack, loadShrinePack, 30, 80, 10],
    ["Waystone pack", "MWS1", waystonePackBytes(), WaystonePack, loadWaystonePack, 15, 50, 10],
    ["Escort pack", "MWE1", cradlePackBytes(), CradlePack, loadCradlePack, 200, 300, 40],
  ];
  let seed = 61;
  for (const [prefix, magic, base, Pack, load, byteRounds, headerRounds, gzipRounds] of readers) {
    const random = seededRandom(seed++);
    const clear = prefixed(prefix);
    await survive(`${prefix} bytes`, byteRounds, () => mutate(base, random, 64), (b) => new Pack(b), clear);
    const { header, body } = split8(base);
    const readable = await survive(`${prefix} header`, headerRounds, () => header8Pack(magic, mutateJson(header, random), body), (b) => new Pack(b), clear);
    assert.ok(readable > 0, `${prefix}: some mutations keep a valid pack`);
    const packed = gzip(base);
    await survive(`${prefix} gzip`, gzipRounds, () => mutate(packed, random, 32), load, clear);
  }
});

test("HD object packs: mutated bytes, headers, crops and gzip trailers give a pack or an HD object pack error", async () => {
  const random = seededRandom(88);
  const clear = prefixed("HD object pack");
  for (const object of ["shrine", "waystone", "cradle"]) {
    const base = hdObjectPackBytes({ object, density: 4 });
    await survive(`${object} bytes`, 150, () => mutate(base, random, 64), (b) => new HdObjectPack(b), clear);
    const { header, body } = split8(base, 4);
    await survive(`${object} header`, 200, () => header8Pack("MWO1", mutateJson(header, random), body, { align: 4 }), (b) => new HdObjectPack(b), clear);
    const start = base.length - body.length;
    await survive(`${object} body`, 100, () => {
      const out = base.slice();
      for (let i = 0; i < 6; i++) out[start + Math.floor(random() * body.length)] = Math.floor(random() * 256);
      return out;
    }, (b) => new HdObjectPack(b), clear);
    const packed = gzip(base);
    await survive(`${object} gzip`, 40, () => mutate(packed, random, 32), loadHdObjectPack, clear);
  }
});

test("atlas packs: mutated VSFX, VPR1 and VSK1 bytes and indexes give a pack or their own error", async () => {
  const readers = [
    ["spell fx pack", "VSFX", spellFxIndex(), spellFxBlobs(), (b) => readSpellFxPack(b, pngDecoder), 1],
    ["HD prop pack", "VPR1", propIndex(), propBlobs(), (b) => new PropPack(b, pngDecoder), 1],
    ["spell skin pack", "VSK1", skinIndex(), skinBlobs(), (b) => new SpellSkinPack(b, pngDecoder), 2],
  ];
  let seed = 301;
  for (const [prefix, magic, base, blobs, read, version] of readers) {
    const random = seededRandom(seed++);
    const clear = prefixed(prefix);
    const { index, data } = atlasPack(magic, base, blobs);
    const bytes = header12Pack(magic, index, data, { version });
    await survive(`${prefix} bytes`, 200, () => mutate(bytes, random, 64), read, clear);
    const readable = await survive(`${prefix} index`, 500, () => header12Pack(magic, mutateJson(index, random), data, { version }), read, clear);
    assert.ok(readable > 0, `${prefix}: some mutations keep a valid pack`);
  }
});

test("VTX1 and VSY1: mutated bytes, indexes and gzip give a pack or their own error", async () => {
  const random = seededRandom(404);
  const texture = hdTexturePackBytes({ textures: [{ name: "wall1", nativeW: 4, nativeH: 2, colorTable: 3 }, { name: "floor", nativeW: 2, nativeH: 2 }] });
  const split16 = (bytes) => {
    const view = new DataView(bytes.buffer, bytes.byteOffset);
    const n = view.getUint32(8, true);
    return { index: JSON.parse(new TextDecoder().decode(bytes.subarray(16, 16 + n))), data: bytes.subarray(view.getUint32(12, true)) };
  };
  const textureRead = (b) => {
    const { index, data } = readHeader16(b, { magic: "VTX1", prefix: "HD texture pack", indexLimit: 1 << 22 });
    return new HdTexturePack(index, data);
  };
  const skyRead = (b) => readSkyPack(b);
  for (const [prefix, magic, base, read, load] of [
    ["HD texture pack", "VTX1", texture, textureRead, loadHdTexturePack],
    ["HD sky pack", "VSY1", skyPackBytes(), skyRead, loadSkyPack],
  ]) {
    const clear = prefixed(prefix);
    await survive(`${prefix} bytes`, 200, () => mutate(base, random, 48), read, clear);
    const { index, data } = split16(base);
    const readable = await survive(`${prefix} index`, 400, () => header16Pack(magic, mutateJson(index, random), data), read, clear);
    assert.ok(readable > 0, `${prefix}: some mutations keep a valid pack`);
    await survive(`${prefix} gzip`, 40, () => mutate(gzip(base), random, 32), load, clear);
  }
});
