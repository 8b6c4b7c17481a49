// Walls and signs, the spells that stay in the world. The server tells of
// them as spell-object rows; `SpellObjects` keeps the page's copy: it fills
// the match's spell walls (installed as the arena's `walls`, so the walker,
// the flights and the renderers all see them), keeps the signs, marks the
// walls a Bastion raised, plays the bursts and flashes of signs going off,
// and hands the renderers wall faces and sign billboards. `LaunchRunes` lets
// the player's own movement feel a launching rune before the server confirms
// it.
//
// A row: {id, kind, state, spellId, ownerId, team, x, y, z, direction,
// startHeight, height, ageMs (how long the object has stood), lifeMs (how
// long it has left), otherId}. Times are page milliseconds; `lag` is how long
// ago the row was received.

import { frameAt } from '../art/frameAt.js';
import { druidWall, wallRepeats, wallTable } from '../render/billboards.js';
import { spellProp } from '../game/spells/spellBook.js';
import { signTranslucency } from '../rules/aim.js';
import { EffectKind, SpellType } from '../game/spells/spellBookTable.js';
import { ultimateTuning } from '../game/spells/ultimatesTable.js';
import { SpellWalls, cutWall, sealWall, wallFaces, wallHeight } from './spellWalls.js';
import {
  BASTION_ART, BASTION_RING_SLACK, BASTION_WALL_ID, BASTION_WINDOW_MS, DREAD_GLYPH, FLASH_KEEP_MS, FRESH_MS,
  LINGER_MS, SpellObjectKind, SpellObjectState, WALL_PART, WALL_TEXTURE_BASE, dreadGlyph, helpingEffects, runeBox,
  signImage,
} from './spellObjectsTable.js';

const TURN = 4096;
const SIGN_IMAGE_FIELDS = ['imagenum', 'death_imagenum'];
const num = (v) => (Number.isFinite(v) ? v : 0);

// ------------------------------------------------------------ signs

function spellOf(book, spell) {
  return typeof spell === 'object' && spell !== null ? spell : book?.get?.(spell);
}

function dealsDamage(spell) {
  return spellProp(spell, 'damage_base') > 0
    || (spellProp(spell, 'damage_num_dice') > 0 && spellProp(spell, 'damage_dice') > 0);
}

// A sign that hurts: it pulses an aura, deals damage or drains.
function harms(spell) {
  return !!spell.aura || dealsDamage(spell) || spellProp(spell, 'max_power_drain') > 0;
}

// Whom a sign affects: "enemies" or "everyone". A sign that only helps
// (launches, speeds, heals...) is for everyone; anything that harms, and
// anything unknown, is for enemies.
export function runeTargets(book, sign) {
  const spell = spellOf(book, sign);
  if (!spell || harms(spell)) return 'enemies';
  const effect = book?.get?.(spellProp(spell, 'death_spell_effect'));
  return effect && helpingEffects.has(spellProp(effect, 'effect')) ? 'everyone' : 'enemies';
}

// The Expulse effect spell of a launching rune (a harmless rune whose
// effect throws), or nothing.
export function launchEffect(book, sign) {
  const spell = spellOf(book, sign);
  if (!spell || spell.type !== SpellType.Rune || harms(spell)) return undefined;
  const effect = book?.get?.(spellProp(spell, 'death_spell_effect'));
  return effect && spellProp(effect, 'effect') === EffectKind.Expulse ? effect : undefined;
}

// ------------------------------------------------------------ spell objects

export class SpellObjects {
  signs = new Map();
  flashes = [];
  dreads = [];
  art = new Map();
  bastion = new Set();
  bastions = [];
  // The Druid effects, set by the controller.
  druid = undefined;
  #clock;
  #warmed = new Set();

  // `fx` is the spell-effect manager; `wallTextures` a promise of the wall
  // textures by texture number (a Map or a plain record). `clock` gives the
  // page's time, which the walls grow by.
  constructor(arena, book, bank, fx, wallTextures, { clock = () => performance.now() } = {}) {
    this.arena = arena;
    this.book = book;
    this.bank = bank;
    this.fx = fx;
    this.#clock = clock;
    this.walls = new SpellWalls(clock);
    if (arena) arena.walls = this.walls;
    // Settles once the textures are in `art` (or could not load).
    this.artReady = Promise.resolve(wallTextures).then((textures) => this.#fill(textures), () => {});
  }

  #fill(textures) {
    if (!textures || this.art.size > 0) return;
    const entries = textures instanceof Map ? textures.entries() : Object.entries(textures);
    for (const [number, texture] of entries) if (texture) this.art.set(Number(number), texture);
  }

