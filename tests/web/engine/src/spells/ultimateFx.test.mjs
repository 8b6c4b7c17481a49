import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { ControlFx, UltimateFx } from '../../../../../web/engine/src/spells/ultimateFx.js';
import { aegisLook, controlArtSet, ultimateArts } from '../../../../../web/engine/src/spells/ultimateFxTable.js';
import { UltimateEvent as P, UltimateId as U } from '../../../../../web/engine/src/game/spells/ultimatesTable.js';
import { FakeSpellFxPack } from '../fixtures/fakeSpellFxPack.js';

const ME = 7;
const CASTER = 9;

// Every ultimate animation, and every control key in its "flight" and
// "impact" parts; each 4 frames of 100 ms on a 64 x 128 canvas.
function fullPack({ ready = true, without = [] } = {}) {
  const anims = {};
  for (const arts of Object.values(ultimateArts)) for (const [key, part] of arts) anims[`${key}:${part}`] = {};
  for (const key of controlArtSet) for (const part of ['flight', 'impact']) anims[`${key}:${part}`] = {};
  for (const id of without) delete anims[id];
  return new FakeSpellFxPack({ anims, ready });
}

const event = (ultimate, phase, extra = {}) => ({
  ultimate, phase, casterId: CASTER, team: 1, index: 0, x: 500, y: 300, z: 0, direction: 0, radius: 160, durationMs: 0,
  targetId: 0, otherId: 0, ...extra,
});
const body = (id, x, y, extra = {}) => ({ id, x, y, z: 0, team: 2, dead: false, ...extra });
const positions = (bodies) => {
  const byId = new Map(bodies.map((b) => [b.id, b]));
  return (id) => byId.get(id);
};
const keysOf = (list) => list.map((b) => (b.decal ? `${b.decal.art}:${b.decal.part}` : `${b.ult.key}:${b.ult.part}`));

describe('before the pack is ready', () => {
  test('nothing is drawn, the art is asked for, and what later phases need is still kept right', () => {
    for (const [label, pack] of [['no pack', undefined], ['decoding', fullPack({ ready: false })]]) {
      const fx = new UltimateFx(() => pack);
      const bodies = [body(3, 520, 300)];
      assert.equal(fx.onEvent(event(U.Empower, P.Fired), 0), false, label);
      assert.equal(fx.onEvent(event(U.SealingCircle, P.Fired, { index: 2 }), 0), false, label);
      assert.equal(fx.onEvent(event(U.Cataclysm, P.Fired, { durationMs: 1500 }), 0), false, label);
      assert.deepEqual(fx.billboards(100, positions(bodies), bodies, ME), [], label);
      assert.equal(fx.mute('impact', CASTER, 161, 0, 100), false, label);
      assert.equal(fx.drawsMark(U.SealingCircle, 2), false, label);
    }
    const waiting = fullPack({ ready: false });
    new UltimateFx(() => waiting).onEvent(event(U.Cataclysm, P.Fired), 0);
    assert.ok(waiting.warmed.includes('ult-cataclysm-blast'));
  });

  test('a circle or wind-up drawn earlier ends even while its art is away', () => {
    const pack = fullPack();
    let present = pack;
    const fx = new UltimateFx(() => present);
    fx.onEvent(event(U.SealingCircle, P.Fired, { index: 2, durationMs: 7000 }), 0);
    fx.onEvent(event(U.Cataclysm, P.Fired, { durationMs: 1500 }), 0);
    present = fullPack({ ready: false });
    fx.onEvent(event(U.SealingCircle, P.End, { index: 2 }), 500);
    fx.onEvent(event(U.Cataclysm, P.Interrupted), 500);
    assert.deepEqual([fx.drawsMark(U.SealingCircle, 2), fx.drawsMark(U.Cataclysm, CASTER)], [false, false]);
    assert.equal(fx.mute('impact', CASTER, 161, 0, 600), false);
  });

  test('the control effects draw nothing until their art is ready, then what still stands', () => {
    const pack = fullPack({ ready: false });
    let present;
    const fx = new ControlFx(() => present);
    const at = positions([body(3, 520, 300)]);
    fx.onStatus({ kind: 1, flags: 0, bodyId: 3, sourceId: 4, remainingMs: 2000 }, 0, at);
    assert.deepEqual(fx.billboards(100, at, ME), []);
    present = pack;
    assert.deepEqual(fx.billboards(100, at, ME), []);
    pack.makeReady();
    assert.deepEqual(keysOf(fx.billboards(500, at, ME)), ['cc-stunned:flight']);
  });
});

