import { describe, test } from "node:test";
import assert from "node:assert/strict";

import {
  adoptReported,
  arenaSpeedMods,
  canStandUp,
  climbLadder,
  edgePush,
  floorAt,
  footstep,
  gaitSpeed,
  gaitStep,
  inPool,
  jumpFactor,
  ladderAhead,
  launchSpeed,
  levitatePush,
  maxWalkDistance,
  moveBy,
  moveMods,
  needsCrouch,
  obstacleSegmentHit,
  ownSpeedFactor,
  probe,
  propSegmentHit,
  reachablePoint,
  roomToStand,
  runningThreshold,
  runsTooFast,
  stepTo,
  verticalStep,
  walkerStep,
  waterSpeedFactor,
  yawToDirection,
  directionToYaw,
} from "../../../../../web/engine/src/world/walker.js";
import { SpellBook } from "../../../../../web/engine/src/game/spells/spellBook.js";
import { EffectKind } from "../../../../../web/engine/src/game/spells/spellBookTable.js";
import { spellFile } from "../spellFileFixture.mjs";
import { ROOM } from "../fixtures/grid.js";
import { ARENA_LAYOUT, ARENA_TEXTURES, ARENA_WORLD, arenaCells, buildArena } from "../fixtures/arena.js";

// Room B (cells 6..10 by 1..6) has a ceiling at 192; its row 6 (y 384..447)
// is plain floor, so the cases below reshape its cells.
const HALL = { ...ROOM, ceilH: 192 };
const ROW6 = 416;
const cellX = (cx) => cx * 64;

function arenaWith(cells = {}, overrides = {}) {
  return buildArena({ cells: { ...arenaCells(), ...cells }, ...overrides });
}

const STILL = Object.freeze({});
const DT = 1 / 60;

function bodyAt(x, y, z = 0, extra = {}) {
  return { x, y, z, vz: 0, grounded: true, peak: z, air: false, ...extra };
}

function walkerAt(x, y, z = 0, extra = {}) {
  return { body: bodyAt(x, y, z), gait: { forward: 0 }, crouching: false, ...extra };
}

// Runs `frames` walker steps with the input (or a function of the frame
// number giving it) and returns the last walker and every step's answer.
function walk(arena, walker, input, yaw, frames, options = {}, dt = DT) {
  const answers = [];
  for (let i = 0; i < frames; i++) {
    const answer = walkerStep(arena, walker, typeof input === "function" ? input(i) : input, yaw, dt, options);
    answers.push(answer);
    walker = answer.walker;
  }
  return { walker, answers };
}

const near = (actual, expected, label, tolerance = 1e-6) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${label}: ${actual} is not ${expected}`);

describe("steps and drops", () => {
  test("a rise of 32 is climbed by walking, 33 is not", () => {
    for (const [rise, complete, z] of [
      [32, true, 32],
      [33, false, 0],
    ]) {
      const arena = arenaWith({ "8,6": { ...HALL, floorH: rise } });
      const step = stepTo(arena, { x: 480, y: ROW6, z: 0 }, 560, ROW6, {});
      assert.equal(step.complete, complete, `rise ${rise}`);
      assert.equal(step.place.z, z, `rise ${rise}`);
      if (!complete) assert.ok(step.place.x <= cellX(8) - 28, `rise ${rise} stops a body's radius short`);
    }
  });

  test("a drop of up to 4 is followed, more is airborne; legacy steps fall even 3", () => {
    const cases = [
      [4, {}, 0, false],
      [5, {}, 5, true],
      [3, {}, 0, false],
      [3, { retailSteps: true }, 3, true],
      [4, { snapDown: false }, 4, true],
    ];
    for (const [drop, opts, z, airborne] of cases) {
      const arena = arenaWith({ "6,6": { ...HALL, floorH: drop }, "7,6": { ...HALL, floorH: drop } });
      const step = stepTo(arena, { x: 480, y: ROW6, z: drop }, 600, ROW6, opts);
      const label = `drop ${drop} ${JSON.stringify(opts)}`;
      assert.equal(step.complete, true, label);
      assert.equal(step.place.z, z, label);
      assert.equal(step.airborne, airborne, label);
    }
  });

  test("a body leaves a high ledge when its middle clears it (its rim with full support) and falls 100", () => {
    const arena = arenaWith({ "6,6": { ...HALL, floorH: 100 }, "7,6": { ...HALL, floorH: 100 } });
    for (const [supportRadius, edge] of [
      [undefined, cellX(8) + 10],
      [28, cellX(8) + 28],
    ]) {
      arena.feel = { supportRadius };
      const { walker, answers } = walk(arena, walkerAt(480, ROW6, 100), { forward: true }, 0, 150);
      const off = answers.findIndex((a) => a.walker.body.z < 100);
      assert.ok(answers[off - 1].walker.body.x < edge && answers[off].walker.body.x >= edge, `support ${supportRadius}`);
      assert.deepEqual(
        answers.filter((a) => a.fell !== undefined).map((a) => a.fell),
        [100],
      );
      assert.equal(walker.body.z, 0);
      assert.equal(walker.body.air, false, "walking off a ledge is no jump");
    }
  });

  test("a body in the water stays off a thin rim bordering the water unless its whole radius supports it", () => {
    // Cell (8,6) is a 16-unit rim at 0, then a ditch at -40; cell (7,6) is
    // water 30 deep whose surface is at 0.
    const tiles = [{ slot: 0, floorUp: (x8) => (x8 < 2 ? 40 : 0) }];
    const arena = arenaWith(
      { "7,6": { ...HALL, water: 30 }, "8,6": { ...HALL, floorH: -40, tileId: 1 } },
      { tiles },
    );
    const cases = [
      [{}, -30],
      [{ supportRadius: 28 }, 0],
    ];
    for (const [opts, floor] of cases) {
      assert.deepEqual(probe(arena, 490, ROW6, -30, opts, 1, 0), { floor, ceil: 192 }, JSON.stringify(opts));
    }
  });
});

