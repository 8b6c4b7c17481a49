// An arena assembled from its legacy game files (`loadArena`), and the
// pieces computed while it is assembled: which objects are shrine pedestals,
// where each object stands, how the shrines start, the start angle, the
// replacement of the placeholder "rocka" texture, and the billboards of
// standing objects and shrines.
//
// No DOM here: the strip workers load their own copy of the arena with the
// same code.

import { GridMap, FIELDS } from "./gridMap.js";
import { FIRST_UNLIT_SLOT, ObjectList } from "./objectList.js";
import { MiscTables } from "./miscTables.js";
import { TEAM_KEYS, cellLocation, readWorld } from "./worldInfo.js";
import { DoorSet } from "./doors.js";
import { MapLighting, lightKernels } from "./lighting.js";
import { buildPropIndex } from "./props.js";
import { TranslucencyTable } from "../art/translucency.js";
import { loadArenaList } from "./arenasFile.js";
import { ImageDefs } from "../data/imageDefs.js";
import { ColourTables } from "../data/colourTables.js";
import { readPcx } from "../art/pcx.js";
import { TextureBank } from "../art/textureBank.js";
import { SpriteBank } from "../art/spriteBank.js";
import { CaseInsensitiveFiles, readLatin1, readRequired } from "../files/gameFileStore.js";
import { failureKind } from "../files/fetching.js";
import { latin1Text } from "../files/latin1.js";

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

// ------------------------------------------------------------ assembly

// The folder of an arena's files: "Grids/Grid" and the number, at least two
// digits.
export function arenaFolder(gridId) {
  if (!Number.isSafeInteger(gridId) || gridId < 0) throw new Error(`arena: invalid grid number ${gridId}`);
  return `Grids/Grid${String(gridId).padStart(2, "0")}`;
}

// The parts of an arena that its map files alone decide: the grid (with the
// misc tables attached and "rocka" replaced), object list, misc tables, world
// info, map lighting (no object lights yet), doors, shrine pedestals, object
// heights and the prop index.
export function assembleMap({ gridId, grid: gridBytes, objects: objectsBytes, misc: miscBytes, worldText = "", images }) {
  const grid = new GridMap(gridBytes);
  const olist = new ObjectList(objectsBytes);
  const misc = new MiscTables(miscBytes);
  grid.setMisc(misc);
  fillRockaTextures(grid, misc);
  const world = readWorld(worldText);
  const lighting = new MapLighting(grid, worldText);
  const doors = new DoorSet();
  doors.load(misc.thins, grid.width, grid.height);
  return {
    grid,
    olist,
    misc,
    world,
    worldText,
    lighting,
    doors,
    shrineObjects: findShrineObjects(grid, world),
    objectZ: objectZ(grid, olist),
    props: buildPropIndex(grid, olist, images, world, gridId),
  };
}

const SKY_HORIZON = 0.65;
const SKY_PIXELS_PER_RADIAN = 225;
// Red 16, green 16, blue 24, opaque, packed with red in the low byte.
const NEUTRAL_SKY_PIXEL = ((255 << 24) | (24 << 16) | (16 << 8) | 16) >>> 0;
const SHRINE_TABLES = [1, 2, 3, 4];
const TRANSLUCENCY_LOOKUP = "Light/Tran565.tra";

function skyRecord(width, height, abgr) {
  return { width, height, abgr, horizonRow: Math.round(height * SKY_HORIZON), pixelsPerRadian: SKY_PIXELS_PER_RADIAN };
}

// Every point of the picture as an opaque pixel, from its RGB planes or
// through its palette.
function pictureSky(image) {
  const count = image.width * image.height;
  const abgr = new Uint32Array(count);
  for (let p = 0; p < count; p++) {
    let r;
    let g;
    let b;
    if (image.rgb) {
      [r, g, b] = [image.rgb[3 * p], image.rgb[3 * p + 1], image.rgb[3 * p + 2]];
    } else {
      const i = 3 * image.indices[p];
      [r, g, b] = [image.palette[i], image.palette[i + 1], image.palette[i + 2]];
    }
    abgr[p] = ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0;
  }
  return skyRecord(image.width, image.height, abgr);
}

