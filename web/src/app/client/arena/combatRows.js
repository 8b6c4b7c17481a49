// The dispatcher's rows for what is cast and what it does: the combat records
// the HUD and the feed read, spell objects, effects and statuses, ultimates,
// bard songs and the server's sounds.

const REWARD_MEMORY_MS = 30000;
const STATUS_PURGE_MS = 1000;
const MARK_PURGE_MS = 500;
const PULSE_MARK_MS = 900;

const Ultimate = { Cataclysm: 2, DawnWard: 3, Mercy: 4, SealingCircle: 5 };
const UltPhase = { Fired: 0, Strike: 2, Interrupted: 3, End: 4 };

function takeReward(client, kind) {
  const now = client.now();
  client.rewardNames = client.rewardNames.filter((r) => now - r.at <= REWARD_MEMORY_MS);
  const i = client.rewardNames.findIndex((r) => r.kind === kind);
  return i < 0 ? undefined : client.rewardNames.splice(i, 1)[0].name;
}

function keepSpellObjects(client, m) {
  const now = client.now();
  const list = m.objects.map((o) => ({ ...o, at: now }));
  for (const o of list) {
    if (o.state === 0) {
      client.spellObjects.set(o.id, o);
      client.listedObjects?.add(o.id);
    } else {
      client.spellObjects.delete(o.id);
    }
  }
  client.news.tell('spellObjects', list);
}

function keepSpellObjectsList(client, m) {
  if (m.flags & 1) {
    client.listedObjects = new Set();
  } else if (m.flags & 2 && client.listedObjects) {
    const now = client.now();
    const removed = [];
    for (const [id, o] of client.spellObjects) {
      if (client.listedObjects.has(id)) continue;
      client.spellObjects.delete(id);
      removed.push({ ...o, state: 5, at: now });
    }
    client.listedObjects = undefined;
    if (removed.length) client.news.tell('spellObjects', removed);
  }
}

function keepEffects(client, m) {
  const now = client.now();
  let list = m.effects.map((e) => ({ spellId: e.spellId, remainingMs: e.remainingMs }));
  for (const [effect, spent] of [...client.spentEffects]) {
    if (list.some((e) => spent.ids.includes(e.spellId))) {
      list = list.filter((e) => !spent.ids.includes(e.spellId));
      if (spent.predicted) spent.predicted.seen = true;
    } else if (!(spent.predicted && !spent.predicted.seen && spent.predicted.until > now)) {
      client.spentEffects.delete(effect);
    }
  }
  client.effects = list.map((e) => ({ ...e, since: now }));
}

function keepSpellStatus(client, m) {
  const now = client.now();
  let body = client.statuses.get(m.bodyId);
  if (m.flags & 1) {
    body?.delete(m.kind);
  } else {
    if (!body) {
      body = new Map();
      client.statuses.set(m.bodyId, body);
    }
    body.set(m.kind, {
      kind: m.kind, since: now, until: now + m.remainingMs, heading: m.heading,
      sourceId: m.sourceId, x: m.x, y: m.y, z: m.z,
    });
  }
  for (const [id, kinds] of client.statuses) {
    for (const [kind, s] of kinds) if (s.until < now - STATUS_PURGE_MS) kinds.delete(kind);
    if (kinds.size === 0) client.statuses.delete(id);
  }
}

function keepUltimateCast(client, m) {
  const now = client.now();
  const mark = (key, until) => client.ultMarks.set(key, {
    key, ultimate: m.ultimate, casterId: m.casterId, team: m.team, x: m.x, y: m.y, z: m.z,
    radius: m.radius, born: now, until,
  });
  if (m.ultimate === Ultimate.Cataclysm) {
    const key = `cat:${m.casterId}`;
    if (m.phase === UltPhase.Fired) mark(key, now + m.durationMs);
    else if (m.phase === UltPhase.Strike || m.phase === UltPhase.Interrupted) client.ultMarks.delete(key);
  } else if (m.ultimate === Ultimate.SealingCircle) {
    const key = `seal:${m.index}`;
    if (m.phase === UltPhase.Fired) mark(key, now + m.durationMs);
    else if (m.phase === UltPhase.End) client.ultMarks.delete(key);
  } else if ((m.ultimate === Ultimate.DawnWard || m.ultimate === Ultimate.Mercy) && m.phase === UltPhase.Fired) {
    mark(`pulse:${m.casterId}:${now}`, now + PULSE_MARK_MS);
  }
  for (const [key, mk] of client.ultMarks) if (mk.until < now - MARK_PURGE_MS) client.ultMarks.delete(key);
}

function keepBardSong(client, m) {
  if (m.kind !== 0) return;
  const now = client.now();
  const map = m.flags & 32 ? client.refrains : m.flags & 16 ? client.songs2 : client.songs;
  const current = map.get(m.bardId);
  if (m.songId !== 0 && !(m.flags & 2)) {
    const song = {
      songId: m.songId, stacks: m.stacks, radius: m.radius, ffa: (m.flags & 8) !== 0,
      since: current?.songId === m.songId ? current.since : now,
    };
    if (map === client.refrains) song.until = now + m.ms;
    map.set(m.bardId, song);
  } else if (m.songId === 0 || current?.songId === m.songId) {
    map.delete(m.bardId);
  }
}

