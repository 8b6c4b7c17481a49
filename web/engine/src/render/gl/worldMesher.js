// Triangle meshes of the arena's level geometry for the GPU view, built from
// the grid in chunks of 16 x 16 cells: floors, ceilings, roofs and upper
// ceilings, and the wall faces wherever the open space of one side meets the
// solid of the other. Pure: it runs anywhere, node included.
//
// A vertex is four 16-bit words: x and y in quarter units (unsigned), z in
// quarter units (read back as signed), and a word holding the texture id
// (bits 0..7), the normal code (bits 8..10: 0 flat, 1 facing -x, 2 +x, 3 -y,
// 4 +y) and the floor (bit 11) and ceiling (bit 12) flags. Texture
// coordinates are not stored: the shader derives them from the position, the
// way the column view anchors its textures.
//
// Flats at one height that meet with an offset (a T-junction) would leave
// hairline cracks where the rasteriser rounds the two edges differently, so
// every level rectangle takes the edge ends of its neighbours (same kind,
// same height) lying inside its own edges as extra outline vertices.
//
// Elevators and moving floors change heights at run time; `WorldMesher` keeps
// each chunk's mesh in sections (flats by row, split level rectangles by row,
// walls by cell) and rebuilds only the sections a changed cell can touch.

import { GridMap, OPEN } from "../../world/gridMap.js";
import { CELL, SKY_WALL, upperTop } from "../column/cellTables.js";

export const CHUNK = 16;
export const NORMAL = Object.freeze({ flat: 0, minusX: 1, plusX: 2, minusY: 3, plusY: 4 });
export const FLOOR_BIT = 1 << 11;
export const CEILING_BIT = 1 << 12;
export const FLOOR = 0;
export const CEILING = 1;

const SECTIONS = 32 + CHUNK * CHUNK;
const RING = CHUNK + 2;
const SEAM = 0.25;
const OFF = 0.001;
const BEYOND = 0.002;
const CROSS_EDGE = 0.0001;
const TINY = 1e-6;

// ---------------------------------------------------------------- samples

// Per cell: its height-sample step (4 with floor or ceiling bumps, else 8
// with a tile, else 64), the floor and ceiling at each sample's centre
// (without slopes), and whether it is sloped or plain. Entries are checked
// against the cell's three heights, which are all that change at run time.
export class CellSamples {
  #cache = new Map();
  #probe = {};

  constructor(grid) {
    this.grid = grid;
  }

  get(x, y) {
    const grid = this.grid;
    const raw = grid.fields(x, y);
    const key = y * 4096 + x;
    const hit = this.#cache.get(key);
    if (hit && hit.f === raw[3] && hit.c === raw[4] && hit.r === raw[5]) return hit;
    const inside = x >= 0 && y >= 0 && x < grid.width && y < grid.height;
    const bumps = (raw[9] & 255) !== 0 || (raw[10] & 255) !== 0;
    const step = !inside ? CELL : bumps ? 4 : raw[6] !== 0 ? 8 : CELL;
    const n = CELL / step;
    const floors = new Float64Array(n * n);
    const ceils = new Float64Array(n * n);
    for (let j = 0; j < n; j++) {
      for (let i = 0; i < n; i++) {
        if (n === 1) {
          floors[0] = raw[3];
          ceils[0] = raw[4];
          break;
        }
        const s = grid.surfaceAt(x * CELL + (i + 0.5) * step, y * CELL + (j + 0.5) * step, this.#probe, false);
        floors[j * n + i] = s.floorH;
        ceils[j * n + i] = s.ceilH;
      }
    }
    const sloped = inside && ((raw[16] & 255) !== 0 || (raw[17] & 255) !== 0);
    const entry = { x, y, f: raw[3], c: raw[4], r: raw[5], raw, step, n, floors, ceils, sloped, plain: step === CELL && !sloped, inside };
    this.#cache.set(key, entry);
    return entry;
  }

  // The cell under a world point, with the floor and ceiling of the sample
  // under it.
  at(px, py) {
    const x = Math.floor(px / CELL);
    const y = Math.floor(py / CELL);
    const e = this.get(x, y);
    const i = Math.min(e.n - 1, Math.max(0, Math.floor((px - x * CELL) / e.step)));
    const j = Math.min(e.n - 1, Math.max(0, Math.floor((py - y * CELL) / e.step)));
    return { cell: e, raw: e.raw, floor: e.floors[j * e.n + i], ceil: e.ceils[j * e.n + i], inside: e.inside };
  }
}

// ---------------------------------------------------------------- lines

// For a set of level rectangles, every edge end lying on each line (kind,
// height, axis, coordinate), sorted and without repeats.
export function lineKey(z, kind, axis, coordinate) {
  return (((z + 32768) * 2 + kind) * 2 + axis) * 16384 + coordinate;
}

export class LevelLines {
  #points = new Map();

