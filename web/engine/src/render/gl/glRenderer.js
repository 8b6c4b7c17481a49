// The arena drawn with WebGL2, to look like the column view from the same
// data: the level geometry in chunks from the world mesher, the doors and
// thin walls, the spell walls, the sky, and the see-through surfaces blended
// exactly through the arena's translucency tables. Textures hold palette
// indices (one array layer per distinct frame); colours come from the colour
// tables at the light level of the arena's light map, so a Classic frame
// decodes to the same (level, texel) as the software view's.
//
// Billboards, the post-effect chain and the choice of renderer belong to the
// view that owns this renderer; until they are attached `render` draws the
// world alone.
//
// Offers: every method of the drawer interface (render/drawer.js); `render`
// answers false while the context is lost or before a world is set. Besides,
// the hit scan, the screen point of a world point and the frame statistics.
// It draws with every field of the view record but `perspective` (its
// camera always looks in true perspective).
// Leaves out: drawing without WebGL2 (the constructor throws), and keeping
// its world across `dispose`, which gives the context back for good.

import { moodBase, moodSkyPixel, moodSkyPixels } from "../../world/mood.js";
import { pickTarget } from "../column/columnRenderer.js";
import { paintNameplates } from "../nameplates.js";
import { CHUNK, FLOOR, WorldMesher, beyondGrid } from "./worldMesher.js";
import { ShaderPrograms, tintColour } from "./shaders.js";
import { PostFxChain } from "./postFx.js";
import { GlSprites } from "./glSprites.js";
import { UNIT, frameUniforms, makeTexture } from "./glCommon.js";
import { GRAPHICS_PRESETS } from "../graphicsPresets.js";
import { requireView } from "../drawer.js";
import { NEAR, boxOutOfView, cameraOf, clearCamera, screenPointOf, wallDistanceAhead } from "./glCamera.js";
import {
  ID_COUNT, LEVELS, capOf, glassTable, infoOf, layerSizeFor, lightUploadPlan, memberFor, packedColours, resampleLevel, tableForMood,
} from "./glTables.js";

const CELL = 64;
const DEFAULT_FOV = 2 * Math.atan(210 / 225);
const MIN_WIDTH = 64;
const MIN_HEIGHT = 48;
const MIN_LAYERS = 32;
const LAYER_SPARE = 48;
const FIRST_TABLES = 16;
const MAX_MARKS = 255;
const FIRST_WALL_ID = 256;
const FLOATS = 9;
const MOOD_KEYS = 8;
const SKY_RGB = [20, 28, 42];
const KEYED = 1;
const GLASS = 1024;

// The preset a renderer starts with until its owner assigns one.
const CLASSIC = GRAPHICS_PRESETS.classic;

function clock() {
  return globalThis.performance?.now() ?? Date.now();
}

// A growable float array reused from frame to frame.
class Floats {
  a = new Float32Array(4096);
  n = 0;

  push(...values) {
    if (this.n + values.length > this.a.length) {
      const grown = new Float32Array(this.a.length * 2);
      grown.set(this.a);
      this.a = grown;
    }
    for (const v of values) this.a[this.n++] = v;
  }
}

export class GlRenderer {
  sky = null;
  spellWalls = [];
  graphics = CLASSIC;
  post = null;
  viewTint = null;
  bufferSize = null;
  fov = DEFAULT_FOV;
  pixelRatio = 1;
  resolutionScale = 0.75;
  names = { canvas: null, scale: 1, sizeWidth: 0, shadow: "#000" };
  onContextChange = null;
  lost = false;
  buildMs = 0;
  stats = {
    ms: 0, gpuMs: NaN, drawCalls: 0, triangles: 0, sprites: 0, fxSprites: 0, chunksRebuilt: 0, chunksStale: 0, chunksDrawn: 0,
    fxWalls: 0, msLight: 0, msSprites: 0, msBlended: 0, msPost: 0, layers: 0, layerSize: 0, width: 0, height: 0, lost: false, post: "off",
    artTextures: 0,
  };

  #gl;
  #programs;
  #grid = null;
  #bank = null;
  #sprites = null;
  #doors = null;
  #lighting = null;
  #translucency = null;
  #mood = 0;
  #mesher = null;
  #chunks = [];
  #heights = null;
  #cam = null;
  #lastCam = null;

  // GPU objects, rebuilt after a lost context.
  #texArray = null;
  #layerSize = 0;
  #layerCap = 0;
  #layerHint = MIN_LAYERS;
  #layers = new Map();
  #chains = new WeakMap();
  #hdPack = undefined;
  #idTex = null;
  #ids = new Int32Array(ID_COUNT * 4);
  #idsSent = null;
  #colTex = null;
  #gainTex = null;
  #tableCap = FIRST_TABLES;
  #bands = new Map();
  #bandMood = 0;
  #plain = new WeakMap();
  #moodTables = new WeakMap();
  #lightTex = null;
  #lightSize = null;
  #lightTable = null;
  #lightWatch = null;
  #skyTex = null;
  #skyKey = { sky: null, base: -1 };
  #skyAvg = { top: [0, 0, 0], bottom: [0, 0, 0] };
  #traTex = null;
  #tintTex = null;
  #glassTex = null;
  #tableIndex = new Map();
  #sceneTex = null;
  #sceneSize = [0, 0];
  #emptyVao = null;
  #thinBuf = null;
  #thinVao = null;
  #seeBuf = null;
  #seeVao = null;
  #plainThins = new Floats();
  #seeThins = new Floats();
  #beyond = new Floats();
  #beyondBuf = null;
  #beyondVao = null;
  #timer = null;
  #query = null;
  #nameBoxes = [];
  #chain = null;
  #billboards = null;
  #fxFaces = [];
  #flags = { far: false, tint: false };
  #tint = null;
  #hasLight = false;
  #softReady = false;

  constructor(canvas, { force = false, onContextChange = null } = {}) {
    const gl = canvas?.getContext?.("webgl2", {
      antialias: false, alpha: false, depth: true, stencil: true, powerPreference: "high-performance", failIfMajorPerformanceCaveat: !force,
    });
    if (!gl) throw new Error("WebGL2 unavailable");
    this.canvas = canvas;
    this.onContextChange = onContextChange;
    this.#gl = gl;
    this.onLost = (event) => {
      event.preventDefault();
      this.lost = true;
      this.stats.lost = true;
      this.onContextChange?.(true);
    };
    this.onRestored = () => {
      this.#initGpu();
      this.lost = false;
      this.stats.lost = false;
      this.onContextChange?.(false);
    };
    canvas.addEventListener?.("webglcontextlost", this.onLost);
    canvas.addEventListener?.("webglcontextrestored", this.onRestored);
    this.#initGpu();
  }

  get isLost() {
    return this.lost;
  }

  // ---- GPU state.

