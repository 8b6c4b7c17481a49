import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { LaunchRunes, SpellObjects, launchEffect, runeTargets } from '../../../../../web/engine/src/spells/spellObjects.js';
import { SpellBook } from '../../../../../web/engine/src/game/spells/spellBook.js';
import { EffectKind, SpellType } from '../../../../../web/engine/src/game/spells/spellBookTable.js';
import { spellFile } from '../spellFileFixture.mjs';
import { ARENA_THINS, arenaCells, buildArena } from '../fixtures/arena.js';
import { FakeSpellFxPack } from '../fixtures/fakeSpellFxPack.js';
import { FakeSpriteBank } from '../fixtures/fakeSpriteBank.js';

// Room B of the test arena spans x 384..703, y 64..447 (ceiling 192): every
// wall here stands in it. Direction 0 faces +y, so a wall of direction 0
// runs along x; 3072 faces +x.
const PLAIN = 60;
const BASTION = 53;
const BRIAR = 431;
const LIVING = 439;
const RAMPART = 493;
const SIGN = 70;
const DREAD = 401;
const LAUNCH = 80;
const STRONG_LAUNCH = 82;
const OWNER = 3;
const ME = 7;

const wallProps = (texturenum, extra = {}) => ({
  type: SpellType.Wall, length: 128, thick: 0, collision_velocity: 0, hit_points: 50, texturenum, ...extra,
});
const SPELLS = {
  [PLAIN]: wallProps(901, { transparent: 1, trans_color: 6 }),
  [BASTION]: wallProps(902),
  [BRIAR]: wallProps(903, { length: 192, thick: 16 }),
  [LIVING]: wallProps(904, { length: 256 }),
  [RAMPART]: wallProps(905, { length: 64 }),
  [SIGN]: {
    type: SpellType.Rune, imagenum: 30, death_imagenum: 31, tall: 20, width: 40, image_timer_max: 100, light_glow: 40,
    translucent: 1, alignment_translucent: 1, damage_base: 5,
  },
  71: { type: SpellType.Rune, imagenum: 30, tall: 20, translucent: 1, trans_color: 9 },
  [DREAD]: { type: SpellType.Rune, imagenum: 32, tall: 8, width: 48 },
  [LAUNCH]: { type: SpellType.Rune, imagenum: 33, width: 64, tall: 16, death_spell_effect: 81 },
  81: { type: SpellType.Effect, effect: EffectKind.Expulse, level: 50 },
  [STRONG_LAUNCH]: { type: SpellType.Rune, imagenum: 33, width: 64, tall: 16, death_spell_effect: 83 },
  83: { type: SpellType.Effect, effect: EffectKind.Expulse, level: 90 },
};
const TEXTURES = new Map([901, 902, 903, 904, 905].map((n) => [n - 900, { id: n - 900, frames: [{ name: `T${n}` }] }]));

const book = new SpellBook(spellFile({ spells: SPELLS }));

// A fence 4 thick along y at x, in room B.
const fence = (slot, x, y0, y1) => ({ slot, x1: x, y1: y0, x2: x, y2: y1, kind: 0, height: 128, thickness: 4, enabled: 1 });

// Records what the spell objects tell the Druid effects and the manager.
function recorders() {
  const heard = [];
  const druid = {
    wallPlaced: (...args) => heard.push(['wallPlaced', ...args]),
    signEnded: (...args) => heard.push(['signEnded', ...args]),
    signArt: () => undefined,
  };
  const bursts = [];
  const fx = { objectBurst: (spellId, point, now) => bursts.push({ spellId, point, now }) };
  return { heard, druid, bursts, fx };
}

function setup({ pack, thins = [], textures = TEXTURES, clock = () => 0 } = {}) {
  const arena = buildArena({ cells: arenaCells(), thins: [...ARENA_THINS, ...thins] });
  const bank = new FakeSpriteBank({ pack, covered: [`${SIGN}:death_imagenum`] });
  const { heard, druid, bursts, fx } = recorders();
  const objects = new SpellObjects(arena, book, bank, fx, Promise.resolve(textures), { clock });
  objects.druid = druid;
  return { arena, bank, objects, heard, bursts };
}

