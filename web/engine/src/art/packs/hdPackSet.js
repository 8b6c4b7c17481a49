// The HD packs behind a lenient manifest keyed `<name>-<density>x` (mage
// bodies, objective art): fetched one at a time for the densities the
// body-detail tier wants, dropped as soon as the tier no longer wants them,
// a failed key kept failed until `retry`.

import { fetchListedPack, keptRead, listenerFault, readLenientList } from './packs.js';

const clock = () => (globalThis.performance ? performance.now() : Date.now());

// The densities each body-detail tier draws beyond 1×.
export function tierDensities(tier) {
  if (tier === 4) return [2, 4];
  if (tier === 2) return [2];
  return [];
}

const normalTier = (tier) => (tier === 4 || tier === 2 ? tier : 1);

// Calls a listener, its fault reported once (`listenerFault`).
export function tell(listener, ...args) {
  try {
    listener?.(...args);
  } catch (error) {
    listenerFault(listener, error);
  }
}

// What differs between the kinds of HD pack, given by the subclass:
// `field`, the pack's and the load record's name field ('mage', 'object');
// `manifest`, one of `lenientManifests`; `limit`, the compressed size cap;
// `read` (bytes → pack); `is` (pack, job) → nothing, or what the pack is
// instead; `warnScope` (job) → the scope a warning is given once in;
// `warning` (job, message) → its text.
export class HdPackSet {
  onLoaded = undefined;
  onFailed = undefined;
  loads = 0;
  #tier = 1;
  #kind;
  #fetch;
  #manifest;
  #warn;
  #now;
  #packs = new Map();
  #queue = [];
  #current;
  #failed = new Map();
  #warned = new Set();

  constructor(kind, fetchFn, manifestPath, warn, now = clock) {
    this.#kind = kind;
    this.#fetch = fetchFn;
    this.#warn = warn;
    this.#now = now;
    this.#manifest = keptRead(() => readLenientList(undefined, fetchFn, kind.manifest, manifestPath));
  }

  get tier() {
    return this.#tier;
  }

  // Drops at once the packs and queued requests of densities no longer wanted.
  setTier(tier) {
    this.#tier = normalTier(tier);
    const wanted = tierDensities(this.#tier);
    for (const [key, pack] of this.#packs) if (!wanted.includes(pack.density)) this.#packs.delete(key);
    this.#queue = this.#queue.filter((job) => wanted.includes(job.density));
  }

  // Drops one name's packs and queued requests, or everyone's.
  release(name) {
    const { field } = this.#kind;
    for (const [key, pack] of this.#packs) if (name === undefined || pack[field] === name) this.#packs.delete(key);
    this.#queue = this.#queue.filter((job) => name !== undefined && job.name !== name);
  }

  get state() {
    let residentBytes = 0;
    for (const pack of this.#packs.values()) residentBytes += pack.bytes;
    return {
      tier: this.#tier,
      ready: [...this.#packs.keys()].sort(),
      loading: this.#current ?? null,
      queued: this.#queue.map((job) => job.key),
      failed: Object.fromEntries(this.#failed),
      residentBytes,
    };
  }

  pack(name, density) {
    return this.#packs.get(`${name}-${density}x`);
  }

  retry() {
    const had = this.#failed.size > 0;
    this.#failed.clear();
    return had;
  }

  // Asks for the HD packs refining `oneX` (the 1× pack of `name`) at the
  // densities wanted now.
  want(name, oneX) {
    this.#ask(name, oneX);
  }

  // [1× frame, HD cells…] for a set, view and frame, or nothing at tier 1
  // or while no HD cell is at hand; missing densities are asked for.
  mips(name, oneX, set, view, frame, oneXFrame) {
    const wanted = tierDensities(this.#tier);
    if (wanted.length === 0 || !oneXFrame) return undefined;
    const mips = [oneXFrame];
    let missing = false;
    for (const density of wanted) {
      const pack = this.pack(name, density);
      if (!pack) {
        missing = true;
        continue;
      }
      const cell = pack.cell(set, view, frame);
      if (cell) mips.push(cell);
    }
    if (missing) this.#ask(name, oneX);
    return mips.length > 1 ? mips : undefined;
  }

  #ask(name, oneX) {
    for (const density of tierDensities(this.#tier)) {
      const key = `${name}-${density}x`;
      if (this.#packs.has(key) || this.#current === key || this.#failed.has(key)) continue;
      if (this.#queue.some((job) => job.key === key)) continue;
      this.#queue.push({ key, name, density, oneX });
    }
    this.#pump();
  }

  async #pump() {
    if (this.#current !== undefined) return;
    const job = this.#queue.shift();
    if (!job) return;
    this.#current = job.key;
    const kind = this.#kind;
    try {
      const { pack, downloadBytes, fetchMs, decodeMs } = await fetchListedPack({
        entries: this.#manifest(),
        key: job.key,
        limit: kind.limit,
        read: kind.read,
        is: (p) => kind.is(p, job),
        fetch: this.#fetch,
        now: this.#now,
      });
      const misfit = pack.fits(job.oneX);
      if (misfit) throw new Error(misfit);
      this.loads += 1;
      if (tierDensities(this.#tier).includes(job.density)) {
        this.#packs.set(job.key, pack);
        tell(this.onLoaded, {
          key: job.key, [kind.field]: job.name, density: job.density, downloadBytes, residentBytes: pack.bytes, fetchMs, decodeMs,
        });
      }
    } catch (error) {
      const message = error?.message ?? String(error);
      this.#failed.set(job.key, message);
      const scope = kind.warnScope(job);
      if (!this.#warned.has(scope)) {
        this.#warned.add(scope);
        this.#warn(kind.warning(job, message));
      }
      tell(this.onFailed, job.key, message, error instanceof RangeError);
    } finally {
      this.#current = undefined;
    }
    this.#pump();
  }
}
