import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { GridMap } from "../../../../../web/engine/src/world/gridMap.js";
import { lightKernels, MapLighting } from "../../../../../web/engine/src/world/lighting.js";
import { moodRandom } from "../../../../../web/engine/src/world/mood.js";
import { buildGridDat, ROOM } from "../fixtures/grid.js";
import { ARENA_OBJECT_TYPES, ARENA_WORLD, buildArena } from "../fixtures/arena.js";

const NIGHT = 1 | (16 << 2);
const HALLOWEEN = 2 | (16 << 2);

const at = (lighting, sx, sy) => lighting.levels[sy * lighting.width + sx];
const kernelAt = (kernel, dx, dy) => kernel.samples[(dx + kernel.radius) * 16 + dy + kernel.radius];

// The lantern of the fixture stands at (416, 288): sample (26, 18).
const LANTERN = [26, 18];

// A grid of `width` x `height` indoor cells whose cells named in `cells` are
// replaced, with the lighting of that world text.
function lightingOf({ width = 12, height = 12, cells = {}, world = "" } = {}) {
  const grid = new GridMap(buildGridDat({ width, height, cells, fill: ROOM }));
  return new MapLighting(grid, world);
}

const SKY = { ...ROOM, ceilH: 32767 };

describe("light kernels", () => {
  test("the built-in kernels' falloffs", () => {
    assert.equal(lightKernels[0], null);
    const cases = [
      [1, 3, [0, 0], 24],
      [1, 3, [1, 0], 11],
      [1, 3, [3, 0], 2],
      [1, 3, [3, 3], 0],
      [3, 7, [0, 0], -8],
      [4, 3, [0, 0], -8],
      [4, 3, [3, 0], -3],
      [5, 7, [0, 1], 17],
      [5, 7, [0, -1], 0],
      [7, 7, [-1, 0], 17],
      [7, 7, [1, 0], 0],
      [9, 7, [1, 0], 28],
      [10, 7, [0, 0], 28],
      [10, 7, [0, 7], 8],
      [11, 1, [1, 0], 2],
      [11, 1, [1, 1], 1],
      [12, 1, [0, 0], -4],
    ];
    for (const [index, radius, [dx, dy], value] of cases) {
      assert.equal(lightKernels[index].radius, radius, `kernel ${index}`);
      assert.equal(kernelAt(lightKernels[index], dx, dy), value, `kernel ${index} at ${dx},${dy}`);
    }
  });
});

describe("the map's own light", () => {
  test("ambient 17 and outdoor 31 by default; an indoor sample beside an outdoor one gains 7", () => {
    const { lighting } = buildArena();
    assert.deepEqual([lighting.ambient, lighting.outdoor], [17, 31]);
    assert.deepEqual([lighting.width, lighting.height], [48, 40]);
    // Room A's last sample row (15) borders the courtyard's first (16).
    assert.deepEqual([14, 15, 16, 17].map((sy) => at(lighting, 10, sy)), [17 + 4, 17 + 7, 31, 31]);
    assert.equal(at(lighting, 10, 13), 17 + 2);
    assert.equal(at(lighting, 10, 12), 17);
    assert.equal(lighting.base[15 * 48 + 10], 24, "the base keeps the map's own levels");
    assert.equal(lighting.openCells[2 * 12 + 2], 1);
    assert.equal(lighting.openCells[2 * 12 + 5], 1, "the doorway");
    assert.equal(lighting.openCells[1 * 12 + 5], 0, "a solid cell");
  });

  test("an inside corner gets the diagonal spill as well", () => {
    // One open-sky cell in a room: its corner samples light the room diagonally.
    const lighting = lightingOf({ cells: { "5,5": SKY } });
    // Sample (19, 19) is diagonal to the open cell's corner sample (20, 20).
    assert.equal(at(lighting, 19, 19), 17 + Math.trunc(14 / 3));
    assert.equal(at(lighting, 18, 19), 17 + Math.trunc(14 / 4));
    assert.equal(at(lighting, 18, 18), 17 + Math.trunc(14 / 8));
    assert.equal(at(lighting, 19, 21), 17 + 7, "an edge sample");
  });

  test("with ambient above outdoor nothing spills and no cliff is darkened", () => {
    const lighting = lightingOf({
      cells: { "5,5": SKY, "5,4": { ...ROOM, floorH: 100 } },
      world: "[light]\nambient = 31\noutdoor = 17\n",
    });
    const expected = (sx, sy) => (sx >= 20 && sx < 24 && sy >= 20 && sy < 24 ? 17 : 31);
    for (let sy = 0; sy < lighting.height; sy++) {
      for (let sx = 0; sx < lighting.width; sx++) assert.equal(at(lighting, sx, sy), expected(sx, sy), `${sx},${sy}`);
    }
  });

  test("an open cell below a higher neighbour above or to the left is darker on that side", () => {
    // Two open cells side by side; the neighbours above and left of the
    // second one vary.
    const cases = [
      ["floor 33 above", { "6,4": { ...ROOM, floorH: 33 } }, [true, false]],
      ["floor 32 above", { "6,4": { ...ROOM, floorH: 32 } }, [false, false]],
      ["a roof at or below the ceiling above", { "6,4": { ...ROOM, roofH: 100 } }, [true, false]],
      ["floor 40 to the left", { "5,5": { ...SKY, floorH: 40 } }, [false, true]],
    ];
    for (const [name, cells, [top, left]] of cases) {
      const lighting = lightingOf({ cells: { "5,5": SKY, "6,5": SKY, ...cells } });
      const rowAbove = [24, 25, 26, 27].map((sx) => at(lighting, sx, 20));
      const columnLeft = [21, 22, 23].map((sy) => at(lighting, 24, sy));
      assert.deepEqual(rowAbove.slice(1), top ? [29, 29, 29] : [31, 31, 31], `${name}: top row`);
      assert.deepEqual(columnLeft, left ? [29, 29, 29] : [31, 31, 31], `${name}: left column`);
    }
  });
});

