// The arena's art, fetched while the entry loads the world: the arena's HD
// art set, the Keystone shrine, the mage bodies (the critical parts, which
// the entry waits for a while), then the spell effects and the buff icons.
// Nothing here stops an entry: a part that fails is reported on the loading
// panel and the arena draws the original art there.
//
// Also the page's background prefetcher of the large optional packs (the
// spell effects), which keeps out of the way of an arena entry and of slow
// or metered connections.
//
// Nothing touches the page when the module loads; timers are the global
// ones so that tests can drive them with a fake clock.

import { lastArtProgress, networkChanged, onNetworkChange, retryOnceFetch, stallWatchFetch, withBody } from '../../../engine/src/art/packs/packs.js';
import { arenaArt, loadSpellEffectArt } from '../../../engine/src/art/arenaArt.js';
import { keystoneShrine } from '../../../engine/src/art/packs/objectivePacks.js';
import { bodyPacks } from '../../../engine/src/art/packs/bodyPacks.js';
import { buffIconSheets } from '../services/buffIconSheets.js';
import { arenaLoadsInFlight, networkAllowsPrefetch } from './arenaWorld.js';
import {
  ART_PARTS, ART_PREFETCH_TIMES, CRITICAL_PARTS, LOADING_WEIGHT, PACK_PREFETCH_TIMES, artPrefetchTexts as texts,
} from './artPrefetchTable.js';

const messageOf = (error) => error?.message ?? String(error);
const browserOnline = () => globalThis.navigator?.onLine !== false;

// A fetch that counts what arrives: each answer's Content-Length into
// `counts.total` when it starts, each body chunk's length into `counts.bytes`;
// every chunk (and every answer) calls `counts.mark()`.
export function countingFetch(fetchFn, counts) {
  return async (url, init) => {
    const answer = await fetchFn(url, init);
    const length = Number(answer?.headers?.get?.('content-length'));
    if (Number.isFinite(length) && length > 0) counts.total += length;
    counts.mark();
    const body = answer?.body;
    if (!body || typeof body.getReader !== 'function') return answer;
    const reader = body.getReader();
    const stream = new ReadableStream({
      async pull(controller) {
        const { done, value } = await reader.read();
        if (done) {
          controller.close();
          return;
        }
        counts.bytes += value?.byteLength ?? 0;
        counts.mark();
        controller.enqueue(value);
      },
      cancel(reason) {
        return reader.cancel(reason);
      },
    });
    return withBody(answer, stream);
  };
}

// The page's art sources behind each part. `fetcher` is the counting fetch;
// the shrine, bodies and icons bring their own.
export function defaultArtLoaders(gridId, { allowPlaceholder = false, fetcher } = {}) {
  return {
    async arena() {
      const set = await arenaArt(gridId, { allowPlaceholder, fetcher });
      await Promise.all([set.props?.decodeAll?.(), set.objects?.decodeAll?.()]);
      if (set.failed?.length) throw new Error(set.failed.join('; '));
    },
    async shrine() {
      keystoneShrine.retry();
      const pack = await keystoneShrine.load();
      if (!pack) throw new Error(keystoneShrine.failure ?? texts.shrineFailed);
    },
    async bodies() {
      bodyPacks.retry();
      const mages = await bodyPacks.available();
      await Promise.all(mages.map((mage) => bodyPacks.load(mage)));
      const failed = mages.filter((mage) => bodyPacks.failure(mage) !== undefined);
      if (failed.length) throw new Error(texts.bodiesFailed(failed.join(', ')));
    },
    async spells() {
      await loadSpellEffectArt(new AbortController().signal, fetcher);
    },
    async icons() {
      const sheets = buffIconSheets();
      sheets.retry();
      await sheets.load();
      if (sheets.state() !== 'ready') throw new Error(texts.iconsFailed);
    },
  };
}

// The art of one arena, fetched for its entry. Options: `allowPlaceholder`,
// `fetcher` (the fetch under the counting one), `now`, `online`, `loaders`
// (replace the page's art sources: part name → async function of the
// counting fetch),
// `retryDelayMs`, `laterAfterMs`, and for tests `onNetwork`, `lastProgress`,
// `changeNetwork`.
export class ArenaArtPrefetch {
  #o;
  #parts = new Map();
  #loaders;
  #counts;
  #counting;
  #timers = new Set();
  #disposed = false;
  #later = false;
  #offNetwork;
  #resolve = {};
  #progressAt;

