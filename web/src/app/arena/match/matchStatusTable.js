// Texts and constants of the match status box, its one-line forms, the
// announcer and the objective alerts.

export const MatchState = Object.freeze({ Normal: 0, Ended: 1, OneMinute: 2, SableVictory: 3, VertVictory: 4, ArgentVictory: 5 });
// A victory state names the order that holds every shrine (or is last standing).
export const VICTORY_ORDER = Object.freeze({ 3: 1, 4: 3, 5: 2 });
export const MatchFlag = Object.freeze({ FewPlayers: 1, Endless: 2, NoBots: 4 });
export const PlayerFlag = Object.freeze({ Bot: 1, Dead: 2, ArchMagus: 32, Synced: 128 });
export const ShrineKind = Object.freeze({ Normal: 0, Closed: 1, Indestructible: 2 });

export const MATCH_TIMES = Object.freeze({
  expandMs: 8000,
  tenSecondsS: 10,
  alertMs: 3500,
  shrineAlertGapMs: 10000,
  statusEveryMs: 250,
});

export const matchTexts = Object.freeze({
  overYouTop: 'Match over - you top the free for all',
  overTops: (name) => `Match over - ${name} tops the free for all`,
  over: 'Match over',
  overWins: (order) => `Match over - ${order} wins`,
  overDraw: 'Match over - a draw',
  nextIn: (s) => `next match in ${s} s`,
  nextStarting: 'next match starting',
  overDetail: (n) => `Match ${n} is over`,
  overYourTeam: ' - your team won',
  overWon: (order) => ` - ${order} won`,
  overDrawDetail: ' - a draw',
  overNextIn: (s) => `. The next match starts in this arena in ${s} s.`,
  overNextNow: ' now.',
  nextSentence: ' The next match starts in this arena',
  startsAt: (time) => `Starts at ${time}`,
  startsIn: (clock) => `in ${clock}`,
  waitingDetail: (n, time, clock) => `Match ${n} starts at ${time} (in ${clock}): until then nobody can fight or bias a shrine.`,
  lastStandingYou: 'Your team is the last team standing',
  lastStanding: (order) => `${order} is the last team standing`,
  conqueredYou: 'Your team conquered all shrines',
  conquered: (order) => `${order} conquered all shrines`,
  endsIn: (s) => `ends in ${s} s`,
  dmDetail: (order, s) => `Deathmatch: ${order} is the last team with anyone alive - the match ends in ${s} s unless another team has a body up again (a player joining).`,
  conquestDetail: (order, s) => `${order} has conquered all shrines: the match ends in ${s} s unless a shrine is fully restored or ${order}'s shrine is damaged.`,
  inProgress: (n) => `Match ${n} in progress`,
  endlessDetail: 'Matches do not end in this arena.',
  underMinute: 'Under one minute left',
  left: (clock) => `${clock} left`,
  lastMinuteDetail: (n) => `Match ${n}: under one minute left - `,
  ffaEnd: 'then the free for all ends and everyone still in is paid by place',
  dmEnd: 'then a draw unless one team is the last standing',
  conquestEnd: 'then a draw unless a team conquers all shrines',
  playingDetail: (n) => `Match ${n} in progress.`,
  limits: (minutes, kills) => `Time limit ${minutes} min${kills ? `, kill limit ${kills}` : ''}.`,
  guard: (clock) => `Shrines protected ${clock}`,
  guardDetail: (clock) => ` Shrines are protected for ${clock} more: no shrine can be damaged until then (no order can conquer yet).`,
  nextRoundIn: (s) => `next round in ${s} s`,
  nextMapIn: (s) => `next map in ${s} s`,
  goesAlong: (line) => ` ${line} - everyone here goes along.`,
  you: 'you',
  You: 'You',
  youRank: (nth, count) => `You: ${nth} of ${count}`,
  leaders: 'Leaders',
  alive: 'Alive',
  kills: 'Kills',
  captures: 'Captures',
  shrines: 'Shrines',
  holds: 'holds',
  down: 'down',
  // compact and minimal forms
  startsShort: 'Starts ',
  lastStandingShort: (s) => `${s} last standing`,
  conquersShort: (s) => `${s} conquers`,
  winsShort: (s) => `${s} wins`,
  draw: 'Draw',
  protectedShort: 'Protected',
  fallen: (s) => `${s} FALLEN`,
  stones: (n) => `${n} stone${n === 1 ? '' : 's'}`,
  matchN: (n) => `Match ${n}`,
  // announcer
  begun: (n) => `Match ${n} has begun`,
  ffaOverYou: 'Free for all over - you top it!',
  ffaOverTops: (name) => `Free for all over - ${name} tops it`,
  ffaOver: 'Free for all over',
  overYourTeamWins: (order) => `Match over - your team (${order}) wins!`,
  dmAnnounceYou: (s) => `Your team is the last team standing - the match ends in ${s} s`,
  dmAnnounce: (order, s) => `${order} is the last team standing - the match ends in ${s} s`,
  conquestAnnounceYou: (s) => `Your team conquered all shrines - the match ends in ${s} s`,
  conquestAnnounce: (order, s) => `${order} conquered all shrines - the match ends in ${s} s`,
  brokenYou: "Your team's conquest is broken",
  broken: (order) => `${order}'s conquest is broken`,
  oneMinute: 'One minute left',
  secondsLeft: (n) => `${n} seconds left`,
  // alerts
  shrineFallen: 'Your shrine has fallen!',
  shrineAttacked: (bias) => `Your shrine is under attack! ${bias}%`,
  stoneCaptured: (name) => `${name} is being captured!`,
});

