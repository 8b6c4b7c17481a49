// Spells in flight, as headless geometry: the aim vector, the pattern in
// which a projectile spell releases its projectiles, one flight stepped
// through the arena with its stops, the swept hit against bodies, the
// line-of-sight test, bolts and homing, and the ways of choosing the body
// under the aim. The spell-effect manager steps the flights every frame; the
// controller's casting, the spell walls and the shrine rules ask the aim and
// sight tests.
//
// Everything here is pure apart from the flight record it advances: it reads
// the arena (grid, doors and thin walls, spell walls, obstacles, props and
// physics) and never changes it. Any of the arena's parts but the grid may be
// missing.
//
// A flight (one projectile in the air):
//   {group, index, spellId, owner, team,
//    x, y, z (its centre), vx, vy, vz (units per second), gravity,
//    maxStep (the floor step it rolls over; 0 or less: it stops on the floor),
//    rh, rv (horizontal and vertical half-size), ageMs, lifeMs (0: 8,000 ms),
//    travelled, ethereal, ox, oy, oz (the caster's eye), done}
// A stop: {x, y, z, kind}, kind "player" (with `target`, the body's id),
//   "outside", "floor", "wall", "ceiling", "thin", "spellWall" (with `wall`,
//   the spell wall's id) or "expired".
// A body: {id, x, y, z (feet), half, height, round (true: an upright cylinder
//   of radius `half`; false: a box of half-width `half`)}.
// Directions in 4096 units to a full turn (0 looks along +y, growing
// directions turn towards -x); pitch in degrees, up positive.

import { spellProp } from '../game/spells/spellBook.js';
import { CROUCH_HIT_HEIGHT, HIT_HEIGHT, obstacleSegmentHit, propSegmentHit } from '../world/walker.js';

const CELL = 64;
const TURN = 4096;
const DEG = Math.PI / 180;

export const PROJECTILE_GRAVITY = 256;
// A spell's `velocity` times this is its speed in units per second.
export const VELOCITY_SCALE = 1.085;
export const SUB_STEP = 2;
export const DEFAULT_LIFE_MS = 8000;
export const BOLT_HALF = 2;
export const AIM_ASSIST_SHAPE = Object.freeze({ across: 16, updown: 30 });
export const HOMING_STEP_S = 0.033;
// A target is never led as if it moved faster than this.
export const LEAD_SPEED_CAP = 400;
export const DEFAULT_CONE_DEG = 10;
export const HIT_RADIUS = 18;
export const HIT_RADIUS_CROUCH = 22;
// clearLine samples the cells it cannot pass at once this often.
const SIGHT_STEP = 4;
const MAX_PITCH = 89;
const AIM_RAY_LIFE_MS = 1000;

function clamp(value, lo, hi) {
  return value < lo ? lo : value > hi ? hi : value;
}

// --- aim ------------------------------------------------------------------------

// The unit vector of a direction and a pitch in degrees: {x, y, z}.
export function aimVector(direction, pitchDeg) {
  const theta = ((direction & (TURN - 1)) / TURN) * 2 * Math.PI;
  const phi = clamp(pitchDeg || 0, -MAX_PITCH, MAX_PITCH) * DEG;
  const c = Math.cos(phi);
  return { x: -Math.sin(theta) * c, y: Math.cos(theta) * c, z: Math.sin(phi) };
}

// The direction (4096 units) of a horizontal offset.
function directionOf(dx, dy) {
  return (Math.round((Math.atan2(-dx, dy) / (2 * Math.PI)) * TURN + TURN) & (TURN - 1));
}

// Every flight record is made here, so that all have one shape.
export function makeFlight(group, index, spellId, owner, team, x, y, z, vx, vy, vz, gravity, maxStep, rh, rv, lifeMs, ethereal, ox, oy, oz) {
  return {
    group, index, spellId, owner, team,
    x, y, z, vx, vy, vz,
    gravity, maxStep, rh, rv,
    ageMs: 0, lifeMs, travelled: 0, ethereal,
    ox, oy, oz, done: false,
  };
}

// --- projectile patterns ----------------------------------------------------------

