// What the hint cards need to know of the arena, read from the client's
// records and the shown bodies: the own shrine's bias, whether something
// is about to land near the player, and whether a bigger HUD would help.
// Plain records in, plain values out.
import { ShrineKind } from '../match/matchStatusTable.js';
import { hudSizeWouldHelp } from '../../display/hudScale.js';

// How close and how soon a wind-up or a meteor keeps the cards away.
export const WINDUP_NEAR = Object.freeze({ units: 1200, ms: 4000 });

const isOrder = (team) => team >= 1 && team <= 3;

// The own shrine's bias, or undefined in a free-for-all, without a shrine
// or when the shrine cannot fall (closed or indestructible).
export function ownShrineBias(client, team) {
  if (!isOrder(team)) return undefined;
  const kind = client.match?.shrines?.find?.((s) => s.team === team)?.kind;
  if (kind !== undefined && kind !== ShrineKind.Normal) return undefined;
  const live = (client.shrines ?? []).find((s) => s.team === team && s.id !== 255);
  return live ? Number(live.bias) : undefined;
}

// A monster winding up or a meteor landing within the next four seconds,
// within 1,200 units of the body. marks: the client's event marks, their
// `at` on the client clock; monsters: id → {winding}; shownAt: id → {x, y}.
export function windupNear({ body, marks = [], monsters, shownAt, clientNow }) {
  if (!body) return false;
  const near = (x, y) => Math.hypot(x - body.x, y - body.y) <= WINDUP_NEAR.units;
  for (const m of marks ?? []) {
    const left = m.at - clientNow;
    if (left >= 0 && left <= WINDUP_NEAR.ms && near(m.x, m.y)) return true;
  }
  for (const [id, status] of monsters ?? []) {
    if (!status?.winding) continue;
    const at = shownAt?.(id);
    if (at && near(at.x, at.y)) return true;
  }
  return false;
}

// A big screen: no touch controls, the HUD at size 1 where a larger one
// fits, and the HUD-size hint not shown yet.
export function bigScreen({ touch, scale, width, height, hintShown }) {
  return !touch && !hintShown && hudSizeWouldHelp(scale, width, height);
}
