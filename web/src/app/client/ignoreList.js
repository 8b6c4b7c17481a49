// The player's ignore list, kept on this browser under "vq.ignore" as a JSON
// array of lower-case names. Unreadable storage counts as an empty list and
// a failed write only loses the change for later pages.

export const IGNORE_KEY = 'vq.ignore';
export const IGNORE_MAX = 200;

const norm = (name) => String(name ?? '').trim().toLowerCase();

export class IgnoreList {
  #storage;
  #names;

  constructor(storage = IgnoreList.pageStorage()) {
    this.#storage = storage;
    this.#names = new Set(this.#read());
  }

  static pageStorage() {
    try {
      return globalThis.localStorage;
    } catch {
      return undefined;
    }
  }

  #read() {
    try {
      const list = JSON.parse(this.#storage?.getItem(IGNORE_KEY) ?? '[]');
      return Array.isArray(list) ? list.filter((n) => typeof n === 'string').map(norm).filter(Boolean).slice(0, IGNORE_MAX) : [];
    } catch {
      return [];
    }
  }

  #write() {
    try {
      this.#storage?.setItem(IGNORE_KEY, JSON.stringify([...this.#names]));
    } catch {
      // kept for this page only
    }
  }

  has(name) {
    return this.#names.has(norm(name));
  }

  // True when the name was added.
  add(name) {
    const n = norm(name);
    if (!n || this.#names.has(n) || this.#names.size >= IGNORE_MAX) return false;
    this.#names.add(n);
    this.#write();
    return true;
  }

  remove(name) {
    const removed = this.#names.delete(norm(name));
    if (removed) this.#write();
    return removed;
  }

  get names() {
    return [...this.#names].sort();
  }
}
