// The arena's replacement art: the page's spell-effect packs and the arena's
// HD textures, sky and props, each switched on or off through a pack toggle
// by its setting when the arena starts and whenever the setting changes,
// tried once more after two seconds when it fails, with its state kept on
// the sprite bank for the verdicts on legacy art. The spell skins come from
// the page's skin library.
//
// Reads from the controller: `o.arena` (its sprites, textures, sky, grid),
// `renderer`, `stripWorkers`, `spellKeys`, `running`, `logLine` and `cleanups`;
// sets `hdArt` to the HD art set last applied.

import { PackToggle, placeholdersAllowed } from '../../../../engine/src/art/packs/packs.js';
import { applyArenaArt, arenaArt, loadSpellEffectArt } from '../../../../engine/src/art/arenaArt.js';
import { spellSkinLibrary } from '../../../../engine/src/art/packs/skinPack.js';
import { hdArt as hdSetting, spellArt as spellSetting } from '../../display/displayPrefs.js';
import { PACK_RETRY_MS, packArtTexts as texts } from './packArtTable.js';

const artWarning = (text) => console.warn(`[art] ${text}`);

// Resolves after `ms`; the timer is kept in `timers` so that stopping the
// arena can clear it.
function pause(ms, timers) {
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      timers.delete(timer);
      resolve(true);
    }, ms);
    timers.add(timer);
  });
}

// Switches a toggle on, trying once more after a pause when it fails.
async function switchOn(toggle, timers, alive) {
  let status = await toggle.setEnabled(true);
  if (status === 'failed' && alive()) {
    await pause(PACK_RETRY_MS, timers);
    if (alive()) status = await toggle.setEnabled(true);
  }
  return status;
}

// `loaders` replace the page's spell-effect and HD art loaders (tests).
export function initPackArt(c, { loadSpells = loadSpellEffectArt, loadHd = arenaArt, settings = { spells: spellSetting, hd: hdSetting } } = {}) {
  const arena = c.o?.arena;
  const sprites = arena?.sprites;
  if (!sprites) return;
  sprites.setSkinArt(spellSkinLibrary);
  const timers = new Set();
  let stopped = false;
  const alive = () => !stopped;
  const lines = new Set();
  const lineOnce = (key, text) => {
    if (lines.has(key)) return;
    lines.add(key);
    c.hud.logLine(text, { tone: 'warn', category: 'system' });
  };

  let spellsError;
  const spells = new PackToggle((pack) => sprites.setSpellFx(pack ?? undefined), (signal) => loadSpells(signal).catch((error) => {
    spellsError = error?.message ?? String(error);
    throw error;
  }));
  let hdFailure;
  let hdError;
  const hd = new PackToggle(
    (art) => {
      // Kept for a strip-worker pool started later.
      c.hdArt = art ?? undefined;
      return applyArenaArt({ arena, renderer: c.renderer, parallel: c.stripWorkers.pool() }, art);
    },
    () => loadHd(arena.gridId, { allowPlaceholder: placeholdersAllowed() }).then((set) => {
      hdFailure = set.failed;
      return set;
    }, (error) => {
      hdFailure = undefined;
      hdError = error?.message ?? String(error);
      throw error;
    }),
  );
  c.cleanups.push(() => {
    stopped = true;
    for (const timer of timers) clearTimeout(timer);
    spells.dispose();
    hd.dispose();
  });

  const startSpells = async () => {
    sprites.setPackState('spellFx', 'loading');
    const status = await switchOn(spells, timers, alive);
    if (stopped || status === 'stale') return;
    sprites.setPackState('spellFx', status, status === 'failed' ? spellsError : undefined);
    if (status === 'failed') {
      artWarning(texts.spellsFailed);
      lineOnce('spells', texts.spellsLine);
      return;
    }
    for (const spell of c.spellKeys ?? []) if (spell > 0) sprites.warmFx(spell);
  };

  const startHd = async () => {
    sprites.setPackState('props', 'loading');
    sprites.setPackState('objects', 'loading');
    const status = await switchOn(hd, timers, alive);
    if (stopped || status === 'stale') return;
    const failed = status === 'ready' ? hdFailure ?? [] : undefined;
    for (const kind of ['props', 'objects']) {
      const own = failed?.find((text) => text.startsWith(`${kind}:`));
      if (status !== 'ready' || own) sprites.setPackState(kind, 'failed', own ? own.slice(kind.length + 1).trim() : hdError);
      else sprites.setPackState(kind, 'ready');
    }
    if (status === 'ready' && failed.length === 0) return;
    const kinds = failed ? failed.map((text) => text.slice(0, text.indexOf(':'))).join(', ') : texts.allKinds;
    artWarning(texts.hdFailed(kinds));
    if (failed) hd.forget();
    lineOnce('hd', texts.hdLine);
  };

  // A pack whose setting is off is dropped and marked off.
  const follow = (setting, start, toggle, kinds) => () => {
    if (stopped) return undefined;
    if (setting.on()) return start();
    toggle.setEnabled(false);
    for (const kind of kinds) sprites.setPackState(kind, 'off');
    return undefined;
  };
  const applySpells = follow(settings.spells, startSpells, spells, ['spellFx']);
  const applyHd = follow(settings.hd, startHd, hd, ['props', 'objects']);
  c.cleanups.push(settings.spells.onChange(() => applySpells()), settings.hd.onChange(() => applyHd()));

  // The art-retry ticker switches a failed pack on again through these.
  c.artRetries = { spells: () => applySpells(), hd: () => applyHd() };

  queueMicrotask(() => {
    applySpells();
    applyHd();
  });
}