// The status box's own titles.
export const matchHudTexts = Object.freeze({
  guardTitle: 'No shrine can be damaged yet: no order can conquer until the protection ends.',
  eventTitle: 'An experience event is on: every experience award here is multiplied.',
  finaleTitle: 'The Chaos Finale: two events at once to end the match - they end together.',
  eventLineTitle: 'A random arena event: it ends on its own.',
  adminTitle: "An administrator's arena effect: it ends on its own.",
  bossLabel: (name) => `${name} health`,
  bossValue: (hp, max) => `${hp} / ${max}`,
  godUncounted: 'Nothing counts here while the Arch Magus is testing.',
  godProtected: "Protected: you can't be hurt, but earn no experience.",
  godWarn: '⚠ ',
});

// The placement of a floating box under the top column (pixels).
// Tags of the effect lines in compact mode: [test, glyph, class].
export const EFFECT_TAGS = Object.freeze([
  [(l) => l.startsWith('Meteor'), '!', 'warn'],
  [(l) => l.startsWith('Bounty: on you'), '◎', 'warn'],
  [(l) => l.startsWith('Bounty'), '◎', ''],
  [(l) => /night|blackout|halloween/i.test(l), '☾', ''],
  [(l) => l.includes('fly'), '↑', ''],
  [(l) => l.includes('paused'), '‖', 'warn'],
  [(l) => l.startsWith('Wild'), 'W', ''],
]);
export const EFFECT_TAG_OTHER = Object.freeze({ glyph: '✦', cls: 'event' });

// The match banner under the top bar.
export const bannerTexts = Object.freeze({
  lastStanding: (order, s) => `${order} is the Last Team Standing! (${s})`,
  conquered: (order, s) => `${order} has Conquered all Shrines! (${s})`,
  oneMinute: 'Under One Minute Remaining',
  over: (n) => `Match over - next match in ${n} s`,
});

// The arena effects' status lines and the toasts of their changes.
export const arenaFxTexts = Object.freeze({
  meteor: (seconds) => `Meteor on you – move! ${seconds} s`,
  bountyOnYou: 'Bounty: on you – everyone hunts you!',
  bounty: (name) => `Bounty: ${name}`,
  fly: (clock) => `Arena: everyone can fly – ${clock}`,
  paused: (clock) => `Arena: spells paused – ${clock}`,
  flyStart: Object.freeze({ text: 'Everyone can fly! Jump rises, Crouch sinks', tone: 'good' }),
  flyEnd: Object.freeze({ text: 'Flight is over', tone: 'warn' }),
  pauseStart: Object.freeze({ text: 'Spells are paused by an admin', tone: 'warn' }),
  pauseEnd: Object.freeze({ text: 'Spells may be cast again', tone: 'good' }),
});

// The arena events' toasts and the finale's banner.
export const eventToastTexts = Object.freeze({
  finaleComing: (name) => `FINALE: ${name} is coming!`,
  finaleNow: (name) => `FINALE: ${name}!`,
  meteorOnYou: 'A meteor is falling on you - MOVE!',
});
export const EVENT_TOAST_TIMES = Object.freeze({
  // An event whose end lies further back than this is gone.
  goneAfterMs: 1000,
  finaleBannerMs: 6000,
  // The meteors already told are forgotten past this many.
  meteorsKept: 50,
});

// What the controller adds to the held scoreboard.
export const boardExtras = Object.freeze({
  touchNote: 'Tap the board or TAB to close',
  // The own row is scrolled this far past the board's bottom edge.
  mineMarginPx: 40,
});

// Event mark kinds from the server. A pulse mark names the monster that
// pulses (its target id); every other kind is a falling meteor.
export const EventMarkKind = Object.freeze({ Pulse: 2 });
