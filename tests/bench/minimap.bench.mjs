// Benchmark, not a test: the minimap's frame when nothing has changed (the
// scene made, its record compared, nothing drawn) against a whole drawing of
// the same scene, in one run with the two workloads interleaved. The scene
// is a busy one: team-mates, three shrines, twenty pools, orbs and five
// waystones over the test arena's plan. The 2D context paints the pixels each
// call touches, so a drawing costs what a canvas's would in proportion.
//
//   node tests/bench/minimap.bench.mjs
//
// Goal: an unchanged frame takes at most 1/20 of a whole drawing. Each
// workload counts its fastest round. The ratio comes last.

import { performance } from 'node:perf_hooks';
import { installFakeDom } from '../web/src/app/fakeDom.mjs';
import { installMemoryStorage } from '../web/src/app/memoryStorage.mjs';
import { buildArena } from '../web/engine/src/fixtures/arena.js';
import { Minimap } from '../../web/src/app/arena/minimap/minimap.js';

const ROUNDS = 15;
const FRAMES = 400;
const GOAL = 20;

installFakeDom({ width: 1280, height: 800 });
installMemoryStorage();
// A 2D context that paints as a canvas does, at the cost of the pixels it
// touches: rectangles, copied images and the bounding boxes of filled or
// stroked paths are written into the canvas's pixels. Transforms scale and
// move what is drawn as the page's would.
function paintingContext(canvas) {
  let pixels = new Uint32Array(0);
  let m = [1, 0, 0, 1, 0, 0];
  const stack = [];
  let path = [];
  let colour = 0xff000000;
  const pt = (x, y) => [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
  const area = (x0, y0, x1, y1) => {
    const w = canvas.width;
    const h = canvas.height;
    if (pixels.length !== w * h) pixels = new Uint32Array(w * h);
    const l = Math.max(0, Math.floor(Math.min(x0, x1)));
    const r = Math.min(w, Math.ceil(Math.max(x0, x1)));
    const t = Math.max(0, Math.floor(Math.min(y0, y1)));
    const b = Math.min(h, Math.ceil(Math.max(y0, y1)));
    colour = (colour * 16807 + 1) >>> 0;
    for (let y = t; y < b; y++) pixels.fill(colour, y * w + l, y * w + r);
  };
  const rect = (x, y, w, h) => {
    const a = pt(x, y);
    const b = pt(x + w, y + h);
    area(a[0], a[1], b[0], b[1]);
  };
  const boxOfPath = () => {
    if (!path.length) return;
    const xs = path.map((p) => p[0]);
    const ys = path.map((p) => p[1]);
    area(Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys));
  };
  const ctx = {
    canvas,
    fillStyle: '#000', strokeStyle: '#000', lineWidth: 1, globalAlpha: 1, font: '', textAlign: 'start', textBaseline: 'alphabetic',
    imageSmoothingEnabled: true,
    setTransform(a, b, c, d, e, f) { m = [a, b, c, d, e, f]; },
    translate(x, y) { m = [m[0], m[1], m[2], m[3], m[4] + m[0] * x + m[2] * y, m[5] + m[1] * x + m[3] * y]; },
    scale(x, y) { m = [m[0] * x, m[1] * x, m[2] * y, m[3] * y, m[4], m[5]]; },
    rotate(a) {
      const c = Math.cos(a);
      const s = Math.sin(a);
      m = [m[0] * c + m[2] * s, m[1] * c + m[3] * s, m[2] * c - m[0] * s, m[3] * c - m[1] * s, m[4], m[5]];
    },
    save() { stack.push(m); },
    restore() { m = stack.pop() ?? m; },
    clearRect: rect,
    fillRect: rect,
    strokeRect: rect,
    drawImage(image, x, y, w = image.width, h = image.height) { rect(x, y, w, h); },
    beginPath() { path = []; },
    moveTo(x, y) { path.push(pt(x, y)); },
    lineTo(x, y) { path.push(pt(x, y)); },
    closePath() {},
    arc(x, y, r) { path.push(pt(x - r, y - r), pt(x + r, y + r)); },
    fill: boxOfPath,
    stroke: boxOfPath,
    fillText(text, x, y) { rect(x, y - 8, String(text).length * 5, 8); },
    createImageData(w, h) { return { width: w, height: h, data: new Uint8ClampedArray(w * h * 4) }; },
    putImageData(image, x, y) { rect(x, y, image.width, image.height); },
  };
  return ctx;
}

