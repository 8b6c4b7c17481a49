// The arena's art that may arrive late: the body-detail governor over the HD
// body and object packs, the buff icons, the art-retry ticker that keeps
// trying whatever failed (and says so on the console), the HD bodies warmed
// for the mages present, and the idle warm-up of spell-effect atlases once
// the first frame is on screen. None of it is fatal: missing art is drawn
// plain until it arrives.
//
// Reads from the controller: `o` (arena, client, character, book),
// `bodyDetail`, `running`, `cleanups`, `artRetries` (set by the pack art);
// sets `artTicker` and `artWarmer`.

import { RetryScheduler, onNetworkChange } from '../../../../engine/src/art/packs/packs.js';
import { bodyPacks, hdArenaBodies } from '../../../../engine/src/art/packs/bodyPacks.js';
import { cradleArt, hdObjects, keystoneShrine, waystoneArt } from '../../../../engine/src/art/packs/objectivePacks.js';
import { lookArtLibrary } from '../../../../engine/src/art/packs/characterPacks.js';
import { artAuditMode } from '../../../../engine/src/art/spriteBank.js';
import { onBodyDetailChange } from '../../../../engine/src/render/viewScale.js';
import { buffIconSheets } from '../../services/buffIconSheets.js';
import { mageOf } from '../../character/spells/slotRules.js';
import { SpellArtWarmer, spellImages, warmAllowed, warmOrder } from './spellArtWarmer.js';
import { ART_TICK_MS, artReadinessTexts as texts } from './artReadinessTable.js';

const pageClock = () => globalThis.performance?.now?.() ?? Date.now();

// The page's art sources the controller watches; tests replace them.
export function pageArtSources() {
  return {
    bodies: bodyPacks,
    hdBodies: hdArenaBodies,
    hdObjects,
    shrine: keystoneShrine,
    cradle: cradleArt,
    waystone: waystoneArt,
    looks: lookArtLibrary(),
    icons: buffIconSheets(),
  };
}

// The eight sources the ticker retries, in the order they are named. A
// source loading again after a retry keeps its place in the back-off.
export function retrySources(c, s) {
  const sprites = c.o.arena?.sprites;
  const packIs = (state, ...names) => names.some((name) => sprites?.packState?.(name) === state);
  const hdFailed = (set) => Object.keys(set?.state?.failed ?? {}).length > 0;
  const anyLoading = (set) => Boolean(set?.state?.loading?.length);
  return [
    {
      name: texts.sources.spells,
      failed: () => packIs('failed', 'spellFx'),
      loading: () => packIs('loading', 'spellFx'),
      retry: () => c.artRetries.spells(),
    },
    {
      name: texts.sources.hd,
      failed: () => packIs('failed', 'props', 'objects'),
      loading: () => packIs('loading', 'props', 'objects'),
      retry: () => c.artRetries.hd(),
    },
    { name: texts.sources.shrine, failed: () => s.shrine.state === 'failed', loading: () => s.shrine.state === 'loading', retry: () => s.shrine.retry() },
    {
      name: texts.sources.bodies,
      failed: () => s.bodies.anyFailed || hdFailed(s.hdBodies),
      loading: () => anyLoading(s.bodies) || Boolean(s.hdBodies.state?.loading),
      retry: () => {
        s.bodies.retry();
        s.hdBodies.retry();
        return s.bodies.warm();
      },
    },
    {
      name: texts.sources.icons,
      failed: () => s.icons.state() === 'failed',
      loading: () => s.icons.state() === 'loading',
      retry: () => {
        s.icons.retry();
        return s.icons.load();
      },
    },
    { name: texts.sources.looks, failed: () => s.looks.anyFailed, loading: () => anyLoading(s.looks), retry: () => s.looks.retry() },
    { name: texts.sources.cradle, failed: () => s.cradle.state === 'failed', loading: () => s.cradle.state === 'loading', retry: () => s.cradle.retry() },
    {
      name: texts.sources.waystone,
      failed: () => Boolean(c.o.client?.epic) && s.waystone.state === 'failed',
      loading: () => Boolean(c.o.client?.epic) && s.waystone.state === 'loading',
      retry: () => s.waystone.retry(),
    },
  ];
}

// Couples the body-detail governor to both HD pack sets and to the
// character-detail setting: a tier applies to both, a decoded pack reports
// its density and decode time, an allocation failure is memory pressure.
// Undone on stop.
function governBodyDetail(c, s, clock) {
  const detail = c.bodyDetail;
  if (!detail) return;
  detail.target = {
    setTier(tier) {
      s.hdBodies.setTier(tier);
      s.hdObjects.setTier(tier);
    },
  };
  s.hdObjects.setTier(detail.tier);
  const loaded = (info) => {
    if (c.running) detail.decoded(info.density, info.decodeMs, clock());
  };
  const failed = (key, message, allocation) => {
    if (c.running && allocation) detail.memoryPressure(clock(), texts.allocation(message));
  };
  for (const set of [s.hdBodies, s.hdObjects]) {
    set.onLoaded = loaded;
    set.onFailed = failed;
  }
  // The character detail chosen during the match takes effect at once.
  c.cleanups.push(onBodyDetailChange((chosen) => detail.setDetail(chosen)));
  c.cleanups.push(() => {
    for (const set of [s.hdBodies, s.hdObjects]) {
      if (set.onLoaded === loaded) set.onLoaded = undefined;
      if (set.onFailed === failed) set.onFailed = undefined;
      set.setTier(1);
    }
    s.hdObjects.release();
  });
}

