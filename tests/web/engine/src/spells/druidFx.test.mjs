import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { DruidFx, partOf } from '../../../../../web/engine/src/spells/druidFx.js';
import { DruidSounds } from '../../../../../web/engine/src/spells/druidSounds.js';
import { druidArtSet, ownParts } from '../../../../../web/engine/src/spells/druidFxTable.js';
import { SpellFx } from '../../../../../web/engine/src/spells/spellFx.js';
import { SpellWalls } from '../../../../../web/engine/src/spells/spellWalls.js';
import { SpellBook } from '../../../../../web/engine/src/game/spells/spellBook.js';
import { SpellType } from '../../../../../web/engine/src/game/spells/spellBookTable.js';
import { druidSounds } from '../../../../../web/engine/src/game/classes/druidTable.js';
import { UltimateEvent, UltimateId } from '../../../../../web/engine/src/game/spells/ultimatesTable.js';
import { spellFile } from '../spellFileFixture.mjs';
import { buildArena } from '../fixtures/arena.js';
import { packOfKeys } from '../fixtures/fakeSpellFxPack.js';
import { FakeSpriteBank } from '../fixtures/fakeSpriteBank.js';
import { RecordingAudio } from '../fixtures/recordingAudio.js';

const ME = 7;
const DRUID = 9;
const EAST = 3072;
const partsOf = (key) => ownParts[key] ?? [partOf(key)];
const druidPack = (options) => packOfKeys(druidArtSet, partsOf, { ready: true, ...options });

const body = (id, x, y, extra = {}) => ({ id, x, y, z: 0, team: 2, dead: false, cls: 0, ...extra });

function context({ bodies = [], walls, signs = [], me = ME } = {}) {
  const byId = new Map(bodies.map((b) => [b.id, b]));
  return {
    me, bodies, walls, signs,
    posOf: (id) => byId.get(id),
    floor: () => 0,
    mask: (kind, x, y, z, radius) => ({ kind, radius }),
  };
}

const impact = (spellId, x, y, extra = {}) => ({ casterId: DRUID, group: 1, index: 0, spellId, x, y, z: 0, targetId: 0, ...extra });
const ult = (ultimate, phase, extra = {}) => ({ ultimate, phase, casterId: DRUID, team: 1, index: 0, x: 420, y: 416, z: 0, direction: EAST, radius: 0, durationMs: 0, targetId: 0, ...extra });
const root = (bodyId, sourceId, extra = {}) => ({ kind: 2, flags: 0, bodyId, sourceId, remainingMs: 3000, ...extra });
const keysOf = (billboards) => billboards.map((b) => b.ult?.key ?? b.decal?.art);
const overlayOn = (fx, bodyId) => fx.overlays.filter((o) => o.body === bodyId).map((o) => o.key);

describe('before the pack is ready', () => {
  const calls = [
    ['impact', (fx, ctx) => fx.impact(impact(442, 500, 300), 0, ctx)],
    ['impact', (fx, ctx) => fx.impact(impact(457, 500, 300), 0, ctx)],
    ['impact', (fx, ctx) => fx.impact(impact(13, 500, 300, { casterId: 0, targetId: 3 }), 0, ctx)],
    ['targeted', (fx, ctx) => fx.targeted({ casterId: DRUID, spellId: 434, targetId: 3 }, 0, ctx)],
    ['targeted', (fx, ctx) => fx.targeted({ casterId: DRUID, spellId: 445, targetId: 3 }, 0, ctx)],
    ['effect', (fx, ctx) => fx.effect({ spellId: 433, playerId: 3 }, 0, ctx)],
    ['effect', (fx, ctx) => fx.effect({ spellId: 444, playerId: 3 }, 0, ctx)],
    ['status', (fx, ctx) => fx.status(root(3, DRUID), 0, ctx)],
    ['ult', (fx, ctx) => fx.ult(ult(UltimateId.CallOfTheWild, UltimateEvent.Fired), 0, ctx)],
    ['ult', (fx, ctx) => fx.ult(ult(UltimateId.Wildwood, UltimateEvent.Fired), 0, ctx)],
    ['drawsChain', (fx) => fx.drawsChain(428)],
  ];

  test('every handler answers false and nothing is drawn', () => {
    const ctx = context({ bodies: [body(3, 500, 300), body(DRUID, 420, 416, { cls: 5, team: 1 })] });
    const waiting = druidPack({ ready: false });
    for (const [label, packOf] of [['no pack', () => undefined], ['nothing ready', () => waiting]]) {
      const fx = new DruidFx(packOf);
      for (const [name, call] of calls) assert.equal(call(fx, ctx), false, `${label}: ${name}`);
      assert.deepEqual(fx.billboards(100, ctx), [], label);
      assert.equal(fx.signArt(432, 0, 0, 0, 0, 100), undefined, label);
      assert.equal(fx.standing(), 0, label);
    }
    assert.ok(waiting.warmed.includes('thornstorm-rain'), 'a zone without its art asks for it');
  });
});

