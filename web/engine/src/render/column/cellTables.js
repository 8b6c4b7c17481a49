// What the column renderer works out once per world so that its rays cross the
// grid cheaply: how each cell is sampled, which plain cells are alike, how far
// a shaped floor rises, how far each void region reaches, and the highest and
// lowest surface of every 8 x 8-cell block.

import { OPEN, SKY_HEIGHT } from "../../world/gridMap.js";
import { shapeHeight, shapeMax } from "../../world/cellShapes.js";

export const CELL = 64;
export const BLOCK_CELLS = 8;
export const BLOCK = CELL * BLOCK_CELLS;
// A wall open to the sky is drawn this far above the higher of its two floors.
export const SKY_WALL = 384;

// How a cell is sampled: its fields as they stand, its fields with its floor
// and ceiling shapes added, or the grid's full render surface.
export const FULL = 0;
export const PLAIN = 1;
export const SHAPED = 2;

const NO_KEY = -1;

function hasUpper(ceilH, roofH) {
  return roofH !== OPEN && roofH >= ceilH;
}

// The upper ceiling of a cell's upper level, or +Infinity for none.
export function upperTop(up, roofH) {
  const h = up[14];
  if (h === 0 || h === OPEN || h >= SKY_HEIGHT || h <= roofH) return Infinity;
  return h;
}

function openToSky(raw) {
  if (raw[4] === OPEN) return true;
  if (!hasUpper(raw[4], raw[5])) return false;
  const u = raw[14];
  return !(u > raw[5] && u < SKY_HEIGHT);
}

// Per cell: its sampling kind, its plain class (-1 when not plain) and, for the
// others, the greatest rise of its floor above its floor height.
export function buildCellFlags(grid) {
  const { width, height } = grid;
  const count = width * height;
  const flags = new Uint8Array(count);
  const classes = new Int32Array(count).fill(-1);
  const cellUp = new Float64Array(count);
  const classOf = new Map();
  const probe = {};
  for (let cy = 0; cy < height; cy++) {
    for (let cx = 0; cx < width; cx++) {
      const k = cy * width + cx;
      const raw = grid.fields(cx, cy);
      const tile = raw[6] !== 0;
      const slopeIds = (raw[16] & 255) !== 0 || (raw[17] & 255) !== 0;
      const shapes = (raw[9] & 255) !== 0 || (raw[10] & 255) !== 0;
      if (!tile && !slopeIds && !shapes) {
        flags[k] = PLAIN;
        let key = "";
        for (let f = 0; f < raw.length; f++) if (f < 3 || f > 5) key += `${raw[f]},`;
        let id = classOf.get(key);
        if (id === undefined) {
          id = classOf.size;
          classOf.set(key, id);
        }
        classes[k] = id;
        continue;
      }
      flags[k] = !tile && !slopeIds ? SHAPED : FULL;
      let rise = 0;
      if (tile) {
        for (let i = 0; i < 8; i++) {
          for (let j = 0; j < 8; j++) {
            const x = cx * CELL + 8 * i + 4;
            const y = cy * CELL + 8 * j + 4;
            const floor = grid.renderSurfaceAt(x, y, probe).floorH;
            rise = Math.max(rise, floor - raw[3] - shapeHeight(raw[9] & 255, x, y));
          }
        }
      }
      cellUp[k] = rise + shapeMax(raw[9] & 255) + ((raw[16] & 255) !== 0 ? 256 : 0);
    }
  }
  return { flags, classes, cellUp };
}

// Per void cell, one more than its distance in cells (the larger of the two
// axes) to the nearest cell that is not of its own kind; 0 elsewhere. Void
// cells near a thin wall are left out so that no ray jumps past one.
export function buildVoidSkip(grid, doors) {
  const { width, height } = grid;
  const count = width * height;
  const keys = new Float64Array(count).fill(NO_KEY);
  for (let cy = 0; cy < height; cy++) {
    for (let cx = 0; cx < width; cx++) {
      if (!grid.isVoid(cx, cy)) continue;
      const raw = grid.fields(cx, cy);
      keys[cy * width + cx] = (raw[0] & 0xffff) + (raw[2] & 0xffff) * 65536;
    }
  }
  for (const thin of doors?.allThins?.() ?? []) {
    if (!thin) continue;
    const reach = thin.length() + CELL;
    const x0 = Math.max(0, Math.floor((Math.min(thin.x1, thin.x2) - reach) / CELL));
    const x1 = Math.min(width - 1, Math.floor((Math.max(thin.x1, thin.x2) + reach) / CELL));
    const y0 = Math.max(0, Math.floor((Math.min(thin.y1, thin.y2) - reach) / CELL));
    const y1 = Math.min(height - 1, Math.floor((Math.max(thin.y1, thin.y2) + reach) / CELL));
    for (let cy = y0; cy <= y1; cy++) for (let cx = x0; cx <= x1; cx++) keys[cy * width + cx] = NO_KEY;
  }
  const skip = new Uint8Array(count);
  const queue = new Int32Array(count);
  let tail = 0;
  for (let cy = 0; cy < height; cy++) {
    for (let cx = 0; cx < width; cx++) {
      const k = cy * width + cx;
      if (keys[k] === NO_KEY) continue;
      let seed = cx === 0 || cy === 0 || cx === width - 1 || cy === height - 1;
      for (let dy = -1; dy <= 1 && !seed; dy++) {
        for (let dx = -1; dx <= 1 && !seed; dx++) {
          if (keys[(cy + dy) * width + cx + dx] !== keys[k]) seed = true;
        }
      }
      if (seed) {
        skip[k] = 1;
        queue[tail++] = k;
      }
    }
  }
  for (let head = 0; head < tail; head++) {
    const k = queue[head];
    const cx = k % width;
    const cy = (k - cx) / width;
    for (let dy = -1; dy <= 1; dy++) {
      for (let dx = -1; dx <= 1; dx++) {
        const nx = cx + dx;
        const ny = cy + dy;
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        const n = ny * width + nx;
        if (skip[n] !== 0 || keys[n] !== keys[k]) continue;
        skip[n] = Math.min(255, skip[k] + 1);
        queue[tail++] = n;
      }
    }
  }
  return { keys, skip };
}

