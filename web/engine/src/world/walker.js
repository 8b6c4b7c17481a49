// The player's own body, moved through the arena on the page frame by frame
// so that movement answers at once; the server checks every move and corrects
// it. Pure functions over the `Arena` and a body record:
//   body  {x, y, z (feet), vz, grounded, peak, air, ladder?}
//   gait  {forward, side?, run?, air0?}
//   walker {body, gait, crouching}
// World units (a cell is 64), heights grow upwards, speeds in units per
// second, yaw in radians with 0 along +x and pi/2 along +y.
//
// The probe, step and move functions run many times a frame (sub-steps of at
// most 6 and 8 units): they keep their work in the module-wide scratch below,
// which makes them not re-entrant.

import { OPEN } from "./gridMap.js";
import { ThinKind } from "./miscTables.js";
import { cellLocation } from "./worldInfo.js";
import { spellProp } from "../game/spells/spellBook.js";
import { EffectKind } from "../game/spells/spellBookTable.js";
import { directionFromYaw, yawFromDirection } from "../game/matches/matchModes.js";

const CELL = 64;

// Bodies.
export const BODY_RADIUS = 28;
// The height the floor probe fits (and the headroom it needs above the floor).
export const STAND_HEIGHT = 54;
export const CROUCH_HEIGHT = 28;
export const STAND_HEADROOM = 62;
export const CROUCH_HEADROOM = 36;
// How tall a stepping body is for doors, thin walls, spell walls, obstacles and props.
export const STAND_BLOCK_HEIGHT = 64;
export const CROUCH_BLOCK_HEIGHT = 38;
// How tall the body is for the spells and runes that hit it.
export const HIT_HEIGHT = 64;
export const CROUCH_HIT_HEIGHT = 32;
// Camera (and aim) above the feet.
export const EYE_HEIGHT = 54;
export const CROUCH_EYE_HEIGHT = 28;
// A place whose ceiling is closer than this to its floor is shut.
export const MIN_GAP = 38;
// Ceiling above the water bottom needed to stand up.
export const STAND_ROOM = 64;
export const STEP_HEIGHT = 32;
export const SNAP_DOWN = 4;

// Gait.
export const WALK_SPEED = 110;
export const RUN_SPEED = 165;
export const CROUCH_SPEED = 55;
export const RUNNING_THRESHOLD = WALK_SPEED * 1.05;
export const ACCELERATION = 250;
export const GRAVITY = 300;
export const MAX_FALL_SPEED = 3000;
export const TAKE_OFF_SPEED = 150;
export const GHOST_SPEED = 36;
export const GHOST_FLY_SPEED = 72;
// A ghost's acceleration at GHOST_SPEED; it grows with the speed.
const GHOST_ACCELERATION = 250 / 3;
const DEFAULT_STRENGTH = 80;

// Water: a swimming body's top stays this far above the surface, and water
// this deep holds a walker still.
export const WATER_SINK = 16;
export const STANDSTILL_DEPTH = 60;

// Keyboard turning, in direction units (4096 to a full turn).
export const TURN_SPEED = 1750;
export const TURN_ACCELERATION = 10000;
// A ladder let go of cannot be taken again this soon.
export const LADDER_REGRAB_MS = 1000;

export const PROP_MARGIN = 16;
export const MIN_PROP_RADIUS = 28;

const STEP_PART = 6;
const MOVE_PART = 8;
const STAND_EPSILON = 0.01;
const POOL_REACH = 96;
const LEDGE_COLUMN = 8;
const LEDGE_DROP = 4;
const NEAR = 8;
const LADDER_REACH = 28;
const LADDER_SLACK = 16;
const LADDER_HOLD = 64;
const CLIMB_SPEED = 100;
const CLIMB_KEEP = 37;
const CLIMB_BRAKE = 150;
const LEAVE_SPEED = 165;
const LEAVE_LIFT = 55;
const USE_LIFT = 75;
const WALL_NEAR = 18;

const NO_OPTS = Object.freeze({});
const NO_INPUT = Object.freeze({});
const NO_GAIT = Object.freeze({ forward: 0 });
const NO_MODS = Object.freeze({ speed: 1, jump: TAKE_OFF_SPEED, fly: 0, ghost: false });

function clamp(value, lo, hi) {
  return value < lo ? lo : value > hi ? hi : value;
}

function toward(value, target, step) {
  if (value < target) return Math.min(target, value + step);
  return Math.max(target, value - step);
}

// The arena's movement feel, each part defaulted.
function feelPart(feel, key, fallback) {
  const value = feel?.[key];
  return value === undefined || value === null ? fallback : value;
}

// The walker's options, read once into one fixed shape: the probe and the
// steps read them many times a frame, and option records of many shapes
// (spread copies included) make every such read slow.
class WalkOptions {
  constructor(o) {
    this.crouching = !!o.crouching;
    this.radius = o.radius ?? BODY_RADIUS;
    this.supportRadius = o.supportRadius;
    this.retailSteps = !!o.retailSteps;
    this.autoCrouch = !!o.autoCrouch;
    this.walkIn = o.walkIn !== false;
    this.snapDown = o.snapDown !== false;
    this.stepBonus = o.stepBonus ?? 0;
    this.waterStepOut = !!o.waterStepOut;
    this.passOperable = !!o.passOperable;
    this.retailThins = !!o.retailThins;
    this.movingLeaves = o.movingLeaves !== false;
    this.propSlack = o.propSlack;
  }
}

function walkOptions(opts) {
  return opts instanceof WalkOptions ? opts : new WalkOptions(opts ?? NO_OPTS);
}

function withCrouching(o, crouching) {
  if (o.crouching === crouching) return o;
  const copy = new WalkOptions(o);
  copy.crouching = crouching;
  return copy;
}

function withoutSnap(o) {
  if (!o.snapDown) return o;
  const copy = new WalkOptions(o);
  copy.snapDown = false;
  return copy;
}

// A body record, always of one shape.
function makeBody(x, y, z, vz, grounded, peak, air, ladder) {
  return { x, y, z, vz, grounded, peak, air, ladder };
}

function bodyAt(body, x, y, z) {
  return makeBody(x, y, z, body.vz ?? 0, !!body.grounded, body.peak ?? z, !!body.air, body.ladder);
}

// --- headings -------------------------------------------------------------------


// The wire's heading (4096 units to a turn, 0 along +y) of a yaw, and back:
// the game data's legacy directions, under the names the walker's callers use.
export function yawToDirection(yaw) {
  return directionFromYaw(yaw);
}

export function directionToYaw(direction) {
  return yawFromDirection(direction);
}

// --- stats and speeds --------------------------------------------------------

// What a stat adds to a base: nothing at 50, 30 % of the base at 200.
export function statBonus(base, stat) {
  return (base * 10 * (clamp(stat ?? 50, 0, 200) - 50)) / 5000;
}

function runSpeed(agility) {
  return RUN_SPEED + statBonus(RUN_SPEED, agility);
}

function strafeSpeed(cap, agility) {
  const base = (2 / 3) * cap;
  return base + statBonus(base, agility);
}

// Take-off speed of a leaping or launching effect of a level.
export function launchSpeed(level) {
  return TAKE_OFF_SPEED + Math.trunc((level * TAKE_OFF_SPEED) / 100);
}

// The arena's jump factor, 1 when its physics give none.
export function jumpFactor(arena) {
  return arena?.physics?.jump ?? 1;
}

// The modifiers with the arena's physics speed folded in.
export function arenaSpeedMods(arena, mods) {
  const speed = arena?.physics?.speed;
  if (speed === undefined || speed === null || speed === 1) return mods;
  return { ...mods, speed: mods.speed * speed };
}

