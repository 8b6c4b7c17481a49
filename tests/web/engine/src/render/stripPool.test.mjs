import { before, describe, test } from "node:test";
import assert from "node:assert/strict";

import { ColumnCosts, StripWorkerPool, mergeLightRects, stripBounds, workerCount } from "../../../../../web/engine/src/render/stripPool.js";
import { stripWorkerHost } from "../../../../../web/engine/src/render/stripWorker.js";
import { TRANS_PER_COLUMN, stripBytes, stripViews } from "../../../../../web/engine/src/render/stripLayout.js";
import { FIELDS } from "../../../../../web/engine/src/world/gridMap.js";
import { GLASS_TABLE, renderArena } from "../fixtures/renderArena.js";
import { BodyPack } from "../../../../../web/engine/src/art/packs/bodyPacks.js";
import { SpriteBank } from "../../../../../web/engine/src/art/spriteBank.js";
import { bodyPackBytes } from "../fixtures/artPacks.js";
import { recordingCanvas } from "../fixtures/recordingCanvas.js";
import { columnView, framePixels } from "../fixtures/pageViews.js";
import { stubCanvas } from "../fixtures/canvas.js";

const W = 120;
const H = 72;

const tick = () => new Promise((resolve) => setImmediate(resolve));

// A worker that runs the strip worker's handler in this process; messages
// cross by structured clone with transfer, each on its own turn, as between
// threads.
// While `held` is a list, its answers wait there until `release`; `strips`
// counts the strips delivered.
class LoopbackWorker {
  terminated = false;
  onmessage = null;
  onerror = null;
  received = [];
  held = null;
  strips = 0;

  constructor(name, load) {
    this.name = name;
    this.handle = stripWorkerHost({
      load,
      post: (message, transfer = []) => {
        const copy = structuredClone(message, { transfer });
        setImmediate(() => {
          if (this.held) this.held.push(copy);
          else this.#deliver(copy);
        });
      },
    });
  }

  #deliver(data) {
    if (this.terminated) return;
    if (data?.type === "strip") this.strips++;
    this.onmessage?.({ data });
  }

  release() {
    const held = this.held ?? [];
    this.held = null;
    for (const data of held) this.#deliver(data);
  }

  postMessage(message, transfer = []) {
    const copy = structuredClone(message, { transfer });
    this.received.push(copy);
    setImmediate(() => {
      if (!this.terminated) this.handle(copy);
    });
  }

  terminate() {
    this.terminated = true;
  }
}

// A worker the test answers by hand.
class ScriptedWorker {
  onmessage = null;
  onerror = null;
  received = [];
  transfers = [];
  terminated = false;

  constructor(name) {
    this.name = name;
  }

  postMessage(message, transfer = []) {
    this.received.push(message);
    this.transfers.push(transfer);
  }

  terminate() {
    this.terminated = true;
  }

  answer(data) {
    this.onmessage({ data });
  }

  lastFrame() {
    return this.received.filter((m) => m.type === "frame").at(-1);
  }

  strip(frame, ms = 1, id = frame.id) {
    this.answer({ type: "strip", id, x0: frame.x0, x1: frame.x1, strip: frame.strip, ms, steps: 0, walls: 0 });
  }
}

// A pool of three in-process workers for the page view `r` of `page`, once
// ready.
async function loopbackPool(r, page) {
  const workers = [];
  const pool = new StripWorkerPool(r, page, 7, 3, {
    createWorker: (name) => {
      const w = new LoopbackWorker(name, () => renderArena());
      workers.push(w);
      return w;
    },
  });
  await until(() => pool.ready || pool.failed);
  return { pool, workers };
}

function pageRenderer(arena) {
  return columnView(arena, stubCanvas(H, W), { width: W, height: H });
}

async function until(check) {
  while (!check()) await tick();
}

const pixels = framePixels;

function drawn(pool, cam, now, billboards = []) {
  return new Promise((resolve, reject) => {
    if (!pool.draw(cam, undefined, now, resolve)) reject(new Error("the pool refused the frame"));
    pool.sprites(billboards);
  });
}

