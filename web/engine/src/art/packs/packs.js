// Art packs as the game server publishes them under /art/: the manifests that
// list them, fetching with an exact size and a SHA-256 check, request
// wrappers that survive stalls, brief server errors and network changes, the
// retry scheduler, the on/off toggle of an optional pack, gzip with limits,
// and the three header families every pack format is built on. Art never
// stops the game: every failure here is an error with a plain text, and the
// callers draw without the pack.

import { isRetriedStatus, withAbort } from '../../files/fetching.js';
import { mageById } from '../../game/classes/mages.js';
import {
  STRICT_MAX_ENTRIES, RETRY_BACKOFF_MS, STALL_LIMIT_MS, RETRY_PAUSE_MS, PLACEHOLDER_SWITCH, characterManifest, hdObjectNames,
} from '../artManifestsTable.js';
import { bodyModels } from '../../game/bodyModelsTable.js';

export const ART_KEY = /^[a-z0-9][a-z0-9-]{0,23}$/;
const ART_URL = /^\/art\/[A-Za-z0-9_.-]+$/;
const SHA256 = /^[0-9a-f]{64}$/;
const HD_DENSITY_KEY = /^(.+)-([24])x$/;

const platformFetch = (...args) => globalThis.fetch(...args);
const platformSubtle = () => globalThis.crypto?.subtle;

export const isArtKey = (key) => typeof key === 'string' && ART_KEY.test(key);
const isArtUrl = (url) => typeof url === 'string' && ART_URL.test(url);
const isSha = (sha) => typeof sha === 'string' && SHA256.test(sha);
const isSize = (n, limit) => Number.isInteger(n) && n > 0 && n <= limit;
const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// The art key of an arena's grid: "grid" and the number with at least two digits.
export function gridKey(grid) {
  return `grid${String(grid).padStart(2, '0')}`;
}

// The keys to look an arena's art up under: its own, then (for arenas 100 and
// up that name one) its base grid's. A missing or broken base file only
// leaves the arena's own key.
export async function gridArtKeys(grid, fetchFn = platformFetch) {
  const keys = [gridKey(grid)];
  if (!(grid >= 100)) return keys;
  try {
    const answer = await fetchFn(`/game/Grids/Grid${grid}/base.json`, { cache: 'no-store' });
    if (!answer.ok) return keys;
    const { base } = await answer.json();
    if (Number.isInteger(base) && base >= 0 && base <= 99) keys.push(gridKey(base));
  } catch {
    // the arena's own key is all there is
  }
  return keys;
}

// ---------------------------------------------------------------- manifests

async function fetchManifest(fetchFn, path, signal, unavailable, invalid) {
  const answer = await fetchFn(path, { cache: 'no-store', signal });
  if (!answer.ok) throw new Error(`${unavailable} (${answer.status})`);
  try {
    return await answer.json();
  } catch {
    throw new Error(invalid);
  }
}

const entryOf = (e, limit) => isRecord(e) && isArtUrl(e.url) && isSha(e.sha256) && isSize(e.bytes, limit);

// The strict reader of `packs` manifests (textures, skies, props, HUD icons):
// a 404 means the server has no packs of that kind; any other flaw in the
// list refuses the whole manifest.
export async function readPackList(signal, fetchFn, path, limit) {
  const answer = await fetchFn(path, { cache: 'no-store', signal });
  if (answer.status === 404) return [];
  if (!answer.ok) throw new Error(`HD textures unavailable (${answer.status})`);
  const invalid = () => new Error('HD textures manifest invalid');
  let doc;
  try {
    doc = await answer.json();
  } catch {
    throw invalid();
  }
  const list = isRecord(doc) ? doc.packs : undefined;
  if (!Array.isArray(list) || list.length > STRICT_MAX_ENTRIES) throw invalid();
  const keys = new Set();
  for (const e of list) {
    if (!entryOf(e, limit) || !isArtKey(e.key) || keys.has(e.key)) throw invalid();
    keys.add(e.key);
  }
  return list.map((e) => ({ key: e.key, url: e.url, sha256: e.sha256, bytes: e.bytes }));
}

