// The art of the arena's three objectives, each one indexed pack recoloured
// by order: the Keystone shrine (its look follows its health and its breaking
// and restoring), the waystone of the Warfront (idle, capture and contest
// animations, the capture fill, a banner, the floor ring of 20 sectors with
// its capture events, and glyph icons for the HUD) and the Keystone Cradle of
// the Escort (an 8-view cart and two floor effects). HD object packs at 2x
// and 4x refine all three under the body-detail tier. The trackers at the end
// turn the server's state into the state and frame to draw. A pack that does
// not load leaves the renderers' simpler markers.

import {
  ORDER_NAMES, columnsOfCell, orderOfTeam, orderRamp, paletteRecord, paletteSignature, readCrop,
} from './bodyPacks.js';
import { HdPackSet, tell } from './hdPackSet.js';
import {
  fetchListedPack, gunzipByTrailer, gunzipLimited, readHeader8, readSingleEntry, retryOnceFetch,
} from './packs.js';
import { lenientManifests, singleManifests } from '../artManifestsTable.js';
import {
  CRADLE_EFFECTS, CRADLE_FRAMES, CRADLE_LIMITS, CRADLE_PERIODS, CRADLE_SIZES, CRADLE_STATES, CRADLE_VIEWS, CradlePhase,
  FILL_CACHE, FILL_LEVELS, FILL_RAMP_SHARE, FILL_RANGE, FILL_TOP_MIN, GLYPH_KEY, GLYPH_LIFT, GLYPH_SIZES, HD_CELL_MAX,
  HD_OBJECTS, HD_OBJECT_LIMITS, HD_WORLD_SLACK, ORDER_RANGE, PACK_WARNINGS, RING, RING_CACHE, RING_FLASH, RING_LIFT,
  RING_UNLIT_GLOW, SHRINE_FRAMES, SHRINE_ICONS, SHRINE_ICON_MAX, SHRINE_LIMITS, SHRINE_LOOP_MS, SHRINE_PHASE_MS,
  SHRINE_SHOT_MS, SHRINE_STATES, SHRINE_WORLD, STONE_CELL, WAYSTONE_ANCHOR, WAYSTONE_LIMITS, WAYSTONE_SETS,
} from './objectivePacksTable.js';

const platformFetch = (...args) => globalThis.fetch(...args);
const warnConsole = (text) => console.warn(text);

const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isInt = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;
const isBytes = (list, n) => Array.isArray(list) && list.length === n && list.every((v) => isInt(v, 0, 255));
const same = (a, b) => Array.isArray(a) && a.length === b.length && a.every((v, i) => v === b[i]);
const own = (record, key) => (isRecord(record) && Object.hasOwn(record, key) ? record[key] : undefined);
const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const OFFSET_MAX = 2 ** 32;
const [STONE_W, STONE_H] = STONE_CELL;
const EMISSIVE = Object.freeze([ORDER_RANGE[0], ORDER_RANGE[1]]);
const STONE_EMISSIVE = Object.freeze([ORDER_RANGE[0], FILL_RANGE[1]]);

function packed(r, g, b, a = 255) {
  return ((a << 24) | (b << 16) | (g << 8) | r) >>> 0;
}

// The palette checks every object pack shares.
function checkPalettes(h, fail) {
  if (!same(h.teamRange, ORDER_RANGE)) throw fail('unsupported palette range');
  if (!isBytes(h.base, 768)) throw fail('bad base palette');
  if (!isRecord(h.teams) || !ORDER_NAMES.every((o) => isBytes(h.teams[o], 48))) throw fail('bad team ramps');
}

// The frame index of a state's animation, held to its frames.
const frameIndex = (frame, frames) => clamp(Math.floor(Number(frame) || 0), 0, frames - 1);

// ------------------------------------------------------------- shared base

class ObjectPack {
  #kind;
  #palettes = new Map();

  constructor(kind, h) {
    this.#kind = kind;
    this.base = h.base;
    this.teams = h.teams;
    this.paletteSig = paletteSignature(h.base, h.teams);
  }

  // The palette of an order (team 1 cinder, 2 moon, 3 reed, else neutral).
  palette(team) {
    const order = orderOfTeam(team);
    const key = `${this.#kind}:${order}`;
    let record = this.#palettes.get(key);
    if (!record) {
      const rgb = Uint8Array.from(this.base);
      rgb.set(orderRamp(order, this.teams[order]), 3 * ORDER_RANGE[0]);
      if (this.#kind === 'waystone') {
        rgb.set(this.teams.neutral.map((v) => Math.round(v * FILL_RAMP_SHARE)), 3 * FILL_RANGE[0]);
      }
      record = paletteRecord(key, rgb);
      this.#palettes.set(key, record);
    }
    return record;
  }

  // The order's ramp colour for a brightness 0..255.
  rampRgb(team, v) {
    const order = orderOfTeam(team);
    const ramp = orderRamp(order, this.teams[order]);
    const k = Math.round(clamp((v / 255) * 15, 0, 15));
    return [ramp[3 * k], ramp[3 * k + 1], ramp[3 * k + 2]];
  }
}

// A row of cells of a stone atlas (192 x 288 each), column-major, checked by
// `check` (frame index, frame); gives the frames.
function stoneFrames(body, set, frames, check) {
  const atlas = body.subarray(set.offset, set.offset + set.w * set.h);
  const out = [];
  for (let f = 0; f < frames; f++) {
    const { frame, empty } = columnsOfCell(atlas, set.w, f * STONE_W, 0, STONE_W, STONE_H);
    check(f, frame, empty);
    out.push(frame);
  }
  return Object.freeze(out);
}

// ---------------------------------------------------------------- the shrine

export class ShrinePack extends ObjectPack {
  #states = new Map();
  #icons = new Map();
  #body;

  constructor(bytes) {
    const fail = (reason) => new Error(`Shrine pack: ${reason}`);
    const { header: h, body } = readHeader8(bytes, { magic: 'MWS1', prefix: 'Shrine pack', limit: SHRINE_LIMITS.inflated });
    if (h.object !== undefined && h.object !== 'keystone') throw fail(`a ${h.object} pack, not the Keystone's`);
    if (!same(h.cell, STONE_CELL)) throw fail(`cell ${JSON.stringify(h.cell)} is not 192x288`);
    checkPalettes(h, fail);
    super('shrine', h);
    this.name = typeof h.name === 'string' ? h.name : 'Keystone shard';
    this.#body = body;
    for (const state of SHRINE_STATES) this.#states.set(state, ShrinePack.#readState(state, own(h.states, state), body, fail));
    for (const name of SHRINE_ICONS) {
      const icon = own(h.icons, name);
      if (icon === undefined) continue;
      const ok = isRecord(icon) && isInt(icon.w, 1, SHRINE_ICON_MAX) && isInt(icon.h, 1, SHRINE_ICON_MAX)
        && isInt(icon.offset, 0, OFFSET_MAX) && icon.offset + icon.w * icon.h <= body.byteLength;
      if (!ok) throw fail(`icon ${name}: bad sizes`);
      this.#icons.set(name, { w: icon.w, h: icon.h, offset: icon.offset });
    }
  }

