// Pieces of an arena computed while it is assembled: which objects are
// shrine pedestals, where each object stands, how the shrines start, the
// start angle, the replacement of the placeholder "rocka" texture, and the
// billboards of standing objects and shrines.

import { FIELDS } from "./gridMap.js";
import { FIRST_UNLIT_SLOT } from "./objectList.js";
import { TEAM_KEYS, cellLocation } from "./worldInfo.js";

const CELL = 64;

// Grid object slot -> the number of the shrine whose cells it stands in (a
// later object replaces an earlier one for the same shrine).
export function findShrineObjects(grid, world) {
  const shrines = new Set((world?.shrines ?? []).map((shrine) => shrine.index));
  const bySlot = new Map();
  const slotOf = new Map();
  for (const object of grid.objects) {
    if (object.x < 0 || object.y < 0) continue;
    const cx = Math.floor(object.x / CELL);
    const cy = Math.floor(object.y / CELL);
    if (cx >= grid.width || cy >= grid.height) continue;
    const where = cellLocation(grid.fields(cx, cy)[8]);
    if (where.kind !== "shrine" || !shrines.has(where.id)) continue;
    if (slotOf.has(where.id)) bySlot.delete(slotOf.get(where.id));
    bySlot.set(object.slot, where.id);
    slotOf.set(where.id, object.slot);
  }
  return bySlot;
}

// Grid object slot -> its world height, for the placed objects of known types.
export function objectZ(grid, olist) {
  const heights = new Map();
  for (const object of grid.objects) {
    const def = olist.byType(object.type);
    if (def && grid.objectPlaced(object, def.height)) heights.set(object.slot, grid.objectWorldZ(object));
  }
  return heights;
}

// The image an object is drawn with: types from slot 99 on only as shrine
// pedestals, with the image named "shrine"; 0 for none.
export function objectImage(def, images, isShrine) {
  if (!def) return 0;
  const own = def.slot < FIRST_UNLIT_SLOT ? def.imagenum : 0;
  if (!isShrine) return own;
  return own > 0 ? own : (images?.byName("shrine")?.index ?? 0);
}

// Shrine number -> {team, bias} as the map starts them.
export function shrineStatesFromWorld(arena) {
  const states = new Map();
  for (const shrine of arena.world?.shrines ?? []) {
    const team = Math.max(0, TEAM_KEYS.indexOf(shrine.alignment));
    const bias = shrine.power > 0 ? Math.min(100, shrine.bias === 0 ? 100 : shrine.bias) : 0;
    states.set(shrine.index, { team, bias });
  }
  return states;
}

// The yaw for a team's legacy start angle: 90 degrees looks along +x, 180
// along +y.
export function startYaw(startA) {
  return ((Math.max(0, startA) - 90) * Math.PI) / 180;
}

// (field, fallback field) of the wall, floor, ceiling, upper wall, roof and
// upper ceiling textures.
const ROCKA_FIELDS = [
  [0, -1],
  [1, -1],
  [2, -1],
  [11, 0],
  [12, 2],
  [13, 2],
];

