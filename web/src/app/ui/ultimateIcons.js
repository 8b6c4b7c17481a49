// Ultimate and status icons on the page: the images behind them, cached once
// per address, and the icon elements that show an ultimate's art when the
// manifest offers it and its glyph otherwise.

import { dom } from './dom.js';
import {
  loadUltimateIcons, onUltimateIconsLoaded, statusIconUrl, ultimateGlyphText, ultimateIconSrcset, ultimateIconUrl,
  ultimateIconsLoaded,
} from '../../../engine/src/game/matches/matchModes.js';

// address -> {img, state: "pending" | "ready" | "failed", listeners}
const images = new Map();

// A pending image answers nothing (the listener hears when it has loaded); a
// failed one is remembered and never fetched again.
function cachedImage(url, listener) {
  if (!url) return undefined;
  let entry = images.get(url);
  if (!entry) {
    const img = new Image();
    img.decoding = 'async';
    entry = { img, state: 'pending', listeners: new Set() };
    const own = entry;
    img.addEventListener('load', () => {
      own.state = 'ready';
      const listeners = [...own.listeners];
      own.listeners.clear();
      for (const l of listeners) l(img);
    }, { once: true });
    img.addEventListener('error', () => {
      own.state = 'failed';
      own.listeners.clear();
    }, { once: true });
    images.set(url, entry);
    img.src = url;
  }
  if (entry.state === 'ready') return entry.img;
  if (entry.state === 'pending' && listener) entry.listeners.add(listener);
  return undefined;
}

export function statusIconImage(kind, size = 64) {
  return cachedImage(statusIconUrl(kind, size));
}

// `listener` (optional) hears when a pending image has loaded.
export function ultimateIconImage(ultimate, variant, size, listener) {
  return cachedImage(ultimateIconUrl(ultimate, variant, size), listener);
}

// The same image for code that must tell a wait from a refusal: the image
// once loaded, undefined while it loads (`listener` hears when it has),
// null when there is no art for it or its load failed.
export function ultimateIconArt(ultimate, variant, size, listener) {
  const url = ultimateIconUrl(ultimate, variant, size);
  if (!url) return null;
  return cachedImage(url, listener) ?? (images.get(url)?.state === 'failed' ? null : undefined);
}

// element -> {ultimate, variant, size, art}
const shown = new WeakMap();
// Srcsets whose image failed: those icons keep their glyph.
const failedArt = new Set();

function showGlyph(el, ultimate) {
  el.replaceChildren(ultimateGlyphText(ultimate));
  el.classList.remove('has-art');
}

export function renderUltimateIcon(el, ultimate, variant, size) {
  const before = shown.get(el);
  const same = before && before.ultimate === ultimate && before.variant === variant && before.size === size;
  if (same && (before.art || !ultimateIconsLoaded())) return;
  const state = { ultimate, variant, size, art: false };
  shown.set(el, state);

  const srcset = ultimateIconSrcset(ultimate, variant);
  if (!srcset || failedArt.has(srcset)) {
    showGlyph(el, ultimate);
    if (!ultimateIconsLoaded()) {
      onUltimateIconsLoaded(() => {
        if (shown.get(el) === state && el.isConnected) renderUltimateIcon(el, ultimate, variant, size);
      });
      // The icons stay glyphs when the manifest cannot be had; a later
      // render asks again.
      loadUltimateIcons().catch(() => {});
    }
    return;
  }

  const img = dom('img', {
    alt: '',
    decoding: 'async',
    draggable: 'false',
    width: size,
    height: size,
    sizes: `${size}px`,
    srcset,
    src: ultimateIconUrl(ultimate, variant, size),
  });
  img.addEventListener('error', () => {
    failedArt.add(srcset);
    if (shown.get(el) !== state) return;
    state.art = false;
    showGlyph(el, ultimate);
  }, { once: true });
  state.art = true;
  el.replaceChildren(img);
  el.classList.add('has-art');
}

// A decorative icon: assistive technology reads the label beside it instead.
export function ultimateIconElement(ultimate, variant, size, className = 'ult-icon') {
  const el = dom('span', { class: className, 'aria-hidden': 'true' });
  renderUltimateIcon(el, ultimate, variant, size);
  return el;
}
