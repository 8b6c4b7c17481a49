import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { PCX_MAX_PIXELS, pcxToIndices, pcxToRgba, readPcx } from "../../../../../web/engine/src/art/pcx.js";
import { buildPcx, testPalette } from "../fixtures/pcx.js";
import { fuzz } from "../fixtures/fuzz.js";

const palette = testPalette();
// A 3 x 2 indexed picture with a run across the first row.
const small = { width: 3, height: 2, pixel: (x, y) => (y === 0 ? 200 : x + 1) };

describe("readPcx: indexed pictures", () => {
  test("decodes rows top to bottom, dropping each line's padding byte", () => {
    const image = readPcx(buildPcx({ ...small, palette }));
    assert.equal(image.width, 3);
    assert.equal(image.height, 2);
    assert.equal(image.planes, 1);
    assert.deepEqual([...image.indices], [200, 200, 200, 1, 2, 3]);
    assert.equal(image.rgb, undefined);
  });

  test("width and height come from the header's bounds", () => {
    const image = readPcx(buildPcx({ ...small, xmin: 10, ymin: 20 }));
    assert.deepEqual([image.width, image.height], [3, 2]);
  });

  test("a run byte 0xC5 followed by 7 writes five 7s; 0xC0 writes none", () => {
    const image = readPcx(buildPcx({ width: 6, height: 1, data: [0xc0, 9, 0xc5, 7, 3] }));
    assert.deepEqual([...image.indices], [7, 7, 7, 7, 7, 3]);
  });

  test("where the palette comes from", () => {
    const data = buildPcx({ ...small, paletteMode: "none" });
    const grey = (i) => [i, i, i];
    const cases = [
      ["a 12 then 768 bytes at the end", buildPcx({ ...small, palette, paletteMode: "marked" }), palette],
      ["exactly 768 bytes after the data, unmarked", buildPcx({ ...small, palette, paletteMode: "bare" }), palette],
      ["700 bytes after the data", buildPcx({ ...small, after: new Uint8Array(700).fill(12) }), null],
      ["no palette", data, null],
      [
        "a 12 right after the data, then 768 bytes and more",
        buildPcx({ ...small, palette, paletteMode: "marked", after: new Uint8Array(5) }),
        palette,
      ],
    ];
    for (const [name, bytes, expected] of cases) {
      const image = readPcx(bytes);
      assert.equal(image.ownPalette, !!expected, name);
      if (expected) assert.deepEqual(image.palette, expected, name);
      else {
        assert.deepEqual([...image.palette.subarray(0, 3)], grey(0), name);
        assert.deepEqual([...image.palette.subarray(3 * 77, 3 * 78)], grey(77), name);
      }
    }
  });

  test("a 12 at 769 bytes before the end wins when the data ends before it", () => {
    const gap = new Uint8Array(10).fill(1);
    const bytes = buildPcx({ ...small, after: [...gap, 12, ...palette] });
    assert.deepEqual(readPcx(bytes).palette, palette);
  });
});

describe("readPcx: RGB pictures", () => {
  const colours = [
    [10, 20, 30],
    [0, 255, 0],
  ];
  const rgbPcx = buildPcx({ width: 2, height: 1, planes: 3, pixel: (x, y, p) => colours[x][p] });

  test("interleaves the three planes; indices stay zero until matched", () => {
    const image = readPcx(rgbPcx);
    assert.equal(image.planes, 3);
    assert.deepEqual([...image.rgb], [10, 20, 30, 0, 255, 0]);
    assert.deepEqual([...image.indices], [0, 0]);
  });

  test("pcxToIndices picks the nearest entry from 1 up, never 0", () => {
    const pal = new Uint8Array(768).fill(200);
    pal.set([10, 20, 30], 0); // entry 0 equals the first colour exactly
    pal.set([12, 20, 30], 3 * 5);
    pal.set([0, 250, 0], 3 * 9);
    pal.set([0, 250, 0], 3 * 10); // a tie goes to the first
    assert.deepEqual([...pcxToIndices(readPcx(rgbPcx), pal)], [5, 9]);
  });

  test("pcxToIndices of an indexed picture is its own indices", () => {
    const image = readPcx(buildPcx(small));
    assert.equal(pcxToIndices(image, palette), image.indices);
  });

  test("pcxToRgba: RGB opaque; indexed through the palette with the transparent index clear", () => {
    assert.deepEqual([...pcxToRgba(readPcx(rgbPcx))], [10, 20, 30, 255, 0, 255, 0, 255]);
    const image = readPcx(buildPcx({ width: 2, height: 1, pixel: (x) => x, palette }));
    assert.deepEqual([...pcxToRgba(image, 0)], [0, 255, 0x55, 0, 1, 254, 0x54, 255]);
    assert.deepEqual([...pcxToRgba(image)].filter((_, i) => i % 4 === 3), [255, 255]);
  });
});