// The character manifest: at most one entry per body model, each model known
// and listed once.
export async function readCharacterList(signal, fetchFn, path = characterManifest.path, limit = characterManifest.limit) {
  const doc = await fetchManifest(fetchFn, path, signal, characterManifest.unavailable, characterManifest.invalid);
  const list = isRecord(doc) ? doc[characterManifest.list] : undefined;
  const invalid = () => new Error(characterManifest.invalid);
  if (!Array.isArray(list) || list.length > bodyModels.length) throw invalid();
  const models = new Set();
  for (const e of list) {
    const known = Number.isInteger(e?.model) && e.model >= 0 && e.model < bodyModels.length;
    if (!known || models.has(e.model) || !entryOf(e, limit)) throw invalid();
    models.add(e.model);
  }
  return list.map((e) => ({ model: e.model, url: e.url, sha256: e.sha256, bytes: e.bytes }));
}

function keyAllowed(rule, key) {
  if (!isArtKey(key)) return false;
  if (rule === 'mage') return mageById(key) !== undefined;
  const match = HD_DENSITY_KEY.exec(key);
  if (rule === 'mage-density') return match !== null && mageById(match[1]) !== undefined;
  if (rule === 'object-density') return match !== null && hdObjectNames.includes(match[1]);
  return true;
}

// The lenient readers (bodies, HD arena bodies, HD objects, skins, looks, HD
// figures): a broken answer or a missing list fails, a bad entry is skipped.
// `manifest` is one of `lenientManifests`; `path` may replace its path.
export async function readLenientList(signal, fetchFn, manifest, path = manifest.path) {
  const doc = await fetchManifest(fetchFn, path, signal, manifest.unavailable, manifest.invalid);
  const list = isRecord(doc) ? doc[manifest.list] : undefined;
  if (!Array.isArray(list)) throw new Error(manifest.invalid);
  return list
    .filter((e) => entryOf(e, manifest.limit) && keyAllowed(manifest.keys, e.key))
    .map((e) => ({ key: e.key, url: e.url, sha256: e.sha256, bytes: e.bytes }));
}

// Manifests of one entry (shrine, waystone, Cradle); `manifest` is one of
// `singleManifests`.
export async function readSingleEntry(signal, fetchFn, manifest, path = manifest.path) {
  const e = await fetchManifest(fetchFn, path, signal, manifest.unavailable, manifest.invalid);
  if (!entryOf(e, manifest.limit)) throw new Error(manifest.invalid);
  return { url: e.url, sha256: e.sha256, bytes: e.bytes };
}

// A read (a manifest, a module) shared by every caller while it is pending
// and once it has answered; a failed read is forgotten so the next use reads
// again.
export function keptRead(read) {
  let pending;
  return () => {
    if (!pending) {
      const p = Promise.resolve().then(read);
      pending = p;
      p.catch(() => {
        if (pending === p) pending = undefined;
      });
    }
    return pending;
  };
}

// ------------------------------------------------------------- fetching packs

export async function sha256Hex(bytes, subtle = platformSubtle()) {
  if (typeof subtle?.digest !== 'function') return undefined;
  const digest = new Uint8Array(await subtle.digest('SHA-256', bytes));
  let hex = '';
  for (const b of digest) hex += b.toString(16).padStart(2, '0');
  return hex;
}

function concatChunks(chunks, total) {
  if (chunks.length === 1 && chunks[0].byteOffset === 0 && chunks[0].byteLength === total) return chunks[0];
  const out = new Uint8Array(total);
  let at = 0;
  for (const c of chunks) {
    out.set(c, at);
    at += c.byteLength;
  }
  return out;
}

// The answer's body, chunk by chunk; once past `limit` the reader is
// cancelled and `tooBig()` thrown, so a huge answer is never held whole.
async function readBody(answer, limit, tooBig) {
  const reader = answer.body.getReader();
  const chunks = [];
  let total = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    const chunk = value instanceof Uint8Array ? value : new Uint8Array(value);
    total += chunk.byteLength;
    if (total > limit) {
      // The stream is given up either way: a cancel that fails changes nothing.
      reader.cancel().catch(() => {});
      throw tooBig();
    }
    chunks.push(chunk);
  }
  return concatChunks(chunks, total);
}