  constructor(rects = []) {
    const add = (key, v) => {
      const list = this.#points.get(key);
      if (list) list.push(v);
      else this.#points.set(key, [v]);
    };
    for (const r of rects) {
      add(lineKey(r.z, r.kind, 0, r.x0), r.y0);
      add(lineKey(r.z, r.kind, 0, r.x0), r.y1);
      add(lineKey(r.z, r.kind, 0, r.x1), r.y0);
      add(lineKey(r.z, r.kind, 0, r.x1), r.y1);
      add(lineKey(r.z, r.kind, 1, r.y0), r.x0);
      add(lineKey(r.z, r.kind, 1, r.y0), r.x1);
      add(lineKey(r.z, r.kind, 1, r.y1), r.x0);
      add(lineKey(r.z, r.kind, 1, r.y1), r.x1);
    }
    for (const [key, list] of this.#points) {
      list.sort((a, b) => a - b);
      this.#points.set(key, list.filter((v, i) => i === 0 || v !== list[i - 1]));
    }
  }

  // The points of the line strictly between a and b (a < b), ascending.
  inside(key, a, b) {
    const list = this.#points.get(key);
    if (!list) return [];
    const out = [];
    for (const v of list) if (v > a && v < b) out.push(v);
    return out;
  }
}

// ---------------------------------------------------------------- output

class Words {
  constructor() {
    this.a = new Uint16Array(256);
    this.n = 0;
    this.big = false;
    this.textures = new Set();
  }

  vertex(x, y, z, tex, normal, flags) {
    if (this.n + 4 > this.a.length) {
      const grown = new Uint16Array(this.a.length * 2);
      grown.set(this.a);
      this.a = grown;
    }
    const a = this.a;
    a[this.n] = Math.round(x * 4);
    a[this.n + 1] = Math.round(y * 4);
    a[this.n + 2] = Math.round(z * 4) & 0xffff;
    a[this.n + 3] = (tex & 255) | (normal << 8) | flags;
    this.n += 4;
    if (tex > 255) this.big = true;
    this.textures.add(tex);
  }

  words() {
    return this.a.slice(0, this.n);
  }
}

function flagsOf(kind) {
  return kind === FLOOR ? FLOOR_BIT : CEILING_BIT;
}

// A quad a, b, c, d as the triangles a b c and a c d.
function quad(out, p, tex, normal, flags) {
  for (const k of [0, 1, 2, 0, 2, 3]) out.vertex(p[k][0], p[k][1], p[k][2], tex, normal, flags);
}

// ---------------------------------------------------------------- spans

// A side of a wall at one point: the cell's heights there and its spans.
function sideOf(raw, floor, ceil) {
  const sky = raw[4] === OPEN || ceil === OPEN;
  const ceilH = sky ? Infinity : ceil;
  const roof = raw[5];
  const upper = roof !== OPEN && roof >= ceil;
  const top = upper ? upperTop(raw, roof) : Infinity;
  const open = [];
  if (floor < ceilH) open.push([floor, ceilH]);
  if (upper) open.push([roof, top]);
  const solid = [[-Infinity, floor, 0]];
  if (!sky) solid.push([ceilH, upper ? roof : Infinity, 1]);
  if (upper && top !== Infinity) solid.push([top, Infinity, 2]);
  return {
    raw, floor, ceil: ceilH, roof, open, solid, lower: floor < ceilH ? open[0] : null, upper: upper ? open[open.length - 1] : null,
    wallTex: raw[0] & 255, upperWallTex: GridMap.upperWallTex(raw),
  };
}

function sameSide(a, b) {
  return a.raw === b.raw && a.floor === b.floor && a.ceil === b.ceil;
}

function differ(a, b) {
  return a.raw !== b.raw || a.floor !== b.floor || a.ceil !== b.ceil || a.roof !== b.roof;
}

function texOf(back, kind) {
  return kind === 0 ? back.wallTex : back.upperWallTex;
}

function close(a, b) {
  return Math.abs(a - b) <= TINY;
}

// ---------------------------------------------------------------- chunk work

// Builds one chunk's pieces; shared by the full and the incremental build.
class ChunkWork {
  constructor(grid, samples) {
    this.grid = grid;
    this.samples = samples;
    this.probe = {};
  }

  inside(x, y) {
    return x >= 0 && y >= 0 && x < this.grid.width && y < this.grid.height;
  }

  // A side at a world point: sample heights (flat lines) or the render
  // surface with slopes (sloped lines); nothing outside the grid.
  side(px, py, sloped) {
    const cx = Math.floor(px / CELL);
    const cy = Math.floor(py / CELL);
    if (!this.inside(cx, cy)) return null;
    if (sloped) {
      const s = this.grid.renderSurfaceAt(px, py, this.probe);
      return sideOf(s.raw, s.floorH, s.ceilH);
    }
    const at = this.samples.at(px, py);
    return sideOf(at.raw, at.floor, at.ceil);
  }

