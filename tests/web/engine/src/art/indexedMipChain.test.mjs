import { test } from "node:test";
import assert from "node:assert/strict";

import { TextureBank } from "../../../../../web/engine/src/art/textureBank.js";

// Index 1 black, 2 white, 3 the grey halfway in linear light (sRGB 188), 4
// the grey halfway in sRGB numbers (128); the rest dark red.
function palette() {
  const rgb = new Uint8Array(768);
  for (let i = 0; i < 256; i++) rgb.set([90, 10, 10], 3 * i);
  rgb.set([0, 0, 0], 3);
  rgb.set([255, 255, 255], 6);
  rgb.set([188, 188, 188], 9);
  rgb.set([128, 128, 128], 12);
  return rgb;
}

// A column-major frame from rows of indices (rows[y][x]).
function frame(rows) {
  const height = rows.length;
  const width = rows[0].length;
  const columns = new Uint8Array(width * height);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) columns[x * height + y] = rows[y][x];
  return { width, height, columns, colorTable: 0, name: "t", heightShift: -1 };
}

function rowsOf(f) {
  return Array.from({ length: f.height }, (_, y) => Array.from({ length: f.width }, (_, x) => f.columns[x * f.height + y]));
}

const bank = new TextureBank();

test("halves until the smaller side reaches the smallest size", () => {
  const flat = frame(Array.from({ length: 16 }, () => new Array(16).fill(7)));
  assert.deepEqual(bank.indexedMipChain(flat, palette(), false).map((f) => [f.width, f.height]), [[16, 16], [8, 8]]);
  assert.deepEqual(bank.indexedMipChain(flat, palette(), false, 2).map((f) => [f.width, f.height]), [[16, 16], [8, 8], [4, 4], [2, 2]]);
  assert.ok(bank.indexedMipChain(flat, palette(), false, 2).every((f) => f.columns.every((v) => v === 7)), "one index stays itself");
  const wide = frame(Array.from({ length: 8 }, () => new Array(32).fill(1)));
  assert.deepEqual(bank.indexedMipChain(wide, palette(), false).length, 1);
});

test("colours are averaged in linear light and matched to an index the frame uses", () => {
  const f = frame([
    [1, 2, 3, 4],
    [1, 2, 3, 4],
    [2, 1, 4, 4],
    [1, 2, 4, 4],
  ]);
  const [, half] = bank.indexedMipChain(f, palette(), false, 1);
  assert.deepEqual(rowsOf(half), [[3, 3], [3, 4]], "black and white make the linear-light grey, not the sRGB one");
});

test("with keyed transparency two or more holes make a hole and one hole is left out", () => {
  const f = frame([
    [0, 0, 0, 2],
    [2, 2, 2, 2],
    [0, 1, 0, 0],
    [1, 1, 0, 2],
  ]);
  const [, keyed] = bank.indexedMipChain(f, palette(), true, 1);
  assert.deepEqual(rowsOf(keyed), [[0, 2], [1, 0]]);
  const [, plain] = bank.indexedMipChain(f, palette(), false, 1);
  assert.notEqual(rowsOf(plain)[0][0], 0, "unkeyed, index 0 is a colour like any other");
});
