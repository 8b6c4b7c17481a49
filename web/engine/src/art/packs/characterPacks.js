// Character and look packs: VCH1, the palette-indexed body of a model (one
// per model for the standard bodies, one per indexed look), and VCR1, a
// full-colour look drawn without a colour table; the page's character set
// (/art/chars.json) and look library (/art/looks.json and
// /art/looks-rgba.json). Every format fault throws its text and fails that
// pack's load only: the body is then drawn from another source.

import { listenerFault } from './packs.js';
import { bodyModels } from '../../game/bodyModelsTable.js';
import { lookRegistry } from '../../game/lookRegistry.js';
import {
  gunzipLimited, readHeader12, loadArtPack, readCharacterList, readLenientList, keptRead, isArtKey,
} from './packs.js';
import { lenientManifests, characterManifest, MIB } from '../artManifestsTable.js';
import { checkAtlasPair, checkBlob } from './spellFxPack.js';
import { cutFrame, decodeChecked, decodeImage, emptyFrame, mipChain } from '../fxDecode.js';

export const POSES = Object.freeze(['walk', 'crouch', 'float', 'death']);
export const CHARACTER_PACK_LIMITS = Object.freeze({ compressed: 8 * MIB, inflated: 24 * MIB });
export const LOOK_RGBA_LIMITS = Object.freeze({ size: 12 * MIB, index: MIB, blobs: 16, blobSide: 8192 });
const EMISSIVE = Object.freeze(['mask', 'auto', 'none', 'mixed']);
const MIRRORED = 0x8000;
const RELEASED = 'its compressed atlases were released (every image decoded): re-read the pack to decode again';

const isInt = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;
const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const mod = (v, n) => ((v % n) + n) % n;
const sorted = (keys) => [...keys].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
const messageOf = (error) => error?.message ?? String(error);

function tell(listeners, value) {
  for (const listener of [...listeners]) {
    try {
      listener?.(value);
    } catch (error) {
      listenerFault(listener, error);
    }
  }
}

// The model an image number belongs to and which pose it is.
const poseImages = new Map();
bodyModels.forEach((m, model) => POSES.forEach((pose) => poseImages.set(m[pose], { model, pose })));
export const poseOfImage = (image) => poseImages.get(image);

// The view, step and slot of a pose for an angle (4096ths of a turn) and an
// animation step: death holds its last step, the others loop.
export function slotChoice(pose, angle, step) {
  const view = pose.views === 1 ? 0 : mod(Math.floor((angle + 256) / 512), 8);
  const s = Math.floor(step);
  const at = pose.action === 'death' ? Math.min(Math.max(s, 0), pose.steps - 1) : mod(s, pose.steps);
  const slot = pose.slots[view * pose.steps + at];
  return { view, step: at, frame: slot & ~MIRRORED & 0xffff, mirrored: (slot & MIRRORED) !== 0 };
}

function poseLook(pose, image, angle, step, death) {
  if (!pose || !Number.isFinite(angle) || !Number.isFinite(step)) return undefined;
  if ((pose.action === 'death') !== Boolean(death)) return undefined;
  const { frame, mirrored } = slotChoice(pose, angle, step);
  return { index: frame, mirrored, colorTable: pose.colorTable, worldW: pose.worldW, worldH: pose.worldH };
}

// ------------------------------------------------------------------- VCH1

// Column-major indices of one stored frame with each column's first and last
// opaque row (-1 for an empty column); `empty` when no pixel shows.
function storedFrame(bytes, at, width, height) {
  const columns = bytes.slice(at, at + width * height);
  const top = new Int16Array(width).fill(-1);
  const bottom = new Int16Array(width).fill(-1);
  let empty = true;
  for (let c = 0; c < width; c++) {
    for (let r = 0; r < height; r++) {
      if (columns[c * height + r] === 0) continue;
      if (top[c] < 0) top[c] = r;
      bottom[c] = r;
      empty = false;
    }
  }
  return { frame: { width, height, columns, top, bottom }, empty };
}

