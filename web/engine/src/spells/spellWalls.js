// Spell walls: the slabs that wall spells raise for a while. The game server
// owns them; the page keeps its own copy so that the walker, the flights and
// the renderers see a wall the moment the server tells of it. This module is
// that copy's geometry: the shape a wall spell would take in front of its
// caster and whether there is room for it, how a wall grows, its faces, how
// it is cut back where it runs into thin walls, the seals that close the gap
// between its ends and the world, and `SpellWalls`, the set of a match's
// walls with the collision queries.
//
// A wall:
//   {id, spellId, owner, team, x, y (centre of its footprint), z (its base),
//    direction (the caster's facing, 4096 units; the wall runs across it),
//    length, thick (0: a thin wall), startHeight, maxHeight,
//    cv (0: solid; else the speed cap of a body wading through it),
//    seeThrough, bornAt, until (page-clock milliseconds), hp,
//    cut? {x, y, length, thick (uncut), u0, u1 (kept along), v0, v1 (kept across)},
//    seals? [{x1, y1, x2, y2}]}
// Its axes: forward f = (-sin a, cos a), along l = (cos a, sin a) with
// a = direction / 4096 turns; local u runs along, v across. For collisions
// every wall is at least MIN_THICK thick.

import { spellProp } from '../game/spells/spellBook.js';
import { OPEN, SKY_HEIGHT } from '../world/gridMap.js';
import { ThinKind } from '../world/miscTables.js';
import { probe } from '../world/walker.js';
import { clearLine } from '../rules/flight.js';

const CELL = 64;
const TURN = 4096;
export const MIN_THICK = 4;
export const WALL_PATH_STEP = 8;
// A floor this much above the caster's feet stops the walk to the wall.
export const STEP_RISE = 16;
// A hugging wall's base follows a floor this close to the feet.
export const HUG_REACH = 32;
// Bodies step over walls whose top is at most this far above their feet.
export const STEP_OVER = 32;
export const QUERY_RADIUS = 16;
// The height of a caster's middle, from where the room for a wall is seen.
const CASTER_MIDDLE = 32;
// The upper storey of a cell counts for the room within this of its roof.
const ROOF_REACH = 32;
// Seals: a body of radius 28 must not squeeze past a wall's end.
export const SEAL_REACH = 56;
const SEAL_ANGLES = [-60, -45, -30, -15, 0, 15, 30, 45, 60];
const SEAL_STEP = 2;
const SEAL_HALVINGS = 6;
const SEAL_INTO_SOLID = 4;
const SEAL_BACK = 2;
export const SEAL_MARGIN = 62;
const SEAL_HEIGHT_CAP = 64;
const CROUCHED = Object.freeze({ crouching: true });
const EPSILON = 1e-6;

function clamp(value, lo, hi) {
  return value < lo ? lo : value > hi ? hi : value;
}

// Not -0, so that records compare equal.
function negate(value) {
  return value === 0 ? 0 : -value;
}

function axes(direction) {
  const a = (direction / TURN) * 2 * Math.PI;
  const c = Math.cos(a);
  const s = Math.sin(a);
  return { fx: -s, fy: c, lx: c, ly: s };
}

// --- shape and room ----------------------------------------------------------------

