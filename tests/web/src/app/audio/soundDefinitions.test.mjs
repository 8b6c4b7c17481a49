import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SoundDefinitions } from '../../../../../web/src/app/audio/soundDefinitions.js';
import { FEAT_CHIME_FILE, OWN_SOUND_VOLUME, SoundId } from '../../../../../web/src/app/audio/soundRulesTable.js';

const heal = { file: 'Heal.wav', volume: '5', label: 'heal' };

test('the table\'s sounds are read whether they come as a list, a map or an object keyed by id', () => {
  for (const [shape, sounds] of [
    ['list', [{ id: 20, ...heal }]],
    ['map', new Map([[20, heal]])],
    ['object', { 20: heal }],
    ['id inside wins over the key', { 7: { id: 20, ...heal } }],
  ]) {
    const defs = new SoundDefinitions();
    defs.take({ sounds });
    assert.deepEqual(defs.get(20), { id: 20, file: 'Heal.wav', volume: 5, label: 'heal', empty: false }, shape);
  }
});

test('odd entries keep their id with safe fields; ids that are no integers are left out; empty sounds are not usable', () => {
  const defs = new SoundDefinitions();
  defs.take({ sounds: [{ id: 4, file: 9, volume: 'loud', label: null }, { id: 'x', file: 'A.wav' }, { id: 2.5 }, null, { id: 6, file: 'B.wav', empty: true }] });
  assert.deepEqual(defs.get(4), { id: 4, file: '', volume: 0, label: '', empty: false });
  assert.equal(defs.usable(4), defs.get(4));
  assert.equal(defs.get(2.5), undefined);
  assert.equal(defs.get(6).empty, true);
  assert.equal(defs.usable(6), undefined);
  assert.equal(defs.usable(99), undefined);
});

test('the engine\'s own sounds come with or without a table and win over the table\'s', () => {
  const own = { id: SoundId.featChime, file: FEAT_CHIME_FILE, label: 'Feat chime', volume: OWN_SOUND_VOLUME, empty: false };
  for (const table of [undefined, { sounds: 'not a table' }, { sounds: [{ id: SoundId.featChime, file: 'Other.wav', empty: true }] }]) {
    const defs = new SoundDefinitions();
    assert.equal(defs.get(SoundId.featChime), undefined);
    defs.take(table);
    assert.deepEqual(defs.get(SoundId.featChime), own);
  }
});
