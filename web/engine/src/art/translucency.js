// See-through surfaces: a texel's strength (0 to 31) blends it with what lies
// behind through the legacy 65,536-entry table (an RGB565 colour to a palette
// index) and the colour table of the surface's translucency table number.
// Packed colours are 32-bit with red in the low byte and alpha in the top.

import { COL_ENTRIES, COL_LEVELS, parseCol, rgb565 } from "../data/colourTables.js";

export const LOOKUP_ENTRIES = 65536;

function packedRows(col) {
  const packed = new Uint32Array(COL_LEVELS * COL_ENTRIES);
  for (let i = 0; i < packed.length; i++) {
    const { r, g, b } = rgb565(col.entries[i]);
    packed[i] = (0xff000000 | (b << 16) | (g << 8) | r) >>> 0;
  }
  return packed;
}

export class TranslucencyTable {
  #tables = new Map();

  // `lookup`: the 65,536 palette indices; `colourFiles`: a map from table
  // number to the bytes of its colour-table file.
  constructor(lookup, colourFiles = new Map()) {
    if (!lookup || lookup.length !== LOOKUP_ENTRIES) throw new Error("TRAN565.TRA must contain 65536 indices");
    this.lookupTable = Uint8Array.from(lookup);
    for (const [table, bytes] of colourFiles) this.#tables.set(Number(table), packedRows(parseCol(bytes)));
  }

  has(table) {
    return this.#tables.has(table);
  }

  tables() {
    return [...this.#tables.keys()].sort((a, b) => a - b);
  }

  // The table's 33 x 256 colours as RGBA bytes (row 32 - s for strength s).
  tableRgba(table) {
    const packed = this.#tables.get(table);
    if (!packed) return undefined;
    const rgba = new Uint8Array(packed.length * 4);
    for (let i = 0; i < packed.length; i++) {
      const p = packed[i];
      rgba[4 * i] = p & 255;
      rgba[4 * i + 1] = (p >>> 8) & 255;
      rgba[4 * i + 2] = (p >>> 16) & 255;
      rgba[4 * i + 3] = p >>> 24;
    }
    return rgba;
  }

  blend(strength, pixel, table) {
    const t = strength | 0;
    const packed = t === 0 ? undefined : this.#tables.get(table);
    if (!packed) return pixel;
    const key = (((pixel & 0xff) >> 3) << 11) | ((((pixel >>> 8) & 0xff) >> 2) << 5) | (((pixel >>> 16) & 0xff) >> 3);
    return packed[(32 - (t & 31)) * COL_ENTRIES + this.lookupTable[key]];
  }

  // Blends `image` (`width`, `height`, column-major strengths in `columns`)
  // scaled by `scale` onto the canvas at (x, y).
  draw(ctx, image, x, y, scale, table) {
    if (!this.has(table) || !(scale > 0)) return;
    const left = Math.round(x);
    const top = Math.round(y);
    const x0 = Math.max(0, left);
    const y0 = Math.max(0, top);
    const x1 = Math.min(ctx.canvas.width, left + Math.round(image.width * scale));
    const y1 = Math.min(ctx.canvas.height, top + Math.round(image.height * scale));
    if (x1 <= x0 || y1 <= y0) return;
    const data = ctx.getImageData(x0, y0, x1 - x0, y1 - y0);
    const pixels = new Uint32Array(data.data.buffer, data.data.byteOffset, data.data.length / 4);
    const w = x1 - x0;
    for (let py = y0; py < y1; py++) {
      const ty = Math.min(image.height - 1, Math.floor((py - top) / scale));
      for (let px = x0; px < x1; px++) {
        const tx = Math.min(image.width - 1, Math.floor((px - left) / scale));
        const texel = image.columns[tx * image.height + ty];
        if (!texel) continue;
        const at = (py - y0) * w + (px - x0);
        pixels[at] = this.blend(texel, pixels[at], table);
      }
    }
    ctx.putImageData(data, x0, y0);
  }
}

// The palette index (1 to 255) nearest to a dull grey-violet, which stands in
// for textures that are missing. `palette`: 256 packed colours, or RGB
// triplets in a byte array; 1 without one.
export function neutralIndex(palette) {
  if (!palette) return 1;
  const rgb = palette instanceof Uint8Array || palette instanceof Uint8ClampedArray;
  let best = 1;
  let bestD = Infinity;
  for (let i = 1; i < 256; i++) {
    let r;
    let g;
    let b;
    if (rgb) {
      if (3 * i + 2 >= palette.length) break;
      [r, g, b] = [palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]];
    } else {
      if (i >= palette.length) break;
      const p = palette[i];
      [r, g, b] = [p & 255, (p >>> 8) & 255, (p >>> 16) & 255];
    }
    const d = (r - 44) ** 2 + (g - 42) ** 2 + (b - 50) ** 2;
    if (d < bestD) {
      best = i;
      bestD = d;
    }
  }
  return best;
}