describe("object lights", () => {
  test("lit objects add their kernel; unplaced ones and types from slot 99 do not", () => {
    const { lighting } = buildArena();
    assert.equal(lighting.lights.length, 1);
    assert.equal(at(lighting, ...LANTERN), 17 + 24);
    assert.equal(lighting.base[LANTERN[1] * 48 + LANTERN[0]], 17);

    const types = ARENA_OBJECT_TYPES.map((t) => (t.slot === 101 ? { ...t, lightPattern: 1 } : t));
    assert.equal(buildArena({ objectTypes: types }).lighting.lights.length, 1, "the marker's type is past slot 98");
    const high = buildArena({
      objects: [{ slot: 4, type: 3, x: 416, y: 288, z: 170 }],
    });
    assert.equal(high.lighting.lights.length, 0, "a lantern through the ceiling is not placed");
    assert.equal(buildArena({}, { kernels: null }).lighting.lights.length, 0);
  });

  test("flicker: a new random level each period; period 0 never flickers", () => {
    const arena = buildArena();
    const { lighting } = arena;
    const draws = [0.99, 0.5, 0];
    let calls = 0;
    const random = () => draws[calls++];
    lighting.update(0, random);
    lighting.update(100, random);
    assert.equal(calls, 0, "not past the period yet");
    lighting.update(101, random);
    assert.equal(at(lighting, ...LANTERN), 17 + 24 + 2);
    assert.equal(at(lighting, LANTERN[0] + 3, LANTERN[1] + 3), 17, "samples of 1 and less take no flicker");
    lighting.update(250, random);
    assert.equal(at(lighting, ...LANTERN), 17 + 24 + 1);

    const still = buildArena({
      objectTypes: ARENA_OBJECT_TYPES.map((t) => (t.slot === 2 ? { ...t, flickerRate: 0 } : t)),
    }).lighting;
    const never = () => assert.fail("no draw for a light of period 0");
    for (let t = 0; t < 5000; t += 100) still.update(t, never);
    assert.equal(at(still, ...LANTERN), 17 + 24);
  });

  test("on/off flicker: chance 100 never goes off, chance 50 goes off and on", () => {
    const onOff = (chance) =>
      buildArena({
        objectTypes: ARENA_OBJECT_TYPES.map((t) => (t.slot === 2 ? { ...t, maxFlicker: 0, flickerAmount: chance } : t)),
      }).lighting;
    const sure = onOff(100);
    const random = moodRandom(5);
    for (let t = 0; t <= 10000; t += 101) {
      sure.update(t, random);
      assert.equal(at(sure, ...LANTERN), 17 + 24, `at ${t}`);
    }
    const half = onOff(50);
    half.update(0, () => 0.3);
    half.update(101, () => 0.3);
    assert.equal(at(half, ...LANTERN), 17, "off");
    half.update(202, () => 0.6);
    assert.equal(at(half, ...LANTERN), 17, "stays off");
    half.update(303, () => 0.3);
    assert.equal(at(half, ...LANTERN), 17 + 24, "on again");
  });
});

