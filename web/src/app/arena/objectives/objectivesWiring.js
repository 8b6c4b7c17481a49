// The controller's side of the objectives: the Escort and Warfront HUDs fed
// every frame, the shrine and orb tracker, the pool meter and shrines panel
// fed with the HUD refresh, the waystones' billboards, the ground-mark masks
// and the minimap placed and drawn every frame.
//
// `objectivesMethods` are installed on the `ArenaController`;
// `initObjectives` builds the pieces into its root once the HUD exists.
// Everything comes off again when the controller stops.

import { CROUCH_EYE_HEIGHT, EYE_HEIGHT } from '../../../../engine/src/world/walker.js';
import { waystoneArt, keystoneShrine } from '../../../../engine/src/art/packs/objectivePacks.js';
import { poolIndexOf, poolSites } from '../combat/casting.js';
import { RUNEWRIGHT } from '../combat/castingTable.js';
import { keyBindings, keyLabel } from '../../input/keyBindings.js';
import { inElysiumAt } from '../hud/vitals/vitalsText.js';
import { onHudScale } from '../../display/hudScale.js';
import { hudArt } from '../hud/hudArt.js';
import { layoutFor, objectiveHeader } from '../match/matchStatus.js';
import { ShrineKind, matchTexts } from '../match/matchStatusTable.js';
import { matchInfoSetting } from '../../display/arenaHudSettings.js';
import { MATCH_INFO_LAYOUTS } from '../../display/arenaHudSettingsTable.js';
import { Minimap, loadPlan, minimapOptionRows } from '../minimap/minimap.js';
import { cellsCentre } from '../minimap/minimapScene.js';
import { MAX_IMAGE_SIDE, minimapTexts } from '../minimap/minimapTable.js';
import { ownShrineBias } from '../tips/tipFacts.js';
import { biasEstimate } from './bias.js';
import { EscortHud } from './escortHud.js';
import { MarkMasks } from './markMasks.js';
import { ShrineTracker } from './shrineTracker.js';
import { WarfrontHud, ringStone } from './warfrontHud.js';
import { WaystoneAnimator, waystoneArtBillboards, waystoneSubstitutes } from './waystones.js';
import {
  PAINTED_MAPS, PAINTED_PLAN_COLOURS, PAINTED_WORLD, POOL_FEED, SPAWN_MAPS_PATH, warfrontTexts,
} from './objectivesTable.js';
import { poolMeterTexts } from '../hud/poolMeterTable.js';

const CELL = 64;
const FEED_MS = 100;
const INFO_MS = 250;
const PHONE_MAP = 512;
const FULL_MAP = 1024;
const METEOR_FLAME = 0;

// The custom map a grid id names: 101..170 the map (id - 100), 181..250 its
// test copy (id - 180); undefined for others.
export function customMapOf(gridId) {
  if (gridId >= 101 && gridId <= 170) return gridId - 100;
  if (gridId >= 181 && gridId <= 250) return gridId - 180;
  return undefined;
}

// The pool the body is at: {view fields} or undefined. `sites` from
// poolSites; `grid` the arena's grid.
export function poolAt(grid, sites, body) {
  const cx = Math.floor(body.x / CELL);
  const cy = Math.floor(body.y / CELL);
  const f = grid.fields(cx, cy);
  const pool = poolIndexOf(f[8]);
  const above = body.z - f[3];
  if (pool !== undefined && sites.sites.has(pool) && above < POOL_FEED.above) return { id: pool, inside: true };
  if (pool !== undefined && sites.inert.has(pool) && above < POOL_FEED.above) return { id: -1, inside: true, inert: true };
  let best;
  let bestD = Infinity;
  for (const site of sites.sites.values()) {
    for (const [x, y] of site.cells) {
      const px = Math.min(Math.max(body.x, x * CELL), x * CELL + CELL);
      const py = Math.min(Math.max(body.y, y * CELL), y * CELL + CELL);
      const d = Math.hypot(body.x - px, body.y - py);
      if (d > POOL_FEED.near || Math.abs(grid.fields(x, y)[3] - body.z) > POOL_FEED.near || d >= bestD) continue;
      bestD = d;
      best = site.index;
    }
  }
  return best === undefined ? undefined : { id: best, inside: false };
}

