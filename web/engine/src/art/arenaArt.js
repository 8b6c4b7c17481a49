// An arena's HD art (textures, sky, props and the shared order-coloured
// objects), chosen per grid from three manifests, loaded, remembered and
// installed into the texture bank, the renderer's sky and the sprite bank;
// and the page's spell-effect packs (the main pack with the second and third
// attached), loaded once.

import { gridArtKeys, loadArtPack, readPackList, retryOnceFetch } from './packs/packs.js';
import { strictManifests } from './artManifestsTable.js';
import { loadHdTexturePack } from './packs/hdTexturePack.js';
import { loadSkyPack, matchSky } from './packs/skyPack.js';
import { PropPack } from './packs/propPack.js';
import { readSpellFxPack, spellFxLimits } from './packs/spellFxPack.js';
import { decodeImage, decodePool } from './fxDecode.js';

const REMEMBER_MS = 60000;
const ENTRY_URL = 'arena-art:entry';

const KINDS = Object.freeze({
  textures: { manifest: strictManifests.textures, label: 'HD textures' },
  sky: { manifest: strictManifests.skies, label: 'HD sky' },
  props: { manifest: strictManifests.props, label: 'HD props' },
  objects: { manifest: strictManifests.props, label: 'HD props' },
});

const SPELL_PACKS = Object.freeze([
  { manifestUrl: '/art/spells.json', label: 'Spell effect artwork' },
  { manifestUrl: '/art/spells2.json', label: 'Spell effect artwork (second pack)', ordinal: 'second' },
  { manifestUrl: '/art/spells3.json', label: 'Spell effect artwork (third pack)', ordinal: 'third' },
]);

const message = (error) => error?.message ?? String(error);

// A fetch that answers the made-up manifest path with one listed entry, so
// the pack goes through the single-entry loader's checks.
function entryFetch(entry, fetchFn) {
  return (url, init) => (url === ENTRY_URL
    ? Promise.resolve(new Response(JSON.stringify(entry), { headers: { 'content-type': 'application/json' } }))
    : fetchFn(url, init));
}

// Remembers one arena set and the last HD texture pack (by SHA-256).
export class ArenaArtSets {
  #remembered;
  #textures; // {sha256, pack}

  // The arena's HD art set {textures, sky, props, objects, failed}: shared
  // while remembered (for good below grid 100, 60 s from 100 up; forgotten
  // as soon as it turns out to have a failure).
  get(gridId, { allowPlaceholder = false, fetcher = undefined, now = () => Date.now(), decoder = decodeImage } = {}) {
    const at = now();
    const r = this.#remembered;
    if (r && r.gridId === gridId && r.allowPlaceholder === allowPlaceholder && (gridId < 100 || at - r.startedAt < REMEMBER_MS)) return r.promise;
    const record = { gridId, allowPlaceholder, startedAt: at, promise: undefined };
    const forget = () => {
      if (this.#remembered === record) this.#remembered = undefined;
    };
    record.promise = this.#load(gridId, allowPlaceholder, fetcher ?? retryOnceFetch(), undefined, decoder);
    record.promise.then((set) => {
      if (set.failed.length) forget();
    }, forget);
    this.#remembered = record;
    return record.promise;
  }

  async #load(gridId, allowPlaceholder, fetchFn, signal, decoder) {
    const keys = await gridArtKeys(gridId, fetchFn);
    const lists = new Map();
    const list = (kind) => {
      const { manifest } = KINDS[kind];
      if (!lists.has(manifest.path)) lists.set(manifest.path, readPackList(signal, fetchFn, manifest.path, manifest.limit));
      return lists.get(manifest.path);
    };
    const decoders = {
      textures: (bytes) => loadHdTexturePack(bytes, { allowPlaceholder }),
      sky: (bytes) => loadSkyPack(bytes, { allowPlaceholder }),
      props: (bytes) => new PropPack(bytes, decoder, { allowPlaceholder }),
      objects: (bytes) => new PropPack(bytes, decoder, { allowPlaceholder }),
    };
    const loadKind = async (kind) => {
      const entries = await list(kind);
      const wanted = kind === 'objects' ? ['objects'] : keys;
      const entry = wanted.map((k) => entries.find((e) => e.key === k)).find(Boolean);
      if (!entry) return undefined;
      const kept = this.#textures;
      if (kind === 'textures' && kept?.sha256 === entry.sha256 && (allowPlaceholder || !kept.pack.placeholder)) return kept.pack;
      const { label, manifest } = KINDS[kind];
      const pack = await loadArtPack({ label, manifestUrl: ENTRY_URL, maxBytes: manifest.limit, decode: decoders[kind] }, signal, entryFetch(entry, fetchFn));
      if (pack.key !== entry.key) throw new Error(`${label}: pack ${pack.key} listed as ${entry.key}`);
      if (kind === 'textures') this.#textures = { sha256: entry.sha256, pack };
      return pack;
    };
    const kinds = Object.keys(KINDS);
    const results = await Promise.allSettled(kinds.map(loadKind));
    if (signal?.aborted) throw new Error('Arena art request cancelled');
    const set = { textures: undefined, sky: undefined, props: undefined, objects: undefined, failed: [] };
    results.forEach((result, k) => {
      if (result.status === 'fulfilled') set[kinds[k]] = result.value;
      else set.failed.push(`${kinds[k]}: ${message(result.reason)}`);
    });
    if (set.failed.length && !set.textures && !set.sky && !set.props) throw new Error(set.failed.join('; '));
    return set;
  }
}