// The single-entry loader: the manifest at `manifestUrl` names one pack,
// which must stay within `maxBytes` and match its SHA-256 where the page can
// compute one; `decode` turns the bytes into the pack.
export async function loadArtPack({ label, manifestUrl, maxBytes, decode, subtle = platformSubtle() }, signal, fetchFn = platformFetch) {
  const cancelled = () => new Error(`${label} request cancelled`);
  const checked = async (step) => {
    try {
      return await step();
    } catch (error) {
      throw signal?.aborted ? cancelled() : error;
    }
  };
  const entry = await checked(() => fetchManifest(fetchFn, manifestUrl, signal, `${label} unavailable`, `${label} manifest invalid`));
  if (!isRecord(entry) || !isArtUrl(entry.url) || !isSha(entry.sha256)) throw new Error(`${label} manifest invalid`);
  if (entry.bytes !== undefined && !isSize(entry.bytes, maxBytes)) throw new Error(`${label} exceeds size limit`);
  const answer = await checked(() => fetchFn(entry.url, { signal }));
  if (!answer.ok || !answer.body) throw new Error(`${label} unavailable`);
  // A pack longer than its listed size is cut off there too.
  const limit = entry.bytes ?? maxBytes;
  const bytes = await checked(() => readBody(answer, limit, () => new Error(`${label} exceeds size limit`)));
  if (signal?.aborted) throw cancelled();
  const hex = await sha256Hex(bytes, subtle);
  if (hex !== undefined && hex !== entry.sha256) throw new Error(`${label} checksum mismatch`);
  return decode(bytes);
}

const clock = () => (globalThis.performance ? performance.now() : Date.now());

// A pack named by key in a list manifest: the exact size (checked before the
// hash, and while reading), the SHA-256 where the page can compute one, then
// `read` (bytes → pack) and `is` (pack → nothing, or what the pack is instead).
// With `cache` (SHA-256 → pack) a pack listed twice is parsed once.
export async function fetchListedPack({
  entries, key, limit, read, is, fetch: fetchFn = platformFetch, signal, cache, subtle = platformSubtle(), now = clock,
}) {
  const entry = (await entries).find((e) => e.key === key);
  if (!entry) throw new Error('no pack on this server');
  const check = (pack) => {
    const what = is?.(pack);
    if (what !== undefined) throw new Error(`pack is ${what}`);
    return pack;
  };
  const known = cache?.get(entry.sha256);
  if (known) return { pack: check(known), entry, downloadBytes: 0, fetchMs: 0, decodeMs: 0 };
  const started = now();
  const answer = await fetchFn(entry.url, { signal });
  if (!answer.ok || !answer.body) throw new Error(`pack unavailable (${answer.status})`);
  const differs = () => new Error('pack size differs from the manifest');
  if (entry.bytes > limit) {
    answer.body.cancel?.().catch?.(() => {});
    throw differs();
  }
  const bytes = await readBody(answer, entry.bytes, differs);
  if (bytes.byteLength !== entry.bytes) throw differs();
  const hex = await sha256Hex(bytes, subtle);
  if (hex !== undefined && hex !== entry.sha256) throw new Error('pack checksum differs');
  const fetched = now();
  const pack = check(await read(bytes));
  const decoded = now();
  cache?.set(entry.sha256, pack);
  return { pack, entry, downloadBytes: bytes.byteLength, fetchMs: fetched - started, decodeMs: decoded - fetched };
}

// ------------------------------------------------------- network and stalls

let networkController = new AbortController();
const networkListeners = new Set();
let lastProgress = 0;
let watchingWindow = false;

function watchWindow() {
  if (watchingWindow) return;
  watchingWindow = true;
  const w = globalThis.window;
  if (typeof w?.addEventListener !== 'function') return;
  w.addEventListener('offline', () => networkChanged('offline'));
  w.addEventListener('online', () => networkChanged('online'));
}

