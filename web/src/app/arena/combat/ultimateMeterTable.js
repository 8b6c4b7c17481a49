// The ultimate meter, the call-out of a fired ultimate, and the rules of
// who hears and sees an ultimate.

export const meterTexts = Object.freeze({
  windingUp: 'Winding up...',
  team: (s) => `Team: ${s} s`,
  ready: (key) => (key ? `READY - ${key}` : 'READY'),
  percent: (n) => `${n}%`,
  title: (name, short, key) => `${name}: ${short}${key ? ` (${key})` : ''}`,
  readyToast: (name, key) => `${name} is ready (${key || 'Q'})`,
  touchLabel: 'ULT',
});
export const METER_GLYPH_PX = 28;
export const READY_VOLUME = 0.7;

export const calloutTexts = Object.freeze({
  you: 'You',
  combined: (n) => `${n} ULTIMATES UNLEASHED`,
  join: ' · ',
});
export const CALLOUT_SHOW_MS = 2600;
export const COMBINED_NAMES = 3;

// The ultimates that threaten an enemy (their call-outs and feed lines show
// to the other side).
export const THREATENING = Object.freeze([2, 5, 6, 7, 8, 9, 10, 12]);

export const ultHearing = Object.freeze({
  heardRange: 2400,
  nearRange: 1024,
  calloutRange: 2400,
  warfrontCalloutRange: 1200,
  eyeAbove: 40,
  soundRange: 4000,
  strikeRange: 3000,
  stingerMs: 2000,
  warfrontStingerMs: 3000,
  stingerVolume: 0.7,
  mergeMs: 2000,
  warfrontMergeMs: 3000,
  sealFullMs: 7000,
  sealSlackMs: 500,
  shieldRange: 4000,
  shieldEveryMs: 1000,
  interruptFade: 0.06,
  empowerFadeIn: 0.4,
  empowerLoop: Object.freeze([1024 / 44100, 213586 / 44100]),
  empowerFadeOut: 0.25,
  shieldBreakMs: 400,
});

// The cast sound of each ultimate by id (named sounds or game sounds).
export const castSounds = Object.freeze({
  1: 'empower-cast', 2: 'cataclysm-windup', 3: 'dawnward-cast', 4: 57,
  5: 6, 6: 6, 7: 6, 8: 6, 9: 6, 10: 6,
});
