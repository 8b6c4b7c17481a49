// The numbers and words of player-made and private matches: the modes in the
// order the server numbers them, the request actions, the news flags, the
// limits of the dialog's fields and every text it shows.

// The number sent for a mode is its position here; a map's mode bits use
// the same order (bit 1 << position).
export const privateModes = Object.freeze([
  Object.freeze({ key: 'conquest', name: 'Conquest' }),
  Object.freeze({ key: 'twoteams', name: 'Two orders' }),
  Object.freeze({ key: 'ctf', name: 'Capture the flag' }),
  Object.freeze({ key: 'ffa', name: 'Free for all' }),
  Object.freeze({ key: 'escort', name: 'Escort' }),
  Object.freeze({ key: 'epic', name: 'Warfront' }),
  Object.freeze({ key: 'deathmatch', name: 'Deathmatch' }),
]);

export const PrivateAction = Object.freeze({ State: 0, Host: 1, Invite: 2, Join: 3, Remove: 4, Close: 5 });

export const CanHost = Object.freeze({ Yes: 0, Cooldown: 1, Full: 2, NotTrusted: 3 });

// Member flags in the member list ("{name}:{flags}").
export const MemberFlag = Object.freeze({ Host: 1, InArena: 2, Online: 4 });

// The host request's mode byte and the `isHost` bits of the state.
export const HostBits = Object.freeze({
  NoDruidBots: 128, NoBardBots: 32, Public: 64,
  StateHost: 1, StatePublic: 2, StateBotsOn: 4, StateNoDruid: 16, StateTeamShift: 5, StateTeamMask: 7, FlagNoBard: 32,
});

export const LEVEL_CAPS = Object.freeze([10, 15, 20, 25]);
export const LEVEL_CAP_MARGIN = 5;
export const TEAM_SIZES = Object.freeze([4, 6, 8, 10, 12]);
export const LARGE_FROM = 9;
export const BOTS_VERSUS_FROM = 8;
export const DEFAULT_PRIVATE_BOTS = 2;
export const CODE_LENGTH = 6;
export const CODE_FIELD_MAX = 8;
export const NAME_MAX = 12;
export const INVITE_FIELD_MAX = 120;
export const INVITE_MAX = 11;
export const INVITE_CARD_MS = 30_000;
export const CLOCK_MS = 1000;
// How long the "Create match" dialog waits for the server's private state
// before it says there was no answer and offers to ask again.
export const STATE_ANSWER_MS = 10_000;
export const PLAYER_MADE_CLOCK_MS = 10 * 60_000;
export const CLOCK_SOON_MS = 5 * 60_000;

const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;