describe('zones', () => {
  test('a Thornstorm draws its warning and rain while its thorns land and 1,500 ms after the last', () => {
    const fx = new DruidFx(() => druidPack());
    const ctx = context();
    assert.equal(fx.impact(impact(442, 500, 300), 0, ctx), false);
    const drawn = fx.billboards(100, ctx);
    assert.deepEqual(keysOf(drawn), ['thornstorm-warning', ...Array(5).fill('thornstorm-rain')]);
    assert.equal(drawn[0].decal.size, 256);
    assert.deepEqual(drawn[0].decal.mask, { kind: 216, radius: 128 });
    const rain = drawn.slice(1);
    assert.deepEqual(rain.map((b) => [b.x, b.y]), [[500, 300], [570.4, 325.6], [436, 344.8], [519.2, 223.2], [455.2, 242.4]]);
    assert.deepEqual(rain.map((b) => b.step), [1, 2, 0, 2, 3], 'each 170 ms further into its animation');
    assert.ok(rain.every((b) => b.height === 96 && b.fxOnly));

    for (const t of [1000, 2000]) assert.equal(fx.impact(impact(443, 560, 320, { index: t }), t, ctx), true, 'its thorns are drawn here');
    assert.equal(fx.impact(impact(443, 700, 320), 2000, ctx), false, 'a thorn outside it is not');
    assert.equal(fx.impact(impact(443, 560, 320, { casterId: 4 }), 2000, ctx), false, "another caster's thorn is not");
    assert.ok(keysOf(fx.billboards(3500, ctx)).includes('thornstorm-warning'));
    assert.deepEqual(fx.billboards(3501, ctx), []);
  });

  test('a quagmire sinks the enemies in it and dries when it ends', () => {
    const fx = new DruidFx(() => druidPack());
    const ctx = context({ bodies: [body(DRUID, 500, 300, { team: 1, cls: 5 }), body(3, 520, 300), body(4, 530, 300, { team: 1 }), body(5, 900, 300)] });
    fx.impact(impact(481, 500, 300), 0, ctx);
    assert.deepEqual(keysOf(fx.billboards(100, ctx)).sort(), ['quagmire-mud', 'quagmire-sink']);
    assert.deepEqual(fx.overlays.map((o) => o.body), [3], 'only the enemy inside sinks');
    assert.equal(fx.billboards(100, ctx).find((b) => b.decal).decal.part, 'grow');
    assert.equal(fx.billboards(500, ctx).find((b) => b.decal).decal.part, 'loop');
    assert.deepEqual(fx.billboards(1600, ctx).map((b) => [b.decal?.art, b.decal?.part]), [['quagmire-mud', 'dry']]);
  });
});

