// The constants of the map lighting and the moods: light-kernel falloffs,
// mood tuning, tints and spot sizes.

// Falloff of each built-in light kernel by distance d in samples (index 0 is
// no kernel). `keep` limits a kernel to one side of its centre.
const glow = (d) => (d <= 7.05 ? 24 * 0.5 ** (d / 1.9) : 0);
export const KERNEL_RULES = Object.freeze([
  null,
  { radius: 3, rule: (d) => (d <= 3.1 ? 24 * 0.5 ** (d / 0.9) : 0) },
  { radius: 7, rule: glow },
  { radius: 7, rule: (d) => (d <= 6.9 ? -8 * (1 - d / 7.9) : 0) },
  { radius: 3, rule: (d) => (d <= 3.1 ? -8 * Math.min(1, (3.7 - d) / 2.2) : 0) },
  { radius: 7, rule: glow, keep: (dx, dy) => dy >= 0 },
  { radius: 7, rule: glow, keep: (dx, dy) => dy <= 0 },
  { radius: 7, rule: glow, keep: (dx) => dx <= 0 },
  { radius: 7, rule: glow, keep: (dx) => dx >= 0 },
  { radius: 7, rule: (d) => (d <= 5.5 ? 12 + 16 * 0.5 ** (Math.max(0, d - 1) / 1.7) : 0) },
  { radius: 7, rule: (d) => (d <= 7.7 ? 4 + 24 * 0.5 ** (Math.max(0, d - 1) / 2.2) : 0) },
  { radius: 1, rule: (d) => 4 * 0.25 ** ((d * d) / 2) },
  { radius: 1, rule: (d) => -4 * 0.25 ** ((d * d) / 2) },
]);

// The kernel added around a beam cell by `MapLighting.level`.
export const BEAM_KERNEL = 10;

export const AMBIENT_DEFAULT = 17;
export const OUTDOOR_DEFAULT = 31;

export const MOOD_MODES = Object.freeze(["normal", "night", "halloween"]);

// Per mode: the scale of the map's own light at full strength, the lowest
// colour-table row shown, the brightness flicker, and the strength of the
// light left at each kind of spot.
export const MOOD_TUNING = Object.freeze({
  night: Object.freeze({
    mapScale: 0.28,
    floor: 7,
    flicker: 0,
    spots: Object.freeze({ pool: 9, shrine: 8, torch: 0, seed: 0 }),
  }),
  halloween: Object.freeze({
    mapScale: 0.1,
    floor: 6,
    flicker: 0.05,
    spots: Object.freeze({ pool: 15, shrine: 14, torch: 8, seed: 17 }),
  }),
});

export const SPOT_RADIUS = Object.freeze({ pool: 9, shrine: 8, torch: 8, seed: 11 });

// Reduced effects: half the darkening, 0.7 of the colour, a floor of 12.
export const REDUCED = Object.freeze({ darkening: 0.5, colour: 0.7, floor: 12, sky: 0.85 });

export const FADE_MS = 2500;
export const MAX_MOOD_STEP_MS = 250;

// Row tints of the mood colour tables: e runs from 0 to 1 as a smoothstep of
// the row between `from` and `to`.
export const ROW_TINTS = Object.freeze({
  night: Object.freeze({
    from: 17,
    to: 28,
    tint: (e) => [0.72 + 0.28 * e, 0.82 + 0.13 * e, 1.08 - 0.2 * e, 0.4 * (1 - e)],
  }),
  halloween: Object.freeze({
    from: 8,
    to: 22,
    tint: (e) => [0.86 + 0.42 * e, 0.52 + 0.12 * e, 0.4 - 0.2 * e, 0.6 - 0.15 * e],
  }),
});

export const SKY_TINTS = Object.freeze({
  night: Object.freeze({ tint: [0.2, 0.26, 0.42], desaturation: 0.6, lift: [4, 6, 14] }),
  halloween: Object.freeze({ tint: [0.27, 0.11, 0.05], desaturation: 0.5, lift: [10, 3, 0] }),
});

export const LUMA = Object.freeze([0.299, 0.587, 0.114]);