// A stride's speed: with `run`, the diagonal of the forward and side speeds.
export function gaitSpeed(gait) {
  const forward = gait?.forward ?? 0;
  return gait?.run ? Math.hypot(Math.max(0, forward), gait.side ?? 0) : forward;
}

function physicsSpeed(physics) {
  return physics?.speed ?? 1;
}

export function runningThreshold(physics, factor) {
  return RUNNING_THRESHOLD * Math.max(1, physicsSpeed(physics)) * Math.max(1, factor);
}

// The body's own speed factor, apart from the arena's.
export function ownSpeedFactor(mods, physics) {
  const speed = physicsSpeed(physics);
  return speed > 0 ? mods.speed / speed : mods.speed;
}

// Fast enough to count as running where the arena does not speed everyone up
// (the controller refuses casts then).
export function runsTooFast(speed, physics, factor) {
  return speed > runningThreshold(physics, factor) && physicsSpeed(physics) <= 1;
}

// How far the body walks in a second; unbounded for ghosts and flyers.
export function maxWalkDistance(mods, factor) {
  if (mods.ghost || mods.fly > 0) return Infinity;
  return WALK_SPEED * mods.speed * factor;
}

// --- movement modifiers --------------------------------------------------------

// The modifiers of the body's active effects (spell ids): speed and hinder
// scale the speed, the best leaping effect replaces the take-off speed, the
// best expulse effect gives a launch, the best fly effect (else the best
// levitate effect) gives a flying speed. A ghost only flies.
export function moveMods(book, effectIds, ghost, strength = DEFAULT_STRENGTH, ghostSpeed) {
  const mods = {
    speed: 1,
    jump: TAKE_OFF_SPEED + statBonus(TAKE_OFF_SPEED, strength ?? DEFAULT_STRENGTH),
    fly: 0,
    ghost: !!ghost,
  };
  if (ghost) {
    mods.fly = Math.max(1, ghostSpeed > 0 ? ghostSpeed : GHOST_FLY_SPEED);
    return mods;
  }
  let flyLevel = 0;
  let levitateLevel = 0;
  for (const id of effectIds ?? []) {
    const spell = book?.get(id);
    if (!spell) continue;
    const level = spellProp(spell, "level");
    switch (spellProp(spell, "effect")) {
      case EffectKind.Speed:
        mods.speed *= 1 + level / 100;
        break;
      case EffectKind.Hinder:
        mods.speed *= Math.max(0, 1 - level / 100);
        break;
      case EffectKind.Leaping:
        mods.leap = Math.max(mods.leap ?? 0, launchSpeed(level));
        break;
      case EffectKind.Expulse:
        mods.launch = Math.max(mods.launch ?? 0, launchSpeed(level));
        break;
      case EffectKind.Fly:
        flyLevel = Math.max(flyLevel, level);
        break;
      case EffectKind.Levitate:
        levitateLevel = Math.max(levitateLevel, level);
        break;
      default:
        break;
    }
  }
  if (flyLevel > 0) {
    mods.fly = flyLevel;
  } else if (levitateLevel > 0) {
    mods.fly = levitateLevel;
    mods.levitate = true;
  }
  if (mods.leap !== undefined) mods.jump = mods.leap;
  return mods;
}

// --- gait ------------------------------------------------------------------------

// One frame of horizontal speed: acceleration towards the cap of the gait,
// strafing, running, air control, water and the pool brake.
export function gaitStep(gait, input, yaw, dt, agility, mods, airborne, canRun, water, feel, poolBrake) {
  gait = gait ?? NO_GAIT;
  input = input ?? NO_INPUT;
  mods = mods ?? NO_MODS;
  const speed = mods.speed ?? 1;
  const fly = mods.fly ?? 0;
  const ghost = !!mods.ghost;
  const flying = fly > 0 || ghost;
  const forwardKey = !!input.forward;
  const backKey = !!input.back;
  const strafing = !!input.left !== !!input.right;
  const sideDir = strafing ? (input.right ? 1 : -1) : 0;

  let h;
  let f;
  let strafeRun = false;
  if (ghost) {
    h = fly || GHOST_SPEED;
    f = (GHOST_ACCELERATION * h) / GHOST_SPEED;
  } else if (flying) {
    h = fly;
    f = 2 * fly;
  } else if (input.crouch) {
    h = CROUCH_SPEED;
    f = ACCELERATION / 2;
  } else {
    const allowed = !!canRun && !!feelPart(feel, "strafeRun", true);
    strafeRun = !airborne && strafing && !!input.fast && allowed && (forwardKey || !backKey);
    const run = strafeRun || (forwardKey && !!input.fast && !strafing && !!canRun);
    h = run ? runSpeed(agility) : WALK_SPEED;
    f = ACCELERATION;
  }
  h *= speed * water;
  const strafe = strafeSpeed(h, agility);
  // Strafe-running forward keeps the diagonal at the cap.
  const target = strafeRun && forwardKey && !backKey && h > 0 ? (h * h) / Math.hypot(h, strafe) : h;
  if (flying) f *= Math.max(0.01, speed);
  f *= water;

  let forward = gait.forward ?? 0;
  let side = gait.side ?? 0;
  let air0;
  if (mods.levitate && !ghost) {
    // A levitating body only drifts on along its facing.
    forward = toward(forward, 0, ACCELERATION * Math.min(1, speed) * water * dt);
    side = 0;
  } else if (flying) {
    let aim = 0;
    if (forwardKey && !backKey) aim = h;
    else if (backKey && !forwardKey) aim = -Math.min(h, WALK_SPEED * speed * water);
    forward = toward(forward, aim, f * dt);
    side = sideDir * h;
  } else {
    const brake = poolBrake ? f * feelPart(feel, "poolBrake", 2) : f;
    if (!airborne && forwardKey) {
      forward = forward > target ? target : Math.min(target, forward + f * dt);
    } else if (forward > 0) {
      let decay = brake;
      if (airborne) decay = feelPart(feel, "airKeep", true) && forwardKey && !backKey ? 0 : f / 16;
      forward = Math.max(0, forward - decay * dt);
    }
    if (!airborne && backKey) {
      forward = Math.max(-h, forward - f * dt);
    } else if (forward < 0) {
      forward = Math.min(0, forward + (airborne ? f / 4 : brake) * dt);
    }
    if (airborne) {
      air0 = gait.air0 ?? Math.hypot(gait.forward ?? 0, gait.side ?? 0);
      const airControl = feelPart(feel, "airControl", 0.125);
      if (strafing && airControl > 0 && (side === 0 || Math.sign(side) === sideDir)) {
        const now = Math.abs(side);
        side = sideDir * Math.max(now, Math.min(strafe, now + f * airControl * dt));
        const limit = Math.max(air0, h);
        if (Math.hypot(forward, side) > limit) {
          if (Math.abs(side) >= limit) {
            side = sideDir * limit;
            forward = 0;
          } else {
            forward = Math.sign(forward) * Math.sqrt(limit * limit - side * side);
          }
        }
      } else {
        side = toward(side, 0, (f / 16) * dt);
      }
    } else {
      side = sideDir * strafe;
      if (strafeRun) {
        const most = Math.sqrt(Math.max(0, h * h - forward * forward));
        if (Math.abs(side) > most) side = sideDir * most;
      }
    }
  }

  const cos = Math.cos(yaw);
  const sin = Math.sin(yaw);
  const stride = { forward };
  if (side !== 0) stride.side = side;
  if (air0 !== undefined) stride.air0 = air0;
  if (airborne ? gait.run : strafeRun) stride.run = true;
  return {
    dx: (cos * forward - sin * side) * dt,
    dy: (sin * forward + cos * side) * dt,
    stride,
    running: gaitSpeed(stride) > RUNNING_THRESHOLD * Math.max(1, speed),
    cap: h,
  };
}

