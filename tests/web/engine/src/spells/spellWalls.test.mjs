import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  SpellWalls, cutWall, placeWall, sealWall, wallFaces, wallHeight, wallShape,
} from '../../../../../web/engine/src/spells/spellWalls.js';
import { stepTo, walkerStep } from '../../../../../web/engine/src/world/walker.js';
import { SpellBook } from '../../../../../web/engine/src/game/spells/spellBook.js';
import { SpellType } from '../../../../../web/engine/src/game/spells/spellBookTable.js';
import { spellFile } from '../spellFileFixture.mjs';
import { ROOM } from '../fixtures/grid.js';
import { ARENA_THINS, arenaCells, buildArena } from '../fixtures/arena.js';

// Room B of the test arena spans x 384..703, y 64..447 with a ceiling at
// 192; the solid column 5 (x 320..383) stands west of it, row 7 (y 448..511)
// south of it. Direction 0 faces +y, 1024 -x, 2048 -y, 3072 +x; a wall of
// direction 0 runs along x.
const HALL = { ...ROOM, ceilH: 192 };
const ROW6 = 416;

function arenaWith({ cells = {}, thins = [] } = {}) {
  return buildArena({ cells: { ...arenaCells(), ...cells }, thins: [...ARENA_THINS, ...thins] });
}

// A plain wall 4 thick standing along y at x, from y0 to y1.
const fence = (slot, x, y0, y1, extra = {}) => ({ slot, x1: x, y1: y0, x2: x, y2: y1, kind: 0, height: 128, thickness: 4, enabled: 1, ...extra });

