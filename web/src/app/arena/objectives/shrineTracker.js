// The shrines and orbs of an arena as the player meets them: which shrine is
// near (and whether the player may bias it), the line on walking up to one,
// the lines, toasts and sounds of bias events, and under the capture-the-orb
// rule the orbs' words, lines, billboards and ambient sounds. The tracker
// reaches the controller through its host (see the constructor).

import { biasEvent, shrineEventLines, shrineGap, shrineStatusLine } from '../../../../engine/src/rules/shrines.js';
import { cellLocation } from '../../../../engine/src/world/worldInfo.js';
import { clockText } from '../../../../engine/src/game/matches/clockText.js';
import { ShrineKind } from '../match/matchStatusTable.js';
import { biasEstimate } from './bias.js';
import { orbCarriedBy, orbEventText, orbStateWords } from './orbs.js';
import { ORB, ORB_TABLES, OrbEvent, TRACKER, trackerTexts as T } from './objectivesTable.js';
import { fullName } from '../../../../engine/src/game/matches/ordersTable.js';
import { OrbState } from '../../../../engine/src/rules/shrinesTable.js';

const SHRINE_NONE = 255;

// Shrine id → its grid cells [{x, y}], from the cells' special codes.
export function shrineCellsOf(grid) {
  const out = new Map();
  for (let y = 0; y < (grid?.height ?? 0); y++) {
    for (let x = 0; x < grid.width; x++) {
      const where = cellLocation(grid.fields(x, y)[8]);
      if (where.kind !== 'shrine') continue;
      const id = where.id;
      if (!out.has(id)) out.set(id, []);
      out.get(id).push({ x, y });
    }
  }
  return out;
}


// host: client, world (the arena), team (), body (), eye (), log (parts,
// kind), toast (text, kind), sounds.play (id, options), who (playerId,
// capitalised), nameOf (id), posOf (id), preload (images).
export class ShrineTracker {
  lastNear = -1;
  lastOwnLine = -Infinity;
  lastAlert = -Infinity;
  orbArt = false;

  constructor(host) {
    this.host = host;
    this.shrineCells = shrineCellsOf(host.world?.grid);
  }

