import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { GridMap } from '../../../../../web/engine/src/world/gridMap.js';
import { SpellBook } from '../../../../../web/engine/src/game/spells/spellBook.js';
import {
  KillMemory, NO_TARGET, healAimCone, healerSeesNeed, isAdminCommand, isHealingTarget, isModCommand, isTeamKill,
  moodSpots, signTranslucency, stickyTarget, wallModeFor,
} from '../../../../../web/engine/src/rules/aim.js';
import { buildGridDat, ROOM } from '../fixtures/grid.js';
import { spellFile } from '../spellFileFixture.mjs';

// The arena's line of sight stood in by the grid alone.
const gridLine = (arena, x0, y0, z0, x1, y1, z1) => arena.grid.segmentOpen(x0, y0, z0, x1, y1, z1);

describe('team kills', () => {
  const cases = [
    // [killer, victim, killer's order, victim's order, team kill]
    [3, 5, 1, 1, true],
    [3, 5, 1, 2, false],
    [3, 3, 1, 1, false],
    [3, 5, 0, 0, false],
    [0, 5, 1, 1, false],
    [undefined, 5, 1, 1, false],
  ];
  for (const [killer, victim, ko, vo, expected] of cases) {
    test(`${killer} (order ${ko}) kills ${victim} (order ${vo})`, () => assert.equal(isTeamKill(killer, victim, ko, vo), expected));
  }
});

describe('kill memory', () => {
  test('a death and a kill are told once each until the body rises', () => {
    const memory = new KillMemory();
    assert.equal(memory.death(5), true);
    assert.equal(memory.death(5), false);
    assert.deepEqual(memory.kill(5), { fresh: true, again: false });
    assert.deepEqual(memory.kill(5), { fresh: false, again: false });
    assert.equal(memory.death(6), true, 'other bodies are their own');
  });

  test('a raise by a player makes the next kill a second one, once', () => {
    const memory = new KillMemory();
    memory.death(5);
    memory.kill(5);
    assert.equal(memory.raised(5, 7), true);
    assert.equal(memory.death(5), true);
    assert.deepEqual(memory.kill(5), { fresh: true, again: true, raisedBy: 7 });
    assert.equal(memory.raised(5, 8, 1), true);
    assert.deepEqual(memory.kill(5), { fresh: true, again: true, raisedBy: 8 });
    assert.equal(memory.raised(5, 0), false);
    assert.deepEqual(memory.kill(5), { fresh: true, again: false });
  });

  for (const raiser of [254, 255, 0]) {
    test(`a raise by ${raiser} makes the body news again without a raiser`, () => {
      const memory = new KillMemory();
      memory.death(5);
      memory.kill(5);
      assert.equal(memory.raised(5, raiser), false);
      assert.equal(memory.death(5), true);
      assert.deepEqual(memory.kill(5), { fresh: true, again: false });
    });
  }

  test('the shrine raising a body after a player did: the kill is not a second one', () => {
    const memory = new KillMemory();
    memory.raised(5, 7);
    memory.death(5);
    memory.raised(5, 254);
    assert.deepEqual(memory.kill(5), { fresh: true, again: false });
  });

  test('the server\'s 255/255 raise changes nothing', () => {
    const memory = new KillMemory();
    memory.death(5);
    memory.kill(5);
    memory.raised(6, 7);
    assert.equal(memory.raised(5, 255, 255), false);
    assert.equal(memory.death(5), false);
    assert.deepEqual(memory.kill(5), { fresh: false, again: false });
    assert.equal(memory.raised(6, 255, 255), false);
    assert.deepEqual(memory.kill(6), { fresh: true, again: true, raisedBy: 7 });
  });

  test('forget drops one body, clear every body', () => {
    const memory = new KillMemory();
    for (const id of [5, 6]) {
      memory.death(id);
      memory.kill(id);
    }
    memory.raised(6, 7);
    memory.death(6);
    memory.forget(5);
    assert.equal(memory.death(5), true);
    assert.equal(memory.death(6), false);
    memory.clear();
    assert.equal(memory.death(6), true);
    assert.deepEqual(memory.kill(6), { fresh: true, again: false });
  });
});

