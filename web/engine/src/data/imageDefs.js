// The image-definition table of "Image.dat": every sprite's size, views,
// animation sequences, mirroring and colour table, and the choice of view and
// frame for a direction (4096 units to a turn) and an animation step.

import { iniInt, iniNumbers, parseIni } from "./ini.js";

const IMAGE_SECTION = /^image(\d+)$/i;
const TURN = 4096;

function withoutExtension(name) {
  return String(name).replace(/\.[^./\\]*$/, "");
}

function mod(value, n) {
  return ((value % n) + n) % n;
}

function imageDef(index, section) {
  const name = section.name ?? "";
  const viewimage = iniNumbers(section, "viewimage").slice(0, 12);
  while (viewimage.length < 12) viewimage.push(0);
  return {
    index,
    name,
    base: withoutExtension(name),
    wbits: iniInt(section, "wbits", 0),
    hbits: iniInt(section, "hbits", 0),
    wpixels: iniInt(section, "wpixels", 0),
    hpixels: iniInt(section, "hpixels", 0),
    numviews: iniInt(section, "numviews", 1),
    system: iniInt(section, "system", 0),
    colorTable: iniInt(section, "color_table", 0),
    imageseq: iniNumbers(section, "imageseq"),
    numinseq: iniInt(section, "numinseq", 0),
    deathseq: iniNumbers(section, "deathseq"),
    mirror: iniInt(section, "mirror", 0),
    mirrorAnimations: iniInt(section, "mirror_animations", 1),
    strideLength: iniInt(section, "stride_length", 0),
    viewimage,
  };
}

export class ImageDefs {
  #byNumber = new Map();
  #byName = new Map();

  constructor(ini = { sections: {}, order: [] }) {
    const sections = ini.sections ?? {};
    const header = (ini.order ?? []).find((name) => name.toLowerCase() === "imagedefs");
    this.declared = iniInt(header === undefined ? undefined : sections[header], "numimages", 0);
    const defs = [];
    for (const name of ini.order ?? []) {
      const match = IMAGE_SECTION.exec(name);
      if (match && sections[name]) defs.push(imageDef(Number(match[1]), sections[name]));
    }
    this.#index(defs);
  }

  static parse(text) {
    return new ImageDefs(parseIni(text));
  }

  // From the derived JSON form, whose definitions already have the record shape.
  static fromDefs(declared, defs) {
    const table = new ImageDefs();
    table.declared = Number(declared) || 0;
    table.#index(Array.isArray(defs) ? defs.filter((d) => d && Number.isFinite(d.index)) : []);
    return table;
  }

  #index(defs) {
    for (const def of defs) {
      this.#byNumber.set(def.index, def);
      if (def.base) this.#byName.set(String(def.base).toLowerCase(), def);
    }
    this.all = [...this.#byNumber.values()].sort((a, b) => a.index - b.index);
  }

  byNumber(n) {
    return this.#byNumber.get(n);
  }

  byName(name) {
    return this.#byName.get(withoutExtension(name).toLowerCase());
  }

  static cimPath(def) {
    return `IMAGES/${String(def.base).toUpperCase()}.CIM`;
  }

  // One of twelve sectors, each centred on a multiple of 30 degrees.
  static sectorFor(direction) {
    return Math.floor(((mod(direction, TURN) + 171) * 12) / TURN) % 12;
  }

  static viewForSector12(def, sector) {
    const n = def.viewimage?.[mod(Math.trunc(sector), 12)] ?? 0;
    const v = Math.max(1, def.numviews);
    if (n < v) return { view: n, mirrored: false };
    if (!def.mirror) return { view: v - 1, mirrored: false };
    return { view: Math.max(0, 2 * (v - 1) - n), mirrored: true };
  }

  // The view for eighth-turn sector `sector` (0 straight ahead). Sprites of 8
  // and 5 drawn views pick by eighths; the 5-view ones mirror the far side.
  // Other view counts use the twelve-sector table at the eighth's centre.
  static viewFor(def, sector) {
    const o = mod(Math.trunc(sector), 8);
    const views = def.viewimage ?? [];
    if (def.numviews === 8) return { view: Math.min(7, views[o] ?? 0), mirrored: false };
    if (def.numviews === 5) {
      if (o <= 4) return { view: Math.min(4, views[o] ?? 0), mirrored: false };
      return { view: Math.min(4, views[8 - o] ?? 0), mirrored: true };
    }
    return ImageDefs.viewForSector12(def, ImageDefs.sectorFor(o * 512));
  }

  static viewAt(def, direction) {
    if (def.numviews === 8 || def.numviews === 5) {
      return ImageDefs.viewFor(def, Math.floor(mod(direction + 256, TURN) / 512));
    }
    return ImageDefs.viewForSector12(def, ImageDefs.sectorFor(direction));
  }

  static frameAt(def, direction, step, dying, grid) {
    const { view, mirrored } = def.numviews > 1 ? ImageDefs.viewAt(def, direction) : { view: 0, mirrored: false };
    let sequence = [0];
    if (dying && def.deathseq?.length) sequence = def.deathseq;
    else if (def.imageseq?.length) sequence = def.imageseq;
    const length = !dying && def.numinseq > 0 ? Math.min(def.numinseq, sequence.length) : sequence.length;
    const s = Math.floor(Number(step) || 0);
    let index;
    if (dying) {
      index = Math.min(Math.max(s, 0), length - 1);
    } else {
      index = mod(s, length);
      if (mirrored && def.mirrorAnimations !== 0) index = length - 1 - index;
    }
    let frame = Math.max(0, sequence[index] ?? 0);
    if (def.numviews > 1 && !dying && grid) {
      const cols = Math.max(0, grid.cols);
      const rows = Math.max(0, grid.rows);
      frame = Math.min(Math.max(0, view), Math.max(0, rows - 1)) * cols + Math.min(frame, Math.max(0, cols - 1));
    }
    return { frame, view, mirrored };
  }
}
