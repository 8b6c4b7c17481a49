import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { eventMarkBillboards, ringSprite, ultMarkBillboards } from '../../../../../../web/src/app/arena/view/groundMarks.js';
import { monsterByCode } from '../../../../../../web/engine/src/game/matches/monsters.js';

const NOW = 1_000_000;
const METEOR = 1;
const PULSE = 2;
const scarecrow = monsterByCode(4);
const gobbler = monsterByCode(6);

// A fake arena: skins ready by "art/part", every ring sprite a stand-in of
// its spell, no masks unless given.
function env(changes = {}) {
  const ready = new Set(changes.ready ?? []);
  return {
    monsterOf: (id) => ({ 40: scarecrow, 41: gobbler })[id],
    skinReady: (art, part) => ready.has(`${art}/${part}`),
    sprite: (id) => ({ imagenum: 1000 + id, fx: { spell: id, field: 'imagenum' } }),
    mask: () => undefined,
    covers: () => true,
    drawsMark: () => false,
    ...changes,
  };
}

const mark = (changes) => ({ kind: METEOR, x: 1000, y: 2000, z: 64, radius: 100, at: NOW + 3000, targetId: 0, ...changes });
const radii = (list, c = { x: 1000, y: 2000 }) => list.map((b) => Math.hypot(b.x - c.x, b.y - c.y));
const close = (a, b, eps = 1e-6) => Math.abs(a - b) < eps;

describe('meteor marks', () => {
  const cases = [
    ['far from landing: the full radius', 3000, 100],
    ['half of the last 1.5 s left', 750, 100 * (0.55 + 0.45 * 0.5)],
    ['landing: 0.55 of the radius', 0, 55],
  ];
  for (const [name, left, radius] of cases) {
    test(`without the warning art, a ring of 14 flames; ${name}`, () => {
      const out = eventMarkBillboards([mark({ at: NOW + left })], NOW, env());
      assert.equal(out.length, 14);
      for (const r of radii(out)) assert.ok(close(r, radius), `${r} vs ${radius}`);
      const first = out[0];
      const turn = NOW / 900;
      assert.ok(close(first.x, 1000 + radius * Math.cos(turn)) && close(first.y, 2000 + radius * Math.sin(turn)), 'turning with now / 900');
      assert.deepEqual([first.glow, first.fx, first.imagenum, first.z], [31, { spell: 2, field: 'imagenum' }, 1002, 64]);
    });
  }

  test('a small meteor ring keeps a radius of at least 24', () => {
    const out = eventMarkBillboards([mark({ radius: 20, at: NOW })], NOW, env());
    for (const r of radii(out)) assert.ok(close(r, 24));
  });

  test('with the warning art: a shrinking decal, its flight part, then its impact frames in the last 200 ms', () => {
    const e = env({ ready: ['meteor/flight', 'meteor/impact'] });
    const [far] = eventMarkBillboards([mark({ at: NOW + 3000 })], NOW, e);
    assert.deepEqual(far.decal, { size: 200, art: 'meteor', part: 'flight', frame: Math.floor(NOW / 100) });
    const [mid] = eventMarkBillboards([mark({ at: NOW + 750 })], NOW, e);
    assert.ok(close(mid.decal.size, 2 * 100 * (0.8 + 0.2 * 0.5)));
    const [impact] = eventMarkBillboards([mark({ at: NOW + 120 })], NOW, e);
    assert.deepEqual([impact.decal.part, impact.decal.frame], ['impact', 1]);
    assert.ok(close(impact.decal.size, 2 * 100 * (0.8 + 0.2 * (120 / 1500))));
    const [landed] = eventMarkBillboards([mark({ at: NOW - 100 })], NOW, e);
    assert.deepEqual([landed.decal.part, landed.decal.frame], ['impact', 6]);
  });

  test('a mark lasts until 300 ms after it lands', () => {
    assert.equal(eventMarkBillboards([mark({ at: NOW - 300 })], NOW, env()).length, 14);
    assert.equal(eventMarkBillboards([mark({ at: NOW - 301 })], NOW, env()).length, 0);
  });

  test('flames outside the mask are left out; a decal carries the mask', () => {
    const mask = { half: 'east' };
    const asked = [];
    const e = env({
      mask: (kind, x, y, z, radius, eye) => {
        asked.push([kind, x, y, z, radius, eye]);
        return mask;
      },
      covers: (m, x) => m === mask && x > 1000,
    });
    const flames = eventMarkBillboards([mark({ at: NOW + 3000 })], NOW, e);
    assert.ok(flames.length > 0 && flames.length < 14);
    assert.ok(flames.every((b) => b.x > 1000));
    assert.deepEqual(asked[0], [METEOR, 1000, 2000, 64, 100, 16]);
    const [decal] = eventMarkBillboards([mark()], NOW, { ...e, skinReady: () => true });
    assert.equal(decal.decal.mask, mask);
  });
});