  #pack() {
    try {
      return this.bank?.spellFxPack ?? undefined;
    } catch {
      return undefined;
    }
  }

  #ready(key, part) {
    return this.#pack()?.ultState?.(key, part) === 'ready';
  }

  // ------------------------------------------------------------ rows

  apply(rows, now, lag = 0) {
    for (const row of rows ?? []) {
      if (!row) continue;
      const born = now - lag - num(row.ageMs);
      const until = now - lag + num(row.lifeMs);
      if (row.kind === SpellObjectKind.Wall) this.#wall(row, born, until, now, lag);
      else if (row.kind === SpellObjectKind.Sign) this.#sign(row, born, until, now, lag);
    }
  }

  #wall(row, born, until, now, lag) {
    if (row.state !== SpellObjectState.Placed) {
      this.walls.delete(row.id);
      this.bastion.delete(row.id);
      return;
    }
    const spell = this.book?.get?.(row.spellId);
    if (!spell) return;
    const isNew = this.walls.get(row.id) === undefined;
    const wall = {
      id: row.id, spellId: row.spellId, owner: row.ownerId, team: row.team, x: row.x, y: row.y, z: row.z,
      direction: num(row.direction) & (TURN - 1), length: spellProp(spell, 'length'), thick: spellProp(spell, 'thick'),
      cv: spellProp(spell, 'collision_velocity'), seeThrough: spellProp(spell, 'transparent') !== 0,
      hp: spellProp(spell, 'hit_points'), startHeight: num(row.startHeight), maxHeight: num(row.height),
      bornAt: born, until,
    };
    if (isNew && lag < FRESH_MS && num(row.ageMs) < FRESH_MS) this.druid?.wallPlaced?.(row.spellId, row.x, row.y, row.z, now);
    const placed = this.arena ? sealWall(this.arena, cutWall(this.arena, wall)) : wall;
    this.walls.add(placed);
    this.#warmWall(spell);
    this.#tag(placed, now);
  }

  #warmWall(spell) {
    if (this.#warmed.has(spell.id)) return;
    this.#warmed.add(spell.id);
    const skin = druidWall(spell.id);
    if (skin) this.#pack()?.warmUlt?.(skin.key);
    else this.bank?.warmFx?.(spell.id);
  }

  #sign(row, born, until, now, lag) {
    const spell = this.book?.get?.(row.spellId);
    if (row.state === SpellObjectState.Placed) {
      if (spell) this.#warmSign(spell);
      this.signs.set(row.id, { row, bornAt: born, until });
      return;
    }
    const known = this.signs.delete(row.id);
    const fresh = lag < FRESH_MS;
    if (known && fresh) this.druid?.signEnded?.(row.spellId, row.x, row.y, row.z, now);
    if (!spell) return;
    const triggered = row.state === SpellObjectState.Triggered;
    if (triggered || row.state === SpellObjectState.Destroyed) {
      this.fx?.objectBurst?.(row.spellId, { x: row.x, y: row.y, z: row.z + Math.max(1, spellProp(spell, 'tall')) / 2 }, now);
    }
    if (!triggered || !fresh) return;
    const at = now - lag;
    if (row.spellId === DREAD_GLYPH && this.#ready(dreadGlyph.art, 'impact')) {
      this.dreads.push({ x: row.x, y: row.y, z: row.z, at });
    }
    if (this.#pack()?.trigger?.(row.spellId)) this.flashes.push({ spellId: row.spellId, x: row.x, y: row.y, z: row.z, at });
  }

  // A sign's images are loaded where the sprite bank still draws them, and
  // its pack drawings are asked for.
  #warmSign(spell) {
    if (this.#warmed.has(spell.id)) return;
    this.#warmed.add(spell.id);
    const images = new Set();
    const roles = {};
    for (const field of SIGN_IMAGE_FIELDS) {
      const image = spellProp(spell, field);
      if (!(image > 0)) continue;
      roles[field] = image;
      if (this.bank?.needsOriginal?.(spell.id, field, image) !== false) images.add(image);
    }
    this.bank?.warmFx?.(spell.id, Object.keys(roles).length ? roles : undefined);
    if (images.size === 0) return;
    try {
      Promise.resolve(this.bank?.preloadAll?.(images)).catch(() => {});
    } catch {
      // an image that cannot load is drawn as nothing
    }
  }

  // ------------------------------------------------------------ the Bastion

  bastionFired(owner, x, y, radius, now) {
    this.bastions = this.bastions.filter((f) => now - f.at <= BASTION_WINDOW_MS);
    this.bastions.push({ owner, x, y, radius: num(radius), at: now });
    this.#pack()?.warmUlt?.(BASTION_ART);
    for (const wall of this.walls.all()) this.#tag(wall, now);
  }

  // Walls of the Bastion's spell that rose with a firing of their owner, on
  // its ring. The server sends the walls and the firing in either order.
  #tag(wall, now) {
    if (wall.spellId !== ultimateTuning.bastion.wallSpell || this.bastion.has(wall.id)) return;
    const cx = wall.cut ? wall.cut.x : wall.x;
    const cy = wall.cut ? wall.cut.y : wall.y;
    const raised = this.bastions.some((f) => f.owner === wall.owner
      && Math.abs(now - f.at) <= BASTION_WINDOW_MS && Math.abs(wall.bornAt - f.at) <= BASTION_WINDOW_MS
      && Math.abs(Math.hypot(cx - f.x, cy - f.y) - f.radius) < BASTION_RING_SLACK);
    if (raised) this.bastion.add(wall.id);
  }

  isBastion(id) {
    return this.bastion.has(id);
  }

  // ------------------------------------------------------------ upkeep

  expire(now) {
    for (const wall of this.walls.all()) {
      if (now - wall.until > LINGER_MS) {
        this.walls.delete(wall.id);
        this.bastion.delete(wall.id);
      }
    }
    for (const [id, sign] of this.signs) if (now - sign.until > LINGER_MS) this.signs.delete(id);
    this.flashes = this.flashes.filter((f) => now - f.at <= FLASH_KEEP_MS);
  }

  signRows() {
    return [...this.signs.values()].map(({ row }) => ({
      spellId: row.spellId, x: row.x, y: row.y, z: row.z, owner: row.ownerId, team: row.team,
    }));
  }

  get signCount() {
    return this.signs.size;
  }

  // ------------------------------------------------------------ walls for the renderers

  // The faces of every wall whose spell and texture are at hand.
  faces(now) {
    const out = [];
    for (const wall of this.walls.all()) {
      const spell = this.book?.get?.(wall.spellId);
      if (!spell) continue;
      const art = this.art.get(spellProp(spell, 'texturenum') - WALL_TEXTURE_BASE);
      if (!art) continue;
      const top = wall.z + wallHeight(wall, now);
      const table = wallTable(spellProp(spell, 'transparent'), spellProp(spell, 'trans_color'), art);
      const skin = druidWall(wall.spellId);
      let drawnAs = wall.spellId;
      let skinned = false;
      if (skin && this.#ready(skin.key, WALL_PART)) {
        drawnAs = skin.fx;
        skinned = true;
      } else if (this.bastion.has(wall.id) && this.#ready(BASTION_ART, WALL_PART)) {
        drawnAs = BASTION_WALL_ID;
      }
      for (const f of wallFaces(wall)) {
        const face = { x1: f.x1, y1: f.y1, x2: f.x2, y2: f.y2, z: wall.z, top, art, table, bornAt: wall.bornAt, spellId: drawnAs };
        const repeats = skinned ? wallRepeats(f.width, Math.max(1, wall.maxHeight)) : 1;
        if (repeats > 1) face.repeatU = repeats;
        else if (f.t0 !== 0 || f.t1 !== 1) {
          face.t0 = f.t0;
          face.t1 = f.t1;
        }
        out.push(face);
      }
    }
    return out;
  }

  // The wall a dispel cast from (x, y) at the eye's height along `direction`
  // would strike within `range`, or nothing. Each wall is met at its middle
  // height or the eye's, whichever is lower, so a dispel reaches a wall that
  // is still rising.
  dispellTarget(x, y, eye, direction, range) {
    const a = ((num(direction) & (TURN - 1)) / TURN) * 2 * Math.PI;
    const x1 = x - Math.sin(a) * range;
    const y1 = y + Math.cos(a) * range;
    const now = this.#clock();
    let best;
    let bestT = Infinity;
    for (const wall of this.walls.all()) {
      const h = Math.min(eye, wall.z + wallHeight(wall, now) / 2);
      const met = this.walls.segment(x, y, h, x1, y1, h, (w) => w === wall);
      if (met && met.t < bestT) {
        best = wall;
        bestT = met.t;
      }
    }
    return best;
  }

  // ------------------------------------------------------------ signs for the renderers

  // `blending`: whether the renderer mixes translucent sprites; `mask` (kind,
  // x, y, z, radius), when given, keeps the Druid signs' decals off walls.
  billboards(now, blending = false, mask) {
    const out = [];
    const pack = this.#pack();
    for (const { row, bornAt } of this.signs.values()) {
      const spell = this.book?.get?.(row.spellId);
      const image = spellProp(spell, 'imagenum');
      if (!(image > 0)) continue;
      const age = now - bornAt;
      if (row.spellId === DREAD_GLYPH) {
        if (this.#ready(dreadGlyph.art, 'flight')) {
          const frame = frameAt(pack?.ult?.(dreadGlyph.art, 'flight')?.frameMs, true, age);
          if (frame >= 0) out.push(floorDecal(dreadGlyph.art, 'flight', frame, row, dreadGlyph.size, dreadGlyph.look));
          continue;
        }
        pack?.warmUlt?.(dreadGlyph.art);
      }
      const druid = this.druid?.signArt?.(row.spellId, row.x, row.y, row.z, bornAt, now, mask);
      if (druid) {
        out.push(druid);
        continue;
      }
      const timer = Math.max(signImage.minTimer, spellProp(spell, 'image_timer_max') || signImage.defaultTimer);
      const b = {
        x: row.x, y: row.y, z: row.z, imagenum: image, facing: 0, step: Math.floor(Math.max(0, age) / timer), height: 0,
        noTarget: true, fallbackColor: signImage.fallbackColour,
        glow: Math.min(31, Math.round(spellProp(spell, 'light_glow') / 4)), fx: { spell: row.spellId, field: 'imagenum' },
      };
      const table = blending ? signTranslucency(spell, row.team) : undefined;
      if (table !== undefined) b.translucencyTable = table;
      out.push(b);
    }

    const impact = pack?.ult?.(dreadGlyph.art, 'impact');
    this.dreads = this.dreads.filter((d) => {
      const age = now - d.at;
      if (age < 0) return true;
      const frame = impact ? frameAt(impact.frameMs, false, age, false) : -1;
      if (frame < 0) return false;
      out.push(floorDecal(dreadGlyph.art, 'impact', frame, d, dreadGlyph.size));
      return true;
    });

    this.flashes = this.flashes.filter((f) => {
      const age = now - f.at;
      if (age < 0) return true;
      const anim = pack?.trigger?.(f.spellId);
      const count = anim?.frames?.length ?? 0;
      const frame = Math.floor(age / Math.max(1, num(anim?.frameMs)));
      if (!anim || frame >= count) return false;
      const height = num(anim.worldH);
      const cellH = num(anim.cellH);
      const below = cellH > 0 ? (height * (cellH - num(anim.anchorY))) / cellH : 0;
      out.push({
        x: f.x, y: f.y, z: f.z - below, imagenum: 0, facing: 0, step: frame, height, noTarget: true, fxOnly: true,
        fx: { spell: f.spellId, field: 'trigger' },
      });
      return true;
    });
    return out;
  }
}