describe("workerCount", () => {
  const cases = [
    ["forced 1: no workers", { forced: "1", cores: 8 }, 0],
    ["forced 24: at most 16", { forced: "24", cores: 8 }, 16],
    ["forced 5.6 rounds", { forced: "5.6", cores: 8 }, 6],
    ["forced text: automatic", { forced: "abc", cores: 8 }, 7],
    ["forced 0: automatic", { forced: "0", cores: 4 }, 3],
    ["4 cores", { cores: 4 }, 3],
    ["12 cores", { cores: 12 }, 8],
    ["3 cores: at least 2", { cores: 3 }, 2],
    ["2 cores", { cores: 2 }, 0],
    ["unknown cores count as 1", {}, 0],
    ["coarse pointer, 8 cores, 2 GB", { cores: 8, coarse: true, memoryGb: 2 }, 2],
    ["coarse pointer, 8 cores, 8 GB", { cores: 8, coarse: true, memoryGb: 8 }, 3],
    ["coarse pointer, unknown memory", { cores: 8, coarse: true }, 3],
    ["a forced count ignores the pointer", { forced: "6", cores: 8, coarse: true, memoryGb: 1 }, 6],
  ];
  for (const [name, input, expected] of cases) {
    test(name, () => assert.equal(workerCount(input), expected));
  }
});

describe("mergeLightRects", () => {
  const cases = [
    ["side by side, equal height", [0, 0, 3, 3, 4, 0, 7, 3], [[0, 0, 7, 3]]],
    ["overlapping, same rows", [0, 0, 5, 2, 3, 0, 9, 2], [[0, 0, 9, 2]]],
    ["one inside the other", [0, 0, 9, 9, 2, 2, 4, 4], [[0, 0, 9, 9]]],
    ["diagonal", [0, 0, 3, 3, 4, 4, 7, 7], [[0, 0, 3, 3], [4, 4, 7, 7]]],
    ["side by side but offset", [0, 0, 3, 3, 4, 1, 7, 4], [[0, 0, 3, 3], [4, 1, 7, 4]]],
    ["a chain merges step by step", [0, 0, 1, 1, 4, 0, 5, 1, 2, 0, 3, 1], [[0, 0, 5, 1]]],
    ["nothing", [], []],
  ];
  for (const [name, flat, expected] of cases) {
    test(name, () => assert.deepEqual(mergeLightRects(flat), expected));
  }
});

describe("strip bounds", () => {
  const even = (W) => new Float64Array(W).fill(1);

  test("even costs give even strips that cover the image", () => {
    assert.deepEqual(stripBounds(even(300), 3), [[0, 100], [100, 200], [200, 300]]);
    assert.deepEqual(stripBounds(even(301), 2), [[0, 150], [150, 301]]);
  });

  test("columns twice as costly go to a strip half as wide", () => {
    const density = new Float64Array(300).fill(1);
    density.fill(2, 0, 150);
    const [[a0, a1], [b0, b1]] = stripBounds(density, 2);
    assert.equal(a0, 0);
    assert.equal(a1, b0);
    assert.equal(b1, 300);
    // Half the total of 450 is reached at 112.5 columns of cost 2.
    assert.ok(Math.abs(a1 - 112.5) <= 1, `${a1}`);
  });

  test("every lane keeps at least one column, the last takes the rest", () => {
    const density = new Float64Array(10).fill(0.001);
    density[0] = 1000;
    const strips = stripBounds(density, 4);
    for (const [x0, x1] of strips) assert.ok(x1 - x0 >= 1, JSON.stringify(strips));
    assert.deepEqual(strips.map((s) => s[0]), [0, ...strips.slice(0, -1).map((s) => s[1])]);
    assert.equal(strips.at(-1)[1], 10);
    assert.deepEqual(stripBounds(new Float64Array(3).fill(1), 3), [[0, 1], [1, 2], [2, 3]]);
  });
});

describe("column costs", () => {
  test("nothing timed yet: every column alike; a new width starts over", () => {
    const costs = new ColumnCosts();
    assert.deepEqual(stripBounds(costs.density(120), 4), [[0, 30], [30, 60], [60, 90], [90, 120]]);
    costs.learn(0, 60, 40, 120);
    costs.learn(60, 120, 2, 120);
    assert.ok(stripBounds(costs.density(120), 2)[0][1] < 60);
    assert.deepEqual(stripBounds(costs.density(100), 2), [[0, 50], [50, 100]]);
  });

  test("a strip timed at nothing on a coarse clock does not pull the whole picture onto its lane", () => {
    const costs = new ColumnCosts();
    costs.density(700);
    // Seven lanes on a clock that counts whole milliseconds.
    for (let i = 0; i < 7; i++) costs.learn(100 * i, 100 * (i + 1), i === 3 ? 0 : 2, 700);
    const strips = stripBounds(costs.density(700), 7);
    const widths = strips.map(([x0, x1]) => x1 - x0);
    assert.ok(widths.every((w) => w >= 60), `${widths}`);
    assert.ok(widths[3] > 100 && widths[3] < 400, `${widths}`);
  });

  test("what a region costs is learnt over frames, not taken from the last one alone", () => {
    const costs = new ColumnCosts();
    costs.density(100);
    costs.learn(0, 100, 10, 100);
    costs.learn(0, 50, 30, 100);
    const d = costs.density(100);
    // 0.1 per column, then half-way to 0.6; the base share is the same on both sides.
    assert.ok(Math.abs(d[0] - d[99] - 0.25) < 1e-9, `${d[0]} ${d[99]}`);
  });
});