  #initGpu() {
    const gl = this.#gl;
    this.#programs = new ShaderPrograms(gl);
    this.#chain = new PostFxChain(gl, this.#programs);
    this.#billboards = new GlSprites(gl, this.#spriteHost());
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    this.#timer = gl.getExtension("EXT_disjoint_timer_query_webgl2");
    this.#query = null;
    this.#texArray = null;
    this.#layerSize = 0;
    this.#layerCap = 0;
    this.#layers = new Map();
    this.#idTex = this.#texture2d(gl.RGBA32I, ID_COUNT, 1, gl.RGBA_INTEGER, gl.INT, null);
    this.#idsSent = null;
    this.#colTex = null;
    this.#gainTex = null;
    this.#bands = new Map();
    this.#allocTables(FIRST_TABLES);
    this.#lightTex = this.#texture2d(gl.R32I, 1, 1, gl.RED_INTEGER, gl.INT, new Int32Array([32]));
    this.#lightSize = null;
    this.#skyTex = null;
    this.#skyKey = { sky: null, base: -1 };
    this.#traTex = this.#texture2d(gl.R8UI, 1, 1, gl.RED_INTEGER, gl.UNSIGNED_BYTE, new Uint8Array(1));
    this.#tintTex = this.#texture2d(gl.RGBA8, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
    this.#glassTex = this.#texture2d(gl.RGBA8, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
    this.#sceneTex = null;
    this.#sceneSize = [0, 0];
    this.#emptyVao = gl.createVertexArray();
    [this.#thinBuf, this.#thinVao] = this.#floatLayout();
    [this.#seeBuf, this.#seeVao] = this.#floatLayout();
    [this.#beyondBuf, this.#beyondVao] = this.#floatLayout();
    if (this.#translucency) this.setTranslucency(this.#translucency);
    // Buffers of a lost context are gone with it: every chunk goes up again.
    for (const chunk of this.#chunks) {
      chunk.vbo = null;
      chunk.vao = null;
      if (chunk.mesh) this.#upload(chunk, chunk.mesh);
    }
  }

  #texture2d(internal, width, height, format, type, data) {
    return makeTexture(this.#gl, { internal, width, height, format, type, data });
  }

  #floatLayout() {
    const gl = this.#gl;
    const buf = gl.createBuffer();
    const vao = gl.createVertexArray();
    gl.bindVertexArray(vao);
    gl.bindBuffer(gl.ARRAY_BUFFER, buf);
    const stride = FLOATS * 4;
    const parts = [3, 2, 2, 1, 1];
    let offset = 0;
    parts.forEach((size, loc) => {
      gl.enableVertexAttribArray(loc);
      gl.vertexAttribPointer(loc, size, gl.FLOAT, false, stride, offset);
      offset += size * 4;
    });
    gl.bindVertexArray(null);
    return [buf, vao];
  }

  // ---- World and setters.

  setWorld(grid, textureBank, spriteBank) {
    const t0 = clock();
    for (const chunk of this.#chunks) this.#dropChunk(chunk);
    this.#grid = grid ?? null;
    this.#bank = textureBank ?? null;
    if (spriteBank) this.#sprites = spriteBank;
    this.#chunks = [];
    this.#layers = new Map();
    this.#texArray = null;
    this.#layerSize = 0;
    this.#layerCap = 0;
    this.#idsSent = null;
    this.#hdPack = textureBank?.hdPack;
    this.#mesher = new WorldMesher();
    if (!grid) return;
    const across = Math.ceil(grid.width / CHUNK);
    const down = Math.ceil(grid.height / CHUNK);
    for (let cy = 0; cy < down; cy++) {
      for (let cx = 0; cx < across; cx++) {
        const chunk = { cx, cy, mesh: null, data: null, vbo: null, vao: null, vertices: 0, box: null, stale: false };
        this.#chunks.push(chunk);
        this.#upload(chunk, this.#mesher.build(grid, cx, cy));
      }
    }
    this.#heights = this.#snapshot();
    this.buildMs = clock() - t0;
  }

  setSpriteBank(bank) {
    this.#sprites = bank ?? null;
  }

  setDoors(doors) {
    this.#doors = doors ?? null;
  }

  setLighting(lighting) {
    this.#lightWatch?.close?.();
    this.#lighting = lighting ?? null;
    this.#lightWatch = lighting?.watchDirty?.() ?? null;
    this.#lightTable = null;
    this.#lightSize = null;
  }

  setTranslucency(table) {
    this.#translucency = table ?? null;
    this.#tableIndex = new Map();
    if (!table) return;
    const gl = this.#gl;
    const numbers = table.tables?.() ?? [];
    numbers.forEach((n, i) => this.#tableIndex.set(n, i));
    gl.deleteTexture(this.#traTex);
    this.#traTex = this.#texture2d(gl.R8UI, 256, 256, gl.RED_INTEGER, gl.UNSIGNED_BYTE, table.lookupTable);
    const rows = numbers.map((n) => table.tableRgba(n));
    const tint = new Uint8Array(Math.max(1, rows.length) * LEVELS * 256 * 4);
    rows.forEach((rgba, i) => tint.set(rgba, i * LEVELS * 256 * 4));
    gl.deleteTexture(this.#tintTex);
    this.#tintTex = this.#texture2d(gl.RGBA8, 256, Math.max(1, rows.length) * LEVELS, gl.RGBA, gl.UNSIGNED_BYTE, tint);
    const glass = rows.length ? glassTable(rows) : new Uint8Array(LEVELS * 4);
    gl.deleteTexture(this.#glassTex);
    this.#glassTex = this.#texture2d(gl.RGBA8, LEVELS, Math.max(1, rows.length), gl.RGBA, gl.UNSIGNED_BYTE, glass);
  }

  setMood(code) {
    this.#mood = code | 0;
  }

  setView(view) {
    requireView(view, "the GPU view's record");
    this.sky = view.sky;
    this.spellWalls = view.spellWalls;
    this.viewTint = view.tint;
    this.graphics = view.graphics;
    this.post = view.post;
    this.bufferSize = view.bufferSize;
    this.fov = view.fov;
    this.names = { ...view.names };
  }

  get mood() {
    return this.#mood;
  }

  // ---- Chunks.

  #snapshot() {
    const grid = this.#grid;
    const out = new Int16Array(grid.width * grid.height * 3);
    for (let k = 0, f = 0; k < out.length; k += 3, f += 19) {
      out[k] = grid.cells[f + 3];
      out[k + 1] = grid.cells[f + 4];
      out[k + 2] = grid.cells[f + 5];
    }
    return out;
  }

  #dropChunk(chunk) {
    if (!chunk) return;
    const gl = this.#gl;
    if (chunk.vbo) gl.deleteBuffer(chunk.vbo);
    if (chunk.vao) gl.deleteVertexArray(chunk.vao);
    chunk.vbo = null;
    chunk.vao = null;
  }

  #upload(chunk, mesh) {
    const gl = this.#gl;
    chunk.mesh = mesh;
    chunk.data = mesh.data;
    chunk.vertices = mesh.vertices;
    if (!chunk.vbo) {
      chunk.vbo = gl.createBuffer();
      chunk.vao = gl.createVertexArray();
      gl.bindVertexArray(chunk.vao);
      gl.bindBuffer(gl.ARRAY_BUFFER, chunk.vbo);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribIPointer(0, 4, gl.UNSIGNED_SHORT, 8, 0);
      gl.bindVertexArray(null);
    }
    gl.bindBuffer(gl.ARRAY_BUFFER, chunk.vbo);
    gl.bufferData(gl.ARRAY_BUFFER, mesh.data, gl.STATIC_DRAW);
    const d = mesh.data;
    if (d.length === 0) {
      chunk.box = null;
      return;
    }
    const box = [Infinity, Infinity, Infinity, -Infinity, -Infinity, -Infinity];
    for (let k = 0; k < d.length; k += 4) {
      const x = d[k] / 4;
      const y = d[k + 1] / 4;
      const z = ((d[k + 2] << 16) >> 16) / 4;
      if (x < box[0]) box[0] = x;
      if (y < box[1]) box[1] = y;
      if (z < box[2]) box[2] = z;
      if (x > box[3]) box[3] = x;
      if (y > box[4]) box[4] = y;
      if (z > box[5]) box[5] = z;
    }
    chunk.box = [box[0] - 0.5, box[1] - 0.5, box[2] - 0.5, box[3] + 0.5, box[4] + 0.5, box[5] + 0.5];
  }

  // Marks the chunks whose cells (or whose neighbours' cells) changed height.
  #findStale() {
    const grid = this.#grid;
    const cells = grid.cells;
    const snap = this.#heights;
    const across = Math.ceil(grid.width / CHUNK);
    const mark = (x, y) => {
      if (x < 0 || y < 0 || x >= grid.width || y >= grid.height) return;
      const chunk = this.#chunks[Math.floor(y / CHUNK) * across + Math.floor(x / CHUNK)];
      if (chunk) chunk.stale = true;
    };
    for (let k = 0, f = 0, i = 0; k < snap.length; k += 3, f += 19, i++) {
      if (snap[k] === cells[f + 3] && snap[k + 1] === cells[f + 4] && snap[k + 2] === cells[f + 5]) continue;
      snap[k] = cells[f + 3];
      snap[k + 1] = cells[f + 4];
      snap[k + 2] = cells[f + 5];
      const x = i % grid.width;
      const y = Math.floor(i / grid.width);
      mark(x, y);
      mark(x - 1, y);
      mark(x + 1, y);
      mark(x, y - 1);
      mark(x, y + 1);
    }
  }

  // ---- Colour tables.

  #allocTables(capacity) {
    const gl = this.#gl;
    if (this.#colTex) gl.deleteTexture(this.#colTex);
    if (this.#gainTex) gl.deleteTexture(this.#gainTex);
    this.#tableCap = capacity;
    this.#colTex = this.#texture2d(gl.RGBA8, 256, LEVELS * capacity, gl.RGBA, gl.UNSIGNED_BYTE, null);
    this.#gainTex = this.#texture2d(gl.RGBA16F, LEVELS, capacity, gl.RGBA, gl.FLOAT, null);
    for (const [table, band] of this.#bands) this.#uploadBand(table, band);
  }

  #plainOf(table) {
    let plain = this.#plain.get(table);
    if (!plain) {
      plain = packedColours(table);
      this.#plain.set(table, plain);
    }
    return plain;
  }

  // A table's colours and gains under the mood, cached for the newest few
  // mood codes (a flickering mood gives many).
  #moodOf(table) {
    const mood = this.#mood;
    let byMood = this.#moodTables.get(table);
    if (!byMood) {
      byMood = new Map();
      this.#moodTables.set(table, byMood);
    }
    let entry = byMood.get(mood);
    if (!entry) {
      entry = tableForMood(this.#plainOf(table), mood);
      byMood.set(mood, entry);
      if (byMood.size > MOOD_KEYS) byMood.delete(byMood.keys().next().value);
    }
    return entry;
  }

  #uploadBand(table, band) {
    const gl = this.#gl;
    const { colours, gains } = this.#moodOf(table);
    gl.bindTexture(gl.TEXTURE_2D, this.#colTex);
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, band * LEVELS, 256, LEVELS, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(colours.buffer, colours.byteOffset, colours.byteLength));
    const row = new Float32Array(LEVELS * 4);
    for (let l = 0; l < LEVELS; l++) {
      row[4 * l] = gains[3 * l];
      row[4 * l + 1] = gains[3 * l + 1];
      row[4 * l + 2] = gains[3 * l + 2];
      row[4 * l + 3] = 1;
    }
    gl.bindTexture(gl.TEXTURE_2D, this.#gainTex);
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, band, LEVELS, 1, gl.RGBA, gl.FLOAT, row);
  }

  // The first row of a frame's colour table in the colour texture, or
  // nothing when no table is loaded at all.
  #rowOf(frame) {
    const table = this.#bank.colFor(frame);
    if (!table) return undefined;
    return this.#rowOfTable(table);
  }

  #rowOfTable(table) {
    let band = this.#bands.get(table);
    if (band === undefined) {
      band = this.#bands.size;
      if (band >= this.#tableCap) {
        this.#bands.set(table, band);
        this.#allocTables(this.#tableCap * 2);
      } else {
        this.#bands.set(table, band);
        this.#uploadBand(table, band);
      }
    }
    return band * LEVELS;
  }

  // ---- Texture layers.

  #chainOf(frame) {
    if (frame.lod) return [frame, ...frame.lod];
    if (frame.translucent || Math.min(frame.width, frame.height) <= 8) return [frame];
    let chain = this.#chains.get(frame);
    if (!chain) {
      const table = this.#bank.colFor(frame);
      const palette = table ? this.#plainOf(table).subarray(32 * 256, 33 * 256) : null;
      chain = this.#bank.indexedMipChain?.(frame, palette, frame.columns.includes(0)) ?? [frame];
      this.#chains.set(frame, chain);
    }
    return chain;
  }

