// VSFX, the spell-effect pack: sprite sheets for spell image roles, spell
// walls, trigger effects and ultimate effects, as WebP or PNG atlases. The
// index is checked field by field when the pack is read; atlases are decoded
// only when something asks for their art, preferably in the decode worker,
// and on the page once that worker is gone. The page's first pack attaches
// the second and third: roles, walls and triggers come from the first pack
// only, ultimates from whichever pack in the chain holds them.

import { ImageDefs } from '../../data/imageDefs.js';
import { rootSpell } from '../../game/spells/spellRanks.js';
import { readHeader12 } from './packs.js';
import { decodeImage, decodeRequest, mipChain, WorkerLost } from '../fxDecode.js';
import { frameAt } from '../frameAt.js';
import { MIB } from '../artManifestsTable.js';

const PREFIX = 'spell fx pack';
const FIELDS = Object.freeze(['imagenum', 'death_imagenum', 'effect_imagenum', 'leading_edge_imagenum', 'overlay_imagenum']);
const ASSET_KEY = /^[a-z0-9-]{1,64}$/;
const ULT_KEY = /^[a-z0-9-]{1,48}$/;
const ULT_PART = /^[a-z]{1,16}$/;
const MAX_CHAIN = 8;
const MAX_STRIPS = 64;

export const spellFxLimits = Object.freeze({
  size: 64 * MIB, index: 4 * MIB, blobs: 4096, assets: 2048, roles: 8192, triggers: 64, ults: 256, blobSide: 8192,
});

const isInt = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;
const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isGain = (v) => v === undefined || (typeof v === 'number' && v >= 0.1 && v <= 4);

// Checks the common atlas record of every pack (offset and length into the
// data, codec, size) and names the failure by `reason`.
export function checkBlob(blob, i, dataLength, maxSide, reason) {
  if (!isRecord(blob) || !isInt(blob.offset, 0, dataLength) || !isInt(blob.length, 1, dataLength) || blob.offset + blob.length > dataLength) {
    throw reason(`blob ${i} out of range`);
  }
  if (blob.codec !== 'webp' && blob.codec !== 'png') throw reason(`blob ${i} codec`);
  if (!isInt(blob.width, 1, maxSide) || !isInt(blob.height, 1, maxSide)) throw reason(`blob ${i} size`);
}

// The atlas of a record (`blob`) and its optional emissive mask (`emit`):
// each names a blob no other record of the pack took, the atlas is there and
// the mask has its size. Gives the atlas.
export function checkAtlasPair(record, blobs, used, fail) {
  for (const field of ['blob', 'emit']) {
    const b = record[field];
    if (b === undefined) continue;
    if (!Number.isInteger(b) || !blobs[b] || used.has(b)) throw fail('blob');
    used.add(b);
  }
  if (record.blob === undefined) throw fail('no atlas');
  const atlas = blobs[record.blob];
  if (record.emit !== undefined && (blobs[record.emit].width !== atlas.width || blobs[record.emit].height !== atlas.height)) throw fail('mask size');
  return atlas;
}

// A frame rectangle {x, y, w, h, ox, oy}: inside a cell of cellW × cellH
// (texels) and inside its atlas. Returns the failing part, if any.
function rectProblem(f, cellW, cellH, atlas) {
  if (!isRecord(f) || !isInt(f.w, 1, cellW) || !isInt(f.h, 1, cellH) || !isInt(f.ox, 0, cellW - f.w) || !isInt(f.oy, 0, cellH - f.h)) return 'rectangle';
  if (!isInt(f.x, 0, atlas.width - f.w) || !isInt(f.y, 0, atlas.height - f.h)) return 'outside';
  return undefined;
}

// ------------------------------------------------------------------ reading

