// The frames of the effect list's icons: from the HUD icon art when the
// sprite bank has it for the image (four times the cell size, drawn down
// with smoothing at the device pixel ratio), else the image's own
// palette-indexed look painted with its colour table (index 0 clear). Until
// the art or the palette has loaded there is no icon.
import { cellRgba } from '../../../../../engine/src/art/packs/bodyPacks.js';

export const iconRatio = (dpr) => Math.min(4, Math.max(1, Math.round(Number(dpr) || 1)));

export class IconKit {
  #sprites;
  #images;
  #palette;
  #cache = new WeakMap();

  // `palette` (colour table) gives the RGB palette of a table, or nothing
  // while it loads.
  constructor({ sprites, images, palette = () => undefined } = {}) {
    this.#sprites = sprites;
    this.#images = images;
    this.#palette = palette;
  }

  #canvas(width, height) {
    const canvas = globalThis.document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    return canvas;
  }

  #cached(key, owner, make) {
    let byKey = this.#cache.get(owner);
    if (!byKey) {
      byKey = new Map();
      this.#cache.set(owner, byKey);
    }
    if (!byKey.has(key)) byKey.set(key, make());
    return byKey.get(key);
  }

  // A canvas with the icon's frame for an image number and step, or nothing.
  frame(image, step = 0) {
    const sprites = this.#sprites;
    const def = this.#images?.byNumber?.(image);
    if (!sprites || !def) return undefined;
    const art = sprites.iconLook?.(def, 0, step);
    if (art?.frame?.data) {
      const ratio = iconRatio(globalThis.devicePixelRatio);
      const cellW = Math.round(art.frame.width * (art.frame.scale ?? 1));
      const cellH = Math.round(art.frame.height * (art.frame.scale ?? 1));
      return this.#cached(`${art.mirrored ? 1 : 0}:${ratio}`, art.frame, () => {
        const full = this.#canvas(art.frame.width, art.frame.height);
        full.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(art.frame.data), art.frame.width, art.frame.height), 0, 0);
        const out = this.#canvas(cellW * ratio, cellH * ratio);
        const ctx = out.getContext('2d');
        ctx.imageSmoothingEnabled = true;
        ctx.imageSmoothingQuality = 'high';
        if (art.mirrored) {
          ctx.translate(out.width, 0);
          ctx.scale(-1, 1);
        }
        ctx.drawImage(full, 0, 0, out.width, out.height);
        return out;
      });
    }
    if (sprites.noOriginals) return undefined;
    const look = sprites.look?.(image, 0, step);
    if (!look?.frame?.columns) return undefined;
    const palette = this.#palette(look.colorTable);
    if (!palette) return undefined;
    return this.#cached(`${look.mirrored ? 1 : 0}`, look.frame, () => {
      const { width, height } = look.frame;
      const out = this.#canvas(width, height);
      out.getContext('2d').putImageData(new ImageData(cellRgba(look.frame, { rgb: palette }, look.mirrored), width, height), 0, 0);
      return out;
    });
  }
}
