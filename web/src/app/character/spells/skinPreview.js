// A spell skin's flight (left) and impact (right), drawn from the page's
// spell-skin packs on a small canvas. While a skin's pack is missing, or
// without a pack library, it shows nothing; it never throws at its caller.
import { dom } from '../../ui/dom.js';
import { frameAt } from '../../../../engine/src/art/frameAt.js';
import { spellSkinLibrary } from '../../../../engine/src/art/packs/skinPack.js';
import { PREVIEW } from './spellbookTable.js';

const PARTS = ['flight', 'impact'];

const level0 = (frame) => frame?.levels?.[0];

// The content box of a decoded frame within the frame: {x, y, w, h}.
export function frameBox(frame) {
  const l = level0(frame);
  if (!l) return undefined;
  return { x: l.ox, y: l.oy, w: l.cw, h: l.ch };
}

// How much light a frame gives: alpha × luminance summed over its pixels,
// so a larger frame of the same brightness counts for more.
export function frameBrightness(frame) {
  const l = level0(frame);
  if (!l?.rgba) return 0;
  let sum = 0;
  for (const word of l.rgba) {
    const a = (word >>> 24) & 255;
    if (!a) continue;
    const lum = 0.3 * (word & 255) + 0.59 * ((word >>> 8) & 255) + 0.11 * ((word >>> 16) & 255);
    sum += (a / 255) * lum;
  }
  return sum;
}

const union = (a, b) => {
  if (!a) return b;
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return { x, y, w: Math.max(a.x + a.w, b.x + b.w) - x, h: Math.max(a.y + a.h, b.y + b.h) - y };
};

// A box widened to a square about its centre, with a margin on each side.
export function squareBox(box, margin = PREVIEW.margin) {
  const side = Math.max(box.w, box.h) * (1 + 2 * margin);
  return { x: box.x + box.w / 2 - side / 2, y: box.y + box.h / 2 - side / 2, w: side, h: side };
}

// The square a part is fitted to: the union of its frames' boxes, or for
// the impact the box of its brightest frame, so that the impact never jumps
// in size as it plays.
export function partBox(frames, part) {
  let box;
  if (part === 'impact') {
    let best = -1;
    for (const f of frames) {
      const b = frameBox(f);
      const light = frameBrightness(f);
      if (b && light > best) {
        best = light;
        box = b;
      }
    }
  } else {
    for (const f of frames) {
      const b = frameBox(f);
      if (b) box = union(box, b);
    }
  }
  return box ? squareBox(box) : undefined;
}

// The frame of a part `age` milliseconds after showing: the flight and the
// particles loop; the impact plays once and holds its last frame for three
// frame times before it starts again.
export function previewFrame(part, count, frameMs, age) {
  if (!(count > 0)) return -1;
  const times = Array(count).fill(frameMs > 0 ? frameMs : PREVIEW.defaultFrameMs);
  if (part !== 'impact') return frameAt(times, true, age);
  const each = times[0];
  const cycle = each * (count + PREVIEW.holdFrames);
  return frameAt(times, false, age % cycle, true);
}

// The frame time a pack gives a part, else the default.
function frameMsOf(library, key, part) {
  try {
    const index = library.pack?.(key)?.index;
    const ms = index?.parts?.[part]?.frameMs ?? index?.[part]?.frameMs;
    return Number.isInteger(ms) && ms > 0 ? ms : PREVIEW.defaultFrameMs;
  } catch {
    return PREVIEW.defaultFrameMs;
  }
}

// The decoded frames of a part, or nothing while any is missing.
function partFrames(library, key, part) {
  const count = library.count?.(key, part) ?? 0;
  if (!(count > 0)) return undefined;
  const frames = [];
  for (let i = 0; i < count; i++) {
    const f = library.frame?.(key, part, i);
    if (!level0(f)) return undefined;
    frames.push(f);
  }
  return frames;
}

// An image of a frame's content, made once per frame.
const images = new WeakMap();
function frameImage(frame) {
  if (images.has(frame)) return images.get(frame);
  const l = level0(frame);
  let canvas;
  if (l?.rgba && l.cw > 0 && l.ch > 0 && typeof ImageData === 'function') {
    canvas = document.createElement('canvas');
    canvas.width = l.cw;
    canvas.height = l.ch;
    const data = new ImageData(l.cw, l.ch);
    const out = new Uint32Array(data.data.buffer);
    // The pack's texels are column by column; an image is row by row.
    for (let c = 0; c < l.cw; c++) {
      for (let r = 0; r < l.ch; r++) out[r * l.cw + c] = l.rgba[c * l.ch + r];
    }
    canvas.getContext('2d')?.putImageData(data, 0, 0);
  }
  images.set(frame, canvas);
  return canvas;
}

export class SkinPreview {
  #library;
  #boxes = new Map();
  #art;
  #animate = false;
  #shownAt = 0;
  #raf = 0;
  #now;
  #frame;
  #unlisten;

