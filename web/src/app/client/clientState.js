// What the server has said, and the dispatcher `track` that keeps it: the
// arena roster and its motion, vitals, rules, the match and its objectives,
// spells, effects, ultimates and arena events. `GameClient` extends this
// class; other parts read the stores directly and only `track` (and the
// client's own requests) write them.

import { arenaEventByCode, eventTheme, finaleByCode } from '../../../engine/src/game/matches/arenaEvents.js';
import { lightName } from '../../../engine/src/world/mood.js';
import { MatchMode, modeFromRules, titleWithMode } from '../../../engine/src/game/matches/matchModes.js';
import { monsterByArt, monsterByCode } from '../../../engine/src/game/matches/monsters.js';
import { MonsterFlag } from '../../../engine/src/game/matches/monstersTable.js';
import { skinArtByWire } from '../../../engine/src/game/spells/spellSkins.js';
import { lookArtOfWire, lookModelOfWire, isNpcOnlyWire } from '../../../engine/src/game/lookRegistry.js';
import { RemoteMotion } from '../../../engine/src/rules/remoteMotion.js';
import { isDefaultPhysics, physicsFromRules } from '../../../engine/src/rules/physics.js';
import { BaseState, EpicFlag } from '../../../engine/src/rules/warfront.js';
import {
  defaultCastDelayMs, defaultLevelCap, defaultStatRules, matchExperience, statRulesFromServer,
} from '../../../engine/src/rules/progressionRules.js';
import { defaultFeatTiming } from '../../../engine/src/feats/featsTable.js';
import {
  bloomSettingsFromMessage, rebirthSettingsFromMessage, setBloomSettings, setRebirthSettings,
} from '../../../engine/src/game/spells/spellRanks.js';
import { ClientNews, addRegistrations } from './news.js';

export const MENDING_BLOOM = 417;
const DEAD_STATUS = 0x70;
const GOBLIN_SNAP = 1024;
const BODY_SNAP = 256;
const NPC_MEMORY_MS = 4000;
const REWARD_MEMORY_MS = 30000;
const REWARD_KEEP = 20;
const SPENT_PREDICTION_MS = 3000;
const STATUS_PURGE_MS = 1000;
const MARK_PURGE_MS = 500;
const PULSE_MARK_MS = 900;

const Ultimate = { Cataclysm: 2, DawnWard: 3, Mercy: 4, SealingCircle: 5 };
const UltPhase = { Fired: 0, Strike: 2, Interrupted: 3, End: 4 };

export function defaultRules() {
  return { ghostSpeed: 72, shrineRange: 56, aimAssist: false, boltLead: true, boltPierce: true };
}

export function emptyVitals() {
  return {
    hp: 0, maxHp: 0, mana: 0, maxMana: 0, fatigue: 0, maxFatigue: 0, respawnMs: 0, ley: 0,
    dead: false, inCombat: false, inPool: false, protectedNow: false, running: false,
    invulnerable: false, biasing: false, god: false,
  };
}

function emptyArenaFx() {
  return { flyUntil: 0, pauseUntil: 0, light: 'normal', baseLight: 'normal', lightUntil: 0, lightEvent: false };
}

function emptyArenaEvents() {
  return { events: [], goblin: undefined, bountyId: 0, finale: undefined, theme: undefined };
}

function emptyUltimate() {
  return { id: 0, flags: 0, charge: 0, teamWaitDs: 0, used: 0, choice: 0, at: 0 };
}

function fatigueTable(factor) {
  return new Map([[MENDING_BLOOM, factor]]);
}

export function defaultSpellCosts() {
  return { all: 1, spells: new Map(), fatigue: fatigueTable(1.15) };
}

const without = (message) => {
  const { type, ...rest } = message;
  return rest;
};

const highResNow = () => (globalThis.performance?.now ? globalThis.performance.now() : Date.now());

