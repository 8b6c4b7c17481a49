// Benchmark, not a test: the software view split over strip workers against
// the column renderer alone, in Chromium, in the same page, at 1280 x 800,
// over the column-renderer benchmark's dressed 64 x 64 arena (doors, glass,
// thin walls, lanterns) with a dozen bodies along its camera path, with as
// many workers as the app would choose on this machine, fed as the app feeds
// it (a frame starts whenever the pool takes one, so two are in flight).
// Rounds alternate between the sides.
//
//   node tests/bench/stripWorkers.bench.mjs
//
// The first line says what is compared, with the processor count and the
// load. Goals, as ratios in one run: the pool's frames per second at least
// 5 times the single thread's (not judged below four processors; read it at
// the median of five runs); and the
// steep view, the same path looking 60° up or down, costing at most 1.3
// times the flat view's frame time on the single thread. Also printed: how
// long a pooled frame takes from its start to the canvas. The ratios are
// printed last.

import { availableParallelism, loadavg } from 'node:os';
import { inBenchPage } from './benchPage.mjs';
import { benchBodyPack } from './sceneBodies.mjs';

const processors = availableParallelism();
const load = () => loadavg().map((v) => v.toFixed(2)).join(' ');
console.log(`strip workers against one thread, dressed scene at 1280 x 800, in Chromium; processors: ${processors}, load ${load()}`);

const GOAL = 5;
const STEEP_GOAL = 1.3;
const STEEP_PITCH = (60 * Math.PI) / 180;
const ROUNDS = 5;

const result = await inBenchPage((page) => page.evaluate(async ({ rounds, steepPitch, bodyPack }) => {
  const { fovForAspect } = await import('/__repo/web/engine/src/render/column/columnRenderer.js');
  const { StripWorkerPool, browserWorkerCount } = await import('/__repo/web/engine/src/render/stripPool.js');
  const { poolReady } = await import('/__repo/tests/web/engine/src/fixtures/pageViews.js');
  const { benchScene } = await import('/__repo/tests/web/engine/src/fixtures/benchScene.js');
  const { world, path, bodies, view } = await benchScene(bodyPack);
  const make = () => view(document.createElement('canvas'), { width: 1280, height: 800 }, fovForAspect(1280, 800));
  const single = make();
  const pooled = make();
  const steep = make();
  // The same walk looking 60° up where it looks up, down where it looks down.
  const steepPath = path.map((cam) => ({ ...cam, pitch: cam.pitch < 0 ? -steepPitch : steepPitch }));
  const count = browserWorkerCount();
  const pool = new StripWorkerPool(pooled, world, 7, count, {
    createWorker: (name) => {
      const w = new Worker('/__repo/tests/web/engine/src/fixtures/renderArenaWorker.js', { type: 'module', name });
      w.postMessage({ type: 'fixture', arena: 'scene' });
      return w;
    },
  });
  await poolReady(pool);
  // What the scene puts on screen, on one lap: bodies drawn per frame.
  let drawnBodies = 0;
  for (let i = 0; i < path.length; i++) {
    single.render(path[i], bodies[i], i * 16);
    drawnBodies += single.stats.sprites;
  }
  const lap = (r, cams) => {
    const t0 = performance.now();
    for (let i = 0; i < cams.length; i++) r.render(cams[i], bodies[i], i * 16);
    return (cams.length * 1000) / (performance.now() - t0);
  };
  const singleLap = () => lap(single, path);
  const steepLap = () => lap(steep, steepPath);
  // Each pooled frame's time from its start to its end on the canvas.
  const latencies = [];
  // As the app feeds the pool: a frame starts whenever the pool takes one,
  // so the next is drawn while the page puts the last one together.
  const pooledLap = async () => {
    const t0 = performance.now();
    await new Promise((resolve, reject) => {
      let next = 0;
      let ended = 0;
      const starts = [];
      const feed = () => {
        while (next < path.length) {
          starts[next] = performance.now();
          if (!pool.draw(path[next], bodies[next], next * 16, landed)) break;
          next++;
        }
        if (next < path.length && !pool.busy) reject(new Error('refused'));
      };
      const landed = () => {
        latencies.push(performance.now() - starts[ended]);
        if (++ended === path.length) resolve();
        else feed();
      };
      feed();
    });
    return (path.length * 1000) / (performance.now() - t0);
  };
  await pooledLap();
  latencies.length = 0;
  singleLap();
  steepLap();
  const singleFps = [];
  const pooledFps = [];
  const steepFps = [];
  // Each round starts one further along, so no side always follows the same one.
  const sides = [async () => singleFps.push(singleLap()), async () => pooledFps.push(await pooledLap()), async () => steepFps.push(steepLap())];
  for (let r = 0; r < rounds; r++) {
    for (let k = 0; k < sides.length; k++) await sides[(r + k) % sides.length]();
  }
  pool.dispose();
  const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
  return {
    count, bodiesPerFrame: drawnBodies / path.length, single: median(singleFps), pooled: median(pooledFps), steep: median(steepFps), panorama: steep.size,
    latency: median(latencies),
  };
}, { rounds: ROUNDS, steepPitch: STEEP_PITCH, bodyPack: benchBodyPack() }));
const ratio = result.pooled / result.single;
const steepCost = result.single / result.steep;
console.log(`load after: ${load()}`);
console.log(`workers: ${result.count} (as the app chooses); bodies drawn per frame: ${result.bodiesPerFrame.toFixed(1)}`);
console.log(`1280 x 800, ${ROUNDS} rounds (median): single thread ${result.single.toFixed(1)} frames/s, strip workers ${result.pooled.toFixed(1)} frames/s`);
console.log(`strip workers, two frames in flight: ${result.latency.toFixed(1)} ms from a frame's start to the canvas (median), against ${(1000 / result.single).toFixed(1)} ms per frame on the single thread`);
console.log(`steep view at 60° (panorama ${result.panorama.width} x ${result.panorama.height}): ${result.steep.toFixed(1)} frames/s on the single thread`);
if (processors >= 4) console.log(`goal: ${GOAL}x - ${ratio >= GOAL ? 'met' : 'not met'}`);
else console.log(`below four processors: the ${GOAL}x goal is not judged`);
console.log(`goal: steep view at most ${STEEP_GOAL}x the flat frame time - ${steepCost <= STEEP_GOAL ? 'met' : 'not met'}`);
console.log(`ratios: strip workers over single thread ${ratio.toFixed(2)}; steep frame time over flat ${steepCost.toFixed(2)}`);
