// The arena grid (GRID.DAT): square cells of 64 world units, each with 19
// signed 16-bit fields, followed by the placed-object slots. Answers every
// question about the solid world: floors and ceilings at a point (with tiles,
// cell shapes and slopes), open, solid and void cells, roofs, open segments,
// water, and where the placed objects stand.

import { BUILTIN_SLOPES, CELL, shapeHeight, shapeMax } from "./cellShapes.js";

export const FIELDS = 19;
const CELL_BYTES = FIELDS * 2;
const SLOT_BYTES = 16;
export const OPEN = 32767;
// Where a roof or an upper ceiling is absent, heights from here up are the sky.
export const SKY_HEIGHT = 768;
export const WORLD_SIZE = 8192;
const LAYOUTS = new Map([
  [1000, "qz"],
  [997, "vq997"],
]);
const BAND_UNSET = -2147483647;

const ZERO_FIELDS = new Int16Array(FIELDS);

function lowByte(value) {
  return value & 0xff;
}

function signedByte(value) {
  return (value << 24) >> 24;
}

// Field 14: an upper-ceiling height, or open when it is 0, 32767 or 768 and up.
function upperCeil(raw) {
  const h = raw[14];
  return h === 0 || h === OPEN || h >= SKY_HEIGHT ? OPEN : h;
}

function roofTex(raw) {
  return lowByte(raw[12]) || lowByte(raw[2]);
}

function upperCeilTex(raw) {
  return lowByte(raw[13]) || lowByte(raw[2]);
}

function upperWallTex(raw) {
  return lowByte(raw[11]) || lowByte(raw[0]);
}

function fillCell(raw, out) {
  out.wallTex = raw[0] & 0xffff;
  out.floorTex = raw[1] & 0xffff;
  out.ceilTex = raw[2] & 0xffff;
  out.floorH = raw[3];
  out.ceilH = raw[4];
  out.roofH = raw[5];
  out.tileId = raw[6] & 0xffff;
  out.raw = raw;
  return out;
}

// How far a slope (dx, dy) raises a surface at (u, v) inside its cell, in whole units.
function slopeRise(slope, u, v) {
  return (
    Math.floor((slope.dx * u) / CELL) +
    Math.floor((slope.dy * v) / CELL) +
    Math.max(0, -slope.dx) +
    Math.max(0, -slope.dy)
  );
}

// The part of the exact rise at (cu, cv) that the whole-unit rise drops.
function slopeFraction(slope, cu, cv) {
  return (
    (slope.dx * cu) / CELL +
    (slope.dy * cv) / CELL -
    Math.floor((slope.dx * Math.floor(cu)) / CELL) -
    Math.floor((slope.dy * Math.floor(cv)) / CELL)
  );
}

function slopeBound(slope) {
  if (!slope) return 0;
  return (
    Math.max(0, Math.floor((slope.dx * 63) / 64)) +
    Math.max(0, Math.floor((slope.dy * 63) / 64)) +
    Math.max(0, -slope.dx) +
    Math.max(0, -slope.dy)
  );
}

function inCell(value) {
  return ((Math.floor(value) % CELL) + CELL) % CELL;
}

function tileIndex(x, y) {
  return (((Math.floor(x / 8) % 8) + 8) % 8) * 8 + (((Math.floor(y / 8) % 8) + 8) % 8);
}

function largest(values) {
  let most = 0;
  for (const v of values ?? []) if (v > most) most = v;
  return most;
}

export class GridMap {
  #views = [];
  #bands = null;
  #scratch = {};

