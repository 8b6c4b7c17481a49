// How many pixels the arena view draws and how sharp its bodies are: the
// render-scale setting and its automatic governor, the body-detail setting and
// its governor, the frame-time sampler whose summaries go to the server, and
// the camera sway inside a swarm. Every clock is passed in as `now`
// (milliseconds), so the governors run the same under a test's script.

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

function oneOf(list, value, fallback) {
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

function readAutoScale(renderer) {
  const value = Number.parseFloat(readKey(AUTO_SCALE_KEYS[renderer]) ?? "");
  return value >= 0.3 && value <= 1 ? value : AUTO_SCALE_DEFAULTS[renderer];
}

function saveAutoScale(renderer, scale) {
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

// ---- The automatic render scale.

const GOAL_MS = 1000 / 55;
const CPU_GOAL_MS = GOAL_MS - 4;
const WINDOW_FRAMES = 30;
const WINDOW_AGE_MS = 500;
const SKIP_FRAMES = 8;
const SKIP_MS = 130;
const LOOK_GAP_MS = 40;
const ENTRY_MS = 6000;
const DOWN_AFTER_CHANGE_MS = 1000;
const UP_WAIT_MS = 5000;
const UP_MIN = 1.1;
const UP_MAX = 1.3;
const CEILING_MS = 20000;
const CEILING_MAX_MS = 300000;
const SETTLE_TURNS = 3;
const SETTLE_WINDOW_MS = 60000;
const HOLD_MS = 120000;
const HOLD_MAX_MS = 600000;
const TRIAL_MS = 1000;
const TRIAL_FRAMES = 12;
const DOWN_GAIN = 0.1;
const UP_LOSS = 0.05;
const SECOND_STEP = 0.7;
const GPU_SHARE = 0.85;
const PROBE_STEP = 1.15;
const PIN_MARGIN = 1.5;
const MISS_MS = 1.15 * GOAL_MS;
const MISS_SHARE = 0.25;
const GPU_TIME_SHARE = 0.25;
const MIN_CHANGE = 0.02;
const DECIDE_FRAMES = 15;
const DECIDE_SPAN_MS = 250;
export const AUTO_FLOOR = 0.3;

// The frame time (per renderer) at which stepping down proved useless; it
// lasts for the page's life.
const pagePinned = new Map();

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : 0;
}

// The mean of the lowest 90 %: the top tenth (rounded down) is dropped.
function trimmedMean(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const keep = sorted.length - Math.floor(sorted.length / 10);
  let sum = 0;
  for (let i = 0; i < keep; i++) sum += sorted[i];
  return keep > 0 ? sum / keep : 0;
}

function share(values, test) {
  let n = 0;
  for (const v of values) if (test(v)) n++;
  return values.length ? n / values.length : 0;
}

function clamp(value, lo, hi) {
  return Math.min(hi, Math.max(lo, value));
}

export class AutoScale {
  settles = 0;
  floor = AUTO_FLOOR;
  #pinned;
  #entryEnd = undefined;
  #window = [];
  #skipFrames = 0;
  #skipUntil = -Infinity;
  #lastLook = -Infinity;
  #lastChange = -Infinity;
  #lateSince = undefined;
  #roomSince = undefined;
  #ceiling = null;
  #history = [];
  #holdUntil = -Infinity;
  #holdMs = HOLD_MS;
  #trial = null;
  #trialId = 0;

  constructor({ renderer = "cpu", settle = readSettleMode(), pinned = pagePinned } = {}) {
    this.renderer = renderer === "gpu" ? "gpu" : "cpu";
    this.settle = settle;
    this.#pinned = pinned;
    this.scale = readAutoScale(this.renderer);
  }

  // A change of renderer takes that renderer's remembered scale and starts over.
  setRenderer(kind) {
    const renderer = kind === "gpu" ? "gpu" : "cpu";
    if (renderer === this.renderer) return false;
    this.renderer = renderer;
    const before = this.scale;
    this.scale = Math.max(this.floor, readAutoScale(renderer));
    this.#window = [];
    this.#trial = null;
    this.#history = [];
    this.#ceiling = null;
    this.#lateSince = undefined;
    this.#roomSince = undefined;
    return this.scale !== before;
  }

  setFloor(f) {
    this.floor = clamp(Number.isFinite(f) ? f : AUTO_FLOOR, AUTO_FLOOR, 1);
    if (this.scale >= this.floor) return false;
    this.scale = this.floor;
    return true;
  }

  isHeld(now) {
    return now < this.#holdUntil;
  }

  get atFloor() {
    return this.scale - this.floor < MIN_CHANGE;
  }

  // Nothing left to give: at the floor, or stepping down proved useless.
  get spent() {
    return this.atFloor || this.#pinned.has(this.renderer);
  }

  state(now) {
    return {
      scale: this.scale,
      renderer: this.renderer,
      floor: this.floor,
      settle: this.settle,
      settles: this.settles,
      held: this.isHeld(now),
      holdMs: this.isHeld(now) ? this.#holdUntil - now : 0,
      ceiling: this.#ceiling ? { scale: this.#ceiling.scale, ms: Math.max(0, this.#ceiling.until - now) } : null,
      pinned: this.#pinned.get(this.renderer) ?? null,
      trial: this.#trial ? { direction: this.#trial.direction, from: this.#trial.from, steps: this.#trial.steps } : null,
      frames: this.#window.length,
    };
  }

  update(frameMs, renderMs, costMs, now, gpuMs = undefined) {
    if (!(frameMs > 0) || frameMs > 250) return false;
    if (this.#entryEnd === undefined) this.#entryEnd = now + ENTRY_MS;
    if (now < this.#entryEnd) return false;
    if (this.#skipFrames > 0 || now < this.#skipUntil) {
      if (this.#skipFrames > 0) this.#skipFrames--;
      return false;
    }
    const cost = Number.isFinite(costMs) ? costMs : 0;
    const gpu = this.renderer === "gpu" && Number.isFinite(gpuMs) && gpuMs >= 0 ? gpuMs : undefined;
    this.#window.push({ frame: frameMs, cost, render: renderMs, time: now });
    while (this.#window.length > WINDOW_FRAMES && this.#window[0].time < now - WINDOW_AGE_MS) this.#window.shift();

    if (this.#trial) {
      const trial = this.#trial;
      trial.frames.push(frameMs);
      if (trial.frames.length >= TRIAL_FRAMES && now - trial.start >= TRIAL_MS) return this.#conclude(now);
      return false;
    }

    const frames = this.#window.map((f) => f.frame);
    if (frames.length < DECIDE_FRAMES || now - this.#window[0].time < DECIDE_SPAN_MS) return false;
    if (now - this.#lastLook < LOOK_GAP_MS) return false;
    this.#lastLook = now;

    const isGpu = this.renderer === "gpu";
    const F = median(frames);
    const C = median(this.#window.map((f) => f.cost));
    const M = trimmedMean(frames);
    const misses = share(frames, (v) => v > MISS_MS);
    const late = F > GOAL_MS || (isGpu && misses >= MISS_SHARE);
    const cpuBound = gpu !== undefined && C > GOAL_MS && gpu < GOAL_MS;
    const helps = late && (isGpu ? (gpu === undefined || gpu >= GPU_TIME_SHARE * M) && !cpuBound : C >= 0.35 * F);
    const pinnedMs = this.#pinned.get(this.renderer);
    const pinned = pinnedMs !== undefined && M < PIN_MARGIN * pinnedMs;

    if (late) this.#lateSince ??= now;
    else this.#lateSince = undefined;

    if (helps && !pinned && !this.atFloor) {
      this.#roomSince = undefined;
      const span = now - this.#window[0].time;
      if (now - this.#lastChange < DOWN_AFTER_CHANGE_MS) return false;
      if (now - this.#lateSince < Math.max(500, span / 2)) return false;
      const factor = clamp(isGpu ? Math.sqrt((GPU_SHARE * GOAL_MS) / M) : (GOAL_MS / F) ** (2 / 3), 0.6, 0.92);
      return this.#change(this.scale * factor, "down", false, now, { before: M, late });
    }

    const probe = helps && (pinned || this.atFloor);
    const room = probe || (isGpu ? !late && misses < 0.05 : C < 0.7 * CPU_GOAL_MS);
    if (!room) {
      this.#roomSince = undefined;
      return false;
    }
    this.#roomSince ??= now;
    if (now - this.#roomSince < UP_WAIT_MS || now - this.#lastChange < UP_WAIT_MS) return false;
    if (this.isHeld(now) || this.scale >= 1) return false;
    let factor;
    if (probe) factor = PROBE_STEP;
    else if (isGpu) factor = gpu !== undefined ? Math.sqrt((0.8 * GOAL_MS) / Math.max(gpu, 0.1)) : UP_MAX;
    else factor = ((0.85 * CPU_GOAL_MS) / Math.max(C, 0.1)) ** (2 / 3);
    factor = clamp(factor, 1, UP_MAX);
    let next = Math.min(1, this.scale * factor);
    const ceiling = this.#ceiling;
    if (ceiling && now < ceiling.until) {
      if (probe || (isGpu && gpu === undefined)) return false;
      next = Math.min(next, 0.95 * ceiling.scale);
    } else if (ceiling) {
      next = Math.min(next, Math.max(ceiling.scale, UP_MIN * this.scale));
    }
    if (next < UP_MIN * this.scale && next < 1) return false;
    return this.#change(next, "up", probe, now, { before: M, late });
  }

  // Remembers `scale` as too slow: steps up stay below it for a while, longer
  // when the same scale keeps proving too slow.
  #markCeiling(scale, now) {
    const old = this.#ceiling;
    let length = CEILING_MS;
    if (old && scale >= 0.9 * old.scale && now <= old.until + old.length) length = Math.min(CEILING_MAX_MS, 2 * old.length);
    this.#ceiling = { scale, length, until: now + length };
  }

  #restart(now) {
    this.#window = [];
    this.#lateSince = undefined;
    this.#roomSince = undefined;
    this.#lastChange = now;
    this.#skipFrames = SKIP_FRAMES;
    this.#skipUntil = now + SKIP_MS;
  }

  #change(target, direction, probe, now, { before, late }) {
    const next = clamp(target, this.floor, 1);
    if (Math.abs(next - this.scale) < MIN_CHANGE) return false;
    const from = this.scale;
    const ceilingBefore = this.#ceiling ? { ...this.#ceiling } : null;
    if (direction === "down") this.#markCeiling(from, now);
    this.scale = next;
    let settled = false;
    const id = ++this.#trialId;
    if (!this.isHeld(now)) {
      this.#history = this.#history.filter((entry) => entry.time >= now - SETTLE_WINDOW_MS);
      this.#history.push({ time: now, direction, from, to: next, id });
      let turns = 0;
      for (let i = 1; i < this.#history.length; i++) {
        if (this.#history[i].direction !== this.#history[i - 1].direction) turns++;
      }
      if (turns >= SETTLE_TURNS) {
        const lowest = Math.min(...this.#history.flatMap((entry) => [entry.from, entry.to]));
        this.scale = this.settle === "retail" ? this.floor : Math.max(this.floor, lowest);
        this.#holdUntil = now + this.#holdMs;
        this.#holdMs = Math.min(HOLD_MAX_MS, 2 * this.#holdMs);
        this.#history = [];
        this.settles++;
        settled = true;
        saveAutoScale(this.renderer, this.scale);
      }
    }
    this.#restart(now);
    this.#trial = settled
      ? null
      : { id, direction, from, before, late, probe, steps: 1, ceiling: ceilingBefore, frames: [], start: now };
    return this.scale !== from;
  }

  #conclude(now) {
    const trial = this.#trial;
    const after = trimmedMean(trial.frames);
    const lateAfter = median(trial.frames) > GOAL_MS;
    if (trial.direction === "down") {
      if (after <= (1 - DOWN_GAIN) * trial.before || !lateAfter) return this.#keep(now);
      if (trial.steps === 1 && this.scale - this.floor > MIN_CHANGE) {
        this.scale = Math.max(this.floor, this.scale * SECOND_STEP);
        trial.steps = 2;
        trial.frames = [];
        trial.start = now;
        this.#restart(now);
        return true;
      }
      this.#pinned.set(this.renderer, Math.max(trial.before, after, this.#pinned.get(this.renderer) ?? 0));
      this.#ceiling = trial.ceiling;
      return this.#goBack(now);
    }
    if ((lateAfter && !trial.late) || after >= (1 + UP_LOSS) * trial.before) {
      this.#markCeiling(this.scale, now);
      return this.#goBack(now);
    }
    if (trial.probe) {
      const pinned = this.#pinned.get(this.renderer);
      if (pinned !== undefined) this.#pinned.set(this.renderer, Math.max(pinned, after));
    }
    if (this.#ceiling && this.scale >= 0.99 * this.#ceiling.scale) this.#ceiling = null;
    return this.#keep(now);
  }

  #keep() {
    this.#trial = null;
    saveAutoScale(this.renderer, this.scale);
    return false;
  }

  #goBack(now) {
    const trial = this.#trial;
    this.#trial = null;
    this.#history = this.#history.filter((entry) => entry.id !== trial.id);
    const back = Math.max(this.floor, trial.from);
    const changed = back !== this.scale;
    this.scale = back;
    this.#restart(now);
    return changed;
  }
}

// ---- Body detail.

const OVER_FRAME_MS = 1000 / 45;
const OVER_COST_MS = 16;
const STEADY_FRAME_MS = 1000 / 55;
const STEADY_COST_MS = 9;
const DETAIL_WINDOW = 30;
const DETAIL_DECIDE = 15;
const OVER_HOLD_MS = 5000;
const STEADY_HOLD_MS = 90000;
const DETAIL_GAP_MS = 20000;
const PRESSURE_GAP_MS = 3000;
const BAR_MS = 120000;
const BAR_MAX_MS = 1800000;
const SLOW_DECODE_MS = 1500;
const LOWER = Object.freeze({ 4: 2, 2: 1, 1: 1 });
const HIGHER = Object.freeze({ 1: 2, 2: 4, 4: 4 });

function tierOf(value) {
  return value === 4 || value === 2 || value === 1 ? value : 4;
}

export class DetailGovernor {
  #frames = [];
  #costs = [];
  #overSince = undefined;
  #steadySince = undefined;
  #lastChange = -Infinity;
  #bars = new Map();
  #barLength = new Map();

  constructor(startTier = 4) {
    this.start = tierOf(startTier);
    this.tier = this.start;
  }

  #resetClocks() {
    this.#frames = [];
    this.#costs = [];
    this.#overSince = undefined;
    this.#steadySince = undefined;
  }

  #barred(tier, now) {
    return now < (this.#bars.get(tier) ?? -Infinity);
  }

  #step(to, why, now, barMs) {
    const from = this.tier;
    if (to === from) return undefined;
    if (to < from) {
      const length = barMs ?? Math.min(BAR_MAX_MS, this.#barLength.has(from) ? 2 * this.#barLength.get(from) : BAR_MS);
      if (barMs === undefined) this.#barLength.set(from, length);
      this.#bars.set(from, now + length);
    }
    this.tier = to;
    this.#lastChange = now;
    this.#resetClocks();
    return { from, to, why };
  }

  update(frameMs, costMs, atLowest, now) {
    if (!(frameMs > 0) || frameMs > 250) return undefined;
    this.#frames.push(frameMs);
    this.#costs.push(Number.isFinite(costMs) ? costMs : 0);
    if (this.#frames.length > DETAIL_WINDOW) {
      this.#frames.shift();
      this.#costs.shift();
    }
    if (this.#frames.length < DETAIL_DECIDE) return undefined;
    const F = median(this.#frames);
    const C = median(this.#costs);
    if (F > OVER_FRAME_MS || C > OVER_COST_MS) {
      this.#steadySince = undefined;
      if (!atLowest) {
        this.#overSince = undefined;
        return undefined;
      }
      this.#overSince ??= now;
      const over = now - this.#overSince;
      if (over >= OVER_HOLD_MS && now - this.#lastChange >= DETAIL_GAP_MS && this.tier > 1) {
        const why = `frame ${F.toFixed(1)} ms, cost ${C.toFixed(1)} ms for ${(over / 1000).toFixed(1)} s at the lowest render scale`;
        return this.#step(LOWER[this.tier], why, now);
      }
      return undefined;
    }
    this.#overSince = undefined;
    if (!(F <= STEADY_FRAME_MS && C < STEADY_COST_MS)) {
      this.#steadySince = undefined;
      return undefined;
    }
    this.#steadySince ??= now;
    const steady = now - this.#steadySince;
    if (steady >= STEADY_HOLD_MS && now - this.#lastChange >= DETAIL_GAP_MS && this.tier < this.start) {
      const up = HIGHER[this.tier];
      if (this.#barred(up, now)) return undefined;
      return this.#step(up, `steady for ${(steady / 1000).toFixed(1)} s`, now);
    }
    return undefined;
  }

  memoryPressure(now, why = "memory pressure") {
    if (this.tier === 1 || now - this.#lastChange < PRESSURE_GAP_MS) return undefined;
    return this.#step(LOWER[this.tier], why, now, BAR_MAX_MS);
  }

  decoded(density, decodeMs, now) {
    if (density !== this.tier || !(decodeMs > SLOW_DECODE_MS) || this.tier <= 1) return undefined;
    return this.#step(LOWER[this.tier], `a ${density}x pack took ${Math.round(decodeMs)} ms to decode`, now, BAR_MAX_MS);
  }

  state(now) {
    const bars = {};
    for (const [tier, until] of this.#bars) if (now < until) bars[tier] = until - now;
    return {
      tier: this.tier,
      start: this.start,
      overMs: this.#overSince === undefined ? 0 : now - this.#overSince,
      steadyMs: this.#steadySince === undefined ? 0 : now - this.#steadySince,
      frames: this.#frames.length,
      bars,
    };
  }
}

function gb(memory) {
  return `${memory} GB`;
}

// The body detail a device can carry, and why.
export function autoTier(device) {
  const w = device?.viewportW ?? 1280;
  const h = device?.viewportH ?? 720;
  const dpr = device?.dpr ?? 1;
  const s = Math.min(w, h);
  const l = Math.max(w, h);
  const memory = device?.memoryGB;
  if (memory !== undefined && memory < 1) return { tier: 1, why: `very low memory (${gb(memory)})` };
  if (device?.mobile || (device?.coarse && s < 700)) return { tier: 2, why: "a phone or tablet" };
  if (memory !== undefined && memory <= 4) return { tier: 2, why: `low memory (${gb(memory)})` };
  if (s < 700 || l < 1100 || s * dpr < 800) return { tier: 2, why: `a small viewport (${w}x${h}@${dpr})` };
  return { tier: 4, why: "desktop" };
}

export function deviceInfo() {
  const g = globalThis;
  const dpr = Number(g.devicePixelRatio) > 0 ? Number(g.devicePixelRatio) : 1;
  const info = {
    dpr,
    viewportW: Number(g.innerWidth) > 0 ? Number(g.innerWidth) : 1280,
    viewportH: Number(g.innerHeight) > 0 ? Number(g.innerHeight) : 720,
    coarse: false,
    mobile: false,
  };
  const memory = Number(g.navigator?.deviceMemory);
  if (memory > 0) info.memoryGB = memory;
  try {
    info.coarse = !!g.matchMedia?.("(pointer: coarse)")?.matches;
  } catch {
    info.coarse = false;
  }
  const agentData = g.navigator?.userAgentData;
  info.mobile = agentData && typeof agentData.mobile === "boolean"
    ? agentData.mobile
    : /Mobi|Android|iPhone|iPad/.test(String(g.navigator?.userAgent ?? ""));
  return info;
}

function detailTier(detail) {
  return BODY_DETAILS.find((entry) => entry.value === detail)?.tier;
}

// The body detail in force: the setting's tier, or in "auto" the governor's.
export class BodyDetail {
  onChange = null;

  constructor(target, device = deviceInfo(), detail = readBodyDetail()) {
    this.target = target;
    this.device = device;
    this.detail = oneOf(BODY_DETAILS, detail, "auto");
    this.governor = new DetailGovernor(autoTier(device).tier);
    this.tier = this.#wanted();
    this.target?.setTier(this.tier);
  }

  get auto() {
    return this.detail === "auto";
  }

  #wanted() {
    return detailTier(this.detail) ?? this.governor.tier;
  }

  #apply(why) {
    const tier = this.#wanted();
    if (tier === this.tier) return;
    const old = this.tier;
    this.tier = tier;
    this.target?.setTier(tier);
    this.onChange?.(tier, old, why);
  }

  #governed(change) {
    if (change && this.auto) this.#apply(change.why);
    return change;
  }

  setDetail(detail) {
    this.detail = oneOf(BODY_DETAILS, detail, "auto");
    this.#apply("setting");
  }

  reset() {
    this.governor = new DetailGovernor(autoTier(this.device).tier);
    this.#apply("reset");
  }

  frame(frameMs, costMs, atLowest, now) {
    return this.#governed(this.governor.update(frameMs, costMs, atLowest, now));
  }

  memoryPressure(now, why) {
    return this.#governed(this.governor.memoryPressure(now, why));
  }

  decoded(density, decodeMs, now) {
    return this.#governed(this.governor.decoded(density, decodeMs, now));
  }

  state(now) {
    return { tier: this.tier, detail: this.detail, auto: this.auto, governor: this.governor.state(now) };
  }
}

// ---- Frame statistics for the server.

const SAMPLE_ROOM = 16384;
const LONG_FRAME_MS = 50;
const MAX_FRAME_MS = 10000;
const REPORT_FRAMES = 30;
const REPORT_ACTIVE_MS = 5000;
const WORD = 65535;

function word(value) {
  return clamp(Math.round(Number(value) || 0), 0, WORD);
}

function byte(value) {
  return clamp(Math.round(Number(value) || 0), 0, 255);
}

export class FrameSampler {
  #samples = new Uint16Array(SAMPLE_ROOM);
  #stored = 0;
  #long = 0;
  #activeMs = 0;
  #skip = true;

  constructor(now, first = 30000, every = 60000) {
    this.every = every;
    this.nextAt = now + first;
    this.count = 0;
  }

  // The interval that follows a pause (hidden page) says nothing of the frames.
  gap() {
    this.#skip = true;
  }

  frame(ms) {
    if (this.#skip) {
      this.#skip = false;
      return;
    }
    if (!(ms > 0) || ms >= MAX_FRAME_MS) return;
    if (this.#stored < SAMPLE_ROOM) this.#samples[this.#stored++] = Math.min(WORD, Math.round(ms * 10));
    if (ms > LONG_FRAME_MS) this.#long++;
    this.#activeMs += ms;
    this.count++;
  }

  due(now) {
    return now >= this.nextAt || this.#stored >= SAMPLE_ROOM;
  }

  take(now, info = {}) {
    this.nextAt = now + this.every;
    const count = this.count;
    const stored = this.#stored;
    const activeMs = this.#activeMs;
    const long = this.#long;
    this.count = 0;
    this.#stored = 0;
    this.#activeMs = 0;
    this.#long = 0;
    if (count < REPORT_FRAMES || activeMs < REPORT_ACTIVE_MS) return undefined;
    const sorted = this.#samples.slice(0, stored).sort();
    const at = (p) => sorted[clamp(Math.ceil(p * stored) - 1, 0, stored - 1)];
    const workers = Number(info.workers) || 0;
    return {
      renderer: info.renderer === "gpu" ? 1 : 0,
      scale: byte(info.scale),
      frames: word(count),
      activeDs: word(activeMs / 100),
      p50: at(0.5),
      p95: at(0.95),
      p99: at(0.99),
      max: sorted[stored - 1],
      long: word(long),
      width: word(info.width),
      height: word(info.height),
      cores: byte(info.cores),
      threads: workers > 0 ? byte(workers + 1) : 0,
      dpr: word((Number(info.dpr) || 0) * 100),
      gpu: String(info.gpu ?? "").replace(/[^\x20-\x7e]/g, "").slice(0, 48),
    };
  }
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