describe("readPcx: refusals", () => {
  const cases = [
    ["short", new Uint8Array(127), "PCX: file shorter than its header"],
    ["manufacturer", buildPcx({ ...small, manufacturer: 5 }), "PCX: bad manufacturer byte 0x05"],
    ["bits", buildPcx({ ...small, bits: 4 }), "PCX: unsupported 4bpp/1 planes (expected 8 bits, 1 or 3 planes)"],
    ["planes", buildPcx({ ...small, planes: 4 }), "PCX: unsupported 8bpp/4 planes (expected 8 bits, 1 or 3 planes)"],
    ["encoding", buildPcx({ ...small, encoding: 0 }), "PCX: unsupported encoding 0"],
    ["dimensions", buildPcx({ ...small, xmin: 5, width: -1 }), "PCX: bad dimensions -1x2"],
    ["ended early", buildPcx({ ...small, data: [1, 2, 3] }), "PCX: data ended early at byte 3 of 8"],
    ["run without value", buildPcx({ ...small, data: [1, 0xc2] }), "PCX: run count with no value"],
    ["run overrun", buildPcx({ ...small, data: [0xc9, 1] }), "PCX: run overruns the image"],
    ["too large", buildPcx({ width: 5000, height: 4000, data: [] }), `PCX: 5000x4000 is too large (at most ${PCX_MAX_PIXELS} pixels)`],
    ["line too short", buildPcx({ ...small, bytesPerLine: 2 }), "PCX: 2 bytes per line cannot hold 3 pixels"],
    // Only the padding to an even length is allowed: these lines would size
    // the decoded data at 268 MB for a picture of 4096 pixels.
    ["lines far too long", buildPcx({ width: 1, height: 4096, bytesPerLine: 65535, data: [] }), "PCX: 65535 bytes per line is too long for a width of 1"],
    ["line padded past even", buildPcx({ ...small, bytesPerLine: 6 }), "PCX: 6 bytes per line is too long for a width of 3"],
    ["even line padded", buildPcx({ width: 4, height: 1, bytesPerLine: 6, data: [] }), "PCX: 6 bytes per line is too long for a width of 4"],
  ];
  for (const [name, bytes, message] of cases) {
    test(name, () => assert.throws(() => readPcx(bytes), { message }));
  }

  test("a header claiming far more than the file holds fails where its data ends, allocating nothing big", () => {
    const bytes = buildPcx({ width: 4096, height: 4096, planes: 3, data: [0xff, 1, 2] });
    assert.throws(() => readPcx(bytes), { message: `PCX: data ended early at byte 64 of ${4096 * 4096 * 3}` });
  });

  test("an odd width may or may not pad its lines", () => {
    const rows = (bytesPerLine) => readPcx(buildPcx({ ...small, bytesPerLine })).indices;
    assert.deepEqual([...rows(3)], [200, 200, 200, 1, 2, 3]);
    assert.deepEqual([...rows(4)], [200, 200, 200, 1, 2, 3]);
  });
});

test("fuzz: mutated pictures give a picture or a PCX error", () => {
  const bases = [
    buildPcx({ width: 9, height: 7, pixel: (x, y) => (x * y) % 5 ? 0xc7 : x, palette }),
    buildPcx({ width: 5, height: 4, planes: 3, pixel: (x, y, p) => (x + p) * 40 }),
  ];
  bases.forEach((base, i) => {
    const readable = fuzz({
      seed: 0x9c5 + i,
      rounds: 600,
      base,
      headerSize: 128,
      read: (bytes) => {
        const image = readPcx(bytes);
        assert.equal(image.indices.length, image.width * image.height);
        pcxToRgba(image, 0);
      },
      clear: (message) => message.startsWith("PCX: "),
    });
    assert.ok(readable > 0);
  });
});