const near = (actual, expected, label, tolerance = 1e-6) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${label}: ${actual} is not ${expected}`);

function wallSpell(props) {
  return new SpellBook(spellFile({ spells: { 60: { type: SpellType.Wall, ...props } } })).get(60);
}

// A solid thin wall along x, centred on (500, 300): its box runs x 400..600,
// y 298..302 (every wall counts as 4 thick).
function wall(fields = {}) {
  return {
    id: 1, spellId: 60, owner: 3, team: 1, x: 500, y: 300, z: 0, direction: 0, length: 200, thick: 0,
    startHeight: 100, maxHeight: 100, cv: 0, seeThrough: false, bornAt: 0, until: 1e9, hp: 50, ...fields,
  };
}

function wallsOf(list, clock = () => 0) {
  const walls = new SpellWalls(clock);
  for (const w of list) walls.add(w);
  return walls;
}

describe('the shape of a wall spell', () => {
  const caster = { x: 440, y: ROW6, feet: 0, direction: 3072 };

  test('in front of the caster, as high as the room allows', () => {
    const spell = wallSpell({
      cast_distance: 100, thick: 20, length: 120, wallheight: 30, max_wallheight: 150, collision_velocity: 0, transparent: 1,
    });
    const asked = [];
    const ceilings = (x, y, z) => {
      asked.push([Math.round(x), Math.round(y), z]);
      return x >= 560 ? 200 : 90;
    };
    const shape = wallShape(spell, { ...caster, direction: 4096 + 3072 }, ceilings);
    assert.deepEqual(
      { ...shape, x: Math.round(shape.x), y: Math.round(shape.y) },
      { x: 550, y: ROW6, z: 0, direction: 3072, length: 120, thick: 20, startHeight: 30, maxHeight: 150, cv: 0, seeThrough: true },
    );
    // The near face, the far face and both ends (along the wall, l = (0, -1) here).
    assert.deepEqual(asked, [[540, ROW6, 0], [560, ROW6, 0], [550, ROW6 - 60, 0], [550, ROW6 + 60, 0]]);
    // Only the far face (at 560) had the room of 200.
    const low = wallShape(spell, caster, (x) => (x > 560 ? 200 : 90));
    assert.deepEqual([low.startHeight, low.maxHeight], [30, 90]);
  });

  test('a thin wall looks only at its near face', () => {
    const spell = wallSpell({ cast_distance: 64, length: 100, wallheight: 50, max_wallheight: 100, collision_velocity: 40 });
    const asked = [];
    const shape = wallShape(spell, caster, (x, y, z) => {
      asked.push([x, y, z]);
      return 70;
    });
    assert.equal(asked.length, 1);
    assert.deepEqual([shape.startHeight, shape.maxHeight, shape.cv, shape.seeThrough], [50, 70, 40, false]);
    assert.deepEqual([wallShape(spell, caster, () => -10).maxHeight, wallShape(spell, caster, () => -10).startHeight], [0, 0]);
  });

  test('a hugging wall stands on a floor within 32 of the feet', () => {
    const cases = [
      // [hug_floor, floor, base]
      [1, 20, 20],
      [1, -32, -32],
      [1, 40, 0],
      [1, undefined, 0],
      [0, 20, 0],
    ];
    for (const [hug, floor, base] of cases) {
      const spell = wallSpell({ cast_distance: 64, length: 100, wallheight: 50, max_wallheight: 100, hug_floor: hug });
      const shape = wallShape(spell, caster, () => 150, () => floor);
      assert.equal(shape.z, base, `hug ${hug}, floor ${floor}`);
      assert.equal(shape.maxHeight, 100, 'room measured from the base');
      assert.equal(wallShape(spell, caster, (x, y, z) => z + 60, () => floor).maxHeight, 60, 'the ceiling asked from the base');
    }
  });
});

describe('room for a wall', () => {
  const spell = wallSpell({ cast_distance: 128, length: 100, wallheight: 20, max_wallheight: 120 });
  // From x 440 on row 6 facing +x, the wall's centre lands at x 568, in cell
  // (8, 6); the walk to it passes x 440..560.
  const caster = { x: 440, y: ROW6, feet: 0, direction: 3072 };
  const shapeAt = { x: 568, y: ROW6, z: 0, direction: 3072, length: 100, thick: 0, startHeight: 20, maxHeight: 120, cv: 0, seeThrough: false };

  test('refused with the walk\'s finding without a clear line, raised with one', () => {
    const cases = [
      // [what, cells, thins, answer]
      ['nothing in the way', {}, [], { shape: shapeAt }],
      ['a rise of 20: a step, seen over', { '8,6': { ...HALL, floorH: 20 } }, [], { shape: shapeAt }],
      ['a rise of 40: a step, out of sight', { '8,6': { ...HALL, floorH: 40 } }, [], { block: 'step' }],
      ['a fence', {}, [fence(6, 480, 384, 448)], { block: 'thin' }],
      ['a fence 16 high, seen over', {}, [fence(6, 480, 384, 448, { height: 16 })], { shape: shapeAt }],
      ['a fence of no thickness, seen through', {}, [fence(6, 480, 384, 448, { thickness: 0 })], { shape: shapeAt }],
    ];
    for (const [what, cells, thins, answer] of cases) {
      const got = placeWall(arenaWith({ cells, thins }), caster, spell);
      if (got.shape) got.shape = { ...got.shape, y: Math.round(got.shape.y) };
      assert.deepEqual(got, answer, what);
    }
  });

  test('doors and the solid world on the way', () => {
    const arena = arenaWith();
    // From room A through the doorway (5, 2) and its hand door at x 384.
    const atDoor = { x: 300, y: 160, feet: 0, direction: 3072 };
    assert.deepEqual(placeWall(arena, atDoor, spell), { block: 'door' });
    arena.doors.use(384, 160, 0);
    arena.doors.update(550);
    assert.ok(placeWall(arena, atDoor, spell).shape, 'an open door is no longer in the way');
    // Westwards from room B across the solid column into the courtyard.
    assert.deepEqual(placeWall(arena, { x: 400, y: ROW6, feet: 0, direction: 1024 }, spell), { block: 'solid' });
  });

  test('"room" when the ceiling meets the base; a low ceiling lowers the wall', () => {
    const arena = arenaWith({ cells: { '8,6': { ...HALL, ceilH: 40 } } });
    // Facing +y from row 6, 64 ahead is row 7: solid, floor and ceiling at 0.
    const short = wallSpell({ cast_distance: 64, length: 100, wallheight: 20, max_wallheight: 120 });
    assert.deepEqual(placeWall(arena, { x: 440, y: ROW6, feet: 0, direction: 0 }, short), { block: 'room' });
    const { shape } = placeWall(arena, caster, spell);
    assert.deepEqual([shape.startHeight, shape.maxHeight], [20, 40]);
    const tight = wallSpell({ cast_distance: 128, length: 100, wallheight: 60, max_wallheight: 120 });
    assert.deepEqual([placeWall(arena, caster, tight).shape.startHeight], [40]);
  });
});

describe('growth and faces', () => {
  test('a wall rises at its full height per second', () => {
    const w = wall({ startHeight: 20, maxHeight: 120, bornAt: 1000 });
    const cases = [[0, 20], [1000, 20], [1500, 80], [1833, 119.96], [1834, 120], [5000, 120]];
    for (const [now, height] of cases) near(wallHeight(w, now), height, `at ${now}`);
  });

  test('a thick wall has four faces, a thin one one', () => {
    const round = (faces) => faces.map((f) => Object.fromEntries(Object.entries(f).map(([k, v]) => [k, Math.round(v * 1e6) / 1e6])));
    assert.deepEqual(round(wallFaces(wall({ thick: 20 }))), [
      { x1: 600, y1: 290, x2: 400, y2: 290, width: 200, t0: 0, t1: 1 },
      { x1: 600, y1: 310, x2: 400, y2: 310, width: 200, t0: 0, t1: 1 },
      { x1: 600, y1: 290, x2: 600, y2: 310, width: 20, t0: 0, t1: 1 },
      { x1: 400, y1: 290, x2: 400, y2: 310, width: 20, t0: 0, t1: 1 },
    ]);
    assert.deepEqual(round(wallFaces(wall())), [{ x1: 600, y1: 300, x2: 400, y2: 300, width: 200, t0: 0, t1: 1 }]);
    // Turned to face -x, the wall runs along y: u grows towards +y.
    assert.deepEqual(round(wallFaces(wall({ direction: 1024 }))), [{ x1: 500, y1: 400, x2: 500, y2: 200, width: 200, t0: 0, t1: 1 }]);
  });
});

describe('cuts', () => {
  // Fences across room B's row 4 (y 256..319) at x 460 and 560.
  const fences = [fence(6, 460, 270, 330), fence(7, 560, 270, 330)];

  test('a wall raised across two fences keeps the part between them and its texture fractions', () => {
    const uncut = wall({ length: 256 });
    const cut = cutWall(arenaWith({ thins: fences }), uncut);
    assert.deepEqual(
      { x: cut.x, y: cut.y, length: cut.length, thick: cut.thick, cut: cut.cut },
      { x: 510, y: 300, length: 98, thick: 0, cut: { x: 500, y: 300, length: 256, thick: 0, u0: -39, u1: 59, v0: 0, v1: 0 } },
    );
    assert.equal(cut.id, uncut.id);
    assert.equal(uncut.length, 256, 'the record given is left alone');
    const [face] = wallFaces(cut);
    assert.deepEqual(face, { x1: 559, y1: 300, x2: 461, y2: 300, width: 98, t0: (128 - 59) / 256, t1: (128 + 39) / 256 });
    assert.equal(cutWall(arenaWith({ thins: fences }), cut), cut, 'a cut wall is not cut again');
  });

  test('a thick wall is cut in front as well as along', () => {
    // A fence along x at y 310, 10 in front of a wall 40 thick.
    const across = { slot: 6, x1: 380, y1: 310, x2: 620, y2: 310, kind: 0, height: 128, thickness: 4, enabled: 1 };
    const cut = cutWall(arenaWith({ thins: [across] }), wall({ thick: 40 }));
    assert.deepEqual(
      { x: cut.x, y: cut.y, length: cut.length, thick: cut.thick, cut: cut.cut },
      { x: 500, y: 294.5, length: 200, thick: 29, cut: { x: 500, y: 300, length: 200, thick: 40, u0: -100, u1: 100, v0: -20, v1: 9 } },
    );
    const faces = wallFaces(cut);
    assert.deepEqual(faces.map((f) => [f.y1, f.y2, f.t0, f.t1]), [
      [280, 280, 0, 1], [309, 309, 0, 1], [280, 309, 0, 29 / 40], [280, 309, 0, 29 / 40],
    ]);
  });

  test('only solid thin walls at the wall\'s height cut it', () => {
    const uncut = wall({ length: 256, maxHeight: 100 });
    const cases = [
      // [what, thins]
      ['no thin walls', []],
      ['fences of no thickness', fences.map((f) => ({ ...f, thickness: 0 }))],
      ['doors', fences.map((f) => ({ ...f, kind: 1 }))],
      // The test height is the base plus half the wall, at most 64: 32.
      ['fences below half the wall\'s height', fences.map((f) => ({ ...f, height: 30 }))],
      ['fences beyond the wall\'s ends', [fence(6, 360, 270, 330), fence(7, 640, 270, 330)]],
    ];
    for (const [what, thins] of cases) assert.equal(cutWall(arenaWith({ thins }), uncut), uncut, what);
    const bare = arenaWith();
    bare.doors = undefined;
    assert.equal(cutWall(bare, uncut), uncut, 'an arena without thin walls');
  });
});

describe('seals', () => {
  // A wall along x in room B's row 3 (y 224), its west end `gap` from the
  // solid column's face at x 384.
  const endAt = (gap, fields = {}) => wall({ x: 384 + gap + 50, y: 224, length: 100, ...fields });

  test('a solid wall 30 from a world wall is sealed to it; one 80 away is not', () => {
    const arena = arenaWith();
    const sealed = sealWall(arena, endAt(30));
    assert.equal(sealed.seals.length, 1);
    const [seal] = sealed.seals;
    // From 2 inside the end to 4 past where the probe met the column
    // (just past 30, after six halvings).
    assert.deepEqual([seal.x1, seal.y1, seal.y2], [416, 224, 224]);
    near(seal.x2, 414 - 30.03125 - 4, 'the far end');
    const apart = endAt(80);
    assert.equal(sealWall(arena, apart), apart);
  });

  test('a thick wall is sealed along its end; a seal stops at a thin wall; wading walls get none', () => {
    const arena = arenaWith();
    const thick = sealWall(arena, endAt(30, { thick: 20 }));
    assert.deepEqual(thick.seals.map((s) => [s.x1, s.y1, s.y2]), [[416, 214, 214], [416, 224, 224], [416, 234, 234]]);
    const fenced = sealWall(arenaWith({ thins: [fence(6, 400, 190, 260)] }), endAt(30));
    assert.deepEqual(fenced.seals.map((s) => [s.x1, s.x2]), [[416, 400]], 'ending at the fence');
    const wading = endAt(30, { cv: 60 });
    assert.equal(sealWall(arena, wading), wading);
  });

  test('a seal stops bodies slipping past the wall\'s end, and they slide along it', () => {
    const arena = arenaWith();
    const sealed = sealWall(arena, endAt(30));
    const plain = endAt(30);
    // Across the gap at x 390, 24 from the wall's box.
    assert.equal(wallsOf([plain]).blocksStep(390, 200, 390, 250, 0, 64), false);
    assert.equal(wallsOf([sealed]).blocksStep(390, 200, 390, 250, 0, 64), true);
    assert.equal(wallsOf([sealed]).blocksStep(390, 250, 390, 200, 0, 64), true, 'from the other side');
    assert.equal(wallsOf([sealed]).acrossWall(390, 200, 390, 250, 0, 64), sealed);
    assert.deepEqual(wallsOf([sealed]).slideNormal(395, 214, 0, 64, 16), { nx: 0, ny: -1 });
    assert.equal(wallsOf([plain]).slideNormal(395, 214, 0, 64, 16), undefined);
  });
});

describe('the set of walls', () => {
  test('add replaces a wall of the same id; delete and clear; boxes follow a moved wall', () => {
    const walls = wallsOf([wall({ id: 1 }), wall({ id: 2, x: 100, direction: 512, length: 100, thick: 10 })]);
    assert.equal(walls.size, 2);
    const moved = wall({ id: 1, x: 700 });
    walls.add(moved);
    assert.equal(walls.size, 2);
    assert.equal(walls.get(1), moved);
    assert.deepEqual(walls.all().map((w) => w.id), [1, 2]);
    const boxes = walls.boxes();
    const diagonal = Math.SQRT1_2 * 50 + Math.SQRT1_2 * 5;
    assert.deepEqual(boxes[0], { id: 1, x0: 600, y0: 298, x1: 800, y1: 302 });
    assert.equal(boxes[1].id, 2);
    near(boxes[1].x1 - 100, diagonal, 'a turned wall\'s box');
    near(300 - boxes[1].y0, diagonal, 'a turned wall\'s box');
    // The record changed in place: its box and queries follow it.
    moved.x = 300;
    assert.deepEqual(walls.boxes()[0], { id: 1, x0: 200, y0: 298, x1: 400, y1: 302 });
    assert.equal(walls.blocksStep(300, 250, 300, 350, 0, 64), true);
    assert.equal(walls.blocksStep(700, 250, 700, 350, 0, 64), false);
    assert.equal(walls.delete(1), true);
    assert.equal(walls.delete(1), false);
    assert.equal(walls.size, 1);
    walls.clear();
    assert.deepEqual([walls.size, walls.all(), walls.boxes()], [0, [], []]);
    assert.equal(walls.blocksStep(100, 250, 100, 350, 0, 64), false);
  });

  test('a body steps over a wall within 32 of its feet, not one 40 above them', () => {
    const cases = [
      // [wall, feet, blocked]
      [{ maxHeight: 40, startHeight: 40 }, 0, true],
      [{ maxHeight: 32, startHeight: 32 }, 0, false],
      [{ maxHeight: 72, startHeight: 72 }, 40, false],
      [{ z: 64, maxHeight: 50, startHeight: 50 }, 0, false],
      [{ z: 63, maxHeight: 50, startHeight: 50 }, 0, true],
    ];
    for (const [fields, feet, blocked] of cases) {
      assert.equal(wallsOf([wall(fields)]).blocksStep(500, 250, 500, 350, feet, 64), blocked, JSON.stringify([fields, feet]));
    }
  });

  test('a wall blocks as it grows', () => {
    let now = 0;
    const walls = wallsOf([wall({ startHeight: 20, maxHeight: 120 })], () => now);
    assert.equal(walls.blocksStep(500, 250, 500, 350, 0, 64), false);
    assert.equal(walls.height(walls.get(1)), 20);
    now = 500;
    assert.equal(walls.blocksStep(500, 250, 500, 350, 0, 64), true);
    assert.equal(walls.height(walls.get(1)), 80);
  });

  test('touching walls: away and along allowed, into refused; far moves swept', () => {
    const walls = wallsOf([wall(), wall({ id: 2, y: 500, cv: 60 })]);
    const cases = [
      // [what, move, radius, blocked]
      ['into, touching', [500, 290, 500, 292], 16, true],
      ['away, touching', [500, 290, 500, 288], 16, false],
      ['along, touching', [500, 290, 510, 290], 16, false],
      ['along and a hair closer', [500, 290, 510, 290.001], 16, true],
      ['up to it from afar', [500, 250, 500, 285], 16, true],
      ['through it in one move', [500, 250, 500, 350], 16, true],
      ['past its end', [620, 250, 620, 350], 16, false],
      ['parallel, far off', [450, 250, 550, 250], 16, false],
      ['a wider body keeps its distance', [500, 260, 500, 265], 30, false],
      ['a wider body, coming too close', [500, 260, 500, 272], 30, true],
      ['a body of radius 1 goes to the wall\'s face', [500, 290, 500, 296], 1, false],
      ['a body of radius 1 is stopped at it', [500, 290, 500, 299], 1, true],
      ['a wading wall lets bodies through', [500, 450, 500, 550], 16, false],
    ];
    for (const [what, [x0, y0, x1, y1], r, blocked] of cases) {
      assert.equal(walls.blocksStep(x0, y0, x1, y1, 0, 64, r), blocked, what);
    }
  });

  test('crossings of wading walls, one per face crossed, and the cap', () => {
    const walls = wallsOf([
      wall({ id: 1, cv: 60, thick: 20 }),
      wall({ id: 2, cv: 40, y: 340 }),
      wall({ id: 3, y: 380 }),
    ]);
    const cases = [
      // [what, move, z, height, crossings]
      ['through both faces', [500, 250, 500, 330], 0, 64, [{ t: 0.5, cv: 60 }, { t: 0.75, cv: 60 }]],
      ['through both walls, sorted', [500, 400, 500, 250], 0, 64, [{ t: 0.4, cv: 40 }, { t: 0.6, cv: 60 }, { t: Math.round((110 / 150) * 1e9) / 1e9, cv: 60 }]],
      ['in at one face', [500, 280, 500, 300], 0, 64, [{ t: 0.5, cv: 60 }]],
      ['ending on a face counts', [500, 280, 500, 290], 0, 64, [{ t: 1, cv: 60 }]],
      ['starting on a face does not', [500, 290, 500, 300], 0, 64, []],
      ['through its end', [590, 300, 610, 300], 0, 64, [{ t: 0.5, cv: 60 }]],
      ['above it', [500, 250, 500, 330], 100, 64, []],
      ['below it', [500, 250, 500, 330], -64, 64, []],
      ['no move', [500, 300, 500, 300], 0, 64, []],
    ];
    for (const [what, [x0, y0, x1, y1], z, height, expected] of cases) {
      const got = walls.crossings(x0, y0, x1, y1, z, height).map(({ t, cv }) => ({ t: Math.round(t * 1e9) / 1e9, cv }));
      assert.deepEqual(got, expected, what);
      const cap = expected.length ? Math.min(...expected.map((c) => c.cv)) : Infinity;
      assert.equal(walls.crossCap(x0, y0, x1, y1, z, height), cap, what);
    }
  });

  test('the first wall a moving body would touch', () => {
    const solid = wall();
    const wading = wall({ id: 2, y: 400, cv: 60 });
    const walls = wallsOf([solid, wading]);
    assert.equal(walls.acrossWall(500, 250, 500, 285, 0, 64), solid);
    assert.equal(walls.acrossWall(500, 250, 500, 350, 0, 64), solid);
    assert.equal(walls.acrossWall(500, 250, 500, 270, 0, 64), undefined);
    assert.equal(walls.acrossWall(500, 350, 500, 450, 0, 64), undefined, 'a wading wall counts only through the filter');
    assert.equal(walls.acrossWall(500, 350, 500, 450, 0, 64, 16, (w) => w.cv > 0), wading);
    assert.equal(walls.acrossWall(500, 250, 500, 285, 70, 64), undefined, 'stepped over');
  });

  test('the nearest wall a segment enters, as high as it has grown', () => {
    let now = 0;
    const far = wall({ id: 2, y: 340 });
    const walls = wallsOf([far, wall({ startHeight: 20, maxHeight: 120 })], () => now);
    const cases = [
      // [what, now, segment, filter, answer]
      ['over the short wall to the far one', 0, [500, 250, 50, 500, 400, 50], undefined, [2, (338 - 250) / 150]],
      ['the grown wall first', 1000, [500, 250, 50, 500, 400, 50], undefined, [1, (298 - 250) / 150]],
      ['from the other side', 1000, [500, 400, 50, 500, 250, 50], undefined, [2, (400 - 342) / 150]],
      ['filtered out', 1000, [500, 250, 50, 500, 400, 50], (w) => w.id !== 1, [2, (338 - 250) / 150]],
      ['over both', 1000, [500, 250, 130, 500, 400, 130], undefined, undefined],
      ['dropping onto the top', 1000, [500, 300, 150, 500, 300, 50], undefined, [1, 30 / 100]],
      ['starting inside', 1000, [500, 300, 50, 500, 250, 50], undefined, [1, 0]],
      ['beside both', 1000, [650, 250, 50, 650, 400, 50], undefined, undefined],
    ];
    for (const [what, at, segment, filter, answer] of cases) {
      now = at;
      const got = walls.segment(...segment, filter);
      if (answer === undefined) assert.equal(got, undefined, what);
      else {
        assert.equal(got.wall.id, answer[0], what);
        near(got.t, answer[1], what);
      }
    }
  });

  test('the normal to slide along', () => {
    const walls = wallsOf([wall(), wall({ id: 2, y: 400, cv: 60 })]);
    const cases = [
      // [what, point, radius, normal]
      ['beside its face', [500, 290], 16, [0, -1]],
      ['off its corner', [610, 290], 16, [10 / Math.hypot(10, 8), -8 / Math.hypot(10, 8)]],
      ['out of reach', [500, 250], 16, undefined],
      ['inside it', [500, 300], 16, undefined],
      ['by a wading wall', [500, 390], 16, undefined],
      ['of two faces, the nearer', [500, 290], 120, [0, -1]],
    ];
    for (const [what, [x, y], r, normal] of cases) {
      const got = walls.slideNormal(x, y, 0, 64, r);
      if (normal === undefined) assert.equal(got, undefined, what);
      else {
        near(got.nx, normal[0], `${what} x`);
        near(got.ny, normal[1], `${what} y`);
      }
    }
  });
});

describe('the walker among spell walls', () => {
  // A wall along x across room B at y 300, from x 400 to 600.
  function arenaWithWalls(list) {
    const arena = arenaWith();
    arena.walls = wallsOf(list);
    return arena;
  }
  const body = (x, y, z = 0) => ({ x, y, z, vz: 0, grounded: true, peak: z, air: false });

  test('walking into a wall at an angle slides along it', () => {
    const arena = arenaWithWalls([wall()]);
    let walker = { body: body(480, 260), gait: { forward: 0 }, crouching: false };
    let least = Infinity;
    for (let i = 0; i < 90; i++) {
      walker = walkerStep(arena, walker, { forward: true }, Math.PI / 4, 1 / 60).walker;
      least = Math.min(least, 298 - walker.body.y);
    }
    assert.ok(least >= 15.9, `kept off the wall (${least} from its face)`);
    assert.ok(walker.body.y > 280, `came up to it (y ${walker.body.y})`);
    assert.ok(walker.body.x > 550, `slid along it (x ${walker.body.x})`);
    // Straight at the wall, nothing to slide along.
    let straight = { body: body(500, 260), gait: { forward: 0 }, crouching: false };
    for (let i = 0; i < 90; i++) straight = walkerStep(arena, straight, { forward: true }, Math.PI / 2, 1 / 60).walker;
    near(straight.body.x, 500, 'no sideways drift');
    assert.ok(straight.body.y <= 282 && straight.body.y > 275, `stopped at the wall (y ${straight.body.y})`);
  });

  test('a step into a wall is stopped unless the body can step over it', () => {
    const cases = [
      // [wall height, complete]
      [100, false],
      [40, false],
      [32, true],
    ];
    for (const [height, complete] of cases) {
      const arena = arenaWithWalls([wall({ startHeight: height, maxHeight: height })]);
      const step = stepTo(arena, body(500, 270), 500, 330, {});
      assert.equal(step.complete, complete, `height ${height}`);
      if (!complete) assert.ok(step.place.y <= 282, `height ${height}: stopped at ${step.place.y}`);
    }
  });

  test('crossing a wading wall caps the stride at its collision velocity', () => {
    const arena = arenaWithWalls([wall({ cv: 60, thick: 20 })]);
    const north = Math.PI / 2;
    const cases = [
      // [what, start y, forward after the frame]
      ['crossing its near face', 289, 60],
      ['inside it', 295, 110],
      ['crossing its far face', 309, 60],
      ['clear of it', 250, 110],
    ];
    for (const [what, y, forward] of cases) {
      const walker = { body: body(500, y), gait: { forward: 110 }, crouching: false };
      const answer = walkerStep(arena, walker, { forward: true }, north, 1 / 60);
      near(answer.walker.gait.forward, forward, what);
      near(answer.walker.body.y, y + 110 / 60, `${what}: the body still moves its frame`);
    }
  });
});
