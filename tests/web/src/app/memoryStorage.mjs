// A local-storage stand-in for node: the items, and a switch that makes every
// access throw as private browsing modes do.
export function installMemoryStorage() {
  const items = new Map();
  const storage = {
    broken: false,
    getItem(k) {
      if (storage.broken) throw new Error('storage unavailable');
      return items.has(k) ? items.get(k) : null;
    },
    setItem(k, v) {
      if (storage.broken) throw new Error('storage unavailable');
      items.set(k, String(v));
    },
    removeItem(k) {
      if (storage.broken) throw new Error('storage unavailable');
      items.delete(k);
    },
    items,
  };
  globalThis.localStorage = storage;
  return storage;
}
