import { afterEach, beforeEach, describe, test } from "node:test";
import assert from "node:assert/strict";

import {
  autoFloor,
  crispUpscale,
  fullScale,
  inSwarm,
  onBodyDetailChange,
  readAutoScale,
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
    assert.equal(readAutoScale("cpu"), 0.6);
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
      assert.equal(readAutoScale(renderer), scale, JSON.stringify(items));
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
