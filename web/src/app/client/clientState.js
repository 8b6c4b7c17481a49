// What the server has said, and the dispatcher `track` that keeps it: the
// arena roster and its motion, vitals, rules, the match and its objectives,
// spells, effects, ultimates and arena events. `GameClient` extends this
// class; other parts read the stores directly and only `track` (and the
// client's own requests) write them. The dispatcher's rows live by job in
// arena/ (roster, vitals and rules, match, objectives, combat), keyed by the
// server message each takes; the session's rows are here.

import { MatchMode, modeFromRules, titleWithMode } from '../../../engine/src/game/matches/matchModes.js';
import { monsterByArt, monsterByCode } from '../../../engine/src/game/matches/monsters.js';
import { RemoteMotion } from '../../../engine/src/rules/remoteMotion.js';
import {
  defaultCastDelayMs, defaultLevelCap, defaultStatRules, matchExperience,
} from '../../../engine/src/rules/progressionRules.js';
import { defaultFeatTiming } from '../../../engine/src/feats/featsTable.js';
import { ClientNews, addRegistrations } from './news.js';
import {
  defaultRules, defaultSpellCosts, emptyArenaEvents, emptyArenaFx, emptyUltimate, emptyVitals,
} from './arena/arenaStart.js';
import { rosterRows } from './arena/rosterRows.js';
import { vitalsRows } from './arena/vitalsRows.js';
import { matchRows } from './arena/matchRows.js';
import { objectiveRows } from './arena/objectiveRows.js';
import { combatRows } from './arena/combatRows.js';

const NPC_MEMORY_MS = 4000;
const REWARD_KEEP = 20;
const SPENT_PREDICTION_MS = 3000;

const highResNow = () => (globalThis.performance?.now ? globalThis.performance.now() : Date.now());

function keepResumeToken(client, m) {
  if (!(m.flags & 1)) return;
  client.resumeTok = m.token ? { token: m.token, ttlMs: m.ttl * 1000, at: client.now() } : undefined;
}

function keepResumed(client, m) {
  if (m.result === 1) {
    client.arenaId = m.arenaId;
    client.arenaPlayerId = m.arenaPlayerId;
    client.playerId = m.playerId;
    client.players.delete(m.arenaPlayerId);
    client.motion.remove(m.arenaPlayerId);
    client.statsBase = false;
    client.listedObjects = undefined;
  }
  // A refused resume is handled by the resume that asked for it.
}

const sessionRows = Object.freeze({
  heldPlace(client, m) {
    client.heldPlace = { arenaId: m.arenaId, team: m.team, name: m.name };
  },
  serverHello(client, m) {
    client.serverBuild = m.build;
    client.onServerBuild?.(m.build);
  },
  resumeToken: keepResumeToken,
  resumed: keepResumed,
  loadouts(client, m) {
    client.loadouts.set(m.slot, { loadouts: m.loadouts, active: m.active, note: m.note });
  },
});

// One table of the dispatcher's rows, keyed by message type, from tables of
// rows or from an earlier such table; a type with rows in two tables is a
// mistake that fails here, at load.
export function rowsByMessage(...tables) {
  const rows = new Map();
  for (const table of tables) {
    for (const [type, row] of table instanceof Map ? table : Object.entries(table)) {
      if (rows.has(type)) throw new Error(`Two dispatcher rows take ${type}`);
      rows.set(type, row);
    }
  }
  return rows;
}

export class ClientState {
  // The dispatcher's rows; a class that keeps more of what the server says
  // gives its own, made from these and its own tables.
  static rows = rowsByMessage(rosterRows, vitalsRows, matchRows, objectiveRows, combatRows, sessionRows);

  // Set by the page: the client's clock; GameClient replaces it from its options.
  clock = () => Date.now();
  // What the client tells its pages (the names are newsTable.js's).
  news = new ClientNews();

  arenaId = 0;
  arenaPlayerId = 0;
  arenaTeam = undefined;
  arenaSkin = undefined;
  playerId = 0;
  heldPlace = undefined;
  resumeTok = undefined;
  serverBuild = '';
  watchingTavern = false;
  resumePiped = false;