  #fillLayer(frame, layer) {
    const gl = this.#gl;
    const chain = this.#chainOf(frame);
    gl.bindTexture(gl.TEXTURE_2D_ARRAY, this.#texArray);
    for (let level = 0, size = this.#layerSize; size >= 1; level++, size >>= 1) {
      const data = resampleLevel(memberFor(chain, size), size);
      gl.texSubImage3D(gl.TEXTURE_2D_ARRAY, level, 0, 0, layer, size, size, 1, gl.RED_INTEGER, gl.UNSIGNED_BYTE, data);
    }
  }

  #allocLayers(size, capacity) {
    const gl = this.#gl;
    if (this.#texArray) gl.deleteTexture(this.#texArray);
    const tex = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D_ARRAY, tex);
    gl.texStorage3D(gl.TEXTURE_2D_ARRAY, Math.log2(size) + 1, gl.R8UI, size, size, capacity);
    gl.texParameteri(gl.TEXTURE_2D_ARRAY, gl.TEXTURE_MIN_FILTER, gl.NEAREST_MIPMAP_NEAREST);
    gl.texParameteri(gl.TEXTURE_2D_ARRAY, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D_ARRAY, gl.TEXTURE_WRAP_S, gl.REPEAT);
    gl.texParameteri(gl.TEXTURE_2D_ARRAY, gl.TEXTURE_WRAP_T, gl.REPEAT);
    this.#texArray = tex;
    this.#layerSize = size;
    this.#layerCap = capacity;
    for (const [frame, layer] of this.#layers) this.#fillLayer(frame, layer);
  }