describe("StripWorkerPool with scripted workers", () => {
  let arena;
  before(async () => {
    arena = await renderArena();
  });

  function scriptedPool(count = 2, world = arena) {
    const workers = [];
    const r = pageRenderer(world);
    const pool = new StripWorkerPool(r, world, 7, count, {
      createWorker: (name) => {
        const w = new ScriptedWorker(name);
        workers.push(w);
        return w;
      },
    });
    for (const w of workers) w.answer({ type: "ready" });
    return { pool, workers, r };
  }

  const cam = { x: 200, y: 200, z: 54, yaw: 0.3, pitch: 0 };

  test("lanes are named, sent init, and ready once every worker says so", () => {
    const workers = [];
    const pool = new StripWorkerPool(pageRenderer(arena), arena, 7, 3, {
      createWorker: (name) => {
        const w = new ScriptedWorker(name);
        workers.push(w);
        return w;
      },
      natives: false,
    });
    assert.deepEqual(workers.map((w) => w.name), ["render-0", "render-1", "render-2"]);
    assert.deepEqual(workers[0].received[0], { type: "init", gridId: 7, natives: false });
    workers[0].answer({ type: "ready" });
    workers[1].answer({ type: "ready" });
    assert.equal(pool.ready, false);
    assert.equal(pool.draw(cam, [], 0, () => {}), false, "no frame before every lane is ready");
    workers[2].answer({ type: "ready" });
    assert.equal(pool.ready, true);
    assert.equal(pool.workers, 3);
    pool.dispose();
    assert.ok(workers.every((w) => w.terminated));
  });

  test("priming sends full heights and levels once, then only changes", async () => {
    const world = await renderArena();
    const { pool, workers } = scriptedPool(2, world);
    assert.ok(pool.draw(cam, [], 0, () => {}));
    const first = workers[0].lastFrame();
    assert.equal(first.heights.length, 3 * world.grid.width * world.grid.height);
    assert.equal(first.levels.length, world.lighting.levels.length);
    assert.equal(first.cells, undefined);
    for (const w of workers) w.strip(w.lastFrame());

    // A moving floor and a light change.
    const k = 2 * world.grid.width + 2;
    world.grid.cells[k * FIELDS + 3] = 24;
    world.lighting.patch(4, 4, 5, 4, [7, 9]);
    assert.ok(pool.draw(cam, [], 16, () => {}));
    const second = workers[0].lastFrame();
    assert.equal(second.heights, undefined);
    assert.equal(second.levels, undefined);
    assert.deepEqual([...second.cells], [k, 24, world.grid.cells[k * FIELDS + 4], world.grid.cells[k * FIELDS + 5]]);
    assert.deepEqual([...second.light], [4, 4, 5, 4, 7, 9]);
    for (const w of workers) w.strip(w.lastFrame());

    assert.ok(pool.draw(cam, [], 32, () => {}));
    const third = workers[1].lastFrame();
    assert.equal(third.cells, undefined, "nothing changed");
    assert.equal(third.light, undefined);
    assert.equal(third.thins.length % 9, 0);
    assert.equal(third.thins[0], 0, "the door is a moving thin");
    pool.dispose();
  });

  test("columns that cost twice as much go to a narrower strip next frame", () => {
    const { pool, workers } = scriptedPool(2);
    assert.ok(pool.draw(cam, [], 0, () => {}));
    const [f0, f1] = workers.map((w) => w.lastFrame());
    assert.deepEqual([f0.x0, f0.x1, f1.x0, f1.x1], [0, W / 2, W / 2, W]);
    workers[0].strip(f0, 2 * (f0.x1 - f0.x0));
    workers[1].strip(f1, 1 * (f1.x1 - f1.x0));
    assert.ok(pool.draw(cam, [], 16, () => {}));
    const [g0, g1] = workers.map((w) => w.lastFrame());
    const a = g0.x1 - g0.x0;
    const b = g1.x1 - g1.x0;
    assert.equal(a + b, W);
    // Without the base share every column keeps, the costly half would get
    // a third of the columns.
    assert.ok(a >= W / 3 && a < 0.45 * W, `${a} and ${b}`);
    pool.dispose();
  });

  test("a frame's cost is the page's share and the slowest lane, not the time its strips waited", (t) => {
    let now = 1000;
    t.mock.method(performance, "now", () => now);
    const { pool, workers } = scriptedPool(2);
    let done = 0;
    assert.ok(pool.draw(cam, [], 0, () => done++));
    // The page painted for 40 ms before the strips' messages were handed over.
    now += 40;
    const [f0, f1] = workers.map((w) => w.lastFrame());
    workers[0].strip(f0, 6);
    workers[1].strip(f1, 9);
    assert.equal(done, 1);
    assert.equal(pool.lastMs, 9);
    pool.dispose();
  });

  test("with two frames in flight, a frame's cost is its slowest lane and the page's work once handed over, not the waits between", (t) => {
    let now = 1000;
    t.mock.method(performance, "now", () => now);
    const { pool, workers } = scriptedPool(2);
    const ended = [];
    const end = (name) => () => ended.push([name, now]);
    assert.ok(pool.draw(cam, [], 0, end("a")));
    const a = workers.map((w) => w.lastFrame());
    now += 4;
    assert.ok(pool.draw(cam, [], 4, end("b")));
    const b = workers.map((w) => w.lastFrame());
    now += 10;
    a.forEach((frame, i) => workers[i].strip(frame, [12, 5][i]));
    assert.deepEqual(ended, [["a", 1014]]);
    assert.equal(pool.slowestMs, 12);
    // The second frame lands 30 ms later, its lanes having drawn in 7 and 9.
    now += 30;
    b.forEach((frame, i) => workers[i].strip(frame, [7, 9][i]));
    assert.deepEqual(ended.at(-1), ["b", 1044]);
    assert.equal(pool.slowestMs, 9);
    assert.equal(pool.lastMs, 9);
    pool.dispose();
  });

  test("a stale strip is ignored; buffers come back for reuse", () => {
    const { pool, workers } = scriptedPool(2);
    let completed = 0;
    assert.ok(pool.draw(cam, [], 0, () => completed++));
    const [f0, f1] = workers.map((w) => w.lastFrame());
    workers[0].strip(f0, 1, f0.id - 1);
    workers[1].strip(f1);
    assert.equal(completed, 0, "the stale strip did not count");
    assert.equal(pool.inFlight?.id, f0.id);
    workers[0].strip(f0);
    assert.equal(completed, 1);
    assert.equal(pool.inFlight, null);
    assert.ok(pool.draw(cam, [], 16, () => completed++));
    assert.equal(workers[1].lastFrame().strip, f1.strip, "the lane's returned buffer is reused");
    pool.dispose();
  });

  test("a strip travels as one buffer each way, and what the worker wrote in it is what the page takes", () => {
    const { pool, workers, r } = scriptedPool(2);
    let completed = 0;
    assert.ok(pool.draw(cam, [], 0, () => completed++));
    const frames = workers.map((w) => w.lastFrame());
    frames.forEach((f, i) => {
      assert.deepEqual(workers[i].transfers.at(-1), [f.strip], "only the strip's buffer is handed over");
      const n = f.x1 - f.x0;
      assert.ok(f.strip.byteLength >= stripBytes(n, H));
      // Each column a colour and a distance of its own, as a worker would draw.
      const v = stripViews(f.strip, n, H);
      for (let c = 0; c < n; c++) {
        v.cols.fill(0xff000000 + f.x0 + c, c * H, (c + 1) * H);
        v.depth.fill(100 + f.x0 + c, c * H, (c + 1) * H);
        v.colDepth[c] = 100 + f.x0 + c;
        v.trans[TRANS_PER_COLUMN * c] = Infinity;
      }
      workers[i].strip(f);
    });
    assert.equal(completed, 1);
    const image = pixels(r);
    for (const x of [0, frames[0].x1 - 1, frames[1].x0, W - 1]) {
      assert.equal(image[(H >> 1) * W + x], 0xff000000 + x, `column ${x}`);
    }
    pool.dispose();
  });

  test("a resize while a frame is in flight drops it", () => {
    const { pool, workers, r } = scriptedPool(2);
    let completed = 0;
    assert.ok(pool.draw(cam, [], 0, () => completed++));
    r.bufferSize = { width: W + 16, height: H };
    for (const w of workers) w.strip(w.lastFrame());
    assert.equal(completed, 0);
    assert.equal(pool.busy, false, "the pool can start the next frame");
    assert.ok(pool.draw(cam, [], 16, () => completed++));
    const frames = workers.map((w) => w.lastFrame());
    assert.equal(frames.at(-1).x1, W + 16);
    for (const w of workers) w.strip(w.lastFrame());
    assert.equal(completed, 1);
    pool.dispose();
  });

  test("the next frame starts while one is drawn; its strips wait for it, frames end in order, a third waits", () => {
    const { pool, workers } = scriptedPool(2);
    const ended = [];
    assert.ok(pool.draw(cam, [], 0, () => ended.push("a")));
    const a = workers.map((w) => w.lastFrame());
    const turned = { ...cam, yaw: 1.2 };
    assert.ok(pool.draw(turned, [], 16, () => ended.push("b")), "a second frame starts at once");
    const b = workers.map((w) => w.lastFrame());
    assert.equal(pool.busy, true);
    assert.equal(pool.draw(cam, [], 32, () => ended.push("c")), false, "two in flight at most");
    assert.deepEqual([b[0].cam.yaw, b[0].now], [1.2, 16]);
    assert.notEqual(b[0].strip, a[0].strip, "each frame in flight has its own buffers");
    // Both lanes finish the second frame's strips first, then one of the first's.
    for (const w of workers) w.strip(b[workers.indexOf(w)], 3);
    workers[1].strip(a[1], 2);
    assert.deepEqual(ended, []);
    assert.equal(pool.inFlight.id, a[0].id);
    workers[0].strip(a[0], 2);
    assert.deepEqual(ended, ["a", "b"], "the first ends, then the second with the strips it had");
    assert.equal(pool.inFlight, null);
    pool.dispose();
  });

  test("two frames in flight reuse two sets of buffers per lane, also once the view has grown", () => {
    const { pool, workers, r } = scriptedPool(2);
    let ended = 0;
    // Eight frames, each started while the one before is in flight; the
    // older lands once the newer is on its way. Gives the buffers lane 0 was
    // sent for the last four.
    const run = () => {
      const sent = [];
      for (let i = 0; i < 8; i++) {
        assert.ok(pool.draw({ ...cam, yaw: 0.1 * i }, [], 16 * i, () => ended++));
        sent.push(workers[0].lastFrame().strip);
        if (pool.busy) {
          for (const w of workers) w.strip(w.received.filter((m) => m.type === "frame").at(-2));
        }
      }
      for (const w of workers) w.strip(w.lastFrame());
      return new Set(sent.slice(-4));
    };
    assert.equal(run().size, 2);
    r.bufferSize = { width: 2 * W, height: H };
    const grown = run();
    assert.equal(grown.size, 2, "the new sets are kept, not made anew each frame");
    for (const b of grown) assert.ok(b.byteLength >= W * H * 8);
    assert.equal(ended, 16);
    pool.dispose();
  });

  test("a resize drops the frames whose strips no longer fit, and only those", () => {
    const cases = [
      { name: "between the two starts", resizeAfter: 1, shown: ["b"] },
      { name: "after both started", resizeAfter: 2, shown: [] },
    ];
    for (const { name, resizeAfter, shown } of cases) {
      const { pool, workers, r } = scriptedPool(2);
      const ended = [];
      const frames = [];
      for (const label of ["a", "b"]) {
        assert.ok(pool.draw(cam, [], 0, () => ended.push(label)), name);
        frames.push(workers.map((w) => w.lastFrame()));
        if (frames.length === resizeAfter) r.bufferSize = { width: W + 16, height: H };
      }
      for (const frame of frames) workers.forEach((w, i) => w.strip(frame[i]));
      assert.deepEqual(ended, shown, name);
      assert.equal(pool.inFlight, null, name);
      assert.ok(pool.draw(cam, [], 32, () => ended.push("c")), name);
      const last = workers.map((w) => w.lastFrame());
      assert.equal(last.at(-1).x1, W + 16, name);
      workers.forEach((w, i) => w.strip(last[i]));
      assert.deepEqual(ended, [...shown, "c"], name);
      pool.dispose();
    }
  });

  test("an error answer or a worker error fails the pool", () => {
    const warned = [];
    const warn = console.warn;
    console.warn = (line) => warned.push(line);
    try {
      const a = scriptedPool(2);
      a.workers[1].answer({ type: "error", message: "no arena" });
      assert.equal(a.pool.failed, true);
      assert.equal(a.pool.ready, false);
      assert.deepEqual(warned, ["render worker: no arena"]);
      const b = scriptedPool(1);
      b.workers[0].onerror({ message: "boom", preventDefault() {} });
      assert.equal(b.pool.failed, true);
      const c = new StripWorkerPool(pageRenderer(arena), arena, 7, 3, {
        createWorker: () => {
          throw new Error("workers are off");
        },
      });
      assert.equal(c.failed, true);
      assert.equal(c.workers, 0, "the loop stops at the first worker that cannot start");
    } finally {
      console.warn = warn;
    }
  });

  test("a strip that comes back without its pixels, or with too few, fails the pool and says so; the frame never lands", () => {
    const warned = [];
    const warn = console.warn;
    console.warn = (line) => warned.push(line);
    try {
      for (const strip of [undefined, new ArrayBuffer(16)]) {
        warned.length = 0;
        const { pool, workers } = scriptedPool(2);
        let completed = 0;
        assert.ok(pool.draw(cam, [], 0, () => completed++));
        const [f0, f1] = workers.map((w) => w.lastFrame());
        workers[0].strip(f0);
        workers[1].answer({ type: "strip", id: f1.id, x0: f1.x0, x1: f1.x1, strip, ms: 1, steps: 0, walls: 0 });
        assert.equal(pool.failed, true);
        assert.equal(pool.inFlight, null);
        assert.equal(completed, 0);
        assert.deepEqual(warned, [`render worker: strip ${f1.x0}..${f1.x1} of frame ${f1.id} came back without its pixels`]);
        pool.dispose();
      }
    } finally {
      console.warn = warn;
    }
  });

  test("disposing turns off dirty tracking and drains the list", async () => {
    const world = await renderArena();
    const { pool } = scriptedPool(1, world);
    assert.equal(world.lighting.trackDirty, true);
    world.lighting.patch(0, 0, 0, 0, [1]);
    pool.dispose();
    assert.equal(world.lighting.trackDirty, false);
    assert.deepEqual(world.lighting.takeDirty(), []);
  });
});

