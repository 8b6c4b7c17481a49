import { afterEach, beforeEach, describe, test } from "node:test";
import assert from "node:assert/strict";

import {
  AutoScale,
  BodyDetail,
  DetailGovernor,
  FrameSampler,
  autoFloor,
  autoTier,
  crispUpscale,
  deviceInfo,
  fullScale,
  inSwarm,
  onBodyDetailChange,
  readBodyDetail,
  readScaleMode,
  readSettleMode,
  saveBodyDetail,
  saveScaleMode,
  saveSettleMode,
  swarmSway,
  viewSize,
} from "../../../../../web/engine/src/render/viewScale.js";

// Local storage for node: a map, or one whose every call throws.
function memoryStorage() {
  const items = new Map();
  return {
    items,
    getItem: (key) => (items.has(key) ? items.get(key) : null),
    setItem: (key, value) => items.set(key, String(value)),
    removeItem: (key) => items.delete(key),
  };
}

const brokenStorage = {
  getItem() {
    throw new Error("denied");
  },
  setItem() {
    throw new Error("full");
  },
};

let storage;
beforeEach(() => {
  storage = memoryStorage();
  globalThis.localStorage = storage;
});
afterEach(() => {
  delete globalThis.localStorage;
});

const GOAL = 1000 / 55;
const CPU = { kind: "cpu", dpr: 1, coarse: false };

describe("settings", () => {
  test("reads give the default for absent, unknown or unreadable values", () => {
    assert.equal(readScaleMode(), "auto");
    assert.equal(readSettleMode(), "lower");
    assert.equal(readBodyDetail(), "auto");
    storage.items.set("vq.view.scale", "75");
    storage.items.set("vq.view.autoSettle", "retail");
    storage.items.set("vq.view.bodyDetail", "low");
    assert.deepEqual([readScaleMode(), readSettleMode(), readBodyDetail()], ["75", "retail", "low"]);
    storage.items.set("vq.view.scale", "33");
    storage.items.set("vq.view.autoSettle", "higher");
    storage.items.set("vq.view.bodyDetail", "ultra");
    assert.deepEqual([readScaleMode(), readSettleMode(), readBodyDetail()], ["auto", "lower", "auto"]);
    globalThis.localStorage = brokenStorage;
    assert.deepEqual([readScaleMode(), readSettleMode(), readBodyDetail()], ["auto", "lower", "auto"]);
    assert.doesNotThrow(() => saveScaleMode("50"));
    assert.equal(new AutoScale().scale, 0.6);
  });

  test("saves store, and the body detail tells its listeners until they leave", () => {
    saveScaleMode("retail");
    saveSettleMode("retail");
    assert.equal(storage.items.get("vq.view.scale"), "retail");
    assert.equal(storage.items.get("vq.view.autoSettle"), "retail");
    const heard = [];
    const stop = onBodyDetailChange((value) => heard.push(value));
    saveBodyDetail("medium");
    stop();
    saveBodyDetail("high");
    assert.deepEqual(heard, ["medium"]);
    assert.equal(storage.items.get("vq.view.bodyDetail"), "high");
  });

  test("the remembered automatic scale per renderer, ignored outside 0.3..1", () => {
    const cases = [
      [{}, "cpu", 0.6],
      [{}, "gpu", 1],
      [{ "vq.view.autoScale.v2": "0.450" }, "cpu", 0.45],
      [{ "vq.view.autoScale.v2": "0.2" }, "cpu", 0.6],
      [{ "vq.view.autoScale.v2": "1.5" }, "cpu", 0.6],
      [{ "vq.view.autoScale.gpu": "0.700" }, "gpu", 0.7],
      [{ "vq.view.autoScale.gpu": "junk" }, "gpu", 1],
    ];
    for (const [items, renderer, scale] of cases) {
      storage.items.clear();
      for (const [k, v] of Object.entries(items)) storage.items.set(k, v);
      assert.equal(new AutoScale({ renderer, pinned: new Map() }).scale, scale, JSON.stringify(items));
    }
  });
});

