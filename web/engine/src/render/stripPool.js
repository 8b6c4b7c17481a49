// The strip workers: each frame of the software view is cut into vertical
// strips of columns drawn in parallel by module workers, each holding its own
// copy of the arena. The page thread stays the only writer of the world, so
// every frame carries what changed since the last one (cell heights, moving
// thin walls and doors, light, mood, texture animations) ahead of the strip
// it affects; ordering within a worker is message order.
//
// Buffers travel by transfer, never shared (the page is not cross-origin
// isolated): between "frame" and "strip" a lane's buffer belongs to its
// worker, then to the pool until the page has taken the strip, after which
// the lane reuses it while it is big enough. A strip is one buffer
// (stripLayout.js).

import { FIELDS } from "../world/gridMap.js";
import { stripBytes, stripViews } from "./stripLayout.js";

const MAX_FORCED = 16;
const MIN_AUTO = 2;
const MAX_AUTO = 8;
const COARSE_MAX = 3;
const SMALL_MEMORY_MAX = 2;
const SMALL_MEMORY_GB = 3;
const THREADS_KEY = "vq.view.threads";
const THIN_RECORD = 9;
const BASE_SHARE = 0.25;
const MIN_STRIP_MS = 0.5;
const LEARN = 0.5;
// Frames in flight at once: the next starts while the page puts the last
// one together.
const IN_FLIGHT = 2;
// A frame still in flight after this many of the page's animation frames
// and this long by their clock has a worker that stopped answering. Both
// must pass: a page that was asleep has had no frames meanwhile.
const STALL_FRAMES = 120;
const STALL_MS = 2000;

function clock() {
  return globalThis.performance?.now() ?? Date.now();
}

// How many strip workers to run: 0 means the column renderer draws alone.
// `forced` is the stored `vq.view.threads` text (or nothing), `cores` the
// logical processors, `coarse` a touch-first device, `memoryGb` the device
// memory when known.
export function workerCount({ forced, cores, coarse = false, memoryGb } = {}) {
  const n = forced === undefined || forced === null || forced === "" ? NaN : Number(forced);
  if (Number.isFinite(n) && n > 0) return n === 1 ? 0 : Math.min(MAX_FORCED, Math.round(n));
  const c = Number(cores) > 0 ? Number(cores) : 1;
  if (c <= 2) return 0;
  let count = Math.min(MAX_AUTO, Math.max(MIN_AUTO, c - 1));
  if (coarse) {
    const small = Number(memoryGb) > 0 && Number(memoryGb) <= SMALL_MEMORY_GB;
    count = Math.min(count, small ? SMALL_MEMORY_MAX : COARSE_MAX);
  }
  return count;
}

// The same from the browser: local storage, the processor count, the pointer
// and the device memory.
export function browserWorkerCount(g = globalThis) {
  let forced;
  try {
    forced = g.localStorage?.getItem(THREADS_KEY) ?? undefined;
  } catch {
    forced = undefined;
  }
  const nav = g.navigator ?? {};
  let coarse = (Number(nav.maxTouchPoints) || 0) > 0;
  try {
    coarse = coarse || Boolean(g.matchMedia?.("(pointer: coarse)")?.matches);
  } catch {
    // no media queries: the touch points decide
  }
  return workerCount({ forced, cores: nav.hardwareConcurrency, coarse, memoryGb: nav.deviceMemory });
}

// Merges dirty light rectangles (flat x0, y0, x1, y1, inclusive): two merge
// when their bounding rectangle covers no sample that neither covers, that is
// when its area is at most the sum of theirs minus their overlap. Repeats
// until no pair merges. Gives a list of [x0, y0, x1, y1].
export function mergeLightRects(flat) {
  const rects = [];
  for (let i = 0; i + 3 < flat.length; i += 4) rects.push([flat[i], flat[i + 1], flat[i + 2], flat[i + 3]]);
  const area = (r) => (r[2] - r[0] + 1) * (r[3] - r[1] + 1);
  let merged = true;
  while (merged) {
    merged = false;
    for (let i = 0; i < rects.length && !merged; i++) {
      for (let j = i + 1; j < rects.length; j++) {
        const a = rects[i];
        const b = rects[j];
        const box = [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])];
        const ox = Math.min(a[2], b[2]) - Math.max(a[0], b[0]) + 1;
        const oy = Math.min(a[3], b[3]) - Math.max(a[1], b[1]) + 1;
        const overlap = ox > 0 && oy > 0 ? ox * oy : 0;
        if (area(box) <= area(a) + area(b) - overlap) {
          rects[i] = box;
          rects.splice(j, 1);
          merged = true;
          break;
        }
      }
    }
  }
  return rects;
}