describe('healer outline', () => {
  const cases = [
    [{ class: 3 }, { status: 64 }, true],
    [{ class: 4 }, { status: 64 | 1 }, true],
    [{ class: 3 }, { status: 1 }, false],
    [{ class: 0 }, { status: 64 }, false],
    [{ class: 5 }, { status: 64 }, false],
    [{ class: 3 }, {}, false],
  ];
  for (const [viewer, body, expected] of cases) {
    test(`class ${viewer.class} sees status ${body.status}: ${expected}`, () => assert.equal(healerSeesNeed(viewer, body), expected));
  }
});

describe('heal aim cone', () => {
  const cases = [[undefined, { deg: 3, toBox: false }], [0, { deg: 3, toBox: false }], [1, { deg: 0, toBox: true }],
    [4, { deg: 3, toBox: true }], [-2, { deg: 3, toBox: false }]];
  for (const [value, cone] of cases) test(`rule value ${value}`, () => assert.deepEqual(healAimCone(value), cone));

  test('a heal cast at nobody goes to target 0', () => assert.equal(NO_TARGET, 0));
});

describe('sticky target', () => {
  const body = (id, x, y, { z = 0, height = 64, half = 16 } = {}) => ({ id, x, y, z, height, half });
  const eye = { x: 96, y: 96, z: 54 };

  test('a body the view ray hits has no off-angle; its direction and pitch are given', () => {
    const got = stickyTarget(null, eye, 0, 0, 1000, [body(1, 400, 96)], 3);
    assert.equal(got.id, 1);
    assert.equal(got.offDeg, 0);
    assert.equal(got.direction, 3072);
    assert.ok(Math.abs(got.distance - Math.hypot(304, 22)) < 1e-9);
    assert.ok(Math.abs(got.pitchDeg - (Math.atan2(-22, 304) * 180) / Math.PI) < 1e-9);
  });

  const directions = [
    // [yaw, body x, body y, direction]
    [Math.PI / 2, 0, 200, 0],
    [Math.PI, -200, 0, 1024],
    [-Math.PI / 2, 0, -200, 2048],
    [0, 200, 0, 3072],
    [Math.PI / 4, 200, 200, 3584],
  ];
  for (const [yaw, x, y, direction] of directions) {
    test(`a body at (${x}, ${y}) lies at direction ${direction}`, () => {
      const got = stickyTarget(undefined, { x: 0, y: 0, z: 32 }, yaw, 0, 1000, [body(2, x, y)], 3);
      assert.equal(got.direction, direction);
      assert.equal(got.offDeg, 0);
    });
  }

  test('the off-angle is measured to the nearest point of the box, with a tolerance', () => {
    // A box without width at (100, 100), from z -10 to 10: 45 degrees off.
    const post = [body(3, 100, 100, { z: -10, height: 20, half: 0 })];
    const at = { x: 0, y: 0, z: 0 };
    const got = stickyTarget(null, at, 0, 0, 1000, post, 45);
    assert.ok(Math.abs(got.offDeg - 45) < 1e-9);
    assert.equal(stickyTarget(null, at, 0, 0, 1000, post, 44.9), undefined);
  });

  test('bodies beyond the range do not count', () => {
    assert.equal(stickyTarget(null, eye, 0, 0, 300, [body(1, 400, 96)], 3), undefined);
    assert.equal(stickyTarget(null, { x: 0, y: 0, z: 32 }, 0, 0, 300, [body(1, 300, 0)], 3).id, 1);
  });

  test('the smallest off-angle wins, and on a tie the nearer body', () => {
    const near = body(1, 300, 96);
    const far = body(2, 600, 96);
    const aside = body(3, 250, 150);
    for (const bodies of [[near, far, aside], [aside, far, near]]) {
      assert.equal(stickyTarget(null, eye, 0, 0, 1000, bodies, 20).id, 1);
    }
    // A body on the ray beats a nearer one beside it.
    for (const bodies of [[far, aside], [aside, far]]) {
      assert.equal(stickyTarget(null, eye, 0, 0, 1000, bodies, 20).id, 2);
    }
  });

  // A room 11 × 4 cells with a pillar at cell (5, 1) between the eye and the
  // nearer body; the farther body stands aside, in sight.
  const pillared = () => ({ grid: new GridMap(buildGridDat({ width: 11, height: 4, fill: ROOM, cells: { '5,1': { ...ROOM, floorH: 0, ceilH: 0 } } })) });
  const hidden = body(1, 480, 96);
  const seen = body(2, 608, 186);

  test('with an arena, a body behind a wall is passed over for one in sight', () => {
    const arena = pillared();
    assert.equal(stickyTarget(null, eye, 0, 0, 1000, [hidden, seen], 15).id, 1);
    assert.equal(stickyTarget(arena, eye, 0, 0, 1000, [hidden, seen], 15, gridLine).id, 2);
    assert.equal(stickyTarget(arena, eye, 0, 0, 1000, [hidden], 15, gridLine), undefined);
  });

  test('a body counts when the line to its centre or to 4 below its top is clear', () => {
    const asked = [];
    const onlyHigh = (arena, ...segment) => {
      asked.push(segment);
      return segment[5] > 50;
    };
    const got = stickyTarget(pillared(), eye, 0, 0, 1000, [body(1, 400, 96, { z: 10, height: 60 })], 3, onlyHigh);
    assert.equal(got.id, 1);
    assert.deepEqual(asked, [[96, 96, 54, 400, 96, 40], [96, 96, 54, 400, 96, 66]]);
  });

  test('without a line test of its own, the arena\'s line of sight decides', () => {
    const arena = pillared();
    assert.equal(stickyTarget(arena, eye, 0, 0, 1000, [hidden, seen], 15).id, 2);
    assert.equal(stickyTarget(arena, eye, 0, 0, 1000, [hidden], 15), undefined);
    assert.equal(stickyTarget(arena, eye, 0, 0, 1000, [seen], 15).id, 2);
  });
});