  static #readState(state, set, body, fail) {
    const failSet = (reason) => fail(`${state}: ${reason}`);
    if (!isRecord(set)) throw fail(`no state ${state}`);
    if (set.frames !== SHRINE_FRAMES) throw failSet(`${set.frames} frames, expected ${SHRINE_FRAMES}`);
    const sized = Number.isFinite(set.frameMs) && set.frameMs > 0 && isInt(set.w, 0, OFFSET_MAX) && isInt(set.h, 0, OFFSET_MAX)
      && isInt(set.offset, 0, OFFSET_MAX) && (set.loop === undefined || typeof set.loop === 'boolean');
    if (!sized) throw failSet('bad sizes');
    if (set.w !== STONE_W * SHRINE_FRAMES || set.h !== STONE_H) throw failSet(`atlas ${set.w}x${set.h} is not ${SHRINE_FRAMES} cells of 192x288`);
    if (set.offset + set.w * set.h > body.byteLength) throw failSet('atlas past the end');
    const next = set.next ?? null;
    if (next !== null && !SHRINE_STATES.includes(next)) throw failSet(`bad next ${next}`);
    const frames = stoneFrames(body, set, SHRINE_FRAMES, (f, frame, empty) => {
      if (empty) throw failSet(`frame ${f} is empty`);
    });
    return Object.freeze({ frames, frameMs: set.frameMs, next, loop: set.loop !== false });
  }

  get hdSets() {
    return SHRINE_STATES;
  }

  hdShape(set) {
    const state = this.#states.get(set);
    return state ? { cellW: STONE_W, cellH: STONE_H, views: 1, frames: state.frames.length, worldW: 0, worldH: 0 } : undefined;
  }

  // A state's timing: {frames, frameMs, next, loop}.
  slot(state) {
    const s = this.#states.get(state);
    return s ? { frames: s.frames.length, frameMs: s.frameMs, next: s.next, loop: s.loop } : undefined;
  }

  // {state, frame, team} → the look, or nothing for an unknown state.
  look({ state, frame, team } = {}) {
    const s = this.#states.get(state);
    if (!s) return undefined;
    return {
      frame: s.frames[frameIndex(frame, s.frames.length)],
      mirrored: false,
      colorTable: 0,
      worldW: SHRINE_WORLD.w,
      worldH: SHRINE_WORLD.h,
      palette: this.palette(team),
      emissive: EMISSIVE,
    };
  }

  // An icon's RGBA pixels, row by row, in an order's colours (index 0 clear).
  iconRgba(name, team) {
    const icon = this.#icons.get(name);
    if (!icon) return undefined;
    const { rgb } = this.palette(team);
    const rgba = new Uint8ClampedArray(icon.w * icon.h * 4);
    for (let i = 0; i < icon.w * icon.h; i++) {
      const index = this.#body[icon.offset + i];
      if (index === 0) continue;
      rgba.set([rgb[3 * index], rgb[3 * index + 1], rgb[3 * index + 2], 255], 4 * i);
    }
    return { w: icon.w, h: icon.h, rgba };
  }
}

export async function loadShrinePack(bytes) {
  return new ShrinePack(await gunzipLimited(bytes, SHRINE_LIMITS.compressed, SHRINE_LIMITS.inflated, 'Shrine pack'));
}

// -------------------------------------------------------------- the waystone

// One FxFrame level from column-major packed texels; `inten` and `emit` may
// be given, else the strength is taken from the colour and alpha.
function fxLevel(w, h, ox, oy, cw, ch, rgba, emit) {
  const inten = new Uint8Array(cw * ch);
  const top = new Int16Array(cw).fill(-1);
  const bottom = new Int16Array(cw).fill(-1);
  for (let x = 0; x < cw; x++) {
    for (let y = 0; y < ch; y++) {
      const p = rgba[x * ch + y];
      const a = p >>> 24;
      if (a === 0) continue;
      inten[x * ch + y] = strengthOf(p);
      if (top[x] < 0) top[x] = y;
      bottom[x] = y;
    }
  }
  return { w, h, ox, oy, cw, ch, rgba, inten, top, bottom, emit };
}

// The see-through strength 0..31 of a packed texel: its brightness by its alpha.
function strengthOf(p) {
  const max = Math.max(p & 255, (p >>> 8) & 255, (p >>> 16) & 255);
  return Math.round((max * (p >>> 24) * 31) / 65025);
}

export class WaystonePack extends ObjectPack {
  #sets = new Map();
  #body;
  #fill;
  #ring;
  #events = new Map();
  #glyphs = new Map();
  #filled = new WeakMap(); // frame → Map(level → filled frame)
  #rings = new Map(); // key → frame, least recently used first

  constructor(bytes) {
    const fail = (reason) => new Error(`Waystone pack: ${reason}`);
    const { header: h, body } = readHeader8(bytes, { magic: 'MWS1', prefix: 'Waystone pack', limit: WAYSTONE_LIMITS.inflated });
    if (h.object !== 'waystone') throw fail(`a ${h.object ?? 'keystone'} pack, not a waystone's`);
    if (!same(h.cell, STONE_CELL)) throw fail(`cell ${JSON.stringify(h.cell)} is not 192x288`);
    if (!same(h.anchor, WAYSTONE_ANCHOR)) throw fail('the anchor is not the bottom centre');
    checkPalettes(h, fail);
    super('waystone', h);
    this.name = typeof h.name === 'string' ? h.name : 'Waystone';
    this.#body = body;
    for (const [name, contract] of Object.entries(WAYSTONE_SETS)) {
      this.#sets.set(name, WaystonePack.#readSet(name, contract, own(h.states, name), body, fail));
    }
    this.#fill = WaystonePack.#readFill(h.fill, body, fail);
    this.#readRing(h.ring, body, fail);
    this.#readGlyphs(h.glyphs, body, fail);
  }

