// VSK1, the spell skin: the cosmetic art a player wears on a spell (its
// flight, impact and, from version 2, particle and spark animations), and
// the page's library of skins loaded on demand. Skin parts decode on the
// page, one at a time through the part queue, so a frame is never held up
// for long; the compressed atlases are dropped once every part is decoded.
//
// For other screens (the spellbook's skin preview among them) the library is
// the way in: `spellSkinLibrary.want(key)`, then on `onReady(key)` (or
// `addReadyListener`) `ready(key, part)`, `count(key, part)` and
// `frame(key, part, n)` (an FxFrame: `levels`, level 0 first, each with
// w, h, ox, oy, cw, ch and column-major `rgba` words).

import { listenerFault } from './packs.js';
import { readHeader12, loadArtPack, readLenientList, keptRead, isArtKey } from './packs.js';
import { checkAtlasPair, checkBlob } from './spellFxPack.js';
import { cutFrame, decodeChecked, decodeImage, mipChain, partQueue as pagePartQueue } from '../fxDecode.js';
import { lenientManifests } from '../artManifestsTable.js';

const PREFIX = 'spell skin pack';
const KEY = /^[a-z0-9][a-z0-9-]{0,23}$/;
export const SKIN_PARTS = Object.freeze(['flight', 'impact', 'particles', 'sparks']);
const V2_PARTS = Object.freeze(['particles', 'sparks']);
const RELEASED = 'its compressed atlases were released (every part decoded): re-read the pack to decode again';

export const skinPackLimits = Object.freeze({ size: 4 * 1048576, index: 262144, blobs: 8, blobSide: 4096 });

const isInt = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;
const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isPow2 = (n) => n > 0 && (n & (n - 1)) === 0;

function validatePart(name, part, index, used) {
  const fail = (reason) => new Error(`${PREFIX}: ${name}: ${reason}`);
  const v2 = index.version === 2;
  if (!isRecord(part) || !Array.isArray(part.frames) || part.frames.length < 1 || part.frames.length > 32) throw fail('frames');
  if (part.frameW !== undefined || part.frameH !== undefined) {
    if (!v2) throw fail('a version 2 frame size');
    if ((part.frameW !== undefined && !isInt(part.frameW, 1, 1024)) || (part.frameH !== undefined && !isInt(part.frameH, 1, 1024))) throw fail('bad frame size');
  }
  if (!isInt(part.frameMs, 1, 60000)) throw fail('frame time');
  const atlas = checkAtlasPair(part, index.blobs, used, fail);
  const fw = part.frameW ?? index.frameW;
  const fh = part.frameH ?? index.frameH;
  part.frames.forEach((f, n) => {
    if (!isRecord(f) || !isInt(f.w, 1, fw) || !isInt(f.h, 1, fh) || !isInt(f.ox, 0, fw - f.w) || !isInt(f.oy, 0, fh - f.h)) throw fail(`frame ${n} rectangle`);
    if (!isInt(f.x, 0, atlas.width - f.w) || !isInt(f.y, 0, atlas.height - f.h)) throw fail(`frame ${n} outside its atlas`);
  });
}

// Reads a VSK1 pack → {index, blobs} (the blob area, copied).
export function readSkinPack(bytes) {
  const fail = (reason) => new Error(`${PREFIX}: ${reason}`);
  if (!(bytes?.byteLength >= 12 && bytes.byteLength <= skinPackLimits.size)) throw fail('invalid size');
  const version = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).getUint16(4, true);
  const { index, data } = readHeader12(bytes, {
    magic: 'VSK1', version: version === 2 ? 2 : 1, prefix: PREFIX, limit: skinPackLimits.size, indexLimit: skinPackLimits.index,
  });
  if (typeof index.key !== 'string' || !KEY.test(index.key)) throw fail('bad key');
  if (!isInt(index.frameW, 1, 1024) || !isInt(index.frameH, 1, 1024) || !isInt(index.scale, 1, 8) || !isPow2(index.scale)) throw fail('bad frame size or scale');
  if (index.intensity !== undefined && !(typeof index.intensity === 'number' && index.intensity >= 0.1 && index.intensity <= 4)) throw fail('bad intensity');
  if (!Array.isArray(index.blobs) || index.blobs.length < 1 || index.blobs.length > skinPackLimits.blobs) throw fail('blobs');
  index.blobs.forEach((blob, i) => checkBlob(blob, i, data.byteLength, skinPackLimits.blobSide, fail));
  const used = new Set();
  for (const name of SKIN_PARTS) {
    const part = index[name];
    if (V2_PARTS.includes(name)) {
      if (part === undefined) continue;
      if (index.version !== 2) throw fail(`${name}: a version 2 part`);
    }
    validatePart(name, part, index, used);
  }
  return { index, blobs: data.slice() };
}

