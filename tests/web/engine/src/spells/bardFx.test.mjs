import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  BardFx, SpellIconList, bardArtNames, bardPartOf, songSlot, spellIconsFrom,
} from '../../../../../web/engine/src/spells/bardFx.js';
import { artRatio } from '../../../../../web/engine/src/spells/bardFxTable.js';
import { bardPartArt } from '../../../../../web/engine/src/game/classes/bard.js';
import { bardRankLooks } from '../../../../../web/engine/src/game/classes/bardTable.js';
import { UltimateEvent as P, UltimateId as U } from '../../../../../web/engine/src/game/spells/ultimatesTable.js';
import { FakeSpellFxPack } from '../fixtures/fakeSpellFxPack.js';
import { jsonAnswer, answer, scriptedFetch } from '../fixtures/fetch.js';

const ME = 7;
const BARD = 9;
const MARCH = 531;
const HYMN = 532;
const BALLAD = 537;
const HYMN_II = 567;

// Every Bard art, candidates included, save the names left `without`; each
// 4 frames of 100 ms.
function bardPack({ ready = true, without = [] } = {}) {
  const anims = {};
  for (const name of bardArtNames) if (!without.includes(name)) anims[`${bardPartArt(name)}:${bardPartOf(name)}`] = {};
  return new FakeSpellFxPack({ anims, ready });
}

const body = (id, x, y, extra = {}) => ({ id, x, y, z: 0, team: 1, dead: false, ...extra });
function context(bodies = [body(BARD, 400, 300), body(3, 450, 300), body(4, 500, 300), body(ME, 600, 300)]) {
  const byId = new Map(bodies.map((b) => [b.id, b]));
  return {
    me: ME, bodies, posOf: (id) => byId.get(id), floor: (x, y, z) => z - 2, mask: (kind, x, y, z, radius) => ({ kind, radius }),
  };
}

const song = (songId, flags, extra = {}) => ({ bardId: BARD, kind: 0, songId, stacks: 0, flags, radius: 0, ms: 0, targets: [], ...extra });
const event = (songId, extra = {}) => ({ bardId: BARD, kind: 2, songId, stacks: 0, flags: 0, radius: 0, ms: 2000, targets: [{ id: 3 }, { id: 4 }], ...extra });
const impact = (spellId, extra = {}) => ({ casterId: BARD, spellId, x: 500, y: 300, z: 20, targetId: 0, kind: 0, ...extra });
const ult = (ultimate, phase, extra = {}) => ({ ultimate, phase, casterId: BARD, team: 1, index: 0, x: 400, y: 300, z: 0, direction: 0, radius: 0, durationMs: 0, targetId: 0, ...extra });
const keysOf = (list) => list.map((b) => b.decal?.art ?? b.ult.key);
const rings = (list) => list.filter((b) => /song-ring|refrain-ring/.test(b.decal?.art ?? ''));

describe('before the pack is ready', () => {
  test('every handler answers false and nothing is drawn', () => {
    for (const [label, pack] of [['no pack', undefined], ['decoding', bardPack({ ready: false })]]) {
      const fx = new BardFx(() => pack);
      const ctx = context();
      const answers = {
        start: fx.song(song(MARCH, 1), 0, ctx),
        pulse: fx.song({ ...event(MARCH), kind: 1 }, 0, ctx),
        event: fx.song(event(540), 0, ctx),
        impact: fx.impact(impact(574), 0, ctx),
        effect: fx.effect({ spellId: 538, playerId: 3 }, 0),
        status: fx.status({ kind: 11, flags: 0, bodyId: 3 }, 0),
        fired: fx.ult(ult(U.BattleHymn, P.Fired), 0, ctx),
        interrupted: fx.ult(ult(U.ThunderousFinale, P.Interrupted), 0, ctx),
      };
      assert.ok(Object.values(answers).every((a) => a === false), `${label}: ${JSON.stringify(answers)}`);
      assert.deepEqual(fx.billboards(100, ctx), [], label);
      assert.deepEqual(fx.singing(), [BARD], `${label}: the song is still known`);
    }
  });

  test('a song heard before the pack shows its ring once the pack is there', () => {
    let pack;
    const fx = new BardFx(() => pack);
    fx.song(song(MARCH, 1), 0, context());
    pack = bardPack();
    assert.deepEqual(keysOf(rings(fx.billboards(100, context()))), ['bard-song-ring-gold']);
  });
});

