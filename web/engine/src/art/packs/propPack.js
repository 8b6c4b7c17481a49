// VPR1, the HD prop pack: atlases of props and of order-coloured objects (the
// shared "objects" pack), each image matched to the legacy sprite it replaces
// by its sheet and a checksum. Images decode on first use, on the page; an
// image with a tint mask is recoloured per order on demand.

import { readHeader12, refusePlaceholder } from './packs.js';
import { checkBlob } from './spellFxPack.js';
import { cutFrame, decodeChecked, decodeImage, emptyFrame, mipChain } from '../fxDecode.js';
import { MIB } from '../artManifestsTable.js';
import { orders } from '../../game/matches/ordersTable.js';
import { colourRamp, hexRgb } from '../colourRamp.js';

const PREFIX = 'HD prop pack';
const KEY = /^[a-z0-9][a-z0-9-]{0,23}$/;
const NAME = /^[a-z0-9_-]{1,32}$/;
const EMISSIVE = Object.freeze(['mask', 'glow', 'none', 'mixed']);

export const propPackLimits = Object.freeze({ size: 48 * MIB, index: 2 * MIB, blobs: 1024, images: 512, blobSide: 8192 });

const isInt = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;
const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

function validate(index, dataLength) {
  const fail = (reason) => new Error(`${PREFIX}: ${reason}`);
  if (typeof index.key !== 'string' || !KEY.test(index.key)) throw fail('bad key');
  if (!isInt(index.scale, 1, 8)) throw fail('bad scale');
  if (typeof index.placeholder !== 'boolean' || typeof index.source !== 'string') throw fail('bad header fields');
  if (!EMISSIVE.includes(index.emissive)) throw fail('bad emissive record');
  const { blobs, images } = index;
  if (!Array.isArray(blobs) || blobs.length > propPackLimits.blobs || !Array.isArray(images) || images.length < 1 || images.length > propPackLimits.images) {
    throw fail('bad image list');
  }
  blobs.forEach((blob, i) => checkBlob(blob, i, dataLength, propPackLimits.blobSide, fail));
  const names = new Set();
  const used = new Set();
  const scale = index.scale;
  for (const img of images) {
    const name = isRecord(img) ? img.name : undefined;
    if (typeof name !== 'string' || !NAME.test(name) || names.has(name.toLowerCase())) throw fail(`bad or repeated image ${name}`);
    names.add(name.toLowerCase());
    if (!isInt(img.cellW, 1, 1024) || !isInt(img.cellH, 1, 1024) || !isInt(img.frames, 1, 1024) || !isInt(img.sheetCols, 1, 1024)
      || !isInt(img.sheetRows, 1, 1024) || !isInt(img.nativeCrc, 0, 0xffffffff)) {
      throw fail(`${name}: native fields`);
    }
    if (!Array.isArray(img.rects) || img.rects.length !== img.frames) throw fail(`${name}: one rectangle per native frame`);
    if (img.blob === undefined) throw fail(`${name}: no atlas`);
    for (const field of ['blob', 'emit', 'tint']) {
      const b = img[field];
      if (b === undefined) continue;
      if (!Number.isInteger(b) || !blobs[b] || used.has(b)) throw fail(`${name}: blob`);
      used.add(b);
    }
    const atlas = blobs[img.blob];
    for (const field of ['emit', 'tint']) {
      const b = img[field];
      if (b !== undefined && (blobs[b].width !== atlas.width || blobs[b].height !== atlas.height)) throw fail(`${name}: mask size`);
    }
    const cw = img.cellW * scale;
    const ch = img.cellH * scale;
    img.rects.forEach((r, i) => {
      if (!isRecord(r) || !isInt(r.w, 0, cw) || !isInt(r.h, 0, ch) || !isInt(r.ox, 0, cw - r.w) || !isInt(r.oy, 0, ch - r.h)) {
        throw fail(`${name}: frame ${i} rectangle`);
      }
      if (r.w === 0 || r.h === 0) return;
      if (!isInt(r.x, 0, atlas.width - r.w) || !isInt(r.y, 0, atlas.height - r.h)) throw fail(`${name}: frame ${i} outside its atlas`);
    });
  }
}

// An order's 256-entry ramp: black at 0, its dark colour at 0.3, primary at
// 0.58, light at 0.82 and glow at 1, linearly between. None for a team no
// order has.
export function orderRamp(team) {
  const order = orders.find((o) => o.team === team);
  if (!order) return undefined;
  return colourRamp([[0, [0, 0, 0]], [0.3, hexRgb(order.dark)], [0.58, hexRgb(order.primary)], [0.82, hexRgb(order.light)], [1, hexRgb(order.glow)]], 256);
}