// The offsets (along the aim, to the right, upwards) of a pattern's
// projectiles, by the spell's `side_by_side`.
function patternOffsets(layout, count, spacing) {
  const offsets = [];
  if (layout === 1 || layout === 4) {
    const drop = layout === 4 ? -spacing : 0;
    offsets.push([0, -spacing / 2, drop], [0, spacing / 2, drop]);
    if (layout === 4) offsets.push([0, 0, 0]);
    while (offsets.length < count) offsets.push([0, 0, 0]);
  } else if (layout === 2) {
    for (let i = 0; i < count; i++) offsets.push([0, 0, (i - (count - 1) / 2) * spacing]);
  } else {
    for (let i = 0; i < count; i++) offsets.push([(count - 1 - i) * spacing, 0, 0]);
  }
  return offsets.slice(0, count);
}

// The flights a projectile spell releases for a cast {group, owner, team, x,
// y, z (feet), eye (eye height above the feet), direction, pitch}.
export function flightPattern(spell, cast) {
  const s = aimVector(cast.direction, cast.pitch);
  const flat = Math.hypot(s.x, s.y);
  const fx = flat > 0 ? s.x / flat : s.x;
  const fy = flat > 0 ? s.y / flat : s.y;
  // To the right of the aim.
  const wx = fy;
  const wy = -fx;
  const count = Math.max(1, spellProp(spell, 'num_projectiles'));
  const spacing = spellProp(spell, 'projectile_spacing');
  const reach = spellProp(spell, 'cast_distance');
  const velocity = spellProp(spell, 'velocity');
  // A negative velocity sends the projectiles backwards from their start.
  const speed = (velocity < 0 ? velocity : Math.max(1, velocity)) * VELOCITY_SCALE;
  const gravity = spellProp(spell, 'gravity') !== 0;
  const rh = Math.max(2, spellProp(spell, 'width')) / 2;
  const rv = Math.max(2, spellProp(spell, 'tall')) / 2;
  const maxStep = spellProp(spell, 'max_step');
  const lifeMs = spellProp(spell, 'duration_timer');
  const ethereal = !!spell.ethereal;
  const ex = cast.x;
  const ey = cast.y;
  const ez = cast.z + (cast.eye ?? 0);
  const sx = ex + s.x * reach;
  const sy = ey + s.y * reach;
  const sz = ez + s.z * reach;
  return patternOffsets(spellProp(spell, 'side_by_side'), count, spacing).map(([a, b, c], i) =>
    makeFlight(
      cast.group ?? 0, i, spell.id, cast.owner ?? 0, cast.team ?? 0,
      sx + a * s.x + b * wx, sy + a * s.y + b * wy, sz + a * s.z + c,
      s.x * speed, s.y * speed, s.z * speed,
      gravity, maxStep, rh, rv, lifeMs, ethereal, ex, ey, ez,
    ));
}

// --- the world ----------------------------------------------------------------------

const surface = {};

// What stops a point: nothing (free), "outside" (beyond the grid or in a
// void cell), "wall", "floor" or "ceiling".
export function cellBlock(arena, x, y, z) {
  const grid = arena.grid;
  const cx = Math.floor(x / CELL);
  const cy = Math.floor(y / CELL);
  if (grid.isVoid(cx, cy)) return 'outside';
  if (grid.openAt(cx, cy, z)) return undefined;
  const s = grid.surfaceAtHeight(x, y, z, 0, surface);
  if (s.floorH >= s.ceilH) return 'wall';
  if (z < s.floorH) return 'floor';
  if (z >= s.ceilH) return 'ceiling';
  return undefined;
}

// Thin walls of no thickness (plain walls drawn as decals) let spells pass.
let thickMet = false;
function meetThin(thin) {
  if (thin.effectiveThickness() > 0) thickMet = true;
}

// Whether the segment crosses a thin wall with some thickness at the height
// where it crosses. Open doors let it through, and with `through` so do the
// doors that can be opened.
export function crossesThinWall(arena, x0, y0, z0, x1, y1, z1, through = false) {
  const doors = arena.doors;
  if (!doors) return false;
  thickMet = false;
  doors.blocksSegment(x0, y0, x1, y1, z0, 0, z1, through, meetThin);
  return thickMet;
}