  static #readSet(name, contract, set, body, fail) {
    const failSet = (reason) => fail(`${name}: ${reason}`);
    if (!isRecord(set)) throw fail(`no set ${name}`);
    const loop = set.loop ?? true;
    const next = set.next ?? null;
    const agrees = set.kind === contract.kind && set.frames === contract.frames && set.frameMs === contract.frameMs
      && loop === contract.loop && next === contract.next && same(set.world, contract.world);
    if (!agrees) {
      const world = Array.isArray(set.world) ? `${set.world[0]}x${set.world[1]}` : `${set.world}`;
      throw failSet(`not the contract's (${set.frames} frames at ${set.frameMs} ms, loop ${loop}, next ${next}, world ${world})`);
    }
    const n = contract.frames;
    if (set.w !== STONE_W * n || set.h !== STONE_H) throw failSet(`atlas ${set.w}x${set.h} is not ${n} cells of 192x288`);
    if (!isInt(set.offset, 0, OFFSET_MAX) || set.offset + set.w * set.h > body.byteLength) throw failSet('past the end');
    const frames = stoneFrames(body, set, n, (f, frame, empty) => {
      for (let i = 0; i < frame.columns.length; i++) {
        if (frame.columns[i] >= FILL_RANGE[0]) throw failSet(`frame ${f} uses index ${frame.columns[i]} (240-255 are the fill's)`);
      }
      if (empty) throw failSet(`frame ${f} is empty`);
    });
    return Object.freeze({ ...contract, frames });
  }

  static #readFill(fill, body, fail) {
    if (!isRecord(fill) || fill.w !== STONE_W || fill.h !== STONE_H) throw fail('the fill is not over the cell');
    const size = STONE_W * STONE_H;
    if (!isInt(fill.offset, 0, OFFSET_MAX) || fill.offset + size > body.byteLength) throw fail('fill: past the end');
    const values = body.subarray(fill.offset, fill.offset + size);
    let most = 0;
    for (const v of values) if (v > most) most = v;
    if (most < FILL_TOP_MIN) throw fail('the fill does not reach the top');
    return values;
  }

  #readRing(ring, body, fail) {
    const { size, segments } = RING;
    if (!isRecord(ring) || ring.size !== size || ring.segments !== segments) throw fail('the ring is not 512 square with 20 sectors');
    const n = size * size;
    const part = (k, bytes) => {
      const at = ring[k];
      if (!isInt(at, 0, OFFSET_MAX) || at + bytes > body.byteLength) throw fail(`ring ${k}: past the end`);
      return body.subarray(at, at + bytes);
    };
    const rgba = part('rgba', 4 * n);
    const tint = part('tint', n);
    const ids = part('ids', n);
    for (const id of ids) if (id > segments) throw fail(`ring: sector ${id}`);
    this.#ring = WaystonePack.#ringTemplate(rgba, tint, ids);
    for (const event of RING.events) {
      const e = own(ring.events, event);
      if (!isRecord(e)) throw fail(`ring: no ${event}`);
      const shaped = e.frames === RING.frames && e.frameMs === RING.frameMs && isInt(e.size, 1, size)
        && Array.isArray(e.cells) && e.cells.length === RING.frames;
      if (!shaped) throw fail(`ring ${event}: not 8 frames at 80 ms`);
      const cells = e.cells.map((cell, i) => {
        if (cell === null) return null;
        const ok = isRecord(cell) && isInt(cell.x, 0, e.size - 1) && isInt(cell.y, 0, e.size - 1)
          && isInt(cell.w, 1, e.size) && isInt(cell.h, 1, e.size) && cell.x + cell.w <= e.size && cell.y + cell.h <= e.size
          && isInt(cell.rgba, 0, OFFSET_MAX) && isInt(cell.tint, 0, OFFSET_MAX);
        if (!ok) throw fail(`ring ${event} ${i}: bad crop`);
        const pixels = cell.w * cell.h;
        if (cell.rgba + 4 * pixels > body.byteLength || cell.tint + pixels > body.byteLength) throw fail(`ring ${event} ${i}: past the end`);
        return Object.freeze({
          x: cell.x, y: cell.y, w: cell.w, h: cell.h,
          rgba: body.subarray(cell.rgba, cell.rgba + 4 * pixels), tint: body.subarray(cell.tint, cell.tint + pixels),
        });
      });
      this.#events.set(event, Object.freeze({ size: e.size, cells }));
    }
  }

  // The full ring cut to its content as one frame, and the pixels a
  // composition recolours: those with both tint and alpha.
  static #ringTemplate(rgba, tint, ids) {
    const { size } = RING;
    let x0 = size;
    let y0 = size;
    let x1 = -1;
    let y1 = -1;
    for (let y = 0; y < size; y++) {
      for (let x = 0; x < size; x++) {
        if (rgba[4 * (y * size + x) + 3] === 0) continue;
        x0 = Math.min(x0, x);
        x1 = Math.max(x1, x);
        y0 = Math.min(y0, y);
        y1 = Math.max(y1, y);
      }
    }
    if (x1 < 0) [x0, y0, x1, y1] = [0, 0, 0, 0];
    const cw = x1 - x0 + 1;
    const ch = y1 - y0 + 1;
    const texels = new Uint32Array(cw * ch);
    const listed = [];
    for (let x = 0; x < cw; x++) {
      for (let y = 0; y < ch; y++) {
        const s = (y0 + y) * size + x0 + x;
        const a = rgba[4 * s + 3];
        if (a === 0) continue;
        const at = x * ch + y;
        texels[at] = packed(rgba[4 * s], rgba[4 * s + 1], rgba[4 * s + 2], a);
        if (tint[s] > 0) listed.push(at, ids[s], tint[s]);
      }
    }
    return { level: fxLevel(size, size, x0, y0, cw, ch, texels), listed: Int32Array.from(listed) };
  }

  #readGlyphs(glyphs, body, fail) {
    if (glyphs === undefined) return;
    if (!isRecord(glyphs)) throw fail('glyphs: past the end');
    for (const key of Object.keys(glyphs)) {
      if (!GLYPH_KEY.test(key)) throw fail(`glyph ${key}: bad key`);
      const sizes = glyphs[key];
      if (!isRecord(sizes)) throw fail(`glyph ${key}: past the end`);
      const bySize = new Map();
      for (const s of Object.keys(sizes)) {
        const size = Number(s);
        if (!GLYPH_SIZES.includes(size) || String(size) !== s) throw fail(`glyph ${key}: size ${s}`);
        const g = sizes[s];
        const n = size * size;
        const inside = (at, bytes) => isInt(at, 0, OFFSET_MAX) && at + bytes <= body.byteLength;
        if (!isRecord(g) || !inside(g.mono, 4 * n) || !inside(g.tintable, 4 * n) || !inside(g.mask, n)) {
          throw fail(`glyph ${key}: past the end`);
        }
        bySize.set(size, {
          mono: body.subarray(g.mono, g.mono + 4 * n),
          tintable: body.subarray(g.tintable, g.tintable + 4 * n),
          mask: body.subarray(g.mask, g.mask + n),
        });
      }
      this.#glyphs.set(key, bySize);
    }
  }

  get hdSets() {
    return [...this.#sets.keys(), 'fill'];
  }

  hdShape(set) {
    if (set === 'fill') return { cellW: STONE_W, cellH: STONE_H, views: 1, frames: 1, worldW: 0, worldH: 0 };
    const s = this.#sets.get(set);
    return s ? { cellW: STONE_W, cellH: STONE_H, views: 1, frames: s.frames.length, worldW: 0, worldH: 0 } : undefined;
  }

  slot(set) {
    const s = this.#sets.get(set);
    return s ? { kind: s.kind, frames: s.frames.length, frameMs: s.frameMs, loop: s.loop, next: s.next, world: s.world } : undefined;
  }

  // {set, frame, team, fill?} → the look; "capturing" with a fill shows the
  // order colour risen to that share of the stone.
  look({ set, frame, team, fill } = {}) {
    const s = this.#sets.get(set);
    if (!s) return undefined;
    let cell = s.frames[frameIndex(frame, s.frames.length)];
    if (set === 'capturing' && Number.isFinite(fill)) cell = this.filled(cell, fill);
    return {
      frame: cell,
      mirrored: false,
      colorTable: 0,
      worldW: s.world[0],
      worldH: s.world[1],
      palette: this.palette(team),
      emissive: s.kind === 'stone' ? STONE_EMISSIVE : undefined,
    };
  }

  // The frame with its order pixels above the fill's threshold moved into the
  // dimmed band. `map` is the capture height map: the 1x one by default, an
  // HD "fill" crop (its cell sized like the frame's), or null for none.
  filled(frame, fill, map) {
    const level = Math.round(clamp(Number(fill) || 0, 0, 1) * FILL_LEVELS);
    let byLevel = this.#filled.get(frame);
    if (!byLevel) {
      byLevel = new Map();
      this.#filled.set(frame, byLevel);
    }
    let out = byLevel.get(level);
    if (out) return out;
    const threshold = Math.round((level / FILL_LEVELS) * 255);
    const valueAt = fillReader(map === undefined ? { values: this.#fill, w: STONE_W } : map);
    const { width, height, columns } = frame;
    const ox = frame.cell?.x ?? 0;
    const oy = frame.cell?.y ?? 0;
    const shifted = Uint8Array.from(columns);
    for (let x = 0; x < width; x++) {
      for (let y = 0; y < height; y++) {
        const i = x * height + y;
        const index = columns[i];
        if (index < ORDER_RANGE[0] || index > ORDER_RANGE[1]) continue;
        if ((valueAt(ox + x, oy + y) || 255) > threshold) shifted[i] = index + (FILL_RANGE[0] - ORDER_RANGE[0]);
      }
    }
    out = Object.freeze({ ...frame, columns: shifted });
    byLevel.set(level, out);
    if (byLevel.size > FILL_CACHE) byLevel.delete(byLevel.keys().next().value);
    return out;
  }

  // The floor ring as an FxFrame: {team, lit (0..20), flash} lights sectors;
  // with `event` {kind, frame} the capture event's frame instead.
  ringFrame({ team = 0, lit = 0, flash = false, event } = {}) {
    const t = ORDER_NAMES.indexOf(orderOfTeam(team));
    const key = event ? `e:${event.kind}:${Math.floor(Number(event.frame) || 0)}:${t}` : `r:${clamp(Math.floor(Number(lit) || 0), 0, RING.segments)}:${t}:${flash ? 1 : 0}`;
    const known = this.#rings.get(key);
    if (known !== undefined) {
      this.#rings.delete(key);
      this.#rings.set(key, known);
      return known ?? undefined;
    }
    const frame = event ? this.#eventFrame(event, t) : this.#ringOf(clamp(Math.floor(Number(lit) || 0), 0, RING.segments), t, Boolean(flash));
    this.#rings.set(key, frame ?? null);
    if (this.#rings.size > RING_CACHE) this.#rings.delete(this.#rings.keys().next().value);
    return frame;
  }

  // The keys of the kept ring compositions, least recently used first.
  get ringKeys() {
    return [...this.#rings.keys()];
  }

  #ringOf(lit, team, flash) {
    const { level, listed } = this.#ring;
    const rgba = Uint32Array.from(level.rgba);
    const emit = new Uint8Array(rgba.length);
    for (let j = 0; j < listed.length; j += 3) {
      const at = listed[j];
      const sector = listed[j + 1];
      const u = listed[j + 2] / 255;
      const p = rgba[at];
      const r = p & 255;
      const g = (p >>> 8) & 255;
      const b = (p >>> 16) & 255;
      const on = sector >= 1 && sector <= lit;
      let target;
      let glow = 0;
      if (on && flash) {
        target = RING_FLASH;
        glow = u;
      } else if (on && team > 0) {
        target = this.rampRgb(team, Math.min(255, RING_LIFT * Math.max(r, g, b)));
        glow = u;
      } else if (on) {
        target = [r, g, b];
        glow = u;
      } else if (team === 0 && lit === 0) {
        target = [r, g, b];
        glow = RING_UNLIT_GLOW * u;
      } else {
        target = [r / 2, g / 2, b / 2];
      }
      const mix = (c, k) => clamp(Math.round(c + (target[k] - c) * u), 0, 255);
      rgba[at] = packed(mix(r, 0), mix(g, 1), mix(b, 2), p >>> 24);
      emit[at] = Math.round(glow * 255);
    }
    const out = fxLevel(level.w, level.h, level.ox, level.oy, level.cw, level.ch, rgba, emit);
    return { levels: [out] };
  }

  #eventFrame({ kind, frame }, team) {
    const event = this.#events.get(kind);
    const cell = event?.cells[Math.floor(Number(frame) || 0)];
    if (!cell) return undefined;
    const { w, h } = cell;
    const rgba = new Uint32Array(w * h);
    const emit = new Uint8Array(w * h);
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        const s = y * w + x;
        const a = cell.rgba[4 * s + 3];
        if (a === 0) continue;
        let [r, g, b] = [cell.rgba[4 * s], cell.rgba[4 * s + 1], cell.rgba[4 * s + 2]];
        const t = cell.tint[s] / 255;
        if (team > 0) {
          const target = this.rampRgb(team, Math.min(255, RING_LIFT * Math.max(r, g, b)));
          [r, g, b] = [r, g, b].map((c, k) => clamp(Math.round(c + (target[k] - c) * t), 0, 255));
        }
        rgba[x * h + y] = packed(r, g, b, a);
        emit[x * h + y] = Math.round(t * 255);
      }
    }
    return { levels: [fxLevel(event.size, event.size, cell.x, cell.y, w, h, rgba, emit)] };
  }

  get glyphIds() {
    return [...this.#glyphs.keys()];
  }

  // A glyph's RGBA pixels (row by row) at the smallest stored size not below
  // `size` (else the largest): the mono image, or with an order the tintable
  // image drawn toward that order's ramp through its mask.
  glyphRgba(id, size, team) {
    const bySize = this.#glyphs.get(id);
    if (!bySize || bySize.size === 0) return undefined;
    const stored = [...bySize.keys()].sort((a, b) => a - b);
    const s = stored.find((v) => v >= size) ?? stored.at(-1);
    const g = bySize.get(s);
    const t = ORDER_NAMES.indexOf(orderOfTeam(team));
    if (t === 0) return { size: s, rgba: Uint8ClampedArray.from(g.mono) };
    const rgba = Uint8ClampedArray.from(g.tintable);
    for (let i = 0; i < s * s; i++) {
      const m = g.mask[i] / 255;
      if (m === 0) continue;
      const [r, gr, b] = [rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]];
      const target = this.rampRgb(t, Math.min(255, GLYPH_LIFT * Math.max(r, gr, b)));
      rgba[4 * i] = Math.round(r + (target[0] - r) * m);
      rgba[4 * i + 1] = Math.round(gr + (target[1] - gr) * m);
      rgba[4 * i + 2] = Math.round(b + (target[2] - b) * m);
    }
    return { size: s, rgba };
  }
}

