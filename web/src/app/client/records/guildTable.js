// Guild action codes, ranks, who may invite, and the guild dialog's texts.

export const GuildAction = Object.freeze({
  State: 0, Create: 1, Invite: 2, Accept: 3, Decline: 4, Leave: 5, Remove: 6, Leader: 7, Rename: 8, Disband: 9,
  CancelInvite: 10, SetRank: 11, InvitePerm: 12,
});

export const GuildRank = Object.freeze({ Member: 1, Officer: 2, CoLeader: 3, Leader: 4 });
export const rankNames = Object.freeze(['', 'Member', 'Officer', 'Co-Leader', 'Leader']);
export const rankPhrases = Object.freeze(['', 'a Member', 'an Officer', 'the Co-Leader', 'the Leader']);

// Who may invite, in the order the leader's list offers them.
export const INVITE_PERMS = Object.freeze([
  Object.freeze({ value: 4, label: 'Leader only', word: 'leader' }),
  Object.freeze({ value: 3, label: 'Co-Leader and up', word: 'vice' }),
  Object.freeze({ value: 2, label: 'Officers and up', word: 'officer' }),
  Object.freeze({ value: 1, label: 'Everyone', word: 'everyone' }),
]);
export const DEFAULT_INVITE_PERM = 2;

// Why founding is refused, by the server's code (0: it is not).
export const CreateRefusal = Object.freeze({ LevelTooLow: 1, InGuild: 2, ArchMagus: 3 });

export const GUILD_LIMITS = Object.freeze({ nameInput: 32, tagInput: 5, inviteInput: 11 });
export const GUILD_TIMES = Object.freeze({ cardNoteMs: 2500, cardLifeMs: 60000 });

export const GUILD_NAMES_MODES = Object.freeze([
  Object.freeze({ id: 'none', label: 'None' }),
  Object.freeze({ id: 'tag', label: 'Tag' }),
  Object.freeze({ id: 'full', label: 'Full' }),
]);

export const guildTexts = Object.freeze({
  title: 'Guild',
  close: '×',
  closeLabel: 'Close',
  busy: '…',
  done: 'Done.',
  refused: 'Refused.',
  noAnswer: 'No answer from the server; please try again in a moment.',
  noAnswerShort: 'No answer from the server.',
  loading: 'Loading…',
  namesRow: 'Guild names ',
  namesLabel: 'Guild names',
  namesTitle: 'How other players\' guilds show: None; Tag ("Bob [ABC]", the default); Full (the tag in lists and chat, the guild\'s name under the arena nameplate)',
  namesNote: 'How other players\' guilds show: a tag by their name, or the full name under it in arenas.',
  archived: 'Archived',
  ledBy: (leader) => `Led by ${leader}`,
  coLeader: (name) => ` · Co-Leader ${name}`,
  founded: (date) => ` · founded ${date}`,
  memberCount: (n, max) => ` · ${n} of ${max} members`,
  youAre: (phrase, perm) => `You are ${phrase}. Who may invite: ${perm}.`,
  archivedNote: 'The staff archived this guild: its tag no longer shows. You can leave it.',
  membersHead: 'Members (guild-mates see each other\'s statistics)',
  level: (level, cls) => ` Level ${level} ${cls}`,
  archTag: '[ARCH]',
  inArena: ' · In an arena',
  online: ' · Online',
  offline: ' · Offline',
  promote: 'Promote',
  promoteLabel: (name, rank) => `Promote ${name} to ${rank}`,
  makeTitle: (name, phrase) => `Make ${name} ${phrase}`,
  coLeaderTaken: (co) => `${co} is the Co-Leader: make them an Officer first.`,
  demote: 'Demote',
  demoteLabel: (name, rank) => `Demote ${name} to ${rank}`,
  makeLeader: 'Make leader',
  makeLeaderLabel: (name) => `Make ${name} the leader`,
  remove: 'Remove',
  removeLabel: (name) => `Remove ${name}`,
  whoInvites: 'Who may invite ',
  whoInvitesTitle: 'Who may invite new members: the Co-Leader and officers can also remove members of a lower rank',
  ranksNote: 'Promote members to Officer or Co-Leader with the buttons by their names. The Co-Leader removes officers and members, an Officer members.',
  inviteLabel: 'Invite a character (online or not: offline ones see it at their next tavern visit)',
  invitePlaceholder: 'A character\'s name',
  invite: 'Invite',
  inviteEmpty: 'Type a character\'s name.',
  invitesOut: (n) => `Invites out (${n})`,
  invitedOn: (date) => ` invited ${date}`,
  takeBack: 'Take back',
  takeBackLabel: (name) => `Take back the invite to ${name}`,
  renameHead: 'Rename or re-tag the guild',
  newName: 'New name',
  newTag: 'New tag',
  save: 'Save',
  disband: 'Disband',
  leave: 'Leave guild',
  tournamentsHead: 'Tournaments',
  openTournaments: 'Open Tournaments',
  invitesHead: 'Invites',
  inviteRow: (name, tag, n, by) => `${name} [${tag}] · ${n} member${n === 1 ? '' : 's'} · invited by ${by}`,
  accept: 'Accept',
  decline: 'Decline',
  later: 'Later',
  foundHead: 'Found a guild',
  nameLabel: 'Name',
  namePlaceholder: 'e.g. Iron Wolves',
  tagLabel: 'Tag',
  tagPlaceholder: 'e.g. IRW',
  found: 'Found guild',
  nameRule: '3-32 letters, digits and spaces (also \' and -), starting and ending with a letter or digit',
  tagRule: '2-5 letters or digits',
  foundNote: (nameRule, tagRule) => `A name is ${nameRule}; a tag is ${tagRule}. Both must be unique. The tag shows by your members' names: "Bob [IRW]".`,
  needLevel: (min, level) => `Founding a guild needs level ${min}${level ? ` (you are level ${level})` : ''}.`,
  archMagusFounding: 'An Arch Magus character cannot found a guild.',
  alreadyInGuild: 'You are already in a guild.',
  topHead: 'Top guilds',
  topCols: Object.freeze(['#', 'Tag', 'Name', 'Leader', 'Members']),
  noGuilds: 'No guilds yet - found the first!',
  confirmLeader: (member, guild, rank) => `Make ${member} the Leader of ${guild}? ${member} becomes the Leader and you step down to ${rank}: you lose the Leader's tools (ranks, who may invite, rename and disband). Only the new Leader can give the lead back.`,
  confirmRemove: (member, guild) => `Remove ${member} from ${guild}?`,
  confirmDisband: (guild) => `Disband ${guild}? Everyone leaves it and the name and tag become free.`,
  confirmLeaveLast: (guild) => `You are its only member: leaving disbands ${guild}. Leave?`,
  confirmLeave: (guild) => `Leave ${guild}?`,
});

export const guildTavernTexts = Object.freeze({
  pill: 'Guild',
  pillTitle: 'Your guild, its members and their stats, invites, found a guild, the top guilds (G)',
});
