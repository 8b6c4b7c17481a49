// The sound rules: levels, pan, screams, songs and results, and
// the creature sound watches.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  GoblinPoofWatch, MonsterSounds, ambientLevel, announcerFor, dbToGain, deathScreamFor, deathScreamForName, musicFor,
  panFor, positionalLevel, resultsOutcome, resultsSong,
} from '../../../../../web/src/app/audio/soundRules.js';
import { MENU_MUSIC_GAIN, MUSIC_GAIN } from '../../../../../web/src/app/audio/soundRulesTable.js';
import { MatchMode } from '../../../../../web/engine/src/game/matches/matchModesTable.js';

const close = (actual, expected, what) => assert.ok(Math.abs(actual - expected) < 1e-9, `${what}: ${actual} is not ${expected}`);

test('dbToGain', () => {
  close(dbToGain(0), 1, '0 dB');
  close(dbToGain(-20), 0.1, '-20 dB');
  close(dbToGain(-3), 0.7079457843841379, '-3 dB');
});

test('the positional level steps over a square area, louder just past 0.30 of the range', () => {
  const cases = [
    [100, 0, 400, -3], [0, 130, 400, -1], [399, 0, 400, -14], [400, 0, 400, undefined], [0, -400, 400, undefined],
    [99, 99, 400, -3], [119, 0, 400, -3], [120, 0, 400, -1], [140, 0, 400, -2], [160, 0, 400, -3], [180, 0, 400, -4],
    [380, 0, 400, -14], [300, 300, 400, -10], [-130, 20, 400, -1],
    [10, 0, 0, undefined], [10, 0, undefined, undefined], [0, 0, -5, undefined],
  ];
  for (const [dx, dy, range, db] of cases) assert.equal(positionalLevel(dx, dy, range), db, `(${dx}, ${dy}) of ${range}`);
});

test('the ambient level runs from the source to the edge, less the volume', () => {
  const cases = [
    [0, 0, 1000, 5, -5], [999, 0, 1000, 5, -14], [0, -550, 1000, 5, -10], [1000, 0, 1000, 5, undefined],
    [0, 0, 1000, 0, 0], [100, 0, 0, 5, undefined], [500, 0, 1000, undefined, -5],
  ];
  for (const [dx, dy, range, volume, db] of cases) assert.equal(ambientLevel(dx, dy, range, volume), db, `(${dx}, ${dy}) of ${range}, volume ${volume}`);
});

test('the pan leans to the side of the source, less when near, never fully', () => {
  const facing = { x: 0, y: 0, yaw: 0 };
  const cases = [
    [facing, 1, 0, 0], [facing, 0, 0, 0], [facing, 0, 64, 0.425], [facing, 0, -64, -0.425], [facing, 0, 256, 0.85],
    [facing, 0, -256, -0.85], [facing, 300, 0, 0], [{ yaw: Math.PI / 2 }, -256, 0, 0.85], [facing, 100, 100, 0.85 * (100 / Math.hypot(100, 100))],
  ];
  for (const [listener, dx, dy, pan] of cases) close(panFor(listener, dx, dy), pan, `(${dx}, ${dy}) yaw ${listener.yaw}`);
});

test('a player screams by its look, else its mage, else its model', () => {
  const cases = [
    [{ art: 'halloween-may' }, 88], [{ art: 'jack-o-lantern' }, 2], [{ art: 'evil-op', model: 3 }, 2],
    [{ art: 'no-such-look', model: 3 }, 88], [{ art: 'no-such-look', model: 0 }, 2],
    [{ mage: 'warden' }, 87], [{ mage: 'male' }, 2], [{ mage: 'ember' }, 2], [{ mage: 'hallow-male' }, 2], [{ mage: 'harvest-mage' }, 2],
    [{ mage: 'seer' }, 88], [{ mage: 'tide' }, 88], [{ mage: 'hallow-female', model: 0 }, 88],
    [{ model: 2 }, 88], [{ model: 6 }, 2], [{}, 2],
  ];
  for (const [who, id] of cases) assert.equal(deathScreamFor(who), id, JSON.stringify(who));
});

test('a body screams by its image name', () => {
  const cases = [['MING_walk', 87], ['mel_a', 87], ['Just_x', 88], ['frey_dead', 88], ['ghoul', 2], ['', 2], [undefined, 2], ['xming_', 2]];
  for (const [name, id] of cases) assert.equal(deathScreamForName(name), id, String(name));
});

test('the announcer names the winning order, a stalemate without one, and keeps quiet in a free-for-all', () => {
  const cases = [[1, 0, 'cinder-vow-wins'], [2, 0, 'moon-veil-wins'], [3, 7, 'reed-vigil-wins'], [0, 0, 'stalemate'], [2, MatchMode.FreeForAll, undefined]];
  for (const [winner, mode, line] of cases) assert.equal(announcerFor(winner, mode), line, `${winner} ${mode}`);
});

test('the music of each place', () => {
  assert.deepEqual(musicFor('login'), { name: 'Menu', gain: MENU_MUSIC_GAIN, override: true });
  assert.deepEqual(musicFor('characters'), { name: 'Menu', gain: MENU_MUSIC_GAIN, override: true });
  assert.deepEqual(musicFor('lobby'), { name: 'Chat', gain: MUSIC_GAIN, override: true });
  assert.equal(MENU_MUSIC_GAIN, 0.5625);
  assert.equal(MUSIC_GAIN, 0.375);
  assert.equal(musicFor('nowhere'), undefined);
});

