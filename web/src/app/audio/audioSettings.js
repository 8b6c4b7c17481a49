// Reading and storing the audio settings (one JSON record in local storage).
// Reading never fails: a bad field gives its default, an unreadable record
// gives all defaults.
import { AUDIO_SETTINGS_KEY, audioDefaults, screamChoices, screamLimitChoices } from './audioSettingsTable.js';

const volume = (value, fallback) => (typeof value === 'number' && value >= 0 && value <= 1 ? value : fallback);
const choice = (value, choices, fallback) => (typeof value === 'string' && Object.hasOwn(choices, value) ? value : fallback);

// The settings a stored (or merged) record stands for.
export function audioSettingsFrom(record) {
  const r = record && typeof record === 'object' ? record : {};
  return {
    master: volume(r.master, audioDefaults.master),
    effects: volume(r.effects, audioDefaults.effects),
    music: volume(r.music, audioDefaults.music),
    muted: r.muted === true,
    screams: choice(r.screams, screamChoices, audioDefaults.screams),
    screamLimit: choice(r.screamLimit, screamLimitChoices, audioDefaults.screamLimit),
    featSounds: r.featSounds !== false,
  };
}

export function readAudioSettings(storage) {
  try {
    const text = storage?.getItem(AUDIO_SETTINGS_KEY);
    return audioSettingsFrom(text ? JSON.parse(text) : undefined);
  } catch {
    return audioSettingsFrom(undefined);
  }
}

export function storeAudioSettings(storage, settings) {
  try {
    storage?.setItem(AUDIO_SETTINGS_KEY, JSON.stringify(settings));
  } catch {
    // full or unavailable storage: the settings last for this page only
  }
}
