// The dispatcher's rows for what a match is played over: shrines and pools,
// orbs, the escort, the warfront, the arena's mechanics, light and events,
// and its monsters.
import { arenaEventByCode, eventTheme, finaleByCode } from '../../../../engine/src/game/matches/arenaEvents.js';
import { lightName } from '../../../../engine/src/world/mood.js';
import { monsterByCode } from '../../../../engine/src/game/matches/monsters.js';
import { MonsterFlag } from '../../../../engine/src/game/matches/monstersTable.js';
import { BaseState, EpicFlag } from '../../../../engine/src/rules/warfront.js';


function biasPaceFrom(m) {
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

function escortFrom(m, now) {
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

function epicFrom(m, now) {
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

function keepArenaEffects(client, m) {
  const now = client.now();
  const f = m.flags;
  client.arenaFx = {
    flyUntil: f & 1 ? now + m.flyMs : 0,
    pauseUntil: f & 2 ? now + m.pauseMs : 0,
    light: lightName(m.light),
    baseLight: lightName(m.baseLight),
    // A light change without a length lasts until further notice.
    lightUntil: f & 4 ? (m.lightMs ? now + m.lightMs : 0) : 0,
    lightEvent: (f & 8) !== 0,
  };
}

function keepArenaEvents(client, m) {
  const now = client.now();
  const events = [];
  let theme;
  for (const e of m.events) {
    theme ??= eventTheme(e.kind, m.finale);
    const known = arenaEventByCode(e.kind);
    if (known) events.push({ id: known.id, phase: e.phase, until: now + e.msLeft });
  }
  theme ??= eventTheme(0, m.finale);
  const finale = finaleByCode(m.finale);
  client.arenaEvents = {
    events,
    goblin: m.goblinId ? { id: m.goblinId, hp: m.goblinHp, maxHp: m.goblinMaxHp } : undefined,
    bountyId: m.bountyId,
    finale: finale && events.length > 0 ? finale.id : undefined,
    theme,
  };
}

// The dispatcher's rows for these messages, keyed by message type.
export const objectiveRows = Object.freeze({
  shrinePoolState(client, m) {
    client.shrines = m.shrines.map((s) => ({ id: s.id, team: s.team, bias: s.bias, power: s.power }));
    client.pools = m.pools.filter((p) => p.id !== 255).map((p) => ({ id: p.id, team: p.team, bias: p.bias, power: p.power }));
  },
  biasPace(client, m) {
    client.biasPace = biasPaceFrom(m);
  },
  biasedShrine(client, m) {
    const s = client.shrines.find((x) => x.id === m.id);
    if (s) {
      s.team = m.team;
      s.bias = m.bias;
    }
    return client.news.tell('combat', { type: 'shrine', id: m.id, team: m.team, bias: m.bias, amount: m.amount, playerId: m.playerId });
  },
  biasedPool(client, m) {
    const pool = client.pools.find((x) => x.id === m.id);
    const prevTeam = pool?.team ?? 0;
    const prevBias = pool?.bias ?? 0;
    if (pool) {
      pool.team = m.team;
      pool.bias = m.bias;
    }
    return client.news.tell('combat', { type: 'pool', id: m.id, team: m.team, bias: m.bias, amount: m.amount, playerId: m.playerId, prevTeam, prevBias });
  },
  orbState(client, m) {
    const inArena = client.arenaId !== 0;
    const now = client.now();
    if (!inArena) return;
    client.orbs = m.flags & 1
      ? m.orbs.slice(0, 3).map((o) => ({ team: o.team, state: o.state, carrier: o.carrier, x: o.x, y: o.y, z: o.z, returnS: o.returnS, captures: o.captures }))
      : undefined;
    client.orbsAt = now;
    if (m.event !== 0) client.news.tell('combat', { type: 'orb', event: m.event, team: m.eventTeam, playerId: m.eventPlayer });
  },
  escortState(client, m) {
    const inArena = client.arenaId !== 0;
    const now = client.now();
    if (!inArena) return;
    client.escort = escortFrom(m, now);
    if (client.escort && m.event !== 0) client.news.tell('escort', client.escort, m.event, m.eventIndex);
  },
  epicState(client, m) {
    const inArena = client.arenaId !== 0;
    const now = client.now();
    if (!inArena) return;
    client.epic = epicFrom(m, now);
    if (client.epic && m.event !== 0) client.news.tell('epic', client.epic, m.event, m.eventTeam, m.eventStone);
  },
  epicBanners(client, m) {
    const inArena = client.arenaId !== 0;
    if (inArena) client.epicBanners = m.banners.map((b) => ({ ...b }));
  },
  mechanics(client, m) {
    const list = m.triggers.map((t) => ({
      id: t.id, on: (t.flags & 1) !== 0, enabled: (t.flags & 2) !== 0, moving: (t.flags & 4) !== 0,
      height: t.height, position: t.position / 10000, hold: t.hold,
    }));
    for (const t of list) client.mechanics.set(t.id, t);
    client.news.tell('mechanics', list);
  },
  arenaEffects: keepArenaEffects,
  arenaEvents(client, m) {
    keepArenaEvents(client, m);
    client.news.tell('arenaEvents');
  },
  monsters(client, m) {
    client.monsters = new Map(m.monsters.filter((x) => monsterByCode(x.kind)).map((x) => [x.id, { id: x.id, kind: x.kind, hpPct: x.hpPct, winding: (x.flags & MonsterFlag.WindingUp) !== 0 }]));
    client.news.tell('arenaEvents');
  },
  eventMarks(client, m) {
    const now = client.now();
    client.eventMarks = m.marks.map((k) => ({ kind: k.kind, x: k.x, y: k.y, z: k.z, radius: k.radius, at: now + k.msLeft, targetId: k.targetId }));
    client.news.tell('arenaEvents');
  },
});
