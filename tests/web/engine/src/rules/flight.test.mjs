import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  AIM_ASSIST_SHAPE, aimRay, aimVector, boltFlight, boltSpeed, cellBlock, clearLine, coneBody, crossesThinWall,
  flightPattern, hitShape, launchSweep, leadPoint, locksOnBodies, rayBody, screenBody, steerFlight, stepFlight,
  sweptHit,
} from '../../../../../web/engine/src/rules/flight.js';
import { SpellWalls } from '../../../../../web/engine/src/spells/spellWalls.js';
import { SpellBook } from '../../../../../web/engine/src/game/spells/spellBook.js';
import { SpellType } from '../../../../../web/engine/src/game/spells/spellBookTable.js';
import { spellFile } from '../spellFileFixture.mjs';
import { ROOM } from '../fixtures/grid.js';
import { seededRandom } from '../fixtures/fuzz.js';
import { ARENA_THINS, arenaCells, buildArena } from '../fixtures/arena.js';

// Room B of the test arena (x 384..703, y 64..447, ceiling 192) is the
// range: its row 6 (y 384..447) is plain floor between the solid column 5
// (x 320..383, beyond it the open courtyard) and the void at x 704; row 7
// below it is solid. Directions: 3072 looks along +x, 1024 along -x.
const HALL = { ...ROOM, ceilH: 192 };
const ROW6 = 416;
const EAST = 3072;
const WEST = 1024;

// A plain wall 4 thick across row 6 at x = 560, and one with no thickness.
const FENCE = { slot: 6, x1: 560, y1: 384, x2: 560, y2: 448, kind: 0, height: 128, thickness: 4, enabled: 1 };
const DECAL = { ...FENCE, thickness: 0 };

function arenaWith({ cells = {}, thins = [] } = {}) {
  return buildArena({ cells: { ...arenaCells(), ...cells }, thins: [...ARENA_THINS, ...thins] });
}