  // ---- Flats of a row: the sloped quads (into `out`) and the level
  // rectangles (returned).
  flatsRow(x0, x1, y, out) {
    const rects = [];
    const grid = this.grid;
    const Y = y * CELL;
    let i = x0;
    while (i <= x1) {
      const c = this.samples.get(i, y);
      const raw = c.raw;
      if (c.plain) {
        let j = i;
        while (j + 1 <= x1) {
          const d = this.samples.get(j + 1, y);
          if (!d.plain || !plainAlike(raw, d.raw)) break;
          j++;
        }
        this.flat(rects, out, i * CELL, Y, (j + 1) * CELL, Y + CELL, raw, raw[3], raw[4], null, null);
        i = j + 1;
        continue;
      }
      if (c.sloped) {
        const r = c.step;
        for (let b = 0; b < c.n; b++) {
          for (let a = 0; a < c.n; a++) {
            const sx0 = i * CELL + a * r;
            const sy0 = Y + b * r;
            const sx1 = sx0 + r;
            const sy1 = sy0 + r;
            const corners = [[sx0 + OFF, sy0 + OFF], [sx1 - OFF, sy0 + OFF], [sx1 - OFF, sy1 - OFF], [sx0 + OFF, sy1 - OFF]];
            const floors = [];
            const ceils = [];
            for (const [px, py] of corners) {
              const s = grid.renderSurfaceAt(px, py, this.probe);
              floors.push(s.floorH);
              ceils.push(s.ceilH);
            }
            const mid = grid.surfaceAt(sx0 + r / 2, sy0 + r / 2, this.probe, true);
            this.flat(rects, out, sx0, sy0, sx1, sy1, raw, mid.floorH, mid.ceilH, floors, ceils);
          }
        }
        i++;
        continue;
      }
      // Bumps or a tile: samples merged greedily into rectangles of equal
      // floor and ceiling.
      const n = c.n;
      const r = c.step;
      const taken = new Uint8Array(n * n);
      for (let b = 0; b < n; b++) {
        for (let a = 0; a < n; a++) {
          if (taken[b * n + a]) continue;
          const f = c.floors[b * n + a];
          const h = c.ceils[b * n + a];
          const same = (p, q) => !taken[q * n + p] && c.floors[q * n + p] === f && c.ceils[q * n + p] === h;
          let w = 1;
          while (a + w < n && same(a + w, b)) w++;
          let hgt = 1;
          grow: while (b + hgt < n) {
            for (let p = a; p < a + w; p++) if (!same(p, b + hgt)) break grow;
            hgt++;
          }
          for (let q = b; q < b + hgt; q++) for (let p = a; p < a + w; p++) taken[q * n + p] = 1;
          const sx0 = i * CELL + a * r;
          const sy0 = Y + b * r;
          this.flat(rects, out, sx0, sy0, sx0 + w * r, sy0 + hgt * r, raw, f, h, null, null);
        }
      }
      i++;
    }
    return rects;
  }

  // One rectangle's flats: floor and ceiling when its space is open (level
  // rectangles when their corners agree, else quads), and the upper level.
  flat(rects, out, x0, y0, x1, y1, raw, floor, ceil, floors, ceils) {
    if (floor < ceil) {
      this.plane(rects, out, x0, y0, x1, y1, floors ?? [floor, floor, floor, floor], raw[1], FLOOR);
      if (raw[4] !== OPEN && ceil !== OPEN) this.plane(rects, out, x0, y0, x1, y1, ceils ?? [ceil, ceil, ceil, ceil], raw[2], CEILING);
    }
    const roof = raw[5];
    if (roof !== OPEN && roof >= ceil) {
      rects.push({ x0, y0, x1, y1, z: roof, tex: GridMap.roofTex(raw), kind: FLOOR });
      const top = upperTop(raw, roof);
      if (top !== Infinity) rects.push({ x0, y0, x1, y1, z: top, tex: GridMap.upperCeilTex(raw), kind: CEILING });
    }
  }

  plane(rects, out, x0, y0, x1, y1, z, tex, kind) {
    tex &= 0xffff;
    if (z[0] === z[1] && z[1] === z[2] && z[2] === z[3]) {
      rects.push({ x0, y0, x1, y1, z: z[0], tex, kind });
      return;
    }
    quad(out, [[x0, y0, z[0]], [x1, y0, z[1]], [x1, y1, z[2]], [x0, y1, z[3]]], tex, NORMAL.flat, flagsOf(kind));
  }