  get #client() {
    return this.host.client;
  }

  #range() {
    const r = this.#client.rules?.shrineRange;
    return r > 0 ? r : TRACKER.range;
  }

  // The nearest live shrine within `range` with its gap, or undefined.
  nearShrine(range = this.#range()) {
    const body = this.host.body();
    if (!body || !this.host.world?.grid) return undefined;
    const probe = { x: body.x, y: body.y, z: body.z, eye: this.host.eye() ?? 0 };
    let best;
    for (const s of this.#client.shrines ?? []) {
      if (s.id === SHRINE_NONE) continue;
      const cells = this.shrineCells.get(s.id);
      if (!cells?.length) continue;
      const gap = shrineGap(this.host.world, { cells }, probe, range);
      if (gap !== undefined && (!best || gap < best.gap)) best = { ...s, gap };
    }
    return best;
  }

  // The pool meter's view of the near shrine, or undefined.
  shrineMeter(now = this.#client.now()) {
    const client = this.#client;
    const range = this.#range();
    const near = this.nearShrine(range + TRACKER.meterExtra);
    if (!near) return undefined;
    const inside = near.gap <= range;
    const team = this.host.team();
    const v = client.vitals ?? {};
    const matchShrine = client.match?.shrines?.find?.((s) => s.team === near.team);
    let cannot;
    if (client.rules?.ctf) cannot = near.team === team ? T.ctfOwn : T.ctfEnemy;
    else if ((client.rules?.bits ?? 0) & 16) cannot = T.noShrines;
    else if (matchShrine?.kind === ShrineKind.Closed) cannot = T.closed;
    else if (matchShrine?.kind === ShrineKind.Indestructible) cannot = T.indestructible;
    else if (v.dead) cannot = T.ghosts;
    else if (near.team !== team && client.shrineGuardMs(now) > 0) cannot = T.protectedFor(clockText(Math.ceil(client.shrineGuardMs(now) / 1000)));
    const view = {
      kind: 'shrine', id: near.id, team: near.team, bias: near.bias, power: near.power, inside,
      biasing: inside && Boolean(v.biasing) && !v.inPool, myTeam: team, cannot, pace: undefined, paceTitle: undefined,
    };
    const pace = client.biasPace;
    if (!cannot && pace) {
      const e = biasEstimate('shrine', near, team, {
        step: pace.shrineStep, tick: pace.shrineTickS, classPace: pace.shrineClassPace, belowAverage: pace.shrineBelowAverage, average: pace.average,
      });
      if (e) {
        view.pace = e.hint;
        view.paceTitle = e.title;
      }
    }
    return view;
  }

  // On movement: the line of a newly reached shrine.
  shrineEntered() {
    if (this.#client.vitals?.dead) return;
    const near = this.nearShrine();
    const id = near ? near.id : -1;
    if (id === this.lastNear) return;
    this.lastNear = id;
    if (near) this.host.log([shrineStatusLine(near)], 'warn', near.team);
  }

  // A bias event {playerId, team (the shrine's), amount}; an orb event
  // (type "orb") goes to `orbChanged`, as both arrive by one handler.
  shrineChanged(ev, now = this.#client.now()) {
    if (ev?.type === 'orb') return this.orbChanged(ev);
    const client = this.#client;
    const outcome = biasEvent(ev.amount & 255);
    const own = ev.playerId === client.arenaPlayerId;
    const myTeam = this.host.team();
    if (outcome === 'failed') {
      if (own) this.host.log([T.failed], 'warn');
      return;
    }
    const actorTeam = own ? myTeam : client.players?.get?.(ev.playerId)?.team ?? 0;
    const lines = shrineEventLines(outcome, ev.team, actorTeam);
    const order = fullName(ev.team);
    if (own && (outcome === 'destroyed' || outcome === 'full')) this.host.sounds.play(TRACKER.biasSound);
    if (outcome === 'destroyed') this.host.sounds.play(TRACKER.shrineSound);
    if (own) {
      if (outcome === 'destroyed' || outcome === 'full' || now - this.lastOwnLine >= TRACKER.ownLineGapMs) {
        this.lastOwnLine = now;
        if (lines) this.host.log([lines.mine], 'warn');
      }
      if (outcome === 'destroyed') this.host.toast(T.destroyedToast(order), 'good');
      else if (outcome === 'full') this.host.toast(T.fullToast, 'good');
      return;
    }
    const other = lines ? this.#named(lines.theirs, ev.playerId) : undefined;
    if (outcome === 'destroyed' || outcome === 'full') {
      if (other) this.host.log(other, 'warn');
      if (ev.team === myTeam) this.host.toast(outcome === 'destroyed' ? T.fallenToast : T.fullToast, outcome === 'destroyed' ? 'bad' : 'good');
      else if (outcome === 'destroyed') this.host.toast(T.otherFallen(order), actorTeam === myTeam ? 'good' : undefined);
      return;
    }
    if (outcome === 'damaged' && ev.team === myTeam && now - this.lastAlert >= TRACKER.alertGapMs) {
      this.lastAlert = now;
      if (other) this.host.log(other, 'hurt');
      this.host.toast(T.underAttack, 'bad');
    }
  }

  // A line with "%s" as parts: the name reference in its place.
  #named(text, playerId) {
    const at = text.indexOf('%s');
    if (at < 0) return [text];
    const parts = [];
    if (at > 0) parts.push(text.slice(0, at));
    parts.push({ who: playerId, cap: at === 0 });
    if (at + 2 < text.length) parts.push(text.slice(at + 2));
    return parts;
  }

  // ---- Orbs ----

  #ctf() {
    return Boolean(this.#client.rules?.ctf);
  }

  // The client's orbs, those on the ground with their return time counted down.
  orbs(now = this.#client.now()) {
    const list = this.#client.orbs;
    if (!this.#ctf() || !list) return [];
    const gone = Math.floor(Math.max(0, now - (this.#client.orbsAt ?? now)) / 1000);
    return list.map((o) => (o.state === OrbState.Ground ? { ...o, returnS: Math.max(0, (o.returnS ?? 0) - gone) } : o));
  }

  carrying(playerId) {
    return orbCarriedBy(this.orbs(), playerId)?.team ?? 0;
  }

  orbsView(now) {
    const orbs = this.orbs(now).filter((o) => o.state !== OrbState.None);
    if (!orbs.length) return undefined;
    const nameOf = (id) => this.host.nameOf(id) ?? '';
    return {
      orbs: orbs.map((o) => ({ team: o.team, state: o.state, captures: o.captures ?? 0, words: orbStateWords(o, nameOf) })),
      carrying: this.carrying(this.#client.arenaPlayerId),
      myTeam: this.host.team(),
    };
  }

  orbLines(now) {
    const orbs = this.orbs(now);
    const out = [];
    const mine = this.carrying(this.#client.arenaPlayerId);
    if (mine > 0) out.push(T.carrying(fullName(mine)));
    const nameOf = (id) => this.host.nameOf(id) ?? '';
    for (const o of orbs) if (o.state !== OrbState.Home && o.state !== OrbState.None) out.push(T.orbLine(fullName(o.team), orbStateWords(o, nameOf)));
    return out;
  }

  // An orb event {event, team (the orb's order), playerId}.
  orbChanged(ev) {
    const client = this.#client;
    const own = ev.playerId === client.arenaPlayerId;
    const myTeam = this.host.team();
    const order = fullName(ev.team);
    const text = orbEventText(ev.event, ev.team);
    if (text) {
      const kind = ev.event === OrbEvent.Captured ? 'kill' : 'warn';
      this.host.log(own ? [text.mine] : this.#named(text.theirs, ev.playerId), kind);
    }
    if (ev.event === OrbEvent.PickedUp || ev.event === OrbEvent.Returned || ev.event === OrbEvent.ReturnedAlone || ev.event === OrbEvent.Captured) {
      const at = this.host.posOf(ev.playerId);
      if (at) this.host.sounds.play(ORB.sound, { x: at.x, y: at.y, range: ORB.range });
    }
    const name = () => this.host.who(ev.playerId, true) ?? '';
    const actorTeam = own ? myTeam : client.players?.get?.(ev.playerId)?.team ?? 0;
    if (ev.event === OrbEvent.PickedUp) {
      if (own) this.host.toast(T.pickedMine(order), 'good');
      else if (ev.team === myTeam) this.host.toast(T.tookYours(name()), 'bad');
      else this.host.toast(T.took(name(), order));
    } else if (ev.event === OrbEvent.Dropped) {
      if (own) this.host.toast(T.droppedMine(order));
      else this.host.toast(T.dropped(order), ev.team === myTeam ? 'good' : undefined);
    } else if (ev.event === OrbEvent.Captured) {
      if (own) this.host.toast(T.capturedMine(order), 'good');
      else if (ev.team === myTeam) this.host.toast(T.capturedYours, 'bad');
      else this.host.toast(T.captured(fullName(actorTeam), order), actorTeam === myTeam ? 'good' : undefined);
      const shrine = (client.shrines ?? []).find((s) => s.team === ev.team && s.id !== SHRINE_NONE);
      if (shrine && shrine.bias <= 0) this.host.sounds.play(TRACKER.shrineSound);
    }
  }

  // The orbs' billboards: on the ground, or over a carrier in view.
  billboards(now, positionOf = (id) => this.host.posOf(id)) {
    if (!this.#ctf()) return [];
    if (!this.orbArt) {
      this.orbArt = true;
      this.host.preload([ORB.image]);
    }
    const out = [];
    for (const o of this.orbs()) {
      let at;
      if (o.state === OrbState.Ground) at = { x: o.x, y: o.y, z: o.z + ORB.rise };
      else if (o.state === OrbState.Carried) {
        const p = positionOf(o.carrier);
        if (!p) continue;
        at = { x: p.x, y: p.y, z: p.z + (p.height ?? 64) + ORB.rise };
      } else continue;
      out.push({
        ...at, imagenum: ORB.image, facing: 0, step: Math.floor(now / ORB.stepMs), height: 0, fallbackColor: ORB.fallbackColour,
        noTarget: true, glow: ORB.glow, translucencyTable: ORB_TABLES[o.team] ?? 0, team: o.team,
      });
    }
    return out;
  }

  // The ambient sounds of orbs on the ground.
  ambients() {
    if (!this.#ctf()) return [];
    return this.orbs().filter((o) => o.state === OrbState.Ground).map((o) => ({ id: ORB.ambient, x: o.x, y: o.y, range: ORB.range }));
  }
}