describe('ultimates', () => {
  test('a Call of the Wild hides the next four wave impacts and one hit per target for 1,500 ms', () => {
    const book = new SpellBook(spellFile({ spells: { 440: { type: SpellType.Projectile, death_imagenum: 21 }, 455: { type: SpellType.Target } } }));
    const spells = new SpellFx(book, buildArena(), new FakeSpriteBank({ images: { 21: { hbits: 32 } } }), new RecordingAudio(), () => undefined);
    const fx = new DruidFx(() => druidPack());
    const ctx = context({ bodies: [body(3, 600, 416), body(4, 640, 416)] });
    assert.equal(fx.ult(ult(UltimateId.CallOfTheWild, UltimateEvent.Fired), 0, ctx), true);
    const answers = [];
    for (let i = 0; i < 5; i++) {
      const msg = impact(440, 500 + 20 * i, 416, { index: i });
      const drawn = fx.impact(msg, 100 * i, ctx);
      if (!drawn) spells.impact(msg, 100 * i);
      answers.push(drawn);
    }
    assert.deepEqual(answers, [true, true, true, true, false]);
    assert.equal(spells.bursts.length, 1, 'the fifth impact is drawn by the spell-effect manager');
    assert.equal(spells.bursts[0].x, 580);

    assert.equal(fx.ult(ult(UltimateId.CallOfTheWild, UltimateEvent.Touch, { targetId: 3 }), 600, ctx), true);
    const hit = (target, t) => fx.targeted({ casterId: DRUID, spellId: 455, targetId: target }, t, ctx);
    assert.equal(hit(3, 700), true);
    assert.equal(hit(3, 750), false, 'one hit per target');
    assert.equal(hit(4, 750), false, 'only the touched target');
    fx.ult(ult(UltimateId.CallOfTheWild, UltimateEvent.Touch, { targetId: 4 }), 800, ctx);
    assert.equal(hit(4, 2301), false, 'a mute lasts 1,500 ms');

    fx.ult(ult(UltimateId.CallOfTheWild, UltimateEvent.Fired), 3000, ctx);
    assert.equal(fx.impact(impact(440, 500, 416), 4501, ctx), false);
  });

  test('a Call of the Wild draws its lane along the caster and a wave running down it', () => {
    const fx = new DruidFx(() => druidPack());
    const ctx = context();
    fx.ult(ult(UltimateId.CallOfTheWild, UltimateEvent.Fired, { durationMs: 400 }), 0, ctx);
    const drawn = fx.billboards(200, ctx);
    const lane = drawn.find((b) => b.decal);
    assert.deepEqual([lane.x, lane.decal.size, lane.decal.rot, lane.decal.mask.kind], [420 + 320, 640, 1.5 * Math.PI, 208]);
    assert.ok(Math.abs(lane.y - 416) < 1e-9);
    const wave = drawn.find((b) => b.ult?.key === 'ult-call-of-the-wild-wave');
    assert.ok(Math.abs(wave.x - (420 + 320)) < 1e-9, 'half way down the lane at half its time');
    assert.equal(wave.height, 64);
    assert.ok(!keysOf(fx.billboards(601, ctx)).includes('ult-call-of-the-wild-wave'), 'gone 200 ms after its end');
  });

  test('Heart of the Wildwood raises a tree, roots its touches and withers at its end', () => {
    const fx = new DruidFx(() => druidPack());
    const ctx = context({ bodies: [body(3, 520, 300)] });
    assert.equal(fx.ult(ult(UltimateId.Wildwood, UltimateEvent.Fired, { x: 500, y: 300, index: 2 }), 0, ctx), true);
    assert.deepEqual(fx.billboards(100, ctx).map((b) => b.ult?.part ?? b.decal.art), ['ult-wildwood-ring', 'rise']);
    assert.deepEqual(fx.billboards(500, ctx).map((b) => b.ult?.part ?? b.decal.art), ['ult-wildwood-ring', 'loop']);
    assert.equal(fx.ult(ult(UltimateId.Wildwood, UltimateEvent.Touch, { targetId: 3 }), 600, ctx), true);
    assert.equal(fx.targeted({ casterId: DRUID, spellId: 514, targetId: 3 }, 700, ctx), true);
    assert.equal(fx.status(root(3, 40), 700, ctx), true);
    assert.deepEqual(overlayOn(fx, 3), ['ult-wildwood-roots', 'snaring-roots-rooted-body']);
    assert.equal(fx.ult(ult(UltimateId.Wildwood, UltimateEvent.End, { index: 2 }), 5000, ctx), true);
    assert.deepEqual(fx.billboards(5100, ctx).filter((b) => b.ult?.key === 'ult-wildwood-tree').map((b) => b.ult.part), ['wither']);
    assert.equal(fx.trees.length, 0);
  });
});