  constructor(gridId, {
    allowPlaceholder = false,
    fetcher,
    now = () => Date.now(),
    online = browserOnline,
    loaders,
    retryDelayMs = ART_PREFETCH_TIMES.retryDelayMs,
    laterAfterMs = ART_PREFETCH_TIMES.laterAfterMs,
    onNetwork = onNetworkChange,
    lastProgress = lastArtProgress,
    changeNetwork = networkChanged,
  } = {}) {
    this.gridId = gridId;
    this.#o = { now, online, retryDelayMs, lastProgress, changeNetwork };
    this.#progressAt = now();
    this.#counts = { bytes: 0, total: 0, mark: () => { this.#progressAt = now(); } };
    const counting = countingFetch(fetcher ?? retryOnceFetch(), this.#counts);
    this.#counting = counting;
    this.#loaders = loaders ?? defaultArtLoaders(gridId, { allowPlaceholder, fetcher: counting });
    for (const name of ART_PARTS) this.#parts.set(name, { state: 'loading', run: 0, started: false, error: undefined });
    this.done = new Promise((resolve) => { this.#resolve.done = resolve; });
    this.critical = new Promise((resolve) => { this.#resolve.critical = resolve; });
    this.#offNetwork = onNetwork((reason) => {
      if (reason !== 'offline') this.#rerun();
    });
    for (const name of CRITICAL_PARTS) this.#run(name, 1);
    this.#after(laterAfterMs, () => this.#startLater());
    this.#settle();
  }

  // The state of a part: "loading", "ready" or "failed".
  state(name) {
    return this.#parts.get(name)?.state;
  }

  // Why a part failed, when it did.
  failure(name) {
    return this.#parts.get(name)?.error;
  }

  // The progress record (see the class comment).
  progress() {
    const { bytes, total } = this.#counts;
    const w = total > 0 ? Math.min(1, bytes / total) : 0;
    const over = (names) => {
      const loading = names.filter((name) => this.#parts.get(name).state === 'loading').length;
      const settled = names.length - loading;
      return loading === 0 ? 1 : (settled + w * loading * LOADING_WEIGHT) / names.length;
    };
    const parts = Object.fromEntries(ART_PARTS.map((name) => [name, this.#parts.get(name).state]));
    const notLoading = (names) => names.every((name) => parts[name] !== 'loading');
    return {
      parts,
      bytes,
      total,
      fraction: over(ART_PARTS),
      criticalFraction: over(CRITICAL_PARTS),
      done: notLoading(ART_PARTS),
      criticalDone: notLoading(CRITICAL_PARTS),
      failed: ART_PARTS.filter((name) => parts[name] === 'failed'),
    };
  }

  // How long nothing arrived, here or for any art fetch of the page.
  stalledMs() {
    return this.#o.now() - Math.max(this.#progressAt, this.#o.lastProgress() || 0);
  }

  // Aborts the page's art requests in flight and runs again every part not
  // ready (through the network-change signal, which this prefetch hears).
  retry() {
    this.#o.changeNetwork('retry');
  }

  dispose() {
    if (this.#disposed) return;
    this.#disposed = true;
    for (const timer of this.#timers) clearTimeout(timer);
    this.#timers.clear();
    this.#offNetwork?.();
  }

  #after(ms, fn) {
    const timer = setTimeout(() => {
      this.#timers.delete(timer);
      if (!this.#disposed) fn();
    }, ms);
    this.#timers.add(timer);
  }

  #run(name, retries) {
    if (this.#disposed) return;
    const part = this.#parts.get(name);
    part.run += 1;
    part.started = true;
    part.state = 'loading';
    const run = part.run;
    Promise.resolve()
      .then(() => this.#loaders[name](this.#counting))
      .then(
        () => {
          if (run !== part.run) return;
          part.state = 'ready';
          part.error = undefined;
          this.#settle();
        },
        (error) => {
          if (run !== part.run || this.#disposed) return;
          // Offline, the failure says nothing about the art: the part waits
          // for the network to come back.
          if (!this.#o.online()) return;
          if (retries > 0) {
            this.#after(this.#o.retryDelayMs, () => {
              if (run === part.run) this.#run(name, retries - 1);
            });
            return;
          }
          part.state = 'failed';
          part.error = messageOf(error);
          this.#settle();
        },
      );
  }

  #startLater() {
    if (this.#later || this.#disposed) return;
    this.#later = true;
    for (const name of ART_PARTS) if (!CRITICAL_PARTS.includes(name)) this.#run(name, 1);
  }

  #rerun() {
    if (this.#disposed) return;
    for (const [name, part] of this.#parts) if (part.started && part.state !== 'ready') this.#run(name, 1);
  }

  #settle() {
    const p = this.progress();
    if (p.criticalDone) {
      this.#resolve.critical(p);
      if (!this.#later) {
        this.#startLater();
        return;
      }
    }
    if (p.done) this.#resolve.done(p);
  }
}

// Waits for an entry's art: the critical parts for at most `criticalMs`
// ("timeout" when they do not settle), then the rest for at most `graceMs`
// ("all" when everything settled, else "critical"). A cancellation rejects.
export async function waitForArenaArt(prefetch, { criticalMs = ART_PREFETCH_TIMES.criticalMs, graceMs = ART_PREFETCH_TIMES.graceMs, cancelled } = {}) {
  const never = new Promise(() => {});
  const race = async (promise, ms, onTime) => {
    let timer;
    const late = new Promise((resolve) => { timer = setTimeout(() => resolve(onTime), ms); });
    try {
      return await Promise.race([promise, late, cancelled ?? never]);
    } finally {
      clearTimeout(timer);
    }
  };
  if ((await race(prefetch.critical.then(() => 'critical'), criticalMs, 'timeout')) === 'timeout') return 'timeout';
  return race(prefetch.done.then(() => 'all'), graceMs, 'critical');
}

// The summary the loading panel's art line shows.
export function artSummary(prefetch) {
  if (!prefetch) return undefined;
  const p = prefetch.progress();
  return { progress: p.fraction, done: p.done && p.failed.length === 0, failed: p.failed.length > 0 };
}

// ---- The background prefetcher ----

const pause = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

// Fetches the spell-effect packs in the background once they are wanted,
// never on a slow or metered connection, never while an arena loads, and
// never in two rounds at once. `status`: "idle", "skipped", "waiting",
// "loading", "ready" or "failed"; only "ready" ends it for the page.
export class PackPrefetcher {
  status = 'idle';
  #o;
  #running;
  #again = false;
  #disposed = false;
  #abort = new AbortController();

  // `spells()`: whether the packs are wanted now; `busy()`: whether an
  // arena load is in flight; `fetchSpells(signal, fetchFn)`: fetches them;
  // `fetch`: the fetch the low-priority one goes through.
  constructor({
    spells, busy = () => arenaLoadsInFlight.count > 0, fetchSpells, allowed = () => networkAllowsPrefetch(),
    delayMs = PACK_PREFETCH_TIMES.delayMs, pollMs = PACK_PREFETCH_TIMES.pollMs, fetch: fetchFn = (...a) => globalThis.fetch(...a),
  }) {
    this.#o = { spells, busy, fetchSpells, allowed, delayMs, pollMs, fetchFn };
  }

  kick() {
    if (this.#running) {
      this.#again = true;
      return this.#running;
    }
    this.#running = (async () => {
      try {
        await this.#round();
        if (this.#again && !this.#disposed) {
          this.#again = false;
          await this.#round();
        }
      } finally {
        this.#again = false;
        this.#running = undefined;
      }
    })();
    return this.#running;
  }

  dispose() {
    this.#disposed = true;
    this.#abort.abort(new Error('prefetch stopped'));
  }

  async #round() {
    const o = this.#o;
    if (this.#disposed || !o.spells() || this.status === 'ready') return;
    if (!o.allowed()) {
      this.status = 'skipped';
      return;
    }
    this.status = 'waiting';
    await pause(o.delayMs);
    if (this.#disposed) return;
    while (o.busy()) {
      await pause(o.pollMs);
      if (this.#disposed) return;
    }
    this.status = 'loading';
    const low = (url, init = {}) => o.fetchFn(url, { ...init, priority: 'low' });
    try {
      await o.fetchSpells(this.#abort.signal, low);
      this.status = 'ready';
    } catch {
      if (!this.#disposed) this.status = 'failed';
    }
  }
}

// The page's prefetcher of the spell-effect packs, wanted while `wanted()`
// says so (the spell-effect art setting).
export function spellPackPrefetcher(wanted) {
  return new PackPrefetcher({
    spells: wanted,
    fetchSpells: (signal, fetchFn) => loadSpellEffectArt(signal, stallWatchFetch(fetchFn)),
  });
}

// How long an entry holds its join for the art: 20 s for the critical parts
// (12 s when resuming a match, where the player is already expected), then
// a short grace for the rest. Never fails but on a cancellation.
export function entryArtWait(prefetch, { resume = false, cancelled } = {}) {
  if (!prefetch) return Promise.resolve(undefined);
  return waitForArenaArt(prefetch, {
    criticalMs: resume ? ART_PREFETCH_TIMES.criticalResumeMs : ART_PREFETCH_TIMES.criticalMs,
    graceMs: ART_PREFETCH_TIMES.graceMs,
    cancelled,
  });
}

// The loading stage's texture fraction: the mean of the world's textures and
// the prefetch's critical art (the textures alone without a prefetch).
export function texturesShown(textures, prefetch) {
  return prefetch ? (textures + prefetch.progress().criticalFraction) / 2 : textures;
}
