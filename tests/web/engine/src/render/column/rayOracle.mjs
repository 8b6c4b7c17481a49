// A test-only ray caster for the render fixture arena: for every pixel it
// follows that pixel's own ray through the cells in three dimensions and finds
// the surface met first, the texel and light level it shows, the see-through
// pane over it or the sky. It knows plain cells, upper levels and the built-in
// ramps (slope ids 1 to 8), which is all the fixture arena holds. A void cell
// (all fields 0) has a roof at 0 and nothing above it: ground with open sky.
//
// Where a ray meets a surface exactly on the line between two texels, both
// texels are right: the pixel then lists both colours.

import { texelOf } from "../../fixtures/renderArena.js";
import { texelPixel } from "../../fixtures/col.js";

const OPEN = 32767;
const CELL = 64;
const SKY_WALL = 384;
const TIE = 1e-6;
const RAMPS = [null, [32, 0], [-32, 0], [0, 32], [0, -32], [16, 0], [-16, 0], [0, 16], [0, -16]];

function mod(value, n) {
  return ((value % n) + n) % n;
}

// The texel numbers a continuous texel coordinate may fall in.
function texelsAt(c) {
  const lo = Math.floor(c - TIE);
  const hi = Math.floor(c + TIE);
  return lo === hi ? [lo] : [lo, hi];
}

// The look of a texture at continuous texel coordinates (u across, v down):
// the colour, the colours of a tie, and the texture.
function look(id, u, v, level, wrapRow = (row) => row & 15) {
  // Engine ids 0 and 1 both name the first texture.
  const texture = Math.max(1, id);
  const pixels = [];
  for (const column of texelsAt(u)) {
    for (const row of texelsAt(v)) pixels.push(texelPixel(level, texelOf(texture, mod(column, 16), wrapRow(row))));
  }
  const main = texelPixel(level, texelOf(texture, mod(Math.floor(u), 16), wrapRow(Math.floor(v))));
  return { pixel: main, pixels, texture };
}

// The floor of a cell at a point, ramps included.
function floorOf(raw, x, y, cx, cy) {
  const ramp = RAMPS[raw[16] & 255];
  if (!ramp) return raw[3];
  const [dx, dy] = ramp;
  return raw[3] + (dx * (x - cx * CELL)) / CELL + (dy * (y - cy * CELL)) / CELL + Math.max(0, -dx) + Math.max(0, -dy);
}

// The cell's open spans at a point: [lo, hi) with the textures of the
// surfaces that bound them and the floor's rise per unit along x and y.
function spansAt(raw, x, y, cx, cy) {
  const spans = [];
  const floor = floorOf(raw, x, y, cx, cy);
  const ramp = RAMPS[raw[16] & 255];
  const rise = ramp ? [ramp[0] / CELL, ramp[1] / CELL] : [0, 0];
  const ceil = raw[4] === OPEN ? Infinity : raw[4];
  if (floor < ceil) spans.push({ lo: floor, hi: ceil, loTex: raw[1] & 255, hiTex: raw[2] & 255, rise });
  const roof = raw[5];
  if (roof !== OPEN && roof >= raw[4]) {
    const u = raw[14];
    const top = u === 0 || u === OPEN || u >= 768 || u <= roof ? Infinity : u;
    spans.push({ lo: roof, hi: top, loTex: raw[12] & 255 || raw[2] & 255, hiTex: raw[13] & 255 || raw[2] & 255, rise: [0, 0] });
  }
  return spans;
}

// What of the cell is solid: below its floor, from its ceiling to its roof
// (or up for ever), and above its upper ceiling.
function solidsAt(raw, floor) {
  const solids = [{ lo: -Infinity, hi: floor, upper: false }];
  if (raw[4] === OPEN) return solids;
  const upper = raw[5] !== OPEN && raw[5] >= raw[4];
  solids.push({ lo: raw[4], hi: upper ? raw[5] : Infinity, upper: true });
  const u = raw[14];
  if (upper && !(u === 0 || u === OPEN || u >= 768 || u <= raw[5])) solids.push({ lo: u, hi: Infinity, upper: true });
  return solids;
}

