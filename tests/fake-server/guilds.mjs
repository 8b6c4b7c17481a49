// Guilds on the fake game server: a small scripted guild world that answers
// `guildAction` with a guild-state message (the answer flag 1, the top list
// flag 8), keeps what the actions did, and can push an invitation.
//
//   const guilds = guildWorld({ top: [topGuild(9, 'Oaks', 'OAK')] });
//   for (const [type, fn] of Object.entries(guilds.handlers)) game.handle(type, fn);
//   guilds.refuse = { 2: 'Nobody by that name.' };   // refuses Invite with a note

const Row = { Member: 1, Invite: 2, Pending: 3, Top: 4 };
const ROW = {
  kind: 0, flags: 0, class: 0, level: 0, id: 0, count: 0, at: 0, experience: 0, kills: 0, botKills: 0, deaths: 0, raises: 0, matches: 0,
  wins: 0, seconds: 0, name: '', tag: '', by: '',
};
// Member flags: 1 leader, 2 online, 4 in an arena, 8 officer, 16 co-leader.
const RANK_FLAGS = { 1: 0, 2: 8, 3: 16, 4: 1 };

export const guildMember = (name, rank = 1, extra = {}) => ({ name, rank, level: 20, class: 0, online: true, seconds: 3600, ...extra });
export const topGuild = (id, name, tag, extra = {}) => ({ id, name, tag, leader: 'Bo', members: 4, ...extra });
export const guildInvite = (id, name, tag, by = 'Bo') => ({ id, name, tag, by, members: 3 });

// state: {guild ({id, name, tag, leader, invitePerm, archived, members, pending}), me (the player's name),
// invites, top, canCreate, minLevel}.
export function guildWorld({ guild, me = 'Mira', invites = [], top = [], canCreate = 0, minLevel = 5 } = {}) {
  const world = { guild, me, invites, top, canCreate, minLevel, actions: [], refuse: {}, silent: false };

  world.message = ({ flags = 0, result = 0, note = '' } = {}) => {
    const g = world.guild;
    const mine = g?.members?.find((m) => m.name === world.me);
    const rows = [];
    for (const m of g?.members ?? []) {
      rows.push({
        ...ROW, kind: Row.Member, name: m.name, level: m.level, class: m.class, seconds: m.seconds ?? 0,
        flags: RANK_FLAGS[m.rank] | (m.online ? 2 : 0) | (m.inArena ? 4 : 0),
      });
    }
    for (const p of g?.pending ?? []) rows.push({ ...ROW, kind: Row.Pending, name: p, at: 1_700_000_000 });
    if (!g) for (const i of world.invites) rows.push({ ...ROW, kind: Row.Invite, id: i.id, name: i.name, tag: i.tag, by: i.by, count: i.members, at: 1_700_000_000 });
    for (const t of world.top) rows.push({ ...ROW, kind: Row.Top, id: t.id, name: t.name, tag: t.tag, by: t.leader, count: t.members });
    return {
      type: 'guildState', flags: flags | 8, result, canCreate: g ? 2 : world.canCreate, minLevel: world.minLevel, guildId: g?.id ?? 0,
      role: mine?.rank === 4 ? 2 : 0, gflags: g?.archived ? 1 : 0, createdAt: 1_700_000_000, maxMembers: 20, rank: mine?.rank ?? 0,
      invitePerm: g?.invitePerm ?? 2, name: g?.name ?? '', tag: g?.tag ?? '', leader: g?.leader ?? '', note, rows,
    };
  };

  // A pushed invitation: the invited flag 4 with the note the card shows.
  world.invitation = (invite, note) => {
    world.invites = [invite, ...world.invites];
    return world.message({ flags: 4, note });
  };

  const apply = (m) => {
    const g = world.guild;
    switch (m.action) {
      case 1:
        world.guild = { id: 40, name: m.guildName, tag: m.tag, leader: world.me, invitePerm: 2, members: [guildMember(world.me, 4)], pending: [] };
        return `${m.guildName} [${m.tag}] is founded.`;
      case 2:
        g.pending = [...(g.pending ?? []), m.name];
        return `${m.name} is invited.`;
      case 3: {
        const i = world.invites.find((x) => x.id === m.guildId);
        world.invites = world.invites.filter((x) => x !== i);
        if (i) world.guild = { id: i.id, name: i.name, tag: i.tag, leader: i.by, invitePerm: 2, members: [guildMember(i.by, 4), guildMember(world.me, 1)], pending: [] };
        return i ? `Welcome to ${i.name}.` : '';
      }
      case 4:
        world.invites = world.invites.filter((x) => x.id !== m.guildId);
        return 'Invite declined.';
      case 5:
        world.guild = undefined;
        return 'You left the guild.';
      case 11: {
        const member = g.members.find((x) => x.name === m.name);
        if (member) member.rank = m.arg;
        return '';
      }
      default:
        return '';
    }
  };

  world.handlers = {
    guildAction: (m, session) => {
      world.actions.push(m);
      if (world.silent && m.action !== 0) return;
      const refusal = world.refuse[m.action];
      if (refusal) {
        session.send(world.message({ flags: 1, result: 1, note: refusal }));
        return;
      }
      const note = m.action === 0 ? '' : apply(m);
      session.send(world.message({ flags: 1, note }));
    },
  };
  return world;
}

// Guild tournaments: answers `tourneyAction` with tourney-state messages
// whose JSON the test sets (`state` for the list, detail and records) and
// remembers the actions. `prompt(json)` builds a pushed prompt.
export function tourneyWorld(state = { list: [], my: [], records: [] }) {
  const world = { state, actions: [], answers: {} };
  world.message = (flags, extra = {}) => ({ type: 'tourneyState', flags, result: 0, json: JSON.stringify({ at: Math.floor(Date.now() / 1000), ...world.state, ...extra }) });
  world.prompt = (prompt) => world.message(16 | 8, { prompt });
  world.handlers = {
    tourneyAction: (m, session) => {
      world.actions.push(m);
      const answer = world.answers[m.op];
      if (answer) {
        session.send({ type: 'tourneyState', flags: 1, result: answer.ok === false ? 1 : 0, json: JSON.stringify(answer) });
        return;
      }
      session.send({ ...world.message(1 | 2 | 8 | (m.op === 1 ? 4 : 0), m.op === 1 ? { detail: world.state.list.find((t) => t.id === m.tournamentId) } : {}) });
    },
  };
  return world;
}