// The wall a wall spell would raise in front of the caster {x, y, feet,
// direction}: {x, y, z, direction, length, thick, startHeight, maxHeight, cv,
// seeThrough}. `ceilingAt` (x, y, z) gives the ceiling over a point seen
// from height z; `floorAt` (x, y, z), when given, its floor, or nothing.
export function wallShape(spell, caster, ceilingAt, floorAt) {
  const direction = caster.direction & (TURN - 1);
  const { fx, fy, lx, ly } = axes(direction);
  const thick = spellProp(spell, 'thick');
  const length = spellProp(spell, 'length');
  const ahead = spellProp(spell, 'cast_distance');
  const reach = ahead + thick / 2;
  const x = caster.x + fx * reach;
  const y = caster.y + fy * reach;
  let z = caster.feet;
  if (spellProp(spell, 'hug_floor') && floorAt) {
    const floor = floorAt(x, y, caster.feet);
    if (floor !== undefined && Math.abs(floor - caster.feet) <= HUG_REACH) z = floor;
  }
  const points = [[caster.x + fx * ahead, caster.y + fy * ahead]];
  if (thick > 0) {
    points.push(
      [caster.x + fx * (reach + thick / 2), caster.y + fy * (reach + thick / 2)],
      [x + (lx * length) / 2, y + (ly * length) / 2],
      [x - (lx * length) / 2, y - (ly * length) / 2],
    );
  }
  let room = 0;
  for (const [px, py] of points) room = Math.max(room, ceilingAt(px, py, z) - z);
  return {
    x,
    y,
    z,
    direction,
    length,
    thick,
    startHeight: Math.min(room, spellProp(spell, 'wallheight')),
    maxHeight: Math.min(room, spellProp(spell, 'max_wallheight')),
    cv: spellProp(spell, 'collision_velocity'),
    seeThrough: spellProp(spell, 'transparent') !== 0,
  };
}

// What stops the walk from the caster towards the wall: "solid", "step",
// "door", "thin" or nothing.
function walkToWall(arena, caster, spell) {
  const grid = arena.grid;
  const doors = arena.doors;
  const { fx, fy } = axes(caster.direction & (TURN - 1));
  const feet = caster.feet;
  const s = {};
  const points = Math.trunc(spellProp(spell, 'cast_distance') / WALL_PATH_STEP);
  for (let i = 0; i < points; i++) {
    const x = caster.x + fx * WALL_PATH_STEP * i;
    const y = caster.y + fy * WALL_PATH_STEP * i;
    const cx = Math.floor(x / CELL);
    const cy = Math.floor(y / CELL);
    if (grid.isVoid(cx, cy)) return 'solid';
    const rawRoof = grid.fields(cx, cy)[5];
    const roof = rawRoof === OPEN ? SKY_HEIGHT : rawRoof;
    grid.surfaceAt(x, y, s);
    const floor = feet >= roof ? roof : s.floorH - grid.waterDepth(cx, cy);
    if (floor > feet + STEP_RISE) return 'step';
    // A ceiling at the feet closes the place as much as one below them: a
    // solid cell whose floor and ceiling lie at the caster's feet.
    if (feet < roof && s.ceilH !== OPEN && feet >= s.ceilH) return 'solid';
    if (doors) {
      let first;
      let firstT = Infinity;
      doors.blocksSegment(x, y, x + fx * WALL_PATH_STEP, y + fy * WALL_PATH_STEP, feet, 0, feet, false, (thin, t) => {
        if (t < firstT) {
          first = thin;
          firstT = t;
        }
      });
      if (first) return first.kind === ThinKind.Door ? 'door' : 'thin';
    }
  }
  return undefined;
}

// Whether a wall spell may be raised in front of the caster {x, y, feet,
// direction}: {shape} when it may, else {block} with "room" (no height for
// it), "solid", "step", "door" or "thin". A finding of the walk to the wall
// does not count while the caster sees the wall's centre.
export function placeWall(arena, caster, spell) {
  const grid = arena.grid;
  const probeAt = {};
  const ceilingAt = (x, y, z) => grid.surfaceAtHeight(x, y, z, ROOF_REACH, probeAt).ceilH;
  const floorAt = (x, y, z) => {
    const s = grid.surfaceAtHeight(x, y, z, ROOF_REACH, probeAt);
    return s.floorH < s.ceilH ? s.floorH : undefined;
  };
  const shape = wallShape(spell, caster, ceilingAt, floorAt);
  if (!(shape.maxHeight > 0)) return { block: 'room' };
  const finding = walkToWall(arena, caster, spell);
  if (finding === undefined) return { shape };
  const middle = caster.feet + CASTER_MIDDLE;
  const z = Math.min(middle, shape.z + Math.max(1, shape.maxHeight) - 1);
  if (clearLine(arena, caster.x, caster.y, middle, shape.x, shape.y, z)) return { shape };
  return { block: finding };
}