// Each rectangle followed by its levels, row by row.
function packLight(rects, table) {
  let size = 0;
  for (const r of rects) size += 4 + (r[2] - r[0] + 1) * (r[3] - r[1] + 1);
  const out = new Int32Array(size);
  let at = 0;
  for (const [x0, y0, x1, y1] of rects) {
    out[at++] = x0;
    out[at++] = y0;
    out[at++] = x1;
    out[at++] = y1;
    for (let y = y0; y <= y1; y++) {
      const row = y * table.width;
      out.set(table.levels.subarray(row + x0, row + x1 + 1), at);
      at += x1 - x0 + 1;
    }
  }
  return out;
}

// Strip bounds for `lanes` over the columns of `density` (the expected cost
// of each column): each lane gets an equal share of the total, every lane at
// least one column. Gives [x0, x1] per lane.
export function stripBounds(density, lanes) {
  const W = density.length;
  let total = 0;
  for (let x = 0; x < W; x++) total += density[x];
  const out = [];
  let x0 = 0;
  let x = 0;
  let sum = 0;
  for (let i = 0; i < lanes; i++) {
    const after = lanes - 1 - i;
    let x1;
    if (after === 0) {
      x1 = W;
    } else {
      const target = (total * (i + 1)) / lanes;
      while (x < W && sum + density[x] / 2 < target) sum += density[x++];
      x1 = Math.min(W - after, Math.max(x0 + 1, x));
      while (x < x1) sum += density[x++];
      while (x > x1) sum -= density[--x];
    }
    out.push([x0, x1]);
    x0 = x1;
  }
  return out;
}

// The expected cost of each column of the working image, learnt from the
// strips' own timings: what a strip took is spread evenly over its columns
// and blended into what the columns cost before. Lanes are alike, so the
// cost belongs to the part of the picture, not to the lane: a lane that drew
// the sky and a lane that drew a street of walls differ by what they drew.
// The workers' clocks may be as coarse as a millisecond, so a strip timed at
// nothing still costs a floor, and every column keeps a base share of the
// mean: strips never collapse onto one lane on a clock's rounding.
export class ColumnCosts {
  #cost = new Float64Array(0);

