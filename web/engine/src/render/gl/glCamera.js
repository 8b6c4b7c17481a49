// The GPU view's camera: its axes and matrices, the view-frustum test of
// boxes, the screen position of a world point, and the two questions it asks
// of the grid (how far the view runs before a wall, and how to keep the eye
// off a wall it nearly touches, which would otherwise clip the near plane
// into the wall's texture).

import { OPEN } from "../../world/gridMap.js";

export const NEAR = 1;
export const FAR = 20000;
export const CLEARANCE = 2;
const PROBE = 0.25;
const AHEAD_STEP = 4;
const AHEAD_MAX = 4096;
const CELL = 64;

// Axes and matrices of a camera {x, y, z, yaw, pitch} for a drawing buffer
// of width x height with horizontal field of view `fov`. Matrices are
// column-major, as GL takes them.
export function cameraOf(cam, width, height, fov) {
  const cy = Math.cos(cam.yaw);
  const sy = Math.sin(cam.yaw);
  const cp = Math.cos(cam.pitch ?? 0);
  const sp = Math.sin(cam.pitch ?? 0);
  const fwd = [cy * cp, sy * cp, sp];
  const right = [-sy, cy, 0];
  const up = [-cy * sp, -sy * sp, cp];
  const eye = [cam.x, cam.y, cam.z];
  const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  // View space: x right, y up, -z forward.
  const view = new Float32Array([
    right[0], up[0], -fwd[0], 0,
    right[1], up[1], -fwd[1], 0,
    right[2], up[2], -fwd[2], 0,
    -dot(right, eye), -dot(up, eye), dot(fwd, eye), 1,
  ]);
  const tx = Math.tan(fov / 2);
  const ty = (tx * height) / width;
  const a = (FAR + NEAR) / (NEAR - FAR);
  const b = (2 * FAR * NEAR) / (NEAR - FAR);
  // Half a pixel right and half a pixel down, so that pixel centres fall on
  // the rays the column view casts.
  const sx = 1 / width;
  const syShift = -1 / height;
  const proj = new Float32Array([
    1 / tx, 0, 0, 0,
    0, 1 / ty, 0, 0,
    -sx, -syShift, a, -1,
    0, 0, b, 0,
  ]);
  const viewProj = multiply4(proj, view);
  return { eye, fwd, right, up, tx, ty, view, proj, viewProj, width, height, distance: width / 2 / tx, yaw: cam.yaw, pitch: cam.pitch ?? 0 };
}

export function multiply4(a, b) {
  const out = new Float32Array(16);
  for (let c = 0; c < 4; c++) {
    for (let r = 0; r < 4; r++) {
      let s = 0;
      for (let k = 0; k < 4; k++) s += a[k * 4 + r] * b[c * 4 + k];
      out[c * 4 + r] = s;
    }
  }
  return out;
}

// The point in view space divided by its depth (x right, y up), or nothing
// less than 1 unit in front of the eye.
export function screenPointOf(c, x, y, z) {
  const d = [x - c.eye[0], y - c.eye[1], z - c.eye[2]];
  const depth = d[0] * c.fwd[0] + d[1] * c.fwd[1] + d[2] * c.fwd[2];
  if (!(depth >= 1)) return undefined;
  return {
    x: (d[0] * c.right[0] + d[1] * c.right[1]) / depth,
    y: (d[0] * c.up[0] + d[1] * c.up[1] + d[2] * c.up[2]) / depth,
  };
}

// Whether a box lies wholly outside the view: all eight corners behind the
// plane 1 unit before the eye, or all beyond one side of the view.
export function boxOutOfView(c, x0, y0, z0, x1, y1, z1) {
  let behind = 0;
  let left = 0;
  let right = 0;
  let below = 0;
  let above = 0;
  for (let k = 0; k < 8; k++) {
    const dx = (k & 1 ? x1 : x0) - c.eye[0];
    const dy = (k & 2 ? y1 : y0) - c.eye[1];
    const dz = (k & 4 ? z1 : z0) - c.eye[2];
    const f = dx * c.fwd[0] + dy * c.fwd[1] + dz * c.fwd[2];
    const r = dx * c.right[0] + dy * c.right[1];
    const u = dx * c.up[0] + dy * c.up[1] + dz * c.up[2];
    if (f < NEAR) behind++;
    if (r < -c.tx * f) left++;
    if (r > c.tx * f) right++;
    if (u < -c.ty * f) below++;
    if (u > c.ty * f) above++;
  }
  return behind === 8 || left === 8 || right === 8 || below === 8 || above === 8;
}

// Whether the point is in open space at its height, upper levels included.
export function openAt(grid, x, y, z, probe = {}) {
  const cx = Math.floor(x / CELL);
  const cy = Math.floor(y / CELL);
  if (cx < 0 || cy < 0 || cx >= grid.width || cy >= grid.height || grid.isVoid(cx, cy)) return false;
  const s = grid.surfaceAtHeight(x, y, z, 0, probe);
  const ceil = s.ceilH === OPEN ? Infinity : s.ceilH;
  return z >= s.floorH && z < ceil;
}

// The eye moved out of walls it nearly touches: along +x, -x, +y, -y in turn,
// probing every 0.25 units up to 2, the first probe that is not open moves the
// eye back by 2 - distance + 0.25 along that axis, when that point is open.
export function clearCamera(grid, cam) {
  const probe = {};
  if (!grid || !openAt(grid, cam.x, cam.y, cam.z, probe)) return cam;
  let x = cam.x;
  let y = cam.y;
  for (const [ax, ay] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
    for (let d = PROBE; d <= CLEARANCE + 1e-9; d += PROBE) {
      if (openAt(grid, x + ax * d, y + ay * d, cam.z, probe)) continue;
      const back = CLEARANCE - d + PROBE;
      const nx = x - ax * back;
      const ny = y - ay * back;
      if (openAt(grid, nx, ny, cam.z, probe)) {
        x = nx;
        y = ny;
      }
      break;
    }
  }
  return x === cam.x && y === cam.y ? cam : { ...cam, x, y };
}

// The distance along the view direction (pitch included) to the first wall,
// floor or ceiling, in steps of 4 units up to 4096; void cells are passed
// over; infinity when nothing is hit.
export function wallDistanceAhead(grid, cam) {
  if (!grid) return Infinity;
  const cp = Math.cos(cam.pitch ?? 0);
  const dx = Math.cos(cam.yaw) * cp;
  const dy = Math.sin(cam.yaw) * cp;
  const dz = Math.sin(cam.pitch ?? 0);
  const probe = {};
  for (let t = AHEAD_STEP; t <= AHEAD_MAX; t += AHEAD_STEP) {
    const x = cam.x + dx * t;
    const y = cam.y + dy * t;
    const z = cam.z + dz * t;
    const cx = Math.floor(x / CELL);
    const cy = Math.floor(y / CELL);
    if (cx < 0 || cy < 0 || cx >= grid.width || cy >= grid.height) return t;
    if (grid.isVoid(cx, cy)) continue;
    const raw = grid.fields(cx, cy);
    if (raw[3] === raw[4]) return t;
    const s = grid.surfaceAtHeight(x, y, z, 0, probe);
    const ceil = s.ceilH === OPEN ? Infinity : s.ceilH;
    if (z < s.floorH || z >= ceil) return t;
  }
  return Infinity;
}