function readPoseRecord(view, at, model, action, fail) {
  if (at + 18 > view.byteLength) throw fail('truncated header');
  const image = view.getUint16(at, true);
  const want = bodyModels[model][action];
  if (image !== want) throw fail(`${action} is image ${image}, model ${model}'s is ${want}`);
  const [width, height, worldW, worldH] = [2, 4, 6, 8].map((o) => view.getUint16(at + o, true));
  if (![width, height, worldW, worldH].every((v) => isInt(v, 1, 1024))) throw fail(`${action}: bad size`);
  const colorTable = view.getUint16(at + 10, true);
  const views = view.getUint8(at + 12);
  if (views !== (action === 'death' ? 1 : 8)) throw fail(`${action}: bad view count`);
  const flags = view.getUint8(at + 13);
  if ((flags & ~1) !== 0 || ((flags & 1) && action !== 'death')) throw fail(`${action}: bad flags`);
  const steps = view.getUint16(at + 14, true);
  const frameCount = view.getUint16(at + 16, true);
  if (!isInt(steps, 1, 64) || !isInt(frameCount, 1, 256)) throw fail(`${action}: bad step/frame count`);
  const n = views * steps;
  if (at + 18 + 2 * n > view.byteLength) throw fail('truncated header');
  const slots = new Uint16Array(n);
  const shown = new Uint8Array(frameCount);
  for (let i = 0; i < n; i++) {
    const slot = view.getUint16(at + 18 + 2 * i, true);
    const index = slot & ~MIRRORED;
    if (index >= frameCount) throw fail(`${action}: slot ${i} names a missing frame`);
    if ((slot & MIRRORED) && action === 'death') throw fail('death: a flipped slot');
    slots[i] = slot;
    shown[index] = 1;
  }
  if (shown.includes(0)) throw fail(`${action}: a stored frame no slot shows`);
  return {
    pose: { action, image, width, height, worldW, worldH, colorTable, views, steps, transparentEnd: (flags & 1) === 1, slots, frames: [] },
    frameCount,
    end: at + 18 + 2 * n,
  };
}

// Every frame shows a pixel, but for a transparent end: the death pose's
// final frame is empty, and once a slot shows it every later slot does too.
function checkEnds(pose, empties, fail) {
  const last = pose.transparentEnd ? pose.slots[pose.slots.length - 1] & ~MIRRORED : -1;
  empties.forEach((empty, n) => {
    if (n === last && !empty) throw fail('death: the last frame is not transparent');
    if (n !== last && empty) throw fail(`${pose.action}: frame ${n} is empty`);
  });
  if (last < 0) return;
  const first = pose.slots.indexOf(last);
  for (let i = first; i < pose.slots.length; i++) if (pose.slots[i] !== last) throw fail('death: a body after the transparent end');
}

// A character pack from its inflated bytes (format VCH1).
export class CharacterPack {
  #poses = new Map(); // image → pose

  constructor(bytes) {
    const fail = (reason) => new Error(`Character pack: ${reason}`);
    if (!(bytes?.byteLength >= 16 && bytes.byteLength <= CHARACTER_PACK_LIMITS.inflated)) throw fail('wrong byte length');
    if (String.fromCharCode(...bytes.subarray(0, 4)) !== 'VCH1') throw fail('unsupported magic/version');
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const model = view.getUint16(4, true);
    if (!bodyModels[model]) throw fail(`unknown model ${model}`);
    if (view.getUint16(6, true) !== 4 || view.getUint32(8, true) !== bytes.byteLength || view.getUint32(12, true) !== 0) throw fail('unsupported layout');
    let at = 16;
    const records = [];
    for (const action of POSES) {
      const record = readPoseRecord(view, at, model, action, fail);
      records.push(record);
      at = record.end;
    }
    const pixels = records.reduce((sum, r) => sum + r.frameCount * r.pose.width * r.pose.height, 0);
    if (at + pixels !== bytes.byteLength) throw fail('wrong byte length');
    for (const { pose, frameCount } of records) {
      const empties = [];
      for (let n = 0; n < frameCount; n++) {
        const { frame, empty } = storedFrame(bytes, at, pose.width, pose.height);
        pose.frames.push(frame);
        empties.push(empty);
        at += pose.width * pose.height;
      }
      checkEnds(pose, empties, fail);
      this.#poses.set(pose.image, Object.freeze(pose));
    }
    this.model = model;
    this.frameCount = records.reduce((sum, r) => sum + r.frameCount, 0);
  }