  constructor(bytes) {
    const length = bytes.length;
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const width = length >= 2 ? view.getUint16(0, true) : 0;
    const height = length >= 4 ? view.getUint16(2, true) : 0;
    const cellCount = width * height;
    const rest = length - 4 - cellCount * CELL_BYTES;
    const slots = rest / SLOT_BYTES;
    if (rest < 0 || !LAYOUTS.has(slots)) {
      throw new Error(`GRID.DAT: ${length} bytes fits no known layout for ${width}x${height}`);
    }
    this.width = width;
    this.height = height;
    this.slots = slots;
    this.variant = LAYOUTS.get(slots);
    this.misc = null;
    this.slopes = new Map();

    const cells = new Int16Array(cellCount * FIELDS);
    for (let i = 0; i < cells.length; i++) cells[i] = view.getInt16(4 + 2 * i, true);
    this.cells = cells;

    this.voidMask = new Uint8Array(cellCount);
    for (let k = 0; k < cellCount; k++) {
      let empty = true;
      for (let f = 0; f < FIELDS && empty; f++) empty = cells[k * FIELDS + f] === 0;
      this.voidMask[k] = empty ? 1 : 0;
    }

    // Straight-ramp shapes are loaded as the built-in slopes they stand for.
    for (let k = 0; k < cellCount; k++) {
      for (const [shapeField, slopeField] of [
        [9, 16],
        [10, 17],
      ]) {
        const shape = lowByte(cells[k * FIELDS + shapeField]);
        if (shape >= 33 && shape <= 40) {
          cells[k * FIELDS + slopeField] = shape - 32;
          cells[k * FIELDS + shapeField] = 0;
        }
      }
    }

    this.objects = [];
    const slotBase = 4 + cellCount * CELL_BYTES;
    for (let s = 0; s < slots; s++) {
      const at = slotBase + s * SLOT_BYTES;
      const type = view.getInt32(at, true);
      if (type === 0) continue;
      this.objects.push({
        slot: s,
        type,
        x: view.getInt32(at + 4, true),
        y: view.getInt32(at + 8, true),
        z: view.getInt32(at + 12, true),
      });
    }

    const stats = { open: 0, solid: 0, void: 0, tiled: 0, objects: this.objects.length };
    let x0 = Infinity;
    let y0 = Infinity;
    let x1 = -Infinity;
    let y1 = -Infinity;
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const k = y * width + x;
        if (this.voidMask[k]) {
          stats.void++;
          continue;
        }
        const floor = cells[k * FIELDS + 3];
        const ceil = cells[k * FIELDS + 4];
        if (floor < ceil) stats.open++;
        else if (floor === ceil) stats.solid++;
        if (cells[k * FIELDS + 6] !== 0) stats.tiled++;
        x0 = Math.min(x0, x);
        y0 = Math.min(y0, y);
        x1 = Math.max(x1, x);
        y1 = Math.max(y1, y);
      }
    }
    this.stats = stats;
    this.bounds = x0 === Infinity ? { x0: 0, y0: 0, x1: width - 1, y1: height - 1 } : { x0, y0, x1, y1 };
  }

  // Readings of a cell's raw fields for the level above its roof.
  static upperCeil(raw) {
    return upperCeil(raw);
  }

  static roofTex(raw) {
    return roofTex(raw);
  }

  static upperCeilTex(raw) {
    return upperCeilTex(raw);
  }

  static upperWallTex(raw) {
    return upperWallTex(raw);
  }

  setMisc(misc) {
    this.misc = misc ?? null;
    this.slopes = new Map();
    for (const slope of misc?.slopes ?? []) {
      this.slopes.set(slope.engineId, { dx: signedByte(slope.dx), dy: signedByte(slope.dy) });
    }
    this.#bands = null;
  }

  #inside(x, y) {
    return x >= 0 && y >= 0 && x < this.width && y < this.height;
  }

  fields(x, y) {
    const cx = Math.floor(x);
    const cy = Math.floor(y);
    if (!this.#inside(cx, cy)) return ZERO_FIELDS;
    const k = cy * this.width + cx;
    let raw = this.#views[k];
    if (!raw) {
      raw = this.cells.subarray(k * FIELDS, (k + 1) * FIELDS);
      this.#views[k] = raw;
    }
    return raw;
  }

  cell(x, y, out) {
    return fillCell(this.fields(x, y), out ?? {});
  }

  isOpen(x, y) {
    const raw = this.fields(x, y);
    return raw[3] < raw[4];
  }

  isSolid(x, y) {
    const raw = this.fields(x, y);
    return raw[3] === raw[4] && !this.isVoid(x, y);
  }

  isVoid(x, y) {
    const cx = Math.floor(x);
    const cy = Math.floor(y);
    return !this.#inside(cx, cy) || this.voidMask[cy * this.width + cx] === 1;
  }

  // Field 8's low byte marks walls that stop bodies: 110, or 250 and up.
  isBodyWall(x, y) {
    const code = lowByte(this.fields(x, y)[8]);
    return code === 110 || code >= 250;
  }

  waterDepth(x, y) {
    return lowByte(this.fields(x, y)[18]);
  }

  waterDepthAt(worldX, worldY) {
    return this.waterDepth(Math.floor(worldX / CELL), Math.floor(worldY / CELL));
  }

  slopeFor(cellView, field) {
    const id = lowByte(cellView.raw[field]);
    if (id === 0) return undefined;
    return BUILTIN_SLOPES[id] ?? this.slopes.get(id);
  }

  #tile(tileId) {
    return tileId !== 0 ? this.misc?.tile?.(tileId) : undefined;
  }

  surfaceAt(x, y, out, withSlopes = true) {
    const s = this.cell(Math.floor(x / CELL), Math.floor(y / CELL), out);
    const raw = s.raw;
    const open = s.ceilH === OPEN;
    const tile = this.#tile(s.tileId);
    if (tile) {
      const r = tileIndex(x, y);
      s.floorH += tile.floorUp[r] ?? 0;
      if (!open) s.ceilH -= tile.ceilDown[r] ?? 0;
    }
    s.floorH += shapeHeight(lowByte(raw[9]), x, y);
    if (!open) s.ceilH -= shapeHeight(lowByte(raw[10]), x, y);
    if (withSlopes) {
      const u = inCell(x);
      const v = inCell(y);
      const floorSlope = this.slopeFor(s, 16);
      if (floorSlope) {
        const rise = slopeRise(floorSlope, u, v);
        if (rise >= 0) s.floorH += rise;
      }
      const ceilSlope = open ? undefined : this.slopeFor(s, 17);
      if (ceilSlope) {
        const rise = slopeRise(ceilSlope, u, v);
        if (rise >= 0) s.ceilH -= rise;
      }
    }
    return s;
  }

  renderSurfaceAt(x, y, out) {
    const s = this.surfaceAt(x, y, out, true);
    const cu = x - Math.floor(x / CELL) * CELL;
    const cv = y - Math.floor(y / CELL) * CELL;
    const u = inCell(x);
    const v = inCell(y);
    const floorSlope = this.slopeFor(s, 16);
    if (floorSlope && slopeRise(floorSlope, u, v) >= 0) s.floorH += slopeFraction(floorSlope, cu, cv);
    const ceilSlope = s.ceilH === OPEN ? undefined : this.slopeFor(s, 17);
    if (ceilSlope && slopeRise(ceilSlope, u, v) >= 0) s.ceilH -= slopeFraction(ceilSlope, cu, cv);
    return s;
  }

  renderSlopeRise(cellView, field, dx, dy) {
    const slope = this.slopeFor(cellView, field);
    if (!slope) return 0;
    if (field === 17) {
      if (cellView.ceilH === OPEN) return 0;
      return -(slope.dx * dx + slope.dy * dy) / CELL;
    }
    return (slope.dx * dx + slope.dy * dy) / CELL;
  }

  // The surface a body at height z with head room h stands in: the one under
  // the roof, or the roof's top with the upper level's ceiling and textures.
  surfaceAtHeight(x, y, z, h = 0, out) {
    const s = this.surfaceAt(x, y, out);
    const raw = s.raw;
    if (s.roofH !== OPEN && s.roofH >= raw[4] && z + h >= s.roofH) {
      s.floorH = s.roofH;
      s.ceilH = upperCeil(raw);
      s.wallTex = upperWallTex(raw);
      s.floorTex = roofTex(raw);
      s.ceilTex = upperCeilTex(raw);
    }
    return s;
  }

  segmentOpen(x0, y0, z0, x1, y1, z1) {
    const length = Math.hypot(x1 - x0, y1 - y0, z1 - z0);
    const n = Math.max(1, Math.ceil(length / 4));
    const s = this.#scratch;
    for (let i = 0; i <= n; i++) {
      const t = i / n;
      const x = x0 + (x1 - x0) * t;
      const y = y0 + (y1 - y0) * t;
      const z = z0 + (z1 - z0) * t;
      if (this.isVoid(Math.floor(x / CELL), Math.floor(y / CELL))) return false;
      this.surfaceAtHeight(x, y, z, 0, s);
      if (z < s.floorH || z >= s.ceilH) return false;
    }
    return true;
  }

  floorAtHeight(x, y, z) {
    const raw = this.fields(Math.floor(x / CELL), Math.floor(y / CELL));
    const roof = raw[5] === OPEN ? SKY_HEIGHT : raw[5];
    if (z >= roof) return roof;
    return this.surfaceAt(x, y, this.#scratch).floorH;
  }

  #band(cellX, cellY) {
    const raw = this.fields(cellX, cellY);
    const k = cellY * this.width + cellX;
    if (!this.#bands) this.#bands = new Int32Array(this.width * this.height * 2).fill(BAND_UNSET);
    if (this.#bands[2 * k] === BAND_UNSET) {
      const view = fillCell(raw, {});
      const tile = this.#tile(view.tileId);
      this.#bands[2 * k] = largest(tile?.floorUp) + shapeMax(lowByte(raw[9])) + slopeBound(this.slopeFor(view, 16));
      this.#bands[2 * k + 1] =
        largest(tile?.ceilDown) + shapeMax(lowByte(raw[10])) + slopeBound(this.slopeFor(view, 17));
    }
    return this.#bands;
  }

  // Whether height z is free everywhere in the cell: above its highest floor
  // point and below its lowest ceiling point.
  openAt(cellX, cellY, z) {
    const cx = Math.floor(cellX);
    const cy = Math.floor(cellY);
    if (!this.#inside(cx, cy)) return false;
    const bands = this.#band(cx, cy);
    const k = cy * this.width + cx;
    const raw = this.fields(cx, cy);
    if (z < raw[3] + bands[2 * k]) return false;
    return raw[4] === OPEN || z < raw[4] - bands[2 * k + 1];
  }

  objectFloor(x, y) {
    return this.surfaceAt(x, y, this.#scratch).floorH - this.waterDepthAt(x, y);
  }

  objectWorldZ(object) {
    const cx = Math.floor(object.x / CELL);
    const cy = Math.floor(object.y / CELL);
    if (!this.#inside(cx, cy)) return object.z;
    return this.objectFloor(object.x, object.y) + object.z;
  }

  objectPlaced(object, height) {
    const { x, y } = object;
    if (!(x >= 0 && x < WORLD_SIZE && y >= 0 && y < WORLD_SIZE)) return false;
    if (!this.#inside(Math.floor(x / CELL), Math.floor(y / CELL))) return false;
    const z = this.objectWorldZ(object);
    const surface = this.surfaceAt(x, y, this.#scratch);
    const roof = surface.roofH === OPEN ? SKY_HEIGHT : surface.roofH;
    if (z >= roof) return true;
    if (z < surface.floorH - this.waterDepthAt(x, y)) return false;
    const ceiling = surface.ceilH === OPEN ? SKY_HEIGHT : surface.ceilH;
    return z + height <= ceiling;
  }
}