describe("sizes", () => {
  test("fullScale for the software renderer and the GPU", () => {
    const gpu = (extra) => ({ kind: "gpu", dpr: 2, coarse: false, maxSide: 16384, ...extra });
    const cases = [
      [1280, 800, CPU, 1],
      [1920, 1080, CPU, 1600 / 1920],
      [3840, 2160, CPU, 1600 / 3840],
      [1920, 1080, gpu(), 2],
      [1920, 1080, gpu({ coarse: true }), Math.sqrt(3000000 / (1920 * 1080))],
      [1920, 1080, gpu({ maxSide: 2048 }), 2048 / 1920],
      [800, 600, gpu({ dpr: 1.25 }), 1.25],
    ];
    for (const [w, h, device, want] of cases) {
      assert.ok(Math.abs(fullScale(w, h, device) - want) < 1e-9, `${w}x${h} ${JSON.stringify(device)}`);
    }
  });

  test("autoFloor is the share of full scale that gives 313 lines, at least 0.3", () => {
    assert.ok(Math.abs(autoFloor(1280, 800, CPU) - 313 / 800) < 1e-12);
    assert.equal(autoFloor(1280, 300, CPU), 1);
    // Full scale is about 0.49 here, so 313 lines are about 0.32 of it.
    assert.ok(Math.abs(autoFloor(3000, 2000, CPU) - 313 / 2000 / Math.sqrt(0.24)) < 1e-12);
    assert.equal(autoFloor(1920, 1200, { kind: "gpu", dpr: 4, maxSide: 16384 }), 0.3);
  });

  test("viewSize by mode", () => {
    const cases = [
      ["retail", 1002, 626, 1, { width: 501, height: 313 }],
      ["100", 1280, 800, 1, { width: 1280, height: 800 }],
      ["75", 1280, 800, 1, { width: 960, height: 600 }],
      ["50", 1280, 800, 1, { width: 640, height: 400 }],
      ["auto", 1280, 800, 0.5, { width: 640, height: 400 }],
      ["auto", 1280, 800, 0.1, { width: 501, height: 313 }],
      ["auto", 1280, 800, 3, { width: 1280, height: 800 }],
      ["nonsense", 1280, 800, 0.5, { width: 640, height: 400 }],
      ["50", 1920, 1080, 1, { width: 800, height: 450 }],
      ["50", 360, 240, 1, { width: 300, height: 200 }],
      ["50", 100, 60, 1, { width: 100, height: 60 }],
      ["50", 40, 30, 1, { width: 64, height: 48 }],
    ];
    for (const [mode, w, h, auto, want] of cases) {
      const { width, height } = viewSize(mode, w, h, auto, CPU);
      assert.deepEqual({ width, height }, want, `${mode} ${w}x${h} auto ${auto}`);
    }
    for (const mode of ["auto", "100", "75", "50", "retail"]) {
      assert.equal(viewSize(mode, 320, 180, 0.3, CPU).height, 180, `${mode} under 200 lines draws every line`);
    }
  });

  test("crispUpscale: a whole multiple of at least 2 within 1 %", () => {
    const cases = [
      [640, 1280, 1, true],
      [640, 1280, 1.005, true],
      [640, 1280, 1.02, false],
      [640, 640, 1, false],
      [640, 1000, 1, false],
      [640, 960, 2, true],
    ];
    for (const [buffer, css, dpr, want] of cases) assert.equal(crispUpscale(buffer, css, dpr), want, `${buffer} ${css} ${dpr}`);
  });
});

// Feeds frames to the governor, one every `frame(scale)` ms, from `at` until
// `until`, until `stop(change)` answers true for a change or until `halt()`
// does after any frame; gives the time reached and the changes seen {at, from, to}.
function drive(auto, at, until, { frame, cost = (s) => frame(s) * 0.8, gpu, stop = () => false, halt = () => false }) {
  let now = at;
  const changes = [];
  while (now < until) {
    const f = frame(auto.scale);
    now += f;
    const from = auto.scale;
    if (auto.update(f, f, cost(auto.scale), now, gpu?.(auto.scale))) {
      const change = { at: now, from, to: auto.scale };
      changes.push(change);
      if (stop(change)) break;
    }
    if (halt()) break;
  }
  return { now, changes };
}

function software(scale = 1, extra = {}) {
  storage.items.set("vq.view.autoScale.v2", scale.toFixed(3));
  return new AutoScale({ renderer: "cpu", settle: "lower", pinned: new Map(), ...extra });
}