// --- growth and faces ----------------------------------------------------------------

// A wall rises at its full height per second from its start height.
export function wallHeight(wall, now) {
  return Math.min(wall.maxHeight, wall.startHeight + (wall.maxHeight * Math.max(0, now - wall.bornAt)) / 1000);
}

// Whether the wall is drawn thick (four faces) or thin (one): as it was
// raised, before any cut.
function isThick(wall) {
  return (wall.cut ? wall.cut.thick : wall.thick) > 0;
}

// The faces of a wall: [{x1, y1, x2, y2, width, t0, t1}], `t0` and `t1` the
// texture fractions across each face. A cut wall keeps the fractions of its
// uncut self.
export function wallFaces(wall) {
  const cut = wall.cut;
  const cx = cut ? cut.x : wall.x;
  const cy = cut ? cut.y : wall.y;
  const c = (cut ? cut.length : wall.length) / 2;
  const d = (cut ? cut.thick : wall.thick) / 2;
  const u0 = cut ? cut.u0 : -c;
  const u1 = cut ? cut.u1 : c;
  const v0 = cut ? cut.v0 : -d;
  const v1 = cut ? cut.v1 : d;
  const { fx, fy, lx, ly } = axes(wall.direction);
  const along = (u) => (c > 0 ? (c - u) / (2 * c) : 0);
  const across = (v) => (d > 0 ? (v + d) / (2 * d) : 0);
  const face = (ua, va, ub, vb, width, t0, t1) => ({
    x1: cx + lx * ua + fx * va,
    y1: cy + ly * ua + fy * va,
    x2: cx + lx * ub + fx * vb,
    y2: cy + ly * ub + fy * vb,
    width,
    t0,
    t1,
  });
  if (!isThick(wall)) return [face(u1, 0, u0, 0, u1 - u0, along(u1), along(u0))];
  return [
    face(u1, v0, u0, v0, u1 - u0, along(u1), along(u0)),
    face(u1, v1, u0, v1, u1 - u0, along(u1), along(u0)),
    face(u1, v0, u1, v1, v1 - v0, across(v0), across(v1)),
    face(u0, v0, u0, v1, v1 - v0, across(v0), across(v1)),
  ];
}

// --- cuts and seals ----------------------------------------------------------------------

// Whether a solid thin wall (a plain wall with some thickness) crosses the
// segment at height z.
let solidMet = false;
function meetSolid(thin) {
  if (thin.kind === ThinKind.Wall && thin.effectiveThickness() > 0) solidMet = true;
}
function solidThinAcross(doors, x0, y0, x1, y1, z) {
  solidMet = false;
  doors.blocksSegment(x0, y0, x1, y1, z, 0, z, false, meetSolid);
  return solidMet;
}

// The first k in 1..n (whole steps) where the test holds, less one; n when
// it never does.
function reach(n, test) {
  for (let k = 1; k <= n; k++) if (test(k)) return k - 1;
  return n;
}