// The highest and lowest surface of every block of 8 x 8 cells, so that a ray
// whose remaining blocks cannot reach a row stops drawing there.
export class HeightBounds {
  constructor(grid, cellUp) {
    this.grid = grid;
    this.cellUp = cellUp;
    this.bw = Math.ceil(grid.width / BLOCK_CELLS);
    this.bh = Math.ceil(grid.height / BLOCK_CELLS);
    this.hi = new Float64Array(this.bw * this.bh);
    this.lo = new Float64Array(this.bw * this.bh);
    this.heights = new Int16Array(grid.width * grid.height * 3);
    this.thinShape = new Float64Array(0);
    this.stale = true;
  }

  // Rebuilds when a cell's floor, ceiling or roof or a thin wall's place, foot
  // or height changed since the last look (moving floors, doors).
  refresh(doors) {
    const cells = this.grid.cells;
    const heights = this.heights;
    let changed = this.stale;
    for (let k = 0, f = 0; k < heights.length; k += 3, f += 19) {
      if (heights[k] !== cells[f + 3] || heights[k + 1] !== cells[f + 4] || heights[k + 2] !== cells[f + 5]) {
        heights[k] = cells[f + 3];
        heights[k + 1] = cells[f + 4];
        heights[k + 2] = cells[f + 5];
        changed = true;
      }
    }
    const thins = doors?.allThins?.() ?? [];
    if (this.thinShape.length !== thins.length * 6) {
      this.thinShape = new Float64Array(thins.length * 6).fill(NaN);
      changed = true;
    }
    for (let i = 0; i < thins.length; i++) {
      const t = thins[i];
      const s = this.thinShape;
      const o = 6 * i;
      const x1 = t ? t.x1 : NaN;
      const y1 = t ? t.y1 : NaN;
      const x2 = t ? t.x2 : NaN;
      const y2 = t ? t.y2 : NaN;
      const z = t ? t.z : NaN;
      const h = t ? t.height : NaN;
      if (!Object.is(s[o], x1) || !Object.is(s[o + 1], y1) || !Object.is(s[o + 2], x2) || !Object.is(s[o + 3], y2) || !Object.is(s[o + 4], z) || !Object.is(s[o + 5], h)) {
        s[o] = x1;
        s[o + 1] = y1;
        s[o + 2] = x2;
        s[o + 3] = y2;
        s[o + 4] = z;
        s[o + 5] = h;
        changed = true;
      }
    }
    if (changed) this.#rebuild(thins);
    this.stale = false;
    return changed;
  }

  #rebuild(thins) {
    const { grid, bw, bh, hi, lo, cellUp } = this;
    const { width, height } = grid;
    hi.fill(-Infinity);
    lo.fill(Infinity);
    for (let cy = 0; cy < height; cy++) {
      for (let cx = 0; cx < width; cx++) {
        const raw = grid.fields(cx, cy);
        let sky = openToSky(raw);
        if (!sky) {
          sky =
            (cx > 0 && openToSky(grid.fields(cx - 1, cy))) ||
            (cy > 0 && openToSky(grid.fields(cx, cy - 1))) ||
            (cx < width - 1 && openToSky(grid.fields(cx + 1, cy))) ||
            (cy < height - 1 && openToSky(grid.fields(cx, cy + 1)));
        }
        let top = raw[3] + cellUp[cy * width + cx] + (sky ? SKY_WALL : 0);
        if (raw[4] !== OPEN) top = Math.max(top, raw[4]);
        if (raw[5] !== OPEN) top = Math.max(top, raw[5]);
        if (raw[14] > raw[5] && raw[14] < SKY_HEIGHT) top = Math.max(top, raw[14]);
        const b = Math.floor(cy / BLOCK_CELLS) * bw + Math.floor(cx / BLOCK_CELLS);
        if (top > hi[b]) hi[b] = top;
        if (raw[3] - CELL < lo[b]) lo[b] = raw[3] - CELL;
      }
    }
    for (const t of thins) {
      if (!t) continue;
      const bx0 = Math.max(0, Math.floor(Math.min(t.x1, t.x2) / BLOCK) - 1);
      const bx1 = Math.min(bw - 1, Math.floor(Math.max(t.x1, t.x2) / BLOCK) + 1);
      const by0 = Math.max(0, Math.floor(Math.min(t.y1, t.y2) / BLOCK) - 1);
      const by1 = Math.min(bh - 1, Math.floor(Math.max(t.y1, t.y2) / BLOCK) + 1);
      for (let by = by0; by <= by1; by++) {
        for (let bx = bx0; bx <= bx1; bx++) {
          const b = by * bw + bx;
          hi[b] = Math.max(hi[b], t.z + t.height, t.z);
          lo[b] = Math.min(lo[b], t.z, t.z + t.height);
        }
      }
    }
  }
}
