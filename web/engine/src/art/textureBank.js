// The arena's wall, floor and ceiling textures as the renderers draw them: per
// texture slot its animation frames as column-major 8-bit colour indices, the
// colour tables they index (33 shade levels of 256 colours), the animation
// clock, and the colour tables fetched on demand.

import { readPcx } from "./pcx.js";
import { COL_ENTRIES, colPalette, parseCol } from "../data/colourTables.js";
import { neutralIndex } from "./translucency.js";

const FALLBACK_SIZE = 64;
const CHECKER = 16;
// Ids from here up belong to palettes the page registers itself.
export const LOCAL_PALETTE_BASE = 10000;

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

// CRC-32 as gzip and PNG compute it. Texture packs name the native texels they
// were made from by this sum.
export function textureCrc(bytes) {
  const data = typeof bytes === "string" ? new TextEncoder().encode(bytes) : bytes;
  let c = 0xffffffff;
  for (let i = 0; i < data.length; i++) c = CRC_TABLE[(c ^ data[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function heightShiftOf(height) {
  return height > 0 && (height & (height - 1)) === 0 ? Math.log2(height) : -1;
}

function makeFrame(width, height, columns, colorTable, name, translucent) {
  const frame = { width, height, columns, colorTable, heightShift: heightShiftOf(height), name };
  if (translucent) frame.translucent = true;
  return frame;
}

function columnMajor(indices, width, height) {
  const out = new Uint8Array(width * height);
  for (let y = 0; y < height; y++) {
    const row = y * width;
    for (let x = 0; x < width; x++) out[x * height + y] = indices[row + x];
  }
  return out;
}

function nearestIndex(table, r, g, b) {
  let best = 0;
  let bestDistance = Infinity;
  for (let i = 0; i < COL_ENTRIES; i++) {
    const dr = r - table[3 * i];
    const dg = g - table[3 * i + 1];
    const db = b - table[3 * i + 2];
    const distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

// The picture's pixels as indices of the colour table: each colour is replaced
// by the table's nearest colour at full light. A picture that carries no
// colours of its own keeps its indices.
function indicesFor(image, table) {
  if (!table) return image.indices;
  const full = colPalette(table, 32);
  if (image.rgb) {
    const out = new Uint8Array(image.width * image.height);
    const chosen = new Map();
    for (let p = 0; p < out.length; p++) {
      const key = (image.rgb[3 * p] << 16) | (image.rgb[3 * p + 1] << 8) | image.rgb[3 * p + 2];
      let index = chosen.get(key);
      if (index === undefined) {
        index = nearestIndex(full, image.rgb[3 * p], image.rgb[3 * p + 1], image.rgb[3 * p + 2]);
        chosen.set(key, index);
      }
      out[p] = index;
    }
    return out;
  }
  if (!image.ownPalette) return image.indices;
  const map = new Uint8Array(256);
  for (let i = 0; i < 256; i++) {
    map[i] = nearestIndex(full, image.palette[3 * i], image.palette[3 * i + 1], image.palette[3 * i + 2]);
  }
  return image.indices.map((i) => map[i]);
}

function checkerboard() {
  const columns = new Uint8Array(FALLBACK_SIZE * FALLBACK_SIZE);
  for (let x = 0; x < FALLBACK_SIZE; x++) {
    for (let y = 0; y < FALLBACK_SIZE; y++) {
      columns[x * FALLBACK_SIZE + y] = (Math.floor(x / CHECKER) + Math.floor(y / CHECKER)) % 2 === 1 ? 8 : 16;
    }
  }
  return makeFrame(FALLBACK_SIZE, FALLBACK_SIZE, columns, 0, "(missing)");
}

function nativeRecord(natives, key) {
  return natives instanceof Map ? natives.get(key) : natives?.[key];
}

// The answer of a store call, or nothing when it throws or rejects.
async function attempt(call) {
  try {
    return await call();
  } catch {
    return undefined;
  }
}

function imageBase(name) {
  return String(name).replace(/\.[^./\\]*$/, "");
}

export class TextureBank {
  slots = [];
  missing = [];
  neutral = false;
  hdPack = null;
  fallback = checkerboard();
  #cols = new Map();
  #palettes = new WeakMap();
  #fetching = new Map();
  #source = null;
  #randomSlots = [];
  #time = undefined;
  #defaultCol = null;

  // `misc`: the arena's misc tables (their texture definitions); `colours`: the
  // colour-table resolver; `store`: `texture(name)` and `col(path, id)`, each
  // giving bytes or nothing; `natives`: with them the bank is neutral.
  static async build(misc, colours, store, vision = "marine", natives = undefined) {
    const bank = new TextureBank();
    bank.#source = colours && store ? { resolver: colours, store, vision } : null;
    const defs = (misc?.textures ?? []).filter((def) => def.inUse());
    const tableIds = new Set([0, ...defs.map((def) => def.colorTable)]);
    if (natives) {
      await bank.preloadCols([...tableIds]);
      bank.#buildNeutral(defs, natives);
      return bank;
    }
    const [images] = await Promise.all([
      Promise.all(defs.map((def) => Promise.all(def.usedFrames().map((name) => attempt(() => store?.texture(name)))))),
      bank.preloadCols([...tableIds]),
    ]);
    defs.forEach((def, k) => {
      const frames = [];
      const bases = [];
      def.usedFrames().forEach((name, i) => {
        const bytes = images[k][i];
        let image;
        try {
          image = bytes ? readPcx(bytes) : undefined;
        } catch {
          image = undefined;
        }
        if (!image) {
          bank.missing.push(`${name}.pcx`);
          return;
        }
        const table = bank.#cols.get(def.colorTable) ?? bank.#defaultCol;
        const columns = columnMajor(indicesFor(image, table), image.width, image.height);
        frames.push(makeFrame(image.width, image.height, columns, def.colorTable, def.name || imageBase(name), def.translucent));
        bases.push(imageBase(name));
      });
      bank.#store(def, frames, bases);
    });
    bank.#indexRandomSlots();
    return bank;
  }

  #buildNeutral(defs, natives) {
    const shared = new Map();
    for (const def of defs) {
      const frames = [];
      const bases = [];
      const crcs = [];
      const index = this.#neutralOf(def.colorTable);
      for (const name of def.usedFrames()) {
        const record = nativeRecord(natives, `${name.toLowerCase()}|${def.colorTable}`);
        const width = Math.trunc(record?.[0]);
        const height = Math.trunc(record?.[1]);
        if (!(width > 0 && height > 0)) {
          this.missing.push(`${name}.pcx`);
          continue;
        }
        const key = `${width}x${height}:${index}`;
        let columns = shared.get(key);
        if (!columns) {
          columns = new Uint8Array(width * height).fill(index);
          shared.set(key, columns);
        }
        frames.push(makeFrame(width, height, columns, def.colorTable, def.name || imageBase(name), def.translucent));
        bases.push(imageBase(name));
        crcs.push(record[2] >>> 0);
      }
      const slot = this.#store(def, frames, bases);
      if (slot) slot.crcs = crcs;
    }
    this.neutral = true;
    const index = this.#neutralOf(0);
    this.fallback = makeFrame(FALLBACK_SIZE, FALLBACK_SIZE, new Uint8Array(FALLBACK_SIZE * FALLBACK_SIZE).fill(index), 0, "(missing)");
    this.#indexRandomSlots();
  }

  #neutralOf(id) {
    const table = this.#cols.get(id) ?? this.#defaultCol;
    return table ? neutralIndex(colPalette(table, 32)) : 1;
  }

  #store(def, frames, bases) {
    if (frames.length === 0) return undefined;
    const slot = {
      frames,
      native: frames,
      bases,
      animMs: def.animMs,
      randomChance: Math.min(100, Math.max(0, def.randomChance | 0)),
      frame: 0,
      elapsed: 0,
    };
    this.slots[def.slot] = slot;
    return slot;
  }

  #indexRandomSlots() {
    this.#randomSlots = [];
    this.slots.forEach((slot) => {
      if (!slot) return;
      slot.random = slot.randomChance > 0 && slot.frames.length > 1 && slot.animMs > 0;
      if (slot.random) this.#randomSlots.push(slot);
    });
  }

  // Engine ids count from 1; ids 0 and 1 both name slot 0.
  get(engineId, now = 0) {
    const slot = this.slots[Math.max(0, (engineId | 0) - 1)];
    if (!slot) return this.fallback;
    if (now > 0) this.updateAnimations(now);
    const count = slot.frames.length;
    if (count === 1 || !(slot.animMs > 0) || !(now > 0)) return slot.frames[0];
    if (slot.random) return slot.frames[slot.frame] ?? slot.frames[0];
    return slot.frames[Math.floor(now / slot.animMs) % count];
  }

  // Random slots switch between their first two frames: after each period a
  // slot shows its second frame with `randomChance` percent.
  updateAnimations(now, random = Math.random) {
    if (!Number.isFinite(now) || now === this.#time) return;
    const last = this.#time;
    this.#time = now;
    if (last === undefined) return;
    if (now < last) {
      for (const slot of this.#randomSlots) {
        slot.frame = 0;
        slot.elapsed = 0;
      }
      return;
    }
    const step = now - last;
    for (const slot of this.#randomSlots) {
      slot.elapsed += step;
      if (slot.elapsed < slot.animMs) continue;
      slot.elapsed %= slot.animMs;
      const chance = slot.frame === 0 ? slot.randomChance : 100 - slot.randomChance;
      if (Math.floor(random() * 100) < chance) slot.frame = slot.frame === 0 ? 1 : 0;
    }
  }

  get animationState() {
    return this.#randomSlots.map((slot) => slot.frame);
  }

  setAnimationState(frames, now) {
    this.#randomSlots.forEach((slot, i) => {
      const frame = frames?.[i];
      if (frame === 0 || frame === 1) slot.frame = frame;
    });
    if (Number.isFinite(now)) this.#time = now;
  }

  // Installs an HD texture pack (or none): every slot first returns to its
  // native frames; a slot takes the pack's frames only when every one of its
  // frames matches (size, colour table, texel checksum) and has more than
  // `dropLevels` levels. The report says what was installed and why the rest
  // was not.
  setHd(pack, { dropLevels = 0 } = {}) {
    const report = { slots: 0, textures: 0, bytes: 0, skipped: [] };
    for (const slot of this.slots) if (slot) slot.frames = slot.native;
    this.hdPack = pack ?? null;
    if (!pack) return report;
    const drop = Math.max(0, Math.floor(dropLevels) || 0);
    for (const slot of this.slots) {
      if (!slot) continue;
      const hd = [];
      let bytes = 0;
      for (let k = 0; k < slot.native.length; k++) {
        const frame = slot.native[k];
        const base = slot.bases[k];
        const entry = pack.entry(base, frame.colorTable);
        if (!entry) break;
        let reason;
        if (entry.nativeW !== frame.width || entry.nativeH !== frame.height) reason = "native size differs";
        else if (entry.colorTable !== frame.colorTable) reason = "colour table differs";
        else if (entry.nativeCrc !== (this.neutral ? slot.crcs?.[k] : textureCrc(frame.columns))) reason = "native texels differ (another file of that name)";
        else if (entry.levels.length <= drop) reason = "too few levels";
        if (reason) {
          report.skipped.push(`${base}: ${reason}`);
          break;
        }
        const levels = [];
        for (let i = drop; i < entry.levels.length; i++) {
          const l = pack.level(entry, i);
          levels.push(makeFrame(l.width, l.height, l.columns, frame.colorTable, frame.name, frame.translucent));
        }
        const drawn = levels[0];
        const used = frame.translucent ? [drawn] : levels;
        if (!frame.translucent && levels.length > 1) drawn.lod = levels.slice(1);
        for (const l of used) bytes += l.width * l.height;
        hd.push(drawn);
      }
      if (hd.length === slot.native.length) {
        slot.frames = hd;
        report.slots += 1;
        report.textures += hd.length;
        report.bytes += bytes;
      } else if (hd.length > 0) {
        report.skipped.push(`${slot.bases.join("+")}: not every frame of the slot is in the pack`);
      }
    }
    return report;
  }

  get nativeFrames() {
    const list = [];
    this.slots.forEach((slot, i) => {
      slot?.native.forEach((texture, k) => list.push({ engineId: i + 1, base: slot.bases[k], texture }));
    });
    return list;
  }

  #slotsWhere(test) {
    const list = [];
    this.slots.forEach((slot, i) => {
      if (slot && test(slot)) list.push({ engineId: i + 1, bases: [...slot.bases] });
    });
    return list;
  }

  // Slots still drawn with the legacy art they were built from.
  get originalSlots() {
    return this.neutral ? [] : this.#slotsWhere((slot) => slot.frames === slot.native);
  }

  get neutralSlots() {
    return this.neutral ? this.#slotsWhere((slot) => slot.frames === slot.native) : [];
  }

  get animated() {
    return this.slots.filter((slot) => slot && slot.frames.length > 1 && slot.animMs > 0).length;
  }

  get count() {
    return this.slots.filter(Boolean).length;
  }

  get defaultCol() {
    return this.#defaultCol;
  }

  colFor(frame) {
    return this.#cols.get(frame?.colorTable) ?? this.#defaultCol;
  }

  // The table, or the default while it is fetched in the background.
  colById(id) {
    const table = this.#cols.get(id);
    if (table) return table;
    this.#fetch(id);
    return this.#defaultCol;
  }

  // The brightest row of a table as 256 RGB colours once the table is here;
  // nothing (and the table fetched in the background) until then.
  paletteOf(id) {
    const table = this.#cols.get(id);
    if (!table) {
      this.#fetch(id);
      return undefined;
    }
    let palette = this.#palettes.get(table);
    if (!palette) {
      palette = colPalette(table, 32);
      this.#palettes.set(table, palette);
    }
    return palette;
  }

  registerLocalPalette(id, table) {
    if (!(id >= LOCAL_PALETTE_BASE)) throw new Error("Local palette overlaps native tables");
    this.#cols.set(id, table instanceof Uint8Array ? parseCol(table) : table);
  }

  preloadCols(ids) {
    return Promise.all([...ids].map((id) => (this.#cols.has(id) ? undefined : this.#fetch(id))));
  }

  #fetch(id) {
    if (!this.#source) return undefined;
    const pending = this.#fetching.get(id);
    if (pending) return pending;
    const { resolver, store, vision } = this.#source;
    const job = (async () => {
      try {
        const found = resolver.resolve(id, vision);
        if (!found) return;
        const bytes = await store.col(found.path, id);
        if (!bytes) return;
        this.#adopt(id, parseCol(bytes));
      } catch {
        // an unreadable table stays unloaded; a later request tries again
      } finally {
        this.#fetching.delete(id);
      }
    })();
    this.#fetching.set(id, job);
    return job;
  }

  #adopt(id, table) {
    this.#cols.set(id, table);
    if (id === 0 || !this.#defaultCol) this.#defaultCol = table;
  }

  // The native art of the spell walls' textures, by wall texture id.
  async loadNativeTextures(store, defs, { noOriginals = false } = {}) {
    const out = new Map();
    await Promise.all(
      (defs ?? []).map(async (def) => {
        const names = (def.frames ?? []).filter((name) => name);
        let frames;
        if (noOriginals) {
          const name = names[0] ?? `texture${def.id}`;
          const index = this.#neutralOf(def.colorTable ?? 0);
          frames = [makeFrame(1, 1, new Uint8Array([index]), def.colorTable ?? 0, name, def.translucent)];
        } else {
          const read = await Promise.all(names.map((name) => attempt(() => store?.read(`Textures/${name}`))));
          frames = [];
          read.forEach((bytes, i) => {
            try {
              const image = readPcx(bytes);
              const columns = columnMajor(image.indices, image.width, image.height);
              frames.push(makeFrame(image.width, image.height, columns, def.colorTable ?? 0, names[i], def.translucent));
            } catch {
              // a frame that cannot be read is left out
            }
          });
        }
        if (frames.length > 0) out.set(def.id, { id: def.id, frames, timer: def.timer, translucent: def.translucent });
      }),
    );
    return out;
  }

  // The frame and its halvings down to `smallest` on the smaller side, each
  // texel chosen from the 2 x 2 texels under it: with keyed transparency two
  // or more zeros make a zero and single zeros are left out; one index alone
  // stays; otherwise the colours (of `palette`, packed or RGB triplets) are
  // averaged in linear light and the nearest index the frame itself uses is
  // taken. For the GPU view, which filters indices it cannot average.
  indexedMipChain(frame, palette, keyed, smallest = 8) {
    const chain = [frame];
    if (!frame || !palette) return chain;
    const rgb = palette instanceof Uint8Array || palette instanceof Uint8ClampedArray;
    const channel = (i, c) => (rgb ? palette[3 * i + c] : (palette[i] >>> (8 * c)) & 255) ?? 0;
    const used = new Set(frame.columns);
    if (keyed) used.delete(0);
    const candidates = [...used];
    const nearest = new Int16Array(1 << 18).fill(-1);
    const pick = (r, g, b) => {
      const key = ((r >> 2) << 12) | ((g >> 2) << 6) | (b >> 2);
      if (nearest[key] >= 0) return nearest[key];
      let best = candidates[0] ?? 0;
      let bestD = Infinity;
      for (const i of candidates) {
        const dr = r - channel(i, 0);
        const dg = g - channel(i, 1);
        const db = b - channel(i, 2);
        const d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
        if (d < bestD) {
          bestD = d;
          best = i;
        }
      }
      nearest[key] = best;
      return best;
    };
    let cur = frame;
    const seen = new Uint8Array(4);
    while (Math.min(cur.width, cur.height) > smallest) {
      const width = Math.max(1, cur.width >> 1);
      const height = Math.max(1, cur.height >> 1);
      const columns = new Uint8Array(width * height);
      for (let x = 0; x < width; x++) {
        for (let y = 0; y < height; y++) {
          let n = 0;
          let zeros = 0;
          for (let k = 0; k < 4; k++) {
            const sx = Math.min(cur.width - 1, 2 * x + (k & 1));
            const sy = Math.min(cur.height - 1, 2 * y + (k >> 1));
            const v = cur.columns[sx * cur.height + sy];
            if (keyed && v === 0) zeros++;
            else seen[n++] = v;
          }
          if (keyed && zeros >= 2) continue;
          let one = true;
          for (let k = 1; k < n; k++) if (seen[k] !== seen[0]) one = false;
          if (one) {
            columns[x * height + y] = seen[0];
            continue;
          }
          const sum = [0, 0, 0];
          for (let k = 0; k < n; k++) for (let c = 0; c < 3; c++) sum[c] += SRGB_TO_LINEAR[channel(seen[k], c)];
          const back = sum.map((v) => linearToSrgb(v / n));
          columns[x * height + y] = pick(back[0], back[1], back[2]);
        }
      }
      cur = makeFrame(width, height, columns, frame.colorTable, frame.name, frame.translucent);
      chain.push(cur);
    }
    return chain;
  }
}

const SRGB_TO_LINEAR = Float64Array.from({ length: 256 }, (_, i) => {
  const c = i / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
});

function linearToSrgb(v) {
  const c = v <= 0.0031308 ? 12.92 * v : 1.055 * v ** (1 / 2.4) - 0.055;
  return Math.min(255, Math.max(0, Math.round(c * 255)));
}