  players = new Map();
  lobby = new Map();
  motion = new RemoteMotion();
  motionNow = highResNow;
  teamHealth = new Map();
  songs = new Map();
  songs2 = new Map();
  refrains = new Map();
  vitals = emptyVitals();
  rules = defaultRules();
  progress = undefined;
  arenaExp = { combat: 0, bonus: 0, objective: 0 };
  match = undefined;
  statsBase = false;
  matchPhase = undefined;
  shrineGuardUntil = 0;
  matchResult = undefined;
  resultsShown = false;
  stayWrapup = undefined;
  lastExit = undefined;
  personalBest = undefined;
  funExp = 0;
  funResults = undefined;
  shrines = [];
  pools = [];
  biasPace = undefined;
  orbs = undefined;
  orbsAt = 0;
  escort = undefined;
  epic = undefined;
  epicBanners = [];
  mechanics = new Map();
  spellObjects = new Map();
  listedObjects = undefined;
  effects = [];
  spentEffects = new Map();
  statuses = new Map();
  ultimate = emptyUltimate();
  ultEffects = [];
  ultMarks = new Map();
  arenaFx = emptyArenaFx();
  arenaEvents = emptyArenaEvents();
  eventMarks = [];
  monsters = new Map();
  departedNpcs = new Map();
  wildHotbar = undefined;
  statRules = { ...defaultStatRules };
  castDelayMs = defaultCastDelayMs;
  maxLevel = defaultLevelCap;
  respecRules = { enabled: false, free: false };
  spellCosts = defaultSpellCosts();
  featTiming = { ...defaultFeatTiming };
  earlyLines = [];
  loadouts = new Map();
  rewardNames = [];
  tavernChat = [];

  now() {
    return this.clock();
  }

  get matchExp() {
    return matchExperience(this.arenaExp);
  }

  // --- The match phase -----------------------------------------------------

  setPhase(phase, keepGuard = false) {
    const old = this.matchPhase;
    this.matchPhase = phase;
    if (!phase && !keepGuard) this.shrineGuardUntil = 0;
    if (phase === old || (!phase && !old)) return;
    this.news.tell('matchPhase', phase);
  }

  startFrozen(now = this.now()) {
    const p = this.matchPhase;
    return this.arenaId !== 0 && !!p && (p.phase === 1 || p.phase === 2) && now < p.goAt;
  }

  startCountdownShowing(now = this.now(), grace = 1500) {
    const p = this.matchPhase;
    return this.arenaId !== 0 && !!p && p.phase >= 1 && p.phase <= 3 && now < p.goAt + grace;
  }

  shrineGuardMs(now = this.now()) {
    return this.arenaId !== 0 ? Math.max(0, this.shrineGuardUntil - now) : 0;
  }

  // Shows the match's results through `show(result, live)`: a result that
  // came before is shown at once; answers the function that stops showing.
  bindResults(show) {
    const off = this.news.on('matchEnd', (result) => show(result, true));
    const r = this.matchResult;
    if (r && !this.resultsShown && this.match?.state === 1) {
      this.resultsShown = true;
      show(r, false);
    }
    return off;
  }

  // --- Roster --------------------------------------------------------------

  remote(id) {
    let p = this.players.get(id);
    if (!p) {
      p = {
        id, name: `#${id}`, team: 0, class: 0, level: 1, model: 0, art: undefined, npc: false, skin: undefined,
        mage: 0, tone: 0, x: 0, y: 0, z: 0, direction: 0, status: 0, speed: 0, seenAt: 0, placed: false,
        dead: false, deadSince: 0, deadExact: false, calledAt: 0,
      };
      this.players.set(id, p);
    }
    return p;
  }

  markDead(player, dead, exact) {
    if (dead) {
      if (!player.dead) {
        player.deadSince = Date.now();
        player.deadExact = exact;
      }
      player.calledAt = 0;
    } else {
      player.deadSince = 0;
      player.calledAt = 0;
    }
    player.dead = dead;
  }


  // --- Non-player characters ------------------------------------------------

  isNpc(id) {
    const p = this.players.get(id);
    if (p) return p.npc || this.monsters.has(id) || this.arenaEvents.goblin?.id === id;
    return this.departed(id) !== undefined;
  }

  monsterOf(id) {
    const m = this.monsters.get(id);
    if (m) return monsterByCode(m.kind);
    const p = this.players.get(id);
    if (p) return p.npc && p.art ? monsterByArt(p.art) : undefined;
    const gone = this.departed(id);
    return gone?.kind !== undefined ? monsterByCode(gone.kind) : undefined;
  }

  goblinOf(id) {
    const goblin = this.arenaEvents.goblin;
    if (!goblin || goblin.id !== id) return undefined;
    const p = this.players.get(id);
    if (p && !p.npc) return undefined;
    return goblin;
  }

  npcLeft(id, player) {
    const kind = this.monsters.get(id)?.kind;
    const monster = kind !== undefined ? monsterByCode(kind) : monsterByArt(player?.art);
    this.departedNpcs.set(id, {
      name: monster?.name ?? player?.name ?? `#${id}`,
      kind: monster?.code ?? kind,
      until: this.now() + NPC_MEMORY_MS,
    });
  }

  departed(id) {
    const d = this.departedNpcs.get(id);
    if (!d) return undefined;
    if (d.until <= this.now()) {
      this.departedNpcs.delete(id);
      return undefined;
    }
    return d;
  }

