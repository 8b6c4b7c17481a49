// The arena's objectives: the Escort and Warfront HUDs fed every frame, the
// shrine and orb tracker, the pool meter and shrines panel fed with the HUD
// refresh, the orbs' and waystones' billboards, and the minimap placed and
// drawn every frame. The controller makes `ArenaObjectives` once the HUD
// exists; everything comes off again when the controller stops.

import { CROUCH_EYE_HEIGHT, EYE_HEIGHT } from '../../../../engine/src/world/walker.js';
import { waystoneArt } from '../../../../engine/src/art/packs/objectivePacks.js';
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
import { ShrineTracker } from './shrineTracker.js';
import { WarfrontHud, ringStone } from './warfrontHud.js';
import { WaystoneAnimator, waystoneArtBillboards, waystoneSubstitutes } from './waystones.js';
import {
  PAINTED_MAPS, PAINTED_PLAN_COLOURS, PAINTED_WORLD, POOL_FEED, SPAWN_MAPS_PATH, warfrontTexts,
} from './objectivesTable.js';
import { poolMeterTexts } from '../hud/poolMeterTable.js';
import { takePorts } from '../../ui/ports.js';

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

// The pool meter's view: the shrine met (`shrine`, the tracker's meter) when
// the body stands inside it, else the pool under or beside the body, else
// the shrine met further off. `sites` from poolSites.
export function poolMeterView({ client, arena, character, team, body, sites, shrine }) {
  if (shrine?.inside) return shrine;
  const at = arena?.grid && body ? poolAt(arena.grid, sites, body) : undefined;
  if (!at) return shrine;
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
}

// A part of its own, `ArenaObjectives`, made by the controller with its
// ports:
//
//   client, arena, character, sounds, src   the game client, the arena, the player's character, the sounds, the arena's files
//   team()                                  the player's order
//   pose                                    the own body, its facing and crouch (read only)
//   camera()                                the view's camera of the last frame
//   renderer, bodyDetail                    the column renderer (its field of view) and the body-detail governor (its tier)
//   shownAt(id)                             where a remote body is drawn
//   bodyAt(id), cradleAt()                  where a body stands this frame and where the Cradle is: the frame's
//                                           billboards, above the objectives, keep them; the controller hands them in
//   plainName(id, cap), who(id, cap)        a player's name as text and as the HUD's name element
//   logParts(parts, cls, category), toast(text, tone), poolMeter(view), sites(view, orbs)   the HUD
//   root, addConfigRows(rows)               the arena's page and its Config panel's rows
//   ambient                                 the arena's own ambient sounds
//
// It holds the Escort and Warfront HUDs, the shrine and orb tracker, the
// waystones' animation and the minimap, builds them into the page as it is
// made and takes them off again in `dispose`. `art` replaces the HUD's art
// for the minimap's plan (tests).
export class ArenaObjectives {
  static PORTS = Object.freeze([
    'client', 'arena', 'character', 'sounds', 'src', 'team', 'pose', 'camera', 'renderer', 'bodyDetail', 'shownAt', 'bodyAt', 'cradleAt',
    'plainName', 'who', 'logParts', 'toast', 'poolMeter', 'sites', 'root', 'addConfigRows', 'ambient',
  ]);

  #p;
  #tracker;
  #escortHud;
  #warfrontHud;
  #minimap;
  #waystoneAnimator = new WaystoneAnimator();
  #poolSites;
  #fedAt = -Infinity;
  #infoAt = -Infinity;
  #infoFed = false;
  #spawnMapState;
  #pickerPlanState;
  #offs = [];