// Pushes a levitating body on along its facing (each fresh press of forward).
export function levitatePush(gait, mods, factor) {
  const speed = mods.speed ?? 1;
  const cap = (mods.fly ?? 0) * speed * factor;
  const forward = Math.min((gait?.forward ?? 0) + 125 * Math.min(1, speed) * factor, cap);
  return { ...gait, forward };
}

// --- the floor probe -------------------------------------------------------------

// One reading of the world at a point, left in these variables by `sample`.
const cellScratch = {};
let sFloor = 0; // effective floor: the roof, the water bottom or the floor
let sSurface = 0; // the surface's own floor (a water surface in water)
let sCeil = 0;
let sWet = false;

const USABLE = 0;
const SHUT = 1; // outside the grid, void or a body wall
const CLOSED = 2; // floor and ceiling too close
const HIGH = 3; // rises more than the reach

// The world at (x, y) for a body of height `bodyH` whose feet are at z and
// which reaches `reach` up: in water it stands on the bottom but floats with
// its top WATER_SINK above the surface.
function sample(grid, x, y, z, reach, bodyH) {
  const cx = Math.floor(x / CELL);
  const cy = Math.floor(y / CELL);
  if (grid.isVoid(cx, cy) || grid.isBodyWall(cx, cy)) return SHUT;
  const s = grid.surfaceAtHeight(x, y, z, reach, cellScratch);
  const onRoof = s.roofH !== OPEN && s.roofH >= s.raw[4] && z + reach >= s.roofH;
  const depth = onRoof ? 0 : s.raw[18] & 0xff;
  sSurface = s.floorH;
  sCeil = s.ceilH;
  sWet = depth > 0;
  sFloor = sWet ? Math.max(s.floorH - depth, s.floorH + WATER_SINK - bodyH) : s.floorH;
  if (sCeil - sSurface < MIN_GAP) return CLOSED;
  if (sFloor - z > reach) return HIGH;
  return USABLE;
}

// A point on dry ground is a narrow ledge when it borders water and less
// than the body's radius of level ground (8-unit columns along the axis)
// surrounds it: a body must not stand on a pool's thin rim by its edge.
function narrowLedge(grid, px, py, alongX, floor, z, reach, bodyH, radius) {
  let sum = LEDGE_COLUMN;
  let water = false;
  const column = Math.floor((alongX ? px : py) / LEDGE_COLUMN);
  for (let dir = 1; dir >= -1 && sum < radius; dir -= 2) {
    let previous = floor;
    for (let k = 1; sum < radius; k++) {
      const centre = (column + dir * k) * LEDGE_COLUMN + LEDGE_COLUMN / 2;
      const found = alongX ? sample(grid, centre, py, z, reach, bodyH) : sample(grid, px, centre, z, reach, bodyH);
      if (found === SHUT || found === CLOSED) return false;
      if (previous - sFloor > LEDGE_DROP) {
        if (sWet) water = true;
        break;
      }
      sum += LEDGE_COLUMN;
      previous = sFloor;
    }
  }
  return water && sum < radius;
}

// The probe's points: 0 the centre, then the leading points, the
// support ring and the edge points.
const MAX_POINTS = 11;
const ptFloor = new Float64Array(MAX_POINTS);
const ptCeil = new Float64Array(MAX_POINTS);
let outFloor = 0;
let outCeil = 0;

// Directions along the axes: +x, -x, +y, -y.
const AXIS_X = [1, -1, 0, 0];
const AXIS_Y = [0, 0, 1, -1];

// Whether a body fits at (x, y) with its feet at z while moving along
// (dirX, dirY) (signs); when it does, `outFloor` and `outCeil` hold the floor
// it stands on and the lowest ceiling over it.
function probeAt(arena, x, y, z, crouch, stepBonus, opts, dirX, dirY) {
  const grid = arena.grid;
  const radius = opts.radius;
  const bodyH = crouch ? CROUCH_HEIGHT : STAND_HEIGHT;
  const head = crouch ? CROUCH_HEADROOM : STAND_HEADROOM;
  const reach = STEP_HEIGHT + stepBonus;
  const retail = opts.retailSteps;
  const support = retail
    ? 0
    : clamp(opts.supportRadius ?? feelPart(arena.feel, "supportRadius", 10), 0, radius);
  const full = support >= radius;
  const narrow = !full && !retail;
  const moving = dirX !== 0 || dirY !== 0;

  if (sample(grid, x, y, z, reach, bodyH) !== USABLE) return false;
  let floor = sFloor;
  let ceil = sCeil;
  ptFloor[0] = sFloor;
  ptCeil[0] = sCeil;
  let probed = 1;
  let candidateX = -Infinity;
  let candidateY = -Infinity;
  const centreFloor = floor;
  for (let axis = 0; axis < 2; axis++) {
    const sign = Math.sign(axis === 0 ? dirX : dirY);
    if (sign === 0) continue;
    const px = axis === 0 ? x + sign * radius : x;
    const py = axis === 0 ? y : y + sign * radius;
    if (sample(grid, px, py, z, reach, bodyH) !== USABLE) return false;
    const pointFloor = sFloor;
    const pointCeil = sCeil;
    const wet = sWet;
    ptFloor[probed] = pointFloor;
    ptCeil[probed] = pointCeil;
    probed++;
    if (pointCeil < ceil) ceil = pointCeil;
    if (retail || ceil - pointFloor < head) continue;
    const ledge = narrow && pointFloor > centreFloor && !wet;
    if (ledge && narrowLedge(grid, px, py, axis === 0, pointFloor, z, reach, bodyH, radius)) continue;
    if (axis === 0) candidateX = pointFloor;
    else candidateY = pointFloor;
  }

  // The support ring: the floor the body's middle stands on.
  let supportFloor = -Infinity;
  if (ceil - Math.max(floor, z) >= head) supportFloor = floor;
  let ring = 0;
  const ringAt = probed;
  if (support > 0 && support < radius) {
    for (let d = 0; d < 4; d++) {
      if (sample(grid, x + AXIS_X[d] * support, y + AXIS_Y[d] * support, z, reach, bodyH) !== USABLE) continue;
      ptFloor[ringAt + ring] = sFloor;
      ptCeil[ringAt + ring] = sCeil;
      ring++;
      if (sCeil - Math.max(sFloor, z) >= head && sFloor > supportFloor) supportFloor = sFloor;
    }
  }
  if (supportFloor === -Infinity) supportFloor = floor;

  if (candidateX > floor && (full || candidateX - supportFloor <= STEP_HEIGHT)) floor = candidateX;
  if (candidateY > floor && (full || candidateY - supportFloor <= STEP_HEIGHT)) floor = candidateY;

  // Standing on a prop's top.
  const props = arena.props;
  if (props?.on) {
    let top = -Infinity;
    for (const prop of props.at(x, y)) {
      const dx = x - prop.x;
      const dy = y - prop.y;
      if (dx * dx + dy * dy > prop.r * prop.r) continue;
      const t = prop.z + prop.h;
      if (t <= z + reach && t > top) top = t;
    }
    if (top > floor && top < ceil) floor = top;
  }

  // Room for the body's height.
  const base = opts.autoCrouch && moving ? z : Math.max(floor, z);
  if (ceil - base < head && (!moving || z - floor > STEP_HEIGHT || ceil - floor < head)) {
    if (!moving) return false;
    for (let i = 0; i < probed; i++) {
      const roomy = ptCeil[i] - base >= head;
      const below = ptFloor[i] <= base && ptFloor[i] >= z - STEP_HEIGHT && ptCeil[i] - ptFloor[i] >= head;
      if (!roomy && !below) return false;
    }
  }

  for (let i = 0; i < ring; i++) {
    const f = ptFloor[ringAt + i];
    const c = ptCeil[ringAt + i];
    if (c - Math.max(floor, f, z) < head) continue;
    if (f > floor) floor = f;
    if (c < ceil) ceil = c;
  }

  // The edge points the motion did not probe: the body stands on whatever its
  // rim touches, within a step of its support.
  if (!retail) {
    for (let d = 0; d < 4; d++) {
      const leading = AXIS_X[d] !== 0 ? AXIS_X[d] === Math.sign(dirX) : AXIS_Y[d] === Math.sign(dirY);
      if (leading) continue;
      const px = x + AXIS_X[d] * radius;
      const py = y + AXIS_Y[d] * radius;
      if (sample(grid, px, py, z, reach, bodyH) !== USABLE) continue;
      const f = sFloor;
      const c = sCeil;
      const wet = sWet;
      if (!full && f - supportFloor > STEP_HEIGHT) continue;
      if (c - Math.max(floor, f, z) < head) continue;
      const ledge = narrow && f > floor && !wet;
      if (ledge && narrowLedge(grid, px, py, AXIS_X[d] !== 0, f, z, reach, bodyH, radius)) continue;
      if (f > floor) floor = f;
      if (c < ceil) ceil = c;
    }
  }
  outFloor = floor;
  outCeil = ceil;
  return true;
}