describe("AutoScale", () => {
  test("nothing is decided in the first 6 s; then a late frame steps down by (goal / median)^(2/3)", () => {
    const auto = software(1);
    const slow = { frame: () => 30, cost: () => 25 };
    const first = drive(auto, 0, 5990, slow);
    assert.deepEqual(first.changes, []);
    const { changes } = drive(auto, first.now, 20000, { ...slow, stop: () => true });
    assert.equal(changes.length, 1);
    assert.ok(changes[0].at >= 6000);
    assert.ok(Math.abs(changes[0].to - (GOAL / 30) ** (2 / 3)) < 1e-9);
  });

  test("a step down that gains 10 % stays and is remembered; frames not above 0 or above 250 are ignored", () => {
    const auto = software(1);
    // The frame time falls with the pixel count.
    const frame = (s) => Math.max(8, 40 * s * s);
    const { now, changes } = drive(auto, 0, 30000, { frame, stop: () => true });
    assert.equal(changes.length, 1);
    const after = drive(auto, now, now + 3000, { frame });
    assert.deepEqual(after.changes, [], "the trial keeps the step");
    assert.equal(storage.items.get("vq.view.autoScale.v2"), auto.scale.toFixed(3));
    const kept = auto.scale;
    for (const ms of [0, -5, 251, NaN]) assert.equal(auto.update(ms, ms, 1, after.now + 1), false);
    assert.equal(auto.scale, kept);
  });

  test("a step down that gains nothing tries once more at 0.7, then goes back and pins the renderer", () => {
    const pinned = new Map();
    const auto = software(1, { pinned });
    auto.setFloor(0.3);
    // Drawing is most of the frame, but a smaller picture is no quicker.
    const stuck = { frame: () => 40, cost: () => 30 };
    const { now, changes } = drive(auto, 0, 40000, { ...stuck, stop: (c) => c.to === 1 && c.from < 1 });
    assert.equal(changes.length, 3);
    const [down, second, back] = changes;
    assert.ok(Math.abs(down.to - (GOAL / 40) ** (2 / 3)) < 1e-9 || down.to === 0.6);
    assert.ok(Math.abs(second.to - down.to * 0.7) < 1e-9, "the second step");
    assert.equal(back.to, 1, "back where it was");
    assert.equal(pinned.get("cpu"), 40);
    assert.equal(auto.spent, true);
    assert.equal(auto.state(now).ceiling, null, "the ceiling is as it was before the trial");
    const later = drive(auto, now, now + 60000, stuck);
    assert.deepEqual(later.changes, [], "a pinned renderer does not step down again");
  });

  test("a step up that makes frames late is too slow: it goes back and caps later steps below it", () => {
    const auto = software(0.5);
    auto.setFloor(0.3);
    // Quick up to 0.6 of the pixels, late above.
    const frame = (s) => (s > 0.6 ? 30 : 10);
    const cost = (s) => (s > 0.6 ? 25 : 3);
    const { now, changes } = drive(auto, 0, 60000, { frame, cost, stop: (c) => c.to < c.from });
    const up = changes[0];
    assert.ok(up.to > 0.6, "it first steps up");
    assert.ok(up.at - 6000 >= 5000, "after 5 s of headroom");
    const back = changes.at(-1);
    assert.equal(back.from, up.to);
    assert.equal(back.to, 0.5);
    const state = auto.state(now);
    assert.equal(state.ceiling.scale, up.to);
    assert.ok(state.ceiling.ms > 19000 && state.ceiling.ms <= 20000);
    const next = drive(auto, now, now + 15000, { frame, cost, stop: () => true });
    assert.equal(next.changes.length, 1);
    assert.ok(next.changes[0].to <= 0.95 * up.to + 1e-12, "under the ceiling a step stops at 0.95 of it");
  });

  test("three turns within a minute settle the scale, held 2, 4, 8 and at most 10 minutes", () => {
    const auto = software(1);
    auto.setFloor(0.3);
    const slow = { frame: () => 30, cost: () => 25 };
    const quick = { frame: () => 10, cost: () => 3 };
    let now = 0;
    const holds = [];
    for (let round = 0; round < 5; round++) {
      const seen = [];
      const run = (until, phase) => {
        const result = drive(auto, now, until, phase);
        seen.push(...result.changes);
        now = result.now;
      };
      // A quiet minute lets the scale climb back.
      run(now + 60000, quick);
      const settlesBefore = auto.settles;
      const halt = () => auto.settles !== settlesBefore;
      for (let turn = 0; turn < 8 && !halt(); turn++) {
        run(now + 120000, { ...slow, stop: (c) => c.to < c.from, halt });
        if (halt()) break;
        run(now + 120000, { ...quick, stop: (c) => c.to > c.from, halt });
        if (halt()) break;
        // Quick frames until the step up has proved itself.
        run(now + 1500, quick);
      }
      assert.equal(auto.settles, settlesBefore + 1, `round ${round} settles`);
      const state = auto.state(now);
      holds.push(state.holdMs);
      assert.ok(auto.isHeld(now));
      const recent = seen.filter((c) => c.at >= now - 60000).flatMap((c) => [c.from, c.to]);
      assert.equal(auto.scale, Math.min(...recent), "the lower mode holds the smallest scale of the last minute");
      // Steady while held: no step up, however much room there is.
      const held = drive(auto, now, now + state.holdMs - 1, quick);
      assert.deepEqual(held.changes.filter((c) => c.to > c.from), []);
      now = held.now + 1;
    }
    assert.deepEqual(holds, [120000, 240000, 480000, 600000, 600000]);
  });

  test("the retail settle mode holds the floor", () => {
    const auto = software(1, { settle: "retail" });
    auto.setFloor(0.4);
    const slow = { frame: () => 30, cost: () => 25 };
    const quick = { frame: () => 10, cost: () => 3 };
    let now = 0;
    for (let turn = 0; turn < 8 && auto.settles === 0; turn++) {
      now = drive(auto, now, now + 120000, { ...slow, stop: (c) => c.to < c.from }).now;
      if (auto.settles) break;
      now = drive(auto, now, now + 120000, { ...quick, stop: (c) => c.to > c.from }).now;
      now = drive(auto, now, now + 1500, quick).now;
    }
    assert.equal(auto.settles, 1);
    assert.equal(auto.scale, 0.4);
  });

  test("a GPU whose page work is the bottleneck is not scaled down", () => {
    storage.items.set("vq.view.autoScale.gpu", "1.000");
    const auto = new AutoScale({ renderer: "gpu", pinned: new Map() });
    const busy = drive(auto, 0, 30000, { frame: () => 30, cost: () => 25, gpu: () => 3 });
    assert.deepEqual(busy.changes.filter((c) => c.to < c.from), []);
    const bound = drive(auto, busy.now, busy.now + 30000, { frame: () => 30, cost: () => 6, gpu: () => 20, stop: () => true });
    assert.equal(bound.changes.length, 1);
    assert.ok(Math.abs(bound.changes[0].to - Math.max(0.6, Math.sqrt((0.85 * GOAL) / 30))) < 1e-9);
  });

  test("setRenderer takes that renderer's remembered scale; setFloor raises the scale to the floor", () => {
    storage.items.set("vq.view.autoScale.gpu", "0.800");
    const auto = software(0.5);
    assert.equal(auto.setRenderer("cpu"), false);
    assert.equal(auto.setRenderer("gpu"), true);
    assert.equal(auto.scale, 0.8);
    assert.equal(auto.setFloor(0.9), true);
    assert.equal(auto.scale, 0.9);
    assert.equal(auto.setFloor(0.5), false);
    assert.equal(auto.atFloor, false);
    assert.equal(auto.setFloor(0.89), false);
    assert.equal(auto.atFloor, true);
  });
});

