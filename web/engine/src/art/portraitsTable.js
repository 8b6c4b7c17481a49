// The figures shown outside the arena: view names, HD figure geometry,
// timings and cache sizes.

export const figureViews = Object.freeze([
  'Front', 'Front three-quarter', 'Side', 'Back three-quarter', 'Back',
  'Back three-quarter (mirrored)', 'Side (mirrored)', 'Front three-quarter (mirrored)',
]);

// Team keys of the portraits, by team number.
export const TEAM_KEYS = Object.freeze(['neutral', 'cinder', 'moon', 'reed']);

export const HD_FIGURE = Object.freeze({
  box: 512, // a cell stands bottom-centred in a box this size
  sheet: 5, // walk sheets: 5 steps by 5 views
  cellMin: 2,
  cellMax: 512,
  maxBytes: 4 * 1048576,
  walkSheetsKept: 4,
  portraitsKept: 160,
  // HD portraits when the figure is shown larger than this many CSS pixels
  // times the device pixel ratio.
  hdScale: 1.5 * 128,
});

export const FIGURE_TIMING = Object.freeze({
  walkStepMs: 160, // a walk step of tickers and previews
  previewTickMs: 80,
  turnStepMs: 420, // one of 12 turning angles
  bodyWaitMs: 15000, // waiting for a look or character pack
  bodyPollMs: 100,
  nativeRetryMs: 15000,
  bankForgetMs: 5000,
});

export const TURN_ANGLES = 12;
export const DEFAULT_CROP = Object.freeze([0, 0, 256, 256]);
