// The big pre-match countdown's texts, times and sizes.

export const countdownTexts = Object.freeze({
  starting: 'Match starting in',
  waiting: 'Waiting for players',
  waitingMeasure: 'Waiting for players...',
  now: 'NOW!',
  setup: 'Starting in',
  live: Object.freeze({
    waiting: 'Waiting for players',
    count: 'Match starting in a few seconds',
    setupCount: 'Starting in a few seconds',
    now: 'NOW! The match has begun',
    setupNow: 'NOW! The Cradle can move',
    end: 'The match ends in a few seconds',
  }),
});

export const countdownTimes = Object.freeze({
  dotsMs: 400,
  pulseMs: 1600,
  fadeInMs: 300,
  nowMs: 1400,
  nowFade: 0.45,
  popIn: 0.15,
  popOut: 0.25,
  setupSameMs: 400,
});

// The chime and its volumes.
export const CHIME = 1000;
export const chimeVolume = Object.freeze({ setupNow: 1, now: 0.55, other: 0.3 });

export const countdownSizes = Object.freeze({
  baseHeight: 720,
  baseWidth: 900,
  minScale: 0.35,
  big: 160,
  small: 48,
  end: 128,
  margin: 32,
  belowHud: 6,
  topWithoutHud: 64,
  font: '"Source Serif 4", Georgia, serif',
  weight: 600,
  fontShare: 0.82,
});