const wallRow = (id, spellId, x, y, extra = {}) => ({
  id, kind: 1, state: 0, spellId, ownerId: OWNER, team: 1, x, y, z: 0, direction: 0, startHeight: 32, height: 64,
  ageMs: 0, lifeMs: 10000, otherId: 0, ...extra,
});
const signRow = (id, spellId, x, y, extra = {}) => ({
  id, kind: 2, state: 0, spellId, ownerId: OWNER, team: 1, x, y, z: 0, direction: 0, startHeight: 0, height: 0,
  ageMs: 0, lifeMs: 30000, otherId: 0, ...extra,
});

describe('walls from rows', () => {
  test('the spell objects install their walls as the arena\'s', () => {
    const { arena, objects } = setup();
    assert.equal(arena.walls, objects.walls);
    objects.apply([wallRow(5, PLAIN, 540, 250)], 1000);
    assert.ok(arena.walls.get(5));
  });

  test('a Placed row for a known id replaces the wall without a new placement animation', () => {
    const { objects, heard } = setup();
    objects.apply([wallRow(5, BRIAR, 540, 250)], 1000);
    objects.apply([wallRow(5, BRIAR, 540, 250, { height: 96, ageMs: 300, lifeMs: 4000 })], 1300);
    const wall = objects.walls.get(5);
    assert.deepEqual(
      { maxHeight: wall.maxHeight, bornAt: wall.bornAt, until: wall.until, length: wall.length, thick: wall.thick, hp: wall.hp },
      { maxHeight: 96, bornAt: 1000, until: 5300, length: 192, thick: 16, hp: 50 },
    );
    assert.deepEqual(heard, [['wallPlaced', BRIAR, 540, 250, 0, 1000]]);
    assert.equal(objects.walls.size, 1);
  });

  test('a wall row in any other state takes the wall away; an unknown spell raises nothing', () => {
    const { objects } = setup();
    objects.apply([wallRow(5, PLAIN, 540, 250), wallRow(6, 999, 540, 150)], 0);
    assert.deepEqual(objects.walls.all().map((w) => w.id), [5]);
    objects.apply([wallRow(5, PLAIN, 540, 250, { state: 2 })], 100);
    assert.equal(objects.walls.size, 0);
  });

  test('walls and signs are dropped 2,000 ms after their end', () => {
    const { objects } = setup();
    objects.apply([wallRow(5, PLAIN, 540, 250, { lifeMs: 1000 }), signRow(8, SIGN, 450, 150, { lifeMs: 3000 })], 0);
    objects.expire(3000);
    assert.deepEqual([objects.walls.size, objects.signCount], [1, 1]);
    objects.expire(3001);
    assert.deepEqual([objects.walls.size, objects.signCount], [0, 1]);
    objects.expire(5000);
    assert.equal(objects.signCount, 1);
    objects.expire(5001);
    assert.equal(objects.signCount, 0);
  });
});