function validate(index, dataLength) {
  const fail = (reason) => new Error(`${PREFIX}: ${reason}`);
  const L = spellFxLimits;
  if (!isInt(index.scale, 1, 8)) throw fail('bad scale');
  const { blobs, assets, roles, walls, none } = index;
  if (!Array.isArray(index.batches) || !Array.isArray(blobs) || !isRecord(assets) || !Array.isArray(roles) || !Array.isArray(walls) || !Array.isArray(none)) {
    throw fail('missing tables');
  }
  const triggers = index.triggers ?? [];
  const ults = index.ults ?? [];
  if (blobs.length > L.blobs || Object.keys(assets).length > L.assets || roles.length > L.roles
    || (Array.isArray(triggers) && triggers.length > L.triggers) || (Array.isArray(ults) && ults.length > L.ults)) {
    throw fail('too many entries');
  }
  blobs.forEach((blob, i) => checkBlob(blob, i, dataLength, L.blobSide, fail));
  const scale = index.scale;
  const blobAt = (i) => (Number.isInteger(i) ? blobs[i] : undefined);

  for (const [key, a] of Object.entries(assets)) {
    const ok = ASSET_KEY.test(key) && isRecord(a) && Array.isArray(a.imageIds) && a.imageIds.length >= 1 && a.imageIds.length <= 16
      && a.imageIds.every((id) => isInt(id, 1, 65535)) && isInt(a.cellW, 1, 1024) && isInt(a.cellH, 1, 1024) && blobAt(a.blob) !== undefined;
    if (!ok) throw fail(`asset ${key}`);
    if (!isInt(a.sheetCols, 1, 256) || !isInt(a.sheetRows, 1, 256) || !isInt(a.sheetFrames, 1, a.sheetCols * a.sheetRows)) throw fail(`asset ${key} sheet`);
    if (!Array.isArray(a.frames) || a.frames.length < 1 || a.frames.length > 4096) throw fail(`asset ${key} frames`);
    const seen = new Set();
    for (const f of a.frames) {
      if (!isRecord(f) || !isInt(f.n, 0, a.sheetFrames - 1) || seen.has(f.n)) throw fail(`asset ${key} frame index`);
      seen.add(f.n);
      const problem = rectProblem(f, a.cellW * scale, a.cellH * scale, blobs[a.blob]);
      if (problem === 'rectangle') throw fail(`asset ${key} frame ${f.n} rectangle`);
      if (problem) throw fail(`asset ${key} frame ${f.n} outside its blob`);
    }
  }
  for (const [key, a] of Object.entries(assets)) if (!isGain(a.intensity) || !isGain(a.light)) throw fail(`asset ${key} gains`);
  for (const w of walls) if (isRecord(w) && (!isGain(w.intensity) || !isGain(w.light))) throw fail(`wall ${w.spellId} gains`);

  const roleKeys = new Set();
  for (const r of roles) {
    if (!isRecord(r) || !isInt(r.spellId, 0, 65535) || !FIELDS.includes(r.field) || !isInt(r.imageId, 1, 65535)
      || typeof r.asset !== 'string' || !isInt(r.frameMs, 1, 60000)) {
      throw fail('bad role');
    }
    const name = `role ${r.spellId}:${r.field}`;
    const asset = Object.hasOwn(assets, r.asset) ? assets[r.asset] : undefined;
    if (!asset || !asset.imageIds.includes(r.imageId)) throw fail(`${name} names a missing asset or another image`);
    if (roleKeys.has(`${r.spellId}:${r.field}`)) throw fail(`${name} twice`);
    roleKeys.add(`${r.spellId}:${r.field}`);
    if (r.ownColour !== undefined && typeof r.ownColour !== 'boolean') throw fail(`${name} ownColour`);
    if (r.seq !== undefined) {
      const held = new Set(asset.frames.map((f) => f.n));
      if (!Array.isArray(r.seq) || r.seq.length < 1 || r.seq.length > 4096 || !r.seq.every((n) => Number.isInteger(n) && held.has(n))) {
        throw fail(`${name} seq`);
      }
    }
  }

  const wallKeys = new Set();
  for (const w of walls) {
    if (!isRecord(w) || !isInt(w.spellId, 0, 65535)) throw fail('bad wall');
    const ok = isInt(w.textureId, 901, 65535) && w.mainId === w.textureId - 900 && isInt(w.timer, 0, 60000) && isInt(w.cellW, 1, 1024)
      && isInt(w.cellH, 1, 1024) && blobAt(w.blob) !== undefined && Array.isArray(w.frames) && w.frames.length >= 1 && w.frames.length <= 64
      && w.frames.every((f) => isRecord(f) && Number.isInteger(f.x) && Number.isInteger(f.y));
    if (!ok) throw fail(`wall ${w.spellId}`);
    const blob = blobs[w.blob];
    const cw = w.cellW * scale;
    const ch = w.cellH * scale;
    if (!w.frames.every((f) => f.x >= 0 && f.y >= 0 && f.x + cw <= blob.width && f.y + ch <= blob.height)) throw fail(`wall ${w.spellId} frame outside its blob`);
    if (w.ownColour !== undefined && typeof w.ownColour !== 'boolean') throw fail(`wall ${w.spellId}:${w.mainId} ownColour`);
    if (wallKeys.has(`${w.spellId}:${w.mainId}`)) throw fail(`wall ${w.spellId}:${w.mainId} twice`);
    wallKeys.add(`${w.spellId}:${w.mainId}`);
  }

  for (const id of none) {
    if (!isInt(id, 0, 65535) || roleKeys.has(`${id}:imagenum`)) throw fail('bad no-visual list');
  }

  if (!Array.isArray(triggers)) throw fail('bad trigger table');
  const triggerSpells = new Set();
  for (const t of triggers) {
    const key = isRecord(t) ? t.key : undefined;
    const ok = isRecord(t) && typeof key === 'string' && ASSET_KEY.test(key) && Array.isArray(t.spellIds) && t.spellIds.length >= 1
      && t.spellIds.every((id) => isInt(id, 1, 65535)) && isInt(t.cellW, 1, 1024) && isInt(t.cellH, 1, 1024) && isInt(t.worldW, 1, 4096)
      && isInt(t.worldH, 1, 4096) && isInt(t.anchorX, 0, t.cellW) && isInt(t.anchorY, 0, t.cellH) && isInt(t.frameMs, 1, 60000)
      && blobAt(t.blob) !== undefined && Array.isArray(t.frames) && t.frames.length >= 1 && t.frames.length <= 256
      && isGain(t.intensity) && isGain(t.light);
    if (!ok) throw fail(`trigger ${key}`);
    for (const id of t.spellIds) {
      if (triggerSpells.has(id)) throw fail(`trigger spell ${id} twice`);
      triggerSpells.add(id);
    }
    t.frames.forEach((f, i) => {
      if (!isRecord(f) || f.n !== i) throw fail(`trigger ${key} frame order`);
      const problem = rectProblem(f, t.cellW * scale, t.cellH * scale, blobs[t.blob]);
      if (problem === 'rectangle') throw fail(`trigger ${key} frame ${i} rectangle`);
      if (problem) throw fail(`trigger ${key} frame ${i} outside its blob`);
    });
  }

  if (!Array.isArray(ults)) throw fail('bad ultimate table');
  const ultKeys = new Set();
  for (const u of ults) {
    const name = `ultimate ${u?.key}/${u?.part}`;
    const ok = isRecord(u) && typeof u.key === 'string' && ULT_KEY.test(u.key) && typeof u.part === 'string' && ULT_PART.test(u.part)
      && isInt(u.canvasW, 1, 2048) && isInt(u.canvasH, 1, 2048) && isInt(u.mips, 1, 8) && typeof u.loop === 'boolean'
      && isInt(u.anchorX, 0, u.canvasW) && isInt(u.anchorY, 0, u.canvasH) && isInt(u.worldW, 0, 8192) && isInt(u.worldH, 0, 8192)
      && blobAt(u.blob) !== undefined && (u.mask === undefined || blobAt(u.mask) !== undefined)
      && Array.isArray(u.frames) && u.frames.length >= 1 && u.frames.length <= 64
      && Array.isArray(u.frameMs) && u.frameMs.length === u.frames.length && u.frameMs.every((ms) => isInt(ms, 1, 60000));
    if (!ok) throw fail(name);
    if (ultKeys.has(`${u.key}/${u.part}`)) throw fail(`${name} twice`);
    ultKeys.add(`${u.key}/${u.part}`);
    const atlas = blobs[u.blob];
    if (u.mask !== undefined && (blobs[u.mask].width !== atlas.width || blobs[u.mask].height !== atlas.height)) throw fail(`${name} mask size`);
    u.frames.forEach((f, i) => {
      if (!isRecord(f) || f.n !== i) throw fail(`${name} frame order`);
      const problem = rectProblem(f, u.canvasW, u.canvasH, atlas);
      if (problem === 'rectangle') throw fail(`${name} frame ${i} rectangle`);
      if (problem) throw fail(`${name} frame ${i} outside its blob`);
    });
  }

  // Every blob has one owner; walls share a blob only as one group (the same
  // cell size and frame list).
  const owners = new Map();
  const own = (blob, owner) => {
    if (owners.has(blob) && owners.get(blob) !== owner) throw fail('a blob shared by two owners');
    owners.set(blob, owner);
  };
  for (const [key, a] of Object.entries(assets)) own(a.blob, `asset ${key}`);
  for (const t of triggers) own(t.blob, `trigger ${t.key}`);
  for (const u of ults) {
    own(u.blob, `ult ${u.key}/${u.part}`);
    if (u.mask !== undefined) own(u.mask, `mask ${u.key}/${u.part}`);
  }
  for (const w of walls) own(w.blob, wallGroupId(w));
}

