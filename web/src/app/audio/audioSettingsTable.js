// The player's audio settings: defaults, the choices of the two scream
// settings and their labels on the settings screens.

export const AUDIO_SETTINGS_KEY = 'vq.audio';

export const audioDefaults = Object.freeze({
  master: 0.8,
  effects: 0.8,
  music: 0.7,
  muted: false,
  screams: 'all',
  screamLimit: 'auto',
  featSounds: true,
});

export const screamChoices = Object.freeze({ all: 'All', near: 'Mine & nearby', off: 'Off' });
export const screamLimitChoices = Object.freeze({ auto: 'Auto (busy arenas)', on: 'On', off: 'Off' });
