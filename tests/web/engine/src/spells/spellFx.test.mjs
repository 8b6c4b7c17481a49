import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { ImpactGate, SpellFx, soundOf } from '../../../../../web/engine/src/spells/spellFx.js';
import { SpellBook } from '../../../../../web/engine/src/game/spells/spellBook.js';
import { SpellType } from '../../../../../web/engine/src/game/spells/spellBookTable.js';
import { druidSounds } from '../../../../../web/engine/src/game/classes/druidTable.js';
import { bardRankLooks } from '../../../../../web/engine/src/game/classes/bardTable.js';
import { spellFile } from '../spellFileFixture.mjs';
import { buildArena } from '../fixtures/arena.js';
import { seededRandom } from '../fixtures/fuzz.js';
import { FakeSpriteBank } from '../fixtures/fakeSpriteBank.js';
import { FakeSpellFxPack } from '../fixtures/fakeSpellFxPack.js';
import { RecordingAudio } from '../fixtures/recordingAudio.js';

// Room B of the test arena (x 384..703, y 64..447, ceiling 192) is the
// range: row 6 (y 384..447) is plain floor with the void beyond x 704.
// Direction 3072 looks along +x.
const ROW6 = 416;
const EAST = 3072;
const ME = 7;
const OTHER = 9;
const FRAME = 1000 / 60;

const SHOT = 10;
const BOLT = 60;
const shot = {
  type: SpellType.Projectile, velocity: 200, width: 4, tall: 4, imagenum: 20, image_timer_max: 50, death_imagenum: 21,
  death_image_timer_max: 100, death_sound: 40, effect_sound: 41, miss_sound: 42, cast_sound: 43, sound_range: 800,
};
const bolt = {
  type: SpellType.Bolt, range: 800, max_timer: 2000, object_spacing: 16, duration_timer: 300, elevation: 54,
  imagenum: 62, leading_edge_imagenum: 63, effect_imagenum: 61, effect_sound: 44, effect_sound_range: 900,
};
const IMAGES = {
  20: { hbits: 16, wbits: 16 },
  21: { hbits: 32, wbits: 32, deathseq: [0, 1, 2, 3] },
  61: { hbits: 32, wbits: 32, deathseq: [0, 1] },
  62: { hbits: 8 },
  63: { hbits: 8 },
  71: { hbits: 32 },
  75: { hbits: 32, imageseq: [0, 1, 2, 3, 4, 5, 6, 7, 8, 9] },
};

function setup({ spells = {}, lists = {}, skins = [], pack, random = seededRandom(7), player } = {}) {
  const book = new SpellBook(spellFile({ spells: { [SHOT]: shot, [BOLT]: bolt, ...spells }, lists }));
  const bank = new FakeSpriteBank({ images: IMAGES, skins, pack });
  const audio = new RecordingAudio();
  const me = { id: ME, x: 200, y: 100, z: 0, eye: 54, height: 64, ...player };
  const fx = new SpellFx(book, buildArena(), bank, audio, () => me, { random });
  return { fx, book, bank, audio, me };
}

const cast = (spellId, x, extra = {}) => ({ casterId: ME, spellId, x, y: ROW6, z: 0, direction: EAST, pitch: 0, crouching: false, ...extra });
const serverCast = (spellId, x, extra = {}) => ({ casterId: ME, spellId, group: 5, speed: 0, x, y: ROW6, z: 0, direction: EAST, pitch: 0, crouching: false, ...extra });
const hit = (spellId, x, extra = {}) => ({ casterId: ME, group: 5, index: 0, spellId, x, y: ROW6, z: 54, targetId: 0, ...extra });
const speed = (entry) => Math.hypot(entry.q.vx, entry.q.vy, entry.q.vz);

// Runs frames from `from` until `until` (or the test's stop) holds; gives the time reached.
function run(fx, from, until, { bodies = [], limit = 2000 } = {}) {
  let t = from;
  for (let i = 0; i < limit && !until(t); i++) {
    t += FRAME;
    fx.update(FRAME / 1000, t, typeof bodies === 'function' ? bodies(t) : bodies);
  }
  return t;
}

