// Small rules of aiming and of the arena's bookkeeping: team kills, telling a
// death, a kill and a raise of the same body once, the healer's outline,
// the body a friendly heal sticks to, how the third class's hostile
// targeted spells see walls, the light spots of pools and shrines, a sign's
// translucency and the two staff commands typed in chat.

import { SpellType, EffectKind, Friendliness } from '../game/spells/spellBookTable.js';
import { spellProp } from '../game/spells/spellBook.js';
import { cellLocation } from '../world/worldInfo.js';
import { clearLine as arenaLine } from './flight.js';
import {
  ADMIN_COMMAND, ANGLE_EPSILON, BELOW_TOP, BOX_SAMPLES, DEFAULT_HEAL_CONE_DEG, ECHO_RAISE, FULL_TURN,
  HEALER_CLASSES, MIND_WALL_CLASS, MOD_COMMAND, NEEDS_HEALING_BIT, NO_PLAYER_RAISERS, ORDER_TRANSLUCENCY,
  OTHER_WALL_MODE, POOL_SPOT_SPACING, SEED_GRID, SEED_WIDTH, wallModes,
} from '../game/aimTable.js';

const CELL = 64;
const DEG = 180 / Math.PI;

// The target id of a heal cast at nobody.
export const NO_TARGET = 0;

const isPlayerId = (id) => Number.isInteger(id) && id > 0;

// A kill of one player by another of the same order (order 0 has no team).
export function isTeamKill(killer, victim, killerOrder, victimOrder) {
  return isPlayerId(killer) && killer !== victim && killerOrder === victimOrder && killerOrder !== 0;
}

// What has been told of each body since it last rose, so that the server's
// death, kill and raise events of one body are told once each.
export class KillMemory {
  deathTold = new Set();
  killTold = new Set();
  raisedBy = new Map();

  // Whether to tell this death.
  death(id) {
    if (this.deathTold.has(id)) return false;
    this.deathTold.add(id);
    return true;
  }

  // {fresh, again, raisedBy}: `fresh` when this kill was not told yet;
  // `again` when a player had raised the body since its last death.
  kill(id) {
    if (this.killTold.has(id)) return { fresh: false, again: false };
    this.killTold.add(id);
    if (this.raisedBy.has(id)) {
      const raisedBy = this.raisedBy.get(id);
      this.raisedBy.delete(id);
      return { fresh: true, again: true, raisedBy };
    }
    return { fresh: true, again: false };
  }

  // The body rose: its next death and kill are news again. True when a
  // player raised it. A raise by the shrine or the server replaces an
  // earlier player's raise, so a later kill is not called a second one.
  raised(id, raiser, kind = 0) {
    if (kind === ECHO_RAISE && raiser === ECHO_RAISE) return false;
    this.deathTold.delete(id);
    this.killTold.delete(id);
    if (NO_PLAYER_RAISERS.includes(raiser)) {
      this.raisedBy.delete(id);
      return false;
    }
    this.raisedBy.set(id, raiser);
    return true;
  }

  forget(id) {
    this.deathTold.delete(id);
    this.killTold.delete(id);
    this.raisedBy.delete(id);
  }

  clear() {
    this.deathTold.clear();
    this.killTold.clear();
    this.raisedBy.clear();
  }
}

// Whether `viewer` ({class}) sees `body` ({status}) as needing a heal.
export function healerSeesNeed(viewer, body) {
  return HEALER_CLASSES.includes(viewer?.class) && ((body?.status ?? 0) & NEEDS_HEALING_BIT) !== 0;
}

// The friendly-heal cone of the arena's rule value `healAim1`: {deg, toBox}.
// Without the rule the cone is measured to the body itself and the caller
// uses its own near-aim rule; with it, to the body's whole box.
export function healAimCone(value) {
  const n = Number(value);
  if (!(n >= 1)) return { deg: DEFAULT_HEAL_CONE_DEG, toBox: false };
  return { deg: n - 1, toBox: true };
}

