// How many pixels the arena view draws and how sharp its bodies are: the
// render-scale and body-detail settings, the view sizes they give, and the
// camera sway inside a swarm. The governors that move the automatic settings
// live beside it (autoScale.js, bodyDetail.js), as does the frame sampler
// whose summaries go to the server (frameSampler.js).

import { DruidSpell, swarmSwayDeg } from "../game/classes/druidTable.js";

// ---- Settings (local storage; a read never fails, a write ignores failures).

const SCALE_KEY = "vq.view.scale";
const SETTLE_KEY = "vq.view.autoSettle";
const BODY_DETAIL_KEY = "vq.view.bodyDetail";
const AUTO_SCALE_KEYS = Object.freeze({ cpu: "vq.view.autoScale.v2", gpu: "vq.view.autoScale.gpu" });
const AUTO_SCALE_DEFAULTS = Object.freeze({ cpu: 0.6, gpu: 1 });

export const SCALE_MODES = Object.freeze([
  Object.freeze({ value: "auto", label: "Auto (55+ fps)" }),
  Object.freeze({ value: "100", label: "100%" }),
  Object.freeze({ value: "75", label: "75%" }),
  Object.freeze({ value: "50", label: "50%" }),
  Object.freeze({ value: "retail", label: "Retail (313 lines)" }),
]);

export const SETTLE_MODES = Object.freeze([
  Object.freeze({ value: "lower", label: "Hold lower size" }),
  Object.freeze({ value: "retail", label: "Hold Retail" }),
]);

export const BODY_DETAILS = Object.freeze([
  Object.freeze({ value: "auto", label: "Auto" }),
  Object.freeze({ value: "high", label: "High", tier: 4 }),
  Object.freeze({ value: "medium", label: "Medium", tier: 2 }),
  Object.freeze({ value: "low", label: "Low", tier: 1 }),
]);

export const BODY_DETAIL_HELP =
  "How sharp the mages, the Keystone shrines and the Keystone Cradle in the arena are drawn. Auto picks for this device and steps down if the game gets slow; High is the sharpest, Low the lightest";

function storage() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

function readKey(key) {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function writeKey(key, value) {
  try {
    storage()?.setItem(key, value);
  } catch {
    // full or unavailable storage: the choice lasts for this page only
  }
}

export function oneOf(list, value, fallback) {
  return list.some((entry) => entry.value === value) ? value : fallback;
}

export function readScaleMode() {
  return oneOf(SCALE_MODES, readKey(SCALE_KEY), "auto");
}

export function saveScaleMode(mode) {
  writeKey(SCALE_KEY, oneOf(SCALE_MODES, mode, "auto"));
}

export function readSettleMode() {
  return oneOf(SETTLE_MODES, readKey(SETTLE_KEY), "lower");
}

export function saveSettleMode(mode) {
  writeKey(SETTLE_KEY, oneOf(SETTLE_MODES, mode, "lower"));
}

// The automatic scale last settled on for a renderer ("cpu" or "gpu").
export function readAutoScale(renderer) {
  const value = Number.parseFloat(readKey(AUTO_SCALE_KEYS[renderer]) ?? "");
  return value >= 0.3 && value <= 1 ? value : AUTO_SCALE_DEFAULTS[renderer];
}

export function saveAutoScale(renderer, scale) {
  writeKey(AUTO_SCALE_KEYS[renderer], scale.toFixed(3));
}

const bodyDetailListeners = new Set();

export function readBodyDetail() {
  return oneOf(BODY_DETAILS, readKey(BODY_DETAIL_KEY), "auto");
}

export function saveBodyDetail(value) {
  const detail = oneOf(BODY_DETAILS, value, "auto");
  writeKey(BODY_DETAIL_KEY, detail);
  for (const listener of [...bodyDetailListeners]) listener(detail);
}

export function onBodyDetailChange(listener) {
  bodyDetailListeners.add(listener);
  return () => bodyDetailListeners.delete(listener);
}

// ---- Sizes.

export const RETAIL_LINES = 313;
const MIN_LINES = 200;
const CPU_DEVICE = Object.freeze({ kind: "cpu", dpr: 1, coarse: false });

// The largest scale worth drawing at for a window of width x height CSS pixels.
export function fullScale(width, height, device = CPU_DEVICE) {
  if (device?.kind === "gpu") {
    const side = device.coarse ? 2560 : 3840;
    const pixels = device.coarse ? 3000000 : 3840 * 2160;
    const longCap = Math.min(side, device.maxSide > 0 ? device.maxSide : Infinity);
    return Math.min(device.dpr, longCap / Math.max(width, height), Math.sqrt(pixels / (width * height)));
  }
  return Math.min(1, 1600 / width, Math.sqrt((1600 * 900) / (width * height)));
}

// The share of the full scale that gives the retail 313 lines, at least 0.3.
export function autoFloor(width, height, device = CPU_DEVICE) {
  const full = fullScale(width, height, device);
  return Math.min(1, Math.max(0.3, Math.min(full, RETAIL_LINES / height) / full));
}

export function viewSize(mode, width, height, autoScale = 1, device = CPU_DEVICE) {
  const full = fullScale(width, height, device);
  let scale;
  if (mode === "100") scale = full;
  else if (mode === "75") scale = 0.75 * full;
  else if (mode === "50") scale = 0.5 * full;
  else if (mode === "retail") scale = Math.min(full, RETAIL_LINES / height);
  else scale = full * Math.max(autoFloor(width, height, device), Math.min(1, autoScale));
  scale = Math.max(scale, Math.min(1, MIN_LINES / height));
  return {
    width: Math.max(64, Math.round(width * scale)),
    height: Math.max(48, Math.round(height * scale)),
    scale,
  };
}

// Whether a buffer shown at this CSS width maps each pixel onto a whole number
// (two or more) of device pixels, so it may be scaled with hard edges.
export function crispUpscale(bufferWidth, cssWidth, dpr) {
  const ratio = (cssWidth * dpr) / bufferWidth;
  const whole = Math.round(ratio);
  return whole >= 2 && Math.abs(ratio - whole) <= 0.01 * whole;
}

// ---- Swarm sway.

const SWARM_EFFECTS = new Set([DruidSpell.swarm, DruidSpell.swarmEffect]);

export function inSwarm(effects) {
  for (const id of effects ?? []) if (SWARM_EFFECTS.has(id)) return true;
  return false;
}

export function swarmSway(now, degrees = swarmSwayDeg) {
  const a = (degrees * Math.PI) / 180;
  const t = now / 1000;
  return {
    yaw: a * (0.65 * Math.sin(5.3 * t) + 0.35 * Math.sin(11.7 * t + 1.1)),
    pitch: 0.5 * a * (0.6 * Math.sin(4.1 * t + 0.4) + 0.4 * Math.sin(9.2 * t + 2.3)),
  };
}
