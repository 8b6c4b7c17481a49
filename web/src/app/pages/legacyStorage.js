// Reads a local-storage value under its current key, falling back to the key
// an older edition used; a value found only there moves to the current key.
// A storage that throws (private browsing, blocked cookies) reads as nothing.
export function readWithLegacyKey(storage, key, legacyKey) {
  let value;
  try {
    value = storage?.getItem(key);
  } catch {
    return undefined;
  }
  if (value !== null && value !== undefined && value !== '') return value;
  let old;
  try {
    old = storage?.getItem(legacyKey);
  } catch {
    return undefined;
  }
  if (old === null || old === undefined || old === '') return undefined;
  try {
    storage.setItem(key, old);
  } catch {
    // the legacy value still counts for this read
  }
  return old;
}