// The wall cut back to the part around its centre that no solid thin wall
// crosses; the wall itself when nothing was cut (or it was cut already).
export function cutWall(arena, wall) {
  const doors = arena.doors;
  if (!doors || doors.thinCount() === 0 || wall.cut) return wall;
  const { fx, fy, lx, ly } = axes(wall.direction);
  const c = wall.length / 2;
  const d = wall.thick / 2;
  const z = wall.z + Math.max(1, Math.min(wall.maxHeight || 1, SEAL_HEIGHT_CAP)) / 2;
  const blocked = (u, v) =>
    solidThinAcross(doors, wall.x, wall.y, wall.x + lx * u + fx * v, wall.y + ly * u + fy * v, z);
  const vF = reach(d, (k) => blocked(0, k));
  const vB = negate(reach(d, (k) => blocked(0, -k)));
  const rows = wall.thick > 0 ? [vB, (vB + vF) / 2, vF] : [0];
  const uR = reach(c, (k) => rows.some((v) => blocked(k, v)));
  const uL = negate(reach(c, (k) => rows.some((v) => blocked(-k, v))));
  if (uR === c && uL === -c && vF === d && vB === -d) return wall;
  const mu = (uL + uR) / 2;
  const mv = (vB + vF) / 2;
  return {
    ...wall,
    x: wall.x + lx * mu + fx * mv,
    y: wall.y + ly * mu + fy * mv,
    length: uR - uL,
    thick: wall.thick > 0 ? vF - vB : 0,
    cut: { x: wall.x, y: wall.y, length: wall.length, thick: wall.thick, u0: uL, u1: uR, v0: vB, v1: vF },
  };
}

// The wall with `seals`: short segments from each end of a solid wall to
// the world or a thin wall nearer than SEAL_REACH, so that no body slips
// through the gap. The wall itself when it needs none.
export function sealWall(arena, wall) {
  if (wall.cv !== 0 || !arena.grid) return wall;
  const doors = arena.doors;
  const base = Math.round(wall.z);
  const sealZ = base + Math.max(1, Math.min(Math.round(wall.maxHeight) || 1, SEAL_HEIGHT_CAP)) / 2;
  const open = (x, y) => probe(arena, x, y, base, CROUCHED) !== undefined;
  const { fx, fy, lx, ly } = axes(wall.direction);
  const e = Math.max(wall.thick, MIN_THICK) / 2;
  const rows = wall.thick > 0 ? [-e, 0, e] : [0];
  const seals = [];
  for (const s of [-1, 1]) {
    for (const v of rows) {
      const ex = wall.x + (lx * s * wall.length) / 2 + fx * v;
      const ey = wall.y + (ly * s * wall.length) / 2 + fy * v;
      if (!open(ex, ey)) continue;
      let best = Infinity;
      let bestX = 0;
      let bestY = 0;
      let bestThin = false;
      for (const deg of SEAL_ANGLES) {
        const a = (deg * Math.PI) / 180;
        const dx = s * (lx * Math.cos(a) + fx * Math.sin(a));
        const dy = s * (ly * Math.cos(a) + fy * Math.sin(a));
        // "thin", "world" or nothing at that distance along the probe.
        const meets = (dist) => {
          const px = ex + dx * dist;
          const py = ey + dy * dist;
          if (doors && solidThinAcross(doors, ex, ey, px, py, sealZ)) return 'thin';
          return open(px, py) ? undefined : 'world';
        };
        for (let step = SEAL_STEP; step <= SEAL_REACH && step - SEAL_STEP < best; step += SEAL_STEP) {
          let cause = meets(step);
          if (!cause) continue;
          let lo = step - SEAL_STEP;
          let hi = step;
          for (let h = 0; h < SEAL_HALVINGS; h++) {
            const mid = (lo + hi) / 2;
            const found = meets(mid);
            if (found) {
              hi = mid;
              cause = found;
            } else {
              lo = mid;
            }
          }
          if (hi < best) {
            best = hi;
            bestX = dx;
            bestY = dy;
            bestThin = cause === 'thin';
          }
          break;
        }
      }
      if (best === Infinity) continue;
      // A seal runs on into solid world, but stops at a thin wall.
      const length = bestThin ? best : best + SEAL_INTO_SOLID;
      seals.push({
        x1: ex - lx * s * SEAL_BACK,
        y1: ey - ly * s * SEAL_BACK,
        x2: ex + bestX * length,
        y2: ey + bestY * length,
      });
    }
  }
  return seals.length > 0 ? { ...wall, seals } : wall;
}