describe('predictions', () => {
  test("the server's projectile message takes over a predicted flight with its speed", () => {
    const { fx } = setup();
    fx.predict(cast(SHOT, 420), 0);
    assert.deepEqual([...fx.flights.keys()], ['p1:0']);
    assert.equal(fx.pendingPredictions, 1);
    const flying = fx.flights.get('p1:0');
    fx.projectile(serverCast(SHOT, 420, { speed: 300 }), 10);
    assert.deepEqual([...fx.flights.keys()], ['7:5:0']);
    assert.equal(fx.flights.get('7:5:0'), flying, 'the same flight flies on under the server key');
    assert.ok(Math.abs(speed(flying) - 300) < 1e-9);
    assert.equal(fx.pendingPredictions, 0);
    // The next prediction already flies at the speed the server told.
    fx.predict(cast(SHOT, 420), 20);
    assert.ok(Math.abs(speed(fx.flights.get('p2:0')) - 300) < 1e-9);
  });

  test('a prediction that hits a wall first is one event with an agreeing server impact', () => {
    const { fx, audio } = setup();
    fx.predict(cast(SHOT, 680), 0);
    const t = run(fx, 0, () => fx.flights.size === 0);
    assert.ok(fx.ended.has('p1:0'), 'the page ended the flight itself');
    assert.equal(fx.ended.get('p1:0').body, false);
    assert.equal(fx.bursts.length, 1);
    fx.projectile(serverCast(SHOT, 680), t);
    assert.ok(fx.ended.has('7:5:0') && !fx.ended.has('p1:0'), 'the record moved to the server key');
    const sounds = audio.played.length;
    fx.impact(hit(SHOT, 702), t + 20);
    assert.equal(fx.bursts.length, 1, 'nothing more is shown');
    assert.equal(audio.played.length, sounds, 'and nothing more is heard');
  });

  test('a disagreeing server impact on a body shows a burst at its point', () => {
    const { fx } = setup();
    fx.predict(cast(SHOT, 680), 0);
    const t = run(fx, 0, () => fx.flights.size === 0);
    fx.projectile(serverCast(SHOT, 680), t);
    fx.impact(hit(SHOT, 690, { y: 420, targetId: 3 }), t + 20);
    assert.equal(fx.bursts.length, 2);
    const burst = fx.bursts[1];
    assert.deepEqual([burst.x, burst.y], [690, 420]);
    assert.equal(burst.facing, EAST, "facing as the page's flight");
  });

  test('an impact before the projectile message marks the key and the message drops the prediction', () => {
    const { fx } = setup();
    fx.predict(cast(SHOT, 420), 0);
    fx.impact(hit(SHOT, 480, { targetId: 3 }), 5);
    assert.ok(fx.early.has('7:5:0'));
    assert.ok(fx.flights.has('p1:0'), 'the predicted flight flies until the message comes');
    fx.projectile(serverCast(SHOT, 420), 8);
    assert.equal(fx.flights.size, 0);
    assert.equal(fx.early.size, 0);
    assert.equal(fx.pendingPredictions, 0);
  });

  test('an impact of another caster marks nothing early', () => {
    const { fx } = setup();
    fx.predict(cast(SHOT, 420), 0);
    fx.impact(hit(SHOT, 480, { casterId: OTHER }), 5);
    assert.equal(fx.early.size, 0);
  });

  test('a refusal removes the predicted flights and bolt of that spell', () => {
    const { fx } = setup({ spells: { 11: { ...shot, num_projectiles: 3, projectile_spacing: 8 } } });
    fx.predict(cast(11, 420), 0);
    fx.predictBolt({ ...cast(BOLT, 420), eye: 54, maxDist: 300 }, 0);
    assert.equal(fx.flights.size, 3);
    assert.equal(fx.beams.size, 1);
    fx.refused(SHOT);
    assert.equal(fx.flights.size, 3, 'another spell refused takes nothing');
    fx.refused(11);
    assert.equal(fx.flights.size, 0);
    assert.equal(fx.beams.size, 1);
    fx.refused(BOLT);
    assert.equal(fx.beams.size, 0);
    assert.equal(fx.pendingPredictions, 0);
  });

  test('predictions, ended records and early marks are forgotten after 3,000 ms', () => {
    const { fx } = setup();
    fx.predict(cast(SHOT, 680), 0);
    fx.impact(hit(SHOT, 500, { index: 4 }), 0);
    run(fx, 0, () => fx.flights.size === 0);
    assert.equal(fx.pendingPredictions, 1);
    fx.update(0, 3000, []);
    assert.equal(fx.pendingPredictions, 1);
    assert.equal(fx.early.size, 1);
    fx.update(0, 3001, []);
    assert.equal(fx.pendingPredictions, 0);
    assert.equal(fx.early.size, 0);
    assert.equal(fx.ended.size, 1, 'the flight ended after it was predicted');
    fx.update(0, 6500, []);
    assert.equal(fx.ended.size, 0);
  });
});