describe("room for the body", () => {
  test("gaps: 37 is shut to everyone, 40 and 50 admit a crouched body, 62 a standing one", () => {
    for (const [ceil, standing, crouched] of [
      [37, false, false],
      [40, false, true],
      [50, false, true],
      [62, true, true],
    ]) {
      const arena = arenaWith({ "8,6": { ...HALL, ceilH: ceil } });
      assert.equal(probe(arena, 544, ROW6, 0, {}) !== undefined, standing, `ceiling ${ceil} standing`);
      assert.equal(probe(arena, 544, ROW6, 0, { crouching: true }) !== undefined, crouched, `ceiling ${ceil} crouched`);
    }
  });

  test("walking into a 50-unit opening crouches the body only with auto-crouch", () => {
    const arena = arenaWith({ "8,6": { ...HALL, ceilH: 50 }, "9,6": { ...HALL, ceilH: 50 } });
    for (const [autoCrouch, inside] of [
      [true, true],
      [false, false],
    ]) {
      const { walker } = walk(arena, walkerAt(470, ROW6), { forward: true }, 0, 120, { opts: { autoCrouch } });
      assert.equal(walker.crouching, inside, `autoCrouch ${autoCrouch}`);
      assert.equal(walker.body.x > cellX(8) + 28, inside, `autoCrouch ${autoCrouch} at ${walker.body.x}`);
    }
  });

  test("crouch tests: the way ahead, standing up, room above the water bottom", () => {
    const arena = arenaWith({
      "8,6": { ...HALL, ceilH: 50 },
      "9,6": { ...HALL, ceilH: 40, water: 30 },
      "10,6": { ...HALL, ceilH: 40 },
    });
    assert.equal(needsCrouch(arena, bodyAt(505, ROW6), {}, 1, 0), true, "8 ahead is low");
    assert.equal(needsCrouch(arena, bodyAt(480, ROW6), {}, 1, 0), false, "far from it");
    assert.equal(needsCrouch(arena, bodyAt(505, ROW6), {}, -1, 0), false, "moving away");
    assert.equal(canStandUp(arena, bodyAt(480, ROW6)), true);
    assert.equal(canStandUp(arena, bodyAt(505, ROW6), {}, 1, 0), false, "heading under the low ceiling");
    assert.equal(canStandUp(arena, bodyAt(505, ROW6), {}, -1, 0), true, "heading out");
    assert.equal(canStandUp(arena, bodyAt(544, ROW6)), false, "under it");
    const cases = [
      [544, 0, false],
      [608, -30, true],
      [672, 0, false],
      [480, 0, true],
    ];
    for (const [x, z, room] of cases) assert.equal(roomToStand(arena, bodyAt(x, ROW6, z)), room, `x ${x}`);
  });

  test("a walker is forced to crouch where only a crouched body fits, and flying never crouches", () => {
    const arena = arenaWith({ "8,6": { ...HALL, ceilH: 50 } });
    const walker = walkerAt(544, ROW6);
    assert.equal(walkerStep(arena, walker, STILL, 0, DT).walker.crouching, true);
    const flyer = walkerStep(arena, walker, STILL, 0, DT, { mods: { speed: 1, jump: 150, fly: 60 } });
    assert.equal(flyer.walker.crouching, false);
  });

  test("edge push: a body just beside a place shut to it is pushed away, never lowered", () => {
    const arena = arenaWith({ "8,6": { ...HALL, ceilH: 50 } });
    const pushed = edgePush(arena, bodyAt(506, ROW6));
    assert.deepEqual([pushed.x, pushed.y, pushed.z], [498, ROW6, 0]);
    const crouched = bodyAt(506, ROW6);
    assert.equal(edgePush(arena, crouched, { crouching: true }), crouched, "a crouched body fits there");
    const free = bodyAt(470, ROW6);
    assert.equal(edgePush(arena, free), free);
  });
});

describe("water and pools", () => {
  const [w30x, w30y] = ARENA_LAYOUT.water30;
  const [w60x, w60y] = ARENA_LAYOUT.water60;
  const w30 = { x: w30x * 64 + 32, y: w30y * 64 + 32 };
  const w60 = { x: w60x * 64 + 32, y: w60y * 64 + 32 };

  test("a body stands on the bottom, or floats with its top 16 above the surface", () => {
    const arena = buildArena();
    assert.equal(floorAt(arena, w30.x, w30.y, 0, {}), -30);
    assert.equal(floorAt(arena, w60.x, w60.y, 0, {}), -38);
    assert.equal(floorAt(arena, w60.x, w60.y, 0, { crouching: true }), -12);
  });

  test("water 60 deep holds the walker still, 30 deep halves its speed", () => {
    const shallow = arenaWith({
      "6,6": { ...HALL, water: 30 },
      "7,6": { ...HALL, water: 30 },
      "8,6": { ...HALL, water: 30 },
      "9,6": { ...HALL, water: 30 },
    });
    const cases = [
      [buildArena(), w60, -38, 0, 0],
      [shallow, { x: 420, y: ROW6 }, -30, 0.5, 55],
      [buildArena(), { x: 420, y: 200 }, 0, 1, 110],
    ];
    const time = 40 * DT;
    for (const [arena, at, z, factor, speed] of cases) {
      const start = walkerAt(at.x, at.y, z);
      assert.equal(waterSpeedFactor(arena, start.body), factor);
      const { walker } = walk(arena, start, { forward: true }, 0, 40);
      assert.equal(walker.gait.forward, speed, `factor ${factor}`);
      const distance = factor === 0 ? 0 : speed * time - (speed * speed) / (2 * 250 * factor);
      near(walker.body.x - start.body.x, distance, `factor ${factor}`, 1);
      assert.equal(walker.body.z, z, `factor ${factor}`);
    }
    assert.equal(waterSpeedFactor(buildArena(), bodyAt(w60.x, w60.y, 0)), 1, "feet at the surface");
  });

  test("stepping out of water climbs as high as the body stands in it", () => {
    const arena = buildArena();
    const cases = [
      [w60, -38, {}, false, -38],
      [w60, -38, { waterStepOut: true }, true, 0],
      [w30, -30, {}, true, 0],
    ];
    for (const [at, z, opts, complete, endZ] of cases) {
      const step = stepTo(arena, { x: at.x, y: at.y, z }, at.x, at.y - 96, opts);
      const label = `from ${z} ${JSON.stringify(opts)}`;
      assert.equal(step.complete, complete, label);
      assert.equal(step.place.z, endZ, label);
    }
  });

  test("a body is in a pool only in a declared pool of the world, less than 96 above its floor", () => {
    const [px, py] = ARENA_LAYOUT.pool.cells[0];
    const pool = { x: px * 64 + 32, y: py * 64 + 32 };
    const otherPool = ARENA_WORLD.replace("[earthblood0]", "[earthblood3]");
    // arena, place, feet, in the pool
    const cases = [
      [buildArena(), pool, 0, true],
      [buildArena(), pool, 95, true],
      [buildArena(), pool, 96, false],
      [buildArena(), { x: 480, y: 200 }, 0, false],
      [buildArena({ world: otherPool }), pool, 0, false],
      [buildArena({ world: ARENA_WORLD.replace("numearthblood = 1", "numearthblood = 0") }), pool, 0, false],
      [arenaWith({ [`${px},${py}`]: { ...HALL, special: 121 } }), pool, 0, false],
    ];
    cases.forEach(([arena, at, z, expected], i) => {
      assert.equal(inPool(arena, bodyAt(at.x, at.y, z)), expected, `case ${i}`);
    });
  });

  test("the pool brake slows a coasting body on the ground in a pool", () => {
    const [px, py] = ARENA_LAYOUT.pool.cells[0];
    const pool = bodyAt(px * 64 + 32, py * 64 + 32);
    const dry = bodyAt(480, 200);
    const cases = [
      [pool, undefined, 110 - 500 * 0.1],
      [pool, { poolBrake: 1 }, 110 - 250 * 0.1],
      [pool, { poolBrake: 3 }, 110 - 750 * 0.1],
      [{ ...pool, air: true, grounded: false, z: 20, peak: 20 }, undefined, 110 - (250 / 16) * 0.1],
      [dry, undefined, 110 - 250 * 0.1],
    ];
    for (const [body, feel, forward] of cases) {
      const arena = buildArena();
      arena.feel = feel;
      const answer = walkerStep(arena, { body, gait: { forward: 110 }, crouching: false }, STILL, 0, 0.1);
      near(answer.walker.gait.forward, forward, `${JSON.stringify(feel)} air ${body.air}`);
    }
  });
});