// The floor and ceiling of a body standing at (x, y) with its feet at z,
// moving along (dirX, dirY) (signs, 0 on an axis it does not move along);
// nothing when it does not fit there.
export function probe(arena, x, y, z, opts = NO_OPTS, dirX = 0, dirY = 0) {
  opts = walkOptions(opts);
  if (!probeAt(arena, x, y, z, opts.crouching, opts.stepBonus, opts, dirX, dirY)) return undefined;
  return { floor: outFloor, ceil: outCeil };
}

export function floorAt(arena, x, y, z, opts = NO_OPTS) {
  opts = walkOptions(opts);
  return probeAt(arena, x, y, z, opts.crouching, opts.stepBonus, opts, 0, 0) ? outFloor : undefined;
}

// --- stepping ------------------------------------------------------------------

function blockHeight(crouch) {
  return crouch ? CROUCH_BLOCK_HEIGHT : STAND_BLOCK_HEIGHT;
}

// Whether an obstacle or a prop stops a step from (x0, y0) to (x1, y1) of a
// body with its feet at z and `tall` high: one stands in the way when the
// body cannot step over it, and the step brings the body closer to its axis.
function thingBlocks(arena, x0, y0, x1, y1, z, tall, slack) {
  const over = z + STEP_HEIGHT;
  const under = z + tall;
  const obstacles = arena.obstacles;
  if (obstacles) {
    for (const o of obstacles) {
      if (o.z + o.h <= over || o.z >= under) continue;
      const reach = o.r + PROP_MARGIN;
      const d1 = (x1 - o.x) ** 2 + (y1 - o.y) ** 2;
      if (d1 < reach * reach && d1 < (x0 - o.x) ** 2 + (y0 - o.y) ** 2) return true;
    }
  }
  const props = arena.props;
  if (props?.on) {
    for (const p of props.at(x1, y1)) {
      if (p.z + p.h <= over || p.z >= under) continue;
      const reach = Math.max(p.r + PROP_MARGIN, MIN_PROP_RADIUS) - slack;
      const d1 = (x1 - p.x) ** 2 + (y1 - p.y) ** 2;
      if (d1 < reach * reach && d1 < (x0 - p.x) ** 2 + (y0 - p.y) ** 2) return true;
    }
  }
  return false;
}

// How far below the water surface the feet are: what stepping out of water
// may climb on top of the usual step.
function waterStepBonus(grid, x, y, z) {
  const s = grid.surfaceAtHeight(x, y, z, STEP_HEIGHT, cellScratch);
  if (s.roofH !== OPEN && s.roofH >= s.raw[4] && z + STEP_HEIGHT >= s.roofH) return 0;
  return clamp(s.floorH - z, 0, s.raw[18] & 0xff);
}

const leafFrom = { x: 0, y: 0 };

// A straight step from `from` ({x, y, z}) to (x, y) in sub-steps of at most
// 6 units: `place` is where the body got, `complete` whether it got all the
// way, `airborne` whether it ends above the floor, `crouched` whether it
// crouched by itself on the way.
export function stepTo(arena, from, x, y, opts = NO_OPTS) {
  opts = walkOptions(opts);
  const grid = arena.grid;
  const doors = arena.doors;
  const walls = arena.walls;
  const dx = x - from.x;
  const dy = y - from.y;
  const n = Math.max(1, Math.ceil(Math.hypot(dx, dy) / STEP_PART));
  const snap = !opts.retailSteps && opts.snapDown;
  const dirX = Math.sign(dx);
  const dirY = Math.sign(dy);
  const skipOperable = opts.passOperable;
  const slack = opts.propSlack ?? 1;
  let crouch = opts.crouching;
  const mayCrouch = opts.autoCrouch && !crouch && opts.walkIn;
  let crouched = false;
  let airborne = false;
  let cx = from.x;
  let cy = from.y;
  let cz = from.z;
  let complete = true;
  for (let i = 1; i <= n; i++) {
    const nx = from.x + (dx * i) / n;
    const ny = from.y + (dy * i) / n;
    const bonus = opts.waterStepOut ? waterStepBonus(grid, cx, cy, cz) : opts.stepBonus;
    let fits = probeAt(arena, nx, ny, cz, crouch, bonus, opts, dirX, dirY);
    if (!fits && mayCrouch && !crouch && probeAt(arena, nx, ny, cz, true, bonus, opts, dirX, dirY)) {
      crouch = true;
      crouched = true;
      fits = true;
    }
    if (!fits) {
      complete = false;
      break;
    }
    const floor = outFloor;
    const ceil = outCeil;
    const tall = blockHeight(crouch);
    leafFrom.x = cx;
    leafFrom.y = cy;
    if (
      (doors &&
        (doors.bodyStops(cx, cy, nx, ny, cz, tall, skipOperable, opts.retailThins) ||
          (opts.movingLeaves && doors.movingLeafAt(nx, ny, cz, tall, skipOperable, leafFrom)))) ||
      (walls && walls.blocksStep(cx, cy, nx, ny, cz, tall)) ||
      thingBlocks(arena, cx, cy, nx, ny, cz, tall, slack)
    ) {
      complete = false;
      break;
    }
    let z = cz;
    if (floor >= cz || (snap && cz - floor <= SNAP_DOWN)) {
      z = floor;
      airborne = false;
    } else {
      airborne = true;
    }
    if (opts.autoCrouch && !crouch && z + STAND_HEADROOM > ceil) {
      crouch = true;
      crouched = true;
    } else {
      const head = crouch ? CROUCH_HEADROOM : STAND_HEADROOM;
      if (z + head > ceil) z = Math.max(floor, ceil - head);
    }
    cx = nx;
    cy = ny;
    cz = z;
  }
  return { place: { x: cx, y: cy, z: cz }, complete, airborne, crouched };
}