describe('monster pulse marks', () => {
  test("the monster's pulse art on the ground when ready, seen from the monster's eyes", () => {
    const eyes = [];
    const e = env({ ready: ['harvest-pulse/impact'], mask: (...a) => eyes.push(a[5]) && undefined });
    const [b] = eventMarkBillboards([mark({ kind: PULSE, targetId: 40, radius: 150 })], NOW, e);
    assert.deepEqual(b.decal, { size: 300, art: 'harvest-pulse', part: 'impact', frame: Math.floor(NOW / 100) });
    assert.deepEqual(eyes, [32]);
  });

  test("a monster whose own pulse art is missing uses its fallback's", () => {
    const [b] = eventMarkBillboards([mark({ kind: PULSE, targetId: 41 })], NOW, env({ ready: ['harvest-pulse/impact'] }));
    assert.equal(b.decal.art, 'harvest-pulse');
    const [own] = eventMarkBillboards([mark({ kind: PULSE, targetId: 41 })], NOW, env({ ready: ['gobble-pulse/impact', 'harvest-pulse/impact'] }));
    assert.equal(own.decal.art, 'gobble-pulse');
  });

  test('without art, a breathing ring of 16 flames turning the other way', () => {
    const out = eventMarkBillboards([mark({ kind: PULSE, targetId: 40, radius: 200 })], NOW, env());
    assert.equal(out.length, 16);
    const r = 200 * (0.85 + 0.15 * Math.sin(NOW / 120));
    for (const d of radii(out)) assert.ok(close(d, r));
    assert.ok(close(out[0].x, 1000 + r * Math.cos(-NOW / 700)));
  });
});

describe('ultimate marks', () => {
  const ult = (changes) => ({ key: 'cat:7', ultimate: 2, casterId: 7, x: 1000, y: 2000, z: 0, radius: 300, born: NOW - 1000, until: NOW + 3000, ...changes });

  test('a Cataclysm without art: 18 flames 6 units up, shrinking with its share of time left', () => {
    const out = ultMarkBillboards([ult()], NOW, env());
    assert.equal(out.length, 18);
    const r = 300 * (0.55 + 0.45 * 0.75);
    for (const d of radii(out)) assert.ok(close(d, r));
    assert.equal(out[0].z, 6);
    assert.ok(close(out[0].x, 1000 + r * Math.cos(NOW / 700)));
  });

  test('a Cataclysm with the meteor art is a decal like a meteor', () => {
    const [b] = ultMarkBillboards([ult({ until: NOW + 100 })], NOW, env({ ready: ['meteor/impact'] }));
    assert.deepEqual([b.decal.part, b.decal.frame, b.z], ['impact', 2, 6]);
  });

  test("a Sealing Circle: 28 of spell 140's image at the full radius", () => {
    const out = ultMarkBillboards([ult({ key: 'seal:3', ultimate: 5 })], NOW, env());
    assert.equal(out.length, 28);
    assert.ok(radii(out).every((d) => close(d, 300)));
    assert.equal(out[0].imagenum, 1140);
  });

  test("other ultimates: 20 of spell 11's image growing over 0.7 s, never under 24", () => {
    const young = ultMarkBillboards([ult({ key: 'pulse:7:1', ultimate: 3, born: NOW - 350 })], NOW, env());
    assert.equal(young.length, 20);
    assert.ok(radii(young).every((d) => close(d, 150)));
    assert.equal(young[0].fx.spell, 11);
    const fresh = ultMarkBillboards([ult({ ultimate: 3, born: NOW })], NOW, env());
    assert.ok(radii(fresh).every((d) => close(d, 24)));
  });

  test('a mark the ultimate effects draw is left to them, by caster or by circle index', () => {
    const asked = [];
    const drawsMark = (ultimate, key) => {
      asked.push([ultimate, key]);
      return true;
    };
    assert.equal(ultMarkBillboards([ult(), ult({ key: 'seal:3', ultimate: 5 })], NOW, env({ drawsMark })).length, 0);
    assert.deepEqual(asked, [[2, 7], [5, 3]]);
  });

  test('a mark lasts until 200 ms after its end', () => {
    assert.equal(ultMarkBillboards([ult({ until: NOW - 200 })], NOW, env()).length, 18);
    assert.equal(ultMarkBillboards([ult({ until: NOW - 201 })], NOW, env()).length, 0);
  });
});

test("the flame is spell 2's meteor_circle image, else its flight image", () => {
  const book = (rec) => ({ get: (id) => rec[id] });
  assert.deepEqual(ringSprite(book({ 2: { rec: { imagenum: 5, meteor_circle: 77 } } }), 2), { imagenum: 77, fx: { spell: 2, field: 'meteor_circle' } });
  assert.deepEqual(ringSprite(book({ 2: { imagenum: 5 } }), 2), { imagenum: 5, fx: { spell: 2, field: 'imagenum' } });
  assert.equal(ringSprite(book({}), 140), undefined);
});