  // ---- Level rectangles split against the edge ends of their neighbours.
  levels(rects, lines, out) {
    for (const r of rects) {
      const bottom = lines.inside(lineKey(r.z, r.kind, 1, r.y0), r.x0, r.x1);
      const right = lines.inside(lineKey(r.z, r.kind, 0, r.x1), r.y0, r.y1);
      const top = lines.inside(lineKey(r.z, r.kind, 1, r.y1), r.x0, r.x1);
      const left = lines.inside(lineKey(r.z, r.kind, 0, r.x0), r.y0, r.y1);
      const flags = flagsOf(r.kind);
      if (!bottom.length && !right.length && !top.length && !left.length) {
        quad(out, [[r.x0, r.y0, r.z], [r.x1, r.y0, r.z], [r.x1, r.y1, r.z], [r.x0, r.y1, r.z]], r.tex, NORMAL.flat, flags);
        continue;
      }
      const poly = [];
      const corner = [];
      corner.push(poly.length);
      poly.push([r.x0, r.y0]);
      for (const x of bottom) poly.push([x, r.y0]);
      corner.push(poly.length);
      poly.push([r.x1, r.y0]);
      for (const y of right) poly.push([r.x1, y]);
      corner.push(poly.length);
      poly.push([r.x1, r.y1]);
      for (let k = top.length - 1; k >= 0; k--) poly.push([top[k], r.y1]);
      corner.push(poly.length);
      poly.push([r.x0, r.y1]);
      for (let k = left.length - 1; k >= 0; k--) poly.push([r.x0, left[k]]);
      // Edges after each corner: bottom, right, top, left; a corner's two
      // edges are the one before it and the one after it.
      const edges = [bottom.length, right.length, top.length, left.length];
      let from = -1;
      for (let k = 0; k < 4; k++) {
        if (edges[k] === 0 && edges[(k + 3) % 4] === 0) {
          from = corner[k];
          break;
        }
      }
      const n = poly.length;
      const v = (p) => out.vertex(p[0], p[1], r.z, r.tex, NORMAL.flat, flags);
      if (from >= 0) {
        for (let k = 1; k < n - 1; k++) {
          v(poly[from]);
          v(poly[(from + k) % n]);
          v(poly[(from + k + 1) % n]);
        }
      } else {
        const centre = [(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2];
        for (let k = 0; k < n; k++) {
          v(centre);
          v(poly[k]);
          v(poly[(k + 1) % n]);
        }
      }
    }
  }

  // ---- Walls of a cell: its internal lines, its right edge and its bottom
  // edge. The grid's outer border has none.
  walls(x, y, out) {
    const c = this.samples.get(x, y);
    const r = c.step;
    const X = x * CELL;
    const Y = y * CELL;
    for (let k = r; k < CELL; k += r) {
      this.line(0, X + k, Y, Y + CELL, r, c.sloped, out);
      this.line(1, Y + k, X, X + CELL, r, c.sloped, out);
    }
    if (this.inside(x + 1, y)) {
      const o = this.samples.get(x + 1, y);
      this.line(0, X + CELL, Y, Y + CELL, Math.min(r, o.step), c.sloped || o.sloped, out);
    }
    if (this.inside(x, y + 1)) {
      const o = this.samples.get(x, y + 1);
      this.line(1, Y + CELL, X, X + CELL, Math.min(r, o.step), c.sloped || o.sloped, out);
    }
  }

  // A point on a line: axis 0 is the line x = coordinate (running along y),
  // axis 1 the line y = coordinate (running along x); `off` moves across it.
  static point(axis, coord, along, off) {
    return axis === 0 ? [coord + off, along] : [along, coord + off];
  }

  line(axis, coord, from, to, step, sloped, out) {
    if (sloped) {
      for (let s = from; s < to - TINY; s += step) this.slopedStep(axis, coord, s, s + step, out);
      return;
    }
    let runStart = from;
    let lo = null;
    let hi = null;
    const flush = (end) => {
      if (lo && hi && differ(lo, hi)) {
        this.runFaces(axis, coord, runStart, end, lo, hi, -1, out);
        this.runFaces(axis, coord, runStart, end, hi, lo, 1, out);
      }
    };
    for (let s = from; s < to - TINY; s += step) {
      const m = s + step / 2;
      const a = this.side(...ChunkWork.point(axis, coord, m, -OFF), false);
      const b = this.side(...ChunkWork.point(axis, coord, m, OFF), false);
      if (lo && (!sameSide(lo, a) || !sameSide(hi, b))) {
        flush(s);
        runStart = s;
      }
      lo = a;
      hi = b;
    }
    flush(to);
  }

  // The faces of a run seen from `front` (on the side `dir`: -1 below or left
  // of the line, +1 above or right) against the solid of `back`.
  runFaces(axis, coord, a, b, front, back, dir, out) {
    const skyTop = Math.max(front.floor, back.floor) + SKY_WALL;
    for (const o of front.open) {
      for (const s of back.solid) {
        const lo = Math.max(o[0], s[0]);
        let hi = Math.min(o[1], s[1]);
        if (hi === Infinity) hi = skyTop;
        if (!(hi - lo > TINY)) continue;
        this.face(out, { axis, coord, dir, a, b, bot: [lo, lo], top: [hi, hi], tex: texOf(back, s[2]), open: o, sloped: false });
      }
    }
  }

  // One step of a line with a sloped cell on either side: both ends sampled
  // with slopes, faces cut where the boundary lines cross.
  slopedStep(axis, coord, s0, s1, out) {
    const e0 = s0 + OFF;
    const e1 = s1 - OFF;
    for (const dir of [-1, 1]) {
      const f0 = this.side(...ChunkWork.point(axis, coord, e0, dir * OFF), true);
      const f1 = this.side(...ChunkWork.point(axis, coord, e1, dir * OFF), true);
      const b0 = this.side(...ChunkWork.point(axis, coord, e0, -dir * OFF), true);
      const b1 = this.side(...ChunkWork.point(axis, coord, e1, -dir * OFF), true);
      if (!f0 || !f1 || !b0 || !b1) continue;
      const sky0 = Math.max(f0.floor, b0.floor) + SKY_WALL;
      const sky1 = Math.max(f1.floor, b1.floor) + SKY_WALL;
      const openKinds = [0, 1];
      for (const ok of openKinds) {
        for (const sk of [0, 1, 2]) {
          const o0 = openSpan(f0, ok);
          const o1 = openSpan(f1, ok);
          const q0 = b0.solid.find((x) => x[2] === sk);
          const q1 = b1.solid.find((x) => x[2] === sk);
          const has0 = o0 && q0;
          const has1 = o1 && q1;
          if (!has0 && !has1) continue;
          if (!has0 || !has1) {
            const [o, q, sky, back] = has0 ? [o0, q0, sky0, b0] : [o1, q1, sky1, b1];
            const lo = Math.max(o[0], q[0]);
            let hi = Math.min(o[1], q[1]);
            if (hi === Infinity) hi = sky;
            if (!(hi - lo > TINY)) continue;
            this.face(out, { axis, coord, dir, a: s0, b: s1, bot: [lo, lo], top: [hi, hi], tex: texOf(back, sk), open: o, sloped: true });
            continue;
          }
          // Boundaries at both ends; an unlimited one at one end only takes
          // the other end's value.
          const fin = (u, v) => [u === Infinity || u === -Infinity ? v : u, v === Infinity || v === -Infinity ? u : v];
          const FB = fin(o0[0], o1[0]);
          const FT = fin(o0[1], o1[1]);
          const BB = fin(q0[0], q1[0]);
          const BT = fin(q0[1], q1[1]);
          const lines = [FB, FT, BB, BT];
          const cuts = [0, 1];
          for (const [p, q] of [[1, 3], [0, 2], [1, 2], [3, 0], [1, 0], [3, 2]]) {
            const L = lines[p];
            const M = lines[q];
            if (!L.every(Number.isFinite) || !M.every(Number.isFinite)) continue;
            const d0 = L[0] - M[0];
            const d1 = L[1] - M[1];
            if (d0 === d1) continue;
            const t = d0 / (d0 - d1);
            if (t > CROSS_EDGE && t < 1 - CROSS_EDGE) cuts.push(t);
          }
          cuts.sort((m, n) => m - n);
          const at = (line, t) => (line[0] === line[1] ? line[0] : line[0] + (line[1] - line[0]) * t);
          const skyAt = (t) => sky0 + (sky1 - sky0) * t;
          const botAt = (t) => Math.max(at(FB, t), at(BB, t));
          const topAt = (t) => {
            const v = Math.min(at(FT, t), at(BT, t));
            return Number.isFinite(v) ? v : skyAt(t);
          };
          for (let k = 0; k + 1 < cuts.length; k++) {
            const t0 = cuts[k];
            const t1 = cuts[k + 1];
            if (!(t1 - t0 > 0)) continue;
            const tm = (t0 + t1) / 2;
            if (!(topAt(tm) - botAt(tm) > TINY)) continue;
            const bot = [botAt(t0), botAt(t1)];
            const top = [Math.max(bot[0], topAt(t0)), Math.max(bot[1], topAt(t1))];
            const pa = s0 + (s1 - s0) * t0;
            const pb = s0 + (s1 - s0) * t1;
            this.face(out, { axis, coord, dir, a: pa, b: pb, bot, top, tex: texOf(b0, sk), open: o0, sloped: true });
          }
        }
      }
    }
  }

  // Emits a face with its seams: each end with height grows 0.25 up and down,
  // and an end whose neighbour geometry does not meet it exactly is
  // lengthened by 0.25 into the solid behind.
  face(out, f) {
    let { a, b } = f;
    const bot = [...f.bot];
    const top = [...f.top];
    const ext = [this.lengthen(f, 0) ? SEAM : 0, this.lengthen(f, 1) ? SEAM : 0];
    for (const e of [0, 1]) {
      if (top[e] - bot[e] > TINY) {
        top[e] += SEAM;
        bot[e] -= SEAM;
      }
    }
    a -= ext[0];
    b += ext[1];
    const normal = f.axis === 0 ? (f.dir < 0 ? NORMAL.minusX : NORMAL.plusX) : f.dir < 0 ? NORMAL.minusY : NORMAL.plusY;
    const p = (along, z) => {
      const [x, y] = ChunkWork.point(f.axis, f.coord, along, 0);
      return [x, y, z];
    };
    quad(out, [p(a, bot[0]), p(b, bot[1]), p(b, top[1]), p(a, top[0])], f.tex, normal, 0);
  }

  lengthen(f, end) {
    const along = end === 0 ? f.a - BEYOND : f.b + BEYOND;
    const back = this.side(...ChunkWork.point(f.axis, f.coord, along, -f.dir * OFF), f.sloped);
    const front = this.side(...ChunkWork.point(f.axis, f.coord, along, f.dir * OFF), f.sloped);
    if (!back || !front) return false;
    const bot = f.bot[end];
    const top = f.top[end];
    const behind = back.solid.find((s) => s[0] <= bot + TINY && s[1] >= top - TINY);
    if (!behind) return false;
    const frontSolid = front.solid.find((s) => s[0] <= bot + TINY && s[1] >= top - TINY);
    if (frontSolid) {
      const lo = Math.max(f.open[0], frontSolid[0]);
      let hi = Math.min(f.open[1], frontSolid[1]);
      if (hi === Infinity) hi = Math.max(front.floor, back.floor) + SKY_WALL;
      return !(close(lo, bot) && close(hi, top));
    }
    const mid = (bot + top) / 2;
    const opening = front.open.find((o) => o[0] <= mid && o[1] >= mid);
    if (opening) {
      const lo = Math.max(opening[0], behind[0]);
      let hi = Math.min(opening[1], behind[1]);
      if (hi === Infinity) hi = Math.max(front.floor, back.floor) + SKY_WALL;
      return !(close(lo, bot) && close(hi, top));
    }
    return true;
  }
}

function openSpan(side, kind) {
  return kind === 0 ? side.lower : side.upper;
}

// Plain cells of one run: equal heights, textures and upper level.
function plainAlike(a, b) {
  return (
    a[3] === b[3] && a[4] === b[4] && a[5] === b[5] &&
    a[1] === b[1] && a[2] === b[2] &&
    GridMap.roofTex(a) === GridMap.roofTex(b) &&
    GridMap.upperCeil(a) === GridMap.upperCeil(b) &&
    GridMap.upperCeilTex(a) === GridMap.upperCeilTex(b)
  );
}

// ---------------------------------------------------------------- mesher

function chunksAcross(grid) {
  return Math.ceil(grid.width / CHUNK);
}

function chunksDown(grid) {
  return Math.ceil(grid.height / CHUNK);
}

function meshOf(cx, cy, data, textures) {
  return { cx, cy, data, vertices: data.length / 4, textures };
}

// ---------------------------------------------------------------- beyond

// How far from the eye the surfaces beyond the grid are drawn: inside the
// far plane.
export const BEYOND_REACH = 16000;
const ARC_STEP = Math.PI / 6;

// A cell without bumps, tile or slopes: one flat each, as the chunks merge
// them.
function plainCell(raw) {
  return (raw[9] & 255) === 0 && (raw[10] & 255) === 0 && raw[6] === 0 && (raw[16] & 255) === 0 && (raw[17] & 255) === 0;
}

// The flats of an edge cell as seen across its outer edge, with their
// heights at the edge's two ends: {kind, tex, za, zb}.
function edgeFlats(raw, floors, ceils) {
  const out = [];
  const open = floors[0] < ceils[0] || floors[1] < ceils[1];
  if (open) {
    out.push({ kind: FLOOR, tex: raw[1] & 0xffff, za: floors[0], zb: floors[1] });
    if (raw[4] !== OPEN && ceils[0] !== OPEN) out.push({ kind: CEILING, tex: raw[2] & 0xffff, za: ceils[0], zb: ceils[1] });
  }
  const roof = raw[5];
  if (roof !== OPEN && roof >= Math.max(ceils[0], ceils[1])) {
    out.push({ kind: FLOOR, tex: GridMap.roofTex(raw), za: roof, zb: roof });
    const top = upperTop(raw, roof);
    if (top !== Infinity) out.push({ kind: CEILING, tex: GridMap.upperCeilTex(raw), za: top, zb: top });
  }
  return out;
}

// The software view lets the surfaces of the last cell a ray crosses go on
// for ever beyond the grid; the same here: every open cell on the grid's
// border lends its floor, ceiling, roof and upper ceiling to the sector of
// the world seen through its outer edge, out to `reach` from the eye. The
// pieces depend on the eye; each is a convex polygon {corners: [x, y, z]
// (the edge's two ends a and b, then points at the reach on rays from the
// eye, from b's ray round to a's, at most 30 degrees apart so the far side
// stays near the reach), tex, kind}. A piece's near edge ends where the
// flats inside end (a run of alike plain cells of a chunk's row on the top
// and bottom borders, one cell on the sides), so no crack opens between
// them. Nothing while the eye is outside the grid.
export function beyondGrid(grid, eye, reach = BEYOND_REACH) {
  const W = grid.width;
  const H = grid.height;
  const ex = eye.x;
  const ey = eye.y;
  const quads = [];
  if (!(ex > 0 && ey > 0 && ex < W * CELL && ey < H * CELL)) return quads;
  const probe = {};
  const heightsAt = (raw, plain, points) => {
    if (plain) return [[raw[3], raw[3]], [raw[4], raw[4]]];
    const s0 = grid.renderSurfaceAt(points[0][0], points[0][1], probe);
    const f0 = s0.floorH;
    const c0 = s0.ceilH;
    const s1 = grid.renderSurfaceAt(points[1][0], points[1][1], probe);
    return [[f0, s1.floorH], [c0, s1.ceilH]];
  };
  // The far side of the sector from b's ray round to a's.
  const arc = (a, b) => {
    const from = Math.atan2(b[1] - ey, b[0] - ex);
    let turn = Math.atan2(a[1] - ey, a[0] - ex) - from;
    if (turn > Math.PI) turn -= 2 * Math.PI;
    if (turn < -Math.PI) turn += 2 * Math.PI;
    const steps = Math.max(1, Math.ceil(Math.abs(turn) / ARC_STEP));
    const out = [];
    for (let k = 0; k <= steps; k++) {
      const angle = from + (turn * k) / steps;
      out.push([ex + reach * Math.cos(angle), ey + reach * Math.sin(angle)]);
    }
    return out;
  };
  // Each border: its cells along it, and where a cell's outer edge lies.
  const borders = [
    { count: W, cell: (i) => [i, 0], edge: (i) => [[i * CELL, 0], [(i + 1) * CELL, 0]], inward: [0, 1], runs: true },
    { count: W, cell: (i) => [i, H - 1], edge: (i) => [[i * CELL, H * CELL], [(i + 1) * CELL, H * CELL]], inward: [0, -1], runs: true },
    { count: H, cell: (i) => [0, i], edge: (i) => [[0, i * CELL], [0, (i + 1) * CELL]], inward: [1, 0], runs: false },
    { count: H, cell: (i) => [W - 1, i], edge: (i) => [[W * CELL, i * CELL], [W * CELL, (i + 1) * CELL]], inward: [-1, 0], runs: false },
  ];
  for (const border of borders) {
    let i = 0;
    while (i < border.count) {
      const [cx, cy] = border.cell(i);
      const raw = grid.fields(cx, cy);
      const plain = plainCell(raw);
      let j = i;
      while (border.runs && plain && j + 1 < border.count && (j + 1) % CHUNK !== 0) {
        const [nx, ny] = border.cell(j + 1);
        const next = grid.fields(nx, ny);
        if (!plainCell(next) || !plainAlike(raw, next)) break;
        j++;
      }
      const a = border.edge(i)[0];
      const b = border.edge(j)[1];
      const nudge = (p, along) => [p[0] + border.inward[0] * OFF + along * (b[0] - a[0] ? 1 : 0), p[1] + border.inward[1] * OFF + along * (b[1] - a[1] ? 1 : 0)];
      const [floors, ceils] = heightsAt(raw, plain, [nudge(a, OFF), nudge(b, -OFF)]);
      const flats = edgeFlats(raw, floors, ceils);
      const rim = flats.length ? arc(a, b) : [];
      for (const f of flats) {
        const last = rim.length - 1;
        const far = rim.map(([x, y], k) => [x, y, f.zb + ((f.za - f.zb) * k) / last]);
        quads.push({ corners: [[a[0], a[1], f.za], [b[0], b[1], f.zb], ...far], tex: f.tex, kind: f.kind });
      }
      i = j + 1;
    }
  }
  return quads;
}

// The mesh of one chunk, built from scratch.
export function buildChunk(grid, cx, cy) {
  return new WorldMesher().build(grid, cx, cy);
}

export class WorldMesher {
  redone = { rows: 0, levels: 0, cells: 0 };
  #grid = null;
  #samples = null;
  #work = null;
  #chunks = new Map();

