// Decoded sound buffers by sound id, and the downloads behind them: the
// replacement lists, each file's download and its decoding. A sound that has
// no replacement, or whose files do not load, gives no buffer and plays
// silence; nothing here throws at its callers.
import { failureKind, fetchNoStore, fetchWithRetry } from '../../../engine/src/files/fetching.js';
import { SOUND_LIST_URL, parseSoundList } from './audioLists.js';
import { scaleSamples } from './audioBuffers.js';
import { isReplaceableFile } from './soundCatalogue.js';

const LOST_RETRY_MS = 20000;
const SOUND_URLS_KEPT = 128;

// Keeps the last `kept` values of a list the page shows for its checks.
export function pushKept(list, value, kept) {
  list.push(value);
  if (list.length > kept) list.splice(0, list.length - kept);
}

export class SoundBuffers {
  // The last sound files asked for, and where each sound's samples came from
  // ('override' or 'silent'), by lower-case file name.
  soundFetched = [];
  soundFrom = new Map();

  #buffers = new Map();
  #askedWithoutDef = new Set();
  #lists = new Map(); // list URL → its pending {entries, lost}

  // `context()`: the audio context, or nothing before the first gesture;
  // `definitions`: the sound definitions; `later(fn, ms)`: a timer;
  // `report(text, key)`: a silent sound told once by key; `stats`: the
  // engine's counters (decoded, failed).
  constructor({ context, definitions, fetch, retry, later, report, stats }) {
    for (const [name, port] of Object.entries({ context, later, report, fetch })) {
      if (typeof port !== 'function') throw new TypeError(`The sound buffers need ${name}`);
    }
    this.context = context;
    this.definitions = definitions;
    this.fetch = fetch;
    this.retry = retry ?? {};
    this.later = later;
    this.report = report;
    this.stats = stats;
  }

  // Ids asked before the definitions came are asked again at their next use.
  forgetAskedEarly() {
    for (const id of this.#askedWithoutDef) this.#buffers.delete(id);
    this.#askedWithoutDef.clear();
  }

  // A promise of the sound's buffer, or of nothing when it plays silence.
  buffer(id) {
    const cached = this.#buffers.get(id);
    if (cached) return cached;
    if (!this.context()) return Promise.resolve(undefined);
    const def = this.definitions.get(id);
    let load;
    if (!def) {
      this.#askedWithoutDef.add(id);
      load = Promise.resolve(undefined);
    } else if (def.empty) {
      load = Promise.resolve(undefined);
    } else if (isReplaceableFile(def.file)) {
      load = this.#overrideBuffer(def).then(({ buffer, lost }) => {
        if (lost) {
          this.later(() => {
            if (this.#buffers.get(id) === load) this.#buffers.delete(id);
          }, LOST_RETRY_MS);
        }
        return buffer;
      }, () => undefined);
    } else {
      this.stats.failed += 1;
      this.soundFrom.set(def.file.toLowerCase(), 'silent');
      this.report(`sound: ${def.file} plays silence (no replacement; the original is never played)`, def.file.toLowerCase());
      load = Promise.resolve(undefined);
    }
    this.#buffers.set(id, load);
    return load;
  }

  // {entries, lost}: a list the server does not have stays empty for the
  // page's life; any other failure is forgotten so that the next use asks again.
  list(url, parse) {
    let load = this.#lists.get(url);
    if (!load) {
      const fetched = fetchWithRetry(url, (answer) => answer.json(), {
        ...this.retry,
        fetch: (u, init) => fetchNoStore(u, init, this.fetch),
      });
      load = fetched.then(
        (doc) => ({ entries: parse(doc), lost: false }),
        (error) => {
          if (failureKind(error) === 'missing') return { entries: new Map(), lost: false };
          if (this.#lists.get(url) === load) this.#lists.delete(url);
          return { entries: new Map(), lost: true };
        },
      );
      this.#lists.set(url, load);
    }
    return load;
  }

  async #download(url) {
    return fetchWithRetry(url, (answer) => answer.arrayBuffer(), { ...this.retry, fetch: this.fetch });
  }

  async #decode(bytes) {
    const ctx = this.context();
    return new Promise((resolve, reject) => {
      const promise = ctx.decodeAudioData(bytes, resolve, reject);
      if (promise && typeof promise.then === 'function') promise.then(resolve, reject);
    });
  }

  // Downloads and decodes the first file of `paths` that works, noting each
  // path asked in `fetched` (its last `kept`). Gives {buffer, path} or
  // {lost}: lost when a download failed for a reason other than the server
  // not having the file.
  async fetchDecoded(paths, fetched, kept) {
    let lost = false;
    for (const path of paths) {
      if (!path) continue;
      pushKept(fetched, path, kept);
      let bytes;
      try {
        bytes = await this.#download(path);
      } catch (error) {
        if (failureKind(error) !== 'missing') lost = true;
        continue;
      }
      try {
        const buffer = await this.#decode(bytes);
        if (buffer) return { buffer, path };
      } catch {
        // undecodable: the next file may do
      }
    }
    return { lost };
  }

  async #overrideBuffer(def) {
    const key = def.file.toLowerCase();
    const list = await this.list(SOUND_LIST_URL, parseSoundList);
    const entry = list.entries.get(key);
    let downloadLost = false;
    if (entry && this.context()) {
      const got = await this.fetchDecoded([entry.ogg, entry.mp3], this.soundFetched, SOUND_URLS_KEPT);
      if (got.buffer) {
        if (entry.gain !== 1) scaleSamples(got.buffer, entry.gain);
        this.stats.decoded += 1;
        this.soundFrom.set(key, 'override');
        return { buffer: got.buffer };
      }
      downloadLost = got.lost;
    }
    this.stats.failed += 1;
    this.soundFrom.set(key, 'silent');
    if ((list.lost && !entry) || downloadLost) return { lost: true };
    const why = entry ? 'its files did not load' : `not in ${SOUND_LIST_URL}`;
    this.report(`sound: ${def.file} plays silence (${why}); the original is replaced`, key);
    return {};
  }
}
