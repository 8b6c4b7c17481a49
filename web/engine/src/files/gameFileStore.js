// Read-only access to the game's files by path, as the game server publishes them.

import { FetchFailure, failureKind, fetchWithRetry, withAbort } from "./fetching.js";
import { LoadCache } from "./loadCache.js";
import { latin1Text } from "./latin1.js";
import { customMapOf } from "./customMaps.js";

const FILE_INDEX_URL = "/game-derived/files.json";
const GRID_INDEX_URL = (n) => `/game-derived/files/${n}.json`;

// The arena folders that the server rebuilds while it runs: their files are
// never cached and their listings live in an index of their own.
function isGridNumber(n) {
  return customMapOf(n) !== undefined;
}

const GRID_PREFIX = /^\/?grids\/grid(\d{3})(?:\/|$)/i;

// The grid number of the grid folder that holds `path` (or is `path`), else nothing.
export function gridFolderNumber(path) {
  const match = GRID_PREFIX.exec(path);
  if (!match) return undefined;
  const n = Number(match[1]);
  return isGridNumber(n) ? match[1] : undefined;
}

function isDotSegment(segment) {
  let decoded = segment;
  try {
    decoded = decodeURIComponent(segment);
  } catch {
    // a malformed escape is an ordinary (odd) name, percent-encoded as such
  }
  return decoded === "." || decoded === "..";
}

// Splits a game-file path into its segments. A "." or ".." segment (also
// percent-encoded) would let a file name taken from a map climb out of the
// game files, so such a path is refused outright.
export function pathSegments(path) {
  const segments = String(path).split("/").filter((s) => s !== "");
  if (segments.some(isDotSegment)) {
    throw new Error(`game files: refused path "${path}" (it has a "." or ".." segment)`);
  }
  return segments;
}

function isPlainObject(value) {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

export class GameFileStore {
  #files = new LoadCache();
  #index = null;

  constructor(base, listing = "dir", options = {}) {
    this.base = String(base).replace(/\/+$/, "");
    this.listing = listing;
    this.retry = options.retry ?? {};
    this.fetch = options.fetch;
    this.signal = options.signal;
    this.onRetry = options.onRetry;
  }

  // The shared fetch step: a missing answer resolves to `fallback`, every
  // other failure propagates.
  async get(label, url, read, fallback, init) {
    const options = {
      ...this.retry,
      init: { ...this.retry.init, ...init },
      onRetry: (attempt, reason, delay) => {
        try {
          this.onRetry?.(label, attempt, reason);
        } catch {
          // the indicator's fault is not the download's
        }
        this.retry.onRetry?.(attempt, reason, delay);
      },
    };
    if (this.fetch) options.fetch = this.fetch;
    if (this.signal) options.signal = this.signal;
    try {
      return await fetchWithRetry(url, read, options);
    } catch (error) {
      if (failureKind(error) === "missing") return fallback;
      throw error;
    }
  }

  #fileUrl(segments) {
    return `${this.base}/${segments.map(encodeURIComponent).join("/")}`;
  }

  read(path, { signal } = {}) {
    let segments;
    try {
      segments = pathSegments(path);
    } catch (error) {
      return Promise.reject(error);
    }
    const joined = segments.join("/");
    const url = this.#fileUrl(segments);
    const fetchBytes = () => this.get(joined, url, async (answer) => new Uint8Array(await answer.arrayBuffer()), undefined);
    // A missing answer is not kept: the file may yet appear, as failures may clear.
    const load = gridFolderNumber(joined)
      ? fetchBytes()
      : this.#files.get(joined.toLowerCase(), fetchBytes, (bytes) => bytes !== undefined);
    return signal ? withAbort(load, signal) : load;
  }

  async list(dir) {
    const segments = pathSegments(dir);
    if (this.listing !== "manifest") {
      const url = `${this.base}/${segments.map(encodeURIComponent).join("/")}/?list`;
      const names = await this.get(segments.join("/"), url, (answer) => answer.json(), []);
      return Array.isArray(names) ? names : [];
    }
    const normal = segments.join("/").toLowerCase();
    const gridNumber = gridFolderNumber(normal);
    let index;
    if (gridNumber) {
      // A grid folder's own index also lists its sub-folders (its Light folder).
      index = await this.get(normal, GRID_INDEX_URL(gridNumber), (answer) => answer.json(), {}, { cache: "no-cache" });
    } else {
      index = await this.#sharedIndex();
    }
    const names = isPlainObject(index) && Object.hasOwn(index, normal) ? index[normal] : undefined;
    return Array.isArray(names) ? names : [];
  }

  #sharedIndex() {
    if (!this.#index) {
      const MISSING = Symbol("missing");
      const load = this.get("the files' index", FILE_INDEX_URL, (answer) => answer.json(), MISSING, { cache: "no-cache" }).then(
        (index) => {
          if (index === MISSING) {
            if (this.#index === load) this.#index = null;
            return {};
          }
          return index;
        },
        (error) => {
          if (this.#index === load) this.#index = null;
          throw error;
        },
      );
      this.#index = load;
    }
    return this.#index;
  }
}

// Matches file names without regard to letter case, over any source with
// `list` (dir) and `read` (path). Files are read under their listed names.
export class CaseInsensitiveFiles {
  #dirs = new Map();

  constructor(source) {
    this.source = source;
  }

  #split(path) {
    const text = String(path);
    const cut = text.lastIndexOf("/");
    return cut < 0 ? { dir: "", name: text } : { dir: text.slice(0, cut), name: text.slice(cut + 1) };
  }

  #names(dir) {
    const key = dir.toLowerCase();
    let entry = this.#dirs.get(key);
    if (!entry) {
      entry = Promise.resolve()
        .then(() => this.source.list(dir))
        .then(
          (names) => {
            const byLower = new Map();
            for (const name of Array.isArray(names) ? names : []) {
              const lower = String(name).toLowerCase();
              if (!byLower.has(lower)) byLower.set(lower, String(name));
            }
            return byLower;
          },
          (error) => {
            const kind = failureKind(error);
            if (kind === "connection" || kind === "signed-out") {
              if (this.#dirs.get(key) === entry) this.#dirs.delete(key);
              throw error;
            }
            return new Map();
          },
        );
      this.#dirs.set(key, entry);
    }
    return entry;
  }

  async #listedPath(path) {
    const { dir, name } = this.#split(path);
    const names = await this.#names(dir);
    const listed = names.get(name.toLowerCase());
    if (listed === undefined) return undefined;
    return dir === "" ? listed : `${dir}/${listed}`;
  }

  async has(path) {
    return (await this.#listedPath(path)) !== undefined;
  }

  async read(path) {
    const listed = await this.#listedPath(path);
    return listed === undefined ? undefined : this.source.read(listed);
  }

  async readText(path) {
    const bytes = await this.read(path);
    return bytes === undefined || bytes === null ? undefined : latin1Text(bytes);
  }
}

export async function readLatin1(source, path) {
  const bytes = await source.read(path);
  return bytes === undefined || bytes === null ? undefined : latin1Text(bytes);
}

export async function readRequired(source, path) {
  const bytes = await source.read(path);
  if (bytes === undefined || bytes === null) {
    throw new FetchFailure(`missing game file: ${path}`, "missing", undefined);
  }
  return bytes;
}