function floorDecal(key, part, frame, at, size, rank) {
  const decal = { size, art: key, part, frame, ult: true };
  if (rank) decal.rank = rank;
  return { x: at.x, y: at.y, z: at.z, imagenum: 0, facing: 0, step: frame, height: 0, noTarget: true, fxOnly: true, decal };
}

// ------------------------------------------------------------ launching runes

// The box of a rune row: {x, y, half, z0, z1}.
function runeBoxOf(book, row) {
  const spell = book?.get?.(row.spellId);
  const half = Math.max(1, spellProp(spell, 'width')) / 2;
  return { x: row.x, y: row.y, half, z0: row.z, z1: row.z + Math.max(1, spellProp(spell, 'tall')) };
}

// The box shrunk by `by` on every side, or nothing when too little is left.
function inset(box, by) {
  if (box.half <= by || box.z1 - box.z0 <= 2 * by) return undefined;
  return { x: box.x, y: box.y, half: box.half - by, z0: box.z0 + by, z1: box.z1 - by };
}

// Whether a body of height h standing at p overlaps the box.
function overlaps(box, p, h) {
  const reach = runeBox.bodyHalf + box.half;
  return Math.abs(p.x - box.x) < reach && Math.abs(p.y - box.y) < reach && p.z < box.z1 && p.z + h > box.z0;
}