export function rulesFromMessage(m) {
  const f = m.flags;
  const rules = {
    ghostSpeed: m.ghostSpeed,
    solidThins: (f & 1) !== 0,
    ctf: (f & 2) !== 0,
    retailSteps: (f & 8) !== 0,
    aimAssist: (f & 16) !== 0,
    boltLead: (f & 32) !== 0,
    boltPierce: (f & 64) !== 0,
    waterStepOut: (f & 128) !== 0,
    shrineRange: m.shrineRange,
    bits: m.rules,
    callDeadS: m.callDeadS,
    callAgainS: m.callAgainS,
    lookPitchDeg: m.lookPitchDeg || 30,
    healAim1: m.healAim1,
    mindWalls1: m.mindWalls1,
    ffaRefillS: m.ffaRefillS,
  };
  // Default physics leaves `physics` absent.
  const physics = physicsFromRules(m);
  if (!isDefaultPhysics(physics)) rules.physics = physics;
  if (m.hitRadius) rules.hitRadius = m.hitRadius;
  if (m.hitRadiusCrouch) rules.hitRadiusCrouch = m.hitRadiusCrouch;
  rules.feel = {
    poolBrake: m.poolBrakePm / 1000,
    airKeep: (m.feelFlags & 1) !== 0,
    airControl: m.airControlPm / 1000,
    supportRadius: m.supportRadius1 ? m.supportRadius1 - 1 : 28,
    strafeRun: (m.feelFlags & 8) !== 0,
  };
  rules.propCollision = (m.feelFlags & 2) !== 0;
  rules.propBlocksProjectiles = (m.feelFlags & 4) !== 0;
  return rules;
}

export function vitalsFromMessage(m) {
  const f = m.flags;
  return {
    hp: m.hp, maxHp: m.maxHp, mana: m.mana, maxMana: m.maxMana, fatigue: m.fatigue, maxFatigue: m.maxFatigue,
    respawnMs: m.respawnMs, ley: m.ley,
    dead: (f & 1) !== 0, inCombat: (f & 2) !== 0, inPool: (f & 4) !== 0, protectedNow: (f & 8) !== 0,
    running: (f & 16) !== 0, invulnerable: (f & 32) !== 0, biasing: (f & 64) !== 0, god: (f & 128) !== 0,
  };
}

export function biasPaceFrom(m) {
  const f = m.flags;
  return {
    poolClassPace: (f & 1) !== 0,
    shrineClassPace: (f & 2) !== 0,
    poolBelowAverage: (f & 4) !== 0,
    shrineBelowAverage: (f & 8) !== 0,
    poolCastRule: (f & 16) !== 0,
    siteCastRule: (f & 32) !== 0,
    average: m.average,
    poolTickS: m.poolTickDs / 10,
    shrineTickS: m.shrineTickDs / 10,
    shrineStep: m.shrineStep / 100,
    pools: new Map(m.pools.filter((p) => p.id !== 255).map((p) => [p.id, p.step / 100])),
  };
}

export function escortFrom(m, now) {
  if (!(m.flags & 1)) return undefined;
  return {
    on: true,
    overtime: (m.flags & 2) !== 0,
    round: m.round || 1,
    roundsMax: m.roundsMax || 1,
    firstAttackers: m.firstAttackers,
    score: [m.scoreFirst, m.scoreSecond],
    phase: m.state,
    attackers: m.attackers,
    defenders: m.defenders,
    attackersNear: m.attackersNear,
    defendersNear: m.defendersNear,
    x: m.x, y: m.y, z: m.z, direction: m.direction,
    progressPm: m.progressPm,
    checkpointsPm: m.checkpointsPm.map((c) => c.pm),
    reached: m.reached,
    radius: m.radius,
    velocity: m.velocity,
    remainingS: m.remainingS,
    setupS: m.flags & 16 ? m.setupS : 0,
    at: now,
  };
}

export function epicFrom(m, now) {
  if (!(m.flags & EpicFlag.On)) return undefined;
  return {
    on: true,
    ended: (m.flags & EpicFlag.Ended) !== 0,
    scoreLimit: m.scoreLimit,
    remainingS: m.remainingS,
    scores: [0, m.scoreCinder, m.scoreVeil, m.scoreReed],
    bases: [BaseState.Closed, m.baseCinder, m.baseVeil, m.baseReed],
    baseBias: [0, m.biasCinder, m.biasVeil, m.biasReed],
    eliminated: m.eliminated,
    noGround: m.noGround,
    stones: m.stones.map((s) => ({ ...s })),
    at: now,
  };
}

export class ClientState {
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

