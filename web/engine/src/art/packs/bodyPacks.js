// Mage bodies in the arena: one indexed body pack per mage (base palette,
// four order ramps, a skin ramp per tone), the optional HD arena packs at 2×
// and 4× density chosen by the body-detail tier, the order-ramp recolouring
// and palette signature the object packs share, and the "natives" records
// that describe the legacy art without the legacy files.

import { mageById, mageByWire, fallbackMage, toneByWire, isToneKey } from '../../game/classes/mages.js';
import { tones } from '../../game/classes/magesTable.js';
import { bodyModels } from '../../game/bodyModelsTable.js';
import { FetchFailure, failureForStatus } from '../../files/fetching.js';
import { MIB, lenientManifests } from '../artManifestsTable.js';
import {
  gunzipLimited, readHeader8, readLenientList, fetchListedPack, keptRead, retryOnceFetch,
} from './packs.js';
import { HdPackSet, tell, tierDensities } from './hdPackSet.js';

const platformFetch = (...args) => globalThis.fetch(...args);
const warnConsole = (text) => console.warn(text);

export const BODY_PACK_LIMITS = Object.freeze({ compressed: 4 * MIB, inflated: 8 * MIB });
export const HD_BODY_PACK_LIMITS = Object.freeze({ compressed: 6 * MIB, inflated: 16 * MIB });

export const ACTIONS = Object.freeze(['walk', 'crouch', 'float', 'death']);
const VIEWS = Object.freeze({ walk: 5, crouch: 5, float: 8, death: 1 });
export const ORDER_NAMES = Object.freeze(['neutral', 'cinder', 'moon', 'reed']);
const TEAM_RANGE = [224, 239];
const SKIN_RANGE = [240, 255];
const TURN = 4096;

const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isInt = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;
const isBytes = (list, n) => Array.isArray(list) && list.length === n && list.every((v) => isInt(v, 0, 255));
const isPair = (v, lo, hi) => Array.isArray(v) && v.length === 2 && isInt(v[0], lo, hi) && isInt(v[1], lo, hi);
const mod = (v, n) => ((v % n) + n) % n;
const same = (a, b) => Array.isArray(a) && a.length === b.length && a.every((v, i) => v === b[i]);

// The order of a team number: 1 cinder, 2 moon, 3 reed, anything else neutral.
export function orderOfTeam(team) {
  return ORDER_NAMES[isInt(team, 1, 3) ? team : 0];
}

function toneKey(tone, fallback) {
  if (isToneKey(tone)) return tone;
  return toneByWire(tone) ?? fallback;
}

// ------------------------------------------------------------ the reed ramp

const toLinear = (c) => {
  const v = c / 255;
  return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
};
const fromLinear = (v) => {
  const c = Math.min(1, Math.max(0, v));
  return Math.round((c <= 0.0031308 ? 12.92 * c : 1.055 * c ** (1 / 2.4) - 0.055) * 255);
};

function oklch(r, g, b) {
  const [lr, lg, lb] = [toLinear(r), toLinear(g), toLinear(b)];
  const l = Math.cbrt(0.4122214708 * lr + 0.5363325363 * lg + 0.0514459929 * lb);
  const m = Math.cbrt(0.2119034982 * lr + 0.6806995451 * lg + 0.1073969566 * lb);
  const s = Math.cbrt(0.0883024619 * lr + 0.2817188376 * lg + 0.6299787005 * lb);
  const L = 0.2104542553 * l + 0.793617785 * m - 0.0040720468 * s;
  const A = 1.9779984951 * l - 2.428592205 * m + 0.4505937099 * s;
  const B = 0.0259040371 * l + 0.7827717662 * m - 0.808675766 * s;
  const h = (Math.atan2(B, A) * 180) / Math.PI;
  return [L, Math.hypot(A, B), h < 0 ? h + 360 : h];
}