// The nearest prop in the way of a part that fell short, and the step along
// its collision circle that slides the body round it.
function propSlide(arena, place, px, py, partLength, made, opts) {
  const over = place.z + STEP_HEIGHT;
  const under = place.z + blockHeight(opts.crouching);
  let best;
  let bestGap = partLength + 1;
  for (const p of arena.props.at(place.x, place.y)) {
    if (p.z + p.h <= over || p.z >= under) continue;
    const gap = Math.hypot(place.x - p.x, place.y - p.y) - (Math.max(p.r + PROP_MARGIN, MIN_PROP_RADIUS) - 1);
    if (gap <= bestGap) {
      best = p;
      bestGap = gap;
    }
  }
  if (!best) return undefined;
  const ox = place.x - best.x;
  const oy = place.y - best.y;
  const away = Math.hypot(ox, oy);
  if (away === 0) return undefined;
  let tx = -oy / away;
  let ty = ox / away;
  const ux = px / partLength;
  const uy = py / partLength;
  let cos = tx * ux + ty * uy;
  if (cos < 0) {
    tx = -tx;
    ty = -ty;
    cos = -cos;
  }
  const length = (partLength - made) * cos;
  if (length < 0.05) return undefined;
  return stepTo(arena, place, place.x + tx * length, place.y + ty * length, opts);
}

// A part that a spell wall stopped slides along the wall.
function wallSlide(arena, start, place, px, py, partLength, opts) {
  const walls = arena.walls;
  const tall = blockHeight(opts.crouching);
  const normal = walls.slideNormal(place.x, place.y, place.z, tall, PROP_MARGIN + partLength + 2);
  if (!normal) return undefined;
  const retry = stepTo(arena, start, start.x + px, start.y + py, opts);
  if (retry.complete) return retry;
  if (!walls.blocksStep(start.x, start.y, start.x + px, start.y + py, start.z, tall)) return undefined;
  const into = px * normal.nx + py * normal.ny;
  if (into >= 0) return undefined;
  const sx = px - into * normal.nx;
  const sy = py - into * normal.ny;
  // Nothing left to slide along: the part ran straight into the wall and
  // keeps what it made.
  if (Math.hypot(sx, sy) < 0.001) return undefined;
  const slid = stepTo(arena, start, start.x + sx, start.y + sy, opts);
  const gained = (slid.place.x - start.x) * px + (slid.place.y - start.y) * py;
  const had = (place.x - start.x) * px + (place.y - start.y) * py;
  return slid.complete || gained > had ? slid : undefined;
}

// Moves a body by (dx, dy) in parts of at most 8 units, each stepped along
// its larger axis first and then the other, sliding round props and along
// spell walls: `place` where it got, `crouched` whether it crouched by itself.
export function moveBy(arena, body, dx, dy, opts = NO_OPTS) {
  opts = walkOptions(opts);
  if (dx === 0 && dy === 0) {
    const snap = !opts.retailSteps && opts.snapDown;
    const floor = floorAt(arena, body.x, body.y, body.z, opts);
    let z = body.z;
    if (floor !== undefined && (floor >= z || (snap && z - floor <= SNAP_DOWN))) z = floor;
    return { place: { x: body.x, y: body.y, z }, crouched: false };
  }
  const length = Math.hypot(dx, dy);
  const parts = Math.max(1, Math.ceil(length / MOVE_PART));
  const px = dx / parts;
  const py = dy / parts;
  const partLength = length / parts;
  const yFirst = Math.abs(py) >= Math.abs(px);
  let o = opts;
  let place = { x: body.x, y: body.y, z: body.z };
  for (let part = 0; part < parts; part++) {
    const start = place;
    let complete = true;
    for (let a = 0; a < 2; a++) {
      const alongY = a === 0 ? yFirst : !yFirst;
      const d = alongY ? py : px;
      if (d === 0) continue;
      const step = stepTo(arena, place, alongY ? place.x : place.x + d, alongY ? place.y + d : place.y, o);
      if (!step.complete) complete = false;
      if (step.crouched) o = withCrouching(o, true);
      place = step.place;
    }
    let slide;
    if (arena.props?.on) {
      const made = Math.hypot(place.x - start.x, place.y - start.y);
      if (made < 0.95 * partLength) slide = propSlide(arena, place, px, py, partLength, made, o);
    }
    if (slide) {
      if (slide.crouched) o = withCrouching(o, true);
      place = slide.place;
    }
    slide = arena.walls && !complete ? wallSlide(arena, start, place, px, py, partLength, o) : undefined;
    if (slide) {
      if (slide.crouched) o = withCrouching(o, true);
      place = slide.place;
    }
  }
  // A step that crouched by itself keeps the rest of the move crouched.
  return { place, crouched: o.crouching && !opts.crouching };
}

// --- vertical motion -------------------------------------------------------------

// Where the last vertical step found a standing body to fit, so that the
// frame does not probe the same place twice.
const fitStand = { x: NaN, y: NaN, z: NaN };

// One frame of height: flying, or standing, jumping, being launched, falling
// and landing. Input: `up` (jump), `down` (sink while flying), `launch` (an
// upward launch speed). `fell` is how far the body fell, on the frame it lands.
export function verticalStep(arena, body, dt, input = NO_INPUT, mods = NO_MODS, opts = NO_OPTS) {
  input = input ?? NO_INPUT;
  mods = mods ?? NO_MODS;
  opts = walkOptions(opts);
  const crouch = opts.crouching;
  const ladder = body.ladder;
  fitStand.x = NaN;
  if (!probeAt(arena, body.x, body.y, body.z, crouch, opts.stepBonus, opts, 0, 0)) {
    return {
      body: makeBody(body.x, body.y, body.z, 0, !!body.grounded, body.peak ?? body.z, !!body.air, ladder),
      fell: undefined,
      jumped: false,
      launched: false,
    };
  }
  const floor = outFloor;
  const ceil = outCeil;
  if (!crouch && opts.stepBonus === 0) {
    fitStand.x = body.x;
    fitStand.y = body.y;
    fitStand.z = body.z;
  }
  const head = crouch ? CROUCH_HEADROOM : STAND_HEADROOM;
  const top = ceil - head;
  const physics = arena.physics;
  let vz = body.vz ?? 0;
  let z = body.z;

  const fly = mods.fly ?? 0;
  if (fly > 0) {
    const acc = mods.ghost || mods.levitate ? fly : 2 * fly;
    if (!!input.up !== !!input.down) vz = clamp(vz + (input.up ? acc : -acc) * dt, -fly, fly);
    else vz = toward(vz, 0, fly * dt);
    z += vz * dt;
    if (z > top) {
      z = top;
      if (vz > 0) vz = 0;
    }
    if (z <= floor) {
      z = floor;
      if (vz < 0) vz = 0;
    }
    return {
      body: makeBody(body.x, body.y, z, vz, z <= floor, z, false, ladder),
      fell: undefined,
      jumped: false,
      launched: false,
    };
  }

  const jumpF = physics?.jump ?? 1;
  const standing = Math.abs(z - floor) <= STAND_EPSILON && vz <= 0;
  let air = !!body.air;
  let peak = body.peak ?? z;
  let jumped = false;
  let launched = false;
  if (standing) {
    z = floor;
    if (input.up && !crouch && mods.jump > 0) {
      vz = mods.jump * jumpF;
      jumped = true;
      air = true;
    }
  }
  if (input.launch > 0 && !jumped && !crouch && !body.air) {
    vz = input.launch * jumpF;
    launched = true;
    air = true;
  }
  if (standing && !jumped && !launched) {
    // A fall that ended a hair above the floor lands here.
    const fell = body.grounded ? undefined : Math.max(0, peak - floor);
    return { body: makeBody(body.x, body.y, floor, 0, true, floor, false, ladder), fell, jumped, launched };
  }
  if (!jumped && !launched) vz = Math.max(-MAX_FALL_SPEED, vz - GRAVITY * (physics?.gravity ?? 1) * dt);
  z += vz * dt;
  if (z > top) {
    z = top;
    vz = Math.min(0, vz);
  }
  if (z > peak) peak = z;
  if (z <= floor) {
    const fell = Math.max(0, peak - floor);
    return { body: makeBody(body.x, body.y, floor, 0, true, floor, false, ladder), fell, jumped, launched };
  }
  return { body: makeBody(body.x, body.y, z, vz, false, peak, air, ladder), fell: undefined, jumped, launched };
}

