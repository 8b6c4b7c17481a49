// Benchmark, not a test: the GPU view against the column renderer alone, in
// Chromium, in the same page, at 1280 x 800, over the column-renderer
// benchmark's 64 x 64 arena and camera path. A GPU frame is `render` plus a
// one-pixel readPixels, which waits for the drawing to finish. Rounds
// alternate between the two; the Enhanced preset is measured as well.
//
//   node tests/bench/glRenderer.bench.mjs
//
// Goals, as ratios in one run: the GPU view's frames per second under the
// Classic preset at least those of the column renderer (1.0x), WebGL2 being
// in software here; and the Enhanced preset with its post-effect chain
// (FXAA, bloom, soft particles) at most 1.5x Classic's frame time. The first
// ratio is printed last.

import { inBenchPage } from './benchPage.mjs';

const GOAL = 1;
const POST_GOAL = 1.5;
const ROUNDS = 3;

const result = await inBenchPage((page) => page.evaluate(async (rounds) => {
  const { fovForAspect } = await import('/__repo/web/engine/src/render/column/columnRenderer.js');
  const { GlRenderer } = await import('/__repo/web/engine/src/render/gl/glRenderer.js');
  const { columnView } = await import('/__repo/tests/web/engine/src/fixtures/pageViews.js');
  const { benchCameraPath, benchRenderArena } = await import('/__repo/tests/web/engine/src/fixtures/benchArena.js');
  const world = await benchRenderArena();
  const path = benchCameraPath(world.grid);
  const size = { width: 1280, height: 800 };
  const fov = fovForAspect(size.width, size.height);
  const cpu = columnView(world, document.createElement('canvas'), size, fov);
  const canvas = document.createElement('canvas');
  document.body.appendChild(canvas);
  const gpu = new GlRenderer(canvas, { force: true });
  gpu.bufferSize = size;
  gpu.fov = fov;
  gpu.setWorld(world.grid, world.textures);
  gpu.setDoors(world.doors);
  gpu.setLighting(world.lighting);
  gpu.setTranslucency(world.translucency);
  gpu.sky = world.sky;
  const gl = canvas.getContext('webgl2');
  const pixel = new Uint8Array(4);
  const { GRAPHICS_PRESETS } = await import('/__repo/web/engine/src/render/graphicsPresets.js');
  const classic = GRAPHICS_PRESETS.classic;
  const enhanced = GRAPHICS_PRESETS.enhanced;
  // The server's default post-effect settings.
  gpu.post = { on: true, aa: 'fxaa', bloom: 0.9, soft: 24 };
  const cpuLap = () => {
    const t0 = performance.now();
    for (let i = 0; i < path.length; i++) cpu.render(path[i], [], i * 16);
    return (path.length * 1000) / (performance.now() - t0);
  };
  const gpuLap = (preset) => {
    gpu.graphics = preset;
    const t0 = performance.now();
    for (let i = 0; i < path.length; i++) {
      gpu.render(path[i], [], i * 16);
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    }
    return (path.length * 1000) / (performance.now() - t0);
  };
  cpuLap();
  gpuLap(classic);
  gpuLap(enhanced);
  const laps = { cpu: [], classic: [], enhanced: [] };
  for (let r = 0; r < rounds; r++) {
    const order = [['cpu', cpuLap], ['classic', () => gpuLap(classic)], ['enhanced', () => gpuLap(enhanced)]];
    for (let k = 0; k < order.length; k++) {
      const [name, lap] = order[(r + k) % order.length];
      laps[name].push(lap());
    }
  }
  const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
  return { cpu: median(laps.cpu), classic: median(laps.classic), enhanced: median(laps.enhanced), info: gpu.info() };
}, ROUNDS));
const ratio = result.classic / result.cpu;
console.log(`1280 x 800, ${ROUNDS} rounds (median), GPU view: ${result.info.chunks} chunks, ${result.info.layers} layers of ${result.info.layerSize}`);
console.log(`column renderer, one thread: ${result.cpu.toFixed(1)} frames/s`);
console.log(`GPU view, Classic: ${result.classic.toFixed(1)} frames/s`);
console.log(`GPU view, Enhanced: ${result.enhanced.toFixed(1)} frames/s (${(result.enhanced / result.cpu).toFixed(2)}x)`);
const postRatio = result.classic / result.enhanced;
console.log(`Enhanced with the post chain over Classic, frame time: ${postRatio.toFixed(2)}x (goal at most ${POST_GOAL}x - ${postRatio <= POST_GOAL ? 'met' : 'not met'})`);
console.log(`goal: ${GOAL}x - ${ratio >= GOAL ? 'met' : 'not met'}`);
console.log(`ratio (GPU view, Classic, over the column renderer): ${ratio.toFixed(2)}`);
