// Characters outside the arena: portraits (images made once and kept as
// data URLs) and live body previews (a canvas that walks and turns). A mage
// is drawn from its body pack, or from the HD figure images of
// /art/bodies-hd.json when it is shown large enough; a look from its own
// art, the character packs or the sprite bank. Anything missing leaves the
// plainer figure, and a preview that cannot be built stays a 1 × 1 canvas.

import { bodyPacks, cellRgba, imageNatives } from './packs/bodyPacks.js';
import { characterArtSet, lookArtLibrary, poseOfImage } from './packs/characterPacks.js';
import { SpriteBank, artAuditMode } from './spriteBank.js';
import { readLenientList, keptRead, listenerFault, sha256Hex, retryOnceFetch } from './packs/packs.js';
import { imageHeaderSize } from './fxDecode.js';
import { lenientManifests } from './artManifestsTable.js';
import { ImageDefs } from '../data/imageDefs.js';
import { ColourTables, colPalette, parseCol } from '../data/colourTables.js';
import { latin1Text } from '../files/latin1.js';
import { readRequired } from '../files/gameFileStore.js';
import { mageById, mageByWire, fallbackMage } from '../game/classes/mages.js';
import { tones } from '../game/classes/magesTable.js';
import { bodyFrames } from '../game/bodies.js';
import { lookSizeFactor } from '../game/lookRegistry.js';
import {
  figureViews, TEAM_KEYS, HD_FIGURE, FIGURE_TIMING as T, TURN_ANGLES, DEFAULT_CROP,
} from './portraitsTable.js';

export { figureViews };

const mod = (v, n) => ((v % n) + n) % n;
const messageOf = (error) => error?.message ?? String(error);
const platformFetch = (...args) => globalThis.fetch(...args);

// ------------------------------------------------------------ small rules

// The interface scale: how much larger than 640 × 480 the window is.
export function uiScale(win = globalThis.window) {
  if (!win) return 1;
  return Math.min(win.innerWidth / 640, win.innerHeight / 480);
}

// Whether a figure shown at `scale` gets the HD portrait.
export function useHdPortrait(scale, dpr = globalThis.devicePixelRatio ?? 1) {
  return !(scale > 0) || scale * dpr > HD_FIGURE.hdScale;
}

// Views 5..7 are views 3..1 mirrored.
export function foldView(view) {
  const v = mod(Math.trunc(Number(view) || 0), 8);
  return v <= 4 ? { view: v, mirrored: false } : { view: 8 - v, mirrored: true };
}

// A team key ("neutral", "cinder", "moon", "reed") → its team number; any
// other key is 0.
export const teamNumber = (key) => Math.max(0, TEAM_KEYS.indexOf(key));

// Paints team colours into RGBA `pixels` where the mask's red channel is set:
// the mask's green picks a level g / 17 of the 16-colour `ramp` (48 bytes),
// blended between its two nearest entries.
export function teamRecolour(pixels, mask, ramp) {
  for (let p = 0; p < pixels.length; p += 4) {
    if (mask[p] === 0) continue;
    const level = mask[p + 1] / 17;
    const i = Math.min(15, Math.floor(level));
    const j = Math.min(15, i + 1);
    const t = level - Math.floor(level);
    for (let c = 0; c < 3; c++) pixels[p + c] = Math.round(ramp[3 * i + c] * (1 - t) + ramp[3 * j + c] * t);
  }
  return pixels;
}

// The 16 team colours of a body palette (indexes 224..239).
export const teamRamp = (palette) => palette.rgb.subarray(3 * 224, 3 * 240);

// Sets an image element's source to a portrait ({url, hd}) when it changes,
// marking HD portraits with data-hd="1".
export function showPortrait(img, portrait) {
  if (!portrait?.url) return;
  if (img.getAttribute('src') !== portrait.url) img.setAttribute('src', portrait.url);
  if (portrait.hd) img.setAttribute('data-hd', '1');
  else img.removeAttribute('data-hd');
}

