// The shell's settings store: every key k lives in local storage as "vq.{k}".
// Reading never fails (no storage gives empty text); writing and removing
// ignore failures.

function storage() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export const prefs = {
  get(key) {
    try {
      return storage()?.getItem(`vq.${key}`) ?? '';
    } catch {
      return '';
    }
  },
  set(key, value) {
    try {
      storage()?.setItem(`vq.${key}`, String(value));
    } catch {
      // full or unavailable storage: the choice lasts for this page only
    }
  },
  remove(key) {
    try {
      storage()?.removeItem(`vq.${key}`);
    } catch {
      // unavailable storage: nothing was stored
    }
  },
};