  #reset(grid) {
    this.#grid = grid;
    this.#samples = new CellSamples(grid);
    this.#work = new ChunkWork(grid, this.#samples);
    this.#chunks = new Map();
  }

  #state(cx, cy) {
    const key = cy * chunksAcross(this.#grid) + cx;
    let st = this.#chunks.get(key);
    if (!st) {
      st = {
        cx, cy, snap: null, mesh: null, sections: new Array(SECTIONS).fill(null), dirty: new Uint8Array(SECTIONS).fill(1),
        rows: new Array(CHUNK).fill(null), exact: true,
      };
      this.#chunks.set(key, st);
    }
    return st;
  }

  #validChunk(cx, cy) {
    return cx >= 0 && cy >= 0 && cx < chunksAcross(this.#grid) && cy < chunksDown(this.#grid);
  }

  // Compares a chunk's snapshot (its cells and the ring round them) with the
  // grid and marks the sections a changed cell can touch.
  #refresh(st) {
    const grid = this.#grid;
    const cells = grid.cells;
    const first = !st.snap;
    if (first) st.snap = new Int16Array(RING * RING * 3);
    const snap = st.snap;
    const X = st.cx * CHUNK - 1;
    const Y = st.cy * CHUNK - 1;
    for (let j = 0; j < RING; j++) {
      for (let i = 0; i < RING; i++) {
        const x = X + i;
        const y = Y + j;
        const at = (j * RING + i) * 3;
        let f = 0;
        let c = 0;
        let r = 0;
        if (x >= 0 && y >= 0 && x < grid.width && y < grid.height) {
          const k = (y * grid.width + x) * 19;
          f = cells[k + 3];
          c = cells[k + 4];
          r = cells[k + 5];
        }
        if (snap[at] === f && snap[at + 1] === c && snap[at + 2] === r && !first) continue;
        snap[at] = f;
        snap[at + 1] = c;
        snap[at + 2] = r;
        if (first) continue;
        this.#mark(st, i - 1, j - 1);
      }
    }
  }