// A reader of capture heights in cell coordinates: the row-major 1x map, or
// an HD crop (nothing outside it).
function fillReader(map) {
  if (!map) return () => 0;
  if (map.values) return (x, y) => map.values[y * map.w + x];
  const { width, height, columns } = map;
  const ox = map.cell?.x ?? 0;
  const oy = map.cell?.y ?? 0;
  return (x, y) => {
    const cx = x - ox;
    const cy = y - oy;
    return cx >= 0 && cy >= 0 && cx < width && cy < height ? columns[cx * height + cy] : 0;
  };
}

export async function loadWaystonePack(bytes) {
  return new WaystonePack(await gunzipLimited(bytes, WAYSTONE_LIMITS.compressed, WAYSTONE_LIMITS.inflated, 'Waystone pack'));
}

// ---------------------------------------------------------------- the Cradle

const isSquare = (v, [lo, hi]) => Array.isArray(v) && v.length === 2 && isInt(v[0], lo, hi) && v[1] === v[0];

export class CradlePack extends ObjectPack {
  #sets = new Map();
  #cells = new Map();
  #body;

  constructor(bytes) {
    const fail = (reason) => new Error(`Escort pack: ${reason}`);
    const { header: h, body } = readHeader8(bytes, { magic: 'MWE1', prefix: 'Escort pack', limit: CRADLE_LIMITS.inflated });
    for (const [key, range] of Object.entries(CRADLE_SIZES)) {
      if (!isSquare(h[key], range)) throw fail(`bad size ${JSON.stringify(h[key])}`);
    }
    if (!same(h.teamRange, ORDER_RANGE) || !same(h.emissive, ORDER_RANGE)) throw fail('unsupported palette range');
    if (h.views !== CRADLE_VIEWS) throw fail(`${h.views} views, expected ${CRADLE_VIEWS}`);
    checkPalettes(h, fail);
    super('escort', h);
    this.name = typeof h.name === 'string' ? h.name : 'Keystone Cradle';
    this.#body = body;
    const [cell] = h.cell;
    const [fxCell] = h.fxCell;
    this.world = h.world[0];
    this.fxWorld = h.fxWorld[0];
    for (const state of CRADLE_STATES) {
      const set = own(h.states, state);
      if (!isRecord(set)) throw fail(`no state ${state}`);
      this.#sets.set(state, CradlePack.#readSet(state, set, cell, CRADLE_VIEWS, this.world, body, fail));
    }
    for (const effect of CRADLE_EFFECTS) {
      const set = own(h.effects, effect);
      if (!isRecord(set)) throw fail(`no effect ${effect}`);
      this.#sets.set(effect, CradlePack.#readSet(effect, set, fxCell, 1, this.fxWorld, body, fail));
    }
  }

