// Benchmark, not a test: the software view on one thread, as the app runs it
// (transposed layout, an explicit buffer, the field of view of that buffer),
// over a 64 x 64-cell arena along a fixed 300-frame camera path, at 1280 x 800
// and at 50 % (640 x 400). Its yardstick is GridMap.surfaceAt calls per second
// on the same arena, measured in the same run, the rounds interleaved; the
// heap is measured once the buffers are sized.
//
//   node --expose-gc tests/bench/columnRenderer.bench.mjs
//
// Goals, as ratios in one run: frames per second at 640 x 400 at least
// 1/250,000 of the yardstick (the ratio printed last is that speed over the
// goal: 1 or more meets it); no heap growth per frame.

import { performance } from "node:perf_hooks";

import { fovForAspect } from "../../web/engine/src/render/column/columnRenderer.js";
import { BENCH_FRAMES as FRAMES, BENCH_SIZE as SIZE, benchCameraPath as cameraPath, benchRenderArena } from "../web/engine/src/fixtures/benchArena.js";
import { stubCanvas } from "../web/engine/src/fixtures/canvas.js";
import { columnView } from "../web/engine/src/fixtures/pageViews.js";

const ROUNDS = 3;
const YARDSTICK_CALLS = 2000000;
const GOAL_DIVISOR = 250000;

function viewAt(world, width, height) {
  return columnView(world, stubCanvas(height, width), { width, height }, fovForAspect(width, height));
}

function framesPerSecond(renderer, path) {
  const start = performance.now();
  for (let i = 0; i < path.length; i++) renderer.render(path[i], [], i * 16);
  return (path.length * 1000) / (performance.now() - start);
}

let sink = 0;
function surfaceCallsPerSecond(grid) {
  const probe = {};
  const span = SIZE * 64;
  const start = performance.now();
  for (let i = 0; i < YARDSTICK_CALLS; i++) {
    sink += grid.surfaceAt((i * 37.3) % span, (i * 91.7) % span, probe).floorH;
  }
  return (YARDSTICK_CALLS * 1000) / (performance.now() - start);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const world = await benchRenderArena();
const path = cameraPath(world.grid);
const half = viewAt(world, 640, 400);
const full = viewAt(world, 1280, 800);

const yardstick = [];
const halfFps = [];
const fullFps = [];
for (let round = 0; round < ROUNDS; round++) {
  yardstick.push(surfaceCallsPerSecond(world.grid));
  halfFps.push(framesPerSecond(half, path));
  fullFps.push(framesPerSecond(full, path));
}

// Once sized and warm, a frame must leave nothing behind on the heap: three
// laps of the path in a row (what the engine still compiles or caches in the
// first ones shrinks lap by lap; what a frame kept would not).
let growth = "unmeasured (run with --expose-gc)";
if (globalThis.gc) {
  const laps = [];
  for (let lap = 0; lap < 3; lap++) {
    globalThis.gc();
    const before = process.memoryUsage().heapUsed;
    framesPerSecond(half, path);
    globalThis.gc();
    laps.push(((process.memoryUsage().heapUsed - before) / FRAMES).toFixed(1));
  }
  growth = `${laps.join(", ")} bytes in successive laps`;
}

const stick = median(yardstick);
const goal = stick / GOAL_DIVISOR;
console.log(`arena ${SIZE} x ${SIZE} cells, ${FRAMES} frames per round, ${ROUNDS} rounds (median)`);
console.log(`yardstick: GridMap.surfaceAt ${(stick / 1e6).toFixed(2)} million calls/s (sink ${sink > 0 ? "used" : "empty"})`);
console.log(`1280 x 800: ${median(fullFps).toFixed(1)} frames/s`);
console.log(`640 x 400: ${median(halfFps).toFixed(1)} frames/s (goal ${goal.toFixed(1)})`);
console.log(`heap growth per frame once sized: ${growth} (goal 0)`);
console.log(`cell steps per frame at 640 x 400: ${half.stats.cellSteps}`);
console.log(`ratio (640 x 400 frames/s over goal): ${(median(halfFps) / goal).toFixed(2)}`);
