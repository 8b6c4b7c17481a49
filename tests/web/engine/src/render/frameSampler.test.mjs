import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { FrameSampler } from "../../../../../web/engine/src/render/frameSampler.js";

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