describe("gait", () => {
  const ground = (gait, input, options = {}) =>
    gaitStep(
      gait,
      input,
      options.yaw ?? 0,
      options.dt ?? 0.1,
      options.agility ?? 50,
      options.mods ?? { speed: 1, jump: 150, fly: 0 },
      options.airborne ?? false,
      options.canRun ?? true,
      options.water ?? 1,
      options.feel,
      options.brake ?? false,
    );
  const settle = (input, options, steps = 40) => {
    let gait = { forward: 0 };
    let answer;
    for (let i = 0; i < steps; i++) {
      answer = ground(gait, input, options);
      gait = answer.stride;
    }
    return answer;
  };

  test("run speed grows with agility; running needs leave to run", () => {
    const cases = [
      [200, true, 214.5],
      [50, true, 165],
      [0, true, 148.5],
      [200, false, 110],
    ];
    for (const [agility, canRun, speed] of cases) {
      const answer = settle({ forward: true, fast: true }, { agility, canRun });
      near(answer.stride.forward, speed, `agility ${agility}`);
      assert.equal(answer.running, speed > 115.5, `agility ${agility}`);
    }
  });

  test("stats count only from 0 to 200: agility for the run speed, strength for the take-off", () => {
    const cases = [
      [-100, 148.5, 135],
      [0, 148.5, 135],
      [200, 214.5, 195],
      [250, 214.5, 195],
      [1000, 214.5, 195],
    ];
    for (const [stat, run, jump] of cases) {
      near(settle({ forward: true, fast: true }, { agility: stat }).stride.forward, run, `agility ${stat}`);
      near(moveMods(undefined, [], false, stat).jump, jump, `strength ${stat}`);
    }
  });

  test("strafe-running forward keeps the diagonal at the run speed", () => {
    for (const agility of [0, 50, 200]) {
      const answer = settle({ forward: true, fast: true, right: true }, { agility });
      const run = 165 + (165 * 10 * (agility - 50)) / 5000;
      near(Math.hypot(answer.stride.forward, answer.stride.side), run, `agility ${agility}`);
      assert.ok(answer.stride.side > 0, "right is +90 degrees from the facing");
      assert.equal(answer.stride.run, true);
      near(gaitSpeed(answer.stride), run, `gait speed at agility ${agility}`);
    }
  });

  test("the move follows the facing: yaw 0 is +x, pi/2 is +y, side steps to the right", () => {
    const cases = [
      [0, { forward: 1 }, 1, 0],
      [Math.PI / 2, { forward: 1 }, 0, 1],
      [0, { forward: 0, side: 1 }, 0, 1],
      [Math.PI / 2, { forward: 0, side: 1 }, -1, 0],
    ];
    for (const [yaw, stride, ex, ey] of cases) {
      const answer = ground(stride, stride.side ? { right: true } : { forward: true }, { yaw, dt: 1 });
      const length = Math.hypot(answer.dx, answer.dy);
      near(answer.dx / length, ex, `yaw ${yaw} dx`);
      near(answer.dy / length, ey, `yaw ${yaw} dy`);
    }
  });

  test("accelerations: walking 250, crouched 125, flying twice the speed, a ghost 166.7 at its default speed", () => {
    const ghost = moveMods(new SpellBook(spellFile()), [], true);
    const cases = [
      ["walking", { speed: 1, jump: 150, fly: 0 }, {}, 25],
      ["crouched", { speed: 1, jump: 150, fly: 0 }, { crouch: true }, 12.5],
      ["flying 60", { speed: 1, jump: 150, fly: 60 }, {}, 12],
      ["ghost 72", ghost, {}, (250 / 3) * 2 * 0.1],
      ["ghost 36", { ...ghost, fly: 36 }, {}, (250 / 3) * 0.1],
      ["slow ghost", { ...ghost, speed: 0.5 }, {}, (250 / 3) * 2 * 0.5 * 0.1],
    ];
    for (const [label, mods, extra, forward] of cases) {
      near(ground({ forward: 0 }, { forward: true, ...extra }, { mods }).stride.forward, forward, label);
    }
    assert.equal(ghost.fly, 72);
  });

  test("in the air the forward speed is kept or decays slowly, and strafing steers within limits", () => {
    const feelKeep = { airKeep: true, airControl: 0.125 };
    const cases = [
      ["air keep, forward held", { forward: 100, air0: 100 }, { forward: true }, feelKeep, 100, undefined],
      ["no keys", { forward: 100, air0: 100 }, {}, feelKeep, 100 - (250 / 16) * 0.1, undefined],
      ["no air keep", { forward: 100, air0: 100 }, { forward: true }, { airKeep: false }, 100 - 250 / 160, undefined],
      ["backwards drift", { forward: -50, air0: 50 }, {}, feelKeep, -50 + (250 / 4) * 0.1, undefined],
      ["air control", { forward: 0, air0: 0 }, { right: true }, feelKeep, 0, 250 * 0.125 * 0.1],
      ["no air control", { forward: 0, air0: 0 }, { right: true }, { airControl: 0 }, 0, undefined],
      ["against the drift", { forward: 0, side: 20, air0: 20 }, { left: true }, feelKeep, 0, 20 - (250 / 16) * 0.1],
    ];
    for (const [label, gait, input, feel, forward, side] of cases) {
      const answer = ground(gait, input, { airborne: true, feel });
      near(answer.stride.forward, forward, label);
      if (side === undefined) assert.equal(answer.stride.side, undefined, label);
      else near(answer.stride.side, side, label);
      assert.equal(answer.stride.air0, gait.air0, `${label}: air0 is kept`);
    }
    // Steering a full-speed jump sideways keeps the total speed.
    const fast = ground({ forward: 165, air0: 165 }, { forward: true, right: true }, { airborne: true, feel: feelKeep });
    near(Math.hypot(fast.stride.forward, fast.stride.side), 165, "limited to the speed at take-off");
    // Leaving the ground remembers the speed it had.
    assert.equal(ground({ forward: 30, side: 40 }, {}, { airborne: true }).stride.air0, 50);
  });

  test("levitating drifts along the facing; a push adds speed up to the flying cap", () => {
    const mods = { speed: 1, jump: 150, fly: 60, levitate: true };
    const answer = ground({ forward: 50 }, { forward: true, right: true }, { mods });
    near(answer.stride.forward, 25, "only decays");
    assert.equal(answer.stride.side, undefined);
    const cases = [
      [{ forward: 0 }, mods, 1, 60],
      [{ forward: 0 }, { ...mods, fly: 300 }, 1, 125],
      [{ forward: 10 }, { ...mods, speed: 0.5, fly: 300 }, 0.5, 10 + 125 * 0.5 * 0.5],
    ];
    for (const [gait, m, factor, forward] of cases) {
      near(levitatePush(gait, m, factor).forward, forward, JSON.stringify(m));
    }
  });
});

