// Reading and storing the audio settings under vq.audio.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { audioSettingsFrom, readAudioSettings, storeAudioSettings } from '../../../../../web/src/app/audio/audioSettings.js';
import { audioDefaults, screamChoices, screamLimitChoices } from '../../../../../web/src/app/audio/audioSettingsTable.js';
import { installMemoryStorage } from '../memoryStorage.mjs';

const DEFAULTS = { master: 0.8, effects: 0.8, music: 0.7, muted: false, screams: 'all', screamLimit: 'auto', featSounds: true };

test('each field keeps a valid stored value and falls back to its default otherwise', () => {
  assert.deepEqual(audioDefaults, DEFAULTS);
  const cases = [
    [{ master: 0 }, { master: 0 }], [{ master: 1 }, { master: 1 }], [{ master: 1.01 }, { master: 0.8 }], [{ master: -0.1 }, { master: 0.8 }],
    [{ master: '0.5' }, { master: 0.8 }], [{ effects: 0.25, music: 0.5 }, { effects: 0.25, music: 0.5 }], [{ music: null }, { music: 0.7 }],
    [{ muted: true }, { muted: true }], [{ muted: 'true' }, { muted: false }], [{ muted: 1 }, { muted: false }],
    [{ screams: 'near' }, { screams: 'near' }], [{ screams: 'off' }, { screams: 'off' }], [{ screams: 'some' }, { screams: 'all' }],
    [{ screams: 'toString' }, { screams: 'all' }], [{ screamLimit: 'on' }, { screamLimit: 'on' }], [{ screamLimit: 'always' }, { screamLimit: 'auto' }],
    [{ featSounds: false }, { featSounds: false }], [{ featSounds: 0 }, { featSounds: true }], [{ featSounds: 'false' }, { featSounds: true }],
  ];
  for (const [stored, changed] of cases) assert.deepEqual(audioSettingsFrom(stored), { ...DEFAULTS, ...changed }, JSON.stringify(stored));
});

test('the stored record round-trips; unreadable or unavailable storage gives the defaults', () => {
  const storage = installMemoryStorage();
  storeAudioSettings(storage, { ...DEFAULTS, music: 0.2, screams: 'near' });
  assert.equal(storage.items.get('vq.audio'), JSON.stringify({ ...DEFAULTS, music: 0.2, screams: 'near' }));
  assert.deepEqual(readAudioSettings(storage), { ...DEFAULTS, music: 0.2, screams: 'near' });
  for (const text of ['{broken', '[1,2]', '"all"', 'null']) {
    storage.items.set('vq.audio', text);
    assert.deepEqual(readAudioSettings(storage), DEFAULTS, text);
  }
  storage.broken = true;
  assert.deepEqual(readAudioSettings(storage), DEFAULTS);
  assert.doesNotThrow(() => storeAudioSettings(storage, DEFAULTS));
  assert.deepEqual(readAudioSettings(undefined), DEFAULTS);
});

test('the settings screens\' labels', () => {
  assert.deepEqual(screamChoices, { all: 'All', near: 'Mine & nearby', off: 'Off' });
  assert.deepEqual(screamLimitChoices, { auto: 'Auto (busy arenas)', on: 'On', off: 'Off' });
});
