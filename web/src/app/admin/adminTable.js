// The words and limits of the admin and moderation panel.

export const LIMITS = Object.freeze({
  effectMinutes: 5, nightMinutes: 10, blackoutMinutes: 5, botsPerTeam: 8, botSkill: 5, deleteLines: 50,
  announcement: 180, name: 32, reason: 120,
});
export const REPLY_WINDOW_MS = 8000;
export const BUTTON_REST_MS = 1200;
export const STATUS_EVERY_MS = 500;
export const FEEDBACK_KEPT = 6;
export const MUTE_DURATIONS = Object.freeze(['10m', '30m', '1h', '2h', '1d', '7d']);
export const BOT_SKILLS = Object.freeze(['Novice', 'Apprentice', 'Adept', 'Veteran', 'Master']);

export const TABS = Object.freeze({
  admin: Object.freeze([['events', 'Events'], ['lighting', 'Lighting'], ['arena', 'Arena'], ['other', 'Other']]),
  mod: Object.freeze([['events', 'Events'], ['arena', 'Bots'], ['other', 'Moderation']]),
});
export const TAB_KEYS = Object.freeze({ admin: 'adminTab', mod: 'modTab' });

// The quick row: the mod panel has the first three.
export const QUICK = Object.freeze([
  ['Chaos Goblin now', '/arena_event chaos-goblin'],
  ['Random event', '/arena_event random'],
  ['End event', '/arena_event off'],
  ['Night on', '/arena_night'],
  ['Night off', '/arena_night off'],
  ['Halloween on', '/arena_halloween'],
  ['Halloween off', '/arena_halloween off'],
]);
export const MOD_QUICK = 3;

export const confirmQuestions = Object.freeze({
  matchEnd: 'End the match now for everyone in this arena?',
  matchRestart: 'Restart the match now for everyone in this arena?',
  botsClear: 'Remove every bot from this arena?',
  clearChat: 'Clear the tavern chat for everyone?',
  kick: 'Send this player from their arena to the tavern?',
  announce: 'Announce this to everyone online?',
});

export const adminErrors = Object.freeze({
  noEvent: (x) => `No such event: ${x}.`,
  noFinale: (x) => `No such finale: ${x}.`,
  minutesWhole: (max) => `Minutes: a whole number from 1 to ${max}.`,
  minutesRange: (max) => `Minutes: from 1 to ${max}.`,
  botsPerTeam: 'Bots per team: 0 to 8.',
  botLevel: (max) => `Bot level: 1 to ${max}, or auto.`,
  botSkill: 'Bot skill: 1 to 5, or random.',
  muteName: "Mute: a player's name (no spaces).",
  muteDuration: 'Mute: how long, like 10m, 2h or 1d.',
  unmuteName: "Unmute: a player's name (no spaces).",
  kickName: "Kick: a player's name (no spaces).",
  whoisName: "Who is: a player's name (no spaces).",
  deleteLines: 'Delete lines: 1 to 50.',
  deleteName: "Delete lines: a player's name (no spaces).",
  announceEmpty: 'Announce: write the text.',
  announceLong: 'Announce: at most 180 characters.',
  announceWord: 'Announce: that word starts a sub-command; reword it.',
});

export const adminTexts = Object.freeze({
  admin: 'Admin',
  mod: 'Mod',
  badge: 'CM',
  badgeTitle: 'Community Manager tools',
  close: 'Close',
  now: (lines) => `Now: ${lines.join(' · ')}`,
  nothingNow: 'Now: no event or arena effect.',
  firstFeedback: "The server's answer shows here.",
  yes: 'Yes',
  cancel: 'Cancel',
  eventsHint: 'Starts now, whatever the schedule; a dangerous one (and every finale) after its warning. List says which may fire here. End event ends a finale whole.',
  eventsGroup: 'Events',
  finaleGroup: 'Finale',
  random: 'Random',
  randomFinale: 'Random finale',
  start: 'Start',
  listEvents: "List / what's on",
  endEvent: 'End event',
  night: 'Night',
  blackout: 'Halloween blackout',
  untilOff: 'until off',
  apply: 'Apply',
  turnOff: 'Turn off',
  lightingHint: (label, max) => `${label}: 1-${max} minutes; blank stays on until turned off.`,
  effects: 'Effects (everyone here)',
  fly: 'Fly',
  elysium: 'Elysium',
  flyTitle: 'Everyone can fly (1-5 minutes, blank 2)',
  elysiumTitle: 'Nobody can cast (1-5 minutes, blank 2)',
  off: 'Off',
  summon: 'Summon everyone',
  summonTitle: 'Every other living body to spots round you',
  invuln: 'Invulnerable',
  invulnTitle: '/invuln: no harm (again: off)',
  god: 'God mode',
  godTitle: '/god: no harm, spells free and without delay (again: off)',
  match: 'Match',
  draw: 'Draw',
  wins: (name) => `${name} wins`,
  endMatch: 'End match',
  restart: 'Restart',
  status: 'Status',
  bots: 'Bots',
  botsHere: 'Bots in this arena',
  botsHint: 'This arena only; the global bot settings are the administrators\' (Tunables).',
  on: 'On',
  clear: 'Clear',
  perTeam: 'Per team',
  level: 'Level',
  skill: 'Skill',
  mixed: 'Mixed',
  set: 'Set',
  chatModeration: 'Chat moderation',
  aPlayer: 'A player',
  player: 'player',
  reason: 'reason (optional)',
  mute: 'Mute',
  unmute: 'Unmute',
  kick: 'Kick to tavern',
  kickTitle: 'From their arena to the tavern (not a ban)',
  whois: 'Who is',
  lastLines: 'Their last',
  lastLinesTail: 'tavern lines',
  delete: 'Delete',
  tavernAndAnnouncements: 'Tavern and announcements',
  clearChat: 'Clear tavern chat',
  whoOnline: 'Who is online',
  announcement: 'announcement to everyone online',
  announce: 'Announce',
  deleteLatest: 'Delete latest',
  list: 'List',
  help: 'Help',
  allAdmin: 'All admin commands',
  allMod: 'All mod commands',
  adminHelpHint: 'The panel only sends chat commands: /arena_help lists them to type by hand. More in the admin console.',
  modHint: 'Each button sends a /mod chat command; the server checks your role and audits it. Ending matches, god mode and the arena effects are for administrators.',
  foot: 'Each button sends the chat command (checked and audited by the server). Esc closes.',
});
