// Colour ramps: `length` RGB colours (3 bytes each, dark to light) running
// through `stops`, [at, [r, g, b]] with `at` rising from 0 (the first
// colour) to 1 (the last). Between two stops the colour goes in a straight
// line; a colour that falls on a stop is that stop's.
export function colourRamp(stops, length) {
  const ramp = new Uint8Array(3 * length);
  let k = 0;
  for (let i = 0; i < length; i++) {
    const t = i / (length - 1);
    while (k < stops.length - 2 && t > stops[k + 1][0]) k++;
    const [t0, c0] = stops[k];
    const [t1, c1] = stops[k + 1];
    const f = (t - t0) / (t1 - t0);
    for (let ch = 0; ch < 3; ch++) ramp[3 * i + ch] = Math.round(c0[ch] + (c1[ch] - c0[ch]) * f);
  }
  return ramp;
}

// An "#rrggbb" colour as [r, g, b], each scaled by `f` and rounded.
export function hexRgb(hex, f = 1) {
  const n = parseInt(hex.slice(1), 16);
  return [n >> 16, (n >> 8) & 255, n & 255].map((c) => Math.round(c * f));
}
