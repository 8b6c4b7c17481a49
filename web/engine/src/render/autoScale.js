// The automatic render scale: the governor that steps the arena view's scale
// down while frames are late and the drawing is what makes them late, and
// back up once there is room. Every clock is passed in as `now`
// (milliseconds), so it runs the same under a test's script.

import { clamp, median, share, trimmedMean } from "./frameStats.js";
import { readAutoScale, readSettleMode, saveAutoScale } from "./viewScale.js";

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

// The player's frame interval: the time between two of the page's animation
// frames at which a new picture had reached the canvas since the one before.
// With the strip pool's two frames in flight, pictures land between animation
// frames and the time from one frame's end to the next jitters around the
// display's interval though the player sees one picture at each; counted at
// the animation frames, the interval is what the player sees.
export class ShownFrames {
  #count = undefined;
  #at = undefined;

  // `now` this animation frame's time, `presented` the pictures presented so
  // far: the interval since the last animation frame that found a new one,
  // or undefined when none came since the last animation frame, or no
  // animation frame found one before.
  frame(now, presented) {
    if (this.#count === undefined) {
      this.#count = presented;
      return undefined;
    }
    if (presented === this.#count) return undefined;
    const interval = this.#at === undefined ? undefined : now - this.#at;
    this.#count = presented;
    this.#at = now;
    return interval;
  }
}

// What the strip pool's drawing costs a frame, for the governors. With two
// frames in flight the page's step and its part of a pool frame (the strips
// taken in, the frame finished) run one after the other on the page's
// thread while the lanes draw the next: a frame costs the longer of the
// page's work and the slowest lane, not their sum, and not the interval at
// which pictures come, which waits for the display when there is room.
export function poolFrameCost(stepMs, pool) {
  return Math.max(stepMs + pool.landMs, pool.slowestMs);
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

    // Late frames that stepping down could not quicken: a probe upwards finds
    // out whether a larger picture costs them anything. With room in the
    // drawing it takes the step that room allows, else a small one.
    const probe = helps && (pinned || this.atFloor);
    const costRoom = isGpu ? !late && misses < 0.05 : C < 0.7 * CPU_GOAL_MS;
    const room = probe || costRoom;
    if (!room) {
      this.#roomSince = undefined;
      return false;
    }
    this.#roomSince ??= now;
    if (now - this.#roomSince < UP_WAIT_MS || now - this.#lastChange < UP_WAIT_MS) return false;
    if (this.isHeld(now) || this.scale >= 1) return false;
    let factor;
    if (probe && !costRoom) factor = PROBE_STEP;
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
    // A step up is too slow when it makes frames late, or later than they
    // were. Frames still on time after it are kept, though longer: where
    // the animation frames follow the drawing rather than a display's
    // refresh (no refresh to wait for, or a faster one), every step up
    // lengthens them.
    if (lateAfter && (!trial.late || after >= (1 + UP_LOSS) * trial.before)) {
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