describe("strip worker", () => {
  test("a frame before init is dropped; messages during loading wait for the arena", async () => {
    const posted = [];
    let release;
    const gate = new Promise((resolve) => {
      release = resolve;
    });
    const handle = stripWorkerHost({ load: async () => { await gate; return renderArena(); }, post: (m) => posted.push(m) });
    handle({ type: "frame", id: 1 });
    const loading = handle({ type: "init", gridId: 7, natives: true });
    handle({ type: "hdsky", sky: { width: 2, height: 1, abgr: new Uint32Array(3) } });
    assert.deepEqual(posted, []);
    release();
    await loading;
    assert.deepEqual(posted.map((m) => m.type), ["ready", "error"]);
    assert.match(posted[1].message, /HD sky/);
  });

  test("a failed load answers error", async () => {
    const posted = [];
    const handle = stripWorkerHost({ load: async () => { throw new Error("Grid.dat missing"); }, post: (m) => posted.push(m) });
    await handle({ type: "init", gridId: 7 });
    assert.deepEqual(posted, [{ type: "error", message: "Grid.dat missing" }]);
  });
});

describe("composition", () => {
  test("frames assembled from strips equal the single-thread frame through door, floor, light and mood changes", async () => {
    const page = await renderArena();
    const r = pageRenderer(page);
    const single = pageRenderer(page);
    const { pool } = await loopbackPool(r, page);
    assert.equal(pool.failed, false);
    const door = page.doors.door(0);
    const lift = 3 * page.grid.width + 5;
    const steps = [
      { cam: { x: 220, y: 300, z: 54, yaw: 1.2, pitch: 0 } },
      { cam: { x: 220, y: 300, z: 54, yaw: 1.5, pitch: 0.1 }, open: 0.5, floor: 40 },
      { cam: { x: 230, y: 310, z: 54, yaw: 1.55, pitch: -0.2 }, open: 1, floor: 80, light: [2, 2, 40, 30, 5] },
      { cam: { x: 400, y: 600, z: 54, yaw: -1.4, pitch: 0.2 }, open: 0.25, floor: 0, mood: 3 },
    ];
    let now = 0;
    let previous;
    for (const step of steps) {
      now += 16;
      if (step.open !== undefined) door.openness = step.open;
      if (step.floor !== undefined) page.grid.cells[lift * FIELDS + 3] = step.floor;
      if (step.light) {
        const [x0, y0, x1, y1, level] = step.light;
        page.lighting.patch(x0, y0, x1, y1, new Array((x1 - x0 + 1) * (y1 - y0 + 1)).fill(level));
      }
      if (step.mood !== undefined) {
        page.lighting.setMood(step.mood);
        r.setMood(step.mood);
        single.setMood(step.mood);
      }
      await drawn(pool, step.cam, now);
      const composed = pixels(r);
      single.render(step.cam, [], now);
      const reference = pixels(single);
      let differ = 0;
      for (let i = 0; i < reference.length; i++) if (composed[i] !== reference[i]) differ++;
      assert.equal(differ, 0, `pixels differ at yaw ${step.cam.yaw}`);
      assert.ok(!previous || composed.some((p, i) => p !== previous[i]), "each step shows something new");
      previous = composed;
    }
    pool.dispose();
  });
});