const wallGroupId = (w) => `walls ${w.blob} ${w.cellW}x${w.cellH} ${w.frames.map((f) => `${f.x},${f.y}`).join(' ')}`;

// Reads a VSFX pack. `decoder` (bytes, codec) decodes images on the page;
// `cutter` (the decode worker pool) takes decode requests while it lives.
export function readSpellFxPack(bytes, decoder = decodeImage, cutter = undefined) {
  const { index, data } = readHeader12(bytes, { magic: 'VSFX', prefix: PREFIX, limit: spellFxLimits.size, indexLimit: spellFxLimits.index });
  validate(index, data.byteLength);
  return new SpellFxPack(index, data, decoder, cutter);
}

// ------------------------------------------------------------------ the pack

const worldOf = (def) => ({
  worldW: def.wbits > 0 ? def.wbits : def.wpixels,
  worldH: def.hbits > 0 ? def.hbits : def.hpixels,
});

// A strip of an ultimate frame: canvas columns c0..c1 of level 0, its mips
// rebuilt.
function stripLevel(level, c0, c1) {
  const w = Math.max(1, c1 - c0);
  const from = Math.max(level.ox, c0);
  const to = Math.min(level.ox + level.cw, c1);
  if (to <= from) {
    return { w, h: level.h, ox: 0, oy: 0, cw: 1, ch: 1, rgba: new Uint32Array(1), inten: new Uint8Array(1), top: Int16Array.of(-1), bottom: Int16Array.of(-1) };
  }
  const cw = to - from;
  const ch = level.ch;
  const start = (from - level.ox) * ch;
  const out = {
    w, h: level.h, ox: from - c0, oy: level.oy, cw, ch,
    rgba: level.rgba.slice(start, start + cw * ch),
    inten: level.inten.slice(start, start + cw * ch),
    top: level.top.slice(from - level.ox, to - level.ox),
    bottom: level.bottom.slice(from - level.ox, to - level.ox),
  };
  if (level.emit) out.emit = level.emit.slice(start, start + cw * ch);
  return out;
}