describe('Cataclysm', () => {
  const bodies = [body(4, 700, 300)];
  const posOf = positions(bodies);

  test('the wind-up mark shrinks and hides the caster\'s blast and ring impacts', () => {
    const fx = new UltimateFx(() => fullPack());
    assert.equal(fx.onEvent(event(U.Cataclysm, P.Fired, { durationMs: 1500 }), 1000), true);
    assert.equal(fx.drawsMark(U.Cataclysm, CASTER), true);
    const sizes = [1000, 1750, 2500].map((t) => fx.billboards(t, posOf, bodies, ME)[0].decal.size);
    assert.deepEqual(sizes, [320, 320 * 0.9, 320 * 0.8]);
    assert.deepEqual([
      fx.mute('impact', CASTER, 161, 0, 1200), fx.mute('impact', CASTER, 134, 4, 1200), fx.mute('impact', CASTER, 134, 4, 1300),
      fx.mute('impact', 4, 161, 0, 1200), fx.mute('targeted', CASTER, 161, 0, 1200),
    ], [true, true, true, false, false]);
  });

  test('an interrupted Cataclysm leaves no wind-up mark and no blast', () => {
    const fx = new UltimateFx(() => fullPack());
    fx.onEvent(event(U.Cataclysm, P.Fired, { durationMs: 1500 }), 1000);
    fx.onEvent(event(U.Cataclysm, P.Interrupted), 1500);
    for (const t of [1500, 1700, 2600]) assert.deepEqual(fx.billboards(t, posOf, bodies, ME), [], `at ${t}`);
    assert.equal(fx.drawsMark(U.Cataclysm, CASTER), false);
    assert.equal(fx.mute('impact', CASTER, 161, 0, 1600), false);
  });

  test('a strike shows the ring, the explosion and, 120 ms later, the particles', () => {
    const fx = new UltimateFx(() => fullPack());
    fx.onEvent(event(U.Cataclysm, P.Fired, { durationMs: 1500 }), 1000);
    fx.onEvent(event(U.Cataclysm, P.Strike), 2500);
    const at = (t) => fx.billboards(t, posOf, bodies, ME);
    const first = at(2550);
    assert.deepEqual(keysOf(first), ['ult-cataclysm:impact', 'ult-cataclysm-blast:explosion']);
    assert.equal(first[0].decal.size, 320);
    // The explosion: 320 wide on a 64 x 128 canvas is 640 high, foot at 448/512.
    assert.deepEqual([first[1].height, first[1].z], [640, -80]);
    const later = at(2620);
    assert.deepEqual(keysOf(later), ['ult-cataclysm:impact', 'ult-cataclysm-blast:explosion', 'ult-cataclysm-blast:particles']);
    assert.equal(later[2].z, 96 - 320, 'the particles are centred 96 higher');
    assert.equal(fx.mute('impact', CASTER, 161, 0, 2600), false, 'after the strike the blast is the server\'s again');
    assert.deepEqual(keysOf(at(3580)), ['ult-cataclysm:impact'], 'the ring holds its last frame till its end');
    assert.deepEqual(at(3581), []);
  });

  test('a wind-up whose end is never heard ends by its own clock', () => {
    const fx = new UltimateFx(() => fullPack());
    fx.onEvent(event(U.Cataclysm, P.Fired, { durationMs: 1500 }), 1000);
    fx.billboards(2901, posOf, bodies, ME);
    assert.equal(fx.mute('impact', CASTER, 161, 0, 2901), false);
  });
});

