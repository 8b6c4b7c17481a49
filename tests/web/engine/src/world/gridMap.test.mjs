import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { GridMap } from "../../../../../web/engine/src/world/gridMap.js";
import { MiscTables } from "../../../../../web/engine/src/world/miscTables.js";
import { buildGridDat, ROOM } from "../fixtures/grid.js";
import { buildMiscDat } from "../fixtures/misc.js";
import { fuzz } from "../fixtures/fuzz.js";

const grid = (description) => new GridMap(buildGridDat(description));
// The world point at offset (u, v) inside cell (cx, cy).
const at = (cx, cy, u, v) => [cx * 64 + u, cy * 64 + v];

describe("loading GRID.DAT", () => {
  test("both slot layouts, and sizes that fit neither", () => {
    const full = buildGridDat({ width: 64, height: 64, slots: 1000 });
    assert.equal(full.length, 4 + 4096 * 38 + 16000);
    const qz = new GridMap(full);
    assert.equal(qz.variant, "qz");
    assert.equal(qz.slots, 1000);
    const vq = new GridMap(buildGridDat({ width: 64, height: 64, slots: 997 }));
    assert.equal(vq.variant, "vq997");
    assert.equal(vq.slots, 997);

    const cases = [
      [buildGridDat({ width: 64, height: 64, slots: 1001 }), "GRID.DAT: 171668 bytes fits no known layout for 64x64"],
      [buildGridDat({ width: 2, height: 2, slots: 1000, extra: 3 }), "GRID.DAT: 16159 bytes fits no known layout for 2x2"],
      [buildGridDat({ width: 200, height: 200, slots: 0 }), "GRID.DAT: 1520004 bytes fits no known layout for 200x200"],
      [new Uint8Array(0), "GRID.DAT: 0 bytes fits no known layout for 0x0"],
    ];
    for (const [bytes, message] of cases) assert.throws(() => new GridMap(bytes), { message });
  });

  test("cells, fields and the non-empty object slots", () => {
    const map = grid({
      width: 4,
      height: 3,
      cells: { "1,2": { ...ROOM, wallTex: -2, tileId: 5, special: 150, water: 12 } },
      objects: [
        { slot: 0, type: 0, x: 1, y: 1 },
        { slot: 5, type: 3, x: 100, y: 70, z: -8 },
        { slot: 996, type: 40, x: 1, y: 2, z: 3 },
      ],
      slots: 997,
    });
    assert.deepEqual(map.objects, [
      { slot: 5, type: 3, x: 100, y: 70, z: -8 },
      { slot: 996, type: 40, x: 1, y: 2, z: 3 },
    ]);
    const view = map.cell(1, 2);
    assert.deepEqual(
      { ...view, raw: undefined },
      { wallTex: 65534, floorTex: 2, ceilTex: 3, floorH: 0, ceilH: 128, roofH: 32767, tileId: 5, raw: undefined },
    );
    assert.equal(view.raw[8], 150);
    assert.equal(map.fields(1, 2), map.fields(1, 2), "one cached view per cell");
    assert.equal(map.cells.length, 4 * 3 * 19);
    assert.equal(map.waterDepth(1, 2), 12);
    assert.equal(map.waterDepthAt(...at(1, 2, 63.9, 0)), 12);

    const out = {};
    assert.equal(map.cell(1, 2, out), out);
    assert.equal(out.tileId, 5);
  });

  test("outside the grid every cell is zeros and void", () => {
    const map = grid({ width: 2, height: 2, fill: ROOM });
    for (const [x, y] of [
      [-1, 0],
      [2, 0],
      [0, 2],
      [0, -1],
    ]) {
      assert.ok(map.fields(x, y).every((f) => f === 0));
      assert.equal(map.isVoid(x, y), true);
      assert.equal(map.isOpen(x, y), false);
      assert.equal(map.isSolid(x, y), false);
      assert.equal(map.cell(x, y).floorH, 0);
    }
  });

  test("open, solid, void and body walls", () => {
    const map = grid({
      width: 5,
      height: 1,
      cells: {
        "0,0": ROOM,
        "1,0": { wallTex: 4, floorH: 64, ceilH: 64 },
        "3,0": { ...ROOM, special: 110 },
        "4,0": { ...ROOM, special: 0x100 | 250 },
      },
    });
    assert.deepEqual([0, 1, 2].map((x) => [map.isOpen(x, 0), map.isSolid(x, 0), map.isVoid(x, 0)]), [
      [true, false, false],
      [false, true, false],
      [false, false, true],
    ]);
    assert.deepEqual([0, 3, 4].map((x) => map.isBodyWall(x, 0)), [false, true, true]);
    assert.deepEqual(map.stats, { open: 3, solid: 1, void: 1, tiled: 0, objects: 0 });
  });

  test("bounds hold every non-void cell; an all-void grid is bounded by itself", () => {
    const map = grid({ width: 12, height: 9, cells: { "3,4": ROOM, "10,7": ROOM } });
    assert.deepEqual(map.bounds, { x0: 3, y0: 4, x1: 10, y1: 7 });
    assert.deepEqual(grid({ width: 6, height: 2 }).bounds, { x0: 0, y0: 0, x1: 5, y1: 1 });
  });
});