export const privateTexts = Object.freeze({
  title: 'Create a match',
  close: '×',
  closeLabel: 'Close',
  loading: 'Loading…',
  working: '…',
  refused: 'Refused.',
  noAnswer: 'No answer from the server; please try again in a moment.',
  noState: 'No answer from the server.',
  askAgain: 'Try again',

  publicLimitsMine: (note, active, max) => `${note} ${active} of ${max} public matches running now.`.trim(),
  publicLimits: (note, active, max) => `${note} ${active} of ${max} running now.`.trim(),
  privateLimits: (duration, maxBots, active, max) =>
    `Private matches last up to ${duration}. Invite-only, with 0 to ${maxBots} bots an order. ${active} of ${max} running now.`,
  hours: (h) => plural(h, 'hour'),
  minutes: (m) => plural(m, 'minute'),
  trial: 'Trial feature: please play fair; farmed experience may be reversed.',

  publicTag: 'Public',
  privateTag: 'Private',
  botsOn: 'on',
  botsOff: 'off',
  levelsUpTo: (cap) => `up to ${cap}`,
  levelsAny: 'any',
  publicLine: (mode, bots, levels) => `${mode} · bots ${bots} · levels ${levels}`,
  privateLine: (mode, bots) => `${mode} · bots: ${bots}`,
  noDruidNote: ' · no Druid bots',
  noBardNote: ' · no Bard bots',
  madeBy: (who) => ` · made by ${who}`,
  you: 'you',
  hostedBy: (host) => ` · hosted by ${host} · `,
  publicAbout: 'It is in everyone\'s arena list, tagged Player-made: anyone may join. It closes a few minutes after the last player leaves.',
  left: (clock) => `${clock} left`,
  code: 'Code ',
  codeLabel: (code) => `Join code ${[...code].join(' ')}`,
  copyCode: 'Copy code',
  copied: 'Code copied - share it with your friends.',
  copyByHand: (code) => `Copy it by hand: ${code}`,
  members: (n) => `Members (${n})`,
  hostTag: 'Host',
  inMatch: 'in the match',
  online: 'online',
  offline: 'offline',
  remove: 'Remove',
  removeConfirm: (name) => `Remove ${name} from your private match? They go back to the tavern and the code no longer works for them.`,
  inviteLabel: 'Invite friends (online players)',
  invitePlaceholder: 'Names, separated by commas',
  invite: 'Invite',
  endMatch: 'End match',
  endPublicConfirm: 'End your public match now? Everyone in it goes back to the tavern.',
  endPrivateConfirm: 'End your private match now? Everyone in it goes back to the tavern.',
  enter: 'Enter',

  choosePublic: 'Public',
  choosePublicAbout: 'listed for everyone, anyone may join',
  choosePrivate: 'Private',
  choosePrivateAbout: 'invite-only, with a join code',

  publicClosed: 'Public matches are closed right now.',
  publicFull: (max) => `All ${max} public matches are in use. Join one from the list, or try again when one ends.`,
  notTrusted: 'Hosting private matches is for trusted hosts right now.',
  privateFull: (max) => `All ${max} private matches are in use. Try again when one ends.`,
  cooldown: (wait) => `Your last private match ran its full time: you can host again in ${wait}. Someone else may host one meanwhile.`,
  waitSeconds: (s) => `${s} s`,
  waitMinutes: (m) => `${m} min`,
  noMaps: 'No maps are offered for player-made matches right now.',

  map: 'Map',
  mapsGroup: 'Maps',
  customGroup: 'Custom maps',
  mode: 'Mode',
  bots: 'Bots',
  botsOnChoice: 'On (fill the orders)',
  botsOffChoice: 'Off (players only)',
  botsPerOrder: 'Bots per order',
  botsNone: 'None',
  botsTeam: (n) => `${n} a team`,
  botsVersus: (n) => ` (${n}v${n}v${n})`,
  inAll: (n) => `${n} in all`,
  teamSize: 'Team size',
  teamDefault: 'Default',
  large: ' (large)',
  teamSizeNote: 'Bots fill each order to this, players included (a free for all: 3x in all). Default is the usual fill of every arena. Large matches (more than 8 a team) are limited to a few at once.',
  druids: 'Druids',
  bards: 'Bards',
  allowed: 'Allowed',
  noDruidBots: 'No Druid bots',
  noBardBots: 'No Bard bots',
  noDruidAbout: 'No Druid bots: no bot plays a Druid; anyone may still enter with a Druid.',
  noBardAbout: 'No Bard bots: no bot plays a Bard; anyone may still enter with a Bard.',
  levels: 'Levels',
  levelAny: 'Any',
  levelUpTo: (cap) => `Up to ${cap}`,
  levelsNote: 'Players above your cap can\'t join (shown on its card in the list), so newcomers get a fair match.',
  publicListed: 'Listed for everyone, tagged Player-made with your name; it counts like any arena (Honours, the leaderboard, Quests, Feats). One match each at a time.',
  inviteOptional: 'Optional: names, separated by commas',
  privateAbout: 'Only those you invite, or who have the code, can see and enter it. With no opponent (no bots, everyone in one order) a match earns no objective experience or bonus; repeated kills of the same player soon pay nothing.',
  createPublic: 'Create public match',
  hostPrivate: 'Host private match',

  joinHeading: 'Join with a code',
  joinPlaceholder: 'e.g. K7QF3M',
  join: 'Join',
  emptyCode: 'Type the code the host shared.',
  back: 'Back',
  enterNow: 'Enter now',
  inviteNoAnswer: (name) => `${name}: no answer`,
  inviteErrorWords: Object.freeze(['not online', 'Only the host', 'full']),

  // The invitation card.
  inviteCardTitle: 'Invitation',
  inviteJoin: 'Join',
  inviteDismiss: 'Dismiss',

  // The tavern's pill and card lines.
  createPill: 'Create match',
  createPillTitle: 'Create a match: Public (listed for everyone, any mode, bots on or off) or Private (invite-only, 0-8 bots an order); or join a private one with a code',
  ownLine: (left, code) => `${left} left · code ${code}`,
  youHost: ' · you host it',
  hostIs: (host) => ` · host ${host}`,
  inviteOnly: 'Invite-only',

  // The clock during a match.
  clockTitle: 'A private match: invite-only; it ends at the time shown (results, then the tavern).',
  clockPrivate: (left) => `Private · ${left} left`,
  clockPlayerMade: (left) => `Player-made · ${left} left`,
});