describe('songs', () => {
  test('a song and a second song show two rings, the second at 0.9, and the Bard sings once', () => {
    const fx = new BardFx(() => bardPack());
    const ctx = context();
    assert.equal(fx.song(song(MARCH, 1), 0, ctx), true, 'the start plays its cast art');
    fx.song(song(HYMN, 1 | 16, { radius: 200 }), 0, ctx);
    const drawn = rings(fx.billboards(100, ctx));
    assert.deepEqual(drawn.map((b) => [b.decal.art, b.decal.size, b.decal.mask]), [
      ['bard-song-ring-gold', 2 * 224 * artRatio.ring, { kind: 300, radius: 224 * artRatio.ring }],
      ['bard-song-ring-green', 2 * 200 * 0.9 * artRatio.ring, { kind: 301, radius: 200 * 0.9 * artRatio.ring }],
    ]);
    assert.deepEqual([drawn[0].x, drawn[0].z], [400, -2], 'on the floor under the Bard');
    assert.deepEqual(fx.singing(), [BARD]);
  });

  test('a song-state message with flag 2 removes that slot\'s ring at once', () => {
    const fx = new BardFx(() => bardPack());
    const ctx = context();
    fx.song(song(MARCH, 1), 0, ctx);
    fx.song(song(HYMN, 1 | 16), 0, ctx);
    fx.song(song(HYMN, 2 | 16), 50, ctx);
    assert.deepEqual(keysOf(rings(fx.billboards(60, ctx))), ['bard-song-ring-gold']);
    fx.song(song(0, 0), 70, ctx);
    assert.deepEqual(rings(fx.billboards(80, ctx)), []);
    assert.deepEqual(fx.singing(), []);
  });

  test('a refrain draws its own ring when ready, else the song ring, and is no song of its own', () => {
    for (const [without, art, ratio] of [[[], 'bard-refrain-ring-gold', artRatio.refrain], [['refrain/ring/gold'], 'bard-song-ring-gold', artRatio.ring]]) {
      const fx = new BardFx(() => bardPack({ without }));
      const ctx = context();
      assert.equal(fx.song(song(MARCH, 1 | 32, { ms: 6000 }), 0, ctx), false, 'a refrain plays no cast art');
      const [ring] = rings(fx.billboards(100, ctx));
      assert.deepEqual([ring.decal.art, ring.decal.size, ring.decal.mask.kind], [art, 2 * 224 * ratio, 302]);
      assert.deepEqual(fx.singing(), []);
    }
  });

  test('a higher rank of a song casts its base song\'s art and draws its ring with its rank look', () => {
    const fx = new BardFx(() => bardPack());
    const ctx = context();
    fx.song(song(HYMN_II, 1), 0, ctx);
    const drawn = fx.billboards(100, ctx);
    assert.deepEqual(keysOf(drawn), ['bard-song-ring-green', 'bard-hymn-of-mending-cast']);
    assert.equal(drawn[0].decal.rank, bardRankLooks[2]);
    assert.equal(songSlot(16 | 32), 2);
  });

  test('a pulse rings the floor and motes the listeners; a ballad shields them too', () => {
    const fx = new BardFx(() => bardPack());
    const ctx = context();
    assert.equal(fx.song({ ...event(BALLAD), kind: 1, ms: 0, radius: 100 }, 0, ctx), true);
    const drawn = fx.billboards(100, ctx);
    assert.deepEqual(drawn.map((b) => b.decal?.art ?? `${b.ult.key}@${b.x}`), [
      'bard-song-pulse-red-gold', 'bard-song-mote-red-gold@450', 'bard-ballad-of-courage-shield@450', 'bard-song-mote-red-gold@500', 'bard-ballad-of-courage-shield@500',
    ]);
    assert.equal(drawn[0].decal.size, 200 * artRatio.pulse);
    assert.equal(keysOf(fx.billboards(1600, ctx)).length, 4, 'motes last 1,500 + 100 ms');
    assert.equal(keysOf(fx.billboards(1601, ctx)).length, 0);
  });
});