describe("surfaces", () => {
  test("a ramp shape in field 9 loads as a built-in slope: floor rising with y", () => {
    const map = grid({ width: 1, height: 1, cells: { "0,0": { ...ROOM, floorShape: 35, ceilShape: 40 } } });
    const raw = map.fields(0, 0);
    assert.deepEqual([raw[9], raw[16], raw[10], raw[17]], [0, 3, 0, 8]);
    assert.equal(map.surfaceAt(0.5, 63.5).floorH, 31);
    assert.equal(map.renderSurfaceAt(0.5, 63.5).floorH, 31.75);
    assert.equal(map.surfaceAt(0.5, 63.5, undefined, false).floorH, 0);
    // Ceiling slope 8 is (0, -16): lowest at v = 0.
    assert.equal(map.surfaceAt(5, 0).ceilH, 128 - 16);
    assert.equal(map.surfaceAt(5, 63).ceilH, 128);
  });

  test("slope (-32, 0) falls toward increasing x", () => {
    const map = grid({ width: 1, height: 1, cells: { "0,0": { ...ROOM, floorSlope: 2 } } });
    assert.equal(map.surfaceAt(0, 10).floorH, 32);
    assert.equal(map.surfaceAt(63, 10).floorH, 0);
    assert.equal(map.surfaceAt(32, 10).floorH, 16);
    // Rendered floors have no steps: halfway between whole units.
    assert.equal(map.renderSurfaceAt(32.5, 10).floorH, 15.75);
  });

  test("cell shapes raise the floor and lower the ceiling, but never an open sky", () => {
    const map = grid({
      width: 2,
      height: 1,
      cells: {
        "0,0": { ...ROOM, floorShape: 2, ceilShape: 12 },
        "1,0": { ...ROOM, ceilH: 32767, ceilShape: 12, ceilSlope: 1 },
      },
    });
    const s = map.surfaceAt(...at(0, 0, 10, 32));
    assert.equal(s.floorH, 22);
    assert.equal(s.ceilH, 0);
    assert.equal(map.surfaceAt(...at(1, 0, 32, 32)).ceilH, 32767);
    assert.equal(map.renderSurfaceAt(...at(1, 0, 32.5, 32)).ceilH, 32767);
  });

  test("tiles from the misc tables raise the floor and lower the ceiling per 8-unit square", () => {
    const misc = new MiscTables(
      buildMiscDat({ tiles: [{ slot: 0, floorUp: (x8, y8) => (x8 === 2 && y8 === 5 ? 10 : 0), ceilDown: (x8, y8) => (x8 === 2 && y8 === 5 ? 4 : 1) }] }),
    );
    const map = grid({ width: 2, height: 1, cells: { "1,0": { ...ROOM, tileId: 1 }, "0,0": { ...ROOM, tileId: 1, ceilH: 32767 } } });
    assert.equal(map.surfaceAt(...at(1, 0, 19, 41)).floorH, 0, "no tiles before setMisc");
    map.setMisc(misc);
    const s = map.surfaceAt(...at(1, 0, 19, 41));
    assert.deepEqual([s.floorH, s.ceilH], [10, 124]);
    const t = map.surfaceAt(...at(1, 0, 41, 19));
    assert.deepEqual([t.floorH, t.ceilH], [0, 127]);
    assert.equal(map.surfaceAt(...at(0, 0, 19, 41)).ceilH, 32767);
    assert.equal(map.stats.tiled, 2);
  });

  test("custom slopes come from the misc tables by engine id; built-in ids and unknown ids", () => {
    const misc = new MiscTables(
      buildMiscDat({
        slopes: [
          { slot: 0, dx: -5, dy: 0 },
          { slot: 8, dx: 16 + 256, dy: 0 },
        ],
      }),
    );
    const map = grid({
      width: 3,
      height: 1,
      cells: { "0,0": { ...ROOM, floorSlope: 9 }, "1,0": { ...ROOM, floorSlope: 1 }, "2,0": { ...ROOM, floorSlope: 50 } },
    });
    map.setMisc(misc);
    assert.equal(map.surfaceAt(...at(0, 0, 32, 0)).floorH, 8, "dx is read as a signed byte");
    assert.equal(map.surfaceAt(...at(1, 0, 32, 0)).floorH, 16, "id 1 stays the built-in slope");
    assert.equal(map.surfaceAt(...at(2, 0, 32, 0)).floorH, 0, "an unknown id is no slope");
  });

  test("renderSlopeRise: per step along the ray, negated for the ceiling, 0 under open sky", () => {
    const map = grid({
      width: 2,
      height: 1,
      cells: { "0,0": { ...ROOM, floorSlope: 1, ceilSlope: 3 }, "1,0": { ...ROOM, ceilH: 32767, ceilSlope: 3 } },
    });
    const closed = map.cell(0, 0);
    assert.equal(map.renderSlopeRise(closed, 16, 64, 0), 32);
    assert.equal(map.renderSlopeRise(closed, 16, 0, 64), 0);
    assert.equal(map.renderSlopeRise(closed, 17, 2, 8), -4);
    assert.equal(map.renderSlopeRise(map.cell(1, 0), 17, 0, 64), 0);
    assert.deepEqual(map.slopeFor(closed, 17), { dx: 0, dy: 32 });
    assert.equal(map.slopeFor(map.cell(1, 0), 16), undefined);
  });

  test("surfaceAt and renderSurfaceAt fill the caller's record", () => {
    const map = grid({ width: 1, height: 1, fill: ROOM });
    const out = {};
    assert.equal(map.surfaceAt(3, 3, out), out);
    assert.equal(map.renderSurfaceAt(3, 3, out), out);
    assert.equal(out.ceilH, 128);
  });
});