describe("the carried light", () => {
  test("stamped ahead of the carrier and removed without a trace", () => {
    const { lighting } = buildArena();
    const before = lighting.levels.slice();
    // At (600, 360) facing +x: sample (37, 22).
    lighting.setCarried({ x: 600, y: 360, yaw: 0, level: 24, flicker: 1 });
    const gain = (dx, dy) => at(lighting, 37 + dx, 22 + dy) - before[(22 + dy) * 48 + 37 + dx];
    assert.equal(gain(0, 0), 25);
    assert.equal(gain(-2, 0), 23, "2 behind is still lit");
    assert.equal(gain(-3, 0), 0, "3 behind is not");
    assert.equal(gain(0, -5), 19 + 1);
    assert.equal(gain(5, 5), 17 + 1);
    assert.equal(gain(10, 10), 11);
    assert.equal(gain(10, -17), 5, "dim samples take no flicker");
    assert.equal(gain(10, -22), 0, "24 samples away is beyond a level of 24");

    lighting.setCarried({ x: 600, y: 360, yaw: Math.PI / 2 + 0.1, level: 24, flicker: 1 });
    assert.equal(gain(-3, 0), 22, "facing +y, x no longer counts as behind");
    assert.equal(gain(0, -3), 0);
    lighting.setCarried(null);
    assert.deepEqual(lighting.levels, before);
  });

  test("a strong light is capped at 32 a sample; an unchanged one is not stamped again", () => {
    const { lighting } = buildArena();
    const before = lighting.levels.slice();
    lighting.trackDirty = true;
    lighting.setCarried({ x: 600, y: 360, yaw: 0, level: 40, flicker: 0 });
    assert.equal(at(lighting, 37, 22) - before[22 * 48 + 37], 32);
    assert.equal(at(lighting, 37, 30) - before[30 * 48 + 37], Math.trunc((24 * 40) / 32));
    lighting.takeDirty();
    lighting.setCarried({ x: 601, y: 361, yaw: 0.01, level: 40.2, flicker: 0.1 });
    assert.deepEqual(lighting.takeDirty(), []);
  });
});

describe("reading levels", () => {
  test("level is clamped to 4..32, adds the offset and the beam kernel near the beam cell", () => {
    const { lighting } = buildArena();
    lighting.patch(0, 0, 1, 0, [-10, 50]);
    const cases = [
      [[8, 8], 4],
      [[24, 8], 32],
      [[8, 8, 30], 20],
      [[-100, -100], 4],
      [[160, 400], 31],
      [[10000, 360], 17],
      [[600, 360, 0, 37, 22], 32],
      [[600, 360, -20, 37, 22], 25],
      [[600, 360, -20, 30, 22], 17 - 20 + 8],
      [[600, 360, 0, 29, 22], 17],
    ];
    for (const [args, level] of cases) assert.equal(lighting.level(...args), level, args.join());
    assert.deepEqual(lighting.table(), { levels: lighting.levels, width: 48, height: 40 });
  });
});

describe("dirty rectangles", () => {
  test("patches are collected while tracked and taken once", () => {
    const { lighting } = buildArena();
    lighting.patch(1, 1, 2, 2, [1, 2, 3, 4]);
    assert.deepEqual(lighting.takeDirty(), [], "not tracked");
    lighting.trackDirty = true;
    lighting.patch(1, 1, 2, 2, [1, 2, 3, 4]);
    lighting.patch(46, 38, 50, 45, new Array(48).fill(5));
    assert.deepEqual(lighting.takeDirty(), [1, 1, 2, 2, 46, 38, 47, 39]);
    assert.deepEqual(lighting.takeDirty(), []);
    assert.deepEqual([at(lighting, 1, 1), at(lighting, 2, 1), at(lighting, 1, 2), at(lighting, 2, 2)], [1, 2, 3, 4]);
  });

  test("a watcher skips repeats, collapses to the whole map, and stays so until taken", () => {
    const { lighting } = buildArena();
    const watcher = lighting.watchDirty();
    const mark = (x) => lighting.patch(x, 0, x, 0, [17]);
    mark(1);
    mark(2);
    mark(1);
    assert.deepEqual(watcher.take(), [1, 0, 1, 0, 2, 0, 2, 0]);
    for (let x = 0; x < 6; x++) mark(1 + (x % 5));
    assert.deepEqual(watcher.take().length, 6 * 4, "an equal rectangle further back than four is kept");
    for (let x = 0; x < 64; x++) mark(x % 48);
    assert.equal(watcher.rects.length, 64 * 4);
    mark(47);
    assert.deepEqual(watcher.rects, [0, 0, 47, 39]);
    mark(3);
    assert.deepEqual(watcher.take(), [0, 0, 47, 39]);
    mark(3);
    assert.deepEqual(watcher.take(), [3, 0, 3, 0]);
    lighting.setMood(NIGHT);
    assert.deepEqual(watcher.take(), [0, 0, 47, 39], "a mood marks the whole map");
    watcher.close();
    mark(3);
    assert.deepEqual(watcher.take(), []);
  });
});