function pageCanvas(width, height) {
  const canvas = globalThis.document?.createElement('canvas') ?? new OffscreenCanvas(width, height);
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

const context2d = (canvas) => canvas.getContext('2d', { willReadFrequently: true });

// ------------------------------------------------------------- HD figures

// The key of an HD figure image, or nothing for a mage or tone not in the
// game: "<mage>-team", "<mage>-<tone>" (walk sheet), "<mage>-<tone>-front".
export function figureKey(mage, kind, tone) {
  if (!mageById(mage)) return undefined;
  if (kind === 'team') return `${mage}-team`;
  if (!tones.includes(tone)) return undefined;
  if (kind === 'walk') return `${mage}-${tone}`;
  if (kind === 'front') return `${mage}-${tone}-front`;
  return undefined;
}

// The cell size of an image of a kind ("walk" and "team" are 5 × 5 sheets,
// "front" one cell), or the geometry failure.
export function figureCellSize(kind, width, height) {
  const n = kind === 'front' ? 1 : HD_FIGURE.sheet;
  const w = width / n;
  const h = height / n;
  const fits = (v) => Number.isInteger(v) && v >= HD_FIGURE.cellMin && v <= HD_FIGURE.cellMax;
  if (!fits(w) || !fits(h) || w % 2 !== 0) throw new Error(`HD ${kind} image is ${width}x${height}`);
  return { cellW: w, cellH: h };
}

const decodeWebp = (bytes) => createImageBitmap(new Blob([bytes], { type: 'image/webp' }));

// The page's HD figure images: walk sheets, front poses and team masks. Only
// the four most recently used walk sheets stay decoded.
export class HdFigures {
  #fetch;
  #decode;
  #subtle;
  #warn;
  #manifest;
  #images = new Map(); // key → {image, width, height, cellW, cellH, kind}
  #walkOrder = []; // walk-sheet keys, least recently used first
  #loading = new Map();
  #failed = new Map();
  #listeners = new Set();
  #warned = false;

  constructor({ fetch = retryOnceFetch(), decode = decodeWebp, subtle = globalThis.crypto?.subtle, warn = (t) => console.warn(t), path } = {}) {
    this.#fetch = fetch;
    this.#decode = decode;
    this.#subtle = subtle;
    this.#warn = warn;
    this.#manifest = keptRead(() => readLenientList(undefined, fetch, lenientManifests.hdFigures, path));
  }

  onLoaded(listener) {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  get state() {
    const sorted = (keys) => [...keys].sort();
    return { ready: sorted(this.#images.keys()), loading: sorted(this.#loading.keys()), failed: sorted(this.#failed.keys()) };
  }

  failure(key) {
    return this.#failed.get(key);
  }

  #touch(key) {
    const i = this.#walkOrder.indexOf(key);
    if (i >= 0) this.#walkOrder.splice(i, 1);
    this.#walkOrder.push(key);
    while (this.#walkOrder.length > HD_FIGURE.walkSheetsKept) {
      const old = this.#walkOrder.shift();
      try {
        this.#images.get(old)?.image?.close?.();
      } catch {
        // a bitmap that will not close is dropped all the same
      }
      this.#images.delete(old);
    }
  }

  // A promise of the image record, or of nothing when it failed.
  want(mage, kind, tone) {
    const key = figureKey(mage, kind, tone);
    if (!key || this.#failed.has(key)) return Promise.resolve(undefined);
    const known = this.#images.get(key);
    if (known) {
      if (kind === 'walk') this.#touch(key);
      return Promise.resolve(known);
    }
    let loading = this.#loading.get(key);
    if (!loading) {
      loading = this.#load(key, kind).finally(() => this.#loading.delete(key));
      this.#loading.set(key, loading);
    }
    return loading;
  }

  async #load(key, kind) {
    try {
      const entry = (await this.#manifest()).find((e) => e.key === key);
      if (!entry) throw new Error('not on this server');
      const answer = await this.#fetch(entry.url);
      if (!answer.ok) throw new Error(`unavailable (${answer.status})`);
      const bytes = new Uint8Array(await answer.arrayBuffer());
      if (bytes.byteLength !== entry.bytes || bytes.byteLength > HD_FIGURE.maxBytes) throw new Error('size differs from the manifest');
      const hex = await sha256Hex(bytes, this.#subtle);
      if (hex !== undefined && hex !== entry.sha256) throw new Error('checksum differs');
      // The sheet's geometry is held to its header before decoding: the
      // decoder allocates whatever size the header asks for.
      const head = imageHeaderSize(bytes);
      if (head.codec !== 'webp') throw new Error(`a ${head.codec} image, not WebP`);
      const size = figureCellSize(kind, head.width, head.height);
      const image = await this.#decode(bytes);
      if (image.width !== head.width || image.height !== head.height) {
        image.close?.();
        throw new Error('decoded size differs');
      }
      const record = { key, kind, image, width: image.width, height: image.height, ...size };
      this.#images.set(key, record);
      if (kind === 'walk') this.#touch(key);
      for (const listener of [...this.#listeners]) {
        try {
          listener(key);
        } catch (error) {
          listenerFault(listener, error);
        }
      }
      return record;
    } catch (error) {
      const message = messageOf(error);
      this.#failed.set(key, message);
      if (!this.#warned) {
        this.#warned = true;
        this.#warn(`[bodies] HD figure "${key}" unavailable (${message}): the arena figure is drawn instead`);
      }
      return undefined;
    }
  }

  static #placed(record, sx, sy) {
    const w = record.cellW;
    const h = record.cellH;
    return { image: record.image, sx, sy, w, h, x: HD_FIGURE.box / 2 - w / 2, y: HD_FIGURE.box - h };
  }

  // The placed cell ({image, sx, sy, w, h, x, y}) of the walk sheet at (view
  // row, step column) when it is loaded; with `still` at row and column 0
  // the front pose instead. Missing images are requested.
  cell(mage, tone, row, column, still = false) {
    if (still && row === 0 && column === 0) {
      const front = this.#images.get(figureKey(mage, 'front', tone));
      if (front) return HdFigures.#placed(front, 0, 0);
      this.want(mage, 'front', tone);
      return undefined;
    }
    const key = figureKey(mage, 'walk', tone);
    const sheet = key && this.#images.get(key);
    if (!sheet) {
      this.want(mage, 'walk', tone);
      return undefined;
    }
    this.#touch(key);
    if (!(row >= 0 && row < HD_FIGURE.sheet && column >= 0 && column < HD_FIGURE.sheet)) return undefined;
    return HdFigures.#placed(sheet, column * sheet.cellW, row * sheet.cellH);
  }

  // The team-colour mask image record of a mage (requested when missing).
  team(mage) {
    const record = this.#images.get(figureKey(mage, 'team'));
    if (!record) this.want(mage, 'team');
    return record;
  }

  failed(mage, kind, tone) {
    return this.#failed.has(figureKey(mage, kind, tone));
  }
}

let pageHd;
export function hdFigures() {
  pageHd ??= new HdFigures();
  return pageHd;
}

// ------------------------------------------------------------- portraits

// Portraits of mages: HD from the figure images when shown large enough,
// else the body pack's walk cell doubled. `packs` is a body pack set, `hd`
// the HD figures, `canvas` (w, h) a canvas maker.
export class FigurePortraits {
  #packs;
  #hd;
  #canvas;
  #dpr;
  #hdCache = new Map(); // key → data URL, oldest first
  #legacy = new Map(); // key → promise of a data URL

  constructor({ packs = bodyPacks, hd = hdFigures(), canvas = pageCanvas, dpr = () => globalThis.devicePixelRatio ?? 1 } = {}) {
    this.#packs = packs;
    this.#hd = hd;
    this.#canvas = canvas;
    this.#dpr = dpr;
  }

  get hdPortraits() {
    return this.#hdCache.size;
  }

  // {url, hd} of a mage's figure in a view (0..4) and step, coloured for a
  // team number and tone; nothing without a body pack.
  async figurePortrait(mage, view, team, tone, crop = DEFAULT_CROP, step = 0, options = undefined) {
    const v = foldView(view).view;
    if (options && useHdPortrait(options.scale, this.#dpr())) {
      const url = this.hdPortrait(mage, v, team, tone, crop, step, options);
      if (url) return { url, hd: true };
    }
    const url = await this.#legacyPortrait(mage, v, team, tone, crop, step);
    return url ? { url, hd: false } : undefined;
  }

  // The HD portrait when every image it needs is loaded; otherwise they are
  // requested and `options.onLoad` hears once they all are.
  hdPortrait(mage, view, team, tone, crop = DEFAULT_CROP, step = 0, options = {}) {
    const still = Boolean(options.still) && view === 0 && step === 0;
    const toneKey = tones.includes(tone) ? tone : this.#packs.pack(mage)?.defaultTone;
    const key = JSON.stringify([mage, view, team, toneKey, crop, step, still]);
    const known = this.#hdCache.get(key);
    if (known) return known;
    const cell = toneKey && this.#hd.cell(mage, toneKey, view, step, still);
    const mask = team > 0 ? this.#hd.team(mage) : undefined;
    const pack = team > 0 ? this.#packs.pack(mage) : undefined;
    if (team > 0 && !pack) this.#packs.load(mage);
    if (!cell || (team > 0 && (!mask || !pack))) {
      this.#whenLoaded(mage, toneKey, team, still, options.onLoad);
      return undefined;
    }
    const url = this.#drawHd(cell, team > 0 ? { mask, ramp: teamRamp(pack.palette(team, toneKey)), view, step } : undefined, crop);
    this.#hdCache.set(key, url);
    while (this.#hdCache.size > HD_FIGURE.portraitsKept) this.#hdCache.delete(this.#hdCache.keys().next().value);
    return url;
  }

  #whenLoaded(mage, tone, team, still, onLoad) {
    if (!onLoad || !tone) return;
    const wanted = [this.#hd.want(mage, still ? 'front' : 'walk', tone)];
    if (team > 0) wanted.push(this.#hd.want(mage, 'team'), this.#packs.load(mage));
    Promise.all(wanted).then((all) => {
      if (all.every(Boolean)) onLoad();
    }, () => {});
  }

  #drawHd(cell, team, crop) {
    const { w, h } = cell;
    const figure = this.#canvas(w, h);
    const fc = context2d(figure);
    fc.drawImage(cell.image, cell.sx, cell.sy, w, h, 0, 0, w, h);
    if (team) {
      const { mask, ramp, view, step } = team;
      const m = this.#canvas(w, h);
      const mc = context2d(m);
      mc.drawImage(mask.image, step * mask.cellW, view * mask.cellH, w, h, 0, 0, w, h);
      const pixels = fc.getImageData(0, 0, w, h);
      teamRecolour(pixels.data, mc.getImageData(0, 0, w, h).data, ramp);
      fc.putImageData(pixels, 0, 0);
    }
    const [x0, y0, x1, y1] = crop;
    const out = this.#canvas(2 * (x1 - x0), 2 * (y1 - y0));
    const oc = context2d(out);
    oc.imageSmoothingEnabled = true;
    oc.imageSmoothingQuality = 'high';
    oc.drawImage(figure, cell.x - 2 * x0, cell.y - 2 * y0);
    return out.toDataURL('image/png');
  }

  #legacyPortrait(mage, view, team, tone, crop, step) {
    const key = JSON.stringify([mage, view, team, tone, crop, step]);
    let made = this.#legacy.get(key);
    if (!made) {
      made = this.#drawLegacy(mage, view, team, tone, crop, step);
      this.#legacy.set(key, made);
      made.then((url) => {
        if (!url) this.#legacy.delete(key);
      }, () => this.#legacy.delete(key));
    }
    return made;
  }

  async #drawLegacy(mage, view, team, tone, crop, step) {
    const pack = await this.#packs.load(mage);
    if (!pack) return undefined;
    const cell = pack.cell('walk', view, step) ?? pack.cell('walk', view, 0);
    if (!cell) return undefined;
    const { width: w, height: h } = cell;
    const figure = this.#canvas(w, h);
    const fc = context2d(figure);
    const pixels = fc.createImageData(w, h);
    pixels.data.set(cellRgba(cell, pack.palette(team, tone)));
    fc.putImageData(pixels, 0, 0);
    const [x0, y0, x1, y1] = crop;
    const out = this.#canvas(x1 - x0, y1 - y0);
    const oc = context2d(out);
    oc.imageSmoothingEnabled = false;
    oc.drawImage(figure, 128 - w - x0, 256 - 2 * h - y0, 2 * w, 2 * h);
    return out.toDataURL('image/png');
  }

  // The eight views of a mage and their portraits; nothing without its pack.
  async viewTurner(mage, tone, fit = undefined, options = undefined) {
    const pack = await this.#packs.load(mage);
    if (!pack) return undefined;
    const playback = pack.sets.walk.playback;
    return {
      name: pack.name,
      views: figureViews,
      fit,
      steps: playback.length,
      frame: async (view, team, step = 0) => {
        const { view: v, mirrored } = foldView(view);
        const frame = playback[mod(Math.floor(Number(step) || 0), playback.length)];
        const portrait = await this.figurePortrait(mage, v, teamNumber(team), tone, fit ?? DEFAULT_CROP, frame, options);
        if (!portrait) return undefined;
        return portrait.hd ? { url: portrait.url, mirror: mirrored, hd: true } : { url: portrait.url, mirror: mirrored };
      },
    };
  }

  // [x0, y0, x1, y1] around the doubled, bottom-centred walk cells of views
  // 0..4 of the mages, mirrored as well; nothing when no pixel shows.
  async figureCrop(mages, includeAdmin = false) {
    let box;
    const add = (a, b, c, d) => {
      box = box ? [Math.min(box[0], a), Math.min(box[1], b), Math.max(box[2], c), Math.max(box[3], d)] : [a, b, c, d];
    };
    for (const id of mages) {
      const mage = mageById(id);
      if (!mage || (mage.admin && !includeAdmin)) continue;
      const pack = await this.#packs.load(id);
      const set = pack?.sets.walk;
      if (!set) continue;
      for (let v = 0; v < Math.min(5, set.views); v++) {
        for (let f = 0; f < set.frames; f++) {
          const cell = set.cells[v * set.frames + f];
          const left = 128 - cell.width;
          const up = 256 - 2 * cell.height;
          for (let x = 0; x < cell.width; x++) {
            if (cell.top[x] < 0) continue;
            const a = left + 2 * x;
            add(a, up + 2 * cell.top[x], a + 2, up + 2 * cell.bottom[x] + 2);
            add(256 - a - 2, up + 2 * cell.top[x], 256 - a, up + 2 * cell.bottom[x] + 2);
          }
        }
      }
    }
    if (box) box[3] = Math.max(box[3], 256);
    return box;
  }
}

let pagePortraits;
const portraits = () => {
  pagePortraits ??= new FigurePortraits();
  return pagePortraits;
};

export const figurePortrait = (...args) => portraits().figurePortrait(...args);
export const viewTurner = (...args) => portraits().viewTurner(...args);
export const figureCrop = (...args) => portraits().figureCrop(...args);

// ------------------------------------------------------------ walk ticker

const reducedMotion = () => Boolean(globalThis.matchMedia?.('(prefers-reduced-motion: reduce)')?.matches);

const pageTimers = {
  every: (fn, ms) => setInterval(fn, ms),
  clear: (timer) => clearInterval(timer),
};

// A test of whether an element, once seen in the document, has left it:
// the walk and preview timers stop then (an element never yet placed is
// still on its way in).
function leftDocument(element) {
  let seen = false;
  return () => {
    if (element?.isConnected) seen = true;
    return seen && !element?.isConnected;
  };
}

// Steps a walking figure every 160 ms while its element is in the document.
export class WalkTicker {
  step = 0;
  #timers;
  #reduced;
  #hasWindow;
  #timer;
  #draw;
  #left;

  constructor(element, { timers = pageTimers, reduced = reducedMotion, hasWindow = () => globalThis.window !== undefined } = {}) {
    this.#left = leftDocument(element);
    this.#timers = timers;
    this.#reduced = reduced;
    this.#hasWindow = hasWindow;
  }

  get running() {
    return this.#timer !== undefined;
  }

  start(draw) {
    this.#draw = draw;
    draw(this.step);
    if (this.#timer !== undefined || this.#reduced() || !this.#hasWindow()) return;
    this.#timer = this.#timers.every(() => {
      if (this.#left()) {
        this.stop();
        return;
      }
      this.step += 1;
      this.#draw?.(this.step);
    }, T.walkStepMs);
  }

  stop() {
    if (this.#timer !== undefined) this.#timers.clear(this.#timer);
    this.#timer = undefined;
  }
}

// ------------------------------------------------------------ preview bank

const banks = new WeakMap();

// The sprite bank and palettes of the previews for a game-file store:
// native art only (unless the art audit's lenient mode is on), with the
// image natives loaded in the background until they arrive.
export function previewBank(store, { natives = imageNatives, timers = { later: (fn, ms) => setTimeout(fn, ms) }, lenient = () => artAuditMode().lenient } = {}) {
  const known = banks.get(store);
  if (known) return known;
  const building = (async () => {
    const [imageBytes, colorText] = await Promise.all([
      readRequired(store, 'Image.dat'),
      store.read('Color.dat').then((b) => (b ? latin1Text(b) : undefined)),
    ]);
    const images = ImageDefs.parse(latin1Text(imageBytes));
    const colours = new ColourTables(colorText, undefined);
    const bank = new SpriteBank(images, (path) => readRequired(store, path));
    if (!lenient()) {
      bank.noOriginals = true;
      const load = () => Promise.resolve().then(() => natives()).then(
        (record) => bank.setNatives(record?.images ?? record, undefined),
        () => timers.later(load, T.nativeRetryMs),
      );
      load();
    }
    const palettes = new Map();
    const palette = (table) => {
      const id = colours.name(table) === undefined ? 0 : table;
      if (!palettes.has(id)) {
        const found = colours.resolve(id);
        const reading = found
          ? readRequired(store, found.path).then((bytes) => colPalette(parseCol(bytes), 32))
          : Promise.resolve(undefined);
        palettes.set(id, reading);
        reading.then((p) => {
          if (!p) palettes.delete(id);
        }, () => palettes.delete(id));
      }
      return palettes.get(id);
    };
    return { images, colours, bank, palette };
  })();
  banks.set(store, building);
  building.catch(() => timers.later(() => {
    if (banks.get(store) === building) banks.delete(store);
  }, T.bankForgetMs));
  return building;
}

// ------------------------------------------------------------ preview bodies

// A frame accessor over an indexed look (palette RGB bytes) or an FxFrame.
function frameOf(look, rgb) {
  const f = look.frame;
  if (f.levels) {
    const l = f.levels[0];
    const top = new Int16Array(l.w).fill(-1);
    const bottom = new Int16Array(l.w).fill(-1);
    for (let c = 0; c < l.cw; c++) {
      if (l.top[c] < 0) continue;
      top[l.ox + c] = l.top[c] + l.oy;
      bottom[l.ox + c] = l.bottom[c] + l.oy;
    }
    const pixel = (x, y) => {
      const c = x - l.ox;
      const r = y - l.oy;
      return c >= 0 && c < l.cw && r >= 0 && r < l.ch ? l.rgba[c * l.ch + r] : 0;
    };
    return { width: l.w, height: l.h, top, bottom, pixel, mirrored: look.mirrored };
  }
  const words = look.palette?.abgr ?? packedPalette(rgb);
  const pixel = (x, y) => {
    const index = f.columns[x * f.height + y];
    return index === 0 ? 0 : words[index];
  };
  return { width: f.width, height: f.height, top: f.top, bottom: f.bottom, pixel, mirrored: look.mirrored };
}

const packedCache = new WeakMap();
function packedPalette(rgb) {
  let words = packedCache.get(rgb);
  if (!words) {
    words = new Uint32Array(256);
    for (let i = 0; i < 256; i++) words[i] = ((255 << 24) | (rgb[3 * i + 2] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i]) >>> 0;
    packedCache.set(rgb, words);
  }
  return words;
}

// The box {x0, y0, w, h} of every visible pixel over 12 angles and `steps`
// steps (mirrored frames flipped); nothing when none shows.
export function bodyCrop(frameAt, steps) {
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (let a = 0; a < TURN_ANGLES; a++) {
    for (let s = 0; s < Math.max(1, steps); s++) {
      const f = frameAt((a * 4096) / TURN_ANGLES, s);
      if (!f) continue;
      for (let x = 0; x < f.width; x++) {
        if (f.top[x] < 0) continue;
        const dx = f.mirrored ? f.width - 1 - x : x;
        x0 = Math.min(x0, dx);
        x1 = Math.max(x1, dx + 1);
        y0 = Math.min(y0, f.top[x]);
        y1 = Math.max(y1, f.bottom[x] + 1);
      }
    }
  }
  return x1 > x0 ? { x0, y0, w: x1 - x0, h: y1 - y0 } : undefined;
}

function mageOf(mage, model) {
  if (typeof mage === 'string') return { record: mageById(mage), tone: undefined };
  if (typeof mage === 'number') return { record: mageByWire(mage), tone: undefined };
  const record = mageById(mage?.id) ?? mageByWire(mage?.wire) ?? fallbackMage(model);
  return { record, tone: mage?.tone || undefined };
}

async function waitUntil(done, { sleep, limitMs = T.bodyWaitMs, pollMs = T.bodyPollMs }) {
  for (let waited = 0; waited < limitMs && !done(); waited += pollMs) await sleep(pollMs);
}

const pageSleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const bodies = new Map();

// Everything previewBody reads, replaceable as a whole.
export const previewSources = {
  bank: (store) => previewBank(store),
  looks: () => lookArtLibrary(),
  chars: () => characterArtSet(),
  packs: bodyPacks,
  sleep: pageSleep,
};

// A preview body ({frame (angle, step), crop, steps, density, worldPerPx,
// fromArt}) of an image: from the mage's body pack, the look's art, the
// character pack or the sprite bank; nothing when none can draw it.
export function previewBody(store, image, art = undefined, useCharacterArt = false, mage = undefined, sources = previewSources) {
  const pose = poseOfImage(image);
  const who = mageOf(mage, pose?.model);
  const key = JSON.stringify([image, art ?? null, useCharacterArt, mage === undefined ? null : who.record?.id ?? null, who.tone ?? 0]);
  let made = bodies.get(key);
  if (!made) {
    made = buildBody(store, image, art, useCharacterArt, mage === undefined ? undefined : who, pose, sources);
    bodies.set(key, made);
    made.then((body) => {
      if (!body) bodies.delete(key);
    }, () => bodies.delete(key));
  }
  return made;
}

// Forgets the preview bodies (a page's art changed, or between tests).
export function forgetPreviewBodies() {
  bodies.clear();
}

async function buildBody(store, image, art, useCharacterArt, who, pose, sources) {
  const dying = pose?.pose === 'death';
  if (!art && who?.record && pose) {
    const pack = await sources.packs.load(who.record.id);
    const set = pack?.sets[pose.pose];
    if (set) {
      const tone = who.tone ?? pack.defaultTone;
      const frameAt = (angle, step) => {
        const look = pack.look(pose.pose, angle, step, dying, 0, tone);
        return look && frameOf(look);
      };
      const steps = dying ? set.frames : set.playback.length;
      const crop = bodyCrop(frameAt, steps);
      return crop && { frame: frameAt, crop, steps, density: 1, worldPerPx: 64 / set.cellH, fromArt: false };
    }
  }
  const { images, bank, palette } = await sources.bank(store);
  const def = images.byNumber(image);
  bank.preload(image);
  const looks = sources.looks();
  let lookAt;
  let fromArt = false;
  if (art && looks.rgbaArt(art)) {
    looks.wantRgba(art);
    const first = () => looks.lookRgba(art, image, 0, 0, dying);
    await waitUntil(() => first() !== undefined || !looks.wantsRgba(art), sources);
    if (first()) {
      lookAt = (angle, step) => looks.lookRgba(art, image, angle, step, dying);
      fromArt = true;
      // Every image decodes on its own: wait for this one to settle.
      await looks.rgbaPack(art)?.settled?.();
    }
  }
  if (art && !lookAt) {
    looks.want(art);
    await waitUntil(() => looks.indexedPack(art) !== undefined || looks.failure(art) !== undefined && !looks.pending(art), sources);
  }
  const chars = sources.chars();
  if (!lookAt && useCharacterArt && !bank.noOriginals && pose) {
    chars.activate();
    chars.want(pose.model);
    await waitUntil(() => !chars.loading(pose.model), sources);
  }
  if (!lookAt) {
    const indexed = art ? looks.indexedPack(art) : undefined;
    const charPack = useCharacterArt ? chars.pack(pose?.model) : undefined;
    if (indexed?.has(image)) {
      lookAt = (angle, step) => indexed.look(image, angle, step, dying);
      fromArt = true;
    } else if (charPack?.has(image)) {
      lookAt = (angle, step) => charPack.look(image, angle, step, dying);
    } else {
      lookAt = (angle, step) => bank.look(image, angle, step, dying);
    }
  }
  const firstLook = lookAt(0, 0);
  if (!firstLook) return undefined;
  let rgb;
  if (!firstLook.frame.levels && !firstLook.palette) {
    rgb = await palette(firstLook.colorTable ?? def?.colorTable ?? 0);
    if (!rgb) return undefined;
  }
  const frameAt = (angle, step) => {
    const look = lookAt(angle, step);
    return look && frameOf(look, rgb);
  };
  const first = frameAt(0, 0);
  const steps = Math.max(1, def?.numinseq || def?.imageseq?.length || 1);
  const crop = bodyCrop(frameAt, steps);
  if (!crop) return undefined;
  const legacyHeight = def?.hpixels > 0 ? def.hpixels : first.height;
  return {
    frame: frameAt,
    crop,
    steps,
    density: Math.max(1, first.height / legacyHeight),
    worldPerPx: (firstLook.worldH || 64) / first.height,
    fromArt,
  };
}

// Writes a frame's visible pixels into 32-bit words of a crop-sized image.
export function drawBodyFrame(words, crop, frame) {
  words.fill(0);
  for (let x = 0; x < frame.width; x++) {
    const top = frame.top[x];
    if (top < 0) continue;
    const dx = (frame.mirrored ? frame.width - 1 - x : x) - crop.x0;
    if (dx < 0 || dx >= crop.w) continue;
    for (let y = top; y <= frame.bottom[x]; y++) {
      const p = frame.pixel(x, y);
      const dy = y - crop.y0;
      if (p >>> 24 && dy >= 0 && dy < crop.h) words[dy * crop.w + dx] = p;
    }
  }
  return words;
}

// The walk image of a class and model (the class's default without a model).
export function walkImage(cls, model) {
  return bodyFrames(cls, model ?? undefined)?.walk ?? bodyFrames(cls, undefined).walk;
}

const decimals3 = (v) => String(Math.round(v * 1000) / 1000);

// A canvas showing a body, walking and turning as asked. Options: `walk`,
// `turnOnHover`, `worldUnit` (a CSS length), `scale`, `className`; for
// tests also `now`, `timers` ({every, clear}), `reduced` and `body` (the
// previewBody function).
export class BodyPreview {
  #store;
  #options;
  #key;
  #body;
  #timer;
  #started = 0;
  #turnStart = 0;
  #turning = false;
  #left;
  #now;
  #timers;
  #reduced;
  #load;

  constructor(store, options = {}) {
    this.#store = store;
    this.#options = options;
    this.#now = options.now ?? (() => globalThis.performance?.now() ?? Date.now());
    this.#timers = options.timers ?? pageTimers;
    this.#reduced = options.reduced ?? reducedMotion;
    this.#load = options.body ?? previewBody;
    const el = options.canvas ?? pageCanvas(1, 1);
    el.width = 1;
    el.height = 1;
    el.classList?.add('body-preview');
    if (options.className) el.classList?.add(...String(options.className).split(/\s+/).filter(Boolean));
    el.setAttribute?.('role', 'img');
    this.el = el;
    this.#left = leftDocument(el);
    if (options.turnOnHover) {
      el.addEventListener?.('pointerenter', (e) => {
        if (e.pointerType === 'mouse') this.turn(true);
      });
      el.addEventListener?.('pointerleave', (e) => {
        if (e.pointerType === 'mouse') this.turn(false);
      });
      el.addEventListener?.('pointerup', (e) => {
        if (e.pointerType !== 'mouse') this.turn(!this.#turning);
      });
    }
  }

  get body() {
    return this.#body;
  }

  get running() {
    return this.#timer !== undefined;
  }

  get turning() {
    return this.#turning;
  }

  show(cls, model = undefined, label = '', art = undefined, mage = undefined) {
    const image = walkImage(cls, model);
    const who = art ? undefined : mage ?? { id: fallbackMage(model ?? 0)?.id, tone: 0 };
    const el = this.el;
    el.setAttribute('aria-label', label);
    el.setAttribute('data-image', String(image));
    if (art) el.setAttribute('data-art', art);
    else el.removeAttribute('data-art');
    const key = JSON.stringify([image, art ?? null, who ?? null]);
    if (key === this.#key) return;
    this.#key = key;
    this.#body = undefined;
    this.#stop();
    Promise.resolve(this.#load(this.#store, image, art, false, who)).then((body) => {
      if (this.#key !== key || !body) return;
      this.#body = body;
      this.#fit(body, art);
      el.setAttribute('data-ready', '1');
      this.#started = this.#now();
      this.draw();
      this.#run();
    }, () => {});
  }

  #fit(body, art) {
    const { w, h } = body.crop;
    const el = this.el;
    el.width = w;
    el.height = h;
    const factor = lookSizeFactor(art);
    const o = this.#options;
    if (o.worldUnit) {
      el.style.width = `calc(${o.worldUnit} * ${decimals3(w * body.worldPerPx * factor)})`;
      el.style.height = `calc(${o.worldUnit} * ${decimals3(h * body.worldPerPx * factor)})`;
    } else {
      const scale = o.scale ?? 1;
      el.style.width = `${(w * scale * factor) / body.density}px`;
      el.style.height = `${(h * scale * factor) / body.density}px`;
    }
  }

  #walking() {
    return Boolean(this.#options.walk) && !this.#reduced();
  }

  // Starts or stops turning.
  turn(on) {
    if (on === this.#turning) return;
    this.#turning = on;
    if (on) this.#turnStart = this.#now();
    this.draw();
    this.#run();
  }

  #run() {
    if (!this.#body) return;
    const moving = this.#walking() || this.#turning;
    if (!moving) {
      this.#stop();
      return;
    }
    if (this.#timer !== undefined) return;
    this.#timer = this.#timers.every(() => {
      if (this.#left()) {
        this.#stop();
        return;
      }
      this.draw();
      if (!this.#walking() && !this.#turning) this.#stop();
    }, T.previewTickMs);
  }

  #stop() {
    if (this.#timer !== undefined) this.#timers.clear(this.#timer);
    this.#timer = undefined;
  }

  // The walk step and angle now.
  pose() {
    const now = this.#now();
    const step = this.#walking() ? Math.floor((now - this.#started) / T.walkStepMs) : 0;
    const angle = this.#turning ? (mod(Math.floor((now - this.#turnStart) / T.turnStepMs), TURN_ANGLES) * 4096) / TURN_ANGLES : 0;
    return { step, angle };
  }

  draw() {
    const body = this.#body;
    if (!body) return;
    const { step, angle } = this.pose();
    const frame = body.frame(angle, step);
    const context = this.el.getContext('2d');
    if (!context || !frame) return;
    const { w, h } = body.crop;
    const image = context.createImageData(w, h);
    drawBodyFrame(new Uint32Array(image.data.buffer), body.crop, frame);
    context.putImageData(image, 0, 0);
  }
}

// ------------------------------------------------------------ look portraits

const lookPortraits = new Map();
const warnedArts = new Set();

// A promise of the PNG data URL of a look's art (its walk image's first
// frame), or of nothing when the art cannot be had.
export function lookPortrait(store, cls, model, art, crop = DEFAULT_CROP, scale = 4, { canvas = pageCanvas, body = previewBody, warn = (t) => console.warn(t) } = {}) {
  const key = JSON.stringify([cls, model ?? null, art, crop, scale]);
  let made = lookPortraits.get(key);
  if (!made) {
    made = drawLookPortrait(store, cls, model, art, crop, scale, canvas, body, warn);
    lookPortraits.set(key, made);
    made.then((url) => {
      if (!url) lookPortraits.delete(key);
    }, () => lookPortraits.delete(key));
  }
  return made;
}

async function drawLookPortrait(store, cls, model, art, crop, scale, canvas, bodyOf, warn) {
  const found = await bodyOf(store, walkImage(cls, model), art);
  if (!found?.fromArt) {
    if (!warnedArts.has(art)) {
      warnedArts.add(art);
      warn(`look art "${art}" did not load: the mage is shown instead`);
    }
    return undefined;
  }
  const frame = found.frame(0, 0);
  if (!frame) return undefined;
  const { width: w, height: h } = frame;
  const whole = { x0: 0, y0: 0, w, h };
  const figure = canvas(w, h);
  const fc = context2d(figure);
  const image = fc.createImageData(w, h);
  drawBodyFrame(new Uint32Array(image.data.buffer), whole, frame);
  fc.putImageData(image, 0, 0);
  let lowest = -1;
  for (let x = 0; x < w; x++) lowest = Math.max(lowest, frame.bottom[x]);
  const k = scale * found.worldPerPx * lookSizeFactor(art);
  const [x0, y0, x1, y1] = crop;
  const out = canvas(x1 - x0, y1 - y0);
  const oc = context2d(out);
  oc.imageSmoothingEnabled = false;
  oc.drawImage(figure, 128 - (w * k) / 2 - x0, 256 - (lowest + 1) * k - y0, w * k, h * k);
  return out.toDataURL('image/png');
}