// The page-wide signal that aborts every art request when the network changes.
export function networkSignal() {
  watchWindow();
  return networkController.signal;
}

export function onNetworkChange(listener) {
  watchWindow();
  networkListeners.add(listener);
  return () => {
    networkListeners.delete(listener);
  };
}

// A listener's fault never fails the load nor keeps the others from
// hearing, but it is not lost: it goes once per listener to the page's error
// handler (the console and the error reports), or to the console where
// there is none.
const faulted = new WeakSet();
export function listenerFault(listener, error) {
  if (faulted.has(listener)) return;
  faulted.add(listener);
  if (typeof globalThis.reportError === 'function') globalThis.reportError(error);
  else console.error('a pack listener failed:', error);
}

// Aborts every art request in flight ("network changed ({reason})"), starts a
// fresh page-wide signal and tells the listeners.
export function networkChanged(reason) {
  const old = networkController;
  networkController = new AbortController();
  old.abort(new Error(`network changed (${reason})`));
  for (const listener of [...networkListeners]) {
    try {
      listener(reason);
    } catch (error) {
      listenerFault(listener, error);
    }
  }
}

// When art bytes last arrived (Date.now() milliseconds; 0 before any).
export function lastArtProgress() {
  return lastProgress;
}

// A plain answer whose body is `stream`.
export function withBody(answer, stream) {
  const read = () => new Response(stream);
  return {
    ok: answer.ok,
    status: answer.status,
    statusText: answer.statusText,
    headers: answer.headers,
    url: answer.url,
    body: stream,
    arrayBuffer: () => read().arrayBuffer(),
    text: () => read().text(),
    json: () => read().json(),
  };
}

// A fetch whose requests abort on a network change ("network changed (…)"),
// on the caller's signal ("request cancelled") or when nothing arrives for
// longer than `stallMs` ("stalled: nothing for {seconds}s"). Each arriving
// chunk of the body counts as progress, and so do the headers. The watch
// runs only while the request waits on the network (for the headers, or for
// a chunk asked for): a body that its reader leaves for a while, or never
// reads (an answer refused for its status), is no stall, and leaves neither a
// timer nor a listener on the page's signals. A cancel or a network change
// while nothing is waited for fails the next read.
export function stallWatchFetch(fetchFn = platformFetch, stallMs = STALL_LIMIT_MS) {
  const every = Math.max(10, Math.min(1000, stallMs / 4));
  const stalled = `stalled: nothing for ${Math.round(stallMs / 1000)}s`;
  return async (url, init = {}) => {
    const outer = init.signal;
    if (outer?.aborted) throw new Error('request cancelled');
    const controller = new AbortController();
    const stop = (text) => {
      if (!controller.signal.aborted) controller.abort(new Error(text));
    };
    const net = networkSignal();
    const onNetwork = () => stop(net.reason?.message ?? 'network changed');
    const onOuter = () => stop('request cancelled');
    const progress = () => {
      lastProgress = Date.now();
    };
    const waitOn = async (promise) => {
      if (net.aborted) onNetwork();
      if (outer?.aborted) onOuter();
      net.addEventListener('abort', onNetwork, { once: true });
      outer?.addEventListener('abort', onOuter, { once: true });
      const since = Date.now();
      const timer = setInterval(() => {
        if (Date.now() - since > stallMs) stop(stalled);
      }, every);
      try {
        return await withAbort(promise, controller.signal);
      } finally {
        clearInterval(timer);
        net.removeEventListener('abort', onNetwork);
        outer?.removeEventListener('abort', onOuter);
      }
    };
    const failure = (error) => (controller.signal.aborted ? controller.signal.reason : error);
    let answer;
    try {
      answer = await waitOn(fetchFn(url, { ...init, signal: controller.signal }));
    } catch (error) {
      throw failure(error);
    }
    progress();
    if (!answer.body) return answer;
    const reader = answer.body.getReader();
    // Pulled only when read: nothing is asked of the network ahead of the reader.
    const stream = new ReadableStream({
      async pull(out) {
        try {
          const { done, value } = await waitOn(reader.read());
          if (done) {
            out.close();
            return;
          }
          progress();
          out.enqueue(value);
        } catch (error) {
          const reason = failure(error);
          // The stream is given up either way: a cancel that fails changes nothing.
          reader.cancel(reason).catch(() => {});
          out.error(reason);
        }
      },
      cancel(reason) {
        return reader.cancel(reason);
      },
    }, { highWaterMark: 0 });
    return withBody(answer, stream);
  };
}

