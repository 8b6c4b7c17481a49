// What the GPU view works out on the CPU before uploading: colour tables as
// RGBA rows and their per-level gains, the glass table of the Low preset, the
// texture-array layer arithmetic, the id-table word of a frame, and whether
// the light map's changes go up as rectangles or whole.

import { COL_ENTRIES, COL_LEVELS, colPalette } from "../../data/colourTables.js";
import { moodColorTable, moodGains } from "../../world/mood.js";

export const LEVELS = COL_LEVELS;
export const MAX_LAYER = 512;
export const COARSE_LAYER = 256;
export const LIGHT_RECTS = 48;
export const ID_COUNT = 512;

// A colour table's 33 x 256 colours packed (red in the low byte).
export function packedColours(table) {
  const out = new Uint32Array(LEVELS * COL_ENTRIES);
  for (let level = 0; level < LEVELS; level++) {
    const rgb = colPalette(table, level);
    for (let i = 0; i < COL_ENTRIES; i++) {
      out[level * COL_ENTRIES + i] = ((255 << 24) | (rgb[3 * i + 2] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i]) >>> 0;
    }
  }
  return out;
}

// The colours to upload for a table under a mood code (0: the plain ones),
// and the 33 x 3 gains of each level against the plain brightest row.
export function tableForMood(plain, mood) {
  const colours = mood ? moodColorTable(plain, mood, LEVELS) : plain;
  return { colours, gains: moodGains(colours, plain, LEVELS) };
}

// The glass table of the translucency tables: for table a and strength c
// (0..32), with d = 32 - c, the least-squares fit of row d as keeping the
// share w of the colour under it (row 32) and adding the share R = 1 - w of
// one colour. Per entry four bytes: that colour and R x 255. `rows` holds
// each table's 33 x 256 RGBA bytes.
export function glassTable(rows) {
  const out = new Uint8Array(rows.length * LEVELS * 4);
  rows.forEach((rgba, a) => {
    const mean = (row) => {
      const m = [0, 0, 0];
      for (let i = 0; i < COL_ENTRIES; i++) for (let ch = 0; ch < 3; ch++) m[ch] += rgba[(row * COL_ENTRIES + i) * 4 + ch];
      return m.map((v) => v / COL_ENTRIES);
    };
    const m = mean(32);
    for (let c = 0; c < LEVELS; c++) {
      const d = 32 - c;
      const u = mean(d);
      let cov = 0;
      let variance = 0;
      for (let i = 0; i < COL_ENTRIES; i++) {
        for (let ch = 0; ch < 3; ch++) {
          const x = rgba[(32 * COL_ENTRIES + i) * 4 + ch] - m[ch];
          const y = rgba[(d * COL_ENTRIES + i) * 4 + ch] - u[ch];
          cov += x * y;
          variance += x * x;
        }
      }
      const w = variance === 0 ? 1 : Math.min(1, Math.max(0, cov / variance));
      const R = 1 - w;
      const at = (a * LEVELS + c) * 4;
      for (let ch = 0; ch < 3; ch++) out[at + ch] = R > 0.01 ? Math.min(255, Math.max(0, Math.round((u[ch] - w * m[ch]) / R))) : 0;
      out[at + 3] = Math.round(R * 255);
    }
  });
  return out;
}

// The layer size for frames whose larger side is `side`: the next power of
// two, capped at 512 (256 on a coarse-pointer device).
export function layerSizeFor(side, coarse = false) {
  const cap = coarse ? COARSE_LAYER : MAX_LAYER;
  let size = 1;
  while (size < side && size < cap) size *= 2;
  return size;
}

// The coarsest level the plain path may draw a native frame from, in
// sixteenths: the level that holds it at its own resolution.
export function capOf(layerSize, frame) {
  if (frame.lod) return 256;
  const larger = Math.max(frame.width, frame.height);
  return Math.round(Math.max(0, Math.log2(layerSize / larger)) * 16);
}

// The id-table word of a frame: bit 0 translucent, bits 1..13 the width,
// bits 14 and up the height.
export function infoOf(frame) {
  return (frame.translucent ? 1 : 0) | (Math.min(4096, frame.width) << 1) | (Math.min(4096, frame.height) << 14);
}

// One level of a layer: the member resampled by nearest neighbour to size x
// size, stored transposed (the level's rows run along the frame's columns),
// which is the frame's own column-major order.
export function resampleLevel(member, size) {
  const out = new Uint8Array(size * size);
  const { width, height, columns } = member;
  for (let x = 0; x < size; x++) {
    const sx = Math.floor((x * width) / size);
    for (let y = 0; y < size; y++) out[x * size + y] = columns[sx * height + Math.floor((y * height) / size)];
  }
  return out;
}

// The chain member a layer level of `size` is filled from: the coarsest whose
// both sides are still at least the size, else the frame itself.
export function memberFor(chain, size) {
  let best = chain[0];
  for (const m of chain) if (m.width >= size && m.height >= size) best = m;
  return best;
}

// The light map's changes as rectangles to upload one by one, or nothing
// when the whole map goes up: more than 48 rectangles, or rectangles covering
// more than half the map.
export function lightUploadPlan(rects, width, height) {
  const count = rects.length / 4;
  if (count > LIGHT_RECTS) return null;
  let area = 0;
  for (let k = 0; k < rects.length; k += 4) area += (rects[k + 2] - rects[k] + 1) * (rects[k + 3] - rects[k + 1] + 1);
  if (area > (width * height) / 2) return null;
  const list = [];
  for (let k = 0; k < rects.length; k += 4) list.push([rects[k], rects[k + 1], rects[k + 2], rects[k + 3]]);
  return list;
}