// The shrines panel's view from the live shrines, the match's shrine kinds
// and the pools.
export function sitesView(client, myTeam) {
  const shrines = [];
  for (let team = 1; team <= 3; team++) {
    const live = (client.shrines ?? []).find((s) => s.team === team && s.id !== 255);
    const listed = client.match?.shrines?.find?.((s) => s.team === team);
    const kind = listed?.kind;
    if (!live && kind === undefined) continue;
    if (kind === ShrineKind.Closed) continue;
    // Until the shrines' own state arrives the match record's bias holds
    // (the status box shows the same); nothing known is not "destroyed".
    shrines.push({ team, bias: live?.bias ?? listed?.bias ?? 0, kind: kind === ShrineKind.Indestructible ? 'indestructible' : 'normal' });
  }
  const pools = [0, 0, 0, 0];
  for (const p of client.pools ?? []) pools[p.team >= 1 && p.team <= 3 && p.bias > 0 ? p.team : 0] += 1;
  return { shrines, pools, myTeam };
}

export const objectivesMethods = {
  // Every frame (step 18 and 19): both HUDs, the feed when due, the minimap.
  objectivesFrame(time) {
    const { client, arena } = this.o;
    const now = client.now?.() ?? Date.now();
    const v = client.vitals ?? {};
    const cam = this.camera;
    this.escortHud?.update({ view: client.escort, myTeam: this.o.team, now, cam, fov: this.renderer?.fov ?? Math.PI / 2 });
    this.warfrontHud?.update({
      view: client.epic, now, myTeam: this.o.team, me: this.body, dead: Boolean(v.dead),
      inElysium: !v.dead && inElysiumAt(arena?.grid, this.body?.x, this.body?.y),
    });
    if (time - (this.objectivesFedAt ?? -Infinity) >= FEED_MS) {
      this.objectivesFedAt = time;
      this.feedObjectives(now);
    }
    if (time - (this.objectiveInfoAt ?? -Infinity) >= INFO_MS) {
      this.objectiveInfoAt = time;
      this.objectiveInfo();
    }
    this.minimap?.place(time);
    this.minimap?.frame(time);
  },

  // The match-info line of both objective HUDs: the objective layout and
  // the match view from the match status pass, which calls this; until it
  // has, the layout from the match-info setting alone.
  objectiveInfo(mode, view) {
    const { client } = this.o;
    if (mode === undefined) {
      if (this.objectiveInfoFed) return;
      const has = Boolean(client.escort?.on || client.epic?.on);
      mode = layoutFor(matchInfoSetting.read(), has, false, false).objective;
    } else this.objectiveInfoFed = true;
    const match = client.match?.match;
    const info = view ? objectiveHeader(view) : { match: match ? matchTexts.matchN(match) : '', head: '', team: 0, urgent: false };
    this.escortHud?.setInfo(mode, info);
    this.warfrontHud?.setInfo(mode, info);
  },

  // Whether the player's order's shrine has fallen (its bias down to 0): the
  // ghost waits for the next match then. Never in a free-for-all, nor for a
  // shrine that cannot fall.
  ownShrineFallen() {
    return ownShrineBias(this.o.client, this.o.team) <= 0;
  },

  // The pool meter, the shrines panel and the orb line; the shrine reached.
  feedObjectives(now) {
    const hud = this.hud;
    if (!hud?.poolMeter || !this.shrineTracker) return;
    this.shrineTracker.shrineEntered();
    hud.poolMeter(this.poolMeterView(now));
    hud.sites(sitesView(this.o.client, this.o.team), this.shrineTracker.orbsView(now));
  },

  poolMeterView(now) {
    const { client, arena, character } = this.o;
    const tracker = this.shrineTracker;
    const shrine = tracker.shrineMeter(now);
    if (shrine?.inside) return shrine;
    this.poolSites ??= poolSites(arena);
    const at = arena?.grid && this.body ? poolAt(arena.grid, this.poolSites, this.body) : undefined;
    if (!at) return shrine;
    const team = this.o.team;
    const v = client.vitals ?? {};
    if (at.inert) return { kind: 'pool', id: -1, team: 0, bias: 0, power: 0, inside: true, biasing: false, myTeam: team, inert: true };
    const pool = (client.pools ?? []).find((p) => p.id === at.id) ?? { id: at.id, team: 0, bias: 0, power: 0 };
    let cannot;
    if (v.dead) cannot = poolMeterTexts.ghosts;
    else if (character?.class === RUNEWRIGHT) cannot = poolMeterTexts.runewrights;
    else if ((client.rules?.bits ?? 0) & POOL_FEED.ruleNoPools) cannot = poolMeterTexts.noPools;
    const view = {
      kind: 'pool', id: at.id, team: pool.team ?? 0, bias: pool.bias ?? 0, power: pool.power ?? 0, inside: at.inside,
      biasing: at.inside && Boolean(v.biasing), myTeam: team, cannot, pace: undefined, paceTitle: undefined,
    };
    const pace = client.biasPace;
    if (!cannot && pace) {
      const e = biasEstimate('pool', pool, team, {
        step: pace.pools?.get?.(at.id), tick: pace.poolTickS, classPace: pace.poolClassPace, belowAverage: pace.poolBelowAverage, average: pace.average,
      });
      if (e) {
        view.pace = e.hint;
        view.paceTitle = e.title;
      }
    }
    return view;
  },

  // The escort bar's state line and clock, as the match's minimal pill
  // reads them.
  escortBar() {
    const bar = this.escortHud;
    return bar ? { state: bar.lastState, clock: bar.lastClock, urgent: bar.lastUrgent } : undefined;
  },

  // The arena's ambient sounds, with the orbs on the ground under the
  // capture-the-orb rule.
  objectiveAmbients() {
    const orbs = this.shrineTracker?.ambients() ?? [];
    return orbs.length ? [...(this.ambient ?? []), ...orbs] : this.ambient;
  },

  // The waystones' billboards: from their art, else their stand-ins.
  waystoneBillboards(now) {
    const epic = this.o.client.epic;
    if (!epic?.on || !epic.stones?.length) return [];
    const pack = waystoneArt.pack?.();
    if (pack) {
      const slot = (set) => pack.slot?.(set);
      return waystoneArtBillboards(epic.stones, this.o.client.epicBanners, now, this.waystoneAnimator, slot);
    }
    return this.waystoneStandIns(now);
  },

  // The waystones' stand-ins, drawn while their art is not ready.
  waystoneStandIns(now) {
    const epic = this.o.client.epic;
    if (!epic?.on || !epic.stones?.length) return [];
    const skins = this.o.arena?.sprites?.skinArtSet;
    return waystoneSubstitutes(epic.stones, now, { ringDecal: skins?.ready?.('waystone-ring', 'flight') === true, flame: METEOR_FLAME });
  },

  // The minimap's state record.
  minimapState() {
    const { client, arena } = this.o;
    const players = [];
    for (const p of client.players?.values?.() ?? []) {
      const at = this.remotePlayers.shownAt(p.id);
      players.push({ id: p.id, team: p.team, dead: Boolean(p.dead), placed: Boolean(at), x: at?.x ?? 0, y: at?.y ?? 0 });
    }
    this.poolSites ??= poolSites(arena);
    const poolCells = new Map([...this.poolSites.sites].map(([id, site]) => [id, site.cells]));
    const escort = client.escort;
    const epic = client.epic;
    const now = client.now?.() ?? Date.now();
    return {
      myId: client.arenaPlayerId, team: this.o.team,
      me: { x: this.body.x, y: this.body.y, yaw: this.yaw, dead: Boolean(client.vitals?.dead) },
      players, shrines: client.shrines, pools: client.pools, orbs: client.rules?.ctf ? this.shrineTracker?.orbs(now) : undefined,
      shrineCells: this.shrineTracker?.shrineCells, poolCells,
      elysium: !client.vitals?.dead && inElysiumAt(arena?.grid, this.body.x, this.body.y),
      bountyId: client.arenaEvents?.bountyId || undefined, goblinId: client.arenaEvents?.goblin?.id,
      cradle: escort?.on && this.cradleAt ? { x: this.cradleAt.x, y: this.cradleAt.y, team: escort.attackers } : undefined,
      stones: epic?.on ? epic.stones : undefined, blink: Math.floor(now / 300) % 2 === 0,
    };
  },

  // The painted spawn map of this arena's Warfront map, loaded once.
  spawnMap() {
    if (this.spawnMapState) return this.spawnMapState.map;
    const state = { map: undefined };
    this.spawnMapState = state;
    const custom = customMapOf(this.o.arena?.gridId);
    const key = PAINTED_MAPS[custom];
    if (!key) return undefined;
    const small = document.body.classList.contains('touch-play') || (this.bodyDetail?.tier ?? 2) <= 1;
    const size = small ? PHONE_MAP : FULL_MAP;
    const fail = () => console.warn(warfrontTexts.mapFailed(key));
    hudArt().image(SPAWN_MAPS_PATH, `${key}-${size}`).then((image) => {
      if (!image || image.width > MAX_IMAGE_SIDE || image.height > MAX_IMAGE_SIDE) {
        fail();
        return;
      }
      state.map = { key, size, image, world: PAINTED_WORLD };
    }, fail);
    return undefined;
  },

  // The rise picker's plan while the painted spawn map is missing: the
  // arena's plan in the picker's own floor and edge colours (the minimap
  // paints it in its palette), loaded once.
  pickerPlan() {
    if (!this.pickerPlanState && this.minimap) {
      const state = { plan: undefined };
      this.pickerPlanState = state;
      loadPlan(this.minimap.host, PAINTED_PLAN_COLOURS).then((plan) => {
        state.plan = plan;
      }, (error) => console.warn(minimapTexts.planFailed(error?.message ?? String(error))));
    }
    return this.pickerPlanState?.plan;
  },

  // Base centres of orders 1..3 from their shrines' cells.
  warfrontBases() {
    const out = new Map();
    const cells = this.shrineTracker?.shrineCells;
    for (const s of this.o.client.shrines ?? []) {
      if (!(s.team >= 1 && s.team <= 3) || out.has(s.team)) continue;
      const at = cellsCentre(cells?.get?.(s.id));
      if (at) out.set(s.team, at);
    }
    return out;
  },

  objectivesDebugEntries() {
    const c = this;
    return {
      get poolMeter() { return c.shrineTracker ? c.poolMeterView(c.o.client.now?.() ?? Date.now()) : undefined; },
      get biasPace() { return c.o.client.biasPace; },
      get epicPick() { return c.warfrontHud ? { open: c.warfrontHud.open, choice: c.warfrontHud.choice, map: c.warfrontHud.pickMapState } : undefined; },
      get minimap() { return c.minimap ? { rect: c.minimap.rect, settings: c.minimap.settings, smaller: c.minimap.smaller } : undefined; },
      get minimapScene() { return c.minimap?.lastScene; },
      get minimapDraws() { return c.minimap ? { ...c.minimap.drawStats } : undefined; },
      minimapPixelCheck() { return c.minimap?.pixelCheck(); },
      get shrineSites() { return c.shrineTracker ? Object.fromEntries(c.shrineTracker.shrineCells) : undefined; },
      // The waystone art's load state; "failed" carries the reason.
      get epicArt() { return { state: waystoneArt.state, failure: waystoneArt.failure }; },
      // The waystone whose ring the body stands in.
      get epicStone() { return c.o.client.epic?.on ? ringStone(c.o.client.epic.stones, c.body) : undefined; },
      // The waystones' billboards as this frame draws them (art or stand-ins).
      get epicPreview() { return c.waystoneBillboards(c.o.client.now?.() ?? Date.now()); },
      // The stand-ins, whether or not the art is ready.
      get epicStandIns() { return c.waystoneStandIns(c.o.client.now?.() ?? Date.now()); },
      // Sets the match-info mode as the key would; an unknown mode is refused.
      setMatchInfo(mode) {
        if (!MATCH_INFO_LAYOUTS.some((l) => l.id === mode)) {
          throw new RangeError(`unknown match-info mode "${mode}": one of ${MATCH_INFO_LAYOUTS.map((l) => l.id).join(', ')}`);
        }
        return matchInfoSetting.save(mode);
      },
    };
  },
};

