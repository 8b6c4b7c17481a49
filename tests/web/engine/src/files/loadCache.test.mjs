import { describe, test, mock } from "node:test";
import assert from "node:assert/strict";

import { LoadCache, retryPoller } from "../../../../../web/engine/src/files/loadCache.js";

const settle = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

describe("LoadCache", () => {
  test("shares one load per key while it is pending and after it finishes", async () => {
    const cache = new LoadCache();
    let starts = 0;
    const start = async () => ++starts;
    const a = cache.get("k", start);
    const b = cache.get("k", start);
    assert.equal(a, b);
    assert.equal(await a, 1);
    assert.equal(await cache.get("k", start), 1);
    assert.equal(starts, 1);
    assert.equal(cache.has("k"), true);
    assert.equal(cache.size, 1);
  });

  test("a failed load is dropped so the next call starts again", async () => {
    const cache = new LoadCache();
    let starts = 0;
    await assert.rejects(
      cache.get("k", async () => {
        starts++;
        throw new Error("down");
      }),
      /down/,
    );
    await settle();
    assert.equal(cache.has("k"), false);
    assert.equal(await cache.get("k", async () => ++starts), 2);
  });

  test("a start that throws at once is a failed load", async () => {
    const cache = new LoadCache();
    await assert.rejects(
      cache.get("k", () => {
        throw new Error("sync");
      }),
      /sync/,
    );
    await settle();
    assert.equal(cache.size, 0);
  });

  test("keep false, or a keep function that says no, drops the load when it finishes", async () => {
    const cache = new LoadCache();
    await cache.get("a", async () => 1, false);
    await cache.get("b", async () => undefined, (result) => result !== undefined);
    await cache.get("c", async () => 3, (result) => result !== undefined);
    await settle();
    assert.deepEqual(["a", "b", "c"].map((k) => cache.has(k)), [false, false, true]);
  });

  test("forget and clear", async () => {
    const cache = new LoadCache();
    await cache.get("a", async () => 1);
    await cache.get("b", async () => 2);
    cache.forget("a");
    assert.equal(cache.has("a"), false);
    cache.clear();
    assert.equal(cache.size, 0);
  });

  test("a forgotten load that later fails does not remove its replacement", async () => {
    const cache = new LoadCache();
    let fail;
    const first = cache.get("k", () => new Promise((_, reject) => (fail = reject)));
    cache.forget("k");
    const second = cache.get("k", async () => "fresh");
    fail(new Error("old"));
    await assert.rejects(first);
    await settle();
    assert.equal(cache.get("k", async () => "other"), second);
  });
});

describe("retryPoller", () => {
  test("calls again after the growing delays until an attempt answers true", async () => {
    mock.timers.enable({ apis: ["setTimeout"] });
    try {
      const results = [false, "fail", false, true];
      let calls = 0;
      const poller = retryPoller(async () => {
        const r = results[calls++];
        if (r === "fail") throw new Error("no sound bank");
        return r;
      });
      await settle();
      assert.equal(poller.attempts, 1);
      mock.timers.tick(4999);
      await settle();
      assert.equal(poller.attempts, 1);
      mock.timers.tick(1);
      await settle();
      assert.equal(poller.attempts, 2);
      mock.timers.tick(15000);
      await settle();
      assert.equal(poller.attempts, 3);
      mock.timers.tick(30000);
      await settle();
      assert.equal(poller.attempts, 4);
      mock.timers.tick(600000);
      await settle();
      assert.equal(poller.attempts, 4);
    } finally {
      mock.timers.reset();
    }
  });

  test("with wait, the first attempt comes after the first delay and the next delays shift by one", async () => {
    const scheduled = [];
    const timer = (fn, ms) => {
      scheduled.push(ms);
      queueMicrotask(fn);
      return scheduled.length;
    };
    const poller = retryPoller(async () => false, { wait: true, tries: 6, timer });
    for (let i = 0; i < 20; i++) await settle();
    assert.equal(poller.attempts, 6);
    assert.deepEqual(scheduled, [5000, 15000, 30000, 60000, 60000, 60000]);
  });

  test("stops after `tries` attempts, and stop cancels the pending call", async () => {
    const scheduled = [];
    const cleared = [];
    const timers = [];
    const timer = (fn, ms) => {
      scheduled.push(ms);
      timers.push(fn);
      return timers.length;
    };
    const poller = retryPoller(async () => false, { tries: 3, delaysMs: [1, 2], timer, clearTimer: (id) => cleared.push(id) });
    await settle();
    timers[0]();
    await settle();
    timers[1]();
    await settle();
    assert.equal(poller.attempts, 3);
    assert.deepEqual(scheduled, [1, 2]);

    const other = retryPoller(async () => false, { timer, clearTimer: (id) => cleared.push(id) });
    await settle();
    other.stop();
    assert.deepEqual(cleared, [timers.length]);
    timers[timers.length - 1]();
    await settle();
    assert.equal(other.attempts, 1);
  });
});
