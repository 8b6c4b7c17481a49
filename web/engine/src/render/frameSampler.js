// Frame statistics for the server: the arena's frame times gathered and
// summed up once a minute.

import { clamp } from "./frameStats.js";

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