describe("composition while the world moves", () => {
  test("a door and a floor that move while the strips are drawn show in the next frame, not in this one", async () => {
    const page = await renderArena();
    const r = pageRenderer(page);
    const single = pageRenderer(page);
    const { pool } = await loopbackPool(r, page);
    const door = page.doors.door(0);
    const lift = 3 * page.grid.width + 5;
    const cam = { x: 220, y: 300, z: 54, yaw: 1.5, pitch: 0 };
    const moves = [[0.5, 40], [1, 80], [0, 0]];
    let now = 0;
    for (const [open, floor] of moves) {
      now += 16;
      single.render(cam, [], now);
      const reference = pixels(single);
      const landed = new Promise((resolve) => assert.ok(pool.draw(cam, [], now, resolve)));
      // The page moves on while the workers draw.
      door.openness = open;
      page.grid.cells[lift * FIELDS + 3] = floor;
      await landed;
      const composed = pixels(r);
      let differ = 0;
      for (let i = 0; i < reference.length; i++) if (composed[i] !== reference[i]) differ++;
      assert.equal(differ, 0, `the frame after door ${open} and floor ${floor}`);
    }
    single.render(cam, [], now);
    assert.notDeepEqual(pixels(single), pixels(r), "the moves show on screen");
    pool.dispose();
  });
});

