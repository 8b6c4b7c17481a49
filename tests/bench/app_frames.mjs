// Benchmark, not a test: the arena's frame rate in the real app (WebKitGTK,
// driven through WebDriver on a virtual display of its own) against Chromium
// (headless, the same front end from mw-test-origin), both in the fixture
// arena of the browser arena suites, 1280 x 800, column renderer, standing
// and walking (forward and turning, so the view keeps changing).
//
//   node tests/bench/app_frames.mjs
//
// Only one side draws at a time: the other's animation frames are held (its
// loop waits in a queue), so neither takes processor time from the other.
// First each side plays alone with the automatic render scale until it has
// had time to settle, then stands and walks: goal, at least 50 frames per
// second with the automatic scale at 90% or more. Then both are set to the
// same fixed scale (100%) and measured in interleaved rounds, each round
// starting with the other side. Frame intervals are the times between frames
// the arena presented. Where the frames go at 100% is read from the kernel:
// the processor time of every thread of each side's processes (the app's with
// its X server) over its measured stretches, per presented frame and by kind
// of thread (time on the processor holds up on a loaded machine, where time
// between frames does not). Last, both pages are emptied but for one
// full-window canvas that gets a new picture at each frame with nothing
// drawn into it, in interleaved rounds: its processor per frame is what the
// engine itself costs to show a new picture, the floor under the arena's.
// The first line says what is compared, with the processor count and the
// load (printed again at the end); the goals follow, and the last line holds
// the ratios at 100% scale and the processor time per frame of both sides,
// in the arena and on the bare page.
// Goals:
// - at least 50 frames per second (median) with the automatic scale at 90%
//   or more, standing and walking;
// - the app's median frame time at most 1.2 times Chromium's, its 95th
//   percentile at most 1.5 times;
// - the app's processor time per presented frame at most 2 times Chromium's.

import { readFileSync, readdirSync } from 'node:fs';
import { availableParallelism, loadavg } from 'node:os';
import { fileURLToPath } from 'node:url';
import { startApp } from '../app/harness.mjs';
import { processTable } from '../support/processes.mjs';
import { launchBrowser, startOrigin } from '../browser/harness.mjs';
import { toTavern } from '../browser/gamePage.mjs';
import { enterArena } from '../browser/arenaPage.mjs';
import { startArenaGame } from './arenaGame.mjs';

const WIDTH = 1280;
const HEIGHT = 800;
const SETTLE_MS = Number(process.env.MW_BENCH_SETTLE_MS) || 30000;
const SEGMENT_MS = 5000;
const WARM_MS = 700;
const ROUNDS = 3;
const FPS_GOAL = 50;
const SCALE_GOAL = 0.9;
const RATIO_GOAL = 1.2;
const P95_GOAL = 1.5;
const PROCESSOR_GOAL = 2;
const opener = fileURLToPath(new URL('../browser/openByFetch.mjs', import.meta.url));

const load = () => loadavg().map((v) => v.toFixed(2)).join(' ');
console.log(`arena frame times, the app (WebKitGTK) against Chromium, 1280 x 800, column renderer; processors: ${availableParallelism()}, load ${load()}`);

// In the page: the column renderer chosen before the arena starts.
function chooseColumnRenderer() {
  localStorage.setItem('mw.render', 'cpu');
}

