// What the page offers in the guild dialog (the server checks every action
// again), how guilds show beside names, the dialog's questions, and whether
// a tournament needs the player. No DOM.

import { GuildRank, INVITE_PERMS, CreateRefusal, rankNames, guildTexts as T } from '../client/records/guildTable.js';

export const inviteLabel = (perm) => INVITE_PERMS.find((p) => p.value === perm)?.label ?? INVITE_PERMS[2].label;

const liveGuild = (g) => Boolean(g) && !g.archived;

export function mayInvite(g) {
  return liveGuild(g) && g.rank >= GuildRank.Member && g.rank >= (g.invitePerm ?? 2);
}

// Whether the player may remove `member` from the guild.
export function mayRemove(g, member) {
  return liveGuild(g) && g.rank >= GuildRank.Officer && member.rank >= GuildRank.Member && g.rank > member.rank;
}

// The rank tools (promote, demote, make leader, who may invite).
export function hasRankTools(g) {
  return liveGuild(g) && g.isLeader && g.rank === GuildRank.Leader;
}

export const mayRename = (g) => liveGuild(g) && Boolean(g.isLeader);
export const mayDisband = mayRename;

// Leaving is offered unless the player leads a live guild with others in it.
export function mayLeave(g) {
  if (!g) return false;
  return !(liveGuild(g) && g.isLeader && (g.members?.length ?? 0) > 1);
}

export function promoteTo(rank) {
  if (rank === GuildRank.Member) return GuildRank.Officer;
  if (rank === GuildRank.Officer) return GuildRank.CoLeader;
  return 0;
}

export function demoteTo(rank) {
  if (rank === GuildRank.CoLeader) return GuildRank.Officer;
  if (rank === GuildRank.Officer) return GuildRank.Member;
  return 0;
}

// The Co-Leader of the guild other than `except`, if any.
export function coLeaderOf(g, except = undefined) {
  return g?.members?.find((m) => m.rank === GuildRank.CoLeader && m.name !== except);
}

// A promotion's button: {rank, disabled, why}, or nothing for no promotion.
export function promotion(g, member) {
  const rank = promoteTo(member.rank);
  if (!rank) return undefined;
  const co = rank === GuildRank.CoLeader ? coLeaderOf(g, member.name) : undefined;
  return { rank, disabled: Boolean(co), why: co ? T.coLeaderTaken(co.name) : '' };
}

// The question asked before an action, or nothing.
export function confirmText(kind, g, member) {
  switch (kind) {
    case 'leader': {
      const stepDown = coLeaderOf(g, member.name) ? rankNames[GuildRank.Officer] : rankNames[GuildRank.CoLeader];
      return T.confirmLeader(member.name, g.name, stepDown);
    }
    case 'remove': return T.confirmRemove(member.name, g.name);
    case 'disband': return T.confirmDisband(g.name);
    case 'leave': return liveGuild(g) && (g.members?.length ?? 0) <= 1 ? T.confirmLeaveLast(g.name) : T.confirmLeave(g.name);
    default: return undefined;
  }
}

// Why founding is refused ("" when it is not).
export function foundingRefusal(code, minLevel, level) {
  if (code === CreateRefusal.LevelTooLow) return T.needLevel(minLevel, level);
  if (code === CreateRefusal.ArchMagus) return T.archMagusFounding;
  if (code === CreateRefusal.InGuild) return T.alreadyInGuild;
  return '';
}

// " [TAG]" beside a name, unless the mode hides guilds or there is no tag.
export function guildTagSuffix(guild, mode) {
  return guild?.tag && mode !== 'none' ? ` [${guild.tag}]` : '';
}

// A name over an arena body: the name alone, "<name> [<tag>]", or with the
// full mode the guild's name below it.
export function nameplateText(name, guild, mode) {
  if (!guild?.tag || mode === 'none') return name;
  if (mode === 'full') return `${name}\n<${guild.name}>`;
  return `${name} [${guild.tag}]`;
}

// Whether a tournament needs the player: an answer to give, a check-in to
// make, or a match to enter.
export function needsYou(state) {
  return (state?.my ?? []).some((r) => {
    if (!r.entry) return false;
    const answered = r.me?.answer && r.me.answer !== 'none';
    if (!answered && r.can?.confirm) return true;
    if (r.can?.checkin && !r.me?.checkedIn) return true;
    return Boolean(r.match?.arenaId && r.me?.checkedIn);
  });
}
