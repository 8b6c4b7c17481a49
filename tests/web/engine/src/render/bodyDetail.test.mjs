import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { memoryStorageEachTest } from "../../../src/app/memoryStorage.mjs";
import { BodyDetail, DetailGovernor, autoTier, deviceInfo } from "../../../../../web/engine/src/render/bodyDetail.js";

memoryStorageEachTest();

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