describe('rows that are history', () => {
  const trigger = { frames: [{}, {}, {}], frameMs: 100, worldW: 64, worldH: 96, cellW: 64, cellH: 128, anchorY: 96 };
  const pack = () => new FakeSpellFxPack({ anims: { 'dread-glyph:impact': {}, 'dread-glyph:flight': {} }, ready: true, triggers: { [SIGN]: trigger, [DREAD]: trigger } });

  for (const [label, lag, ageMs, expected] of [
    ['fresh', 0, 0, { placed: 1, flashes: 2, dreads: 1 }],
    ['received 1.5 s ago', 1500, 0, { placed: 0, flashes: 0, dreads: 0 }],
    ['a wall standing 1.2 s already', 0, 1200, { placed: 0, flashes: 2, dreads: 1 }],
  ]) {
    test(`${label}: applied, with placements and trigger effects only while fresh`, () => {
      const { objects, heard } = setup({ pack: pack() });
      objects.apply([wallRow(5, RAMPART, 540, 250, { ageMs }), signRow(8, SIGN, 450, 150), signRow(9, DREAD, 450, 350)], 5000, lag);
      assert.ok(objects.walls.get(5));
      assert.equal(objects.walls.get(5).bornAt, 5000 - lag - ageMs);
      objects.apply([signRow(8, SIGN, 450, 150, { state: 4 }), signRow(9, DREAD, 450, 350, { state: 4 })], 5000, lag);
      assert.deepEqual({
        placed: heard.filter(([what]) => what === 'wallPlaced').length,
        flashes: objects.flashes.length,
        dreads: objects.dreads.length,
      }, expected);
      assert.equal(heard.filter(([what]) => what === 'signEnded').length, lag < 1000 ? 2 : 0);
      if (objects.flashes.length) assert.equal(objects.flashes[0].at, 5000 - lag);
    });
  }
});

describe('signs going off', () => {
  for (const [state, burst] of [[3, false], [4, true], [2, true], [5, false]]) {
    test(`a sign in state ${state} ${burst ? 'bursts half its height above its base' : 'vanishes without a burst'}`, () => {
      const { objects, bursts } = setup();
      objects.apply([signRow(8, SIGN, 450, 150, { z: 16 })], 0);
      objects.apply([signRow(8, SIGN, 450, 150, { z: 16, state })], 400);
      assert.equal(objects.signCount, 0);
      assert.deepEqual(bursts, burst ? [{ spellId: SIGN, point: { x: 450, y: 150, z: 26 }, now: 400 }] : []);
    });
  }

  test('a placed sign loads the images the sprite bank still draws and asks the pack for its drawings', () => {
    const { objects, bank } = setup();
    objects.apply([signRow(8, SIGN, 450, 150), signRow(9, SIGN, 470, 150)], 0);
    assert.deepEqual(bank.preloaded, [30]);
    assert.deepEqual(bank.warmedFx, [{ spell: SIGN, roles: { imagenum: 30, death_imagenum: 31 } }]);
    assert.deepEqual(objects.signRows(), [
      { spellId: SIGN, x: 450, y: 150, z: 0, owner: OWNER, team: 1 },
      { spellId: SIGN, x: 470, y: 150, z: 0, owner: OWNER, team: 1 },
    ]);
  });
});

describe('Bastion walls', () => {
  // A firing at (540, 250) with its ring 160 out; the walls are 2,000 ms
  // and 64 units from being counted.
  const cases = [
    ['on the ring', wallRow(5, BASTION, 540, 410), 0, true],
    ['63 units off the ring', wallRow(5, BASTION, 540, 347), 0, true],
    ['64 units off the ring', wallRow(5, BASTION, 540, 346), 0, false],
    ['raised 2,000 ms before the firing', wallRow(5, BASTION, 540, 410), 2000, true],
    ['raised 2,001 ms before the firing', wallRow(5, BASTION, 540, 410), 2001, false],
    ['of another owner', wallRow(5, BASTION, 540, 410, { ownerId: 4 }), 0, false],
    ['of another spell', wallRow(5, PLAIN, 540, 410), 0, false],
  ];
  for (const [label, row, before, tagged] of cases) {
    test(`a wall ${label} is ${tagged ? '' : 'not '}tagged, whichever arrives first`, () => {
      const wallFirst = setup();
      wallFirst.objects.apply([row], 10000 - before);
      wallFirst.objects.bastionFired(OWNER, 540, 250, 160, 10000);
      assert.equal(wallFirst.objects.isBastion(5), tagged, 'wall first');
      if (before > 0) return;
      const firingFirst = setup();
      firingFirst.objects.bastionFired(OWNER, 540, 250, 160, 10000);
      firingFirst.objects.apply([row], 10500);
      assert.equal(firingFirst.objects.isBastion(5), tagged, 'firing first');
    });
  }

  test('a firing is forgotten after 2,000 ms, and a tag goes with its wall', () => {
    const { objects } = setup();
    objects.bastionFired(OWNER, 540, 250, 160, 10000);
    objects.apply([wallRow(5, BASTION, 540, 410)], 12001);
    assert.equal(objects.isBastion(5), false);
    objects.apply([wallRow(6, BASTION, 380 + 160, 250 - 160)], 12001);
    objects.bastionFired(OWNER, 540, 250, 160, 12001);
    assert.equal(objects.isBastion(6), true);
    objects.apply([wallRow(6, BASTION, 540, 90, { state: 2 })], 12100);
    assert.equal(objects.isBastion(6), false);
  });
});