// Linear sRGB of an OKLCH colour.
function linearOf(L, C, h) {
  const A = C * Math.cos((h * Math.PI) / 180);
  const B = C * Math.sin((h * Math.PI) / 180);
  const l = (L + 0.3963377774 * A + 0.2158037573 * B) ** 3;
  const m = (L - 0.1055613458 * A - 0.0638541728 * B) ** 3;
  const s = (L - 0.0894841775 * A - 1.291485548 * B) ** 3;
  return [
    4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
    -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
    -0.0041960863 * l - 0.7034186147 * m + 1.707614701 * s,
  ];
}

const inGamut = (rgb) => rgb.every((v) => v >= -0.0005 && v <= 1.0005);

function shiftReed(r, g, b) {
  const [L, C, h] = oklch(r, g, b);
  for (let c = C * 0.92; ; c = Math.max(0, c - 0.002)) {
    const rgb = linearOf(L, c, h + 10);
    if (inGamut(rgb)) return rgb.map(fromLinear);
    if (c === 0) return [r, g, b];
  }
}

const reedRamps = new Map();

// The 16-colour ramp (48 numbers) an order's art is drawn with. The reed
// ramp is turned toward green unless its brightest colour is green already.
export function orderRamp(order, ramp) {
  if (order !== 'reed') return ramp;
  const key = ramp.join(',');
  let shifted = reedRamps.get(key);
  if (shifted) return shifted;
  let brightest = 0;
  for (let i = 3; i < ramp.length; i += 3) {
    if (ramp[i] + ramp[i + 1] + ramp[i + 2] > ramp[brightest] + ramp[brightest + 1] + ramp[brightest + 2]) brightest = i;
  }
  if (oklch(ramp[brightest], ramp[brightest + 1], ramp[brightest + 2])[2] >= 136) {
    shifted = ramp;
  } else {
    shifted = [];
    for (let i = 0; i < ramp.length; i += 3) shifted.push(...shiftReed(ramp[i], ramp[i + 1], ramp[i + 2]));
  }
  reedRamps.set(key, shifted);
  return shifted;
}

// The text that tells whether two packs were drawn with the same palettes:
// base, the four order ramps and, for bodies, every tone's skin ramp and the
// default tone.
export function paletteSignature(base, teams, skins, defaultTone) {
  const parts = [base, ...ORDER_NAMES.map((o) => teams?.[o])];
  if (skins !== undefined) parts.push(...tones.map((t) => skins?.[t]), defaultTone);
  return JSON.stringify(parts);
}

// A palette record: 256 RGB colours, the 0..31 intensity of each index and
// the packed colours (alpha high, red low).
export function paletteRecord(key, rgb) {
  const inten = new Uint8Array(256);
  const abgr = new Uint32Array(256);
  for (let i = 0; i < 256; i++) {
    const [r, g, b] = [rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]];
    if (i > 0) inten[i] = Math.max(1, Math.round((Math.max(r, g, b) * 31) / 255));
    abgr[i] = ((0xff << 24) | (b << 16) | (g << 8) | r) >>> 0;
  }
  return Object.freeze({ key, rgb, inten, abgr });
}

// ------------------------------------------------------------- frame choice

export function facingSector(facing) {
  return Math.floor(mod(Math.floor(Number(facing) || 0) + 256, TURN) / 512);
}

// The view, frame and mirroring of a set for a facing sector and step.
export function bodyFrameAt(set, sector, step, dying) {
  const s = Math.floor(Number(step) || 0);
  if (dying || set.views === 1) {
    return { view: 0, frame: Math.min(Math.max(s, 0), set.frames - 1), mirrored: false };
  }
  const playback = set.playback;
  const i = mod(s, playback.length);
  let view = sector;
  let mirrored = false;
  let frame = playback[i];
  if (set.views === 5 && sector > 4) {
    view = 8 - sector;
    mirrored = true;
    frame = playback[playback.length - 1 - i];
  }
  return { view, frame: Math.min(frame, set.frames - 1), mirrored };
}