describe("vertical motion", () => {
  const arena = buildArena();
  const mods = { speed: 1, jump: 150, fly: 0 };

  test("a jump of 150 under gravity 300 tops out at 38.75 at 60 frames a second and reports the fall", () => {
    const { answers } = walk(arena, walkerAt(480, 200), (i) => ({ jump: i === 0 }), 0, 90, { mods });
    assert.equal(answers[0].jumped, true);
    near(answers[0].walker.body.z, 2.5, "the take-off frame moves without gravity");
    near(Math.max(...answers.map((a) => a.walker.body.z)), 38.75, "apex");
    const landings = answers.filter((a) => a.fell !== undefined);
    assert.equal(landings.length, 1);
    near(landings[0].fell, 38.75, "fell");
    assert.deepEqual(
      [landings[0].walker.body.z, landings[0].walker.body.air, landings[0].walker.body.grounded],
      [0, false, true],
    );
  });

  test("a jump with side speed takes off at most at the run speed", () => {
    // Coasting from a ladder's push-off while strafing: 160.8 forward and 73.3 aside.
    const coasting = { ...walkerAt(420, 200), gait: { forward: 165 } };
    const cases = [
      [{ right: true, jump: true }, 165],
      [{ right: true }, Math.hypot(165 - 250 * DT, 220 / 3)],
      [{ jump: true }, 165 - 250 * DT],
    ];
    for (const [input, speed] of cases) {
      const { gait } = walkerStep(arena, coasting, input, 0, DT, { mods }).walker;
      near(Math.hypot(gait.forward, gait.side ?? 0), speed, JSON.stringify(input));
    }
  });

  test("jumping, launching and their refusals", () => {
    const standing = bodyAt(480, 200);
    const air = { ...bodyAt(480, 200, 30), grounded: false, air: false, vz: -10, peak: 30 };
    const cases = [
      ["jump", standing, { up: true }, mods, {}, {}, { jumped: true, vz: 150 }],
      ["jump with the arena's factor", standing, { up: true }, mods, {}, { jump: 2 }, { jumped: true, vz: 300 }],
      ["no jump crouched", standing, { up: true }, mods, { crouching: true }, {}, { jumped: false, vz: 0 }],
      ["no jump in the air", air, { up: true }, mods, {}, {}, { jumped: false, vz: -15 }],
      ["launch", standing, { launch: 210 }, mods, {}, {}, { launched: true, vz: 210 }],
      ["launch off a ledge", air, { launch: 210 }, mods, {}, {}, { launched: true, vz: 210 }],
      ["no launch after one", { ...air, air: true }, { launch: 210 }, mods, {}, {}, { launched: false, vz: -15 }],
      ["no launch crouched", standing, { launch: 210 }, mods, { crouching: true }, {}, { launched: false, vz: 0 }],
      ["jump wins", standing, { up: true, launch: 210 }, mods, {}, {}, { jumped: true, launched: false, vz: 150 }],
      ["gravity factor", air, {}, mods, {}, { gravity: 0.5 }, { vz: -10 - 150 * DT }],
    ];
    for (const [label, body, input, m, opts, physics, expected] of cases) {
      const world = buildArena();
      world.physics = physics;
      const answer = verticalStep(world, body, DT, input, m, opts);
      for (const [key, value] of Object.entries(expected)) {
        if (key === "vz") near(answer.body.vz, value, label);
        else assert.equal(answer[key], value, `${label}: ${key}`);
      }
      if (answer.jumped || answer.launched) assert.equal(answer.body.air, true, label);
    }
  });

  test("a fall speeds up under gravity to 3000 a second and no faster", () => {
    const cases = [
      [-2000, -2005],
      [-2998, -3000],
      [-3000, -3000],
      [-5000, -3000],
    ];
    for (const [vz, after] of cases) {
      const falling = { ...bodyAt(480, 200, 100), grounded: false, vz, peak: 100 };
      const answer = verticalStep(arena, falling, DT, {}, mods, {});
      assert.equal(answer.body.grounded, false, `${vz}: still in the air`);
      near(answer.body.vz, after, `from ${vz}`);
    }
  });

  test("a fall that ends a hair above the floor lands on the next frame and reports the fall", () => {
    const hair = { ...bodyAt(480, 200, 0.005), grounded: false, vz: -40, peak: 40 };
    const answer = verticalStep(arena, hair, DT, {}, mods, {});
    assert.equal(answer.fell, 40);
    assert.deepEqual([answer.body.z, answer.body.grounded, answer.body.vz], [0, true, 0]);
    assert.equal(verticalStep(arena, bodyAt(480, 200), DT, {}, mods, {}).fell, undefined, "standing still is no landing");
  });

  test("a head bump stops the rise under the ceiling", () => {
    const low = arenaWith({ "8,6": { ...HALL, ceilH: 80 } });
    const answer = verticalStep(low, { ...bodyAt(544, ROW6, 10), grounded: false, vz: 150 }, 0.1, {}, mods, {});
    assert.deepEqual([answer.body.z, answer.body.vz], [80 - 62, 0]);
  });

  test("flying: up and down accelerate, neither brakes, the floor and ceiling hold", () => {
    const flyer = { speed: 1, jump: 150, fly: 60 };
    const floating = (z, vz = 0) => ({ ...bodyAt(480, 200, z), grounded: false, vz });
    const cases = [
      ["up", floating(50), { up: true }, flyer, 12, 51.2],
      ["levitating up", floating(50), { up: true }, { ...flyer, levitate: true }, 6, 50.6],
      ["capped", floating(50, 55), { up: true }, flyer, 60, 56],
      ["both keys brake", floating(50, 30), { up: true, down: true }, flyer, 24, 52.4],
      ["down onto the floor", floating(1, -60), { down: true }, flyer, 0, 0],
      ["up to the ceiling", floating(129, 60), { up: true }, flyer, 0, 130],
    ];
    for (const [label, body, input, m, vz, z] of cases) {
      const answer = verticalStep(arena, body, 0.1, input, m, {});
      near(answer.body.vz, vz, `${label} vz`);
      near(answer.body.z, z, `${label} z`);
      assert.equal(answer.body.grounded, z === 0, label);
      assert.equal(answer.body.peak, answer.body.z, label);
    }
  });
});