describe("roofs and upper levels", () => {
  const upper = (upperCeilH) =>
    grid({
      width: 1,
      height: 1,
      cells: {
        "0,0": { ...ROOM, ceilTex: 0x0305, roofH: 160, upperWallTex: 7, roofTex: 0, upperCeilTex: 9, upperCeilH },
      },
    });

  test("above a roof the roof is the floor and the upper ceiling the ceiling", () => {
    const s = upper(0).surfaceAtHeight(10, 10, 170);
    assert.deepEqual([s.floorH, s.ceilH, s.wallTex, s.floorTex, s.ceilTex], [160, 32767, 7, 5, 9]);
    const below = upper(0).surfaceAtHeight(10, 10, 50);
    assert.deepEqual([below.floorH, below.ceilH, below.wallTex], [0, 128, 1]);
  });

  test("the raw readings of the upper level", () => {
    const raw = upper(0).fields(0, 0);
    assert.deepEqual([GridMap.roofTex(raw), GridMap.upperCeilTex(raw), GridMap.upperWallTex(raw), GridMap.upperCeil(raw)], [5, 9, 7, 32767]);
    const plain = grid({ width: 1, height: 1, cells: { "0,0": { wallTex: 0x0104, ceilTex: 6, roofTex: 0x0203 } } }).fields(0, 0);
    assert.deepEqual([GridMap.roofTex(plain), GridMap.upperCeilTex(plain), GridMap.upperWallTex(plain)], [3, 6, 4]);
  });

  test("the upper ceiling: 0, 32767 and 768 or more are open", () => {
    const cases = [
      [0, 32767],
      [300, 300],
      [767, 767],
      [768, 32767],
      [32767, 32767],
    ];
    for (const [field, ceil] of cases) assert.equal(upper(field).surfaceAtHeight(10, 10, 200).ceilH, ceil, String(field));
  });

  test("head room reaching the roof counts as on top", () => {
    assert.equal(upper(0).surfaceAtHeight(10, 10, 150, 10).floorH, 160);
    assert.equal(upper(0).surfaceAtHeight(10, 10, 150, 9).floorH, 0);
  });

  test("a roof below the ceiling is no upper level", () => {
    const map = grid({ width: 1, height: 1, cells: { "0,0": { ...ROOM, roofH: 100 } } });
    assert.equal(map.surfaceAtHeight(10, 10, 200).floorH, 0);
  });

  test("floorAtHeight: the roof (768 without one) from its height up, else the floor", () => {
    const map = grid({ width: 2, height: 1, cells: { "0,0": { ...ROOM, roofH: 160 }, "1,0": { ...ROOM, floorShape: 2 } } });
    assert.equal(map.floorAtHeight(10, 10, 170), 160);
    assert.equal(map.floorAtHeight(10, 10, 159), 0);
    assert.equal(map.floorAtHeight(...at(1, 0, 0, 0), 100), 32);
    assert.equal(map.floorAtHeight(...at(1, 0, 0, 0), 768), 768);
  });
});