  departedName(id) {
    return this.players.has(id) ? undefined : this.departed(id)?.name;
  }

  rosterPlayers() {
    return [...this.players.values()].filter((p) => !this.isNpc(p.id));
  }

  // --- Queries ---------------------------------------------------------------

  status(bodyId, kind) {
    const s = this.statuses.get(bodyId)?.get(kind);
    return s && s.until > this.now() ? s : undefined;
  }

  statusesOf(bodyId) {
    const now = this.now();
    return [...(this.statuses.get(bodyId)?.values() ?? [])].filter((s) => s.until > now);
  }

  ultEffect(kind) {
    const e = this.ultEffects.find((x) => x.kind === kind);
    if (!e) return undefined;
    const remainingMs = e.remainingMs - (this.now() - e.since);
    return remainingMs > 0 ? { remainingMs, amount: e.amount } : undefined;
  }

  personalBestFor(match) {
    const pb = this.personalBest;
    if (!pb || !match) return undefined;
    return pb.match === match.match && pb.arenaId === (this.arenaId & 255) ? pb : undefined;
  }

  funResultsFor(match) {
    const r = this.funResults;
    if (!r || !match) return undefined;
    return r.match === (match.match & 0xffff) ? r : undefined;
  }

  liveMode(mode) {
    if (this.epic?.on || mode === MatchMode.Epic) return MatchMode.Epic;
    return modeFromRules(this.rules.bits ?? 0);
  }

  titleOf(listing) {
    const mode = listing.id === this.arenaId && this.arenaId !== 0 ? this.liveMode(listing.mode) : listing.mode;
    return titleWithMode(listing.name, mode);
  }

  arenaLight(fx = this.arenaFx, now = this.now()) {
    return fx.lightUntil && now >= fx.lightUntil ? fx.baseLight : fx.light;
  }

  // --- Arena state -------------------------------------------------------------

  resetArena(arenaId) {
    this.players.clear();
    this.motion.clear();
    this.teamHealth.clear();
    this.songs.clear();
    this.songs2.clear();
    this.refrains.clear();
    this.watchingTavern = false;
    this.earlyLines = [];
    this.arenaId = arenaId;
    delete this.rules.bits;
    this.arenaPlayerId = 0;
    this.effects = [];
    this.spentEffects.clear();
    this.arenaExp = { combat: 0, bonus: 0, objective: 0 };
    this.mechanics.clear();
    this.spellObjects.clear();
    this.listedObjects = undefined;
    this.match = undefined;
    this.setPhase(undefined);
    this.matchResult = undefined;
    this.resultsShown = false;
    this.stayWrapup = undefined;
    this.arenaFx = emptyArenaFx();
    this.arenaEvents = emptyArenaEvents();
    this.eventMarks = [];
    this.monsters.clear();
    this.departedNpcs.clear();
    this.wildHotbar = undefined;
    this.biasPace = undefined;
    this.ultimate = emptyUltimate();
    this.ultEffects = [];
    this.ultMarks.clear();
    this.statuses.clear();
  }

  // Clears the arena as leaving it does, telling playerLeft for every player.
  clearArena() {
    this.arenaPlayerId = 0;
    this.match = undefined;
    this.setPhase(undefined);
    this.matchResult = undefined;
    this.resultsShown = false;
    this.orbs = undefined;
    this.escort = undefined;
    this.epic = undefined;
    this.epicBanners = [];
    this.arenaId = 0;
    const gone = [...this.players.values()];
    for (const p of gone) this.news.tell('playerLeft', p);
    this.players.clear();
    this.motion.clear();
    this.teamHealth.clear();
    this.songs.clear();
    this.songs2.clear();
    this.refrains.clear();
  }

  // --- Effects -------------------------------------------------------------------

  useEffect(effect, spellIds, predicted = false) {
    const now = this.now();
    this.spentEffects.set(effect, {
      ids: [...spellIds],
      predicted: predicted ? { seen: false, until: now + SPENT_PREDICTION_MS } : undefined,
    });
    this.effects = this.effects.filter((e) => !spellIds.includes(e.spellId));
    this.conn?.send({ type: 'effectUsed', effect });
  }


  // The oldest reward name of that kind remembered within the last 30 seconds.
  rememberReward(kind, name) {
    this.rewardNames.push({ kind, name, at: this.now() });
    if (this.rewardNames.length > REWARD_KEEP) this.rewardNames.shift();
  }


  // --- The dispatcher ---------------------------------------------------------------

  track(m) {
    const row = this.constructor.rows.get(m.type);
    if (row) row(this, m);
  }
}

// onMatchPhase and the other `on…` registrations, from the news table.
addRegistrations(ClientState.prototype);