describe("props, obstacles, thin walls and doors", () => {
  const barrel = { x: 160, y: 160 };

  test("a barrel stops a walking body 29 from its axis; from 8 up it is stepped onto", () => {
    const cases = [
      [0, 131, {}, true, 0],
      [0, 131.1, {}, false, 0],
      [0, 132, {}, false, 0],
      [0, 132, { propSlack: 4 }, true, 0],
      [7, 160, {}, false, 7],
      [8, 160, {}, true, 40],
    ];
    for (const [z, x, opts, complete, endZ] of cases) {
      const step = stepTo(buildArena(), { x: 100, y: barrel.y, z }, x, barrel.y, opts);
      const label = `feet ${z} to x ${x}`;
      assert.equal(step.complete, complete, label);
      assert.equal(step.place.z, endZ, label);
    }
    const top = verticalStep(buildArena(), bodyAt(barrel.x, barrel.y, 40), DT, {}, undefined, {});
    assert.deepEqual([top.body.z, top.body.grounded, top.fell], [40, true, undefined]);
    const off = buildArena();
    off.props.on = false;
    assert.equal(stepTo(off, { x: 100, y: barrel.y, z: 0 }, 160, barrel.y, {}).complete, true, "prop collision off");
  });

  test("walking past a barrel slides round it; walking straight at it stops", () => {
    const arena = buildArena();
    const past = moveBy(arena, bodyAt(120, 150), 80, 0, {});
    assert.ok(past.place.x > 150, `slid on to ${past.place.x}`);
    assert.ok(past.place.y < 150, "round the near side");
    assert.ok(Math.hypot(past.place.x - barrel.x, past.place.y - barrel.y) >= 29 - 1e-9);
    const straight = moveBy(arena, bodyAt(120, 160), 40, 0, {});
    near(straight.place.y, 160, "no slide head on");
    assert.ok(straight.place.x <= 131 && straight.place.x > 125, `stopped at ${straight.place.x}`);
  });

  test("an obstacle stops a body within its radius plus 16 unless stepped over", () => {
    const cases = [
      [{ x: 544, y: ROW6, z: 0, r: 20, h: 60 }, 0, false],
      [{ x: 544, y: ROW6, z: 0, r: 20, h: 32 }, 0, true],
      [{ x: 544, y: ROW6, z: 64, r: 20, h: 60 }, 0, true],
      [{ x: 544, y: ROW6, z: 0, r: 20, h: 60 }, 40, true],
    ];
    for (const [obstacle, z, complete] of cases) {
      const arena = buildArena();
      arena.obstacles = [obstacle];
      const step = stepTo(arena, { x: 470, y: ROW6, z }, 520, ROW6, { snapDown: false });
      assert.equal(step.complete, complete, JSON.stringify(obstacle));
      if (!complete) assert.ok(step.place.x <= 544 - 36 && step.place.x > 544 - 36 - 6);
    }
  });

  test("thin walls and doors stop the body; operable doors only without passOperable", () => {
    const { handDoor, triggerDoor } = ARENA_LAYOUT.thins;
    const setDoor = (arena, slot, openness, state) => Object.assign(arena.doors.door(slot), { openness, state });
    const west = [
      { x: 430, y: 160 },
      { x: 340, y: 160 },
    ];
    const cases = [
      ["plain wall", null, { x: 440, y: 544 }, { x: 380, y: 544 }, {}, false, (p) => p.x >= 416],
      ["closed hand door", null, ...west, {}, false, (p) => p.x >= 400],
      ["passOperable", null, ...west, { passOperable: true }, true],
      ["open hand door", [handDoor, 1, "open"], ...west, {}, true],
      ["leaf in motion", [handDoor, 0.6, "opening"], ...west, {}, false, (p) => p.x >= 400],
      ["leaf ignored", [handDoor, 0.6, "opening"], ...west, { movingLeaves: false }, true],
      ["half-open leaf", [handDoor, 0.4, "opening"], ...west, { movingLeaves: false }, false],
      ["trigger door", null, { x: 544, y: 440 }, { x: 544, y: 520 }, { passOperable: true }, false, (p) => p.y <= 464],
    ];
    for (const [label, door, from, to, opts, complete, where] of cases) {
      const arena = buildArena();
      if (door) setDoor(arena, ...door);
      const step = stepTo(arena, { ...from, z: 0 }, to.x, to.y, opts);
      assert.equal(step.complete, complete, label);
      if (where) assert.ok(where(step.place), `${label}: stopped at ${step.place.x}, ${step.place.y}`);
    }
    assert.equal(buildArena().doors.door(triggerDoor).managed, true, "passOperable leaves trigger doors in the way");
  });
});