const make = document.createElement.bind(document);
document.createElement = (tag) => {
  const el = make(tag);
  if (tag === 'canvas') {
    const ctx = paintingContext(el);
    el.getContext = () => ctx;
  }
  return el;
};

const grid = buildArena().grid;
const state = {
  myId: 1, team: 1, me: { x: 400, y: 300, yaw: 0.3, dead: false },
  players: Array.from({ length: 24 }, (_, i) => ({ id: i + 2, team: (i % 3) + 1, placed: true, dead: i % 5 === 0, x: 64 * (i % 10) + 40, y: 64 * (i % 8) + 40 })),
  shrines: [1, 2, 3].map((id) => ({ id, team: id, bias: 50, power: 5 })),
  pools: Array.from({ length: 20 }, (_, id) => ({ id, team: id % 4, bias: 40 })),
  shrineCells: new Map([1, 2, 3].map((id) => [id, [{ x: id, y: 2 }, { x: id + 1, y: 2 }]])),
  poolCells: new Map(Array.from({ length: 20 }, (_, id) => [id, [[id % 10, 5], [id % 10, 6]]])),
  // Records of one shape each, as the game client keeps them.
  orbs: [
    { team: 1, state: 0, carrier: 0, x: 0, y: 0, z: 0, returnS: 0, captures: 0 },
    { team: 2, state: 2, carrier: 0, x: 300, y: 200, z: 0, returnS: 9, captures: 0 },
    { team: 3, state: 1, carrier: 3, x: 0, y: 0, z: 0, returnS: 0, captures: 1 },
  ],
  stones: Array.from({ length: 5 }, (_, i) => ({ id: `s${i}`, name: `Stone ${i}`, x: 100 * i, y: 200, radius: 192, owner: i % 4, capturer: 0, meter: 40, state: 0 })),
  blink: true,
};

const map = new Minimap({ state: () => state, touch: () => false, toast: () => {}, grid, gridId: 7 });
document.body.append(map.root);
map.place(0);
map.frame(0);

let t = 1000;
const unchanged = {
  name: 'Minimap.frame, nothing changed',
  times: [],
  run() {
    for (let i = 0; i < FRAMES; i++) map.frame((t += 16));
  },
};
const whole = {
  name: 'Minimap.frame, a whole drawing',
  times: [],
  run() {
    for (let i = 0; i < FRAMES; i++) {
      state.me = { ...state.me, x: state.me.x === 400 ? 460 : 400 };
      map.frame((t += 16));
    }
  },
};

const workloads = [unchanged, whole];
for (let i = 0; i < 5; i++) for (const w of workloads) w.run();
for (let r = 0; r < ROUNDS; r++) {
  for (let k = 0; k < workloads.length; k++) {
    const w = workloads[(r + k) % workloads.length];
    const t0 = performance.now();
    w.run();
    w.times.push(performance.now() - t0);
  }
}
const best = (w) => Math.min(...w.times) / FRAMES;
for (const w of workloads) console.log(`${w.name}: ${(best(w) * 1000).toFixed(2)} µs a frame`);
console.log(`draws ${map.drawStats.draws}, arrows ${map.drawStats.arrows}, frames ${map.drawStats.frames}`);
const ratio = best(whole) / best(unchanged);
console.log(`whole / unchanged: ${ratio.toFixed(1)} (goal at least ${GOAL}); speed over the goal: ${(ratio / GOAL).toFixed(2)}`);
