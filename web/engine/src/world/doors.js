// The arena's thin walls (plain walls, doors, switches, pads and ladders): a
// spatial index by grid cell, the doors that players open by hand, and every
// geometric question asked of thin walls: ray casts for the renderers, body
// and segment tests for the walker and the spells.
//
// Doors driven by triggers are marked `managed`: the trigger runtime moves
// their walls and writes their state; nothing here moves them.

import { ThinKind } from "./miscTables.js";

const CELL = 64;
export const DOOR_MS = 550;
export const DOOR_HOLD_MS = 4000;
export const DOOR_REACH = 96;
export const BODY_MARGIN = 16;
export const END_CAP = 4;
// From this openness a hand-operated door no longer stops anything.
const PASSABLE = 0.9;
const MAX_STAMP = 0xffffffff;
const EPSILON = 0.000001;

function inMotion(door) {
  return door.state === "opening" || door.state === "closing" || (door.openness > 0 && door.openness < 1);
}

export class DoorSet {
  constructor() {
    this.width = 0;
    this.height = 0;
    this.thins = [];
    this.capU = new Float64Array(0);
    this.doors = [];
    this.occupied = new Uint8Array(0);
    this.#reset(0);
  }

  #buckets = [];
  #cellsOf = [];
  #slotOrdered = false;
  #count = 0;
  #stamps = new Uint32Array(0);
  #stamp = 0;
  // Each nesting depth of queries collects its candidate slots in its own
  // buffer; only nested queries (a callback asking again) need a set.
  #depth = 0;
  #found = [];
  #doorList = [];

