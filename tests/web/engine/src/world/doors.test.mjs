import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { DoorSet } from "../../../../../web/engine/src/world/doors.js";
import { MiscTables } from "../../../../../web/engine/src/world/miscTables.js";
import { buildMiscDat } from "../fixtures/misc.js";
import { ARENA_LAYOUT, buildArena } from "../fixtures/arena.js";

const { handDoor, triggerDoor, ladder, wall, switch: switchSlot, disabled } = ARENA_LAYOUT.thins;

// A door set over free-standing walls in a small grid.
function doorsOf(thins, width = 4, height = 4) {
  const doors = new DoorSet();
  doors.load(new MiscTables(buildMiscDat({ thins })).thins, width, height);
  return doors;
}

// Sets a door to an openness as its owner would: the trigger runtime for a
// managed door, the player for a hand door.
function setOpen(door, openness) {
  door.openness = openness;
  door.state = openness >= 1 ? "open" : "opening";
}

describe("loading and the cell index", () => {
  test("only enabled walls are held; each door starts closed", () => {
    const { doors } = buildArena();
    assert.equal(doors.thinCount(), 5);
    assert.equal(doors.allThins()[disabled], null);
    assert.equal(doors.thin(disabled), undefined);
    assert.deepEqual(
      doors.list().map((d) => [d.slot, d.state, d.openness, d.changedAt]),
      [
        [handDoor, "closed", 0, 0],
        [triggerDoor, "closed", 0, 0],
      ],
    );
    assert.equal(doors.door(switchSlot), undefined);
    assert.deepEqual([doors.door(handDoor).cx, doors.door(handDoor).cy], [384, 160]);
  });

  test("a wall along a cell boundary is in the cells on both sides", () => {
    const { doors } = buildArena();
    // The hand door runs down x = 384 from y = 128 to 192; its ends lie on
    // the upper edges of rows 2 and 3.
    for (const [cx, cy] of [[5, 1], [6, 1], [5, 2], [6, 2], [5, 3], [6, 3]]) {
      assert.ok(doors.inCell(cx, cy).includes(handDoor), `cell ${cx},${cy}`);
    }
    assert.ok(!doors.inCell(4, 2).includes(handDoor));
    assert.ok(!doors.inCell(7, 2).includes(handDoor));
    for (const [cx, ox, rx] of [[5, 330, 1], [6, 440, -1]]) {
      assert.equal(doors.castCell(cx, 2, ox, 150, rx, 0, 1000)?.thin.slot, handDoor, `seen from cell ${cx}`);
    }
    assert.equal(doors.occupied[2 * 12 + 5], 1);
    assert.equal(doors.occupied[2 * 12 + 2], 0);
    assert.deepEqual(doors.bucketAt(2 * 12 + 6), doors.inCell(6, 2));
    assert.deepEqual(doors.inCell(-1, 0), []);
  });

  test("a moved wall is re-bucketed, and the cell lists stay in slot order", () => {
    const { doors } = buildArena();
    const plain = doors.thin(wall);
    Object.assign(plain, { x1: 400, y1: 140, x2: 420, y2: 150 });
    doors.reindex([wall]);
    assert.deepEqual(doors.inCell(6, 8), []);
    assert.equal(doors.occupied[8 * 12 + 6], 0);
    assert.deepEqual(doors.inCell(6, 2), [handDoor, wall]);
    const lad = doors.thin(ladder);
    Object.assign(lad, { x1: 410, y1: 170, x2: 430, y2: 170 });
    doors.reindex([ladder]);
    assert.deepEqual(doors.inCell(6, 2), [handDoor, ladder, wall]);
    doors.reindex();
    assert.deepEqual(doors.inCell(6, 2), [handDoor, ladder, wall]);
  });
});

