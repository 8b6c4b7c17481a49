import { beforeEach, afterEach } from 'node:test';
import { installFakeDom } from './fakeDom.mjs';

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

// Each test of a file with an empty local storage, gone after it. The
// returned record's `storage` is the running test's.
export function memoryStorageEachTest() {
  const local = { storage: null };
  beforeEach(() => {
    local.storage = installMemoryStorage();
  });
  afterEach(() => {
    delete globalThis.localStorage;
  });
  return local;
}

// Each test of a file on a fresh fake page (`installFakeDom(dom)`) with an
// empty local storage, both gone after it. The returned record's `page` and
// `storage` are the running test's.
export function freshPageEachTest(dom) {
  const local = memoryStorageEachTest();
  beforeEach(() => {
    local.page = installFakeDom(dom);
  });
  afterEach(() => local.page.remove());
  return local;
}
