// The software view of the arena: the world seen from the eye, drawn into a
// 32-bit image one screen column at a time and put on a 2D canvas.
//
// Every per-pixel buffer is column-major (column x, row y at x * H + y) and
// holds packed colours (red in the low byte, alpha 255 in the high byte). In
// the transposed layout the image itself is H wide and W tall, so the column
// buffer is the image's memory and the page turns the canvas with CSS instead
// of copying; the strip workers always draw that way.
//
// A column walks its ray through the grid cell by cell. It keeps the rows of
// the screen still open (windows): the floors and ceilings of a cell are drawn
// into them, the wall between two cells closes the rows it covers, and the
// next cell's open spans decide which rows stay open. The ray stops when no
// window is left. Thin walls met on the way are drawn last, far to near.
//
// Columns can only show vertical world lines upright, so beyond 30° of pitch
// the world is drawn into a cylindrical panorama instead (columns at fixed
// azimuths, rows at fixed elevation slopes; the same column cast) and
// re-projected into the output through a look-up table. Walls and decals go
// into the panorama, billboards onto the output afterwards.
//
// Offers: every method of the drawer interface (render/drawer.js); `render`
// answers false until it has a world and textures. Besides, the strip
// workers' split of a frame (`prepare`, `columns`, `stripOut`,
// `acceptStrip`, `finish`) and the hit scan under the crosshair. Of the
// view record it draws with the field of view, buffer size, sky, spell walls,
// perspective and name plates.
// Leaves out: anything held outside the page's memory, so `dispose` only
// lets go of the arena it was given; the view record's tint, post effects
// and graphics preset (a GPU drawer's).

import { OPEN } from "../../world/gridMap.js";
import { shapeHeight } from "../../world/cellShapes.js";
import { moodBase, moodColorTable, moodSkyPixel, moodSkyPixels } from "../../world/mood.js";
import { rgb565 } from "../../data/colourTables.js";
import { BLOCK, CELL, FULL, HeightBounds, PLAIN, SHAPED, SKY_WALL, buildCellFlags, buildVoidSkip, upperTop } from "./cellTables.js";
import { BillboardPass } from "../billboards.js";
import { drawNameplates } from "../nameplates.js";
import { requireView } from "../drawer.js";
import { DEFAULT_BUDGET, SteepView, steepnessOf } from "../steepView.js";

const ORDINARY_LOOK = 30;
const LEVELS = 33;
const TOP_LEVEL = 32;
const NEAR = 1e-4;
const NUDGE = 1e-5;
const AXIS = 1e-12;
const MAX_STEPS = 5120;
const MAX_CELLS = 160;
const MAX_HITS = 64;
const MAX_BLOCKS = 63;
const MOOD_KEYS = 8;
const ELEVATION_LIMIT = 1.52;
const SLOPE_LIMIT = Math.tan(ELEVATION_LIMIT);
const TORCH_REACH = 128;
const LIGHT_CELL = 16;
const NO_KEY = -1;
const MIN_PIECE = 1e-6;
const TRANS_FIELDS = 8;
// The sprite near distance, also the steep view's.
const SPOT_NEAR = 24;
// The re-projection table projects a control point every 8 output pixels
// exactly; cells whose mapping jumps or bends this much are projected pixel
// by pixel.
const LUT_STEP = 8;
const LUT_JUMP = 32;
const LUT_BEND = 0.3;
// The padded sky of the steep view: rows above and below the picture (times
// the sky's scale), and the elevations over which the zenith fades.
const SKY_TOP = 256;
const SKY_BOTTOM = 64;
const FADE_FROM = (55 * Math.PI) / 180;
const FADE_TO = (88 * Math.PI) / 180;

function packed(r, g, b) {
  return ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0;
}

const PLAIN_SKY = packed(20, 28, 42);

function clock() {
  return globalThis.performance?.now() ?? Date.now();
}

// A look limit in degrees as radians: clamped to 1..89, 30 when missing.
export function lookLimit(degrees) {
  const d = Number(degrees);
  if (!(d > 0)) return (ORDINARY_LOOK * Math.PI) / 180;
  return (Math.min(89, Math.max(1, d)) * Math.PI) / 180;
}

export function clampPitch(pitch, delta, limit) {
  const most = lookLimit(limit);
  return Math.min(most, Math.max(-most, pitch + delta));
}

// The horizontal field of view for a buffer's shape.
export function fovForAspect(width, height) {
  return 2 * Math.atan(((width / height) * 156.5) / 225);
}

// The nearest targetable billboard on the aim line of `cam` before `limit`
// (the distance of the wall ahead), or nothing.
export function pickTarget(billboards, cam, limit = Infinity) {
  const cos = Math.cos(cam.yaw);
  const sin = Math.sin(cam.yaw);
  const slope = Math.tan(cam.pitch ?? 0);
  let best = limit;
  let found;
  for (const b of billboards ?? []) {
    if (!b || b.noTarget) continue;
    const h = (b.height || 56) * (b.squash || 1);
    const r = 0.3 * h;
    const dx = b.x - cam.x;
    const dy = b.y - cam.y;
    const f = dx * cos + dy * sin;
    const lateral = -dx * sin + dy * cos;
    if (!(f + r > 0) || !(f - r < best) || Math.abs(lateral) > r) continue;
    const g = Math.min(8, 0.1 * h);
    const zLo = b.z - g;
    const zHi = b.z + h + g;
    let start = f - r;
    let end = f + r;
    if (slope === 0) {
      if (cam.z < zLo || cam.z > zHi) continue;
    } else {
      const a = (zLo - cam.z) / slope;
      const c = (zHi - cam.z) / slope;
      start = Math.max(start, Math.min(a, c));
      end = Math.min(end, Math.max(a, c));
    }
    const entry = Math.max(0, start);
    if (entry < best && entry <= end) {
      best = entry;
      found = b;
    }
  }
  return found;
}

// One sampled stretch of a cell: its fields, heights at the sample point and
// how they change along the ray.
function record() {
  return {
    cx: 0, cy: 0, k: 0, raw: null, up: null, tS: 0,
    floorH: 0, ceilH: 0, roofH: OPEN, sky: false, upper: false, top: Infinity, carried: false,
    floorRise: 0, ceilRise: 0, grain: CELL, flag: PLAIN,
  };
}

function roofTexOf(up) {
  return up[12] & 255 || up[2] & 255;
}

function upperCeilTexOf(up) {
  return up[13] & 255 || up[2] & 255;
}

function floorAt(rec, t) {
  return rec.floorH + rec.floorRise * (t - rec.tS);
}

function ceilAt(rec, t) {
  return rec.sky ? Infinity : rec.ceilH + rec.ceilRise * (t - rec.tS);
}

function fartherFirst(a, b) {
  return b.distance - a.distance;
}

function positiveMod(value, n) {
  return ((value % n) + n) % n;
}

// A row of packed colours blurred with a box of radius k, wrapping around;
// written into `out` from `at`.
function boxBlur(row, k, out, at) {
  const n = row.length;
  const size = 2 * k + 1;
  let r = 0;
  let g = 0;
  let b = 0;
  for (let i = -k; i <= k; i++) {
    const p = row[positiveMod(i, n)];
    r += p & 255;
    g += (p >>> 8) & 255;
    b += (p >>> 16) & 255;
  }
  for (let x = 0; x < n; x++) {
    out[at + x] = packed(Math.round(r / size), Math.round(g / size), Math.round(b / size));
    const gone = row[positiveMod(x - k, n)];
    const come = row[positiveMod(x + k + 1, n)];
    r += (come & 255) - (gone & 255);
    g += ((come >>> 8) & 255) - ((gone >>> 8) & 255);
    b += ((come >>> 16) & 255) - ((gone >>> 16) & 255);
  }
}

export class ColumnRenderer {
  fov = 2 * Math.atan(210 / 225);
  resolutionScale = 0.75;
  bufferSize = null;
  transposed = false;
  perspective = false;
  steepView = true;
  steepBudget = DEFAULT_BUDGET;
  steepSmooth = false;
  torch = false;
  sky = null;
  translucency = null;
  steepness = 0;
  spellWalls = [];
  nameCanvas = null;
  nameScale = 1;
  nameShadow = "#000";
  stats = {
    columns: 0, cellSteps: 0, walls: 0, sprites: 0, fxSprites: 0, skinSprites: 0, fxWalls: 0,
    frameMs: 0, skyMs: 0, worldMs: 0, spritesMs: 0, presentMs: 0,
    centreDistance: Infinity, minDistance: Infinity, width: 0, height: 0,
  };

  #grid = null;
  #bank = null;
  #sprites = null;
  #doors = null;
  #lighting = null;
  #mood = 0;
  #flags = null;
  #classes = null;
  #bounds = null;
  #voidKeys = null;
  #voidSkip = null;
  #raws = [];

  #oW = 0;
  #oH = 0;
  // The current target: the output image, or the panorama in the steep view.
  #W = 0;
  #H = 0;
  #layout = null;
  #outCols = null;
  #outSurface = null;
  #outDepth = null;
  #outTrans = null;
  // The panorama's buffers grow to the largest panorama seen; a frame uses
  // views of its own size.
  #pano = { cols: null, surface: null, depth: null, trans: null };
  #panoL = new Float64Array(0);
  #steep = new SteepView();
  #plan = new SteepView();
  #inSteep = false;
  #lut = null;
  #lutFrac = null;
  #lutKey = "";
  #skyPad = { source: null, indices: null, scale: 0, width: 0, pixels: null, rows: 0, top: 0 };
  #image = null;
  #image32 = null;
  #cols = null;
  #surfaceDepth = null;
  #byStrips = null;
  #depth = null;
  #transCol = null;
  #clipA = null;
  #clipB = null;
  #invRow = null;
  #rowSlope = null;
  #rowElev = null;
  #colRx = null;
  #colRy = null;
  #skyCol = null;
  #skyRow = null;
  #rowKeyH = -1;
  #rowKeyP = -1;
  #rowKeyH0 = NaN;

  #frameNo = 0;
  #now = 0;
  #prepared = false;
  #cam = { x: 0, y: 0, z: 0, yaw: 0, pitch: 0 };
  #dx = 1;
  #dy = 0;
  #px = 0;
  #py = 1;
  #P = 1;
  #h0 = 0;
  #persp = false;
  #tanPitch = 0;
  #aimCol = 0;
  #aimRow = 0;
  #beamX = undefined;
  #beamY = undefined;
  #lightTable = null;

  #texStamp = new Int32Array(256).fill(-1);
  #texFrames = new Array(256).fill(null);
  #texShades = new Array(256).fill(null);
  #plainShades = new WeakMap();
  #moodShades = new WeakMap();
  #skyTint = { sky: null, base: -1, pixels: null, palette: null };
  #skyPixels = null;
  #skyPalette = null;
  #skyIndices = null;
  #plainSky = PLAIN_SKY;