// The dispatcher's rows for these messages, keyed by message type.
export const combatRows = Object.freeze({
  combatLog(client, m) {
    return client.news.tell('combat', { type: 'log', kind: m.kind, otherId: m.otherId, spellId: m.spellId, amount: m.amount, flags: m.flags, power: m.power, exp: m.exp });
  },
  castFailed(client, m) {
    return client.news.tell('combat', { type: 'castFailed', spellId: m.spellId, reason: m.reason, waitMs: m.waitMs });
  },
  playerHit(client, m) {
    return client.news.tell('combat', { type: 'hit', victimId: m.victimId });
  },
  kill(client, m) {
    return client.news.tell('combat', { type: 'kill', victimId: m.victimId, killerId: m.killerId, spellId: m.spellId, cause: m.cause });
  },
  spellImpact(client, m) {
    return client.news.tell('combat', { type: 'impact', casterId: m.casterId, group: m.group, index: m.index, spellId: m.spellId, x: m.x, y: m.y, z: m.z, targetId: m.targetId, kind: m.kind });
  },
  castTargeted(client, m) {
    return client.news.tell('combat', { type: 'targeted', casterId: m.id, spellId: m.spellId, targetId: m.targetId & 255, resisted: m.resisted });
  },
  castBolt(client, m) {
    return client.news.tell('combat', {
      type: 'bolt', casterId: m.id, spellId: m.spellId, group: m.group, speed: m.speed, distance: m.distance,
      direction: m.direction, pitch: (m.pitch << 24) >> 24, targetId: m.targetId, homeId: m.homeId,
      homeConeDeg: m.homeConeDeg, homeTurnDegS: m.homeTurnDegS,
    });
  },
  castDispell(client, m) {
    return client.news.tell('combat', { type: 'dispell', casterId: m.id, spellId: m.spellId, objectId: m.objectId, x: m.x, y: m.y, z: m.z });
  },
  castEffect(client, m) {
    return client.news.tell('combat', { type: 'effect', playerId: m.id, spellId: m.spellId });
  },
  castProjectile(client, m) {
    const inArena = client.arenaId !== 0;
    if (!inArena) return;
    return client.news.tell('combat', {
      type: 'projectile', casterId: m.id, spellId: m.spellId, x: m.x, y: m.y, z: m.z, direction: m.direction,
      pitch: (m.angle << 24) >> 24, group: (m.unknown0[0] << 8) | m.unknown0[1],
      speed: (m.unknown1[0] << 8) | m.unknown1[1], crouching: m.unknown1[2] !== 0,
    });
  },
  expGain(client, m) {
    const record = { type: 'exp', amount: m.amount, kind: m.kind, otherId: m.otherId, gapPct: m.gapPct ?? 0 };
    if (m.kind === 13 || m.kind === 14) {
      const reward = takeReward(client, m.kind);
      if (reward !== undefined) record.reward = reward;
    }
    return client.news.tell('combat', record);
  },
  playerDeath(client, m) {
    const p = client.players.get(m.victimId);
    if (p) client.markDead(p, true, true);
    return client.news.tell('combat', { type: 'death', victimId: m.victimId, killerId: m.killerId });
  },
  playerResurrect(client, m) {
    if (m.flag !== 255 || m.sourceId === 254) {
      const p = client.players.get(m.targetId);
      if (p) client.markDead(p, false, true);
    }
    return client.news.tell('combat', { type: 'raised', targetId: m.targetId, sourceId: m.sourceId, flag: m.flag });
  },
  calledGhost(client, m) {
    const inArena = client.arenaId !== 0;
    if (!inArena) return;
    const p = client.players.get(m.targetId);
    if (p) p.calledAt = Date.now();
    return client.news.tell('combat', { type: 'called', casterId: m.playerId, targetId: m.targetId, kind: m.kind });
  },
  spellObjects(client, m) {
    const inArena = client.arenaId !== 0;
    if (inArena) keepSpellObjects(client, m);
  },
  spellObjectsList(client, m) {
    const inArena = client.arenaId !== 0;
    if (inArena) keepSpellObjectsList(client, m);
  },
  effects: keepEffects,
  spellStatus(client, m) {
    keepSpellStatus(client, m);
    client.news.tell('spellStatus', m);
  },
  ultimateState(client, m) {
    const now = client.now();
    const { type, ultimate, ...rest } = m;
    client.ultimate = { ...rest, id: ultimate, at: now };
  },
  ultimateEffects(client, m) {
    const now = client.now();
    client.ultEffects = m.effects.map((e) => ({ kind: e.kind, remainingMs: e.remainingMs, amount: e.amount, since: now }));
  },
  ultimateCast(client, m) {
    keepUltimateCast(client, m);
    client.news.tell('ultimateCast', m);
  },
  ultimateFailed(client, m) {
    client.news.tell('ultimateFailed', m.reason, m.waitDs);
  },
  bardSong(client, m) {
    keepBardSong(client, m);
    client.news.tell('bardSong', m);
  },
  playSound(client, m) {
    client.news.tell('sound', m.sound, m.range, m.x, m.y);
  },
});