export function initObjectives(c) {
  const { client, arena } = c.o;
  const who = (id, cap) => c.hud.who(id, cap);
  c.markMasks = new MarkMasks();
  c.waystoneAnimator = new WaystoneAnimator();
  c.shrineTracker = new ShrineTracker({
    client,
    world: arena,
    team: () => c.o.team,
    body: () => c.body,
    eye: () => (c.crouching ? CROUCH_EYE_HEIGHT : EYE_HEIGHT),
    log: (parts, kind, team) => c.hud.logParts(parts.map((p) => (typeof p === 'string' ? p : who(p.who, p.cap))), team !== undefined ? `${kind} t${team}` : kind, 'objectives'),
    toast: (text, tone) => c.hud.toast(text, tone),
    sounds: { play: (id, options) => c.o.sounds?.play?.(id, options) },
    who: (id, cap) => c.serverEvents.plainName(id, cap) ?? client.players?.get?.(id)?.name ?? '',
    nameOf: (id) => (id === client.arenaPlayerId ? c.o.character?.name : client.players?.get?.(id)?.name) ?? '',
    posOf: (id) => c.bodyAt?.(id),
    preload: (images) => arena?.sprites?.preload?.(images),
  });
  c.escortHud = new EscortHud();
  c.warfrontHud = new WarfrontHud({
    choose: (choice) => client.spawnChoice?.(choice),
    mapImage: () => c.pickerPlan(),
    spawnMap: () => c.spawnMap(),
    bases: () => c.warfrontBases(),
    mates: () => {
      const out = [];
      for (const p of client.players?.values?.() ?? []) {
        const at = c.remotePlayers.shownAt(p.id);
        if (at && p.team === c.o.team) out.push({ id: p.id, x: at.x, y: at.y, dead: Boolean(p.dead) });
      }
      return out;
    },
  });
  c.minimap = new Minimap({
    src: c.o.src, gridId: arena?.gridId, grid: arena?.grid, state: () => c.minimapState(),
    touch: () => document.body.classList.contains('touch-play'), toast: (text) => c.hud.toast(text),
  });
  const rows = minimapOptionRows(() => keyLabel(keyBindings()?.minimap?.[0] ?? ''));
  c.minimapRows = rows.rows;
  c.root.append(c.escortHud.root, c.escortHud.edge, c.warfrontHud.root, c.warfrontHud.ring, c.warfrontHud.picker, c.minimap.root);
  if (Array.isArray(c.configRows)) c.configRows.push(...rows.rows);
  // A new HUD scale or window size places the map again at once.
  const offScale = onHudScale(() => c.minimap?.relayout());
  const resized = () => c.minimap?.relayout();
  globalThis.addEventListener?.('resize', resized);
  const scheme = globalThis.matchMedia?.('(prefers-color-scheme: dark)');
  const repaint = () => c.minimap?.resetPalette();
  scheme?.addEventListener?.('change', repaint);
  // Art that becomes ready changes the marks and plaques on the next frame.
  keystoneShrine.load?.()?.catch?.(() => {});
  c.cleanups.push(() => {
    offScale();
    globalThis.removeEventListener?.('resize', resized);
    scheme?.removeEventListener?.('change', repaint);
    rows.dispose();
    c.escortHud.dispose();
    c.warfrontHud.dispose();
    c.minimap.dispose();
  });
}
