// Mouse look: sensitivity, inverted vertical look and the steep look, read
// from storage whenever asked, and the arena's look limit while a match runs.
import { prefs } from '../services/prefs.js';
import { STEEP_LOOK_MAX } from '../../../engine/src/render/steepView.js';

const LOOK_SCALE = 0.0025;
const ORIGINAL_LIMIT = 30;
const STEEP_LIMIT = STEEP_LOOK_MAX;

const listeners = new Set();
let arenaLimit; // degrees, or undefined outside a match

export function clampSensitivity(value) {
  const n = Number(value);
  if (!Number.isFinite(n)) return 1;
  return Math.round(Math.min(4, Math.max(0.2, n)) * 100) / 100;
}

export function mouseSettings() {
  const text = prefs.get('mouse.sensitivity');
  return {
    sensitivity: text === '' ? 1 : clampSensitivity(text),
    invertY: prefs.get('mouse.invertY') === '1',
    steepLook: prefs.get('mouse.steepLook') === '1',
  };
}

export function saveMouseSettings(partial) {
  const settings = { ...mouseSettings(), ...partial };
  settings.sensitivity = clampSensitivity(settings.sensitivity);
  settings.invertY = !!settings.invertY;
  settings.steepLook = !!settings.steepLook;
  prefs.set('mouse.sensitivity', String(settings.sensitivity));
  prefs.set('mouse.invertY', settings.invertY ? '1' : '0');
  prefs.set('mouse.steepLook', settings.steepLook ? '1' : '0');
  tell(settings);
  return settings;
}

export function onMouseSettings(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function tell(settings) {
  for (const listener of [...listeners]) listener(settings);
}

export function setArenaLookLimit(degrees) {
  let next;
  if (degrees !== undefined && degrees !== null) next = degrees > 0 ? degrees : ORIGINAL_LIMIT;
  if (next === arenaLimit) return;
  arenaLimit = next;
  tell(mouseSettings());
}

export function arenaLookLimit() {
  return arenaLimit;
}

export function effectiveLookLimit(limit, steepLook) {
  const arena = limit > 0 ? limit : ORIGINAL_LIMIT;
  return Math.min(arena, steepLook ? STEEP_LIMIT : ORIGINAL_LIMIT);
}

export function steepLookInfo(limit) {
  if (limit !== undefined && limit !== null && limit <= ORIGINAL_LIMIT) {
    return {
      usable: false,
      label: "Steep look (experimental): this arena keeps the original's 30°",
      short: '30° here',
      reason: "This arena's look limit is the original's 30° (set by an admin), so there is no steeper look to unlock here.",
    };
  }
  const e = Math.min(limit ?? STEEP_LIMIT, STEEP_LIMIT);
  return { usable: true, label: `Steep look (experimental): look up and down up to ${e}°`, short: `up to ${e}°` };
}

export function mouseLook(dx, dy, settings, pitchLocked) {
  const scale = LOOK_SCALE * settings.sensitivity;
  return {
    yaw: dx * scale,
    pitch: pitchLocked ? 0 : (settings.invertY ? dy : -dy) * scale,
  };
}
