// The arena's light: a grid of levels, four samples to a cell side (one per
// 16 world units), 0 black to 32 full. Built from the map (indoor and outdoor
// light, spill at openings, darker cliff edges), with the lights of objects
// (and their flicker), a light carried by the player and the mood on top.
//
// Levels may leave 0..32 where lights add up; readers clamp.

import { iniInt, parseIni } from "../data/ini.js";
import { FIRST_UNLIT_SLOT } from "./objectList.js";
import { AMBIENT_DEFAULT, BEAM_KERNEL, KERNEL_RULES, OUTDOOR_DEFAULT, SPOT_RADIUS } from "./lightTables.js";
import { decodeMood, moodBase, moodHash, moodRandom, moodStrength } from "./mood.js";

const SAMPLE = 16;
const PER_CELL = 4;
const CELL = 64;
const OPEN = 32767;
const SKY = 768;
const CARRIED_SPAN = 64;
const MAX_WATCHED = 64;

function makeKernel({ radius, rule, keep }) {
  const samples = new Int8Array(256);
  for (let dx = -radius; dx <= radius; dx++) {
    for (let dy = -radius; dy <= radius; dy++) {
      if (keep && !keep(dx, dy)) continue;
      const v = Math.round(rule(Math.hypot(dx, dy)));
      samples[(dx + radius) * 16 + dy + radius] = Math.min(32, Math.max(-32, v));
    }
  }
  return { radius, samples };
}

// The built-in light kernels by light pattern (index 0: none).
export const lightKernels = KERNEL_RULES.map((rule) => (rule ? makeKernel(rule) : null));

const isOutdoorCeiling = (ceil) => ceil === OPEN || ceil === SKY;

function finiteFloor(v) {
  const n = Math.floor(v);
  return Number.isFinite(n) ? n : 0;
}

// A list of changed rectangles (x0, y0, x1, y1 flat, in samples) that gives
// up and stands for the whole map when it grows too long.
class DirtyWatcher {
  constructor(owner) {
    this.owner = owner;
    this.rects = [];
    this.full = false;
  }

  add(x0, y0, x1, y1, whole) {
    if (this.full) return;
    if (whole || this.rects.length >= MAX_WATCHED * 4) {
      this.full = true;
      this.rects = [0, 0, this.owner.width - 1, this.owner.height - 1];
      return;
    }
    const r = this.rects;
    for (let at = r.length - 4; at >= 0 && at >= r.length - 16; at -= 4) {
      if (r[at] === x0 && r[at + 1] === y0 && r[at + 2] === x1 && r[at + 3] === y1) return;
    }
    r.push(x0, y0, x1, y1);
  }

  take() {
    const rects = this.rects;
    this.rects = [];
    this.full = false;
    return rects;
  }

  close() {
    this.owner.unwatch(this);
  }
}

export class MapLighting {
  #dirty = [];
  #watchers = new Set();
  #lastTime = undefined;
  #blackout = null;
  #stamps = [];

  constructor(grid, worldText = "") {
    this.cellsWide = grid.width;
    this.cellsHigh = grid.height;
    this.width = grid.width * PER_CELL;
    this.height = grid.height * PER_CELL;
    const size = this.width * this.height;
    this.levels = new Int32Array(size);
    this.base = new Int16Array(size);
    this.openCells = new Uint8Array(grid.width * grid.height);
    this.lights = [];
    this.carried = null;
    this.kernels = lightKernels;
    this.moodApplied = 0;
    this.moodDeltas = new Int16Array(size);
    this.fixedSpots = [];
    this.spotSeed = 0;
    this.trackDirty = false;

    const light = parseIni(worldText).sections.light;
    this.ambient = iniInt(light, "ambient", AMBIENT_DEFAULT);
    this.outdoor = iniInt(light, "outdoor", OUTDOOR_DEFAULT);
    this.#build(grid);
  }