export class SpellFxPack {
  #index;
  #data;
  #decoder;
  #cutter;
  #scale;
  #roles = new Map(); // "spell:field" → role
  #preferred = new Map(); // image id → role
  #walls = new Map(); // "spell:main" → wall
  #triggers = new Map(); // spell → trigger
  #ults = new Map(); // "key/part" → ultimate part
  #blobJobs = new Map(); // blob → [{owner, slot, job}]
  #blobs = new Map(); // blob → {state, promise}
  #frames = new Map(); // owner → Map(slot → frame)
  #ultFrames = new Map(); // "key/part" → {state, promise, frames}
  #strips = new Map();
  #mismatched = new Set();
  #attached = [];
  failures = [];

  constructor(index, data, decoder = decodeImage, cutter = undefined) {
    this.#index = index;
    this.#data = data;
    this.#decoder = decoder;
    this.#cutter = cutter;
    this.#scale = index.scale;
    for (const r of index.roles) this.#roles.set(`${r.spellId}:${r.field}`, r);
    const naming = new Map();
    for (const r of index.roles) naming.set(`${r.imageId}:${r.asset}`, (naming.get(`${r.imageId}:${r.asset}`) ?? 0) + 1);
    const best = new Map();
    for (const r of index.roles) {
      const score = 2 * naming.get(`${r.imageId}:${r.asset}`) + (r.ownColour ? 0 : 1);
      if (!best.has(r.imageId) || score > best.get(r.imageId)) {
        best.set(r.imageId, score);
        this.#preferred.set(r.imageId, r);
      }
    }
    for (const w of index.walls) this.#walls.set(`${w.spellId}:${w.mainId}`, w);
    for (const t of index.triggers ?? []) for (const id of t.spellIds) this.#triggers.set(id, t);
    for (const u of index.ults ?? []) this.#ults.set(`${u.key}/${u.part}`, u);
    this.#planJobs();
  }