  // Per column cast state.
  #recA = record();
  #recB = record();
  #probe = {};
  #hits = [];
  #nWin = 0;
  #drawnTop = 0;
  #drawnBot = 0;
  #rx = 0;
  #ry = 0;
  #blockT = new Float64Array(MAX_BLOCKS + 1);
  #blockHi = new Float64Array(MAX_BLOCKS);
  #blockLo = new Float64Array(MAX_BLOCKS);
  #blockCount = 0;
  #blockAt = 0;
  #steps = 0;
  #walls = 0;
  // The boundary that ends the current stretch.
  #t1 = 0;
  #side = 0;
  #ncx = 0;
  #ncy = 0;
  #edge = 0;

  // What the billboard pass draws through; its buffers and camera are
  // refreshed by #spriteView at the end of each frame.
  #view = {
    rowAt: (dz, t) => this.#rowAt(dz, t),
    levelFor: (distance, x, y, bonus) => this.levelFor(distance, x, y, bonus),
    shade: (table) => this.#shadeFor(table),
    plainShade: (table) => this.#plainShade(table),
    colourTable: (id) => this.#bank?.colById(id) ?? null,
    texture: (id) => this.#texture(id),
  };
  #billboards = new BillboardPass(this.#view);

  constructor(canvas) {
    // The picture is put whole every frame: a canvas kept in memory takes it
    // as a copy, where one the engine keeps on the GPU (a software GL too)
    // has every put uploaded through it on the page thread.
    const ctx = canvas?.getContext?.("2d", { alpha: false, willReadFrequently: true });
    if (!ctx) throw new Error("2d canvas context unavailable");
    this.canvas = canvas;
    this.ctx = ctx;
    ctx.imageSmoothingEnabled = false;
    this.resize();
  }

  // ---- World.

  setWorld(grid, bank, sprites) {
    this.#grid = grid ?? null;
    this.#bank = bank ?? null;
    if (sprites) this.#sprites = sprites;
    this.#lighting = null;
    this.#beamX = undefined;
    this.#beamY = undefined;
    this.#texStamp.fill(-1);
    this.#raws = [];
    if (!grid) return;
    const { flags, classes, cellUp } = buildCellFlags(grid);
    this.#flags = flags;
    this.#classes = classes;
    this.#bounds = new HeightBounds(grid, cellUp);
    for (let cy = 0; cy < grid.height; cy++) {
      for (let cx = 0; cx < grid.width; cx++) this.#raws.push(grid.fields(cx, cy));
    }
    this.#buildVoidSkip();
  }

  setSpriteBank(bank) {
    this.#sprites = bank ?? null;
  }

  setDoors(doors) {
    this.#doors = doors ?? null;
    if (this.#bounds) this.#bounds.stale = true;
    this.#buildVoidSkip();
  }

  setLighting(lighting) {
    this.#lighting = lighting ?? null;
  }

  setTranslucency(table) {
    this.translucency = table ?? null;
  }

  dispose() {
    this.setWorld(null, null);
    this.#sprites = null;
    this.#doors = null;
    this.translucency = null;
  }

  #buildVoidSkip() {
    if (!this.#grid) return;
    const { keys, skip } = buildVoidSkip(this.#grid, this.#doors);
    this.#voidKeys = keys;
    this.#voidSkip = skip;
  }

  get ready() {
    return !!(this.#grid && this.#bank);
  }

  setMood(code) {
    this.#mood = code | 0;
  }

  setView(view) {
    requireView(view, "the column view's record");
    this.fov = view.fov;
    this.bufferSize = view.bufferSize;
    this.sky = view.sky;
    this.spellWalls = view.spellWalls;
    this.perspective = view.perspective;
    this.nameCanvas = view.names.canvas;
    this.nameScale = view.names.scale;
    this.nameShadow = view.names.shadow;
  }

  get mood() {
    return this.#mood;
  }

  // ---- Sizes.

  get size() {
    return { width: this.#W, height: this.#H };
  }

  get outSize() {
    return { width: this.#oW, height: this.#oH };
  }

  resize() {
    let w;
    let h;
    if (this.bufferSize) {
      w = this.bufferSize.width;
      h = this.bufferSize.height;
    } else if (this.transposed) {
      w = this.canvas.height;
      h = this.canvas.width;
    } else {
      w = this.canvas.width;
      h = this.canvas.height;
    }
    const scale = this.resolutionScale;
    const oW = Math.max(64, Math.floor((Number(w) || 0) * scale) || 0);
    const oH = Math.max(48, Math.floor((Number(h) || 0) * scale) || 0);
    if (oW === this.#oW && oH === this.#oH && this.#layout === this.transposed) return;
    this.#oW = oW;
    this.#oH = oH;
    this.#layout = this.transposed;
    this.#image = this.transposed ? this.ctx.createImageData(oH, oW) : this.ctx.createImageData(oW, oH);
    this.#image32 = new Uint32Array(this.#image.data.buffer, this.#image.data.byteOffset, oW * oH);
    this.#outCols = this.transposed ? this.#image32 : new Uint32Array(oW * oH);
    this.#outSurface = new Float32Array(oW * oH).fill(Infinity);
    this.#outDepth = new Float64Array(oW).fill(Infinity);
    this.#outTrans = new Float64Array(TRANS_FIELDS * oW);
    for (let x = 0; x < oW; x++) this.#outTrans[TRANS_FIELDS * x] = Infinity;
    this.#clipA = null;
    this.#rowSlope = null;
    this.#colRx = null;
    this.#fitTables(oW, oH);
    this.#target(false, oW, oH);
    this.#lutKey = "";
  }

  // The per-row and per-column tables, big enough for a target of W x H.
  #fitTables(W, H) {
    if (!this.#clipA || this.#clipA.length < 2 * H + 2) {
      this.#clipA = new Int32Array(2 * H + 2);
      this.#clipB = new Int32Array(2 * H + 2);
    }
    if (!this.#rowSlope || this.#rowSlope.length < H) {
      this.#invRow = new Float64Array(H);
      this.#rowSlope = new Float64Array(H);
      this.#rowElev = new Float64Array(H);
      this.#skyRow = new Int32Array(H);
      this.#rowKeyH = -1;
    }
    if (!this.#colRx || this.#colRx.length < W) {
      this.#colRx = new Float64Array(W);
      this.#colRy = new Float64Array(W);
      this.#skyCol = new Int32Array(W);
    }
  }

  // Draws into the output image, or into the panorama of W x H.
  #target(steep, W, H) {
    this.#inSteep = steep;
    this.#W = W;
    this.#H = H;
    if (!steep) {
      this.#cols = this.#outCols;
      this.#surfaceDepth = this.#outSurface;
      this.#depth = this.#outDepth;
      this.#transCol = this.#outTrans;
      return;
    }
    const pano = this.#pano;
    const n = W * H;
    if (!pano.cols || pano.cols.length < n) {
      pano.cols = new Uint32Array(n);
      pano.surface = new Float32Array(n);
    }
    if (!pano.depth || pano.depth.length < W) {
      pano.depth = new Float64Array(W);
      pano.trans = new Float64Array(TRANS_FIELDS * W);
      this.#panoL = new Float64Array(W);
    }
    this.#fitTables(W, H);
    this.#cols = pano.cols.subarray(0, n);
    this.#surfaceDepth = pano.surface.subarray(0, n);
    this.#depth = pano.depth.subarray(0, W);
    this.#transCol = pano.trans.subarray(0, TRANS_FIELDS * W);
  }

  // ---- Frames.

  render(cam, billboards = [], now = 0) {
    const tStart = clock();
    if (!this.prepare(cam, now)) return false;
    const tPrepared = clock();
    this.columns(0, this.#W);
    const tColumns = clock();
    this.finish(billboards, tStart, tPrepared, tColumns);
    return true;
  }

  prepare(cam, now = 0, full = true) {
    this.#now = now;
    this.#frameNo = (this.#frameNo + 1) | 0;
    if (this.torch) {
      this.#beamX = Math.floor((cam.x + TORCH_REACH * Math.cos(cam.yaw)) / LIGHT_CELL);
      this.#beamY = Math.floor((cam.y + TORCH_REACH * Math.sin(cam.yaw)) / LIGHT_CELL);
    } else {
      this.#beamX = undefined;
      this.#beamY = undefined;
    }
    this.resize();
    this.#prepared = false;
    // A frame left unfinished by strips (dropped on a resize) ends here.
    if (this.#byStrips) this.#billboards.stripPlates();
    this.#byStrips = null;
    if (!this.ready) return false;
    const oW = this.#oW;
    const oH = this.#oH;
    const pitch = cam.pitch ?? 0;
    const { steepness, P } = this.#layOut(this.#steep, pitch);
    this.steepness = steepness;
    this.#P = P;
    this.#tanPitch = Math.tan(pitch);
    const cos = Math.cos(cam.yaw);
    const sin = Math.sin(cam.yaw);
    const tanHalf = Math.tan(this.fov / 2);
    this.#dx = cos;
    this.#dy = sin;
    this.#px = -sin * tanHalf;
    this.#py = cos * tanHalf;
    let W;
    let H;
    let h0;
    if (steepness > 0) {
      // The world goes into a panorama of fixed azimuths (columns) and
      // elevation slopes (rows), re-projected when the frame is finished.
      const sv = this.#steep;
      W = sv.W;
      H = sv.H;
      this.#target(true, W, H);
      this.#aimCol = W >> 1;
      this.#aimRow = sv.c0;
      this.#persp = true;
      h0 = Math.round(sv.rowOf(0));
      this.#steepTables(sv, W, H, cam.yaw);
    } else {
      W = oW;
      H = oH;
      this.#target(false, W, H);
      this.#aimCol = W >> 1;
      this.#aimRow = H >> 1;
      h0 = Math.round(H / 2 + this.#tanPitch * P);
      this.#persp = this.perspective && pitch !== 0;
      this.#rowTables(H, P, h0, pitch);
      for (let x = 0; x < W; x++) {
        const f = (2 * x) / W - 1;
        this.#colRx[x] = cos + this.#px * f;
        this.#colRy[x] = sin + this.#py * f;
      }
    }
    this.#h0 = h0;
    const c = this.#cam;
    c.x = cam.x;
    c.y = cam.y;
    c.z = cam.z;
    c.yaw = cam.yaw;
    c.pitch = pitch;
    const s = this.stats;
    s.columns = 0;
    s.cellSteps = 0;
    s.walls = 0;
    s.sprites = 0;
    s.fxSprites = 0;
    s.skinSprites = 0;
    s.fxWalls = 0;
    s.width = oW;
    s.height = oH;
    if (full) {
      this.#prepareSky(W, H, P, h0, cam.yaw);
      this.#bounds.refresh(this.#doors);
    }
    this.#lightTable = this.#lighting ? this.#lighting.table() : null;
    this.#prepared = true;
    return true;
  }

  // The steepness and projection distance of a frame at `pitch`, the steep
  // view `sv` laid out for it when steep.
  #layOut(sv, pitch) {
    const steepness = this.steepView ? steepnessOf(pitch) : 0;
    const P = this.#oW / 2 / Math.tan(this.fov / 2);
    if (steepness > 0) sv.set(pitch, steepness, this.perspective, P, this.#oW, this.#oH, this.steepBudget);
    return { steepness, P };
  }

  // The working image a frame of `cam` would draw into (the output, or the
  // steep view's panorama), without touching the frame being drawn; null
  // when the renderer has no world. A frame planned ahead with this is
  // drawn with the same size once `prepare` starts it, unless the view was
  // resized in between.
  workingSize(cam) {
    this.resize();
    if (!this.ready) return null;
    const { steepness } = this.#layOut(this.#plan, cam.pitch ?? 0);
    return steepness > 0 ? { width: this.#plan.W, height: this.#plan.H } : { width: this.#oW, height: this.#oH };
  }

  // The panorama's rows (their slopes) and columns (their azimuths, each
  // ray scaled by the column's length factor).
  #steepTables(sv, W, H, yaw) {
    const rowSlope = this.#rowSlope;
    const rowElev = this.#rowElev;
    const invRow = this.#invRow;
    for (let r = 0; r < H; r++) {
      const slope = sv.slopeOfRow(r);
      rowSlope[r] = slope;
      rowElev[r] = Math.atan(slope);
      invRow[r] = slope === 0 ? 0 : -1 / slope;
    }
    this.#rowKeyH = -1;
    const phis = sv.colPhi;
    const lengths = this.#panoL;
    for (let x = 0; x < W; x++) {
      const phi = phis[x];
      const L = sv.length(phi);
      lengths[x] = L;
      this.#colRx[x] = Math.cos(yaw + phi) * L;
      this.#colRy[x] = Math.sin(yaw + phi) * L;
    }
  }

  #rowTables(H, P, h0, pitch) {
    const rowSlope = this.#rowSlope;
    const rowElev = this.#rowElev;
    const invRow = this.#invRow;
    if (this.#persp) {
      for (let r = 0; r < H; r++) {
        const elev = Math.min(ELEVATION_LIMIT, Math.max(-ELEVATION_LIMIT, Math.atan((H / 2 - r) / P) + pitch));
        rowElev[r] = elev;
        const slope = Math.tan(elev);
        rowSlope[r] = slope;
        invRow[r] = slope === 0 ? 0 : -1 / slope;
      }
      this.#rowKeyH = -1;
      return;
    }
    if (H === this.#rowKeyH && P === this.#rowKeyP && h0 === this.#rowKeyH0) return;
    this.#rowKeyH = H;
    this.#rowKeyP = P;
    this.#rowKeyH0 = h0;
    for (let r = 0; r < H; r++) {
      const slope = (h0 - r) / P;
      rowSlope[r] = slope;
      rowElev[r] = Math.atan(slope);
      invRow[r] = r === h0 ? 0 : P / (r - h0);
    }
  }

  // The row of a view slope (height over distance).
  #rowOf(slope) {
    if (this.#inSteep) return this.#steep.rowOf(slope);
    if (!this.#persp) return this.#h0 - slope * this.#P;
    const H2 = this.#oH / 2;
    const tp = this.#tanPitch;
    if (!Number.isFinite(slope)) {
      const angle = Math.min(ELEVATION_LIMIT, Math.max(-ELEVATION_LIMIT, Math.sign(slope) * (Math.PI / 2) - this.#cam.pitch));
      return H2 - this.#P * Math.tan(angle);
    }
    const num = slope - tp;
    const den = 1 + slope * tp;
    let q;
    if (den <= 0) q = num >= 0 ? SLOPE_LIMIT : -SLOPE_LIMIT;
    else q = Math.min(SLOPE_LIMIT, Math.max(-SLOPE_LIMIT, num / den));
    return H2 - this.#P * q;
  }

  // The row of a point dz above the eye at distance t.
  #rowAt(dz, t) {
    if (this.#persp) return this.#rowOf(dz / t);
    return this.#h0 - (dz * this.#P) / t;
  }

  columns(x0, x1) {
    if (!this.#prepared) return;
    const H = this.#H;
    const from = Math.max(0, x0 | 0);
    const to = Math.min(this.#W, x1 | 0);
    for (let x = from; x < to; x++) {
      this.#surfaceDepth.fill(Infinity, x * H, (x + 1) * H);
      this.#transCol[8 * x] = Infinity;
      this.#castColumn(x);
    }
    this.stats.columns += Math.max(0, to - from);
  }

  stripOut(x0, x1, colours, surfaceDistances, columnDepths, trans) {
    const H = this.#H;
    colours.set(this.#cols.subarray(x0 * H, x1 * H));
    surfaceDistances.set(this.#surfaceDepth.subarray(x0 * H, x1 * H));
    columnDepths.set(this.#depth.subarray(x0, x1));
    if (trans) trans.set(this.#transCol.subarray(8 * x0, 8 * x1));
  }

  acceptStrip(x0, x1, colours, surfaceDistances, columnDepths, steps, walls, trans) {
    const H = this.#H;
    const n = (x1 - x0) * H;
    this.#cols.set(colours.subarray(0, n), x0 * H);
    this.#surfaceDepth.set(surfaceDistances.subarray(0, n), x0 * H);
    this.#depth.set(columnDepths.subarray(0, x1 - x0), x0);
    if (trans) {
      this.#transCol.set(trans.subarray(0, 8 * (x1 - x0)), 8 * x0);
    } else {
      for (let x = x0; x < x1; x++) this.#transCol[8 * x] = Infinity;
    }
    this.stats.cellSteps += steps | 0;
    this.stats.walls += walls | 0;
  }

  // Where the image comes in strips, the billboards, spell walls and decals
  // can be drawn into each strip as it lands, while the others are still
  // being drawn, and the strip made ready to show: `beginStrips` once the
  // first is in, then `finishStrip` for each, then `finish`. Not in the steep
  // view, whose billboards stand on the re-projected output. The frame draws
  // with the billboards and spell walls it began with. False when the frame
  // cannot be drawn so.
  beginStrips(billboards) {
    if (!this.#prepared || this.#inSteep) return false;
    this.#byStrips = { billboards: billboards ?? [], walls: this.spellWalls };
    this.#billboards.beginStrips();
    return true;
  }

  finishStrip(x0, x1) {
    const strips = this.#byStrips;
    if (!strips) return;
    const v = this.#spriteView(false);
    v.clipX0 = Math.max(0, x0);
    v.clipX1 = Math.min(this.#W, x1) - 1;
    this.#billboards.drawStrip(strips.walls, strips.billboards);
    v.clipX0 = 0;
    v.clipX1 = this.#W - 1;
    if (!this.transposed) this.#toImage(x0, x1);
  }

  finish(billboards = [], tStart = clock(), tPrepared = tStart, tColumns = tStart) {
    if (!this.#prepared) return;
    const W = this.#W;
    const pass = this.#billboards;
    const byStrips = this.#byStrips;
    this.#byStrips = null;
    this.#spriteView(false);
    // Translucent spell walls only register their columns here; they are
    // drawn among the billboards by distance. In the steep view walls and
    // decals go into the panorama, before it is re-projected.
    if (!byStrips) {
      pass.paintSpellWalls(this.spellWalls);
      for (const b of billboards ?? []) if (b?.decal) pass.paintDecal(b);
    }
    let least = Infinity;
    for (let x = 0; x < W; x++) if (this.#depth[x] < least) least = this.#depth[x];
    this.stats.minDistance = least;
    this.stats.centreDistance = this.#depth[this.#aimCol];
    if (this.#inSteep) {
      this.#buildLut();
      this.#reproject();
      // Billboards stand on the output; the panorama stays for the aim.
      this.#spriteView(true);
    }
    let plates;
    if (byStrips) {
      plates = pass.stripPlates();
    } else {
      plates = pass.renderBillboards(billboards);
      pass.flushWallColumns(-Infinity);
    }
    const tPresent = clock();
    this.#present(!byStrips);
    drawNameplates(plates, {
      overlay: this.nameCanvas, canvas: this.canvas, outputWidth: this.#oW, transposed: this.transposed, nameScale: this.nameScale, shadow: this.nameShadow,
    });
    const tEnd = clock();
    const s = this.stats;
    s.frameMs = tEnd - tStart;
    s.skyMs = tPrepared - tStart;
    s.worldMs = tColumns - tPrepared;
    s.spritesMs = tPresent - tColumns;
    s.presentMs = tEnd - tPresent;
  }

  // The view the billboard pass draws through: the current target, or (in
  // the steep view, once re-projected) the output image.
  #spriteView(output) {
    const v = this.#view;
    const c = this.#cam;
    const steep = this.#inSteep;
    const onOutput = steep && output;
    v.W = onOutput ? this.#oW : this.#W;
    v.H = onOutput ? this.#oH : this.#H;
    v.clipX0 = 0;
    v.clipX1 = v.W - 1;
    v.cols = onOutput ? this.#outCols : this.#cols;
    v.depth = onOutput ? this.#outSurface : this.#surfaceDepth;
    v.transCol = onOutput ? null : this.#transCol;
    v.colRx = this.#colRx;
    v.colRy = this.#colRy;
    v.pano = steep && !output ? this.#steep : null;
    v.steep = onOutput ? this.#spots : null;
    v.rowSlope = this.#rowSlope;
    v.ex = c.x;
    v.ey = c.y;
    v.ez = c.z;
    v.dx = this.#dx;
    v.dy = this.#dy;
    v.px = this.#px;
    v.py = this.#py;
    v.P = this.#P;
    v.h0 = this.#h0;
    v.persp = this.#persp;
    v.now = this.#now;
    v.mood = this.#mood;
    v.sprites = this.#sprites;
    v.translucency = this.translucency;
    v.stats = this.stats;
    return v;
  }

  // Columns x0..x1 of the output into the row-major image: in 32 x 32 tiles,
  // so both sides stay in cache.
  #toImage(from, to) {
    const W = this.#oW;
    const H = this.#oH;
    const src = this.#outCols;
    const dst = this.#image32;
    for (let x0 = from; x0 < to; x0 += 32) {
      const x1 = Math.min(to, x0 + 32);
      for (let y0 = 0; y0 < H; y0 += 32) {
        const y1 = Math.min(H, y0 + 32);
        for (let x = x0; x < x1; x++) {
          const base = x * H;
          for (let y = y0; y < y1; y++) dst[y * W + x] = src[base + y];
        }
      }
    }
  }

  // `whole`: the image is made from the output here (not strip by strip).
  #present(whole) {
    if (whole && !this.transposed) this.#toImage(0, this.#oW);
    const canvas = this.canvas;
    const image = this.#image;
    if (this.bufferSize && (canvas.width !== image.width || canvas.height !== image.height)) {
      canvas.width = image.width;
      canvas.height = image.height;
      this.ctx.imageSmoothingEnabled = false;
    }
    this.ctx.putImageData(image, 0, 0);
    if (canvas.width !== image.width) {
      this.ctx.imageSmoothingEnabled = false;
      this.ctx.drawImage(canvas, 0, 0, image.width, image.height, 0, 0, canvas.width, canvas.height);
    }
  }

  // The last presented image, row-major RGBA.
  frame() {
    const W = this.#oW;
    const H = this.#oH;
    if (!this.transposed) return { width: W, height: H, rgba: this.#image.data };
    const rgba = new Uint8ClampedArray(W * H * 4);
    const out = new Uint32Array(rgba.buffer);
    const src = this.#image32;
    for (let x = 0; x < W; x++) {
      const base = x * H;
      for (let y = 0; y < H; y++) out[y * W + x] = src[base + y];
    }
    return { width: W, height: H, rgba };
  }

  hitscan(billboards, cam) {
    const ahead = this.#surfaceDepth?.[this.#aimCol * this.#H + this.#aimRow] ?? Infinity;
    return pickTarget(billboards, cam, ahead);
  }

  // Screen position of a world point in units of the projection distance (x
  // right, y up from the image centre); nothing within a unit of the camera
  // plane or behind it.
  screenPoint(x, y, z) {
    const c = this.#cam;
    const ddx = x - c.x;
    const ddy = y - c.y;
    if (this.#inSteep) {
      const p = this.#steep.outOf(ddx * this.#dx + ddy * this.#dy, this.#dx * ddy - this.#dy * ddx, z - c.z);
      return p ? { x: p.x, y: p.y } : undefined;
    }
    // Inverse of the matrix [d p]: d is a unit vector and p is d turned a
    // quarter and scaled by tan(fov / 2).
    const det = this.#dx * this.#py - this.#dy * this.#px;
    const h = (ddx * this.#py - ddy * this.#px) / det;
    const lateral = (this.#dx * ddy - this.#dy * ddx) / det;
    if (!(h > 1)) return undefined;
    const W = this.#oW;
    const column = (W / 2) * (1 + lateral / h);
    const row = this.#rowAt(z - c.z, h);
    return { x: (column - W / 2) / this.#P, y: (this.#oH / 2 - row) / this.#P };
  }

  // ---- The steep view: re-projection and placing things on the output.

  // Which panorama pixel (and, smoothing, which fractions) every output
  // pixel shows. Control points every 8 pixels are projected exactly; the
  // pixels between them are interpolated, except in cells where the mapping
  // bends or jumps (the seam, the pole), which are projected pixel by pixel.
  #buildLut() {
    const sv = this.#steep;
    const oW = this.#oW;
    const oH = this.#oH;
    const W = this.#W;
    const H = this.#H;
    const smooth = Boolean(this.steepSmooth);
    const key = `${W},${H},${sv.pitch},${sv.s},${sv.retail},${sv.D},${oW},${oH},${sv.budget},${smooth}`;
    if (key === this.#lutKey) return;
    this.#lutKey = key;
    const n = oW * oH;
    if (!this.#lut || this.#lut.length !== n) {
      this.#lut = new Int32Array(n);
      this.#lutFrac = new Uint16Array(n);
    }
    const D = sv.D;
    // Outputs are at least 64 x 48, so there are always two control points
    // each way.
    const xs = [];
    for (let x = 0; x < oW; x += LUT_STEP) xs.push(x);
    if (xs.at(-1) !== oW - 1) xs.push(oW - 1);
    const ys = [];
    for (let y = 0; y < oH; y += LUT_STEP) ys.push(y);
    if (ys.at(-1) !== oH - 1) ys.push(oH - 1);
    const nx = xs.length;
    const ny = ys.length;
    const grid = this.#lutGrid(nx * ny, ny);
    const { U, V, bend, irregular, colU, colV } = grid;
    const at = this.#lutAt;
    for (let i = 0; i < nx; i++) {
      for (let j = 0; j < ny; j++) {
        sv.mapOut((xs[i] - oW / 2) / D, (oH / 2 - ys[j]) / D, at);
        U[i * ny + j] = at.u;
        V[i * ny + j] = at.v;
      }
    }
    // Curvature: the larger second difference of u and v along x, plus the
    // same along y, over the control spacing; edges use the nearest interior
    // point.
    const second = (A, i, j, di, dj) => A[(i - di) * ny + (j - dj)] - 2 * A[i * ny + j] + A[(i + di) * ny + (j + dj)];
    for (let i = 0; i < nx; i++) {
      for (let j = 0; j < ny; j++) {
        let c = 0;
        if (nx >= 3) {
          const ci = Math.min(nx - 2, Math.max(1, i));
          c += Math.max(Math.abs(second(U, ci, j, 1, 0)), Math.abs(second(V, ci, j, 1, 0)));
        }
        if (ny >= 3) {
          const cj = Math.min(ny - 2, Math.max(1, j));
          c += Math.max(Math.abs(second(U, i, cj, 0, 1)), Math.abs(second(V, i, cj, 0, 1)));
        }
        bend[i * ny + j] = c / LUT_STEP;
      }
    }
    for (let i = 0; i + 1 < nx; i++) {
      for (let j = 0; j + 1 < ny; j++) {
        const a = i * ny + j;
        const b = (i + 1) * ny + j + 1;
        const c = (i + 1) * ny + j;
        const d = i * ny + j + 1;
        const jump = Math.abs(U[b] - U[a]) > LUT_JUMP || Math.abs(U[c] - U[d]) > LUT_JUMP || Math.abs(V[b] - V[a]) > LUT_JUMP || Math.abs(V[c] - V[d]) > LUT_JUMP;
        const bent = bend[a] > LUT_BEND || bend[b] > LUT_BEND || bend[c] > LUT_BEND || bend[d] > LUT_BEND;
        irregular[i * (ny - 1) + j] = jump || bent ? 1 : 0;
      }
    }
    const full = sv.phiMax >= Math.PI;
    const lut = this.#lut;
    const frac = this.#lutFrac;
    let i = 0;
    for (let px = 0; px < oW; px++) {
      while (i < nx - 2 && px >= xs[i + 1]) i++;
      const a = (px - xs[i]) / (xs[i + 1] - xs[i]);
      for (let j = 0; j < ny; j++) {
        const p = i * ny + j;
        colU[j] = U[p] + (U[p + ny] - U[p]) * a;
        colV[j] = V[p] + (V[p + ny] - V[p]) * a;
      }
      const base = px * oH;
      for (let j = 0; j + 1 < ny; j++) {
        const y0 = ys[j];
        const y1 = j + 2 === ny ? ys[j + 1] : ys[j + 1] - 1;
        if (irregular[i * (ny - 1) + j] === 1) {
          const x = (px - oW / 2) / D;
          for (let py = y0; py <= y1; py++) {
            sv.mapOut(x, (oH / 2 - py) / D, at);
            this.#lutPut(base + py, at.u, at.v, smooth, full);
          }
          continue;
        }
        const rows = ys[j + 1] - y0;
        const u0 = colU[j];
        const v0 = colV[j];
        const du = (colU[j + 1] - u0) / rows;
        const dv = (colV[j + 1] - v0) / rows;
        if (smooth) {
          for (let py = y0; py <= y1; py++) this.#lutPut(base + py, u0 + du * (py - y0), v0 + dv * (py - y0), true, full);
          continue;
        }
        // The common case, kept tight: the nearest panorama pixel.
        for (let py = y0; py <= y1; py++) {
          const u = u0 + du * (py - y0);
          let c = Math.floor(u + 0.5);
          if (c < 0) c = full && u < -0.5 ? W - 1 : 0;
          else if (c >= W) c = full && u >= W - 0.5 ? 0 : W - 1;
          let r = Math.floor(v0 + dv * (py - y0) + 0.5);
          if (r < 0) r = 0;
          else if (r >= H) r = H - 1;
          lut[base + py] = c * H + r;
        }
      }
    }
    // The aim pixel never jitters: the output's centre shows the panorama's.
    const centre = (oW >> 1) * oH + (oH >> 1);
    lut[centre] = (W >> 1) * H + sv.c0;
    frac[centre] = 0;
  }

  #lutAt = { u: 0, v: 0 };
  #lutTables = null;

  // The control grid's tables, reused while they are big enough.
  #lutGrid(points, ny) {
    let t = this.#lutTables;
    if (!t || t.U.length < points || t.colU.length < ny) {
      t = {
        U: new Float64Array(points), V: new Float64Array(points), bend: new Float64Array(points),
        irregular: new Uint8Array(points), colU: new Float64Array(ny), colV: new Float64Array(ny),
      };
      this.#lutTables = t;
    }
    return t;
  }

  // One output pixel's entry for panorama point (u, v).
  #lutPut(k, u, v, smooth, full) {
    const W = this.#W;
    const H = this.#H;
    if (Number.isNaN(u)) u = W / 2;
    if (Number.isNaN(v)) v = this.#steep.c0;
    if (!smooth) {
      let c = Math.round(u);
      if (c < 0) c = full && u < -0.5 ? W - 1 : 0;
      else if (c > W - 1) c = full && u >= W - 0.5 ? 0 : W - 1;
      const r = Math.min(H - 1, Math.max(0, Math.round(v)));
      this.#lut[k] = c * H + r;
      return;
    }
    // Smoothing keeps the top-left pixel and the fractions toward the next
    // column (high byte) and row (low byte); edges clamp to the last pair.
    let c = Math.floor(u);
    let fx = u - c;
    if (c < 0) {
      c = 0;
      fx = 0;
    } else if (c >= W - 1) {
      c = W - 2;
      fx = 1;
    }
    let r = Math.floor(v);
    let fy = v - r;
    if (r < 0) {
      r = 0;
      fy = 0;
    } else if (r >= H - 1) {
      r = H - 2;
      fy = 1;
    }
    this.#lut[k] = c * H + r;
    this.#lutFrac[k] = (Math.min(255, Math.round(fx * 256)) << 8) | Math.min(255, Math.round(fy * 256));
  }

  // The panorama into the output. The sprites' depth tests read the
  // panorama through the table (`#spots.depthAt`), only where they draw.
  #reproject() {
    const lut = this.#lut;
    const src = this.#cols;
    const out = this.#outCols;
    const n = this.#oW * this.#oH;
    if (!this.steepSmooth) {
      for (let i = 0; i < n; i++) out[i] = src[lut[i]];
      return;
    }
    const H = this.#H;
    const frac = this.#lutFrac;
    for (let i = 0; i < n; i++) {
      const j = lut[i];
      const f = frac[i];
      const fx = f >>> 8;
      const fy = f & 255;
      const w00 = (256 - fx) * (256 - fy);
      const w01 = (256 - fx) * fy;
      const w10 = fx * (256 - fy);
      const w11 = fx * fy;
      const c00 = src[j];
      const c01 = src[j + 1];
      const c10 = src[j + H];
      const c11 = src[j + H + 1];
      const r = (w00 * (c00 & 255) + w01 * (c01 & 255) + w10 * (c10 & 255) + w11 * (c11 & 255)) >>> 16;
      const g = (w00 * ((c00 >>> 8) & 255) + w01 * ((c01 >>> 8) & 255) + w10 * ((c10 >>> 8) & 255) + w11 * ((c11 >>> 8) & 255)) >>> 16;
      const b = (w00 * ((c00 >>> 16) & 255) + w01 * ((c01 >>> 16) & 255) + w10 * ((c10 >>> 16) & 255) + w11 * ((c11 >>> 16) & 255)) >>> 16;
      out[i] = ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0;
    }
  }

  // Camera-relative place of a world point: forward, lateral (to the right),
  // up from the eye.
  #relative(x, y, z, out) {
    const c = this.#cam;
    const ddx = x - c.x;
    const ddy = y - c.y;
    out.f = ddx * this.#dx + ddy * this.#dy;
    out.l = this.#dx * ddy - this.#dy * ddx;
    out.u = z - c.z;
    return out;
  }

  #rel = { f: 0, l: 0, u: 0 };

  // Where billboards go on the output in the steep view.
  #spots = {
    // A billboard's place: false when it is too near, outside the view or
    // behind the camera; else `out` gets its depth (horizontal distance),
    // centre column and pixels per world unit.
    spot: (b, out) => {
      const sv = this.#steep;
      const c = this.#cam;
      const r = Math.hypot(b.x - c.x, b.y - c.y);
      if (!(r > SPOT_NEAR)) return false;
      const lift = b.height ? b.height / 2 : 32;
      const p = this.#relative(b.x, b.y, (Number(b.z) || 0) + lift, this.#rel);
      const d = Math.hypot(p.f, p.l, p.u);
      const cos = (p.f * sv.cosP + p.u * sv.sinP) / d;
      if (Math.acos(Math.min(1, Math.max(-1, cos))) > sv.corner + Math.atan(96 / d)) return false;
      const centre = sv.outOf(p.f, p.l, p.u);
      if (!centre) return false;
      const side = Math.max(1, r / 64);
      const aside = sv.outOf(p.f - (p.l * side) / r, p.l + (p.f * side) / r, p.u);
      if (!aside) return false;
      out.depth = r;
      out.centre = this.#oW / 2 + centre.x * sv.D;
      out.k = (Math.hypot(aside.x - centre.x, aside.y - centre.y) * sv.D) / side;
      return true;
    },
    // The rows a billboard spans from base z to top z, measured on screen
    // along its own up direction, with some depth of its own (half-width w).
    span: (b, baseZ, topZ, halfWidth, out) => {
      const sv = this.#steep;
      const D = sv.D;
      const p = this.#relative(b.x, b.y, baseZ, this.#rel);
      const f = p.f;
      const l = p.l;
      const zb = baseZ - this.#cam.z;
      const zt = topZ - this.#cam.z;
      const mid = sv.outOf(f, l, (zb + zt) / 2);
      const bottom = sv.outOf(f, l, zb);
      const top = sv.outOf(f, l, zt);
      if (!mid) return false;
      let ux = 0;
      let uy = 1;
      if (bottom && top) {
        const len = Math.hypot(top.x - bottom.x, top.y - bottom.y);
        if (len > 1e-12) {
          ux = (top.x - bottom.x) / len;
          uy = (top.y - bottom.y) / len;
        }
      }
      const r = Math.hypot(f, l);
      const w = Math.min(halfWidth, 22);
      let ahead = 0;
      let behind = 0;
      for (const q of [1, Math.max(r - sv.s * w, 0.25 * r) / r, (r + sv.s * w) / r]) {
        for (const z of [zb, zt]) {
          const s = sv.outOf(f * q, l * q, z);
          if (!s) continue;
          const along = (s.x - mid.x) * ux + (s.y - mid.y) * uy;
          if (along > ahead) ahead = along;
          if (-along > behind) behind = -along;
        }
      }
      const row = this.#oH / 2 - mid.y * D;
      out.top = row - ahead * D;
      out.bottom = row + behind * D;
      return true;
    },
    // The horizontal surface distance behind output pixel i: the panorama's
    // distance along its column times that column's length factor.
    depthAt: (i) => {
      const j = this.#lut[i];
      return this.#surfaceDepth[j] * this.#panoL[(j / this.#H) | 0];
    },
    // The output's surface distances over columns x0..x1, rows y0..y1, for
    // a sprite about to be drawn there.
    fill: (x0, x1, y0, y1) => {
      const oH = this.#oH;
      const lut = this.#lut;
      const lens = this.#panoL;
      const H = this.#H;
      const dist = this.#surfaceDepth;
      const out = this.#outSurface;
      const top = Math.max(0, Math.floor(y0));
      const bottom = Math.min(oH - 1, Math.ceil(y1));
      for (let x = Math.max(0, x0); x <= Math.min(this.#oW - 1, x1); x++) {
        const base = x * oH;
        for (let i = base + top; i <= base + bottom; i++) {
          const j = lut[i];
          out[i] = dist[j] * lens[(j / H) | 0];
        }
      }
    },
    // The output row of a world point, or NaN behind the camera.
    row: (x, y, z) => {
      const p = this.#relative(x, y, z, this.#rel);
      const s = this.#steep.outOf(p.f, p.l, p.u);
      return s ? this.#oH / 2 - s.y * this.#steep.D : NaN;
    },
  };

  // ---- Light and shade.

  levelFor(distance, x, y, bonus = 0) {
    if (this.#lighting && x !== undefined) return this.#lighting.level(x, y, bonus, this.#beamX, this.#beamY);
    const i = Math.min(512, Math.floor(distance * 0.32));
    const f = 1 - i / 512;
    return Math.min(TOP_LEVEL, Math.max(0, Math.round(32 * f * f) + bonus));
  }

  #plainShade(table) {
    let shade = this.#plainShades.get(table);
    if (!shade) {
      shade = new Uint32Array(LEVELS * 256);
      const entries = table.entries;
      for (let i = 0; i < shade.length; i++) {
        const { r, g, b } = rgb565(entries[i]);
        shade[i] = packed(r, g, b);
      }
      this.#plainShades.set(table, shade);
    }
    return shade;
  }

  #shadeFor(table) {
    if (!table) return null;
    const plain = this.#plainShade(table);
    const mood = this.#mood;
    if (!mood) return plain;
    let byMood = this.#moodShades.get(table);
    if (!byMood) {
      byMood = new Map();
      this.#moodShades.set(table, byMood);
    }
    let shade = byMood.get(mood);
    if (!shade) {
      shade = moodColorTable(plain, mood, LEVELS);
      byMood.set(mood, shade);
      // The flicker of a mood gives many codes; only the newest few stay.
      if (byMood.size > MOOD_KEYS) byMood.delete(byMood.keys().next().value);
    }
    return shade;
  }

  // The mood codes whose shade tables are kept for a colour table.
  moodKeys(table) {
    return [...(this.#moodShades.get(table)?.keys() ?? [])];
  }

  #texture(id) {
    if (this.#texStamp[id] !== this.#frameNo) {
      const frame = this.#bank.get(id, this.#now);
      this.#texFrames[id] = frame;
      this.#texShades[id] = frame ? this.#shadeFor(this.#bank.colFor(frame)) : null;
      this.#texStamp[id] = this.#frameNo;
    }
    return this.#texFrames[id];
  }

  // ---- Sky.

  #prepareSky(W, H, P, h0, yaw) {
    const base = moodBase(this.#mood);
    this.#plainSky = base ? moodSkyPixel(PLAIN_SKY, base) : PLAIN_SKY;
    const sky = this.sky;
    this.#skyPixels = null;
    this.#skyIndices = null;
    this.#skyPalette = null;
    if (!sky || !(sky.width > 0) || !(sky.height > 0)) return;
    const tint = this.#skyTint;
    if (tint.sky !== sky || tint.base !== base) {
      tint.sky = sky;
      tint.base = base;
      tint.pixels = null;
      tint.palette = null;
      if (sky.indices && sky.palette) {
        let palette = sky.palette;
        if (!(palette instanceof Uint32Array)) {
          palette = new Uint32Array(256);
          for (let i = 0; i < 256; i++) palette[i] = packed(sky.palette[3 * i], sky.palette[3 * i + 1], sky.palette[3 * i + 2]);
        }
        tint.palette = base ? moodSkyPixels(palette, base) : palette;
      } else if (sky.abgr) {
        tint.pixels = base ? moodSkyPixels(sky.abgr, base) : sky.abgr;
      }
    }
    this.#skyPixels = tint.pixels;
    this.#skyPalette = tint.palette;
    this.#skyIndices = tint.palette ? sky.indices : null;
    const ppr = sky.pixelsPerRadian;
    const width = sky.width;
    if (this.#inSteep) {
      this.#steepSky(sky, tint, W, H, yaw);
      return;
    }
    for (let x = 0; x < W; x++) {
      const angle = yaw + Math.atan((x - W / 2) / P);
      this.#skyCol[x] = positiveMod(Math.floor(angle * ppr), width);
    }
    const last = sky.height - 1;
    for (let r = 0; r < H; r++) {
      const row = this.#persp
        ? Math.floor(sky.horizonRow - this.#rowElev[r] * ppr)
        : Math.floor(sky.horizonRow + ((r - h0) * ppr) / P);
      this.#skyRow[r] = Math.min(last, Math.max(0, row)) * width;
    }
  }

  // The panorama's sky: the padded picture, whose margins fade to the
  // sky's average colour toward the zenith and the nadir. Near the zenith
  // the rows are pulled into the top margin as the view steepens.
  #steepSky(sky, tint, W, H, yaw) {
    const pad = this.#paddedSky(sky, tint);
    this.#skyPixels = pad.pixels;
    this.#skyIndices = null;
    const ppr = sky.pixelsPerRadian;
    const width = sky.width;
    const phis = this.#steep.colPhi;
    for (let x = 0; x < W; x++) this.#skyCol[x] = positiveMod(Math.floor((yaw + phis[x]) * ppr), width);
    const s = this.#steep.s;
    const m = pad.top;
    const fadeRow = Math.floor(sky.horizonRow - FADE_FROM * ppr) + m;
    for (let r = 0; r < H; r++) {
      const elev = this.#rowElev[r];
      let row = Math.floor(sky.horizonRow - elev * ppr) + m;
      if (elev > FADE_FROM) {
        const toward = fadeRow * Math.max(0, 1 - (elev - FADE_FROM) / (FADE_TO - FADE_FROM));
        row = Math.floor(row + s * (toward - row));
      }
      this.#skyRow[r] = Math.min(pad.rows - 1, Math.max(0, row)) * width;
    }
  }

  // The sky picture with rows added above and below, cached per picture.
  #paddedSky(sky, tint) {
    const scale = sky.scale > 0 ? sky.scale : 1;
    const source = tint.pixels ?? tint.palette;
    const pad = this.#skyPad;
    if (pad.source === source && pad.indices === (tint.pixels ? null : sky.indices) && pad.scale === scale && pad.width === sky.width) return pad;
    const width = sky.width;
    const height = sky.height;
    const colours = tint.pixels ?? Uint32Array.from({ length: width * height }, (_, k) => tint.palette[sky.indices[k]]);
    const top = Math.round(SKY_TOP * scale);
    const bottom = Math.round(SKY_BOTTOM * scale);
    const rows = top + height + bottom;
    const pixels = new Uint32Array(width * rows);
    pixels.set(colours.subarray(0, width * height), top * width);
    const most = Math.max(0, Math.floor(width / 2) - 1);
    const first = colours.subarray(0, width);
    const lastRow = colours.subarray((height - 1) * width, height * width);
    for (let f = 0; f < top; f++) {
      const u = (top - f) / scale;
      const k = scale === 1 ? Math.round((u * u) / 24) + u : Math.round(((u * u) / 24 + u) * scale);
      boxBlur(first, Math.min(most, k), pixels, f * width);
    }
    for (let f = 0; f < bottom; f++) {
      const u = (f + 1) / bottom;
      boxBlur(lastRow, Math.min(most, Math.round((u * u * width) / 2)), pixels, (top + height + f) * width);
    }
    Object.assign(pad, { source, indices: tint.pixels ? null : sky.indices, scale, width, pixels, rows, top });
    return pad;
  }

  #fillSky(x) {
    const H = this.#H;
    const base = x * H;
    const cols = this.#cols;
    const depth = this.#surfaceDepth;
    const top = this.#drawnTop;
    const bottom = this.#drawnBot;
    const rows = this.#skyRow;
    const column = this.#skyCol[x];
    const pixels = this.#skyPixels;
    const indices = this.#skyIndices;
    const palette = this.#skyPalette;
    const plain = this.#plainSky;
    for (let r = 0; r < H; r++) {
      if (r >= top && r <= bottom && depth[base + r] !== Infinity) continue;
      const at = rows[r] + column;
      cols[base + r] = pixels ? pixels[at] : indices ? palette[indices[at]] : plain;
    }
  }

  // ---- The column cast.

  // The blocks of 8 x 8 cells the ray crosses, each with the highest and lowest
  // surface of itself and of every block after it.
  #rayBlocks(rx, ry) {
    const c = this.#cam;
    const bounds = this.#bounds;
    let bx = Math.floor(c.x / BLOCK);
    let by = Math.floor(c.y / BLOCK);
    let count = 0;
    if (bx >= 0 && by >= 0 && bx < bounds.bw && by < bounds.bh) {
      const stepX = rx > 0 ? 1 : -1;
      const stepY = ry > 0 ? 1 : -1;
      const dtx = rx !== 0 ? BLOCK / Math.abs(rx) : Infinity;
      const dty = ry !== 0 ? BLOCK / Math.abs(ry) : Infinity;
      let tx = rx !== 0 ? ((rx > 0 ? (bx + 1) * BLOCK : bx * BLOCK) - c.x) / rx : Infinity;
      let ty = ry !== 0 ? ((ry > 0 ? (by + 1) * BLOCK : by * BLOCK) - c.y) / ry : Infinity;
      let t = 0;
      while (count < MAX_BLOCKS && bx >= 0 && by >= 0 && bx < bounds.bw && by < bounds.bh) {
        const b = by * bounds.bw + bx;
        this.#blockT[count] = t;
        this.#blockHi[count] = bounds.hi[b];
        this.#blockLo[count] = bounds.lo[b];
        count++;
        if (tx <= ty) {
          t = tx;
          tx += dtx;
          bx += stepX;
        } else {
          t = ty;
          ty += dty;
          by += stepY;
        }
      }
      // Where the ray leaves the last block recorded.
      this.#blockT[count] = t;
      for (let i = count - 2; i >= 0; i--) {
        this.#blockHi[i] = Math.max(this.#blockHi[i], this.#blockHi[i + 1]);
        this.#blockLo[i] = Math.min(this.#blockLo[i], this.#blockLo[i + 1]);
      }
      if (bx >= 0 && by >= 0 && bx < bounds.bw && by < bounds.bh) {
        // The ray goes on through blocks not recorded, which may hold anything.
        this.#blockHi.fill(Infinity, 0, count);
        this.#blockLo.fill(-Infinity, 0, count);
      }
    }
    this.#blockCount = count;
    this.#blockAt = 0;
  }

  #sample(rec, cx, cy, px, py, tS, prev) {
    const grid = this.#grid;
    const k = cy * grid.width + cx;
    const raw = this.#raws[k];
    const flag = this.#flags[k];
    rec.cx = cx;
    rec.cy = cy;
    rec.k = k;
    rec.raw = raw;
    rec.up = raw;
    rec.tS = tS;
    rec.flag = flag;
    rec.carried = false;
    if (flag === PLAIN) {
      rec.floorH = raw[3];
      rec.ceilH = raw[4];
    } else if (flag === SHAPED) {
      rec.floorH = raw[3] + shapeHeight(raw[9] & 255, px, py);
      rec.ceilH = raw[4] === OPEN ? OPEN : raw[4] - shapeHeight(raw[10] & 255, px, py);
    } else {
      const s = grid.renderSurfaceAt(px, py, this.#probe);
      rec.floorH = s.floorH;
      rec.ceilH = s.ceilH;
    }
    rec.roofH = raw[5];
    rec.sky = raw[4] === OPEN;
    rec.grain = (raw[9] & 255) !== 0 || (raw[10] & 255) !== 0 ? 4 : raw[6] !== 0 ? 8 : CELL;
    if (flag === FULL) {
      rec.floorRise = (raw[16] & 255) !== 0 ? grid.renderSlopeRise(rec, 16, this.#rx, this.#ry) : 0;
      rec.ceilRise = (raw[17] & 255) !== 0 && !rec.sky ? grid.renderSlopeRise(rec, 17, this.#rx, this.#ry) : 0;
    } else {
      rec.floorRise = 0;
      rec.ceilRise = 0;
    }
    if (prev && prev.carried && prev.cx === cx && prev.cy === cy) {
      rec.roofH = prev.roofH;
      rec.up = prev.up;
      rec.carried = true;
    }
    rec.upper = rec.roofH !== OPEN && rec.roofH >= rec.ceilH;
    rec.top = rec.upper ? upperTop(rec.up, rec.roofH) : Infinity;
  }

  // An upper level running on from cell a into cell b, whose own upper floor
  // lies lower.
  #carry(a, b) {
    if (!a.upper || !b.upper || b.sky) return;
    const R = a.roofH;
    if (b.roofH <= R && b.ceilH <= R && a.ceilH <= b.roofH) {
      b.roofH = R;
      b.up = a.up;
      b.carried = true;
      b.top = upperTop(b.up, R);
    }
  }

  // The grain boundary ahead of the point (px, py) in cell (cx, cy): its
  // distance, which axis it crosses and the cell beyond it.
  #boundary(px, py, grain, cx, cy) {
    const c = this.#cam;
    const rx = this.#rx;
    const ry = this.#ry;
    let tx = Infinity;
    let ty = Infinity;
    let X = 0;
    let Y = 0;
    if (rx > 0) {
      X = (Math.floor(px / grain) + 1) * grain;
      tx = (X - c.x) / rx;
    } else if (rx < 0) {
      X = Math.floor(px / grain) * grain;
      tx = (X - c.x) / rx;
    }
    if (ry > 0) {
      Y = (Math.floor(py / grain) + 1) * grain;
      ty = (Y - c.y) / ry;
    } else if (ry < 0) {
      Y = Math.floor(py / grain) * grain;
      ty = (Y - c.y) / ry;
    }
    this.#ncx = cx;
    this.#ncy = cy;
    if (tx <= ty) {
      this.#t1 = tx;
      this.#side = 0;
      this.#edge = X;
      if (X % CELL === 0) this.#ncx = rx > 0 ? X / CELL : X / CELL - 1;
    } else {
      this.#t1 = ty;
      this.#side = 1;
      this.#edge = Y;
      if (Y % CELL === 0) this.#ncy = ry > 0 ? Y / CELL : Y / CELL - 1;
    }
  }

  // The point just beyond the current boundary, kept inside the cell beyond.
  #beyondX(t) {
    const c = this.#cam;
    let x = c.x + this.#rx * (t + NUDGE);
    if (this.#side === 0) x = this.#rx > 0 ? Math.max(x, this.#edge) : Math.min(x, this.#edge - 1e-7);
    return Math.min(this.#ncx * CELL + CELL - 1e-7, Math.max(this.#ncx * CELL, x));
  }

  #beyondY(t) {
    const c = this.#cam;
    let y = c.y + this.#ry * (t + NUDGE);
    if (this.#side === 1) y = this.#ry > 0 ? Math.max(y, this.#edge) : Math.min(y, this.#edge - 1e-7);
    return Math.min(this.#ncy * CELL + CELL - 1e-7, Math.max(this.#ncy * CELL, y));
  }

  #inside(cx, cy) {
    return cx >= 0 && cy >= 0 && cx < this.#grid.width && cy < this.#grid.height;
  }

  // Whether the cell beyond differs from the current one in anything drawn.
  #differs(a, b) {
    if (a.floorH !== b.floorH || a.ceilH !== b.ceilH || a.roofH !== b.roofH) return true;
    if ((a.raw[1] & 255) !== (b.raw[1] & 255)) return true;
    if (!b.sky && (a.raw[2] & 255) !== (b.raw[2] & 255)) return true;
    if (b.upper && (roofTexOf(a.up) !== roofTexOf(b.up) || a.up[14] !== b.up[14] || upperCeilTexOf(a.up) !== upperCeilTexOf(b.up))) return true;
    return b.floorRise !== 0 || b.ceilRise !== 0;
  }

  #castThins(rec, near, far) {
    const doors = this.#doors;
    if (!doors || this.#hits.length >= MAX_HITS || doors.occupied[rec.k] !== 1) return;
    const c = this.#cam;
    doors.castCell(rec.cx, rec.cy, c.x, c.y, this.#rx, this.#ry, far, this.#hits, near, MAX_HITS);
  }

  #castColumn(x) {
    const H = this.#H;
    const grid = this.#grid;
    const c = this.#cam;
    let rx = this.#colRx[x];
    let ry = this.#colRy[x];
    if (Math.abs(rx) < AXIS) rx = 0;
    if (Math.abs(ry) < AXIS) ry = 0;
    this.#rx = rx;
    this.#ry = ry;
    let win = this.#clipA;
    let spare = this.#clipB;
    win[0] = 0;
    win[1] = H - 1;
    this.#nWin = 1;
    this.#drawnTop = H;
    this.#drawnBot = -1;
    this.#hits.length = 0;
    this.#rayBlocks(rx, ry);
    this.#steps = 0;
    this.#walls = 0;

    let t0 = NEAR;
    let px = c.x + rx * (t0 + NUDGE);
    let py = c.y + ry * (t0 + NUDGE);
    let tS = t0 + NUDGE;
    // An eye on the edge of a 4-unit square stands in its own square, not in
    // the one the ray enters.
    if (Math.floor(px / 4) !== Math.floor(c.x / 4) || Math.floor(py / 4) !== Math.floor(c.y / 4)) {
      px = c.x;
      py = c.y;
      tS = 0;
    }
    let cx = Math.floor(px / CELL);
    let cy = Math.floor(py / CELL);
    if (this.#inside(cx, cy)) {
      let cur = this.#recA;
      let next = this.#recB;
      this.#sample(cur, cx, cy, px, py, tS, null);
      let cellEntry = 0;
      let cells = 0;
      let iterations = 0;
      let curX = px;
      let curY = py;
      while (iterations < MAX_STEPS) {
        iterations++;
        this.#boundary(curX, curY, cur.grain, cur.cx, cur.cy);
        let reuse = false;
        let stop = false;
        if (cur.floorRise === 0 && cur.ceilRise === 0) {
          for (;;) {
            this.#voidJump(cur, cells);
            if (this.#jumped > 0) {
              cells += this.#jumped;
              cellEntry = this.#t1;
            }
            if (!this.#inside(this.#ncx, this.#ncy)) break;
            const newCell = this.#ncx !== cur.cx || this.#ncy !== cur.cy;
            if (newCell && cells + 1 >= MAX_CELLS) {
              stop = true;
              break;
            }
            if (iterations >= MAX_STEPS) {
              stop = true;
              break;
            }
            const kN = this.#ncy * grid.width + this.#ncx;
            if (newCell && (this.#doors?.occupied[cur.k] !== 1 || this.#hits.length >= MAX_HITS) && this.#alike(cur, kN)) {
              const t = this.#t1;
              cur.cx = this.#ncx;
              cur.cy = this.#ncy;
              cur.k = kN;
              cur.raw = this.#raws[kN];
              if (!cur.carried) cur.up = cur.raw;
              cells++;
              cellEntry = t;
              iterations++;
              curX = this.#beyondX(t);
              curY = this.#beyondY(t);
              this.#boundary(curX, curY, cur.grain, cur.cx, cur.cy);
              continue;
            }
            const t = this.#t1;
            const bx = this.#beyondX(t);
            const by = this.#beyondY(t);
            this.#sample(next, this.#ncx, this.#ncy, bx, by, t + NUDGE, cur);
            if (newCell) this.#carry(cur, next);
            if (this.#differs(cur, next)) {
              reuse = true;
              break;
            }
            this.#castThins(cur, cellEntry, t);
            if (newCell) {
              cells++;
              cellEntry = t;
            }
            const swap = cur;
            cur = next;
            next = swap;
            curX = bx;
            curY = by;
            iterations++;
            this.#boundary(curX, curY, cur.grain, cur.cx, cur.cy);
          }
        }
        const t1 = this.#t1;
        this.#paintFlats(x, cur, t0, t1, win);
        this.#castThins(cur, cellEntry, t1);
        if (stop) break;
        if (!this.#inside(this.#ncx, this.#ncy)) {
          // The last cell's surfaces go on for ever beyond the grid.
          this.#paintFlats(x, cur, t1, Infinity, win);
          break;
        }
        const newCell = this.#ncx !== cur.cx || this.#ncy !== cur.cy;
        const bx = this.#beyondX(t1);
        const by = this.#beyondY(t1);
        if (!reuse) {
          this.#sample(next, this.#ncx, this.#ncy, bx, by, t1 + NUDGE, cur);
          if (newCell) this.#carry(cur, next);
        }
        this.#paintWalls(x, cur, next, t1, win);
        const out = this.#openings(next, t1, win, spare);
        const swapWin = win;
        win = spare;
        spare = swapWin;
        this.#nWin = out;
        if (this.#nWin > 0 && t1 >= 1) this.#cull(t1, win);
        // A stretch may end where it began (an eye on a cell's edge).
        t0 = Math.max(t1, NEAR);
        if (this.#nWin === 0) break;
        if (newCell) {
          cells++;
          cellEntry = t1;
          if (cells >= MAX_CELLS) break;
        }
        const swap = cur;
        cur = next;
        next = swap;
        curX = bx;
        curY = by;
      }
      this.#steps += cells;
    }
    this.#flushThins(x);
    this.#depth[x] = this.#surfaceDepth[x * H + this.#aimRow];
    this.#fillSky(x);
    this.#blendTranslucent(x);
    this.stats.cellSteps += this.#steps;
    this.stats.walls += this.#walls;
  }

  #jumped = 0;

  // Inside a wide void region every cell looks the same: leave the square of
  // cells known to be alike in one step.
  #voidJump(cur, cells) {
    this.#jumped = 0;
    const k = cur.k;
    const key = this.#voidKeys[k];
    const reach = this.#voidSkip[k];
    if (key === NO_KEY || reach <= 2) return;
    const c = this.#cam;
    const rx = this.#rx;
    const ry = this.#ry;
    const r = reach - 2;
    let tx = Infinity;
    let ty = Infinity;
    if (rx > 0) tx = ((cur.cx + r + 1) * CELL - c.x) / rx;
    else if (rx < 0) tx = ((cur.cx - r) * CELL - c.x) / rx;
    if (ry > 0) ty = ((cur.cy + r + 1) * CELL - c.y) / ry;
    else if (ry < 0) ty = ((cur.cy - r) * CELL - c.y) / ry;
    const te = Math.min(tx, ty);
    if (!(te > this.#t1) || !Number.isFinite(te)) return;
    let ex;
    let ey;
    if (tx <= ty) {
      ex = rx > 0 ? cur.cx + r : cur.cx - r;
      ey = Math.min(cur.cy + r, Math.max(cur.cy - r, Math.floor((c.y + ry * te) / CELL)));
    } else {
      ey = ry > 0 ? cur.cy + r : cur.cy - r;
      ex = Math.min(cur.cx + r, Math.max(cur.cx - r, Math.floor((c.x + rx * te) / CELL)));
    }
    const manhattan = Math.abs(ex - cur.cx) + Math.abs(ey - cur.cy);
    if (cells + manhattan + 1 >= MAX_CELLS) return;
    const kE = ey * this.#grid.width + ex;
    cur.cx = ex;
    cur.cy = ey;
    cur.k = kE;
    cur.raw = this.#raws[kE];
    cur.up = cur.raw;
    this.#jumped = manhattan;
    const px = Math.min(ex * CELL + CELL - 1e-7, Math.max(ex * CELL, c.x + rx * te - (tx <= ty ? Math.sign(rx) : 0) * 1e-7));
    const py = Math.min(ey * CELL + CELL - 1e-7, Math.max(ey * CELL, c.y + ry * te - (tx <= ty ? 0 : Math.sign(ry)) * 1e-7));
    this.#boundary(px, py, CELL, ex, ey);
  }

  // Whether the cell k can be entered without sampling: the same void region,
  // or a plain cell of the current one's class at the same heights.
  #alike(cur, k) {
    const key = this.#voidKeys[cur.k];
    if (key !== NO_KEY && this.#voidKeys[k] === key) return true;
    if (cur.carried || cur.flag !== PLAIN) return false;
    const cls = this.#classes[cur.k];
    if (cls < 0 || this.#classes[k] !== cls) return false;
    const raw = this.#raws[k];
    return raw[3] === cur.floorH && raw[4] === cur.ceilH && raw[5] === cur.roofH;
  }

  // ---- Windows.

  // Opens the rows of the next cell's open spans at distance t within the
  // current windows; gives the number of windows written to `out`.
  #openings(next, t, win, out) {
    const d = Math.max(1, t);
    const ez = this.#cam.z;
    const n = this.#nWin;
    let count = 0;
    const floorN = floorAt(next, t);
    const ceilN = ceilAt(next, t);
    for (let w = 0; w < n; w++) {
      const wt = win[2 * w];
      const wb = win[2 * w + 1];
      for (let span = 0; span < 2; span++) {
        let top;
        let bot;
        if (span === 0) {
          if (!next.upper) continue;
          top = next.top;
          bot = next.roofH;
        } else {
          if (!(floorN < ceilN)) continue;
          top = ceilN;
          bot = floorN;
        }
        const r0 = Math.max(wt, top === Infinity ? wt : Math.ceil(this.#rowAt(top - ez, d)));
        const r1 = Math.min(wb, Math.floor(this.#rowAt(bot - ez, d)));
        if (r0 > r1) continue;
        if (count > 0 && r0 <= out[2 * count - 1] + 1) {
          out[2 * count - 1] = Math.max(out[2 * count - 1], r1);
        } else {
          out[2 * count] = r0;
          out[2 * count + 1] = r1;
          count++;
        }
      }
    }
    return count;
  }

  // Cuts the windows to the rows that the blocks still ahead can reach.
  #cull(t, win) {
    const count = this.#blockCount;
    if (count === 0) return;
    if (t >= this.#blockT[count]) return;
    while (this.#blockAt + 1 < count && this.#blockT[this.#blockAt + 1] <= t) this.#blockAt++;
    const ez = this.#cam.z;
    const hi = this.#blockHi[this.#blockAt];
    const lo = this.#blockLo[this.#blockAt];
    if (!Number.isFinite(hi) || !Number.isFinite(lo)) return;
    const h0 = this.#h0;
    const top = Math.floor(Math.min(this.#rowAt(hi - ez, t), h0)) - 1;
    const bot = Math.ceil(Math.max(this.#rowAt(lo - ez, t), h0)) + 1;
    let n = 0;
    for (let w = 0; w < this.#nWin; w++) {
      const a = Math.max(win[2 * w], top);
      const b = Math.min(win[2 * w + 1], bot);
      if (a > b) continue;
      win[2 * n] = a;
      win[2 * n + 1] = b;
      n++;
    }
    this.#nWin = n;
  }

  // ---- Walls.

  // The walls between the current cell and the next at distance t: every part
  // of a current open span that the next cell fills.
  #paintWalls(x, cur, next, t, win) {
    const floorC = floorAt(cur, t);
    const ceilC = ceilAt(cur, t);
    const floorN = floorAt(next, t);
    const ceilN = ceilAt(next, t);
    const skyTop = Math.max(floorC, floorN) + SKY_WALL;
    for (let a = 0; a < 2; a++) {
      let aLo;
      let aHi;
      if (a === 0) {
        if (!(floorC < ceilC)) continue;
        aLo = floorC;
        aHi = ceilC;
      } else {
        if (!cur.upper) continue;
        aLo = cur.roofH;
        aHi = cur.top;
      }
      for (let s = 0; s < 3; s++) {
        let sLo;
        let sHi;
        if (s === 0) {
          sLo = -Infinity;
          sHi = floorN;
        } else if (s === 1) {
          if (next.sky) continue;
          sLo = ceilN;
          sHi = next.upper ? next.roofH : Infinity;
        } else {
          if (!next.upper || next.top === Infinity) continue;
          sLo = next.top;
          sHi = Infinity;
        }
        const lo = Math.max(aLo, sLo);
        let hi = Math.min(aHi, sHi);
        if (hi === Infinity) hi = skyTop;
        if (!(hi - lo > MIN_PIECE)) continue;
        const upperWall = next.up[11] & 255;
        const tex = s >= 1 && upperWall ? upperWall : next.raw[0] & 255;
        this.#paintWall(x, tex, lo, hi, t, win);
      }
    }
  }

  #mipLevel(frame, f) {
    if (!frame.lod || !(f >= 2)) return frame;
    const level = Math.min(frame.lod.length, Math.floor(Math.log2(f)));
    return frame.lod[level - 1];
  }

  #paintWall(x, tex, botZ, topZ, t, win) {
    const frame = this.#texture(tex);
    const shade = this.#texShades[tex];
    if (!frame || !shade) return;
    const H = this.#H;
    const c = this.#cam;
    const ez = c.z;
    const d = Math.max(1, t);
    const rx = this.#rx;
    const ry = this.#ry;
    const topRow = this.#rowAt(topZ - ez, d);
    const botRow = this.#rowAt(botZ - ez, d);
    const hx = c.x + rx * d;
    const hy = c.y + ry * d;
    let u;
    if (this.#side === 0) {
      u = positiveMod(hy, CELL) / CELL;
      if (rx > 0) u = 1 - u;
    } else {
      u = positiveMod(hx, CELL) / CELL;
      if (ry < 0) u = 1 - u;
    }
    const level = this.levelFor(d, c.x + rx * (d - 0.1), c.y + ry * (d - 0.1)) * 256;
    const zStep = botRow > topRow ? (topZ - botZ) / (botRow - topRow) : 0;
    let tx = frame;
    if (frame.lod) {
      const along = Math.max(0.02, Math.abs(this.#side === 0 ? rx : ry));
      tx = this.#mipLevel(frame, (Math.max(d / (this.#P * along), zStep) * frame.height) / CELL);
    }
    const tw = tx.width;
    const th = tx.height;
    const texCol = positiveMod(Math.floor(u * tw), tw) * th;
    const texels = tx.columns;
    const pow2 = (th & (th - 1)) === 0;
    const mask = th - 1;
    const scale = th / CELL;
    const cols = this.#cols;
    const depth = this.#surfaceDepth;
    const base = x * H;
    const persp = this.#persp;
    const rowSlope = this.#rowSlope;
    const n = this.#nWin;
    for (let w = 0; w < n; w++) {
      const r0 = Math.max(win[2 * w], Math.ceil(topRow));
      const r1 = Math.min(win[2 * w + 1], Math.floor(botRow));
      if (r0 > r1) continue;
      this.#walls++;
      if (r0 < this.#drawnTop) this.#drawnTop = r0;
      if (r1 > this.#drawnBot) this.#drawnBot = r1;
      for (let r = r0; r <= r1; r++) {
        const i = base + r;
        if (!(d <= depth[i])) continue;
        const z = persp ? ez + d * rowSlope[r] : topZ - (r - topRow) * zStep;
        const v = Math.floor(-z * scale);
        const row = pow2 ? v & mask : positiveMod(v, th);
        depth[i] = d;
        cols[i] = shade[level + texels[texCol + row]];
      }
    }
  }

  // ---- Floors and ceilings.

  #paintFlats(x, cur, t0, t1, win) {
    if (!(t1 > t0)) return;
    if (floorAt(cur, t0) < ceilAt(cur, t0)) {
      this.#paintFlat(x, cur.raw[1] & 255, cur.floorH - cur.floorRise * cur.tS, cur.floorRise, true, t0, t1, win);
      if (!cur.sky) this.#paintFlat(x, cur.raw[2] & 255, cur.ceilH - cur.ceilRise * cur.tS, cur.ceilRise, false, t0, t1, win);
    }
    if (cur.upper) {
      this.#paintFlat(x, roofTexOf(cur.up), cur.roofH, 0, true, t0, t1, win);
      if (cur.top !== Infinity) this.#paintFlat(x, upperCeilTexOf(cur.up), cur.top, 0, false, t0, t1, win);
    }
  }

  // A plane of height z0 + m * t, seen from above (floors, roofs) or from
  // below (ceilings), drawn where a row meets it between t0 and t1.
  #paintFlat(x, tex, z0, m, fromAbove, t0, t1, win) {
    const c = this.#cam;
    const e = c.z - z0;
    if (fromAbove ? !(e > 0) : !(e < 0)) return;
    const frame = this.#texture(tex);
    const shade = this.#texShades[tex];
    if (!frame || !shade) return;
    const H = this.#H;
    const P = this.#P;
    const nearRow = this.#rowAt(z0 + m * t0 - c.z, t0);
    const farRow = t1 === Infinity ? this.#rowOf(m) : this.#rowAt(z0 + m * t1 - c.z, t1);
    const lo = Math.max(0, Math.floor(Math.min(nearRow, farRow)) - 1);
    const hi = Math.min(H - 1, Math.ceil(Math.max(nearRow, farRow)) + 1);
    const rowSlope = this.#rowSlope;
    const invRow = this.#invRow;
    const rx = this.#rx;
    const ry = this.#ry;
    const cols = this.#cols;
    const depth = this.#surfaceDepth;
    const base = x * H;
    const lighting = this.#lighting;
    const table = this.#beamX === undefined ? this.#lightTable : null;
    const levels = table?.levels;
    const lw = table?.width ?? 0;
    const lh = table?.height ?? 0;
    const level = m === 0;
    const horizon = this.#h0 - m * P;
    const near = t0 - NEAR;
    const far = t1 + NEAR;
    const ray = Math.hypot(rx, ry);
    const n = this.#nWin;
    for (let w = 0; w < n; w++) {
      const r0 = Math.max(win[2 * w], lo);
      const r1 = Math.min(win[2 * w + 1], hi);
      for (let r = r0; r <= r1; r++) {
        let t;
        if (level) t = e * invRow[r];
        else if (this.#persp) t = e / (m - rowSlope[r]);
        else t = (e * P) / (r - horizon);
        if (!(t > 0) || t < near || t > far) continue;
        const i = base + r;
        if (depth[i] < t) continue;
        const wx = c.x + rx * t;
        const wy = c.y + ry * t;
        let tx = frame;
        if (frame.lod) {
          const footprint = (frame.width / CELL) * (ray / P) * t * Math.sqrt(t / Math.max(1, Math.abs(e)));
          tx = this.#mipLevel(frame, footprint);
        }
        const tw = tx.width;
        const th = tx.height;
        const s = tw / CELL;
        const u = Math.floor(wx * s);
        const v = Math.floor(wy * s);
        const col = (tw & (tw - 1)) === 0 ? u & (tw - 1) : positiveMod(u, tw);
        const row = (th & (th - 1)) === 0 ? v & (th - 1) : positiveMod(v, th);
        let lv;
        if (levels) {
          const sx = Math.min(lw - 1, Math.max(0, Math.floor(wx / LIGHT_CELL)));
          const sy = Math.min(lh - 1, Math.max(0, Math.floor(wy / LIGHT_CELL)));
          lv = Math.min(TOP_LEVEL, Math.max(0, levels[sy * lw + sx]));
        } else {
          lv = this.levelFor(t, lighting ? wx : undefined, wy);
        }
        depth[i] = t;
        cols[i] = shade[lv * 256 + tx.columns[col * th + row]];
        if (r < this.#drawnTop) this.#drawnTop = r;
        if (r > this.#drawnBot) this.#drawnBot = r;
      }
    }
  }

  // ---- Thin walls.

  #flushThins(x) {
    const hits = this.#hits;
    if (hits.length === 0) return;
    hits.sort(fartherFirst);
    const trans = this.translucency;
    let glass = null;
    if (trans) {
      for (let i = hits.length - 1; i >= 0; i--) {
        const hit = hits[i];
        const id = hit.thin.texture;
        if (id === 255) continue;
        const frame = this.#texture(id);
        if (frame?.translucent && trans.has(hit.thin.unk60)) {
          glass = hit;
          break;
        }
      }
    }
    this.#glass = glass;
    for (const hit of hits) {
      const id = hit.thin.texture;
      if (id === 255 || hit === glass) continue;
      const frame = this.#texture(id);
      if (!frame) continue;
      if (trans && frame.translucent && trans.has(hit.thin.unk60)) continue;
      this.#paintThin(x, hit, frame, false);
    }
  }

  #glass = null;

  // The column's see-through wall goes over everything else, the sky included.
  #blendTranslucent(x) {
    const hit = this.#glass;
    this.#glass = null;
    if (!hit) return;
    const frame = this.#texture(hit.thin.texture);
    if (frame) this.#paintThin(x, hit, frame, true);
  }

  #paintThin(x, hit, frame, see) {
    const thin = hit.thin;
    const shade = this.#texShades[thin.texture];
    if (!shade) return;
    const H = this.#H;
    const c = this.#cam;
    const ez = c.z;
    const d = hit.distance;
    const botZ = thin.z;
    const topZ = thin.z + thin.height;
    const topRow = this.#rowAt(topZ - ez, d);
    const botRow = this.#rowAt(botZ - ez, d);
    const r0 = Math.max(0, Math.ceil(topRow));
    const r1 = Math.min(H - 1, Math.floor(botRow));
    const L = thin.effectiveTexlength() || CELL;
    const length = thin.length() || L;
    let tx = frame;
    if (frame.lod && !see) {
      tx = this.#mipLevel(frame, Math.max((d / this.#P) * (frame.width / L), frame.height / Math.max(1, botRow - topRow)));
    }
    const tw = tx.width;
    const th = tx.height;
    const column = positiveMod(Math.floor(((hit.u + hit.openness) * length * tw) / L), tw);
    const texels = tx.columns;
    const colBase = column * th;
    const base = x * H;
    const cols = this.#cols;
    const depth = this.#surfaceDepth;
    const persp = this.#persp;
    const rowSlope = this.#rowSlope;
    const span = topZ - botZ;
    const rows = botRow - topRow;
    const rowOf = (r) => {
      const v = persp ? ((topZ - (ez + d * rowSlope[r])) / span) * th : ((r - topRow) / rows) * th;
      return Math.min(th - 1, Math.max(0, Math.floor(v)));
    };
    if (see) {
      const rec = 8 * x;
      const table = thin.unk60;
      this.#transCol[rec] = d;
      this.#transCol[rec + 1] = thin.texture;
      this.#transCol[rec + 2] = column;
      this.#transCol[rec + 3] = topRow;
      this.#transCol[rec + 4] = botRow;
      this.#transCol[rec + 5] = topZ;
      this.#transCol[rec + 6] = botZ;
      this.#transCol[rec + 7] = table;
      const trans = this.translucency;
      for (let r = r0; r <= r1; r++) {
        const i = base + r;
        const texel = texels[colBase + rowOf(r)];
        if (texel === 0 || depth[i] < d) continue;
        cols[i] = trans.blend(texel, cols[i], table);
      }
      if (r0 <= r1) this.#walls++;
      return;
    }
    const wx = thin.x1 + hit.u * (thin.x2 - thin.x1);
    const wy = thin.y1 + hit.u * (thin.y2 - thin.y1);
    const level = this.levelFor(d, wx, wy, thin.lightOffset | 0) * 256;
    let drawn = false;
    for (let r = r0; r <= r1; r++) {
      const i = base + r;
      if (!(d <= depth[i])) continue;
      const texel = texels[colBase + rowOf(r)];
      if (texel === 0) continue;
      depth[i] = d;
      cols[i] = shade[level + texel];
      drawn = true;
      if (r < this.#drawnTop) this.#drawnTop = r;
      if (r > this.#drawnBot) this.#drawnBot = r;
    }
    if (drawn) this.#walls++;
  }
}