describe("DetailGovernor", () => {
  const over = (g, from, until, atLowest, frame = 30, cost = 20) => {
    const changes = [];
    for (let now = from; now < until; now += 50) {
      const change = g.update(frame, cost, atLowest, now);
      if (change) changes.push({ ...change, now });
    }
    return changes;
  };

  test("no step down while the render scale can still go lower", () => {
    const g = new DetailGovernor(4);
    assert.deepEqual(over(g, 0, 120000, false), []);
    assert.equal(g.tier, 4);
  });

  test("5 s over budget at the lowest scale steps down; the tier left is barred for 2 minutes, then 4", () => {
    const g = new DetailGovernor(4);
    const [drop] = over(g, 0, 10000, true);
    assert.deepEqual({ from: drop.from, to: drop.to, why: drop.why }, {
      from: 4,
      to: 2,
      why: "frame 30.0 ms, cost 20.0 ms for 5.0 s at the lowest render scale",
    });
    const dropAt = drop.now;
    const steady = over(g, dropAt + 50, dropAt + 200000, true, 12, 4);
    assert.equal(steady.length, 1);
    const up = steady[0];
    assert.equal(up.to, 4);
    assert.ok(up.now >= dropAt + 120000, "not before the bar ends");
    assert.match(up.why, /^steady for \d+\.\d s$/);
    const [again] = over(g, up.now + 50, up.now + 40000, true);
    assert.equal(again.to, 2);
    const later = over(g, again.now + 50, again.now + 230000, true, 12, 4);
    assert.deepEqual(later, [], "the second bar lasts 4 minutes");
    assert.equal(over(g, again.now + 230000, again.now + 300000, true, 12, 4)[0]?.to, 4);
  });

  test("memory pressure and slow pack decodes step down with a 30-minute bar", () => {
    const g = new DetailGovernor(4);
    assert.deepEqual(g.memoryPressure(1000, "the heap is 90% of its limit"), { from: 4, to: 2, why: "the heap is 90% of its limit" });
    assert.equal(g.memoryPressure(2000), undefined, "not within 3 s of a change");
    assert.equal(g.decoded(4, 5000, 9000), undefined, "a pack of another density");
    assert.equal(g.decoded(2, 1500, 9000), undefined, "not over 1,500 ms");
    assert.deepEqual(g.decoded(2, 1600.4, 9000), { from: 2, to: 1, why: "a 2x pack took 1600 ms to decode" });
    assert.equal(g.memoryPressure(20000), undefined, "nothing below tier 1");
    assert.equal(g.state(20000).bars[2], 9000 + 1800000 - 20000);
    assert.deepEqual(over(g, 30000, 1000000, true, 12, 4), [], "tier 2 stays barred");
  });
});