  static #readSet(name, set, cell, views, world, body, fail) {
    const failSet = (reason) => fail(`${name}: ${reason}`);
    if (set.frames !== CRADLE_FRAMES) throw failSet(`${set.frames} frames, expected ${CRADLE_FRAMES}`);
    const sized = Number.isFinite(set.frameMs) && set.frameMs > 0 && isInt(set.w, 0, OFFSET_MAX) && isInt(set.h, 0, OFFSET_MAX)
      && isInt(set.offset, 0, OFFSET_MAX);
    if (!sized) throw failSet('bad sizes');
    if (set.w !== cell * CRADLE_FRAMES || set.h !== cell * views) throw failSet(`atlas ${set.w}x${set.h} is not 16x${views} cells of ${cell}`);
    if (set.offset + set.w * set.h > body.byteLength) throw failSet('atlas past the end');
    return Object.freeze({ cell, views, world, frameMs: set.frameMs, w: set.w, offset: set.offset, length: set.w * set.h });
  }

  get hdSets() {
    return [...CRADLE_STATES, ...CRADLE_EFFECTS];
  }

  hdShape(name) {
    const s = this.#sets.get(name);
    return s ? { cellW: s.cell, cellH: s.cell, views: s.views, frames: CRADLE_FRAMES, worldW: s.world, worldH: s.world } : undefined;
  }

  frameMs(name) {
    return this.#sets.get(name)?.frameMs;
  }

  // A cell, cut from its atlas on first use.
  frame(name, view, frame) {
    const s = this.#sets.get(name);
    if (!s || !isInt(view, 0, s.views - 1) || !isInt(frame, 0, CRADLE_FRAMES - 1)) return undefined;
    const key = `${name}:${view}:${frame}`;
    let cut = this.#cells.get(key);
    if (!cut) {
      const atlas = this.#body.subarray(s.offset, s.offset + s.length);
      cut = Object.freeze(columnsOfCell(atlas, s.w, frame * s.cell, view * s.cell, s.cell, s.cell).frame);
      this.#cells.set(key, cut);
    }
    return cut;
  }

  // Which set, view and frame a Cradle state shows for a facing: a body's
  // view turns against its facing sector; effects have one view.
  static pose(state, facing = 0) {
    if (state?.kind === 'fx') {
      return CRADLE_EFFECTS.includes(state.effect) ? { set: state.effect, view: 0, frame: frameIndex(state.frame, CRADLE_FRAMES) } : undefined;
    }
    if (!CRADLE_STATES.includes(state?.state)) return undefined;
    const sector = Math.floor((((Math.floor(Number(facing) || 0) + 256) % 4096 + 4096) % 4096) / 512);
    return { set: state.state, view: (CRADLE_VIEWS - sector) % CRADLE_VIEWS, frame: frameIndex(state.frame, CRADLE_FRAMES) };
  }

  look(state, facing = 0) {
    const pose = CradlePack.pose(state, facing);
    if (!pose) return undefined;
    const s = this.#sets.get(pose.set);
    return {
      frame: this.frame(pose.set, pose.view, pose.frame),
      mirrored: false,
      colorTable: 0,
      worldW: s.world,
      worldH: s.world,
      palette: this.palette(state.team),
      emissive: EMISSIVE,
    };
  }
}