function floodFrom(values, rocka, width, height) {
  const flooded = new Int32Array(values.length);
  const queue = new Int32Array(values.length);
  let tail = 0;
  for (let k = 0; k < values.length; k++) {
    if (values[k] !== 0 && !rocka.has(values[k])) {
      flooded[k] = values[k];
      queue[tail++] = k;
    }
  }
  for (let head = 0; head < tail; head++) {
    const k = queue[head];
    const x = k % width;
    const y = (k - x) / width;
    for (let dy = -1; dy <= 1; dy++) {
      for (let dx = -1; dx <= 1; dx++) {
        const nx = x + dx;
        const ny = y + dy;
        if ((dx === 0 && dy === 0) || nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        const n = ny * width + nx;
        if (flooded[n] !== 0) continue;
        flooded[n] = flooded[k];
        queue[tail++] = n;
      }
    }
  }
  return flooded;
}

function mostFrequent(counts) {
  let best = 0;
  let bestCount = 0;
  for (const [value, count] of counts) {
    if (count > bestCount || (count === bestCount && value < best)) {
      best = value;
      bestCount = count;
    }
  }
  return best;
}

// "rocka" marks surfaces the map maker left unpainted: each takes the
// texture of the nearest painted surface of its kind. When texture 0 is
// rocka too, the void cells get the commonest floor and wall textures at the
// map's edge.
export function fillRockaTextures(grid, misc) {
  const rocka = new Set();
  for (let n = 0; n <= 255; n++) {
    const def = misc?.texture(n);
    if (!def) continue;
    const name = def.name.trim().toLowerCase();
    if (name === "rocka" || (name === "" && String(def.frames[0] ?? "").toLowerCase() === "rocka")) rocka.add(n);
  }
  if (rocka.size === 0) return;
  const { width, height, cells } = grid;
  const count = width * height;
  const isVoid = (k) => grid.voidMask[k] === 1;
  const values = ROCKA_FIELDS.map(([field, fallback]) => {
    const v = new Int32Array(count);
    for (let k = 0; k < count; k++) {
      if (isVoid(k)) continue;
      v[k] = cells[k * FIELDS + field] & 255 || (fallback >= 0 ? cells[k * FIELDS + fallback] & 255 : 0);
    }
    return v;
  });
  ROCKA_FIELDS.forEach(([field, fallback], i) => {
    const flooded = floodFrom(values[i], rocka, width, height);
    for (let k = 0; k < count; k++) {
      if (isVoid(k)) continue;
      const own = cells[k * FIELDS + field] & 255;
      if (!rocka.has(own) || (fallback >= 0 && own === 0) || flooded[k] === 0) continue;
      cells[k * FIELDS + field] = (cells[k * FIELDS + field] & ~255) | flooded[k];
    }
  });
  if (!rocka.has(0)) return;
  const winner = (v) => {
    const edge = new Map();
    const all = new Map();
    for (let k = 0; k < count; k++) {
      if (isVoid(k) || rocka.has(v[k])) continue;
      all.set(v[k], (all.get(v[k]) ?? 0) + 1);
      const x = k % width;
      const y = (k - x) / width;
      if (grid.isVoid(x - 1, y) || grid.isVoid(x + 1, y) || grid.isVoid(x, y - 1) || grid.isVoid(x, y + 1)) {
        edge.set(v[k], (edge.get(v[k]) ?? 0) + 1);
      }
    }
    return edge.size ? mostFrequent(edge) : mostFrequent(all);
  };
  const floor = winner(values[1]);
  const wall = winner(values[0]);
  for (let k = 0; k < count; k++) {
    if (!isVoid(k)) continue;
    if (floor !== 0) cells[k * FIELDS + 2] = floor;
    if (wall !== 0) cells[k * FIELDS] = wall;
  }
}

const billboardCache = new WeakMap();

function sameKeystone(a, b) {
  if (!a || !b) return a === b;
  return a.state === b.state && a.frame === b.frame && a.team === b.team;
}

// The billboards of standing objects and shrine pedestals at time `now`
// (ms). `states` maps a shrine number to its `team`, `bias` and optional
// `keystone`; by default the shrines as the map starts them. A billboard is
// the same object as last time while nothing about it changed.
export function propBillboards(arena, now, states) {
  let cache = billboardCache.get(arena);
  if (!cache) {
    cache = { last: new Map(), startStates: undefined };
    billboardCache.set(arena, cache);
  }
  const shrineObjects = arena.shrineObjects ?? new Map();
  if (!states && shrineObjects.size > 0) {
    cache.startStates ??= shrineStatesFromWorld(arena);
    states = cache.startStates;
  }
  const out = [];
  const next = new Map();
  for (const object of arena.grid.objects) {
    const def = arena.olist.byType(object.type);
    const shrine = shrineObjects.get(object.slot);
    const imagenum = objectImage(def, arena.images, shrine !== undefined);
    const z = arena.objectZ?.get(object.slot);
    if (!def || imagenum <= 0 || z === undefined) continue;
    let step = def.frameMs > 0 ? Math.floor(now / def.frameMs) : 0;
    let glow = def.lightRadius > 0 ? def.lightRadius : undefined;
    let colorTable;
    let keystone;
    if (shrine !== undefined) {
      const state = states?.get(shrine) ?? { team: 0, bias: 0 };
      const bias = Math.min(100, Math.max(0, Number(state.bias) || 0));
      colorTable = state.team >= 1 && state.team <= 3 && bias > 0 ? state.team : 4;
      step = Math.floor(now / Math.max(100, Math.trunc(((100 - bias) * 1000) / 100)));
      glow = Math.trunc((bias * 20) / 100);
      if (state.keystone) keystone = { state: state.keystone.state, frame: state.keystone.frame, team: state.keystone.team };
    }
    const before = cache.last.get(object.slot);
    let billboard = before;
    if (
      !before ||
      before.x !== object.x ||
      before.y !== object.y ||
      before.z !== z ||
      before.imagenum !== imagenum ||
      before.step !== step ||
      before.glow !== glow ||
      before.colorTable !== colorTable ||
      !sameKeystone(before.keystone, keystone)
    ) {
      billboard = {
        x: object.x,
        y: object.y,
        z,
        imagenum,
        facing: 0,
        step,
        height: 0,
        fallbackColor: 15,
        noTarget: true,
        prop: true,
      };
      if (glow !== undefined) billboard.glow = glow;
      if (colorTable !== undefined) billboard.colorTable = colorTable;
      if (keystone) billboard.keystone = keystone;
    }
    next.set(object.slot, billboard);
    out.push(billboard);
  }
  cache.last = next;
  return out;
}