  #applyLook(p, entry) {
    p.name = entry.name;
    p.team = entry.team;
    p.class = entry.class;
    p.level = entry.level;
    const model = lookModelOfWire(entry.look);
    p.model = model ?? 0;
    p.art = lookArtOfWire(entry.look);
    p.npc = isNpcOnlyWire(entry.look);
    p.skin = skinArtByWire(entry.skin);
  }

  #rosterEntry(entry, fromJoin) {
    const id = entry.playerId;
    if (id === this.arenaPlayerId) {
      if (!fromJoin) {
        this.arenaTeam = entry.team;
        this.arenaSkin = entry.skin;
      }
      return;
    }
    const known = this.players.has(id);
    if (!known) this.departedNpcs.delete(id);
    const p = this.remote(id);
    this.#applyLook(p, entry);
    if (fromJoin) {
      if (entry.sync?.realLevel) p.realLevel = entry.sync.realLevel;
      p.mage = entry.mage;
      p.tone = entry.tone;
    }
    if (!known) this.news.tell('playerJoined', p);
  }

  #lobbyEntry(entry) {
    this.lobby.set(entry.playerId, { id: entry.playerId, name: entry.name, worldId: entry.worldId, team: entry.team });
  }

  #playerJoin(m) {
    if (this.arenaId === 0) {
      this.#lobbyEntry(m);
      return;
    }
    if (m.worldId !== this.arenaId || this.arenaPlayerId === 0) return;
    this.#rosterEntry(m, true);
  }

  #playerEnterLarge(m) {
    for (const entry of m.players) {
      if (this.arenaId === 0 || entry.worldId !== this.arenaId) {
        this.#lobbyEntry(entry);
        continue;
      }
      if (this.arenaPlayerId === 0) continue;
      this.#rosterEntry(entry, false);
    }
  }

  #playerLeave(m) {
    const id = m.playerId;
    if (this.arenaId === 0) {
      this.lobby.delete(id);
      return;
    }
    const p = this.players.get(id);
    if (p) {
      if (this.isNpc(id)) this.npcLeft(id, p);
      this.players.delete(id);
      this.motion.remove(id);
      this.news.tell('playerLeft', p);
    }
    this.teamHealth.delete(id);
    this.songs.delete(id);
    this.songs2.delete(id);
    this.refrains.delete(id);
  }

  #moveState(m) {
    if (m.id === this.arenaPlayerId) return;
    const p = this.remote(m.id);
    const wasPlaced = p.placed;
    p.x = m.x;
    p.y = m.y;
    p.z = m.z;
    p.direction = m.direction;
    p.status = m.status;
    p.speed = m.speed;
    p.seenAt = this.now();
    p.placed = true;
    const goblin = this.arenaEvents.goblin?.id === m.id;
    this.motion.push(m.id, m.x, m.y, m.z, m.unknown, this.motionNow(), goblin ? GOBLIN_SNAP : BODY_SNAP);
    this.markDead(p, (m.status & DEAD_STATUS) === DEAD_STATUS, wasPlaced);
    this.news.tell('playerMoved', p);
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

  #effects(m) {
    const now = this.now();
    let list = m.effects.map((e) => ({ spellId: e.spellId, remainingMs: e.remainingMs }));
    for (const [effect, spent] of [...this.spentEffects]) {
      if (list.some((e) => spent.ids.includes(e.spellId))) {
        list = list.filter((e) => !spent.ids.includes(e.spellId));
        if (spent.predicted) spent.predicted.seen = true;
      } else if (!(spent.predicted && !spent.predicted.seen && spent.predicted.until > now)) {
        this.spentEffects.delete(effect);
      }
    }
    this.effects = list.map((e) => ({ ...e, since: now }));
  }

  #spellStatus(m) {
    const now = this.now();
    let body = this.statuses.get(m.bodyId);
    if (m.flags & 1) {
      body?.delete(m.kind);
    } else {
      if (!body) {
        body = new Map();
        this.statuses.set(m.bodyId, body);
      }
      body.set(m.kind, {
        kind: m.kind, since: now, until: now + m.remainingMs, heading: m.heading,
        sourceId: m.sourceId, x: m.x, y: m.y, z: m.z,
      });
    }
    for (const [id, kinds] of this.statuses) {
      for (const [kind, s] of kinds) if (s.until < now - STATUS_PURGE_MS) kinds.delete(kind);
      if (kinds.size === 0) this.statuses.delete(id);
    }
  }

  #ultimateCast(m) {
    const now = this.now();
    const mark = (key, until) => this.ultMarks.set(key, {
      key, ultimate: m.ultimate, casterId: m.casterId, team: m.team, x: m.x, y: m.y, z: m.z,
      radius: m.radius, born: now, until,
    });
    if (m.ultimate === Ultimate.Cataclysm) {
      const key = `cat:${m.casterId}`;
      if (m.phase === UltPhase.Fired) mark(key, now + m.durationMs);
      else if (m.phase === UltPhase.Strike || m.phase === UltPhase.Interrupted) this.ultMarks.delete(key);
    } else if (m.ultimate === Ultimate.SealingCircle) {
      const key = `seal:${m.index}`;
      if (m.phase === UltPhase.Fired) mark(key, now + m.durationMs);
      else if (m.phase === UltPhase.End) this.ultMarks.delete(key);
    } else if ((m.ultimate === Ultimate.DawnWard || m.ultimate === Ultimate.Mercy) && m.phase === UltPhase.Fired) {
      mark(`pulse:${m.casterId}:${now}`, now + PULSE_MARK_MS);
    }
    for (const [key, mk] of this.ultMarks) if (mk.until < now - MARK_PURGE_MS) this.ultMarks.delete(key);
  }

  #bardSong(m) {
    if (m.kind !== 0) return;
    const now = this.now();
    const map = m.flags & 32 ? this.refrains : m.flags & 16 ? this.songs2 : this.songs;
    const current = map.get(m.bardId);
    if (m.songId !== 0 && !(m.flags & 2)) {
      const song = {
        songId: m.songId, stacks: m.stacks, radius: m.radius, ffa: (m.flags & 8) !== 0,
        since: current?.songId === m.songId ? current.since : now,
      };
      if (map === this.refrains) song.until = now + m.ms;
      map.set(m.bardId, song);
    } else if (m.songId === 0 || current?.songId === m.songId) {
      map.delete(m.bardId);
    }
  }

  #arenaEffects(m) {
    const now = this.now();
    const f = m.flags;
    this.arenaFx = {
      flyUntil: f & 1 ? now + m.flyMs : 0,
      pauseUntil: f & 2 ? now + m.pauseMs : 0,
      light: lightName(m.light),
      baseLight: lightName(m.baseLight),
      // A light change without a length lasts until further notice.
      lightUntil: f & 4 ? (m.lightMs ? now + m.lightMs : 0) : 0,
      lightEvent: (f & 8) !== 0,
    };
  }

  #arenaEvents(m) {
    const now = this.now();
    const events = [];
    let theme;
    for (const e of m.events) {
      theme ??= eventTheme(e.kind, m.finale);
      const known = arenaEventByCode(e.kind);
      if (known) events.push({ id: known.id, phase: e.phase, until: now + e.msLeft });
    }
    theme ??= eventTheme(0, m.finale);
    const finale = finaleByCode(m.finale);
    this.arenaEvents = {
      events,
      goblin: m.goblinId ? { id: m.goblinId, hp: m.goblinHp, maxHp: m.goblinMaxHp } : undefined,
      bountyId: m.bountyId,
      finale: finale && events.length > 0 ? finale.id : undefined,
      theme,
    };
  }

  #wildHotbar(m) {
    if (!(m.flags & 1)) {
      const had = this.wildHotbar !== undefined;
      this.wildHotbar = undefined;
      if (had) this.news.tell('wildHotbar', 'off');
      return;
    }
    this.wildHotbar = {
      keys: m.slots.map((s) => s.spell),
      levels: new Map(m.slots.filter((s) => s.spell !== 0).map((s) => [s.spell, s.level])),
      deaths: m.deaths,
      every: m.every,
    };
    this.news.tell('wildHotbar', m.flags & 2 ? 'rerolled' : m.flags & 4 ? 'dealt' : 'update');
  }

  #statRules(m) {
    const { maxLevel, castDelayMs, rules } = statRulesFromServer(m);
    this.statRules = rules;
    this.castDelayMs = castDelayMs;
    this.maxLevel = maxLevel;
    this.respecRules = { enabled: (m.flags & 2) !== 0, free: (m.flags & 4) !== 0 };
    this.spellCosts = {
      all: m.manaCostPct / 100,
      spells: new Map(m.spellCosts.map((c) => [c.spellId, c.pct / 100])),
      late: { from: m.lateCostFrom, mult: m.lateCostPct / 100 },
      fatigue: this.spellCosts.fatigue,
    };
    this.featTiming = {
      toastSec: m.featToastSec || defaultFeatTiming.toastSec,
      levelUpSec: m.featLevelUpSec || defaultFeatTiming.levelUpSec,
      maxStacked: m.featMaxStacked || defaultFeatTiming.maxStacked,
    };
  }

  #takeMatch(m, delta) {
    const now = this.now();
    const record = { ...without(m), at: now };
    if (delta) {
      const byId = new Map(m.players.map((p) => [p.id, p]));
      record.players = this.match.players.map((p) => byId.get(p.id) ?? p);
    }
    if (record.state !== 1) {
      this.matchResult = undefined;
      this.resultsShown = false;
    }
    this.match = record;
    this.news.tell('match', record);
  }

  #matchPhase(m) {
    const now = this.now();
    if (m.phase === 0) {
      this.setPhase(undefined);
    } else {
      const old = this.matchPhase;
      const record = { phase: m.phase, waitS: m.waitS, countS: m.countS, leftMs: m.leftMs, match: m.match };
      if (m.phase === 3) {
        const start = old && (old.phase === 1 || old.phase === 2) && old.match === m.match ? Math.min(old.goAt, now) : now;
        record.at = start;
        record.goAt = start;
        record.leftMs = 0;
      } else {
        record.at = now;
        record.goAt = m.phase === 4 ? now : now + m.leftMs;
      }
      this.setPhase(record, true);
    }
    this.shrineGuardUntil = m.guardMs ? now + m.guardMs : 0;
  }

  #matchEnd(m) {
    const previous = this.matchResult;
    const result = { ...without(m), at: this.now(), table: this.match };
    this.setPhase(undefined);
    this.matchResult = result;
    if (previous && previous.match === result.match) return;
    if (this.news.heard('matchEnd')) {
      this.resultsShown = true;
      this.news.tell('matchEnd', result);
    }
  }

  #spellObjects(m) {
    const now = this.now();
    const list = m.objects.map((o) => ({ ...o, at: now }));
    for (const o of list) {
      if (o.state === 0) {
        this.spellObjects.set(o.id, o);
        this.listedObjects?.add(o.id);
      } else {
        this.spellObjects.delete(o.id);
      }
    }
    this.news.tell('spellObjects', list);
  }

  #spellObjectsList(m) {
    if (m.flags & 1) {
      this.listedObjects = new Set();
    } else if (m.flags & 2 && this.listedObjects) {
      const now = this.now();
      const removed = [];
      for (const [id, o] of this.spellObjects) {
        if (this.listedObjects.has(id)) continue;
        this.spellObjects.delete(id);
        removed.push({ ...o, state: 5, at: now });
      }
      this.listedObjects = undefined;
      if (removed.length) this.news.tell('spellObjects', removed);
    }
  }

  // The oldest reward name of that kind remembered within the last 30 seconds.
  rememberReward(kind, name) {
    this.rewardNames.push({ kind, name, at: this.now() });
    if (this.rewardNames.length > REWARD_KEEP) this.rewardNames.shift();
  }

  #takeReward(kind) {
    const now = this.now();
    this.rewardNames = this.rewardNames.filter((r) => now - r.at <= REWARD_MEMORY_MS);
    const i = this.rewardNames.findIndex((r) => r.kind === kind);
    return i < 0 ? undefined : this.rewardNames.splice(i, 1)[0].name;
  }

  #combat(record) {
    this.news.tell('combat', record);
  }

  #resumeToken(m) {
    if (!(m.flags & 1)) return;
    this.resumeTok = m.token ? { token: m.token, ttlMs: m.ttl * 1000, at: this.now() } : undefined;
  }

  #resumed(m) {
    if (m.result === 1) {
      this.arenaId = m.arenaId;
      this.arenaPlayerId = m.arenaPlayerId;
      this.playerId = m.playerId;
      this.players.delete(m.arenaPlayerId);
      this.motion.remove(m.arenaPlayerId);
      this.statsBase = false;
      this.listedObjects = undefined;
    }
    // A refused resume is handled by the resume that asked for it.
  }

  // --- The dispatcher ---------------------------------------------------------------

  track(m) {
    const inArena = this.arenaId !== 0;
    const now = this.now();
    switch (m.type) {
      case 'playerJoin': return this.#playerJoin(m);
      case 'playerLeave': return this.#playerLeave(m);
      case 'playerEnterLarge': return this.#playerEnterLarge(m);
      case 'playerBodies':
        if (!inArena) return;
        for (const b of m.players) {
          const p = this.players.get(b.playerId);
          if (p && b.playerId !== this.arenaPlayerId) {
            p.mage = b.mage;
            p.tone = b.tone;
          }
        }
        return;
      case 'moveState':
        if (inArena) this.#moveState(m);
        return;
      case 'moveStateShort': {
        const p = this.players.get(m.id);
        if (!p) return;
        p.direction = m.direction;
        this.news.tell('playerMoved', p);
        return;
      }
      case 'playerYank':
        // The head byte holds only an id's low byte; the field holds all of it.
        if ((m.playerId || m.id) === this.arenaPlayerId) this.news.tell('yanked', m.x, m.y, m.z);
        return;
      case 'teamHealth':
        if (!inArena) return;
        if (m.full) this.teamHealth.clear();
        for (const r of m.rows) this.teamHealth.set(r.id, r.pct);
        return;
      case 'vitals':
        this.vitals = vitalsFromMessage(m);
        this.news.tell('vitals', this.vitals);
        return;
      case 'updateHealth':
        this.vitals.hp = m.hp;
        return this.#combat({ type: 'hurt', attackerId: m.attackerId, damage: m.damage, power: m.power, hp: m.hp });
      case 'progress': {
        const progress = {
          level: m.level, spellLevel: m.spellLevel || m.level, spellPicks: m.spellPicks, statPoints: m.statPoints,
          experience: m.experience, levelStart: m.levelStart, nextLevel: m.nextLevel, maxHp: m.maxHp, maxMana: m.maxMana,
        };
        if (m.sync?.realLevel) progress.realLevel = m.sync.realLevel;
        this.progress = progress;
        this.news.tell('progress', progress);
        return;
      }
      case 'updateExperience':
        this.arenaExp = { combat: m.combat, bonus: m.bonus, objective: m.objective };
        return;
      case 'arenaRules':
        this.rules = rulesFromMessage(m);
        return;
      case 'statRules':
        this.#statRules(m);
        this.news.tell('statRules');
        return;
      case 'mendingBloomRules': {
        const settings = bloomSettingsFromMessage(m);
        setBloomSettings(settings);
        this.spellCosts = { ...this.spellCosts, fatigue: fatigueTable(settings.fatigue) };
        this.news.tell('statRules');
        return;
      }
      case 'lifegivingRules':
        setRebirthSettings(rebirthSettingsFromMessage(m));
        this.news.tell('statRules');
        return;
      case 'matchStats':
        if (!inArena) return;
        this.statsBase = true;
        return this.#takeMatch(m, false);
      case 'matchStatsDelta':
        if (inArena && this.match && this.statsBase) this.#takeMatch(m, true);
        return;
      case 'matchPhase':
        if (inArena) this.#matchPhase(m);
        return;
      case 'matchEnd':
        if (inArena && this.match) this.#matchEnd(m);
        return;
      case 'stayWrapup':
        this.stayWrapup = { ...without(m), at: now };
        this.news.tell('wrapup', this.stayWrapup);
        return;
      case 'personalBest':
        this.personalBest = without(m);
        this.news.tell('personalBest', this.personalBest);
        return;
      case 'funExpResults':
        this.funResults = without(m);
        this.news.tell('funExpResults', this.funResults);
        return;
      case 'funExp':
        this.funExp = m.total;
        this.news.tell('funExp', m.amount, m.total, m.kind);
        return;
      case 'combatLog':
        return this.#combat({ type: 'log', kind: m.kind, otherId: m.otherId, spellId: m.spellId, amount: m.amount, flags: m.flags, power: m.power, exp: m.exp });
      case 'castFailed':
        return this.#combat({ type: 'castFailed', spellId: m.spellId, reason: m.reason, waitMs: m.waitMs });
      case 'playerHit':
        return this.#combat({ type: 'hit', victimId: m.victimId });
      case 'kill':
        return this.#combat({ type: 'kill', victimId: m.victimId, killerId: m.killerId, spellId: m.spellId, cause: m.cause });
      case 'spellImpact':
        return this.#combat({ type: 'impact', casterId: m.casterId, group: m.group, index: m.index, spellId: m.spellId, x: m.x, y: m.y, z: m.z, targetId: m.targetId, kind: m.kind });
      case 'castTargeted':
        return this.#combat({ type: 'targeted', casterId: m.id, spellId: m.spellId, targetId: m.targetId & 255, resisted: m.resisted });
      case 'castBolt':
        return this.#combat({
          type: 'bolt', casterId: m.id, spellId: m.spellId, group: m.group, speed: m.speed, distance: m.distance,
          direction: m.direction, pitch: (m.pitch << 24) >> 24, targetId: m.targetId, homeId: m.homeId,
          homeConeDeg: m.homeConeDeg, homeTurnDegS: m.homeTurnDegS,
        });
      case 'castDispell':
        return this.#combat({ type: 'dispell', casterId: m.id, spellId: m.spellId, objectId: m.objectId, x: m.x, y: m.y, z: m.z });
      case 'castEffect':
        return this.#combat({ type: 'effect', playerId: m.id, spellId: m.spellId });
      case 'castProjectile':
        if (!inArena) return;
        return this.#combat({
          type: 'projectile', casterId: m.id, spellId: m.spellId, x: m.x, y: m.y, z: m.z, direction: m.direction,
          pitch: (m.angle << 24) >> 24, group: (m.unknown0[0] << 8) | m.unknown0[1],
          speed: (m.unknown1[0] << 8) | m.unknown1[1], crouching: m.unknown1[2] !== 0,
        });
      case 'expGain': {
        const record = { type: 'exp', amount: m.amount, kind: m.kind, otherId: m.otherId, gapPct: m.gapPct ?? 0 };
        if (m.kind === 13 || m.kind === 14) {
          const reward = this.#takeReward(m.kind);
          if (reward !== undefined) record.reward = reward;
        }
        return this.#combat(record);
      }
      case 'playerDeath': {
        const p = this.players.get(m.victimId);
        if (p) this.markDead(p, true, true);
        return this.#combat({ type: 'death', victimId: m.victimId, killerId: m.killerId });
      }
      case 'playerResurrect': {
        if (m.flag !== 255 || m.sourceId === 254) {
          const p = this.players.get(m.targetId);
          if (p) this.markDead(p, false, true);
        }
        return this.#combat({ type: 'raised', targetId: m.targetId, sourceId: m.sourceId, flag: m.flag });
      }
      case 'calledGhost': {
        if (!inArena) return;
        const p = this.players.get(m.targetId);
        if (p) p.calledAt = Date.now();
        return this.#combat({ type: 'called', casterId: m.playerId, targetId: m.targetId, kind: m.kind });
      }
      case 'shrinePoolState':
        this.shrines = m.shrines.map((s) => ({ id: s.id, team: s.team, bias: s.bias, power: s.power }));
        this.pools = m.pools.filter((p) => p.id !== 255).map((p) => ({ id: p.id, team: p.team, bias: p.bias, power: p.power }));
        return;
      case 'biasPace':
        this.biasPace = biasPaceFrom(m);
        return;
      case 'biasedShrine': {
        const s = this.shrines.find((x) => x.id === m.id);
        if (s) {
          s.team = m.team;
          s.bias = m.bias;
        }
        return this.#combat({ type: 'shrine', id: m.id, team: m.team, bias: m.bias, amount: m.amount, playerId: m.playerId });
      }
      case 'biasedPool': {
        const pool = this.pools.find((x) => x.id === m.id);
        const prevTeam = pool?.team ?? 0;
        const prevBias = pool?.bias ?? 0;
        if (pool) {
          pool.team = m.team;
          pool.bias = m.bias;
        }
        return this.#combat({ type: 'pool', id: m.id, team: m.team, bias: m.bias, amount: m.amount, playerId: m.playerId, prevTeam, prevBias });
      }
      case 'orbState':
        if (!inArena) return;
        this.orbs = m.flags & 1
          ? m.orbs.slice(0, 3).map((o) => ({ team: o.team, state: o.state, carrier: o.carrier, x: o.x, y: o.y, z: o.z, returnS: o.returnS, captures: o.captures }))
          : undefined;
        this.orbsAt = now;
        if (m.event !== 0) this.#combat({ type: 'orb', event: m.event, team: m.eventTeam, playerId: m.eventPlayer });
        return;
      case 'escortState':
        if (!inArena) return;
        this.escort = escortFrom(m, now);
        if (this.escort && m.event !== 0) this.news.tell('escort', this.escort, m.event, m.eventIndex);
        return;
      case 'epicState':
        if (!inArena) return;
        this.epic = epicFrom(m, now);
        if (this.epic && m.event !== 0) this.news.tell('epic', this.epic, m.event, m.eventTeam, m.eventStone);
        return;
      case 'epicBanners':
        if (inArena) this.epicBanners = m.banners.map((b) => ({ ...b }));
        return;
      case 'mechanics': {
        const list = m.triggers.map((t) => ({
          id: t.id, on: (t.flags & 1) !== 0, enabled: (t.flags & 2) !== 0, moving: (t.flags & 4) !== 0,
          height: t.height, position: t.position / 10000, hold: t.hold,
        }));
        for (const t of list) this.mechanics.set(t.id, t);
        this.news.tell('mechanics', list);
        return;
      }
      case 'spellObjects':
        if (inArena) this.#spellObjects(m);
        return;
      case 'spellObjectsList':
        if (inArena) this.#spellObjectsList(m);
        return;
      case 'effects':
        return this.#effects(m);
      case 'spellStatus':
        this.#spellStatus(m);
        this.news.tell('spellStatus', m);
        return;
      case 'ultimateState': {
        const { type, ultimate, ...rest } = m;
        this.ultimate = { ...rest, id: ultimate, at: now };
        return;
      }
      case 'ultimateEffects':
        this.ultEffects = m.effects.map((e) => ({ kind: e.kind, remainingMs: e.remainingMs, amount: e.amount, since: now }));
        return;
      case 'ultimateCast':
        this.#ultimateCast(m);
        this.news.tell('ultimateCast', m);
        return;
      case 'ultimateFailed':
        this.news.tell('ultimateFailed', m.reason, m.waitDs);
        return;
      case 'bardSong':
        this.#bardSong(m);
        this.news.tell('bardSong', m);
        return;
      case 'arenaEffects':
        return this.#arenaEffects(m);
      case 'arenaEvents':
        this.#arenaEvents(m);
        this.news.tell('arenaEvents');
        return;
      case 'monsters':
        this.monsters = new Map(m.monsters.filter((x) => monsterByCode(x.kind)).map((x) => [x.id, { id: x.id, kind: x.kind, hpPct: x.hpPct, winding: (x.flags & MonsterFlag.WindingUp) !== 0 }]));
        this.news.tell('arenaEvents');
        return;
      case 'eventMarks':
        this.eventMarks = m.marks.map((k) => ({ kind: k.kind, x: k.x, y: k.y, z: k.z, radius: k.radius, at: now + k.msLeft, targetId: k.targetId }));
        this.news.tell('arenaEvents');
        return;
      case 'wildHotbar':
        return this.#wildHotbar(m);
      case 'playSound':
        this.news.tell('sound', m.sound, m.range, m.x, m.y);
        return;
      case 'heldPlace':
        this.heldPlace = { arenaId: m.arenaId, team: m.team, name: m.name };
        return;
      case 'serverHello':
        this.serverBuild = m.build;
        this.onServerBuild?.(m.build);
        return;
      case 'resumeToken':
        return this.#resumeToken(m);
      case 'resumed':
        return this.#resumed(m);
      case 'loadouts':
        this.loadouts.set(m.slot, { loadouts: m.loadouts, active: m.active, note: m.note });
        return;
      default:
    }
  }
}

// onMatchPhase and the other `on…` registrations, from the news table.
addRegistrations(ClientState.prototype);