describe("BodyDetail", () => {
  const desktop = { dpr: 1, viewportW: 1920, viewportH: 1080, coarse: false, mobile: false, memoryGB: 16 };

  test("the setting's tier, or in auto the governor's; changes reach the target and onChange", () => {
    const tiers = [];
    const target = { setTier: (t) => tiers.push(t) };
    const detail = new BodyDetail(target, desktop, "medium");
    const heard = [];
    detail.onChange = (next, old, why) => heard.push([next, old, why]);
    assert.equal(detail.tier, 2);
    assert.equal(detail.auto, false);
    assert.ok(detail.memoryPressure(10000, "an allocation failed (x)"));
    assert.equal(detail.tier, 2, "the governor does not act outside auto");
    detail.setDetail("auto");
    assert.equal(detail.tier, 2, "the governor went down while the setting held");
    detail.reset();
    assert.equal(detail.tier, 4);
    detail.memoryPressure(20000, "an allocation failed (y)");
    assert.equal(detail.tier, 2);
    detail.setDetail("low");
    assert.deepEqual(tiers, [2, 4, 2, 1]);
    assert.deepEqual(heard, [
      [4, 2, "reset"],
      [2, 4, "an allocation failed (y)"],
      [1, 2, "setting"],
    ]);
  });

  test("on a device with 4 GB the automatic detail starts at tier 2", () => {
    const detail = new BodyDetail({ setTier() {} }, { ...desktop, memoryGB: 4 }, "auto");
    assert.equal(detail.tier, 2);
  });
});

test("autoTier by device", () => {
  const base = { dpr: 1, viewportW: 1920, viewportH: 1080, coarse: false, mobile: false };
  const cases = [
    [{ memoryGB: 0.5 }, 1, "very low memory (0.5 GB)"],
    [{ mobile: true }, 2, "a phone or tablet"],
    [{ coarse: true, viewportW: 1000, viewportH: 690 }, 2, "a phone or tablet"],
    [{ memoryGB: 4 }, 2, "low memory (4 GB)"],
    [{ viewportW: 1280, viewportH: 650 }, 2, "a small viewport (1280x650@1)"],
    [{ viewportW: 1000, viewportH: 800 }, 2, "a small viewport (1000x800@1)"],
    [{ viewportW: 1366, viewportH: 768 }, 2, "a small viewport (1366x768@1)"],
    [{ viewportW: 1366, viewportH: 768, dpr: 1.25 }, 4, "desktop"],
    [{ memoryGB: 8 }, 4, "desktop"],
    [{}, 4, "desktop"],
  ];
  for (const [extra, tier, why] of cases) assert.deepEqual(autoTier({ ...base, ...extra }), { tier, why }, JSON.stringify(extra));
});