const pageArenaArt = new ArenaArtSets();

export function arenaArt(gridId, options = {}) {
  return pageArenaArt.get(gridId, options);
}

// The HD sky match, redone only when the arena's native sky object changes.
const skyMatches = new WeakMap();

function skyFor(pack, native) {
  const known = skyMatches.get(pack);
  if (known?.native === native) return known.result;
  const result = matchSky(pack, native);
  skyMatches.set(pack, { native, result });
  return result;
}

// Installs an arena's HD art set (or none) → {textures (the texture bank's
// report), sky ("hd", "original" or why the HD sky was not used), props (the
// number of distinct prop images warmed)}.
export function applyArenaArt({ arena, renderer, parallel }, art) {
  const hdTextures = art?.textures ?? null;
  const textures = arena?.textures?.setHd?.(hdTextures) ?? { slots: 0, textures: 0, bytes: 0, skipped: [] };
  parallel?.setHdTextures?.(hdTextures);

  const native = arena?.sky ?? null;
  let sky = 'original';
  let drawn = native;
  if (art?.sky && native) {
    const match = skyFor(art.sky, native);
    if (match.sky) {
      drawn = match.sky;
      sky = 'hd';
    } else {
      sky = match.why;
    }
  }
  if (renderer) renderer.sky = drawn;
  parallel?.setHdSky?.(sky === 'hd' ? drawn : null);

  const sprites = arena?.sprites;
  sprites?.setProps?.(art?.props ?? null);
  sprites?.setObjects?.(art?.objects ?? null);
  art?.objects?.decodeAll();

  let props = 0;
  if (art?.props && arena?.grid) {
    const names = new Set();
    for (const object of arena.grid.objects ?? []) {
      const image = arena.olist?.byType(object.type)?.imagenum;
      if (!(image > 0)) continue;
      const base = arena.images?.byNumber(image)?.base?.toLowerCase();
      if (base && art.props.image(base)) names.add(base);
    }
    art.props.warm(names);
    props = names.size;
  }
  return { textures, sky, props };
}

// The page's spell-effect pack set: loaded once, the second and third packs
// attached to the first when they load.
export class SpellEffectArt {
  #set;
  #loading;
  #held = { second: undefined, third: undefined };
  #warn;
  #decoder;
  #cutter;

  constructor({ warn = (text) => console.warn(text), decoder = decodeImage, cutter = () => decodePool() } = {}) {
    this.#warn = warn;
    this.#decoder = decoder;
    this.#cutter = cutter;
  }

  get set() {
    return this.#set;
  }

  secondPackError() {
    return this.#held.second;
  }

  thirdPackError() {
    return this.#held.third;
  }

  async load(signal, fetchFn = (...args) => globalThis.fetch(...args)) {
    const cancelled = () => new Error('Spell effect artwork request cancelled');
    for (;;) {
      if (this.#set) return this.#set;
      if (!this.#loading) break;
      const loading = this.#loading;
      try {
        await untilCancelled(loading, signal, cancelled);
      } catch (error) {
        if (signal?.aborted) throw error;
      }
      if (this.#set) return this.#set;
      if (this.#loading === loading) this.#loading = undefined;
    }
    const loading = this.#start(signal, fetchFn);
    this.#loading = loading;
    try {
      await loading;
    } finally {
      if (this.#loading === loading) this.#loading = undefined;
    }
    if (signal?.aborted) throw cancelled();
    return this.#set;
  }

  async #start(signal, fetchFn) {
    const cutter = this.#cutter();
    const decode = (bytes) => readSpellFxPack(bytes, this.#decoder, cutter);
    const [main, ...extras] = await Promise.allSettled(SPELL_PACKS.map(({ manifestUrl, label }) => loadArtPack({
      label, manifestUrl, maxBytes: spellFxLimits.size, decode,
    }, signal, fetchFn)));
    const attached = [];
    SPELL_PACKS.slice(1).forEach(({ ordinal }, k) => {
      const result = extras[k];
      if (result.status === 'fulfilled') {
        this.#held[ordinal] = undefined;
        attached.push(result.value);
        return;
      }
      const text = message(result.reason);
      this.#held[ordinal] = text;
      if (!signal?.aborted && !text.includes('(404)')) this.#warn(`The ${ordinal} spell effects pack could not load: ${text}`);
    });
    if (main.status === 'rejected') throw main.reason;
    main.value.attach(...attached);
    this.#set = main.value;
  }
}

// Waits for `promise` unless `signal` aborts first.
function untilCancelled(promise, signal, cancelled) {
  if (!signal) return promise;
  if (signal.aborted) return Promise.reject(cancelled());
  return new Promise((resolve, reject) => {
    const onAbort = () => reject(cancelled());
    signal.addEventListener('abort', onAbort, { once: true });
    promise.then(resolve, reject).finally(() => signal.removeEventListener('abort', onAbort));
  });
}

const pageSpellEffects = new SpellEffectArt();

export function loadSpellEffectArt(signal, fetchFn) {
  return pageSpellEffects.load(signal, fetchFn);
}

export function secondPackError() {
  return pageSpellEffects.secondPackError();
}

export function thirdPackError() {
  return pageSpellEffects.thirdPackError();
}