describe("ladders", () => {
  const { ladder } = ARENA_LAYOUT.thins;
  const north = -Math.PI / 2;

  test("a ladder is taken when it is ahead at eye height within reach", () => {
    const arena = buildArena();
    const cases = [
      [bodyAt(416, 92), north, ladder],
      [bodyAt(416, 92, 150), north, ladder],
      [bodyAt(416, 92, 160), north, undefined],
      [bodyAt(416, 92), 0, undefined],
      [bodyAt(416, 100), north, undefined],
      [bodyAt(470, 92), north, undefined],
    ];
    for (const [body, yaw, slot] of cases) assert.equal(ladderAhead(arena, body, yaw), slot, JSON.stringify([body, yaw]));
  });

  test("climbing: 100 up or down, braking at 150, between the ladder's foot and the room's ceiling", () => {
    const arena = buildArena();
    const on = (z, vz) => ({ ...bodyAt(416, 92, z), vz, grounded: false, ladder });
    const cases = [
      ["up", on(0, 0), { up: true }, 0.1, 10, 100],
      ["up keeps going", on(10, 80), { up: true }, 0.1, 16.5, 65],
      ["up again", on(10, 30), { up: true }, 0.1, 20, 100],
      ["down", on(50, 0), { down: true }, 0.1, 40, -100],
      ["coasting", on(50, 60), {}, 0.1, 54.5, 45],
      ["the floor", on(5, -100), { down: true }, 0.1, 0, -85],
      ["the ceiling", on(128, 100), { up: true }, 0.1, 130, 85],
    ];
    for (const [label, body, input, dt, z, vz] of cases) {
      const answer = climbLadder(arena, body, dt, input, north);
      near(answer.body.z, z, `${label} z`);
      near(answer.body.vz, vz, `${label} vz`);
      assert.equal(answer.left, undefined, label);
      assert.equal(answer.body.ladder, ladder, label);
    }
  });

  test("letting go: use, or moving while turned away; a vanished ladder lets go standing", () => {
    const arena = buildArena();
    const on = { ...bodyAt(416, 92, 40), grounded: false, ladder };
    const cases = [
      ["use", { use: true }, north, 165, 75],
      ["forward, facing away", { forward: true }, Math.PI / 2, 165, 55],
      ["back only, facing away", { back: true }, Math.PI / 2, -165, 55],
      ["forward, facing it", { forward: true }, north, undefined, undefined],
      ["turned away, no keys", {}, Math.PI / 2, undefined, undefined],
    ];
    for (const [label, input, yaw, left, vz] of cases) {
      const answer = climbLadder(arena, on, DT, input, yaw);
      assert.equal(answer.left, left, label);
      if (left !== undefined) {
        assert.equal(answer.body.vz, vz, label);
        assert.equal(answer.body.ladder, undefined, label);
      }
    }
    const gone = buildArena();
    gone.doors.thin(ladder).kind = 0;
    const answer = climbLadder(gone, on, DT, { up: true }, north);
    assert.deepEqual([answer.left, answer.body.ladder, answer.body.z], [0, undefined, 40]);
    assert.equal(climbLadder(arena, { ...on, ladder: ARENA_LAYOUT.thins.disabled }, DT, {}, north).left, 0);
  });
});

describe("reported points", () => {
  // A stand-in for the spell walls that blocks chosen steps by their ends.
  function blockingWalls(blocked) {
    return {
      blocksStep: (x0, y0, x1, y1) => blocked(x0, y0, x1, y1),
      slideNormal: () => undefined,
      crossCap: () => Infinity,
    };
  }

  test("the rounded point first, else the first neighbour towards the body that it reaches", () => {
    const arena = buildArena();
    arena.obstacles = [{ x: 500, y: 300, z: 0, r: 10.5, h: 64 }];
    const cases = [
      [bodyAt(470.3, 300.4), { x: 470, y: 300, z: 0 }],
      [bodyAt(473.6, 300.4), { x: 473, y: 300, z: 0 }],
      [bodyAt(473.6, 290.6), { x: 474, y: 291, z: 0 }],
      [bodyAt(470.3, 300.4, 0.8), { x: 470, y: 300, z: 0 }],
      [bodyAt(470.3, 300.4, 2.4), { x: 470, y: 300, z: 2 }],
    ];
    for (const [body, point] of cases) {
      assert.deepEqual(reachablePoint(arena, body, {}, undefined), point, JSON.stringify(body));
    }
  });

  test("without a straight step: the previous report's reach, then the way back, a shared axis, the first", () => {
    const body = bodyAt(480.4, 300.4);
    const fromBody = (x0, y0) => x0 === body.x && y0 === body.y;
    const prev = { x: 483, y: 301, z: 0 };
    // The candidates in order: A (480, 300), B (481, 300), C (480, 301), D (481, 301).
    const A = { x: 480, y: 300 };
    const B = { x: 481, y: 300 };
    const cases = [
      // The previous report reaches every candidate but the first.
      ["previous reaches", (x0, y0, x1, y1) => fromBody(x0, y0) || (x0 === 483 && x1 === 480 && y1 === 300), prev, B],
      // Nothing is reached from the previous report; only B and D step back to the body.
      ["way back", (x0, y0, x1) => fromBody(x0, y0) || x0 === 483 || (x1 === body.x && x0 === 480), prev, B],
      ["shared axis", () => true, { x: 481, y: 320 }, B],
      ["first", () => true, { x: 490, y: 320 }, A],
      ["no previous report", () => true, { x: NaN, y: NaN, z: NaN }, A],
    ];
    for (const [label, blocked, previous, point] of cases) {
      const arena = buildArena();
      arena.walls = blockingWalls(blocked);
      assert.deepEqual(reachablePoint(arena, body, {}, previous), { ...point, z: 0 }, label);
    }
  });

  test("no point where no candidate has a floor or a thin wall separates them all", () => {
    const arena = buildArena();
    assert.equal(reachablePoint(arena, bodyAt(330.4, 300.4), {}, undefined), undefined, "inside a solid cell");
    const onLine = bodyAt(400, 544.5);
    assert.equal(reachablePoint(arena, onLine, {}, undefined), undefined, "on a thin wall's line");
  });

  test("a slow body standing on its last report keeps its fractions; anything else takes the point", () => {
    const arena = buildArena();
    const body = bodyAt(480.6, 300.3);
    const point = { x: 480, y: 300, z: 0 };
    const cases = [
      ["slow, same point", body, point, point, true, true],
      ["not slow", body, point, point, false, false],
      ["a new point", body, point, { x: 481, y: 300, z: 0 }, true, false],
      ["more than 1 away", bodyAt(481.2, 300.3), point, point, true, false],
      ["in the air", { ...body, z: 0.5, grounded: false }, { ...point, z: 0 }, point, true, false],
      ["no previous report", body, point, undefined, true, false],
    ];
    for (const [label, b, p, previous, slow, keeps] of cases) {
      const kept = adoptReported(arena, b, p, previous, slow, {});
      if (keeps) assert.equal(kept, b, label);
      else assert.deepEqual([kept.x, kept.y, kept.z], [p.x, p.y, p.z], label);
    }
  });
});