  #reset(slots) {
    this.thins = new Array(slots).fill(null);
    this.capU = new Float64Array(slots);
    this.doors = new Array(slots).fill(undefined);
    this.#cellsOf = new Array(slots).fill(null);
    this.#stamps = new Uint32Array(slots);
    this.#stamp = 0;
    this.#found = [];
    this.#doorList = [];
    this.#count = 0;
  }

  // Replaces everything with the enabled walls of `thins` (records with a
  // `slot`); every enabled door (kind 1) starts closed.
  load(thins, gridWidth, gridHeight) {
    const list = (thins ?? []).filter((thin) => thin && thin.enabled !== 0);
    const slots = Math.max(250, ...list.map((thin) => thin.slot + 1));
    this.width = Math.max(0, gridWidth | 0);
    this.height = Math.max(0, gridHeight | 0);
    this.#reset(slots);
    for (const thin of list) {
      this.thins[thin.slot] = thin;
      this.#count++;
      if (thin.kind === ThinKind.Door) {
        const door = {
          slot: thin.slot,
          thin,
          state: "closed",
          openness: 0,
          changedAt: 0,
          cx: (thin.x1 + thin.x2) / 2,
          cy: (thin.y1 + thin.y2) / 2,
          managed: false,
        };
        this.doors[thin.slot] = door;
        this.#doorList.push(door);
      }
    }
    this.#rebuild();
  }

  // Re-buckets the given slots after their walls moved, or rebuilds the whole
  // index when no list is given.
  reindex(slots) {
    if (!slots || !this.#slotOrdered) {
      this.#rebuild();
      return;
    }
    for (const slot of slots) {
      if (!this.thins[slot]) continue;
      this.#unbucket(slot);
      this.#measure(slot);
      this.#bucket(slot, true);
    }
  }

  #rebuild() {
    this.occupied = new Uint8Array(this.width * this.height);
    this.#buckets = new Array(this.width * this.height).fill(null);
    this.#cellsOf.fill(null);
    for (let slot = 0; slot < this.thins.length; slot++) {
      if (!this.thins[slot]) continue;
      this.#measure(slot);
      this.#bucket(slot, false);
    }
    this.#slotOrdered = true;
  }

  #measure(slot) {
    const thin = this.thins[slot];
    this.capU[slot] = thin.effectiveThickness() / 2 / (thin.length() || 1);
    const door = this.doors[slot];
    if (door) {
      door.cx = (thin.x1 + thin.x2) / 2;
      door.cy = (thin.y1 + thin.y2) / 2;
    }
  }

  // The cells a wall touches: its cell at n + 1 equally spaced points, and the
  // cells across a left or upper edge that a point lies exactly on.
  #bucket(slot, ordered) {
    const thin = this.thins[slot];
    const n = Math.max(1, Math.ceil((thin.length() / CELL) * 2));
    const cells = [];
    const add = (cx, cy) => {
      if (cx < 0 || cy < 0 || cx >= this.width || cy >= this.height) return;
      const k = cy * this.width + cx;
      if (!cells.includes(k)) cells.push(k);
    };
    for (let i = 0; i <= n; i++) {
      const x = thin.x1 + ((thin.x2 - thin.x1) * i) / n;
      const y = thin.y1 + ((thin.y2 - thin.y1) * i) / n;
      const cx = Math.floor(x / CELL);
      const cy = Math.floor(y / CELL);
      const onLeft = x % CELL === 0;
      const onTop = y % CELL === 0;
      add(cx, cy);
      if (onLeft) add(cx - 1, cy);
      if (onTop) add(cx, cy - 1);
      if (onLeft && onTop) add(cx - 1, cy - 1);
    }
    for (const k of cells) {
      let list = this.#buckets[k];
      if (!list) {
        list = [];
        this.#buckets[k] = list;
        this.occupied[k] = 1;
      }
      if (ordered) {
        let at = list.length;
        while (at > 0 && list[at - 1] > slot) at--;
        list.splice(at, 0, slot);
      } else {
        list.push(slot);
      }
    }
    this.#cellsOf[slot] = cells;
  }

  #unbucket(slot) {
    for (const k of this.#cellsOf[slot] ?? []) {
      const list = this.#buckets[k];
      const at = list ? list.indexOf(slot) : -1;
      if (at < 0) continue;
      list.splice(at, 1);
      if (list.length === 0) {
        this.#buckets[k] = null;
        this.occupied[k] = 0;
      }
    }
    this.#cellsOf[slot] = null;
  }

  // Hand-operated doors open and close over 550 ms and close by themselves
  // 4,000 ms after they came fully open.
  update(now) {
    for (const door of this.#doorList) {
      if (door.managed) continue;
      if (door.state === "opening") {
        door.openness = Math.min(1, (now - door.changedAt) / DOOR_MS);
        if (door.openness >= 1) {
          door.state = "open";
          door.changedAt = now;
        }
      } else if (door.state === "closing") {
        door.openness = Math.max(0, 1 - (now - door.changedAt) / DOOR_MS);
        if (door.openness <= 0) {
          door.state = "closed";
          door.changedAt = now;
        }
      } else if (door.state === "open" && now - door.changedAt > DOOR_HOLD_MS) {
        door.state = "closing";
        door.changedAt = now;
      }
    }
  }

  operable(slot) {
    const door = this.doors[slot];
    return door !== undefined && !door.managed;
  }

  // The door whose centre is nearest within reach; of equals the last one met.
  nearest(x, y, reach = DOOR_REACH, onlyOperable = false) {
    let best;
    let bestD = reach * reach;
    for (const door of this.#doorList) {
      if (onlyOperable && door.managed) continue;
      const d = (door.cx - x) ** 2 + (door.cy - y) ** 2;
      if (d <= bestD) {
        best = door;
        bestD = d;
      }
    }
    return best;
  }

  // Toggles the nearest hand-operated door, starting from where it stands.
  use(x, y, now) {
    const door = this.nearest(x, y, DOOR_REACH, true);
    if (!door) return undefined;
    if (door.state === "closed" || door.state === "closing") {
      door.state = "opening";
      door.changedAt = now - door.openness * DOOR_MS;
    } else {
      door.state = "closing";
      door.changedAt = now - (1 - door.openness) * DOOR_MS;
    }
    return door;
  }

  // How far a wall is open for rays, segments and bodies: the open part runs
  // from 1 - openness to the second end. Managed doors have had their walls
  // moved already, so their own openness opens nothing more.
  #openFor(slot) {
    const door = this.doors[slot];
    return door && !door.managed ? door.openness : 0;
  }

  // Walls that segment, point and body tests skip.
  #passes(slot, skipOperable) {
    const thin = this.thins[slot];
    if (thin.kind === ThinKind.Ladder) return true;
    const door = this.doors[slot];
    if (!door) return false;
    if (skipOperable && !door.managed) return true;
    return !door.managed && door.openness >= PASSABLE;
  }

  // Collects every wall of the cells under the box with corners (ax, ay) and
  // (bx, by) grown by `reach` cells, and of one cell more round them, once,
  // into this depth's buffer; gives the count.
  #collect(ax, ay, bx, by, reach = 0) {
    const cx0 = Math.floor(Math.min(ax, bx) / CELL - reach) - 1;
    const cy0 = Math.floor(Math.min(ay, by) / CELL - reach) - 1;
    const cx1 = Math.floor(Math.max(ax, bx) / CELL + reach) + 1;
    const cy1 = Math.floor(Math.max(ay, by) / CELL + reach) + 1;
    const depth = this.#depth;
    let found = this.#found[depth];
    if (!found) {
      found = new Int32Array(this.thins.length);
      this.#found[depth] = found;
    }
    let seen = null;
    let stamp = 0;
    if (depth === 0) {
      if (this.#stamp >= MAX_STAMP) {
        this.#stamps.fill(0);
        this.#stamp = 0;
      }
      stamp = ++this.#stamp;
    } else {
      seen = new Set();
    }
    const x0 = Math.max(0, cx0);
    const y0 = Math.max(0, cy0);
    const x1 = Math.min(this.width - 1, cx1);
    const y1 = Math.min(this.height - 1, cy1);
    let count = 0;
    for (let cy = y0; cy <= y1; cy++) {
      for (let cx = x0; cx <= x1; cx++) {
        const k = cy * this.width + cx;
        if (this.occupied[k] === 0) continue;
        for (const slot of this.#buckets[k]) {
          if (seen) {
            if (seen.has(slot)) continue;
            seen.add(slot);
          } else {
            if (this.#stamps[slot] === stamp) continue;
            this.#stamps[slot] = stamp;
          }
          found[count++] = slot;
        }
      }
    }
    return count;
  }

  // The nearest wall of cell (cx, cy) that the ray from (ox, oy) along
  // (rx, ry) crosses at a distance in [near, far); with a list, every such
  // wall is also appended (up to `maxHits`, each wall once).
  castCell(cx, cy, ox, oy, rx, ry, far, hits, near = 0, maxHits = Infinity) {
    if (cx < 0 || cy < 0 || cx >= this.width || cy >= this.height) return undefined;
    const k = cy * this.width + cx;
    if (this.occupied[k] === 0) return undefined;
    let best;
    let bestD = far;
    for (const slot of this.#buckets[k]) {
      const thin = this.thins[slot];
      if (!crossLines(thin, ox, oy, rx, ry)) continue;
      const d = crossing.t;
      if (d <= 0 || d < near - EPSILON) continue;
      if (d >= (hits ? far : bestD)) continue;
      const cap = this.capU[slot];
      if (crossing.u < -cap || crossing.u > 1 + cap) continue;
      const u = Math.min(1, Math.max(0, crossing.u));
      const open = this.#openFor(slot);
      if (open > 0 && u > 1 - open) continue;
      const hit = { thin, distance: d, u, openness: open };
      if (hits && hits.length < maxHits && !hits.some((h) => h.thin === thin)) hits.push(hit);
      if (d < bestD) {
        best = hit;
        bestD = d;
      }
    }
    return best;
  }

  // Whether the segment (x0, y0, z0) to (x1, y1, z1) passes through a wall
  // (`pad` reaching below its start height). With a callback, it is called
  // with every such wall and the segment's fraction at it instead.
  blocksSegment(x0, y0, x1, y1, z0, pad = 0, z1 = z0, skipOperable = false, callback) {
    const count = this.#collect(x0, y0, x1, y1);
    const found = this.#found[this.#depth];
    this.#depth++;
    try {
      let blocked = false;
      const sx = x1 - x0;
      const sy = y1 - y0;
      for (let i = 0; i < count; i++) {
        const slot = found[i];
        if (this.#passes(slot, skipOperable)) continue;
        const thin = this.thins[slot];
        if (!crossLines(thin, x0, y0, sx, sy)) continue;
        const { t, u } = crossing;
        if (!(t > 0 && t <= 1 && u >= 0 && u <= 1)) continue;
        const open = this.#openFor(slot);
        if (open > 0 && u > 1 - open) continue;
        const z = z0 + (z1 - z0) * t;
        if (z + pad < thin.z || z > thin.z + thin.height) continue;
        blocked = true;
        if (!callback) return true;
        callback(thin, t);
      }
      return blocked;
    } finally {
      this.#depth--;
    }
  }

  // Whether a body of `radius` at (x, y) and height z touches a wall. With a
  // previous point, a door lets a body move away from it.
  blocksAt(x, y, z, radius, prev, skipOperable = false) {
    const count = this.#collect(x, y, x, y);
    const found = this.#found[this.#depth];
    for (let i = 0; i < count; i++) {
      const slot = found[i];
      if (this.#passes(slot, skipOperable)) continue;
      const thin = this.thins[slot];
      if (z < thin.z || z > thin.z + thin.height) continue;
      const reach = radius + thin.effectiveThickness() / 2;
      const leaf = 1 - this.#openFor(slot);
      const d = leafDistance(thin, leaf, x, y);
      if (d >= reach) continue;
      if (prev && this.doors[slot]) {
        const before = leafDistance(thin, leaf, prev.x, prev.y);
        if (before < reach && d > before) continue;
      }
      return true;
    }
    return false;
  }

  // Whether a walking body moving from (x0, y0) to (x1, y1), feet at z and
  // `bodyHeight` tall, is stopped by a wall. `legacy` keeps the old rules: the
  // wall's extent is its texture length and its ends have no caps.
  bodyStops(x0, y0, x1, y1, z, bodyHeight, skipOperable = false, legacy = false) {
    const count = this.#collect(x0, y0, x1, y1, BODY_MARGIN / CELL);
    const found = this.#found[this.#depth];
    for (let i = 0; i < count; i++) {
      const slot = found[i];
      if (this.#passes(slot, skipOperable)) continue;
      const thin = this.thins[slot];
      const door = this.doors[slot];
      if (thin.unk56 === 1 && !door) continue;
      if (thin.z > z + bodyHeight + BODY_MARGIN || thin.z + thin.height < z) continue;
      const length = Math.hypot(thin.x2 - thin.x1, thin.y2 - thin.y1);
      if (thin.length() === 0 || length === 0) continue;
      const extent = legacy ? thin.effectiveTexlength() : Math.max(thin.length(), thin.texlength);
      const dx = (thin.x2 - thin.x1) / length;
      const dy = (thin.y2 - thin.y1) / length;
      const along0 = (x0 - thin.x1) * dx + (y0 - thin.y1) * dy;
      const along1 = (x1 - thin.x1) * dx + (y1 - thin.y1) * dy;
      const side0 = dx * (y0 - thin.y1) - dy * (x0 - thin.x1);
      const side1 = dx * (y1 - thin.y1) - dy * (x1 - thin.x1);
      const before1 = along1 < -1;
      const after1 = along1 > extent + 1;
      if (!legacy && (before1 || after1)) {
        const endAlong = before1 ? 0 : extent;
        const endX = thin.x1 + dx * endAlong;
        const endY = thin.y1 + dy * endAlong;
        const dEnd = Math.hypot(x1 - endX, y1 - endY);
        if (dEnd <= END_CAP && dEnd < Math.hypot(x0 - endX, y0 - endY)) return true;
      }
      if ((along0 < -1 && before1) || (along0 > extent + 1 && after1)) continue;
      const moving = door !== undefined && inMotion(door);
      if ((side0 < 0 && side1 > 0) || (side0 > 0 && side1 < 0)) {
        const open = this.#openFor(slot);
        if (open > 0) {
          const at = (along0 + ((along1 - along0) * side0) / (side0 - side1)) / length;
          if (at > 1 - open) continue;
        }
        return true;
      }
      if (moving) continue;
      const near = Math.abs(side1) < BODY_MARGIN && Math.abs(side1) < Math.abs(side0);
      if (near && (legacy || (along1 >= -1 && along1 <= extent + 1))) return true;
      if (!legacy && side0 === 0 && side1 === 0 && along0 !== along1) return true;
    }
    return false;
  }

  // Whether a door leaf in motion stands at (x, y) for a body with feet at z
  // and `bodyHeight` tall; a move that gets no closer to the leaf than `prev`
  // is let through.
  movingLeafAt(x, y, z, bodyHeight, skipOperable = false, prev) {
    const count = this.#collect(x, y, x, y);
    const found = this.#found[this.#depth];
    for (let i = 0; i < count; i++) {
      const slot = found[i];
      const door = this.doors[slot];
      if (!door || !inMotion(door) || this.#passes(slot, skipOperable)) continue;
      const thin = this.thins[slot];
      if (thin.z > z + bodyHeight + BODY_MARGIN || thin.z + thin.height < z) continue;
      const length = Math.hypot(thin.x2 - thin.x1, thin.y2 - thin.y1);
      if (length === 0) continue;
      const near = (px, py) => {
        const dx = (thin.x2 - thin.x1) / length;
        const dy = (thin.y2 - thin.y1) / length;
        const along = (px - thin.x1) * dx + (py - thin.y1) * dy;
        const side = Math.abs(dx * (py - thin.y1) - dy * (px - thin.x1));
        return along >= -1 && along <= length + 1 && side < BODY_MARGIN ? side : -1;
      };
      const side = near(x, y);
      if (side < 0) continue;
      if (prev) {
        const before = near(prev.x, prev.y);
        if (before >= 0 && side >= before) continue;
      }
      return true;
    }
    return false;
  }

  allThins() {
    return this.thins;
  }

  thin(slot) {
    return this.thins[slot] ?? undefined;
  }

  door(slot) {
    return this.doors[slot];
  }

  list() {
    return this.#doorList;
  }

  openness(slot) {
    return this.doors[slot]?.openness ?? 0;
  }

  // The slots of the walls that touch cell (cx, cy), in ascending order.
  inCell(cx, cy) {
    if (cx < 0 || cy < 0 || cx >= this.width || cy >= this.height) return EMPTY;
    return this.#buckets[cy * this.width + cx] ?? EMPTY;
  }

  // The same by cell number (row x grid width + column).
  bucketAt(cell) {
    return this.#buckets[cell] ?? EMPTY;
  }

  thinCount() {
    return this.#count;
  }
}

const EMPTY = Object.freeze([]);

// Where the line from (ox, oy) along (dx, dy) meets a wall's line, left in
// `crossing`: t, the multiple of (dx, dy), and u, the fraction of the way from
// the wall's first end to its second. False when the lines are parallel.
const crossing = { t: 0, u: 0 };
function crossLines(thin, ox, oy, dx, dy) {
  const wx = thin.x2 - thin.x1;
  const wy = thin.y2 - thin.y1;
  const denom = dx * wy - dy * wx;
  if (denom === 0) return false;
  const px = thin.x1 - ox;
  const py = thin.y1 - oy;
  crossing.t = (px * wy - py * wx) / denom;
  crossing.u = (px * dy - py * dx) / denom;
  return true;
}

// Distance from (x, y) to the part of a wall from its first end to `leaf`
// (a fraction of the way to its second end).
function leafDistance(thin, leaf, x, y) {
  const wx = (thin.x2 - thin.x1) * leaf;
  const wy = (thin.y2 - thin.y1) * leaf;
  const lengthSq = wx * wx + wy * wy;
  let t = lengthSq > 0 ? ((x - thin.x1) * wx + (y - thin.y1) * wy) / lengthSq : 0;
  t = Math.min(1, Math.max(0, t));
  return Math.hypot(x - (thin.x1 + wx * t), y - (thin.y1 + wy * t));
}