describe("hand-operated doors", () => {
  test("opened at openness 0.5 a door is open 275 ms later and starts closing 4,000 ms after", () => {
    const { doors } = buildArena();
    const door = doors.use(380, 170, 0);
    assert.equal(door.slot, handDoor);
    doors.update(550);
    assert.equal(door.state, "open");
    doors.update(4550);
    assert.equal(door.state, "open");
    doors.update(4551);
    assert.equal(door.state, "closing");
    doors.update(4551 + 275);
    assert.equal(door.openness, 0.5);

    const t = 4551 + 275;
    assert.equal(doors.use(380, 170, t), door);
    assert.equal(door.state, "opening");
    doors.update(t + 274);
    assert.equal(door.state, "opening");
    doors.update(t + 275);
    assert.deepEqual([door.state, door.openness, door.changedAt], ["open", 1, t + 275]);
    doors.update(t + 275 + 4000);
    assert.equal(door.state, "open");
    doors.update(t + 275 + 4001);
    assert.equal(door.state, "closing");
  });

  test("use turns a moving door back from where it stands", () => {
    const { doors } = buildArena();
    const door = doors.use(380, 170, 1000);
    doors.update(1165);
    assert.ok(Math.abs(door.openness - 0.3) < 1e-9);
    doors.use(380, 170, 1165);
    assert.equal(door.state, "closing");
    doors.update(1165);
    assert.ok(Math.abs(door.openness - 0.3) < 1e-9);
    doors.update(1330);
    assert.deepEqual([door.state, door.openness], ["closed", 0]);
  });

  test("use leaves a managed door alone, though nearest still finds it", () => {
    const { doors } = buildArena();
    const gate = doors.door(triggerDoor);
    assert.equal(gate.managed, true);
    assert.equal(doors.operable(triggerDoor), false);
    assert.equal(doors.operable(handDoor), true);
    assert.equal(doors.operable(wall), false);
    assert.equal(doors.nearest(544, 470), gate);
    assert.equal(doors.use(544, 470, 0), undefined);
    doors.update(10000);
    assert.deepEqual([gate.state, gate.openness], ["closed", 0]);
    assert.equal(doors.nearest(544, 470 - 97), undefined, "beyond the 96 reach");
    assert.equal(doors.nearest(544, 470 - 97, 200), gate);
  });
});

