import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { cimFrame, readCim } from "../../../../../web/engine/src/art/cim.js";
import { buildCim } from "../fixtures/cim.js";
import { fuzz } from "../fixtures/fuzz.js";
import { Bytes } from "../fixtures/bytes.js";

// Two frames: frame 0 two columns wide, frame 1 one column (and an empty column).
const SHEET = {
  sheetCols: 2,
  sheetRows: 1,
  columns: [
    { bot: 1, top: 2, pixels: [5, 0, 6] },
    { bot: 0, top: 1, pixels: [7, 8] },
    { bot: 0, top: 0, pixels: [] },
    { bot: 2, top: 0, pixels: [9] },
  ],
  frames: [
    { first: 0, cols: 2, xCenter: 0 },
    { first: 2, cols: 2, xCenter: -1 },
  ],
};

// The frame as rows of indices, for readable comparisons.
function rows({ width, height, indices }) {
  return Array.from({ length: height }, (_, y) => [...indices.subarray(y * width, (y + 1) * width)]);
}

describe("readCim", () => {
  test("reads the header, the blocks and the frame height", () => {
    const sheet = readCim(buildCim(SHEET));
    assert.equal(sheet.sheetCols, 2);
    assert.equal(sheet.numColumns, 4);
    assert.equal(sheet.numFrames, 2);
    assert.equal(sheet.dataSize, 6);
    assert.deepEqual([...sheet.botMargin], [1, 0, 0, 2]);
    assert.deepEqual([...sheet.topMargin], [2, 1, 0, 0]);
    assert.deepEqual([...sheet.firstColumn], [0, 2]);
    assert.deepEqual([...sheet.numCols], [2, 2]);
    assert.deepEqual([...sheet.xCenterOffset], [0, -1]);
    assert.deepEqual([...sheet.columnOffset], [0, 3, 5, 5, 6]);
    assert.deepEqual([...sheet.pixels], [5, 0, 6, 7, 8, 9]);
    assert.equal(sheet.hpixels, 1 + 3 + 2);
  });

  test("the legacy layout with three margin bytes per column, and wider offsets", () => {
    for (const [k, w] of [
      [3, 2],
      [2, 4],
      [3, 1],
    ]) {
      const sheet = readCim(buildCim({ ...SHEET, k, w }));
      assert.deepEqual([...sheet.columnOffset], [0, 3, 5, 5, 6], `K=${k} W=${w}`);
      assert.deepEqual([...sheet.pixels], [5, 0, 6, 7, 8, 9]);
      assert.deepEqual([...sheet.topMargin], [2, 1, 0, 0]);
    }
  });

  test("a file that fits K = 2 with the default W is read that way, even when another pair fits too", () => {
    // One column: K=2 with 2-byte offsets takes 2 + 4 bytes, and so does K=4 with 1-byte offsets.
    const one = { columns: [{ bot: 3, top: 4, pixels: [1, 2] }], frames: [{ first: 0, cols: 1 }] };
    const sheet = readCim(buildCim(one));
    assert.deepEqual([...sheet.columnOffset], [0, 2]);
    assert.deepEqual([...sheet.topMargin], [4]);
    assert.equal(sheet.hpixels, 3 + 2 + 4);
  });

  test("with fewer than two margin bytes per column the top margins overlap what follows", () => {
    const one = { columns: [{ bot: 3, top: 4, pixels: [1, 2] }], frames: [{ first: 0, cols: 1 }] };
    const sheet = readCim(buildCim({ ...one, k: 1, w: 1, dataSize: 2 }));
    // K=1: the byte after the bottom margin is the first byte of firstColumn (0).
    assert.deepEqual([...sheet.botMargin], [3]);
    assert.deepEqual([...sheet.topMargin], [0]);
  });

  test("refusals", () => {
    const bad = (fields) => {
      const b = new Bytes(20);
      b.u32(0, 1).u32(4, 1).u32(8, fields.columns).u32(12, fields.frames).u32(16, fields.data);
      return b.bytes;
    };
    const cases = [
      [new Uint8Array(19), "CIM: 19 bytes is too short for a header"],
      [bad({ columns: 4194305, frames: 1, data: 0 }), "CIM: implausible header 4194305/1"],
      [bad({ columns: 1, frames: 1048577, data: 0 }), "CIM: implausible header 1/1048577"],
      [bad({ columns: 2, frames: 1, data: 100 }), "CIM: no layout fits 20 bytes (numColumns=2, numFrames=1, dataSize=100)"],
    ];
    for (const [bytes, message] of cases) assert.throws(() => readCim(bytes), { message });
  });

  test("a column whose offsets leave the pixel block is refused instead of sizing a giant frame", () => {
    const bytes = buildCim({ ...SHEET, w: 4 });
    // Column 0's end offset sits just after the 20-byte header, 8 margin bytes and 20 frame-table bytes.
    new DataView(bytes.buffer).setUint32(20 + 8 + 20 + 4, 0xfffffff0, true);
    assert.throws(() => readCim(bytes), { message: "CIM: column 0 spans bytes 0 to 4294967280 of a 6-byte pixel block" });
  });
});