describe('roots', () => {
  test('a root from Binding Roots shows binding-roots-bind', () => {
    const fx = new DruidFx(() => druidPack());
    const ctx = context({ bodies: [body(3, 500, 300), body(DRUID, 400, 300, { cls: 5 })] });
    assert.equal(fx.targeted({ casterId: DRUID, spellId: 488, targetId: 3 }, 0, ctx), true);
    assert.equal(fx.status(root(3, DRUID), 100, ctx), true);
    assert.deepEqual(fx.overlays.filter((o) => o.tag === 'root').map((o) => [o.key, o.until]), [['binding-roots-bind', 3100]]);
    assert.equal(fx.drawsRoot(3, 200), true);
    fx.status(root(3, DRUID, { flags: 1 }), 300, ctx);
    assert.equal(fx.drawsRoot(3, 300), false);
  });

  test('a root inside a fresh Entangling Earth area shows snaring-roots-rooted-body', () => {
    const bodies = [body(3, 520, 310), body(4, 900, 300), body(5, 900, 340), body(DRUID, 400, 300, { cls: 5 }), body(12, 300, 300)];
    const cases = [
      // [body, source, time, drawn]
      [3, 12, 100, true],
      [4, 12, 100, false],
      [5, DRUID, 100, true],
      [3, 12, 1600, false],
    ];
    for (const [bodyId, source, t, drawn] of cases) {
      const fx = new DruidFx(() => druidPack());
      const ctx = context({ bodies });
      fx.impact(impact(447, 500, 300), 0, ctx);
      assert.equal(fx.status(root(bodyId, source), t, ctx), drawn, `body ${bodyId} from ${source} at ${t}`);
      if (drawn) assert.deepEqual(overlayOn(fx, bodyId).filter((k) => k.includes('root')), ['snaring-roots-rooted-body']);
    }
  });

  test('a root overlay switches to the art of a Binding Roots cast only while fresh', () => {
    for (const [t, key] of [[500, 'binding-roots-bind'], [700, 'snaring-roots-rooted-body']]) {
      const fx = new DruidFx(() => druidPack());
      const ctx = context({ bodies: [body(3, 500, 300), body(DRUID, 400, 300, { cls: 5 })] });
      fx.status(root(3, DRUID), 0, ctx);
      fx.targeted({ casterId: DRUID, spellId: 488, targetId: 3 }, t, ctx);
      assert.deepEqual(fx.overlays.filter((o) => o.tag === 'root').map((o) => o.key), [key], `at ${t}`);
    }
  });
});

describe('mending', () => {
  const at = { x: 500, y: 300 };
  const wallAt = () => {
    const walls = new SpellWalls(() => 0);
    walls.add({
      id: 1, spellId: 439, owner: DRUID, team: 1, x: 560, y: 300, z: 0, direction: 0, length: 64, thick: 16,
      startHeight: 96, maxHeight: 96, cv: 0, seeThrough: false, bornAt: 0, until: 1e9, hp: 100,
    });
    return walls;
  };
  // Each place, in the order in which they win.
  const places = ['tree', 'sacred grove', 'living wall', 'grove', 'overgrowth', 'nowhere'];
  const expected = {
    tree: ['ult-wildwood-mend', 1100],
    'sacred grove': ['sacred-grove-motes', 1700],
    'living wall': ['grove-motes', 2200],
    grove: ['grove-motes', 1450],
    overgrowth: ['grove-motes', 1200],
    nowhere: ['regrowth-overlay', 1150],
  };

  test('the Regrowth pulse picks its look by where the target stands', () => {
    places.forEach((place, i) => {
      const here = new Set(places.slice(i));
      const fx = new DruidFx(() => druidPack());
      const signs = [];
      if (here.has('sacred grove')) signs.push({ spellId: 491, x: 600, y: 300, z: 0 });
      if (here.has('grove')) signs.push({ spellId: 432, x: 560, y: 320, z: 0 });
      if (here.has('overgrowth')) signs.push({ spellId: 453, x: 700, y: 300, z: 0 });
      const ctx = context({ bodies: [body(3, at.x, at.y)], signs, walls: here.has('living wall') ? wallAt() : undefined });
      if (here.has('tree')) fx.ult(ult(UltimateId.Wildwood, UltimateEvent.Fired, { x: 600, y: 300 }), 0, ctx);
      fx.overlays = [];
      assert.equal(fx.targeted({ casterId: DRUID, spellId: 445, targetId: 3 }, 10, ctx), true, place);
      const [key, ms] = expected[place];
      assert.deepEqual(fx.overlays.map((o) => [o.key, o.until - o.born]), [[key, ms]], place);
    });
  });

  test('a Living Wall regrows at most once per 900 ms', () => {
    const fx = new DruidFx(() => druidPack());
    const ctx = context({ bodies: [body(3, at.x, at.y)], walls: wallAt() });
    for (const t of [0, 500, 900]) fx.targeted({ casterId: DRUID, spellId: 445, targetId: 3 }, t, ctx);
    assert.deepEqual(fx.points.map((p) => [p.key, p.born, p.z]), [['living-wall-regrow', 0, 48], ['living-wall-regrow', 900, 48]]);
  });
});

