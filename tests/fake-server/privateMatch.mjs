// Player-made and private matches, banners and event notices on the fake
// game server: answers to `privateAction` from one state object a test may
// change, private-state pushes with any news flag, and the banners as the
// socket and `/api/banners` give them.
//
//   const pm = privateMatchState({ maps: [privateMap(9, 'Keep', ['conquest', 'ctf'])] });
//   game.handle('privateAction', privateMatchHandlers(pm, { tavern }).privateAction);

import { privateModes } from '../../web/src/app/client/records/privateMatchTable.js';
import { tavernArena } from './tavern.mjs';

const modeBits = (keys) => keys.reduce((bits, key) => bits | (1 << privateModes.findIndex((m) => m.key === key)), 0);

export function privateMap(arenaId, title, modes = ['conquest'], { custom = false } = {}) {
  return { arenaId, title, modes, custom };
}

// One member of a match; `flags` 1 host, 2 in the arena, 4 online.
export function member(name, { host = false, inArena = false, online = true } = {}) {
  return { name, host, inArena, online };
}

// The server's side of the private matches. `mine` is the player's own
// match or null; `codes` maps a join code to the match it opens; `refuse`
// maps an action number to a refusal note; `offline` names players an
// invitation cannot reach. Every request is kept in `received`.
export function privateMatchState(extra = {}) {
  return {
    canHost: 0, active: 1, maxActive: 4, maxBots: 8, maxMinutes: 60, publicActive: 1, publicMax: 5, publicNote: '', cooldownS: 0,
    maps: [], mine: null, codes: {}, refuse: {}, offline: [], received: [], username: 'Mira', nextPrivateId: 201, nextPublicId: 186,
    ...extra,
  };
}

// A match as `mine` holds it.
export function privateMatch(extra = {}) {
  return {
    arenaId: 201, public: false, isHost: true, host: 'Mira', title: 'Keep (private)', code: 'K7QF3M', mode: 'conquest', bots: 2, levelCap: 0,
    teamSize: 0, botsOn: true, noDruidBots: false, noBardBots: false, startedAt: 0, endsAt: 0, members: [member('Mira', { host: true })],
    ...extra,
  };
}

// The private-state message of the state, with news flags and a note.
export function privateStateMessage(state, { flags = 2, note = '', result = 0, maps = true } = {}) {
  const mine = state.mine;
  let isHost = 0;
  let bots = 0;
  let mode = 0;
  let memberText = '';
  let extraFlags = 0;
  if (mine) {
    isHost = (mine.isHost ? 1 : 0) | (mine.public ? 2 : 0) | (mine.botsOn ? 4 : 0) | (mine.noDruidBots ? 16 : 0);
    if (mine.public) isHost |= ((mine.teamSize / 2) & 7) << 5;
    bots = mine.public ? mine.levelCap : mine.bots;
    mode = Math.max(0, privateModes.findIndex((m) => m.key === mine.mode));
    memberText = mine.members.map((m) => `${m.name}:${(m.host ? 1 : 0) | (m.inArena ? 2 : 0) | (m.online ? 4 : 0)}`).join(',');
    if (mine.noBardBots) extraFlags = 32;
  }
  return {
    type: 'privateState', flags: flags | extraFlags, result, canHost: state.canHost, active: state.active, maxActive: state.maxActive,
    maxBots: state.maxBots, maxHumans: 12, warnMin: 5, maxMinutes: state.maxMinutes, publicActive: state.publicActive, publicMax: state.publicMax,
    cooldownS: state.cooldownS, arenaId: mine?.arenaId ?? 0, isHost, mode, bots, startedAt: mine?.startedAt ?? 0, endsAt: mine?.endsAt ?? 0,
    code: mine?.code ?? '', title: mine?.title ?? '', host: mine?.host ?? '', note: note || state.publicNote, members: memberText,
    maps: maps ? state.maps.map((m) => ({ arenaId: m.arenaId, modes: modeBits(m.modes), flags: m.custom ? 1 : 0, title: m.title })) : [],
  };
}