describe('wall faces', () => {
  const wallPack = (...ready) => new FakeSpellFxPack({
    anims: Object.fromEntries(['druid-walls-briar-wall', 'druid-walls-living-wall', 'druid-walls-earthen-rampart', 'bastion-wall'].map((k) => [`${k}:wall`, {}])),
    ready: ready.map((k) => `${k}:wall`),
  });

  test('nothing until the wall textures have loaded', async () => {
    let loaded;
    const { objects } = setup({ textures: new Promise((resolve) => { loaded = resolve; }) });
    objects.apply([wallRow(5, PLAIN, 540, 250)], 0);
    assert.deepEqual(objects.faces(0), []);
    loaded(TEXTURES);
    await objects.artReady;
    assert.equal(objects.faces(0).length, 1);
  });

  test('a thin wall has one face, growing, through its spell\'s table when see-through', async () => {
    const { objects } = setup();
    await objects.artReady;
    objects.apply([wallRow(5, PLAIN, 540, 250, { startHeight: 32, height: 64 })], 1000);
    const faces = objects.faces(1250);
    assert.deepEqual(faces, [{
      x1: 604, y1: 250, x2: 476, y2: 250, z: 0, top: 48, art: TEXTURES.get(1), table: 6, bornAt: 1000, spellId: PLAIN,
    }]);
    assert.equal(objects.faces(3000)[0].top, 64);
  });

  const skins = [
    [BRIAR, 'druid-walls-briar-wall', 32497, [3, 3, undefined, undefined]],
    [LIVING, 'druid-walls-living-wall', 32498, [4]],
    [RAMPART, 'druid-walls-earthen-rampart', 32499, [undefined]],
  ];
  for (const [spell, key, drawing, repeats] of skins) {
    test(`spell ${spell} draws under ${drawing} once its skin is ready, repeated along its length`, async () => {
      const plain = setup({ pack: wallPack() });
      const skinned = setup({ pack: wallPack(key) });
      for (const { objects } of [plain, skinned]) {
        await objects.artReady;
        objects.apply([wallRow(5, spell, 540, 250)], 0);
      }
      assert.deepEqual(plain.objects.faces(2000).map((f) => [f.spellId, f.repeatU]), repeats.map(() => [spell, undefined]));
      const faces = skinned.objects.faces(2000);
      assert.deepEqual(faces.map((f) => [f.spellId, f.repeatU]), repeats.map((r) => [drawing, r]));
      assert.ok(faces.every((f) => f.t0 === undefined && f.t1 === undefined), 'a whole face carries no fractions');
    });
  }

  test('a Bastion-tagged wall draws under 32518 once the Bastion art is ready', async () => {
    for (const [ready, drawing] of [[['bastion-wall'], 32518], [[], BASTION]]) {
      const { objects } = setup({ pack: wallPack(...ready) });
      await objects.artReady;
      objects.apply([wallRow(5, BASTION, 540, 410)], 0);
      objects.bastionFired(OWNER, 540, 250, 160, 0);
      const faces = objects.faces(2000);
      assert.deepEqual(faces.map((f) => [f.spellId, f.repeatU]), [[drawing, undefined]]);
    }
  });

  test('a wall cut back by a fence keeps its texture fractions', async () => {
    const { objects } = setup({ thins: [fence(6, 580, 200, 300)] });
    await objects.artReady;
    objects.apply([wallRow(5, PLAIN, 540, 250)], 0);
    const [face] = objects.faces(2000);
    assert.ok(face.x1 < 580 && face.x2 === 476, `kept ${face.x2}..${face.x1}`);
    assert.equal(face.t0 > 0 && face.t0 < 1, true, `t0 ${face.t0}`);
    assert.equal(face.t1, 1);
    assert.ok(Math.abs((face.t1 - face.t0) * 128 - (face.x1 - face.x2)) < 1e-6);
  });
});