// Column-major indices of a cell, with each column's first and last
// non-zero row (-1 for an empty column); `empty` when no pixel shows.
export function columnsOfCell(atlas, stride, x0, y0, w, h) {
  const columns = new Uint8Array(w * h);
  const top = new Int16Array(w).fill(-1);
  const bottom = new Int16Array(w).fill(-1);
  let empty = true;
  // Row by row, so the atlas is read in its own order.
  for (let y = 0; y < h; y++) {
    const row = (y0 + y) * stride + x0;
    for (let x = 0; x < w; x++) {
      const index = atlas[row + x];
      if (index === 0) continue;
      columns[x * h + y] = index;
      if (top[x] < 0) top[x] = y;
      bottom[x] = y;
      empty = false;
    }
  }
  return { frame: { width: w, height: h, columns, top, bottom }, empty };
}

// RGBA pixels, row by row, of a body cell through a palette (index 0 clear).
export function cellRgba(cell, palette, mirrored = false) {
  const { width, height, columns } = cell;
  const out = new Uint8ClampedArray(width * height * 4);
  for (let x = 0; x < width; x++) {
    const dx = mirrored ? width - 1 - x : x;
    for (let y = 0; y < height; y++) {
      const index = columns[x * height + y];
      if (index === 0) continue;
      const o = (y * width + dx) * 4;
      out[o] = palette.rgb[3 * index];
      out[o + 1] = palette.rgb[3 * index + 1];
      out[o + 2] = palette.rgb[3 * index + 2];
      out[o + 3] = 255;
    }
  }
  return out;
}

// ------------------------------------------------------------------ 1× packs

function readBodySet(action, set, body) {
  const fail = (reason) => new Error(`Body pack: ${action}: ${reason}`);
  if (!isRecord(set)) throw new Error(`Body pack: no ${action}`);
  if (set.views !== VIEWS[action]) throw fail(`${set.views} views, expected ${VIEWS[action]}`);
  const sized = isPair(set.cell, 1, 512) && Array.isArray(set.world) && set.world.length === 2
    && set.world.every((v) => Number.isFinite(v) && v > 0) && isInt(set.frames, 1, 32)
    && isInt(set.w, 1, 1 << 20) && isInt(set.h, 1, 1 << 20) && isInt(set.offset, 0, 2 ** 32);
  if (!sized) throw fail('bad sizes');
  const [cw, ch] = set.cell;
  if (set.w !== set.frames * cw || set.h !== set.views * ch) throw fail(`atlas ${set.w}x${set.h} is not ${set.frames}x${set.views} cells`);
  if (set.offset + set.w * set.h > body.byteLength) throw fail('atlas past the end');
  const playback = set.playback ?? [0];
  if (!Array.isArray(playback) || playback.length === 0 || !playback.every((f) => isInt(f, 0, set.frames - 1))) throw fail('bad playback');
  const hold = set.hold !== false;
  const atlas = body.subarray(set.offset, set.offset + set.w * set.h);
  const cells = [];
  for (let v = 0; v < set.views; v++) {
    for (let f = 0; f < set.frames; f++) {
      const { frame, empty } = columnsOfCell(atlas, set.w, f * cw, v * ch, cw, ch);
      const mayBeEmpty = action === 'death' && hold && f === set.frames - 1;
      if (empty && !mayBeEmpty) throw fail(`view ${v} frame ${f} is empty`);
      cells.push(frame);
    }
  }
  return Object.freeze({
    action, cellW: cw, cellH: ch, worldW: set.world[0], worldH: set.world[1],
    views: set.views, frames: set.frames, playback: Object.freeze([...playback]), hold, cells,
  });
}

// A mage's body pack from its inflated bytes (format MWB1).
export class BodyPack {
  #palettes = new Map();

