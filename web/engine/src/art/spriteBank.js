// What image to draw for a billboard, from which angle and at which step.
// The bank gathers every sprite source of an arena (character and body
// packs, the objective packs, look art, spell effects, buff icons, spell
// skins, HD props and objects) and, last, the legacy sprite sheets; it also
// decides whether a legacy image may be drawn at all (by default it may
// not), records that decision in the art audit, and reports failed packs.
// Sources are set when they exist; an absent source answers nothing.

import { ImageDefs } from '../data/imageDefs.js';
import { readCim, cimFrame } from './cim.js';
import { textureCrc } from './textureBank.js';
import { isBodyFrameSet } from '../game/bodies.js';
import { wallRamp, rampImage } from '../game/spells/spellLooks.js';
import {
  ultimateWalls, druidWallIds, allowedSpells, allowedImages, trackedPacks, ART_AUDIT_SWITCH, ART_STRICT_SWITCH, WORLD_TEXTURE,
} from './spriteBankTable.js';

const druidWallDrawings = Object.values(druidWallIds);
const mod = (v, n) => ((v % n) + n) % n;
const lower = (name) => String(name ?? '').toLowerCase();

// ------------------------------------------------------------------ audit

// Whether the art audit runs (`artaudit=1` in the address or the storage
// switch) and whether its lenient developer mode lets legacy art draw.
export function artAuditMode({ search = globalThis.location?.search ?? '', storage = globalThis.localStorage } = {}) {
  const stored = (key) => {
    try {
      return storage?.getItem(key) ?? null;
    } catch {
      return null;
    }
  };
  let fromAddress = false;
  try {
    fromAddress = new URLSearchParams(search).get('artaudit') === '1';
  } catch {
    fromAddress = false;
  }
  const enabled = fromAddress || stored(ART_AUDIT_SWITCH) === '1';
  return { enabled, lenient: enabled && stored(ART_STRICT_SWITCH) === '0' };
}

// Rows of what legacy art was asked for, why, and whether it was drawn.
export class ArtAudit {
  #rows = new Map();
  #now;

  constructor({ now = () => Date.now() } = {}) {
    this.#now = now;
  }

  record({ kind, image, name, reason, what, drawn }) {
    const key = JSON.stringify([kind, image, name, reason, what, drawn]);
    const at = this.#now();
    const row = this.#rows.get(key);
    if (row) {
      row.count += 1;
      row.last = at;
      return;
    }
    this.#rows.set(key, { kind, image, name, reason, what, drawn, count: 1, first: at, last: at });
  }