describe('the wall a dispel strikes', () => {
  // Walls along x in room B: 6 at y 200 over x 476..604, 5 at y 300 over
  // x 536..664; the caster stands at y 100 facing +y (direction 0) with the
  // eye at 54.
  function twoWalls() {
    const { objects } = setup();
    objects.apply([wallRow(5, PLAIN, 600, 300), wallRow(6, PLAIN, 540, 200)], 0);
    return objects;
  }
  const cases = [
    ['the nearer of two ahead', [560, 100, 54, 0, 400], 6],
    ['the far one when the near one stands aside', [620, 100, 54, 0, 400], 5],
    ['nothing when both stand aside', [680, 100, 54, 0, 400], undefined],
    ['nothing behind', [560, 100, 54, 2048, 400], undefined],
    ['nothing beyond the range', [560, 100, 54, 0, 90], undefined],
    ['a wall whose base is above the eye', [560, 100, -10, 0, 400], undefined],
  ];
  for (const [label, args, id] of cases) {
    test(label, () => {
      assert.equal(twoWalls().dispellTarget(...args)?.id, id);
    });
  }
});

describe('sign billboards', () => {
  test('a sign\'s image steps with its timer, glows, and blends by its team\'s table', () => {
    const { objects } = setup();
    objects.apply([signRow(8, SIGN, 450, 150, { team: 2 }), signRow(9, 71, 470, 150, { team: 2 })], 1000);
    const [team, own] = objects.billboards(1350, true);
    assert.deepEqual(team, {
      x: 450, y: 150, z: 0, imagenum: 30, facing: 0, step: 3, height: 0, noTarget: true, fallbackColor: 15, glow: 10,
      fx: { spell: SIGN, field: 'imagenum' }, translucencyTable: 4,
    });
    assert.equal(own.translucencyTable, 9);
    assert.equal(own.step, 4, 'the timer defaults to 80 ms');
    assert.ok(objects.billboards(1350, false).every((b) => b.translucencyTable === undefined));
  });

  test('the Dread Glyph draws its own looping art once ready, else its image', () => {
    const waiting = new FakeSpellFxPack({ anims: { 'dread-glyph:flight': {} } });
    const { objects } = setup({ pack: waiting });
    objects.apply([signRow(9, DREAD, 450, 350, { ageMs: 100 })], 1000);
    assert.equal(objects.billboards(1000)[0].imagenum, 32);
    assert.ok(waiting.warmed.includes('dread-glyph'));
    waiting.makeReady();
    const [glyph] = objects.billboards(1450);
    assert.deepEqual(glyph.decal, { size: 128, art: 'dread-glyph', part: 'flight', frame: 1, ult: true, rank: { scale: 1, brightness: 0.9, noEmit: true } });
  });

  test('a trigger flash plays its frames with its foot at the anchor, then ends', () => {
    const trigger = { frames: [{}, {}, {}], frameMs: 100, worldW: 64, worldH: 96, cellW: 64, cellH: 128, anchorY: 96 };
    const { objects } = setup({ pack: new FakeSpellFxPack({ triggers: { [SIGN]: trigger } }) });
    objects.apply([signRow(8, SIGN, 450, 150, { z: 10 })], 0);
    objects.apply([signRow(8, SIGN, 450, 150, { z: 10, state: 4 })], 1000);
    const flash = objects.billboards(1150).at(-1);
    assert.deepEqual(flash, {
      x: 450, y: 150, z: 10 - 24, imagenum: 0, facing: 0, step: 1, height: 96, noTarget: true, fxOnly: true, fx: { spell: SIGN, field: 'trigger' },
    });
    assert.equal(objects.billboards(1299).at(-1)?.step, 2);
    assert.deepEqual(objects.billboards(1300), []);
    assert.equal(objects.flashes.length, 0);
  });
});

