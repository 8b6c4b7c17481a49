// The gamepad's dead zones: "vq.pad.deadzones" holds whole percentages from 0
// to 50; in memory they are fractions from 0 to 0.5. Read once, then kept.
import { prefs } from '../services/prefs.js';

export const DEFAULT_DEAD_ZONES = Object.freeze({ left: 0.2, right: 0.2, trigger: 0.35 });
const SIDES = ['left', 'right', 'trigger'];

const round2 = (x) => Math.round(x * 100) / 100;

// The dead zones an item's text describes; anything unusable keeps a default.
export function parseDeadZones(text) {
  const zones = { ...DEFAULT_DEAD_ZONES };
  let stored;
  try {
    stored = JSON.parse(text);
  } catch {
    return zones;
  }
  if (!stored || typeof stored !== 'object' || Array.isArray(stored)) return zones;
  for (const side of SIDES) {
    const value = stored[side];
    if (typeof value === 'number' && Number.isFinite(value) && value >= 0 && value <= 50) zones[side] = round2(value / 100);
  }
  return zones;
}

let current;

export function padDeadZones() {
  if (!current) current = parseDeadZones(prefs.get('pad.deadzones'));
  return { ...current };
}

export function savePadDeadZones(left, right, trigger) {
  const clamp = (x) => round2(Math.min(0.5, Math.max(0, Number.isFinite(x) ? x : 0)));
  const zones = { left: clamp(left), right: clamp(right), trigger: clamp(trigger) };
  const isDefault = SIDES.every((side) => Math.abs(zones[side] - DEFAULT_DEAD_ZONES[side]) < 1e-9);
  if (isDefault) {
    prefs.remove('pad.deadzones');
  } else {
    const percent = Object.fromEntries(SIDES.map((side) => [side, Math.round(zones[side] * 100)]));
    prefs.set('pad.deadzones', JSON.stringify(percent));
  }
  current = zones;
  return { ...zones };
}

export function resetPadDeadZones() {
  const { left, right, trigger } = DEFAULT_DEAD_ZONES;
  return savePadDeadZones(left, right, trigger);
}
