// The arena's moods ("normal", "night", "halloween"): the mood value that
// fades between them, its hash and seeded random source, and the pure
// functions that turn a mood into colour-table, gain and sky changes.
//
// A mood value is an integer: 0 for "normal"; otherwise bits 0-1 the mode
// (1 night, 2 halloween), bits 2-6 the step of the fade (0 to 16), bit 7 the
// reduced-effects flag and bits 8-15 the flicker counter. The renderers are
// given `moodWithFlicker` of it, whose bits 8-15 hold the flicker offset + 2
// instead of the counter: the shading functions below take that form, so a
// renderer can cache a table under the whole code it was given.

import {
  FADE_MS,
  LUMA,
  MAX_MOOD_STEP_MS,
  MOOD_MODES,
  MOOD_TUNING,
  REDUCED,
  ROW_TINTS,
  SKY_TINTS,
} from "./lightTables.js";

// Fades move in steps of dt / 2,500; sums of such steps miss 0 and 1 by a
// rounding error, which must not delay the switch by a frame.
const FADE_EPSILON = 1e-9;

// The mood a server's arena-effect code names; unknown codes are "normal".
export function lightName(code) {
  return (Number.isInteger(code) && MOOD_MODES[code]) || "normal";
}

export function moodHash(i) {
  let h = (i ^ 2654435769) >>> 0;
  h = Math.imul(h ^ (h >>> 16), 2246822507) >>> 0;
  h = Math.imul(h ^ (h >>> 13), 3266489909) >>> 0;
  return (h ^ (h >>> 16)) >>> 0;
}

// A random source in [0, 1) that always gives the same draws for a seed.
export function moodRandom(seed) {
  let state = moodHash(seed) || 1;
  return () => {
    state = moodHash(state + 1831565813);
    return state / 4294967296;
  };
}

export function decodeMood(value) {
  const v = value | 0;
  const bits = v & 3;
  return {
    mode: bits === 1 ? "night" : bits === 2 ? "halloween" : "normal",
    step: (v >> 2) & 31,
    reduced: (v & 128) !== 0,
    flicker: (v >> 8) & 255,
  };
}

export function moodBase(value) {
  return value & 255;
}

// The brightness flicker of a halloween mood, -2 to 2, from its counter.
export function flickerOffset(counter) {
  const h = moodHash(counter * 2654435761);
  const e = (h & 1023) / 1023 + ((h >>> 10) & 1023) / 1023 - 1;
  return Math.min(2, Math.max(-2, Math.round(e * 2.5)));
}

// The code the renderers are given: 0 for 0, else the low byte with the
// flicker offset + 2 in bits 8-15.
export function moodWithFlicker(value) {
  if (!value) return 0;
  const mood = decodeMood(value);
  const offset = mood.mode === "halloween" && !mood.reduced ? flickerOffset(mood.flicker) : 0;
  return moodBase(value) | ((offset + 2) << 8);
}

// How strongly a decoded mood acts: the darkening and colour strengths and
// the lowest colour-table row shown.
export function moodStrength(mood) {
  const tuning = MOOD_TUNING[mood.mode];
  if (!tuning || mood.step === 0) return { tuning: undefined, darkening: 0, colour: 0, floor: 0 };
  const s = Math.min(1, Math.max(0, mood.step / 16));
  const floor = mood.reduced ? REDUCED.floor : tuning.floor;
  return {
    tuning,
    darkening: mood.reduced ? s * REDUCED.darkening : s,
    colour: mood.reduced ? s * REDUCED.colour : s,
    floor: Math.round(4 + (floor - 4) * s),
  };
}

// Fades between moods over 2,500 ms, through "normal" when one mood follows
// another, and runs the halloween flicker counter.
export class MoodController {
  constructor() {
    this.reduce = false;
    this.reducedMotion = false;
    this.mode = "normal";
    this.fade = 0;
    this.counter = 0;
    this.nextFlicker = 0;
    this.last = undefined;
  }

  update(target, now) {
    const want = MOOD_MODES.includes(target) ? target : "normal";
    const dt = this.last === undefined ? 0 : Math.min(MAX_MOOD_STEP_MS, Math.max(0, now - this.last));
    this.last = now;
    if (this.mode !== want) {
      if (this.mode === "normal") {
        this.mode = want;
      } else {
        this.fade = this.fade - dt / FADE_MS;
        if (this.fade <= FADE_EPSILON) {
          this.fade = 0;
          this.mode = want;
        }
      }
    } else if (want !== "normal") {
      this.fade = this.fade + dt / FADE_MS;
      if (this.fade >= 1 - FADE_EPSILON) this.fade = 1;
    }
    if (this.mode === "normal") this.fade = 0;
    const still = this.reduce || this.reducedMotion;
    if (this.mode === "halloween" && !still && now >= this.nextFlicker) {
      this.counter = (this.counter + 1) & 255;
      this.nextFlicker = now + 160 + (moodHash(this.counter * 31 + 7) % 160);
    }
    return this.value();
  }

  snap(mode) {
    this.mode = MOOD_MODES.includes(mode) ? mode : "normal";
    this.fade = this.mode === "normal" ? 0 : 1;
  }

  value() {
    const step = Math.round(this.fade * 16);
    if (this.mode === "normal" || step === 0) return 0;
    const modeBits = this.mode === "night" ? 1 : 2;
    const flicker = this.reduce || this.reducedMotion ? 0 : this.counter;
    return modeBits | (step << 2) | (this.reduce ? 128 : 0) | (flicker << 8);
  }
}

const clampByte = (v) => Math.min(255, Math.max(0, Math.round(v)));