  #layerOf(frame) {
    const known = this.#layers.get(frame);
    if (known !== undefined) return known;
    const coarse = !!globalThis.matchMedia?.("(pointer: coarse)")?.matches;
    const need = layerSizeFor(Math.max(frame.width, frame.height), coarse);
    const count = this.#layers.size;
    if (!this.#texArray || need > this.#layerSize || count >= this.#layerCap) {
      const capacity = Math.max(MIN_LAYERS, this.#layerHint, Math.ceil(1.5 * this.#layerCap), count + 16);
      this.#allocLayers(Math.max(need, this.#layerSize), capacity);
    }
    this.#layers.set(frame, count);
    this.#fillLayer(frame, count);
    return count;
  }

  #setId(id, frame) {
    const at = 4 * id;
    const row = frame ? this.#rowOf(frame) : undefined;
    if (!frame || row === undefined) {
      this.#ids.fill(0, at, at + 4);
      return false;
    }
    this.#ids[at] = this.#layerOf(frame);
    this.#ids[at + 1] = row;
    this.#ids[at + 2] = infoOf(frame);
    this.#ids[at + 3] = capOf(this.#layerSize, frame);
    return true;
  }

  // ---- Light and sky.

  #uploadLight() {
    const lighting = this.#lighting;
    if (!lighting) return false;
    const gl = this.#gl;
    const table = lighting.table();
    const { width, height, levels } = table;
    const rects = this.#lightWatch?.take?.() ?? [];
    const sameMap = this.#lightTable === levels && this.#lightSize?.[0] === width && this.#lightSize?.[1] === height;
    const plan = sameMap ? lightUploadPlan(rects, width, height) : null;
    if (!sameMap) {
      gl.deleteTexture(this.#lightTex);
      this.#lightTex = this.#texture2d(gl.R32I, width, height, gl.RED_INTEGER, gl.INT, levels);
      this.#lightTable = levels;
      this.#lightSize = [width, height];
      return true;
    }
    gl.bindTexture(gl.TEXTURE_2D, this.#lightTex);
    if (!plan) {
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, width, height, gl.RED_INTEGER, gl.INT, levels);
      return true;
    }
    for (const [x0, y0, x1, y1] of plan) {
      const w = x1 - x0 + 1;
      const h = y1 - y0 + 1;
      const part = new Int32Array(w * h);
      for (let y = 0; y < h; y++) part.set(levels.subarray((y0 + y) * width + x0, (y0 + y) * width + x0 + w), y * w);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, x0, y0, w, h, gl.RED_INTEGER, gl.INT, part);
    }
    return true;
  }

  #uploadSky() {
    const sky = this.sky;
    if (!sky || !(sky.width > 0) || !(sky.height > 0)) return false;
    const base = moodBase(this.#mood);
    const key = this.#skyKey;
    if (key.sky === sky && key.base === base && this.#skyTex) return true;
    const gl = this.#gl;
    let pixels;
    if (sky.indices && sky.palette) {
      let palette = sky.palette;
      if (!(palette instanceof Uint32Array)) {
        palette = new Uint32Array(256);
        for (let i = 0; i < 256; i++) palette[i] = ((255 << 24) | (sky.palette[3 * i + 2] << 16) | (sky.palette[3 * i + 1] << 8) | sky.palette[3 * i]) >>> 0;
      }
      const tinted = base ? moodSkyPixels(palette, base) : palette;
      pixels = new Uint32Array(sky.width * sky.height);
      for (let i = 0; i < pixels.length; i++) pixels[i] = tinted[sky.indices[i]];
    } else if (sky.abgr) {
      pixels = base ? moodSkyPixels(sky.abgr, base) : sky.abgr;
    } else {
      return false;
    }
    if (this.#skyTex) gl.deleteTexture(this.#skyTex);
    const tex = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, tex);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, sky.width, sky.height, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(pixels.buffer, pixels.byteOffset, sky.width * sky.height * 4));
    gl.generateMipmap(gl.TEXTURE_2D);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.REPEAT);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    this.#skyTex = tex;
    const average = (row) => {
      const sum = [0, 0, 0];
      for (let x = 0; x < sky.width; x++) {
        const p = pixels[row * sky.width + x];
        sum[0] += p & 255;
        sum[1] += (p >>> 8) & 255;
        sum[2] += (p >>> 16) & 255;
      }
      return sum.map((v) => v / sky.width / 255);
    };
    this.#skyAvg = { top: average(0), bottom: average(sky.height - 1) };
    key.sky = sky;
    key.base = base;
    return true;
  }

  // ---- Frames.

  #size() {
    const canvas = this.canvas;
    let w;
    let h;
    if (this.bufferSize) {
      w = this.bufferSize.width;
      h = this.bufferSize.height;
    } else {
      const k = this.resolutionScale * this.pixelRatio;
      w = Math.floor((canvas.clientWidth || canvas.width) * k);
      h = Math.floor((canvas.clientHeight || canvas.height) * k);
    }
    w = Math.max(MIN_WIDTH, Math.floor(Number(w) || 0));
    h = Math.max(MIN_HEIGHT, Math.floor(Number(h) || 0));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    return [w, h];
  }

  #gpuTimer() {
    const gl = this.#gl;
    const ext = this.#timer;
    if (!ext) return false;
    if (this.#query) {
      const ready = gl.getQueryParameter(this.#query, gl.QUERY_RESULT_AVAILABLE);
      if (!ready) return false;
      const disjoint = gl.getParameter(ext.GPU_DISJOINT_EXT);
      if (!disjoint) {
        const ms = gl.getQueryParameter(this.#query, gl.QUERY_RESULT) / 1e6;
        this.stats.gpuMs = Number.isNaN(this.stats.gpuMs) ? ms : 0.7 * this.stats.gpuMs + 0.3 * ms;
      }
      gl.deleteQuery(this.#query);
      this.#query = null;
    }
    this.#query = gl.createQuery();
    gl.beginQuery(ext.TIME_ELAPSED_EXT, this.#query);
    return true;
  }

  render(cam, billboards = [], now = 0) {
    const gl = this.#gl;
    if (this.lost || gl.isContextLost() || !this.#grid || !this.#bank || !this.#programs) return false;
    const t0 = clock();
    const stats = this.stats;
    const preset = this.graphics ?? CLASSIC;
    stats.drawCalls = 0;
    stats.triangles = 0;
    stats.sprites = 0;
    stats.fxSprites = 0;
    stats.fxWalls = 0;
    stats.chunksRebuilt = 0;
    stats.msSprites = 0;
    stats.msPost = 0;
    stats.post = "off";
    // 1. GPU time of an earlier frame, and this frame's query.
    const timing = this.#gpuTimer();
    // 2. A new HD pack: every frame takes a new layer.
    if (this.#bank.hdPack !== this.#hdPack) {
      this.#hdPack = this.#bank.hdPack;
      if (this.#texArray) gl.deleteTexture(this.#texArray);
      this.#texArray = null;
      this.#layerSize = 0;
      this.#layerCap = 0;
      this.#layers = new Map();
      this.#layerHint = (this.#bank.nativeFrames?.length ?? 0) + LAYER_SPARE;
    }
    // 3. Buffer, viewport and camera.
    const [W, H] = this.#size();
    gl.viewport(0, 0, W, H);
    const seen = clearCamera(this.#grid, cam);
    const c = cameraOf(seen, W, H, this.fov);
    this.#cam = c;
    this.#lastCam = seen;
    stats.width = W;
    stats.height = H;
    // 4. The post chain draws the frame off screen when the preset and the
    // server allow it.
    const chain = this.#chain;
    let post = false;
    if (preset.postFx && this.post) {
      post = chain.begin(W, H, this.post);
      if (post) stats.post = chain.label;
      else if (chain.failed) stats.post = chain.label;
      else if (this.post.on === false) stats.post = "off (server)";
    }
    if (!post) gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    // 5. Programs; with the chain running the tint is applied once, in its
    // composite.
    const far = !!preset.stipple || preset.drawCells > 0;
    const tint = this.viewTint ?? null;
    const flags = { far, tint: !!tint && !post };
    this.#flags = flags;
    this.#tint = flags.tint ? tint : null;
    this.#softReady = false;
    const limit = preset.drawCells > 0 ? preset.drawCells * CELL : 0;
    // 6. Colour tables under a new mood.
    if (this.#bandMood !== this.#mood) {
      this.#bandMood = this.#mood;
      for (const [table, band] of this.#bands) this.#uploadBand(table, band);
    }
    // 7. Stale chunks in view are rebuilt.
    this.#findStale();
    let stale = 0;
    for (const chunk of this.#chunks) {
      if (!chunk.stale) continue;
      const x0 = chunk.cx * CHUNK * CELL - 1;
      const y0 = chunk.cy * CHUNK * CELL - 1;
      const x1 = (chunk.cx + 1) * CHUNK * CELL + 1;
      const y1 = (chunk.cy + 1) * CHUNK * CELL + 1;
      if (boxOutOfView(c, x0, y0, -8193, x1, y1, 8192)) {
        stale++;
        continue;
      }
      chunk.stale = false;
      const mesh = this.#mesher.build(this.#grid, chunk.cx, chunk.cy);
      if (mesh.data !== chunk.data) this.#upload(chunk, mesh);
      stats.chunksRebuilt++;
    }
    stats.chunksStale = stale;
    // 8, 9. Thin walls and spell walls.
    const used = new Set();
    for (const chunk of this.#chunks) for (const id of chunk.mesh?.textures ?? []) if (id <= 255) used.add(id);
    const seeList = [];
    this.#plainThins.n = 0;
    this.#seeThins.n = 0;
    this.#fxFaces = [];
    this.#buildThins(c, now, preset, used, seeList);
    this.#buildBeyond(c, used);
    this.#buildSpellWalls(c, now, preset, seeList);
    // 10. The id table.
    for (const id of used) this.#setId(id, this.#bank.get(id, now));
    if (!this.#idsSent || this.#ids.some((v, i) => v !== this.#idsSent[i])) {
      gl.bindTexture(gl.TEXTURE_2D, this.#idTex);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, ID_COUNT, 1, gl.RGBA_INTEGER, gl.INT, this.#ids);
      this.#idsSent = this.#ids.slice();
    }
    // 11. Light, a colour table at least, the clear colour.
    const tLight = clock();
    const hasLight = this.#uploadLight();
    this.#hasLight = hasLight;
    stats.msLight = clock() - tLight;
    if (this.#bands.size === 0 && this.#bank.defaultCol) this.#rowOf({ colorTable: undefined });
    if (!this.#texArray) this.#allocLayers(1, MIN_LAYERS);
    const base = moodBase(this.#mood);
    const plainSky = base ? moodSkyPixel(((255 << 24) | (SKY_RGB[2] << 16) | (SKY_RGB[1] << 8) | SKY_RGB[0]) >>> 0, base) : null;
    let clear = plainSky === null ? SKY_RGB.map((v) => v / 255) : [plainSky & 255, (plainSky >>> 8) & 255, (plainSky >>> 16) & 255].map((v) => v / 255);
    if (tint && !post) clear = tintColour(clear, tint);
    gl.disable(gl.BLEND);
    gl.disable(gl.CULL_FACE);
    gl.disable(gl.STENCIL_TEST);
    gl.colorMask(true, true, true, true);
    gl.depthMask(true);
    gl.stencilMask(0xff);
    gl.clearColor(clear[0], clear[1], clear[2], 1);
    gl.clearDepth(1);
    gl.clearStencil(0);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT | gl.STENCIL_BUFFER_BIT);
    this.#bindTextures();
    // 12. The sky.
    if (this.#uploadSky()) {
      const sky = this.#programs.get("sky", { tint: !!tint });
      gl.useProgram(sky.program);
      gl.activeTexture(gl.TEXTURE0 + UNIT.sky);
      gl.bindTexture(gl.TEXTURE_2D, this.#skyTex);
      const smooth = !!preset.smoothTextures;
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, smooth ? gl.LINEAR_MIPMAP_LINEAR : gl.NEAREST_MIPMAP_LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, smooth ? gl.LINEAR : gl.NEAREST);
      sky.set("uSky", UNIT.sky);
      sky.set("uFwd", c.fwd);
      sky.set("uRight", c.right);
      sky.set("uUp", c.up);
      sky.set("uTan", [c.tx, c.ty]);
      sky.set("uViewport", [W, H]);
      sky.set("uSkyGeom", [this.sky.width, this.sky.height, this.sky.horizonRow, this.sky.pixelsPerRadian]);
      sky.set("uTopAvg", this.#skyAvg.top);
      sky.set("uBotAvg", this.#skyAvg.bottom);
      sky.set("uYaw", c.yaw);
      this.#tintUniforms(sky, tint);
      gl.disable(gl.DEPTH_TEST);
      gl.depthMask(false);
      gl.bindVertexArray(this.#emptyVao);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
      stats.drawCalls++;
      stats.triangles++;
    }
    // 13. Opaque level geometry, then the plain thin and spell-wall buffer.
    gl.enable(gl.DEPTH_TEST);
    gl.depthFunc(gl.LEQUAL);
    gl.depthMask(true);
    const packed = this.#programs.get("packedWorld", flags);
    this.#worldUniforms(packed, c, preset, hasLight, tint, limit, 0);
    let drawn = 0;
    for (const chunk of this.#chunks) {
      if (!chunk.vertices || !chunk.box) continue;
      const [x0, y0, z0, x1, y1, z1] = chunk.box;
      if (boxOutOfView(c, x0, y0, z0, x1, y1, z1)) continue;
      if (limit > 0) {
        const dx = Math.max(x0 - c.eye[0], 0, c.eye[0] - x1);
        const dy = Math.max(y0 - c.eye[1], 0, c.eye[1] - y1);
        if (Math.hypot(dx, dy) > limit) continue;
      }
      gl.bindVertexArray(chunk.vao);
      gl.drawArrays(gl.TRIANGLES, 0, chunk.vertices);
      stats.drawCalls++;
      stats.triangles += chunk.vertices / 3;
      drawn++;
    }
    stats.chunksDrawn = drawn;
    const world = this.#programs.get("world", flags);
    if (this.#plainThins.n > 0 || this.#beyond.n > 0) this.#worldUniforms(world, c, preset, hasLight, tint, limit, 0);
    if (this.#beyond.n > 0) this.#drawFloats(this.#beyondBuf, this.#beyondVao, this.#beyond);
    if (this.#plainThins.n > 0) {
      this.#drawFloats(this.#thinBuf, this.#thinVao, this.#plainThins);
    }
    // 14. Billboards: the opaque batches now, the others deferred; the
    // plates collected.
    const tSprites = clock();
    const plates = [];
    const spritesDrawn = this.#billboards.drawSprites(c, billboards, this.#fxFaces, seeList, plates, W, H, now, preset);
    stats.sprites = spritesDrawn.sprites;
    stats.fxSprites = spritesDrawn.fx;
    stats.drawCalls += spritesDrawn.draws;
    stats.artTextures = this.#billboards.artTextures;
    stats.msSprites = clock() - tSprites;
    // 16. Soft particles read a copy of the depth drawn so far.
    if (post && this.post.soft > 0 && spritesDrawn.fx > 0) this.#softReady = chain.copyDepth();
    // 15. See-through surfaces: the stencil marks of the thins, far to near.
    const tBlend = clock();
    if (seeList.length) {
      gl.bindBuffer(gl.ARRAY_BUFFER, this.#seeBuf);
      gl.bufferData(gl.ARRAY_BUFFER, this.#seeThins.a.subarray(0, this.#seeThins.n), gl.STREAM_DRAW);
      seeList.sort((a, b) => b.distance - a.distance);
      this.#worldUniforms(world, c, preset, hasLight, tint, limit, 2);
      gl.bindVertexArray(this.#seeVao);
      const thins = seeList.filter((e) => e.thin);
      const marked = thins.slice(0, MAX_MARKS);
      if (marked.length) {
        gl.enable(gl.STENCIL_TEST);
        gl.colorMask(false, false, false, false);
        gl.depthMask(false);
        gl.stencilOp(gl.KEEP, gl.KEEP, gl.REPLACE);
        marked.forEach((entry, i) => {
          entry.mark = i + 1;
          gl.stencilFunc(gl.ALWAYS, entry.mark, 0xff);
          gl.drawArrays(gl.TRIANGLES, entry.first, 6);
          stats.drawCalls++;
        });
        gl.colorMask(true, true, true, true);
      }
      // 17. The deferred entries, far to near: each copies the frame under
      // it and blends exactly.
      this.#ensureScene(W, H, post);
      this.#worldUniforms(world, c, preset, hasLight, tint, limit, 1);
      gl.stencilOp(gl.KEEP, gl.KEEP, gl.KEEP);
      gl.depthMask(false);
      let worldBound = true;
      for (let k = 0; k < seeList.length; k++) {
        const entry = seeList[k];
        if (entry.outOfView) continue;
        if (entry.sprite && !entry.seeThrough) {
          // Blended sprites of one batch on consecutive instances draw as one.
          const run = [entry.index];
          for (let next = seeList[k + 1]; next?.sprite && !next.seeThrough && next.key === entry.key && next.index === run.at(-1) + 1; next = seeList[k + 1]) {
            run.push(next.index);
            k++;
          }
          gl.disable(gl.STENCIL_TEST);
          entry.draw(run);
          stats.drawCalls++;
          worldBound = false;
          continue;
        }
        const [bx0, by0, bx1, by1] = this.#screenBox(c, entry.corners, W, H);
        if (bx1 <= bx0 || by1 <= by0) continue;
        gl.activeTexture(gl.TEXTURE0 + UNIT.scene);
        gl.bindTexture(gl.TEXTURE_2D, this.#sceneTex);
        if (post) chain.copyBox(this.#sceneTex, bx0, by0, bx1, by1);
        else gl.copyTexSubImage2D(gl.TEXTURE_2D, 0, bx0, by0, bx0, by0, bx1 - bx0, by1 - by0);
        if (entry.sprite) {
          gl.disable(gl.STENCIL_TEST);
          entry.draw();
          stats.drawCalls++;
          worldBound = false;
          continue;
        }
        if (!worldBound) {
          this.#worldUniforms(world, c, preset, hasLight, tint, limit, 1);
          gl.bindBuffer(gl.ARRAY_BUFFER, this.#seeBuf);
          gl.bindVertexArray(this.#seeVao);
          worldBound = true;
        }
        if (entry.mark) {
          gl.enable(gl.STENCIL_TEST);
          gl.stencilFunc(gl.EQUAL, entry.mark, 0xff);
        } else {
          gl.disable(gl.STENCIL_TEST);
        }
        gl.drawArrays(gl.TRIANGLES, entry.first, 6);
        stats.drawCalls++;
        stats.triangles += 2;
      }
      gl.disable(gl.STENCIL_TEST);
      gl.depthMask(true);
    }
    stats.msBlended = clock() - tBlend;
    gl.bindVertexArray(null);
    // 18. The post chain's composite, the name plates, the statistics, the
    // timer.
    if (post) {
      const tPost = clock();
      chain.finish(tint);
      stats.msPost = clock() - tPost;
    }
    this.#drawNames(plates, W);
    stats.layers = this.#layers.size;
    stats.layerSize = this.#layerSize;
    if (timing) gl.endQuery(this.#timer.TIME_ELAPSED_EXT);
    stats.ms = clock() - t0;
    return true;
  }

  #bindTextures() {
    const gl = this.#gl;
    const bind = (unit, target, tex) => {
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(target, tex);
    };
    bind(UNIT.tex, gl.TEXTURE_2D_ARRAY, this.#texArray);
    bind(UNIT.ids, gl.TEXTURE_2D, this.#idTex);
    bind(UNIT.col, gl.TEXTURE_2D, this.#colTex);
    bind(UNIT.light, gl.TEXTURE_2D, this.#lightTex);
    bind(UNIT.scene, gl.TEXTURE_2D, this.#sceneTex ?? this.#glassTex);
    bind(UNIT.tra, gl.TEXTURE_2D, this.#traTex);
    bind(UNIT.tint, gl.TEXTURE_2D, this.#tintTex);
    bind(UNIT.glass, gl.TEXTURE_2D, this.#glassTex);
  }

  // The scene copy matches the buffer it is copied from: RGBA8 from the
  // post chain's frame, RGB8 from the screen.
  #ensureScene(W, H, rgba = false) {
    if (this.#sceneTex && this.#sceneSize[0] === W && this.#sceneSize[1] === H && this.#sceneSize[2] === rgba) return;
    const gl = this.#gl;
    if (this.#sceneTex) gl.deleteTexture(this.#sceneTex);
    this.#sceneTex = rgba
      ? this.#texture2d(gl.RGBA8, W, H, gl.RGBA, gl.UNSIGNED_BYTE, null)
      : this.#texture2d(gl.RGB8, W, H, gl.RGB, gl.UNSIGNED_BYTE, null);
    this.#sceneSize = [W, H, rgba];
  }

  #tintUniforms(program, tint) {
    if (!tint) return;
    program.set("uVt1", tint.m1);
    program.set("uVt2", tint.m2);
    program.set("uVt3", tint.m3);
    program.set("uVtInv", tint.inverse);
  }

  #worldUniforms(p, c, preset, hasLight, tint, limit, pass) {
    const gl = this.#gl;
    gl.useProgram(p.program);
    p.set("uViewProj", c.viewProj);
    p.set("uView", c.view);
    p.set("uEye", c.eye);
    p.set("uFwdXY", [c.fwd[0], c.fwd[1]]);
    p.set("uProjDist", c.distance);
    p.set("uLodBias", 0);
    p.set("uFilter", !!preset.smoothTextures);
    p.set("uPass", pass);
    p.set("uTex", UNIT.tex);
    p.set("uIds", UNIT.ids);
    frameUniforms(p, c, preset, hasLight, limit);
    this.#tintUniforms(p, tint);
  }

  #drawFloats(buf, vao, floats) {
    const gl = this.#gl;
    gl.bindBuffer(gl.ARRAY_BUFFER, buf);
    gl.bufferData(gl.ARRAY_BUFFER, floats.a.subarray(0, floats.n), gl.STREAM_DRAW);
    gl.bindVertexArray(vao);
    const count = floats.n / FLOATS;
    gl.drawArrays(gl.TRIANGLES, 0, count);
    this.stats.drawCalls++;
    this.stats.triangles += count / 3;
  }

  // A quad of nine-float vertices, corners p (x, y, z) with (s, t).
  static #quad(out, corners, id, flags) {
    for (const k of [0, 1, 2, 0, 2, 3]) {
      const [x, y, z, s, t] = corners[k];
      out.push(x, y, z, s, t, 0, 0, id, flags);
    }
  }

  #buildThins(c, now, preset, used, seeList) {
    const doors = this.#doors;
    if (!doors) return;
    const trans = this.#translucency;
    const low = !!preset.stipple;
    const thins = doors.allThins();
    for (let slot = 0; slot < thins.length; slot++) {
      const thin = thins[slot];
      if (!thin || thin.texture === 255 || thin.texture === undefined) continue;
      const height = thin.height ?? 0;
      if (!(height > 0) || (thin.x1 === thin.x2 && thin.y1 === thin.y2)) continue;
      const door = doors.door(slot);
      const open = door ? (door.managed ? 0 : door.openness ?? 0) : 0;
      if (open >= 1) continue;
      const frame = this.#bank.get(thin.texture, now);
      if (!frame) continue;
      used.add(thin.texture & 511);
      const length = thin.length?.() || 64;
      const L = thin.effectiveTexlength?.() || length;
      const ex = thin.x1 + (1 - open) * (thin.x2 - thin.x1);
      const ey = thin.y1 + (1 - open) * (thin.y2 - thin.y1);
      const z0 = thin.z ?? 0;
      const z1 = z0 + height;
      const t0 = (open * length) / L;
      const t1 = length / L;
      const see = !!frame.translucent && !!trans?.has(thin.unk60) && this.#tableIndex.has(thin.unk60);
      const corners = [[thin.x1, thin.y1, z0, 1, t0], [ex, ey, z0, 1, t1], [ex, ey, z1, 0, t1], [thin.x1, thin.y1, z1, 0, t0]];
      if (see && !low) {
        const flags = KEYED | (this.#tableIndex.get(thin.unk60) << 3);
        const first = this.#seeThins.n / FLOATS;
        GlRenderer.#quad(this.#seeThins, corners, thin.texture, flags);
        const mx = (thin.x1 + ex) / 2;
        const my = (thin.y1 + ey) / 2;
        const mz = (z0 + z1) / 2;
        const distance = Math.hypot(mx - c.eye[0], my - c.eye[1], mz - c.eye[2]);
        seeList.push({ thin: true, distance, first, corners, outOfView: this.#quadOut(c, corners) });
        continue;
      }
      let flags = KEYED;
      if (see) flags |= (this.#tableIndex.get(thin.unk60) << 3) | GLASS;
      else flags |= Math.min(127, Math.max(0, thin.lightOffset | 0)) << 3;
      GlRenderer.#quad(this.#plainThins, corners, thin.texture, flags);
    }
  }

  // The border cells' surfaces going on beyond the grid, as the column view
  // draws them; texture coordinates as the chunks' flats derive theirs.
  #buildBeyond(c, used) {
    this.#beyond.n = 0;
    if (!this.#grid) return;
    for (const q of beyondGrid(this.#grid, { x: c.eye[0], y: c.eye[1] })) {
      const id = q.tex & 255;
      used.add(id);
      const flags = q.kind === FLOOR ? 2 : 4;
      const [a, ...rest] = q.corners;
      for (let k = 0; k + 1 < rest.length; k++) {
        for (const [x, y, z] of [a, rest[k], rest[k + 1]]) this.#beyond.push(x, y, z, y / CELL, x / CELL, 0, 0, id, flags);
      }
    }
  }

  #quadOut(c, corners) {
    const xs = corners.map((p) => p[0]);
    const ys = corners.map((p) => p[1]);
    const zs = corners.map((p) => p[2]);
    return boxOutOfView(c, Math.min(...xs), Math.min(...ys), Math.min(...zs), Math.max(...xs), Math.max(...ys), Math.max(...zs));
  }

  // Spell walls with native art get texture ids from 256 up for this frame.
  #buildSpellWalls(c, now, preset, seeList) {
    const sprites = this.#sprites;
    const trans = this.#translucency;
    const low = !!preset.stipple;
    let next = FIRST_WALL_ID;
    for (const wall of this.spellWalls ?? []) {
      const art = wall?.art;
      if (sprites?.fxWall?.(wall.spellId, art?.id, now, wall.bornAt)?.levels?.length) {
        this.#fxFaces.push(wall);
        continue;
      }
      if (sprites && !sprites.originalWall?.(wall.spellId, art?.id, art?.frames?.[0]?.name)) continue;
      const frames = art?.frames;
      if (!frames?.length) continue;
      const table = wall.table ?? undefined;
      if (table !== undefined && !(trans?.has(table) && this.#tableIndex.has(table))) continue;
      if (next >= ID_COUNT) break;
      const timer = art.timer;
      const index = frames.length === 1 || !(timer > 0) ? 0 : Math.floor(Math.max(0, now - (wall.bornAt ?? 0)) / timer) % frames.length;
      const frame = frames[index];
      const id = next;
      if (!this.#setId(id, frame)) continue;
      next++;
      this.stats.fxWalls++;
      const t0 = (wall.t0 ?? 0) * 0.9999;
      const t1 = (wall.t1 ?? 1) * 0.9999;
      const z0 = wall.z ?? 0;
      const z1 = wall.top ?? z0;
      const corners = [[wall.x1, wall.y1, z0, 1, t0], [wall.x2, wall.y2, z0, 1, t1], [wall.x2, wall.y2, z1, 0, t1], [wall.x1, wall.y1, z1, 0, t0]];
      if (table !== undefined && !low) {
        const first = this.#seeThins.n / FLOATS;
        GlRenderer.#quad(this.#seeThins, corners, id, KEYED | (this.#tableIndex.get(table) << 3));
        const distance = Math.hypot((wall.x1 + wall.x2) / 2 - c.eye[0], (wall.y1 + wall.y2) / 2 - c.eye[1], (z0 + z1) / 2 - c.eye[2]);
        seeList.push({ thin: false, distance, first, corners, outOfView: this.#quadOut(c, corners) });
        continue;
      }
      const flags = table !== undefined ? KEYED | (this.#tableIndex.get(table) << 3) | GLASS : KEYED;
      GlRenderer.#quad(this.#plainThins, corners, id, flags);
    }
    for (let id = next; id < ID_COUNT; id++) this.#ids.fill(0, 4 * id, 4 * id + 4);
  }

  // The pixel box under a quad (2 pixels of margin), the whole frame when a
  // corner cannot be projected; GL rows count from the bottom.
  #screenBox(c, corners, W, H) {
    let x0 = Infinity;
    let y0 = Infinity;
    let x1 = -Infinity;
    let y1 = -Infinity;
    for (const [x, y, z] of corners) {
      const m = c.viewProj;
      const cw = m[3] * x + m[7] * y + m[11] * z + m[15];
      if (!(cw > NEAR)) return [0, 0, W, H];
      const cx = (m[0] * x + m[4] * y + m[8] * z + m[12]) / cw;
      const cy = (m[1] * x + m[5] * y + m[9] * z + m[13]) / cw;
      const px = ((cx + 1) / 2) * W;
      const py = ((cy + 1) / 2) * H;
      x0 = Math.min(x0, px);
      x1 = Math.max(x1, px);
      y0 = Math.min(y0, py);
      y1 = Math.max(y1, py);
    }
    return [
      Math.max(0, Math.floor(x0) - 2), Math.max(0, Math.floor(y0) - 2),
      Math.min(W, Math.ceil(x1) + 2), Math.min(H, Math.ceil(y1) + 2),
    ];
  }

  // The name overlay: last frame's boxes cleared, this frame's plates drawn.
  #drawNames(plates, W) {
    const overlay = this.names?.canvas;
    if (!overlay) return;
    const ctx = overlay.getContext?.("2d");
    if (typeof ctx?.fillText !== "function") return;
    for (const b of this.#nameBoxes) ctx.clearRect(b.x, b.y, b.w, b.h);
    this.#nameBoxes = [];
    if (!plates.length) return;
    const width = this.names.sizeWidth || W;
    const size = Math.round(Math.min(16, Math.max(11, (12 * overlay.width) / width)) * (this.names.scale ?? 1));
    const { boxes } = paintNameplates(ctx, plates, { scale: overlay.width / W, size, shadow: this.names.shadow ?? "#000" });
    this.#nameBoxes = boxes;
  }

  // What the billboards need of this renderer.
  #spriteHost() {
    const r = this;
    return {
      get programs() { return r.#programs; },
      get flags() { return r.#flags; },
      get hasLight() { return r.#hasLight; },
      get sprites() { return r.#sprites; },
      get lighting() { return r.#lighting; },
      get translucency() { return r.#translucency; },
      get grid() { return r.#grid; },
      get doors() { return r.#doors; },
      get stats() { return r.stats; },
      tintUniforms: (program) => r.#tintUniforms(program, r.#tint),
      gainTexture: () => r.#gainTex,
      depthCopy: () => (r.#softReady ? r.#chain.depthTexture : null),
      postActive: () => r.#chain.active,
      softRange: () => r.post?.soft ?? 0,
      glowOn: (on) => {
        r.#chain.drawGlow(on);
        if (on && r.#chain.active && r.#chain.hasGlow) r.#chain.glowDrawn = true;
      },
      tableIndex: (n) => r.#tableIndex.get(n),
      colourTable: (id) => r.#bank?.colById?.(id) ?? null,
      rowOf: (table) => r.#rowOfTable(table),
      bandOf: (table) => r.#rowOfTable(table) / LEVELS,
      gainsOf: (table) => r.#moodOf(table).gains,
      project: (x, y, z) => {
        const c = r.#cam;
        const p = c ? screenPointOf(c, x, y, z) : undefined;
        return p ? { x: c.width / 2 + p.x * c.distance, y: c.height / 2 - p.y * c.distance } : undefined;
      },
    };
  }

  // ---- Questions.

  screenPoint(x, y, z) {
    return this.#cam ? screenPointOf(this.#cam, x, y, z) : undefined;
  }

  // The camera of the last frame, after its clearance from walls.
  get lastCamera() {
    return this.#lastCam;
  }

  wallDistanceAhead(cam) {
    return wallDistanceAhead(this.#grid, cam);
  }

  hitscan(billboards, cam) {
    return pickTarget(billboards, cam, this.wallDistanceAhead(cam));
  }

  info() {
    const gl = this.#gl;
    let bytes = 0;
    for (const chunk of this.#chunks) bytes += chunk.data?.byteLength ?? 0;
    const size = this.#layerSize;
    return {
      maxTexture: gl.getParameter(gl.MAX_TEXTURE_SIZE),
      maxLayers: gl.getParameter(gl.MAX_ARRAY_TEXTURE_LAYERS),
      vertexMB: Math.round((bytes / 1048576) * 100) / 100,
      textureMB: Math.round((((size * size * this.#layerCap * 4) / 3) / 1048576) * 10) / 10,
      layers: this.#layers.size,
      layerSize: size,
      chunks: this.#chunks.length,
    };
  }

  dispose() {
    this.#lightWatch?.close?.();
    this.#lightWatch = null;
    this.canvas.removeEventListener?.("webglcontextlost", this.onLost);
    this.canvas.removeEventListener?.("webglcontextrestored", this.onRestored);
    this.#gl.getExtension("WEBGL_lose_context")?.loseContext();
    this.lost = true;
  }
}