function pause(ms, signal) {
  return new Promise((resolve, reject) => {
    if (signal?.aborted) {
      reject(new Error('request cancelled'));
      return;
    }
    const onAbort = () => {
      clearTimeout(timer);
      reject(new Error('request cancelled'));
    };
    const timer = setTimeout(() => {
      signal?.removeEventListener('abort', onAbort);
      resolve();
    }, ms);
    signal?.addEventListener('abort', onAbort, { once: true });
  });
}

// A fetch that tries once more after `pauseMs` when the answer is 500 or
// above, 408 or 429, or the request failed without the caller cancelling it.
// The second answer or failure is final.
export function retryOnceFetch(fetchFn = stallWatchFetch(), pauseMs = RETRY_PAUSE_MS) {
  return async (url, init = {}) => {
    const signal = init.signal;
    try {
      const answer = await fetchFn(url, init);
      if (!isRetriedStatus(answer.status)) return answer;
      answer.body?.cancel?.().catch?.(() => {});
    } catch (error) {
      if (signal?.aborted) throw error;
    }
    await pause(pauseMs, signal);
    return fetchFn(url, init);
  };
}

// --------------------------------------------------------- retry scheduling

// Tries failed art parts again with growing waits. `parts`: [{name,
// failed(), loading(), retry()}]; `clock` gives the time in milliseconds. A
// part keeps its schedule while it loads: a retry that fails again waits
// for the next step of the back-off, not for the first one.
export class RetryScheduler {
  #parts;
  #clock;
  #backoff;
  #plans = new Map(); // name -> {at, tries}

  constructor(parts, clock = () => Date.now(), backoff = RETRY_BACKOFF_MS) {
    this.#parts = parts;
    this.#clock = clock;
    this.#backoff = backoff;
  }