// The first cell surface on the ray (rx, ry) of view slope s: {t, look}, or
// nothing (the sky).
export function castWorld(grid, cam, rx, ry, s, level) {
  let cx = Math.floor(cam.x / CELL);
  let cy = Math.floor(cam.y / CELL);
  if (cx < 0 || cy < 0 || cx >= grid.width || cy >= grid.height) return undefined;
  let span = spansAt(grid.fields(cx, cy), cam.x, cam.y, cx, cy).find((sp) => cam.z >= sp.lo && cam.z < sp.hi);
  if (!span) return undefined;
  const stepX = rx > 0 ? 1 : -1;
  const stepY = ry > 0 ? 1 : -1;
  let tMaxX = rx !== 0 ? ((rx > 0 ? (cx + 1) * CELL : cx * CELL) - cam.x) / rx : Infinity;
  let tMaxY = ry !== 0 ? ((ry > 0 ? (cy + 1) * CELL : cy * CELL) - cam.y) / ry : Infinity;
  let t = 0;
  for (let guard = 0; guard < 1000; guard++) {
    const side = tMaxX <= tMaxY ? 0 : 1;
    const tOut = Math.min(tMaxX, tMaxY);
    const nx = side === 0 ? cx + stepX : cx;
    const ny = side === 1 ? cy + stepY : cy;
    const outside = nx < 0 || ny < 0 || nx >= grid.width || ny >= grid.height;
    const limit = outside ? Infinity : tOut;
    // The span's floor and ceiling along the ray as heights a + b t (span.lo
    // was taken where the ray entered the cell, at t).
    const b = span.rise[0] * rx + span.rise[1] * ry;
    const planes = [{ a: span.lo - b * t, b, below: true, tex: span.loTex }];
    if (span.hi !== Infinity) planes.push({ a: span.hi, b: 0, below: false, tex: span.hiTex });
    let flat;
    for (const plane of planes) {
      const rel = s - plane.b;
      if (plane.below ? !(rel < 0) : !(rel > 0)) continue;
      const th = (plane.a - cam.z) / rel;
      if (th >= t && th <= limit && (!flat || th < flat.t)) flat = { t: th, tex: plane.tex };
    }
    if (flat) {
      const wx = cam.x + rx * flat.t;
      const wy = cam.y + ry * flat.t;
      return { t: flat.t, look: look(flat.tex, wx / 4, wy / 4, level(wx, wy)) };
    }
    if (outside) return undefined;
    const hz = cam.z + s * tOut;
    const hx = cam.x + rx * tOut;
    const hy = cam.y + ry * tOut;
    const raw = grid.fields(nx, ny);
    const nextSpans = spansAt(raw, hx, hy, nx, ny);
    const into = nextSpans.find((sp) => hz >= sp.lo && hz < sp.hi);
    if (into) {
      span = into;
      cx = nx;
      cy = ny;
      t = tOut;
      if (side === 0) tMaxX += CELL / Math.abs(rx);
      else tMaxY += CELL / Math.abs(ry);
      continue;
    }
    // A wall: the part of the current span that the next cell fills; a wall
    // open to the sky stops 384 above the higher floor.
    const nextFloor = floorOf(raw, hx, hy, nx, ny);
    const solid = solidsAt(raw, nextFloor).find((sp) => hz >= sp.lo && hz < sp.hi);
    if (!solid) return undefined;
    let top = Math.min(span.hi, solid.hi);
    if (top === Infinity) top = Math.max(floorOf(grid.fields(cx, cy), hx, hy, cx, cy), nextFloor) + SKY_WALL;
    if (hz > top) return undefined;
    const tex = solid.upper && raw[11] & 255 ? raw[11] & 255 : raw[0] & 255;
    const d = Math.max(1, tOut);
    let u = side === 0 ? mod(hy, CELL) / CELL : mod(hx, CELL) / CELL;
    if ((side === 0 && rx > 0) || (side === 1 && ry < 0)) u = 1 - u;
    return { t: d, look: look(tex, u * 16, (-hz * 16) / CELL, level(cam.x + rx * (d - 0.1), cam.y + ry * (d - 0.1))) };
  }
  return undefined;
}

