import { describe, test } from "node:test";
import assert from "node:assert/strict";

import {
  capOf, glassTable, infoOf, layerSizeFor, lightUploadPlan, memberFor, resampleLevel, tableForMood, packedColours,
} from "../../../../../../web/engine/src/render/gl/glTables.js";
import { parseCol } from "../../../../../../web/engine/src/data/colourTables.js";
import { buildCol, rgb565Of, texelCol } from "../../fixtures/col.js";

// A translucency table's 33 rows as RGBA bytes: row 32 the colours under the
// surface, row d each of them keeping the share w(d) and adding (1 - w) of `add`.
function glassRows(under, share, add) {
  const rgba = new Uint8Array(33 * 256 * 4);
  for (let d = 0; d <= 32; d++) {
    const w = share(d);
    for (let i = 0; i < 256; i++) {
      for (let ch = 0; ch < 3; ch++) rgba[(d * 256 + i) * 4 + ch] = Math.round(w * under(i)[ch] + (1 - w) * add[ch]);
      rgba[(d * 256 + i) * 4 + 3] = 255;
    }
  }
  return rgba;
}

describe("glass table", () => {
  test("a row built to keep the share w of the colour under it and add one colour gives back w and that colour", () => {
    const under = (i) => [i, (i * 7) % 256, 255 - i];
    const add = [200, 40, 90];
    const rows = glassRows(under, (d) => d / 32, add);
    const table = glassTable([rows, rows]);
    for (const c of [4, 16, 31]) {
      const w = (32 - c) / 32;
      const at = (33 + c) * 4;
      assert.ok(Math.abs(table[at + 3] - Math.round((1 - w) * 255)) <= 1, `strength ${c}: share ${table[at + 3]}`);
      for (let ch = 0; ch < 3; ch++) assert.ok(Math.abs(table[at + ch] - add[ch]) <= 3, `strength ${c}, channel ${ch}: ${table[at + ch]}`);
    }
    assert.equal(table[3], 0, "strength 0 keeps everything: no share of its own");
  });

  test("a row 32 without variance gives share 0 and black", () => {
    const rows = glassRows(() => [90, 90, 90], (d) => d / 32, [10, 220, 30]);
    const table = glassTable([rows]);
    for (const c of [0, 8, 32]) assert.deepEqual(Array.from(table.subarray(c * 4, c * 4 + 4)), [0, 0, 0, 0], `strength ${c}`);
  });
});

describe("layers and ids", () => {
  test("layer sizes are the next power of two, capped at 512 (256 on a coarse pointer)", () => {
    assert.deepEqual([layerSizeFor(16), layerSizeFor(17), layerSizeFor(300), layerSizeFor(2048), layerSizeFor(2048, true)], [16, 32, 512, 512, 256]);
  });

  test("a native frame's cap is the level that holds it at its own size; a frame with its own chain has none", () => {
    const frame = { width: 16, height: 32 };
    assert.equal(capOf(128, frame), 32);
    assert.equal(capOf(32, frame), 0);
    assert.equal(capOf(512, { width: 64, height: 64, lod: [] }), 256);
  });

  test("the id word carries the translucent bit, the width and the height", () => {
    const info = infoOf({ width: 4096, height: 96, translucent: true });
    assert.deepEqual([info & 1, (info >> 1) & 8191, info >> 14], [1, 4096, 96]);
  });

  test("levels are resampled by nearest neighbour in the frame's column-major order", () => {
    // 2 wide, 4 high: columns [1 2 3 4] and [5 6 7 8].
    const frame = { width: 2, height: 4, columns: Uint8Array.from([1, 2, 3, 4, 5, 6, 7, 8]) };
    assert.deepEqual(Array.from(resampleLevel(frame, 4)), [1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8]);
    assert.deepEqual(Array.from(resampleLevel(frame, 2)), [1, 3, 5, 7]);
    const chain = [{ width: 64, height: 64 }, { width: 32, height: 32 }, { width: 16, height: 16 }];
    assert.equal(memberFor(chain, 32), chain[1]);
    assert.equal(memberFor(chain, 4), chain[2]);
    assert.equal(memberFor(chain, 128), chain[0]);
  });
});

describe("light upload", () => {
  const rects = (n, size = 1) => Array.from({ length: n }, (_, i) => [2 * i, 0, 2 * i + size - 1, size - 1]).flat();

  test("up to 48 small rectangles go up one by one; 49 send the whole map", () => {
    assert.equal(lightUploadPlan(rects(48), 128, 64).length, 48);
    assert.equal(lightUploadPlan(rects(49), 128, 64), null);
  });

  test("rectangles covering more than half the map send the whole map", () => {
    assert.equal(lightUploadPlan([0, 0, 63, 32], 64, 64), null);
    assert.deepEqual(lightUploadPlan([0, 0, 63, 30], 64, 64), [[0, 0, 63, 30]]);
  });
});

describe("colour tables", () => {
  test("the plain table's gains are 1 at full light and fall with the level", () => {
    const plain = packedColours(parseCol(buildCol((level, i) => rgb565Of(Math.min(31, level), i % 64, Math.min(31, level)))));
    const { colours, gains } = tableForMood(plain, 0);
    assert.equal(colours, plain);
    assert.deepEqual(Array.from(gains.subarray(32 * 3, 33 * 3)).map((g) => Math.round(g * 1000) / 1000), [1, 1, 1]);
    assert.ok(gains[16 * 3] < 0.6 && gains[16 * 3 + 1] === 1, "red and blue darken with the level, green does not");
    const texel = packedColours(parseCol(texelCol()));
    assert.equal(texel[24 * 256 + 7] & 255, Math.round((((24 * 256 + 7) >> 11) * 255) / 31));
  });

  test("a mood tints the uploaded colours and their gains", () => {
    const plain = packedColours(parseCol(buildCol((level, i) => rgb565Of(Math.min(31, level), Math.min(63, 2 * level), i % 32))));
    const night = 1 | (16 << 2);
    const { colours, gains } = tableForMood(plain, night);
    assert.notDeepEqual(Array.from(colours.subarray(20 * 256, 21 * 256)), Array.from(plain.subarray(20 * 256, 21 * 256)));
    assert.ok(gains[20 * 3 + 2] !== tableForMood(plain, 0).gains[20 * 3 + 2]);
  });
});