// One spell skin with its parts decoded on demand. `queue` is the part
// queue the decodings run in (the page's, unless a test gives its own).
export class SpellSkinPack {
  onDecoded = undefined;
  failures = [];
  #index;
  #area;
  #decoder;
  #queue;
  #parts = new Map(); // part → {state, promise, frames}

  constructor(bytes, decoder = decodeImage, { queue = pagePartQueue } = {}) {
    const { index, blobs } = readSkinPack(bytes);
    this.#index = index;
    this.#area = blobs;
    this.#decoder = decoder;
    this.#queue = queue;
  }

  get key() {
    return this.#index.key;
  }

  get index() {
    return this.#index;
  }

  // The parts this pack has, in their order.
  get parts() {
    return SKIN_PARTS.filter((p) => this.#index[p] !== undefined);
  }

  has(part) {
    return SKIN_PARTS.includes(part) && this.#index[part] !== undefined;
  }

  count(part) {
    return this.has(part) ? this.#index[part].frames.length : 0;
  }

  // The compressed bytes of blob i, until every part has been decoded.
  blob(i) {
    if (!this.#area) throw new Error(RELEASED);
    const b = this.#index.blobs[i];
    return { bytes: this.#area.subarray(b.offset, b.offset + b.length), codec: b.codec, width: b.width, height: b.height };
  }

  async #decode(name, yieldIfDue) {
    const part = this.#index[name];
    const atlas = await decodeChecked(this.#decoder, this.blob(part.blob));
    await yieldIfDue();
    const mask = part.emit === undefined ? undefined : await decodeChecked(this.#decoder, this.blob(part.emit));
    const fw = part.frameW ?? this.#index.frameW;
    const fh = part.frameH ?? this.#index.frameH;
    const intensity = this.#index.intensity ?? 1;
    const cut = new Map();
    const frames = [];
    for (const f of part.frames) {
      const rect = `${f.x},${f.y},${f.w},${f.h},${f.ox},${f.oy}`;
      let frame = cut.get(rect);
      if (!frame) {
        await yieldIfDue();
        frame = mipChain(cutFrame(atlas, f.x, f.y, f.w, f.h, fw, fh, f.ox, f.oy, 1, intensity, mask), this.#index.scale);
        cut.set(rect, frame);
      }
      frames.push(frame);
    }
    return frames;
  }

  // The decoded frames of a part when ready; otherwise starts decoding it.
  ensure(part) {
    if (!this.has(part)) return undefined;
    const known = this.#parts.get(part);
    if (known) return known.state === 'ready' ? known.frames : undefined;
    const entry = { state: 'decoding', promise: undefined, frames: undefined };
    this.#parts.set(part, entry);
    entry.promise = this.#queue((yieldIfDue) => this.#decode(part, yieldIfDue)).then(
      (frames) => {
        entry.frames = frames;
        entry.state = 'ready';
      },
      (error) => {
        entry.state = 'none';
        this.failures.push(`${part}: ${error?.message ?? error}`);
      },
    ).then(() => {
      if (this.parts.every((p) => ['ready', 'none'].includes(this.#parts.get(p)?.state))) this.#area = undefined;
      try {
        this.onDecoded?.(part);
      } catch (error) {
        listenerFault(this.onDecoded, error);
      }
    });
    return undefined;
  }

  warm() {
    for (const part of this.parts) this.ensure(part);
  }

  ready(part) {
    return this.#parts.get(part)?.state === 'ready';
  }

  failed(part) {
    return this.#parts.get(part)?.state === 'none';
  }

  async settled() {
    for (;;) {
      const pending = [...this.#parts.values()].filter((e) => e.state === 'decoding').map((e) => e.promise);
      if (pending.length === 0) return;
      await Promise.all(pending);
    }
  }

  // Frame ⌊n⌋ of a decoded part, held to its frames.
  frame(part, n) {
    const entry = this.#parts.get(part);
    if (entry?.state !== 'ready') return undefined;
    const i = Math.min(Math.max(Math.floor(Number(n) || 0), 0), entry.frames.length - 1);
    return entry.frames[i];
  }
}

const sortedKeys = (iterable) => [...iterable].sort();

// The page's spell skins by art key, loaded from /art/skins.json when asked
// for. A failed skin stays failed for the page's life.
export class SpellSkinLibrary {
  onReady = undefined;
  #fetch;
  #decoder;
  #queue;
  #manifest;
  #packs = new Map();
  #loading = new Set();
  #failed = new Map();
  #prefetched = new Set();
  #listeners = new Set();

  // `fetch`: the fetch function; `decoder` and `queue` for the packs.
  constructor({ fetch = (...args) => globalThis.fetch(...args), decoder = decodeImage, queue = pagePartQueue } = {}) {
    this.#fetch = fetch;
    this.#decoder = decoder;
    this.#queue = queue;
    this.#manifest = keptRead(() => readLenientList(undefined, this.#fetch, lenientManifests.skins));
  }

  // Another listener of `onReady`; returns its removal.
  addReadyListener(listener) {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  #announce(key) {
    for (const listener of [this.onReady, ...this.#listeners]) {
      try {
        listener?.(key);
      } catch (error) {
        listenerFault(listener, error);
      }
    }
  }

  pack(key) {
    return this.#packs.get(key);
  }

  frame(key, part, n) {
    const pack = this.#packs.get(key);
    if (!pack) {
      this.want(key);
      return undefined;
    }
    pack.ensure(part);
    return pack.frame(part, n);
  }

  count(key, part) {
    return this.#packs.get(key)?.count(part) ?? 0;
  }

  ready(key, part) {
    return this.#packs.get(key)?.ready(part) ?? false;
  }

  missing(key) {
    return this.#failed.has(key);
  }

  failure(key) {
    return this.#failed.get(key);
  }

  // The key to draw now: the key unless it failed and a fallback is given
  // (the fallback is then requested).
  drawn(key, fallback = undefined) {
    if (this.#packs.has(key) || fallback === undefined || !this.#failed.has(key)) return key;
    this.want(fallback);
    return fallback;
  }

  want(key) {
    if (!isArtKey(key) || this.#packs.has(key) || this.#loading.has(key) || this.#failed.has(key)) return;
    this.#loading.add(key);
    this.#load(key).finally(() => this.#loading.delete(key));
  }

  async #load(key) {
    const label = `Spell skin (${key})`;
    try {
      const entries = await this.#manifest();
      const entry = entries.find((e) => e.key === key);
      if (!entry) throw new Error(`Spell skin ${key}: not on this server`);
      const fetchEntry = (url, init) => (url === 'spell-skin:entry'
        ? Promise.resolve(new Response(JSON.stringify(entry), { headers: { 'content-type': 'application/json' } }))
        : this.#fetch(url, init));
      const pack = await loadArtPack({
        label, manifestUrl: 'spell-skin:entry', maxBytes: skinPackLimits.size, decode: (bytes) => new SpellSkinPack(bytes, this.#decoder, { queue: this.#queue }),
      }, undefined, fetchEntry);
      if (pack.key !== key) throw new Error(`Spell skin ${key}: the pack is ${pack.key}'s`);
      this.#packs.set(key, pack);
      pack.onDecoded = () => this.#announce(key);
      pack.warm();
    } catch (error) {
      this.#failed.set(key, error?.message ?? String(error));
    }
    this.#announce(key);
  }

  // Warms the HTTP cache with a skin's pack; every failure is ignored.
  prefetch(key) {
    if (!isArtKey(key) || this.#packs.has(key) || this.#loading.has(key) || this.#failed.has(key) || this.#prefetched.has(key)) return;
    this.#prefetched.add(key);
    (async () => {
      const entry = (await this.#manifest()).find((e) => e.key === key);
      if (!entry) return;
      const answer = await this.#fetch(entry.url, { priority: 'low' });
      const reader = answer.body?.getReader();
      if (!reader) return;
      while (!(await reader.read()).done) {
        // the body is read only to land in the cache
      }
    })().catch(() => {});
  }

  get prefetched() {
    return sortedKeys([...this.#prefetched].filter((k) => !this.#packs.has(k)));
  }

  get state() {
    return { ready: sortedKeys(this.#packs.keys()), loading: sortedKeys(this.#loading), failed: sortedKeys(this.#failed.keys()) };
  }
}

// The page's library (the sprite bank's skins and the spellbook's previews).
export const spellSkinLibrary = new SpellSkinLibrary();
