// Colour tables: which colour-lookup file of the "Light" folder a table number
// names ("Color.dat"), and the lookup files themselves: 33 light levels of 256
// RGB565 entries, level 32 being full light.

import { parseIni } from "./ini.js";

export const COL_LEVELS = 33;
export const COL_ENTRIES = 256;
export const COL_BYTES = COL_LEVELS * COL_ENTRIES * 2;

const LEADING_INT = /^[+-]?\d+/;

function tableSet(section) {
  const set = new Map();
  if (!section) return set;
  for (const key of Object.keys(section)) {
    const match = LEADING_INT.exec(key);
    const value = section[key];
    if (!match || value === "") continue;
    set.set(Number(match[0]), value);
  }
  return set;
}

function asIni(text) {
  if (text === undefined || text === null) return { sections: Object.create(null), order: [] };
  return typeof text === "string" ? parseIni(text) : text;
}

const LIGHT_FILE = /(?:^|\/)light\/([^/]+\.col)$/i;

export class ColourTables {
  #pack = new Set();

  // `colorDat` and `arenaColorDat` are the texts (or parsed forms) of the shared
  // and the arena's "Color.dat"; `lightFiles` the paths listed in the arena's
  // own "Light" folder.
  constructor(colorDat, arenaColorDat, lightFiles = []) {
    const shared = asIni(colorDat).sections;
    this.marine = tableSet(shared.color_tables);
    this.alien = tableSet(shared.alien_color_tables);
    this.trans = tableSet(shared.trans_tables);
    if (arenaColorDat !== undefined && arenaColorDat !== null) {
      const own = asIni(arenaColorDat).sections;
      for (const [id, name] of tableSet(own.color_tables)) this.marine.set(id, name);
      for (const [id, name] of tableSet(own.alien_color_tables)) this.alien.set(id, name);
    }
    for (const path of lightFiles ?? []) {
      const match = LIGHT_FILE.exec(String(path).replace(/\\/g, "/"));
      if (match) this.#pack.add(match[1].toLowerCase());
    }
  }

  #set(set) {
    if (set === "marine") return this.marine;
    if (set === "alien") return this.alien;
    return undefined;
  }

  name(id, set = "marine") {
    return this.#set(set)?.get(id);
  }

  resolve(id, set = "marine") {
    const name = this.name(id, set);
    if (name === undefined) return undefined;
    return { path: `LIGHT/${name.toUpperCase()}`, inPack: this.#pack.has(name.toLowerCase()) };
  }

  ids(set = "marine") {
    return [...(this.#set(set)?.keys() ?? [])].sort((a, b) => a - b);
  }
}

export function parseCol(bytes) {
  if (bytes.length !== COL_BYTES) {
    throw new Error(`COL: expected ${COL_BYTES} bytes, got ${bytes.length}`);
  }
  const entries = new Uint16Array(COL_LEVELS * COL_ENTRIES);
  for (let i = 0; i < entries.length; i++) entries[i] = bytes[2 * i] | (bytes[2 * i + 1] << 8);
  return { levels: COL_LEVELS, entries };
}

export function colLevel(col, level) {
  const whole = Math.trunc(Number(level));
  if (Number.isNaN(whole)) return 0;
  return Math.min(COL_LEVELS - 1, Math.max(0, whole));
}

export function colEntry(col, level, index) {
  const i = ((Math.trunc(index) % COL_ENTRIES) + COL_ENTRIES) % COL_ENTRIES;
  return col.entries[colLevel(col, level) * COL_ENTRIES + i];
}

export function rgb565(value) {
  return {
    r: Math.round((((value >> 11) & 31) * 255) / 31),
    g: Math.round((((value >> 5) & 63) * 255) / 63),
    b: Math.round(((value & 31) * 255) / 31),
  };
}

export function colPalette(col, level = 32) {
  const palette = new Uint8Array(COL_ENTRIES * 3);
  const row = colLevel(col, level) * COL_ENTRIES;
  for (let i = 0; i < COL_ENTRIES; i++) {
    const { r, g, b } = rgb565(col.entries[row + i]);
    palette[3 * i] = r;
    palette[3 * i + 1] = g;
    palette[3 * i + 2] = b;
  }
  return palette;
}