  get scale() {
    return this.#scale;
  }

  // Decode jobs per blob: every frame of every asset and trigger on it, and
  // every frame of every wall group.
  #planJobs() {
    const s = this.#scale;
    const add = (blob, owner, slot, job) => {
      if (!this.#blobJobs.has(blob)) this.#blobJobs.set(blob, []);
      this.#blobJobs.get(blob).push({ owner, slot, job: { ...job, scale: s } });
    };
    const rectJob = (f, cellW, cellH, gains) => ({
      x: f.x, y: f.y, cw: f.w, ch: f.h, w: cellW * s, h: cellH * s, ox: f.ox, oy: f.oy, light: gains.light ?? 1, intensity: gains.intensity ?? 1,
    });
    for (const [key, a] of Object.entries(this.#index.assets)) {
      for (const f of a.frames) add(a.blob, `asset ${key}`, f.n, rectJob(f, a.cellW, a.cellH, a));
    }
    for (const t of this.#index.triggers ?? []) t.frames.forEach((f, i) => add(t.blob, `trigger ${t.key}`, i, rectJob(f, t.cellW, t.cellH, t)));
    const groups = new Set();
    for (const w of this.#index.walls) {
      const group = wallGroupId(w);
      if (groups.has(group)) continue;
      groups.add(group);
      const cw = w.cellW * s;
      const ch = w.cellH * s;
      w.frames.forEach((f, i) => add(w.blob, group, i, { x: f.x, y: f.y, cw, ch, w: cw, h: ch, ox: 0, oy: 0, light: w.light ?? 1, intensity: w.intensity ?? 1 }));
    }
  }

  #image(i) {
    const b = this.#index.blobs[i];
    return { bytes: this.#data.subarray(b.offset, b.offset + b.length), codec: b.codec, width: b.width, height: b.height };
  }

  // Runs a decode request in the worker while it lives, else on the page.
  async #decode(req, low) {
    const cutter = this.#cutter;
    if (cutter) {
      try {
        return await cutter.cut(low ? { ...req, low: true } : req);
      } catch (error) {
        if (!(error instanceof WorkerLost || error?.name === 'WorkerLost')) throw error;
        // The worker is gone for good: this and every later blob decodes here.
        if (this.#cutter === cutter) this.#cutter = undefined;
      }
    }
    return decodeRequest(req, this.#decoder);
  }

  // Decodes a blob once (low: in the background).
  #ensure(blob, low = false) {
    const known = this.#blobs.get(blob);
    if (known) return known;
    const jobs = this.#blobJobs.get(blob) ?? [];
    const entry = { state: 'decoding', promise: undefined };
    this.#blobs.set(blob, entry);
    entry.promise = (async () => {
      try {
        const frames = jobs.length ? await this.#decode({ atlas: this.#image(blob), jobs: jobs.map((j) => j.job) }, low) : [];
        jobs.forEach(({ owner, slot }, k) => {
          if (!this.#frames.has(owner)) this.#frames.set(owner, new Map());
          this.#frames.get(owner).set(slot, frames[k]);
        });
        entry.state = 'ready';
      } catch (error) {
        entry.state = 'failed';
        this.failures.push(`blob ${blob}: ${error?.message ?? error}`);
      }
    })();
    return entry;
  }

  blobState(blob) {
    if (!Number.isInteger(blob) || !this.#index.blobs[blob]) return undefined;
    return this.#ensure(blob).state;
  }

  // Whether a blob's decode was ever asked for (it may still run).
  blobStarted(blob) {
    return this.#blobs.has(blob);
  }

  blobPending(blob) {
    const entry = this.#blobs.get(blob);
    return entry?.state === 'decoding' ? entry.promise : undefined;
  }

  warmBlob(blob, low = false) {
    if (!Number.isInteger(blob) || !this.#index.blobs[blob]) return Promise.resolve();
    return this.#ensure(blob, low).promise;
  }

  // The decoded size of a blob, estimated: five bytes a texel and a third
  // more for the mips.
  blobBytes(blob) {
    let total = 0;
    for (const { job } of this.#blobJobs.get(blob) ?? []) total += Math.ceil((job.cw * job.ch * 5 * 4) / 3);
    return total;
  }

  // ---- roles

  role(spell, field) {
    return this.#roles.get(`${rootSpell(spell)}:${field}`);
  }

  // The role that draws (spell, field) for an image: its own when it names
  // that image, else the image's preferred role.
  entryFor(spell, field, image) {
    const own = this.role(spell, field);
    const role = own && own.imageId === image ? own : this.#preferred.get(image);
    if (!role) return undefined;
    return { role, asset: this.#index.assets[role.asset], own: role === own };
  }

  look(def, spell, field, image, facing, step, dying = false) {
    const entry = this.entryFor(spell, field, image);
    if (!entry || !def || (def.index !== undefined && def.index !== image) || !Number.isFinite(facing) || !Number.isFinite(step)) return undefined;
    const { role, asset, own } = entry;
    if (def.wpixels !== asset.cellW || def.hpixels !== asset.cellH) {
      this.#mismatched.add(role.asset);
      return undefined;
    }
    let frame;
    let mirrored = false;
    if (own && role.seq && def.numviews <= 1 && !dying) {
      frame = role.seq[Math.min(Math.max(Math.floor(step), 0), role.seq.length - 1)];
    } else {
      ({ frame, mirrored } = ImageDefs.frameAt(def, facing, step, dying, { cols: asset.sheetCols, rows: asset.sheetRows }));
      if (def.numviews <= 1 || dying) frame = Math.min(frame, asset.sheetFrames - 1);
    }
    if (this.#ensure(asset.blob).state !== 'ready') return undefined;
    const decoded = this.#frames.get(`asset ${role.asset}`)?.get(frame);
    if (!decoded) return undefined;
    return { frame: decoded, mirrored, ...worldOf(def), ownColour: Boolean(role.ownColour) };
  }

  coverage(def, spell, field, image) {
    if (!this.role(spell, field)) return undefined;
    const entry = this.entryFor(spell, field, image);
    if (!entry || !def || def.wpixels !== entry.asset.cellW || def.hpixels !== entry.asset.cellH) return 'mismatch';
    return this.blobState(entry.asset.blob);
  }

  get mismatchedAssets() {
    return [...this.#mismatched].sort();
  }

  // The blobs a spell's drawings live on: the given fields ({field → image})
  // or every role of the spell, and its trigger.
  blobsOf(spell, roles = undefined) {
    const out = new Set();
    const art = rootSpell(spell);
    const fields = roles ? Object.keys(roles) : FIELDS;
    for (const field of fields) {
      const own = this.#roles.get(`${art}:${field}`);
      const entry = roles ? this.entryFor(spell, field, roles[field]) : own && { asset: this.#index.assets[own.asset] };
      if (entry) out.add(entry.asset.blob);
    }
    const trigger = this.#triggers.get(art);
    if (trigger && !roles) out.add(trigger.blob);
    return [...out];
  }

  warm(spell, roles = undefined) {
    return Promise.all(this.blobsOf(spell, roles).map((blob) => this.warmBlob(blob))).then(() => undefined);
  }

  // ---- walls

  wallEntry(spell, main) {
    return this.#walls.get(`${rootSpell(spell)}:${main}`);
  }

  wall(spell, main, now, bornAt) {
    const w = this.wallEntry(spell, main);
    if (!w || this.#ensure(w.blob).state !== 'ready') return undefined;
    const frames = this.#frames.get(wallGroupId(w));
    const count = w.frames.length;
    const i = count <= 1 || !(w.timer > 0) ? 0 : Math.floor(Math.max(0, now - bornAt) / w.timer) % count;
    return frames?.get(i);
  }

  wallCoverage(spell, main) {
    const w = this.wallEntry(spell, main);
    return w ? this.blobState(w.blob) : undefined;
  }

  wallOwnColour(spell, main) {
    return Boolean(this.wallEntry(spell, main)?.ownColour);
  }

  // ---- triggers

  trigger(spell) {
    return this.#triggers.get(rootSpell(spell));
  }

  triggerLook(spell, frame) {
    const t = this.trigger(spell);
    if (!t || !Number.isInteger(frame) || frame < 0 || frame >= t.frames.length) return undefined;
    if (this.#ensure(t.blob).state !== 'ready') return undefined;
    const decoded = this.#frames.get(`trigger ${t.key}`)?.get(frame);
    return decoded ? { frame: decoded, mirrored: false, ownColour: true, worldW: t.worldW, worldH: t.worldH } : undefined;
  }

  warmTrigger(spell) {
    const t = this.trigger(spell);
    return t ? this.warmBlob(t.blob) : Promise.resolve();
  }

  // ---- ultimates (down the chain)

  attach(...packs) {
    for (const pack of packs) if (pack && pack !== this && !this.#attached.includes(pack)) this.#attached.push(pack);
  }

  get attached() {
    return [...this.#attached];
  }

  get attachedAll() {
    return [this, ...this.#attached].slice(0, MAX_CHAIN);
  }

  #holder(key, part) {
    return this.attachedAll.find((pack) => pack.ownUlt(key, part));
  }

  // This pack's own part, not looking down the chain.
  ownUlt(key, part) {
    return this.#ults.get(`${key}/${part}`);
  }

  ult(key, part) {
    return this.#holder(key, part)?.ownUlt(key, part);
  }

  ultParts(key) {
    const parts = new Set();
    for (const pack of this.attachedAll) for (const u of pack.ownUltList()) if (u.key === key) parts.add(u.part);
    return [...parts];
  }

  ownUltList() {
    return [...this.#ults.values()];
  }

  // Decodes every frame of an ultimate part at once (its mask as glow).
  ultFrames(key, part, low = false) {
    const id = `${key}/${part}`;
    const known = this.#ultFrames.get(id);
    if (known) return known;
    const u = this.#ults.get(id);
    if (!u) return undefined;
    const entry = { state: 'decoding', promise: undefined, frames: undefined };
    this.#ultFrames.set(id, entry);
    const scale = 2 ** (u.mips - 1);
    const req = {
      atlas: this.#image(u.blob),
      jobs: u.frames.map((f) => ({ x: f.x, y: f.y, cw: f.w, ch: f.h, w: u.canvasW, h: u.canvasH, ox: f.ox, oy: f.oy, scale })),
    };
    if (u.mask !== undefined) req.mask = this.#image(u.mask);
    entry.promise = (async () => {
      try {
        entry.frames = await this.#decode(req, low);
        entry.state = 'ready';
      } catch (error) {
        entry.state = 'failed';
        this.failures.push(`ultimate ${id}: ${error?.message ?? error}`);
      }
    })();
    return entry;
  }

  ultState(key, part) {
    return this.#holder(key, part)?.ultFrames(key, part)?.state;
  }

  warmUlt(...keys) {
    for (const key of keys) {
      for (const pack of this.attachedAll) for (const u of pack.ownUltList()) if (u.key === key) pack.ultFrames(key, u.part);
    }
  }

  ultLook(key, part, frame, strip = undefined) {
    const pack = this.#holder(key, part);
    if (!pack) return undefined;
    return pack.ownUltLook(key, part, frame, strip);
  }

  ownUltLook(key, part, frame, strip) {
    const u = this.#ults.get(`${key}/${part}`);
    const entry = u && this.ultFrames(key, part);
    if (!entry || entry.state !== 'ready') return undefined;
    const i = Math.min(Math.max(Math.floor(Number(frame) || 0), 0), u.frames.length - 1);
    let decoded = entry.frames[i];
    let worldW = u.worldW || u.canvasW / 4;
    const worldH = u.worldH || u.canvasH / 4;
    const count = Math.floor(Number(strip?.count) || 1);
    if (strip && count >= 2) {
      const n = Math.min(count, MAX_STRIPS);
      const s = Math.min(Math.max(Math.floor(Number(strip.i) || 0), 0), n - 1);
      const cacheKey = `${key}/${part}/${i}/${s}/${n}`;
      decoded = this.#strips.get(cacheKey);
      if (!decoded) {
        const c0 = Math.round((u.canvasW * s) / n);
        const c1 = Math.round((u.canvasW * (s + 1)) / n);
        decoded = mipChain(stripLevel(entry.frames[i].levels[0], c0, c1), 2 ** (u.mips - 1));
        this.#strips.set(cacheKey, decoded);
      }
      worldW /= n;
    }
    return { frame: decoded, mirrored: false, ownColour: true, worldW, worldH };
  }

  // The frame of an ultimate's "wall" part at an age, its frame times looped.
  ultWall(key, now, bornAt) {
    const pack = this.#holder(key, 'wall');
    const u = pack?.ownUlt(key, 'wall');
    const entry = u && pack.ultFrames(key, 'wall');
    if (!entry || entry.state !== 'ready') return undefined;
    const i = frameAt(u.frameMs, true, now - bornAt);
    return i < 0 ? undefined : entry.frames[i];
  }

  // Waits for every decoding in progress down the chain.
  async settled() {
    for (;;) {
      const pending = [];
      for (const pack of this.attachedAll) pending.push(...pack.ownPending());
      if (pending.length === 0) return;
      await Promise.all(pending);
    }
  }

  ownPending() {
    const out = [];
    for (const entry of this.#blobs.values()) if (entry.state === 'decoding') out.push(entry.promise);
    for (const entry of this.#ultFrames.values()) if (entry.state === 'decoding') out.push(entry.promise);
    return out;
  }
}