describe("cimFrame", () => {
  const sheet = readCim(buildCim(SHEET));

  test("draws each column from its top margin down, skipping transparent pixels", () => {
    assert.deepEqual(rows(cimFrame(sheet, 0)), [
      [0, 0],
      [0, 7],
      [5, 8],
      [0, 0],
      [6, 0],
      [0, 0],
    ]);
  });

  test("empty columns are skipped; a given width centres the frame with its offset", () => {
    // Frame 1 is 2 columns wide, offset -1: in width 6 its first column lands at -1 + 2 = 1.
    const frame = cimFrame(sheet, 1, 6);
    assert.equal(frame.width, 6);
    assert.deepEqual(rows(frame)[0], [0, 0, 9, 0, 0, 0]);
  });

  test("a frame asked for width 64 whose frame is 40 columns wide starts at column 12 plus its offset", () => {
    const columns = Array.from({ length: 40 }, (_, i) => ({ bot: 0, top: 0, pixels: [i + 1] }));
    const wide = readCim(buildCim({ columns, frames: [{ first: 0, cols: 40, xCenter: 3 }] }));
    const frame = cimFrame(wide, 0, 64);
    assert.equal(frame.indices.indexOf(1), 15);
    assert.equal(frame.indices[15 + 39], 40);
  });

  test("columns that land outside the output are left out, and pixels stop at the bottom edge", () => {
    const frame = cimFrame(sheet, 0, 1);
    // Width 1: the first column lands at trunc((1 - 2) / 2) = 0, the second at 1, outside.
    assert.deepEqual(rows(frame).map((r) => r[0]), [0, 0, 5, 0, 6, 0]);
    const tall = readCim(buildCim({ columns: [{ bot: 0, top: 3, pixels: [1, 2, 3] }, { bot: 0, top: 5, pixels: [4, 4, 4] }], frames: [{ first: 0, cols: 2 }] }));
    assert.deepEqual(rows(cimFrame(tall, 0)).map((r) => r[1]), [0, 0, 0, 0, 0, 4]);
  });

  test("a frame that runs past the last column stops there", () => {
    const short = readCim(buildCim({ columns: [{ bot: 0, top: 0, pixels: [3] }], frames: [{ first: 0, cols: 4 }] }));
    assert.deepEqual([...cimFrame(short, 0).indices], [3, 0, 0, 0]);
  });

  test("out-of-range frames and absurd widths are refused", () => {
    for (const f of [-1, 2, 1.5]) {
      assert.throws(() => cimFrame(sheet, f), { message: `CIM: frame ${f} out of range (2 frames)` });
    }
    assert.throws(() => cimFrame(sheet, 0, 1e8), { message: "CIM: frame of 100000000x6 pixels is too large" });
  });
});

test("fuzz: mutated sheets give frames or a CIM error", () => {
  const readable = fuzz({
    seed: 0xc1a,
    rounds: 800,
    base: buildCim(SHEET),
    headerSize: 40,
    read: (bytes) => {
      const sheet = readCim(bytes);
      for (let f = 0; f < Math.min(sheet.numFrames, 8); f++) cimFrame(sheet, f, f % 2 ? 0 : 32);
    },
    clear: (message) => message.startsWith("CIM: "),
  });
  assert.ok(readable > 0);
});
