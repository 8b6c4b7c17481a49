import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { memoryStorageEachTest } from "../../../src/app/memoryStorage.mjs";
import { AutoScale, ShownFrames, poolFrameCost } from "../../../../../web/engine/src/render/autoScale.js";

const local = memoryStorageEachTest();
const GOAL = 1000 / 55;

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
  local.storage.items.set("vq.view.autoScale.v2", scale.toFixed(3));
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
    assert.equal(local.storage.items.get("vq.view.autoScale.v2"), auto.scale.toFixed(3));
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
    local.storage.items.set("vq.view.autoScale.gpu", "1.000");
    const auto = new AutoScale({ renderer: "gpu", pinned: new Map() });
    const busy = drive(auto, 0, 30000, { frame: () => 30, cost: () => 25, gpu: () => 3 });
    assert.deepEqual(busy.changes.filter((c) => c.to < c.from), []);
    const bound = drive(auto, busy.now, busy.now + 30000, { frame: () => 30, cost: () => 6, gpu: () => 20, stop: () => true });
    assert.equal(bound.changes.length, 1);
    assert.ok(Math.abs(bound.changes[0].to - Math.max(0.6, Math.sqrt((0.85 * GOAL) / 30))) < 1e-9);
  });

  test("setRenderer takes that renderer's remembered scale; setFloor raises the scale to the floor", () => {
    local.storage.items.set("vq.view.autoScale.gpu", "0.800");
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

describe("the player's frames", () => {
  test("an interval is counted between the animation frames that found a new picture", () => {
    const shown = new ShownFrames();
    const seen = [[0, 0], [16, 1], [33, 2], [50, 2], [66, 2], [83, 3], [100, 5], [116, 5]].map(([t, n]) => shown.frame(t, n));
    assert.deepEqual(seen, [undefined, undefined, 17, undefined, undefined, 50, 17, undefined]);
  });

  test("the pool's frame costs the longer of the page's work and the slowest lane", () => {
    assert.equal(poolFrameCost(3, { landMs: 2, slowestMs: 9 }), 9);
    assert.equal(poolFrameCost(7, { landMs: 4, slowestMs: 9 }), 11);
  });
});

describe("AutoScale fed by the strip pool", () => {
  // Replays the arena's frames: the page's animation frames come every
  // `display(scale)` ms; the pool, two frames in flight, lands a picture
  // every `display` or every frame's work, whichever is longer, and the
  // player sees it at the next animation frame. A change of scale drops the
  // frames in flight. `lands(k)` is where in its period the k-th picture
  // lands. The feed is the controller's: the interval between animation
  // frames that found a new picture, and the pool frame's cost.
  function replay(auto, until, { display, work, lands = () => 0 }) {
    const shown = new ShownFrames();
    const changes = [];
    let presented = 0;
    let next = 0;
    for (let now = 0; now < until; now += display(auto.scale)) {
      const w = work(auto.scale);
      const period = Math.max(display(auto.scale), Math.max(w.step + w.landMs, w.slowestMs));
      while (next + lands(presented) * period < now) {
        presented += 1;
        next += period;
      }
      const interval = shown.frame(now, presented);
      const from = auto.scale;
      if (auto.update(interval, w.slowestMs, poolFrameCost(w.step, w), now)) {
        changes.push({ at: now, from, to: auto.scale });
        next = now + 2 * period;
      }
    }
    return changes;
  }

  // Each starts at 0.6, the new player's scale, and ends at full scale
  // within half a minute; `down` says whether it may step down on the way.
  const toFullScale = [
    // What the bench found in the browser, walking: a picture at every
    // animation frame, each frame 29 ms from start to canvas at full scale
    // with two in flight, lanes under 10 ms; the governor never left 0.6.
    {
      name: "frames on time with room in the lanes step up to full scale within half a minute",
      display: () => 1000 / 60,
      work: (s) => ({ step: 2.5, landMs: 1.5, slowestMs: 9 * s * s }),
      down: false,
    },
    // What the bench found in the app painted without compositing on a
    // virtual display: the animation frames follow the drawing, not a
    // display's refresh (as on a display faster than the drawing), so each
    // step up lengthens them a little though they stay well on time.
    // Counted as a loss, every step up went back and the scale stayed at 70 %.
    {
      name: "frames that follow the drawing step up to full scale while they stay on time",
      display: (s) => 6 + 10 * s * s,
      work: (s) => ({ step: 2.5, landMs: 1.5, slowestMs: 9 * s * s }),
      down: false,
    },
    // What the bench found in the app composited: the engine's compositing
    // held the animation frames at 20-22 ms whatever the scale; the page's
    // step is 7 ms.
    {
      name: "late frames that a smaller picture does not quicken end at full scale",
      display: (s) => 20 + 2 * s * s,
      work: (s) => ({ step: 7, landMs: 1, slowestMs: 10 * s * s }),
      down: true,
    },
  ];
  for (const { name, display, work, down } of toFullScale) {
    test(name, () => {
      const auto = software(0.6);
      const changes = replay(auto, 30000, { display, work });
      assert.equal(auto.scale, 1, JSON.stringify(changes));
      if (!down) assert.deepEqual(changes.filter((c) => c.to < c.from), [], "never down");
    });
  }

  // Walking at full scale the pool has two frames in flight: the pictures
  // land just after one animation frame and just before the next in turn,
  // 5 and 28 ms apart, yet one reaches each animation frame. Timed from one
  // picture's end to the next, half the frames looked late (the median of
  // the pairs is the longer), and the scale stepped down while the player
  // had 60 frames a second.
  test("pictures that land unevenly between animation frames, one at each, are on time", () => {
    const auto = software(1);
    const changes = replay(auto, 30000, {
      display: () => 1000 / 60,
      work: () => ({ step: 2.5, landMs: 4, slowestMs: 12 }),
      lands: (k) => (k % 2 ? 0.9 : 0.1),
    });
    assert.deepEqual(changes, []);
    assert.equal(auto.scale, 1);
  });

  test("late frames held by the lanes step down until the pictures come on time, and stay there", () => {
    const auto = software(1);
    const changes = replay(auto, 30000, {
      display: () => 1000 / 60,
      work: (s) => ({ step: 2.5, landMs: 1.5, slowestMs: 30 * s * s }),
    });
    assert.ok(changes.length > 0 && changes[0].to < 1, JSON.stringify(changes));
    assert.ok(30 * auto.scale ** 2 <= GOAL, `${auto.scale}: ${JSON.stringify(changes)}`);
    assert.deepEqual(changes.filter((c) => c.at > 20000), [], "settled");
  });
});
