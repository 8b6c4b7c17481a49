import { describe, test } from "node:test";
import assert from "node:assert/strict";

import {
  ColourTables,
  colEntry,
  colLevel,
  colPalette,
  parseCol,
  rgb565,
} from "../../../../../web/engine/src/data/colourTables.js";
import { buildCol, rgb565Of } from "../fixtures/col.js";

const SHARED = `
[color_tables]
1 = marine1.col
2 = marine2.col
x = skipped.col
4 =
[alien_color_tables]
1 = alien1.col
[trans_tables]
0 = Glass.tra
`;

const ARENA = `
[color_tables]
2 = Arena2.col
9 = arena9.col
[trans_tables]
5 = ignored.tra
`;

describe("ColourTables", () => {
  const tables = new ColourTables(SHARED, ARENA, ["Grids/Grid07/Light/ARENA2.COL", "grids\\grid07\\light\\x.col", "Light/notes.txt", "Lighting/a.col"]);

  test("the arena's tables replace and add to the shared ones; its trans tables are not read", () => {
    assert.equal(tables.name(1), "marine1.col");
    assert.equal(tables.name(2), "Arena2.col");
    assert.equal(tables.name(9), "arena9.col");
    assert.equal(tables.name(1, "alien"), "alien1.col");
    assert.equal(tables.name(4), undefined);
    assert.deepEqual(tables.ids(), [1, 2, 9]);
    assert.deepEqual([...tables.trans], [[0, "Glass.tra"]]);
  });

  test("resolve gives the LIGHT path and whether the arena's Light folder holds the file", () => {
    assert.deepEqual(tables.resolve(2), { path: "LIGHT/ARENA2.COL", inPack: true });
    assert.deepEqual(tables.resolve(1), { path: "LIGHT/MARINE1.COL", inPack: false });
    assert.equal(tables.resolve(3), undefined);
    assert.equal(tables.resolve(1, "other"), undefined);
    const packed = new ColourTables("[color_tables]\n5=x.col\n", undefined, ["grids\\grid07\\light\\x.col"]);
    assert.equal(packed.resolve(5).inPack, true);
  });

  test("missing definition files give empty sets", () => {
    const empty = new ColourTables(undefined);
    assert.deepEqual(empty.ids(), []);
    assert.equal(empty.resolve(1), undefined);
  });
});

describe("COL files", () => {
  const col = parseCol(buildCol((level, index) => level * 256 + index));

  test("reads 33 levels of 256 little-endian entries", () => {
    assert.equal(col.levels, 33);
    assert.equal(col.entries.length, 8448);
    assert.equal(colEntry(col, 32, 255), 32 * 256 + 255);
  });

  test("a wrong length is refused", () => {
    for (const length of [16895, 16898, 0]) {
      assert.throws(() => parseCol(new Uint8Array(length)), { message: `COL: expected 16896 bytes, got ${length}` });
    }
  });

  test("levels are truncated and clamped; indices wrap", () => {
    assert.equal(colEntry(col, 40, 300), 32 * 256 + 44);
    assert.equal(colEntry(col, -3, -1), 255);
    assert.equal(colLevel(col, 7.9), 7);
    assert.equal(colLevel(col, NaN), 0);
  });

  test("RGB565 expands to 8-bit channels", () => {
    const cases = [
      [0xffff, { r: 255, g: 255, b: 255 }],
      [0xf800, { r: 255, g: 0, b: 0 }],
      [0x07e0, { r: 0, g: 255, b: 0 }],
      [0x001f, { r: 0, g: 0, b: 255 }],
      [rgb565Of(16, 32, 1), { r: 132, g: 130, b: 8 }],
      [0, { r: 0, g: 0, b: 0 }],
    ];
    for (const [value, rgb] of cases) assert.deepEqual(rgb565(value), rgb, value.toString(16));
  });

  test("colPalette gives a level's 256 colours as R, G, B bytes", () => {
    const lit = parseCol(buildCol((level, index) => (level === 32 && index === 1 ? 0xf800 : level === 0 ? 0x001f : 0)));
    const full = colPalette(lit);
    assert.equal(full.length, 768);
    assert.deepEqual([...full.subarray(0, 6)], [0, 0, 0, 255, 0, 0]);
    assert.deepEqual([...colPalette(lit, 0).subarray(0, 3)], [0, 0, 255]);
  });
});
