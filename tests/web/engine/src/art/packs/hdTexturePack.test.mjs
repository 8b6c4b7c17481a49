// HD texture packs: reading and every validation text, the entry chosen by
// colour table, level views, and installing a pack in the texture bank with
// the reasons for every slot left native.
import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { loadHdTexturePack, checkHdTextureIndex, HdTexturePack } from "../../../../../../web/engine/src/art/packs/hdTexturePack.js";
import { TextureBank, textureCrc } from "../../../../../../web/engine/src/art/textureBank.js";
import { ColourTables } from "../../../../../../web/engine/src/data/colourTables.js";
import { MiscTables } from "../../../../../../web/engine/src/world/miscTables.js";
import { readHeader16 } from "../../../../../../web/engine/src/art/packs/packs.js";
import { buildMiscDat } from "../../fixtures/misc.js";
import { texelPalette } from "../../fixtures/col.js";
import { indexTexturePcx } from "../../fixtures/pcx.js";
import { hdTexturePack, hdTexturePackBytes, texel } from "../../fixtures/artPacks.js";

const WALL = { name: "wall1", nativeW: 4, nativeH: 2, colorTable: 3, nativeCrc: 111 };

describe("reading", () => {
  test("a pack of native 60 × 30 at scale 4 has a level 0 of 256 × 128; levels are views of the data", async () => {
    const pack = await loadHdTexturePack(hdTexturePack({ textures: [{ name: "big_wall", nativeW: 60, nativeH: 30, colorTable: 2 }, WALL] }));
    assert.deepEqual([pack.key, pack.scale, pack.placeholder], ["grid07", 4, false]);
    const entry = pack.entry("BIG_WALL", 2);
    assert.deepEqual(entry.levels.slice(0, 2).map((l) => [l.w, l.h]), [[256, 128], [128, 64]]);
    assert.equal(entry.levels.length, 9);
    const level = pack.level(entry, 1);
    assert.deepEqual([level.width, level.height], [128, 64]);
    assert.equal(level.columns[3 * 64 + 5], texel(1, 3, 5), "column-major");
    assert.equal(level.columns.buffer, pack.data.buffer, "no copy");
    assert.equal(pack.level(entry, 9), undefined);
  });

  test("an entry prefers the colour table asked for, else the first of that name", async () => {
    const pack = await loadHdTexturePack(hdTexturePack({ textures: [{ ...WALL, colorTable: 3 }, { ...WALL, colorTable: 5, nativeCrc: 555 }] }));
    assert.equal(pack.entry("Wall1", 5).nativeCrc, 555);
    assert.equal(pack.entry("wall1", 9).colorTable, 3);
    assert.equal(pack.entry("floor", 3), undefined);
  });

  test("every broken rule is refused with its own text", async () => {
    const cases = {
      format: "not an VTX1 index", key: "bad key", scale: "bad scale", kind: "kind rgba not supported", header: "bad header fields",
      list: "bad texture list", repeated: "bad or repeated name wall1", native: "wall1: bad native fields", levels: "wall1: bad levels",
      notScale: "wall1: 16x8 is not 4x 5x2", notPow2: "wall1: size must be a power of two", levelSize: "wall1: level 1 size",
      outside: "wall1: level 0 outside the data",
    };
    for (const [corrupt, reason] of Object.entries(cases)) {
      await assert.rejects(loadHdTexturePack(hdTexturePack({ textures: [WALL], corrupt })), { message: `HD texture pack: ${reason}` }, corrupt);
    }
    await assert.rejects(loadHdTexturePack(hdTexturePack({ textures: [WALL], placeholder: true })), {
      message: "HD texture pack: a placeholder pack (never shipped) - refused",
    });
    const allowed = await loadHdTexturePack(hdTexturePack({ textures: [WALL], placeholder: true }), { allowPlaceholder: true });
    assert.equal(allowed.placeholder, true);
    await assert.rejects(loadHdTexturePack(new Uint8Array(0)), { message: "HD texture pack: invalid compressed size" });
  });

  test("a strip worker's check of an index it received already parsed", () => {
    const { index, data } = readHeader16(hdTexturePackBytes({ textures: [WALL] }), { magic: "VTX1", prefix: "x", indexLimit: 1 << 20 });
    assert.doesNotThrow(() => checkHdTextureIndex(index, data.length));
    assert.throws(() => checkHdTextureIndex(index, data.length - 1), { message: "HD texture pack: wall1: level 4 outside the data" });
    assert.equal(new HdTexturePack(index, data).bytes, data.length);
  });
});

// A neutral texture bank (no colour tables: neutral index 1) from the natives.
async function neutralBank(textures, natives) {
  const misc = new MiscTables(buildMiscDat({ textures }));
  const colours = new ColourTables("[color_tables]\n0 = texel.col\n");
  return TextureBank.build(misc, colours, { texture: () => undefined, col: () => undefined }, "marine", new Map(Object.entries(natives)));
}