  #build(grid) {
    const { width: w, height: h, levels } = this;
    const gw = grid.width;
    const outdoor = new Uint8Array(w * h);
    for (let cy = 0; cy < grid.height; cy++) {
      for (let cx = 0; cx < gw; cx++) {
        const raw = grid.fields(cx, cy);
        if (raw[4] - raw[3] >= CELL) this.openCells[cy * gw + cx] = 1;
        if (!isOutdoorCeiling(raw[4])) continue;
        for (let j = 0; j < PER_CELL; j++) {
          for (let i = 0; i < PER_CELL; i++) outdoor[(cy * PER_CELL + j) * w + cx * PER_CELL + i] = 1;
        }
      }
    }
    for (let k = 0; k < w * h; k++) levels[k] = outdoor[k] ? this.outdoor : this.ambient;

    const c = this.outdoor - this.ambient;
    if (c > 0) {
      const indoor = (x, y) => outdoor[y * w + x] === 0;
      const add = (x, y, v) => {
        levels[y * w + x] += v;
      };
      for (let sy = 4; sy < h - 4; sy++) {
        for (let sx = 4; sx < w - 4; sx++) {
          if (!outdoor[sy * w + sx]) continue;
          for (const [dx, dy] of AXES) {
            if (!indoor(sx + dx, sy + dy)) continue;
            add(sx + dx, sy + dy, Math.trunc(c / 2));
            add(sx + 2 * dx, sy + 2 * dy, Math.trunc(c / 3));
            add(sx + 3 * dx, sy + 3 * dy, Math.trunc(c / 6));
          }
          for (const [dx, dy] of DIAGONALS) {
            if (!indoor(sx + dx, sy) || !indoor(sx, sy + dy) || !indoor(sx + dx, sy + dy)) continue;
            add(sx + dx, sy + dy, Math.trunc(c / 3));
            add(sx + 2 * dx, sy + dy, Math.trunc(c / 4));
            add(sx + dx, sy + 2 * dy, Math.trunc(c / 4));
            add(sx + 2 * dx, sy + 2 * dy, Math.trunc(c / 8));
          }
        }
      }
      this.#darkenCliffs(grid);
    }
    for (let k = 0; k < w * h; k++) this.base[k] = levels[k];
  }

  // An open-sky cell below a much higher neighbour (above or to the left)
  // is darker along that side.
  #darkenCliffs(grid) {
    const w = this.width;
    const heightOf = (raw) => (!isOutdoorCeiling(raw[4]) && raw[4] >= raw[5] ? raw[4] + CELL : raw[3]);
    for (let cy = 1; cy < grid.height - 1; cy++) {
      for (let cx = 1; cx < grid.width - 1; cx++) {
        const raw = grid.fields(cx, cy);
        if (!isOutdoorCeiling(raw[4])) continue;
        if (cy >= 2 && heightOf(grid.fields(cx, cy - 1)) - raw[3] > 32) {
          for (let i = 0; i < PER_CELL; i++) this.levels[cy * PER_CELL * w + cx * PER_CELL + i] -= 2;
        }
        if (cx >= 2 && heightOf(grid.fields(cx - 1, cy)) - raw[3] > 32) {
          for (let i = 0; i < PER_CELL; i++) this.levels[(cy * PER_CELL + i) * w + cx * PER_CELL] -= 2;
        }
      }
    }
  }

  #inside(sx, sy) {
    return sx >= 0 && sy >= 0 && sx < this.width && sy < this.height;
  }

  // Replaces the object lights: every known, lit type below slot 99 with a
  // kernel, inside the map and placed.
  setObjects(grid, olist, kernels) {
    for (const light of this.lights) this.#stampLight(light, -1);
    this.lights = [];
    this.#blackout = null;
    if (kernels) this.kernels = kernels;
    if (!kernels) return;
    for (const object of grid.objects ?? []) {
      const def = olist.byType(object.type);
      if (!def || def.slot >= FIRST_UNLIT_SLOT) continue;
      const kernel = kernels[def.lightPattern];
      if (!def.lightPattern || !kernel) continue;
      const sx = Math.floor(object.x / SAMPLE);
      const sy = Math.floor(object.y / SAMPLE);
      if (!this.#inside(sx, sy) || !grid.objectPlaced(object, def.height)) continue;
      const light = {
        sx,
        sy,
        kernel,
        amplitude: Math.max(0, def.maxFlicker),
        chance: Math.min(100, Math.max(0, def.flickerAmount)),
        period: Math.max(0, def.flickerRate),
        elapsed: 0,
        on: true,
        flicker: 0,
      };
      this.lights.push(light);
      this.#stampLight(light, 1);
    }
  }

  #stampLight(light, sign) {
    if (!light.on) return;
    const { radius, samples } = light.kernel;
    for (let dx = -radius; dx <= radius; dx++) {
      const x = light.sx + dx;
      if (x < 0 || x >= this.width) continue;
      for (let dy = -radius; dy <= radius; dy++) {
        const y = light.sy + dy;
        if (y < 0 || y >= this.height) continue;
        const s = samples[(dx + radius) * 16 + dy + radius];
        this.levels[y * this.width + x] += sign * (s > 1 ? s + light.flicker : s);
      }
    }
    this.#mark(light.sx - radius, light.sy - radius, light.sx + radius, light.sy + radius);
  }

  // Advances the flicker of the object lights to time `now` (ms).
  update(now, random = Math.random) {
    const elapsed = this.#lastTime === undefined ? 0 : now - this.#lastTime;
    this.#lastTime = now;
    for (const light of this.lights) {
      if (light.period <= 0 || (light.amplitude <= 0 && light.chance <= 0)) continue;
      light.elapsed += elapsed;
      if (light.elapsed <= light.period) continue;
      light.elapsed = 0;
      this.#stampLight(light, -1);
      if (light.amplitude > 0) {
        if (light.on) light.flicker = Math.floor(random() * (light.amplitude + 1));
      } else {
        const draw = Math.floor(random() * 100);
        if (light.on) {
          if (draw < 100 - light.chance) light.on = false;
        } else if (draw < light.chance) {
          light.on = true;
        }
      }
      this.#stampLight(light, 1);
    }
  }

  // Moves, changes or (with nothing) removes the light a player carries.
  setCarried(carrier) {
    let next = null;
    if (carrier) {
      const cos = Math.cos(carrier.yaw ?? 0);
      const sin = Math.sin(carrier.yaw ?? 0);
      const alongX = Math.abs(cos) >= Math.abs(sin);
      next = {
        sx: finiteFloor(carrier.x / SAMPLE),
        sy: finiteFloor(carrier.y / SAMPLE),
        alongX,
        dir: (alongX ? cos : sin) < 0 ? -1 : 1,
        level: Math.max(0, Math.round(carrier.level) || 0),
        flicker: Math.round(carrier.flicker ?? 0) || 0,
      };
    }
    const now = this.carried;
    if (
      now === next ||
      (now &&
        next &&
        now.sx === next.sx &&
        now.sy === next.sy &&
        now.alongX === next.alongX &&
        now.dir === next.dir &&
        now.level === next.level &&
        now.flicker === next.flicker)
    ) {
      return;
    }
    if (now) this.#stampCarried(now, -1);
    this.carried = next;
    if (next) this.#stampCarried(next, 1);
  }

  #stampCarried(c, sign) {
    const m = Math.min(c.level, 32);
    if (m <= 0) return;
    const half = CARRIED_SPAN / 2;
    const x0 = Math.max(0, c.sx - half);
    const y0 = Math.max(0, c.sy - half);
    const x1 = Math.min(this.width - 1, c.sx + half - 1);
    const y1 = Math.min(this.height - 1, c.sy + half - 1);
    for (let y = y0; y <= y1; y++) {
      for (let x = x0; x <= x1; x++) {
        const ahead = (c.alongX ? x - c.sx : y - c.sy) * c.dir;
        if (ahead < -2) continue;
        const d = Math.trunc(Math.hypot(x - c.sx, y - c.sy));
        const k = Math.min(32, Math.max(0, Math.trunc(((m - d) * c.level) / m)));
        this.levels[y * this.width + x] += sign * (k > 5 ? k + c.flicker : k);
      }
    }
    this.#mark(x0, y0, x1, y1);
  }

  // The level at world point (x, y) plus `offset`, plus the beam kernel when
  // a beam cell (in samples) is within its reach; 4 to 32.
  level(x, y, offset = 0, beamX, beamY) {
    const sx = Math.min(this.width - 1, Math.max(0, finiteFloor(x / SAMPLE)));
    const sy = Math.min(this.height - 1, Math.max(0, finiteFloor(y / SAMPLE)));
    let v = (this.levels[sy * this.width + sx] ?? 0) + (offset || 0);
    if (beamX !== undefined && beamY !== undefined) {
      const beam = this.kernels[BEAM_KERNEL] ?? lightKernels[BEAM_KERNEL];
      const dx = sx - beamX;
      const dy = sy - beamY;
      if (beam && Math.abs(dx) <= beam.radius && Math.abs(dy) <= beam.radius) {
        v += beam.samples[(dx + beam.radius) * 16 + dy + beam.radius];
      }
    }
    return Math.min(32, Math.max(4, v));
  }

  table() {
    return { levels: this.levels, width: this.width, height: this.height };
  }

  // Overwrites the rectangle x0..x1, y0..y1 (inclusive, in samples) with
  // `values`, row by row.
  patch(x0, y0, x1, y1, values) {
    const span = x1 - x0 + 1;
    for (let y = Math.max(0, y0); y <= Math.min(this.height - 1, y1); y++) {
      for (let x = Math.max(0, x0); x <= Math.min(this.width - 1, x1); x++) {
        this.levels[y * this.width + x] = values[(y - y0) * span + (x - x0)];
      }
    }
    this.#mark(x0, y0, x1, y1);
  }

  #mark(x0, y0, x1, y1) {
    const ax = Math.max(0, x0);
    const ay = Math.max(0, y0);
    const bx = Math.min(this.width - 1, x1);
    const by = Math.min(this.height - 1, y1);
    if (ax > bx || ay > by) return;
    const whole = ax === 0 && ay === 0 && bx === this.width - 1 && by === this.height - 1;
    if (this.trackDirty) this.#dirty.push(ax, ay, bx, by);
    for (const watcher of this.#watchers) watcher.add(ax, ay, bx, by, whole);
  }

  // The rectangles changed since the last take, flat x0, y0, x1, y1.
  takeDirty() {
    const list = this.#dirty;
    this.#dirty = [];
    return list;
  }

  watchDirty() {
    const watcher = new DirtyWatcher(this);
    this.#watchers.add(watcher);
    return watcher;
  }

  unwatch(watcher) {
    this.#watchers.delete(watcher);
  }

  // The pools and shrines (`x`, `y` in world units, `kind`) that keep light
  // under a mood, and the seed that places the halloween spots.
  setMoodSpots(spots, seed = 0) {
    this.fixedSpots = (spots ?? []).map(({ x, y, kind }) => ({ x, y, kind }));
    this.spotSeed = seed | 0;
    this.#blackout = null;
    if (this.moodApplied === 0) return;
    this.#unstampSpots();
    this.#stampSpots(decodeMood(this.moodApplied));
    this.#mark(0, 0, this.width - 1, this.height - 1);
  }

  // Applies a mood value to the levels.
  setMood(value) {
    const v = value | 0;
    if (v === this.moodApplied) return;
    this.#mark(0, 0, this.width - 1, this.height - 1);
    this.#unstampSpots();
    const mood = decodeMood(v);
    if (moodBase(v) !== moodBase(this.moodApplied)) {
      const deltas = this.#deltasFor(mood);
      for (let k = 0; k < this.levels.length; k++) {
        this.levels[k] += deltas[k] - this.moodDeltas[k];
      }
      this.moodDeltas = deltas;
    }
    this.#stampSpots(mood);
    this.moodApplied = v;
  }

  // Records a mood whose levels arrive by patches: nothing is touched.
  adoptMood(value) {
    const v = value | 0;
    this.#stamps = [];
    if (moodBase(v) !== moodBase(this.moodApplied)) this.moodDeltas = this.#deltasFor(decodeMood(v));
    this.moodApplied = v;
  }

  // How much the mood darkens each sample of the map's own light.
  #deltasFor(mood) {
    const deltas = new Int16Array(this.levels.length);
    const { tuning, darkening } = moodStrength(mood);
    if (!tuning) return deltas;
    for (let k = 0; k < deltas.length; k++) {
      const L = this.base[k];
      if (L <= 4 || L > 63) continue;
      deltas[k] = Math.round(L + (4 + (L - 4) * tuning.mapScale - L) * darkening) - L;
    }
    return deltas;
  }

  #stampSpots(mood) {
    const { tuning, darkening } = moodStrength(mood);
    if (!tuning) return;
    const spots = mood.mode === "halloween" ? this.#blackoutSpots() : this.fixedSpots;
    const flickers = mood.mode === "halloween" && !mood.reduced;
    spots.forEach((spot, index) => {
      const strength = tuning.spots[spot.kind];
      const radius = SPOT_RADIUS[spot.kind];
      if (!strength || !radius) return;
      const flicker = flickers
        ? 0.85 + 0.3 * ((moodHash((mood.flicker + 1) * 7919 + index * 104729) & 1023) / 1023)
        : 1;
      const stamp = {
        sx: Math.floor(spot.x / SAMPLE),
        sy: Math.floor(spot.y / SAMPLE),
        radius,
        values: new Int16Array((2 * radius + 1) ** 2),
      };
      for (let dx = -radius; dx <= radius; dx++) {
        for (let dy = -radius; dy <= radius; dy++) {
          const f = 1 - Math.hypot(dx, dy) / radius;
          if (f <= 0) continue;
          stamp.values[(dx + radius) * (2 * radius + 1) + dy + radius] = Math.round(
            strength * darkening * flicker * f * Math.sqrt(f),
          );
        }
      }
      this.#applyStamp(stamp, 1);
      this.#stamps.push(stamp);
    });
  }

  #unstampSpots() {
    for (const stamp of this.#stamps) this.#applyStamp(stamp, -1);
    this.#stamps = [];
  }

  #applyStamp({ sx, sy, radius, values }, sign) {
    const side = 2 * radius + 1;
    for (let dx = -radius; dx <= radius; dx++) {
      for (let dy = -radius; dy <= radius; dy++) {
        const x = sx + dx;
        const y = sy + dy;
        if (!this.#inside(x, y)) continue;
        this.levels[y * this.width + x] += sign * values[(dx + radius) * side + dy + radius];
      }
    }
  }

  // The halloween spots: the pools and shrines, half the object lights (at
  // most 8) as torches, and a few seeds at random open places well apart.
  #blackoutSpots() {
    if (this.#blackout) return this.#blackout;
    const random = moodRandom(this.spotSeed);
    const spots = this.fixedSpots.map((spot) => ({ ...spot }));
    const lights = [...this.lights];
    for (let i = lights.length - 1; i >= 1; i--) {
      const j = Math.floor(random() * (i + 1));
      [lights[i], lights[j]] = [lights[j], lights[i]];
    }
    const torches = Math.min(8, Math.ceil(lights.length / 2));
    for (const light of lights.slice(0, torches)) {
      spots.push({ x: light.sx * SAMPLE + SAMPLE / 2, y: light.sy * SAMPLE + SAMPLE / 2, kind: "torch" });
    }
    const worldW = this.cellsWide * CELL;
    const worldH = this.cellsHigh * CELL;
    const seeds = Math.min(24, Math.max(4, Math.round((worldW * worldH) / (4096 * 144))));
    let placed = 0;
    for (let tries = 0; placed < seeds && tries < 60 * seeds; tries++) {
      const x = random() * worldW;
      const y = random() * worldH;
      if (!this.openCells[Math.floor(y / CELL) * this.cellsWide + Math.floor(x / CELL)]) continue;
      if (spots.some((spot) => Math.hypot(spot.x - x, spot.y - y) < 384)) continue;
      spots.push({ x, y, kind: "seed" });
      placed++;
    }
    this.#blackout = spots;
    return spots;
  }
}

const AXES = [
  [1, 0],
  [-1, 0],
  [0, 1],
  [0, -1],
];
const DIAGONALS = [
  [1, 1],
  [1, -1],
  [-1, 1],
  [-1, -1],
];
