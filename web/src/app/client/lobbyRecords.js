// Records the game client builds from the server's account, social and lobby
// messages. Pure: each takes a decoded message (or its JSON text) and gives
// the record the screens read.

import { matchModes } from '../../../engine/src/matchModes.js';

export const GOD_CLASS = 4;

export function parseJsonObject(text) {
  try {
    const value = JSON.parse(text);
    return value && typeof value === 'object' ? value : undefined;
  } catch {
    return undefined;
  }
}

export function emptyGodEvent() {
  return { phase: 0, title: '', endsAt: 0, capAt: 0, bots: 'normal', next: { title: '', startsAt: 0, endsAt: 0 } };
}

export function godEventFrom(m) {
  return {
    phase: m.phase === 1 || m.phase === 2 ? m.phase : 0,
    title: m.title,
    endsAt: m.endsAt,
    capAt: m.capAt,
    bots: m.flags & 1 ? 'god' : 'normal',
    next: { title: m.nextTitle, startsAt: m.nextStartsAt, endsAt: m.nextEndsAt },
  };
}

const multiplierOf = (pct, multiplier) => (pct >= 100 ? pct / 100 : multiplier);

export function neutralExpEvent() {
  return {
    multiplier: 1, arenaId: 0, endsAt: 0, arenaName: '', label: '',
    also: { multiplier: 1, arenaId: 0, endsAt: 0, arenaName: '' },
    next: { multiplier: 1, arenaId: 0, startsAt: 0, endsAt: 0, arenaName: '', label: '' },
  };
}

export function expEventFrom(m) {
  return {
    multiplier: multiplierOf(m.pct, m.multiplier),
    arenaId: m.arenaId,
    endsAt: m.endsAt,
    arenaName: m.arenaName,
    label: m.label,
    also: { multiplier: multiplierOf(m.alsoPct, m.alsoMultiplier), arenaId: m.alsoArenaId, endsAt: m.alsoEndsAt, arenaName: m.alsoArenaName },
    next: {
      multiplier: multiplierOf(m.nextPct, m.nextMultiplier), arenaId: m.nextArenaId, startsAt: m.nextStartsAt,
      endsAt: m.nextEndsAt, arenaName: m.nextArenaName, label: m.nextLabel,
    },
  };
}

// The banners of a banners message; entries without a text are left out.
export function bannersFrom(text) {
  const doc = parseJsonObject(text);
  if (!Array.isArray(doc?.banners)) return [];
  return doc.banners.filter((b) => b && typeof b === 'object' && typeof b.text === 'string' && b.text !== '');
}

export function emptySeason() {
  return { id: '', name: '', banner: '', startsAt: 0, endsAt: 0 };
}

export function seasonFrom(m) {
  if (!(m.flags & 1) || !m.id) return emptySeason();
  return { id: m.id, name: m.name, banner: m.banner, startsAt: m.startsAt, endsAt: m.endsAt };
}

export function unknownVoicePresence() {
  return { known: false, off: true, scope: 0, marks: new Map(), hide: false };
}

const PRESENCE_PAIRS = 300;

export function voicePresenceFrom(pres) {
  if (!pres || typeof pres !== 'object' || Array.isArray(pres)) return undefined;
  const off = pres.off === 1;
  const marks = new Map();
  if (!off && Array.isArray(pres.who)) {
    for (const pair of pres.who.slice(0, PRESENCE_PAIRS)) {
      if (!Array.isArray(pair) || pair.length < 2) continue;
      const [id, mark] = pair;
      if (!Number.isInteger(id) || !Number.isInteger(mark) || !(mark & 7)) continue;
      marks.set(id, mark & 31);
    }
  }
  return { known: true, off, scope: off ? 0 : pres.s === 1 || pres.s === 2 ? pres.s : 0, marks, hide: pres.hide === 1 };
}

export function privateModeKey(mode) {
  return matchModes[mode]?.key;
}

// The member text of a private match, one name per comma.
export function privateMembers(text) {
  return String(text ?? '').split(',').map((s) => s.trim()).filter(Boolean);
}

// The mode keys whose bit (1 << mode) a map's mode bits carry.
export function privateModes(bits) {
  return matchModes.filter((m) => m.id < 8 && bits & (1 << m.id)).map((m) => m.key);
}

