// The GPU view's billboards: every body, object, prop, spell effect and floor
// decal of the frame, and the spell walls with full-colour art, as instances
// of one textured quad. Opaque instances sharing a batch key are drawn in one
// instanced call at once; see-through and blended ones become deferred
// entries that the renderer draws far to near with its see-through surfaces.
// Name plates are collected for the overlay when their body is in sight.
//
// The looks are the sprite bank's, resolved as the column view resolves
// them, so both views show the same art at the same size and light.

import {
  billboardSize, chooseMip, decalFrame, levelForWidth, monsterTintCode, ownLook, seenFacing, spellArtMode, standInLook, travelMatrix,
} from "../billboards.js";
import { DEFAULT_HEIGHT, LIGHT_TOP as TOP, decalShade } from "../billboardTables.js";
import { NEAR, boxOutOfView, openAt } from "./glCamera.js";
import { frameUniforms, makeTexture } from "./glCommon.js";
import { spellColourScale } from "../../game/spells/spellLooks.js";

export const SPRITE_NEAR = 24;
export const PLATE_FAR = 2048;
export const INSTANCE_FLOATS = 28;
const LEVELS = 33;
const CELL = 64;
const SIGHT_STEP = 16;
const SIGHT_SHORT = 12;
const DECAL_BIAS = 6;
const DECAL_LIFT = 0.5;
const UNIT = Object.freeze({ img: 9, pal: 10, inten: 11, palInten: 12, emit: 13, mask: 14, gain: 15, depth: 8 });

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));

// The light level of a billboard at `distance`: the light map's at its feet
// plus its glow, or without a map the fall-off with distance.
export function levelAt(b, distance, lighting) {
  const glow = Number(b?.glow) || 0;
  if (lighting) return clamp(Math.round(lighting.level(b.x, b.y, glow)), 0, TOP);
  const f = clamp(1 - distance / 1600, 0, 1);
  return clamp(Math.round(32 * f * f) + glow, 0, TOP);
}

// A line of sight from the eye to (x, y, z), sampled every 16 units from 16
// out to 12 short of the point: each sample must lie in the grid, in open
// space at its height, and no door may stand between it and the last.
export function inSight(cam, x, y, z, grid, doors) {
  if (!grid) return true;
  const dx = x - cam.x;
  const dy = y - cam.y;
  const dz = z - cam.z;
  const length = Math.hypot(dx, dy, dz);
  const probe = {};
  let px = cam.x;
  let py = cam.y;
  let pz = cam.z;
  for (let t = SIGHT_STEP; t <= length - SIGHT_SHORT; t += SIGHT_STEP) {
    const k = t / length;
    const sx = cam.x + dx * k;
    const sy = cam.y + dy * k;
    const sz = cam.z + dz * k;
    if (!openAt(grid, sx, sy, sz, probe)) return false;
    if (doors?.blocksSegment?.(px, py, sx, sy, pz, 0, sz)) return false;
    px = sx;
    py = sy;
    pz = sz;
  }
  return true;
}

// A body is in sight when the point 4 below its head is, or for a body
// taller than 16 its middle or the point 8 above its feet.
export function bodyInSight(cam, x, y, feetZ, headZ, grid, doors) {
  if (inSight(cam, x, y, headZ - 4, grid, doors)) return true;
  if (headZ - feetZ > 16) {
    return inSight(cam, x, y, (feetZ + headZ) / 2, grid, doors) || inSight(cam, x, y, feetZ + 8, grid, doors);
  }
  return false;
}

// A plain prop with nothing of its own but its image and place: its card
// can be remembered from frame to frame.
export function staticProp(b) {
  return Boolean(b?.prop) && !b.art && !b.skin && !b.fx && !b.ult && !b.rankMod && !b.nameplate && !b.body && !b.keystone
    && !b.waystone && !b.escort && !b.team && b.colorTable == null && b.translucencyTable == null && !b.tint && !b.height
    && b.squash === undefined && b.drawScale === undefined && !b.dying;
}

// The cards of static props by image number and animation step (at most 8
// steps an image), each kept until 512 + ((image x 7 + step x 13) mod 256)
// frames after it was last drawn.
export class PropMemory {
  #cards = new Map();

  static keep(image, step) {
    return 512 + ((image * 7 + step * 13) % 256);
  }

  #key(image, step) {
    return step >= 0 && step < 8 && Number.isInteger(image) ? image * 8 + step : undefined;
  }

  // {halfW, height} while remembered at frame `frame`, else nothing.
  card(image, step, frame) {
    const key = this.#key(image, step);
    const card = key === undefined ? undefined : this.#cards.get(key);
    if (!card) return undefined;
    if (frame > card.until) {
      this.#cards.delete(key);
      return undefined;
    }
    return card;
  }

  remember(image, step, frame, halfW, height) {
    const key = this.#key(image, step);
    if (key !== undefined) this.#cards.set(key, { halfW, height, until: frame + PropMemory.keep(image, step) });
  }
}