describe('signs', () => {
  test('an Overgrowth sign grows, then loops, faint and masked', () => {
    const pack = druidPack();
    const fx = new DruidFx(() => pack);
    const mask = (kind, x, y, z, radius) => ({ kind, radius });
    const growing = fx.signArt(453, 10, 20, 0, 1000, 1200, mask);
    assert.deepEqual(growing.decal, { size: 512, art: 'overgrowth-grow', part: 'impact', frame: 2, ult: true, mask: { kind: 215, radius: 256 }, rank: { brightness: 1, alpha: 0.6 } });
    const grown = fx.signArt(453, 10, 20, 0, 1000, 1500, mask);
    assert.deepEqual([grown.decal.art, grown.decal.part, grown.decal.frame], ['overgrowth-loop', 'flight', 1]);
    assert.equal(fx.signArt(491, 10, 20, 0, 1000, 1500, mask).decal.mask.kind, 221);
    assert.equal(fx.signArt(322, 10, 20, 0, 1000, 1500, mask), undefined, 'not a Druid sign');
  });
});

describe('Druid sounds', () => {
  const setup = () => {
    const audio = new RecordingAudio();
    return { audio, cues: new DruidSounds(audio.play.bind(audio), audio.loopAt.bind(audio)) };
  };

  test('with four zones and three body loops around only the four nearest loops play, at most three of one kind', () => {
    const { audio, cues } = setup();
    const bodies = [body(ME, 1000, 1000), body(21, 1200, 1000), body(22, 1210, 1000), body(23, 1220, 1000)];
    const ctx = context({ bodies });
    [100, 110, 120, 130].forEach((d, i) => cues.impact(impact(442, 1000 + d, 1000, { casterId: 30 + i }), 0, ctx));
    for (const id of [21, 22, 23]) cues.targeted({ casterId: DRUID, spellId: 451, targetId: id }, 0, ctx);
    cues.frame(10, ctx);
    assert.deepEqual(cues.loops(), ['swarm-loop:21', 'zone:1', 'zone:2', 'zone:3']);
    const storm = druidSounds['thornstorm-loop'];
    const zoneLoop = audio.loops.find((l) => l.id === storm.id);
    assert.deepEqual(zoneLoop, {
      id: storm.id, position: { x: 1100, y: 1000, range: 900 }, volume: 0.5, region: [1024 / 44100, (1024 + 84231) / 44100],
      rate: 1, fadeIn: 0.15, moves: [], stoppedWith: undefined,
    });

    bodies[2].x = 1050;
    cues.frame(20, ctx);
    assert.deepEqual(cues.loops(), ['swarm-loop:22', 'zone:1', 'zone:2', 'zone:3']);
    assert.equal(audio.loops.find((l) => l.id === druidSounds['swarm-loop'].id).stoppedWith, 0.25, 'a loop no longer chosen fades out');
    assert.deepEqual(zoneLoop.moves, [{ x: 1100, y: 1000, range: 900 }], 'a loop still chosen moves');
    assert.equal(audio.live().length, 4);
  });

  test("loops beyond their range stay silent and the player's own loop has no position", () => {
    const { audio, cues } = setup();
    const ctx = context({ bodies: [body(ME, 0, 0), body(21, 650, 0)] });
    cues.targeted({ casterId: DRUID, spellId: 451, targetId: 21 }, 0, ctx);
    cues.targeted({ casterId: DRUID, spellId: 445, targetId: ME }, 0, ctx);
    cues.targeted({ casterId: DRUID, spellId: 451, targetId: 22, resisted: true }, 0, ctx);
    cues.frame(10, ctx);
    assert.deepEqual(cues.loops(), [`heal-motes-loop:${ME}`]);
    assert.equal(audio.loops[0].position, undefined);
    cues.frame(2300, ctx);
    assert.deepEqual(cues.loops(), [], 'the heal motes hold 2,200 ms');
    assert.equal(audio.loops[0].stoppedWith, 0.25);
  });

  test('a Druid root holds its loop and grabs 50 ms later; Binding Roots takes the grab', () => {
    const { audio, cues } = setup();
    const ctx = context({ bodies: [body(ME, 0, 0), body(3, 100, 0), body(4, 120, 0), body(DRUID, 200, 0, { cls: 5 })] });
    cues.status(root(3, DRUID, { remainingMs: 100 }), 0, ctx);
    cues.status(root(4, DRUID), 0, ctx);
    cues.targeted({ casterId: DRUID, spellId: 488, targetId: 4 }, 10, ctx);
    cues.frame(40, ctx);
    assert.equal(audio.count(druidSounds['root-grab'].id), 0);
    cues.frame(50, ctx);
    assert.deepEqual(audio.played.map((p) => [p.id, p.position]), [[druidSounds['root-grab'].id, { x: 100, y: 0, range: 1000 }]]);
    assert.deepEqual(cues.loops(), ['root-hold-loop:3', 'root-hold-loop:4']);
    cues.frame(250, ctx);
    assert.deepEqual(cues.loops(), ['root-hold-loop:4'], 'held for at least 200 ms');
  });

  test('a new wall sounds its rise, except just after a clear', () => {
    const { audio, cues } = setup();
    const walls = new SpellWalls(() => 0);
    const wall = (id, spellId) => walls.add({
      id, spellId, owner: DRUID, team: 1, x: 100 * id, y: 0, z: 0, direction: 0, length: 64, thick: 16,
      startHeight: 96, maxHeight: 96, cv: 0, seeThrough: false, bornAt: 0, until: 1e9, hp: 100,
    });
    const ctx = context({ walls, bodies: [body(ME, 0, 0)] });
    wall(1, 431);
    cues.frame(0, ctx);
    cues.frame(1000, ctx);
    assert.equal(audio.played.length, 0, 'walls standing as the match view opens are quiet');
    wall(2, 439);
    wall(3, 493);
    cues.frame(1600, ctx);
    cues.frame(1700, ctx);
    assert.deepEqual(audio.ids(), [druidSounds['living-wall-rise'].id]);
  });

  test('fire burning vines and a summoned companion arriving', () => {
    const { audio, cues } = setup();
    const ctx = context({ bodies: [body(ME, 0, 0), body(3, 100, 0), body(40, 300, 0, { art: 'spirit-wolf' })] });
    assert.equal(cues.impact(impact(13, 100, 0, { casterId: 0, targetId: 3 }), 0, ctx), false, 'no vines to burn');
    cues.impact(impact(436, 100, 0, { targetId: 3 }), 10, ctx);
    assert.equal(cues.impact(impact(13, 100, 0, { casterId: 0, targetId: 3 }), 20, ctx), true);
    cues.effect({ spellId: 433, playerId: 40 }, 30, ctx);
    assert.equal(cues.impact(impact(32, 320, 0, { casterId: 40 }), 500, ctx), true);
    assert.equal(cues.impact(impact(32, 320, 0, { casterId: 40 }), 600, ctx), false, 'once per arrival');
    assert.deepEqual(audio.ids(), ['fire-burns-vines', 'companion-summon', 'druid-summon'].map((name) => druidSounds[name].id));
  });

  test('the quagmire sound is taken by its renewals', () => {
    const { cues } = setup();
    const ctx = context();
    assert.equal(cues.impact(impact(481, 500, 300), 0, ctx), false, 'the landing plays its own sound');
    assert.equal(cues.impact(impact(481, 520, 300), 500, ctx), true);
    assert.equal(cues.impact(impact(487, 500, 300), 500, ctx), false, 'spores open a zone of their own');
    assert.equal(cues.impact(impact(487, 500, 300), 600, ctx), false, 'and their renewals make no claim');
  });
});

