// Feat badges cached per art source, with the art some icons wear.
//
// The art comes from providers that the page's boot code hands to
// `setFeatArt` once the art services exist; until then (and for whatever a
// provider cannot give) the badges draw their fall-backs: the rune Esh for
// "art:" icons, Ar for "ult:" icons, an empty face for "image:" icons. Each
// provider answers with something `drawImage` takes (a canvas or a loaded
// image), with null when that art will not come, or with undefined when it
// may come later, in which case it calls `onArrive` once it has:
//   shrineImage (name, onArrive): the shrine pack's images "stonebreaker-64"
//     and "desecrator-64" (loading the pack on first need);
//   ultimateGlyph (key, size, onArrive): an ultimate's glyph art by its key;
//   legacyImage (source, name, onArrive): a named image of the legacy art
//     kit of that source, already turned into RGBA through its colour table.
//     A legacy image that is not decoded yet is asked for again every
//     250 milliseconds while it is wanted.
// When art arrives, the badges drawn without it are dropped from the cache
// and the ready listeners are told, so that screens draw them again.

import { parseFeatIcon } from '../../../engine/src/feats/featIcon.js';
import { shrineArtImages, ultimateGlyphSize } from '../../../engine/src/feats/featsTable.js';
import { featBadge } from './featBadge.js';

const LEGACY_RETRY_MS = 250;
// "image:shrine" stands for the shrine pack's first image; with the pack
// missing, "art:" icons take the legacy kit's shrine image.
const SHRINE_IMAGE = 'shrine';

let providers = {};
const caches = new Map();

// Hands the art providers to every icon cache (see above); the badges drawn
// without art are drawn again.
export function setFeatArt(next = {}) {
  providers = { ...next };
  for (const cache of caches.values()) cache.artArrived();
}

class FeatIconCache {
  #source;
  #icons = new Map();
  #listeners = new Set();
  #retry = null;

  constructor(source) {
    this.#source = source;
  }

  // A cached badge canvas. `extra`, when given, is {tag, art}: art to draw
  // in place of the mark, cached under its tag.
  icon(spec, tier, size, grey = false, extra = undefined) {
    const key = `${spec}\u0000${tier}\u0000${size}\u0000${grey ? 1 : 0}\u0000${extra?.tag ?? ''}`;
    let canvas = this.#icons.get(key);
    if (!canvas) {
      canvas = featBadge(spec, tier, size, grey, extra?.art ?? this.#artFor(spec));
      this.#icons.set(key, canvas);
    }
    return canvas;
  }

  // Registers a redraw listener; gives its unsubscribe function.
  onReady(listener) {
    this.#listeners.add(listener);
    return () => {
      this.#listeners.delete(listener);
    };
  }

  artArrived = () => {
    for (const [key, canvas] of this.#icons) if (canvas.dataset.standing) this.#icons.delete(key);
    for (const listener of [...this.#listeners]) listener();
  };

  #artFor(spec) {
    const { kind, name } = parseFeatIcon(spec);
    if (kind === 'ult') return providers.ultimateGlyph?.(name, ultimateGlyphSize, this.artArrived) ?? undefined;
    if (kind === 'art') {
      const shrine = shrineArtImages[name] && this.#shrine(shrineArtImages[name]);
      return shrine === null ? this.#legacy(SHRINE_IMAGE) : shrine;
    }
    if (kind === 'image') {
      if (name === SHRINE_IMAGE) {
        const shrine = this.#shrine(shrineArtImages.stonebreaker);
        if (shrine !== null) return shrine;
      }
      return this.#legacy(name);
    }
    return undefined;
  }

  #shrine(image) {
    return providers.shrineImage ? providers.shrineImage(image, this.artArrived) : null;
  }

  #legacy(name) {
    if (!providers.legacyImage) return undefined;
    const image = providers.legacyImage(this.#source, name, this.artArrived);
    if (image === undefined && !this.#retry) {
      this.#retry = setTimeout(() => {
        this.#retry = null;
        this.artArrived();
      }, LEGACY_RETRY_MS);
    }
    return image ?? undefined;
  }
}

// The icon cache of one art source, created on first use and kept.
export function featIcons(source = undefined) {
  let cache = caches.get(source);
  if (!cache) {
    cache = new FeatIconCache(source);
    caches.set(source, cache);
  }
  return cache;
}
