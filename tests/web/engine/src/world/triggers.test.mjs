import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { liftBody, parseTriggerText, readTriggers, TriggerRuntime } from "../../../../../web/engine/src/world/triggers.js";
import { ARENA_LAYOUT, ARENA_TRIGGERS, ARENA_WIDTH, ARENA_THINS, buildArena } from "../fixtures/arena.js";

const { switch: switchSlot, triggerDoor } = ARENA_LAYOUT.thins;
const LIFT = ARENA_LAYOUT.lift;

const floorAt = (arena, cx, cy) => arena.grid.cell(cx, cy).floorH;

// The fixture arena with its lift (trigger 1) keyed by `lift` and its door
// (trigger 2) by `door`.
function arenaWith({ lift = "", door = "", more = "" } = {}) {
  const triggers = `
[triggerdefs]
numtriggers = 9
[trigger01]
type = elevator
x1 = 7
y1 = 3
x2 = 8
y2 = 3
on_height = 64
${lift}
[trigger02]
type = door
${door}
${more}`;
  return buildArena({ triggers });
}

describe("reading Trigger.dat", () => {
  test("headers in any case, comments, line ends and the first key winning", () => {
    const sections = parseTriggerText(
      "stray = 1\r\n[TriggerDefs]  : the defs\r\nNumTriggers = 4 ; four\r\n[ Trigger01 ]\n\tType = Elevator \v\n" +
        "speed = 5\nspeed = 9\nnot a key\n[trigger01]\nspeed = 7\n[trigger02] trailing\nspeed = 3\n",
    );
    assert.deepEqual([...sections.keys()], ["triggerdefs", "trigger01"]);
    assert.deepEqual({ ...sections.get("trigger01") }, { type: "Elevator", speed: "5" });
    assert.deepEqual({ ...sections.get("triggerdefs") }, { numtriggers: "4" });
  });

  test("only sections numbered 1 to numtriggers, by number, are kept", () => {
    const cases = [
      ["numtriggers = 3", "[trigger01]\n[trigger03]\n[trigger04]\n[trigger3]\n", [1, 3]],
      ["", "[trigger01]\n", []],
      ["numtriggers = lots", "[trigger01]\n", []],
      ["numtriggers = 2000000000", "[trigger100]\n[trigger07]\n[trigger0]\n", [7, 100]],
      ["numtriggers = 5", "[trigger002]\nspeed = 1\n[trigger02]\nspeed = 2\n", [2]],
    ];
    for (const [defs, rest, ids] of cases) {
      const triggers = readTriggers(`[triggerdefs]\n${defs}\n${rest}`);
      assert.deepEqual([...triggers.keys()], ids, `${defs} with ${JSON.stringify(rest)}`);
    }
    assert.equal(readTriggers("[triggerdefs]\nnumtriggers = 5\n[trigger002]\nspeed = 1\n[trigger02]\nspeed = 2\n").get(2).speed, "1");
    assert.equal(readTriggers("").size, 0);
  });
});

