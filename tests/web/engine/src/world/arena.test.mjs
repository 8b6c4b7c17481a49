import { describe, test } from "node:test";
import assert from "node:assert/strict";

import {
  fillRockaTextures,
  findShrineObjects,
  objectZ,
  propBillboards,
  shrineStatesFromWorld,
  startYaw,
} from "../../../../../web/engine/src/world/arena.js";
import { GridMap } from "../../../../../web/engine/src/world/gridMap.js";
import { MiscTables } from "../../../../../web/engine/src/world/miscTables.js";
import { readWorld } from "../../../../../web/engine/src/world/worldInfo.js";
import { buildGridDat } from "../fixtures/grid.js";
import { buildMiscDat } from "../fixtures/misc.js";
import {
  ARENA_LAYOUT,
  ARENA_OBJECT_TYPES,
  ARENA_OBJECTS,
  ARENA_WORLD,
  buildArena,
} from "../fixtures/arena.js";

const O = ARENA_LAYOUT.objects;

describe("shrines", () => {
  test("a grid object standing in a shrine's cells is its pedestal; a later one replaces it", () => {
    assert.deepEqual([...buildArena().shrineObjects], [[O.pedestal, 1]]);
    const later = buildArena({ objects: [...ARENA_OBJECTS, { slot: 9, type: 2, x: 660, y: 290 }] });
    assert.deepEqual([...later.shrineObjects], [[9, 1]]);
    const unknown = buildArena({ world: ARENA_WORLD.replace("[shrine1]", "[shrine2]") });
    assert.deepEqual([...unknown.shrineObjects], [], "shrine 1 is not in World.dat");
    const grid = buildArena().grid;
    assert.deepEqual([...findShrineObjects(grid, readWorld(ARENA_WORLD))], [[O.pedestal, 1]]);
  });

  test("the shrines' states as the map starts them", () => {
    const world = readWorld(`
[shrine1]
power = 0
bias = 50
alignment = sable
[shrine2]
power = 5
bias = 0
[shrine3]
power = 5
bias = 40
alignment = Argent
[shrine4]
power = 1
bias = 300
alignment = vert
[shrine5]
power = 2
bias = 10
alignment = purple
`);
    assert.deepEqual(
      [...shrineStatesFromWorld({ world })],
      [
        [1, { team: 1, bias: 0 }],
        [2, { team: 0, bias: 100 }],
        [3, { team: 2, bias: 40 }],
        [4, { team: 3, bias: 100 }],
        [5, { team: 0, bias: 10 }],
      ],
    );
  });
});

test("objectZ: the world height of every placed object of a known type", () => {
  const arena = buildArena({
    objects: [
      ...ARENA_OBJECTS,
      { slot: 7, type: 2, x: 416, y: 352, z: 4 },
      { slot: 8, type: 2, x: 160, y: 160, z: 100 },
      { slot: 9, type: 77, x: 160, y: 160 },
    ],
  });
  assert.deepEqual(
    [...arena.objectZ],
    [
      [0, 10],
      [1, 0],
      [2, 0],
      [3, 0],
      [4, 0],
      [5, 20],
      [6, 0],
      [7, -26],
    ],
  );
  assert.deepEqual(objectZ(arena.grid, arena.olist), arena.objectZ);
});

test("startYaw turns a legacy start angle into a yaw", () => {
  const cases = [
    [90, 0],
    [180, Math.PI / 2],
    [270, Math.PI],
    [0, -Math.PI / 2],
    [-1, -Math.PI / 2],
  ];
  for (const [startA, yaw] of cases) assert.ok(Math.abs(startYaw(startA) - yaw) < 1e-12, String(startA));
});

describe("propBillboards", () => {
  test("standing objects and the pedestal, with their images, steps and glows", () => {
    const arena = buildArena();
    const boards = propBillboards(arena, 1000);
    assert.deepEqual(
      boards.map((b) => [b.imagenum, b.step, b.glow, b.colorTable]),
      [
        [10, 0, undefined, undefined],
        [10, 0, undefined, undefined],
        [11, 0, undefined, undefined],
        [11, 0, undefined, undefined],
        [12, 4, 6, undefined],
        [40, 10, 20, 1],
      ],
    );
    assert.deepEqual(boards[0], {
      x: 160,
      y: 352,
      z: 10,
      imagenum: 10,
      facing: 0,
      step: 0,
      height: 0,
      fallbackColor: 15,
      noTarget: true,
      prop: true,
    });
  });

  test("types from slot 99 are drawn only as pedestals, always with the shrine image", () => {
    const types = ARENA_OBJECT_TYPES.map((t) => (t.slot === 100 ? { ...t, imagenum: 11 } : t));
    const drawn = (arena) => propBillboards(arena, 0).map((b) => b.imagenum);
    assert.deepEqual(drawn(buildArena({ objectTypes: types })), [10, 10, 11, 11, 12, 40]);
    // A barrel in the shrine's cells becomes its pedestal with its own image.
    const barrel = buildArena({
      objects: ARENA_OBJECTS.map((o) => (o.slot === O.pedestal ? { ...o, type: 2 } : o)),
    });
    const boards = propBillboards(barrel, 0);
    assert.deepEqual([boards[5].imagenum, boards[5].colorTable], [11, 1]);
    assert.equal(boards.length, 6, "the marker is not drawn");
  });

  test("a shrine's colour table, pace and glow follow its state", () => {
    const arena = buildArena();
    const cases = [
      [{ team: 2, bias: 50 }, 2, 10, 2],
      [{ team: 0, bias: 80 }, 4, 16, 5],
      [{ team: 3, bias: 0 }, 4, 0, 1],
      [undefined, 4, 0, 1],
      [{ team: 1, bias: 150 }, 1, 20, 10],
      [{ team: 1, bias: 99.5 }, 1, 19, 10],
    ];
    for (const [state, colorTable, glow, step] of cases) {
      const states = new Map(state ? [[1, state]] : []);
      const shrine = propBillboards(arena, 1000, states)[5];
      assert.deepEqual([shrine.colorTable, shrine.glow, shrine.step], [colorTable, glow, step], JSON.stringify(state));
    }
  });

  test("a billboard is reused while nothing about it changes", () => {
    const arena = buildArena();
    const first = propBillboards(arena, 0);
    const again = propBillboards(arena, 50);
    assert.ok(first.every((b, i) => b === again[i]));
    const later = propBillboards(arena, 260);
    assert.deepEqual(
      later.map((b, i) => b === first[i]),
      [true, true, true, true, false, false],
      "the lantern and the shrine stepped",
    );

    const keyed = (frame) => new Map([[1, { team: 1, bias: 0, keystone: { state: "lit", frame, team: 1 } }]]);
    const k1 = propBillboards(arena, 0, keyed(1))[5];
    assert.deepEqual(k1.keystone, { state: "lit", frame: 1, team: 1 });
    assert.equal(propBillboards(arena, 0, keyed(1))[5], k1);
    assert.notEqual(propBillboards(arena, 0, keyed(2))[5], k1);
    assert.ok(propBillboards(buildArena(), 0)[0] !== first[0], "another arena has its own billboards");
  });
});