describe('death effects', () => {
  test('a death effect chaining into itself stops at depth 8', () => {
    const chain = { type: SpellType.Projectile, num_projectiles: 1, velocity: 40, duration_timer: 20, death_effect: 30, death_effect_chance: 100, death_imagenum: 21, death_image_timer_max: 1000 };
    const { fx } = setup({ spells: { 30: chain } });
    fx.impact(hit(30, 500, { casterId: OTHER }), 0);
    let deepest = 0;
    run(fx, 0, () => {
      for (const e of fx.flights.values()) deepest = Math.max(deepest, e.fx);
      return fx.flights.size === 0;
    });
    assert.equal(deepest, 8);
    assert.equal(fx.bursts.length, 9, 'the impact and eight chained deaths');
    assert.equal(fx.fxCount, 0);
  });

  test('a storm of death effects stops adding at 400 secondary flights', () => {
    const spray = { type: SpellType.Projectile, num_projectiles: 50, velocity: 5, duration_timer: 60000 };
    const { fx } = setup({ spells: { 40: { type: SpellType.Projectile, death_effect: 41, death_effect_chance: 100 }, 41: spray } });
    for (let i = 0; i < 9; i++) fx.impact(hit(40, 500, { casterId: OTHER, index: i }), i);
    assert.equal(fx.fxCount, 400);
    assert.equal(fx.flights.size, 400);
    assert.ok([...fx.flights.keys()].every((key) => key.startsWith('fx')));
  });

  test('a death effect is thrown by its chance', () => {
    const spray = { type: SpellType.Projectile, num_projectiles: 2, velocity: 5, duration_timer: 60000 };
    const spells = (chance) => ({ 40: { type: SpellType.Projectile, death_effect: 41, death_effect_chance: chance }, 41: spray });
    const never = setup({ spells: spells(0) }).fx;
    never.impact(hit(40, 500), 0);
    assert.equal(never.flights.size, 0);
    // A random percent below the chance throws it.
    const rolls = [0.3, 0.5];
    const halves = setup({ spells: spells(40), random: () => rolls.shift() }).fx;
    halves.impact(hit(40, 500, { index: 1 }), 0);
    assert.equal(halves.flights.size, 2);
    halves.impact(hit(40, 500, { index: 2 }), 0);
    assert.equal(halves.flights.size, 2);
  });
});