describe("loading the runtime", () => {
  test("only triggers that a wall reaches, directly or through others, are loaded", () => {
    const arena = buildArena();
    assert.deepEqual([...arena.mechanics.triggers.keys()], [1, 2]);
    assert.ok(arena.mechanics.diagnostics.some((line) => line.includes("trigger 3")));

    // Without the door wall's own trigger, trigger 2 is still reached from the
    // lift's next_trigger; an enable reaches its target.
    const chained = buildArena({
      thins: ARENA_THINS.map((t) => (t.slot === triggerDoor ? { ...t, trigger: 0 } : t)),
      triggers: `${ARENA_TRIGGERS.replace("numtriggers = 3", "numtriggers = 6")}
[trigger01]
[trigger04]
activating_trigger = 5
[trigger05]
type = Enable
which = 6
[trigger06]
`,
    });
    assert.deepEqual([...chained.mechanics.triggers.keys()], [1, 2]);
    const enabled = buildArena({
      triggers: ARENA_TRIGGERS.replace("numtriggers = 3", "numtriggers = 6").replace(
        "next_trigger = 2",
        "next_trigger = 2\nactivating_trigger = 5",
      ) + "\n[trigger05]\ntype = ENABLE\nwhich = 6\n[trigger06]\ntype = teleport\n",
    });
    assert.deepEqual([...enabled.mechanics.triggers.keys()], [1, 2, 5, 6]);
    assert.equal(chained.doors.door(triggerDoor).managed, false, "its wall names no door trigger");
  });

  test("a lift's rectangle must lie inside the grid", () => {
    const cases = [
      ["x1 = 7\ny1 = 3\nx2 = 8\ny2 = 3", true],
      [`x1 = 7\ny1 = 3\nx2 = ${ARENA_WIDTH - 1}\ny2 = 3`, true],
      [`x1 = 7\ny1 = 3\nx2 = ${ARENA_WIDTH}\ny2 = 3`, false],
      ["x1 = 7\ny1 = 3\nx2 = 8\ny2 = 10", false],
      ["x1 = -1\ny1 = 3\nx2 = 8\ny2 = 3", false],
      ["x1 = 8\ny1 = 3\nx2 = 7\ny2 = 3", false],
      ["y1 = 3\ny2 = 3", false],
    ];
    for (const [rect, kept] of cases) {
      const arena = buildArena({
        triggers: `[triggerdefs]\nnumtriggers = 1\n[trigger01]\ntype = elevator\n${rect}\non_height = 64\n`,
      });
      assert.equal(arena.mechanics.triggers.has(1), kept, rect);
      assert.deepEqual(arena.mechanics.elevatorIds(), kept ? [1] : []);
    }
  });

  test("a lift that starts on lifts its cells at once", () => {
    const arena = arenaWith({ lift: "initial_state = 1" });
    assert.equal(floorAt(arena, 7, 3), 64);
    assert.equal(floorAt(arena, 8, 3), 64);
    assert.equal(floorAt(arena, 9, 3), 0);
    assert.equal(arena.mechanics.heightOf(1), 64);
    assert.deepEqual(arena.mechanics.elevator(1), { x1: 448, y1: 192, x2: 576, y2: 256, off: 0, on: 64 });
    assert.equal(arena.mechanics.heightOf(2), undefined);
  });
});

describe("lifts", () => {
  test("speed: 100 without the key, 1 for 0, the magnitude of a negative one", () => {
    const cases = [
      ["", 50],
      ["speed = 0", 0.5],
      ["speed = -40", 20],
      ["speed = quick", 0.5],
    ];
    for (const [key, after] of cases) {
      const arena = arenaWith({ lift: key });
      arena.mechanics.reconcileMechanics([{ id: 1, on: true, moving: true, height: 0 }]);
      const [move] = arena.mechanics.update(0.5);
      assert.equal(arena.mechanics.heightOf(1), after, key);
      assert.equal(floorAt(arena, 7, 3), Math.round(after), key);
      assert.equal(move.delta, Math.round(after), key);
    }
  });

  test("a moving lift stops at its target and moves its cells' surfaces", () => {
    const arena = arenaWith({ lift: "speed = 64\nmove_ceiling = 1\nmove_rooftop = 1" });
    const cell = () => {
      const { floorH, ceilH, roofH } = arena.grid.cell(7, 3);
      return [floorH, ceilH, roofH];
    };
    arena.mechanics.reconcileMechanics([{ id: 1, on: true, moving: true, height: 0 }]);
    arena.mechanics.update(0.5);
    assert.deepEqual(cell(), [32, 224, 32767], "the ceiling follows; no roof to move");
    const moves = arena.mechanics.update(1);
    assert.deepEqual(moves, [{ x1: 448, y1: 192, x2: 576, y2: 256, before: 32, delta: 32 }]);
    assert.equal(arena.mechanics.triggers.get(1).moving, false);
    assert.deepEqual(arena.mechanics.update(1), []);
    assert.deepEqual(cell(), [64, 256, 32767]);
  });

  test("heights a lift writes are held to the grid's 16-bit range", () => {
    for (const [height, floor, ceiling] of [
      [40000, 32767, 32766],
      [-40000, -32768, 192 - 32768],
    ]) {
      const arena = arenaWith({ lift: "move_ceiling = 1" });
      arena.mechanics.reconcileMechanics([{ id: 1, on: true, moving: false, height }]);
      assert.equal(floorAt(arena, 7, 3), floor);
      assert.equal(arena.grid.cell(7, 3).ceilH, ceiling, "a moved ceiling never becomes the open sky");
    }
  });

  test("a body 2 above a moving lift rides it; one 3 above is left behind", () => {
    const arena = arenaWith({ lift: "speed = 64" });
    arena.mechanics.reconcileMechanics([{ id: 1, on: true, moving: true, height: 0 }]);
    const moves = arena.mechanics.update(0.25);
    assert.deepEqual(moves.map((m) => [m.before, m.delta]), [[0, 16]]);
    const cases = [
      [{ x: 460, y: 200, z: 2 }, 18, true],
      [{ x: 460, y: 200, z: -2 }, 14, true],
      [{ x: 460, y: 200, z: 3 }, 3, false],
      [{ x: 576, y: 200, z: 0 }, 0, false],
      [{ x: 448, y: 255.5, z: 0 }, 16, true],
    ];
    for (const [body, z, moved] of cases) {
      const before = { ...body };
      assert.equal(arena.mechanics.liftBody(body, moves), moved, JSON.stringify(before));
      assert.equal(body.z, z);
    }
    assert.equal(liftBody({ x: 460, y: 200, z: 0 }, []), false);
  });
});