export async function loadCradlePack(bytes) {
  return new CradlePack(await gunzipLimited(bytes, CRADLE_LIMITS.compressed, CRADLE_LIMITS.inflated, 'Escort pack'));
}

// ---------------------------------------------------------------- HD objects

const isSize = (v) => Array.isArray(v) && v.length === 2 && isInt(v[0], 1, HD_CELL_MAX) && isInt(v[1], 1, HD_CELL_MAX);
const isWorld = (v) => Array.isArray(v) && v.length === 2 && v.every((n) => typeof n === 'number' && Number.isFinite(n) && n >= 0);

export class HdObjectPack {
  constructor(bytes) {
    const fail = (reason) => new Error(`HD object pack: ${reason}`);
    const { header: h, body } = readHeader8(bytes, { magic: 'MWO1', prefix: 'HD object pack', limit: HD_OBJECT_LIMITS.inflated, align: 4 });
    if (!Object.hasOwn(HD_OBJECTS, h.object)) throw fail(`unknown object ${h.object}`);
    if (h.density !== 2 && h.density !== 4) throw fail('bad density');
    if (!isBytes(h.base, 768) || !isRecord(h.teams) || !ORDER_NAMES.every((o) => isBytes(h.teams[o], 48))) throw fail('bad palettes');
    if (!isRecord(h.sets) || Object.keys(h.sets).length === 0) throw fail('no sets');
    const d = h.density;
    const sets = new Map();
    for (const [name, set] of Object.entries(h.sets)) {
      const failSet = (reason) => fail(`${name}: ${reason}`);
      if (!isRecord(set) || !isSize(set.cell) || !isInt(set.views, 1, 8) || !isInt(set.frames, 1, 32)) throw failSet('bad sizes');
      if (!isWorld(set.world)) throw failSet('bad world size');
      const [cw, ch] = set.cell;
      if (cw % d !== 0 || ch % d !== 0) throw failSet(`cell is not ${d}x a whole cell`);
      if (!Array.isArray(set.cells) || set.cells.length !== set.views * set.frames) {
        throw failSet(`${Array.isArray(set.cells) ? set.cells.length : 0} cells, expected views x frames`);
      }
      const cells = set.cells.map((crop) => (crop === null ? null : readCrop(crop, cw, ch, body, failSet)));
      sets.set(name, Object.freeze({ cellW: cw, cellH: ch, worldW: set.world[0], worldH: set.world[1], views: set.views, frames: set.frames, cells }));
    }
    this.object = h.object;
    this.density = d;
    this.sets = sets;
    this.bytes = bytes.byteLength;
    this.paletteSig = paletteSignature(h.base, h.teams);
  }

  // A cell, with view and frame held to the set's.
  cell(set, view, frame) {
    const s = this.sets.get(set);
    if (!s) return undefined;
    const v = clamp(Math.floor(Number(view) || 0), 0, s.views - 1);
    const f = clamp(Math.floor(Number(frame) || 0), 0, s.frames - 1);
    return s.cells[v * s.frames + f] ?? undefined;
  }

  // Nothing when this pack refines `oneX` (a 1x object pack), else why not.
  fits(oneX) {
    const d = this.density;
    if (oneX.paletteSig !== this.paletteSig) return "palette differs from the 1x pack's";
    for (const name of oneX.hdSets) {
      const hd = this.sets.get(name);
      if (!hd) return `no ${name}`;
      const one = oneX.hdShape(name);
      if (hd.cellW !== one.cellW * d || hd.cellH !== one.cellH * d) return `${name}: cell ${hd.cellW}x${hd.cellH} is not ${d}x ${one.cellW}x${one.cellH}`;
      if (Math.abs(hd.worldW - one.worldW) > HD_WORLD_SLACK || Math.abs(hd.worldH - one.worldH) > HD_WORLD_SLACK) {
        return `${name}: world ${hd.worldW}x${hd.worldH}, 1x ${one.worldW}x${one.worldH}`;
      }
      if (hd.views !== one.views || hd.frames !== one.frames) return `${name}: views or frames differ from 1x`;
    }
    return undefined;
  }
}

// The trailer's size decides (and is checked before) the inflated buffer.
export async function loadHdObjectPack(bytes) {
  return new HdObjectPack(await gunzipByTrailer(bytes, HD_OBJECT_LIMITS.compressed, HD_OBJECT_LIMITS.inflated, 'HD object pack'));
}

// What sets the HD object packs apart: a warning for each object, in its area's words.
const HD_OBJECT_KIND = Object.freeze({
  field: 'object',
  manifest: lenientManifests.hdObjects,
  limit: HD_OBJECT_LIMITS.compressed,
  read: loadHdObjectPack,
  is: (p, job) => (p.object === job.name && p.density === job.density ? undefined : `${p.object} ${p.density}x`),
  warnScope: (job) => job.name,
  warning: (job, message) => {
    const { area, drawn, doc } = HD_OBJECTS[job.name];
    return `[${area}] HD pack ${job.key} did not load (${message}): ${drawn}; ${doc}`;
  },
});

