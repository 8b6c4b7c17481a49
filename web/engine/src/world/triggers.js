// The arena's mechanisms from Trigger.dat: lifts that raise or lower blocks
// of cells, doors that slide or swing, switch faces and the controls a player
// can operate. The server decides every trigger's state; the runtime mirrors
// it, moves lifts and doors smoothly between its updates, and changes the
// grid's heights and the thin walls in place.

import { ThinKind } from "./miscTables.js";

const CELL = 64;
const OPEN = 32767;
const CONTROL_REACH = 96;
const CONTROL_SLACK = 48;
const RIDE_SLACK = 2;
const DEFAULT_RATE = 100;
const INT16_MIN = -32768;
// A moved ceiling or roof stops one short of the open-sky marker.
const MOVED_MAX = OPEN - 1;

const SPACE = /^[ \t\r\n\v\f]+|[ \t\r\n\v\f]+$/g;
const HEADER = /^\[([^\]]*)\][ \t\r\n\v\f]*(?::.*)?$/;
const TRIGGER_SECTION = /^trigger(\d{2,})$/;

const trim = (text) => text.replace(SPACE, "");

// The sections of a Trigger.dat text in file order, each once (the first of
// a name wins), with their keys (the first of a key wins).
export function parseTriggerText(text) {
  const sections = new Map();
  let current = null;
  for (const rawLine of String(text ?? "").split("\n")) {
    const comment = rawLine.indexOf(";");
    const line = trim(comment >= 0 ? rawLine.slice(0, comment) : rawLine);
    if (line === "") continue;
    const header = HEADER.exec(line);
    if (header) {
      const name = trim(header[1]).toLowerCase();
      if (sections.has(name)) {
        current = null;
      } else {
        current = Object.create(null);
        sections.set(name, current);
      }
      continue;
    }
    const eq = line.indexOf("=");
    if (eq < 0 || current === null) continue;
    const key = trim(line.slice(0, eq)).toLowerCase();
    if (key === "" || key in current) continue;
    current[key] = trim(line.slice(eq + 1));
  }
  return sections;
}

function leadingInt(value, fallback) {
  if (value === undefined) return fallback;
  const match = /^[+-]?\d+/.exec(value);
  return match ? Number(match[0]) : 0;
}

// The trigger sections by number: those that exist and are numbered 1 to the
// declared `numtriggers` (a huge declared count costs nothing).
export function readTriggers(text) {
  const sections = parseTriggerText(text);
  const triggers = new Map();
  const declared = sections.get("triggerdefs")?.numtriggers;
  if (declared === undefined) return triggers;
  const count = leadingInt(declared, 0);
  const numbered = [];
  const seen = new Set();
  for (const [name, keys] of sections) {
    const match = TRIGGER_SECTION.exec(name);
    if (!match) continue;
    const n = Number(match[1]);
    if (n < 1 || n > count || seen.has(n)) continue;
    seen.add(n);
    numbered.push([n, keys]);
  }
  numbered.sort((a, b) => a[0] - b[0]);
  for (const [n, keys] of numbered) triggers.set(n, keys);
  return triggers;
}

const clamp16 = (v, max = OPEN) => Math.min(max, Math.max(INT16_MIN, v));

function approach(value, target, step) {
  if (value < target) return Math.min(target, value + step);
  return Math.max(target, value - step);
}

// A body standing on a lift that moved rides with it: true when one did.
export function liftBody(body, moves) {
  let moved = false;
  for (const move of moves ?? []) {
    if (body.x < move.x1 || body.x >= move.x2 || body.y < move.y1 || body.y >= move.y2) continue;
    if (Math.abs(body.z - move.before) > RIDE_SLACK) continue;
    body.z += move.delta;
    moved = true;
  }
  return moved;
}

export class TriggerRuntime {
  constructor() {
    this.triggers = new Map();
    this.walls = [];
    this.grid = null;
    this.doors = null;
    this.onSound = null;
    this.diagnostics = [];
  }

  load(text, grid, thins, doors) {
    this.grid = grid;
    this.doors = doors;
    this.triggers = new Map();
    this.diagnostics = [];
    const sections = readTriggers(text);
    this.walls = (thins ?? [])
      .filter((thin) => thin && thin.enabled !== 0)
      .map((thin) => ({
        thin,
        trigger: thin.effectiveTrigger(),
        x1: thin.x1,
        y1: thin.y1,
        x2: thin.x2,
        y2: thin.y2,
        z: thin.z,
        height: thin.height,
        texture: thin.texture,
      }));

    const reachable = new Set();
    const visit = (n) => {
      if (!n || reachable.has(n) || !sections.has(n)) return;
      reachable.add(n);
      const keys = sections.get(n);
      visit(leadingInt(keys.next_trigger, 0));
      visit(leadingInt(keys.activating_trigger, 0));
      if (String(keys.type ?? "").toLowerCase() === "enable") visit(leadingInt(keys.which, 0));
    };
    for (const wall of this.walls) visit(wall.trigger);
    for (const n of sections.keys()) {
      if (!reachable.has(n)) this.diagnostics.push(`trigger ${n}: no wall reaches it`);
    }

    for (const id of [...reachable].sort((a, b) => a - b)) {
      const trigger = this.#record(id, sections.get(id));
      if (trigger) this.triggers.set(id, trigger);
    }
    for (const trigger of this.triggers.values()) {
      if (trigger.type === "elevator") this.#applyLift(trigger, trigger.on ? trigger.target : trigger.off);
    }
    for (const wall of this.walls) {
      const trigger = this.triggers.get(wall.trigger);
      const door = doors?.door(wall.thin.slot);
      if (trigger?.type === "door" && door) door.managed = true;
    }
    this.#pose();
    return this;
  }