  // The pose of an image number ({action, image, width, height, worldW,
  // worldH, colorTable, views, steps, transparentEnd, slots, frames}).
  pose(image) {
    return this.#poses.get(image);
  }

  has(image) {
    return this.#poses.has(image);
  }

  look(image, angle, step, death = false) {
    const pose = this.#poses.get(image);
    const look = poseLook(pose, image, angle, step, death);
    if (!look) return undefined;
    const { index, ...rest } = look;
    return { frame: pose.frames[index], ...rest };
  }
}

// A gzipped VCH1 as served.
export async function loadCharacterPack(bytes) {
  const inflated = await gunzipLimited(bytes, CHARACTER_PACK_LIMITS.compressed, CHARACTER_PACK_LIMITS.inflated, 'Character pack');
  return new CharacterPack(inflated);
}

// ------------------------------------------------------------------- VCR1

function readRgbaImage(s, record, index, dataLength, used, fail) {
  const action = POSES[s];
  const want = bodyModels[index.model][action];
  if (!isRecord(record) || record.action !== action || record.image !== want) throw fail(`image ${s}: ${action} should be image ${want}`);
  const f = (reason) => fail(`${action}: ${reason}`);
  const { cellW, cellH, worldW, worldH, colorTable, views, steps, slots, frames } = record;
  if (![cellW, cellH, worldW, worldH].every((v) => isInt(v, 1, 1024)) || !isInt(colorTable, 0, 255)) throw f('sizes');
  if (views !== (action === 'death' ? 1 : 8)) throw f('views');
  if (!isInt(steps, 1, 64) || !Array.isArray(slots) || slots.length !== views * steps) throw f('slots');
  if (!Array.isArray(frames) || !isInt(frames.length, 1, 256)) throw f('frames');
  const transparentEnd = record.transparentEnd ?? false;
  if (typeof transparentEnd !== 'boolean' || (transparentEnd && action !== 'death')) throw f('transparent end');
  for (const slot of slots) {
    if (!isInt(slot, 0, 65535) || (slot & ~MIRRORED) >= frames.length || ((slot & MIRRORED) && action === 'death')) throw f('a slot names no stored frame');
  }
  const atlas = checkAtlasPair(record, index.blobs, used, f);
  const cw = cellW * index.scale;
  const ch = cellH * index.scale;
  const last = transparentEnd ? slots[slots.length - 1] : -1;
  frames.forEach((fr, n) => {
    if (!isRecord(fr) || !isInt(fr.w, 0, cw) || !isInt(fr.h, 0, ch) || !isInt(fr.ox, 0, cw - fr.w) || !isInt(fr.oy, 0, ch - fr.h)) throw f(`frame ${n} rectangle`);
    if (!isInt(fr.x, 0, atlas.width - fr.w) || !isInt(fr.y, 0, atlas.height - fr.h)) throw f(`frame ${n} outside its atlas`);
    const empty = fr.w === 0 || fr.h === 0;
    if (n === last && !empty) throw fail('death: the last frame is not transparent');
    if (n !== last && empty) throw f(`frame ${n} is empty`);
  });
  return Object.freeze({
    action, image: want, width: cw, height: ch, cellW, cellH, worldW, worldH, colorTable, views, steps,
    transparentEnd, slots: Uint16Array.from(slots), blob: record.blob, emit: record.emit, rects: frames,
  });
}

// Reads a VCR1 pack → {index, poses (in pose order), blobs (the blob area, copied)}.
export function readLookRgbaPack(bytes) {
  const prefix = 'look rgba pack';
  const fail = (reason) => new Error(`${prefix}: ${reason}`);
  const L = LOOK_RGBA_LIMITS;
  const { index, data } = readHeader12(bytes, { magic: 'VCR1', prefix, limit: L.size, indexLimit: L.index });
  if (!isInt(index.model, 0, bodyModels.length - 1)) throw fail('unknown model');
  if (!isInt(index.scale, 1, 4)) throw fail('bad scale');
  if (!EMISSIVE.includes(index.emissive)) throw fail('bad emissive record');
  if (!Array.isArray(index.blobs) || index.blobs.length > L.blobs || !Array.isArray(index.images) || index.images.length !== 4) throw fail('four images');
  index.blobs.forEach((blob, i) => checkBlob(blob, i, data.byteLength, L.blobSide, fail));
  const used = new Set();
  const poses = index.images.map((record, s) => readRgbaImage(s, record, index, data.byteLength, used, fail));
  return { index, poses, blobs: data.slice() };
}