describe('song spell events and impacts', () => {
  test('Resounding Chord: the wave before the Bard along its facing, and a push on each target', () => {
    const fx = new BardFx(() => bardPack());
    const ctx = context();
    assert.equal(fx.song(event(565, { stacks: 192 }), 0, ctx), true);
    const [wave, ...pushes] = fx.billboards(10, ctx);
    const size = (224 * 256) / 240;
    assert.deepEqual(
      [wave.decal.art, wave.decal.size, wave.decal.mask.kind, wave.decal.rot, Math.round(wave.x * 1000) / 1000, wave.y],
      ['bard-resounding-chord-wave', size, 320, (3072 / 4096) * 2 * Math.PI, Math.round((400 + size * (0.5 - 16 / 256)) * 1000) / 1000, 300],
    );
    assert.deepEqual(keysOf(pushes), ['bard-resounding-chord-push', 'bard-resounding-chord-push']);
  });

  test('Requiem releases at the fallen, 32 above and centred, and heals the others', () => {
    const fx = new BardFx(() => bardPack());
    const ctx = context();
    fx.song(event(587, { targets: [{ id: 3 }] }), 0, ctx);
    assert.deepEqual(keysOf(fx.billboards(10, ctx)), ['bard-requiem-mark']);
    fx.song(event(587, { flags: 1 }), 100, ctx);
    const drawn = fx.billboards(110, ctx);
    assert.deepEqual(keysOf(drawn), ['bard-requiem-release', 'bard-hymn-of-mending-heal']);
    assert.deepEqual([drawn[0].x, drawn[0].z, drawn[0].height], [450, 32 - 256, 512]);
  });

  test('Warding Hum II draws with its rank; its end takes the shields away', () => {
    const fx = new BardFx(() => bardPack());
    const ctx = context();
    fx.song(event(593), 0, ctx);
    const drawn = fx.billboards(10, ctx);
    assert.deepEqual(keysOf(drawn), ['bard-warding-hum-cast', 'bard-warding-hum-shield', 'bard-warding-hum-shield']);
    assert.ok(drawn.every((b) => b.rankMod === bardRankLooks[2]));
    fx.song(event(593, { flags: 2 }), 20, ctx);
    assert.deepEqual(keysOf(fx.billboards(30, ctx)), ['bard-warding-hum-cast']);
  });

  test('Cadence takes the first candidate that is ready, sized by its quad, else the fallback', () => {
    const cases = [
      [[], 'bard-cadence-burst', undefined, 'bard-cadence-tempo-ring', 109.71],
      [['cadence/burst'], 'bard-cadence-cast', (670.25 * 2 * 288) / 576, 'bard-cadence-tempo-ring', 109.71],
      [['cadence/burst', 'cadence/cast', 'cadence/tempo-ring', 'cadence/ring', 'cadence/aura', 'cadence/loop'], 'bard-encore-flash', undefined, 'bard-song-mote-gold', undefined],
    ];
    for (const [without, burst, burstSize, ring, ringSize] of cases) {
      const fx = new BardFx(() => bardPack({ without }));
      const ctx = context();
      assert.equal(fx.song(event(597), 0, ctx), true);
      const drawn = fx.billboards(10, ctx);
      const shown = drawn.map((b) => [b.decal?.art ?? b.ult.key, b.decal?.size]);
      assert.deepEqual(shown.find(([key]) => key === burst), [burst, burstSize], without.join());
      assert.deepEqual(shown.filter(([key]) => key === ring), [[ring, ringSize], [ring, ringSize]], without.join());
    }
  });

  test('a War Drum stands where it landed till the next, beats, and dies where it stood', () => {
    const fx = new BardFx(() => bardPack());
    const ctx = context();
    assert.equal(fx.impact(impact(574, { x: 500 }), 0, ctx), true);
    assert.equal(fx.impact(impact(574, { x: 520 }), 100, ctx), true);
    fx.impact(impact(575, { x: 520 }), 200, ctx);
    const drawn = fx.billboards(210, ctx);
    assert.deepEqual(drawn.map((b) => [b.decal?.art ?? b.ult.key, b.x]), [['bard-war-drum-pulse', 520], ['bard-war-drum-idle', 520]]);
    assert.deepEqual([drawn[0].decal.size, drawn[1].z, drawn[1].height], [256 * artRatio.drumPulse, 18, 64]);
    fx.song(event(574, { flags: 2 }), 300, ctx);
    assert.deepEqual(fx.billboards(310, ctx).filter((b) => b.ult).map((b) => [b.ult.key, b.x]), [['bard-war-drum-death', 520]]);
  });

  test('a Dissonant Field replaces its caster\'s field and ends in its fade', () => {
    const fx = new BardFx(() => bardPack());
    const ctx = context();
    fx.impact(impact(599, { x: 450 }), 0, ctx);
    fx.impact(impact(599, { x: 500 }), 100, ctx);
    fx.impact(impact(600, { x: 500 }), 200, ctx);
    const quad = (365.71 * 320) / 320;
    assert.deepEqual(fx.billboards(210, ctx).map((b) => [b.decal.art, b.x, b.decal.size, b.decal.mask.kind]), [
      ['bard-dissonant-field-field', 500, quad, 322], ['bard-dissonant-field-pulse', 500, quad, 323],
    ]);
    assert.equal(fx.song(event(599, { flags: 2 }), 300, ctx), true);
    const ended = fx.billboards(310, ctx);
    assert.deepEqual(ended.map((b) => [b.decal.art, b.x, b.decal.size]), [
      ['bard-dissonant-field-pulse', 500, quad], ['bard-dissonant-field-end', 500, 2 * 160 * artRatio.ring],
    ]);
  });

  test('bursts: Discordant Wave II larger and ranked, Shatterpitch only on a wall', () => {
    const fx = new BardFx(() => bardPack());
    const ctx = context();
    fx.impact(impact(601), 0, ctx);
    assert.equal(fx.impact(impact(595), 0, ctx), false);
    assert.equal(fx.impact(impact(595, { kind: 7 }), 0, ctx), true);
    const [wave, shatter] = fx.billboards(10, ctx);
    assert.deepEqual([wave.height, wave.z, wave.rankMod], [384, 20 - 192, bardRankLooks[2]]);
    assert.deepEqual([shatter.ult.key, shatter.height, shatter.z], ['bard-shatterpitch-wall-impact', 192, 20]);
  });

  test('an Echo afterimage, a Resist glint, and no overlay on the player', () => {
    const fx = new BardFx(() => bardPack());
    const ctx = context();
    assert.equal(fx.effect({ spellId: 538, playerId: 3 }, 0), true);
    assert.equal(fx.effect({ spellId: 531, playerId: 3 }, 0), false);
    assert.equal(fx.status({ kind: 11, flags: 0, bodyId: 4 }, 0), true);
    assert.equal(fx.status({ kind: 11, flags: 1, bodyId: 4 }, 0), false);
    assert.equal(fx.status({ kind: 11, flags: 0, bodyId: ME }, 0), true);
    assert.deepEqual(fx.billboards(10, ctx).map((b) => [b.ult.key, b.x]), [['bard-echo-afterimage', 450], ['bard-shared-resist-glint', 500]]);
  });
});

