// The sounds of a dispell and the miss sound's box around a body.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { flightNear, spellSoundRange, spellSounds } from '../../../../../web/engine/src/spells/spellSounds.js';

test('spell sounds: the caster hears cast and effect unplaced, others the effect at the largest range', () => {
  const spell = (props) => (field) => props[field];
  const full = spell({ cast_sound: 14, effect_sound: 20, sound_range: 300, death_sound_range: 900, effect_sound_range: 500 });
  assert.equal(spellSoundRange(full), 900);
  assert.deepEqual(spellSounds(full, true), [{ id: 14 }, { id: 20 }]);
  assert.deepEqual(spellSounds(full, false), [{ id: 20, range: 900 }]);
  assert.deepEqual(spellSounds(spell({ cast_sound: 14 }), true), [{ id: 14 }]);
  assert.deepEqual(spellSounds(spell({ cast_sound: 14 }), false), []);
  assert.equal(spellSoundRange(spell({})), 0);
});

test('a flight passes a body closely inside a box around it', () => {
  const body = { x: 0, y: 0, z: 54, height: 64 };
  const cases = [
    [{ x: 63, y: -63, z: 54, height: 16 }, true], [{ x: 64, y: 0, z: 54, height: 16 }, false], [{ x: 0, y: 64, z: 54, height: 16 }, false],
    [{ x: 0, y: 0, z: 133, height: 16 }, true], [{ x: 0, y: 0, z: 134, height: 16 }, false],
    [{ x: 0, y: 0, z: -90, height: 17 }, true], [{ x: 0, y: 0, z: -90, height: 16 }, false],
  ];
  for (const [flight, near] of cases) assert.equal(flightNear(flight, body), near, JSON.stringify(flight));
});