// Page views of `page` with body art, a translucent spell wall and a
// recording name canvas, all sharing one sprite bank.
function bodyViews(page) {
  const pack = new BodyPack(bodyPackBytes({ cell: [6, 8] }));
  const sprites = new SpriteBank({ byNumber: () => undefined }, async () => undefined);
  sprites.setBodyArt({ look: (b, image, facing, step, dying) => pack.look("walk", facing, step, dying, b.team, b.tone) });
  Object.assign(sprites, { originalWall: () => true, fxWall: () => undefined });
  return () => {
    const v = pageRenderer(page);
    v.setSpriteBank(sprites);
    v.nameCanvas = recordingCanvas(W, H);
    v.spellWalls = [{ x1: 850, y1: 620, x2: 1050, y2: 620, z: 0, top: 80, bornAt: 0, spellId: 12, t0: 0, t1: 1, table: GLASS_TABLE, art: { id: 3, timer: 0, translucent: true, frames: [{ width: 8, height: 8, columns: new Uint8Array(64).fill(9), colorTable: 0, name: "wall" }] } }];
    return v;
  };
}

function courtyardBodies(dx = 0) {
  const walker = (x, y, over = {}) => ({ x, y, z: 0, height: 56, imagenum: 10, facing: 0, body: { mage: 1, team: 1 }, fallbackColor: 15, ...over });
  return [walker(950.3 + dx, 700.2, { height: 110, nameplate: { text: "Far" } }), walker(950.3 + dx, 560.2, { height: 30, nameplate: { text: "Near" } }), walker(905 + dx, 600)];
}