// Sends the state with news flags (4 invited, 16 the match ended…).
export function pushPrivate(session, state, flags, note = '') {
  session.send(privateStateMessage(state, { flags, note }));
}

// The listing of a match in the tavern's arena list.
export function privateListing(match) {
  return match.public
    ? tavernArena(match.arenaId, `Player-made: ${match.title}`, 7, { flags: 128, flags2: 2, about: `Player-made by ${match.host}` })
    : tavernArena(match.arenaId, match.title, 7, { flags: 128 });
}

// `tavern` (a tavernState) gets a listing for each match hosted or joined.
export function privateMatchHandlers(state, { tavern } = {}) {
  const answer = (session, note, result = 0, flags = 1 | 2) => session.send(privateStateMessage(state, { flags, note, result }));
  const list = (match) => {
    if (tavern && !tavern.arenas.some((a) => a.id === match.arenaId)) tavern.arenas.push(privateListing(match));
  };
  return {
    privateAction: (m, session) => {
      state.received.push(m);
      const refusal = state.refuse[m.action];
      if (refusal && m.action !== 0) {
        answer(session, refusal, 1);
        return;
      }
      switch (m.action) {
        case 0:
          answer(session, '', 0, 2);
          return;
        case 1: {
          const isPublic = (m.mode & 64) !== 0;
          const map = state.maps.find((x) => x.arenaId === m.arenaId);
          state.mine = privateMatch({
            arenaId: isPublic ? state.nextPublicId++ : state.nextPrivateId++, public: isPublic, host: state.username,
            title: map?.title ?? 'Match', mode: privateModes[m.mode & 7]?.key ?? 'conquest', noDruidBots: (m.mode & 128) !== 0,
            noBardBots: (m.mode & 32) !== 0, bots: isPublic ? 0 : m.bots, botsOn: isPublic ? (m.bots & 1) === 1 : m.bots > 0,
            levelCap: isPublic ? m.bots >> 1 : 0, teamSize: isPublic ? m.ext?.teamSize ?? 0 : 0,
            endsAt: Math.floor(Date.now() / 1000) + 3600, members: [member(state.username, { host: true })],
          });
          list(state.mine);
          answer(session, isPublic ? 'Your public match is listed.' : `Hosted. Code ${state.mine.code}.`);
          return;
        }
        case 2:
          if (state.offline.includes(m.name)) answer(session, `${m.name} is not online.`, 1);
          else answer(session, `Invited ${m.name}.`);
          return;
        case 3: {
          const match = state.codes[m.code];
          if (!match) {
            answer(session, 'No private match has that code.', 1);
            return;
          }
          state.mine = { ...match, isHost: false, members: [...match.members, member(state.username)] };
          list(state.mine);
          answer(session, `Joined ${match.title}.`);
          return;
        }
        case 4:
          if (state.mine) state.mine = { ...state.mine, members: state.mine.members.filter((x) => x.name !== m.name) };
          answer(session, `Removed ${m.name}.`);
          return;
        case 5:
          state.mine = null;
          answer(session, 'Match ended.', 0, 1 | 2 | 16);
          return;
        default:
          answer(session, 'Unknown action.', 1);
      }
    },
  };
}

// --- Banners ------------------------------------------------------------------------------------

// A banner as the server writes it.
export function banner(id, extra = {}) {
  return { id, version: 1, lead: 'News:', name: id, tail: 'is here', places: ['tavern', 'login'], ...extra };
}

// The socket's banners message.
export function bannersMessage(banners, nextAt = 0) {
  return { type: 'banners', flags: 0, count: banners.length, json: JSON.stringify({ banners, nextAt }) };
}

// `GET /api/banners` from `state.banners` and `state.nextAt`; `state.bannerAsks` counts the requests.
export function bannerRoutes(state) {
  state.banners ??= [];
  state.nextAt ??= 0;
  state.bannerAsks = 0;
  return {
    'GET /api/banners': () => {
      state.bannerAsks += 1;
      return { json: { ok: true, banners: state.banners, nextAt: state.nextAt }, headers: { 'cache-control': 'no-store' } };
    },
  };
}
