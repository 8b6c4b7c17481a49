// The dispatcher's roster rows: who is in the arena or the lobby, their looks,
// their moves and their team's health.
import { skinArtByWire } from '../../../../engine/src/game/spells/spellSkins.js';
import { lookArtOfWire, lookModelOfWire, isNpcOnlyWire } from '../../../../engine/src/game/lookRegistry.js';

const DEAD_STATUS = 0x70;
const GOBLIN_SNAP = 1024;
const BODY_SNAP = 256;

function applyLook(client, p, entry) {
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

function rosterEntry(client, entry, fromJoin) {
  const id = entry.playerId;
  if (id === client.arenaPlayerId) {
    if (!fromJoin) {
      client.arenaTeam = entry.team;
      client.arenaSkin = entry.skin;
    }
    return;
  }
  const known = client.players.has(id);
  if (!known) client.departedNpcs.delete(id);
  const p = client.remote(id);
  applyLook(client, p, entry);
  if (fromJoin) {
    if (entry.sync?.realLevel) p.realLevel = entry.sync.realLevel;
    p.mage = entry.mage;
    p.tone = entry.tone;
  }
  if (!known) client.news.tell('playerJoined', p);
}

function lobbyEntry(client, entry) {
  client.lobby.set(entry.playerId, { id: entry.playerId, name: entry.name, worldId: entry.worldId, team: entry.team });
}

function keepPlayerJoin(client, m) {
  if (client.arenaId === 0) {
    lobbyEntry(client, m);
    return;
  }
  if (m.worldId !== client.arenaId || client.arenaPlayerId === 0) return;
  rosterEntry(client, m, true);
}

function keepPlayerEnterLarge(client, m) {
  for (const entry of m.players) {
    if (client.arenaId === 0 || entry.worldId !== client.arenaId) {
      lobbyEntry(client, entry);
      continue;
    }
    if (client.arenaPlayerId === 0) continue;
    rosterEntry(client, entry, false);
  }
}

function keepPlayerLeave(client, m) {
  const id = m.playerId;
  if (client.arenaId === 0) {
    client.lobby.delete(id);
    return;
  }
  const p = client.players.get(id);
  if (p) {
    if (client.isNpc(id)) client.npcLeft(id, p);
    client.players.delete(id);
    client.motion.remove(id);
    client.news.tell('playerLeft', p);
  }
  client.teamHealth.delete(id);
  client.songs.delete(id);
  client.songs2.delete(id);
  client.refrains.delete(id);
}

function keepMoveState(client, m) {
  if (m.id === client.arenaPlayerId) return;
  const p = client.remote(m.id);
  const wasPlaced = p.placed;
  p.x = m.x;
  p.y = m.y;
  p.z = m.z;
  p.direction = m.direction;
  p.status = m.status;
  p.speed = m.speed;
  p.seenAt = client.now();
  p.placed = true;
  const goblin = client.arenaEvents.goblin?.id === m.id;
  client.motion.push(m.id, m.x, m.y, m.z, m.unknown, client.motionNow(), goblin ? GOBLIN_SNAP : BODY_SNAP);
  client.markDead(p, (m.status & DEAD_STATUS) === DEAD_STATUS, wasPlaced);
  client.news.tell('playerMoved', p);
}

// The dispatcher's rows for these messages, keyed by message type.
export const rosterRows = Object.freeze({
  playerJoin: keepPlayerJoin,
  playerLeave: keepPlayerLeave,
  playerEnterLarge: keepPlayerEnterLarge,
  playerBodies(client, m) {
    const inArena = client.arenaId !== 0;
    if (!inArena) return;
    for (const b of m.players) {
      const p = client.players.get(b.playerId);
      if (p && b.playerId !== client.arenaPlayerId) {
        p.mage = b.mage;
        p.tone = b.tone;
      }
    }
  },
  moveState(client, m) {
    const inArena = client.arenaId !== 0;
    if (inArena) keepMoveState(client, m);
  },
  moveStateShort(client, m) {
    const p = client.players.get(m.id);
    if (!p) return;
    p.direction = m.direction;
    client.news.tell('playerMoved', p);
  },
  playerYank(client, m) {
    // The head byte holds only an id's low byte; the field holds all of it.
    if ((m.playerId || m.id) === client.arenaPlayerId) client.news.tell('yanked', m.x, m.y, m.z);
  },
  teamHealth(client, m) {
    const inArena = client.arenaId !== 0;
    if (!inArena) return;
    if (m.full) client.teamHealth.clear();
    for (const r of m.rows) client.teamHealth.set(r.id, r.pct);
  },
});