  constructor(ports, { art } = {}) {
    this.#p = takePorts('The objectives', ports, ArenaObjectives.PORTS);
    const { client, arena } = this.#p;
    this.#tracker = new ShrineTracker({
      client,
      world: arena,
      team: () => this.#p.team(),
      body: () => this.#p.pose.body,
      eye: () => (this.#p.pose.crouching ? CROUCH_EYE_HEIGHT : EYE_HEIGHT),
      log: (parts, kind, team) => this.#p.logParts(
        parts.map((p) => (typeof p === 'string' ? p : this.#p.who(p.who, p.cap))), team !== undefined ? `${kind} t${team}` : kind, 'objectives',
      ),
      toast: (text, tone) => this.#p.toast(text, tone),
      sounds: { play: (id, options) => this.#p.sounds?.play(id, options) },
      who: (id, cap) => this.#p.plainName(id, cap),
      nameOf: (id) => (id === client.arenaPlayerId ? this.#p.character?.name : client.players.get(id)?.name) ?? '',
      posOf: (id) => this.#p.bodyAt(id),
      preload: (images) => arena?.sprites?.preload?.(images),
    });
    this.#escortHud = new EscortHud();
    this.#warfrontHud = new WarfrontHud({
      choose: (choice) => client.spawnChoice(choice),
      mapImage: () => this.pickerPlan(),
      spawnMap: () => this.spawnMap(),
      bases: () => this.#warfrontBases(),
      mates: () => {
        const out = [];
        for (const p of client.players.values()) {
          const at = this.#p.shownAt(p.id);
          if (at && p.team === this.#p.team()) out.push({ id: p.id, x: at.x, y: at.y, dead: Boolean(p.dead) });
        }
        return out;
      },
    });
    this.#minimap = new Minimap({
      src: this.#p.src, gridId: arena?.gridId, grid: arena?.grid, state: () => this.#minimapState(),
      touch: () => document.body.classList.contains('touch-play'), toast: (text) => this.#p.toast(text), art,
    });
    const rows = minimapOptionRows(() => keyLabel(keyBindings()?.minimap?.[0] ?? ''));
    this.#p.root.append(this.#escortHud.root, this.#escortHud.edge, this.#warfrontHud.root, this.#warfrontHud.ring, this.#warfrontHud.picker, this.#minimap.root);
    this.#p.addConfigRows(rows.rows);
    // A new HUD scale or window size places the map again at once.
    const offScale = onHudScale(() => this.#minimap.relayout());
    const resized = () => this.#minimap.relayout();
    globalThis.addEventListener?.('resize', resized);
    const scheme = globalThis.matchMedia?.('(prefers-color-scheme: dark)');
    const repaint = () => this.#minimap.resetPalette();
    scheme?.addEventListener?.('change', repaint);
    this.#offs.push(() => {
      offScale();
      globalThis.removeEventListener?.('resize', resized);
      scheme?.removeEventListener?.('change', repaint);
      rows.dispose();
      this.#escortHud.dispose();
      this.#warfrontHud.dispose();
      this.#minimap.dispose();
    });
  }

  dispose() {
    for (const off of this.#offs.splice(0)) off();
  }

  // Every frame (step 18 and 19): both HUDs, the feed when due, the minimap.
  objectivesFrame(time) {
    const { client, arena, pose } = this.#p;
    const now = client.now();
    const v = client.vitals ?? {};
    const team = this.#p.team();
    this.#escortHud.update({ view: client.escort, myTeam: team, now, cam: this.#p.camera(), fov: this.#p.renderer?.fov ?? Math.PI / 2 });
    this.#warfrontHud.update({
      view: client.epic, now, myTeam: team, me: pose.body, dead: Boolean(v.dead),
      inElysium: !v.dead && inElysiumAt(arena?.grid, pose.body?.x, pose.body?.y),
    });
    if (time - this.#fedAt >= FEED_MS) {
      this.#fedAt = time;
      this.#feed(now);
    }
    if (time - this.#infoAt >= INFO_MS) {
      this.#infoAt = time;
      this.#info();
    }
    this.#minimap.place(time);
    this.#minimap.frame(time);
  }

  // The match-info line of both objective HUDs: the objective layout and
  // the match view from the match status pass, which calls this; until it
  // has, the layout from the match-info setting alone.
  objectiveInfo(mode, view) {
    this.#info(mode, view);
  }

  #info(mode, view) {
    const { client } = this.#p;
    if (mode === undefined) {
      if (this.#infoFed) return;
      const has = Boolean(client.escort?.on || client.epic?.on);
      mode = layoutFor(matchInfoSetting.read(), has, false, false).objective;
    } else this.#infoFed = true;
    const match = client.match?.match;
    const info = view ? objectiveHeader(view) : { match: match ? matchTexts.matchN(match) : '', head: '', team: 0, urgent: false };
    this.#escortHud.setInfo(mode, info);
    this.#warfrontHud.setInfo(mode, info);
  }

  // Whether the player's order's shrine has fallen (its bias down to 0): the
  // ghost waits for the next match then. Never in a free-for-all, nor for a
  // shrine that cannot fall.
  ownShrineFallen() {
    return ownShrineBias(this.#p.client, this.#p.team()) <= 0;
  }

  // A bias or orb event from the server.
  shrineChanged(ev, now) {
    this.#tracker.shrineChanged(ev, now);
  }

  // The pool meter, the shrines panel and the orb line; the shrine reached.
  #feed(now) {
    this.#tracker.shrineEntered();
    this.#p.poolMeter(this.#meterView(now));
    this.#p.sites(sitesView(this.#p.client, this.#p.team()), this.#tracker.orbsView(now));
  }

  #meterView(now) {
    const { client, arena, character, pose } = this.#p;
    this.#poolSites ??= poolSites(arena);
    return poolMeterView({ client, arena, character, team: this.#p.team(), body: pose.body, sites: this.#poolSites, shrine: this.#tracker.shrineMeter(now) });
  }

  // The escort bar's state line and clock, as the match's minimal pill
  // reads them.
  escortBar() {
    const bar = this.#escortHud;
    return { state: bar.lastState, clock: bar.lastClock, urgent: bar.lastUrgent };
  }

  // The arena's ambient sounds, with the orbs on the ground under the
  // capture-the-orb rule.
  objectiveAmbients() {
    const orbs = this.#tracker.ambients();
    return orbs.length ? [...(this.#p.ambient ?? []), ...orbs] : this.#p.ambient;
  }

  // The orbs' billboards: on the ground, or over a carrier where
  // `positionOf` (id) places it.
  orbBillboards(now, positionOf) {
    return this.#tracker.billboards(now, positionOf);
  }

  // The waystones' billboards: from their art, else their stand-ins.
  waystoneBillboards(now) {
    const { client } = this.#p;
    const epic = client.epic;
    if (!epic?.on || !epic.stones?.length) return [];
    const pack = waystoneArt.pack?.();
    if (pack) {
      const slot = (set) => pack.slot?.(set);
      return waystoneArtBillboards(epic.stones, client.epicBanners, now, this.#waystoneAnimator, slot);
    }
    return this.#standIns(now);
  }

  // The waystones' stand-ins, drawn while their art is not ready.
  #standIns(now) {
    const epic = this.#p.client.epic;
    if (!epic?.on || !epic.stones?.length) return [];
    const skins = this.#p.arena?.sprites?.skinArtSet;
    return waystoneSubstitutes(epic.stones, now, { ringDecal: skins?.ready?.('waystone-ring', 'flight') === true, flame: METEOR_FLAME });
  }

  // The map keys (M, shift M) and the rise picker's keys: whether taken.
  minimapKey(shift) {
    return this.#minimap.key(shift);
  }

  warfrontKey(code) {
    return this.#warfrontHud.key(code);
  }

  // The minimap placed again, after the chat box moved.
  layoutMinimap() {
    this.#minimap.layout();
  }

  // The pieces of the top column (the objectives' bars) and the minimap,
  // for the panels' placement.
  topColumn() {
    return [this.#escortHud.root, this.#warfrontHud.root];
  }

  minimapEl() {
    return this.#minimap.root;
  }

  // The minimap's state record.
  #minimapState() {
    const { client, arena, pose } = this.#p;
    const players = [];
    for (const p of client.players.values()) {
      const at = this.#p.shownAt(p.id);
      players.push({ id: p.id, team: p.team, dead: Boolean(p.dead), placed: Boolean(at), x: at?.x ?? 0, y: at?.y ?? 0 });
    }
    this.#poolSites ??= poolSites(arena);
    const poolCells = new Map([...this.#poolSites.sites].map(([id, site]) => [id, site.cells]));
    const escort = client.escort;
    const epic = client.epic;
    const now = client.now();
    const cradleAt = this.#p.cradleAt();
    const body = pose.body;
    return {
      myId: client.arenaPlayerId, team: this.#p.team(),
      me: { x: body.x, y: body.y, yaw: pose.yaw, dead: Boolean(client.vitals?.dead) },
      players, shrines: client.shrines, pools: client.pools, orbs: client.rules?.ctf ? this.#tracker.orbs(now) : undefined,
      shrineCells: this.#tracker.shrineCells, poolCells,
      elysium: !client.vitals?.dead && inElysiumAt(arena?.grid, body.x, body.y),
      bountyId: client.arenaEvents?.bountyId || undefined, goblinId: client.arenaEvents?.goblin?.id,
      cradle: escort?.on && cradleAt ? { x: cradleAt.x, y: cradleAt.y, team: escort.attackers } : undefined,
      stones: epic?.on ? epic.stones : undefined, blink: Math.floor(now / 300) % 2 === 0,
    };
  }

  // The painted spawn map of this arena's Warfront map, loaded once.
  spawnMap() {
    if (this.#spawnMapState) return this.#spawnMapState.map;
    const state = { map: undefined };
    this.#spawnMapState = state;
    const custom = customMapOf(this.#p.arena?.gridId);
    const key = PAINTED_MAPS[custom];
    if (!key) return undefined;
    const small = document.body.classList.contains('touch-play') || (this.#p.bodyDetail?.tier ?? 2) <= 1;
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
  }

  // The rise picker's plan while the painted spawn map is missing: the
  // arena's plan in the picker's own floor and edge colours (the minimap
  // paints it in its palette), loaded once.
  pickerPlan() {
    if (!this.#pickerPlanState) {
      const state = { plan: undefined };
      this.#pickerPlanState = state;
      loadPlan(this.#minimap.host, PAINTED_PLAN_COLOURS).then((plan) => {
        state.plan = plan;
      }, (error) => console.warn(minimapTexts.planFailed(error?.message ?? String(error))));
    }
    return this.#pickerPlanState.plan;
  }

  // Base centres of orders 1..3 from their shrines' cells.
  #warfrontBases() {
    const out = new Map();
    const cells = this.#tracker.shrineCells;
    for (const s of this.#p.client.shrines ?? []) {
      if (!(s.team >= 1 && s.team <= 3) || out.has(s.team)) continue;
      const at = cellsCentre(cells?.get?.(s.id));
      if (at) out.set(s.team, at);
    }
    return out;
  }

  objectivesDebugEntries() {
    const part = this;
    const { client } = this.#p;
    const now = () => client.now();
    const warfront = this.#warfrontHud;
    const minimap = this.#minimap;
    return {
      get poolMeter() { return part.#meterView(now()); },
      get biasPace() { return client.biasPace; },
      get epicPick() { return { open: warfront.open, choice: warfront.choice, map: warfront.pickMapState }; },
      get minimap() { return { rect: minimap.rect, settings: minimap.settings, smaller: minimap.smaller }; },
      get minimapScene() { return minimap.lastScene; },
      get minimapDraws() { return { ...minimap.drawStats }; },
      minimapPixelCheck() { return minimap.pixelCheck(); },
      get shrineSites() { return Object.fromEntries(part.#tracker.shrineCells); },
      // The waystone art's load state; "failed" carries the reason.
      get epicArt() { return { state: waystoneArt.state, failure: waystoneArt.failure }; },
      // The waystone whose ring the body stands in.
      get epicStone() { return client.epic?.on ? ringStone(client.epic.stones, part.#p.pose.body) : undefined; },
      // The waystones' billboards as this frame draws them (art or stand-ins).
      get epicPreview() { return part.waystoneBillboards(now()); },
      // The stand-ins, whether or not the art is ready.
      get epicStandIns() { return part.#standIns(now()); },
      // Sets the match-info mode as the key would; an unknown mode is refused.
      setMatchInfo(mode) {
        if (!MATCH_INFO_LAYOUTS.some((l) => l.id === mode)) {
          throw new RangeError(`unknown match-info mode "${mode}": one of ${MATCH_INFO_LAYOUTS.map((l) => l.id).join(', ')}`);
        }
        return matchInfoSetting.save(mode);
      },
    };
  }
}
