// The cell shapes: 51 fixed height profiles over one 64 x 64 cell, added to a
// floor or taken off a ceiling, and the eight built-in slopes. The shape table
// is generated once, when this module loads.

export const CELL = 64;
export const SHAPE_COUNT = 51;
const AREA = CELL * CELL;

// Slope ids 1 to 8: the rise across a cell along x and along y.
export const BUILTIN_SLOPES = Object.freeze([
  null,
  Object.freeze({ dx: 32, dy: 0 }),
  Object.freeze({ dx: -32, dy: 0 }),
  Object.freeze({ dx: 0, dy: 32 }),
  Object.freeze({ dx: 0, dy: -32 }),
  Object.freeze({ dx: 16, dy: 0 }),
  Object.freeze({ dx: -16, dy: 0 }),
  Object.freeze({ dx: 0, dy: 16 }),
  Object.freeze({ dx: 0, dy: -16 }),
]);

// The depth of a circle of radius r at distance d from its centre line.
function c(d, r) {
  return Math.max(0, r - Math.sqrt(r * r - d * d));
}

function buildShapes() {
  const table = new Uint8Array(SHAPE_COUNT * AREA);
  const at = (k, u, v) => table[k * AREA + u * CELL + v];
  const profiles = [
    [1, (u, v) => Math.min(u, v, 63 - u, 63 - v)],
    [2, (u) => (u < 32 ? 32 - u : 0)],
    [3, (u) => (u < 16 ? 0 : u < 32 ? 16 : u < 48 ? 32 : u < 63 ? 48 : 63)],
    [4, (u) => (u < 30 ? c(u - 30, 32) : u >= 34 ? c(33 - u, 32) : 0)],
    [5, (u) => (u < 31 ? c(u - 31, 32) : 0)],
    [6, (u) => (u >= 33 ? c(32 - u, 32) : 0)],
    [7, (u, v) => (v < 31 ? c(v - 31, 32) : 0)],
    [8, (u, v) => (v >= 33 ? c(32 - v, 32) : 0)],
    [9, (u, v) => Math.max(0, 32 - Math.hypot(u - 32, v - 32)) ** 2 / 16],
    [10, (u, v) => at(9, u, v) >> 1],
    [11, (u, v) => (v < 30 ? c(v - 30, 32) : v >= 34 ? c(33 - v, 32) : 0)],
    [12, (u, v) => ((u - 32) ** 2 + (v - 32) ** 2 < 1024 ? 128 : 0)],
    [13, (u) => u - (u * u) / 128],
    [14, (u) => 63 - u - ((63 - u) * (63 - u)) / 128],
    [15, (u, v) => v - (v * v) / 128],
    [16, (u, v) => 63 - v - ((63 - v) * (63 - v)) / 128],
    [17, (u, v) => Math.min(at(15, u, v), at(13, u, v))],
    [18, (u, v) => Math.min(at(16, u, v), at(13, u, v))],
    [19, (u, v) => Math.min(at(16, u, v), at(14, u, v))],
    [20, (u, v) => Math.min(at(15, u, v), at(14, u, v))],
    [21, (u, v) => Math.max(at(15, u, v), at(13, u, v))],
    [22, (u, v) => Math.max(at(16, u, v), at(13, u, v))],
    [23, (u, v) => Math.max(at(16, u, v), at(14, u, v))],
    [24, (u, v) => Math.max(at(15, u, v), at(14, u, v))],
    [25, (u) => (u < 63 ? c(u - 63, 64) : 0)],
    [26, (u) => (u > 0 ? c(-u, 64) : 0)],
    [27, (u, v) => (v < 63 ? c(v - 63, 64) : 0)],
    [28, (u, v) => (v > 0 ? c(-v, 64) : 0)],
    [29, (u, v) => Math.max(at(27, u, v), at(25, u, v))],
    [30, (u, v) => Math.max(at(28, u, v), at(25, u, v))],
    [31, (u, v) => Math.max(at(28, u, v), at(26, u, v))],
    [32, (u, v) => Math.max(at(27, u, v), at(26, u, v))],
    [33, (u) => Math.floor(u / 2)],
    [34, (u) => 31 - Math.floor(u / 2)],
    [35, (u, v) => Math.floor(v / 2)],
    [36, (u, v) => 31 - Math.floor(v / 2)],
    [37, (u) => Math.floor(u / 4)],
    [38, (u) => 15 - Math.floor(u / 4)],
    [39, (u, v) => Math.floor(v / 4)],
    [40, (u, v) => 16 - Math.floor(v / 4)],
    [41, (u, v) => Math.min(u, 2 * at(11, u, v))],
    [42, (u, v) => Math.min(63 - u, 2 * at(11, u, v))],
    [43, (u, v) => Math.min(v, 2 * at(4, u, v))],
    [44, (u, v) => Math.min(63 - v, 2 * at(4, u, v))],
    [45, (u) => 2 * c(u - 63, 64)],
    [46, (u) => 2 * c(-u, 64)],
    [47, (u, v) => 2 * c(v - 63, 64)],
    [48, (u, v) => 2 * c(-v, 64)],
    [49, (u) => (u < 16 ? 15 - u : u >= 48 ? u - 48 : 0)],
    [50, (u, v) => (v < 16 ? 15 - v : v >= 48 ? v - 48 : 0)],
  ];
  // Later profiles read earlier ones, so they are filled in number order.
  for (const [k, height] of profiles) {
    for (let u = 0; u < CELL; u++) {
      for (let v = 0; v < CELL; v++) table[k * AREA + u * CELL + v] = Math.trunc(height(u, v));
    }
  }
  return table;
}

export const CELL_SHAPES = buildShapes();

function inCell(value) {
  return ((Math.floor(value) % CELL) + CELL) % CELL;
}

export function shapeHeight(shape, x, y) {
  if (!(shape >= 1 && shape < SHAPE_COUNT)) return 0;
  return CELL_SHAPES[(shape | 0) * AREA + inCell(x) * CELL + inCell(y)];
}

const shapeMaxima = new Int16Array(SHAPE_COUNT).fill(-1);

export function shapeMax(shape) {
  if (!(shape >= 1 && shape < SHAPE_COUNT)) return 0;
  const k = shape | 0;
  if (shapeMaxima[k] < 0) {
    let most = 0;
    for (let i = k * AREA; i < (k + 1) * AREA; i++) if (CELL_SHAPES[i] > most) most = CELL_SHAPES[i];
    shapeMaxima[k] = most;
  }
  return shapeMaxima[k];
}