// --- the frame -------------------------------------------------------------------

function onlyCrouchedFits(arena, body, opts) {
  if (body.x === fitStand.x && body.y === fitStand.y && body.z === fitStand.z) return false;
  return (
    !probeAt(arena, body.x, body.y, body.z, false, 0, opts, 0, 0) &&
    probeAt(arena, body.x, body.y, body.z, true, 0, opts, 0, 0)
  );
}

// Advances the walker one frame: gait, move, spell-wall crossing cap,
// vertical motion, crouching and edges. `launch` is an upward launch speed
// (an expulse effect or a rune) or 0.
export function walkerStep(arena, walker, input, yaw, dt, options) {
  const { agility = 50, canRun = true, launch = 0, mods: given, opts: givenOpts } = options ?? NO_OPTS;
  input = input ?? NO_INPUT;
  const mods = given ?? NO_MODS;
  const opts = walkOptions(givenOpts);
  const body = walker.body;
  const flying = (mods.fly ?? 0) > 0;
  const feel = arena.feel;
  const brake = feelPart(feel, "poolBrake", 2) !== 1 && !body.air && !flying && inPool(arena, body);
  const water = waterSpeedFactor(arena, body);
  let crouching = !!walker.crouching;
  const gaitInput = {
    forward: input.forward,
    back: input.back,
    left: input.left,
    right: input.right,
    fast: input.fast,
    crouch: crouching,
  };
  const g = gaitStep(walker.gait, gaitInput, yaw, dt, agility, mods, !!body.air, canRun, water, feel, brake);

  const moveOpts = new WalkOptions(opts);
  moveOpts.crouching = crouching;
  moveOpts.snapDown = !!body.grounded && opts.snapDown;
  moveOpts.autoCrouch = opts.autoCrouch && !body.air;
  moveOpts.walkIn = !flying && opts.walkIn;
  const moved = moveBy(arena, body, g.dx, g.dy, moveOpts);
  if (moved.crouched) crouching = true;
  const place = moved.place;

  let stride = g.stride;
  const walls = arena.walls;
  if (walls) {
    const cap = walls.crossCap(body.x, body.y, place.x, place.y, body.z, crouching ? CROUCH_HIT_HEIGHT : HIT_HEIGHT);
    if (Math.abs(stride.forward) > cap) stride = { ...stride, forward: Math.sign(stride.forward) * cap };
  }

  const heightOpts = withCrouching(opts, crouching);
  const v = verticalStep(
    arena,
    bodyAt(body, place.x, place.y, place.z),
    dt,
    { up: !!input.jump, down: flying && !!input.down, launch: flying ? 0 : launch },
    mods,
    heightOpts,
  );
  let next = v.body;

  if ((v.jumped || v.launched) && stride.side) {
    const most = runSpeed(agility) * (mods.speed ?? 1) * water;
    const now = Math.hypot(stride.forward, stride.side);
    if (now > most) {
      const k = most / now;
      stride = { ...stride, forward: stride.forward * k, side: stride.side * k };
    }
  }

  if (next.grounded && (g.dx !== 0 || g.dy !== 0)) {
    if (opts.autoCrouch && !crouching && !flying && needsCrouch(arena, next, heightOpts, g.dx, g.dy)) crouching = true;
    next = edgePush(arena, next, withCrouching(opts, crouching));
  }

  if (flying) crouching = false;
  else if (!crouching) crouching = !roomToStand(arena, next) || onlyCrouchedFits(arena, next, opts);

  const physics = arena.physics;
  return {
    walker: { body: next, gait: stride, crouching },
    jumped: v.jumped,
    launched: v.launched,
    fell: v.fell,
    running: gaitSpeed(stride) > runningThreshold(physics, ownSpeedFactor(mods, physics)),
  };
}

// --- crouching and edges -----------------------------------------------------------

// Whether a body `bodyH` tall with its feet at z cannot be at (x, y).
function blockedAt(grid, x, y, z, bodyH) {
  if (grid.isVoid(Math.floor(x / CELL), Math.floor(y / CELL))) return true;
  const s = grid.surfaceAt(x, y, cellScratch);
  if (s.roofH !== OPEN && z >= s.roofH - STEP_HEIGHT) return false;
  if (s.floorH > z + STEP_HEIGHT) return true;
  if (s.ceilH === OPEN || s.ceilH >= z + bodyH + 8) return false;
  const depth = s.raw[18] & 0xff;
  const floor = depth > 0 ? Math.max(s.floorH - depth, s.floorH + WATER_SINK - bodyH) : s.floorH;
  const free =
    floor <= z && floor >= z - STEP_HEIGHT && s.ceilH - floor >= bodyH + 8 && s.ceilH - s.floorH >= MIN_GAP;
  return !free;
}

function crouchOnlyAt(grid, x, y, z) {
  return blockedAt(grid, x, y, z, STAND_HEIGHT) && !blockedAt(grid, x, y, z, CROUCH_HEIGHT);
}

// Whether the way the body moves is shut to a standing body just ahead but
// open to a crouched one.
export function needsCrouch(arena, body, opts, dx, dy) {
  const grid = arena.grid;
  const sx = Math.sign(dx);
  const sy = Math.sign(dy);
  if (sx !== 0) {
    const x = body.x + sx * NEAR;
    if (crouchOnlyAt(grid, x, body.y, body.z)) return true;
  }
  if (sy !== 0) {
    const y = body.y + sy * NEAR;
    if (crouchOnlyAt(grid, body.x, y, body.z)) return true;
  }
  return false;
}

// Whether the ceiling over the body leaves room to stand above the water
// bottom (an open sky always does).
export function roomToStand(arena, body) {
  const s = arena.grid.surfaceAtHeight(body.x, body.y, body.z, STEP_HEIGHT, cellScratch);
  if (s.ceilH === OPEN) return true;
  const onRoof = s.roofH !== OPEN && s.roofH >= s.raw[4] && body.z + STEP_HEIGHT >= s.roofH;
  const bottom = onRoof ? s.floorH : s.floorH - (s.raw[18] & 0xff);
  return s.ceilH - bottom >= STAND_ROOM;
}

// Whether a crouched body may stand up where it is and, while moving by
// (dx, dy), go on standing.
export function canStandUp(arena, body, opts = NO_OPTS, dx = 0, dy = 0) {
  opts = walkOptions(opts);
  if (!roomToStand(arena, body)) return false;
  if (!probeAt(arena, body.x, body.y, body.z, false, 0, opts, 0, 0)) return false;
  if (dx === 0 && dy === 0) return true;
  if (needsCrouch(arena, body, opts, dx, dy)) return false;
  const sx = Math.sign(dx);
  const sy = Math.sign(dy);
  return (
    probeAt(arena, body.x, body.y, body.z, false, 0, opts, sx, sy) ||
    !probeAt(arena, body.x, body.y, body.z, true, 0, opts, sx, sy)
  );
}