  // The density for W columns; columns never timed cost the mean of the
  // others (all alike when nothing is known yet).
  density(W) {
    if (this.#cost.length !== W) this.#cost = new Float64Array(W).fill(NaN);
    const cost = this.#cost;
    let sum = 0;
    let known = 0;
    for (let x = 0; x < W; x++) {
      if (cost[x] >= 0) {
        sum += cost[x];
        known++;
      }
    }
    const mean = known ? sum / known : 1;
    const base = BASE_SHARE * mean;
    const out = new Float64Array(W);
    for (let x = 0; x < W; x++) out[x] = (cost[x] >= 0 ? cost[x] : mean) + base;
    return out;
  }

  // A strip of columns x0..x1 of a W-column image took `ms`.
  learn(x0, x1, ms, W) {
    if (this.#cost.length !== W || !(x1 > x0)) return;
    const perColumn = Math.max(MIN_STRIP_MS, Number(ms) || 0) / (x1 - x0);
    const cost = this.#cost;
    for (let x = Math.max(0, x0); x < Math.min(W, x1); x++) {
      cost[x] = cost[x] >= 0 ? (1 - LEARN) * cost[x] + LEARN * perColumn : perColumn;
    }
  }
}

function defaultWorker(name) {
  return new Worker(new URL("./strip.worker.js", import.meta.url), { type: "module", name });
}

export class StripWorkerPool {
  lanes = [];
  frameId = 0;
  failed = false;
  lastMs = 0;
  // Of the last frame: the page's work on it once handed over (the strips
  // taken in, the frame finished), and its slowest lane.
  landMs = 0;
  slowestMs = 0;
  sent = null;
  moving = [];
  costs = new ColumnCosts();

  #renderer;
  #arena;
  #lighting;
  // The frames in flight, oldest first. Only the oldest is being put
  // together by the page; the strips of the next wait in their buffers
  // until it is done.
  #frames = [];

  // `renderer` the page's column renderer, `arena` the page's arena,
  // `gridId`, `count` workers; `options.createWorker` (name) → a Worker,
  // `options.natives` whether the workers load native art.
  constructor(renderer, arena, gridId, count, { createWorker = defaultWorker, natives = true } = {}) {
    this.#renderer = renderer;
    this.#arena = arena;
    this.#lighting = arena.lighting ?? null;
    const thins = arena.doors?.allThins?.() ?? [];
    for (let i = 0; i < thins.length; i++) {
      const t = thins[i];
      if (t && (arena.doors.door(i) || t.effectiveTrigger?.() > 0)) this.moving.push(i);
    }
    if (this.#lighting) {
      this.#lighting.trackDirty = true;
      this.#lighting.takeDirty();
    }
    for (let i = 0; i < count; i++) {
      let worker;
      try {
        worker = createWorker(`render-${i}`);
      } catch (error) {
        this.#fail(error?.message ?? String(error));
        break;
      }
      const lane = { index: i, worker, ready: false, primed: false, spare: [] };
      worker.onmessage = (event) => this.#message(lane, event.data);
      worker.onerror = (event) => {
        event?.preventDefault?.();
        this.#fail(event?.message ?? "worker error");
      };
      this.lanes.push(lane);
      worker.postMessage({ type: "init", gridId, natives });
    }
  }

  get ready() {
    return !this.failed && this.lanes.length > 0 && this.lanes.every((l) => l.ready);
  }

  // No further frame can start until the oldest in flight is done.
  get busy() {
    return this.#frames.length >= IN_FLIGHT;
  }

  // The oldest frame in flight, or null.
  get inFlight() {
    return this.#frames[0] ?? null;
  }

  get workers() {
    return this.lanes.length;
  }

  setHdTextures(pack) {
    this.#broadcast("hdtex", pack ? { index: pack.index, data: pack.data } : {});
  }

  // The HD sky as the page drew it (already matched to the arena's native
  // sky), or nothing for the native sky.
  setHdSky(sky) {
    this.#broadcast("hdsky", sky ? { sky } : {});
  }

  #broadcast(type, fields) {
    for (const lane of this.lanes) {
      try {
        lane.worker.postMessage({ type, ...fields });
      } catch (error) {
        this.#fail(error?.message ?? String(error));
      }
    }
  }

  #fail(message) {
    if (!this.failed) console.warn(`render worker: ${message}`);
    this.failed = true;
  }