// Whether the move from (x0, y0) to (x1, y1) crosses one of the seals: it
// starts off a seal's line and ends across it or on it, within the seal.
function crossesSeal(seals, x0, y0, x1, y1) {
  for (const seal of seals) {
    const sx = seal.x2 - seal.x1;
    const sy = seal.y2 - seal.y1;
    const length = Math.hypot(sx, sy);
    if (length === 0) continue;
    const a = (sx * (y0 - seal.y1) - sy * (x0 - seal.x1)) / length;
    if (Math.abs(a) <= EPSILON) continue;
    const b = (sx * (y1 - seal.y1) - sy * (x1 - seal.x1)) / length;
    if (a > 0 ? b > 0 : b < 0) continue;
    const t = a / (a - b);
    const cx = x0 + (x1 - x0) * t;
    const cy = y0 + (y1 - y0) * t;
    const u = ((cx - seal.x1) * sx + (cy - seal.y1) * sy) / (length * length);
    if (u >= 0 && u <= 1) return true;
  }
  return false;
}

// --- the set of walls ----------------------------------------------------------------------

let clipLo = 0;
let clipHi = 1;

// Narrows [clipLo, clipHi] to where o + d t lies in [min, max]; false when
// nothing is left.
function clip(o, d, min, max) {
  if (Math.abs(d) < 1e-12) return o >= min && o <= max;
  let a = (min - o) / d;
  let b = (max - o) / d;
  if (a > b) {
    const swap = a;
    a = b;
    b = swap;
  }
  if (a > clipLo) clipLo = a;
  if (b < clipHi) clipHi = b;
  return clipLo <= clipHi;
}

// One wall with its axes and its box cached, refreshed whenever the wall's
// position, direction, length or thickness changed.
class WallBox {
  constructor(wall) {
    this.wall = wall;
    this.x = NaN;
    this.y = NaN;
    this.direction = NaN;
    this.length = NaN;
    this.thick = NaN;
    this.lx = 0;
    this.ly = 0;
    this.fx = 0;
    this.fy = 0;
    this.hl = 0;
    this.ht = 0;
    this.x0 = 0;
    this.y0 = 0;
    this.x1 = 0;
    this.y1 = 0;
    this.refresh();
  }

  refresh() {
    const w = this.wall;
    if (w.x === this.x && w.y === this.y && w.direction === this.direction && w.length === this.length && w.thick === this.thick) {
      return;
    }
    this.x = w.x;
    this.y = w.y;
    this.direction = w.direction;
    this.length = w.length;
    this.thick = w.thick;
    const { fx, fy, lx, ly } = axes(w.direction);
    this.lx = lx;
    this.ly = ly;
    this.fx = fx;
    this.fy = fy;
    this.hl = w.length / 2;
    this.ht = Math.max(w.thick, MIN_THICK) / 2;
    const ex = Math.abs(lx) * this.hl + Math.abs(fx) * this.ht;
    const ey = Math.abs(ly) * this.hl + Math.abs(fy) * this.ht;
    this.x0 = w.x - ex;
    this.x1 = w.x + ex;
    this.y0 = w.y - ey;
    this.y1 = w.y + ey;
  }

  // Whether the box, grown by `margin`, misses the box x0..x1, y0..y1.
  misses(x0, y0, x1, y1, margin) {
    return this.x0 - margin > x1 || this.x1 + margin < x0 || this.y0 - margin > y1 || this.y1 + margin < y0;
  }

  u(x, y) {
    return (x - this.x) * this.lx + (y - this.y) * this.ly;
  }

  v(x, y) {
    return (x - this.x) * this.fx + (y - this.y) * this.fy;
  }

  // Distance from a point (local u, v) to the footprint.
  localDistance(u, v) {
    const du = Math.max(0, Math.abs(u) - this.hl);
    const dv = Math.max(0, Math.abs(v) - this.ht);
    return Math.hypot(du, dv);
  }

  distance(x, y) {
    return this.localDistance(this.u(x, y), this.v(x, y));
  }