describe("doors and switches", () => {
  test("sweeps: the rate's sign sets the way round", () => {
    const cases = [
      ["start_angle = 0\nend_angle = 270\nmax_angle_rate = -90", -90],
      ["start_angle = 0\nend_angle = 90\nmax_angle_rate = 50", 90],
      ["start_angle = 90\nend_angle = 0", 270],
      ["start_angle = 0\nend_angle = 90\nmax_angle_rate = -10", -270],
    ];
    for (const [keys, sweep] of cases) {
      assert.equal(arenaWith({ door: keys }).mechanics.triggers.get(2).sweep, sweep, keys);
    }
  });

  test("a door swung by -90 degrees turns its wall about the first end", () => {
    const arena = arenaWith({ door: "start_angle = 0\nend_angle = 270\nmax_angle_rate = -90" });
    arena.mechanics.reconcileMechanics([{ id: 2, on: true, moving: false, position: 1 }]);
    const wall = arena.doors.thin(triggerDoor);
    assert.deepEqual([wall.x1, wall.y1], [512, 480]);
    assert.ok(Math.abs(wall.x2 - 512) < 1e-9 && Math.abs(wall.y2 - 416) < 1e-9, `${wall.x2},${wall.y2}`);
    assert.ok(arena.doors.inCell(8, 6).includes(triggerDoor), "re-indexed where it now stands");
  });

  test("a sliding door moves at its rate over its travel and reports its state to the doors", () => {
    const arena = buildArena();
    const door = arena.doors.door(triggerDoor);
    const wall = arena.doors.thin(triggerDoor);
    arena.mechanics.reconcileMechanics([{ id: 2, on: true, moving: true, position: 0 }]);
    arena.mechanics.update(0.25);
    assert.deepEqual([door.openness, door.state, wall.x1, wall.x2], [0.5, "opening", 544, 608]);
    assert.equal(arena.doors.bodyStops(560, 455, 560, 505, 0, 64), true, "a managed door's own openness opens nothing");
    arena.mechanics.update(0.5);
    assert.deepEqual([door.openness, door.state, wall.x1, wall.x2], [1, "open", 576, 640]);
    assert.equal(arena.doors.bodyStops(560, 455, 560, 505, 0, 64), false, "its wall slid out of the way");
    assert.ok(arena.doors.inCell(9, 7).includes(triggerDoor), "re-indexed where it now stands");
    assert.equal(arena.doors.castCell(8, 7, 544, 400, 0, 1, 1000), undefined, "the doorway is clear for rays");
    arena.mechanics.reconcileMechanics([{ id: 2, on: false, moving: true, position: 1 }]);
    arena.mechanics.update(0.25);
    assert.deepEqual([door.openness, door.state], [0.5, "closing"]);
  });

  test("a switch shows texture_on and texture_off, or its own texture where that is 0", () => {
    const cases = [
      ["texture_on = 21", 21, 20],
      ["texture_on = 0\ntexture_off = 22", 20, 22],
      ["", 20, 20],
    ];
    for (const [keys, on, off] of cases) {
      const arena = arenaWith({ lift: keys });
      const face = () => arena.doors.thin(switchSlot).texture;
      assert.equal(face(), off, `${keys}: off`);
      arena.mechanics.reconcileMechanics([{ id: 1, on: true }]);
      assert.equal(face(), on, `${keys}: on`);
      arena.mechanics.reconcileMechanics([{ id: 1, on: false }]);
      assert.equal(face(), off, `${keys}: off again`);
    }
  });
});