// Whether a thin wall stands between the point and the body's axis, at the
// point's height kept inside the body.
export function thinWallBetween(arena, x, y, z, body, through = false) {
  const h = clamp(z, body.z + 1, body.z + body.height - 1);
  return crossesThinWall(arena, x, y, h, body.x, body.y, h, through);
}

// Filters of the spell walls that each wall mode counts.
const WALL_FILTERS = {
  all: undefined,
  solid: (wall) => wall.cv === 0,
  opaque: (wall) => wall.cv === 0 && !wall.seeThrough,
};

// The sample index (from p on) of the last sample of the segment that lies in
// cell (cx, cy); samples at q / n of the way.
function lastInCell(x0, y0, dx, dy, n, p, cx, cy) {
  const tx = dx > 0 ? ((cx + 1) * CELL - x0) / dx : dx < 0 ? (cx * CELL - x0) / dx : Infinity;
  const ty = dy > 0 ? ((cy + 1) * CELL - y0) / dy : dy < 0 ? (cy * CELL - y0) / dy : Infinity;
  const exit = Math.min(tx, ty);
  let k = exit === Infinity ? n - 1 : clamp(Math.ceil(exit * n) - 1, p, n - 1);
  // A sample that lies exactly on the cell's far edge may be computed a hair
  // beyond it: it belongs to the next cell. (One computed a hair short only
  // makes a run of its own.)
  while (k > p && (Math.floor((x0 + (dx * k) / n) / CELL) !== cx || Math.floor((y0 + (dy * k) / n) / CELL) !== cy)) k--;
  return k;
}

// The grid part of the line test: a run of samples inside one cell that is
// open at both ends of the run is passed at once; other cells are tested
// sample by sample. The end points themselves are not tested.
function gridClear(arena, x0, y0, z0, x1, y1, z1) {
  const grid = arena.grid;
  const dx = x1 - x0;
  const dy = y1 - y0;
  const dz = z1 - z0;
  const n = Math.max(1, Math.ceil(Math.hypot(dx, dy, dz) / SIGHT_STEP));
  let p = 1;
  while (p < n) {
    const cx = Math.floor((x0 + (dx * p) / n) / CELL);
    const cy = Math.floor((y0 + (dy * p) / n) / CELL);
    if (cx < 0 || cy < 0 || cx >= grid.width || cy >= grid.height) return false;
    const k = lastInCell(x0, y0, dx, dy, n, p, cx, cy);
    const zp = z0 + (dz * p) / n;
    const zk = z0 + (dz * k) / n;
    if (!grid.isVoid(cx, cy) && grid.openAt(cx, cy, zp) && grid.openAt(cx, cy, zk)) {
      p = k + 1;
      continue;
    }
    for (let q = p; q <= k; q++) {
      if (cellBlock(arena, x0 + (dx * q) / n, y0 + (dy * q) / n, z0 + (dz * q) / n) !== undefined) return false;
    }
    p = k + 1;
  }
  return true;
}

// Whether the segment is clear: of the spell walls that the wall mode counts
// ("solid" the solid ones, "opaque" the solid ones that cannot be seen
// through, "all" every one, "none" none), obstacles, props that stop spells,
// the grid and thin walls. With `through`, doors that can be opened count as
// open.
export function clearLine(arena, x0, y0, z0, x1, y1, z1, through = false, mode = 'solid') {
  const walls = arena.walls;
  if (walls && mode !== 'none' && walls.size > 0) {
    const filter = Object.hasOwn(WALL_FILTERS, mode) ? WALL_FILTERS[mode] : WALL_FILTERS.solid;
    if (walls.segment(x0, y0, z0, x1, y1, z1, filter)) return false;
  }
  if (obstacleSegmentHit(arena, x0, y0, z0, x1, y1, z1, 0) !== undefined) return false;
  if (propSegmentHit(arena, x0, y0, z0, x1, y1, z1, 0) !== undefined) return false;
  if (!gridClear(arena, x0, y0, z0, x1, y1, z1)) return false;
  return !crossesThinWall(arena, x0, y0, z0, x1, y1, z1, through);
}

