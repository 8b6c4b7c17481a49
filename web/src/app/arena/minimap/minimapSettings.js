// The minimap's stored settings {on, size, rotate} under `vq.minimap`, read
// once and cached; saving stores the JSON and tells every listener. Also
// the "shown smaller" news of the extra-large map.

import { MINIMAP_DEFAULTS, MINIMAP_KEY, SIZES } from './minimapTable.js';

let cached;
const listeners = new Set();
const smallerListeners = new Set();

export function parseMinimapSettings(text) {
  const out = { ...MINIMAP_DEFAULTS };
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    return out;
  }
  if (!value || typeof value !== 'object' || Array.isArray(value)) return out;
  if (typeof value.on === 'boolean') out.on = value.on;
  if (typeof value.rotate === 'boolean') out.rotate = value.rotate;
  if (SIZES.includes(value.size)) out.size = value.size;
  return out;
}

export function minimapSettings() {
  return { ...minimapSettingsNow() };
}

// The cached record itself, frozen: for the map's own every-frame reads.
export function minimapSettingsNow() {
  if (!cached) {
    let text = null;
    try {
      text = globalThis.localStorage?.getItem(MINIMAP_KEY) ?? null;
    } catch {
      text = null;
    }
    cached = Object.freeze(parseMinimapSettings(text));
  }
  return cached;
}

export function saveMinimapSettings(record) {
  cached = Object.freeze(parseMinimapSettings(JSON.stringify({ ...minimapSettingsNow(), ...record })));
  try {
    globalThis.localStorage?.setItem(MINIMAP_KEY, JSON.stringify(cached));
  } catch {
    // Kept for this page only.
  }
  for (const fn of [...listeners]) fn({ ...cached });
  return { ...cached };
}

export function onMinimapSettings(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function onMinimapSmaller(listener) {
  smallerListeners.add(listener);
  return () => smallerListeners.delete(listener);
}

export function tellMinimapSmaller(smaller) {
  for (const fn of [...smallerListeners]) fn(Boolean(smaller));
}

// Forgets the cached record (a test's fresh storage).
export function forgetMinimapSettings() {
  cached = undefined;
}