describe('ultimates', () => {
  test('an interrupted Thunderous Finale removes its wind-up, which followed its caster', () => {
    const fx = new BardFx(() => bardPack());
    const bard = body(BARD, 400, 300);
    const ctx = context([bard]);
    assert.equal(fx.ult(ult(U.ThunderousFinale, P.Fired), 0, ctx), true);
    bard.x = 430;
    const [windup] = fx.billboards(100, ctx);
    assert.deepEqual([windup.decal.art, windup.x, windup.decal.size, windup.decal.mask.kind], ['bard-ult-thunderous-finale-windup', 430, 2 * 288 * artRatio.windup, 312]);
    assert.equal(fx.billboards(1150, ctx)[0].decal.frame, 3, 'held on its last frame till 1,150 ms');
    assert.equal(fx.ult(ult(U.ThunderousFinale, P.Interrupted), 500, ctx), true);
    assert.deepEqual(fx.billboards(510, ctx), []);
  });

  test('its Strike hides the next blast and four ring impacts of its caster for 600 ms', () => {
    const fx = new BardFx(() => bardPack());
    const ctx = context();
    fx.ult(ult(U.ThunderousFinale, P.Fired), 0, ctx);
    assert.equal(fx.ult(ult(U.ThunderousFinale, P.Strike, { radius: 200 }), 1000, ctx), true);
    assert.deepEqual(fx.billboards(1010, ctx).map((b) => [b.decal.art, b.decal.size]), [['bard-ult-thunderous-finale-shockwave', 400 * artRatio.shockwave]]);
    const blasts = [1, 2].map(() => fx.muted('impact', BARD, 161, 0, 1100));
    const rings = [1, 2, 3, 4, 5].map(() => fx.muted('impact', BARD, 134, 3, 1100));
    assert.deepEqual([blasts, rings], [[true, false], [true, true, true, true, false]]);
    assert.equal(fx.muted('impact', 4, 134, 3, 1100), false, 'another caster\'s');
    const late = new BardFx(() => bardPack());
    late.ult(ult(U.ThunderousFinale, P.Strike), 1000, ctx);
    assert.deepEqual([late.muted('impact', BARD, 161, 0, 1599), late.muted('impact', BARD, 134, 0, 1600)], [true, false]);
  });

  test('Battle Hymn bursts round its caster and auras each ally it touches, hiding its relay', () => {
    const fx = new BardFx(() => bardPack());
    const ctx = context();
    fx.ult(ult(U.BattleHymn, P.Fired), 0, ctx);
    assert.equal(fx.ult(ult(U.BattleHymn, P.Touch, { targetId: 3 }), 0, ctx), true);
    const drawn = fx.billboards(10, ctx);
    assert.deepEqual(drawn.map((b) => b.decal?.size ?? b.ult.key), [2 * 384 * artRatio.hymnBurst, 'bard-ult-battle-hymn-aura']);
    assert.deepEqual([fx.muted('targeted', BARD, 48, 4, 20), fx.muted('targeted', BARD, 48, 3, 20), fx.muted('targeted', BARD, 48, 3, 20)], [false, true, false]);
    assert.equal(fx.billboards(8000, ctx).length, 1, 'the aura lasts 8 s');
  });
});