describe('Mind Storm', () => {
  test('bounces over three bodies draw arcs starting 0, 110 and 220 ms after the events', () => {
    const bodies = [body(CASTER, 300, 300), body(3, 400, 300), body(4, 500, 300), body(5, 600, 300)];
    const posOf = positions(bodies);
    const fx = new UltimateFx(() => fullPack());
    [[CASTER, 3], [3, 4], [4, 5]].forEach(([from, to], index) => {
      assert.equal(fx.onEvent(event(U.MindStorm, P.Bounce, { index, otherId: from, targetId: to }), 1000), true);
    });
    const arcs = (t) => fx.billboards(t, posOf, bodies, ME).filter((b) => b.ult.part === 'flight').length / 8;
    assert.deepEqual([999, 1000, 1109, 1110, 1219, 1220].map(arcs), [0, 1, 1, 2, 2, 3]);
    const strip = fx.billboards(1050, posOf, bodies, ME)[0];
    assert.deepEqual(
      { x: strip.x, z: strip.z, height: strip.height, travel: strip.travel, strip: strip.ult.strip },
      { x: 306.25, z: 38 - 12.5, height: 25, travel: { x: 100, y: 0, z: 0 }, strip: { count: 8, i: 0 } },
    );
    // Each arc's impact at its target from 160 ms before its end.
    const impacts = (t) => fx.billboards(t, posOf, bodies, ME).filter((b) => b.ult.part === 'impact').map((b) => b.x);
    assert.deepEqual(impacts(1159), []);
    assert.deepEqual(impacts(1160), [400]);
    assert.deepEqual(impacts(1380), [400, 500, 600]);
    assert.deepEqual(impacts(1570), [500, 600], 'each plays once');
  });

  test('the first bounce hides the caster\'s bolt, later ones the leap from the last body', () => {
    const fx = new UltimateFx(() => fullPack());
    fx.onEvent(event(U.MindStorm, P.Bounce, { index: 0, otherId: CASTER, targetId: 3 }), 0);
    fx.onEvent(event(U.MindStorm, P.Bounce, { index: 1, otherId: 3, targetId: 4 }), 0);
    assert.deepEqual([
      fx.mute('bolt', CASTER, 166, 3, 10), fx.mute('bolt', CASTER, 166, 3, 10),
      fx.mute('impact', CASTER, 80, 4, 10), fx.mute('impact', 3, 80, 5, 10), fx.mute('impact', 3, 80, 4, 10), fx.mute('targeted', 3, 80, 4, 10),
    ], [true, false, false, false, true, false]);
  });

  test('no impact is drawn on the player, and no strips between bodies 4 or less apart', () => {
    const bodies = [body(3, 400, 300), body(ME, 404, 300)];
    const fx = new UltimateFx(() => fullPack());
    fx.onEvent(event(U.MindStorm, P.Bounce, { index: 0, otherId: 3, targetId: ME }), 0);
    assert.deepEqual([100, 200].flatMap((t) => fx.billboards(t, positions(bodies), bodies, ME)), []);
  });
});

describe('hiding the relays of drawn ultimates', () => {
  const cases = [
    ['Empower hides one effect of its caster', event(U.Empower, P.Fired), ['effect', CASTER, 48, CASTER], ['effect', CASTER, 48, CASTER]],
    ['Dawn Ward hides a heal as a targeted cast', event(U.DawnWard, P.Touch, { targetId: 3 }), ['targeted', CASTER, 65, 3], ['impact', CASTER, 65, 3]],
    ['Dawn Ward hides a heal as an impact', event(U.DawnWard, P.Touch, { targetId: 3 }), ['impact', CASTER, 65, 3], ['targeted', CASTER, 65, 3]],
    ['Mercy hides the raise', event(U.Mercy, P.Touch, { targetId: 3 }), ['impact', CASTER, 126, 3], ['impact', CASTER, 126, 3]],
    ['Sealing Circle hides the mark', event(U.SealingCircle, P.Touch, { targetId: 3 }), ['targeted', CASTER, 122, 3], ['targeted', CASTER, 122, 3]],
    ['Dominion hides the mark', event(U.Dominion, P.Touch, { targetId: 3 }), ['targeted', CASTER, 343, 3], ['impact', CASTER, 343, 3]],
  ];
  for (const [label, ev, first, second] of cases) {
    test(`${label}, once, on that target only, for 1,500 ms`, () => {
      const fx = new UltimateFx(() => fullPack());
      assert.equal(fx.onEvent(ev, 1000), true);
      const [kind, caster, spell, target] = first;
      assert.equal(fx.mute(kind, caster, spell, target + 1, 1100), kind === 'effect', 'another target');
      if (kind === 'effect') return;
      assert.equal(fx.mute(kind, 4, spell, target, 1100), false, 'another caster');
      assert.equal(fx.mute(kind, caster, spell, target, 1100), true);
      assert.equal(fx.mute(...second, 1100), false, 'used up');
      const late = new UltimateFx(() => fullPack());
      late.onEvent(ev, 1000);
      assert.equal(late.mute(kind, caster, spell, target, 2500), false, 'expired');
    });
  }
});

