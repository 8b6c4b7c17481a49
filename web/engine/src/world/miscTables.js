// An arena's Misc.dat: thin walls, texture definitions, floor tiles and slope vectors.

import { fixedText } from "../files/latin1.js";

export const MISC_BYTES = 81850;
const THINS = { at: 0, count: 250, size: 92 };
const TEXTURES = { at: 23000, count: 250, size: 104 };
const TILES = { at: 49000, count: 100, size: 256 };
const SLOPES = { at: 80250, count: 100, size: 16 };

export const ThinKind = Object.freeze({ Wall: 0, Door: 1, Switch: 3, Pad: 4, Ladder: 6 });

function allBytes(bytes, at, size, test) {
  for (let i = at; i < at + size; i++) if (!test(bytes[i])) return false;
  return true;
}

const isZero = (b) => b === 0;
const isZeroOrSpace = (b) => b === 0 || b === 0x20;

// A thin wall, door, switch, pad or ladder. The trigger runtime moves these in
// place, so the fields stay plain and writable.
export class ThinWall {
  constructor(view, slot, at) {
    const i32 = (offset) => view.getInt32(at + offset, true);
    this.slot = slot;
    this.x1 = i32(20);
    this.y1 = i32(24);
    this.x2 = i32(28);
    this.y2 = i32(32);
    this.texture = view.getUint8(at + 36);
    this.texture2 = view.getUint8(at + 37);
    this.texlength = i32(40);
    this.height = i32(44);
    this.unk48 = i32(48);
    this.kind = i32(52);
    this.unk56 = i32(56);
    this.unk60 = i32(60);
    this.trigger = i32(64);
    this.angleDeg = i32(68);
    this.enabled = i32(72);
    this.z = i32(76);
    this.lightOffset = i32(80);
    this.unk84 = i32(84);
    this.thickness = i32(88);
  }

  length() {
    return Math.trunc(Math.hypot(this.x2 - this.x1, this.y2 - this.y1));
  }

  effectiveTexlength() {
    return this.texlength || this.length();
  }

  // Only doors, switches and pads carry triggers.
  effectiveTrigger() {
    return this.kind === ThinKind.Door || this.kind === ThinKind.Switch || this.kind === ThinKind.Pad ? this.trigger : 0;
  }

  effectiveThickness() {
    return this.kind === ThinKind.Door && this.thickness === 0 ? 4 : this.thickness;
  }
}

export class TextureDef {
  constructor(view, bytes, slot, at) {
    this.slot = slot;
    this.engineId = slot + 1;
    this.name = fixedText(bytes, at, 20);
    this.frames = [20, 30, 40, 50].map((offset) => fixedText(bytes, at + offset, 10));
    this.animMs = view.getInt32(at + 68, true);
    this.stepSound = view.getInt32(at + 72, true);
    this.animFrames = view.getInt32(at + 76, true);
    this.translucent = view.getInt32(at + 80, true);
    this.colorTable = view.getInt32(at + 88, true);
    this.randomChance = view.getInt32(at + 92, true);
    this.firstFrameByte = bytes[at + 20];
  }

  inUse() {
    return this.firstFrameByte !== 0 && this.firstFrameByte !== 0x20;
  }

  usedFrames() {
    return this.frames.filter((frame) => frame !== "" && frame !== "0");
  }
}

// A tile's heights are stored in rows of increasing y; they are kept indexed
// by (x div 8) * 8 + (y div 8), the order the grid looks them up in.
function readTile(view, slot, at) {
  const floorUp = new Uint16Array(64);
  const ceilDown = new Uint16Array(64);
  for (let i = 0; i < 64; i++) {
    const word = view.getUint32(at + 4 * i, true);
    const row = Math.floor(i / 8);
    const col = i % 8;
    floorUp[col * 8 + row] = word & 0xffff;
    ceilDown[col * 8 + row] = word >>> 16;
  }
  return { slot, engineId: slot + 1, floorUp, ceilDown };
}

function readSlope(view, slot, at) {
  return { slot, engineId: slot + 1, dx: view.getInt32(at, true), dy: view.getInt32(at + 4, true) };
}

function records(bytes, block, skip, make) {
  const list = [];
  for (let slot = 0; slot < block.count; slot++) {
    const at = block.at + slot * block.size;
    if (!skip(bytes, at, block.size)) list.push(make(slot, at));
  }
  return list;
}

export class MiscTables {
  #textureBySlot = new Map();
  #tileBySlot = new Map();

  constructor(bytes) {
    if (bytes.length !== MISC_BYTES) throw new Error(`MISC.DAT is ${bytes.length} bytes, expected ${MISC_BYTES}`);
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const empty = (test) => (b, at, size) => allBytes(b, at, size, test);
    this.thins = records(bytes, THINS, empty(isZero), (slot, at) => new ThinWall(view, slot, at));
    this.textures = records(bytes, TEXTURES, empty(isZeroOrSpace), (slot, at) => new TextureDef(view, bytes, slot, at));
    this.tiles = records(bytes, TILES, empty(isZero), (slot, at) => readTile(view, slot, at));
    this.slopes = records(bytes, SLOPES, empty(isZero), (slot, at) => readSlope(view, slot, at));
    for (const texture of this.textures) this.#textureBySlot.set(texture.slot, texture);
    for (const tile of this.tiles) this.#tileBySlot.set(tile.slot, tile);
  }

  // Engine numbers count from 1; 0 or less finds slot 0.
  texture(engineId) {
    return this.#textureBySlot.get(Math.max(0, engineId - 1));
  }

  tile(engineId) {
    return this.#tileBySlot.get(Math.max(0, engineId - 1));
  }
}