describe('sounds', () => {
  test('Thorn Shot impact sounds of one caster are gated for 150 ms', () => {
    const crunch = druidSounds['thorn-shot-crunch'].id;
    const cases = [
      // [[time, caster]…], plays
      [[[0, OTHER], [100, OTHER]], 1],
      [[[0, OTHER], [200, OTHER]], 2],
      [[[0, OTHER], [100, 3]], 2],
      [[[0, OTHER], [149, OTHER], [150, OTHER]], 2],
    ];
    for (const [impacts, plays] of cases) {
      const { fx, audio } = setup({ spells: { 427: { type: SpellType.Projectile, velocity: 200, death_sound: 5 } } });
      impacts.forEach(([t, caster], i) => fx.impact(hit(427, 500, { casterId: caster, index: i }), t));
      assert.equal(audio.count(crunch), plays, JSON.stringify(impacts));
      assert.ok(audio.played.every((p) => p.volume === 0.7), 'Thorn Shot impacts play at 0.7');
    }
  });

  test('a quiet impact plays nothing', () => {
    const { fx, audio } = setup();
    fx.impact(hit(SHOT, 500, { targetId: 3 }), 0, undefined, true);
    assert.equal(audio.played.length, 0);
    fx.impact(hit(SHOT, 500, { targetId: 3, index: 1 }), 0);
    assert.deepEqual(audio.ids().sort(), [40, 41]);
  });

  test('a meteor cast by the world plays sounds 6 and 7 and draws the meteor skin where the art lists know it', () => {
    const meteor = { type: SpellType.Projectile, velocity: 200, imagenum: 20, death_imagenum: 21, cast_sound: 50, death_sound: 51, sound_range: 1200 };
    for (const placed of [true, false]) {
      const { fx, audio } = setup({ spells: { 2: meteor }, lists: placed ? { 1: { levels: [2] } } : {} });
      fx.projectile({ ...serverCast(2, 420), casterId: 0, group: 1 }, 0);
      assert.deepEqual(audio.played.map((p) => [p.id, p.position]), [[6, { x: 420, y: ROW6, range: 1200 }]]);
      const [flight] = fx.billboards(0);
      assert.deepEqual(flight.skin, placed ? { art: 'meteor', part: 'flight' } : undefined);
      fx.impact({ ...hit(2, 500), casterId: 0, group: 1 }, 10);
      assert.deepEqual(audio.ids(), [6, 7]);
      const burst = fx.billboards(10).find((b) => b.dying);
      assert.deepEqual(burst.skin, placed ? { art: 'meteor', part: 'impact', frames: 4 } : undefined);
    }
  });

  test('a flight passing the player plays its miss sound once', () => {
    for (const [caster, misses] of [[OTHER, 1], [ME, 0]]) {
      const { fx, audio } = setup({ player: { x: 560, y: 380 } });
      fx.projectile(serverCast(SHOT, 420, { casterId: caster }), 0);
      run(fx, 0, () => fx.flights.size === 0);
      assert.equal(audio.count(42), misses, `caster ${caster}`);
    }
  });

  test("the Druid's sounds replace a spell's own", () => {
    const { book } = setup({ spells: { 427: { cast_sound: 12 }, 431: { type: SpellType.Wall, cast_sound: 13 }, 12: { death_sound: -1 } } });
    const cases = [
      [427, 'cast_sound', druidSounds['thorn-shot-cast'].id],
      [427, 'effect_sound', druidSounds['thorn-shot-crunch'].id],
      [431, 'cast_sound', -1],
      [SHOT, 'death_sound', 40],
      [12, 'death_sound', -1],
      [12, 'miss_sound', -1],
    ];
    for (const [id, field, sound] of cases) assert.equal(soundOf(book.get(id), field), sound, `${id} ${field}`);
  });

  test('a Druid sound of Briar Dart II plays at 0.89, and "none" plays nothing', () => {
    const dartSound = druidSounds['briar-dart-flight'].id;
    const { fx, audio } = setup({ spells: {
      529: { cast_sound: dartSound, death_sound: 28 },
      427: { cast_sound: 12 },
      431: { type: SpellType.Wall, cast_sound: 13 },
      8: { type: SpellType.Dispell, cast_sound: 14, effect_sound: -1 },
    } });
    fx.castSounds(529);
    fx.relaySound(529, 'death_sound', 500, ROW6, OTHER, 0);
    fx.castSounds(427);
    fx.castSounds(431);
    fx.castSounds(8);
    assert.deepEqual(audio.played.map((p) => [p.id, p.rate]), [
      [dartSound, 0.89],
      [28, 1],
      [druidSounds['thorn-shot-cast'].id, 1],
      [14, 1],
    ]);
  });
});

