// Shrines: whether a body is within reach of one and how far, how one bias
// step moves a shrine, what the server's bias event byte means, and the lines
// the HUD shows for them.

import { orderNames } from '../game/matches/ordersTable.js';
import { clearLine as arenaLine } from './flight.js';
import {
  BODY_RADIUS, DESTROYED_AMOUNT, FLOOR_REACH, SHRINE_RANGE, SIGHT_INSET, SIGHT_RISE,
  shrineEventTexts, shrineStatusTexts,
} from './shrinesTable.js';

const CELL = 64;

const orderName = (team) => orderNames[team] ?? orderNames[0];

const scratch = {};

// The gap in units between the body's edge and the nearest cell of the shrine
// that it can reach, or undefined when none is within `range`.
//   shrine: {cells: [{x, y}, ...]} in grid cells.
//   body: {x, y, z (feet), eye (eye height above the feet)}.
//   clearLine (arena, x0, y0, z0, x1, y1, z1) → whether the segment is clear
//     of solid walls and obstacles, not passing operable doors: the arena's
//     line-of-sight test unless a test gives another. It is asked only for
//     cells the body does not stand over; a shrine out of sight is out of
//     reach.
// A cell counts only while its floor is within 64 units of the feet.
export function shrineGap(arena, shrine, body, range = SHRINE_RANGE, clearLine = arenaLine) {
  let best;
  const eyeZ = body.z + body.eye;
  for (const { x: cx, y: cy } of shrine.cells) {
    const x0 = cx * CELL;
    const y0 = cy * CELL;
    const px = Math.min(Math.max(body.x, x0), x0 + CELL);
    const py = Math.min(Math.max(body.y, y0), y0 + CELL);
    const d = Math.hypot(body.x - px, body.y - py);
    const gap = Math.max(0, d - BODY_RADIUS);
    if (gap > range || (best !== undefined && gap >= best)) continue;
    const floor = arena.grid.cell(cx, cy, scratch).floorH;
    if (Math.abs(body.z - floor) > FLOOR_REACH) continue;
    if (d > 0) {
      const tx = px + ((body.x - px) / d) * SIGHT_INSET;
      const ty = py + ((body.y - py) / d) * SIGHT_INSET;
      const low = Math.max(floor, body.z) + SIGHT_RISE;
      const seen = clearLine(arena, body.x, body.y, eyeZ, tx, ty, low) || clearLine(arena, body.x, body.y, eyeZ, tx, ty, eyeZ);
      if (!seen) continue;
    }
    best = gap;
  }
  return best;
}

// One bias step of `step` by `team` on a shrine {team, bias}:
// {bias, event, amount (the server's event byte for it), moved}. The shrine's
// own order restores it, any other damages it; a step never changes its team.
export function biasStep(state, team, step) {
  const b = state.bias;
  if (team <= 0 || step <= 0) return { bias: b, event: 'none', amount: 0, moved: 0 };
  if (team === state.team) {
    if (b >= 100) return { bias: 100, event: 'none', amount: 0, moved: 0 };
    const n = Math.min(100, b + step);
    const m = n - b;
    return n === 100 ? { bias: 100, event: 'full', amount: 100, moved: m } : { bias: n, event: 'restored', amount: m, moved: m };
  }
  if (b <= 0) return { bias: 0, event: 'none', amount: 0, moved: 0 };
  const n = Math.max(0, b - step);
  const m = b - n;
  // A destruction always reports -100, however far the bias actually moved.
  if (n === 0) return { bias: 0, event: 'destroyed', amount: DESTROYED_AMOUNT, moved: m };
  return { bias: n, event: 'damaged', amount: (256 - m) & 255, moved: m };
}

// The outcome a bias event's amount byte (a signed byte sent unsigned) stands for.
export function biasEvent(byte) {
  const v = (byte << 24) >> 24;
  if (v === 0) return 'failed';
  if (v >= 100) return 'full';
  if (v <= -100) return 'destroyed';
  return v > 0 ? 'restored' : 'damaged';
}

// The line shown on reaching a shrine {team, bias}.
export function shrineStatusLine(state) {
  const order = orderName(state.team);
  if (state.bias <= 0) return shrineStatusTexts.destroyed(order);
  if (state.bias >= 100) return shrineStatusTexts.full(order);
  return shrineStatusTexts.partial(order);
}

// {mine, theirs} for a bias event, or undefined for "none", "failed" and
// anything else. In `theirs`, "%s" marks where the actor's name goes.
export function shrineEventLines(event, shrineTeam, actorTeam) {
  const texts = Object.hasOwn(shrineEventTexts, event) ? shrineEventTexts[event] : undefined;
  if (!texts) return undefined;
  const order = orderName(shrineTeam);
  const actor = orderName(actorTeam);
  return { mine: texts.mine(order, actor), theirs: texts.theirs(order, actor) };
}