  // Copies, drawn rows first, then the most seen.
  list() {
    return [...this.#rows.values()]
      .map((row) => ({ ...row }))
      .sort((a, b) => Number(b.drawn) - Number(a.drawn) || b.count - a.count);
  }

  unexpected() {
    return this.list().filter((row) => row.drawn && row.reason !== 'legit');
  }

  // The world's texture slots that no HD texture replaces: drawn with their
  // legacy art (a bank built with it), or neutral (a bank built without).
  // Without an HD texture pack they are waiting for it; with one, the pack
  // lacks them.
  recordWorldTextures(bank) {
    const reason = bank?.hdPack ? 'missing-in-pack' : 'not-loaded';
    const rows = (slots, drawn) => {
      for (const { engineId, bases } of slots ?? []) {
        this.record({ kind: 'wall', image: engineId, name: bases.join('+'), reason, what: WORLD_TEXTURE, drawn });
      }
    };
    rows(bank?.originalSlots, true);
    rows(bank?.neutralSlots, false);
  }

  reset() {
    this.#rows.clear();
  }
}

// The page's error reporter for failed art packs (set by the boot code).
let artErrorReporter;

export function setArtErrorReporter(report) {
  artErrorReporter = report;
}

// ----------------------------------------------------------------- helpers

// A row-major frame of indices as column-major indices with each column's
// first and last non-zero row (-1 for an empty column).
export function columnFrame(indices, width, height) {
  const columns = new Uint8Array(width * height);
  const top = new Int16Array(width).fill(-1);
  const bottom = new Int16Array(width).fill(-1);
  for (let x = 0; x < width; x++) {
    for (let y = 0; y < height; y++) {
      const index = indices[y * width + x];
      if (index === 0) continue;
      columns[x * height + y] = index;
      if (top[x] < 0) top[x] = y;
      bottom[x] = y;
    }
  }
  return { width, height, columns, top, bottom };
}

function worldSize(def, frame) {
  return {
    worldW: def?.wbits > 0 ? def.wbits : def?.wpixels || frame?.width || 0,
    worldH: def?.hbits > 0 ? def.hbits : def?.hpixels || frame?.height || 0,
  };
}

// The frame of a sheet for a facing and step; single-view and dying
// billboards are held to the sheet's frames.
function frameFor(def, facing, step, dying, cols, rows, frames) {
  let { frame, mirrored } = ImageDefs.frameAt(def, facing, step, dying, { cols, rows });
  if (def.numviews <= 1 || dying) frame = Math.min(frame, frames - 1);
  return { frame, mirrored };
}

const verdict = (draw, reason, what, failedPack) => (failedPack ? { draw, reason, what, failedPack } : { draw, reason, what });

// -------------------------------------------------------------------- bank

export class SpriteBank {
  noOriginals = false;
  strict = false;
  audit = null;
  #images;
  #readFile;
  #warn;
  #report;
  #chars;
  #bodyArt;
  #shrineArt;
  #escortArt;
  #waystoneArt;
  #lookArt;
  #spellFx;
  #iconArt;
  #skinArt;
  #props;
  #objects;
  #imageNatives;
  #propNatives;
  #packs = new Map(trackedPacks.map((name) => [name, { state: 'off' }]));
  #cims = new Map(); // lower-case base → parsed CIM, or null when it failed
  #cimLoads = new Map();
  #frames = new Map(); // "image:frame" → decoded frame, or null
  #failedPaths = [];
  #missing = [];
  #propMatches = new Map();
  #walls = new Map();
  #reported = new Set();

  // `images`: the ImageDefs; `readFile` (path) gives a promise of a file's
  // bytes (nothing or a rejection when it is missing).
  constructor(images, readFile, { warn = (text) => console.warn(text), report = (text) => artErrorReporter?.(text) } = {}) {
    this.#images = images;
    this.#readFile = readFile;
    this.#warn = warn;
    this.#report = report;
  }

  get imageIndex() {
    return this.#images;
  }

  // ------------------------------------------------------------- sources