  static #asks(part, question) {
    try {
      return Boolean(part[question]());
    } catch {
      return false;
    }
  }

  // A retry that fails leaves its part failed: the part keeps and shows its
  // own failure, and the schedule tries it again at the next step, so its
  // rejection holds nothing more. One that throws is tried again the same
  // way, but a throw is a fault in the part, reported once with its cause.
  static #retry(part) {
    try {
      Promise.resolve(part.retry()).catch(() => {});
    } catch (error) {
      listenerFault(part.retry, error);
    }
  }

  tick() {
    const now = this.#clock();
    const retried = [];
    for (const part of this.#parts) {
      if (!RetryScheduler.#asks(part, 'failed')) {
        if (!RetryScheduler.#asks(part, 'loading')) this.#plans.delete(part.name);
        continue;
      }
      const plan = this.#plans.get(part.name);
      if (!plan) {
        this.#plans.set(part.name, { at: now + this.#backoff[0], tries: 0 });
        continue;
      }
      if (now < plan.at) continue;
      plan.tries += 1;
      plan.at = now + this.#backoff[Math.min(plan.tries, this.#backoff.length - 1)];
      RetryScheduler.#retry(part);
      retried.push(part.name);
    }
    return retried;
  }

  networkChanged() {
    const now = this.#clock();
    const retried = [];
    for (const part of this.#parts) {
      if (!RetryScheduler.#asks(part, 'failed')) continue;
      this.#plans.set(part.name, { at: now + this.#backoff[0], tries: 0 });
      RetryScheduler.#retry(part);
      retried.push(part.name);
    }
    return retried;
  }

  tries(name) {
    return this.#plans.get(name)?.tries ?? 0;
  }
}

// ---------------------------------------------------------------- pack toggle

// An optional pack switched on and off by a setting. `install` (pack or
// null) puts it in use; `load` (signal) gives a promise of the pack.
export class PackToggle {
  status = 'off';
  #install;
  #load;
  #revision = 0;
  #request;
  #cached;
  #disposed = false;

  constructor(install, load) {
    this.#install = install;
    this.#load = load;
  }

  async setEnabled(on) {
    const revision = ++this.#revision;
    this.#request?.abort();
    this.#request = undefined;
    if (this.#disposed || !on) {
      this.#install(null);
      this.status = 'off';
      return this.status;
    }
    if (this.#cached) {
      this.#install(this.#cached);
      this.status = 'ready';
      return this.status;
    }
    this.#install(null);
    this.status = 'loading';
    const request = new AbortController();
    this.#request = request;
    let pack;
    try {
      pack = await this.#load(request.signal);
    } catch {
      if (revision !== this.#revision) return 'stale';
      this.#request = undefined;
      this.#install(null);
      this.status = 'failed';
      return this.status;
    }
    if (revision !== this.#revision) return 'stale';
    this.#request = undefined;
    this.#cached = pack;
    this.#install(pack);
    this.status = 'ready';
    return this.status;
  }

  forget() {
    this.#cached = undefined;
  }

  dispose() {
    this.#disposed = true;
    this.#revision += 1;
    this.#request?.abort();
    this.#request = undefined;
    this.#cached = undefined;
    this.#install(null);
    this.status = 'off';
  }
}

// ----------------------------------------------------------------------- gzip

class InflateLimit extends Error {}

// Inflates into chunks collected as they arrive, refusing (with `overText`)
// as soon as they pass `limit` bytes: nothing is allocated ahead of the data.
async function inflate(bytes, limit, prefix, overText) {
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip')).getReader();
  const chunks = [];
  let total = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (total + value.byteLength > limit) {
        // The stream is given up either way: a cancel that fails changes nothing.
        reader.cancel().catch(() => {});
        throw new InflateLimit(`${prefix}: ${overText}`);
      }
      chunks.push(value);
      total += value.byteLength;
    }
  } catch (error) {
    if (error instanceof InflateLimit) throw new Error(error.message);
    throw new Error(`${prefix}: unreadable gzip data (${error?.message ?? error})`);
  }
  return concatChunks(chunks, total);
}

// Inflates a gzip file of 1..`compressedLimit` bytes, refusing to hold more
// than `inflatedLimit` bytes. Messages start with `prefix` and ": ".
export async function gunzipLimited(bytes, compressedLimit, inflatedLimit, prefix) {
  if (!(bytes?.byteLength >= 1 && bytes.byteLength <= compressedLimit)) throw new Error(`${prefix}: invalid compressed size`);
  return inflate(bytes, inflatedLimit, prefix, 'decompressed size limit');
}

// The stricter form of the HD object packs: the gzip trailer's size, checked
// against the limit, caps the output and the inflated data must match it
// exactly. The trailer is only a claim of the file's, so the output grows
// with the data rather than being allocated at the claimed size.
export async function gunzipByTrailer(bytes, compressedLimit, inflatedLimit, prefix) {
  if (!(bytes?.byteLength >= 18 && bytes.byteLength <= compressedLimit)) throw new Error(`${prefix}: invalid compressed size`);
  const size = new DataView(bytes.buffer, bytes.byteOffset + bytes.byteLength - 4, 4).getUint32(0, true);
  if (size > inflatedLimit) throw new Error(`${prefix}: decompressed size limit`);
  if (size < 8) throw new Error(`${prefix}: wrong byte length`);
  const out = await inflate(bytes, size, prefix, 'decompressed size differs from the trailer');
  if (out.byteLength !== size) throw new Error(`${prefix}: decompressed size differs from the trailer`);
  return out;
}

// -------------------------------------------------------- header families

function magicIs(bytes, magic) {
  for (let i = 0; i < 4; i++) if (bytes[i] !== magic.charCodeAt(i)) return false;
  return true;
}

function jsonAt(bytes, start, length) {
  const text = new TextDecoder('utf-8', { fatal: true }).decode(bytes.subarray(start, start + length));
  return JSON.parse(text);
}

const viewOf = (bytes) => new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);