// Whether the segment from a to b passes through the box grown by the
// body's half-width sideways and its height downwards.
function sweeps(box, a, b, h) {
  const grow = runeBox.bodyHalf + box.half;
  let lo = 0;
  let hi = 1;
  const slab = (o, d, min, max) => {
    if (Math.abs(d) < 1e-12) return o >= min && o <= max;
    let t0 = (min - o) / d;
    let t1 = (max - o) / d;
    if (t0 > t1) [t0, t1] = [t1, t0];
    lo = Math.max(lo, t0);
    hi = Math.min(hi, t1);
    return lo <= hi;
  };
  return slab(a.x, b.x - a.x, box.x - grow, box.x + grow)
    && slab(a.y, b.y - a.y, box.y - grow, box.y + grow)
    && slab(a.z, b.z - a.z, box.z0 - h, box.z1);
}

const isPoint = (p) => !!p && Number.isFinite(p.x) && Number.isFinite(p.y) && Number.isFinite(p.z);
const rowsOf = (rows) => (rows instanceof Map ? rows.values() : rows ?? []);

export class LaunchRunes {
  // The player's own launching runes that do not touch the player yet: a
  // rune placed underfoot must not throw its caster before the caster has
  // stepped off it and the server has heard so.
  unarmed = new Set();
  // Runes that have already thrown the player on this page.
  taken = new Set();