// --- bodies ---------------------------------------------------------------------------

// The body shape of the arena rules' hit radius, standing or crouching.
export function hitShape(rules, crouching) {
  const radius = crouching ? (rules?.hitRadiusCrouch ?? HIT_RADIUS_CROUCH) : (rules?.hitRadius ?? HIT_RADIUS);
  return { half: Math.max(1, radius), height: crouching ? CROUCH_HIT_HEIGHT : HIT_HEIGHT, round: true };
}

// The fraction (0..1) of the motion (dx, dy, dz) from (x, y, z) at which a
// point grown by `rh` sideways and `rv` up and down first meets the body, or
// nothing.
export function sweptHit(x, y, z, dx, dy, dz, rh, rv, body) {
  let lo = 0;
  let hi = 1;
  // The vertical slab, from below the feet to above the head.
  const bottom = body.z - rv;
  const top = body.z + body.height + rv;
  if (Math.abs(dz) < 1e-12) {
    if (z < bottom || z > top) return undefined;
  } else {
    const a = (bottom - z) / dz;
    const b = (top - z) / dz;
    lo = Math.max(lo, Math.min(a, b));
    hi = Math.min(hi, Math.max(a, b));
    if (lo > hi) return undefined;
  }
  const reach = body.half + rh;
  const ox = x - body.x;
  const oy = y - body.y;
  if (body.round) {
    const a = dx * dx + dy * dy;
    const c = ox * ox + oy * oy - reach * reach;
    if (a < 1e-12) {
      if (c > 0) return undefined;
    } else {
      const b = 2 * (ox * dx + oy * dy);
      const disc = b * b - 4 * a * c;
      if (disc < 0) return undefined;
      const root = Math.sqrt(disc);
      const t0 = (-b - root) / (2 * a);
      const t1 = (-b + root) / (2 * a);
      if (t0 > lo) lo = t0;
      if (t1 < hi) hi = t1;
    }
  } else {
    for (let axis = 0; axis < 2; axis++) {
      const o = axis === 0 ? ox : oy;
      const d = axis === 0 ? dx : dy;
      if (Math.abs(d) < 1e-12) {
        if (o < -reach || o > reach) return undefined;
        continue;
      }
      const a = (-reach - o) / d;
      const b = (reach - o) / d;
      lo = Math.max(lo, Math.min(a, b));
      hi = Math.min(hi, Math.max(a, b));
    }
  }
  return lo <= hi ? lo : undefined;
}

function contains(body, x, y, z) {
  if (z < body.z || z > body.z + body.height) return false;
  const dx = x - body.x;
  const dy = y - body.y;
  if (body.round) return dx * dx + dy * dy <= body.half * body.half;
  return Math.abs(dx) <= body.half && Math.abs(dy) <= body.half;
}

// --- stepping a flight ------------------------------------------------------------------

function stopAt(flight, x, y, z, kind) {
  flight.x = x;
  flight.y = y;
  flight.z = z;
  flight.done = true;
  return { x, y, z, kind };
}

const NO_BODIES = Object.freeze([]);
// The bodies near a step's path; reused from step to step.
const near = [];

