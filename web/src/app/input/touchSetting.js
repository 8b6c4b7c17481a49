// Whether the arena uses the on-screen touch controls: the "vq.touch"
// setting ("on", "off", or absent for "auto"), the "touch" address flag
// and, under "auto", a coarse pointer with a touch point.
import { prefs } from '../services/prefs.js';
import { Listeners } from '../client/listeners.js';
import { COARSE_POINTER, TOUCH_CLASS, TOUCH_KEY } from './touchTable.js';

const heard = new Listeners();

export function touchSetting() {
  const stored = prefs.get(TOUCH_KEY);
  return stored === 'on' || stored === 'off' ? stored : 'auto';
}

function addressAsks() {
  try {
    return new URLSearchParams(globalThis.location?.search ?? '').has('touch');
  } catch {
    return false;
  }
}

function touchDevice() {
  try {
    return Boolean(globalThis.matchMedia?.(COARSE_POINTER)?.matches) && (globalThis.navigator?.maxTouchPoints ?? 0) > 0;
  } catch {
    return false;
  }
}

export function touchEnabled() {
  if (addressAsks()) return true;
  const setting = touchSetting();
  return setting === 'on' || (setting === 'auto' && touchDevice());
}

export function applyTouchClass() {
  const on = touchEnabled();
  globalThis.document?.documentElement?.classList.toggle(TOUCH_CLASS, on);
  return on;
}

export function setTouchSetting(value) {
  const kept = value === 'on' || value === 'off' ? value : 'auto';
  if (kept === 'auto') prefs.remove(TOUCH_KEY);
  else prefs.set(TOUCH_KEY, kept);
  heard.call(applyTouchClass());
  return kept;
}

export const onTouchChange = (listener) => heard.add(listener);