describe('the spell-icon list', () => {
  const icon = (key, url = `/art/icons/spellicon-${key}.png`) => ({ key, url });
  const list = (...icons) => jsonAnswer({ icons });

  test('the pictures are there once the list has loaded, which one call starts', async () => {
    const fetch = scriptedFetch([list(icon('crescendo-pips-3'), icon('crescendo-pips-5-128'), icon('crescendo-pips-0'), icon('anthem-second-key-32'), icon('anthem-second-key-48'))]);
    const icons = new SpellIconList(fetch);
    assert.equal(icons.crescendoPips(3), undefined);
    assert.equal(icons.anthemKey(), undefined);
    const told = [];
    await icons.load((loaded) => told.push(loaded.size));
    assert.equal(fetch.calls.length, 1);
    assert.deepEqual(fetch.calls.map((c) => c.url), ['/art/spellicons.json']);
    assert.deepEqual(told, [5]);
    assert.deepEqual([
      icons.crescendoPips(3), icons.crescendoPips(9, true), icons.crescendoPips(-2), icons.crescendoPips(2), icons.anthemKey(), icons.anthemKey(48),
    ], [
      '/art/icons/spellicon-crescendo-pips-3.png', '/art/icons/spellicon-crescendo-pips-5-128.png', '/art/icons/spellicon-crescendo-pips-0.png',
      undefined, '/art/icons/spellicon-anthem-second-key-32.png', '/art/icons/spellicon-anthem-second-key-48.png',
    ]);
  });

  test('only entries of the expected shapes count', () => {
    const cases = [
      [icon('ok-1', '/art/spellicon-ok.png'), true],
      [icon('ok', '/art/a/b_c/spellicon-ok.v2.png'), true],
      [icon('-lead', '/art/spellicon-x.png'), false],
      [icon('Upper', '/art/spellicon-x.png'), false],
      [icon('a'.repeat(32), '/art/spellicon-x.png'), true],
      [icon('a'.repeat(33), '/art/spellicon-x.png'), false],
      [icon('x', '/art/icon-x.png'), false],
      [icon('x', '/art/spellicon-x.svg'), false],
      [icon('x', '/other/spellicon-x.png'), false],
      [icon('x', 'https://elsewhere.example/art/spellicon-x.png'), false],
      [icon('x', '/art/../secret/spellicon-x.png'), false],
      [icon('x', '/art/spellicon-x.png?y=1'), false],
      [icon('x', 'javascript:alert(1)//spellicon-x.png'), false],
      [{ key: 'x' }, false],
      [{ key: 5, url: '/art/spellicon-x.png' }, false],
      [null, false],
    ];
    for (const [entry, kept] of cases) {
      assert.equal(spellIconsFrom({ icons: [entry] }).size, kept ? 1 : 0, JSON.stringify(entry));
    }
    assert.equal(spellIconsFrom({ icons: [icon('x', '/art/spellicon-a.png'), icon('x', '/art/spellicon-b.png')] }).get('x'), '/art/spellicon-a.png');
  });

  for (const [label, doc] of [
    ['a list past 1,024 entries', { icons: Array.from({ length: 1025 }, (_, i) => icon(`k${i}`)) }],
    ['no list', { pictures: [] }],
    ['a list that is no list', { icons: 'crescendo-pips-3' }],
  ]) {
    test(`${label} is refused as a bad list`, async () => {
      assert.throws(() => spellIconsFrom(doc), { message: 'spell icons: bad list' });
      const icons = new SpellIconList(scriptedFetch([jsonAnswer(doc)]));
      assert.equal((await icons.load()).size, 0);
      assert.equal(icons.error.message, 'spell icons: bad list');
    });
  }
  test('exactly 1,024 entries are accepted', () => {
    assert.equal(spellIconsFrom({ icons: Array.from({ length: 1024 }, (_, i) => icon(`k${i}`)) }).size, 1024);
  });

  test('a failure names the address and status, gives an empty list, and the next ask tries again', async () => {
    const fetch = scriptedFetch([answer(404, 'no'), new Error('offline'), list(icon('anthem-second-key-32'))]);
    const icons = new SpellIconList(fetch);
    const told = [];
    assert.equal((await icons.load((l) => told.push(l.size))).size, 0);
    assert.match(icons.error.message, /\/art\/spellicons\.json.*404/);
    assert.equal(icons.anthemKey(), undefined, 'asking starts another load');
    assert.equal(fetch.calls.length, 2);
    assert.equal((await icons.load()).size, 0);
    assert.equal(icons.error.message, 'offline');
    assert.deepEqual(told, []);
    await icons.load();
    assert.deepEqual([fetch.calls.length, told], [3, [1]], 'the waiting caller is told once it has loaded');
    assert.equal(icons.anthemKey(), '/art/icons/spellicon-anthem-second-key-32.png');
  });

  test('callers asking while it loads share one fetch', async () => {
    let release;
    const fetch = scriptedFetch([() => new Promise((resolve) => { release = resolve; })]);
    const icons = new SpellIconList(fetch);
    const both = Promise.all([icons.load(), icons.load()]);
    icons.crescendoPips(1);
    await Promise.resolve();
    release(list(icon('crescendo-pips-1')));
    const [a, b] = await both;
    assert.equal(a, b);
    assert.equal(fetch.calls.length, 1);
  });
});