// In the page, once in the arena: a gate on the page's animation frames
// (held, the arena's next step waits in a queue), and the measuring loop,
// which runs on the engine's own frames and records the time between two
// frames the arena presented.
function installBench() {
  if (window.appBench) return;
  const raf = window.requestAnimationFrame.bind(window);
  const queue = [];
  const bench = {
    held: false,
    hold() {
      bench.held = true;
    },
    release() {
      bench.held = false;
      for (const callback of queue.splice(0)) raf(callback);
    },
    keys(down) {
      for (const code of ['KeyW', 'ArrowLeft']) {
        window.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup', { code, key: code, bubbles: true }));
      }
    },
    // Resolves to the intervals (ms) between presented frames over `ms`,
    // after `warm` ms; walking holds forward and turn-left meanwhile.
    measure(ms, warm, walking) {
      return new Promise((resolve) => {
        const game = window.vqGame;
        if (walking) bench.keys(true);
        const start = performance.now();
        const intervals = [];
        // Per presented frame: the drawing from its start to the picture
        // put on the canvas, the putting itself, and the page's whole step.
        const phases = { draw: [], present: [], step: [] };
        let seen = game.presented;
        let last = 0;
        const tick = (now) => {
          const presented = game.presented;
          if (presented !== seen) {
            seen = presented;
            if (now - start >= warm) {
              if (last) {
                intervals.push(now - last);
                const stats = game.render;
                phases.draw.push(stats.frameMs);
                phases.present.push(stats.presentMs);
                phases.step.push(game.frameMs);
              }
              last = now;
            }
          }
          if (now - start < warm + ms) {
            raf(tick);
            return;
          }
          if (walking) bench.keys(false);
          resolve({
            intervals, phases, scale: game.renderScale.auto, mode: game.renderScale.mode, governor: game.autoScaleState,
            buffer: game.renderBuffer, workers: game.workers, pos: game.pos,
          });
        };
        raf(tick);
      });
    },
  };
  // The page emptied but for one full-window canvas that gets a new picture
  // at each animation frame, as the arena's view does, with nothing drawn
  // into it: what the engine costs to show any page a new full-window
  // picture per frame. The arena's own steps stay held. Resolves to the
  // number of pictures put over `ms`.
  bench.bare = (ms) => new Promise((resolve) => {
    let canvas = document.querySelector('canvas.app-bench-bare');
    if (!canvas) {
      document.body.replaceChildren();
      canvas = document.createElement('canvas');
      canvas.className = 'app-bench-bare';
      canvas.width = innerWidth;
      canvas.height = innerHeight;
      canvas.style.cssText = 'position: fixed; left: 0; top: 0; width: 100vw; height: 100vh; display: block';
      document.body.append(canvas);
    }
    const g = canvas.getContext('2d');
    const image = g.createImageData(canvas.width, canvas.height);
    const pixels = new Uint32Array(image.data.buffer);
    let frames = 0;
    const start = performance.now();
    const tick = (now) => {
      frames += 1;
      // Opaque, and a colour no two frames in a row share.
      pixels.fill(0xff000000 | (((frames * 0x3b) & 0xff) << 16) | (((frames * 0x95) & 0xff) << 8) | ((frames * 0xd1) & 0xff));
      g.putImageData(image, 0, 0);
      if (now - start < ms) raf(tick);
      else resolve(frames);
    };
    raf(tick);
  });
  window.requestAnimationFrame = (callback) => {
    if (!bench.held) return raf(callback);
    queue.push(callback);
    return 0;
  };
  window.appBench = bench;
}

