// What an arena entry loads before it asks the server in: the arena's world
// (one cached at a time, fetched early when the tavern selects an arena), the
// spell book, and the count of entries under way that holds background
// downloads back.

import { loadArena, arenaFolder } from '../../../engine/src/world/arena.js';
import { TriggerRuntime } from '../../../engine/src/world/triggers.js';
import { CaseInsensitiveFiles } from '../../../engine/src/files/gameFileStore.js';
import { gameDerivedData } from '../../../engine/src/files/gameDerivedData.js';
import { customMapOf } from '../../../engine/src/files/customMaps.js';
import { loadNatives } from '../../../engine/src/art/packs/bodyPacks.js';
import { retryOnceFetch } from '../../../engine/src/art/packs/packs.js';
import { artAuditMode } from '../../../engine/src/art/spriteBank.js';
import { SpellBook } from '../../../engine/src/game/spells/spellBook.js';
import { bodyModels } from '../../../engine/src/game/bodyModelsTable.js';
import { RotationPhase } from '../client/records/rotationTable.js';
import { CUSTOM_WORLD_MS, PREFETCH_DELAY_MS, SLOW_CONNECTIONS } from './arenaEntryTable.js';

// The legacy body images, whose colour tables every arena draws bodies with.
const BODY_IMAGES = Object.freeze(bodyModels.flatMap((m) => [m.walk, m.crouch, m.death, m.float]));

// ---- Entries under way ----

// The number of arena entries under way; background downloads wait while it
// is above 0. Each change is told to the listeners.
export function loadCounter() {
  const listeners = new Set();
  let count = 0;
  return {
    get count() {
      return count;
    },
    add(n) {
      count = Math.max(0, count + n);
      for (const listener of [...listeners]) listener(count);
      return count;
    },
    onChange(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}

export const arenaLoadsInFlight = loadCounter();

// ---- The network ----

// False when the browser asks to save data or reports a slow connection;
// true without network information.
export function networkAllowsPrefetch(connection = globalThis.navigator?.connection) {
  if (!connection) return true;
  if (connection.saveData) return false;
  return !SLOW_CONNECTIONS.includes(connection.effectiveType);
}

// The grid an arena plays now: a rotation's current map unless it is closed.
export function currentGridOf(listing, rotation) {
  if (listing?.rotation && rotation && rotation.phase !== RotationPhase.Closed && rotation.currentGrid) return rotation.currentGrid;
  return listing?.gridId;
}

// ---- The world cache ----

// The arena of a grid as the entry needs it: assembled from the game files
// with the page's derived data and, unless the art audit draws the original
// art, the grid's native-art records; then the colour tables of the body
// images, the mechanics from Trigger.dat and, as `wallTextures`, a promise
// of the spell walls' textures. `install` (the derived-data loaders),
// `natives` (grid id → the native records) and `wallDefs` (a promise of
// the spell walls' texture definitions by id) may be replaced.
export function assembleArenaWorld(store, gridId, progress, {
  install = gameDerivedData,
  natives = artAuditMode().lenient ? undefined : (grid) => loadNatives(grid, retryOnceFetch()),
  wallDefs = install ? () => install.walls() : async () => new Map(),
} = {}) {
  // An arena without Trigger.dat has no mechanics; that is no failure.
  const trigger = new CaseInsensitiveFiles(store).readText(`${arenaFolder(gridId)}/Trigger.dat`).catch(() => undefined);
  return loadArena(store, gridId, {
    progress,
    natives: natives ? () => natives(gridId) : undefined,
    install: install ?? undefined,
  }).then(async (arena) => {
    const tables = new Set();
    for (const image of BODY_IMAGES) {
      const def = arena.images?.byNumber(image);
      if (def) tables.add(def.colorTable);
    }
    await arena.textures?.preloadCols(tables);
    arena.mechanics = new TriggerRuntime().load((await trigger) ?? '', arena.grid, arena.misc.thins, arena.doors);
    // A spell wall is drawn only with a texture for it: the legacy art when
    // the original art is drawn, else a stand-in per texture, named after
    // its first frame, that the spell-effect art replaces.
    arena.wallTextures = Promise.resolve()
      .then(() => wallDefs())
      .then((defs) => arena.textures.loadNativeTextures(store, [...(defs?.values?.() ?? [])], { noOriginals: Boolean(natives) }));
    arena.wallTextures.catch((error) => console.warn(`the spell walls' textures did not load, stand-ins are drawn: ${error?.message ?? error}`));
    return arena;
  });
}

// One arena world kept at a time. `assemble` (grid id, progress) gives the
// promise of the world; `now` the clock in milliseconds.
export function arenaWorldCache({ assemble, now = () => Date.now() }) {
  let entry;

  function load(gridId, listener) {
    const reuse = entry && entry.gridId === gridId && !(customMapOf(gridId) && now() - entry.at > CUSTOM_WORLD_MS);
    if (!reuse) {
      const fresh = { gridId, at: now(), listeners: new Set(), last: undefined, settled: false };
      entry = fresh;
      const tell = (event) => {
        fresh.last = event;
        for (const l of [...fresh.listeners]) {
          try {
            l(event);
          } catch {
            // a broken display must not stop the load
          }
        }
      };
      let started;
      try {
        started = Promise.resolve(assemble(gridId, tell));
      } catch (error) {
        started = Promise.reject(error);
      }
      fresh.promise = started.finally(() => {
        fresh.settled = true;
        fresh.listeners.clear();
      });
      fresh.promise.catch(() => {
        if (entry === fresh) entry = undefined;
      });
    }
    const current = entry;
    if (listener && !current.settled) {
      if (current.last) listener(current.last);
      current.listeners.add(listener);
    }
    return current.promise;
  }

  return {
    loadArenaWorld: load,
    get cached() {
      return entry ? { gridId: entry.gridId, at: entry.at } : undefined;
    },
  };
}

// Loads a listing's world in the background, 800 milliseconds after the last
// call, when the network allows it and no entry is under way. Failures are
// left for the entry to meet.
export function worldPrefetcher({ loadArenaWorld, inFlight = arenaLoadsInFlight, network = networkAllowsPrefetch, delayMs = PREFETCH_DELAY_MS }) {
  let pending;
  return function prefetchArenaWorld(listing, rotation) {
    clearTimeout(pending);
    pending = undefined;
    if (!network()) return;
    const gridId = currentGridOf(listing, rotation);
    if (!Number.isInteger(gridId)) return;
    pending = setTimeout(() => {
      pending = undefined;
      if (inFlight.count > 0) return;
      // A failed load is forgotten, so the entry asks again and shows it.
      loadArenaWorld(gridId).catch(() => {});
    }, delayMs);
  };
}

// ---- The spell book ----

// Loads the spell list once; a failure is kept (for the entry's failure
// text) and the next call tries again. Gives the book, or nothing.
export function spellBookLoader(loadSpells = () => gameDerivedData.spells()) {
  let book;
  let pending;
  const loader = {
    error: undefined,
    loadSpellBook() {
      if (book) return Promise.resolve(book);
      if (!pending) {
        pending = Promise.resolve()
          .then(() => loadSpells())
          .then(
            (file) => {
              book = new SpellBook(file);
              loader.error = undefined;
              return book;
            },
            (error) => {
              loader.error = error;
              pending = undefined;
              return undefined;
            },
          );
      }
      return pending;
    },
  };
  return loader;
}