  // Distance from the segment to the footprint: 0 when it passes through;
  // otherwise the nearest of its ends and of the footprint's corners.
  segmentDistance(x0, y0, x1, y1) {
    const u0 = this.u(x0, y0);
    const v0 = this.v(x0, y0);
    const du = this.u(x1, y1) - u0;
    const dv = this.v(x1, y1) - v0;
    clipLo = 0;
    clipHi = 1;
    if (clip(u0, du, -this.hl, this.hl) && clip(v0, dv, -this.ht, this.ht)) return 0;
    let best = Math.min(this.localDistance(u0, v0), this.localDistance(u0 + du, v0 + dv));
    const lengthSq = du * du + dv * dv;
    if (lengthSq > 0) {
      for (let corner = 0; corner < 4; corner++) {
        const cu = corner & 1 ? this.hl : -this.hl;
        const cv = corner & 2 ? this.ht : -this.ht;
        const t = clamp(((cu - u0) * du + (cv - v0) * dv) / lengthSq, 0, 1);
        best = Math.min(best, Math.hypot(u0 + du * t - cu, v0 + dv * t - cv));
      }
    }
    return best;
  }
}

const NO_WALLS = Object.freeze([]);
const SQRT2 = Math.SQRT2;

function bodyMargin(radius) {
  return radius * SQRT2 + 1;
}

// The nearest point that slideNormal met so far, as the normal from it.
let nearest = Infinity;
let nearestX = 0;
let nearestY = 0;
function consider(x, y, px, py, r) {
  const d = Math.hypot(x - px, y - py);
  if (d > EPSILON && d <= r && d < nearest) {
    nearest = d;
    nearestX = (x - px) / d;
    nearestY = (y - py) / d;
  }
}

function sealed(wall) {
  return wall.seals !== undefined && wall.seals !== null && wall.seals.length > 0;
}

// The walls of one match, with the collision queries of the walker, the
// flights and the line-of-sight test. `clock` gives the page's time in
// milliseconds; a wall's height is read from it at every query, so walls
// grow without updates.
export class SpellWalls {
  #clock;
  #walls = new Map();
  #boxes = NO_WALLS;
  #near = [];

  constructor(clock = () => performance.now()) {
    this.#clock = clock;
  }

  get size() {
    return this.#walls.size;
  }

  all() {
    return [...this.#walls.values()];
  }

  get(id) {
    return this.#walls.get(id);
  }

  // Adds a wall, replacing the one with its id.
  add(wall) {
    this.#walls.set(wall.id, wall);
    this.#rebuild();
    return wall;
  }

  delete(id) {
    const had = this.#walls.delete(id);
    if (had) this.#rebuild();
    return had;
  }

  clear() {
    this.#walls.clear();
    this.#rebuild();
  }

  #rebuild() {
    this.#boxes = [...this.#walls.values()].map((wall) => new WallBox(wall));
  }