  constructor(bytes) {
    const fail = (reason) => new Error(`Body pack: ${reason}`);
    const { header: h, body } = readHeader8(bytes, { magic: 'MWB1', prefix: 'Body pack', limit: BODY_PACK_LIMITS.inflated });
    if (!mageById(h.mage)) throw fail(`unknown mage ${h.mage}`);
    if (!same(h.tones, tones)) throw fail("tones differ from the game's");
    if (!tones.includes(h.defaultTone)) throw fail('bad default tone');
    if (!same(h.teamRange, TEAM_RANGE) || !same(h.skinRange, SKIN_RANGE)) throw fail('unsupported palette ranges');
    if (!isBytes(h.base, 768)) throw fail('bad base palette');
    if (!isRecord(h.teams) || !ORDER_NAMES.every((o) => isBytes(h.teams[o], 48))) throw fail('bad team ramps');
    if (!isRecord(h.skins) || !tones.every((t) => isBytes(h.skins[t], 48))) throw fail('bad skin ramps');
    if (!isRecord(h.sets)) throw fail('no frames');
    const sets = {};
    for (const action of ACTIONS) sets[action] = readBodySet(action, h.sets[action], body);
    this.mage = h.mage;
    this.name = typeof h.name === 'string' ? h.name : mageById(h.mage).name;
    this.defaultTone = h.defaultTone;
    this.sets = Object.freeze(sets);
    this.base = h.base;
    this.teams = h.teams;
    this.skins = h.skins;
    this.paletteSig = paletteSignature(h.base, h.teams, h.skins, h.defaultTone);
  }

  // The palette of an order (by team number) and a tone (key or wire number;
  // the pack's own tone by default).
  palette(team, tone) {
    const order = orderOfTeam(team);
    const t = toneKey(tone, this.defaultTone);
    const key = `${this.mage}:${order}:${t}`;
    let record = this.#palettes.get(key);
    if (!record) {
      const rgb = Uint8Array.from(this.base);
      rgb.set(orderRamp(order, this.teams[order]), 3 * 224);
      rgb.set(this.skins[t], 3 * 240);
      record = paletteRecord(key, rgb);
      this.#palettes.set(key, record);
    }
    return record;
  }

  cell(action, view, frame) {
    const set = this.sets[action];
    if (!set || !isInt(view, 0, set.views - 1) || !isInt(frame, 0, set.frames - 1)) return undefined;
    return set.cells[view * set.frames + frame];
  }

  // The set, view, frame and mirroring for a facing and step; nothing unless
  // the action is "death" exactly for a dying body.
  frameChoice(action, facing, step, dying = false) {
    const set = this.sets[action];
    if (!set || (action === 'death') !== Boolean(dying)) return undefined;
    return { set, ...bodyFrameAt(set, facingSector(facing), step, dying) };
  }

  look(action, facing, step, dying, team, tone) {
    const choice = this.frameChoice(action, facing, step, dying);
    if (!choice) return undefined;
    const { set, view, frame, mirrored } = choice;
    return {
      frame: set.cells[view * set.frames + frame],
      mirrored,
      colorTable: 0,
      worldW: set.worldW,
      worldH: set.worldH,
      palette: this.palette(team, tone),
    };
  }
}

export async function loadBodyPack(bytes) {
  const inflated = await gunzipLimited(bytes, BODY_PACK_LIMITS.compressed, BODY_PACK_LIMITS.inflated, 'Body pack');
  return new BodyPack(inflated);
}

// ------------------------------------------------------------------ HD packs