describe("open space", () => {
  const corridor = () =>
    grid({
      width: 4,
      height: 1,
      cells: { "0,0": ROOM, "1,0": { wallTex: 4, floorH: 0, ceilH: 0, roofH: 32767 }, "2,0": ROOM },
    });

  test("segmentOpen: inside one cell, through a solid cell, into void, at the floor and ceiling", () => {
    const map = corridor();
    const cases = [
      [[10, 10, 20, 50, 50, 20], true],
      [[10, 32, 20, 150, 32, 20], false],
      [[140, 32, 20, 220, 32, 20], false],
      [[10, 10, 20, 10, 10, 20], true],
      [[10, 10, -1, 20, 10, 5], false],
      [[10, 10, 0, 20, 10, 127.9], true],
      [[10, 10, 0, 20, 10, 128], false],
      [[-5, 10, 20, 10, 10, 20], false],
    ];
    for (const [args, open] of cases) assert.equal(map.segmentOpen(...args), open, JSON.stringify(args));
  });

  test("openAt keeps clear of the highest floor and the lowest ceiling point in the cell", () => {
    const map = grid({
      width: 3,
      height: 1,
      cells: {
        "0,0": { ...ROOM, floorShape: 2, ceilSlope: 1 },
        "1,0": { ...ROOM, ceilH: 32767, tileId: 1 },
        "2,0": { ...ROOM, floorSlope: 2 },
      },
    });
    const cases = [
      [0, 31, false],
      [0, 32, true],
      [0, 96, true],
      [0, 97, false],
      [1, 0, true],
      [1, 5000, true],
      [2, 31, false],
      [2, 32, true],
      [3, 50, false],
      [-1, 50, false],
    ];
    for (const [cx, z, open] of cases) assert.equal(map.openAt(cx, 0, z), open, `${cx} ${z}`);
    // Attaching the misc tables drops the cached bands: the tile now counts.
    map.setMisc(new MiscTables(buildMiscDat({ tiles: [{ slot: 0, floorUp: (x8) => 3 * x8 }] })));
    assert.equal(map.openAt(1, 0, 20), false);
    assert.equal(map.openAt(1, 0, 21), true);
  });
});

