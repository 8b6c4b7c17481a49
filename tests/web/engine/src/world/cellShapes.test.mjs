import { test } from "node:test";
import assert from "node:assert/strict";

import { BUILTIN_SLOPES, CELL_SHAPES, shapeHeight, shapeMax } from "../../../../../web/engine/src/world/cellShapes.js";

test("the table holds 51 shapes of 64 x 64 heights, shape 0 flat", () => {
  assert.equal(CELL_SHAPES.length, 208896);
  assert.ok(CELL_SHAPES.subarray(0, 4096).every((h) => h === 0));
});

test("heights of the generated shapes at chosen points", () => {
  const cases = [
    // [shape, u, v, height]
    [1, 0, 0, 0],
    [1, 31, 31, 31],
    [1, 10, 20, 10],
    [2, 0, 9, 32],
    [2, 31, 0, 1],
    [2, 32, 0, 0],
    [3, 15, 0, 0],
    [3, 16, 0, 16],
    [3, 47, 0, 32],
    [3, 62, 0, 48],
    [3, 63, 0, 63],
    [4, 0, 0, 20], // 32 - sqrt(1024 - 900)
    [4, 31, 0, 0],
    [4, 63, 0, 20],
    [5, 0, 0, 24], // 32 - sqrt(1024 - 961)
    [6, 63, 0, 24],
    [7, 0, 0, 24],
    [8, 0, 63, 24],
    [9, 32, 32, 64],
    [9, 0, 0, 0],
    [10, 32, 32, 32],
    [11, 0, 5, 12],
    [12, 32, 32, 128],
    [12, 32, 1, 128],
    [12, 32, 0, 0],
    [13, 63, 0, 31],
    [14, 0, 0, 31],
    [15, 0, 63, 31],
    [17, 63, 63, 31],
    [17, 0, 63, 0],
    [21, 0, 63, 31],
    [25, 0, 0, 52], // 64 - sqrt(4096 - 3969)
    [25, 63, 0, 0],
    [26, 63, 0, 52],
    [29, 0, 63, 52],
    [33, 63, 0, 31],
    [34, 0, 0, 31],
    [38, 63, 0, 0],
    [40, 0, 0, 16],
    [40, 0, 63, 1],
    [41, 20, 5, 20],
    [45, 0, 0, 105],
    [48, 0, 63, 105],
    [49, 0, 0, 15],
    [49, 30, 0, 0],
    [49, 63, 0, 15],
    [50, 0, 48, 0],
  ];
  for (const [shape, u, v, height] of cases) assert.equal(shapeHeight(shape, u, v), height, `shape ${shape} at ${u},${v}`);
});

test("shapeHeight wraps world positions into the cell and reads 0 outside 0-50", () => {
  assert.equal(shapeHeight(2, 64 + 5.9, 0), 27);
  assert.equal(shapeHeight(2, -59, 3), 27);
  assert.equal(shapeHeight(51, 0, 0), 0);
  assert.equal(shapeHeight(-1, 0, 0), 0);
});

test("shapeMax gives the largest height of a shape", () => {
  assert.equal(shapeMax(12), 128);
  assert.equal(shapeMax(9), 64);
  assert.equal(shapeMax(3), 63);
  assert.equal(shapeMax(0), 0);
  assert.equal(shapeMax(99), 0);
});

test("the eight built-in slopes", () => {
  assert.deepEqual(BUILTIN_SLOPES.slice(1).map((s) => [s.dx, s.dy]), [
    [32, 0],
    [-32, 0],
    [0, 32],
    [0, -32],
    [16, 0],
    [-16, 0],
    [0, 16],
    [0, -16],
  ]);
});