export function privateInfoFrom(m, previous, now) {
  const listsMaps = m.maps.length > 0;
  const info = {
    canHost: m.canHost !== 0, active: m.active, maxActive: m.maxActive, maxBots: m.maxBots, maxHumans: m.maxHumans,
    maxMinutes: m.maxMinutes, publicActive: m.publicActive, publicMax: m.publicMax,
    cooldownMs: m.cooldownS * 1000, cooldownUntil: now + m.cooldownS * 1000,
    publicNote: listsMaps ? m.note : previous?.publicNote ?? '',
    maps: listsMaps
      ? m.maps.map((x) => ({ arenaId: x.arenaId, title: x.title, modes: privateModes(x.modes), custom: (x.flags & 1) !== 0 }))
      : previous?.maps ?? [],
  };
  if (m.arenaId !== 0) {
    const isPublic = (m.isHost & 2) !== 0;
    const mine = {
      arenaId: m.arenaId, isHost: (m.isHost & 1) !== 0, public: isPublic, botsOn: (m.isHost & 4) !== 0,
      code: m.code, title: m.title, mode: privateModeKey(m.mode) ?? 'conquest', bots: isPublic ? 0 : m.bots,
      startedAt: m.startedAt * 1000, endsAt: m.endsAt * 1000, host: m.host, members: privateMembers(m.members),
    };
    if (m.isHost & 16) mine.noDruidBots = true;
    if (m.flags & 32) mine.noBardBots = true;
    if (isPublic && m.bots !== 0) mine.levelCap = m.bots;
    const size = (m.isHost >> 5) & 7;
    if (isPublic && size) mine.teamSize = size * 2;
    info.mine = mine;
  }
  return info;
}

// Guild ranks: 1 member, 2 officer, 3 vice, 4 leader.
export function guildRankOf(flags) {
  if (flags & 1) return 4;
  if (flags & 16) return 3;
  if (flags & 8) return 2;
  return 1;
}

export function guildMemberOrder(a, b) {
  return b.rank - a.rank || a.name.toLowerCase().localeCompare(b.name.toLowerCase());
}

export function guildInfoFrom(m, previous) {
  const rows = (kind) => m.rows.filter((r) => r.kind === kind);
  const info = {
    canCreate: m.canCreate !== 0,
    minLevel: m.minLevel,
    maxMembers: m.maxMembers,
    invites: rows(2).map((r) => ({ guildId: r.id, name: r.name, tag: r.tag, by: r.by, at: r.at * 1000, members: r.count })),
    top: m.flags & 8
      ? rows(4).map((r) => ({ guildId: r.id, name: r.name, tag: r.tag, leader: r.by, members: r.count }))
      : previous?.top ?? [],
  };
  if (m.guildId !== 0) {
    const isLeader = m.role === 2;
    info.mine = {
      id: m.guildId, name: m.name, tag: m.tag, leader: m.leader, createdAt: m.createdAt * 1000, isLeader,
      archived: (m.gflags & 1) !== 0, rank: m.rank || (isLeader ? 4 : 1), invitePerm: m.invitePerm,
      members: rows(1).map((r) => ({
        name: r.name, level: r.level, class: r.class, leader: (r.flags & 1) !== 0, rank: guildRankOf(r.flags),
        online: (r.flags & 2) !== 0, inArena: (r.flags & 4) !== 0, joinedAt: r.at * 1000, experience: r.experience,
        kills: r.kills, botKills: r.botKills, deaths: r.deaths, raises: r.raises, matches: r.matches, wins: r.wins,
        hours: r.seconds / 3600,
      })).sort(guildMemberOrder),
      pending: rows(3).map((r) => ({ name: r.name, at: r.at * 1000 })),
    };
  }
  return info;
}

export function emptyAccountShare() {
  return { known: false, guildShare: false, showAccount: false, characters: [] };
}

export function accountShareFrom(m) {
  return {
    known: true,
    guildShare: (m.settings & 1) !== 0,
    showAccount: (m.settings & 2) !== 0,
    characters: m.rows.filter((r) => r.kind === 1)
      .map((r) => ({ id: r.id, name: r.name, hidden: (r.flags & 1) !== 0, inGuild: (r.flags & 2) !== 0 })),
  };
}

// The tournament state after one tourney-state message: the parts the flags
// name (2 list, 4 detail, 8 mine) are replaced, the rest kept.
export function mergeTourney(previous, flags, json) {
  const next = { ...(previous ?? {}) };
  if (flags & 2 && json.list !== undefined) next.list = json.list;
  if (flags & 4 && json.detail !== undefined) next.detail = json.detail;
  if (flags & 8 && json.mine !== undefined) next.mine = json.mine;
  return next;
}

export const godArenaTexts = {
  over: 'The Arch Magus Arena event is over: its last match is finishing and no one new can join.',
  onlyGod: 'Only Arch Magus characters can enter the Arch Magus Arena.',
  godOnly: 'Arch Magus characters can only enter Arch Magus arenas.',
};

export function godArenaRule({ godArena, god, admin, closing, rejoin }) {
  if (godArena) {
    if (god) return closing && !rejoin ? godArenaTexts.over : undefined;
    return godArenaTexts.onlyGod;
  }
  if (god && !admin) return godArenaTexts.godOnly;
  return undefined;
}

export function onlineFrom(players) {
  return players.map((p) => {
    const entry = {
      playerId: p.playerId, name: p.name, where: p.where, team: p.team, class: p.class, level: p.level,
      bot: (p.flags & 1) !== 0, last: (p.flags & 2) !== 0,
    };
    if (p.realLevel > p.level) entry.realLevel = p.realLevel;
    return entry;
  });
}