describe("placed objects", () => {
  const map = grid({
    width: 3,
    height: 1,
    cells: {
      "0,0": { ...ROOM, water: 10, floorH: 16 },
      "1,0": { ...ROOM, ceilH: 32767 },
      "2,0": { ...ROOM, roofH: 200 },
    },
  });

  test("objectFloor and objectWorldZ count the water; outside the grid z is bare", () => {
    assert.equal(map.objectFloor(10, 10), 6);
    assert.equal(map.objectWorldZ({ x: 10, y: 10, z: 4 }), 10);
    assert.equal(map.objectWorldZ({ x: 5000, y: 10, z: 4 }), 4);
    assert.equal(map.objectWorldZ({ x: -1, y: 10, z: 4 }), 4);
  });

  test("objectPlaced", () => {
    const cases = [
      [{ x: 10, y: 10, z: 0 }, 64, true],
      [{ x: 10, y: 10, z: 0 }, 122, true],
      [{ x: 10, y: 10, z: 0 }, 123, false],
      [{ x: 10, y: 10, z: -1 }, 8, false],
      [{ x: 70, y: 10, z: 0 }, 768, true],
      [{ x: 70, y: 10, z: 0 }, 769, false],
      [{ x: 130, y: 10, z: 200 }, 500, true],
      [{ x: 130, y: 10, z: 100 }, 50, false],
      [{ x: 8192, y: 10, z: 0 }, 1, false],
      [{ x: 300, y: 10, z: 0 }, 1, false],
      [{ x: 10, y: -1, z: 0 }, 1, false],
    ];
    for (const [object, height, placed] of cases) {
      assert.equal(map.objectPlaced(object, height), placed, JSON.stringify([object, height]));
    }
  });
});

test("fuzz: mutated grids give a map or a GRID.DAT error, and queries on them never fail", () => {
  const base = buildGridDat({
    width: 3,
    height: 2,
    cells: {
      "0,0": { ...ROOM, floorShape: 12, ceilSlope: 9, tileId: 2 },
      "1,0": { ...ROOM, roofH: 100, upperCeilH: 300, floorShape: 36 },
      "2,1": { wallTex: 1 },
    },
    objects: [{ slot: 0, type: 1, x: 40, y: 40 }],
    slots: 997,
  });
  const misc = new MiscTables(buildMiscDat({ tiles: [{ slot: 1, floorUp: () => 4 }], slopes: [{ slot: 8, dx: -300, dy: 77 }] }));
  const readable = fuzz({
    seed: 0x6d1,
    rounds: 400,
    base,
    headerSize: 4 + 6 * 38,
    read: (bytes) => {
      const map = new GridMap(bytes);
      map.setMisc(misc);
      for (let x = -32; x < map.width * 64 + 32; x += 29) {
        for (let y = -32; y < map.height * 64 + 32; y += 31) {
          const s = map.renderSurfaceAt(x, y);
          assert.ok(Number.isFinite(s.floorH) && Number.isFinite(s.ceilH));
          map.surfaceAtHeight(x, y, 150, 10);
          map.openAt(Math.floor(x / 64), Math.floor(y / 64), 40);
        }
      }
      map.segmentOpen(0, 0, 10, map.width * 64, map.height * 64, 50);
      for (const object of map.objects.slice(0, 20)) map.objectPlaced(object, 32);
    },
    clear: (message) => message.startsWith("GRID.DAT: "),
  });
  assert.ok(readable > 0);
});