// Pushes the body 8 units away from each side where the place 8 units off is
// shut to it, keeping only pushes that complete and never lowering it.
export function edgePush(arena, body, opts = NO_OPTS) {
  opts = walkOptions(opts);
  const bodyH = opts.crouching ? CROUCH_HEIGHT : STAND_HEIGHT;
  const stepOpts = withoutSnap(opts);
  let x = body.x;
  let y = body.y;
  let z = body.z;
  let moved = false;
  for (let d = 0; d < 4; d++) {
    if (!blockedAt(arena.grid, x + AXIS_X[d] * NEAR, y + AXIS_Y[d] * NEAR, z, bodyH)) continue;
    const step = stepTo(arena, { x, y, z }, x - AXIS_X[d] * NEAR, y - AXIS_Y[d] * NEAR, stepOpts);
    if (!step.complete) continue;
    x = step.place.x;
    y = step.place.y;
    z = Math.max(z, step.place.z);
    moved = true;
  }
  return moved ? bodyAt(body, x, y, z) : body;
}

// --- water and pools ---------------------------------------------------------------

// 1 on dry ground or with the feet at or above the surface; in water, less
// the deeper the water is, down to 0 at STANDSTILL_DEPTH.
export function waterSpeedFactor(arena, body) {
  const grid = arena.grid;
  const s = grid.surfaceAtHeight(body.x, body.y, body.z, STEP_HEIGHT, cellScratch);
  const onRoof = s.roofH !== OPEN && s.roofH >= s.raw[4] && body.z + STEP_HEIGHT >= s.roofH;
  const depth = s.raw[18] & 0xff;
  if (onRoof || depth === 0 || body.z >= s.floorH) return 1;
  return Math.max(0, 100 - Math.floor((depth * 100) / STANDSTILL_DEPTH)) / 100;
}

// Whether the body is in one of the map's pools (and not high above it).
export function inPool(arena, body) {
  const grid = arena.grid;
  const cx = Math.floor(body.x / CELL);
  const cy = Math.floor(body.y / CELL);
  const raw = grid.fields(cx, cy);
  const where = cellLocation(raw[8]);
  if (where.kind !== "pool") return false;
  const world = arena.world;
  if (!(where.id < (world?.declaredPools ?? 0))) return false;
  if (!(world?.pools ?? []).some((pool) => pool.index === where.id)) return false;
  return body.z - raw[3] < POOL_REACH;
}

// --- ladders -------------------------------------------------------------------------

// Where along the segment (x0, y0)-(x1, y1) it crosses a thin wall, or -1.
function crossing(x0, y0, x1, y1, thin) {
  const sx = x1 - x0;
  const sy = y1 - y0;
  const wx = thin.x2 - thin.x1;
  const wy = thin.y2 - thin.y1;
  const denom = sx * wy - sy * wx;
  if (denom === 0) return -1;
  const px = thin.x1 - x0;
  const py = thin.y1 - y0;
  const t = (px * wy - py * wx) / denom;
  const u = (px * sy - py * sx) / denom;
  return t >= 0 && t <= 1 && u >= 0 && u <= 1 ? t : -1;
}

function distanceToThin(x, y, thin) {
  const wx = thin.x2 - thin.x1;
  const wy = thin.y2 - thin.y1;
  const lengthSq = wx * wx + wy * wy;
  const t = lengthSq > 0 ? clamp(((x - thin.x1) * wx + (y - thin.y1) * wy) / lengthSq, 0, 1) : 0;
  return Math.hypot(x - (thin.x1 + wx * t), y - (thin.y1 + wy * t));
}

function isLadder(thin) {
  return thin !== undefined && thin !== null && thin.kind === ThinKind.Ladder;
}

// The first ladder that a line `reach` long along the yaw crosses, with a
// test of each crossed ladder; gives its slot and the fraction, or nothing.
function ladderOnLine(doors, x, y, yaw, reach, accept) {
  const ex = x + Math.cos(yaw) * reach;
  const ey = y + Math.sin(yaw) * reach;
  const cx0 = Math.floor(Math.min(x, ex) / CELL) - 1;
  const cy0 = Math.floor(Math.min(y, ey) / CELL) - 1;
  const cx1 = Math.floor(Math.max(x, ex) / CELL) + 1;
  const cy1 = Math.floor(Math.max(y, ey) / CELL) + 1;
  let best;
  let bestT = Infinity;
  for (let cy = cy0; cy <= cy1; cy++) {
    for (let cx = cx0; cx <= cx1; cx++) {
      for (const slot of doors.inCell(cx, cy)) {
        const thin = doors.thin(slot);
        if (!isLadder(thin) || !accept(thin)) continue;
        const t = crossing(x, y, ex, ey, thin);
        if (t >= 0 && t < bestT) {
          best = slot;
          bestT = t;
        }
      }
    }
  }
  return best;
}

// The ladder in front of the body at eye height and within its reach, or
// nothing.
export function ladderAhead(arena, body, yaw) {
  const doors = arena.doors;
  if (!doors) return undefined;
  const eye = body.z + EYE_HEIGHT;
  return ladderOnLine(
    doors,
    body.x,
    body.y,
    yaw,
    LADDER_REACH,
    (thin) =>
      eye >= thin.z - LADDER_SLACK &&
      eye <= thin.z + thin.height + LADDER_SLACK &&
      distanceToThin(body.x, body.y, thin) <= BODY_RADIUS + thin.effectiveThickness() / 2 + 2,
  );
}

// One frame on a ladder: climbing with `up` and `down`, letting go with
// `use` or by moving while turned away from it. `left` is the forward speed
// the body pushes off with when it lets go.
export function climbLadder(arena, body, dt, input = NO_INPUT, yaw = 0) {
  input = input ?? NO_INPUT;
  const slot = body.ladder;
  const thin = slot === undefined || slot === null ? undefined : arena.doors?.thin(slot);
  if (!isLadder(thin)) {
    // The ladder was switched off or moved away under the body.
    return {
      body: makeBody(body.x, body.y, body.z, body.vz ?? 0, !!body.grounded, body.peak ?? body.z, false, undefined),
      left: 0,
    };
  }
  const letGo = (forward, vz) => ({
    body: makeBody(body.x, body.y, body.z, vz, false, body.peak ?? body.z, false, undefined),
    left: forward,
  });
  if (input.use) return letGo(LEAVE_SPEED, USE_LIFT);
  if (input.forward || input.back) {
    const held = ladderOnLine(arena.doors, body.x, body.y, yaw, LADDER_HOLD, (t) => t === thin);
    if (held === undefined) return letGo(input.back && !input.forward ? -LEAVE_SPEED : LEAVE_SPEED, LEAVE_LIFT);
  }
  let vz = body.vz ?? 0;
  if (input.up && vz < CLIMB_KEEP) vz = CLIMB_SPEED;
  else if (input.down && vz > -CLIMB_KEEP) vz = -CLIMB_SPEED;
  else vz = toward(vz, 0, CLIMB_BRAKE * dt);
  let z = clamp(body.z + vz * dt, thin.z, thin.z + thin.height - EYE_HEIGHT);
  let floor;
  let ceil;
  if (probeAt(arena, body.x, body.y, z, false, 0, NO_OPTS, 0, 0)) {
    floor = outFloor;
    ceil = outCeil;
  } else if (probeAt(arena, body.x, body.y, body.z, false, 0, NO_OPTS, 0, 0)) {
    floor = outFloor;
    ceil = outCeil;
  } else {
    const still = makeBody(body.x, body.y, body.z, 0, !!body.grounded, body.peak ?? body.z, false, slot);
    return { body: still, left: undefined };
  }
  z = Math.max(floor, Math.min(z, ceil - STAND_HEADROOM));
  return { body: makeBody(body.x, body.y, z, vz, z <= floor, z, false, slot), left: undefined };
}