// One HD crop [x, y, w, h, offset] inside a cw × ch cell: w × h column-major
// indices at `offset` in the body (then a zero byte when w × h is odd), then w
// first rows and w last rows as signed 16-bit (-1 and -1 for an empty
// column). `fail` (reason) makes the format's error; a crop with nothing to
// show fails unless `mayBeEmpty`.
export function readCrop(crop, cw, ch, body, fail, mayBeEmpty = false) {
  const ok = Array.isArray(crop) && crop.length === 5 && crop.every((v) => isInt(v, 0, 2 ** 32))
    && crop[2] >= 1 && crop[3] >= 1 && crop[0] + crop[2] <= cw && crop[1] + crop[3] <= ch && crop[4] % 2 === 0;
  if (!ok) throw fail('bad crop');
  const [x, y, w, h, offset] = crop;
  const pixels = w * h;
  const rows = offset + pixels + (pixels % 2);
  if (rows + 4 * w > body.byteLength) throw fail('crop past the end');
  const view = new DataView(body.buffer, body.byteOffset, body.byteLength);
  const top = new Int16Array(w);
  const bottom = new Int16Array(w);
  let shown = false;
  for (let c = 0; c < w; c++) {
    const first = view.getInt16(rows + 2 * c, true);
    const last = view.getInt16(rows + 2 * (w + c), true);
    const emptyColumn = first === -1 && last === -1;
    if (!emptyColumn && !(first >= 0 && first <= last && last < h)) throw fail('bad column span');
    top[c] = first;
    bottom[c] = last;
    if (!emptyColumn) shown = true;
  }
  if (!shown && !mayBeEmpty) throw fail('an empty frame');
  return Object.freeze({ width: w, height: h, columns: body.subarray(offset, offset + pixels), top, bottom, cell: { w: cw, h: ch, x, y } });
}

function readHdSet(action, set, body, density) {
  const fail = (reason) => new Error(`HD body pack: ${action}: ${reason}`);
  if (!isRecord(set)) throw new Error(`HD body pack: no ${action}`);
  if (set.views !== VIEWS[action]) throw fail(`${set.views} views, expected ${VIEWS[action]}`);
  const sized = isPair(set.cell, 1, 2048) && Array.isArray(set.world) && set.world.length === 2
    && set.world.every((v) => Number.isFinite(v) && v > 0) && isInt(set.frames, 1, 32);
  if (!sized) throw fail('bad sizes');
  const [cw, ch] = set.cell;
  if (cw % density !== 0 || ch % density !== 0) throw fail(`cell is not ${density}x a whole cell`);
  const playback = set.playback ?? [0];
  if (!Array.isArray(playback) || playback.length === 0 || !playback.every((f) => isInt(f, 0, set.frames - 1))) throw fail('bad playback');
  const count = set.views * set.frames;
  if (!Array.isArray(set.cells) || set.cells.length !== count) throw fail(`${set.cells?.length ?? 0} cells, expected views x frames`);
  const cells = set.cells.map((crop, i) => {
    if (crop === null) return null;
    const lastOfDeath = action === 'death' && i % set.frames === set.frames - 1;
    return readCrop(crop, cw, ch, body, fail, lastOfDeath);
  });
  return Object.freeze({
    action, cellW: cw, cellH: ch, worldW: set.world[0], worldH: set.world[1],
    views: set.views, frames: set.frames, playback: Object.freeze([...playback]), cells,
  });
}

// A mage's HD arena body pack from its inflated bytes (format MWH1).
export class HdBodyPack {
  constructor(bytes) {
    const fail = (reason) => new Error(`HD body pack: ${reason}`);
    const { header: h, body } = readHeader8(bytes, { magic: 'MWH1', prefix: 'HD body pack', limit: HD_BODY_PACK_LIMITS.inflated, align: 4 });
    if (!mageById(h.mage)) throw fail(`unknown mage ${h.mage}`);
    if (h.density !== 2 && h.density !== 4) throw fail('bad density');
    if (!isBytes(h.base, 768) || !tones.includes(h.defaultTone)) throw fail('bad palettes');
    const sets = {};
    for (const action of ACTIONS) sets[action] = readHdSet(action, h.sets?.[action], body, h.density);
    this.mage = h.mage;
    this.density = h.density;
    this.sets = Object.freeze(sets);
    this.bytes = bytes.byteLength;
    this.paletteSig = paletteSignature(h.base, h.teams, h.skins, h.defaultTone);
  }

  cell(action, view, frame) {
    const set = this.sets[action];
    if (!set || !isInt(view, 0, set.views - 1) || !isInt(frame, 0, set.frames - 1)) return undefined;
    return set.cells[view * set.frames + frame] ?? undefined;
  }