describe("fillRockaTextures", () => {
  // Texture numbers 0 and 1 (slot 0) and 7 (slot 6, named by its frame) are rocka.
  const textures = [
    { slot: 0, name: "rocka", frames: ["rocka"] },
    { slot: 2, name: "grass", frames: ["grass"] },
    { slot: 4, name: "brick", frames: ["brick"] },
    { slot: 6, name: "", frames: ["ROCKA"] },
    { slot: 8, name: "moss", frames: ["moss"] },
    { slot: 10, name: "slate", frames: ["slate"] },
  ];

  // cells: {"x,y": [wall, floor, upper wall]}; ceilings are 2.
  function gridOf(width, height, cells, misc = textures) {
    const described = {};
    for (const [key, [wall, floor, upper = 0]] of Object.entries(cells)) {
      described[key] = { 0: wall, 1: floor, 2: 2, 3: 0, 4: 128, 11: upper };
    }
    const grid = new GridMap(buildGridDat({ width, height, cells: described }));
    fillRockaTextures(grid, new MiscTables(buildMiscDat({ textures: misc })));
    return grid;
  }
  const field = (grid, f) => Array.from({ length: grid.height }, (_, y) =>
    Array.from({ length: grid.width }, (_, x) => grid.fields(x, y)[f]));

  test("rocka takes the texture of the painted surface nearest to it, the earlier one on ties", () => {
    const grid = gridOf(6, 3, {
      "1,0": [5, 3],
      "2,0": [7, 3, 7],
      "3,0": [3, 3],
      "4,0": [0x0201, 3],
      "1,1": [7, 3],
      "2,1": [7, 3],
      "3,1": [7, 3],
      "4,1": [7, 3],
    });
    assert.deepEqual(field(grid, 0), [
      [3, 5, 5, 3, 0x0203, 3],
      [3, 5, 5, 3, 3, 3],
      [3, 3, 3, 3, 3, 3],
    ]);
    assert.deepEqual(field(grid, 11), [
      [0, 0, 5, 0, 0, 0],
      [0, 0, 0, 0, 0, 0],
      [0, 0, 0, 0, 0, 0],
    ], "an upper wall of 0 falls back to the wall but is not itself replaced");
    assert.deepEqual(field(grid, 2)[2], [3, 3, 3, 3, 3, 3], "void cells take the commonest floor as ceiling");
    assert.equal(grid.isVoid(0, 0), true, "void cells stay void");
  });

  test("the void takes the commonest floor and wall at the map's edge; ties go to the lower", () => {
    // A 4 x 4 block in a ring of void: 12 edge cells around 4 inner ones.
    const cells = {};
    const edgeFloors = [11, 11, 11, 11, 11, 9, 9, 9, 9, 3, 3, 3];
    const edgeWalls = [9, 9, 9, 9, 9, 9, 5, 5, 5, 5, 5, 5];
    let e = 0;
    for (let y = 1; y <= 4; y++) {
      for (let x = 1; x <= 4; x++) {
        const inner = x > 1 && x < 4 && y > 1 && y < 4;
        cells[`${x},${y}`] = inner ? [5, 9] : [edgeWalls[e], edgeFloors[e++]];
      }
    }
    const grid = gridOf(6, 6, cells);
    assert.deepEqual([grid.fields(0, 0)[2], grid.fields(0, 0)[0]], [11, 5]);
    assert.deepEqual([grid.fields(5, 5)[2], grid.fields(5, 5)[0]], [11, 5]);
  });

  test("without rocka, or with rocka but not texture 0, the void is left alone", () => {
    const cells = { "1,0": [5, 3], "2,0": [7, 3] };
    const plain = gridOf(4, 2, cells, textures.filter((t) => t.slot !== 0 && t.slot !== 6));
    assert.deepEqual(field(plain, 0), [[0, 5, 7, 0], [0, 0, 0, 0]]);
    const onlyFrame = gridOf(4, 2, cells, textures.filter((t) => t.slot !== 0));
    assert.deepEqual(field(onlyFrame, 0), [[0, 5, 5, 0], [0, 0, 0, 0]]);
    assert.deepEqual(field(onlyFrame, 2), [[0, 2, 2, 0], [0, 0, 0, 0]]);
  });
});