// Spells: 1 a hostile targeted spell of the third class's list 9; 2 a
// friendly one there; 3 hostile and targeted on list 1 (the first class);
// 4 a projectile on list 9. 10 heals its target (effect 11), 12 raises
// (effect 13), 14 is hostile with a healing effect, 15 is a healing spell.
const book = new SpellBook(spellFile({
  spells: {
    1: { type: 7, friendly: 0 },
    2: { type: 7, friendly: 1 },
    3: { type: 7, friendly: 0 },
    4: { type: 1 },
    10: { type: 7, friendly: 1, target_spell_effect: 11 },
    11: { type: 4, effect: 15 },
    12: { type: 7, friendly: 2, target_spell_effect: 13 },
    13: { type: 4, effect: 14 },
    14: { type: 7, friendly: 0, target_spell_effect: 11 },
    15: { type: 3 },
  },
  lists: { 1: { levels: [3] }, 9: { levels: [0, 1, 2, 4] } },
  classLists: { thaumaturge: [1], seer: [9] },
}));

describe('healing targets', () => {
  const cases = [[10, true], [12, false], [14, false], [15, false], [99, false]];
  for (const [spell, expected] of cases) test(`spell ${spell}: ${expected}`, () => assert.equal(isHealingTarget(book, spell), expected));
  test('a record works as well as an id', () => assert.equal(isHealingTarget(book, book.get(10)), true));
});

