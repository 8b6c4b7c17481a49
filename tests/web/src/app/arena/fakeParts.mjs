import { CONTROLLER_PARTS, PART_OPERATIONS } from '../../../../../web/src/app/arena/controllerPartsTable.js';
import { ArenaHud } from '../../../../../web/src/app/arena/hud/refresh.js';
import { ArenaCasting } from '../../../../../web/src/app/arena/combat/casting.js';
import { VitalsHud } from '../../../../../web/src/app/arena/hud/vitals/vitalsHud.js';
import { FeedQueue } from '../../../../../web/src/app/arena/combat/feed.js';

// Stand-ins for what the named parts of the arena controller offer the
// others: each method records its name and arguments in `calls` and answers
// nothing. A fake controller spreads them under its own methods, so a part
// under test finds every method the interface promises it; a part made as an
// object of its own stands under its name (`c.sheet.toggleSheet`).
export function partRecorders(parts, calls = []) {
  const methods = { calls };
  const recorder = (name) => (...args) => {
    calls.push([name, ...args]);
  };
  for (const part of parts) {
    if (Object.hasOwn(PART_OPERATIONS, part)) {
      methods[part] = Object.fromEntries(PART_OPERATIONS[part].map((name) => [name, recorder(name)]));
      continue;
    }
    for (const name of CONTROLLER_PARTS[part]) methods[name] = recorder(name);
  }
  return methods;
}

// The objectives of a fake controller `c`: its own when a test gave it
// some, else stand-ins for their operations (answering nothing), kept on `c`.
export function objectivesOf(c) {
  c.objectives ??= partRecorders(['objectives']).objectives;
  return c.objectives;
}

// The arena's own HUD over a fake controller `c` (made once `c.o` is
// there), with the ports the controller would give it; where the fake
// controller records toasts and log lines itself (`toast`, `logLine`,
// `logParts`), the HUD hands them on to it, read at each call, so a test
// that swaps its recorder still hears them.
// A casting part over the fake controller's client and order, every other
// port a stand-in: its rules (free-for-all or not) as the arena answers them.
export function castingRules(c) {
  return new ArenaCasting({
    ...Object.fromEntries(ArenaCasting.PORTS.map((name) => [name, () => {}])),
    client: c.o.client, team: c.o.team ?? null, arena: c.o.arena ?? {}, spellKeys: () => [],
  });
}

export function hudOver(c, ports = {}) {
  const o = c.o;
  // The arena feed as the controller makes it, with the stored settings.
  const feed = new FeedQueue();
  const hud = new ArenaHud({
    ...Object.fromEntries(ArenaHud.PORTS.map((name) => [name, () => {}])),
    client: o.client, book: o.book ?? null, listing: o.listing ?? null, character: o.character ?? null, team: o.team ?? null,
    arena: o.arena ?? null, running: () => c.running, body: () => c.body, aimTarget: () => c.aimTarget, matchExpGap: () => 0,
    feed: () => feed, clearKeys: () => c.keys?.clear(), runningNow: () => false, ownShrineFallen: () => false,
    castFreeForAll: () => castingRules(c).castFreeForAll(), matchMode: () => c.matchMode(),
    ...ports,
  });
  for (const name of ['toast', 'logLine', 'logParts']) {
    if (Object.hasOwn(c, name) || name in Object.getPrototypeOf(c)) hud[name] = (...args) => c[name](...args);
  }
  return hud;
}

// `methods` with a `hud` that hands each of the HUD's operations on to the
// fake controller's own method of that name (read at each call; nothing when
// it has none), for fakes that record toasts and lines themselves. A `hud`
// the fake is given keeps its own stand-ins over them.
export function withHudOps(methods) {
  const proto = { ...methods };
  Object.defineProperty(proto, 'hud', {
    get() {
      const own = this.hudStandIns ?? {};
      const handOn = (name) => (...args) => (typeof this[name] === 'function' ? this[name](...args) : undefined);
      return Object.fromEntries(PART_OPERATIONS.hud.map((name) => [name, own[name] ?? handOn(name)]));
    },
    set(standIns) {
      this.hudStandIns = standIns;
    },
  });
  return proto;
}

// The pieces of a fresh vitals layer, as the HUD's `pieces` answers them
// once started: what the server's events draw on and lay out.
export function vitalsPieces(layer = new VitalsHud()) {
  return { sites: layer.sitesEl, bottom: layer.bottom, toasts: layer.toasts, vignette: layer.vignette, hitMarker: layer.hitMarkerEl, hitText: layer.hitTextEl };
}
