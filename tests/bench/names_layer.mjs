// Benchmark, not a test: what a window-sized names canvas whose plates move
// every frame costs the real app (WebKitGTK on a virtual display of its own),
// held in memory (as the arena's names canvas is made) against GPU-backed (a
// canvas's default), in the fixture arena of the browser arena suites at
// 1280 x 800, column renderer, 100% scale.
//
//   node tests/bench/names_layer.mjs
//
// The fixture arena shows no plate, so each side lays a canvas of its own
// over the arena's names canvas and draws four moving plates on it every
// frame, clearing last frame's boxes as the arena does. The sides take turns
// in interleaved rounds, each round starting with the other, standing and
// walking; per presented frame, the processor time of every thread of the
// app's processes and its X server, by kind of thread (the engine's
// compositing runs in llvmpipe's threads). The ratio is printed last.

import { availableParallelism } from 'node:os';
import { addProcessorTime, appSide, load, processorLine, startGame } from './app_frames.mjs';

const ROUNDS = 3;
const SEGMENT_MS = 4000;
const SIDES = { 'held in memory': { willReadFrequently: true }, 'GPU-backed': {} };

console.log(`processor per frame in the app (WebKitGTK) with moving plates on a window-sized canvas, held in memory against GPU-backed, 1280 x 800; processors: ${availableParallelism()}, load ${load()}`);

// In the page: the plates canvas of one side (none: plates stop), drawn
// every frame of the engine.
function platesCanvas(options) {
  window.benchPlates?.remove();
  window.benchPlates = undefined;
  if (!options) return;
  const canvas = document.createElement('canvas');
  canvas.className = 'view-names';
  canvas.width = innerWidth;
  canvas.height = innerHeight;
  document.querySelector('.arena-root canvas.view-names').after(canvas);
  const ctx = canvas.getContext('2d', options);
  let boxes = [];
  const step = (t) => {
    if (window.benchPlates !== canvas) return;
    for (const b of boxes) ctx.clearRect(...b);
    boxes = [];
    ctx.font = '600 14px system-ui, sans-serif';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'bottom';
    for (let i = 0; i < 4; i++) {
      const x = 300 + i * 200 + 40 * Math.sin(t / 300 + i);
      const y = 350 + 20 * Math.cos(t / 400 + i);
      ctx.fillStyle = '#000';
      ctx.fillText(`Player ${i}`, x + 1, y + 1);
      ctx.fillStyle = '#ffd';
      ctx.fillText(`Player ${i}`, x, y);
      boxes.push([x - 60, y - 20, 120, 26]);
    }
    requestAnimationFrame(step);
  };
  window.benchPlates = canvas;
  requestAnimationFrame(step);
}

const game = await startGame();
let app;
try {
  app = await appSide(game);
  await app.setScale('100');
  const used = new Map(Object.keys(SIDES).map((name) => [name, { kinds: new Map(), frames: 0 }]));
  for (let round = 0; round < ROUNDS; round++) {
    const names = Object.keys(SIDES);
    if (round % 2) names.reverse();
    for (const name of names) {
      await app.run(platesCanvas, SIDES[name]);
      for (const walking of [false, true]) {
        const presented = () => app.run(() => window.vqGame.presented);
        const first = { times: app.processor(), frame: await presented() };
        await app.measure(SEGMENT_MS, walking);
        const u = used.get(name);
        addProcessorTime(u.kinds, first.times, app.processor());
        u.frames += await presented() - first.frame;
      }
    }
  }
  await app.run(platesCanvas, null);
  for (const [name, u] of used) console.log(processorLine(`  processor per frame, ${name}`, u));
  const perFrame = (u) => [...u.kinds.values()].reduce((a, b) => a + b, 0) / u.frames;
  const llvmpipe = (u) => (u.kinds.get('GL (llvmpipe)') ?? 0) / u.frames;
  const [held, gpu] = [...used.values()];
  console.log(`load after: ${load()}`);
  console.log(`ratios, held in memory over GPU-backed: processor per frame ${(perFrame(held) / perFrame(gpu)).toFixed(2)}, llvmpipe (compositing) ${(llvmpipe(held) / llvmpipe(gpu)).toFixed(2)}`);
} finally {
  await app?.stop().catch(() => {});
  await game.stop();
}