describe('wall modes', () => {
  const values = [[undefined, 'solid'], [null, 'solid'], [0, 'solid'], [1, 'solid'], [2, 'opaque'], [3, 'none'],
    [7, 'opaque'], [-1, 'opaque']];
  for (const [value, mode] of values) {
    test(`the third class's hostile targeted spell under rule ${value}: ${mode}`, () => assert.equal(wallModeFor(book, 1, value), mode));
  }
  for (const [spell, what] of [[2, 'friendly'], [3, 'another class\'s'], [4, 'a projectile'], [99, 'unknown']]) {
    test(`${what} spell is always solid`, () => assert.equal(wallModeFor(book, spell, 3), 'solid'));
  }
});

describe('mood spots', () => {
  // Pool 0 holds cells (1,1), (2,1), (3,1) and (1,2); pool 1 the cells
  // (6,0) and (6,1), first in row order; pool 2 is not declared; (4,4) is a
  // shrine cell. The shrine objects are named by slot; slot 9 holds none.
  const pool = (n) => ({ ...ROOM, special: 120 + n });
  const grid = new GridMap(buildGridDat({
    width: 8,
    height: 6,
    fill: ROOM,
    cells: {
      '1,1': pool(0), '2,1': pool(0), '3,1': pool(0), '1,2': pool(0),
      '6,0': pool(1), '6,1': pool(1), '7,5': pool(2), '4,4': { ...ROOM, special: 150 },
    },
    objects: [{ slot: 3, type: 13, x: 300, y: 200 }, { slot: 7, type: 14, x: 100, y: 330 }],
  }));
  const arena = { gridId: 7, grid, world: { declaredPools: 2 }, shrineObjects: new Map([[7, 0], [9, 1]]) };

  test('pool cells 128 apart, pools in number order, then the shrines; and the seed', () => {
    assert.deepEqual(moodSpots(arena), {
      spots: [
        { x: 96, y: 96, kind: 'pool' },
        { x: 224, y: 96, kind: 'pool' },
        { x: 416, y: 32, kind: 'pool' },
        { x: 100, y: 330, kind: 'shrine' },
      ],
      seed: 7 * 7919 + 8 * 31 + 6,
    });
  });

  test('no declared pools, no shrines: no spots', () => {
    assert.deepEqual(moodSpots({ gridId: 0, grid, world: { declaredPools: 0 }, shrineObjects: new Map() }), { spots: [], seed: 254 });
  });
});

describe('sign translucency', () => {
  const cases = [
    [{ translucent: 0, trans_color: 7 }, 1, undefined],
    [{ translucent: 1, trans_color: 7 }, 1, 7],
    [{ translucent: 1, alignment_translucent: 1, trans_color: 7 }, 0, 0],
    [{ translucent: 1, alignment_translucent: 1 }, 1, 2],
    [{ translucent: 1, alignment_translucent: 1 }, 2, 4],
    [{ translucent: 1, alignment_translucent: 1 }, 3, 3],
  ];
  for (const [spell, order, table] of cases) {
    test(`${JSON.stringify(spell)} for order ${order}: ${table}`, () => assert.equal(signTranslucency(spell, order), table));
  }
});

describe('staff commands', () => {
  const cases = [
    // [text, allowed, enabled, admin, mod]
    ['/admin', true, true, true, false],
    ['  /ADMIN   ', true, true, true, false],
    ['/Mod ', true, true, false, true],
    ['/admin please', true, true, false, false],
    ['/administrator', true, true, false, false],
    ['/admin', false, true, false, false],
    ['/mod', true, false, false, false],
    [undefined, true, true, false, false],
  ];
  for (const [text, allowed, enabled, admin, mod] of cases) {
    test(`${JSON.stringify(text)} allowed ${allowed}, enabled ${enabled}`, () => {
      assert.equal(isAdminCommand(text, allowed, enabled), admin);
      assert.equal(isModCommand(text, allowed, enabled), mod);
    });
  }
});