describe("footsteps", () => {
  test("a step sound plays when a body on the ground comes onto another floor texture", () => {
    const textures = ARENA_TEXTURES.map((t) => (t.slot === 1 ? { ...t, stepSound: 40 } : t)).concat([
      { slot: 4, name: "mud", frames: ["mud"], stepSound: 41 },
    ]);
    const arena = arenaWith({ "8,6": { ...HALL, floorTex: 5 }, "9,6": { ...HALL, floorTex: 0 } }, { textures });
    const cases = [
      [bodyAt(480, ROW6), true, 0, { sound: 40, tex: 2 }],
      [bodyAt(490, ROW6), true, 2, { sound: 0, tex: 2 }],
      [bodyAt(540, ROW6), true, 2, { sound: 41, tex: 5 }],
      [bodyAt(540, ROW6, 1), true, 2, { sound: 41, tex: 5 }],
      [bodyAt(540, ROW6, 1.5), true, 2, { sound: 0, tex: 2 }],
      [bodyAt(540, ROW6), false, 2, { sound: 0, tex: 2 }],
      [bodyAt(600, ROW6), true, 5, { sound: 0, tex: 0 }],
    ];
    for (const [body, grounded, last, expected] of cases) {
      const label = `${body.x} ${body.z} ${grounded}`;
      assert.deepEqual(footstep(arena.grid, arena.misc, body, grounded, last), expected, label);
    }
  });
});

describe("spell paths through props and obstacles", () => {
  // The tree stands at (224, 288), radius 9, 120 high, and stops spells; the
  // shrine pedestal at (608, 288), radius 18, from 0 to 82; the barrels do not.
  test("the fraction at which a path first enters a prop that stops spells", () => {
    const cases = [
      ["level", [150, 288, 50, 300, 288, 50], 0, 65 / 150],
      ["padded", [150, 288, 50, 300, 288, 50], 2, 63 / 150],
      ["over it", [150, 288, 130, 300, 288, 130], 0, undefined],
      ["over it, padded", [150, 288, 125, 300, 288, 125], 6, 59 / 150],
      ["dropping in through the top", [150, 288, 200, 300, 288, 50], 0, 80 / 150],
      ["nearest of two", [100, 288, 50, 700, 288, 50], 0, 115 / 600],
      ["nearest of two, backwards", [700, 288, 50, 100, 288, 50], 0, 74 / 600],
      ["a barrel does not stop spells", [100, 160, 20, 220, 160, 20], 0, undefined],
      ["standing inside", [224, 288, 50, 224, 288, 50], 0, 0],
      ["standing outside", [240, 288, 50, 240, 288, 50], 0, undefined],
    ];
    const arena = buildArena();
    for (const [label, segment, pad, t] of cases) {
      const hit = propSegmentHit(arena, ...segment, pad);
      if (t === undefined) assert.equal(hit, undefined, label);
      else near(hit, t, label);
    }
    const off = buildArena();
    off.props.projectiles = false;
    assert.equal(propSegmentHit(off, 150, 288, 50, 300, 288, 50, 0), undefined, "props let spells through");
  });

  test("the same against the arena's obstacles", () => {
    const arena = buildArena();
    assert.equal(obstacleSegmentHit(arena, 400, 300, 20, 600, 300, 20, 0), undefined, "no obstacles");
    arena.obstacles = [
      { x: 500, y: 300, z: 0, r: 20, h: 50 },
      { x: 450, y: 300, z: 100, r: 10, h: 50 },
    ];
    const cases = [
      [[400, 300, 20, 600, 300, 20], 0, 80 / 200],
      [[400, 300, 20, 600, 300, 20], 5, 75 / 200],
      [[400, 300, 120, 600, 300, 120], 0, 40 / 200],
      [[400, 300, 75, 600, 300, 75], 0, undefined],
      [[500, 250, 20, 500, 350, 20], 0, 30 / 100],
    ];
    for (const [segment, pad, t] of cases) {
      const hit = obstacleSegmentHit(arena, ...segment, pad);
      if (t === undefined) assert.equal(hit, undefined, JSON.stringify(segment));
      else near(hit, t, JSON.stringify(segment));
    }
  });
});

