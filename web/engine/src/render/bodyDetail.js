// The automatic body detail: how sharp the mages and the objectives' bodies
// are drawn for a device, and the governor that steps it down when the frames
// stay slow at the lowest render scale. Every clock is passed in as `now`.

import { median } from "./frameStats.js";
import { BODY_DETAILS, oneOf, readBodyDetail } from "./viewScale.js";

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