describe('the impact gate', () => {
  test('forgets old keys once it holds more than 256', () => {
    const gate = new ImpactGate();
    for (let caster = 0; caster < 256; caster++) assert.ok(gate.allow(caster, 427, 'death_sound', 0));
    assert.equal(gate.size, 256);
    assert.ok(gate.allow(999, 427, 'death_sound', 100));
    assert.equal(gate.size, 257, 'the others are still inside the window');
    assert.ok(!gate.allow(999, 427, 'death_sound', 200));
    assert.ok(gate.allow(1000, 427, 'death_sound', 300));
    assert.equal(gate.size, 1, 'every key older than the window went');
  });

  test('passes ungated spells, callers without a caster and times before the last', () => {
    const gate = new ImpactGate();
    assert.ok(gate.allow(1, SHOT, 'death_sound', 0) && gate.allow(1, SHOT, 'death_sound', 1));
    assert.ok(gate.allow(undefined, 427, 'death_sound', 0) && gate.allow(undefined, 427, 'death_sound', 1));
    assert.ok(gate.allow(1, 427, 'death_sound', 1000));
    assert.ok(gate.allow(1, 427, 'death_sound', 900), 'a time before the last passes');
  });
});

describe('bolts', () => {
  const serverBolt = (extra = {}) => ({ casterId: OTHER, spellId: BOLT, group: 2, speed: 400, distance: 200, direction: EAST, pitch: 0, targetId: 0, homeId: 0, ...extra });
  const FROM = { x: 420, y: ROW6, z: 0 };
  const endBurst = (fx) => fx.bursts.find((b) => b.imagenum === 61);

  test('a bolt without a server impact lands at its maxDist when its head reaches it', () => {
    const { fx, audio } = setup();
    fx.bolt(serverBolt(), FROM, 54, 0);
    fx.update(FRAME / 1000, 499, []);
    assert.equal(endBurst(fx), undefined);
    const beam = fx.beams.get('9:2:0');
    assert.ok(beam.segs.length > 0 && beam.segs.every((s) => s.d <= 200));
    fx.update(FRAME / 1000, 500, []);
    const burst = endBurst(fx);
    assert.ok(burst, 'landed');
    assert.ok(Math.abs(burst.x - 620) < 1e-9 && Math.abs(burst.y - ROW6) < 1e-9);
    assert.equal(beam.landedAt, 500);
    assert.deepEqual(audio.played.map((p) => [p.id, p.position.range]), [[44, 900]]);
  });

  test('a bolt lands at the latest 400 ms after its time when its end was never placed', () => {
    const { fx } = setup();
    fx.bolt(serverBolt(), FROM, 54, 0);
    fx.update(0, 100, []);
    const beam = fx.beams.get('9:2:0');
    // Every segment slot is taken short of the end.
    while (beam.segs.length < 48) beam.segs.push({ ...beam.segs[0], d: 1 });
    fx.update(0, 900, []);
    assert.equal(endBurst(fx), undefined);
    fx.update(0, 901, []);
    assert.ok(endBurst(fx));
  });

  test('a bolt grows at most 48 segments and goes 10 seconds after it began', () => {
    const { fx } = setup({ spells: { [BOLT]: { ...bolt, object_spacing: 4, duration_timer: 60000 } } });
    fx.bolt(serverBolt({ distance: 4000, speed: 4000 }), FROM, 54, 0);
    fx.update(0, 1000, []);
    const beam = fx.beams.get('9:2:0');
    assert.equal(beam.segs.length, 48);
    assert.ok(Math.abs(beam.segs[47].d - 4000) < 1e-9);
    assert.equal(beam.landedAt, 1000);
    fx.update(0, 9999, []);
    assert.equal(fx.beams.size, 1, 'its segments still live');
    fx.update(0, 10001, []);
    assert.equal(fx.beams.size, 0);
  });

  test("a server impact cuts a bolt back to the impact", () => {
    const { fx } = setup();
    fx.bolt(serverBolt({ distance: 300 }), FROM, 54, 0);
    fx.update(0, 500, []);
    const beam = fx.beams.get('9:2:0');
    assert.ok(beam.segs.some((s) => s.d > 100));
    fx.impact({ ...hit(BOLT, 520), casterId: OTHER, group: 2, targetId: 3 }, 500);
    assert.equal(beam.endDist, 100);
    assert.ok(beam.segs.every((s) => s.d <= 100));
    assert.equal(beam.segs[beam.segs.length - 1].d, 100);
    const burst = endBurst(fx);
    assert.ok(Math.abs(burst.x - 520) < 1e-9);
  });

  test("the player's predicted bolt takes the server's key, speed and distance", () => {
    const { fx } = setup();
    fx.predictBolt({ ...cast(BOLT, 420), eye: 54, maxDist: 300 }, 0);
    const beam = fx.beams.get('b1');
    assert.equal(beam.speed, 400);
    fx.bolt(serverBolt({ casterId: ME, speed: 500, distance: 250 }), FROM, 54, 10);
    assert.deepEqual([...fx.beams.keys()], ['7:2:0']);
    assert.equal(fx.beams.get('7:2:0'), beam);
    assert.deepEqual([beam.speed, beam.maxDist], [500, 250]);
    assert.equal(fx.pendingPredictions, 0);
  });

  test('a homing bolt steers toward the lead point of a moving body in its cone', () => {
    const sideways = {};
    for (const vy of [0, -150]) {
      const { fx } = setup();
      // The body moves across the bolt's line and crosses it as the bolt comes.
      const body = (t) => [{ id: 5, x: 560, y: ROW6 + (vy * (t - 300)) / 1000, z: 0, half: 18, height: 64, round: true }];
      let t = run(fx, 0, (now) => now >= 300, { bodies: body });
      fx.bolt(serverBolt({ distance: 160, homeId: 5, homeConeDeg: 45, homeTurnDegS: 180 }), { x: 400, y: ROW6, z: 0 }, 54, t);
      const beam = fx.beams.get('9:2:0');
      const start = t;
      t = run(fx, t, (now) => now - start >= 500, { bodies: body });
      const path = beam.home.path;
      sideways[vy] = path[path.length - 1].y - path[0].y;
    }
    assert.ok(Math.abs(sideways[0]) < 1e-6, 'a body standing straight ahead needs no turn');
    assert.ok(sideways[-150] < -20, `it turned toward where the moving body will be (${sideways[-150]})`);
  });
});

