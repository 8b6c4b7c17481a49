// Texts of the held scoreboard.

export const BOT_SKILLS = Object.freeze(['', 'Novice', 'Apprentice', 'Adept', 'Veteran', 'Master']);

export const boardHeads = Object.freeze(['', 'Name', 'Class', 'Lvl', 'Score', 'Kills', 'Deaths', 'Raises', 'Exp', 'Damage', 'Healing', 'Shrine', 'Pools', 'Ult', 'Ping']);

export const showBotsDef = Object.freeze({
  key: 'mw.bots',
  label: 'Show bots on the scoreboard',
  title: 'Off: the Tab scoreboard lists players only (the team totals still count the bots)',
});

export const boardTexts = Object.freeze({
  waiting: 'Waiting for the scoreboard...',
  over: 'Match over',
  you: 'You',
  ffaTop: (leader, s) => `${leader} top${leader === 'You' ? '' : 's'} it - next match in ${s} s`,
  ffaNobody: (s) => `Over - next match in ${s}s`,
  won: (order, s) => `${order} won - next match in ${s} s`,
  draw: (s) => `A draw - next match in ${s}s`,
  lastStanding: (order, s) => `${order} is the last team standing - the match ends in ${s} s`,
  conquered: (order, s) => `${order} has conquered all shrines - the match ends in ${s} s`,
  endless: 'Matches do not end in this arena',
  timeLeft: (t) => `Time left ${t}`,
  head: (arena, n) => `${arena} - match ${n}`,
  limit: (min) => `Time limit ${min} min`,
  killLimit: (k) => ` - kill limit ${k}`,
  noBots: ' - no bots this match (/bots on)',
  fewPlayers: ' - too few in match: no experience',
  yourExp: 'Your experience this match: ',
  shrine: (order) => `${order} shrine: `,
  indestructible: 'Indestructible',
  undamaged: 'Undamaged',
  damaged: (bias) => `Damaged (${bias}%)`,
  destroyed: 'Destroyed',
  pools: 'Pools:',
  everyone: 'Everyone',
  ffaLine: 'Free for all: no teams, everyone is an enemy.',
  ffaPlace: (nth, count) => ` You are ${nth} of ${count}.`,
  youTag: ' (you)',
  deadTag: ' (dead)',
  godTag: ' (GOD)',
  archTag: 'Arch Magus',
  syncedTitle: (l, r) => (r ? `Level-synced: playing as level ${l} (real level ${r})` : 'Level-synced: playing below their real level'),
  shrinesDown: (n) => ` (${n} down)`,
  ultTitle: 'Ultimates fired this match',
  botTitle: (n) => `Bot, skill ${n} of 5`,
  bot: 'bot',
  ping: (ms) => `${ms} ms`,
  none: '-',
  hidden: (n) => `${n} bot${n === 1 ? '' : 's'} hidden (Options: Show bots on the scoreboard)`,
  footer: (name, n) => `${name} (${n})`,
  note: 'Hold Tab; the wheel, arrows or Page Up / Down scroll. Score = kills - deaths + raises / 2 (retail). Exp: experience earned this match so far (the victory bonus comes at the end). Shrine: bias moved (up on yours, down on theirs). Ult: ultimates fired.',
  noteHidden: ' Players only: Options -> Show bots on the scoreboard.',
});