// The growable instance array.
class Instances {
  a = new Float32Array(INSTANCE_FLOATS * 256);
  n = 0;

  reset() {
    this.n = 0;
  }

  // Room for one instance; answers its index.
  add() {
    if ((this.n + 1) * INSTANCE_FLOATS > this.a.length) {
      const grown = new Float32Array(this.a.length * 2);
      grown.set(this.a);
      this.a = grown;
    }
    this.a.fill(0, this.n * INSTANCE_FLOATS, (this.n + 1) * INSTANCE_FLOATS);
    return this.n++;
  }

  set(i, vector, x, y, z, w) {
    const at = i * INSTANCE_FLOATS + vector * 4;
    this.a[at] = x;
    this.a[at + 1] = y;
    this.a[at + 2] = z;
    this.a[at + 3] = w;
  }
}

const V = Object.freeze({ feet: 0, rect: 1, uv: 2, light: 3, misc: 4, axes: 5, lit: 6 });

// Frames an art texture may go undrawn before it is deleted, and how often
// the textures are looked over.
export const ART_TEXTURE_KEEP = 600;
const ART_SWEEP_EVERY = 60;

// The GL textures made for art (frames, full-colour levels, palettes, decal
// masks), each a record of textures under the art object it was made from.
// The art sources replace and drop their frames in many ways (a detail tier
// change, a pack that finished loading, a skin or look swapped) without
// telling the view, so a record not used for `keep` frames is deleted and
// forgotten: art that went is freed, and art seen again is uploaded again.
// A record used in the current frame is never deleted, so the deferred
// entries drawn after the opaque batches always find their textures.
export class ArtTextures {
  #gl;
  #keep;
  #records = new Map();
  #frame = 0;

  constructor(gl, keep = ART_TEXTURE_KEEP) {
    this.#gl = gl;
    this.#keep = keep;
  }

  get size() {
    return this.#records.size;
  }

