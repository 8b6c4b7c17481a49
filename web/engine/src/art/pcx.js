// PCX pictures (wall and floor textures, the sky): 8 bits per pixel, one
// indexed plane or three RGB planes, run-length encoded.

const HEADER = 128;
const PALETTE_BYTES = 768;
const PALETTE_MARK = 12;

// No legacy picture comes near this; a header that claims more is broken or
// hostile, and decoding it would only exhaust memory.
export const PCX_MAX_PIXELS = 1 << 24;

function u16(bytes, at) {
  return bytes[at] | (bytes[at + 1] << 8);
}

// Decodes run-length data from offset 128 into `out` (or, without `out`, only
// walks it). Gives the offset just after the data.
function decodeRuns(bytes, total, out) {
  let pos = HEADER;
  let done = 0;
  while (done < total) {
    if (pos >= bytes.length) throw new Error(`PCX: data ended early at byte ${done} of ${total}`);
    const b = bytes[pos++];
    if ((b & 0xc0) === 0xc0) {
      const count = b & 0x3f;
      if (pos >= bytes.length) throw new Error("PCX: run count with no value");
      const value = bytes[pos++];
      if (done + count > total) throw new Error("PCX: run overruns the image");
      if (out) out.fill(value, done, done + count);
      done += count;
    } else {
      if (out) out[done] = b;
      done++;
    }
  }
  return pos;
}

function greyRamp() {
  const palette = new Uint8Array(PALETTE_BYTES);
  for (let i = 0; i < 256; i++) palette.fill(i, 3 * i, 3 * i + 3);
  return palette;
}

function findPalette(bytes, dataEnd) {
  const len = bytes.length;
  if (len - 769 >= dataEnd && bytes[len - 769] === PALETTE_MARK) return bytes.slice(len - PALETTE_BYTES);
  if (bytes[dataEnd] === PALETTE_MARK && len - (dataEnd + 1) >= PALETTE_BYTES) {
    return bytes.slice(dataEnd + 1, dataEnd + 1 + PALETTE_BYTES);
  }
  if (len - dataEnd === PALETTE_BYTES) return bytes.slice(dataEnd);
  return null;
}

export function readPcx(bytes) {
  if (bytes.length < HEADER) throw new Error("PCX: file shorter than its header");
  if (bytes[0] !== 10) throw new Error(`PCX: bad manufacturer byte 0x${bytes[0].toString(16).padStart(2, "0")}`);
  const bits = bytes[3];
  const planes = bytes[65];
  if (bits !== 8 || (planes !== 1 && planes !== 3)) {
    throw new Error(`PCX: unsupported ${bits}bpp/${planes} planes (expected 8 bits, 1 or 3 planes)`);
  }
  if (bytes[2] !== 1) throw new Error(`PCX: unsupported encoding ${bytes[2]}`);
  const width = u16(bytes, 8) - u16(bytes, 4) + 1;
  const height = u16(bytes, 10) - u16(bytes, 6) + 1;
  if (width <= 0 || height <= 0) throw new Error(`PCX: bad dimensions ${width}x${height}`);
  if (width * height > PCX_MAX_PIXELS) {
    throw new Error(`PCX: ${width}x${height} is too large (at most ${PCX_MAX_PIXELS} pixels)`);
  }
  const bytesPerLine = u16(bytes, 66);
  if (bytesPerLine < width) throw new Error(`PCX: ${bytesPerLine} bytes per line cannot hold ${width} pixels`);
  // Lines are padded to an even length and no more. A header that claims far
  // longer lines would size the decoded data by them, not by the picture:
  // a 1-pixel-wide picture of 65535-byte lines.
  if (bytesPerLine > width + (width % 2)) {
    throw new Error(`PCX: ${bytesPerLine} bytes per line is too long for a width of ${width}`);
  }

  const total = height * planes * bytesPerLine;
  // Each two bytes of data give at most 63 decoded ones; a header that asks for
  // more than the file could ever hold is walked without allocating, and fails
  // where its data runs out.
  const mostDecodable = Math.floor((bytes.length - HEADER) / 2) * 63 + ((bytes.length - HEADER) % 2);
  if (total > mostDecodable) decodeRuns(bytes, total, null);
  const lines = new Uint8Array(total);
  const dataEnd = decodeRuns(bytes, total, lines);

  const indices = new Uint8Array(width * height);
  let rgb;
  let palette;
  let ownPalette = false;
  if (planes === 1) {
    palette = findPalette(bytes, dataEnd);
    ownPalette = palette !== null;
    palette ??= greyRamp();
    for (let y = 0; y < height; y++) indices.set(lines.subarray(y * bytesPerLine, y * bytesPerLine + width), y * width);
  } else {
    palette = greyRamp();
    rgb = new Uint8Array(width * height * 3);
    for (let y = 0; y < height; y++) {
      const row = y * 3 * bytesPerLine;
      for (let x = 0; x < width; x++) {
        const o = 3 * (y * width + x);
        rgb[o] = lines[row + x];
        rgb[o + 1] = lines[row + bytesPerLine + x];
        rgb[o + 2] = lines[row + 2 * bytesPerLine + x];
      }
    }
  }
  // `ownPalette`: the file carried its colours (an indexed picture without a
  // palette is given the grey ramp, which says nothing about its colours).
  const image = { width, height, indices, palette, planes, ownPalette };
  if (rgb) image.rgb = rgb;
  return image;
}

// The picture as indices of `palette` (768 bytes, RGB). An RGB picture takes,
// for each colour, the nearest entry from 1 to 255 by a weighted distance;
// entry 0 is kept for transparency.
export function pcxToIndices(image, palette) {
  if (image.planes !== 3 || !image.rgb) return image.indices;
  const out = new Uint8Array(image.width * image.height);
  const chosen = new Map();
  const rgb = image.rgb;
  for (let p = 0; p < out.length; p++) {
    const r = rgb[3 * p];
    const g = rgb[3 * p + 1];
    const b = rgb[3 * p + 2];
    const key = (r << 16) | (g << 8) | b;
    let best = chosen.get(key);
    if (best === undefined) {
      let bestDistance = Infinity;
      best = 1;
      for (let i = 1; i < 256; i++) {
        const dr = r - palette[3 * i];
        const dg = g - palette[3 * i + 1];
        const db = b - palette[3 * i + 2];
        const distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (distance < bestDistance) {
          bestDistance = distance;
          best = i;
        }
      }
      chosen.set(key, best);
    }
    out[p] = best;
  }
  return out;
}

export function pcxToRgba(image, transparent = undefined) {
  const count = image.width * image.height;
  const out = new Uint8Array(count * 4);
  if (image.planes === 3 && image.rgb) {
    for (let p = 0; p < count; p++) {
      out[4 * p] = image.rgb[3 * p];
      out[4 * p + 1] = image.rgb[3 * p + 1];
      out[4 * p + 2] = image.rgb[3 * p + 2];
      out[4 * p + 3] = 255;
    }
    return out;
  }
  for (let p = 0; p < count; p++) {
    const index = image.indices[p];
    out[4 * p] = image.palette[3 * index];
    out[4 * p + 1] = image.palette[3 * index + 1];
    out[4 * p + 2] = image.palette[3 * index + 2];
    out[4 * p + 3] = index === transparent ? 0 : 255;
  }
  return out;
}