const near = (actual, expected, label, tolerance = 1e-6) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${label}: ${actual} is not ${expected}`);

// A spell of the given properties from a real spell book (id 273 is one of
// the ethereal spells).
function spellOf(props, id = 10) {
  return new SpellBook(spellFile({ spells: { [id]: { type: SpellType.Projectile, ...props } } })).get(id);
}

const body = (id, x, y, extra = {}) => ({ id, x, y, z: 0, half: 18, height: 64, round: true, ...extra });
const cast = (x, y, direction, extra = {}) => ({ group: 3, owner: 9, team: 2, x, y, z: 0, eye: 54, direction, pitch: 0, ...extra });

// Flies a flight frame by frame until it stops: {stop, frames}.
function fly(arena, flight, bodies = [], { dt = 1 / 60, frames = 2000, through = false } = {}) {
  for (let i = 1; i <= frames; i++) {
    const stop = stepFlight(arena, flight, dt, bodies, through);
    if (stop) return { stop, frames: i };
  }
  return { stop: undefined, frames };
}

// One projectile of `props` cast from (x, ROW6) with the launch sweep run.
function launch(arena, props, x, direction, { id, pitch = 0, bodies = [] } = {}) {
  const [flight] = flightPattern(spellOf({ velocity: 200, width: 4, tall: 4, ...props }, id), cast(x, ROW6, direction, { pitch }));
  const stop = launchSweep(arena, flight, bodies);
  return { flight, stop };
}

function wallRecord(fields) {
  return {
    id: 1, spellId: 50, owner: 0, team: 0, x: 500, y: ROW6, z: 0, direction: WEST, length: 64, thick: 8,
    startHeight: 120, maxHeight: 120, cv: 0, seeThrough: false, bornAt: 0, until: 1e9, hp: 100, ...fields,
  };
}

describe('aim vector', () => {
  const cases = [
    // [direction, pitch, x, y, z]
    [0, 0, 0, 1, 0],
    [1024, 0, -1, 0, 0],
    [2048, 0, 0, -1, 0],
    [3072, 0, 1, 0, 0],
    [4096 + 1024, 0, -1, 0, 0],
    [-1024, 0, 1, 0, 0],
    [0, -30, 0, Math.cos(Math.PI / 6), -0.5],
    [0, 90, 0, Math.cos((89 * Math.PI) / 180), Math.sin((89 * Math.PI) / 180)],
    [0, -120, 0, Math.cos((89 * Math.PI) / 180), -Math.sin((89 * Math.PI) / 180)],
  ];
  for (const [direction, pitch, x, y, z] of cases) {
    test(`direction ${direction}, pitch ${pitch}`, () => {
      const v = aimVector(direction, pitch);
      near(v.x, x, 'x');
      near(v.y, y, 'y');
      near(v.z, z, 'z');
    });
  }
});

describe('projectile patterns', () => {
  // Cast from (400, 416) facing +x with the eye at 54, 20 ahead: the start
  // is (420, 416, 54); left of the aim is +y.
  const cases = [
    // [what, num_projectiles, side_by_side, positions]
    ['no count still gives one', 0, 0, [[420, 416, 54]]],
    ['side by side with one gives the left one', 1, 1, [[420, 421, 54]]],
    ['side by side: left, right, then the centre', 3, 1, [[420, 421, 54], [420, 411, 54], [420, 416, 54]]],
    ['a low pair and the centre', 4, 4, [[420, 421, 44], [420, 411, 44], [420, 416, 54], [420, 416, 54]]],
    ['a low pair cut to two', 2, 4, [[420, 421, 44], [420, 411, 44]]],
    ['a column centred on the start', 3, 2, [[420, 416, 44], [420, 416, 54], [420, 416, 64]]],
    ['a file along the aim, the first ahead', 3, 0, [[440, 416, 54], [430, 416, 54], [420, 416, 54]]],
    ['any other layout is a file', 2, 7, [[430, 416, 54], [420, 416, 54]]],
  ];
  for (const [what, count, layout, positions] of cases) {
    test(what, () => {
      const spell = spellOf({ num_projectiles: count, side_by_side: layout, projectile_spacing: 10, cast_distance: 20, velocity: 100 });
      const flights = flightPattern(spell, cast(400, ROW6, EAST));
      assert.deepEqual(flights.map((f) => [f.x, f.y, f.z].map((v) => Math.round(v * 1e9) / 1e9)), positions);
      assert.deepEqual(flights.map((f) => f.index), positions.map((_, i) => i));
    });
  }

  test('a pitched file runs along the aim; its sideways offsets stay level', () => {
    const spell = spellOf({ num_projectiles: 2, side_by_side: 0, projectile_spacing: 10, cast_distance: 20 });
    const [first, second] = flightPattern(spell, cast(400, ROW6, EAST, { pitch: 30 }));
    near(first.x, 400 + 30 * Math.cos(Math.PI / 6), 'first x');
    near(first.z, 54 + 30 * 0.5, 'first z');
    near(second.x, 400 + 20 * Math.cos(Math.PI / 6), 'second x');
    const [left] = flightPattern(spellOf({ num_projectiles: 1, side_by_side: 1, projectile_spacing: 10 }), cast(400, ROW6, EAST, { pitch: 30 }));
    near(left.y, ROW6 + 5, 'left y');
    near(left.z, 54, 'left z');
  });

  test('the record: speed, size, life, gravity, the ethereal flag and the cast', () => {
    const cases = [
      // [props, id, expected]
      [{ velocity: 200, width: 10, tall: 6, max_step: 8, duration_timer: 1500, gravity: 1 }, 10,
        { vx: 217, rh: 5, rv: 3, maxStep: 8, lifeMs: 1500, gravity: true, ethereal: false }],
      [{ velocity: -100 }, 10, { vx: -108.5, rh: 1, rv: 1, maxStep: 0, lifeMs: 0, gravity: false, ethereal: false }],
      [{ velocity: 0 }, 273, { vx: 1.085, rh: 1, rv: 1, maxStep: 0, lifeMs: 0, gravity: false, ethereal: true }],
    ];
    for (const [props, id, { vx, ...expected }] of cases) {
      const [f] = flightPattern(spellOf(props, id), cast(400, ROW6, EAST));
      near(f.vx, vx, `${JSON.stringify(props)} vx`);
      const got = { rh: f.rh, rv: f.rv, maxStep: f.maxStep, lifeMs: f.lifeMs, gravity: f.gravity, ethereal: f.ethereal };
      assert.deepEqual(got, expected, JSON.stringify(props));
      assert.deepEqual(
        [f.group, f.owner, f.team, f.spellId, f.ox, f.oy, f.oz, f.ageMs, f.travelled, f.done],
        [3, 9, 2, id, 400, ROW6, 54, 0, 0, false],
      );
    }
  });
});

describe('launch sweep', () => {
  test('a cast against a wall nearer than its cast distance stops at the wall on the first frame', () => {
    const arena = arenaWith();
    // 40 ahead of x = 400 facing -x lies inside the solid column (x < 384).
    const { flight, stop } = launch(arena, { cast_distance: 40 }, 400, WEST);
    assert.deepEqual(stop, { x: 384, y: ROW6, z: 54, kind: 'wall' });
    assert.deepEqual([flight.x, flight.done], [384, true]);
    assert.equal(stepFlight(arena, flight, 1 / 60, []), undefined, 'a stopped flight flies no more');
  });

  test('bodies on the way are met; the caster, holding the eye, is not', () => {
    const arena = arenaWith();
    const caster = body(1, 400, ROW6);
    const cases = [
      // [what, bodies, stop kind, target]
      ['nothing in the way', [caster], undefined, undefined],
      ['a body between the eye and the start', [caster, body(7, 440, ROW6, { half: 4 })], 'player', 7],
      ['a body beyond the start', [caster, body(7, 480, ROW6, { half: 4 })], undefined, undefined],
    ];
    for (const [what, bodies, kind, target] of cases) {
      const { flight, stop } = launch(arena, { cast_distance: 60 }, 400, EAST, { bodies });
      assert.equal(stop?.kind, kind, what);
      assert.equal(stop?.target, target, what);
      assert.equal(flight.done, kind !== undefined, what);
      if (!kind) assert.equal(flight.x, 460, `${what}: the flight stays at its start`);
    }
  });

  test('a short-lived projectile is not ended by the sweep\'s one-second flight', () => {
    const arena = arenaWith();
    const { flight, stop } = launch(arena, { cast_distance: 40, duration_timer: 300 }, 400, EAST);
    assert.equal(stop, undefined);
    assert.deepEqual([flight.x, flight.ageMs, flight.done], [440, 0, false]);
    assert.equal(fly(arena, flight, [], { dt: 0.1 }).stop.kind, 'expired');
  });

  test('a flight at its origin or already done is left alone', () => {
    const arena = arenaWith();
    const { flight, stop } = launch(arena, { cast_distance: 0 }, 400, WEST);
    assert.equal(stop, undefined);
    assert.equal(flight.done, false);
    const done = { ...launch(arena, { cast_distance: 40 }, 400, EAST).flight, done: true };
    assert.equal(launchSweep(arena, done, []), undefined);
    assert.equal(done.x, 440);
  });
});

describe('flights through the arena', () => {
  test('a lob with max_step 0 stops on the floor; with max_step 8 it rolls on', () => {
    const cases = [
      // [what, max_step, floor of cell (8,6), stop kind, highest z seen over (8,6)]
      ['max_step 0', 0, 0, 'floor', undefined],
      ['max_step 8 rolls to the arena edge', 8, 0, 'outside', 3],
      ['max_step 8 rolls up a 6-unit rise', 8, 6, 'outside', 9],
      ['max_step 8 stops at a 20-unit rise', 8, 20, 'floor', undefined],
    ];
    for (const [what, maxStep, rise, kind, topOver] of cases) {
      const arena = arenaWith({ cells: { '8,6': { ...HALL, floorH: rise } } });
      const { flight } = launch(arena, { gravity: 1, velocity: 100, max_step: maxStep }, 400, EAST);
      let top = -Infinity;
      let stop;
      for (let i = 0; i < 1000 && !stop; i++) {
        stop = stepFlight(arena, flight, 1 / 60, []);
        if (flight.x >= 520 && flight.x < 570) top = Math.max(top, flight.z);
      }
      assert.equal(stop.kind, kind, what);
      if (maxStep === 0) {
        // Bottom (half of tall 4) one unit above the floor, where it first came down.
        assert.equal(stop.z, 3, what);
        assert.ok(stop.x > 450 && stop.x < 490, `${what}: stopped at ${stop.x}`);
      }
      if (topOver !== undefined) near(top, topOver, `${what}: rolling height`);
      if (rise === 20) assert.ok(stop.x < 512 && stop.x > 505, `${what}: stopped at ${stop.x}`);
    }
  });

  test('an ethereal flight stops only on a body, outside the grid or by age', () => {
    // Westwards from x 600 along row 6: the fence at 560, a spell wall at
    // 500, the solid column at 320..383, the courtyard and the void below x 64.
    const cases = [
      // [what, props, pitch, bodies, with the fence and the spell wall, plain stop, ethereal stop]
      ['through the solid column to the void', {}, 0, [], false, 'wall', 'outside'],
      ['past a fence and a spell wall', {}, 0, [], true, 'thin', 'outside'],
      ['down through the floor', {}, -30, [], false, 'floor', 'outside'],
      ['on a body beyond them all', {}, 0, [body(7, 200, ROW6)], true, 'thin', 'player'],
      ['by age', { duration_timer: 500 }, 0, [], true, 'thin', 'expired'],
    ];
    for (const [what, props, pitch, bodies, walled, plain, ghostly] of cases) {
      for (const [id, kind] of [[10, plain], [273, ghostly]]) {
        const arena = arenaWith({ thins: walled ? [FENCE] : [] });
        if (walled) {
          arena.walls = new SpellWalls(() => 0);
          arena.walls.add(wallRecord({ x: 500 }));
        }
        const { flight } = launch(arena, props, 600, WEST, { id, pitch });
        assert.equal(fly(arena, flight, bodies).stop.kind, kind, `${what}, ${id === 10 ? 'plain' : 'ethereal'}`);
      }
    }
  });

  test('a plain flight stops at the spell wall on its way, with its id', () => {
    const arena = arenaWith();
    arena.walls = new SpellWalls(() => 0);
    arena.walls.add(wallRecord({ id: 44, x: 500 }));
    const { flight } = launch(arena, {}, 600, WEST);
    const { stop } = fly(arena, flight);
    assert.equal(stop.kind, 'spellWall');
    assert.equal(stop.wall, 44);
    near(stop.x, 504, 'the wall face (4 thick each side of 500)');
  });

  test('a body behind a thin wall is not hit, though the swept test meets it, unless the flight is ethereal', () => {
    // The body at x 575 reaches x 555 with the flight's size: in front of the
    // fence at 560, while its axis stands behind it.
    const cases = [
      // [what, thins, spell id, stop kind]
      ['behind a fence', [FENCE], 10, 'thin'],
      ['behind a fence, ethereal', [FENCE], 273, 'player'],
      ['behind a wall of no thickness', [DECAL], 10, 'player'],
      ['no wall', [], 10, 'player'],
    ];
    for (const [what, thins, id, kind] of cases) {
      const arena = arenaWith({ thins });
      const { flight } = launch(arena, {}, 400, EAST, { id });
      const { stop } = fly(arena, flight, [body(7, 575, ROW6)]);
      assert.equal(stop.kind, kind, what);
      if (kind === 'player') {
        assert.equal(stop.target, 7, what);
        near(stop.x, 555, `${what}: hit point`, 1e-6);
        near(flight.travelled, 155, `${what}: travelled`, 1e-6);
      } else {
        assert.ok(stop.x <= 560 && stop.x > 556, `${what}: stopped at ${stop.x}`);
      }
    }
  });

  test('the thin wall between a hit and a body is looked for at the body\'s height', () => {
    // A fence 65 high; the flight, 8 tall, passes over it at 66 and meets
    // the body (64 high) with its lower half. Beside the body's head the
    // fence still stands between, so the hit comes only past the fence.
    const arena = arenaWith({ thins: [{ ...FENCE, height: 65 }] });
    const [flight] = flightPattern(spellOf({ velocity: 200, width: 4, tall: 8 }), cast(400, ROW6, EAST, { eye: 66 }));
    const { stop } = fly(arena, flight, [body(7, 575, ROW6)]);
    assert.deepEqual([stop.kind, stop.target], ['player', 7]);
    assert.ok(stop.x > 560 && stop.x < 564, `hit at ${stop.x}`);
  });

  test('a closed door stops a flight unless doors that can be opened count as open', () => {
    // Room A's door row (y 160) runs through the doorway (5, 2) and the hand
    // door at x 384 into room B, ending at the void beyond x 703.
    const arena = arenaWith();
    for (const [through, kind, x] of [[false, 'thin', 384], [true, 'outside', 704]]) {
      const [flight] = flightPattern(spellOf({ velocity: 200 }), cast(300, 160, EAST));
      const { stop } = fly(arena, flight, [], { through });
      assert.equal(stop.kind, kind, `through ${through}`);
      assert.ok(Math.abs(stop.x - x) <= 2, `through ${through}: stopped at ${stop.x}`);
    }
  });

  test('obstacles and props that stop spells end a flight as a thin wall, at their edge', () => {
    const arena = arenaWith();
    arena.obstacles = [{ x: 550, y: ROW6, z: 0, r: 20, h: 100 }];
    const { flight } = launch(arena, {}, 400, EAST);
    const { stop } = fly(arena, flight);
    assert.equal(stop.kind, 'thin');
    near(stop.x, 528, 'the obstacle grown by the flight (radius 20 + 2)', 1e-6);
    // The tree in the courtyard at (224, 288), radius 9.
    const [shot] = flightPattern(spellOf({ velocity: 200, width: 4 }), cast(100, 288, EAST, { eye: 50 }));
    const hit = fly(arena, shot).stop;
    assert.equal(hit.kind, 'thin');
    near(hit.x, 213, 'the tree grown by 2', 1e-6);
  });

  test('a flight of lifeMs 0 expires at 8,000 ms; one of 500 at 500 ms', () => {
    const arena = arenaWith();
    for (const [life, steps] of [[0, 80], [500, 5]]) {
      const { flight } = launch(arena, { velocity: 1, duration_timer: life }, 400, EAST);
      const { stop, frames } = fly(arena, flight, [], { dt: 0.1 });
      assert.equal(stop.kind, 'expired', `life ${life}`);
      assert.equal(frames, steps, `life ${life}`);
      near(flight.ageMs, steps * 100, `life ${life}: age`);
    }
  });

  test('more than two bodies are narrowed to those near the path, without losing a hit', () => {
    const arena = arenaWith();
    const far = Array.from({ length: 20 }, (_, i) => body(100 + i, 420 + i * 12, 200));
    const { flight } = launch(arena, {}, 400, EAST);
    const { stop } = fly(arena, flight, [...far, body(7, 600, ROW6, { round: false, half: 10 })]);
    assert.deepEqual([stop.kind, stop.target], ['player', 7]);
    near(stop.x, 588, 'the box grown by 2');
  });

  test('gravity follows the arena physics', () => {
    for (const [factor, vz] of [[undefined, -256 * 0.5], [2, -512 * 0.5], [0, 0]]) {
      const arena = arenaWith();
      if (factor !== undefined) arena.physics = { gravity: 1, jump: 1, projectileGravity: factor };
      const { flight } = launch(arena, { gravity: 1, velocity: 100 }, 400, EAST);
      stepFlight(arena, flight, 0.5, []);
      near(flight.vz, vz, `projectile gravity ${factor}`);
    }
  });
});

describe('the cell test', () => {
  // Cell (6, 6) gets a storey: floor 0, ceiling 64, its roof at 100 and the
  // upper ceiling at 180.
  const arena = arenaWith({ cells: { '6,6': { ...HALL, ceilH: 64, roofH: 100, upperCeilH: 180 } } });
  const cases = [
    [400, ROW6, 30, undefined],
    [400, ROW6, 80, 'ceiling'],
    [400, ROW6, 120, undefined],
    [400, ROW6, 190, 'ceiling'],
    [500, ROW6, -1, 'floor'],
    [500, ROW6, 192, 'ceiling'],
    [350, ROW6, 30, 'wall'],
    [30, ROW6, 30, 'outside'],
    [-5, ROW6, 30, 'outside'],
    [500, 800, 30, 'outside'],
    // The step (7, 1) at floor 32.
    [480, 96, 20, 'floor'],
    [480, 96, 40, undefined],
  ];
  for (const [x, y, z, expected] of cases) {
    test(`(${x}, ${y}, ${z}) is ${expected ?? 'free'}`, () => assert.equal(cellBlock(arena, x, y, z), expected));
  }
});

describe('line of sight', () => {
  test('spell walls count by the wall mode', () => {
    const kinds = {
      solid: { cv: 0, seeThrough: false },
      glass: { cv: 0, seeThrough: true },
      wading: { cv: 60, seeThrough: false },
    };
    const cases = [
      // [wall, {mode: clear}]
      ['solid', { solid: false, opaque: false, all: false, none: true }],
      ['glass', { solid: false, opaque: true, all: false, none: true }],
      ['wading', { solid: true, opaque: true, all: false, none: true }],
    ];
    for (const [kind, modes] of cases) {
      const arena = arenaWith();
      arena.walls = new SpellWalls(() => 0);
      arena.walls.add(wallRecord(kinds[kind]));
      for (const [mode, clear] of Object.entries(modes)) {
        assert.equal(clearLine(arena, 420, ROW6, 54, 600, ROW6, 54, false, mode), clear, `${kind} wall, ${mode}`);
      }
      assert.equal(clearLine(arena, 420, ROW6, 54, 600, ROW6, 54), modes.solid, `${kind} wall, the default mode`);
      // The grid still counts with "none".
      assert.equal(clearLine(arena, 420, ROW6, 54, 420, 600, 54, false, 'none'), false, `${kind} wall: row 7`);
    }
  });

  test('a line passes over a wall until it has grown', () => {
    let now = 0;
    const arena = arenaWith();
    arena.walls = new SpellWalls(() => now);
    arena.walls.add(wallRecord({ startHeight: 20, maxHeight: 120 }));
    assert.equal(clearLine(arena, 420, ROW6, 54, 600, ROW6, 54), true);
    now = 1000;
    assert.equal(clearLine(arena, 420, ROW6, 54, 600, ROW6, 54), false);
  });

  test('the grid, thin walls, doors, obstacles and props', () => {
    const arena = arenaWith({ thins: [FENCE] });
    arena.obstacles = [{ x: 450, y: 160, z: 0, r: 10, h: 40 }];
    const cases = [
      // [what, segment, through, clear]
      ['open floor', [400, 224, 54, 690, 224, 54], false, true],
      ['into row 7', [420, ROW6, 54, 420, 600, 54], false, false],
      ['ends inside the solid column (ends are not tested)', [383, ROW6, 54, 500, ROW6, 54], false, true],
      ['low over the step (7, 1)', [400, 96, 20, 600, 96, 20], false, false],
      ['over the step (7, 1)', [400, 96, 40, 600, 96, 40], false, true],
      ['under room B\'s ceiling', [400, 224, 180, 690, 224, 190], false, true],
      ['into room B\'s ceiling', [400, 224, 180, 690, 224, 200], false, false],
      ['through the shrine pedestal', [400, 288, 54, 690, 288, 54], false, false],
      ['across the fence', [500, ROW6, 54, 600, ROW6, 54], false, false],
      ['over the fence', [500, ROW6, 140, 600, ROW6, 140], false, true],
      ['through the closed door', [300, 160, 54, 450, 160, 54], false, false],
      ['through the closed door, counting it open', [300, 160, 54, 420, 160, 54], true, true],
      ['into the obstacle', [300, 160, 20, 500, 160, 20], true, false],
      ['over the obstacle', [300, 160, 54, 500, 160, 54], true, true],
      ['through the tree', [100, 288, 50, 300, 288, 50], false, false],
      ['through a barrel (it lets spells by)', [100, 160, 20, 220, 160, 20], false, true],
    ];
    for (const [what, segment, through, clear] of cases) {
      assert.equal(clearLine(arena, ...segment, through), clear, what);
    }
  });

  test('the cell runs pass exactly what testing every sample would', () => {
    // Storeys, a tiled cell and the arena's steps, slopes and water; no
    // thin walls or props, so that only the grid decides.
    const arena = buildArena({
      cells: {
        ...arenaCells(),
        '6,6': { ...HALL, ceilH: 64, roofH: 100, upperCeilH: 180 },
        '9,6': { ...HALL, tileId: 1 },
        '2,5': { ...ROOM, ceilH: 32767, floorH: 24 },
      },
      tiles: [{ slot: 0, floorUp: (x8, y8) => (x8 < 4 && y8 < 4 ? 70 : 0), ceilDown: (x8) => (x8 > 5 ? 100 : 0) }],
    });
    arena.doors = undefined;
    arena.props = undefined;
    const everySample = (x0, y0, z0, x1, y1, z1) => {
      const n = Math.max(1, Math.ceil(Math.hypot(x1 - x0, y1 - y0, z1 - z0) / 4));
      for (let p = 1; p < n; p++) {
        const t = p / n;
        if (cellBlock(arena, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, z0 + (z1 - z0) * t) !== undefined) return false;
      }
      return true;
    };
    const random = seededRandom(5121);
    // Half the segments run from and to whole units on cell edges and 4-unit
    // marks, where samples fall on the edges between cells.
    const coordinate = (i, lo, span) => (i % 2 ? lo + random() * span : lo + 4 * Math.floor((random() * span) / 4));
    let clear = 0;
    for (let i = 0; i < 4000; i++) {
      const segment = [
        coordinate(i, 40, 680), coordinate(i, 40, 560), random() * 220 - 10,
        coordinate(i, 40, 680), coordinate(i, 40, 560), random() * 220 - 10,
      ];
      if (i % 4 === 0) segment[4] = segment[1];
      if (i % 8 === 0) segment[3] = segment[0];
      const expected = everySample(...segment);
      if (expected) clear++;
      assert.equal(clearLine(arena, ...segment), expected, JSON.stringify(segment));
    }
    assert.ok(clear > 100 && clear < 3900, `both answers occur (${clear} clear)`);
  });

  test('thin walls of no thickness let spells through', () => {
    const arena = arenaWith({ thins: [DECAL] });
    assert.equal(crossesThinWall(arena, 500, ROW6, 54, 600, ROW6, 54), false);
    assert.equal(crossesThinWall(arenaWith({ thins: [FENCE] }), 500, ROW6, 54, 600, ROW6, 54), true);
  });
});

describe('hit shapes and swept hits', () => {
  test('the body shape of the arena rules', () => {
    const cases = [
      [undefined, false, { half: 18, height: 64, round: true }],
      [undefined, true, { half: 22, height: 32, round: true }],
      [{ hitRadius: 25, hitRadiusCrouch: 30 }, false, { half: 25, height: 64, round: true }],
      [{ hitRadius: 25, hitRadiusCrouch: 30 }, true, { half: 30, height: 32, round: true }],
      [{ hitRadius: 0 }, false, { half: 1, height: 64, round: true }],
    ];
    for (const [rules, crouching, shape] of cases) assert.deepEqual(hitShape(rules, crouching), shape);
  });

  test('entry fractions against round bodies and boxes', () => {
    const round = body(1, 100, 0);
    const box = body(2, 100, 0, { round: false });
    const cases = [
      // [what, start, motion, rh, rv, body, fraction]
      ['round, head on', [0, 0, 30], [200, 0, 0], 2, 2, round, 80 / 200],
      ['box, head on', [0, 0, 30], [200, 0, 0], 2, 2, box, 80 / 200],
      ['round, passing 19 from the axis', [0, 19, 30], [200, 0, 0], 0, 0, round, undefined],
      ['round, grazed by a ray 2 wide', [0, 19, 30], [200, 0, 0], 2, 2, round, (100 - Math.sqrt(20 ** 2 - 19 ** 2)) / 200],
      ['box, its side grazed at 19', [0, 19, 30], [200, 0, 0], 2, 2, box, 80 / 200],
      ['box, passing its corner', [0, 21, 30], [200, 0, 0], 2, 2, box, undefined],
      ['over the head', [0, 0, 70], [200, 0, 0], 2, 2, round, undefined],
      ['over the head, but tall', [0, 0, 70], [200, 0, 0], 2, 8, round, 80 / 200],
      ['dropping in from above', [100, 0, 200], [0, 0, -200], 2, 2, round, (200 - 66) / 200],
      ['starting inside', [100, 5, 30], [50, 0, 0], 2, 2, round, 0],
      ['standing still inside', [110, 0, 30], [0, 0, 0], 0, 0, round, 0],
      ['standing still outside', [130, 0, 30], [0, 0, 0], 0, 0, round, undefined],
      ['stopping short', [0, 0, 30], [50, 0, 0], 2, 2, round, undefined],
      ['moving away', [150, 0, 30], [100, 0, 0], 2, 2, round, undefined],
    ];
    for (const [what, [x, y, z], [dx, dy, dz], rh, rv, b, fraction] of cases) {
      const t = sweptHit(x, y, z, dx, dy, dz, rh, rv, b);
      if (fraction === undefined) assert.equal(t, undefined, what);
      else near(t, fraction, what);
    }
  });
});

describe('bolts, aim rays and leads', () => {
  test('bolt speed and flight', () => {
    const spell = spellOf({ range: 600, max_timer: 1500 });
    assert.equal(boltSpeed(spell), 400);
    assert.equal(boltSpeed(spellOf({ range: 600 })), 12000, 'no time counts as 0.05 s');
    const flight = boltFlight(spell, { from: { x: 400, y: ROW6, z: 54 }, direction: EAST, pitch: 0, owner: 4 });
    near(flight.vx, 400, 'speed');
    assert.deepEqual(
      [flight.x, flight.y, flight.z, flight.gravity, flight.maxStep, flight.rh, flight.rv, flight.lifeMs, flight.owner],
      [400, ROW6, 54, false, 0, 2, 2, 1500, 4],
    );
    const given = boltFlight(spell, { from: { x: 0, y: 0, z: 0 }, direction: EAST, pitch: 0, speed: 1200 });
    near(given.vx, 1200, 'a given speed');
    assert.equal(given.lifeMs, 500);
    assert.equal(boltFlight(spellOf({}), { from: { x: 0, y: 0, z: 0 }, direction: 0, pitch: 0 }).lifeMs, 1000 / 1);
  });

  test('an aim ray stops on walls and bodies and reports its distance', () => {
    const arena = arenaWith();
    const eye = { x: 400, y: ROW6, z: 54 };
    const aside = body(7, 550, ROW6 + 30);
    const cases = [
      // [what, length, bodies, shape, kind, distance, target]
      ['to the void', 1000, [], undefined, 'outside', 303, undefined],
      ['short of everything', 100, [], undefined, 'expired', 100, undefined],
      ['a body beside the line is missed', 1000, [aside], undefined, 'outside', 303, undefined],
      ['the aim-assist shape reaches it', 1000, [aside], AIM_ASSIST_SHAPE, 'player', undefined, 7],
      ['a body on the line', 1000, [body(8, 600, ROW6)], undefined, 'player', 180, 8],
    ];
    for (const [what, length, bodies, shape, kind, distance, target] of cases) {
      const stop = aimRay(arena, eye, EAST, 0, length, bodies, shape);
      assert.equal(stop.kind, kind, what);
      assert.equal(stop.target, target, what);
      if (distance !== undefined) near(stop.distance, distance, what, 2);
      assert.ok(stop.distance <= length, what);
    }
  });

  test('the lead point leads a target at most as fast as 400 units a second', () => {
    const from = { x: 0, y: 0, z: 32 };
    const cases = [
      // [velocity, speed, point]
      [[1000, 0], 800, [400 + 400 * 0.5, 0, 32]],
      [[400, 0], 800, [400 + 400 * 0.5, 0, 32]],
      [[0, 100], 800, [400, 100 * 0.5, 32]],
      [[0, 0], 800, [400, 0, 32]],
      [[100, 0], 0, [400, 0, 32]],
    ];
    for (const [[vx, vy], speed, point] of cases) {
      const p = leadPoint({ x: 400, y: 0, z: 0, height: 64, vx, vy }, from, speed);
      assert.deepEqual([p.x, p.y, p.z], point, `${vx}, ${vy} at ${speed}`);
    }
  });

  test('homing turns towards a point within its cone only', () => {
    const start = () => ({ ...boltFlight(spellOf({ range: 600, max_timer: 1000 }), { from: { x: 400, y: ROW6, z: 54 }, direction: EAST, pitch: 0 }) });
    const cases = [
      // [what, point, homing, dt, turned, angle after (degrees from +x, towards +y)]
      ['20 degrees off, 30 a second for 0.1 s', [400 + 200 * Math.cos(Math.PI / 9), ROW6 + 200 * Math.sin(Math.PI / 9), 54], { coneDeg: 25, turnDegS: 30 }, 0.1, true, 3],
      ['2 degrees off: it turns the whole way', [400 + 200 * Math.cos(Math.PI / 90), ROW6 + 200 * Math.sin(Math.PI / 90), 54], { coneDeg: 25, turnDegS: 30 }, 0.1, true, 2],
      ['outside the cone', [400 + 200 * Math.cos(Math.PI / 6), ROW6 + 200 * Math.sin(Math.PI / 6), 54], { coneDeg: 25, turnDegS: 30 }, 0.1, false, 0],
      ['no cone', [600, ROW6 + 10, 54], { coneDeg: 0, turnDegS: 30 }, 0.1, false, 0],
      ['no turning', [600, ROW6 + 10, 54], { coneDeg: 25, turnDegS: 0 }, 0.1, false, 0],
      ['straight ahead', [600, ROW6, 54], { coneDeg: 25, turnDegS: 30 }, 0.1, false, 0],
      ['within a unit', [400.5, ROW6 + 0.5, 54], { coneDeg: 90, turnDegS: 30 }, 0.1, false, 0],
    ];
    for (const [what, [x, y, z], homing, dt, turned, angle] of cases) {
      const flight = start();
      assert.equal(steerFlight(undefined, flight, { x, y, z }, dt, homing), turned, what);
      near(Math.hypot(flight.vx, flight.vy, flight.vz), 600, `${what}: speed kept`);
      near((Math.atan2(flight.vy, flight.vx) * 180) / Math.PI, angle, `${what}: course`);
    }
    const hidden = start();
    const arena = arenaWith({ thins: [FENCE] });
    assert.equal(steerFlight(arena, hidden, { x: 600, y: ROW6 + 20, z: 54 }, 0.1, { coneDeg: 25, turnDegS: 30 }), false, 'behind a fence');
    assert.equal(steerFlight(arena, hidden, { x: 540, y: ROW6 + 20, z: 54 }, 0.1, { coneDeg: 25, turnDegS: 30 }), true, 'in sight');
    const done = { ...start(), done: true };
    assert.equal(steerFlight(undefined, done, { x: 600, y: ROW6 + 20, z: 54 }, 0.1, { coneDeg: 25, turnDegS: 30 }), false, 'done');
  });

  test('aim locks on bodies with aim assist or without bolt lead', () => {
    const cases = [[undefined, false], [{}, false], [{ aimAssist: true, boltLead: true }, true],
      [{ aimAssist: false, boltLead: false }, true], [{ aimAssist: false, boltLead: true }, false], [{ boltLead: 0 }, false]];
    for (const [rules, locks] of cases) assert.equal(locksOnBodies(rules), locks, JSON.stringify(rules));
  });
});

describe('the body under the aim', () => {
  const eye = { x: 400, y: ROW6, z: 54 };

  test('along the aim line: the nearest body, only if it is in sight', () => {
    const cases = [
      // [what, thins, bodies, radius, mode, answer]
      ['the nearest of two', [], [body(8, 650, ROW6), body(7, 600, ROW6)], 0, 'solid', { id: 7, distance: 182 }],
      ['beside the line', [], [body(7, 600, ROW6 + 25)], 0, 'solid', undefined],
      ['beside the line, with a wide ray', [], [body(7, 600, ROW6 + 25)], 10, 'solid', { id: 7, distance: 600 - 400 - Math.sqrt(28 ** 2 - 25 ** 2) }],
      ['the nearest, its axis behind a fence', [FENCE], [body(7, 575, ROW6)], 0, 'solid', undefined],
      ['the nearest behind a fence hides the one beyond', [FENCE], [body(7, 575, ROW6), body(8, 900, ROW6, { half: 300 })], 0, 'solid', undefined],
    ];
    for (const [what, thins, bodies, radius, mode, answer] of cases) {
      const got = rayBody(arenaWith({ thins }), eye, EAST, 0, 100000, bodies, radius, mode);
      if (answer === undefined) assert.equal(got, undefined, what);
      else {
        assert.equal(got.id, answer.id, what);
        near(got.distance, answer.distance, what, 1e-6);
      }
    }
    const arena = arenaWith();
    arena.walls = new SpellWalls(() => 0);
    arena.walls.add(wallRecord({ seeThrough: true }));
    const behind = [body(7, 600, ROW6)];
    assert.equal(rayBody(arena, eye, EAST, 0, 100000, behind), undefined, 'behind a glass wall');
    assert.equal(rayBody(arena, eye, EAST, 0, 100000, behind, 0, 'opaque').id, 7, 'seen through it');
    assert.equal(rayBody(undefined, eye, EAST, 0, 100000, behind).id, 7, 'without an arena');
  });

  test('in a cone: distance limits, the closest to the aim, ties to the first', () => {
    const up = (id, x, y, z) => ({ id, x, y, z: z - 32, half: 18, height: 64, round: true });
    const cases = [
      // [what, bodies, max, answer id]
      ['nearer than a unit', [up(1, 400.5, ROW6, 54)], 500, undefined],
      ['beyond the greatest distance', [up(1, 700, ROW6, 54)], 299, undefined],
      ['at the greatest distance', [up(1, 700, ROW6, 54)], 300, 1],
      ['outside the cone', [up(1, 600, ROW6 + 40, 54)], 500, undefined],
      ['the closer to the aim line', [up(1, 600, ROW6 + 20, 54), up(2, 650, ROW6 + 20, 54)], 500, 2],
      ['a tie goes to the first', [up(1, 600, ROW6 + 20, 54), up(2, 600, ROW6 - 20, 54)], 500, 1],
      ['a tie goes to the first, either order', [up(2, 600, ROW6 - 20, 54), up(1, 600, ROW6 + 20, 54)], 500, 2],
      ['one out of sight is passed over', [up(1, 600, ROW6, 54), up(2, 540, ROW6 + 15, 54)], 500, 2],
    ];
    for (const [what, bodies, max, id] of cases) {
      const got = coneBody(arenaWith({ thins: what.includes('sight') ? [FENCE] : [] }), eye, EAST, 0, max, bodies);
      assert.equal(got?.id, id, what);
    }
    const got = coneBody(undefined, eye, EAST, 0, 500, [up(1, 500, ROW6 + 10, 54 + 20)], 30);
    assert.equal(got.direction, Math.round((Math.atan2(-100, 10) / (2 * Math.PI)) * 4096 + 4096) & 4095);
    near(got.pitchDeg, (Math.atan2(20, Math.hypot(100, 10)) * 180) / Math.PI, 'pitch');
    near(got.distance, Math.hypot(100, 10, 20), 'distance');
  });

  test('on screen: offsets from the crosshair', () => {
    const half = { x: 0.5, y: 0.3 };
    // Bodies 100 ahead: one unit sideways is 0.01 of the view.
    const cases = [
      // [what, bodies, offset, id]
      ['straight ahead', [body(1, 500, ROW6)], 0, 1],
      ['to the side', [body(1, 500, ROW6 - 38)], 0.2, 1],
      ['above the crosshair', [body(1, 500, ROW6, { z: 74 })], 0.2, 1],
      ['above the view', [body(1, 500, ROW6, { z: 150, height: 30 })], 1e6, 1],
      ['beside the view', [body(1, 500, ROW6 + 80)], undefined, undefined],
      ['behind the eye', [body(1, 399.5, ROW6)], undefined, undefined],
      ['the smaller offset', [body(1, 500, ROW6 - 38), body(2, 500, ROW6 + 28)], 0.1, 2],
      ['a tie goes to the nearer', [body(1, 600, ROW6), body(2, 500, ROW6)], 0, 2],
      ['one out of sight is passed over', [body(1, 600, ROW6), body(2, 540, ROW6 + 25)], (25 - 18) / 140, 2],
    ];
    for (const [what, bodies, offset, id] of cases) {
      const got = screenBody(arenaWith({ thins: [FENCE] }), eye, EAST, 0, 1000, bodies, half);
      assert.equal(got?.id, id, what);
      if (offset !== undefined) near(got.offset, offset, what, 1e-9);
    }
    assert.equal(screenBody(undefined, eye, EAST, 0, 150, [body(1, 600, ROW6)], half), undefined, 'beyond the greatest distance');
    // Pitched up 45 degrees, a body 100 ahead from eye height up to 10 above
    // it spans 1 to 0.9 below the centre.
    near(screenBody(undefined, eye, EAST, 45, 1000, [body(1, 500, ROW6, { z: 54, height: 10 })], { x: 0.5, y: 2 }).offset, 0.9, 'pitched', 1e-9);
  });

  test('on screen with the renderer\'s projection', () => {
    const half = { x: 0.5, y: 0.5 };
    const asked = [];
    // A projection that doubles the plain tangents, and shows nothing left of x = 495.
    const project = (x, y, z) => {
      asked.push([x, y, z]);
      const ahead = x - 400;
      if (x < 495) return undefined;
      return { x: (2 * (ROW6 - y)) / ahead, y: (2 * (z - 54)) / ahead };
    };
    const got = screenBody(undefined, eye, EAST, 0, 1000, [body(1, 500, ROW6 - 38)], half, project);
    near(got.offset, 0.4, 'doubled');
    assert.deepEqual(asked.map(([x, y, z]) => [x, Math.round(y), z]).sort(), [[500, 360, 0], [500, 360, 64], [500, 396, 0], [500, 396, 64]].sort());
    assert.equal(screenBody(undefined, eye, EAST, 0, 1000, [body(1, 480, ROW6)], half, project), undefined, 'a corner not shown');
  });
});
