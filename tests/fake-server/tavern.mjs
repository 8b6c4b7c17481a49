// The tavern of the fake game server: the arena list (`worldEnterLarge`,
// `arenaModes`, `arenaState`), arena summaries, rotation states, the online
// list, tavern lines and voice answers, all read from one state object that a
// test may change between messages.
//
//   const tavern = tavernState({ arenas: [tavernArena(5, 'Moor', 7)] });
//   for (const [type, fn] of Object.entries(tavernHandlers(tavern))) game.handle(type, fn);

// One arena as the server lists it; `teams` are the open flags of orders 1..3.
export function tavernArena(id, name, grid, extra = {}) {
  return {
    id, name, grid, mode: 0, flags: 0, flags2: 0, rules: 0, maxLevel: 0, about: '', shortName: name.slice(0, 10),
    maxPlayers: 12, players: 0, botsOff: 0, teams: [1, 1, 1], ...extra,
  };
}

export function summaryTeam(extra = {}) {
  return { players: 0, bots: 0, bias: 100, kind: 0, captures: 0, levels: 0, kills: 0, ...extra };
}

// An arena summary as the server sends it; `teams` are three summaryTeam()s.
export function arenaSummary(arenaId, extra = {}) {
  return {
    arenaId, state: 0, winner: 0, flags: 0, countdown: 0, godLevel: 0, timeLimit: 900, remaining: 600, nextMatch: 0,
    killLimit: 0, match: 1, godMinLevel: 0, finale: 0, eventKind: 0, eventPhase: 0, eventLeft: 0,
    teams: [summaryTeam(), summaryTeam(), summaryTeam()], ...extra,
  };
}

// One player of the online list; `where` 255 the tavern, 0 the Sanctum,
// else an arena id.
export function onlinePlayer(playerId, name, where, extra = {}) {
  return { playerId, name, where, team: 0, class: 0, level: 10, flags: 0, realLevel: 0, ...extra };
}

export function tavernLine(name, text, extra = {}) {
  return { type: 'tavernLine', at: 1_700_000_000, class: 0, level: 1, flags: 0, rank: 0, name, text, ...extra };
}

// A voice-state answer (flag 1) or push (flag 4), presence with flag 8.
export function voiceState(json, flags = 1) {
  return { type: 'voiceState', flags, json: JSON.stringify(json) };
}

export function tavernState({ arenas = [], summaries = [], rotations = [], online = [], backlog = [], voice = { on: true, ok: false }, refuse = {} } = {}) {
  return { arenas, summaries, rotations, online, backlog, voice, refuse, watching: [] };
}

const arenaStateOf = (a) => ({
  type: 'arenaState', arenaId: a.id, enabled: 1, maxPlayers: a.maxPlayers, botsOff: a.botsOff, playerCount: a.players,
  sable: a.teams[0], argent: a.teams[1], vert: a.teams[2], timeLimit: 900, elapsed: 0, state: 0,
});

// The server's news of a change to one of `state`'s arenas (`changes` to its
// record, say `players`): the record changes too, so that the answers to the
// page's later status requests agree with the news.
export function arenaNews(state, arenaId, changes) {
  const arena = state.arenas.find((a) => a.id === arenaId);
  Object.assign(arena, changes);
  return arenaStateOf(arena);
}

export function onlineMessage(players) {
  return { type: 'online', players };
}

// The socket's side. `arena` (m, session) answers enterWorld for an arena
// id unless `state.refuse` names it (a "[System]" refusal line instead).
export function tavernHandlers(state, { arena } = {}) {
  return {
    requestAllArenas: (m, session) => session.send(
      {
        type: 'worldEnterLarge',
        arenas: state.arenas.map((a) => ({ arenaId: a.id, gameName: a.name, gridName: `grid${String(a.grid).padStart(2, '0')}`, founder: '', shortName: a.shortName })),
      },
      {
        type: 'arenaModes',
        arenas: state.arenas.map((a) => ({
          arenaId: a.id, mode: a.mode, baseId: a.id, flags: a.flags, rules: a.rules, flags2: a.flags2, maxLevel: a.maxLevel, name: a.name, about: a.about,
        })),
      },
    ),
    requestArenaStatus: (m, session) => {
      if (state.arenas.length) session.send(...state.arenas.map(arenaStateOf));
    },
    requestAllPlayers: (m, session) => session.send(onlineMessage(state.online)),
    watchArenas: (m, session) => {
      state.watching.push(m.on);
      if (m.on && state.summaries.length) session.send({ type: 'arenaSummaries', arenas: state.summaries });
    },
    voiceAction: (m, session) => {
      if (m.action === 1) session.send(voiceState(state.voice));
    },
    enterWorld: (m, session) => {
      if (m.worldId === 255) {
        const out = [...state.rotations, onlineMessage(state.online), ...state.backlog];
        if (state.summaries.length) out.unshift({ type: 'arenaSummaries', arenas: state.summaries });
        session.send(...out, { type: 'enteredWorld' });
        return;
      }
      if (m.worldId === 0) return;
      if (state.refuse[m.worldId]) {
        session.send({ type: 'chat', from: 0, target: 0, chatType: 0, text: `[System] ${state.refuse[m.worldId]}` });
        return;
      }
      arena?.(m, session);
    },
  };
}

// A guild-state message naming the player's guild (archived or not).
export function guildStateMessage({ guildId = 3, name = 'Stone Circle', tag = 'STC', archived = false } = {}) {
  return {
    type: 'guildState', flags: 0, result: 0, canCreate: 0, minLevel: 5, guildId, role: 0, gflags: archived ? 1 : 0, createdAt: 0,
    maxMembers: 20, rank: 1, invitePerm: 0, name, tag, leader: 'Ann', note: '', rows: [],
  };
}