// The HD object packs of `/art/objects-hd.json`, fetched one at a time for
// the densities the body-detail tier wants; `want`, `mips` and `release`
// take the object's name.
export class HdObjectPackSet extends HdPackSet {
  constructor(fetchFn = platformFetch, manifestPath = lenientManifests.hdObjects.path, warn = warnConsole, { now } = {}) {
    super(HD_OBJECT_KIND, fetchFn, manifestPath, warn, now);
  }
}

export const hdObjects = new HdObjectPackSet(retryOnceFetch());

// ------------------------------------------------------------------- sources

// One objective pack behind its single-entry manifest: loaded once, its first
// failure kept (and warned once) until `retry`.
class PackSource {
  hd;
  #fetch;
  #manifest;
  #path;
  #read;
  #warnText;
  #warn;
  #pack;
  #loading;
  #failure;
  #warned = false;
  #listeners = new Set();

  constructor(fetchFn, manifest, path, read, warnText, warn, hd) {
    this.#fetch = fetchFn;
    this.#manifest = manifest;
    this.#path = path;
    this.#read = read;
    this.#warnText = warnText;
    this.#warn = warn;
    this.hd = hd;
  }

  get state() {
    if (this.#pack) return 'ready';
    if (this.#failure !== undefined) return 'failed';
    return this.#loading ? 'loading' : 'idle';
  }

  get failure() {
    return this.#failure;
  }

  get ready() {
    return this.#pack;
  }

  // Called with the state ("ready" or "failed") whenever the load ends;
  // gives the unsubscribe.
  onChange(listener) {
    this.#listeners.add(listener);
    return () => {
      this.#listeners.delete(listener);
    };
  }

  // A promise of the pack, or of nothing when it failed.
  load() {
    if (this.#pack) return Promise.resolve(this.#pack);
    if (this.#failure !== undefined) return Promise.resolve(undefined);
    this.#loading ??= this.#fetchPack();
    return this.#loading;
  }

  // Forgets a failure and loads again.
  retry() {
    this.#failure = undefined;
    return this.load();
  }

  async #fetchPack() {
    try {
      const entry = await readSingleEntry(undefined, this.#fetch, this.#manifest, this.#path);
      const { pack } = await fetchListedPack({
        entries: [{ key: 'pack', ...entry }],
        key: 'pack',
        limit: this.#manifest.limit,
        read: this.#read,
        fetch: this.#fetch,
      });
      this.#pack = pack;
    } catch (error) {
      this.#failure = error?.message ?? String(error);
      if (!this.#warned) {
        this.#warned = true;
        this.#warn(this.#warnText(this.#failure));
      }
    } finally {
      this.#loading = undefined;
    }
    for (const listener of [...this.#listeners]) tell(listener, this.state);
    return this.#pack;
  }

  // The pack, starting its load when idle.
  pack() {
    if (!this.#pack && this.state === 'idle') this.load();
    return this.#pack;
  }

  // The look refined by the HD object packs where the tier asks for them.
  refined(object, pack, look, set, view, frame) {
    if (!look || !this.hd) return look;
    const mips = this.hd.mips(object, pack, set, view, frame, look.frame);
    return mips ? { ...look, frame: mips.at(-1), mips } : look;
  }
}

export class ShrinePackSource extends PackSource {
  constructor(fetchFn = platformFetch, manifestPath = singleManifests.shrine.path, warn = warnConsole, { hd } = {}) {
    super(fetchFn, singleManifests.shrine, manifestPath, loadShrinePack, PACK_WARNINGS.shrine, warn, hd);
  }

  look(state) {
    const pack = this.pack();
    const look = pack?.look(state);
    if (!look) return undefined;
    const { frames } = pack.slot(state.state);
    return this.refined('shrine', pack, look, state.state, 0, frameIndex(state.frame, frames));
  }
}

export class WaystonePackSource extends PackSource {
  constructor(fetchFn = platformFetch, manifestPath = singleManifests.waystone.path, warn = warnConsole, { hd } = {}) {
    super(fetchFn, singleManifests.waystone, manifestPath, loadWaystonePack, PACK_WARNINGS.waystone, warn, hd);
  }

  look(state) {
    const pack = this.pack();
    const look = pack?.look(state);
    if (!look) return undefined;
    const frame = frameIndex(state.frame, pack.slot(state.set).frames);
    const out = this.refined('waystone', pack, look, state.set, 0, frame);
    if (!out.mips || state.set !== 'capturing' || !Number.isFinite(state.fill)) return out;
    // Every HD level is filled with its own density's height map.
    const mips = out.mips.map((level, i) => {
      if (i === 0) return level;
      const density = level.cell ? level.cell.w / STONE_W : 1;
      const map = this.hd.pack('waystone', density)?.cell('fill', 0, 0);
      return pack.filled(level, state.fill, map ?? null);
    });
    return { ...out, mips, frame: mips.at(-1) };
  }

  ringFrame(ring) {
    return this.pack()?.ringFrame(ring);
  }
}

export class CradlePackSource extends PackSource {
  constructor(fetchFn = platformFetch, manifestPath = singleManifests.escort.path, warn = warnConsole, { hd } = {}) {
    super(fetchFn, singleManifests.escort, manifestPath, loadCradlePack, PACK_WARNINGS.escort, warn, hd);
  }

  look(state, facing = 0) {
    const pack = this.pack();
    const look = pack?.look(state, facing);
    if (!look) return undefined;
    const { set, view, frame } = CradlePack.pose(state, facing);
    return this.refined('cradle', pack, look, set, view, frame);
  }
}

export const keystoneShrine = new ShrinePackSource(retryOnceFetch(), undefined, undefined, { hd: hdObjects });
export const waystoneArt = new WaystonePackSource(retryOnceFetch(), undefined, undefined, { hd: hdObjects });
export const cradleArt = new CradlePackSource(platformFetch, undefined, undefined, { hd: hdObjects });

// ------------------------------------------------------- icons for the HUD

// A canvas of the page (or an offscreen one), or nothing where there is none.
function pageCanvas(w, h) {
  const doc = globalThis.document;
  let canvas;
  if (typeof doc?.createElement === 'function') canvas = doc.createElement('canvas');
  else if (typeof globalThis.OffscreenCanvas === 'function') canvas = new globalThis.OffscreenCanvas(w, h);
  if (!canvas) return undefined;
  canvas.width = w;
  canvas.height = h;
  return canvas;
}

function paint(makeCanvas, w, h, rgba) {
  const canvas = makeCanvas(w, h);
  const ctx = canvas?.getContext('2d');
  if (!ctx) return undefined;
  const image = ctx.createImageData(w, h);
  image.data.set(rgba);
  ctx.putImageData(image, 0, 0);
  return canvas;
}

const drawnIcons = new WeakMap(); // pack → Map(key → canvas or null)

function kept(pack, key, make) {
  let byKey = drawnIcons.get(pack);
  if (!byKey) {
    byKey = new Map();
    drawnIcons.set(pack, byKey);
  }
  if (byKey.has(key)) return byKey.get(key) ?? undefined;
  const made = make();
  if (made === false) return undefined; // nothing to keep yet
  byKey.set(key, made ?? null);
  return made ?? undefined;
}

// A shrine pack icon as a canvas in an order's colours, or nothing.
export function shrineIcon(name, team, source = keystoneShrine, makeCanvas = pageCanvas) {
  const pack = source.pack();
  if (!pack) return undefined;
  return kept(pack, `icon:${name}:${orderOfTeam(team)}`, () => {
    const icon = pack.iconRgba(name, team);
    if (!icon) return null;
    return paint(makeCanvas, icon.w, icon.h, icon.rgba) ?? false;
  });
}

const glyphSize = (size) => GLYPH_SIZES.find((s) => s >= size) ?? GLYPH_SIZES.at(-1);

// A waystone glyph as a canvas of 32, 64 or 128 pixels, or nothing.
export function waystoneGlyph(id, size, team, source = waystoneArt, makeCanvas = pageCanvas) {
  const pack = source.pack();
  if (!pack) return undefined;
  const s = glyphSize(size);
  return kept(pack, `glyph:${id}:${s}:${orderOfTeam(team)}`, () => {
    const glyph = pack.glyphRgba(id, s, team);
    if (!glyph) return null;
    return paint(makeCanvas, glyph.size, glyph.size, glyph.rgba) ?? false;
  });
}

// The same glyph as a PNG data URL, or nothing.
export function waystoneGlyphUrl(id, size, team, source = waystoneArt, makeCanvas = pageCanvas) {
  const pack = source.pack();
  if (!pack) return undefined;
  const s = glyphSize(size);
  return kept(pack, `url:${id}:${s}:${orderOfTeam(team)}`, () => {
    const canvas = waystoneGlyph(id, s, team, source, makeCanvas);
    if (!canvas) return pack.glyphRgba(id, s, team) ? false : null;
    return canvas.toDataURL?.('image/png') ?? false;
  });
}

// The crop of a frame as fractions of its cell, for texture coordinates.
export function cropUv(frame, mirrored = false) {
  const cell = frame?.cell;
  if (!cell) return { l: 0, r: 1, b: 0, t: 1 };
  let l = cell.x / cell.w;
  let r = (cell.x + frame.width) / cell.w;
  if (mirrored) [l, r] = [1 - r, 1 - l];
  return { l, r, b: 1 - (cell.y + frame.height) / cell.h, t: 1 - cell.y / cell.h };
}

// ------------------------------------------------------------------ trackers

function shrineTier(health) {
  const h = Number.isFinite(health) ? health : 0;
  if (h <= 0) return 'broken';
  if (h <= 33) return '33';
  if (h <= 66) return '66';
  return '100';
}

const orderTeam = (team) => (isInt(team, 1, 3) ? team : 0);

// The Keystone shrine's look from its health and time: a health tier that
// loops, and the "break" and "restore" shots when it falls and rises again.
export class ShrineTracker {
  #shrines = new Map();

  update(id, team, health, now) {
    const tier = shrineTier(health);
    let shrine = this.#shrines.get(id);
    if (!shrine) {
      shrine = { tier, shot: null };
      this.#shrines.set(id, shrine);
    } else if (tier !== shrine.tier) {
      if (tier === 'broken') shrine.shot = { state: 'break', start: now };
      else if (shrine.tier === 'broken') shrine.shot = { state: 'restore', start: now };
      shrine.tier = tier;
    }
    if (shrine.shot) {
      const frame = Math.floor((now - shrine.shot.start) / SHRINE_SHOT_MS);
      if (frame < SHRINE_FRAMES) return { state: shrine.shot.state, frame: Math.max(0, frame), team: orderTeam(team) };
      shrine.shot = null;
    }
    const phase = (((Number(id) | 0) % 256) + 256) % 256;
    const frame = Math.floor((now + phase * SHRINE_PHASE_MS) / SHRINE_LOOP_MS) % SHRINE_FRAMES;
    return { state: tier, frame: (frame + SHRINE_FRAMES) % SHRINE_FRAMES, team: orderTeam(team) };
  }

  reset() {
    this.#shrines.clear();
  }

  get state() {
    return [...this.#shrines].map(([id, s]) => ({ id, tier: s.tier, shot: s.shot ? { ...s.shot } : null }));
  }
}

// The Keystone Cradle's body state and its floor effects.
export class CradleTracker {
  #started = false;
  #reached = 0;
  #arrived = false;
  #effects = [];

  update(cradle, position, now) {
    const team = orderTeam(cradle?.attackers);
    const phase = cradle?.phase;
    let state = 'idle';
    if (phase === CradlePhase.Pushing || phase === CradlePhase.RollingBack) state = 'moving';
    else if (phase === CradlePhase.Contested) state = 'contested';
    const reached = Number(cradle?.reached) || 0;
    const arrived = phase === CradlePhase.Arrived;
    const at = { x: position?.x ?? 0, y: position?.y ?? 0, z: position?.z ?? 0 };
    if (this.#started) {
      if (reached > this.#reached) this.#effects.push({ effect: 'checkpoint', start: now, team, ...at });
      if (arrived && !this.#arrived) this.#effects.push({ effect: 'arrival', start: now, team, ...at });
    }
    this.#started = true;
    this.#reached = reached;
    this.#arrived = this.#arrived || arrived;
    return { kind: 'body', state, frame: Math.floor(now / CRADLE_PERIODS[state]) % CRADLE_FRAMES, team };
  }

  effects(now) {
    const out = [];
    this.#effects = this.#effects.filter((e) => {
      const frame = Math.floor((now - e.start) / CRADLE_PERIODS[e.effect]);
      if (frame >= CRADLE_FRAMES) return false;
      out.push({ kind: 'fx', effect: e.effect, frame: Math.max(0, frame), team: e.team, x: e.x, y: e.y, z: e.z });
      return true;
    });
    return out;
  }

  reset() {
    this.#started = false;
    this.#reached = 0;
    this.#arrived = false;
    this.#effects = [];
  }
}