test('the arena song: the grid\'s own (or Play) or one of the arena pool', () => {
  const cases = [
    [3, 0.1, 'Grid03'], [3, 0.99, 'ArenaLandOfFearless'], [3, 0.2, 'ArenaCastlebuild'], [3, 0.5, 'ArenaGambit'],
    [13, 0.1, 'Play'], [13, 0.99, 'ArenaLandOfFearless'], [150, 0.1, 'Play'], [150, 0.99, 'ArenaLandOfFearless'],
    [12, 0, 'Grid12'], [4, 0.1, 'Grid04'], [101, 0.1, 'Play'], [181, 0.1, 'Play'], [3, 1, 'ArenaLandOfFearless'],
  ];
  for (const [grid, random, name] of cases) {
    assert.deepEqual(musicFor('arena', grid, () => random), { name, gain: MUSIC_GAIN, override: true }, `grid ${grid} at ${random}`);
  }
});

test('results: the own order\'s win, or the top of a free-for-all (a tie is no win)', () => {
  const ffa = MatchMode.FreeForAll;
  const row = (id, score, kills, deaths) => ({ id, score, kills, deaths });
  const cases = [
    [{ winner: 2, team: 2, mode: 0 }, 'win'], [{ winner: 1, team: 2, mode: 0 }, 'lose'], [{ winner: 0, team: 0, mode: 0 }, 'lose'],
    [{ mode: ffa, me: 1, players: [row(1, 10, 2, 1), row(2, 9, 9, 0)] }, 'win'],
    [{ mode: ffa, me: 1, players: [row(1, 10, 3, 1), row(2, 10, 2, 0)] }, 'win'],
    [{ mode: ffa, me: 1, players: [row(1, 10, 3, 1), row(2, 10, 3, 2)] }, 'win'],
    [{ mode: ffa, me: 1, players: [row(1, 10, 3, 2), row(2, 10, 3, 2)] }, 'lose'],
    [{ mode: ffa, me: 1, players: [row(1, 10, 3, 2), row(2, 11, 0, 9)] }, 'lose'],
    [{ mode: ffa, me: 1, players: [row(1, 10, 3, 2)] }, undefined],
    [{ mode: ffa, me: 5, players: [row(1, 10, 3, 2), row(2, 0, 0, 0)] }, undefined],
    [{ mode: ffa, me: 1 }, undefined],
  ];
  for (const [match, outcome] of cases) assert.equal(resultsOutcome(match), outcome, JSON.stringify(match));
  assert.deepEqual(resultsSong('win'), { name: 'ResultsWin', gain: MUSIC_GAIN, override: true });
  assert.deepEqual(resultsSong('lose'), { name: 'ResultsLose', gain: MUSIC_GAIN, override: true });
  assert.equal(resultsSong(undefined), undefined);
});

test('the goblin poofs where it vanished or died, once, and not when first seen dead', () => {
  const at = (x, dead = false) => ({ x, y: 1, z: 2, dead });
  const steps = [
    [7, at(10), undefined],
    [7, at(20), undefined],
    [undefined, undefined, { x: 20, y: 1, z: 2 }], // gone
    [undefined, undefined, undefined],
    [8, at(30), undefined],
    [8, at(40, true), { x: 40, y: 1, z: 2 }], // died
    [8, at(40, true), undefined],
    [9, at(50), undefined], // the dead one's successor: nothing for the dead one
    [10, at(60, true), { x: 50, y: 1, z: 2 }], // another id replaces a live goblin
    [10, at(60, true), undefined],
    [10, null, undefined], // a goblin first seen dead gives nothing, even when it goes
    [11, at(70), undefined],
    [11, null, { x: 70, y: 1, z: 2 }], // no state
  ];
  const watch = new GoblinPoofWatch();
  steps.forEach(([id, state, poof], i) => assert.deepEqual(watch.step(id, state), poof, `step ${i}`));
});

test('monsters rise when they appear after the first frame and wind up for pulse and single attacks', () => {
  const sounds = new MonsterSounds();
  const m = (id, kind, extra = {}) => ({ id, kind, winding: false, dead: false, at: { x: id * 10, y: 5 }, ...extra });
  // kinds by code: 1 ghoul (melee), 2 banshee (single), 4 scarecrow (pulse).
  assert.deepEqual(sounds.step([m(1, 1), m(2, 2)]), [], 'the first frame only learns');
  assert.deepEqual(sounds.step([m(1, 1), m(2, 2), m(3, 4), m(4, 1, { dead: true }), m(5, 1, { at: undefined })]), [{ sound: 68, x: 30, y: 5 }]);
  assert.deepEqual(sounds.step([m(1, 1, { winding: true }), m(2, 2, { winding: true }), m(3, 4, { winding: true })]), [
    { sound: 55, x: 20, y: 5 }, { sound: 55, x: 30, y: 5 },
  ]);
  assert.deepEqual(sounds.step([m(2, 2, { winding: true }), m(3, 'scarecrow')]), [], 'still winding, and stopped');
  assert.deepEqual(sounds.step([m(2, 2), m(3, 'scarecrow', { winding: true })]), [{ sound: 55, x: 30, y: 5 }], 'winds again');
  assert.deepEqual(sounds.step([m(2, 2)]), []);
  assert.deepEqual(sounds.step([m(2, 2), m(3, 4)]), [{ sound: 68, x: 30, y: 5 }], 'a forgotten monster rises again');
});