function smoothstep(from, to, x) {
  const t = Math.min(1, Math.max(0, (x - from) / (to - from)));
  return t * t * (3 - 2 * t);
}

// A colour table (rows x 256 packed colours, red in the low byte) under a
// renderer mood code; "normal" and step 0 give a copy.
export function moodColorTable(table, code, rows = 33) {
  const out = new Uint32Array(rows * 256);
  const mood = decodeMood(code);
  const { tuning, colour: n, floor, darkening } = moodStrength(mood);
  if (!tuning) {
    out.set(table.subarray ? table.subarray(0, rows * 256) : table.slice(0, rows * 256));
    return out;
  }
  const offset = mood.reduced ? 0 : ((code >> 8) & 255) - 2;
  const a = 1 + ((tuning.flicker * offset) / 2) * darkening;
  const tints = ROW_TINTS[mood.mode];
  const top = rows - 1;
  for (let r = 0; r < rows; r++) {
    const source = Math.min(top, Math.max(r, floor)) * 256;
    const [tr0, tg0, tb0, d] = tints.tint(smoothstep(tints.from, tints.to, r));
    const t = [tr0 * a, tg0 * a, tb0 * a];
    // Each output channel: (1 - n) of itself plus n of the tinted, partly
    // desaturated colour.
    const m = new Float64Array(9);
    for (let c = 0; c < 3; c++) {
      for (let k = 0; k < 3; k++) m[c * 3 + k] = n * t[c] * LUMA[k] * d;
      m[c * 3 + c] += 1 - n + n * t[c] * (1 - d);
    }
    out[r * 256] = table[source];
    for (let i = 1; i < 256; i++) {
      const p = table[source + i];
      const R = p & 255;
      const G = (p >>> 8) & 255;
      const B = (p >>> 16) & 255;
      const red = clampByte(m[0] * R + m[1] * G + m[2] * B);
      const green = clampByte(m[3] * R + m[4] * G + m[5] * B);
      const blue = clampByte(m[6] * R + m[7] * G + m[8] * B);
      out[r * 256 + i] = ((p & 0xff000000) | (blue << 16) | (green << 8) | red) >>> 0;
    }
  }
  return out;
}

// Per row, the red, green and blue sums of colours 1 to 255 of the mood
// table, divided by the same sums of the plain table's brightest row.
export function moodGains(moodTable, plainTable, rows = 33) {
  const top = [0, 0, 0];
  for (let i = 1; i < 256; i++) {
    const p = plainTable[(rows - 1) * 256 + i];
    top[0] += p & 255;
    top[1] += (p >>> 8) & 255;
    top[2] += (p >>> 16) & 255;
  }
  const gains = new Float32Array(rows * 3);
  for (let r = 0; r < rows; r++) {
    const sum = [0, 0, 0];
    for (let i = 1; i < 256; i++) {
      const p = moodTable[r * 256 + i];
      sum[0] += p & 255;
      sum[1] += (p >>> 8) & 255;
      sum[2] += (p >>> 16) & 255;
    }
    for (let c = 0; c < 3; c++) gains[r * 3 + c] = top[c] > 0 ? sum[c] / top[c] : 0;
  }
  return gains;
}

// The sky's change under a mood, or nothing where the mood leaves it alone.
function skyShift(code) {
  const mood = decodeMood(code);
  const { tuning, colour } = moodStrength(mood);
  if (!tuning) return undefined;
  return { k: colour * (mood.reduced ? REDUCED.sky : 1), ...SKY_TINTS[mood.mode] };
}

function shiftChannels(r, g, b, shift) {
  const { k, tint, desaturation, lift } = shift;
  const lum = LUMA[0] * r + LUMA[1] * g + LUMA[2] * b;
  const mix = (c, i) => {
    const target = (c + (lum - c) * desaturation) * tint[i] + lift[i];
    return clampByte(c + (target - c) * k);
  };
  return [mix(r, 0), mix(g, 1), mix(b, 2)];
}

function shiftPixel(pixel, shift) {
  const [r, g, b] = shiftChannels(pixel & 255, (pixel >>> 8) & 255, (pixel >>> 16) & 255, shift);
  return ((pixel & 0xff000000) | (b << 16) | (g << 8) | r) >>> 0;
}

// One sky pixel (packed, red in the low byte) under a mood.
export function moodSkyPixel(pixel, code) {
  const shift = skyShift(code);
  return shift ? shiftPixel(pixel, shift) : pixel >>> 0;
}

// A whole picture under a mood: packed pixels (a Uint32Array) or an RGB
// palette (a Uint8Array of triplets), mapped once per distinct colour.
export function moodSkyPixels(pixels, code) {
  const shift = skyShift(code);
  const rgb = pixels instanceof Uint8Array || pixels instanceof Uint8ClampedArray;
  const out = rgb ? new Uint8Array(pixels.length) : new Uint32Array(pixels.length);
  if (!shift) {
    out.set(pixels);
    return out;
  }
  const seen = new Map();
  if (rgb) {
    for (let i = 0; i + 2 < pixels.length; i += 3) {
      const key = pixels[i] | (pixels[i + 1] << 8) | (pixels[i + 2] << 16);
      let shifted = seen.get(key);
      if (shifted === undefined) {
        shifted = shiftChannels(pixels[i], pixels[i + 1], pixels[i + 2], shift);
        seen.set(key, shifted);
      }
      out.set(shifted, i);
    }
    return out;
  }
  for (let i = 0; i < pixels.length; i++) {
    const pixel = pixels[i];
    let shifted = seen.get(pixel);
    if (shifted === undefined) {
      shifted = shiftPixel(pixel, shift);
      seen.set(pixel, shifted);
    }
    out[i] = shifted;
  }
  return out;
}