describe('overlays', () => {
  const effect = (fields) => ({ type: SpellType.Effect, overlay_imagenum: 71, overlay_image_timer: 300, ...fields });

  test('overlay durations and frame times by overlay_dur_type', () => {
    const cases = [
      // [fields, [{duration, frameMs, fxOnly}…]]
      [{ overlay_dur_type: 1, overlay_duration: 500 }, [{ duration: 500, frameMs: 44, fxOnly: undefined }]],
      [{ overlay_dur_type: 2, overlay_duration: 0, duration: 3000 }, [{ duration: 3000, frameMs: 44, fxOnly: undefined }]],
      [{ overlay_dur_type: 2, overlay_duration: 40000, duration: 200 }, [{ duration: 1000, frameMs: 44, fxOnly: undefined }]],
      [{ overlay_dur_type: 1, overlay_duration: 500, overlay_image_timer: 0 }, [{ duration: 500, frameMs: 20, fxOnly: undefined }]],
      [{ overlay_dur_type: 0, overlay_duration: 0, imagenum: 75, image_timer: 100 }, [
        { duration: 1000, frameMs: 44, fxOnly: true },
        { duration: 1000, frameMs: 100, fxOnly: undefined },
      ]],
      [{ overlay_dur_type: 0, overlay_duration: 900, overlay_image_timer: 0 }, [
        { duration: 900, frameMs: 80, fxOnly: true },
        { duration: 700, frameMs: 80, fxOnly: undefined },
      ]],
    ];
    for (const [fields, expected] of cases) {
      const { fx } = setup({ spells: { 70: effect(fields) } });
      fx.effectOn(70, () => ({ x: 1, y: 2, z: 3 }), 0);
      assert.deepEqual(fx.auras.map((a) => ({ duration: a.duration, frameMs: a.frameMs, fxOnly: a.fxOnly })), expected, JSON.stringify(fields));
    }
  });

  test("a targeted spell's overlay is its target effect's, and only an effect spell's", () => {
    const { fx } = setup({ spells: {
      70: effect({ overlay_dur_type: 1, overlay_duration: 500, overlay_height: 30, overlay_glow: 40, overlay_trans_color: 2 }),
      76: { type: SpellType.Target, target_spell_effect: 70 },
      77: { type: SpellType.Target, target_spell_effect: SHOT },
    } });
    fx.effectOn(77, () => ({ x: 0, y: 0, z: 0 }), 0);
    assert.equal(fx.auras.length, 0);
    fx.effectOn(76, () => ({ x: 0, y: 0, z: 0 }), 0);
    assert.deepEqual(fx.auras.map((a) => [a.fx.spell, a.lift, a.glow, a.table]), [[70, 30, 31, 2]]);
  });

  test('overlays end by their duration or when their keep function lets go', () => {
    const { fx } = setup({ spells: { 70: effect({ overlay_dur_type: 1, overlay_duration: 500 }) } });
    let alive = true;
    fx.effectOn(70, () => ({ x: 0, y: 0, z: 0 }), 0);
    fx.effectOn(70, () => ({ x: 0, y: 0, z: 0 }), 0, () => alive);
    fx.update(0, 100, []);
    assert.equal(fx.auras.length, 2);
    alive = false;
    fx.update(0, 200, []);
    assert.equal(fx.auras.length, 1);
    fx.update(0, 500, []);
    assert.equal(fx.auras.length, 0);
  });

  test('a pack-only overlay shows only where the pack draws it, and its legacy twin only where it does not', () => {
    for (const drawn of [true, false]) {
      const pack = new FakeSpellFxPack({ roles: drawn ? ['70:overlay_imagenum'] : [] });
      const { fx } = setup({ pack, spells: { 70: effect({ overlay_dur_type: 0, imagenum: 75 }) } });
      fx.effectOn(70, () => ({ x: 5, y: 6, z: 7 }), 0);
      const shown = fx.billboards(10);
      assert.equal(shown.length, 1);
      assert.equal(shown[0].fxOnly, drawn ? true : undefined);
      assert.equal(shown[0].imagenum, drawn ? 71 : 75);
      assert.equal(shown[0].z, 7 + 16, 'lifted by the default overlay height');
    }
  });

  test('a targeted cast puts overlays on the target and the caster and plays as targeted', () => {
    const { fx, audio } = setup({ player: { x: 0, y: 0 }, spells: {
      70: effect({ overlay_dur_type: 1, overlay_duration: 500 }),
      72: effect({ overlay_dur_type: 1, overlay_duration: 300 }),
      76: { type: SpellType.Target, target_spell_effect: 70, caster_spell_effect: 72, effect_sound: 45, miss_sound: 46, effect_sound_range: 700 },
    } });
    const at = (id) => ({ x: id, y: 0, z: 0 });
    fx.targetedCast({ casterId: OTHER, spellId: 76, targetId: 3, resisted: false }, 0, at);
    assert.deepEqual(fx.auras.map((a) => [a.fx.spell, a.at().x]), [[70, 3], [72, OTHER]]);
    fx.targetedCast({ casterId: OTHER, spellId: 76, targetId: ME, resisted: true }, 0, at);
    assert.equal(fx.auras.length, 2, 'a resisted cast puts nothing on');
    assert.deepEqual(audio.played.map((p) => [p.id, p.position]), [[45, { x: 3, y: 0, range: 700 }], [46, undefined]]);
  });
});

