// VSY1, the HD sky: a replacement for an arena's sky image at 2 to 8 times
// its size, used only when it was made from that arena's own native sky (the
// same size and CRC-32).

import { gunzipLimited, readHeader16, refusePlaceholder } from './packs.js';
import { textureCrc } from '../textureBank.js';
import { MIB } from '../artManifestsTable.js';

const PREFIX = 'HD sky pack';
const KEY = /^[a-z0-9][a-z0-9-]{0,23}$/;

export const skyPackLimits = Object.freeze({ compressed: 24 * MIB, inflated: 72 * MIB, index: 65536 });

const isInt = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;

// Reads the inflated bytes of a VSY1 pack → the `HdSkyPack` {key,
// placeholder, bytes, index, data}.
export function readSkyPack(bytes, { allowPlaceholder = false } = {}) {
  const fail = (reason) => new Error(`${PREFIX}: ${reason}`);
  const { index, data } = readHeader16(bytes, { magic: 'VSY1', prefix: PREFIX, indexLimit: skyPackLimits.index });
  if (index?.format !== 'VSY1' || index.version !== 1) throw fail('not an VSY1 index');
  if (typeof index.key !== 'string' || !KEY.test(index.key)) throw fail('bad key');
  if (![2, 4, 8].includes(index.scale)) throw fail('bad scale');
  if (index.kind !== 'indexed' && index.kind !== 'rgba') throw fail(`kind ${index.kind} not supported`);
  if (typeof index.placeholder !== 'boolean' || typeof index.source !== 'string') throw fail('bad header fields');
  if (!isInt(index.nativeW, 1, 2048) || !isInt(index.nativeH, 1, 2048) || !isInt(index.nativeCrc, 0, 0xffffffff)) throw fail('bad native fields');
  const { scale, nativeW, nativeH } = index;
  if (index.width !== nativeW * scale || index.height !== nativeH * scale) {
    throw fail(`${index.width}x${index.height} is not ${scale}x ${nativeW}x${nativeH}`);
  }
  if (index.kind === 'indexed' && !(Array.isArray(index.palette) && index.palette.length === 768 && index.palette.every((v) => isInt(v, 0, 255)))) {
    throw fail('bad palette');
  }
  if (data.byteLength !== index.width * index.height * (index.kind === 'rgba' ? 4 : 1)) throw fail('pixel data size');
  refusePlaceholder(index, PREFIX, allowPlaceholder);
  return { key: index.key, placeholder: index.placeholder, bytes: data.byteLength, index, data };
}

// Inflates a served VSY1 pack (at most 72 MiB) and reads it.
export async function loadSkyPack(bytes, { allowPlaceholder = false } = {}) {
  const inflated = await gunzipLimited(bytes, skyPackLimits.compressed, skyPackLimits.inflated, PREFIX);
  return readSkyPack(inflated, { allowPlaceholder });
}

const opaque = (r, g, b) => ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0;

// Matches an HD sky to the arena's native sky {width, height, abgr,
// horizonRow, pixelsPerRadian, nativeCrc?} → {sky} to draw, or {why} not.
export function matchSky(pack, nativeSky) {
  const { index, data } = pack;
  if (nativeSky.width !== index.nativeW || nativeSky.height !== index.nativeH) {
    return { why: `native size ${nativeSky.width}x${nativeSky.height}, the pack's ${index.nativeW}x${index.nativeH}` };
  }
  const abgr = nativeSky.abgr;
  const crc = nativeSky.nativeCrc ?? textureCrc(new Uint8Array(abgr.buffer, abgr.byteOffset, abgr.byteLength));
  if (crc >>> 0 !== index.nativeCrc) return { why: 'native sky differs (another Backgrnd.pcx)' };
  const { width, height, scale } = index;
  const pixels = new Uint32Array(width * height);
  const sky = {
    width, height, scale,
    horizonRow: nativeSky.horizonRow * scale,
    pixelsPerRadian: nativeSky.pixelsPerRadian * scale,
    abgr: pixels,
  };
  if (index.kind === 'rgba') {
    for (let i = 0; i < pixels.length; i++) pixels[i] = opaque(data[4 * i], data[4 * i + 1], data[4 * i + 2]);
  } else {
    const palette = new Uint32Array(256);
    for (let i = 0; i < 256; i++) palette[i] = opaque(index.palette[3 * i], index.palette[3 * i + 1], index.palette[3 * i + 2]);
    for (let i = 0; i < pixels.length; i++) pixels[i] = palette[data[i]];
    sky.indices = data;
    sky.palette = palette;
  }
  return { sky };
}