describe("movement modifiers and speed helpers", () => {
  const book = new SpellBook(
    spellFile({
      spells: {
        11: { type: 4, effect: EffectKind.Speed, level: 20 },
        12: { type: 4, effect: EffectKind.Hinder, level: 50 },
        13: { type: 4, effect: EffectKind.Leaping, level: 33 },
        14: { type: 4, effect: EffectKind.Expulse, level: 100 },
        15: { type: 4, effect: EffectKind.Fly, level: 90 },
        16: { type: 4, effect: EffectKind.Levitate, level: 60 },
        17: { type: 4, effect: EffectKind.Leaping, level: 40 },
        18: { type: 4, effect: EffectKind.Hinder, level: 150 },
        19: { type: 4, effect: EffectKind.Bless, level: 90 },
      },
    }),
  );

  test("moveMods from the active effects", () => {
    const base = { speed: 1, jump: 150, fly: 0, ghost: false };
    const cases = [
      [[], false, 50, undefined, base],
      [[], false, undefined, undefined, { ...base, jump: 159 }],
      [[], false, 200, undefined, { ...base, jump: 195 }],
      [[11, 11, 12], false, 50, undefined, { ...base, speed: 1.2 * 1.2 * 0.5 }],
      [[18], false, 50, undefined, { ...base, speed: 0 }],
      [[13], false, 50, undefined, { ...base, jump: 199, leap: 199 }],
      [[13, 17], false, 50, undefined, { ...base, jump: 210, leap: 210 }],
      [[14], false, 50, undefined, { ...base, launch: 300 }],
      [[16, 15], false, 50, undefined, { ...base, fly: 90 }],
      [[16], false, 50, undefined, { ...base, fly: 60, levitate: true }],
      [[19, 999], false, 50, undefined, base],
      [[11, 15], true, 50, undefined, { ...base, fly: 72, ghost: true }],
      [[], true, 50, 100, { ...base, fly: 100, ghost: true }],
      [[], true, 50, 0.5, { ...base, fly: 1, ghost: true }],
    ];
    for (const [ids, ghost, strength, ghostSpeed, expected] of cases) {
      const mods = moveMods(book, ids, ghost, strength, ghostSpeed);
      assert.deepEqual(Object.keys(mods).sort(), Object.keys(expected).sort(), JSON.stringify(ids));
      for (const [key, value] of Object.entries(expected)) {
        if (typeof value === "number") near(mods[key], value, `${JSON.stringify(ids)} ${key}`);
        else assert.equal(mods[key], value, `${JSON.stringify(ids)} ${key}`);
      }
    }
  });

  test("the speed helpers", () => {
    const mods = { speed: 0.5, jump: 150, fly: 0 };
    assert.equal(arenaSpeedMods({ physics: { speed: 2 } }, mods).speed, 1);
    assert.equal(arenaSpeedMods({ physics: { speed: 1 } }, mods), mods);
    assert.equal(arenaSpeedMods({}, mods), mods);
    assert.deepEqual([launchSpeed(0), launchSpeed(33), launchSpeed(100)], [150, 199, 300]);
    assert.deepEqual(
      [jumpFactor({}), jumpFactor({ physics: { gravity: 2 } }), jumpFactor({ physics: { jump: 1.5 } })],
      [1, 1, 1.5],
    );
    const speeds = [
      [{ forward: 100 }, 100],
      [{ forward: -50, side: 30 }, -50],
      [{ forward: 30, side: 40, run: true }, 50],
      [{ forward: -30, side: 40, run: true }, 40],
    ];
    for (const [gait, speed] of speeds) assert.equal(gaitSpeed(gait), speed, JSON.stringify(gait));
    near(runningThreshold({ speed: 2 }, 1.5), 346.5, "threshold");
    near(runningThreshold(undefined, 0.5), 115.5, "threshold without physics");
    assert.equal(ownSpeedFactor({ speed: 1.2 }, { speed: 2 }), 0.6);
    assert.equal(ownSpeedFactor({ speed: 1.2 }, { speed: 0 }), 1.2);
    assert.equal(ownSpeedFactor({ speed: 1.2 }, undefined), 1.2);
    const tooFast = [
      [120, undefined, 1, true],
      [115.5, undefined, 1, false],
      [120, { speed: 2 }, 1, false],
      [130, undefined, 1.2, false],
      [140, undefined, 1.2, true],
      [120, { speed: 0.5 }, 1, true],
    ];
    for (const [speed, physics, factor, fast] of tooFast) {
      assert.equal(runsTooFast(speed, physics, factor), fast, JSON.stringify([speed, physics, factor]));
    }
    assert.equal(maxWalkDistance({ speed: 0.1, fly: 0 }, 1), 11);
    assert.equal(maxWalkDistance({ speed: 1, fly: 0 }, 0.5), 55);
    assert.equal(maxWalkDistance({ speed: 1, fly: 60 }, 1), Infinity);
    assert.equal(maxWalkDistance({ speed: 1, fly: 72, ghost: true }, 0), Infinity);
  });

  test("a walker step reports running against the arena's threshold", () => {
    const arena = buildArena();
    const walker = { ...walkerAt(420, 200), gait: { forward: 160 } };
    const cases = [
      [undefined, { speed: 1, jump: 150, fly: 0 }, true],
      [{ speed: 1.5 }, { speed: 1.5, jump: 150, fly: 0 }, false],
      [undefined, { speed: 1.5, jump: 150, fly: 0 }, false],
    ];
    for (const [physics, mods, running] of cases) {
      arena.physics = physics;
      const answer = walkerStep(arena, walker, { forward: true, fast: true }, 0, DT, { mods, agility: 50 });
      assert.equal(answer.running, running, JSON.stringify([physics, mods]));
    }
  });
});

describe("headings", () => {
  test("a yaw becomes the wire's direction, 0 along +y, and back", () => {
    const cases = [
      [Math.PI / 2, 0],
      [Math.PI, 1024],
      [0, 3072],
      [-Math.PI / 2, 2048],
      [Math.PI / 2 - 1e-9, 0],
      [Math.PI / 2 + 2 * Math.PI * 5, 0],
      [Math.PI / 2 + (2 * Math.PI * 4095.6) / 4096, 0],
    ];
    for (const [yaw, direction] of cases) assert.equal(yawToDirection(yaw), direction, String(yaw));
    assert.ok(Math.abs(directionToYaw(1024) - Math.PI) < 1e-12);
    assert.ok(Math.abs(directionToYaw(4096 + 2048) - 1.5 * Math.PI) < 1e-12, "masked to a turn");
    for (const d of [0, 1, 1000, 4095]) assert.equal(yawToDirection(directionToYaw(d)), d);
  });
});