describe("server states", () => {
  test("states are adopted, lifts set at once, and changes sound where the mechanism is", () => {
    const arena = buildArena();
    const sounds = [];
    arena.mechanics.onSound = (...args) => sounds.push(args);
    const moves = arena.mechanics.reconcileMechanics([
      { id: 1, on: true, enabled: true, moving: false, height: 64, position: 1, hold: true },
      { id: 2, on: true, enabled: false, moving: false, position: 1 },
      { id: 9, on: true },
    ]);
    assert.deepEqual(moves, [{ x1: 448, y1: 192, x2: 576, y2: 256, before: 0, delta: 64 }]);
    assert.deepEqual(sounds, [
      [11, 700, 224, "elevator"],
      [13, 544, 480, "door"],
    ]);
    const lift = arena.mechanics.triggers.get(1);
    assert.deepEqual([lift.on, lift.enabled, lift.hold, lift.height], [true, true, true, 64]);
    assert.equal(arena.mechanics.triggers.get(2).enabled, false);
    assert.equal(floorAt(arena, 8, 3), 64);
    assert.deepEqual([arena.doors.door(triggerDoor).state, arena.doors.thin(triggerDoor).x1], ["open", 576]);

    sounds.length = 0;
    arena.mechanics.reconcileMechanics([{ id: 1, on: true, height: 64 }]);
    assert.deepEqual(sounds, [], "no change, no sound");
    assert.deepEqual([lift.enabled, lift.hold], [true, true], "fields left out keep their values");
    arena.mechanics.reconcileMechanics([{ id: 1, on: false, height: 64 }]);
    assert.deepEqual(sounds, [[12, 700, 224, "elevator"]]);
  });

  test("a door's position from the server is held to 0..1, so its wall never slides past its travel", () => {
    const cases = [
      [0.25, 0.25, 528],
      [3, 1, 576],
      [-2, 0, 512],
      [1e9, 1, 576],
      ["x", 0, 512],
      [null, 0, 512],
    ];
    for (const [position, openness, x1] of cases) {
      const arena = buildArena();
      arena.mechanics.reconcileMechanics([{ id: 2, on: true, moving: false, position }]);
      const door = arena.doors.door(triggerDoor);
      assert.deepEqual([door.openness, arena.doors.thin(triggerDoor).x1], [openness, x1], String(position));
    }
  });

  test("a mechanism without a wall sounds at its rectangle's centre; sound 0 is silent", () => {
    const arena = buildArena({
      thins: ARENA_THINS.filter((t) => t.slot !== switchSlot),
      triggers: `[triggerdefs]\nnumtriggers = 2\n[trigger02]\ntype = door\nnext_trigger = 1\non_sound = 0\n` +
        `[trigger01]\ntype = elevator\nx1 = 7\ny1 = 3\nx2 = 8\ny2 = 3\non_sound = 5\n`,
    });
    const sounds = [];
    arena.mechanics.onSound = (...args) => sounds.push(args);
    arena.mechanics.reconcileMechanics([
      { id: 1, on: true, height: 0 },
      { id: 2, on: true },
    ]);
    assert.deepEqual(sounds, [[5, 512, 224, "elevator"]]);
  });
});

describe("controls", () => {
  test("the nearest control in reach at eye height, with its trigger", () => {
    const arena = buildArena();
    const cases = [
      ["beside the switch", [680, 224, 54], switchSlot],
      ["beside the gate", [544, 460, 54], triggerDoor],
      ["too far", [700 - 96, 224, 54], undefined],
      ["far above", [680, 224, 16 + 64 + 49], undefined],
      ["just in reach above", [680, 224, 16 + 64 + 48], switchSlot],
      ["far below", [680, 224, 16 - 49], undefined],
    ];
    for (const [name, [x, y, z], slot] of cases) {
      assert.equal(arena.mechanics.nearestControl(x, y, z)?.slot, slot, name);
    }
    assert.equal(arena.mechanics.nearestControl(680, 224, 54).trigger, LIFT.trigger);
    assert.equal(arena.mechanics.nearestControl(680, 224, 54, (x) => x < 650), undefined);
    assert.equal(new TriggerRuntime().nearestControl(0, 0, 0), undefined);
  });
});