  setCharArt(set) { this.#chars = set; }
  get charArt() { return this.#chars; }
  setBodyArt(set) { this.#bodyArt = set; }
  get bodyArtSet() { return this.#bodyArt; }
  setShrineArt(source) { this.#shrineArt = source; }
  setEscortArt(source) { this.#escortArt = source; }
  setWaystoneArt(source) { this.#waystoneArt = source; }
  setLookArt(library) { this.#lookArt = library; }
  setSpellFx(pack) { this.#spellFx = pack; }
  get spellFxPack() { return this.#spellFx; }
  setIconArt(sheets) { this.#iconArt = sheets; }
  setSkinArt(library) { this.#skinArt = library; }
  get skinArtSet() { return this.#skinArt; }
  get propPack() { return this.#props; }
  get objectsPack() { return this.#objects; }

  setProps(pack) {
    this.#props = pack;
    this.#propMatches.clear();
  }

  setObjects(pack) {
    this.#objects = pack;
  }

  // Image natives (base → [frames, columns, rows, pixel height]) and the
  // grid's prop natives (base → [frames, columns, rows, pixel height, crc]).
  setNatives(images, props) {
    this.#imageNatives = images;
    this.#propNatives = props;
    this.#propMatches.clear();
  }

  setPackState(name, state, reason) {
    this.#packs.set(name, { state, reason });
  }

  packState(name) {
    return this.#packs.get(name)?.state;
  }

  #packReason(name) {
    return this.#packs.get(name)?.reason ?? 'unknown';
  }

  // ----------------------------------------------------------- legacy art

  get loaded() {
    let n = 0;
    for (const cim of this.#cims.values()) if (cim) n += 1;
    return n;
  }

  // The names of sprites whose legacy sheet could not be had.
  get missing() {
    return [...this.#missing];
  }

  loadedCim(base) {
    return this.#cims.get(lower(base));
  }

  #loadCim(def) {
    const base = lower(def.base);
    if (this.#cims.has(base)) return Promise.resolve();
    let loading = this.#cimLoads.get(base);
    if (loading) return loading;
    const path = ImageDefs.cimPath(def);
    loading = Promise.resolve()
      .then(() => this.#readFile(path))
      .then((bytes) => {
        if (!bytes) throw new Error(`missing game file: ${path}`);
        return readCim(bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));
      })
      .then(
        (cim) => this.#cims.set(base, cim),
        () => {
          this.#cims.set(base, null);
          this.#failedPaths.push(path);
          this.#missing.push(def.base);
        },
      )
      .finally(() => this.#cimLoads.delete(base));
    this.#cimLoads.set(base, loading);
    return loading;
  }

  // The parsed sheet, nothing while it loads, null when it failed (or may
  // not be fetched).
  #cim(def) {
    const base = lower(def.base);
    if (this.#cims.has(base)) return this.#cims.get(base);
    if (this.noOriginals) return null;
    this.#loadCim(def);
    return undefined;
  }

  preload(image) {
    const def = this.#images.byNumber(image);
    if (!def || this.noOriginals) return Promise.resolve();
    return this.#loadCim(def);
  }

  preloadAll(images) {
    return Promise.all([...images].map((image) => this.preload(image))).then(() => undefined);
  }

  // [frames, columns, rows, pixel height] of an image's sheet; nothing while
  // it is still unknown, null when it cannot be had.
  sheetMeta(def) {
    const native = this.#imageNatives?.[lower(def.base)];
    if (native) return native;
    const cim = this.#cim(def);
    if (cim === undefined) return undefined;
    if (cim === null) return null;
    return [cim.numFrames, cim.sheetCols, cim.sheetRows, cim.hpixels];
  }

  sheet(image) {
    const def = this.#images.byNumber(image);
    const meta = def && this.sheetMeta(def);
    return meta ? { cols: meta[1], rows: meta[2] } : undefined;
  }

  #legacyFrame(def, cim, n) {
    const key = `${def.index}:${n}`;
    if (this.#frames.has(key)) return this.#frames.get(key);
    let frame = null;
    try {
      const decoded = cimFrame(cim, n, def.wpixels);
      frame = columnFrame(decoded.indices, decoded.width, decoded.height);
    } catch {
      frame = null;
    }
    this.#frames.set(key, frame);
    return frame;
  }

  overlayFrame(image, frame) {
    const def = this.#images.byNumber(image);
    const cim = def && this.#cim(def);
    return cim ? this.#legacyFrame(def, cim, frame) ?? undefined : undefined;
  }

  #legacyLook(image, facing, step, dying) {
    const def = this.#images.byNumber(image);
    if (!def) return undefined;
    const cim = this.#cim(def);
    if (!cim) return undefined;
    const { frame, mirrored } = frameFor(def, facing, step, dying, cim.sheetCols, cim.sheetRows, cim.numFrames);
    const decoded = this.#legacyFrame(def, cim, frame);
    if (!decoded) return undefined;
    return { frame: decoded, mirrored, colorTable: def.colorTable, ...worldSize(def, decoded) };
  }

  // The indexed chain: look art, body packs, the character pack, and last
  // the legacy sheet.
  look(image, facing, step, dying = false, art = undefined, body = undefined) {
    if (art) {
      const look = this.#lookArt?.look(art, image, facing, step, dying);
      if (look) return look;
    }
    if (body && this.#bodyArt) return this.#bodyArt.look(body, image, facing, step, dying);
    const look = this.#chars?.look(image, facing, step, dying);
    if (look) return look;
    return this.#legacyLook(image, facing, step, dying);
  }

  // ---------------------------------------------------------- pack looks

  shrineLook(state) { return this.#shrineArt?.look(state); }
  escortLook(state, facing = 0) { return this.#escortArt?.look(state, facing); }
  waystoneLook(state) { return this.#waystoneArt?.look(state); }
  waystoneRing(ring) { return this.#waystoneArt?.ringFrame(ring); }

  lookRgba(art, image, facing, step, dying = false) {
    return this.#lookArt?.lookRgba(art, image, facing, step, dying);
  }

  fxLook(spell, field, image, facing, step, dying = false) {
    const fx = this.#spellFx;
    if (field === 'trigger') {
      const look = fx?.triggerLook(spell, step);
      return look ? { ...look, colorTable: 0 } : undefined;
    }
    const def = this.#images.byNumber(image);
    if (!def) return undefined;
    const look = fx?.look(def, spell, field, image, facing, step, dying);
    if (look) return { ...look, colorTable: def.colorTable };
    if (fx?.role(spell, field)) return undefined;
    return this.iconLook(def, facing, step, dying);
  }

  iconState(def) {
    const state = this.#iconArt?.stateOf(def.base);
    if (state === undefined || state !== 'ready') return state;
    const meta = this.sheetMeta(def);
    if (meta === undefined) return 'loading';
    if (meta === null) return 'failed';
    return this.#iconArt.fits({ name: def.base }, this.#iconCells(def, meta)) ? 'ready' : 'unfit';
  }

  #iconCells(def, [frames, cols, rows, height]) {
    return { cellW: def.wpixels, cellH: height, cols, rows, frames };
  }

  iconLook(def, facing, step, dying = false) {
    if (this.#iconArt?.stateOf(def.base) !== 'ready') return undefined;
    const meta = this.sheetMeta(def);
    if (!meta) return undefined;
    const cells = this.#iconCells(def, meta);
    const { frame, mirrored } = frameFor(def, facing, step, dying, cells.cols, cells.rows, cells.frames);
    const size = worldSize(def);
    const image = { name: def.base, bitW: size.worldW, bitH: size.worldH };
    const look = this.#iconArt.look(image, cells, { frame, mirrored });
    return look ? { ...look, colorTable: def.colorTable, ...size } : undefined;
  }

  #wallUltimate(spell) {
    return ultimateWalls[druidWallIds[spell] ?? spell];
  }

  // A spell wall's frame from the spell-effect pack, recoloured by the
  // spell's wall ramp when it has one.
  fxWall(spell, textureId, now, bornAt) {
    const fx = this.#spellFx;
    if (!fx) return undefined;
    const ult = this.#wallUltimate(spell);
    const wall = ult ? fx.ultWall(ult, now, bornAt) : fx.wall(spell, textureId, now, bornAt);
    const ramp = wallRamp(spell);
    return wall && ramp ? this.#rampedWall(spell, wall, ramp) : wall;
  }

  #rampedWall(spell, frame, ramp) {
    let cache = this.#walls.get(spell);
    if (!cache) {
      cache = new WeakMap();
      this.#walls.set(spell, cache);
    }
    let out = cache.get(frame);
    if (!out) {
      const levels = frame.levels.map((level) => {
        const inten = new Uint8Array(level.rgba.length);
        return { ...level, rgba: rampImage(Uint32Array.from(level.rgba), ramp, inten), inten };
      });
      out = { ...frame, levels };
      cache.set(frame, out);
    }
    return out;
  }

  fxWallOwn(spell, textureId) {
    if (druidWallIds[spell] !== undefined || druidWallDrawings.includes(spell)) return true;
    return Boolean(this.#spellFx?.wallOwnColour(spell, textureId));
  }

  ultLook({ key, part, frame, strip }) {
    return this.#spellFx?.ultLook(key, part, frame, strip);
  }

  // A spell skin's frame: flights and particles loop over their frames,
  // other parts spread the step over them.
  skinLook(art, part, image, step, frames) {
    const skins = this.#skinArt;
    if (!skins) return undefined;
    if (!skins.ready(art, part)) {
      skins.want(art);
      return undefined;
    }
    const n = skins.count(art, part);
    if (!(n > 0)) return undefined;
    const def = this.#images.byNumber(image);
    const s = Math.floor(Number(step) || 0);
    let index;
    if (part === 'flight' || part === 'particles') {
      index = mod(s, n);
    } else {
      const length = frames ?? (def?.deathseq?.length || def?.imageseq?.length || n);
      index = length <= 1 ? 0 : Math.min(n - 1, Math.round((Math.min(Math.max(s, 0), length - 1) * (n - 1)) / (length - 1)));
    }
    const frame = skins.frame(art, part, index);
    if (!frame) return undefined;
    const first = frame.levels?.[0];
    return { frame, mirrored: false, ownColour: true, colorTable: def?.colorTable ?? 0, ...worldSize(def, first && { width: first.w, height: first.h }) };
  }

  // Whether the props pack's image of a base was made from this legacy image;
  // nothing while the native facts are unknown.
  #propMatch(def, base, packImage) {
    const known = this.#propMatches.get(base);
    if (known) return known;
    let facts = this.#propNatives?.[base];
    if (!facts) {
      const cim = this.#cim(def);
      if (!cim) return undefined;
      facts = [cim.numFrames, cim.sheetCols, cim.sheetRows, cim.hpixels, this.#cimCrc(def, cim)];
    }
    const [frames, cols, rows, height, crc] = facts;
    let result = { ok: true };
    if (frames !== packImage.frames || cols !== packImage.sheetCols || rows !== packImage.sheetRows) {
      result = { reason: 'frames or sheet differ' };
    } else if (packImage.cellW !== def.wpixels || packImage.cellH !== height) {
      result = { reason: 'cell size differs' };
    } else if (packImage.nativeCrc !== crc) {
      result = { reason: 'native art differs (another image of that name)' };
    }
    this.#propMatches.set(base, result);
    return result;
  }

  // CRC-32 of every frame of a sheet decoded at the image's width, column by
  // column, one frame after another.
  #cimCrc(def, cim) {
    const parts = [];
    let total = 0;
    for (let f = 0; f < cim.numFrames; f++) {
      const frame = this.#legacyFrame(def, cim, f);
      if (!frame) continue;
      parts.push(frame.columns);
      total += frame.columns.length;
    }
    const all = new Uint8Array(total);
    let at = 0;
    for (const p of parts) {
      all.set(p, at);
      at += p.length;
    }
    return textureCrc(all);
  }

  propSkipped(base) {
    return this.#propMatches.get(lower(base))?.reason;
  }

  propLook(image, facing, step, dying = false) {
    const def = this.#images.byNumber(image);
    const props = this.#props;
    if (!def || !props) return undefined;
    const base = lower(def.base);
    const packImage = props.image(base);
    if (!packImage || !this.#propMatch(def, base, packImage)?.ok) return undefined;
    const frames = props.frames(base);
    if (!frames) return undefined;
    const { frame, mirrored } = frameFor(def, facing, step, dying, packImage.sheetCols, packImage.sheetRows, packImage.frames);
    return frames[frame] ? { frame: frames[frame], mirrored, colorTable: def.colorTable, ...worldSize(def) } : undefined;
  }

  teamLook(image, team, facing, step, dying = false) {
    const def = this.#images.byNumber(image);
    const objects = this.#objects;
    if (!def || !objects) return undefined;
    const base = lower(def.base);
    const packImage = objects.image(base);
    if (!packImage || packImage.cellW !== def.wpixels) return undefined;
    const frames = objects.teamFrames(base, team);
    if (!frames) return undefined;
    const { frame, mirrored } = frameFor(def, facing, step, dying, packImage.sheetCols, packImage.sheetRows, packImage.frames);
    return frames[frame] ? { frame: frames[frame], mirrored, colorTable: def.colorTable, ownColour: true, ...worldSize(def) } : undefined;
  }

  // ---------------------------------------------------------- the verdicts

  // Whether the legacy image of a billboard may be drawn, and why.
  originalVerdict(billboard) {
    const image = billboard.imagenum;
    const def = this.#images.byNumber(image);
    const base = def?.base ?? '';
    const noTable = billboard.colorTable === undefined || billboard.colorTable === null;

    if (billboard.keystone || lower(base) === 'shrine') {
      const shrine = this.#shrineArt;
      if (noTable && !billboard.keystone) return verdict(false, 'retired', 'shrine object no shrine owns');
      if (shrine?.state === 'failed') {
        return verdict(true, 'pack-failed', 'shrine', `the Keystone shrine pack did not load (${shrine.failure})`);
      }
      if (shrine?.state === 'ready') {
        return billboard.keystone ? verdict(false, 'missing-in-pack', 'shrine') : verdict(false, 'not-loaded', 'shrine (no state yet)');
      }
      return verdict(false, 'not-loaded', 'shrine');
    }

    if (billboard.fx) {
      const { spell, field } = billboard.fx;
      const what = `spell ${spell} ${field}`;
      if (field === 'trigger') return verdict(false, 'retired', what);
      const fx = this.#spellFx;
      if (fx) {
        const coverage = def ? fx.coverage(def, spell, field, image) : undefined;
        if (coverage === 'decoding') return verdict(false, 'decoding', what);
        if (coverage === 'failed') return verdict(true, 'pack-failed', what, `a spell effects atlas would not decode (${what})`);
        if (coverage === 'ready' || coverage === 'mismatch') {
          return verdict(true, 'missing-in-pack', `${what} ${coverage === 'mismatch' ? '(made for another image)' : '(frame)'}`);
        }
        const icons = def ? this.iconState(def) : undefined;
        if (icons === 'loading') return verdict(false, 'decoding', what);
        if (icons === 'failed') return verdict(true, 'pack-failed', what, `the buff icon sheet of ${base} did not load`);
        if (icons === 'unfit' || icons === 'ready') return verdict(true, 'missing-in-pack', `${what} (icon sheet does not fit)`);
        return verdict(true, allowedSpells.includes(spell) ? 'legit' : 'never-replaced', what);
      }
      if (this.packState('spellFx') === 'failed') {
        return verdict(true, 'pack-failed', what, `the spell effects pack did not load (${this.#packReason('spellFx')})`);
      }
      return verdict(false, 'not-loaded', what);
    }

    if (isBodyFrameSet(image) && !billboard.body && !billboard.art) {
      return verdict(false, 'retired', billboard.prop ? 'old-model figure placed as an object' : 'old-model figure');
    }

    if (billboard.prop && noTable) {
      const props = this.#props;
      if (props) {
        const state = props.frameState(lower(base));
        if (state === undefined) return verdict(true, 'never-replaced', 'prop');
        if (state === 'failed') return verdict(true, 'pack-failed', 'prop', `a prop would not decode (${base})`);
        const skipped = this.propSkipped(base);
        if (skipped) return verdict(true, 'missing-in-pack', `prop (${skipped})`);
        return verdict(false, state === 'ready' ? 'not-loaded' : 'decoding', 'prop');
      }
      const state = this.packState('props');
      if (state === 'failed') return verdict(true, 'pack-failed', 'prop', `the props pack did not load (${this.#packReason('props')})`);
      if (state === 'ready') return verdict(true, 'never-replaced', 'prop (no pack for this grid)');
      return verdict(false, 'not-loaded', 'prop');
    }

    if (billboard.team && !billboard.body) {
      const objects = this.#objects;
      if (objects) {
        const state = objects.frameState(lower(base));
        if (state === undefined) return verdict(true, 'never-replaced', 'object (not in the objects pack)');
        if (state === 'failed') return verdict(true, 'pack-failed', 'object', `an object would not decode (${base})`);
        if (state === 'ready') return verdict(true, 'missing-in-pack', `object (${base}: made for another cell)`);
        return verdict(false, 'decoding', 'object');
      }
      const state = this.packState('objects');
      if (state === 'failed') return verdict(true, 'pack-failed', 'object', `the objects pack did not load (${this.#packReason('objects')})`);
      if (state === 'ready') return verdict(true, 'never-replaced', 'object (no objects pack)');
      if (state === 'off') return verdict(true, 'never-replaced', `${base} (the objects pack is off)`);
      return verdict(false, 'not-loaded', 'object');
    }

    if (billboard.art) {
      const { art } = billboard;
      const state = this.#lookArt?.artState(art, image);
      const what = `look ${art} (image ${image}${billboard.dying ? ', dying' : ''})`;
      if (state === undefined || state === 'loading') return verdict(false, 'not-loaded', what);
      if (state === 'decoding') return verdict(false, 'decoding', what);
      if (state === 'missing') return verdict(true, 'missing-in-pack', what);
      return verdict(true, 'pack-failed', what, `the look art ${art} did not load`);
    }

    const what = billboard.body ? 'body' : 'object';
    return verdict(true, allowedImages.includes(image) ? 'legit' : 'never-replaced', what);
  }

  #reportFailedPack(text) {
    if (this.#reported.has(text)) return;
    this.#reported.add(text);
    const line = `[art] ${text}: nothing is drawn for it until it loads (tried again)`;
    this.#warn(line);
    try {
      this.#report(line);
    } catch {
      // a reporter that fails must not stop the frame
    }
  }

  // Strict mode draws only legacy art on the allowed list; otherwise the
  // verdict decides.
  #mayDraw(found) {
    return this.strict ? found.reason === 'legit' : found.draw;
  }

  // The look of a billboard that no replacement source drew: bodies and
  // looks from their packs, else the legacy sprite when the verdict allows.
  // Null is a final refusal (not even the fallback box).
  originalLook(billboard, facing) {
    const image = billboard.imagenum;
    if (!(image > 0)) return undefined;
    const { step = 0, dying = false } = billboard;
    if (billboard.body && this.#bodyArt) return this.#bodyArt.look(billboard.body, image, facing, step, dying) ?? null;
    if (billboard.art) {
      const look = this.#lookArt?.look(billboard.art, image, facing, step, dying);
      if (look) return look;
    }
    const found = this.originalVerdict(billboard);
    if (found.failedPack) this.#reportFailedPack(found.failedPack);
    const drawn = this.#mayDraw(found);
    this.audit?.record({ kind: 'sprite', image, name: this.#images.byNumber(image)?.base ?? '', reason: found.reason, what: found.what, drawn });
    if (!drawn) return null;
    return this.#legacyLook(image, facing, step, dying);
  }

  // Whether a spell wall without spell-effect art may be drawn from its
  // legacy texture.
  originalWall(spell, textureId, name) {
    const fx = this.#spellFx;
    const what = `spell wall ${spell}`;
    let found;
    if (fx) {
      const coverage = fx.wallCoverage(spell, textureId);
      if (coverage === 'decoding') found = verdict(false, 'decoding', what);
      else if (coverage === 'failed') found = verdict(true, 'pack-failed', what, `a spell wall would not decode (spell ${spell})`);
      else if (coverage === 'ready') found = verdict(true, 'missing-in-pack', what);
      else found = verdict(true, 'never-replaced', what);
    } else if (this.packState('spellFx') === 'failed') {
      found = verdict(true, 'pack-failed', what, `the spell effects pack did not load (${this.#packReason('spellFx')})`);
    } else {
      found = verdict(false, 'not-loaded', what);
    }
    if (found.failedPack) this.#reportFailedPack(found.failedPack);
    const drawn = this.#mayDraw(found);
    this.audit?.record({ kind: 'wall', image: textureId, name: name ?? '', reason: found.reason, what: found.what, drawn });
    return drawn;
  }

  // Whether a spell field still needs its legacy image.
  needsOriginal(spell, field, image) {
    if (this.noOriginals) return false;
    const fx = this.#spellFx;
    if (!fx) return !(this.strict && this.packState('spellFx') === 'loading');
    const def = this.#images.byNumber(image);
    const coverage = def ? fx.coverage(def, spell, field, image) : undefined;
    return coverage === undefined || coverage === 'mismatch' || coverage === 'failed';
  }

  warmFx(spell, roles) {
    return this.#spellFx?.warm(spell, roles);
  }
}