describe("open doors and what they stop", () => {
  // [door slot, a point on what is left of its leaf at 0.9 open, a move across it there]
  const crossings = [
    [handDoor, [384, 131], [360, 131, 410, 131]],
    [triggerDoor, [515, 480], [515, 455, 515, 505]],
  ];

  test("at openness 0.9 a hand door stops nothing, a managed one still stops everything", () => {
    for (const [slot, [px, py], [x0, y0, x1, y1]] of crossings) {
      const { doors } = buildArena();
      setOpen(doors.door(slot), 0.9);
      doors.door(slot).state = "open";
      const stops = !doors.operable(slot);
      assert.equal(doors.bodyStops(x0, y0, x1, y1, 0, 64), stops, `body, slot ${slot}`);
      assert.equal(doors.blocksSegment(x0, y0, x1, y1, 32), stops, `segment, slot ${slot}`);
      assert.equal(doors.blocksAt(px, py, 32, 10), stops, `point, slot ${slot}`);
    }
  });

  test("rays still hit what is left of a hand door's leaf; a managed door reports no openness", () => {
    const { doors } = buildArena();
    setOpen(doors.door(handDoor), 0.9);
    const near = doors.castCell(5, 2, 330, 130, 1, 0, 1000);
    assert.equal(near.thin.slot, handDoor);
    assert.ok(Math.abs(near.distance - 54) < 1e-9);
    assert.ok(Math.abs(near.u - 2 / 64) < 1e-9);
    assert.equal(near.openness, 0.9);
    assert.equal(doors.castCell(5, 2, 330, 150, 1, 0, 1000), undefined, "past the leaf at 0.1");

    setOpen(doors.door(triggerDoor), 0.9);
    const gate = doors.castCell(8, 7, 570, 400, 0, 1, 1000);
    assert.equal(gate.thin.slot, triggerDoor);
    assert.equal(gate.openness, 0);
  });

  test("a half-open hand door passes rays, segments and bodies only through its open half", () => {
    const { doors } = buildArena();
    setOpen(doors.door(handDoor), 0.5);
    // Its leaf retracts towards (384, 128): y 128..160 is closed, 160..192 open.
    const cases = [
      [140, true],
      [170, false],
    ];
    for (const [y, closed] of cases) {
      assert.equal(doors.castCell(5, 2, 330, y, 1, 0, 1000) !== undefined, closed, `ray at ${y}`);
      assert.equal(doors.blocksSegment(360, y, 410, y, 32), closed, `segment at ${y}`);
      assert.equal(doors.bodyStops(360, y, 410, y, 0, 64), closed, `body at ${y}`);
    }
    assert.equal(doors.blocksAt(384, 170, 32, 4), false);
    assert.equal(doors.blocksAt(384, 150, 32, 4), true);
  });

  test("skipping operable doors passes hand doors but not managed ones", () => {
    const { doors } = buildArena();
    const [[, , hand], [, , gate]] = crossings;
    assert.equal(doors.bodyStops(...hand, 0, 64), true);
    assert.equal(doors.bodyStops(...hand, 0, 64, true), false);
    assert.equal(doors.blocksSegment(...hand, 32, 0, 32, true), false);
    assert.equal(doors.bodyStops(...gate, 0, 64, true), true);
  });

  test("a moving leaf stops a body coming closer, not one moving away", () => {
    const { doors } = buildArena();
    const door = doors.use(380, 160, 0);
    doors.update(275);
    assert.equal(door.state, "opening");
    const cases = [
      [[390, 140], undefined, true],
      [[390, 140], { x: 395, y: 140 }, true],
      [[395, 140], { x: 390, y: 140 }, false],
      [[401, 140], undefined, false],
      [[390, 140, 200], undefined, false],
    ];
    for (const [[x, y, z = 0], prev, blocked] of cases) {
      assert.equal(doors.movingLeafAt(x, y, z, 64, false, prev), blocked, `${x},${y} from ${prev?.x}`);
    }
    // A leaf in motion does not hold the body off by 16 as a wall does.
    assert.equal(doors.bodyStops(400, 140, 395, 140, 0, 64), false);
    doors.update(10000);
    doors.update(20000);
    doors.update(21000);
    assert.equal(door.state, "closed");
    assert.equal(doors.bodyStops(400, 140, 395, 140, 0, 64), true);
  });
});

