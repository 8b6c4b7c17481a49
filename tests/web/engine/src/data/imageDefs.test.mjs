import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { ImageDefs } from "../../../../../web/engine/src/data/imageDefs.js";

const IMAGE_DAT = `
[ImageDefs]
NumImages = 300

[Image12] : comment
Name = Foo.Cim ; note
WPixels = 64
HPixels = 96
numviews=
imageseq=1, 2  3,x
color_table = 7

[image40]
name = walker.cim
numviews = 5
imageseq = 10 11 12 13
deathseq = 20 21 22 23
numinseq = 3
viewimage = 0 1 2 3 4
mirror = 1

[IMAGE7]
name = foo.bmp
`;

describe("ImageDefs from Image.dat", () => {
  const defs = ImageDefs.parse(IMAGE_DAT);

  test("reads each image section's fields with their defaults", () => {
    const foo = defs.byNumber(12);
    assert.equal(foo.name, "Foo.Cim");
    assert.equal(foo.base, "Foo");
    assert.equal(foo.wpixels, 64);
    assert.equal(foo.hpixels, 96);
    assert.equal(foo.numviews, 1);
    assert.deepEqual(foo.imageseq, [1, 2, 3]);
    assert.deepEqual(foo.deathseq, []);
    assert.equal(foo.colorTable, 7);
    assert.equal(foo.mirror, 0);
    assert.equal(foo.mirrorAnimations, 1);
    assert.deepEqual(foo.viewimage, [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
    assert.equal(defs.byNumber(40).viewimage.length, 12);
    assert.equal(defs.declared, 300);
  });

  test("all is in number order; byNumber of an unknown image is nothing", () => {
    assert.deepEqual(defs.all.map((d) => d.index), [7, 12, 40]);
    assert.equal(defs.byNumber(13), undefined);
  });

  test("byName ignores the extension and letter case; a later base wins", () => {
    assert.equal(defs.byName("WALKER").index, 40);
    // "Foo.Cim" (12) and then "foo.bmp" (7) share the base "foo": the later in the file wins.
    assert.equal(defs.byName("foo.pcx").index, 7);
    assert.equal(defs.byName("nothing"), undefined);
  });

  test("cimPath is the upper-cased base in IMAGES", () => {
    assert.equal(ImageDefs.cimPath(defs.byNumber(40)), "IMAGES/WALKER.CIM");
  });

  test("fromDefs takes records as they are", () => {
    const table = ImageDefs.fromDefs(2, [{ index: 3, base: "Tree", numviews: 1 }, { index: 1, base: "" }, null]);
    assert.equal(table.declared, 2);
    assert.deepEqual(table.all.map((d) => d.index), [1, 3]);
    assert.equal(table.byName("tree.cim").index, 3);
  });
});

describe("views and frames", () => {
  const def = (fields) => ({
    numviews: 1,
    imageseq: [],
    deathseq: [],
    numinseq: 0,
    mirror: 0,
    mirrorAnimations: 1,
    viewimage: [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11],
    ...fields,
  });

  test("sectorFor centres twelve sectors on multiples of 30 degrees", () => {
    const cases = [
      [0, 0],
      [170, 0],
      [171, 1],
      [4095, 0],
      [-1, 0],
      [2048, 6],
      [4096 + 341 + 171, 2],
    ];
    for (const [direction, sector] of cases) assert.equal(ImageDefs.sectorFor(direction), sector, String(direction));
  });

  test("8 views pick by eighths of a turn", () => {
    const eight = def({ numviews: 8, viewimage: [0, 1, 2, 3, 4, 5, 6, 9, 0, 0, 0, 0] });
    assert.deepEqual(ImageDefs.viewAt(eight, 3900), { view: 0, mirrored: false });
    assert.deepEqual(ImageDefs.viewAt(eight, 256), { view: 1, mirrored: false });
    assert.deepEqual(ImageDefs.viewAt(eight, 3800), { view: 7, mirrored: false });
  });

  test("5 views mirror the far side", () => {
    const five = def({ numviews: 5, viewimage: [0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0] });
    const sixth = 6 * 512;
    assert.deepEqual(ImageDefs.viewAt(five, sixth), { view: 2, mirrored: true });
    assert.deepEqual(ImageDefs.viewAt(five, 4 * 512), { view: 4, mirrored: false });
    assert.deepEqual(ImageDefs.viewFor(five, 7), { view: 1, mirrored: true });
  });

  test("other counts use the twelve-sector table, mirroring past the last view when asked", () => {
    const cases = [
      [{ numviews: 3 }, 1, { view: 1, mirrored: false }],
      [{ numviews: 3 }, 5, { view: 2, mirrored: false }],
      [{ numviews: 3, mirror: 1 }, 3, { view: 1, mirrored: true }],
      [{ numviews: 3, mirror: 1 }, 9, { view: 0, mirrored: true }],
      [{ numviews: 0 }, 4, { view: 0, mirrored: false }],
    ];
    for (const [fields, sector, expected] of cases) {
      assert.deepEqual(ImageDefs.viewForSector12(def(fields), sector), expected, JSON.stringify([fields, sector]));
    }
    assert.deepEqual(ImageDefs.viewAt(def({ numviews: 3 }), 341), { view: 1, mirrored: false });
  });

  test("a mirrored view runs its animation backwards unless mirrorAnimations is 0", () => {
    const five = def({ numviews: 5, viewimage: [0, 1, 2, 3, 4], imageseq: [10, 11, 12, 13] });
    const grid = { cols: 20, rows: 5 };
    const facing = 6 * 512;
    assert.deepEqual(ImageDefs.frameAt(five, facing, 0, false, grid), { frame: 2 * 20 + 13, view: 2, mirrored: true });
    assert.deepEqual(ImageDefs.frameAt({ ...five, mirrorAnimations: 0 }, facing, 0, false, grid), {
      frame: 2 * 20 + 10,
      view: 2,
      mirrored: true,
    });
  });

  test("frame choice over sequences, loops and death", () => {
    const walker = def({ imageseq: [5, 6, 7, 8], numinseq: 3, deathseq: [20, 21, 22, 23] });
    const cases = [
      [walker, 0, false, 5],
      [walker, 3, false, 5],
      [walker, -1, false, 7],
      [walker, 99, true, 23],
      [walker, -4, true, 20],
      [def({ imageseq: [-3] }), 0, false, 0],
      [def({}), 7, false, 0],
      [def({ imageseq: [1, 2] }), 5, true, 2],
    ];
    for (const [d, step, dying, frame] of cases) {
      assert.equal(ImageDefs.frameAt(d, 0, step, dying, { cols: 1, rows: 1 }).frame, frame, JSON.stringify([step, dying]));
    }
  });

  test("the view grid cell is clamped to the sheet", () => {
    const eight = def({ numviews: 8, viewimage: [7, 7, 7, 7, 7, 7, 7, 7], imageseq: [9] });
    assert.equal(ImageDefs.frameAt(eight, 0, 0, false, { cols: 4, rows: 3 }).frame, 2 * 4 + 3);
    // Dying sprites give the bare frame.
    assert.equal(ImageDefs.frameAt({ ...eight, deathseq: [9] }, 0, 0, true, { cols: 4, rows: 3 }).frame, 9);
  });
});
