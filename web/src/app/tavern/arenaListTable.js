// The words and numbers of the tavern's arena list: match lines, level
// ranges and guards, team labels, row details and the preview pictures.

export const SummaryFlag = Object.freeze({ Endless: 2, CaptureTheFlag: 8, Empty: 16, NoTeamScore: 32, FreeForAll: 128 });
export const MatchState = Object.freeze({ Normal: 0, Ended: 1, LastMinute: 2 });
// The victory states and the order each names.
export const victoryOrders = Object.freeze({ 3: 1, 4: 3, 5: 2 });
export const TeamKind = Object.freeze({ Playing: 0, Closed: 1, Holds: 2 });

export const LAST_MINUTE_S = 60;
export const GOD_CLASS = 4;
export const NEW_MAP_FIRST = 101;
export const NEW_MAP_LAST = 170;
export const PLAYER_MADE_SUMMARY_FIRST = 180;
export const PLAYER_MADE_SUMMARY_LAST = 199;
export const LEVEL_SPREAD = 3;

export const WATCH_STATUS_MS = 4000;
export const REDRAW_MS = 1000;

// "… - within 5 levels of the strongest", or that alone, at the end of a
// listing's about text.
export const LEVEL_GAP = /(?:^| - )within (\d+) levels of the strongest$/;
export const PLAYER_MADE_NAME = /^Player-made:\s*/;
export const PLAYER_MADE_BY = /^Player-made by (.+?)(?= - |$)/;

export const PREVIEWS_INDEX = '/game-derived/previews.json';
export const PREVIEWS_KEEP_MS = 5 * 60 * 1000;
export const previewSrc = (grid, v, double = false) => `/game-derived/previews/${grid}${double ? '@2x' : ''}.webp?v=${encodeURIComponent(String(v))}`;

const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;

export const matchTexts = Object.freeze({
  labels: Object.freeze({ kills: 'Kills', captures: 'Captures', teams: 'Teams', shrines: 'Shrines' }),
  freeForAll: 'Free for all',
  kills: (k) => `${k} kills`,
  killsOf: (k, limit) => `${k}/${limit} kills`,
  captured: (n) => `${n} captured`,
  holds: 'holds',
  closed: 'closed',
  down: 'down',
  bias: (b) => `${b}%`,
  team: (name, players, bots, score) => `${name} ${plural(players, 'player')}${bots ? ` + ${plural(bots, 'bot')}` : ''}${score ? ` (${score})` : ''}`,

  overFfa: 'Match over',
  overWin: (order) => `Match over - ${order} wins`,
  overDraw: 'Match over - a draw',
  nextIn: (n) => `next in ${n} s`,
  nextStarting: 'next starting',
  overDetail: (match, n, teams) => `Match ${match} is over; the next starts ${n > 0 ? `in ${n} s` : 'now'}. ${teams}`,

  endsIn: (n) => `ends in ${n} s`,
  lastStanding: (order) => `${order} is the last team standing`,
  lastStandingDetail: (order, n, teams) => `${order} is the last team with anyone alive: the match ends in ${n} s. ${teams}`,
  conquered: (order) => `${order} conquered all shrines`,
  conqueredDetail: (order, n, teams) => `${order} has conquered all shrines: the match ends in ${n} s unless a shrine is restored. ${teams}`,

  inProgress: (match) => `Match ${match} in progress`,
  endlessDetail: (teams) => `Matches do not end in this arena. ${teams}`,

  waiting: 'Waiting for players',
  limitClock: (clock) => `${clock} limit`,
  emptyDetail: (sentence) => `Nobody is here: a match starts when you join. ${sentence}`,

  left: (clock) => `${clock} left`,
  lastMinute: 'Under one minute left',
  lastMinuteDetail: (match, teams) => `Match ${match}: under one minute left. ${teams}`,
  playingDetail: (match, sentence, teams) => `Match ${match} in progress. ${sentence} ${teams}`,
  limitSentence: (minutes, kills) => `Time limit ${minutes} min${kills ? `, kill limit ${kills}` : ''}.`,

  event: (name) => `Event: ${name}`,
  finale: (name) => `Finale: ${name}`,
  eventSoon: (label, clock) => `${label} in ${clock}`,
  eventNow: (label, clock) => `${label} – ${clock} left`,
});

export const levelTexts = Object.freeze({
  range: (min, max) => `Lv ${min}–${max}`,
  single: (avg) => `Lv ${avg}`,
  title: (avg, min, max) => `Average level ${avg}${min !== max ? ` (${min} to ${max})` : ''}, players and bots`,
});

export const guardTexts = Object.freeze({
  capRefusal: (cap) => `This match is for level ${cap} and below (its maker's limit) - make your own match or pick another.`,
  gapRefusal: (kind, limit, gap) => `This ${kind} is for level ${limit} and below right now (within ${gap} levels of the strongest player in it) - make your own match or pick another.`,
  nowTag: (max) => `Lv 1-${max} now`,
  nowTitle: (max, gap, highest, cap) => `Level ${max} and below right now: within ${gap} levels of the strongest player in it (level ${highest}).${cap ? ` Its maker capped it at ${cap}.` : ''}`,
  capTag: (max) => `Lv 1-${max}`,
  capTitle: (max, gap) => `Level ${max} and below: its maker's limit.${gap ? ` Also within ${gap} levels of the strongest player in it.` : ''}`,
  outTitle: (title, name, level) => `${title} ${name} is level ${level}.`,
});

export const rowTexts = Object.freeze({
  open: 'Open',
  endless: 'Endless',
  none: '—',
  privateOwn: (left, code) => `Private: ${left} left, code ${code}`,
  privateOther: 'Private (invite-only)',
  playerMade: 'Player-made',
  anyoneMayJoin: (about) => `${about}: anyone may join`,
  noBots: 'No bots this match',
  aPlayer: 'a player',
  newMap: '(new)',
  newMapTitle: 'A new map, made for Menhirwarden',
  detailJoin: ' · ',
});

export const teamTexts = Object.freeze({
  closed: (short) => `${short}  closed`,
  count: (short, bodies, per) => `${short}  ${bodies}/${per}`,
});