// Advances the flight by `dt` seconds against the bodies: a stop, or nothing
// while it flies on. With `through`, doors that can be opened let it pass.
export function stepFlight(arena, flight, dt, bodies, through = false) {
  if (flight.done) return undefined;
  flight.ageMs += dt * 1000;
  const life = flight.lifeMs > 0 ? flight.lifeMs : DEFAULT_LIFE_MS;
  if (flight.gravity) flight.vz -= PROJECTILE_GRAVITY * (arena.physics?.projectileGravity ?? 1) * dt;
  const mx = flight.vx * dt;
  const my = flight.vy * dt;
  const mz = flight.vz * dt;
  const n = Math.max(1, Math.ceil(Math.hypot(mx, my, mz) / SUB_STEP));
  const sx = mx / n;
  const sy = my / n;
  const sz = mz / n;
  const rh = flight.rh;
  const rv = flight.rv;

  let list = bodies ?? NO_BODIES;
  if (list.length > 2) {
    const grow = rh + 1;
    const x0 = Math.min(flight.x, flight.x + mx) - grow;
    const x1 = Math.max(flight.x, flight.x + mx) + grow;
    const y0 = Math.min(flight.y, flight.y + my) - grow;
    const y1 = Math.max(flight.y, flight.y + my) + grow;
    near.length = 0;
    for (const body of list) {
      if (body.x + body.half < x0 || body.x - body.half > x1 || body.y + body.half < y0 || body.y - body.half > y1) continue;
      near.push(body);
    }
    list = near;
  }

  const walls = arena.walls;
  const grid = arena.grid;
  for (let i = 0; i < n; i++) {
    const px = flight.x;
    const py = flight.y;
    const pz = flight.z;
    const qx = px + sx;
    const qy = py + sy;
    let qz = pz + sz;

    let hit;
    let hitT = Infinity;
    for (let b = 0; b < list.length; b++) {
      const body = list[b];
      const t = sweptHit(px, py, pz, sx, sy, sz, rh, rv, body);
      if (t === undefined || t >= hitT) continue;
      if (!flight.ethereal && thinWallBetween(arena, px + sx * t, py + sy * t, pz + sz * t, body, through)) continue;
      hit = body;
      hitT = t;
    }
    if (hit) {
      flight.travelled += Math.hypot(sx, sy, sz) * hitT;
      const stop = stopAt(flight, px + sx * hitT, py + sy * hitT, pz + sz * hitT, 'player');
      stop.target = hit.id;
      return stop;
    }

    if (flight.ethereal) {
      if (cellBlock(arena, qx, qy, qz) === 'outside') return stopAt(flight, px, py, pz, 'outside');
    } else {
      if (flight.gravity) {
        // The upper storey counts once the flight could roll up onto its roof.
        const s = grid.surfaceAtHeight(qx, qy, Math.max(qz, pz) - rv, flight.maxStep, surface);
        const floor = s.floorH;
        const bottom = qz - rv;
        if (bottom - floor <= 1 && floor - bottom <= flight.maxStep + rv && floor < s.ceilH) {
          qz = floor + 1 + rv;
          if (flight.maxStep <= 0) return stopAt(flight, qx, qy, qz, 'floor');
          if (flight.vz < 0) flight.vz = 0;
        }
      }
      const block = cellBlock(arena, qx, qy, qz);
      if (block !== undefined) return stopAt(flight, px, py, pz, block);
      if (crossesThinWall(arena, px, py, pz, qx, qy, qz, through)) return stopAt(flight, px, py, pz, 'thin');
      const dx = qx - px;
      const dy = qy - py;
      const dz = qz - pz;
      if (walls && walls.size > 0) {
        const met = walls.segment(px, py, pz, qx, qy, qz);
        if (met) {
          const stop = stopAt(flight, px + dx * met.t, py + dy * met.t, pz + dz * met.t, 'spellWall');
          stop.wall = met.wall.id;
          return stop;
        }
      }
      const o = obstacleSegmentHit(arena, px, py, pz, qx, qy, qz, rh);
      const p = propSegmentHit(arena, px, py, pz, qx, qy, qz, rh);
      if (o !== undefined || p !== undefined) {
        const t = Math.min(o ?? Infinity, p ?? Infinity);
        return stopAt(flight, px + dx * t, py + dy * t, pz + dz * t, 'thin');
      }
    }
    flight.travelled += Math.hypot(qx - px, qy - py, qz - pz);
    flight.x = qx;
    flight.y = qy;
    flight.z = qz;
  }
  if (flight.ageMs >= life) return stopAt(flight, flight.x, flight.y, flight.z, 'expired');
  return undefined;
}