  constructor(book) {
    this.book = book;
  }

  placed(row, me, castAt, bodyHeight) {
    if (!row || row.ownerId !== me || !launchEffect(this.book, row.spellId)) return;
    if (!isPoint(castAt) || overlaps(runeBoxOf(this.book, row), castAt, bodyHeight)) this.unarmed.add(row.id);
  }

  gone(id) {
    this.unarmed.delete(id);
    this.taken.delete(id);
  }

  clear() {
    this.unarmed.clear();
    this.taken.clear();
  }

  // After a move report: the own runes the reported body no longer touches
  // are armed.
  reported(rows, at, bodyHeight) {
    if (this.unarmed.size === 0 || !isPoint(at)) return;
    for (const row of rowsOf(rows)) {
      if (row && this.unarmed.has(row.id) && !overlaps(runeBoxOf(this.book, row), at, bodyHeight)) this.unarmed.delete(row.id);
    }
  }

  isUnarmed(id) {
    return this.unarmed.has(id);
  }

  // The first rune the body sets off moving from `from` to `to`:
  // {rune (the row), effect, level}, or nothing. A launch already acting on
  // the player at `level` is only beaten by a rune at least as strong.
  hit(rows, me, from, to, bodyHeight, level = 0) {
    if (!isPoint(to)) return undefined;
    const h = num(bodyHeight);
    const swept = isPoint(from) && Math.hypot(to.x - from.x, to.y - from.y, to.z - from.z) <= runeBox.maxMove;
    for (const row of rowsOf(rows)) {
      if (!row || this.taken.has(row.id)) continue;
      if (row.ownerId === me && this.unarmed.has(row.id)) continue;
      const effect = launchEffect(this.book, row.spellId);
      if (!effect) continue;
      const strength = spellProp(effect, 'level');
      if (strength < level) continue;
      const box = inset(runeBoxOf(this.book, row), runeBox.inset);
      if (!box) continue;
      if (overlaps(box, to, h) || (swept && sweeps(box, from, to, h))) return { rune: row, effect, level: strength };
    }
    return undefined;
  }

  take(id) {
    this.taken.add(id);
  }
}