  #mark(st, c, w) {
    if (c >= 0 && c < CHUNK && w >= 0 && w < CHUNK) {
      st.dirty[w] = 1;
      st.rows[w] = null;
    }
    for (let row = w - 1; row <= w + 1; row++) {
      if (row < 0 || row >= CHUNK) continue;
      st.dirty[16 + row] = 1;
      for (let col = c - 1; col <= c + 1; col++) if (col >= 0 && col < CHUNK) st.dirty[32 + row * CHUNK + col] = 1;
    }
  }

  // The flats of row `w` of a chunk (its sloped quads and level rectangles),
  // cached until that row's heights change.
  #row(cx, cy, w) {
    const grid = this.#grid;
    const y = cy * CHUNK + w;
    if (!this.#validChunk(cx, cy) || y < 0 || y >= grid.height) return null;
    const st = this.#state(cx, cy);
    const x0 = cx * CHUNK;
    const x1 = Math.min(grid.width, x0 + CHUNK) - 1;
    const sig = new Int16Array((x1 - x0 + 1) * 3);
    for (let x = x0; x <= x1; x++) {
      const raw = grid.fields(x, y);
      sig[(x - x0) * 3] = raw[3];
      sig[(x - x0) * 3 + 1] = raw[4];
      sig[(x - x0) * 3 + 2] = raw[5];
    }
    const cached = st.rows[w];
    if (cached && cached.sig.every((v, i) => v === sig[i])) return cached;
    const out = new Words();
    const rects = this.#work.flatsRow(x0, x1, y, out);
    const row = { sig, rects, quads: out, built: false };
    st.rows[w] = row;
    return row;
  }

  // The row of rectangles next to row `w` of chunk (cx, cy) at offset dy
  // (-1 above, +1 below), in this chunk or the neighbouring one.
  #rowAt(cx, cy, w) {
    if (w < 0) return this.#row(cx, cy - 1, CHUNK - 1);
    if (w >= CHUNK) return this.#row(cx, cy + 1, 0);
    return this.#row(cx, cy, w);
  }

  build(grid, cx, cy) {
    if (grid !== this.#grid) this.#reset(grid);
    const st = this.#state(cx, cy);
    const hadData = !!st.mesh;
    this.#refresh(st);
    for (const [dx, dy] of [[-1, 0], [1, 0], [0, -1], [0, 1]]) {
      if (!this.#validChunk(cx + dx, cy + dy)) continue;
      const other = this.#state(cx + dx, cy + dy);
      if (other.snap) this.#refresh(other);
    }
    this.redone = { rows: 0, levels: 0, cells: 0 };
    if (!st.exact || !hadData) st.dirty.fill(1);
    else if (!st.dirty.some((d) => d)) return st.mesh;
    const work = this.#work;
    const textures = new Set();
    let big = false;
    for (let w = 0; w < CHUNK; w++) {
      if (!st.dirty[w]) continue;
      const row = this.#row(cx, cy, w);
      st.sections[w] = row ? row.quads.words() : new Uint16Array(0);
      if (row) {
        for (const t of row.quads.textures) textures.add(t);
        big ||= row.quads.big;
        this.redone.rows++;
      }
    }
    for (let w = 0; w < CHUNK; w++) {
      if (!st.dirty[16 + w]) continue;
      const row = this.#row(cx, cy, w);
      if (!row) {
        st.sections[16 + w] = new Uint16Array(0);
        continue;
      }
      const around = [row, this.#rowAt(cx, cy, w - 1), this.#rowAt(cx, cy, w + 1), this.#row(cx - 1, cy, w), this.#row(cx + 1, cy, w)];
      const lines = new LevelLines(around.filter(Boolean).flatMap((r) => r.rects));
      const out = new Words();
      work.levels(row.rects, lines, out);
      st.sections[16 + w] = out.words();
      for (const t of out.textures) textures.add(t);
      big ||= out.big;
      this.redone.levels++;
    }
    for (let w = 0; w < CHUNK; w++) {
      for (let c = 0; c < CHUNK; c++) {
        const s = 32 + w * CHUNK + c;
        if (!st.dirty[s]) continue;
        const x = cx * CHUNK + c;
        const y = cy * CHUNK + w;
        if (x >= grid.width || y >= grid.height) {
          st.sections[s] = new Uint16Array(0);
          continue;
        }
        const out = new Words();
        work.walls(x, y, out);
        st.sections[s] = out.words();
        for (const t of out.textures) textures.add(t);
        big ||= out.big;
        this.redone.cells++;
      }
    }
    let total = 0;
    for (const s of st.sections) total += s.length;
    const data = new Uint16Array(total);
    let at = 0;
    for (const s of st.sections) {
      data.set(s, at);
      at += s.length;
    }
    if (big && st.exact) {
      st.exact = false;
      return this.build(grid, cx, cy);
    }
    let set;
    if (!st.exact) {
      // Ids above 255 do not fit the vertex word; such a chunk keeps the ids
      // it was given and is always built whole.
      set = textures;
    } else {
      set = new Set();
      for (let k = 3; k < data.length; k += 4) set.add(data[k] & 255);
    }
    st.dirty.fill(0);
    st.mesh = meshOf(cx, cy, data, set);
    if (!hadData) {
      for (const [dx, dy] of [[0, 0], [-1, 0], [1, 0], [0, -1], [0, 1]]) {
        if (!this.#validChunk(cx + dx, cy + dy)) continue;
        this.#state(cx + dx, cy + dy).rows.fill(null);
      }
    }
    return st.mesh;
  }
}
