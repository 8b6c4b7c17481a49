import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { buildPropIndex, classifyProps } from "../../../../../web/engine/src/world/props.js";
import { GridMap } from "../../../../../web/engine/src/world/gridMap.js";
import { ObjectList } from "../../../../../web/engine/src/world/objectList.js";
import { readWorld } from "../../../../../web/engine/src/world/worldInfo.js";
import { ImageDefs } from "../../../../../web/engine/src/data/imageDefs.js";
import { buildGridDat, ROOM } from "../fixtures/grid.js";
import { buildObjectsDat } from "../fixtures/objects.js";
import { ARENA_IMAGES, ARENA_LAYOUT, ARENA_OBJECTS, ARENA_WORLD, buildArena } from "../fixtures/arena.js";

const O = ARENA_LAYOUT.objects;

const verdicts = (arena) => classifyProps(arena.grid, arena.olist, arena.images, arena.world, arena.gridId);
const bySlot = (list) => new Map(list.map((v) => [v.slot, v]));

describe("classifyProps", () => {
  test("the verdict of every object of the arena", () => {
    const found = bySlot(verdicts(buildArena()));
    const cases = [
      [O.floatingTree, { base: "tree", z: 10, gap: 10, solid: false, r: 0, h: 0, blocksProjectiles: false }],
      [O.tree, { base: "tree", z: 0, gap: 0, solid: true, r: 9, h: 120, blocksProjectiles: true }],
      [O.barrel, { base: "barrel", z: 0, gap: 0, solid: true, r: 14, h: 40, blocksProjectiles: false }],
      [O.nonsolidBarrel, { base: "barrel", z: 0, gap: 0, solid: false, r: 0, h: 0, blocksProjectiles: false }],
      [O.lantern, { base: "lantern", z: 0, gap: 0, solid: false, r: 0, h: 0, blocksProjectiles: false }],
      [O.pedestal, { base: "shrine", z: 20, gap: 20, solid: true, r: 18, h: 62, blocksProjectiles: true }],
    ];
    for (const [slot, expected] of cases) {
      const { type, x, y, ...rest } = found.get(slot);
      const object = ARENA_OBJECTS.find((o) => o.slot === slot);
      assert.deepEqual([type, x, y], [object.type, object.x, object.y]);
      assert.deepEqual({ ...rest, slot: undefined }, { ...expected, slot: undefined }, `slot ${slot}`);
    }
  });

  test("the [props] lists come first: nonsolid over solid, solid only with a shape", () => {
    const cases = [
      ["solid = 0", O.floatingTree, true],
      ["solid = 2\nnonsolid = 2", O.barrel, false],
      ["solid = 4", O.lantern, false],
      ["nonsolid = 1", O.tree, false],
      ["solid = 6", O.marker, false],
    ];
    for (const [props, slot, solid] of cases) {
      const world = ARENA_WORLD.replace(/\[props\][\s\S]*$/, `[props]\n${props}\n`);
      assert.equal(bySlot(verdicts(buildArena({ world }))).get(slot).solid, solid, props);
    }
  });

  test("objects not placed are never solid; in water the foot is measured from the bottom", () => {
    const objects = [
      { slot: 0, type: 2, x: 416, y: 352, z: 0 },
      { slot: 1, type: 2, x: 416, y: 352, z: 10 },
      { slot: 2, type: 2, x: 480, y: 352, z: 20 },
      { slot: 3, type: 2, x: 160, y: 160, z: 100 },
      { slot: 4, type: 50, x: 160, y: 160, z: 0 },
      { slot: 5, type: 2, x: -20, y: 160, z: 0 },
    ];
    const found = bySlot(verdicts(buildArena({ objects })));
    const cases = [
      [0, -30, 0, true],
      [1, -20, 10, false],
      [2, -40, 20, false],
      [3, undefined, 0, false],
      [4, undefined, 0, false],
      [5, undefined, 0, false],
    ];
    for (const [slot, z, gap, solid] of cases) {
      assert.deepEqual([found.get(slot).z, found.get(slot).gap, found.get(slot).solid], [z, gap, solid], `slot ${slot}`);
    }
  });

  test("grid 4's safety fixes apply only to the exact object", () => {
    const olist = new ObjectList(
      buildObjectsDat({
        records: [
          { slot: 12, imagenum: 11, height: 40 },
          { slot: 13, imagenum: 11, height: 40 },
        ],
      }),
    );
    const images = ImageDefs.parse(ARENA_IMAGES);
    const world = readWorld("");
    const cases = [
      [4, { slot: 92, type: 14, x: 4192, y: 4134 }, false],
      [4, { slot: 320, type: 13, x: 2849, y: 3705 }, false],
      [5, { slot: 92, type: 14, x: 4192, y: 4134 }, true],
      [4, { slot: 93, type: 14, x: 4192, y: 4134 }, true],
      [4, { slot: 92, type: 13, x: 4192, y: 4134 }, true],
      [4, { slot: 92, type: 14, x: 4193, y: 4134 }, true],
      [4, { slot: 320, type: 13, x: 2849, y: 3704 }, true],
    ];
    for (const [gridId, object, solid] of cases) {
      const grid = new GridMap(buildGridDat({ width: 66, height: 65, fill: ROOM, objects: [object] }));
      const [verdict] = classifyProps(grid, olist, images, world, gridId);
      assert.equal(verdict.solid, solid, `grid ${gridId}: ${JSON.stringify(object)}`);
    }
  });
});

describe("PropIndex", () => {
  test("solid props reach down to the floor and are listed where their reach touches", () => {
    const { props } = buildArena();
    assert.deepEqual(
      props.props.map((p) => [p.slot, p.z, p.h]),
      [
        [O.tree, 0, 120],
        [O.barrel, 0, 40],
        [O.pedestal, 0, 62 + 20],
      ],
    );
    const slots = (x, y) => props.at(x, y).map((p) => p.slot);
    // The barrel at (160, 160), radius 14: listed 38 around, cells 1..3 both ways.
    assert.deepEqual(slots(70, 70), [O.barrel]);
    assert.deepEqual(slots(250, 150), [O.barrel]);
    assert.deepEqual(slots(250, 250), [O.tree, O.barrel]);
    assert.deepEqual(slots(260, 160), []);
    assert.deepEqual(slots(-10, 160), []);
    assert.deepEqual(props.spellBlockers().map((p) => p.slot), [O.tree, O.pedestal]);
  });

  test("switched off, or without projectiles, or leaving a prop out", () => {
    const { props } = buildArena();
    props.excluded = O.barrel;
    assert.deepEqual(props.at(160, 160), []);
    props.excluded = null;
    props.projectiles = false;
    assert.deepEqual(props.spellBlockers(), []);
    assert.equal(props.at(160, 160).length, 1);
    props.on = false;
    assert.deepEqual(props.at(160, 160), []);
  });

  test("buildPropIndex takes the same arguments as classifyProps", () => {
    const arena = buildArena();
    const index = buildPropIndex(arena.grid, arena.olist, arena.images, arena.world, arena.gridId);
    assert.deepEqual(index.props, arena.props.props);
    assert.deepEqual([index.width, index.height, index.on, index.projectiles], [12, 10, true, true]);
  });
});