  // size: the side of each part's square; options: library (the pack
  // library, keyed by art; the page's by default, null for none), now () and
  // frame (callback) (clock and animation frames, for tests).
  constructor(size = PREVIEW.small, className = '', options = {}) {
    this.size = size;
    this.#library = options.library === undefined ? spellSkinLibrary : options.library;
    this.#now = options.now ?? (() => performance.now());
    this.#frame = options.frame ?? ((fn) => requestAnimationFrame(fn));
    this.el = dom('canvas.mw-skin-preview', { class: className || undefined, role: 'img' });
    this.el.width = 2 * size + PREVIEW.gap;
    this.el.height = size;
    this.el.style.width = `${2 * size + PREVIEW.gap}px`;
    this.el.style.height = `${size}px`;
  }

  get library() {
    return this.#library ?? undefined;
  }

  get art() {
    return this.#art;
  }

  // Shows a skin's art (nothing: shows nothing) with an accessible label.
  show(art, label = '', animate = true) {
    this.#art = art || undefined;
    this.#animate = Boolean(animate);
    this.#shownAt = this.#now();
    if (label) this.el.setAttribute('aria-label', label);
    else this.el.removeAttribute('aria-label');
    try {
      if (this.#art) {
        this.library?.want?.(this.#art);
        // A pack or part that arrives later draws the preview again.
        this.#unlisten ??= this.library?.addReadyListener?.((key) => {
          if (key === this.#art) this.#schedule();
        });
      }
    } catch {
      // A library that cannot load the pack leaves the preview empty.
    }
    this.#schedule();
  }

  // The square a part of the shown skin is fitted to, or nothing. A box is
  // kept once every frame of the part is there; until then a box the size
  // of the first frame stands in.
  boxOf(part) {
    const library = this.library;
    if (!library || !this.#art) return undefined;
    const key = this.#art;
    const kept = this.#boxes.get(`${key}|${part}`);
    if (kept) return kept;
    try {
      const frames = partFrames(library, key, part);
      if (frames) {
        const box = partBox(frames, part);
        if (box) this.#boxes.set(`${key}|${part}`, box);
        return box;
      }
      const first = library.frame?.(key, part, 0);
      const l = level0(first);
      return l ? squareBox({ x: 0, y: 0, w: l.w, h: l.h }, 0) : undefined;
    } catch {
      return undefined;
    }
  }

  #schedule() {
    if (this.#raf) return;
    this.#raf = this.#frame(() => {
      this.#raf = 0;
      this.#tick();
    }) || 1;
  }

  #tick() {
    let drawn = false;
    try {
      drawn = this.draw();
    } catch {
      drawn = false;
    }
    const age = this.#now() - this.#shownAt;
    const attached = this.el.isConnected;
    const waiting = !attached && age < PREVIEW.settleMs;
    if (!attached && !waiting) {
      // Off the page for good: stop hearing about packs.
      this.#unlisten?.();
      this.#unlisten = undefined;
    }
    if (!this.#art || !this.library) return;
    // A still preview waits for the library's word when it can have it.
    const told = Boolean(this.#unlisten);
    if ((attached || waiting) && (this.#animate || (!drawn && !told))) this.#schedule();
  }

  // Draws the current frames; true when anything was drawn.
  draw() {
    const ctx = this.el.getContext?.('2d');
    this.#fitResolution();
    const scale = this.el.width / (2 * this.size + PREVIEW.gap);
    if (ctx) {
      ctx.setTransform?.(1, 0, 0, 1, 0, 0);
      ctx.clearRect?.(0, 0, this.el.width, this.el.height);
    }
    const library = this.library;
    if (!ctx || !library || !this.#art) return false;
    const key = this.#art;
    const age = this.#now() - this.#shownAt;
    let drawn = false;
    PARTS.forEach((part, i) => {
      const count = library.count?.(key, part) ?? 0;
      const n = previewFrame(part, count, frameMsOf(library, key, part), age);
      if (n < 0) return;
      const frame = library.frame?.(key, part, n);
      const l = level0(frame);
      const box = this.boxOf(part);
      const image = l && frameImage(frame);
      if (!image || !box) return;
      const k = (this.size / box.w) * scale;
      const left = i * (this.size + PREVIEW.gap) * scale;
      ctx.setTransform?.(k, 0, 0, k, left - box.x * k, -box.y * k);
      ctx.drawImage(image, l.ox, l.oy);
      drawn = true;
    });
    ctx.setTransform?.(1, 0, 0, 1, 0, 0);
    return drawn;
  }

  // The drawing resolution: shown size over layout size times the device
  // pixel ratio, in quarters, within 1 to 8.
  #fitResolution() {
    const shown = this.el.getBoundingClientRect?.().width || 0;
    const layout = this.el.offsetWidth || 0;
    const ratio = globalThis.devicePixelRatio || 1;
    const raw = shown > 0 && layout > 0 ? (shown / layout) * ratio : ratio;
    const res = Math.min(8, Math.max(1, Math.round(raw * 4) / 4));
    const width = Math.round((2 * this.size + PREVIEW.gap) * res);
    const height = Math.round(this.size * res);
    if (this.el.width !== width) this.el.width = width;
    if (this.el.height !== height) this.el.height = height;
  }
}