describe("composition with billboards", () => {
  test("bodies, a spell wall and plates drawn into the strips as they land equal the single-thread frame", async () => {
    const page = await renderArena();
    const view = bodyViews(page);
    const r = view();
    const single = view();
    let strips = 0;
    const finishStrip = r.finishStrip.bind(r);
    r.finishStrip = (x0, x1) => {
      strips++;
      finishStrip(x0, x1);
    };
    const { pool } = await loopbackPool(r, page);
    // In the courtyard looking north; each body stands across a strip's edge
    // in one frame or another as the camera turns.
    const billboards = courtyardBodies();
    let now = 0;
    for (const yaw of [Math.PI / 2, Math.PI / 2 + 0.15, Math.PI / 2 - 0.2]) {
      const cam = { x: 950.3, y: 470.2, z: 54, yaw, pitch: 0 };
      now += 16;
      const before = strips;
      await drawn(pool, cam, now, billboards);
      single.render(cam, billboards, now);
      assert.equal(strips - before, 3, "each strip finished as it landed");
      assert.deepEqual(pixels(r), pixels(single), `the frame at yaw ${yaw}`);
      assert.equal(r.stats.sprites, single.stats.sprites);
      assert.ok(single.stats.sprites >= 2);
      const texts = (v) => v.nameCanvas.drawn("fillText").map((c) => c.args);
      assert.ok(texts(single).length > 0, "plates shown");
      assert.deepEqual(texts(r), texts(single));
    }
    pool.dispose();
  });
});