describe('overlays and marks', () => {
  const bodies = [body(3, 520, 300), body(ME, 560, 300)];
  const posOf = positions(bodies);

  test('Empower plays its impact once, then loops its flight until its end; never on the player', () => {
    const fx = new UltimateFx(() => fullPack());
    fx.onEvent(event(U.Empower, P.Fired, { casterId: 3, durationMs: 500 }), 0);
    fx.onEvent(event(U.Empower, P.Fired, { casterId: ME }), 0);
    const [drawn] = fx.billboards(150, posOf, bodies, ME);
    assert.deepEqual([drawn.height, drawn.z, drawn.depthBias], [80, -5, 4]);
    const look = (t) => fx.billboards(t, posOf, bodies, ME).map((b) => [b.ult.part, b.ult.frame]);
    assert.deepEqual([look(150), look(450), look(999), look(1001)], [[['impact', 1]], [['flight', 0]], [['flight', 1]], []]);
  });

  test('a mark asks for the floor mask of its ultimate; Dominion turns to its caster\'s facing', () => {
    const fx = new UltimateFx(() => fullPack());
    fx.onEvent(event(U.Dominion, P.Fired, { direction: 1024 }), 0);
    const [mark] = fx.billboards(100, posOf, bodies, ME, (kind, x, y, z, radius) => ({ kind, radius }));
    assert.deepEqual(mark.decal.mask, { kind: 108, radius: 160 });
    assert.equal(mark.decal.rot, Math.PI / 2);
    assert.equal(fx.drawsMark(U.Dominion, CASTER), true);
    assert.equal(fx.drawsMark(U.Dominion, 3), false);
  });
});

describe('Sealing Circles', () => {
  const bodies = [
    body(3, 550, 300),
    body(4, 520, 300, { team: 1 }),
    body(5, 800, 300),
    body(6, 540, 320, { dead: true }),
    body(8, 540, 280, { z: 120 }),
    body(ME, 500, 330),
  ];
  const posOf = positions(bodies);
  const silenced = (fx, t) => fx.billboards(t, posOf, bodies, ME).filter((b) => b.ult?.key === 'ult-silenced').map((b) => b.x);

  test('an enemy inside shows the silenced loop; a teammate of its caster does not', () => {
    const fx = new UltimateFx(() => fullPack());
    fx.onEvent(event(U.SealingCircle, P.Fired, { index: 2, radius: 200, durationMs: 7000 }), 0);
    assert.deepEqual(silenced(fx, 100), [550]);
    assert.equal(fx.drawsMark(U.SealingCircle, 2), true);
    fx.onEvent(event(U.SealingCircle, P.End, { index: 2, radius: 0 }), 3000);
    assert.deepEqual(silenced(fx, 3100), []);
    const [end] = fx.billboards(3100, posOf, bodies, ME);
    assert.deepEqual([end.decal.part, end.decal.size], ['impact', 576]);
  });

  test('a circle of no team silences everyone inside but the player', () => {
    const fx = new UltimateFx(() => fullPack());
    fx.onEvent(event(U.SealingCircle, P.Fired, { index: 2, team: 0, radius: 200, durationMs: 7000 }), 0);
    assert.deepEqual(silenced(fx, 100), [550, 520]);
    assert.deepEqual(silenced(fx, 7500), [550, 520], 'the end message may come late');
    assert.deepEqual(silenced(fx, 7501), [], 'but not never');
  });
});

