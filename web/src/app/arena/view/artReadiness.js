// The arena's art that may arrive late: the body-detail governor over the HD
// body and object packs, the buff icons, the art-retry ticker that keeps
// trying whatever failed (and says so on the console), the HD bodies warmed
// for the mages present, and the idle warm-up of spell-effect atlases once
// the first frame is on screen. None of it is fatal: missing art is drawn
// plain until it arrives. A part of its own, `ArtReadiness`, made by the
// controller with its ports:
//
//   arena, client, character, book   the match's arena, client, character played and spell book
//   bodyDetail     the body-detail governor, or null without one
//   running()      whether the arena still runs
//   artRetries()   the pack art's retries {spells(), hd()}
//   presented()    how many frames are on screen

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
import { takePorts } from '../../ui/ports.js';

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
function retrySources(p, s) {
  const sprites = p.arena?.sprites;
  const packIs = (state, ...names) => names.some((name) => sprites?.packState?.(name) === state);
  const hdFailed = (set) => Object.keys(set?.state?.failed ?? {}).length > 0;
  const anyLoading = (set) => Boolean(set?.state?.loading?.length);
  return [
    {
      name: texts.sources.spells,
      failed: () => packIs('failed', 'spellFx'),
      loading: () => packIs('loading', 'spellFx'),
      retry: () => p.artRetries().spells(),
    },
    {
      name: texts.sources.hd,
      failed: () => packIs('failed', 'props', 'objects'),
      loading: () => packIs('loading', 'props', 'objects'),
      retry: () => p.artRetries().hd(),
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
      failed: () => Boolean(p.client?.epic) && s.waystone.state === 'failed',
      loading: () => Boolean(p.client?.epic) && s.waystone.state === 'loading',
      retry: () => s.waystone.retry(),
    },
  ];
}

// Couples the body-detail governor to both HD pack sets and to the
// character-detail setting: a tier applies to both, a decoded pack reports
// its density and decode time, an allocation failure is memory pressure.
// Answers what undoes it.
function governBodyDetail(p, s, clock) {
  const detail = p.bodyDetail;
  if (!detail) return () => {};
  detail.target = {
    setTier(tier) {
      s.hdBodies.setTier(tier);
      s.hdObjects.setTier(tier);
    },
  };
  s.hdObjects.setTier(detail.tier);
  const loaded = (info) => {
    if (p.running()) detail.decoded(info.density, info.decodeMs, clock());
  };
  const failed = (key, message, allocation) => {
    if (p.running() && allocation) detail.memoryPressure(clock(), texts.allocation(message));
  };
  for (const set of [s.hdBodies, s.hdObjects]) {
    set.onLoaded = loaded;
    set.onFailed = failed;
  }
  // The character detail chosen during the match takes effect at once.
  const offDetail = onBodyDetailChange((chosen) => detail.setDetail(chosen));
  return () => {
    offDetail();
    for (const set of [s.hdBodies, s.hdObjects]) {
      if (set.onLoaded === loaded) set.onLoaded = undefined;
      if (set.onFailed === failed) set.onFailed = undefined;
      set.setTier(1);
    }
    s.hdObjects.release();
  };
}

// The bodies whose spells are warmed: the player first, then everyone in
// the arena.
function warmBodies({ character, client }) {
  const out = character ? [{ class: character.class, level: character.level }] : [];
  for (const p of client?.players?.values?.() ?? []) out.push({ class: p.class, level: p.level });
  return out;
}

// The mages drawn now (their pack ids): the player's own and everyone's in
// the arena. The records carry wire numbers; a body without one is drawn as
// its model's fallback mage.
export function magesPresent({ character, client }) {
  const mages = new Set();
  if (character) mages.add(mageOf(character)?.id);
  for (const p of client?.players?.values?.() ?? []) if (p) mages.add(mageOf(p)?.id);
  mages.delete(undefined);
  return [...mages];
}