// The atlas recoloured toward an order's ramp where the tint mask says so.
function recolour(atlas, tint, ramp) {
  const data = new Uint8ClampedArray(atlas.data);
  for (let p = 0; p < data.length; p += 4) {
    const t = tint.data[p];
    if (data[p + 3] === 0 || t === 0) continue;
    const [r, g, b] = [data[p], data[p + 1], data[p + 2]];
    const luma = Math.min(255, Math.round(0.299 * r + 0.587 * g + 0.114 * b));
    const k = t / 255;
    data[p] = Math.round(r + (ramp[3 * luma] - r) * k);
    data[p + 1] = Math.round(g + (ramp[3 * luma + 1] - g) * k);
    data[p + 2] = Math.round(b + (ramp[3 * luma + 2] - b) * k);
  }
  return { width: atlas.width, height: atlas.height, data };
}

export class PropPack {
  onDecoded = undefined;
  failures = [];
  #index;
  #data;
  #decoder;
  #images = new Map(); // lower-case name → image record
  #decoded = new Map(); // name → {state, promise, frames, atlas?, emit?, tint?}
  #teams = new Map(); // "name:team" → frames

  // Reads and checks the pack at once; decoding waits until art is asked for.
  constructor(bytes, decoder = decodeImage, { allowPlaceholder = false } = {}) {
    const { index, data } = readHeader12(bytes, { magic: 'VPR1', prefix: PREFIX, limit: propPackLimits.size, indexLimit: propPackLimits.index });
    validate(index, data.byteLength);
    refusePlaceholder(index, PREFIX, allowPlaceholder);
    this.#index = index;
    this.#data = data;
    this.#decoder = decoder;
    this.bytes = bytes.byteLength;
    for (const img of index.images) this.#images.set(img.name.toLowerCase(), img);
  }

  get key() {
    return this.#index.key;
  }

  get placeholder() {
    return this.#index.placeholder;
  }

  get scale() {
    return this.#index.scale;
  }

  get names() {
    return [...this.#images.keys()];
  }

  image(name) {
    return this.#images.get(String(name ?? '').toLowerCase());
  }

  tinted(name) {
    return this.image(name)?.tint !== undefined;
  }

  #blob(i) {
    const b = this.#index.blobs[i];
    return { bytes: this.#data.subarray(b.offset, b.offset + b.length), codec: b.codec, width: b.width, height: b.height };
  }

  #cut(img, atlas, emit) {
    const s = this.#index.scale;
    const w = img.cellW * s;
    const h = img.cellH * s;
    return img.rects.map((r) => (r.w === 0 || r.h === 0 ? emptyFrame(w, h, s) : mipChain(cutFrame(atlas, r.x, r.y, r.w, r.h, w, h, r.ox, r.oy, 1, 1, emit), s)));
  }

  #ensure(name) {
    const img = this.image(name);
    if (!img) return undefined;
    const key = img.name.toLowerCase();
    const known = this.#decoded.get(key);
    if (known) return known;
    const entry = { state: 'decoding', promise: undefined, frames: undefined };
    this.#decoded.set(key, entry);
    entry.promise = (async () => {
      try {
        const decode = (b) => (b === undefined ? undefined : decodeChecked(this.#decoder, this.#blob(b)));
        const [atlas, emit, tint] = await Promise.all([decode(img.blob), decode(img.emit), decode(img.tint)]);
        entry.frames = this.#cut(img, atlas, emit);
        if (tint) Object.assign(entry, { atlas, emit, tint });
        entry.state = 'ready';
      } catch (error) {
        entry.state = 'failed';
        this.failures.push(`${img.name}: ${error?.message ?? error}`);
      }
      try {
        this.onDecoded?.(key);
      } catch {
        // a listener's fault is its own
      }
    })();
    return entry;
  }

  frameState(name) {
    return this.#ensure(name)?.state;
  }

  frames(name) {
    const entry = this.#ensure(name);
    return entry?.state === 'ready' ? entry.frames : undefined;
  }

  // The frames recoloured for an order; the plain frames for a team no order
  // has or an image without a tint mask.
  teamFrames(name, team) {
    const entry = this.#ensure(name);
    if (entry?.state !== 'ready') return undefined;
    const ramp = entry.tint ? orderRamp(team) : undefined;
    if (!ramp) return entry.frames;
    const key = `${name.toLowerCase()}:${team}`;
    let frames = this.#teams.get(key);
    if (!frames) {
      frames = this.#cut(this.image(name), recolour(entry.atlas, entry.tint, ramp), entry.emit);
      this.#teams.set(key, frames);
    }
    return frames;
  }

  warm(names) {
    return Promise.all([...names].map((n) => this.#ensure(n)?.promise)).then(() => undefined);
  }

  decodeAll() {
    return this.warm(this.#images.keys());
  }

  async settled() {
    for (;;) {
      const pending = [...this.#decoded.values()].filter((e) => e.state === 'decoding').map((e) => e.promise);
      if (pending.length === 0) return;
      await Promise.all(pending);
    }
  }
}
