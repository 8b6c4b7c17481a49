// Which ground a meteor's or an ultimate's mark reaches: a 24 x 24 mask
// over the mark's square, a cell covered when a body could stand there and
// the mark's centre sees it. Marks drawn with a mask stop at walls instead
// of bleeding onto the floor beyond them. Masks are cached per mark and
// rebuilt when doors or lifts near them move.

import { floorAt } from '../../../../engine/src/world/walker.js';
import { clearLine } from '../../../../engine/src/rules/flight.js';

const CELLS = 24;
const DROP = 20;
const SURFACE_MARGIN = 32;
const REBUILD_MS = 200;
const STAND_RISES = [32, 4, 60, 16, 28];
const CROUCH_RISES = [16, 28, 4];
const MONSTER_EYE = 32;
const EYE = 16;
const MONSTER_MARK = 2;

const scratch = {};

// The floor a body finds at (x, y) from height z: {top, standing} or undefined.
function floorOf(arena, x, y, z) {
  const stand = floorAt(arena, x, y, z);
  let floor = stand;
  let standing = stand !== undefined;
  if (floor === undefined) {
    floor = floorAt(arena, x, y, z, { crouching: true });
    if (floor === undefined) return undefined;
    if (floor < z) standing = floorAt(arena, x, y, floor) !== undefined;
  }
  return { floor, standing };
}

export function buildMarkMask(arena, mark, clear = clearLine) {
  const r = Math.max(1, mark.radius);
  const cell = (2 * r) / CELLS;
  const x0 = mark.x - r;
  const y0 = mark.y - r;
  const bits = new Uint8Array(CELLS * CELLS);
  const mask = { x0, y0, cell, n: CELLS, bits };
  const centre = floorOf(arena, mark.x, mark.y, mark.z);
  if (!centre) return mask;
  const surface = arena.grid.surfaceAtHeight(mark.x, mark.y, mark.z, SURFACE_MARGIN, scratch).floorH;
  const top = Math.max(centre.floor, Number.isFinite(surface) ? surface : centre.floor);
  const eye = mark.z + (mark.kind === MONSTER_MARK ? MONSTER_EYE : EYE);
  const limit = r + cell;
  for (let j = 0; j < CELLS; j++) {
    for (let i = 0; i < CELLS; i++) {
      const cx = x0 + (i + 0.5) * cell;
      const cy = y0 + (j + 0.5) * cell;
      if (Math.hypot(cx - mark.x, cy - mark.y) > limit) continue;
      const here = floorOf(arena, cx, cy, mark.z);
      if (!here || here.floor < Math.min(mark.z, top) - DROP) continue;
      const t = Math.max(here.floor, top);
      const rises = here.standing ? STAND_RISES : CROUCH_RISES;
      if (rises.some((h) => clear(arena, mark.x, mark.y, eye, cx, cy, t + h))) bits[j * CELLS + i] = 1;
    }
  }
  return mask;
}

// Whether the mask covers the point (x, y).
export function inMarkMask(mask, x, y) {
  if (!mask) return false;
  const i = Math.floor((x - mask.x0) / mask.cell);
  const j = Math.floor((y - mask.y0) / mask.cell);
  if (i < 0 || j < 0 || i >= CELLS || j >= CELLS) return false;
  return mask.bits[j * CELLS + i] === 1;
}

// The moving parts near a mark, as one text: doors and lifts.
function movingParts(arena, mark) {
  const r = Math.max(1, mark.radius);
  let text = '';
  for (const d of arena.doors?.list?.() ?? []) {
    const t = d.thin;
    const length = Math.hypot(t.x2 - t.x1, t.y2 - t.y1);
    if (Math.hypot(d.cx - mark.x, d.cy - mark.y) <= r + 1.5 * length + 32) text += `d${d.slot}:${Math.round((d.openness ?? 0) * 20)};`;
  }
  const m = arena.mechanics;
  for (const id of m?.elevatorIds?.() ?? []) {
    const box = m.elevator(id);
    const grow = r + 64;
    if (box.x2 >= mark.x - grow && box.x1 <= mark.x + grow && box.y2 >= mark.y - grow && box.y1 <= mark.y + grow) {
      text += `l${id}:${Math.round(m.heightOf(id) ?? 0)};`;
    }
  }
  return text;
}

export class MarkMasks {
  #cache = new Map();
  #asked = new Set();

  constructor(clear = clearLine) {
    this.clear = clear;
  }

  // The mask of `mark` {kind, x, y, z, radius}; `eye` is kept for callers
  // that pass it, the mark's kind decides the eye height.
  get(arena, mark, eye, now) {
    const key = `${mark.kind}:${mark.x}:${mark.y}:${mark.z}:${mark.radius}`;
    this.#asked.add(key);
    const parts = movingParts(arena, mark);
    let entry = this.#cache.get(key);
    if (!entry || (entry.parts !== parts && now - entry.at >= REBUILD_MS)) {
      entry = { mask: buildMarkMask(arena, mark, this.clear), parts, at: now };
      this.#cache.set(key, entry);
    }
    return entry.mask;
  }

  endFrame() {
    for (const key of [...this.#cache.keys()]) if (!this.#asked.has(key)) this.#cache.delete(key);
    this.#asked.clear();
  }

  get size() {
    return this.#cache.size;
  }
}
