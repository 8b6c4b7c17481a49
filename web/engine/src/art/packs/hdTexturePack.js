// VTX1, the HD texture pack: wall, floor and ceiling textures as indexed
// texels with mip levels, each matched to the legacy texture it replaces by
// its native size, colour table and texel checksum (the texture bank does
// the matching). The strip workers get the index and data already parsed and
// only check them again.

import { gunzipLimited, readHeader16, refusePlaceholder } from './packs.js';
import { MIB } from '../artManifestsTable.js';

const PREFIX = 'HD texture pack';
const KEY = /^[a-z0-9][a-z0-9-]{0,23}$/;
const NAME = /^[a-z0-9_-]{1,32}$/;
const MAX_SIDE = 4096;

export const hdTextureLimits = Object.freeze({ compressed: 64 * MIB, inflated: 160 * MIB, index: 4 * MIB });

const isInt = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;
const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isPow2 = (n) => n > 0 && (n & (n - 1)) === 0;

// The smallest power of two not below n, at most 4096.
const pow2 = (n) => Math.min(MAX_SIDE, 2 ** Math.ceil(Math.log2(n)));

// Checks a VTX1 index against the length of its data; throws the pack's texts.
export function checkHdTextureIndex(index, dataLength) {
  const fail = (reason) => new Error(`${PREFIX}: ${reason}`);
  if (!isRecord(index) || index.format !== 'VTX1' || index.version !== 1) throw fail('not an VTX1 index');
  if (typeof index.key !== 'string' || !KEY.test(index.key)) throw fail('bad key');
  if (![2, 4, 8].includes(index.scale)) throw fail('bad scale');
  if (index.kind !== 'indexed') throw fail(`kind ${index.kind} not supported`);
  if (typeof index.placeholder !== 'boolean' || typeof index.source !== 'string') throw fail('bad header fields');
  const { textures, scale } = index;
  if (!Array.isArray(textures) || textures.length < 1 || textures.length > 1024) throw fail('bad texture list');
  const seen = new Set();
  for (const t of textures) {
    const name = isRecord(t) ? t.name : undefined;
    if (typeof name !== 'string' || !NAME.test(name) || seen.has(`${name}|${t.colorTable}`)) throw fail(`bad or repeated name ${name}`);
    seen.add(`${name}|${t.colorTable}`);
    if (!isInt(t.nativeW, 1, 1024) || !isInt(t.nativeH, 1, 1024) || !isInt(t.nativeCrc, 0, 0xffffffff) || !isInt(t.colorTable, 0, 65535)
      || typeof t.keyed !== 'boolean') {
      throw fail(`${name}: bad native fields`);
    }
    const { levels } = t;
    if (!Array.isArray(levels) || levels.length < 1 || levels.length > 13 || !levels.every((l) => isRecord(l) && Number.isInteger(l.w) && Number.isInteger(l.h))) {
      throw fail(`${name}: bad levels`);
    }
    const [w0, h0] = [levels[0].w, levels[0].h];
    if (!isPow2(w0) || !isPow2(h0)) throw fail(`${name}: size must be a power of two`);
    if (w0 !== pow2(t.nativeW * scale) || h0 !== pow2(t.nativeH * scale)) throw fail(`${name}: ${w0}x${h0} is not ${scale}x ${t.nativeW}x${t.nativeH}`);
    levels.forEach((l, i) => {
      if (l.w !== Math.max(1, w0 >> i) || l.h !== Math.max(1, h0 >> i)) throw fail(`${name}: level ${i} size`);
      if (!Number.isInteger(l.offset) || l.offset < 0 || l.offset + l.w * l.h > dataLength) throw fail(`${name}: level ${i} outside the data`);
    });
  }
}

export class HdTexturePack {
  #index;
  #data;
  #byName = new Map(); // lower-case name → [entries]

  // `index` and `data` as read from the pack (or as a strip worker receives
  // them); the index is checked against the data.
  constructor(index, data, { allowPlaceholder = false } = {}) {
    checkHdTextureIndex(index, data.byteLength);
    refusePlaceholder(index, PREFIX, allowPlaceholder);
    this.#index = index;
    this.#data = data;
    for (const t of index.textures) {
      const name = t.name.toLowerCase();
      if (!this.#byName.has(name)) this.#byName.set(name, []);
      this.#byName.get(name).push(t);
    }
  }

  get key() {
    return this.#index.key;
  }

  get scale() {
    return this.#index.scale;
  }

  get placeholder() {
    return this.#index.placeholder;
  }

  get bytes() {
    return this.#data.byteLength;
  }

  get index() {
    return this.#index;
  }

  get data() {
    return this.#data;
  }

  // The entry of a name, preferring the one made for `colorTable`.
  entry(name, colorTable) {
    const list = this.#byName.get(String(name ?? '').toLowerCase());
    if (!list) return undefined;
    return list.find((t) => t.colorTable === colorTable) ?? list[0];
  }

  // Level i of an entry as column-major indices, a view of the pack's data.
  level(entry, i) {
    const l = entry?.levels?.[i];
    if (!l) return undefined;
    return { width: l.w, height: l.h, columns: this.#data.subarray(l.offset, l.offset + l.w * l.h) };
  }
}

// Inflates (refusing more than 160 MiB) and reads a served VTX1 pack.
export async function loadHdTexturePack(bytes, { allowPlaceholder = false } = {}) {
  const inflated = await gunzipLimited(bytes, hdTextureLimits.compressed, hdTextureLimits.inflated, PREFIX);
  const { index, data } = readHeader16(inflated, { magic: 'VTX1', prefix: PREFIX, indexLimit: hdTextureLimits.index });
  return new HdTexturePack(index, data, { allowPlaceholder });
}