describe("installing in the texture bank", () => {
  const slots = [
    { slot: 0, name: "Wall", frames: ["wall1"], colorTable: 3 },
    { slot: 1, name: "Door", frames: ["wall1", "door"], colorTable: 3, animMs: 100 },
    { slot: 2, name: "Floor", frames: ["floor"], colorTable: 3 },
    { slot: 3, name: "Glass", frames: ["glass"], colorTable: 5 },
    { slot: 4, name: "Pane", frames: ["pane"], colorTable: 5, translucent: 1 },
    { slot: 5, name: "Odd", frames: ["odd"], colorTable: 3 },
    { slot: 6, name: "Big", frames: ["big"], colorTable: 3 },
    { slot: 7, name: "Plain", frames: ["plain"], colorTable: 3 },
  ];
  const natives = {
    "wall1|3": [4, 2, 111], "door|3": [4, 2, 5], "floor|3": [2, 2, 222], "glass|5": [2, 2, 7], "pane|5": [2, 2, 8],
    "odd|3": [2, 2, 9], "big|3": [8, 2, 12], "plain|3": [2, 2, 13],
  };
  const packTextures = [
    WALL,
    { name: "floor", nativeW: 2, nativeH: 2, colorTable: 3, nativeCrc: 222, levels: 1 },
    { name: "glass", nativeW: 2, nativeH: 2, colorTable: 3, nativeCrc: 7 },
    { name: "pane", nativeW: 2, nativeH: 2, colorTable: 3, nativeCrc: 8 },
    { name: "pane", nativeW: 2, nativeH: 2, colorTable: 5, nativeCrc: 8 },
    { name: "odd", nativeW: 2, nativeH: 2, colorTable: 3, nativeCrc: 10 },
    { name: "big", nativeW: 4, nativeH: 2, colorTable: 3, nativeCrc: 12 },
  ];

  test("whole slots that match are drawn from the pack; the report says why the others are not", async () => {
    const bank = await neutralBank(slots, natives);
    const pack = await loadHdTexturePack(hdTexturePack({ textures: packTextures }));
    const report = bank.setHd(pack);
    assert.equal(bank.hdPack, pack);
    assert.deepEqual(report.skipped, [
      "wall1+door: not every frame of the slot is in the pack",
      "glass: colour table differs",
      "odd: native texels differ (another file of that name)",
      "big: native size differs",
    ]);
    assert.deepEqual([report.slots, report.textures], [3, 3], "wall, floor and pane");
    assert.equal(report.bytes, (128 + 32 + 8 + 2 + 1) + 64 + 64, "a translucent texture draws its first level only");
    const wall = bank.get(1);
    assert.deepEqual([wall.width, wall.height, wall.heightShift, wall.colorTable, wall.name], [16, 8, 3, 3, "Wall"]);
    assert.equal(wall.columns[2 * 8 + 1], texel(0, 2, 1));
    assert.deepEqual(wall.lod.map((l) => [l.width, l.height]), [[8, 4], [4, 2], [2, 1], [1, 1]]);
    assert.equal(bank.get(5).lod, undefined);
    assert.equal(bank.get(5).translucent, true);
    assert.equal(bank.get(2).width, 4, "the door keeps its native frames");
    assert.deepEqual(bank.neutralSlots.map((s) => s.engineId), [2, 4, 6, 7, 8]);
  });

  test("dropping a level installs at half size and refuses single-level textures", async () => {
    const bank = await neutralBank(slots, natives);
    const pack = await loadHdTexturePack(hdTexturePack({ textures: packTextures }));
    const report = bank.setHd(pack, { dropLevels: 1 });
    assert.deepEqual([bank.get(1).width, bank.get(1).height, bank.get(1).lod.length], [8, 4, 3]);
    assert.ok(report.skipped.includes("floor: too few levels"));
    assert.equal(bank.get(3).width, 2);
  });

  test("no pack returns every slot to its native frames", async () => {
    const bank = await neutralBank(slots, natives);
    bank.setHd(await loadHdTexturePack(hdTexturePack({ textures: packTextures })));
    assert.deepEqual(bank.setHd(null), { slots: 0, textures: 0, bytes: 0, skipped: [] });
    assert.equal(bank.hdPack, null);
    assert.equal(bank.get(1).width, 4);
  });

  test("a bank built from legacy art matches by the checksum of its own texels", async () => {
    const palette = texelPalette(32);
    const misc = new MiscTables(buildMiscDat({ textures: [{ slot: 0, name: "Wall", frames: ["wall1"], colorTable: 0 }] }));
    const bank = await TextureBank.build(misc, new ColourTables("[color_tables]\n0 = texel.col\n"), {
      texture: () => indexTexturePcx({ palette, size: 4 }), col: () => undefined,
    });
    const crc = textureCrc(bank.get(1).columns);
    const made = (nativeCrc) => loadHdTexturePack(hdTexturePack({ textures: [{ name: "wall1", nativeW: 4, nativeH: 4, colorTable: 0, nativeCrc }] }));
    assert.deepEqual(bank.setHd(await made((crc + 1) >>> 0)).skipped, ["wall1: native texels differ (another file of that name)"]);
    assert.equal(bank.setHd(await made(crc)).slots, 1);
    assert.equal(bank.get(1).width, 16);
  });
});
