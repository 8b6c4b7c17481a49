// Records the game client builds from the server's account, social and lobby
// messages. Pure: each takes a decoded message (or its JSON text) and gives
// the record the screens read.

import { HostBits, MemberFlag, privateModes } from './privateMatchTable.js';
import { DEFAULT_INVITE_PERM, INVITE_PERMS } from './guildTable.js';

export const GOD_CLASS = 4;

// The news flags of a private-state message.
export const PrivateNews = Object.freeze({ Answer: 1, State: 2, Invited: 4, Warning: 8, Ended: 16 });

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

// A private-state mode number to its mode key (nothing for an unknown one).
export function privateModeKey(mode) {
  return privateModes[mode]?.key;
}

// The member list of a private match: "{name}:{flags}" items separated by
// commas (flags 1 host, 2 in the arena, 4 online); items without a name are
// dropped.
export function privateMembers(text) {
  return String(text ?? '').split(',').map((item) => {
    const at = item.lastIndexOf(':');
    const name = (at < 0 ? item : item.slice(0, at)).trim();
    const flags = at < 0 ? 0 : Number.parseInt(item.slice(at + 1), 10) || 0;
    return { name, host: (flags & MemberFlag.Host) !== 0, inArena: (flags & MemberFlag.InArena) !== 0, online: (flags & MemberFlag.Online) !== 0 };
  }).filter((m) => m.name !== '');
}

// The mode keys of a map's mode bits: bit 1 << n for the mode at position n.
export function privateMapModes(bits) {
  return privateModes.filter((m, at) => bits & (1 << at)).map((m) => m.key);
}

export function privateInfoFrom(m, previous, now) {
  const listsMaps = m.maps.length > 0;
  const info = {
    canHost: m.canHost, active: m.active, maxActive: m.maxActive, maxBots: m.maxBots, maxHumans: m.maxHumans,
    maxMinutes: m.maxMinutes, publicActive: m.publicActive, publicMax: m.publicMax,
    cooldownMs: m.cooldownS * 1000, cooldownUntil: now + m.cooldownS * 1000,
    publicNote: listsMaps ? m.note : previous?.publicNote ?? '',
    maps: listsMaps
      ? m.maps.map((x) => ({ arenaId: x.arenaId, title: x.title, modes: privateMapModes(x.modes), custom: (x.flags & 1) !== 0 }))
      : previous?.maps ?? [],
  };
  if (m.arenaId !== 0) {
    const isPublic = (m.isHost & HostBits.StatePublic) !== 0;
    const mine = {
      arenaId: m.arenaId, isHost: (m.isHost & HostBits.StateHost) !== 0, public: isPublic, botsOn: (m.isHost & HostBits.StateBotsOn) !== 0,
      noDruidBots: (m.isHost & HostBits.StateNoDruid) !== 0, noBardBots: (m.flags & HostBits.FlagNoBard) !== 0,
      code: m.code, title: m.title, mode: privateModeKey(m.mode) ?? privateModes[0].key, bots: isPublic ? 0 : m.bots,
      levelCap: isPublic ? m.bots : 0, teamSize: isPublic ? ((m.isHost >> HostBits.StateTeamShift) & HostBits.StateTeamMask) * 2 : 0,
      startedAt: m.startedAt * 1000, endsAt: m.endsAt * 1000, host: m.host, members: privateMembers(m.members),
    };
    info.mine = mine;
  }
  return info;
}

// Who may invite, read leniently: one of the numbers, a text "1" to "4" or
// one of the words (case and blanks ignored); anything else is officers.
export function invitePermOf(code) {
  const text = String(code ?? '').replace(/\s+/g, '').toLowerCase();
  const hit = INVITE_PERMS.find((p) => String(p.value) === text || p.word === text);
  return hit ? hit.value : DEFAULT_INVITE_PERM;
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
    // Why founding is refused: 0 when it is not (1 level, 2 in a guild, 3 Arch Magus).
    canCreate: m.canCreate,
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
      archived: (m.gflags & 1) !== 0, rank: m.rank || (isLeader ? 4 : 1), invitePerm: invitePermOf(m.invitePerm),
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

// The flags of a tourney-state message: an answer to the player's own
// request, the list, a watched tournament's detail, the player's guild
// records, a prompt to show.
export const TourneyFlag = Object.freeze({ Answer: 1, List: 2, Detail: 4, My: 8, Prompt: 16 });

// The tournament state after one tourney-state message: the parts its flags
// name (list, detail, the player's guild records) are replaced, the
// records kept when a list omits them; a watched detail is laid over its
// entry in the list, without its matches and standings. JSON is read
// leniently: a part of the wrong shape counts as absent.
export function mergeTourney(previous, flags, json) {
  const list = (v) => (Array.isArray(v) ? v : undefined);
  const next = { ...(previous ?? {}) };
  if (Number.isFinite(json.at)) next.at = json.at;
  else if (next.at === undefined) next.at = 0;
  if (flags & TourneyFlag.List) {
    next.list = list(json.list) ?? [];
    next.records = list(json.records) ?? previous?.records ?? [];
  }
  if (flags & TourneyFlag.Detail && json.detail && typeof json.detail === 'object') next.detail = json.detail;
  if (flags & TourneyFlag.My) next.my = list(json.my) ?? [];
  const d = next.detail;
  if (d && Array.isArray(next.list)) {
    const { matches, standings, ...summary } = d;
    next.list = next.list.map((t) => (t?.id === d.id ? { ...t, ...summary } : t));
  }
  return next;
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