describe('control effects', () => {
  // The player looks at the scene from the side.
  const bodies = [body(3, 520, 300), body(4, 700, 300), body(ME, 610, 700)];
  const posOf = positions(bodies);
  const status = (kind, extra = {}) => ({ kind, flags: 0, bodyId: 3, sourceId: 4, x: 500, y: 300, z: 0, remainingMs: 3000, ...extra });

  test('a Steadfast overlay hides while the body is held and comes back when it is not', () => {
    const fx = new ControlFx(() => fullPack());
    const stunned = new Set();
    fx.onStatus(status(8), 0, posOf);
    fx.onStatus(status(1), 0, posOf);
    stunned.add(3);
    const drawn = (t) => keysOf(fx.billboards(t, posOf, ME, (id) => stunned.has(id)));
    assert.deepEqual(drawn(500), ['cc-stunned:flight']);
    fx.onStatus(status(1, { flags: 1 }), 600, posOf);
    stunned.delete(3);
    assert.deepEqual(drawn(700), ['cc-steadfast:flight']);
    assert.deepEqual(drawn(3001), []);
  });

  test('an overlay plays its impact once, then loops; the caller may skip a kind; none on the player', () => {
    const fx = new ControlFx(() => fullPack());
    fx.onStatus(status(2), 0, posOf);
    fx.onStatus(status(3, { bodyId: ME }), 0, posOf);
    const look = (t, skip) => fx.billboards(t, posOf, ME, undefined, skip).map((b) => [b.ult.key, b.ult.part, b.ult.frame]);
    assert.deepEqual(look(150), [['cc-rooted', 'impact', 1]]);
    assert.deepEqual(look(550), [['cc-rooted', 'flight', 1]]);
    assert.deepEqual(look(550, (kind, id) => kind === 2 && id === 3), []);
    const [root] = fx.billboards(150, posOf, ME);
    assert.deepEqual([root.height, root.z], [80, -2.5]);
  });

  test('the Ley Aegis shows the shield in its own look', () => {
    const fx = new ControlFx(() => fullPack());
    fx.aegis(3, 8000, 0);
    const [shield] = fx.billboards(100, posOf, ME);
    assert.deepEqual([shield.ult.key, shield.ult.part, shield.rankMod, shield.z], ['ult-shield', 'flight', aegisLook, -5]);
    assert.deepEqual(fx.billboards(8001, posOf, ME), []);
  });

  test('a tether seen along its length shows none of the strips pointing at the viewer', () => {
    // The anchor at (500, 300), the tethered body at (700, 300).
    const tether = status(7, { bodyId: 4 });
    const strips = (viewer) => {
      const fx = new ControlFx(() => fullPack());
      const seen = [...bodies.filter((b) => b.id !== ME), { ...body(ME, viewer[0], viewer[1]) }];
      const at = positions(seen);
      fx.onStatus(tether, 0, at);
      return fx.billboards(100, at, ME).filter((b) => b.ult?.key === 'ley-tether-line');
    };
    assert.equal(strips([900, 300]).length, 0, 'behind the body, looking down the line');
    assert.equal(strips([300, 300]).length, 0, 'behind the anchor');
    const aside = strips([600, 700]);
    assert.equal(aside.length, 8, 'from the side');
    assert.deepEqual([aside[0].z + aside[0].height / 2, aside[7].z + aside[7].height / 2].map((z) => Math.round(z * 100) / 100), [9.88, 36.13]);
  });

  test('the tether\'s anchor, its end and its snap', () => {
    const fx = new ControlFx(() => fullPack());
    fx.onStatus(status(7, { bodyId: 4 }), 0, posOf);
    const marks = (t) => fx.billboards(t, posOf, ME).filter((b) => b.decal).map((b) => `${b.decal.part}:${b.decal.size}`);
    assert.deepEqual(marks(100), ['flight:96', 'impact:96']);
    assert.deepEqual(marks(361), ['flight:96']);
    fx.onStatus(status(7, { bodyId: 4, flags: 3 }), 400, posOf);
    const after = fx.billboards(450, posOf, ME);
    assert.deepEqual([...new Set(keysOf(after))], ['ley-tether-snap:impact']);
    assert.equal(after.length, 8);
    assert.deepEqual(fx.billboards(701, posOf, ME), []);
  });

  test('a pull beams from the source and arrives 150 ms later; a swap flashes at both ends', () => {
    const fx = new ControlFx(() => fullPack());
    fx.onStatus(status(5, { x: 690, y: 300 }), 0, posOf);
    const pull = (t) => [...new Set(keysOf(fx.billboards(t, posOf, ME)))];
    assert.deepEqual(pull(100), ['lantern-reach-beam:flight']);
    assert.deepEqual(pull(200), ['lantern-reach-beam:flight', 'lantern-reach-arrive:impact']);
    assert.deepEqual(pull(401), ['lantern-reach-arrive:impact']);
    const swap = new ControlFx(() => fullPack());
    swap.onStatus(status(6), 0, posOf);
    const flashes = swap.billboards(100, posOf, ME).filter((b) => b.ult.key === 'threadswap-flash').map((b) => b.x);
    assert.deepEqual(flashes, [700, 520]);
  });
});