describe('whom a sign affects', () => {
  const effect = (kind) => ({ type: SpellType.Effect, effect: kind });
  const rune = (extra) => ({ type: SpellType.Rune, death_spell_effect: 90, ...extra });
  const cases = [
    ['damage', rune({ damage_base: 4 }), effect(EffectKind.Expulse), 'enemies', false],
    ['damage dice', rune({ damage_num_dice: 1, damage_dice: 6 }), effect(EffectKind.Expulse), 'enemies', false],
    ['one die of no sides', rune({ damage_num_dice: 1 }), effect(EffectKind.Expulse), 'everyone', true],
    ['a drain', rune({ max_power_drain: 3 }), effect(EffectKind.Expulse), 'enemies', false],
    ['a launch', rune({}), effect(EffectKind.Expulse), 'everyone', true],
    ['speed', rune({}), effect(EffectKind.Speed), 'everyone', false],
    ['a leap', rune({}), effect(EffectKind.Leaping), 'everyone', false],
    ['levitation', rune({}), effect(EffectKind.Levitate), 'everyone', false],
    ['flight', rune({}), effect(EffectKind.Fly), 'everyone', false],
    ['healing', rune({}), effect(EffectKind.Healing), 'everyone', false],
    ['a slow', rune({}), effect(EffectKind.Hinder), 'enemies', false],
    ['no effect', rune({ death_spell_effect: 0 }), effect(EffectKind.Expulse), 'enemies', false],
    ['not a rune', { type: SpellType.Projectile, death_spell_effect: 90 }, effect(EffectKind.Expulse), 'everyone', false],
  ];
  for (const [label, sign, fx, targets, launches] of cases) {
    test(`${label}: ${targets}${launches ? ', launching' : ''}`, () => {
      const b = new SpellBook(spellFile({ spells: { 89: sign, 90: fx } }));
      assert.equal(runeTargets(b, 89), targets);
      assert.equal(launchEffect(b, 89)?.id, launches ? 90 : undefined);
    });
  }

  test('a healing rune that pulses an aura is for enemies and throws nobody', () => {
    const b = new SpellBook(spellFile({ spells: { 322: { type: SpellType.Rune, death_spell_effect: 90 }, 90: effect(EffectKind.Expulse) } }));
    assert.equal(runeTargets(b, 322), 'enemies');
    assert.equal(launchEffect(b, 322), undefined);
  });
});