function neutralSky([width, height, crc]) {
  const sky = skyRecord(width, height, new Uint32Array(width * height).fill(NEUTRAL_SKY_PIXEL));
  sky.neutral = true;
  sky.nativeCrc = crc;
  return sky;
}

function copiedKernels() {
  return lightKernels.map((kernel) => kernel && { radius: kernel.radius, samples: kernel.samples.slice() });
}

const messageOf = (error) => (error && typeof error === "object" && "message" in error ? error.message : String(error));

// A promise whose failure is dealt with later (or never, when an earlier step
// fails): it must not count as unhandled meanwhile.
function started(promise) {
  promise.catch(() => {});
  return promise;
}

// The source as the load reads it: a missing file is nothing (an empty
// listing), the first lost connection or ended sign-in is remembered and the
// file taken as missing, so that the rest of the arena is still assembled,
// and every read and listing is counted for `progress`.
function watchedSource(source, progress) {
  const watched = {
    stage: "map",
    done: 0,
    total: 0,
    failure: undefined,
    read: (path) => watched.track(() => source.read(path), undefined),
    list: (dir) => watched.track(() => source.list(dir), []).then((names) => (Array.isArray(names) ? names : [])),
    tell() {
      if (!progress) return;
      try {
        progress({ stage: watched.stage, done: watched.done, total: watched.total });
      } catch {
        // a broken progress display must not stop the load
      }
    },
    async track(call, absent) {
      watched.total += 1;
      watched.tell();
      try {
        return (await call()) ?? absent;
      } catch (error) {
        const kind = failureKind(error);
        if (kind === "missing") return absent;
        if (kind === "connection" || kind === "signed-out") {
          watched.failure ??= error;
          return absent;
        }
        throw error;
      } finally {
        watched.done += 1;
        watched.tell();
      }
    },
  };
  return watched;
}

// The texture bank's file access: a texture frame from the arena's own
// "Textures" folder, else the shared one; a colour file below table 16 from
// its shared path, else from the arena's folder, and from 16 on the other way
// round.
function textureFiles(files, dir) {
  const either = async (first, second) => (await files.read(first)) ?? files.read(second);
  return {
    texture: (name) => either(`${dir}/Textures/${name}.pcx`, `Textures/${name}.pcx`),
    col: (path, id) => (id < 16 ? either(path, `${dir}/${path}`) : either(`${dir}/${path}`, path)),
  };
}

// The see-through table and its warnings.
async function loadTranslucency(source, files, colours) {
  const lookup = await source.read(TRANSLUCENCY_LOOKUP);
  if (!lookup) return { table: null, warnings: [`${TRANSLUCENCY_LOOKUP} missing: translucent surfaces are drawn solid`] };
  try {
    const entries = [...colours.trans];
    const found = await Promise.all(entries.map(([, name]) => files.read(`Light/${name}`)));
    const colourFiles = new Map();
    entries.forEach(([table], i) => {
      if (found[i]) colourFiles.set(table, found[i]);
    });
    return { table: new TranslucencyTable(lookup, colourFiles), warnings: [] };
  } catch (error) {
    return { table: null, warnings: [`translucency: ${messageOf(error)}`] };
  }
}

// Gives the arena of grid `gridId` from the game files of `source` (`read`
// (path) → bytes or nothing, `list` (folder) → names). Options: `progress`
// ({stage, done, total}), `kernels` (→ promise of the light kernels),
// `natives` (→ promise of the grid's native art: then no legacy sky or
// sprite is read), `install` (the derived-data loaders for the image
// definitions and the arena list). A lost connection or an ended sign-in met
// on any read fails the load, but only once the rest is assembled, so that a
// partly missing arena is never taken for a whole one.
export async function loadArena(source, gridId, options = {}) {
  const dir = arenaFolder(gridId);
  const watched = watchedSource(source, options.progress);
  let arena;
  try {
    arena = await assembleArena(watched, gridId, dir, options);
  } catch (error) {
    // A file the connection lost is reported as the lost connection, not as
    // a missing file.
    throw watched.failure ?? error;
  }
  if (watched.failure) throw watched.failure;
  return arena;
}