test("deviceInfo reads the page, with defaults where it says nothing", () => {
  assert.deepEqual(deviceInfo(), { dpr: 1, viewportW: 1280, viewportH: 720, coarse: false, mobile: false });
  const saved = Object.getOwnPropertyDescriptor(globalThis, "navigator");
  Object.assign(globalThis, { devicePixelRatio: 2, innerWidth: 800, innerHeight: 600, matchMedia: (q) => ({ matches: q === "(pointer: coarse)" }) });
  Object.defineProperty(globalThis, "navigator", { value: { deviceMemory: 2, userAgent: "Mozilla/5.0 (Linux; Android 14)" }, configurable: true });
  try {
    assert.deepEqual(deviceInfo(), { dpr: 2, viewportW: 800, viewportH: 600, coarse: true, mobile: true, memoryGB: 2 });
  } finally {
    for (const key of ["devicePixelRatio", "innerWidth", "innerHeight", "matchMedia"]) delete globalThis[key];
    if (saved) Object.defineProperty(globalThis, "navigator", saved);
    else delete globalThis.navigator;
  }
});

describe("FrameSampler", () => {
  test("29 frames in a minute report nothing; the first frame and the one after a gap are skipped", () => {
    const sampler = new FrameSampler(0);
    for (let i = 0; i < 30; i++) sampler.frame(200);
    assert.equal(sampler.count, 29);
    assert.equal(sampler.due(29999), false);
    assert.equal(sampler.due(30000), true);
    assert.equal(sampler.take(30000, {}), undefined);
    assert.equal(sampler.due(89999), false);
    assert.equal(sampler.due(90000), true);
    sampler.gap();
    sampler.frame(16);
    assert.equal(sampler.count, 0);
  });

  test("a report: percentiles in tenths of a millisecond and the page's figures", () => {
    const sampler = new FrameSampler(0, 1000, 2000);
    sampler.frame(999);
    const frames = [];
    for (let i = 1; i <= 100; i++) frames.push(i === 100 ? 1200.04 : 40 + i / 10);
    for (const ms of [...frames, 0, -1, 10000, 12000]) sampler.frame(ms);
    const report = sampler.take(5000, {
      renderer: "gpu", scale: 87.6, width: 1280, height: 70000, cores: 300, workers: 3, dpr: 1.5, gpu: "ANGLE (Intél)\n GeForce",
    });
    assert.deepEqual(report, {
      renderer: 1,
      scale: 88,
      frames: 100,
      activeDs: Math.round(frames.reduce((a, b) => a + b, 0) / 100),
      p50: 450,
      p95: 495,
      p99: 499,
      max: 12000,
      long: 1,
      width: 1280,
      height: 65535,
      cores: 255,
      threads: 4,
      dpr: 150,
      gpu: "ANGLE (Intl) GeForce",
    });
    assert.equal(sampler.nextAt, 7000);
    assert.equal(sampler.take(7000, {}), undefined, "the counters restarted");
  });

  test("a full buffer is due at once", () => {
    const sampler = new FrameSampler(0);
    sampler.frame(1);
    for (let i = 0; i < 16384; i++) sampler.frame(1);
    assert.equal(sampler.due(10), true);
    sampler.frame(1);
    assert.equal(sampler.count, 16385, "frames past the buffer still count");
  });
});

test("the swarm sway", () => {
  assert.equal(inSwarm([12, 452]), true);
  assert.equal(inSwarm([451]), true);
  assert.equal(inSwarm([545, 3]), false);
  assert.equal(inSwarm(undefined), false);
  const a = (4 * Math.PI) / 180;
  const { yaw, pitch } = swarmSway(1500);
  assert.ok(Math.abs(yaw - a * (0.65 * Math.sin(7.95) + 0.35 * Math.sin(17.55 + 1.1))) < 1e-12);
  assert.ok(Math.abs(pitch - 0.5 * a * (0.6 * Math.sin(6.15 + 0.4) + 0.4 * Math.sin(13.8 + 2.3))) < 1e-12);
  assert.deepEqual(swarmSway(0, 0), { yaw: 0, pitch: 0 });
});