describe('launching runes', () => {
  // A launching rune at (500, 300): 64 wide, 16 tall; the body is 64 tall.
  const rune = (extra = {}) => signRow(20, LAUNCH, 500, 300, { ownerId: ME, ...extra });
  const at = (x, y, z = 0) => ({ x, y, z });

  test('the own rune placed underfoot throws only once the player has stepped off and reported, then once', () => {
    const runes = new LaunchRunes(book);
    const rows = [rune()];
    runes.placed(rows[0], ME, at(510, 300), 64);
    assert.equal(runes.isUnarmed(20), true);
    assert.equal(runes.hit(rows, ME, at(510, 300), at(512, 300), 64), undefined, 'still standing on it');
    assert.equal(runes.hit(rows, ME, at(512, 300), at(600, 300), 64), undefined, 'walking off it');
    runes.reported(rows, at(540, 300), 64);
    assert.equal(runes.isUnarmed(20), true, 'the report still touches it');
    runes.reported(rows, at(600, 300), 64);
    assert.equal(runes.isUnarmed(20), false);
    const got = runes.hit(rows, ME, at(600, 300), at(540, 300), 64);
    assert.deepEqual([got?.rune.id, got?.effect.id, got?.level], [20, 81, 50]);
    runes.take(20);
    assert.equal(runes.hit(rows, ME, at(600, 300), at(540, 300), 64), undefined, 'a taken rune throws no more');
  });

  for (const [label, castAt, owner, unarmed] of [
    ['cast from afar', at(640, 300), ME, false],
    ['with no cast point', undefined, ME, true],
    ['someone else\'s, placed on the player', at(510, 300), 4, false],
  ]) {
    test(`a launching rune ${label} is ${unarmed ? 'unarmed' : 'armed'}`, () => {
      const runes = new LaunchRunes(book);
      runes.placed(rune({ ownerId: owner }), ME, castAt, 64);
      assert.equal(runes.isUnarmed(20), unarmed);
    });
  }

  const moves = [
    ['ending inside', at(400, 300), at(500, 300), true],
    ['sweeping across within 192', at(420, 300), at(580, 300), true],
    ['passing beside it', at(420, 360), at(580, 360), false],
    ['passing over it', at(420, 300, 20), at(580, 300, 20), false],
    ['a leap of 200 across it', at(400, 300), at(600, 300), false],
    ['a leap of 300 ending inside', at(200, 300), at(500, 300), true],
    ['ending just inside the inset box', at(400, 300), at(500 - 22 - 32 + 1.5, 300), true],
    ['ending on the edge the inset leaves out', at(400, 300), at(500 - 22 - 32 + 0.5, 300), false],
  ];
  for (const [label, from, to, hits] of moves) {
    test(`a move ${label} ${hits ? 'sets it off' : 'does not'}`, () => {
      const runes = new LaunchRunes(book);
      assert.equal(runes.hit([rune({ ownerId: 4 })], ME, from, to, 64)?.rune.id, hits ? 20 : undefined);
    });
  }

  test('a stronger launch already acting wins; the first rune of enough strength is the answer', () => {
    const runes = new LaunchRunes(book);
    const weak = rune({ ownerId: 4 });
    const strong = signRow(21, STRONG_LAUNCH, 500, 300, { ownerId: 4 });
    assert.equal(runes.hit([weak, strong], ME, at(400, 300), at(500, 300), 64)?.rune.id, 20);
    assert.equal(runes.hit([weak, strong], ME, at(400, 300), at(500, 300), 64, 60)?.rune.id, 21);
    assert.equal(runes.hit([weak, strong], ME, at(400, 300), at(500, 300), 64, 91), undefined);
    assert.equal(runes.hit(new Map([[21, strong]]), ME, at(400, 300), at(500, 300), 64, 90)?.level, 90, 'rows by id');
  });

  test('a rune too small to shrink, a sign that does not launch, and a forgotten rune', () => {
    const tiny = new SpellBook(spellFile({ spells: { ...SPELLS, [LAUNCH]: { ...SPELLS[LAUNCH], width: 2 } } }));
    assert.equal(new LaunchRunes(tiny).hit([rune({ ownerId: 4 })], ME, at(400, 300), at(500, 300), 64), undefined);
    const runes = new LaunchRunes(book);
    assert.equal(runes.hit([signRow(22, SIGN, 500, 300)], ME, at(400, 300), at(500, 300), 64), undefined);
    runes.placed(rune(), ME, at(500, 300), 64);
    runes.take(20);
    runes.gone(20);
    assert.deepEqual([runes.isUnarmed(20), runes.taken.has(20)], [false, false]);
  });
});