describe("moods on the light", () => {
  test("night turns 31 into 12, leaves 4, and normal restores every level", () => {
    const { lighting } = buildArena({ world: `${ARENA_WORLD}\n[light]\nambient = 4\n` });
    const plain = lighting.levels.slice();
    assert.equal(at(lighting, 8, 20), 31, "the courtyard");
    lighting.setMood(NIGHT);
    assert.equal(at(lighting, 8, 20), 12);
    assert.equal(at(lighting, 8, 4), 4, "room A");
    assert.equal(at(lighting, ...LANTERN), 4 + 24, "object lights are not darkened");
    assert.equal(lighting.moodApplied, NIGHT);
    lighting.setMood(1 | (8 << 2));
    assert.equal(at(lighting, 8, 20), Math.round(31 + (4 + 27 * 0.28 - 31) * 0.5));
    lighting.setMood(0);
    assert.deepEqual(lighting.levels, plain);
  });

  test("night keeps light at the pools and shrines; halloween adds torches and seeds, and all of it goes", () => {
    const arena = buildArena();
    const { lighting } = arena;
    const plain = lighting.levels.slice();
    // Pool 0's first cell (9, 5) and the shrine pedestal.
    lighting.setMoodSpots(
      [
        { x: 608, y: 352, kind: "pool" },
        { x: 608, y: 288, kind: "shrine" },
      ],
      1234,
    );
    const pool = [38, 22];
    lighting.setMood(NIGHT);
    const nightOnly = Math.round(17 + (4 + 13 * 0.28 - 17));
    assert.equal(at(lighting, ...pool), nightOnly + 9 + Math.round(8 * (1 - 4 / 8) * Math.sqrt(1 - 4 / 8)));
    assert.equal(at(lighting, 10, 8), nightOnly, "far from the spots");

    lighting.setMood(HALLOWEEN | (5 << 8));
    const once = lighting.levels.slice();
    const darkened = Math.round(17 + (4 + 13 * 0.1 - 17));
    // Away from the pool and the shrine, torches and seeds keep some light.
    let elsewhere = 0;
    for (let k = 0; k < once.length; k++) {
      const [sx, sy] = [k % 48, Math.floor(k / 48)];
      const far = Math.hypot(sx - 38, sy - 22) > 9 && Math.hypot(sx - 38, sy - 18) > 8;
      if (far && lighting.base[k] === 17 && Math.hypot(sx - LANTERN[0], sy - LANTERN[1]) > 3 && once[k] > darkened) {
        elsewhere++;
      }
    }
    assert.ok(elsewhere > 50, `${elsewhere} samples lit by torches and seeds`);

    const twin = buildArena().lighting;
    twin.setMoodSpots(lighting.fixedSpots, 1234);
    twin.setMood(HALLOWEEN | (5 << 8));
    assert.deepEqual(twin.levels, once, "the same seed places the same spots");

    lighting.setMood(HALLOWEEN | (6 << 8));
    assert.notDeepEqual(lighting.levels, once, "the spots flicker with the counter");
    lighting.setMood(0);
    assert.deepEqual(lighting.levels, plain);
  });

  test("a copy adopts a mood without touching its levels", () => {
    const { lighting } = buildArena();
    const plain = lighting.levels.slice();
    lighting.adoptMood(NIGHT);
    assert.equal(lighting.moodApplied, NIGHT);
    assert.deepEqual(lighting.levels, plain);
    lighting.setMood(NIGHT);
    assert.deepEqual(lighting.levels, plain, "already applied");
  });
});