describe("walls", () => {
  test("a body walking at a wall stops 16 from it, and is never stopped walking away", () => {
    const { doors } = buildArena();
    // The plain wall runs down x = 400 from y = 520 to 568.
    for (const step of [1, 3, 7.5]) {
      let x = 460;
      while (!doors.bodyStops(x, 544, x - step, 544, 0, 64)) x -= step;
      assert.ok(x - 400 >= 16 && x - 400 < 16 + step, `step ${step}: stopped at ${x}`);
      for (let from = 401; from < 460; from += step) {
        assert.equal(doors.bodyStops(from, 544, from + step, 544, 0, 64), false, `away from ${from}`);
      }
    }
    assert.equal(doors.bodyStops(440, 544, 360, 544, 0, 64), true, "one long step across");
    assert.equal(doors.bodyStops(410, 544, 410, 530, 0, 64), false, "along it");
  });

  test("past a wall's ends and above or below it nothing stops the body", () => {
    const { doors } = buildArena();
    const cases = [
      ["beyond the end", [440, 600, 390, 600, 0], false],
      ["into the end cap", [400, 580, 400, 571, 0], true],
      ["out of the end cap", [400, 571, 400, 580, 0], false],
      ["above its top", [440, 544, 360, 544, 129], false],
      ["feet just under its top", [440, 544, 360, 544, 127], true],
      ["head more than 16 below its bottom", [440, 544, 360, 544, -81], false],
      ["head within 16 of its bottom", [440, 544, 360, 544, -79], true],
    ];
    for (const [name, [x0, y0, x1, y1, z], stops] of cases) {
      assert.equal(doors.bodyStops(x0, y0, x1, y1, z, 64), stops, name);
    }
  });

  test("segments meet a wall only inside its height, the pad reaching under it", () => {
    const { doors } = buildArena();
    // The switch stands from z 16 to 80 on x = 700.
    const cases = [
      [30, 0, 30, true],
      [10, 0, 10, false],
      [10, 8, 10, true],
      [81, 0, 81, false],
      [0, 0, 160, true],
      [100, 0, 120, false],
    ];
    for (const [z0, pad, z1, blocked] of cases) {
      assert.equal(doors.blocksSegment(680, 224, 720, 224, z0, pad, z1), blocked, `z ${z0}..${z1} pad ${pad}`);
    }
  });

  test("ladders stop nothing, but rays hit them", () => {
    const { doors } = buildArena();
    assert.equal(doors.bodyStops(416, 80, 416, 50, 0, 64), false);
    assert.equal(doors.bodyStops(416, 90, 416, 70, 0, 64), false);
    assert.equal(doors.blocksSegment(416, 80, 416, 50, 32), false);
    assert.equal(doors.blocksAt(416, 66, 32, 10), false);
    const hit = doors.castCell(6, 1, 416, 100, 0, -1, 1000);
    assert.equal(hit.thin.slot, ladder);
    assert.equal(hit.distance, 36);
  });

  test("ray casts keep the nearest hit and list each wall once, within near and far", () => {
    const doors = doorsOf([
      { slot: 0, x1: 100, y1: 0, x2: 100, y2: 64, kind: 0, height: 64, enabled: 1 },
      { slot: 1, x1: 80, y1: 0, x2: 80, y2: 64, kind: 0, height: 64, enabled: 1 },
      { slot: 2, x1: 70, y1: 10, x2: 120, y2: 10, kind: 0, height: 64, enabled: 1 },
    ]);
    const hits = [];
    const nearest = doors.castCell(1, 0, 10, 32, 1, 0, 1000, hits);
    assert.equal(nearest.thin.slot, 1);
    doors.castCell(1, 0, 10, 32, 1, 0, 1000, hits);
    assert.deepEqual(hits.map((h) => [h.thin.slot, h.distance]), [[0, 90], [1, 70]]);
    assert.equal(doors.castCell(1, 0, 10, 32, 1, 0, 80)?.thin.slot, 1, "nearer than far");
    assert.equal(doors.castCell(1, 0, 10, 32, 1, 0, 70), undefined, "far is not reached");
    assert.equal(doors.castCell(1, 0, 10, 32, 1, 0, 1000, undefined, 71).thin.slot, 0, "past near");
    const few = [];
    doors.castCell(1, 0, 10, 32, 1, 0, 1000, few, 0, 1);
    assert.equal(few.length, 1);
    assert.equal(doors.castCell(1, 0, 110, 32, 1, 0, 1000), undefined, "behind the origin");
  });

  test("a wall's thickness lengthens it for rays", () => {
    const doors = doorsOf([{ slot: 0, x1: 100, y1: 0, x2: 100, y2: 40, kind: 0, height: 64, thickness: 8, enabled: 1 }]);
    // Half the thickness (4) reaches beyond each end, and hits there are clamped to the end.
    assert.equal(doors.castCell(1, 0, 10, 43, 1, 0, 1000)?.u, 1);
    assert.equal(doors.castCell(1, 0, 10, 45, 1, 0, 1000), undefined);
    assert.equal(doors.castCell(1, 0, 10, -3, 1, 0, 1000)?.u, 0);
  });

  test("a query from inside another query's callback sees its own walls", () => {
    const doors = doorsOf([
      { slot: 0, x1: 100, y1: 0, x2: 100, y2: 64, kind: 0, height: 64, enabled: 1 },
      { slot: 1, x1: 140, y1: 0, x2: 140, y2: 64, kind: 0, height: 64, enabled: 1 },
    ]);
    const outer = [];
    const inner = [];
    const blocked = doors.blocksSegment(80, 32, 160, 32, 10, 0, 10, false, (thin) => {
      outer.push(thin.slot);
      inner.push(doors.blocksSegment(80, 20, 160, 20, 10));
    });
    assert.equal(blocked, true);
    assert.deepEqual(outer, [0, 1]);
    assert.deepEqual(inner, [true, true]);
    assert.equal(doors.blocksSegment(80, 32, 160, 32, 10), true, "stamps still work afterwards");
  });
});