  #record(id, keys) {
    const int = (key, fallback = 0) => leadingInt(keys[key], fallback);
    const type = String(keys.type ?? "").toLowerCase();
    const on = int("initial_state") === 1;
    const trigger = {
      id,
      keys,
      type,
      on,
      enabled: true,
      hold: false,
      moving: false,
      position: on ? 1 : 0,
      height: 0,
      off: int("off_height"),
      target: int("on_height"),
      x1: int("x1", -1),
      y1: int("y1", -1),
      x2: int("x2", -1),
      y2: int("y2", -1),
      rate: DEFAULT_RATE,
      moveFloor: int("move_floor", 1) !== 0,
      moveCeiling: int("move_ceiling") !== 0,
      moveRooftop: int("move_rooftop") !== 0,
      slideAxis: int("slide_axis"),
      slideAmount: int("slide_amount"),
      sweep: 0,
      textureOn: int("texture_on"),
      textureOff: int("texture_off"),
      onSound: int("on_sound"),
      offSound: int("off_sound"),
    };
    if (type === "elevator") {
      const { x1, y1, x2, y2 } = trigger;
      const grid = this.grid;
      if (x1 < 0 || y1 < 0 || x2 < x1 || y2 < y1 || x2 >= grid.width || y2 >= grid.height) {
        this.diagnostics.push(`trigger ${id}: lift rectangle ${x1},${y1} to ${x2},${y2} is not inside the grid`);
        return undefined;
      }
      trigger.rate = Math.max(1, Math.abs(int("speed", DEFAULT_RATE)));
      trigger.height = trigger.off;
    } else if (type === "door") {
      if (trigger.slideAxis >= 1 && trigger.slideAxis <= 3) {
        trigger.rate = Math.max(1, Math.abs(int("max_rate", DEFAULT_RATE)));
      } else {
        const angleRate = int("max_angle_rate", DEFAULT_RATE);
        let sweep = int("end_angle") - int("start_angle");
        if (angleRate < 0 && sweep > 0) sweep -= 360;
        if (angleRate >= 0 && sweep < 0) sweep += 360;
        trigger.sweep = sweep;
        trigger.rate = Math.max(1, Math.abs(angleRate));
      }
    }
    return trigger;
  }

  // Sets a lift to height `h`, moving the surfaces of its cells; gives the
  // lift move.
  #applyLift(lift, h) {
    const before = Math.round(lift.height);
    const grid = this.grid;
    const cells = grid.cells;
    const target = clamp16(Math.round(h));
    let delta = 0;
    for (let cy = lift.y1; cy <= lift.y2; cy++) {
      for (let cx = lift.x1; cx <= lift.x2; cx++) {
        const at = (cy * grid.width + cx) * 19;
        const ref = lift.moveFloor ? at + 3 : at + 5;
        const d = target - cells[ref];
        if (lift.moveFloor) cells[at + 3] = target;
        else if (lift.moveRooftop) cells[at + 5] = target;
        if (lift.moveCeiling && cells[at + 4] !== OPEN) cells[at + 4] = clamp16(cells[at + 4] + d, MOVED_MAX);
        if (lift.moveFloor && lift.moveRooftop && cells[at + 5] !== OPEN) {
          cells[at + 5] = clamp16(cells[at + 5] + d, MOVED_MAX);
        }
        if (lift.moveFloor || lift.moveRooftop) delta = d;
      }
    }
    lift.height = h;
    return {
      x1: lift.x1 * CELL,
      y1: lift.y1 * CELL,
      x2: (lift.x2 + 1) * CELL,
      y2: (lift.y2 + 1) * CELL,
      before,
      delta,
    };
  }

  // Places switch faces and door walls from their triggers' states.
  #pose() {
    const moved = [];
    for (const wall of this.walls) {
      const trigger = this.triggers.get(wall.trigger);
      if (!trigger) continue;
      const thin = wall.thin;
      if (thin.kind === ThinKind.Switch) {
        thin.texture = (trigger.on ? trigger.textureOn : trigger.textureOff) || wall.texture;
      } else if (thin.kind === ThinKind.Door && trigger.type === "door") {
        const p = trigger.position;
        let { x1, y1, x2, y2, z } = wall;
        const shift = trigger.slideAmount * p;
        if (trigger.slideAxis === 1) {
          x1 += shift;
          x2 += shift;
        } else if (trigger.slideAxis === 2) {
          y1 += shift;
          y2 += shift;
        } else if (trigger.slideAxis === 3) {
          z += shift;
        } else {
          const angle = (trigger.sweep * p * Math.PI) / 180;
          const cos = Math.cos(angle);
          const sin = Math.sin(angle);
          const dx = wall.x2 - wall.x1;
          const dy = wall.y2 - wall.y1;
          x2 = wall.x1 + dx * cos - dy * sin;
          y2 = wall.y1 + dx * sin + dy * cos;
        }
        const door = this.doors?.door(thin.slot);
        if (door) {
          door.openness = p;
          door.state = trigger.moving ? (trigger.on ? "opening" : "closing") : trigger.on ? "open" : "closed";
        }
        if (thin.x1 !== x1 || thin.y1 !== y1 || thin.x2 !== x2 || thin.y2 !== y2 || thin.z !== z) {
          Object.assign(thin, { x1, y1, x2, y2, z });
          moved.push(thin.slot);
        }
      }
    }
    if (moved.length) this.doors?.reindex(moved);
  }

  #sound(trigger, number) {
    if (!number || !this.onSound) return;
    const wall = this.walls.find((w) => w.trigger === trigger.id);
    let x;
    let y;
    if (wall) {
      x = (wall.x1 + wall.x2) / 2;
      y = (wall.y1 + wall.y2) / 2;
    } else if (trigger.x1 >= 0) {
      x = (trigger.x1 + trigger.x2 + 1) * 32;
      y = (trigger.y1 + trigger.y2 + 1) * 32;
    }
    this.onSound(number, x, y, trigger.type);
  }

  // Adopts the server's trigger states; gives the lift moves made.
  reconcileMechanics(states) {
    const moves = [];
    for (const state of states ?? []) {
      const trigger = this.triggers.get(state?.id);
      if (!trigger) continue;
      const on = state.on === undefined ? trigger.on : Boolean(state.on);
      const changed = on !== trigger.on;
      trigger.on = on;
      // A field the server leaves out keeps its last value.
      if (state.enabled !== undefined) trigger.enabled = Boolean(state.enabled);
      if (state.moving !== undefined) trigger.moving = Boolean(state.moving);
      if (state.position !== undefined) trigger.position = Math.min(1, Math.max(0, Number(state.position) || 0));
      if (state.hold !== undefined) trigger.hold = Boolean(state.hold);
      if (changed) this.#sound(trigger, on ? trigger.onSound : trigger.offSound);
      if (trigger.type === "elevator" && Number.isFinite(state.height)) {
        moves.push(this.#applyLift(trigger, state.height));
      }
    }
    this.#pose();
    return moves;
  }

  // Moves lifts and doors by `dt` seconds; gives the lift moves made. The
  // client keeps no trigger timers: they are the server's.
  update(dt) {
    const moves = [];
    const seconds = Math.max(0, Number(dt) || 0);
    for (const trigger of this.triggers.values()) {
      if (!trigger.moving) continue;
      if (trigger.type === "elevator") {
        const goal = trigger.on ? trigger.target : trigger.off;
        const next = approach(trigger.height, goal, trigger.rate * seconds);
        moves.push(this.#applyLift(trigger, next));
        if (next === goal) trigger.moving = false;
      } else if (trigger.type === "door") {
        const sliding = trigger.slideAxis >= 1 && trigger.slideAxis <= 3;
        const travel = Math.abs(sliding ? trigger.slideAmount : trigger.sweep) || 1;
        const goal = trigger.on ? 1 : 0;
        trigger.position = approach(trigger.position, goal, (trigger.rate * seconds) / travel);
        if (trigger.position === goal) trigger.moving = false;
      } else {
        trigger.moving = false;
      }
    }
    this.#pose();
    return moves;
  }

  // The nearest control wall within reach of (x, y) at height z whose
  // centre passes `filter`, with its trigger; nothing when none.
  nearestControl(x, y, z, filter) {
    let best;
    let bestD = CONTROL_REACH;
    for (const wall of this.walls) {
      if (!this.triggers.has(wall.trigger)) continue;
      if (wall.z - CONTROL_SLACK > z || wall.z + wall.height + CONTROL_SLACK < z) continue;
      const cx = (wall.x1 + wall.x2) / 2;
      const cy = (wall.y1 + wall.y2) / 2;
      const d = Math.hypot(cx - x, cy - y);
      if (d >= bestD || (filter && !filter(cx, cy))) continue;
      best = { trigger: wall.trigger, slot: wall.thin.slot, thin: wall.thin, x: cx, y: cy, distance: d };
      bestD = d;
    }
    return best;
  }

  heightOf(id) {
    const trigger = this.triggers.get(id);
    return trigger?.type === "elevator" ? trigger.height : undefined;
  }

  elevator(id) {
    const t = this.triggers.get(id);
    if (t?.type !== "elevator") return undefined;
    return { x1: t.x1 * CELL, y1: t.y1 * CELL, x2: (t.x2 + 1) * CELL, y2: (t.y2 + 1) * CELL, off: t.off, on: t.target };
  }

  elevatorIds() {
    return [...this.triggers.values()].filter((t) => t.type === "elevator").map((t) => t.id);
  }

  liftBody(body, moves) {
    return liftBody(body, moves);
  }
}
