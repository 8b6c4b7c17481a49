// Benchmark, not a test: the software view on one thread, as the app runs it
// (transposed layout, an explicit buffer, the field of view of that buffer,
// a real canvas), in Chromium, over the dressed 64 x 64-cell arena (doors,
// glass, thin walls, lanterns) along a fixed 300-frame camera path with a
// dozen bodies ahead of the camera in every frame, at 1280 x 800 and at 50 %
// (640 x 400), the rounds interleaved. The page's heap is measured around
// laps once the buffers are sized.
//
//   node tests/bench/columnRenderer.bench.mjs
//
// Goals: 1280 x 800 at 30 frames per second or more (the ratio printed last
// is that speed over 30: 1 or more meets it); no heap growth per frame.

import { inBenchPage } from './benchPage.mjs';
import { benchBodyPack } from './sceneBodies.mjs';

const ROUNDS = 3;
const GOAL_FPS = 30;

const result = await inBenchPage(async (page) => {
  const cdp = await page.context().newCDPSession(page);
  const heap = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    return (await cdp.send('Runtime.getHeapUsage')).usedSize;
  };
  const speeds = await page.evaluate(async ({ rounds, bodyPack }) => {
    const { fovForAspect } = await import('/__repo/web/engine/src/render/column/columnRenderer.js');
    const { benchScene } = await import('/__repo/tests/web/engine/src/fixtures/benchScene.js');
    const { path, bodies, view } = await benchScene(bodyPack);
    const make = (width, height) => {
      const canvas = document.createElement('canvas');
      document.body.append(canvas);
      return view(canvas, { width, height }, fovForAspect(width, height));
    };
    const full = make(1280, 800);
    const half = make(640, 400);
    const lap = (r) => {
      const t0 = performance.now();
      for (let i = 0; i < path.length; i++) r.render(path[i], bodies[i], i * 16);
      return (path.length * 1000) / (performance.now() - t0);
    };
    lap(full);
    lap(half);
    const fullFps = [];
    const halfFps = [];
    for (let r = 0; r < rounds; r++) {
      if (r % 2 === 0) fullFps.push(lap(full)), halfFps.push(lap(half));
      else halfFps.push(lap(half)), fullFps.push(lap(full));
    }
    let cellSteps = 0;
    for (let i = 0; i < path.length; i++) {
      half.render(path[i], bodies[i], i * 16);
      cellSteps += half.stats.cellSteps;
    }
    window.benchLap = () => lap(half);
    const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
    return { full: median(fullFps), half: median(halfFps), frames: path.length, cellSteps: cellSteps / path.length };
  }, { rounds: ROUNDS, bodyPack: benchBodyPack() });
  // Once sized and warm, a frame must leave nothing behind: three laps in a
  // row, the heap collected around each.
  const laps = [];
  for (let lap = 0; lap < 3; lap++) {
    const before = await heap();
    await page.evaluate(() => window.benchLap());
    laps.push(((await heap()) - before) / speeds.frames);
  }
  return { ...speeds, laps };
});

console.log(`dressed arena 64 x 64 cells with a dozen bodies a frame, ${result.frames} frames per round, ${ROUNDS} rounds (median), Chromium`);
console.log(`640 x 400: ${result.half.toFixed(1)} frames/s; cell steps per frame ${result.cellSteps.toFixed(0)}`);
console.log(`heap growth per frame once sized: ${result.laps.map((n) => n.toFixed(1)).join(', ')} bytes in successive laps (goal 0)`);
console.log(`1280 x 800: ${result.full.toFixed(1)} frames/s (goal ${GOAL_FPS})`);
console.log(`ratio (1280 x 800 frames/s over ${GOAL_FPS}): ${(result.full / GOAL_FPS).toFixed(2)}`);
