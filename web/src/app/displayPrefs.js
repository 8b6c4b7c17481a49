// Small per-browser display preferences. Each is one local-storage key read
// through the shell's `prefs` (a read never fails: unreadable storage gives
// the default), a write that stores, applies and tells the listeners, and a
// subscription that returns its unsubscribe function.
//
// Cast-blocked messages (`vq.hud.castWarnings`): on unless "0" is stored.
// Off, the arena says nothing when a cast does not happen because the
// player runs, flies forward fast, crouches, still recovers or is too tired.

import { prefs } from './prefs.js';

const CAST_WARNINGS = 'hud.castWarnings';
const castWarningListeners = new Set();

export function castWarningsOn() {
  return prefs.get(CAST_WARNINGS) !== '0';
}

export function setCastWarnings(on) {
  const value = Boolean(on);
  prefs.set(CAST_WARNINGS, value ? '1' : '0');
  for (const listener of [...castWarningListeners]) listener(value);
  return value;
}

export function onCastWarningsChange(listener) {
  castWarningListeners.add(listener);
  return () => {
    castWarningListeners.delete(listener);
  };
}