  // The record of `art`, made by `make` () the first time; marked used.
  get(art, make) {
    let entry = this.#records.get(art);
    if (!entry) {
      entry = { record: make(), used: this.#frame };
      this.#records.set(art, entry);
    }
    entry.used = this.#frame;
    return entry.record;
  }

  // A new frame; now and then the long-unused records go.
  nextFrame() {
    this.#frame++;
    if (this.#frame % ART_SWEEP_EVERY === 0) this.sweep();
  }

  sweep() {
    for (const [art, entry] of this.#records) {
      if (this.#frame - entry.used <= this.#keep) continue;
      this.#delete(entry.record);
      this.#records.delete(art);
    }
  }

  dispose() {
    for (const entry of this.#records.values()) this.#delete(entry.record);
    this.#records.clear();
  }

  #delete(record) {
    for (const tex of Object.values(record)) if (tex) this.#gl.deleteTexture(tex);
  }
}

export class GlSprites {
  #gl;
  #host;
  #buf;
  #vao;
  #inst = new Instances();
  #art;
  #blank = null;
  #frame = null;
  #props = new PropMemory();
  #frameNo = 0;
  // Reused records of the shared placement rules.
  #own = {};
  #size = {};

  // `host` is the renderer's side: {programs, colourTable(id), rowOf(table),
  // bandOf(table), gainsOf(table), tableIndex(n), translucency, lighting,
  // grid, doors, sprites, gainTexture}.
  constructor(gl, host) {
    this.#gl = gl;
    this.#host = host;
    this.#art = new ArtTextures(gl);
    this.#buf = gl.createBuffer();
    this.#vao = gl.createVertexArray();
    gl.bindVertexArray(this.#vao);
    gl.bindBuffer(gl.ARRAY_BUFFER, this.#buf);
    for (let loc = 0; loc < 7; loc++) {
      gl.enableVertexAttribArray(loc);
      gl.vertexAttribDivisor(loc, 1);
    }
    gl.bindVertexArray(null);
    this.#blank = this.#make(gl.R8, 1, 1, gl.RED, new Uint8Array(1), false);
  }

  // ---- Textures.

  // Made on a unit of the billboards' own, which every batch binds afresh:
  // art first seen mid-frame must not unbind one of the world's tables.
  #make(internal, width, height, format, data, linear, mips = false) {
    const gl = this.#gl;
    gl.activeTexture(gl.TEXTURE0 + UNIT.img);
    return makeTexture(gl, { internal, width, height, format, data, linear, mips });
  }

  // Palette art: its indices, transposed (width = the frame's height).
  #indexed(frame) {
    const gl = this.#gl;
    return this.#art.get(frame, () => ({ img: this.#make(gl.R8, frame.height, frame.width, gl.RED, frame.columns, false) }));
  }

  // Full-colour art: colours with mips and linear filtering, the see-through
  // strengths and the glow mask beside them.
  #coloured(level) {
    const gl = this.#gl;
    const bytes = (a) => new Uint8Array(a.buffer, a.byteOffset, a.byteLength);
    return this.#art.get(level, () => ({
      img: this.#make(gl.RGBA8, level.ch, level.cw, gl.RGBA, bytes(level.rgba), true, true),
      inten: level.inten ? this.#make(gl.R8, level.ch, level.cw, gl.RED, bytes(level.inten), false) : null,
      emit: level.emit ? this.#make(gl.R8, level.ch, level.cw, gl.RED, bytes(level.emit), true) : null,
    }));
  }

  #palette(palette) {
    return this.#art.get(palette, () => {
      const gl = this.#gl;
      const rgba = new Uint8Array(256 * 4);
      for (let i = 0; i < 256; i++) {
        rgba[4 * i] = palette.rgb[3 * i];
        rgba[4 * i + 1] = palette.rgb[3 * i + 1];
        rgba[4 * i + 2] = palette.rgb[3 * i + 2];
        rgba[4 * i + 3] = 255;
      }
      const inten = new Uint8Array(256);
      if (palette.inten) inten.set(palette.inten.subarray(0, 256));
      return { pal: this.#make(gl.RGBA8, 256, 1, gl.RGBA, rgba, false), inten: this.#make(gl.R8, 256, 1, gl.RED, inten, false) };
    });
  }

  #mask(mask) {
    return this.#art.get(mask, () => {
      const gl = this.#gl;
      const bits = new Uint8Array(mask.n * mask.n);
      for (let i = 0; i < bits.length; i++) bits[i] = mask.bits[i] ? 255 : 0;
      return { img: this.#make(gl.R8, mask.n, mask.n, gl.RED, bits, false) };
    }).img;
  }

  // ---- The frame.

  // Draws the opaque batches; appends the deferred entries and the plates.
  drawSprites(cam, billboards, fxWallFaces, deferred, nameplates, width, height, now, preset = {}) {
    const host = this.#host;
    const inst = this.#inst;
    inst.reset();
    this.#frameNo++;
    this.#art.nextFrame();
    const batches = new Map();
    const late = [];
    const out = { draws: 0, sprites: 0, fx: 0 };
    const limit = preset.drawCells > 0 ? preset.drawCells * CELL : 0;
    const fwdX = Math.cos(cam.yaw);
    const fwdY = Math.sin(cam.yaw);
    const ctx = { cam, width, height, now, preset, limit, fwdX, fwdY, plates: nameplates };
    this.#frame = { cam, ctx };
    for (const b of billboards ?? []) {
      if (!b || !Number.isFinite(b.x) || !Number.isFinite(b.y)) continue;
      const dx = b.x - cam.eye[0];
      const dy = b.y - cam.eye[1];
      if (limit > 0 && Math.hypot(dx, dy) > limit) continue;
      const ahead = dx * fwdX + dy * fwdY;
      if (b.decal) {
        this.#decal(b, ctx, batches, late, out);
        continue;
      }
      if (!(ahead >= SPRITE_NEAR)) continue;
      this.#billboard(b, ahead, ctx, batches, late, nameplates, out);
    }
    for (const face of fxWallFaces ?? []) this.#fxWall(face, ctx, batches, late, out);
    // Upload once; the opaque batches now.
    const gl = this.#gl;
    gl.bindBuffer(gl.ARRAY_BUFFER, this.#buf);
    gl.bufferData(gl.ARRAY_BUFFER, inst.a.subarray(0, inst.n * INSTANCE_FLOATS), gl.STREAM_DRAW);
    if (batches.size) {
      const program = this.#use(cam, ctx);
      gl.disable(gl.BLEND);
      gl.depthMask(true);
      program.set("uPass", 0);
      for (const batch of batches.values()) {
        this.#batchState(program, batch.state, false);
        this.#drawRuns(batch.list);
        out.draws += countRuns(batch.list);
      }
    }
    for (const entry of late) deferred.push(entry);
    host.lastSprites = out;
    return out;
  }

  // The sprite program with the frame's camera; `uPass` is the caller's.
  #use(cam, ctx) {
    const gl = this.#gl;
    const host = this.#host;
    const program = host.programs.get("sprite", host.flags);
    gl.useProgram(program.program);
    program.set("uView", cam.view);
    program.set("uProj", cam.proj);
    program.set("uRight", [cam.right[0], cam.right[1], 0]);
    program.set("uNearFar", [NEAR, 20000]);
    program.set("uImg", UNIT.img);
    program.set("uPal", UNIT.pal);
    program.set("uInten", UNIT.inten);
    program.set("uPalInten", UNIT.palInten);
    program.set("uEmit", UNIT.emit);
    program.set("uMask", UNIT.mask);
    program.set("uGain", UNIT.gain);
    program.set("uDepthCopy", UNIT.depth);
    frameUniforms(program, cam, ctx.preset, host.hasLight, ctx.limit);
    host.tintUniforms(program);
    gl.activeTexture(gl.TEXTURE0 + UNIT.gain);
    gl.bindTexture(gl.TEXTURE_2D, host.gainTexture());
    return program;
  }

  #bind(unit, tex) {
    const gl = this.#gl;
    gl.activeTexture(gl.TEXTURE0 + unit);
    gl.bindTexture(gl.TEXTURE_2D, tex ?? this.#blank);
  }

  #batchState(p, s, blended) {
    const host = this.#host;
    this.#bind(UNIT.img, s.img);
    this.#bind(UNIT.pal, s.pal);
    this.#bind(UNIT.palInten, s.palInten);
    this.#bind(UNIT.inten, s.inten);
    this.#bind(UNIT.emit, s.emit);
    this.#bind(UNIT.mask, s.mask);
    this.#bind(UNIT.depth, host.depthCopy?.() ?? null);
    p.set("uMode", s.mode);
    p.set("uColRow", s.colRow ?? 0);
    p.set("uFullGain", s.fullGain ?? 1);
    p.set("uEmissive", s.emissive ?? [256, -1]);
    p.set("uTransTable", s.table ?? 0);
    p.set("uUseInten", Boolean(s.inten));
    p.set("uTint", s.tint ?? 0);
    const rank = s.rank;
    p.set("uRankOn", Boolean(rank));
    p.set("uRankBright", rank?.brightness ?? 1);
    p.set("uRankAlpha", rank?.alpha ?? 1);
    p.set("uRankCore", rankColour(rank?.core));
    p.set("uRankEdge", rankColour(rank?.edge));
    p.set("uRankHue", rankColour(rank?.hue));
    p.set("uHasEmit", Boolean(s.emit));
    p.set("uDecal", Boolean(s.decal));
    p.set("uMaskGeom", s.maskGeom ?? [0, 0, 1, 0]);
    p.set("uAlphaTest", s.alphaTest ?? 0);
    p.set("uStip", Boolean(s.stipple));
    const post = blended && host.postActive();
    p.set("uPost", post);
    p.set("uFxGlow", post ? s.glow ?? 0 : 0);
    p.set("uSoft", post && s.soft && host.depthCopy?.() ? host.softRange() : 0);
  }

  // Instanced draws over runs of consecutive instance indices; the seven
  // attributes point at each run's first instance.
  #drawRuns(list) {
    const gl = this.#gl;
    gl.bindVertexArray(this.#vao);
    gl.bindBuffer(gl.ARRAY_BUFFER, this.#buf);
    let i = 0;
    while (i < list.length) {
      let j = i + 1;
      while (j < list.length && list[j] === list[j - 1] + 1) j++;
      const first = list[i];
      for (let loc = 0; loc < 7; loc++) {
        gl.vertexAttribPointer(loc, 4, gl.FLOAT, false, INSTANCE_FLOATS * 4, (first * INSTANCE_FLOATS + loc * 4) * 4);
      }
      gl.drawArraysInstanced(gl.TRIANGLES, 0, 6, j - i);
      i = j;
    }
    gl.bindVertexArray(null);
  }

  // A deferred entry's drawing: see-through (pass 1, exact blend) or blended
  // (alpha blending, premultiplied while the post chain runs). A blended run
  // may carry the instances of the entries merged into it.
  #deferredDraw(state, index, seeThrough) {
    return (indices = [index]) => {
      const gl = this.#gl;
      const host = this.#host;
      const program = this.#use(this.#frame.cam, this.#frame.ctx);
      this.#batchState(program, state, !seeThrough);
      program.set("uPass", seeThrough ? 1 : 0);
      if (seeThrough) {
        gl.disable(gl.BLEND);
      } else {
        gl.enable(gl.BLEND);
        if (host.postActive()) gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
        else gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
        if ((state.glow ?? 0) > 0) host.glowOn(true);
      }
      gl.depthMask(false);
      this.#drawRuns(indices);
      if (!seeThrough) {
        host.glowOn(false);
        gl.disable(gl.BLEND);
      }
    };
  }

  #queue(state, key, index, distance, kind, batches, late, corners) {
    if (kind === "opaque") {
      let batch = batches.get(key);
      if (!batch) {
        batch = { state, list: [] };
        batches.set(key, batch);
      }
      batch.list.push(index);
      return;
    }
    const seeThrough = kind === "see";
    late.push({ sprite: true, distance, key, index, seeThrough, corners, draw: this.#deferredDraw(state, index, seeThrough) });
  }

  // ---- Billboards.

  #billboard(b, ahead, ctx, batches, late, nameplates, out) {
    const host = this.#host;
    const { cam } = ctx;
    const z = Number(b.z) || 0;
    if (b.labelOnly) {
      this.#plate(b, z, b.height || DEFAULT_HEIGHT, ahead, ctx);
      return;
    }
    // A static prop drawn lately is tested against the view with its
    // remembered card before its art is resolved.
    const still = staticProp(b) && host.sprites?.imageIndex?.byNumber?.(b.imagenum)?.numviews === 1;
    if (still) {
      const card = this.#props.card(b.imagenum, b.step ?? 0, this.#frameNo);
      if (card && boxOutOfView(cam, b.x - card.halfW, b.y - card.halfW, z - 2, b.x + card.halfW, b.y + card.halfW, z + card.height + 2)) return;
    }
    const facing = seenFacing(b, cam.eye[0], cam.eye[1]);
    const own = ownLook(b, host.sprites, facing, this.#own);
    let look = own.look;
    let kind = own.kind;
    let objective = false;
    if (!look) {
      if (b.fxOnly) return;
      const stand = standInLook(b, host.sprites, facing, this.#own);
      if (stand.gone) return;
      look = stand.look;
      objective = stand.objective;
      kind = "indexed";
      if (!look) {
        if (b.body) this.#plate(b, z, b.height || DEFAULT_HEIGHT, ahead, ctx);
        return;
      }
    }
    const full = Boolean(look.frame?.levels);
    const size = billboardSize(b, look, kind, z, this.#size);
    if (!size) return;
    const { rank, baseZ, worldW, drawnH } = size;
    const level = levelAt(b, ahead, host.lighting);
    const cut = b.clipZ > baseZ && cam.eye[2] > b.clipZ ? b.clipZ : -1e9;
    const trans = host.translucency;
    const tableNo = b.translucencyTable !== undefined && b.translucencyTable !== null && trans?.has(b.translucencyTable) ? b.translucencyTable : undefined;
    const table = tableNo === undefined ? undefined : host.tableIndex(tableNo);
    const low = !!ctx.preset.stipple;
    const i = this.#inst.add();
    const inst = this.#inst;
    inst.set(i, V.feet, b.x, b.y, baseZ, cut);
    inst.set(i, V.misc, Number(b.depthBias) || 0, b.dither ? 1 : 0, 0, 0);
    inst.set(i, V.lit, -1, Number(b.glow) || 0, 0, 0);
    let state;
    let key;
    let queueKind = "opaque";
    const distance = Math.hypot(b.x - cam.eye[0], b.y - cam.eye[1], baseZ + drawnH / 2 - cam.eye[2]);
    if (full) {
      const lv = chooseLevel(look.frame.levels, worldW, ahead, ctx);
      const tex = this.#coloured(lv);
      const colTable = host.colourTable(b.colorTable ?? look.colorTable ?? 0);
      const see = table !== undefined && !look.ownColour;
      if (!see && !colTable && !(look.ownColour && table !== undefined)) {
        inst.n--;
        return;
      }
      const gains = colTable ? host.gainsOf(colTable) : null;
      const gain = look.ownColour && table !== undefined ? [1, 1, 1] : gains ? [gains[3 * level], gains[3 * level + 1], gains[3 * level + 2]] : [1, 1, 1];
      inst.set(i, V.light, gain[0], gain[1], gain[2], level);
      if (ctx.preset.smoothLight && colTable && !(look.ownColour && table !== undefined)) inst.set(i, V.lit, host.bandOf(colTable), Number(b.glow) || 0, 0, 0);
      this.#card(i, lv.w, lv.h, lv.ox, lv.oy, lv.cw, lv.ch, worldW, drawnH, look.mirrored);
      const spell = kind === "skin" || kind === "spell";
      const glowing = spell && !see;
      const artMode = spellArtMode(b);
      if (artMode && (b.skin || b.ult) && b.travel) this.#travel(i, b, baseZ, drawnH, artMode, ctx);
      state = {
        mode: 2, img: tex.img, inten: see ? tex.inten : null, emit: glowing && tex.emit && !rank?.noEmit ? tex.emit : null,
        rank, glow: glowing ? 1 : 0, soft: glowing, table: table ?? 0, alphaTest: 0,
      };
      if (see && !low) queueKind = "see";
      else if (spell || see || look.ownColour) queueKind = "blend";
      else state.alphaTest = 0.5;
      key = `f:${tex.img ? this.#id(tex.img) : 0}:${queueKind}:${rank ? this.#id(rank) : 0}:${state.table}`;
      out.fx += spell ? 1 : 0;
    } else {
      const colTable = host.colourTable((objective ? look.colorTable : b.colorTable ?? look.colorTable) ?? 0);
      if (tableNo === undefined && !colTable) {
        inst.n--;
        return;
      }
      const pixelH = (drawnH * ctx.cam.distance) / Math.max(ahead, 1);
      const frame = look.mips ? chooseMip(look.mips, pixelH) : look.frame;
      if (!frame) {
        inst.n--;
        return;
      }
      const cellW = frame.cell?.w ?? frame.width;
      const cellH = frame.cell?.h ?? frame.height;
      this.#card(i, cellW, cellH, frame.cell?.x ?? 0, frame.cell?.y ?? 0, frame.width, frame.height, worldW, drawnH, look.mirrored);
      const tex = this.#indexed(frame);
      const gains = colTable ? host.gainsOf(colTable) : null;
      inst.set(i, V.light, gains ? gains[3 * level] : 1, gains ? gains[3 * level + 1] : 1, gains ? gains[3 * level + 2] : 1, level);
      const tint = monsterTintCode(b.tint) ?? 0;
      const pal = look.palette ? this.#palette(look.palette) : null;
      const colRow = colTable ? host.rowOf(colTable) : 0;
      state = {
        mode: pal ? 1 : 0, img: tex.img, pal: pal?.pal, palInten: pal?.inten, colRow, tint,
        fullGain: gains ? gains[3 * TOP] : 1, emissive: look.emissive ? [look.emissive[0], look.emissive[1]] : [256, -1],
        table: table ?? 0, stipple: table !== undefined && low,
      };
      if (ctx.preset.smoothLight && colTable && !pal) inst.set(i, V.lit, host.bandOf(colTable), Number(b.glow) || 0, 0, 0);
      if (table !== undefined && !low) queueKind = "see";
      key = !pal && !look.emissive && table === undefined && tint >= 0 && tint <= 255
        ? this.#id(tex.img) * 65536 * 256 + colRow * 256 + tint
        : `p:${this.#id(tex.img)}:${colRow}:${tint}:${pal ? this.#id(pal.pal) : 0}:${state.emissive.join(",")}:${state.table}:${state.stipple ? 1 : 0}`;
    }
    this.#queue(state, key, i, distance, queueKind, batches, late, this.#cardCorners(i, ctx));
    out.sprites++;
    if (still) this.#props.remember(b.imagenum, b.step ?? 0, this.#frameNo, worldW / 2 + 2, drawnH);
    const pixelH = (drawnH * ctx.cam.distance) / Math.max(ahead, 1);
    if (b.nameplate) this.#plate(b, baseZ, drawnH, ahead, ctx, pixelH);
  }

  // The card of an instance: left, right, bottom, top in world units from
  // its feet, cropped to the frame's content (at ox, oy inside a cell of
  // w by h); u from left to right, v from top to bottom.
  #card(i, w, h, ox, oy, cw, ch, worldW, drawnH, mirrored) {
    const left = -worldW / 2 + (ox / w) * worldW;
    const right = left + (cw / w) * worldW;
    const top = drawnH * (1 - oy / h);
    const bottom = drawnH * (1 - (oy + ch) / h);
    this.#inst.set(i, V.rect, left, right, bottom, top);
    this.#inst.set(i, V.uv, mirrored ? 1 : 0, mirrored ? 0 : 1, 0, 1);
    if (mirrored) this.#inst.set(i, V.rect, -right, -left, bottom, top);
  }

  // Spell art that flies is laid along its screen travel (axis mode 3).
  #travel(i, b, baseZ, drawnH, artMode, ctx) {
    const t = b.travel;
    const tx = t.x ?? t[0] ?? 0;
    const ty = t.y ?? t[1] ?? 0;
    const tz = t.z ?? t[2] ?? 0;
    const cam = ctx.cam;
    const across = tx * cam.right[0] + ty * cam.right[1];
    const length = Math.hypot(across, tz);
    if (!(length > 0)) return;
    const m = travelMatrix([across, -tz], [1, 0], [0, -1], artMode);
    if (!m) return;
    const inst = this.#inst;
    const at = i * INSTANCE_FLOATS;
    inst.set(i, V.feet, inst.a[at], inst.a[at + 1], baseZ + drawnH / 2, inst.a[at + 3]);
    const r = inst.a.subarray(at + 4, at + 8);
    inst.set(i, V.rect, r[0], r[1], r[2] - drawnH / 2, r[3] - drawnH / 2);
    inst.set(i, V.axes, m.a, -m.c, m.b, -m.d);
    inst.a[at + 4 * V.misc + 2] = 3;
  }

  #cardCorners(i, ctx) {
    const a = this.#inst.a;
    const at = i * INSTANCE_FLOATS;
    const [x, y, z] = [a[at], a[at + 1], a[at + 2]];
    const [l, r, bo, t] = [a[at + 4], a[at + 5], a[at + 6], a[at + 7]];
    const rx = ctx.cam.right[0];
    const ry = ctx.cam.right[1];
    const mode = a[at + 4 * V.misc + 2];
    if (mode === 2) {
      const ax = a[at + 20];
      const ay = a[at + 21];
      const ux = a[at + 22];
      const uy = a[at + 23];
      return [[l, bo], [r, bo], [r, t], [l, t]].map(([s, u]) => [x + ax * s + ux * u, y + ay * s + uy * u, z]);
    }
    if (mode === 1) {
      const ax = a[at + 20];
      const ay = a[at + 21];
      return [[l, bo], [r, bo], [r, t], [l, t]].map(([s, u]) => [x + ax * s, y + ay * s, z + u]);
    }
    const reach = Math.max(Math.abs(l), Math.abs(r), Math.abs(t), Math.abs(bo));
    if (mode === 3) return [[-reach, -reach], [reach, -reach], [reach, reach], [-reach, reach]].map(([s, u]) => [x + rx * s, y + ry * s, z + u]);
    return [[l, bo], [r, bo], [r, t], [l, t]].map(([s, u]) => [x + rx * s, y + ry * s, z + u]);
  }

  // Numbers for GL objects in batch keys.
  #ids = new WeakMap();
  #nextId = 1;
  #id(object) {
    let id = this.#ids.get(object);
    if (!id) {
      id = this.#nextId++;
      this.#ids.set(object, id);
    }
    return id;
  }

  // ---- Name plates.

  #plate(b, feetZ, drawnH, ahead, ctx, pixelHeight) {
    const plates = ctx.plates;
    if (!b.nameplate || b.dying || !(ahead <= PLATE_FAR) || !plates) return;
    const cam = ctx.cam;
    const headZ = feetZ + drawnH;
    const p = this.#host.project(b.x, b.y, headZ);
    if (!p) return;
    const height = pixelHeight ?? (drawnH * cam.distance) / Math.max(ahead, 1);
    const x = Math.round(p.x);
    const y = Math.max(12, Math.floor(p.y - 3));
    if (!(x >= 0 && x < ctx.width) || !(y < ctx.height) || p.y < 0) return;
    if (!bodyInSight({ x: cam.eye[0], y: cam.eye[1], z: cam.eye[2] }, b.x, b.y, feetZ, headZ, this.#host.grid, this.#host.doors)) return;
    plates.push({ plate: b.nameplate, x, y, height, depth: ahead });
  }

  // ---- Decals.

  #decal(b, ctx, batches, late, out) {
    const host = this.#host;
    const d = b.decal;
    const z = Number(b.z) || 0;
    const cam = ctx.cam;
    if (!(cam.eye[2] - z > 1) || !(d.size > 0)) return;
    const frame = decalFrame(b, host.sprites);
    const lv = frame?.levels?.[0];
    if (!lv) return;
    const i = this.#inst.add();
    const inst = this.#inst;
    const size = d.size;
    const half = size / 2;
    const rot = Number(d.rot) || 0;
    const cos = Math.cos(rot);
    const sin = Math.sin(rot);
    inst.set(i, V.feet, b.x, b.y, z + DECAL_LIFT, -1e9);
    const per = lv.w / size;
    const left = lv.ox / per - half;
    const right = (lv.ox + lv.cw) / per - half;
    const near = lv.oy / per - half;
    const far = (lv.oy + lv.ch) / per - half;
    inst.set(i, V.rect, left, right, near, far);
    inst.set(i, V.uv, 0, 1, 0, 1);
    const horizontal = Math.hypot(b.x - cam.eye[0], b.y - cam.eye[1]);
    const level = levelAt(b, Math.max(16, horizontal), host.lighting);
    const shade = decalShade(level);
    inst.set(i, V.light, 1, 1, 1, level);
    inst.set(i, V.misc, DECAL_BIAS, 0, 2, shade);
    inst.set(i, V.axes, cos, sin, -sin, cos);
    const rank = d.rank;
    inst.set(i, V.lit, -1, 0, 0, 0);
    const tex = this.#coloured(lv);
    const mask = d.mask;
    const state = {
      mode: 2, img: tex.img, emit: tex.emit, rank, glow: rank?.noEmit ? 0 : 0.6, soft: false, decal: true,
      mask: mask ? this.#mask(mask) : null, maskGeom: mask ? [mask.x0, mask.y0, mask.cell, mask.n] : [0, 0, 1, 0],
    };
    const distance = Math.hypot(b.x - cam.eye[0], b.y - cam.eye[1], z - cam.eye[2]);
    this.#queue(state, `d:${this.#id(tex.img)}`, i, distance, "blend", batches, late, this.#cardCorners(i, ctx));
    out.sprites++;
  }

  // ---- Spell walls with full-colour art.

  #fxWall(face, ctx, batches, late, out) {
    const host = this.#host;
    const wall = face.wall ?? face;
    const sprites = host.sprites;
    const fx = sprites?.fxWall?.(wall.spellId, wall.art?.id, ctx.now, wall.bornAt);
    const lv = fx?.levels?.[0];
    if (!lv) return;
    const trans = host.translucency;
    const tableNo = wall.table !== undefined && wall.table !== null ? wall.table : undefined;
    if (tableNo !== undefined && !(trans?.has(tableNo) && host.tableIndex(tableNo) !== undefined)) return;
    const own = tableNo !== undefined && sprites.fxWallOwn?.(wall.spellId, wall.art?.id);
    const length = Math.hypot(wall.x2 - wall.x1, wall.y2 - wall.y1);
    const z0 = wall.z ?? 0;
    const z1 = wall.top ?? z0;
    const height = z1 - z0;
    if (!(length > 0) || !(height > 0)) return;
    // A face under a table keeps its art's colours (times the wall tint), as
    // the column view draws it; a plain face is lit by its colour table.
    const colTable = tableNo === undefined ? host.colourTable(wall.art?.frames?.[0]?.colorTable ?? 0) : null;
    if (tableNo === undefined && !colTable) return;
    const gains = colTable ? host.gainsOf(colTable) : null;
    const mx = (wall.x1 + wall.x2) / 2;
    const my = (wall.y1 + wall.y2) / 2;
    const level = levelAt({ x: mx, y: my, glow: 0 }, 0, host.lighting);
    const tint = spellColourScale(wall.spellId) ?? [1, 1, 1];
    const gain = gains ? [0, 1, 2].map((k) => gains[3 * level + k] * tint[k]) : tint;
    const ax = (wall.x2 - wall.x1) / length;
    const ay = (wall.y2 - wall.y1) / length;
    const low = !!ctx.preset.stipple;
    const see = tableNo !== undefined && !own;
    const tex = this.#coloured(lv);
    const state = {
      mode: 2, img: tex.img, inten: see && !low ? tex.inten : null, emit: null, glow: own ? 0.5 : 0, soft: false,
      table: tableNo === undefined ? 0 : host.tableIndex(tableNo), alphaTest: tableNo === undefined ? 0.5 : 0,
    };
    let kind = "opaque";
    if (own) kind = "blend";
    else if (see) kind = low ? "blend" : "see";
    const tiles = wall.repeatU > 1 ? wall.repeatU : 1;
    const t0 = tiles > 1 ? 0 : wall.t0 ?? 0;
    const t1 = tiles > 1 ? 1 : wall.t1 ?? 1;
    const cam = ctx.cam;
    for (let k = 0; k < tiles; k++) {
      const i = this.#inst.add();
      const inst = this.#inst;
      const s0 = (k / tiles) * length;
      const s1 = ((k + 1) / tiles) * length;
      inst.set(i, V.feet, wall.x1, wall.y1, z0, -1e9);
      inst.set(i, V.rect, s0, s1, 0, height);
      // u runs across the frame's content within its full width.
      const u0 = (t0 * lv.w - lv.ox) / lv.cw;
      const u1 = (t1 * lv.w - lv.ox) / lv.cw;
      const v0 = (0 - lv.oy) / lv.ch;
      const v1 = (lv.h - lv.oy) / lv.ch;
      inst.set(i, V.uv, u0, u1, v0, v1);
      inst.set(i, V.light, gain[0], gain[1], gain[2], level);
      inst.set(i, V.misc, 0, 0, 1, 0);
      inst.set(i, V.axes, ax, ay, 0, 0);
      inst.set(i, V.lit, -1, 0, 0, 0);
      const cx = wall.x1 + ax * (s0 + s1) / 2;
      const cy = wall.y1 + ay * (s0 + s1) / 2;
      const distance = Math.hypot(cx - cam.eye[0], cy - cam.eye[1], (z0 + z1) / 2 - cam.eye[2]);
      this.#queue(state, `w:${this.#id(tex.img)}:${kind}:${state.table}`, i, distance, kind, batches, late, this.#cardCorners(i, ctx));
      out.fx += 1;
    }
    host.stats.fxWalls++;
  }

  // How many art records hold GL textures now.
  get artTextures() {
    return this.#art.size;
  }

  dispose() {
    const gl = this.#gl;
    this.#art.dispose();
    gl.deleteTexture(this.#blank);
    gl.deleteBuffer(this.#buf);
    gl.deleteVertexArray(this.#vao);
  }
}

// A rank look's colour {rgb, amount} as the shader takes it.
function rankColour(c) {
  return c ? [c.rgb[0] / 255, c.rgb[1] / 255, c.rgb[2] / 255, Number(c.amount) || 0] : [0, 0, 0, 0];
}

function countRuns(list) {
  let runs = 0;
  for (let i = 0; i < list.length; i++) if (i === 0 || list[i] !== list[i - 1] + 1) runs++;
  return runs;
}

// The level of a full-colour frame for the card's on-screen width: the
// coarsest still at least as wide, as the column view picks it.
function chooseLevel(levels, worldW, ahead, ctx) {
  return levelForWidth(levels, (worldW * ctx.cam.distance) / Math.max(ahead, 1));
}
