// What the ultimate and control effects draw: the spell-effect pack's
// animations of each legacy ultimate, the control-status looks, the lines of
// tethers, pulls and swaps, and their sizes and timings.

import { UltimateId, ultimateTuning } from '../game/spells/ultimatesTable.js';

// The animations ([key, part]) an ultimate needs before it is drawn.
export const ultimateArts = Object.freeze({
  [UltimateId.Empower]: Object.freeze([['ult-empower', 'impact'], ['ult-empower', 'flight']]),
  [UltimateId.Cataclysm]: Object.freeze([
    ['ult-cataclysm', 'flight'], ['ult-cataclysm', 'impact'], ['ult-cataclysm-blast', 'explosion'], ['ult-cataclysm-blast', 'particles'],
  ]),
  [UltimateId.DawnWard]: Object.freeze([['ult-dawn', 'impact'], ['ult-shield', 'flight']]),
  [UltimateId.Mercy]: Object.freeze([['ult-mercy', 'impact'], ['ult-mercy-rise', 'impact']]),
  [UltimateId.SealingCircle]: Object.freeze([['ult-sealing-circle', 'flight'], ['ult-sealing-circle', 'impact'], ['ult-silenced', 'flight']]),
  [UltimateId.Bastion]: Object.freeze([['bastion-wall', 'wall']]),
  [UltimateId.MindStorm]: Object.freeze([['ult-mindstorm-arc', 'flight'], ['ult-mindstorm-arc', 'impact']]),
  [UltimateId.Dominion]: Object.freeze([['ult-dominion', 'impact'], ['ult-confused', 'flight']]),
});

// Floor masks of an ultimate's marks: this base plus the ultimate.
export const ULT_MASK_BASE = 100;

// Timings in milliseconds, sizes in world units.
export const ultimateFxTiming = Object.freeze({
  muteMs: 1500,
  empowerMinMs: 1000,
  empowerMs: ultimateTuning.empower.durationMs,
  windupExtraMs: 400,
  cataclysmImpactMs: 1080,
  particlesDelayMs: 120,
  dawnMarkMs: 800,
  shieldMs: ultimateTuning.dawnWard.shieldMs,
  mercyMarkMs: 800,
  mercyRiseMs: 840,
  sealMs: ultimateTuning.sealingCircle.durationMs,
  sealEndMs: 480,
  // A circle whose end message is lost is forgotten this long after its end.
  circleSlackMs: 500,
  bounceMs: 110,
  arcMs: 320,
  arcLingerMs: 300,
  arcImpactLeadMs: 160,
  dominionMarkMs: 540,
  confusedMs: ultimateTuning.dominion.durationMs,
});

export const ultimateFxSizes = Object.freeze({
  overlayHeight: 80,
  ultFootLine: 240 / 256,
  controlFootLine: 248 / 256,
  depthBias: 4,
  // The shrinking wind-up mark keeps at least this share of its size.
  shrinkFloor: 0.8,
  blastFoot: 448 / 512,
  particlesLift: 96,
  sealEndSize: 576,
  circleHeight: 96,
  arcLift: 38,
  arcStrips: 8,
  arcImpactHeight: 72,
  // Lines no longer than this draw no strips.
  shortLine: 4,
});

// Control statuses and their flags.
export const ControlKind = Object.freeze({
  Stun: 1, Root: 2, Fear: 3, KnockUp: 4, Pull: 5, Swap: 6, Tether: 7, Steadfast: 8, SureFooting: 9, Silenced: 10, Resist: 11,
});
export const ControlFlag = Object.freeze({ End: 1, Snap: 2, Cleansed: 4 });

// The looks of control statuses on bodies.
export const controlOverlays = Object.freeze({
  [ControlKind.Stun]: 'cc-stunned',
  [ControlKind.Root]: 'cc-rooted',
  [ControlKind.Fear]: 'cc-feared',
  [ControlKind.Steadfast]: 'cc-steadfast',
  [ControlKind.KnockUp]: 'cc-knockup',
});

export const SHIELD_ART = 'ult-shield';

// Every control key, warmed together.
export const controlArtSet = Object.freeze([
  ...Object.values(controlOverlays), 'ley-tether-line', 'ley-tether-snap', 'ley-tether-anchor', 'lantern-reach-beam',
  'lantern-reach-arrive', 'threadswap-thread', 'threadswap-flash', 'dread-glyph', SHIELD_ART,
]);

// The lines and points of tethers, pulls and swaps: key, part, how long.
export const controlLines = Object.freeze({
  tether: Object.freeze({ key: 'ley-tether-line', part: 'flight' }),
  snap: Object.freeze({ key: 'ley-tether-snap', part: 'impact', ms: 300 }),
  pull: Object.freeze({ key: 'lantern-reach-beam', part: 'flight', ms: 400 }),
  swap: Object.freeze({ key: 'threadswap-thread', part: 'flight', ms: 300 }),
});
export const tetherAnchor = Object.freeze({ key: 'ley-tether-anchor', size: 96, impactMs: 360 });
export const pullArrive = Object.freeze({ key: 'lantern-reach-arrive', part: 'impact', delayMs: 150 });
export const swapFlash = Object.freeze({ key: 'threadswap-flash', part: 'impact' });

export const controlFxSizes = Object.freeze({
  lineLift: 38,
  // The Ley Tether starts at its anchor on the floor.
  tetherStartLift: 8,
  strips: 8,
  // A strip pointing at the viewer this squarely is left out.
  endOnCosine: 0.9,
  // The viewer's eye above the feet: the walker's standing eye.
  viewerEye: 54,
  pointKeepMs: 2000,
});

const colour = (r, g, b, amount) => Object.freeze({ rgb: Object.freeze([r, g, b]), amount });

// The Ley Aegis shield: the ultimate shield recoloured.
export const aegisLook = Object.freeze({
  scale: 1, brightness: 1.05, core: colour(120, 240, 230, 0.55), edge: colour(60, 200, 210, 0.6),
});