  // The cached boxes round the walls' footprints: [{id, x0, y0, x1, y1}].
  boxes() {
    return this.#boxes.map((box) => {
      box.refresh();
      return { id: box.wall.id, x0: box.x0, y0: box.y0, x1: box.x1, y1: box.y1 };
    });
  }

  // The wall's height now.
  height(wall) {
    return wallHeight(wall, this.#clock());
  }

  // Whether a wall stands in the way of a body with its feet at `feet` and
  // `bodyHeight` tall: it rises more than a step above the feet and its base
  // is below the head.
  #overlaps(wall, now, feet, bodyHeight) {
    return wall.z + wallHeight(wall, now) - feet > STEP_OVER && wall.z < feet + bodyHeight;
  }

  // The boxes of the solid walls, and of those `filter` accepts, that come
  // within reach of a body of radius r moving from (x0, y0) to (x1, y1) (of
  // their seals too, where they have some) and stand in its way between
  // `feet` and the head. The list is reused by the next query.
  #inWay(x0, y0, x1, y1, feet, bodyHeight, r, filter) {
    const boxes = this.#boxes;
    const near = this.#near;
    near.length = 0;
    if (boxes.length === 0) return near;
    const margin = bodyMargin(r);
    const qx0 = Math.min(x0, x1);
    const qx1 = Math.max(x0, x1);
    const qy0 = Math.min(y0, y1);
    const qy1 = Math.max(y0, y1);
    let now;
    for (let i = 0; i < boxes.length; i++) {
      const box = boxes[i];
      const wall = box.wall;
      if (wall.cv !== 0 && !filter?.(wall)) continue;
      box.refresh();
      if (box.misses(qx0, qy0, qx1, qy1, sealed(wall) ? Math.max(margin, SEAL_MARGIN) : margin)) continue;
      now ??= this.#clock();
      if (this.#overlaps(wall, now, feet, bodyHeight)) near.push(box);
    }
    return near;
  }

  // Whether a solid wall stops a body of radius r moving from (x0, y0) to
  // (x1, y1). A body already touching a wall may move away from it or along
  // it, but not into it; nor across a wall's seals.
  blocksStep(x0, y0, x1, y1, feet, bodyHeight, r = QUERY_RADIUS) {
    const near = this.#inWay(x0, y0, x1, y1, feet, bodyHeight, r, undefined);
    for (let i = 0; i < near.length; i++) {
      const box = near[i];
      const wall = box.wall;
      if (sealed(wall) && crossesSeal(wall.seals, x0, y0, x1, y1)) return true;
      const d1 = box.distance(x1, y1);
      const d0 = box.distance(x0, y0);
      if (d1 >= r) {
        if (d0 >= r && box.segmentDistance(x0, y0, x1, y1) <= Math.max(0, r - 1)) return true;
      } else if (d1 < d0 - EPSILON) {
        return true;
      }
    }
    return false;
  }

  // Walks the faces of the wading walls (a collision velocity) that the move
  // crosses within the height range: calls `found` (t, cv) for each and
  // gives the smallest cv met, or Infinity.
  #wade(x0, y0, x1, y1, z, height, found) {
    const boxes = this.#boxes;
    if (boxes.length === 0 || (x0 === x1 && y0 === y1)) return Infinity;
    const qx0 = Math.min(x0, x1);
    const qx1 = Math.max(x0, x1);
    const qy0 = Math.min(y0, y1);
    const qy1 = Math.max(y0, y1);
    let cap = Infinity;
    let now;
    for (let i = 0; i < boxes.length; i++) {
      const box = boxes[i];
      const wall = box.wall;
      if (wall.cv === 0) continue;
      box.refresh();
      if (box.misses(qx0, qy0, qx1, qy1, 1)) continue;
      now ??= this.#clock();
      if (!(wall.z < z + height && wall.z + wallHeight(wall, now) > z)) continue;
      const u0 = box.u(x0, y0);
      const v0 = box.v(x0, y0);
      const du = box.u(x1, y1) - u0;
      const dv = box.v(x1, y1) - v0;
      const hl = box.hl;
      const thick = isThick(wall);
      const d = thick ? wall.thick / 2 : 0;
      // Faces along the wall (v = -d and +d, or v = 0 for a thin wall), then
      // its ends (u = -hl and +hl) when thick.
      for (let face = 0; face < (thick ? 4 : 1); face++) {
        const alongFace = face < 2;
        const level = alongFace ? (face === 0 ? -d : d) : face === 2 ? -hl : hl;
        const o = alongFace ? v0 : u0;
        const dd = alongFace ? dv : du;
        if (dd === 0) continue;
        const t = (level - o) / dd;
        if (!(t > 0 && t <= 1)) continue;
        const at = alongFace ? u0 + du * t : v0 + dv * t;
        if (Math.abs(at) > (alongFace ? hl : d)) continue;
        if (wall.cv < cap) cap = wall.cv;
        if (found) found(t, wall.cv);
      }
    }
    return cap;
  }

  // The faces of wading walls that a move crosses, by fraction along the
  // move: [{t, cv}].
  crossings(x0, y0, x1, y1, z, height) {
    const list = [];
    this.#wade(x0, y0, x1, y1, z, height, (t, cv) => list.push({ t, cv }));
    return list.sort((a, b) => a.t - b.t);
  }

  // The speed cap of the slowest wading wall that the move crosses, or
  // Infinity.
  crossCap(x0, y0, x1, y1, z, height) {
    return this.#wade(x0, y0, x1, y1, z, height, undefined);
  }

  // The first wall, of the solid ones and those that `filter` accepts, that
  // a body of radius r moving from (x0, y0) to (x1, y1) would touch on its
  // way (or cross a seal of), or nothing.
  acrossWall(x0, y0, x1, y1, feet, bodyHeight, r = QUERY_RADIUS, filter) {
    const near = this.#inWay(x0, y0, x1, y1, feet, bodyHeight, r, filter);
    for (let i = 0; i < near.length; i++) {
      const box = near[i];
      const wall = box.wall;
      // The swept circle covers the destination too.
      if (box.segmentDistance(x0, y0, x1, y1) < r) return wall;
      if (sealed(wall) && crossesSeal(wall.seals, x0, y0, x1, y1)) return wall;
    }
    return undefined;
  }

  // The nearest wall (of those `filter` accepts) that the segment enters, as
  // a box from its base to its height now: {wall, t}, or nothing.
  segment(x0, y0, z0, x1, y1, z1, filter) {
    const boxes = this.#boxes;
    if (boxes.length === 0) return undefined;
    const qx0 = Math.min(x0, x1);
    const qx1 = Math.max(x0, x1);
    const qy0 = Math.min(y0, y1);
    const qy1 = Math.max(y0, y1);
    let best;
    let bestT = Infinity;
    let now;
    for (let i = 0; i < boxes.length; i++) {
      const box = boxes[i];
      const wall = box.wall;
      if (filter && !filter(wall)) continue;
      box.refresh();
      if (box.misses(qx0, qy0, qx1, qy1, 1)) continue;
      const u0 = box.u(x0, y0);
      const v0 = box.v(x0, y0);
      clipLo = 0;
      clipHi = 1;
      if (!clip(u0, box.u(x1, y1) - u0, -box.hl, box.hl)) continue;
      if (!clip(v0, box.v(x1, y1) - v0, -box.ht, box.ht)) continue;
      if (clipLo >= bestT) continue;
      now ??= this.#clock();
      if (!clip(z0, z1 - z0, wall.z, wall.z + wallHeight(wall, now))) continue;
      best = wall;
      bestT = clipLo;
    }
    return best ? { wall: best, t: bestT } : undefined;
  }

  // The unit normal {nx, ny} from the nearest point of a solid wall (or of
  // its seals) within radius r towards the body at (x, y), or nothing: the
  // walker slides along it.
  slideNormal(x, y, feet, bodyHeight, r = QUERY_RADIUS) {
    const near = this.#inWay(x, y, x, y, feet, bodyHeight, r, undefined);
    nearest = Infinity;
    for (let i = 0; i < near.length; i++) {
      const box = near[i];
      const wall = box.wall;
      const u = clamp(box.u(x, y), -box.hl, box.hl);
      const v = clamp(box.v(x, y), -box.ht, box.ht);
      consider(x, y, wall.x + box.lx * u + box.fx * v, wall.y + box.ly * u + box.fy * v, r);
      if (!sealed(wall)) continue;
      for (const seal of wall.seals) {
        const sx = seal.x2 - seal.x1;
        const sy = seal.y2 - seal.y1;
        const lengthSq = sx * sx + sy * sy;
        const t = lengthSq > 0 ? clamp(((x - seal.x1) * sx + (y - seal.y1) * sy) / lengthSq, 0, 1) : 0;
        consider(x, y, seal.x1 + sx * t, seal.y1 + sy * t, r);
      }
    }
    return nearest === Infinity ? undefined : { nx: nearestX, ny: nearestY };
  }
}
