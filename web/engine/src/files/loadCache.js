// Keyed loads shared between callers, and a patient retry loop.

export class LoadCache {
  #loads = new Map();

  // The pending or finished load under `key`, or a new one from `start`.
  // A failed load is dropped so that the next call tries again; so is a load
  // whose `keep` (a boolean, or a function of the result) says no.
  get(key, start, keep = true) {
    const existing = this.#loads.get(key);
    if (existing) return existing;
    let load;
    try {
      load = Promise.resolve(start());
    } catch (error) {
      load = Promise.reject(error);
    }
    this.#loads.set(key, load);
    const drop = () => {
      if (this.#loads.get(key) === load) this.#loads.delete(key);
    };
    load.then(
      (result) => {
        let kept = keep;
        if (typeof keep === "function") {
          try {
            kept = keep(result);
          } catch {
            kept = false;
          }
        }
        if (!kept) drop();
      },
      drop,
    );
    return load;
  }

  has(key) {
    return this.#loads.has(key);
  }

  forget(key) {
    this.#loads.delete(key);
  }

  clear() {
    this.#loads.clear();
  }

  get size() {
    return this.#loads.size;
  }
}

export const POLL_DELAYS_MS = Object.freeze([5000, 15000, 30000, 60000]);
const POLL_FALLBACK_MS = 60000;

// Calls `attempt` until it resolves true, the poller is stopped, or `tries`
// attempts have run. The pause before each new attempt grows along `delaysMs`.
export function retryPoller(attempt, options = {}) {
  const delays = options.delaysMs ?? POLL_DELAYS_MS;
  const tries = options.tries ?? 40;
  const timer = options.timer ?? setTimeout;
  const clearTimer = options.clearTimer ?? clearTimeout;
  const shift = options.wait ? 1 : 0;
  let attempts = 0;
  let stopped = false;
  let pending = null;

  const delayFor = (i) => (delays.length ? delays[Math.min(i, delays.length - 1)] : POLL_FALLBACK_MS);

  const schedule = (ms) => {
    pending = timer(run, ms);
  };

  async function run() {
    pending = null;
    if (stopped) return;
    attempts++;
    let done = false;
    try {
      done = Boolean(await attempt());
    } catch {
      done = false;
    }
    if (done || stopped || attempts >= tries) return;
    schedule(delayFor(attempts - 1 + shift));
  }

  if (options.wait) schedule(delayFor(0));
  else run();

  return {
    stop() {
      stopped = true;
      if (pending !== null) {
        clearTimer(pending);
        pending = null;
      }
    },
    get attempts() {
      return attempts;
    },
  };
}