// A projectile starts `cast_distance` ahead of the eye, maybe beyond a wall
// or a body: a straight copy flies from the eye to its start first, against
// the bodies that do not hold the eye (the caster's own). When the copy
// stops, the projectile ends there: the stop, or nothing.
export function launchSweep(arena, flight, bodies, through = false) {
  if (flight.done) return undefined;
  if (flight.x === flight.ox && flight.y === flight.oy && flight.z === flight.oz) return undefined;
  // The copy lives the default life: one of the projectile's own, shorter
  // than the copy's second, would end it at its start as "expired".
  const copy = makeFlight(
    flight.group, flight.index, flight.spellId, flight.owner, flight.team,
    flight.ox, flight.oy, flight.oz,
    flight.x - flight.ox, flight.y - flight.oy, flight.z - flight.oz,
    false, flight.maxStep, flight.rh, flight.rv, 0, flight.ethereal,
    flight.ox, flight.oy, flight.oz,
  );
  const others = (bodies ?? []).filter((body) => !contains(body, flight.ox, flight.oy, flight.oz));
  const stop = stepFlight(arena, copy, 1, others, through);
  if (!stop) return undefined;
  stopAt(flight, stop.x, stop.y, stop.z, stop.kind);
  return stop;
}

// --- bolts, aim rays, leads and homing --------------------------------------------------

// A bolt's speed in units per second: its range over its time.
export function boltSpeed(spell) {
  return spellProp(spell, 'range') / Math.max(0.05, spellProp(spell, 'max_timer') / 1000);
}

// The flight of a bolt cast {from, direction, pitch, speed?} (and optionally
// group, index, owner, team): straight, no gravity, alive until it has flown
// its range.
export function boltFlight(spell, cast) {
  const v = aimVector(cast.direction, cast.pitch);
  const speed = Math.max(1, cast.speed > 0 ? cast.speed : boltSpeed(spell));
  const from = cast.from;
  const lifeMs = Math.max(1, (Math.max(1, spellProp(spell, 'range')) / speed) * 1000);
  return makeFlight(
    cast.group ?? 0, cast.index ?? 0, spell.id, cast.owner ?? 0, cast.team ?? 0,
    from.x, from.y, from.z, v.x * speed, v.y * speed, v.z * speed,
    false, 0, BOLT_HALF, BOLT_HALF, lifeMs, !!spell.ethereal, from.x, from.y, from.z,
  );
}

// Where a ray along the aim from `from` (x, y, z) stops within `length`
// units: a stop with `distance`. `shape` {across, updown} widens the ray
// (2 and 2 without one); the controller passes AIM_ASSIST_SHAPE when the
// arena's aim assist is on.
export function aimRay(arena, from, direction, pitch, length, bodies, shape) {
  const v = aimVector(direction, pitch);
  const flight = makeFlight(
    0, 0, 0, 0, 0, from.x, from.y, from.z, v.x * length, v.y * length, v.z * length,
    false, 0, shape?.across ?? BOLT_HALF, shape?.updown ?? BOLT_HALF, AIM_RAY_LIFE_MS, false, from.x, from.y, from.z,
  );
  const stop = stepFlight(arena, flight, 1, bodies) ?? { x: flight.x, y: flight.y, z: flight.z, kind: 'expired' };
  stop.distance = Math.min(length, Math.hypot(stop.x - from.x, stop.y - from.y, stop.z - from.z));
  return stop;
}

// The point to aim at so that a shot of `speed` from `from` meets a target
// {x, y, z (feet), height, vx, vy} moving on as it moves now (at most
// LEAD_SPEED_CAP): {x, y, z}.
export function leadPoint(target, from, speed) {
  const cx = target.x;
  const cy = target.y;
  const cz = target.z + target.height / 2;
  let vx = target.vx ?? 0;
  let vy = target.vy ?? 0;
  const v = Math.hypot(vx, vy);
  if (v > LEAD_SPEED_CAP) {
    vx *= LEAD_SPEED_CAP / v;
    vy *= LEAD_SPEED_CAP / v;
  }
  if (!(v > 1e-6 && speed > 0)) return { x: cx, y: cy, z: cz };
  const time = Math.hypot(cx - from.x, cy - from.y, cz - from.z) / speed;
  return { x: cx + vx * time, y: cy + vy * time, z: cz };
}