describe("composition in the steep view", () => {
  test("strips of the panorama, composed and re-projected by the page, equal the single-thread frame", async () => {
    const page = await renderArena();
    const r = pageRenderer(page);
    const single = pageRenderer(page);
    const { pool, workers } = await loopbackPool(r, page);
    assert.equal(pool.failed, false);
    const door = page.doors.door(0);
    const steps = [
      { cam: { x: 220, y: 300, z: 54, yaw: 1.5, pitch: 0.9 } },
      { cam: { x: 230, y: 310, z: 54, yaw: 1.55, pitch: -1.1 }, open: 0.5, smooth: true },
      { cam: { x: 600, y: 700, z: 54, yaw: -1.4, pitch: 1.5 }, perspective: true },
      { cam: { x: 600, y: 700, z: 54, yaw: -1.4, pitch: 0.6 }, budget: 1.5 },
    ];
    let now = 0;
    for (const step of steps) {
      now += 16;
      if (step.open !== undefined) door.openness = step.open;
      for (const view of [r, single]) {
        view.steepSmooth = Boolean(step.smooth);
        view.perspective = Boolean(step.perspective);
        view.steepBudget = step.budget ?? 0.8;
      }
      await drawn(pool, step.cam, now);
      assert.ok(r.steepness > 0);
      const sent = workers[0].received.filter((m) => m.type === "frame").at(-1);
      assert.deepEqual([sent.W, sent.H], [W, H], "the workers are told the output size");
      assert.deepEqual([sent.steepView, sent.steepBudget, sent.perspective], [true, step.budget ?? 0.8, Boolean(step.perspective)]);
      const last = workers.at(-1).received.filter((m) => m.type === "frame").at(-1);
      assert.equal(last.x1, r.size.width, "the strips cut the panorama");
      assert.notDeepEqual(r.size, r.outSize);
      const composed = pixels(r);
      single.render(step.cam, [], now);
      const reference = pixels(single);
      let differ = 0;
      for (let i = 0; i < reference.length; i++) if (composed[i] !== reference[i]) differ++;
      assert.equal(differ, 0, `pixels differ at pitch ${step.cam.pitch}`);
      assert.equal(r.stats.centreDistance, single.stats.centreDistance);
    }
    pool.dispose();
  });
});

describe("composition with two frames in flight", () => {
  test("frames drawn while the one before is still put together, a flat, a steep and a flat one, each equal the single-thread frame", async () => {
    const page = await renderArena();
    const view = bodyViews(page);
    const r = view();
    const single = view();
    const { pool, workers } = await loopbackPool(r, page);
    const door = page.doors.door(0);
    const steps = [
      { cam: { x: 950.3, y: 470.2, z: 54, yaw: Math.PI / 2, pitch: 0 }, billboards: courtyardBodies(), open: 0 },
      { cam: { x: 950.3, y: 470.2, z: 54, yaw: Math.PI / 2 + 0.1, pitch: 0.9 }, billboards: courtyardBodies(12), open: 1 },
      { cam: { x: 950.3, y: 470.2, z: 54, yaw: Math.PI / 2 - 0.2, pitch: 0 }, billboards: courtyardBodies(-20), open: 1 },
    ];
    // What one thread draws of each, with the world as it stands when the
    // frame starts.
    const references = steps.map((step, i) => {
      door.openness = step.open;
      single.render(step.cam, step.billboards, 16 * i);
      return pixels(single);
    });
    door.openness = 0;
    const shown = [];
    const start = (i) => assert.ok(pool.draw(steps[i].cam, steps[i].billboards, 16 * i, () => {
      shown.push({ i, pixels: pixels(r), steepness: r.steepness });
      // As the app does: the frame it could not start before starts now.
      if (i === 0) start(2);
    }), `frame ${i} starts`);
    // The middle lane holds its answers: the other two finish both frames
    // while the first still waits for it.
    workers[1].held = [];
    start(0);
    door.openness = 1;
    start(1);
    assert.equal(pool.draw(steps[2].cam, steps[2].billboards, 32, () => {}), false);
    await until(() => workers[0].strips === 2 && workers[2].strips === 2 && workers[1].held.length === 2);
    assert.deepEqual(shown, [], "nothing shown while the first frame lacks a strip");
    workers[1].release();
    await until(() => shown.length === 3);
    assert.deepEqual(shown.map((s) => s.i), [0, 1, 2]);
    assert.ok(shown[1].steepness > 0 && shown[0].steepness === 0);
    for (const { i, pixels: composed } of shown) assert.deepEqual(composed, references[i], `frame ${i}`);
    assert.notDeepEqual(references[0], references[1]);
    const texts = (v) => v.nameCanvas.drawn("fillText").map((c) => c.args);
    assert.ok(texts(single).length > 0, "plates shown");
    assert.deepEqual(texts(r), texts(single));
    pool.dispose();
  });
});