async function assembleArena(source, gridId, dir, { kernels: kernelSource, natives: nativeSource, install } = {}) {
  // One per load: it keeps each folder's listing for the load's lifetime.
  const files = new CaseInsensitiveFiles(source);
  const warnings = [];

  const [gridBytes, objectsBytes, miscBytes, worldText, lightNames, colorText, arenaColorText, images] = await Promise.all([
    readRequired(source, `${dir}/Grid.dat`),
    readRequired(source, `${dir}/Objects.dat`),
    readRequired(source, `${dir}/Misc.dat`),
    readLatin1(source, `${dir}/World.dat`),
    source.list(`${dir}/Light`),
    readLatin1(source, "Color.dat"),
    readLatin1(source, `${dir}/Color.dat`),
    install
      ? Promise.resolve().then(() => install.images())
      : readRequired(source, "Image.dat").then((bytes) => ImageDefs.parse(latin1Text(bytes))),
  ]);

  source.stage = "textures";
  const map = assembleMap({
    gridId,
    grid: gridBytes,
    objects: objectsBytes,
    misc: miscBytes,
    worldText: worldText ?? "",
    images,
  });
  const { grid, olist, misc, shrineObjects } = map;
  const colors = new ColourTables(colorText, arenaColorText, lightNames.map((name) => `Light/${name}`));

  const kernelLoad = (kernelSource ? Promise.resolve().then(() => kernelSource()) : Promise.resolve(copiedKernels())).then(
    (kernels) => ({ kernels }),
    (error) => ({ error }),
  );
  const skyLoad = nativeSource ? undefined : started(source.read(`${dir}/Backgrnd.pcx`));
  const natives = nativeSource ? await nativeSource() : undefined;

  const translucencyLoad = started(loadTranslucency(source, files, colors));
  const arenaListLoad = started(install ? Promise.resolve().then(() => install.arenas()) : loadArenaList(source));

  const sprites = new SpriteBank(images, (path) => readRequired(files, path));

  // The images the standing objects are drawn with.
  const preload = new Set();
  for (const object of grid.objects) {
    const image = objectImage(olist.byType(object.type), images, shrineObjects.has(object.slot));
    if (image > 0) preload.add(image);
  }

  let spriteLoad;
  if (natives) {
    sprites.noOriginals = true;
    sprites.setNatives(natives.images, natives.grid?.props);
  } else {
    spriteLoad = started(sprites.preloadAll(preload));
  }

  const textures = await TextureBank.build(
    misc,
    colors,
    textureFiles(files, dir),
    "marine",
    natives ? (natives.grid?.textures ?? {}) : undefined,
  );
  for (const name of textures.missing) warnings.push(`texture ${name}`);

  const tables = new Set();
  for (const image of preload) {
    const def = images.byNumber(image);
    if (def) tables.add(def.colorTable);
  }
  if (shrineObjects.size > 0) for (const table of SHRINE_TABLES) tables.add(table);
  await Promise.all([textures.preloadCols(tables), spriteLoad]);
  for (const name of sprites.missing) warnings.push(`sprite ${name}`);

  const kernelResult = await kernelLoad;
  if (kernelResult.error !== undefined) warnings.push(`light kernels: ${messageOf(kernelResult.error)}`);
  const kernels = Array.isArray(kernelResult.kernels) && kernelResult.kernels.length > 0 ? kernelResult.kernels : null;
  if (kernels) map.lighting.setObjects(grid, olist, kernels);
  else warnings.push("light kernels unavailable: object lights are off");

  let sky = null;
  const skyBytes = skyLoad ? await skyLoad : undefined;
  if (skyBytes) sky = pictureSky(readPcx(skyBytes));
  else if (natives?.grid?.sky) sky = neutralSky(natives.grid.sky);

  const translucency = await translucencyLoad;
  warnings.push(...translucency.warnings);
  const gridName = `grid${String(gridId).padStart(2, "0")}`;
  const arenas = await arenaListLoad;
  const info = (Array.isArray(arenas) ? arenas : []).find((entry) => String(entry?.grid ?? "").toLowerCase() === gridName);

  return {
    gridId,
    dir,
    info,
    grid,
    olist,
    misc,
    world: map.world,
    worldText: map.worldText,
    colors,
    images,
    textures,
    sprites,
    lighting: map.lighting,
    doors: map.doors,
    shrineObjects,
    objectZ: map.objectZ,
    kernels,
    sky,
    translucency: translucency.table,
    warnings,
    props: map.props,
  };
}