  // Nothing when this pack refines `oneX`, else why it does not.
  fits(oneX) {
    const d = this.density;
    if (oneX.mage !== this.mage) return `pack is ${this.mage}, not ${oneX.mage}`;
    if (oneX.paletteSig !== this.paletteSig) return "palette differs from the 1x pack's";
    for (const action of ACTIONS) {
      const hd = this.sets[action];
      const one = oneX.sets[action];
      if (!one) return `1x has no ${action}`;
      if (hd.worldW !== one.worldW || hd.worldH !== one.worldH) return `${action}: world ${hd.worldW}x${hd.worldH}, 1x ${one.worldW}x${one.worldH}`;
      if (hd.cellW !== one.cellW * d || hd.cellH !== one.cellH * d) return `${action}: cell ${hd.cellW}x${hd.cellH} is not ${d}x ${one.cellW}x${one.cellH}`;
      if (hd.views !== one.views || hd.frames !== one.frames || !same(hd.playback, one.playback)) {
        return `${action}: views, frames or playback differ from 1x`;
      }
    }
    return undefined;
  }
}

export async function loadHdBodyPack(bytes) {
  const inflated = await gunzipLimited(bytes, HD_BODY_PACK_LIMITS.compressed, HD_BODY_PACK_LIMITS.inflated, 'HD body pack');
  return new HdBodyPack(inflated);
}

// ------------------------------------------------------------------ the sets

// Which model and action a legacy body image stands for.
const bodyImages = new Map();
bodyModels.forEach((m, model) => {
  for (const action of ACTIONS) bodyImages.set(m[action], { model, action });
});

export function bodyImage(image) {
  return bodyImages.get(image);
}

// Page-wide: body packs by SHA-256, so a pack listed twice is parsed once.
const bodiesBySha = new Map();

// The 1× body packs of `/art/bodies.json`, one load per mage at a time,
// refined by `hd` (an `HdBodyPackSet`) where its tier and art allow.
export class BodyPackSet {
  hd;
  #fetch;
  #manifest;
  #warn;
  #packs = new Map();
  #loading = new Map();
  #failed = new Map();
  #listeners = new Set();
  #warned = new Set();

  constructor(fetchFn = platformFetch, manifestPath = lenientManifests.bodies.path, warn = warnConsole, { hd } = {}) {
    this.#fetch = fetchFn;
    this.#warn = warn;
    this.hd = hd;
    this.#manifest = keptRead(() => readLenientList(undefined, fetchFn, lenientManifests.bodies, manifestPath));
  }