// Whether the ray from `o` along the unit vector `v` meets the box within
// `range`.
function rayHitsBox(o, v, range, lo, hi) {
  let t0 = 0;
  let t1 = range;
  for (const axis of ['x', 'y', 'z']) {
    const d = v[axis];
    if (Math.abs(d) < 1e-12) {
      if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
      continue;
    }
    let a = (lo[axis] - o[axis]) / d;
    let b = (hi[axis] - o[axis]) / d;
    if (a > b) [a, b] = [b, a];
    t0 = Math.max(t0, a);
    t1 = Math.min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

// The smallest angle in degrees between `v` and the directions from `o` to
// points spread evenly over the box.
function offAngle(o, v, lo, hi) {
  let best = Infinity;
  const n = BOX_SAMPLES - 1;
  for (let i = 0; i <= n; i++) {
    const x = lo.x + ((hi.x - lo.x) * i) / n;
    for (let j = 0; j <= n; j++) {
      const y = lo.y + ((hi.y - lo.y) * j) / n;
      for (let k = 0; k <= n; k++) {
        const z = lo.z + ((hi.z - lo.z) * k) / n;
        const dx = x - o.x;
        const dy = y - o.y;
        const dz = z - o.z;
        const len = Math.hypot(dx, dy, dz);
        if (len === 0) return 0;
        const cos = (dx * v.x + dy * v.y + dz * v.z) / len;
        const angle = Math.acos(Math.min(1, Math.max(-1, cos))) * DEG;
        if (angle < best) best = angle;
      }
    }
  }
  return best;
}

// The body a friendly heal sticks to when the aim is near but not on it:
// {id, distance, direction (game units 0..4095), pitchDeg, offDeg}, or
// undefined. `eye` {x, y, z}; `yaw` in radians (the game's: facing
// (cos yaw, sin yaw)); `pitchDeg` up positive; `bodies` [{id, x, y, z (feet),
// height, half (half the box's side)}]; `maxOffDeg` the widest off-angle.
// With an arena, a body counts only when `clearLine` (arena, x0, y0, z0, x1,
// y1, z1) → boolean, the arena's line-of-sight test unless a test gives
// another, finds a clear line from the eye to its centre or to 4 units below
// its top.
export function stickyTarget(arena, eye, yaw, pitchDeg, range, bodies, maxOffDeg, clearLine = arenaLine) {
  const pitch = pitchDeg / DEG;
  const v = { x: Math.cos(yaw) * Math.cos(pitch), y: Math.sin(yaw) * Math.cos(pitch), z: Math.sin(pitch) };
  let best;
  for (const body of bodies ?? []) {
    const cz = body.z + body.height / 2;
    const distance = Math.hypot(body.x - eye.x, body.y - eye.y, cz - eye.z);
    if (distance > range) continue;
    const lo = { x: body.x - body.half, y: body.y - body.half, z: body.z };
    const hi = { x: body.x + body.half, y: body.y + body.half, z: body.z + body.height };
    const off = rayHitsBox(eye, v, range, lo, hi) ? 0 : offAngle(eye, v, lo, hi);
    if (off > maxOffDeg + ANGLE_EPSILON) continue;
    if (best) {
      const tie = Math.abs(off - best.offDeg) <= ANGLE_EPSILON;
      if (!(off < best.offDeg - ANGLE_EPSILON || (tie && distance < best.distance))) continue;
    }
    if (arena) {
      const seen = clearLine(arena, eye.x, eye.y, eye.z, body.x, body.y, cz)
        || clearLine(arena, eye.x, eye.y, eye.z, body.x, body.y, hi.z - BELOW_TOP);
      if (!seen) continue;
    }
    best = { body, distance, offDeg: off, cz };
  }
  if (!best) return undefined;
  const dx = best.body.x - eye.x;
  const dy = best.body.y - eye.y;
  const turn = Math.round((Math.atan2(-dx, dy) / (2 * Math.PI)) * FULL_TURN);
  return {
    id: best.body.id,
    distance: best.distance,
    direction: ((turn % FULL_TURN) + FULL_TURN) % FULL_TURN,
    pitchDeg: Math.atan2(best.cz - eye.z, Math.hypot(dx, dy)) * DEG,
    offDeg: best.offDeg,
  };
}

const spellOf = (book, spell) => (typeof spell === 'object' && spell !== null ? spell : book.get(spell));

// A friendly targeted spell whose target effect heals.
export function isHealingTarget(book, spell) {
  const s = spellOf(book, spell);
  if (!s || s.type !== SpellType.Target || s.friendly === Friendliness.NonFriendly) return false;
  return spellProp(book.effectSpell(s, 'target'), 'effect') === EffectKind.Healing;
}

// How walls count when aiming `spell` under the arena's `mindWalls1` rule:
// "solid", "opaque" or "none". Only the third class's hostile targeted
// spells follow the rule.
export function wallModeFor(book, spell, value) {
  const s = spellOf(book, spell);
  if (!s || s.type !== SpellType.Target || s.friendly !== Friendliness.NonFriendly) return 'solid';
  const lists = book.classLists(MIND_WALL_CLASS);
  if (!(book.places.get(s.id) ?? []).some((p) => lists.includes(p.list))) return 'solid';
  if (value === undefined || value === null) return 'solid';
  return wallModes[value] ?? OTHER_WALL_MODE;
}

// The light spots of an arena's mood effects: {spots: [{x, y, kind}], seed}.
// Reads `gridId`, `grid` (width, height, cell (x, y, out) with `raw`,
// objects with their `slot`), `world.declaredPools` and `shrineObjects` (a
// Map from a grid object's slot to its shrine). A pool's cells give their
// centres, each at least 128 from the spots already kept for that pool;
// pools come in number order, then the shrines.
export function moodSpots(arena) {
  const { grid } = arena;
  const declared = arena.world?.declaredPools ?? 0;
  const pools = new Map();
  const scratch = {};
  for (let cy = 0; cy < grid.height; cy++) {
    for (let cx = 0; cx < grid.width; cx++) {
      const where = cellLocation(grid.cell(cx, cy, scratch).raw[8]);
      if (where.kind !== 'pool' || where.id >= declared) continue;
      const x = cx * CELL + CELL / 2;
      const y = cy * CELL + CELL / 2;
      if (!pools.has(where.id)) pools.set(where.id, []);
      const kept = pools.get(where.id);
      if (kept.every((p) => Math.hypot(p.x - x, p.y - y) >= POOL_SPOT_SPACING)) kept.push({ x, y, kind: 'pool' });
    }
  }
  const spots = [...pools.keys()].sort((a, b) => a - b).flatMap((id) => pools.get(id));
  const bySlot = new Map(grid.objects.map((object) => [object.slot, object]));
  for (const slot of arena.shrineObjects?.keys() ?? []) {
    const object = bySlot.get(slot);
    if (object) spots.push({ x: object.x, y: object.y, kind: 'shrine' });
  }
  return { spots, seed: arena.gridId * SEED_GRID + grid.width * SEED_WIDTH + grid.height };
}

// The translucency table of a spell's sign cast by `order`, or undefined
// for a sign drawn solid.
export function signTranslucency(spell, order) {
  if (!spellProp(spell, 'translucent')) return undefined;
  if (spellProp(spell, 'alignment_translucent')) return ORDER_TRANSLUCENCY[order] ?? ORDER_TRANSLUCENCY[0];
  return spellProp(spell, 'trans_color');
}

const isCommand = (text, command) => typeof text === 'string' && text.trim().toLowerCase() === command;

// "/admin" alone, any letter case, for a player allowed it with the
// feature on.
export function isAdminCommand(text, allowed, enabled) {
  return Boolean(allowed && enabled) && isCommand(text, ADMIN_COMMAND);
}

export function isModCommand(text, allowed, enabled) {
  return Boolean(allowed && enabled) && isCommand(text, MOD_COMMAND);
}