  // Starts a frame; false when not ready, busy or the renderer refuses.
  // A frame may start while the one before it is still drawn: each worker
  // takes it up as soon as its strip of the other is sent, so that no lane
  // idles while the slowest finishes or while the page finishes the frame.
  // `done` is called when the frame is on the canvas; frames end in the
  // order they started.
  draw(cam, billboards, now, done) {
    if (!this.ready || this.busy) return false;
    const r = this.#renderer;
    const started = clock();
    const first = this.#frames.length === 0;
    // Strips are columns of the working image: the output, or in the steep
    // view the panorama, which each worker lays out alike from the output
    // size and the projection settings.
    let size;
    if (first) {
      if (!r.prepare(cam, now, false)) return false;
      size = r.size;
    } else {
      size = r.workingSize(cam);
      if (!size) return false;
    }
    const { width: W, height: H } = size;
    const out = r.outSize;
    const changes = this.#changes(now);
    const strips = stripBounds(this.costs.density(W), this.lanes.length);
    const id = ++this.frameId;
    const frame = {
      id, W, H, cam: { ...cam }, billboards, started, at: now, waits: 0, awaited: this.lanes.length, landed: 0, slowest: 0,
      begun: first, dropped: false, parked: [], done,
    };
    this.#frames.push(frame);
    const base = {
      type: "frame", id, cam: { x: cam.x, y: cam.y, z: cam.z, yaw: cam.yaw, pitch: cam.pitch ?? 0 }, now, W: out.width, H: out.height,
      fov: r.fov, perspective: r.perspective, steepView: r.steepView, steepBudget: r.steepBudget, torch: r.torch,
      thins: changes.thins, mood: r.mood, anim: changes.anim,
    };
    this.lanes.forEach((lane, i) => {
      const [x0, x1] = strips[i];
      const n = x1 - x0;
      const bytes = stripBytes(n, H);
      const at = lane.spare.findIndex((b) => b.byteLength >= bytes);
      const strip = at >= 0 ? lane.spare.splice(at, 1)[0] : new ArrayBuffer(bytes);
      const message = { ...base, x0, x1, strip };
      if (lane.primed) {
        if (changes.cells) message.cells = changes.cells;
        if (changes.light) message.light = changes.light;
      } else {
        message.heights = this.sent.slice();
        if (changes.levels) message.levels = changes.levels.slice();
      }
      lane.primed = true;
      try {
        lane.worker.postMessage(message, [strip]);
      } catch (error) {
        this.#fail(error?.message ?? String(error));
      }
    });
    frame.handOffMs = clock() - started;
    return true;
  }

  // Called at each of the page's animation frames (`now` on the clock of the
  // frames' times) while a frame may be in flight: a frame that never lands
  // fails the pool, so that the page draws alone instead of waiting for good.
  watch(now) {
    const frame = this.#frames[0];
    if (!frame) return;
    frame.waits += 1;
    if (frame.waits < STALL_FRAMES || now - frame.at < STALL_MS) return;
    this.#frames = [];
    this.#fail(`frame ${frame.id} was not drawn in ${Math.round(now - frame.at)} ms: a worker stopped answering`);
  }

  // Hands the billboards to the latest frame when it started without them.
  sprites(billboards) {
    const frame = this.#frames.at(-1);
    if (frame && frame.billboards === undefined) frame.billboards = billboards;
  }

  // What changed in the world since the previous frame.
  #changes(now) {
    const arena = this.#arena;
    const cells = arena.grid.cells;
    const count = arena.grid.width * arena.grid.height;
    let changed;
    if (!this.sent) {
      this.sent = new Int16Array(3 * count);
      for (let k = 0; k < count; k++) {
        this.sent[3 * k] = cells[k * FIELDS + 3];
        this.sent[3 * k + 1] = cells[k * FIELDS + 4];
        this.sent[3 * k + 2] = cells[k * FIELDS + 5];
      }
    } else {
      const list = [];
      for (let k = 0; k < count; k++) {
        const f = k * FIELDS;
        const s = 3 * k;
        if (this.sent[s] !== cells[f + 3] || this.sent[s + 1] !== cells[f + 4] || this.sent[s + 2] !== cells[f + 5]) {
          this.sent[s] = cells[f + 3];
          this.sent[s + 1] = cells[f + 4];
          this.sent[s + 2] = cells[f + 5];
          list.push(k, cells[f + 3], cells[f + 4], cells[f + 5]);
        }
      }
      if (list.length) changed = Int32Array.from(list);
    }

    const doors = arena.doors;
    const thins = new Float64Array(THIN_RECORD * this.moving.length);
    this.moving.forEach((slot, i) => {
      const t = doors.thin(slot);
      const door = doors.door(slot);
      thins.set([slot, t.x1, t.y1, t.x2, t.y2, t.z, t.texture, door?.openness ?? 0, door?.managed ? 1 : 0], THIN_RECORD * i);
    });

    let light;
    let levels;
    const lighting = this.#lighting;
    if (lighting) {
      const table = lighting.table();
      const rects = mergeLightRects(lighting.takeDirty());
      if (rects.length) light = packLight(rects, table);
      levels = table.levels;
    }

