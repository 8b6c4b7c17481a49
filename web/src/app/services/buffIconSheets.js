// The sheets of buff icons the arena draws: a manifest of PNG sheets, each
// cut into cells drawn at four times the legacy image definitions' cell size.
// A sheet that fails leaves its icons undrawn; `retry` lets them try again.

import { readPackList, fetchListedPack, retryOnceFetch, stallWatchFetch } from '../../../engine/src/art/packs/packs.js';
import { checkedImageHeader } from '../../../engine/src/art/fxDecode.js';

export const HUD_ICONS_MANIFEST = '/art/hudicons.json';
export const HUD_ICONS_MAX_BYTES = 4194304;
const SCALE = 4;

export function iconKey(name) {
  return String(name).toLowerCase().replace(/_/g, '-');
}

// The cell rectangle of a frame in a sheet, or nothing outside the sheet.
export function cellRect(frame, def) {
  if (!Number.isInteger(frame) || frame < 0 || frame >= def.cols * def.rows) return undefined;
  const w = def.cellW * SCALE;
  const h = def.cellH * SCALE;
  return { x: (frame % def.cols) * w, y: Math.floor(frame / def.cols) * h, w, h };
}

// Copies one rectangle out of RGBA pixels.
export function cutPixels(sheet, rect) {
  const out = new Uint8ClampedArray(rect.w * rect.h * 4);
  for (let row = 0; row < rect.h; row++) {
    const from = ((rect.y + row) * sheet.width + rect.x) * 4;
    out.set(sheet.data.subarray(from, from + rect.w * 4), row * rect.w * 4);
  }
  return { width: rect.w, height: rect.h, data: out };
}

// The manifest goes through the strict art-manifest reader, each sheet
// through the listed-pack checks (exact size, SHA-256 where the page can).
function defaultReadList(fetchFn) {
  return readPackList(undefined, fetchFn, HUD_ICONS_MANIFEST, HUD_ICONS_MAX_BYTES);
}

async function defaultFetchBytes(fetchFn, entry) {
  const { pack } = await fetchListedPack({
    entries: [entry],
    key: entry.key,
    limit: HUD_ICONS_MAX_BYTES,
    read: (bytes) => bytes,
    fetch: fetchFn,
  });
  return pack;
}

async function defaultDecode(bytes) {
  checkedImageHeader(bytes, 'png');
  const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const ctx = canvas.getContext('2d');
  ctx.drawImage(bitmap, 0, 0);
  const { data } = ctx.getImageData(0, 0, bitmap.width, bitmap.height);
  return { width: bitmap.width, height: bitmap.height, data };
}

export class BuffIconSheets {
  #readList;
  #fetchBytes;
  #decode;
  #listing; // undefined, 'loading', 'failed', 'ready'
  #entries = new Map();
  #sheets = new Map(); // key -> { state, width, height, data, frames }

  // `readList` gives the manifest's entries, `fetchBytes` (entry) a sheet's
  // bytes and `decode` its RGBA pixels; the defaults use the page's fetch
  // (each sheet tried once more after a brief failure) and canvas.
  constructor({ fetch: fetchFn = (...a) => globalThis.fetch(...a), readList, fetchBytes, decode } = {}) {
    const sheetFetch = retryOnceFetch(stallWatchFetch(fetchFn));
    this.#readList = readList ?? (() => defaultReadList(fetchFn));
    this.#fetchBytes = fetchBytes ?? ((entry) => defaultFetchBytes(sheetFetch, entry));
    this.#decode = decode ?? defaultDecode;
  }

  load() {
    if (this.#listing !== undefined) return this.#listPromise;
    this.#listing = 'loading';
    this.#listPromise = Promise.resolve()
      .then(() => this.#readList())
      .then(
        (entries) => {
          for (const e of entries) this.#entries.set(iconKey(e.key), e);
          this.#listing = 'ready';
        },
        () => {
          this.#listing = 'failed';
        },
      );
    return this.#listPromise;
  }

  #listPromise;

  state() {
    if (this.#listing === 'failed') return 'failed';
    return this.#listing === 'ready' && this.#entries.size ? 'ready' : 'loading';
  }

  stateOf(base) {
    if (this.#listing === undefined || this.#listing === 'loading') {
      this.load();
      return 'loading';
    }
    if (this.#listing === 'failed') return undefined;
    const key = iconKey(base);
    const entry = this.#entries.get(key);
    if (!entry) return undefined;
    let sheet = this.#sheets.get(key);
    if (!sheet) {
      sheet = { state: 'loading' };
      this.#sheets.set(key, sheet);
      this.#fetchSheet(entry, sheet);
    }
    return sheet.state;
  }

  async #fetchSheet(entry, sheet) {
    try {
      const bytes = await this.#fetchBytes(entry);
      if (bytes.length !== entry.bytes) throw new Error(`${entry.url}: ${bytes.length} bytes, not ${entry.bytes}`);
      const pixels = await this.#decode(bytes);
      Object.assign(sheet, { state: 'ready', width: pixels.width, height: pixels.height, data: pixels.data, frames: new Map() });
    } catch {
      sheet.state = 'failed';
    }
  }

  #ready(image) {
    const sheet = this.#sheets.get(iconKey(image.name));
    return sheet?.state === 'ready' ? sheet : undefined;
  }

  fits(image, def) {
    const sheet = this.#ready(image);
    if (!sheet) return true;
    return sheet.width === def.cellW * SCALE * def.cols && sheet.height === def.cellH * SCALE * def.rows;
  }

  // The frame to draw for an image: `view.frame` is the frame the sprite
  // bank's rule chose, `view.mirrored` its mirroring, `view.single` caps the
  // frame at the definition's last one.
  look(image, def, view = {}) {
    const sheet = this.#ready(image);
    if (!sheet || !this.fits(image, def)) return undefined;
    let frame = view.frame ?? 0;
    if (view.single || image.single) frame = Math.min(frame, def.frames - 1);
    const rect = cellRect(frame, def);
    if (!rect) return undefined;
    let cut = sheet.frames.get(frame);
    if (!cut) {
      cut = { ...cutPixels(sheet, rect), scale: 1 / SCALE };
      sheet.frames.set(frame, cut);
    }
    return {
      frame: cut,
      mirrored: !!view.mirrored,
      width: image.bitW ?? image.width,
      height: image.bitH ?? image.height,
    };
  }

  retry() {
    if (this.#listing === 'failed') {
      this.#listing = undefined;
      this.#listPromise = undefined;
    }
    for (const [key, sheet] of this.#sheets) if (sheet.state === 'failed') this.#sheets.delete(key);
  }

  warm(bases) {
    for (const base of bases) this.stateOf(base);
  }
}

let pageSheets;
export function buffIconSheets() {
  pageSheets ??= new BuffIconSheets();
  return pageSheets;
}