// A full-colour look pack; each image decodes on first use, one task per
// image, into FxFrames. Once every image is decoded (or failed) the blob
// area is dropped.
export class LookRgbaPack {
  failures = [];
  onDecoded = undefined;
  #index;
  #poses = new Map(); // image → pose
  #area;
  #decoder;
  #images = new Map(); // image → {state, promise, frames}

  constructor(bytes, decoder = decodeImage) {
    const { index, poses, blobs } = readLookRgbaPack(bytes);
    this.#index = index;
    for (const pose of poses) this.#poses.set(pose.image, pose);
    this.#area = blobs;
    this.#decoder = decoder;
  }

  get model() {
    return this.#index.model;
  }

  get scale() {
    return this.#index.scale;
  }

  get emissive() {
    return this.#index.emissive;
  }

  has(image) {
    return this.#poses.has(image);
  }

  pose(image) {
    return this.#poses.get(image);
  }

  blob(i) {
    if (!this.#area) throw new Error(RELEASED);
    const b = this.#index.blobs[i];
    return { bytes: this.#area.subarray(b.offset, b.offset + b.length), codec: b.codec, width: b.width, height: b.height };
  }

  async #decode(pose) {
    const scale = this.#index.scale;
    const [atlas, mask] = await Promise.all([
      decodeChecked(this.#decoder, this.blob(pose.blob)),
      pose.emit === undefined ? undefined : decodeChecked(this.#decoder, this.blob(pose.emit)),
    ]);
    return pose.rects.map((f) => (f.w === 0 || f.h === 0
      ? emptyFrame(pose.width, pose.height, scale)
      : mipChain(cutFrame(atlas, f.x, f.y, f.w, f.h, pose.width, pose.height, f.ox, f.oy, 1, 1, mask), scale)));
  }

  // Starts decoding an image (by number or pose record); the frames once ready.
  ensure(record) {
    const pose = typeof record === 'number' ? this.#poses.get(record) : this.#poses.get(record?.image);
    if (!pose) return undefined;
    const known = this.#images.get(pose.image);
    if (known) return known.state === 'ready' ? known.frames : undefined;
    const entry = { state: 'decoding', promise: undefined, frames: undefined };
    this.#images.set(pose.image, entry);
    entry.promise = Promise.resolve()
      .then(() => this.#decode(pose))
      .then(
        (frames) => {
          entry.frames = frames;
          entry.state = 'ready';
        },
        (error) => {
          entry.state = 'failed';
          this.failures.push(`${pose.action}: ${messageOf(error)}`);
        },
      )
      .then(() => {
        if ([...this.#poses.keys()].every((image) => ['ready', 'failed'].includes(this.#images.get(image)?.state))) this.#area = undefined;
        try {
          this.onDecoded?.(pose.image);
        } catch (error) {
          listenerFault(this.onDecoded, error);
        }
      });
    return undefined;
  }

  warm() {
    for (const pose of this.#poses.values()) this.ensure(pose);
  }

  async settled() {
    for (;;) {
      const pending = [...this.#images.values()].filter((e) => e.state === 'decoding').map((e) => e.promise);
      if (pending.length === 0) return;
      await Promise.all(pending);
    }
  }

  failed(image) {
    return this.#images.get(image)?.state === 'failed';
  }

  imageState(image) {
    if (!this.#poses.has(image)) return undefined;
    return this.#images.get(image)?.state ?? 'decoding';
  }

  get decoding() {
    return [...this.#poses.keys()].some((image) => this.imageState(image) === 'decoding');
  }

  look(image, angle, step, death = false) {
    const pose = this.#poses.get(image);
    const look = poseLook(pose, image, angle, step, death);
    if (!look) return undefined;
    const frames = this.ensure(pose);
    if (!frames) return undefined;
    const { index, ...rest } = look;
    return { frame: frames[index], ...rest };
  }
}

// ------------------------------------------------------------- loading

// Packs by SHA-256 for the page's life, so a pack listed twice is fetched
// once; a failed load is forgotten.
const packsBySha = new Map();

// loadArtPack reads a one-entry manifest; the entry of a list is handed to
// it through this address.
const ENTRY_URL = 'art-list:entry';

function loadListedPack(entry, { label, maxBytes, decode, cancelled }, signal, fetchFn, cache = packsBySha) {
  const known = cache.get(entry.sha256);
  if (known) return known;
  const fetchEntry = (url, init) => (url === ENTRY_URL
    ? Promise.resolve(new Response(JSON.stringify(entry), { headers: { 'content-type': 'application/json' } }))
    : fetchFn(url, init));
  const loading = loadArtPack({ label, manifestUrl: ENTRY_URL, maxBytes, decode }, signal, fetchEntry).catch((error) => {
    cache.delete(entry.sha256);
    throw signal?.aborted ? new Error(cancelled) : error;
  });
  cache.set(entry.sha256, loading);
  return loading;
}

// Loads a listed character pack (an entry of /art/chars.json or
// /art/looks.json) for a model.
export function loadCharacterArt(entry, model, signal, fetchFn, cache) {
  return loadListedPack(entry, {
    label: `Character artwork (model ${model})`,
    maxBytes: CHARACTER_PACK_LIMITS.compressed,
    decode: loadCharacterPack,
    cancelled: 'Character artwork request cancelled',
  }, signal, fetchFn, cache);
}

const platformFetch = (...args) => globalThis.fetch(...args);

// The standard bodies' packs of /art/chars.json, one per model; loads run
// only while the set is active.
export class CharacterArtSet {
  onReady = undefined;
  onFailure = undefined;
  #fetch;
  #manifest;
  #cache;
  #active = false;
  #reported = false;
  #packs = new Map();
  #loading = new Map(); // model → AbortController
  #failed = new Map();
  #listeners = new Set();

  constructor({ fetch = platformFetch, path = characterManifest.path, cache = packsBySha } = {}) {
    this.#fetch = fetch;
    this.#cache = cache;
    this.#manifest = keptRead(() => readCharacterList(undefined, fetch, path));
  }

  get active() {
    return this.#active;
  }

  activate() {
    this.#active = true;
    this.#failed.clear();
    this.#reported = false;
  }

  deactivate() {
    this.#active = false;
    for (const controller of [...this.#loading.values()]) controller.abort();
    this.#loading.clear();
  }

  addReadyListener(listener) {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  pack(model) {
    return this.#packs.get(model);
  }

  failure(model) {
    return this.#failed.get(model);
  }

  want(model) {
    if (!this.#active || !bodyModels[model] || this.#packs.has(model) || this.#loading.has(model) || this.#failed.has(model)) return;
    const controller = new AbortController();
    this.#loading.set(model, controller);
    this.#load(model, controller);
  }

  // A promise that settles once the model's pack is loaded or failed.
  async #load(model, controller) {
    const current = () => this.#loading.get(model) === controller;
    try {
      const entries = await this.#manifest();
      const entry = entries.find((e) => e.model === model);
      if (!entry) throw new Error(`Character artwork (model ${model}): not on this server`);
      const pack = await loadCharacterArt(entry, model, controller.signal, this.#fetch, this.#cache);
      if (pack.model !== model) throw new Error(`Character pack: model ${pack.model} where ${model} was listed`);
      if (!current()) return;
      this.#loading.delete(model);
      this.#packs.set(model, pack);
      tell([this.onReady, ...this.#listeners], model);
    } catch (error) {
      if (controller.signal.aborted) return;
      if (current()) this.#loading.delete(model);
      this.#failed.set(model, messageOf(error));
      if (!this.#reported) {
        this.#reported = true;
        try {
          this.onFailure?.();
        } catch (error) {
          listenerFault(this.onFailure, error);
        }
      }
    }
  }

  loading(model) {
    return this.#loading.has(model);
  }

  look(image, angle, step, death = false) {
    const model = poseOfImage(image)?.model;
    if (model === undefined) return undefined;
    const pack = this.#packs.get(model);
    if (!pack) {
      this.want(model);
      return undefined;
    }
    return pack.look(image, angle, step, death);
  }

  get state() {
    return { ready: sorted(this.#packs.keys()), loading: sorted(this.#loading.keys()), failed: sorted(this.#failed.keys()) };
  }
}

let pageCharacterArt;

// The page's character set, made and activated on first use.
export function characterArtSet() {
  if (!pageCharacterArt) {
    pageCharacterArt = new CharacterArtSet();
    pageCharacterArt.activate();
  }
  return pageCharacterArt;
}

// The looks' own packs by art key: indexed (VCH1, /art/looks.json) and
// full-colour (VCR1, /art/looks-rgba.json). A full-colour pack that fails,
// or an image of it that will not decode, gives way to the indexed pack.
export class LookArtLibrary {
  onReady = undefined;
  #fetch;
  #decoder;
  #registry;
  #cache;
  #indexedList;
  #rgbaList;
  #indexed = new Map();
  #indexedLoading = new Set();
  #indexedFailed = new Map();
  #rgba = new Map();
  #rgbaLoading = new Set();
  #rgbaFailed = new Map();
  #prefetched = new Set();
  #listeners = new Set();

  constructor({ fetch = platformFetch, decoder = decodeImage, registry = lookRegistry, cache = packsBySha } = {}) {
    this.#fetch = fetch;
    this.#decoder = decoder;
    this.#registry = registry;
    this.#cache = cache;
    this.#indexedList = keptRead(() => readLenientList(undefined, fetch, lenientManifests.looks));
    this.#rgbaList = keptRead(() => readLenientList(undefined, fetch, lenientManifests.looksRgba));
  }

  addReadyListener(listener) {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  #announce(art) {
    tell([this.onReady, ...this.#listeners], art);
  }

  #modelOf(art) {
    return this.#registry.looks.find((l) => l.art === art)?.model;
  }

  #isRgba(art) {
    return this.#registry.isRgbaArt(art);
  }

  // Whether some look with this art is marked full-colour.
  rgbaArt(art) {
    return this.#isRgba(art);
  }

  indexedPack(art) {
    return this.#indexed.get(art);
  }

  rgbaPack(art) {
    return this.#rgbaFailed.has(art) ? undefined : this.#rgba.get(art);
  }

  failure(art) {
    return this.#indexedFailed.get(art) ?? this.#rgbaFailed.get(art);
  }

  loaded(art) {
    return this.#indexed.has(art) || this.rgbaPack(art) !== undefined;
  }

  #loadingAny(art) {
    return this.#indexedLoading.has(art) || this.#rgbaLoading.has(art);
  }

  pending(art) {
    const rgba = this.rgbaPack(art);
    if (!this.#indexed.has(art) && rgba?.decoding) return true;
    if (this.loaded(art)) return false;
    return !(!this.wantsRgba(art) && this.#indexedFailed.has(art));
  }

  wantsRgba(art) {
    return this.#isRgba(art) && !this.#rgbaFailed.has(art);
  }

  #preferred(art) {
    if (this.wantsRgba(art)) this.wantRgba(art);
    else this.want(art);
  }

  look(art, image, angle, step, death = false) {
    const pack = this.#indexed.get(art);
    if (!pack) {
      this.#preferred(art);
      return undefined;
    }
    return pack.look(image, angle, step, death);
  }

  lookRgba(art, image, angle, step, death = false) {
    const pack = this.rgbaPack(art);
    if (!pack) {
      if (this.wantsRgba(art)) this.wantRgba(art);
      return undefined;
    }
    if (pack.failed(image)) {
      this.#rgbaFailed.set(art, `Look art ${art}: ${pack.failures.join('; ')}`);
      this.want(art);
      return undefined;
    }
    return pack.look(image, angle, step, death);
  }

  async #entryOf(list, art, missing) {
    const entry = (await list()).find((e) => e.key === art);
    if (!entry) throw new Error(`Look art ${art}: ${missing}`);
    return entry;
  }

  #checkModel(art, pack, model) {
    if (pack.model !== model) throw new Error(`Look art ${art}: model ${pack.model} where ${model} was expected`);
    return pack;
  }

  want(art) {
    if (!isArtKey(art) || this.#indexed.has(art) || this.#indexedLoading.has(art) || this.#indexedFailed.has(art)) return;
    this.#indexedLoading.add(art);
    (async () => {
      try {
        const model = this.#modelOf(art);
        if (model === undefined) throw new Error(`Look art ${art}: no look has this art`);
        const entry = await this.#entryOf(this.#indexedList, art, 'not on this server');
        const pack = this.#checkModel(art, await loadCharacterArt(entry, model, undefined, this.#fetch, this.#cache), model);
        this.#indexed.set(art, pack);
      } catch (error) {
        this.#indexedFailed.set(art, messageOf(error));
      } finally {
        this.#indexedLoading.delete(art);
      }
      this.#announce(art);
    })();
  }

  wantRgba(art) {
    if (!isArtKey(art) || this.#rgba.has(art) || this.#rgbaLoading.has(art) || this.#rgbaFailed.has(art)) return;
    this.#rgbaLoading.add(art);
    (async () => {
      try {
        const model = this.#modelOf(art);
        if (model === undefined) throw new Error(`Look art ${art}: no look has this art`);
        const entry = await this.#entryOf(this.#rgbaList, art, 'no full-colour pack on this server');
        const pack = this.#checkModel(art, await loadListedPack(entry, {
          label: `Look artwork (${art})`,
          maxBytes: LOOK_RGBA_LIMITS.size,
          decode: (bytes) => new LookRgbaPack(bytes, this.#decoder),
          cancelled: `Look artwork (${art}) request cancelled`,
        }, undefined, this.#fetch, this.#cache), model);
        this.#rgba.set(art, pack);
        pack.onDecoded = () => this.#announce(art);
        pack.warm();
        this.#rgbaLoading.delete(art);
      } catch (error) {
        this.#rgbaFailed.set(art, messageOf(error));
        this.#rgbaLoading.delete(art);
        this.want(art);
      }
      this.#announce(art);
    })();
  }

  // Warms the HTTP cache with the art's preferred pack; failures are ignored.
  prefetch(art) {
    if (!isArtKey(art) || this.loaded(art) || this.#loadingAny(art) || this.#prefetched.has(art)) return;
    this.#prefetched.add(art);
    const list = this.wantsRgba(art) ? this.#rgbaList : this.#indexedList;
    (async () => {
      const entry = (await list()).find((e) => e.key === art);
      if (!entry) return;
      const answer = await this.#fetch(entry.url, { priority: 'low' });
      const reader = answer.body?.getReader();
      if (!reader) return;
      while (!(await reader.read()).done) {
        // read only to land in the HTTP cache
      }
    })().catch(() => {});
  }

  missing(art) {
    return this.#indexedFailed.has(art) && (!this.#isRgba(art) || this.#rgbaFailed.has(art));
  }

  drawn(art, fallback = undefined) {
    if (fallback !== undefined && this.missing(art)) {
      this.#preferred(fallback);
      return fallback;
    }
    if (!this.loaded(art)) this.#preferred(art);
    return art;
  }

  retry() {
    const arts = new Set([...this.#indexedFailed.keys(), ...this.#rgbaFailed.keys()].filter((art) => !this.loaded(art) && !this.#loadingAny(art)));
    for (const art of arts) {
      this.#indexedFailed.delete(art);
      this.#rgbaFailed.delete(art);
      this.#preferred(art);
    }
    return arts.size > 0;
  }

  get anyFailed() {
    return this.#indexedFailed.size > 0 || this.#rgbaFailed.size > 0;
  }

  artState(art, image) {
    const rgba = this.rgbaPack(art);
    if (rgba) {
      const state = rgba.imageState(image);
      if (state === 'decoding') return 'decoding';
      if (state === undefined && !this.#indexed.has(art)) return 'missing';
    }
    if (this.#indexed.has(art)) return 'missing';
    if (this.#loadingAny(art)) return 'loading';
    if (!this.missing(art)) {
      this.#preferred(art);
      return 'loading';
    }
    return 'failed';
  }

  get state() {
    const ready = new Set([...this.#indexed.keys(), ...[...this.#rgba.keys()].filter((a) => !this.#rgbaFailed.has(a))]);
    const loading = new Set([...this.#indexedLoading, ...this.#rgbaLoading]);
    const failed = new Set([...this.#indexedFailed.keys()].filter((a) => this.missing(a)));
    return { ready: sorted(ready), loading: sorted(loading), failed: sorted(failed) };
  }
}

let pageLookArt;

// The page's look library.
export function lookArtLibrary() {
  pageLookArt ??= new LookArtLibrary();
  return pageLookArt;
}