// `sources` replace the page's art sources, `clock` the frame clock,
// `onNetwork` the page's network-change signal, `warmer` the warmer's host
// extras (tests).
export function initArtReadiness(c, {
  sources = pageArtSources(), clock = pageClock, onNetwork = onNetworkChange, log = (line) => console.info(line), warmer = {},
} = {}) {
  const lenient = artAuditMode().lenient;
  governBodyDetail(c, sources, clock);
  if (!lenient) sources.icons.load()?.catch?.(() => {});

  const scheduler = new RetryScheduler(retrySources(c, sources), () => Date.now());
  const report = (names) => {
    if (names.length) log(texts.trying(names));
    return names;
  };
  c.artTicker = { tick: () => report(scheduler.tick()), networkChanged: () => report(scheduler.networkChanged()) };
  const ticker = setInterval(() => {
    if (c.running) c.artTicker.tick();
  }, ART_TICK_MS);
  const offNetwork = onNetwork((reason) => {
    if (reason !== 'offline' && c.running) c.artTicker.networkChanged();
  });
  c.cleanups.push(() => {
    clearInterval(ticker);
    offNetwork();
  });

  c.artWarmer = new SpellArtWarmer({
    pack: () => (c.o.arena?.sprites?.packState?.('spellFx') === 'ready' ? c.o.arena.sprites.spellFxPack : undefined),
    spells: () => warmOrder(c.o.book, warmBodies(c)),
    imagesOf: (id) => spellImages(c.o.book?.get(id)),
    allowed: () => c.running && globalThis.document?.visibilityState !== 'hidden'
      && warmAllowed(Boolean(globalThis.document?.body?.classList.contains('touch-play')), globalThis.navigator?.deviceMemory),
    ...warmer,
  });
  c.cleanups.push(() => c.artWarmer.stop());
  c.artSources = sources;
}

// The bodies whose spells are warmed: the player first, then everyone in
// the arena.
function warmBodies(c) {
  const own = c.o.character;
  const out = own ? [{ class: own.class, level: own.level }] : [];
  for (const p of c.o.client?.players?.values?.() ?? []) out.push({ class: p.class, level: p.level });
  return out;
}

// The mages drawn now (their pack ids): the player's own and everyone's in
// the arena. The records carry wire numbers; a body without one is drawn as
// its model's fallback mage.
export function magesPresent(c) {
  const mages = new Set();
  if (c.o.character) mages.add(mageOf(c.o.character)?.id);
  for (const p of c.o.client?.players?.values?.() ?? []) if (p) mages.add(mageOf(p)?.id);
  mages.delete(undefined);
  return [...mages];
}

export const artReadinessMethods = {
  // Twice a second: the HD bodies of the mages present, once their 1× pack
  // is there (which is asked for first).
  warmPresentBodies() {
    const s = this.artSources;
    if (!s) return;
    for (const mage of magesPresent(this)) {
      const oneX = s.bodies.pack(mage);
      if (oneX) s.hdBodies.want(oneX);
      else s.bodies.load(mage)?.catch?.(() => {});
    }
  },

  // After a frame was presented: the idle spell-art warm-up (once).
  startArtWarmer() {
    if (this.presented > 0 && this.running) this.artWarmer?.start();
  },

  // The debug view's art entries.
  artDebugEntries() {
    const c = this;
    const s = this.artSources;
    return {
      get artStatus() {
        const sprites = c.o.arena?.sprites;
        return {
          spellFx: sprites?.packState?.('spellFx'),
          props: sprites?.packState?.('props'),
          objects: sprites?.packState?.('objects'),
          shrine: s?.shrine.state,
          cradle: s?.cradle.state,
          waystone: s?.waystone.state,
          bodies: s?.bodies.state,
          hdBodies: s?.hdBodies.state,
          hdObjects: s?.hdObjects.state,
          icons: s?.icons.state(),
          looksFailed: Boolean(s?.looks.anyFailed),
        };
      },
      get spellFxStatus() { return c.o.arena?.sprites?.packState?.('spellFx'); },
      get spellFxWarm() { return c.artWarmer?.stats; },
      get spellFxWarmed() { return c.artWarmer?.stats.atlases ?? 0; },
      // The art audit's rows, and those drawn with legacy art that should
      // not have been (nothing while the audit is off).
      get artAudit() { return c.o.arena?.sprites?.audit?.list(); },
      get artAuditUnexpected() { return c.o.arena?.sprites?.audit?.unexpected(); },
    };
  },
};