  get state() {
    const sorted = (keys) => [...keys].sort();
    return { ready: sorted(this.#packs.keys()), loading: sorted(this.#loading.keys()), failed: sorted(this.#failed.keys()) };
  }

  get anyFailed() {
    return this.#failed.size > 0;
  }

  pack(mage) {
    return this.#packs.get(mage);
  }

  // Why a mage's pack failed ('mage "{id}": {message}'), or nothing.
  failure(mage) {
    return this.#failed.get(mage);
  }

  async available() {
    try {
      return (await this.#manifest()).map((e) => e.key);
    } catch {
      return [];
    }
  }

  // Called with the mage id whenever a pack arrives; gives the unsubscribe.
  onLoaded(listener) {
    this.#listeners.add(listener);
    return () => {
      this.#listeners.delete(listener);
    };
  }

  // A promise of the mage's pack, or of nothing when it failed.
  load(mage) {
    if (this.#packs.has(mage)) return Promise.resolve(this.#packs.get(mage));
    if (this.#loading.has(mage)) return this.#loading.get(mage);
    if (this.#failed.has(mage)) return Promise.resolve(undefined);
    const loading = this.#fetchPack(mage);
    this.#loading.set(mage, loading);
    return loading;
  }

  async #fetchPack(mage) {
    try {
      const { pack } = await fetchListedPack({
        entries: this.#manifest(),
        key: mage,
        limit: BODY_PACK_LIMITS.compressed,
        read: loadBodyPack,
        is: (p) => (p.mage === mage ? undefined : p.mage),
        fetch: this.#fetch,
        cache: bodiesBySha,
      });
      this.#packs.set(mage, pack);
      for (const listener of [...this.#listeners]) tell(listener, mage);
      return pack;
    } catch (error) {
      const text = `mage "${mage}": ${error?.message ?? error}`;
      this.#failed.set(mage, text);
      this.#warnOnce('pack', `[bodies] ${text}`);
      return undefined;
    } finally {
      this.#loading.delete(mage);
    }
  }

  // Forgets the failures so they load again; true when there were any.
  retry() {
    const had = this.#failed.size > 0;
    this.#failed.clear();
    return had;
  }

  // Loads the packs of the given mages, or of every listed one.
  async warm(mages) {
    const list = mages ?? (await this.available());
    return Promise.all(list.map((m) => this.load(m)));
  }

  #warnOnce(kind, text) {
    if (this.#warned.has(kind)) return;
    this.#warned.add(kind);
    this.#warn(text);
  }

  #fellBack(wanted, used) {
    const text = `mage "${wanted}" has no pack here: drawn as ${used}`;
    this.#warnOnce('fallback', `[bodies] a body is drawn as its fallback mage (${text}); docs/BODIES.md "Fallback"`);
  }

  // The look of a body (`mage` wire number, `team`, `tone`) for a legacy body
  // image; nothing for other images, or while its pack is on its way.
  look(body, image, facing, step, dying = false) {
    const figure = bodyImage(image);
    if (!figure) return undefined;
    const fallback = fallbackMage(figure.model)?.id;
    const wanted = mageByWire(body?.mage)?.id ?? fallback;
    let mage = wanted;
    if (this.#failed.has(mage) && fallback && fallback !== mage) {
      this.#fellBack(mage, fallback);
      mage = fallback;
    }
    let pack = this.#packs.get(mage);
    if (!pack) {
      if (!this.#failed.has(mage)) {
        this.load(mage);
        return undefined;
      }
      const first = this.#packs.entries().next().value;
      if (!first) return undefined;
      this.#fellBack(wanted, first[0]);
      pack = first[1];
    }
    const team = body?.team;
    const tone = toneKey(body?.tone, pack.defaultTone);
    return this.hd?.look(pack, figure.action, facing, step, dying, team, tone)
      ?? pack.look(figure.action, facing, step, dying, team, tone);
  }
}

// What sets the HD arena bodies apart: one warning for them all.
const HD_BODY_KIND = Object.freeze({
  field: 'mage',
  manifest: lenientManifests.hdBodies,
  limit: HD_BODY_PACK_LIMITS.compressed,
  read: loadHdBodyPack,
  is: (p, job) => (p.density === job.density ? undefined : `${p.density}x`),
  warnScope: () => 'bodies',
  warning: (job, message) => `[bodies] HD arena pack ${job.key} did not load (${message}): its mage is drawn from the 1x pack; docs/BODIES.md "HD arena bodies"`,
});

// The HD arena bodies of `/art/bodies-arena.json`, fetched one at a time for
// the densities the body-detail tier wants.
export class HdBodyPackSet extends HdPackSet {
  constructor(fetchFn = platformFetch, manifestPath = lenientManifests.hdBodies.path, warn = warnConsole, { now } = {}) {
    super(HD_BODY_KIND, fetchFn, manifestPath, warn, now);
  }

  // Asks for the HD packs of a 1× pack at the densities wanted now.
  want(oneX) {
    super.want(oneX.mage, oneX);
  }

  // The 1× look refined by the loaded HD cells (`mips`, densest as `frame`),
  // or nothing when no HD cell is at hand (the caller draws 1×).
  look(oneX, action, facing, step, dying, team, tone) {
    if (tierDensities(this.tier).length === 0) return undefined;
    const base = oneX.look(action, facing, step, dying, team, tone);
    if (!base) return undefined;
    const { view, frame } = oneX.frameChoice(action, facing, step, dying);
    const mips = this.mips(oneX.mage, oneX, action, view, frame, base.frame);
    return mips ? { ...base, frame: mips.at(-1), mips } : undefined;
  }
}

// The page's bodies: at tier 1 (outside the arena, or on a light device)
// the HD set answers nothing and the 1× look is drawn.
export const hdArenaBodies = new HdBodyPackSet(retryOnceFetch());
export const bodyPacks = new BodyPackSet(retryOnceFetch(), undefined, undefined, { hd: hdArenaBodies });

// -------------------------------------------------------------------- natives

const U32 = 4294967295;
const isCount = (v) => isInt(v, 0, U32);
const isCounts = (list, n) => Array.isArray(list) && list.length === n && list.every(isCount);

export function nativeKey(name, colourTable) {
  return `${String(name).toLowerCase()}|${colourTable}`;
}

async function nativeJson(fetchFn, url, label) {
  let answer;
  try {
    answer = await fetchFn(url);
  } catch (error) {
    throw new FetchFailure(`${label}: ${error?.message || 'the request failed'}`, 'connection');
  }
  if (!answer.ok) throw failureForStatus(`${label} (${answer.status})`, answer.status);
  try {
    return await answer.json();
  } catch {
    throw new FetchFailure(`${label}: unreadable answer`, 'connection', answer.status);
  }
}

// A lookup table (no inherited names) of a JSON object's entries, each
// checked by `ok`; keys in lower case.
function checkedTable(object, ok, error) {
  const table = Object.create(null);
  for (const [key, value] of Object.entries(object)) {
    if (!ok(value)) throw new Error(error);
    table[key.toLowerCase()] = value;
  }
  return table;
}

function readImageNatives(doc) {
  if (!isRecord(doc) || doc.v !== 1 || !isRecord(doc.images)) throw new Error('natives: invalid images');
  return checkedTable(doc.images, (v) => isCounts(v, 4), 'natives: invalid image');
}

function readGridNatives(doc, grid) {
  if (!isRecord(doc) || doc.v !== 1 || doc.grid !== grid || !isRecord(doc.textures) || !isRecord(doc.props)) {
    throw new Error('natives: invalid');
  }
  const textures = checkedTable(doc.textures, (v) => isCounts(v, 3) && v[0] <= 4096 && v[1] <= 4096, 'natives: invalid texture');
  const props = checkedTable(doc.props, (v) => isCounts(v, 5), 'natives: invalid prop');
  const record = { v: 1, grid, textures, props };
  if (doc.sky !== undefined) {
    if (!(isCounts(doc.sky, 3) && doc.sky[0] <= 8192 && doc.sky[1] <= 8192)) throw new Error('natives: invalid sky');
    record.sky = doc.sky;
  }
  return record;
}

// The image natives, fetched once per page (a failed fetch is forgotten).
export class ImageNatives {
  #pending;

  get(fetchFn = platformFetch) {
    if (!this.#pending) {
      const pending = nativeJson(fetchFn, '/game-derived/natives/images.json', 'image natives unavailable').then(readImageNatives);
      this.#pending = pending;
      pending.catch(() => {
        if (this.#pending === pending) this.#pending = undefined;
      });
    }
    return this.#pending;
  }
}

const pageImageNatives = new ImageNatives();

// base (lower case) → [frames, sheet columns, sheet rows, pixel height].
export function imageNatives(fetchFn = platformFetch, cache = pageImageNatives) {
  return cache.get(fetchFn);
}

// A grid's natives and the image natives: {grid: {v, grid, textures ("{name}|{colour
// table}" → [w, h, crc]), props (base → [frames, columns, rows, pixel height,
// crc]), sky? ([w, h, crc])}, images}.
export async function loadNatives(grid, fetchFn = platformFetch, cache = pageImageNatives) {
  const label = `natives of grid ${grid} unavailable`;
  const [gridDoc, images] = await Promise.all([
    nativeJson(fetchFn, `/game-derived/natives/grid/${grid}.json`, label),
    imageNatives(fetchFn, cache),
  ]);
  return { grid: readGridNatives(gridDoc, grid), images };
}