export class ArtReadiness {
  static PORTS = Object.freeze(['arena', 'client', 'character', 'book', 'bodyDetail', 'running', 'artRetries', 'presented']);

  #p;
  #sources;
  #warmer;
  #undo = [];

  // `sources` replace the page's art sources, `clock` the frame clock,
  // `onNetwork` the page's network-change signal, `warmer` the warmer's host
  // extras (tests).
  constructor(ports, {
    sources = pageArtSources(), clock = pageClock, onNetwork = onNetworkChange, log = (line) => console.info(line), warmer = {},
  } = {}) {
    const p = takePorts('The art readiness', ports, ArtReadiness.PORTS);
    this.#p = p;
    this.#sources = sources;
    const lenient = artAuditMode().lenient;
    this.#undo.push(governBodyDetail(p, sources, clock));
    if (!lenient) sources.icons.load()?.catch?.(() => {});

    const scheduler = new RetryScheduler(retrySources(p, sources), () => Date.now());
    const report = (names) => {
      if (names.length) log(texts.trying(names));
      return names;
    };
    const ticker = setInterval(() => {
      if (p.running()) report(scheduler.tick());
    }, ART_TICK_MS);
    const offNetwork = onNetwork((reason) => {
      if (reason !== 'offline' && p.running()) report(scheduler.networkChanged());
    });
    this.#undo.push(() => {
      clearInterval(ticker);
      offNetwork();
    });

    const sprites = () => p.arena?.sprites;
    this.#warmer = new SpellArtWarmer({
      pack: () => (sprites()?.packState?.('spellFx') === 'ready' ? sprites().spellFxPack : undefined),
      spells: () => warmOrder(p.book, warmBodies(p)),
      imagesOf: (id) => spellImages(p.book?.get(id)),
      allowed: () => p.running() && globalThis.document?.visibilityState !== 'hidden'
        && warmAllowed(Boolean(globalThis.document?.body?.classList.contains('touch-play')), globalThis.navigator?.deviceMemory),
      ...warmer,
    });
    this.#undo.push(() => this.#warmer.stop());
  }

  // Twice a second: the HD bodies of the mages present, once their 1× pack
  // is there (which is asked for first).
  warmPresentBodies() {
    const s = this.#sources;
    for (const mage of magesPresent(this.#p)) {
      const oneX = s.bodies.pack(mage);
      if (oneX) s.hdBodies.want(oneX);
      else s.bodies.load(mage)?.catch?.(() => {});
    }
  }

  // After a frame was presented: the idle spell-art warm-up (once).
  startArtWarmer() {
    if (this.#p.presented() > 0 && this.#p.running()) this.#warmer.start();
  }

  // The debug view's art entries.
  artDebugEntries() {
    const { arena } = this.#p;
    const s = this.#sources;
    const warmer = this.#warmer;
    return {
      get artStatus() {
        const sprites = arena?.sprites;
        return {
          spellFx: sprites?.packState?.('spellFx'),
          props: sprites?.packState?.('props'),
          objects: sprites?.packState?.('objects'),
          shrine: s.shrine.state,
          cradle: s.cradle.state,
          waystone: s.waystone.state,
          bodies: s.bodies.state,
          hdBodies: s.hdBodies.state,
          hdObjects: s.hdObjects.state,
          icons: s.icons.state(),
          looksFailed: Boolean(s.looks.anyFailed),
        };
      },
      get spellFxStatus() { return arena?.sprites?.packState?.('spellFx'); },
      get spellFxWarm() { return warmer.stats; },
      get spellFxWarmed() { return warmer.stats.atlases; },
      // The art audit's rows, and those drawn with legacy art that should
      // not have been (nothing while the audit is off).
      get artAudit() { return arena?.sprites?.audit?.list(); },
      get artAuditUnexpected() { return arena?.sprites?.audit?.unexpected(); },
    };
  }

  // The ticker, the network watch and the warmer stop; the HD pack sets go
  // back to tier 1.
  dispose() {
    for (const undo of this.#undo.splice(0)) undo();
  }
}