    const bank = arena.textures;
    bank?.updateAnimations?.(now);
    const anim = bank?.animationState ?? null;
    return { cells: changed, thins, light, levels, anim };
  }

  #message(lane, data) {
    if (!data || typeof data !== "object") return;
    if (data.type === "ready") {
      lane.ready = true;
    } else if (data.type === "error") {
      this.#fail(data.message);
    } else if (data.type === "strip") {
      this.#strip(lane, data);
    }
  }

  // Each strip of the oldest frame goes into the page's image as it lands,
  // while the other lanes still draw; the frame is finished once the last
  // one is in. A strip of the next frame waits until then.
  #strip(lane, data) {
    const { id, x0, x1, strip } = data;
    const frame = this.#frames.find((f) => f.id === id);
    if (frame && !(strip instanceof ArrayBuffer && strip.byteLength >= stripBytes(x1 - x0, frame.H))) {
      this.#frames = [];
      this.#fail(`strip ${x0}..${x1} of frame ${id} came back without its pixels`);
      return;
    }
    if (!frame) {
      this.#spare(lane, strip);
      return;
    }
    const ms = Number(data.ms) || 0;
    this.costs.learn(x0, x1, ms, frame.W);
    frame.slowest = Math.max(frame.slowest, ms);
    if (!frame.begun) {
      frame.parked.push({ lane, data });
      return;
    }
    this.#accept(frame, lane, data);
    if (frame.landed === frame.awaited) this.#end();
  }

  // Up to IN_FLIGHT buffers wait with each lane for its next strips, the
  // latest kept: buffers too small since the view grew give way to new ones.
  #spare(lane, strip) {
    if (!(strip instanceof ArrayBuffer)) return;
    lane.spare.push(strip);
    if (lane.spare.length > IN_FLIGHT) lane.spare.shift();
  }

  #accept(frame, lane, data) {
    const landed = clock();
    const { x0, x1 } = data;
    const r = this.#renderer;
    // The page's working size changed while the workers drew: the strips no
    // longer fit, so the frame is dropped whole.
    r.resize();
    const { width, height } = r.size;
    if (width !== frame.W || height !== frame.H) frame.dropped = true;
    const H = frame.H;
    const n = x1 - x0;
    if (!frame.dropped) {
      const v = stripViews(data.strip, n, H);
      r.acceptStrip(x0, x1, v.cols, v.depth, v.colDepth, data.steps, data.walls, v.trans);
      // The billboards go into each strip as it lands, while the later ones
      // are still drawn, so that little is left for the page once the last
      // is in. A frame still without its billboards is finished whole.
      frame.byStrips ??= frame.billboards !== undefined && r.beginStrips(frame.billboards);
      if (frame.byStrips) r.finishStrip(x0, x1);
    }
    this.#spare(lane, data.strip);
    frame.landed += 1;
    frame.pageMs = (frame.pageMs ?? frame.handOffMs ?? 0) + (clock() - landed);
  }

  // The oldest frame has all its strips: it goes on the canvas, and the
  // next one, if started, is begun with the strips it already has.
  #end() {
    const frame = this.#frames.shift();
    if (!frame.dropped) {
      const r = this.#renderer;
      const finishing = clock();
      r.finish(frame.billboards ?? [], frame.started, frame.started, clock());
      // What the frame cost to draw: the page's own share and the slowest
      // lane, not the time its strips waited for the page while it painted
      // or for the frame before it.
      const ended = clock();
      const pageShare = frame.pageMs + (ended - finishing);
      this.lastMs = pageShare + frame.slowest;
      this.landMs = pageShare - frame.handOffMs;
      this.slowestMs = frame.slowest;
      frame.done?.();
    }
    const next = this.#frames[0];
    if (!next || next.begun) return;
    next.begun = true;
    const r = this.#renderer;
    const { width, height } = r.prepare(next.cam, next.at, false) ? r.size : {};
    if (width !== next.W || height !== next.H) next.dropped = true;
    for (const { lane, data } of next.parked.splice(0)) this.#accept(next, lane, data);
    if (next.landed === next.awaited) this.#end();
  }

  dispose() {
    for (const lane of this.lanes) {
      try {
        lane.worker.terminate();
      } catch {
        // already gone
      }
    }
    this.lanes = [];
    this.#frames = [];
    if (this.#lighting) {
      this.#lighting.trackDirty = false;
      this.#lighting.takeDirty();
    }
  }
}
