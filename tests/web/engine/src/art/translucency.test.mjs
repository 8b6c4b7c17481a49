import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { neutralIndex, TranslucencyTable } from "../../../../../web/engine/src/art/translucency.js";
import { rgb565 } from "../../../../../web/engine/src/data/colourTables.js";
import { buildCol, rgb565Of } from "../fixtures/col.js";

// Level L, index i of the table file: a colour that names both.
const entry = (level, index) => rgb565Of(level & 31, index & 63, (index >> 6) + (level >> 5) * 8);
const packed = (word) => {
  const { r, g, b } = rgb565(word);
  return (0xff000000 | (b << 16) | (g << 8) | r) >>> 0;
};
const pack = (r, g, b) => (0xff000000 | (b << 16) | (g << 8) | r) >>> 0;

// The lookup sends each RGB565 colour to the index of its low byte.
const LOOKUP = Uint8Array.from({ length: 65536 }, (_, key) => key & 255);

function table() {
  return new TranslucencyTable(LOOKUP, new Map([[3, buildCol(entry)]]));
}

describe("TranslucencyTable", () => {
  test("the lookup must hold 65,536 indices; a bad colour file is refused by its reader", () => {
    for (const lookup of [new Uint8Array(65535), new Uint8Array(65537), undefined]) {
      assert.throws(() => new TranslucencyTable(lookup), { message: "TRAN565.TRA must contain 65536 indices" });
    }
    assert.throws(() => new TranslucencyTable(LOOKUP, new Map([[1, new Uint8Array(10)]])), {
      message: "COL: expected 16896 bytes, got 10",
    });
  });

  test("strength 0 and unknown tables leave the pixel as it is", () => {
    const t = table();
    const pixel = pack(200, 100, 50);
    assert.equal(t.blend(0, pixel, 3), pixel);
    assert.equal(t.blend(8, pixel, 4), pixel);
    assert.deepEqual([t.has(3), t.has(4)], [true, false]);
    assert.deepEqual(t.tables(), [3]);
  });

  test("a pixel goes through RGB565 and the lookup to its index's colour at row 32 - strength", () => {
    const t = table();
    // Red 248, green 132, blue 16 is RGB565 31, 33, 2: key 64546, index 34.
    const pixel = pack(248, 132, 16);
    const cases = [
      [8, 24],
      [31, 1],
      [1, 31],
      [32, 32],
      [40, 24],
    ];
    for (const [strength, row] of cases) {
      assert.equal(t.blend(strength, pixel, 3), packed(entry(row, 34)), `strength ${strength}`);
    }
    assert.equal(t.blend(8, pack(255, 255, 255), 3), packed(entry(24, 255)), "white is key 65535");
  });

  test("tableRgba gives the table's colours as RGBA bytes; the lookup is kept", () => {
    const t = table();
    const rgba = t.tableRgba(3);
    assert.equal(rgba.length, 33 * 256 * 4);
    const { r, g, b } = rgb565(entry(24, 34));
    assert.deepEqual([...rgba.subarray((24 * 256 + 34) * 4, (24 * 256 + 35) * 4)], [r, g, b, 255]);
    assert.equal(t.tableRgba(9), undefined);
    assert.equal(t.lookupTable.length, 65536);
    assert.equal(t.lookupTable[64546], 34);
  });

  test("draw blends a scaled image's texels onto the canvas, clipped to it", () => {
    const t = table();
    const width = 4;
    const height = 3;
    const store = new Uint32Array(width * height).fill(pack(248, 132, 16));
    const ctx = {
      canvas: { width, height },
      getImageData(x, y, w, h) {
        const data = new Uint8ClampedArray(w * h * 4);
        const view = new Uint32Array(data.buffer);
        for (let j = 0; j < h; j++) for (let i = 0; i < w; i++) view[j * w + i] = store[(y + j) * width + x + i];
        return { data, width: w, height: h };
      },
      putImageData(image, x, y) {
        const view = new Uint32Array(image.data.buffer);
        for (let j = 0; j < image.height; j++) {
          for (let i = 0; i < image.width; i++) store[(y + j) * width + x + i] = view[j * image.width + i];
        }
      },
    };
    // Two columns of one texel: a hole (0) and strength 8; drawn twice as large at (1, 1).
    t.draw(ctx, { width: 2, height: 1, columns: Uint8Array.from([0, 8]) }, 1, 1, 2, 3);
    const plain = pack(248, 132, 16);
    const blended = packed(entry(24, 34));
    assert.deepEqual(
      [...store],
      [plain, plain, plain, plain, plain, plain, plain, blended, plain, plain, plain, blended],
    );
    t.draw(ctx, { width: 2, height: 1, columns: Uint8Array.from([8, 8]) }, 0, 0, 1, 7);
    assert.equal(store[0], plain, "an unknown table draws nothing");
  });
});

describe("neutralIndex", () => {
  test("the index from 1 nearest to (44, 42, 50), the first on ties; 1 without a palette", () => {
    const rgb = (colours) => {
      const palette = new Uint8Array(768).fill(255);
      for (const [i, c] of Object.entries(colours)) palette.set(c, 3 * i);
      return palette;
    };
    const cases = [
      [rgb({ 0: [44, 42, 50], 9: [44, 42, 50] }), 9],
      [rgb({ 5: [40, 40, 40], 6: [48, 44, 52] }), 6],
      [rgb({ 5: [45, 42, 50], 6: [43, 42, 50] }), 5],
      [rgb({}), 1],
      [undefined, 1],
      [Uint32Array.from({ length: 256 }, (_, i) => (i === 77 ? pack(44, 42, 50) : pack(250, 0, 0))), 77],
    ];
    for (const [palette, index] of cases) assert.equal(neutralIndex(palette), index);
  });
});