// The kinds of thread the processor time is told by: the first whose
// process and thread name match (the app's, then Chromium's; a Chromium
// process's main thread bears the process's name, the page's among them).
const THREAD_KINDS = [
  ['GL (llvmpipe)', /^WebKitWebProces\/llvmpipe/],
  ['strip workers', /^WebKitWebProces\/WebCore: Worker|^chromium\/DedicatedWorker/],
  ['page thread', /^WebKitWebProces\/WebKitWebProces$|^chromium\/CrRendererMain$/],
  ['JIT', /^WebKitWebProces\/JITWorker/],
  ['compositor', /^WebKitWebProces\/.*Compositor|^chromium\/(VizCompositorTh|Compositor|CrGpuMain)$/],
  ['painting', /^WebKitWebProces\/Skia|^chromium\/CompositorTileW/],
  ['web process, other', /^WebKitWebProces\//],
  ['main threads', /^chromium\/chromium$/],
  ['thread pools', /^chromium\/(ThreadPool|Thread<)/],
  ['app window', /^menhirwarden\//],
  ['X server', /^Xvfb\//],
  ['other', /./],
];

// The processes this script started whose name `match` takes, with all
// that descend from them.
function startedHere(match) {
  const table = processTable();
  const pids = [...table].filter(([, p]) => p.parent === process.pid && match(p.name)).map(([pid]) => pid);
  for (let i = 0; i < pids.length; i++) {
    for (const [pid, p] of table) if (p.parent === pids[i]) pids.push(pid);
  }
  return pids;
}

// The app's processes (those its driver started) and its X server.
const appPids = () => startedHere((name) => name !== 'node' && !name.startsWith('chrom'));
const chromiumPids = () => startedHere((name) => name.startsWith('chrom'));

// Nanoseconds on the processor so far, by process/thread name and thread id.
function processorTimes(pids) {
  const times = new Map();
  for (const pid of pids) {
    try {
      const name = readFileSync(`/proc/${pid}/comm`, 'latin1').trim();
      for (const tid of readdirSync(`/proc/${pid}/task`)) {
        const thread = readFileSync(`/proc/${pid}/task/${tid}/comm`, 'latin1').trim();
        times.set(`${name}/${thread}|${tid}`, Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'latin1').split(' ')[0]));
      }
    } catch {
      // a process or thread that ended meanwhile
    }
  }
  return times;
}

// Adds the time spent between two readings to `kinds`, by kind of thread.
function addProcessorTime(kinds, before, after) {
  for (const [key, ns] of after) {
    const name = key.slice(0, key.lastIndexOf('|'));
    const [kind] = THREAD_KINDS.find(([, pattern]) => pattern.test(name));
    kinds.set(kind, (kinds.get(kind) ?? 0) + ns - (before.get(key) ?? 0));
  }
}

// One side: `run(fn, ...args)` runs `fn` in its page and gives its value.
function side(name, run) {
  return {
    name,
    run,
    hold: () => run(() => window.appBench.hold()),
    release: () => run(() => window.appBench.release()),
    setScale: (mode) => run((m) => window.vqGame.setScale(m), mode),
    measure: (ms, walking) => run((a, b, c) => window.appBench.measure(a, b, c), ms, WARM_MS, walking),
    bare: (ms) => run((a) => window.appBench.bare(a), ms),
    state: () => run(() => ({ scale: window.vqGame.renderScale, buffer: window.vqGame.renderBuffer, workers: window.vqGame.workers, decision: window.vqGame.renderDecision?.why })),
  };
}

const wait = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

// Stops what `start` started when the steps after it fail.
async function orStop(stop, steps) {
  try {
    return await steps();
  } catch (error) {
    await stop().catch(() => {});
    throw error;
  }
}

async function appSide(game) {
  const app = await startApp({ game, env: { MW_DESKTOP_OPEN_FILE: '', MW_DESKTOP_OPEN_CMD: `${process.execPath} ${opener}` } });
  return orStop(() => app.stop(), () => playInApp(app));
}

async function playInApp(app) {
  const run = (fn, ...args) => app.run(fn, ...args);
  const click = async (css) => (await app.driver.findElement({ css })).click();
  const type = async (css, text) => (await app.driver.findElement({ css })).sendKeys(text);
  await app.driver.manage().window().setRect({ width: WIDTH, height: HEIGHT });
  // The plain sign-in as the browser suites take it (gamePage.mjs).
  await app.until('the page', () => document.readyState === 'complete');
  await app.driver.executeAsyncScript('const done = arguments[arguments.length - 1]; fetch("/__desktop/sign-in", { method: "POST" }).then((r) => done(r.ok), () => done(false));');
  await app.driver.navigate().refresh();
  await app.until('the password form', () => document.querySelector('form.login-form input[name="username"]'));
  await run(chooseColumnRenderer);
  await type('input[name="username"]', 'alice');
  await type('input[name="password"]', 'pw');
  await click('form.login-form button[type="submit"]');
  await app.until('the Sanctum', () => document.querySelector('[data-place="study"] [data-slot="2"] button.mw-card-play'));
  await click('[data-place="study"] [data-slot="2"] button.mw-card-play');
  await app.until('the tavern', () => document.querySelector('.panel.arena[data-arena="5"]'));
  await click('.panel.arena[data-arena="5"]');
  await click('button.enter-arena');
  await app.until('the arena drawn', () => window.vqGame?.presented > 0 && document.body.classList.contains('playing') && !document.querySelector('.arena-loading'));
  await run(installBench);
  const pids = appPids();
  return { ...side('app (WebKitGTK)', run), stop: () => app.stop(), processor: () => processorTimes(pids) };
}

async function chromiumSide(game) {
  const browser = await launchBrowser();
  const origin = await orStop(() => browser.close(), () => startOrigin({ MW_DESKTOP_SERVER: game.url, MW_DESKTOP_OPEN_FILE: '', MW_DESKTOP_OPEN_CMD: `${process.execPath} ${opener}` }));
  const stop = async () => {
    await browser.close();
    await origin.stop();
  };
  return orStop(stop, () => playInChromium(browser, stop, origin));
}

async function playInChromium(browser, stop, origin) {
  const context = await browser.newContext({ viewport: { width: WIDTH, height: HEIGHT } });
  const page = await context.newPage();
  await page.addInitScript(chooseColumnRenderer);
  await toTavern(page, origin.url);
  await enterArena(page);
  const run = (fn, ...args) => page.evaluate(`(${fn}).apply(null, ${JSON.stringify(args)})`);
  await run(installBench);
  const pids = chromiumPids();
  return { ...side('Chromium', run), stop, processor: () => processorTimes(pids) };
}

const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const p95 = (values) => sorted(values)[Math.min(values.length - 1, Math.ceil(0.95 * values.length) - 1)];
const ms = (v) => `${v.toFixed(1)} ms`;

function line(label, intervals, extra = '') {
  if (!intervals.length) return `${label}: no frames`;
  const m = median(intervals);
  return `${label}: median ${ms(m)} (${(1000 / m).toFixed(1)} fps), 95th percentile ${ms(p95(intervals))}, ${intervals.length} frames${extra}`;
}

// Where the frames went (medians): what is not drawing, putting or the
// page's step is the engine painting the page and waiting for its next frame.
function phaseLine(label, phases) {
  if (!phases.draw.length) return `${label}: no frames`;
  return `${label}: draw ${ms(median(phases.draw))} (putImageData ${ms(median(phases.present))}), page step ${ms(median(phases.step))}`;
}

// A side's processor time per presented frame, in milliseconds.
function processorPerFrame({ kinds, frames }) {
  return frames ? [...kinds.values()].reduce((a, b) => a + b, 0) / frames / 1e6 : NaN;
}

// A side's processor time per presented frame, the largest kinds first.
function processorLine(label, used) {
  if (!used.frames) return `${label}: no frames`;
  const parts = [...used.kinds].sort((a, b) => b[1] - a[1]).map(([kind, ns]) => `${kind} ${ms(ns / used.frames / 1e6)}`);
  return `${label}: ${ms(processorPerFrame(used))} in all over ${used.frames} frames (${parts.join(', ')})`;
}

const { game } = await startArenaGame();
const sides = [];
try {
  sides.push(await appSide(game));
  await sides[0].hold();
  sides.push(await chromiumSide(game));
  await sides[1].hold();
  const [app, chromium] = sides;
  for (const s of sides) console.log(`${s.name}: ${JSON.stringify(await s.state())}`);

  // Automatic scale: each side alone until its governor had time to settle.
  const auto = {};
  for (const s of sides) {
    await s.release();
    await wait(SETTLE_MS);
    const standing = await s.measure(SEGMENT_MS, false);
    const walking = await s.measure(SEGMENT_MS, true);
    await s.hold();
    auto[s.name] = { standing, walking };
    const tail = (r) => `, auto scale ${Math.round(r.scale * 100)}% (${r.buffer.width}x${r.buffer.height}), ${r.workers} workers`;
    console.log(line(`auto scale, ${s.name}, standing`, standing.intervals, tail(standing)));
    console.log(line(`auto scale, ${s.name}, walking`, walking.intervals, tail(walking)));
    console.log(phaseLine(`  phases, ${s.name}, standing`, standing.phases));
    console.log(phaseLine(`  phases, ${s.name}, walking`, walking.phases));
    // Where the governor stood: a ceiling, a renderer pinned (stepping down
    // proved useless), a trial under way or a settled scale held.
    console.log(`  governor, ${s.name}, after walking: ${JSON.stringify(walking.governor)}`);
  }

  // The same fixed scale, interleaved.
  for (const s of sides) await s.setScale('100');
  const fixed = new Map(sides.map((s) => [s.name, { standing: [], walking: [], phases: { draw: [], present: [], step: [] } }]));
  const processor = new Map(sides.map((s) => [s.name, { kinds: new Map(), frames: 0 }]));
  for (let round = 0; round < ROUNDS; round++) {
    const order = round % 2 === 0 ? [app, chromium] : [chromium, app];
    for (const walking of [false, true]) {
      for (const s of order) {
        const presented = () => s.run(() => window.vqGame.presented);
        const first = { times: s.processor(), frame: await presented() };
        await s.release();
        const r = await s.measure(SEGMENT_MS, walking);
        await s.hold();
        const used = processor.get(s.name);
        addProcessorTime(used.kinds, first.times, s.processor());
        used.frames += await presented() - first.frame;
        const f = fixed.get(s.name);
        f[walking ? 'walking' : 'standing'].push(...r.intervals);
        for (const [k, v] of Object.entries(r.phases)) f.phases[k].push(...v);
      }
    }
  }
  for (const s of sides) {
    const f = fixed.get(s.name);
    console.log(line(`100% scale, ${s.name}, standing`, f.standing));
    console.log(line(`100% scale, ${s.name}, walking`, f.walking));
    console.log(phaseLine(`  phases, ${s.name}`, f.phases));
    console.log(processorLine(`  processor per frame, ${s.name}`, processor.get(s.name)));
  }

  // The floor under the processor per frame: both pages emptied but for a
  // full-window canvas that gets a new picture per frame, interleaved.
  const bare = new Map(sides.map((s) => [s.name, { kinds: new Map(), frames: 0 }]));
  for (let round = 0; round < ROUNDS; round++) {
    for (const s of round % 2 === 0 ? [app, chromium] : [chromium, app]) {
      await s.bare(WARM_MS);
      const before = s.processor();
      const frames = await s.bare(SEGMENT_MS);
      const used = bare.get(s.name);
      addProcessorTime(used.kinds, before, s.processor());
      used.frames += frames;
    }
  }
  for (const s of sides) console.log(processorLine(`  processor per frame of a bare page, ${s.name}`, bare.get(s.name)));

  const a = auto[app.name];
  // Standing and walking each: pooled, a fast stand hides a slow walk.
  const postures = ['standing', 'walking'].map((posture) => ({
    posture, fps: 1000 / median(a[posture].intervals), scale: a[posture].scale,
  }));
  const met = postures.every((p) => p.fps >= FPS_GOAL && p.scale >= SCALE_GOAL);
  const held = postures.map((p) => `${p.posture} ${p.fps.toFixed(1)} fps at ${Math.round(p.scale * 100)}%`).join(', ');
  console.log(`load after: ${load()}`);
  console.log(`goal: app at least ${FPS_GOAL} fps with the auto scale at ${SCALE_GOAL * 100}% or more, standing and walking - ${met ? 'met' : 'not met'} (${held})`);
  const ratio = (kind) => median(fixed.get(app.name)[kind]) / median(fixed.get(chromium.name)[kind]);
  const all = (name) => [...fixed.get(name).standing, ...fixed.get(name).walking];
  const overall = median(all(app.name)) / median(all(chromium.name));
  const p95Ratio = p95(all(app.name)) / p95(all(chromium.name));
  const appCpu = processorPerFrame(processor.get(app.name));
  const chromiumCpu = processorPerFrame(processor.get(chromium.name));
  const cpuRatio = appCpu / chromiumCpu;
  const bareApp = processorPerFrame(bare.get(app.name));
  const bareChromium = processorPerFrame(bare.get(chromium.name));
  const verdict = (ok) => (ok ? 'met' : 'not met');
  console.log(`goal: app median frame time at most ${RATIO_GOAL}x Chromium's - ${verdict(overall <= RATIO_GOAL)}`);
  console.log(`goal: app 95th percentile at most ${P95_GOAL}x Chromium's - ${verdict(p95Ratio <= P95_GOAL)}`);
  console.log(`goal: app processor time per frame at most ${PROCESSOR_GOAL}x Chromium's - ${verdict(cpuRatio <= PROCESSOR_GOAL)}`);
  console.log(
    `ratios, app over Chromium at 100% scale (load ${load()}): median frame time ${overall.toFixed(2)} (standing ${ratio('standing').toFixed(2)}, walking ${ratio('walking').toFixed(2)}), ` +
      `95th percentile ${p95Ratio.toFixed(2)}, processor per frame ${cpuRatio.toFixed(2)} (app ${ms(appCpu)}, Chromium ${ms(chromiumCpu)}); ` +
      `a bare page's processor per frame ${(bareApp / bareChromium).toFixed(2)} (app ${ms(bareApp)}, Chromium ${ms(bareChromium)})`,
  );
} finally {
  for (const s of sides) await s.stop().catch(() => {});
  await game.stop();
}
