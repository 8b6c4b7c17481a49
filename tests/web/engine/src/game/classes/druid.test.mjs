import test from 'node:test';
import assert from 'node:assert/strict';
import { druidSoundVolume, briarDartScale, druidSoundFile } from '../../../../../../web/engine/src/game/classes/druid.js';
import {
  druidSpells, druidSpellNames, druidTuning, druidTuning2, druidSummons, summonSizes, druidArt, DruidSpell, DruidSpell2, DruidExtra,
  druidUltimateTuning, swarmSwayDeg, druidSounds,
} from '../../../../../../web/engine/src/game/classes/druidTable.js';

test('druidSoundVolume', () => {
  const cases = [[457, 0.5], [440, 0.5], [456, 1], [427, 1], [undefined, 1]];
  for (const [spell, volume] of cases) assert.equal(druidSoundVolume(spell), volume, String(spell));
});

test('briarDartScale', () => {
  const cases = [[529, 'imagenum', 1.25], [529, 'death_imagenum', 1.25], [529, 'effect_imagenum', 1], [525, 'imagenum', 1], [427, 'imagenum', 1]];
  for (const [spell, property, scale] of cases) assert.equal(briarDartScale(spell, property), scale, `${spell} ${property}`);
});

test('the wolf bite keeps its own name while its summon is the Spirit Companion', () => {
  assert.equal(druidSpellNames[456], 'Spirit Wolf');
  assert.equal(druidSpells.find((s) => s.id === 433).name, 'Spirit Companion');
  assert.equal(druidSummons.wolf, 433);
});

test('tuning look-ups', () => {
  const cases = [
    [druidTuning.snareRootMs, 1500], [druidTuning.grovePulseMs, 1250], [druidTuning.thornskinMs, 12000],
    [druidTuning2.worldrootRootMs, 2500], [druidTuning2.colossusHealRadius, 192], [swarmSwayDeg, 4],
    [druidUltimateTuning.callOfTheWild.length, 640], [druidUltimateTuning.wildwood.lifeMs, 8000],
    [summonSizes.colossus.height, 120], [summonSizes.wolf.halfWidth, 20],
  ];
  for (const [value, expected] of cases) assert.equal(value, expected);
});

test('learnable spells, ids by name and art agree', () => {
  const idNames = { ...DruidSpell, ...DruidSpell2, ...DruidExtra };
  assert.equal(Object.keys(idNames).length, druidSpells.length + Object.keys(druidSpellNames).length);
  assert.deepEqual(druidSpells.filter((s) => s.retired).map((s) => s.id), [441, 483, 494, 501, 511]);
  for (const spell of druidSpells) assert.ok(Object.values(idNames).includes(spell.id), String(spell.id));
  assert.equal(idNames.thornstormThorn, 443);
  assert.equal(druidArt[443], 'druid-thornstorm');
  assert.equal(druidArt[505], 'druid-briarstorm');
  assert.equal(druidArt[529], 'druid-briar-dart');
  assert.equal(druidArt[441], undefined);
});

test('the Druid sounds take the ids 1100 to 1130 in order, loops with their lengths and volumes', () => {
  const entries = Object.entries(druidSounds);
  assert.deepEqual(entries.map(([, s]) => s.id), Array.from({ length: 31 }, (_, i) => 1100 + i));
  assert.deepEqual(entries[0], ['druid-cast-small', { id: 1100, loop: false }]);
  assert.deepEqual(druidSounds['root-hold-loop'], { id: 1104, loop: true, frames: 70780, volume: 0.8 });
  assert.deepEqual(druidSounds['grove-loop'], { id: 1112, loop: true, frames: 114219 });
  assert.deepEqual(entries.at(-1), ['thorn-shot-crunch', { id: 1130, loop: false }]);
  assert.equal(entries.filter(([, s]) => s.loop).length, 11);
  assert.equal(druidSoundFile('swarm-loop'), 'Druid-swarm-loop.wav');
});
