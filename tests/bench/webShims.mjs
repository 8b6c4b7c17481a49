// The bare JavaScriptCore that jsc.mjs runs benches in lacks web platform
// functions that the page's web view has; modules that call them while they
// load need them first. A bench imports this before anything else.

if (typeof globalThis.structuredClone !== 'function') {
  // Plain data only: what the front end's modules clone (settings records).
  globalThis.structuredClone = function clone(value) {
    if (value === null || typeof value !== 'object') return value;
    if (Array.isArray(value)) return value.map(clone);
    if (value instanceof Map) return new Map([...value].map(([k, v]) => [clone(k), clone(v)]));
    if (value instanceof Set) return new Set([...value].map(clone));
    if (value instanceof Date) return new Date(value.getTime());
    const out = {};
    for (const key of Object.keys(value)) out[key] = clone(value[key]);
    return out;
  };
}