// --- reported points ------------------------------------------------------------

function neighbour(value, rounded) {
  return value > rounded ? rounded + 1 : value < rounded ? rounded - 1 : rounded;
}

const pointX = new Float64Array(4);
const pointY = new Float64Array(4);

// The whole-unit point to report the body at: of the four integer points
// around it (the rounded one first), the first whose floor is within a step
// and which the body reaches in a straight step; else one the body is not
// separated from by a door or thin wall, preferring one the previous report
// reaches, then one that reaches the body, then one sharing an axis with the
// previous report. Nothing when no point has a floor.
export function reachablePoint(arena, body, opts = NO_OPTS, previous) {
  opts = walkOptions(opts);
  // Reported points may come a little closer to props than the walker does,
  // so that rounding never makes a body's own place unreachable.
  let o = opts;
  if (o.propSlack === undefined) {
    o = new WalkOptions(opts);
    o.propSlack = 4;
  }
  const noSnap = withoutSnap(o);
  const rx = Math.round(body.x);
  const ry = Math.round(body.y);
  const rz = Math.round(body.z);
  const ox = neighbour(body.x, rx);
  const oy = neighbour(body.y, ry);
  pointX[0] = rx;
  pointY[0] = ry;
  pointX[1] = ox;
  pointY[1] = ry;
  pointX[2] = rx;
  pointY[2] = oy;
  pointX[3] = ox;
  pointY[3] = oy;
  const tall = blockHeight(opts.crouching);
  const order = [0, 1, 2, 3];
  if (arena.walls?.slideNormal(body.x, body.y, body.z, tall, WALL_NEAR)) {
    const far = (i) => (pointX[i] - body.x) ** 2 + (pointY[i] - body.y) ** 2;
    const rest = order.slice(1).sort((a, b) => far(a) - far(b));
    order.splice(1, 3, ...rest);
  }
  const points = [];
  for (const i of order) {
    const x = pointX[i];
    const y = pointY[i];
    if (points.some((p) => p.x === x && p.y === y)) continue;
    const floor = floorAt(arena, x, y, rz, o);
    if (floor === undefined || floor > rz + STEP_HEIGHT) continue;
    points.push({ x, y, z: rz - floor <= 1 ? floor : rz });
  }
  for (const p of points) {
    const own = p.x === body.x && p.y === body.y && p.z === body.z;
    if (own || stepTo(arena, body, p.x, p.y, noSnap).complete) return p;
  }
  const doors = arena.doors;
  const open = points.filter(
    (p) => !doors?.bodyStops(body.x, body.y, p.x, p.y, body.z, tall, opts.passOperable, opts.retailThins),
  );
  if (open.length === 0) return undefined;
  const hasPrevious = previous && Number.isFinite(previous.x) && Number.isFinite(previous.y);
  if (hasPrevious) {
    const from = { x: previous.x, y: previous.y, z: Number.isFinite(previous.z) ? previous.z : body.z };
    const reached = open.find((p) => stepTo(arena, from, p.x, p.y, noSnap).complete);
    if (reached) return reached;
  }
  const back = open.find((p) => stepTo(arena, p, body.x, body.y, noSnap).complete);
  if (back) return back;
  if (hasPrevious) {
    const shared = open.find((p) => p.x === previous.x || p.y === previous.y);
    if (shared) return shared;
  }
  return open[0];
}

// The body after a report at `point`: a slow body standing still on the
// point it reported last keeps its fractions, so that creeping forward is not
// rounded away every report; any other body moves onto the point.
export function adoptReported(arena, body, point, previous, slow, opts = NO_OPTS) {
  if (
    slow &&
    previous &&
    point.x === previous.x &&
    point.y === previous.y &&
    point.z === previous.z &&
    Math.abs(point.x - body.x) <= 1 &&
    Math.abs(point.y - body.y) <= 1 &&
    body.grounded &&
    body.z === point.z &&
    floorAt(arena, body.x, body.y, body.z, opts) === point.z
  ) {
    return body;
  }
  return bodyAt(body, point.x, point.y, point.z);
}

// --- footsteps -------------------------------------------------------------------

// A step sound when a body on the ground comes onto a floor texture other
// than the last one; `tex` is the texture to remember.
export function footstep(grid, misc, body, grounded, lastTex) {
  const s = grid.surfaceAtHeight(body.x, body.y, body.z, 0, cellScratch);
  const tex = s.floorTex & 0xff;
  if (!grounded || body.z - s.floorH > 1 || tex === lastTex) return { sound: 0, tex: lastTex };
  return { sound: tex === 0 ? 0 : (misc?.texture(tex)?.stepSound ?? 0), tex };
}

// --- spell paths ----------------------------------------------------------------

// The fraction of the segment at which it enters the cylinder (radius r,
// from z up h, each grown by pad), or -1.
function cylinderHit(x0, y0, z0, x1, y1, z1, c, pad) {
  const dx = x1 - x0;
  const dy = y1 - y0;
  const dz = z1 - z0;
  const fx = x0 - c.x;
  const fy = y0 - c.y;
  const radius = c.r + pad;
  const a = dx * dx + dy * dy;
  let t0;
  let t1;
  if (a < 1e-12) {
    if (fx * fx + fy * fy > radius * radius) return -1;
    t0 = 0;
    t1 = 1;
  } else {
    const b = 2 * (fx * dx + fy * dy);
    const cc = fx * fx + fy * fy - radius * radius;
    const disc = b * b - 4 * a * cc;
    if (disc < 0) return -1;
    const root = Math.sqrt(disc);
    t0 = (-b - root) / (2 * a);
    t1 = (-b + root) / (2 * a);
    if (t1 < 0 || t0 > 1) return -1;
    t0 = Math.max(0, t0);
    t1 = Math.min(1, t1);
  }
  const bottom = c.z - pad;
  const top = c.z + c.h + pad;
  const za = z0 + dz * t0;
  const zb = z0 + dz * t1;
  if (Math.max(za, zb) < bottom || Math.min(za, zb) > top) return -1;
  if (za < bottom) return (bottom - z0) / dz;
  if (za > top) return (top - z0) / dz;
  return t0;
}

// The fraction of a spell's path at which it first enters a prop that stops
// spells, or nothing.
export function propSegmentHit(arena, x0, y0, z0, x1, y1, z1, pad = 0) {
  const props = arena.props;
  if (!props) return undefined;
  const blockers = props.spellBlockers();
  if (blockers.length === 0) return undefined;
  const minX = Math.min(x0, x1) - pad;
  const maxX = Math.max(x0, x1) + pad;
  const minY = Math.min(y0, y1) - pad;
  const maxY = Math.max(y0, y1) + pad;
  let best = Infinity;
  for (const p of blockers) {
    if (p.x + p.r < minX || p.x - p.r > maxX || p.y + p.r < minY || p.y - p.r > maxY) continue;
    const t = cylinderHit(x0, y0, z0, x1, y1, z1, p, pad);
    if (t >= 0 && t < best) best = t;
  }
  return best === Infinity ? undefined : best;
}

// The same for the arena's obstacles.
export function obstacleSegmentHit(arena, x0, y0, z0, x1, y1, z1, pad = 0) {
  const obstacles = arena.obstacles;
  if (!obstacles || obstacles.length === 0) return undefined;
  let best = Infinity;
  for (const o of obstacles) {
    const t = cylinderHit(x0, y0, z0, x1, y1, z1, o, pad);
    if (t >= 0 && t < best) best = t;
  }
  return best === Infinity ? undefined : best;
}