describe('the draw list', () => {
  test('billboards come as flights, bursts, bolt segments and overlays', () => {
    const { fx } = setup({ spells: { 70: { type: SpellType.Effect, overlay_imagenum: 71, overlay_dur_type: 1, overlay_duration: 5000 } } });
    fx.effectOn(70, () => ({ x: 0, y: 0, z: 0 }), 0);
    fx.bolt({ casterId: OTHER, spellId: BOLT, group: 2, speed: 400, distance: 600, direction: EAST, pitch: 0 }, { x: 400, y: ROW6, z: 0 }, 54, 0);
    fx.projectile(serverCast(SHOT, 420, { casterId: OTHER }), 0);
    fx.impact(hit(SHOT, 500, { casterId: OTHER, index: 3 }), 0);
    fx.update(FRAME / 1000, 100, []);
    const kinds = fx.billboards(100).map((b) => b.imagenum);
    assert.deepEqual([...new Set(kinds)], [20, 21, 62, 63, 71]);
  });

  test('a flight billboard: frame, glow, and translucency only without its own art', () => {
    const thorn = { ...shot, light_glow: 40, translucent: 1, trans_color: 3 };
    for (const ready of [false, true]) {
      const { fx } = setup({ spells: { 427: thorn }, skins: ready ? ['druid-thorn-shot:flight'] : [] });
      fx.blending = true;
      fx.projectile(serverCast(427, 420, { casterId: OTHER }), 0);
      const [b] = fx.billboards(120);
      assert.equal(b.step, 2, 'index 0 and 120 ms at 50 ms a frame');
      assert.equal(b.glow, 10);
      assert.equal(b.height, 16);
      assert.equal(b.z, 54 - 8, 'centred on the flight');
      assert.equal(b.facing, EAST);
      assert.deepEqual(b.skin, { art: 'druid-thorn-shot', part: 'flight' });
      assert.equal(b.translucencyTable, ready ? undefined : 3);
      assert.deepEqual(b.fx, { spell: 427, field: 'imagenum' });
      assert.ok(b.noTarget && b.fallbackColor === 15);
    }
  });

  test('a burst billboard: its frame, glow 12, depth bias and dying', () => {
    const { fx } = setup();
    fx.predict(cast(SHOT, 680), 0);
    run(fx, 0, () => fx.flights.size === 0);
    const burst = fx.bursts[0];
    assert.ok(burst.bias > 0 && burst.bias <= 16, 'pulled back from the wall it hit');
    const b = fx.billboards(burst.born + 250).find((x) => x.dying);
    assert.deepEqual([b.step, b.glow, b.depthBias, b.imagenum], [2, 12, burst.bias, 21]);
  });

  test("a Bard flight picks its facing seen from the player, its stacks' art and its rank's look", () => {
    const note = { ...shot, image_timer_max: 1000 };
    const cases = [
      // [spell, player x, stacks, art ready, art, step, rank look]
      [530, 640, 0, false, 'bard-sharp-note', 0, undefined],
      [530, 200, 0, false, 'bard-sharp-note', 16, undefined],
      [535, 640, 4, false, 'bard-resonant-bolt-3', 0, undefined],
      [535, 640, 2, false, 'bard-resonant-bolt-2', 0, undefined],
      [595, 640, 0, true, 'bard-shatterpitch', 0, bardRankLooks[2]],
      [595, 640, 0, false, 'bard-shatterpitch', 0, undefined],
    ];
    for (const [spell, x, stacks, ready, art, step, rankMod] of cases) {
      const { fx } = setup({ spells: { [spell]: note }, player: { x, y: ROW6 }, skins: ready ? [`${art}:flight`] : [] });
      fx.stacksOf = () => stacks;
      fx.projectile(serverCast(spell, 420, { casterId: OTHER }), 0);
      const [b] = fx.billboards(1500);
      assert.deepEqual([b.skin.art, b.step, b.rankMod], [art, step + 1, rankMod], `${spell} seen from x ${x}`);
    }
  });
});