// Turns a homing flight towards the point by at most `turnDegS` degrees a
// second, keeping its speed, when the point lies within `coneDeg` of its
// course and (with an arena) in sight. Whether it turned.
export function steerFlight(arena, flight, point, dt, homing) {
  const cone = homing?.coneDeg ?? 0;
  const rate = homing?.turnDegS ?? 0;
  if (!(cone > 0 && rate > 0) || flight.done) return false;
  const speed = Math.hypot(flight.vx, flight.vy, flight.vz);
  if (!(speed > 0)) return false;
  const tx = point.x - flight.x;
  const ty = point.y - flight.y;
  const tz = point.z - flight.z;
  const away = Math.hypot(tx, ty, tz);
  if (away < 1) return false;
  const ax = flight.vx / speed;
  const ay = flight.vy / speed;
  const az = flight.vz / speed;
  const bx = tx / away;
  const by = ty / away;
  const bz = tz / away;
  const cos = clamp(ax * bx + ay * by + az * bz, -1, 1);
  const angle = Math.acos(cos) / DEG;
  if (angle < 1e-9 || angle > cone) return false;
  // The unit vector at right angles to the course, towards the point, in
  // the plane they span.
  let px = bx - cos * ax;
  let py = by - cos * ay;
  let pz = bz - cos * az;
  const across = Math.hypot(px, py, pz);
  if (across < 1e-12) return false;
  if (arena && !clearLine(arena, flight.x, flight.y, flight.z, point.x, point.y, point.z)) return false;
  px /= across;
  py /= across;
  pz /= across;
  const turn = Math.min(angle, rate * dt) * DEG;
  const c = Math.cos(turn) * speed;
  const s = Math.sin(turn) * speed;
  flight.vx = ax * c + px * s;
  flight.vy = ay * c + py * s;
  flight.vz = az * c + pz * s;
  return true;
}

// --- the body under the aim ------------------------------------------------------------

// The first body on the aim line from the eye {x, y, z} within `length`,
// the line `radius` wide: {id, distance}, or nothing. With an arena only the
// nearest body is tried, and it counts only when the line reaches a point 1
// unit short of it (walls counted by `wallMode`) with no thin wall between
// that point and the body.
export function rayBody(arena, eye, direction, pitch, length, bodies, radius = 0, wallMode = 'solid') {
  const v = aimVector(direction, pitch);
  const mx = v.x * length;
  const my = v.y * length;
  const mz = v.z * length;
  let best;
  let bestT = Infinity;
  for (const body of bodies ?? []) {
    const t = sweptHit(eye.x, eye.y, eye.z, mx, my, mz, radius, radius, body);
    if (t !== undefined && t < bestT) {
      best = body;
      bestT = t;
    }
  }
  if (!best) return undefined;
  const distance = bestT * length;
  if (arena) {
    const short = Math.max(0, distance - 1);
    const x = eye.x + v.x * short;
    const y = eye.y + v.y * short;
    const z = eye.z + v.z * short;
    if (!clearLine(arena, eye.x, eye.y, eye.z, x, y, z, false, wallMode)) return undefined;
    if (thinWallBetween(arena, x, y, z, best)) return undefined;
  }
  return { id: best.id, distance };
}

// The body in sight closest to the aim line within `coneDeg` of it, its
// centre 1 to `maxDistance` units from the eye; of bodies equally off the
// aim the first in the list. {id, distance, direction, pitchDeg} aiming at
// its centre, or nothing.
export function coneBody(arena, eye, direction, pitch, maxDistance, bodies, coneDeg = DEFAULT_CONE_DEG) {
  const v = aimVector(direction, pitch);
  const least = Math.cos(coneDeg * DEG);
  let best;
  let bestCos = -Infinity;
  let bestDistance = 0;
  for (const body of bodies ?? []) {
    const dx = body.x - eye.x;
    const dy = body.y - eye.y;
    const dz = body.z + body.height / 2 - eye.z;
    const distance = Math.hypot(dx, dy, dz);
    if (distance < 1 || distance > maxDistance) continue;
    const cos = (dx * v.x + dy * v.y + dz * v.z) / distance;
    if (cos < least || cos <= bestCos) continue;
    if (arena && !clearLine(arena, eye.x, eye.y, eye.z, body.x, body.y, body.z + body.height / 2)) continue;
    best = body;
    bestCos = cos;
    bestDistance = distance;
  }
  if (!best) return undefined;
  const dx = best.x - eye.x;
  const dy = best.y - eye.y;
  const dz = best.z + best.height / 2 - eye.z;
  return {
    id: best.id,
    distance: bestDistance,
    direction: directionOf(dx, dy),
    pitchDeg: Math.atan2(dz, Math.hypot(dx, dy)) / DEG,
  };
}

