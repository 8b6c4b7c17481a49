import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { FULL, HeightBounds, PLAIN, SHAPED, buildCellFlags, buildVoidSkip } from "../../../../../../web/engine/src/render/column/cellTables.js";
import { GridMap } from "../../../../../../web/engine/src/world/gridMap.js";
import { MiscTables } from "../../../../../../web/engine/src/world/miscTables.js";
import { DoorSet } from "../../../../../../web/engine/src/world/doors.js";
import { buildGridDat, ROOM } from "../../fixtures/grid.js";
import { buildMiscDat } from "../../fixtures/misc.js";

function grid(description, misc = {}) {
  const map = new GridMap(buildGridDat(description));
  map.setMisc(new MiscTables(buildMiscDat(misc)));
  return map;
}

describe("cell flags", () => {
  test("plain cells alike but for their heights share a class; shaped, tiled and sloped cells are sampled", () => {
    const map = grid(
      {
        width: 6,
        height: 1,
        cells: {
          "0,0": ROOM,
          "1,0": { ...ROOM, floorH: 40, ceilH: 200 },
          "2,0": { ...ROOM, floorTex: 9 },
          "3,0": { ...ROOM, floorShape: 9 },
          "4,0": { ...ROOM, tileId: 1 },
          "5,0": { ...ROOM, floorSlope: 3 },
        },
      },
      { tiles: [{ slot: 0, floorUp: (x8, y8) => (x8 === 7 && y8 === 0 ? 48 : 8) }] },
    );
    const { flags, classes, cellUp } = buildCellFlags(map);
    assert.deepEqual([...flags], [PLAIN, PLAIN, PLAIN, SHAPED, FULL, FULL]);
    assert.equal(classes[0], classes[1]);
    assert.notEqual(classes[0], classes[2]);
    assert.deepEqual([...classes.slice(3)], [-1, -1, -1]);
    // Shape 9 is a dome 64 high at most; the tile rises 48; a slope adds 256
    // to whatever its samples rose.
    assert.deepEqual([cellUp[0], cellUp[3], cellUp[4]], [0, 64, 48]);
    assert.ok(cellUp[5] >= 256 && cellUp[5] <= 256 + 32);
  });
});

describe("void regions", () => {
  test("each void cell knows how far its region reaches; thin walls keep their neighbours out", () => {
    // A 9 x 7 void region with a room column at x = 9.
    const cells = {};
    for (let y = 0; y < 7; y++) cells[`9,${y}`] = ROOM;
    const map = grid({ width: 10, height: 7, cells });
    const doors = new DoorSet();
    const { skip, keys } = buildVoidSkip(map, doors);
    const at = (x, y) => skip[y * 10 + x];
    assert.deepEqual([at(0, 3), at(1, 3), at(2, 3), at(3, 3), at(4, 3), at(8, 3), at(9, 3)], [1, 2, 3, 4, 4, 1, 0]);
    assert.deepEqual([at(4, 0), at(4, 1), at(4, 2)], [1, 2, 3]);
    assert.equal(keys[9], -1, "cells that are not void have no key");

    const misc = new MiscTables(buildMiscDat({ thins: [{ slot: 0, x1: 160, y1: 200, x2: 160, y2: 230, kind: 0, height: 64, enabled: 1 }] }));
    doors.load(misc.thins, 10, 7);
    const near = buildVoidSkip(map, doors);
    // The wall is 30 long: cells within 94 units of its box lose their key.
    assert.equal(near.keys[3 * 10 + 2], -1);
    assert.equal(near.skip[3 * 10 + 2], 0);
    assert.equal(near.keys[3 * 10 + 5], keys[3 * 10 + 5]);
    assert.equal(near.skip[3 * 10 + 5], 2, "its neighbours now border another kind");
  });

  test("void cells of other textures are other regions", () => {
    const map = grid({ width: 5, height: 1, cells: {} });
    map.cells[2 * 19] = 7; // after the rocka fill, void cells carry wall and ceiling textures
    const { keys } = buildVoidSkip(map, new DoorSet());
    assert.equal(keys[0], keys[1]);
    assert.notEqual(keys[2], keys[1]);
  });
});

describe("height bounds", () => {
  test("per 8 x 8-cell block the highest and lowest surface; changes are seen at the next refresh", () => {
    const cells = {};
    for (let y = 0; y < 16; y++) for (let x = 0; x < 16; x++) cells[`${x},${y}`] = { ...ROOM, floorH: 10, ceilH: 200 };
    cells["12,3"] = { ...ROOM, floorH: 20, ceilH: 32767 };
    cells["2,12"] = { ...ROOM, floorH: -40, ceilH: 100, roofH: 150, upperCeilH: 300 };
    const map = grid({ width: 16, height: 16, cells });
    const bounds = new HeightBounds(map, new Float64Array(256));
    const doors = new DoorSet();
    assert.equal(bounds.refresh(doors), true);
    assert.deepEqual([...bounds.hi], [200, 20 + 384, 300, 200]);
    assert.deepEqual([...bounds.lo], [10 - 64, 10 - 64, -40 - 64, 10 - 64]);
    assert.equal(bounds.refresh(doors), false, "nothing changed");

    map.cells[(3 * 16 + 12) * 19 + 3] = 600;
    const misc = new MiscTables(buildMiscDat({ thins: [{ slot: 0, x1: 100, y1: 100, x2: 130, y2: 100, kind: 0, z: -300, height: 900, enabled: 1 }] }));
    doors.load(misc.thins, 16, 16);
    assert.equal(bounds.refresh(doors), true);
    assert.equal(bounds.hi[1], 600 + 384, "the risen open-sky floor");
    assert.equal(bounds.hi[3], 600, "the thin wall widens its block and the ones beside it");
    assert.equal(bounds.lo[2], -300);
    map.cells[(3 * 16 + 12) * 19 + 3] = 20;
    misc.thins[0].z = 0;
    misc.thins[0].height = 100;
    assert.equal(bounds.refresh(doors), true);
    assert.deepEqual([...bounds.hi], [200, 404, 300, 200], "back as they were");
    assert.deepEqual([...bounds.lo], [-54, -54, -104, -54]);
  });
});