// The 12-byte header family: magic, version, zero, index length, JSON index
// (whose `format` and `version` must match), data.
export function readHeader12(bytes, { magic, version = 1, prefix, limit, indexLimit, format = magic }) {
  const fail = (reason) => new Error(`${prefix}: ${reason}`);
  if (!(bytes.byteLength >= 12 && bytes.byteLength <= limit)) throw fail('invalid size');
  if (!magicIs(bytes, magic)) throw fail('bad magic');
  const view = viewOf(bytes);
  if (view.getUint16(4, true) !== version || view.getUint16(6, true) !== 0) throw fail('unsupported version');
  const n = view.getUint32(8, true);
  if (n < 2 || n > indexLimit || 12 + n > bytes.byteLength) throw fail('truncated index');
  let index;
  try {
    index = jsonAt(bytes, 12, n);
  } catch {
    throw fail('unreadable index');
  }
  if (!isRecord(index) || index.format !== format || index.version !== version) throw fail('unsupported index');
  return { index, data: bytes.subarray(12 + n), dataOffset: 12 + n };
}

// The 16-byte header family (inside gzip): magic, version, two ignored
// bytes, index length, data offset, JSON index.
export function readHeader16(bytes, { magic, version = 1, prefix, indexLimit }) {
  const fail = (reason) => new Error(`${prefix}: ${reason}`);
  if (bytes.byteLength < 16) throw fail('too short');
  if (!magicIs(bytes, magic)) throw fail('bad magic');
  const view = viewOf(bytes);
  if (view.getUint16(4, true) !== version) throw fail('unknown version');
  const n = view.getUint32(8, true);
  if (n === 0 || n > indexLimit || 16 + n > bytes.byteLength) throw fail('bad index length');
  const d = view.getUint32(12, true);
  if (d < 16 + n || d % 4 !== 0 || d > bytes.byteLength) throw fail('bad data offset');
  let index;
  try {
    index = jsonAt(bytes, 16, n);
  } catch {
    throw fail('index is not JSON');
  }
  return { index, data: bytes.subarray(d), dataOffset: d };
}

// The 8-byte header family (inside gzip): four ASCII magic letters, header
// length, JSON header with `v` 1, body. `align` rounds the body's start up
// (4 for the HD packs).
export function readHeader8(bytes, { magic, prefix, limit, align = 1 }) {
  const fail = (reason) => new Error(`${prefix}: ${reason}`);
  if (!(bytes.byteLength >= 8 && bytes.byteLength <= limit)) throw fail('wrong byte length');
  if (!magicIs(bytes, magic)) throw fail('unsupported magic');
  const n = viewOf(bytes).getUint32(4, true);
  if (8 + n > bytes.byteLength) throw fail('truncated header');
  let header;
  try {
    header = jsonAt(bytes, 8, n);
  } catch {
    throw fail('header is not JSON');
  }
  if (!isRecord(header) || header.v !== 1) throw fail('unsupported version');
  const start = Math.ceil((8 + n) / align) * align;
  return { header, body: bytes.subarray(Math.min(start, bytes.byteLength)), bodyOffset: start };
}

// ---------------------------------------------------------------- placeholders

// Whether the page lets placeholder packs through (a developer switch).
export function placeholdersAllowed(storage = globalThis.localStorage) {
  try {
    return storage?.getItem(PLACEHOLDER_SWITCH) === '1';
  } catch {
    return false;
  }
}

// Refuses a pack whose index says it was a placeholder never meant to ship.
export function refusePlaceholder(index, prefix, allowPlaceholder = false) {
  if (index?.placeholder === true && !allowPlaceholder) {
    throw new Error(`${prefix}: a placeholder pack (never shipped) - refused`);
  }
}