// How far an extent [lo, hi] lies from the view's centre.
function offCentre(lo, hi) {
  if (lo <= 0 && hi >= 0) return 0;
  return Math.min(Math.abs(lo), Math.abs(hi));
}

// The body nearest the crosshair on screen: {id, distance, offset}, or
// nothing. `halfView` {x, y} holds the view's half-extents as tangents. A
// `project` (x, y, z) → {x, y} function, in the same tangents from the view's
// centre (x to the right, y up) or nothing for a point it cannot show, puts
// each body's corners on screen the way the renderer draws them; without
// one the extents are measured along the aim. Bodies out of sight (walls by
// `wallMode`) do not count.
export function screenBody(arena, eye, direction, pitch, maxDistance, bodies, halfView, project, wallMode = 'solid') {
  const theta = ((direction & (TURN - 1)) / TURN) * 2 * Math.PI;
  const fx = -Math.sin(theta);
  const fy = Math.cos(theta);
  const rx = fy;
  const ry = -fx;
  const tilt = Math.tan(clamp(pitch || 0, -MAX_PITCH, MAX_PITCH) * DEG);
  const hx = halfView.x;
  const hy = halfView.y;
  let best;
  let bestOffset = Infinity;
  let bestDistance = Infinity;
  for (const body of bodies ?? []) {
    const dx = body.x - eye.x;
    const dy = body.y - eye.y;
    const ahead = dx * fx + dy * fy;
    if (ahead < 1) continue;
    const distance = Math.hypot(dx, dy, body.z + body.height / 2 - eye.z);
    if (distance > maxDistance) continue;
    let left;
    let right;
    let low;
    let high;
    if (project) {
      left = Infinity;
      right = -Infinity;
      low = Infinity;
      high = -Infinity;
      let shown = true;
      for (let corner = 0; corner < 4 && shown; corner++) {
        const side = corner & 1 ? body.half : -body.half;
        const z = corner & 2 ? body.z + body.height : body.z;
        const at = project(body.x + rx * side, body.y + ry * side, z);
        if (!at) {
          shown = false;
          break;
        }
        left = Math.min(left, at.x);
        right = Math.max(right, at.x);
        low = Math.min(low, at.y);
        high = Math.max(high, at.y);
      }
      if (!shown) continue;
    } else {
      const lateral = dx * rx + dy * ry;
      left = (lateral - body.half) / ahead;
      right = (lateral + body.half) / ahead;
      low = (body.z - eye.z) / ahead - tilt;
      high = (body.z + body.height - eye.z) / ahead - tilt;
    }
    if (right < -hx || left > hx) continue;
    const across = offCentre(left, right);
    const upDown = high < -hy || low > hy ? 1e6 : offCentre(low, high);
    const offset = Math.max(across, upDown);
    if (offset > bestOffset || (offset === bestOffset && distance >= bestDistance)) continue;
    if (arena && !clearLine(arena, eye.x, eye.y, eye.z, body.x, body.y, body.z + body.height / 2, false, wallMode)) continue;
    best = body;
    bestOffset = offset;
    bestDistance = distance;
  }
  return best ? { id: best.id, distance: bestDistance, offset: bestOffset } : undefined;
}

// Whether the controller locks the player's aim on a body: with the arena's
// aim assist, or with bolt lead turned off.
export function locksOnBodies(rules) {
  return !!rules?.aimAssist || rules?.boltLead === false;
}