// The expected picture: `pixels` (row-major packed colours), `ties` (per
// pixel the colours that are as right, when more than one), `textures` (the
// texture of the surface drawn, 0 for the sky) and `panes` (1 where a
// see-through pane lies over it).
export function expectedFrame(arena, cam, { width: W, height: H, fov, perspective = false }) {
  const grid = arena.grid;
  const P = W / 2 / Math.tan(fov / 2);
  const pitch = cam.pitch;
  const h0 = Math.round(H / 2 + Math.tan(pitch) * P);
  const persp = perspective && pitch !== 0;
  const T = Math.tan(fov / 2);
  const thins = arena.doors.allThins().filter(Boolean);
  const trans = arena.translucency;
  const bank = arena.textures;
  const sky = arena.sky;
  const pixels = new Uint32Array(W * H);
  const ties = new Array(W * H).fill(null);
  const textures = new Uint8Array(W * H);
  const panes = new Uint8Array(W * H);
  const level = (x, y, offset = 0) => arena.lighting.level(x, y, offset);
  const clampRow = (row) => Math.min(15, Math.max(0, row));

  for (let x = 0; x < W; x++) {
    const f = (2 * x) / W - 1;
    let rx = Math.cos(cam.yaw) - Math.sin(cam.yaw) * T * f;
    let ry = Math.sin(cam.yaw) + Math.cos(cam.yaw) * T * f;
    if (Math.abs(rx) < 1e-12) rx = 0;
    if (Math.abs(ry) < 1e-12) ry = 0;

    // The thin walls this column's ray crosses, in 2D.
    const hits = [];
    for (const thin of thins) {
      const wx = thin.x2 - thin.x1;
      const wy = thin.y2 - thin.y1;
      const denom = rx * wy - ry * wx;
      if (denom === 0) continue;
      const px = thin.x1 - cam.x;
      const py = thin.y1 - cam.y;
      const t = (px * wy - py * wx) / denom;
      if (!(t > 0)) continue;
      let u = (px * ry - py * rx) / denom;
      const length = thin.length();
      const cap = thin.effectiveThickness() / 2 / (length || 1);
      if (u < -cap || u > 1 + cap) continue;
      u = Math.min(1, Math.max(0, u));
      const door = arena.doors.door(thin.slot);
      const open = door && !door.managed ? door.openness : 0;
      if (open > 0 && u > 1 - open) continue;
      if (thin.texture === 255) continue;
      const L = thin.effectiveTexlength() || CELL;
      const across = ((u + open) * (length || L) * 16) / L;
      const glass = !!(trans && bank.get(thin.texture).translucent && trans.has(thin.unk60));
      hits.push({ thin, t, across, glass });
    }
    const down = (h, s) => ((h.thin.z + h.thin.height - (cam.z + s * h.t)) / h.thin.height) * 16;

    const rays = [];
    let farthest = 0;
    for (let r = 0; r < H; r++) {
      const s = persp
        ? Math.tan(Math.min(1.52, Math.max(-1.52, Math.atan((H / 2 - r) / P) + pitch)))
        : (h0 - r) / P;
      let best = castWorld(grid, cam, rx, ry, s, level);
      for (const h of hits) {
        if (h.glass) continue;
        const z = cam.z + s * h.t;
        if (z < h.thin.z || z > h.thin.z + h.thin.height) continue;
        const index = texelOf(h.thin.texture, mod(Math.floor(h.across), 16), clampRow(Math.floor(down(h, s))));
        if (index === 0) continue;
        if (best && best.t < h.t) continue;
        const lv = level(cam.x + rx * h.t, cam.y + ry * h.t, h.thin.lightOffset);
        best = { t: h.t, look: look(h.thin.texture, h.across, down(h, s), lv, clampRow) };
      }
      rays.push({ s, best });
      farthest = Math.max(farthest, best ? best.t : Infinity);
    }

    // The column's one see-through pane: the nearest the cast reaches.
    let glass;
    for (const h of hits) if (h.glass && h.t < farthest && (!glass || h.t < glass.t)) glass = h;

    for (let r = 0; r < H; r++) {
      const { s, best } = rays[r];
      const at = r * W + x;
      let pixel;
      let options;
      if (best) {
        pixel = best.look.pixel;
        options = best.look.pixels;
        textures[at] = best.look.texture;
      } else {
        const ppr = sky.pixelsPerRadian;
        const column = mod(Math.floor((cam.yaw + Math.atan((x - W / 2) / P)) * ppr), sky.width);
        const elevation = Math.min(1.52, Math.max(-1.52, Math.atan((H / 2 - r) / P) + pitch));
        const row = persp ? Math.floor(sky.horizonRow - elevation * ppr) : Math.floor(sky.horizonRow + ((r - h0) * ppr) / P);
        pixel = sky.abgr[Math.min(sky.height - 1, Math.max(0, row)) * sky.width + column];
        options = [pixel];
      }
      if (glass && (!best || glass.t <= best.t)) {
        const z = cam.z + s * glass.t;
        const thin = glass.thin;
        if (z >= thin.z && z <= thin.z + thin.height) {
          const strength = (column, row) => texelOf(thin.texture, mod(column, 16), clampRow(row));
          const index = strength(Math.floor(glass.across), Math.floor(down(glass, s)));
          if (index !== 0) {
            pixel = trans.blend(index, pixel, thin.unk60);
            const blended = [];
            for (const column of texelsAt(glass.across)) {
              for (const row of texelsAt(down(glass, s))) {
                for (const under of options) blended.push(trans.blend(strength(column, row), under, thin.unk60));
              }
            }
            options = blended;
            panes[at] = 1;
          }
        }
      }
      pixels[at] = pixel;
      if (options.length > 1) ties[at] = options;
    }
  }
  return { pixels, ties, textures, panes };
}

// Pixels of `actual` (row-major packed colours) that show neither a colour the
// oracle allows at their place nor one it expects within a pixel of it.
export function strayPixels(actual, expected, W, H) {
  const stray = [];
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const at = y * W + x;
      const got = actual[at];
      if (got === expected.pixels[at] || expected.ties[at]?.includes(got)) continue;
      let near = false;
      for (let dy = -1; dy <= 1 && !near; dy++) {
        for (let dx = -1; dx <= 1 && !near; dx++) {
          const nx = x + dx;
          const ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < W && ny < H && expected.pixels[ny * W + nx] === got) near = true;
        }
      }
      if (!near) stray.push({ x, y, got, want: expected.pixels[at] });
    }
  }
  return stray;
}
