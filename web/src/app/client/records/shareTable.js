// What a shared match result names by number: how the match ended and the
// personal-best statistics. The Chronicle reads the same codes.
import { recordCategoryTable } from '../../../../engine/src/game/matches/arenaEventsTable.js';

// The `reason` a match ended with; any other value means an administrator
// ended it.
export const MatchEndReason = Object.freeze({
  Conquest: 0,
  TimeLimit: 1,
  KillLimit: 2,
  LastStanding: 4,
  Escorted: 5,
  Held: 6,
  Marches: 7,
});

// The personal-best statistics (id, code, label, lowerIsBetter) are the
// match-record categories: one table, bit code - 1 of a best mask.
export const personalBestStats = recordCategoryTable;

export function personalBestStat(code) {
  return personalBestStats.find((s) => s.code === code);
}

// What the card says for each end reason; LastStanding depends on whether
// someone was left, any reason not listed is an administrator's ending.
export const endReasonTexts = Object.freeze({
  [MatchEndReason.Conquest]: 'Shrine victory',
  [MatchEndReason.TimeLimit]: 'Time limit',
  [MatchEndReason.KillLimit]: 'Kill limit',
  [MatchEndReason.Escorted]: 'Escorted the Keystone Cradle',
  [MatchEndReason.Held]: 'Held the Keystone Cradle',
  [MatchEndReason.Marches]: 'Held the marches',
});
export const LAST_STANDING_TEXTS = Object.freeze({ winner: 'Last team standing', none: 'Nobody left standing' });
export const ADMIN_ENDED_TEXT = 'Ended by an administrator';

// `shareDo` actions.
export const ShareAction = Object.freeze({ State: 0, Image: 1, Link: 2, Discord: 3 });

export const cardPalette = Object.freeze({
  night: '#121923',
  text: '#e2e9e6',
  soft: '#b4c3c7',
  muted: '#91a4ab',
  moon: '#90d9dd',
  moonLight: '#daf8ef',
  bone: '#f5f1dd',
  panel: '#121923c4',
  panelEdge: '#77868c8c',
  trim: '#77868cb3',
  trimDark: '#414a50',
  line: '#77868c59',
  me: '#90d9dd29',
  stripe: '#e2e9e60a',
  best: '#ffc9a0',
  bestSoft: '#ffc9a01c',
  teams: Object.freeze(['#b4c3c7', '#eca875', '#b9a6e2', '#bce1a5']),
});

export const CARD_WIDTH = 1200;
export const CARD_HEIGHT = 630;
export const CARD_ART = Object.freeze({ background: '/mw/share/card-bg.webp', logo: '/mw/share/logo.png' });
export const CARD_FONT = '"Source Serif 4"';
export const CARD_FALLBACK_FONTS = 'Georgia, "Times New Roman", serif';
export const CARD_ROWS = 11;

const plural = (n, one, many = `${one}s`) => (n === 1 ? one : many);

export const cardTexts = Object.freeze({
  ffaTop: (name) => `${name} tops the free for all!`,
  ffaOver: 'The free for all is over!',
  prevails: (order) => `${order} prevails!`,
  draw: 'The match was a draw!',
  seconds: (n) => `${n} s`,
  minutes: (n) => `${n} min`,
  of: (limit) => ` of ${limit}`,
  rankOf: (rank, of) => `${rank} of ${of}`,
  levelLine: (level, cls) => `Level ${level} ${cls}`,
  ofTeam: (team) => ` of ${team}`,
  figures: Object.freeze(['Kills', 'Deaths', 'Raises', 'Damage', 'Healing']),
  score: (n) => `Score ${n}`,
  newBest: (n) => (n === 1 ? 'NEW PERSONAL BEST' : `${n} NEW PERSONAL BESTS`),
  was: (previous) => `(was ${previous})`,
  more: (n) => `+${n} MORE`,
  ffa: 'Free for all',
  mages: (n, t) => `${t} ${plural(n, 'mage')}`,
  botsAside: (n, t) => ` (${t} ${plural(n, 'bot')})`,
  killsByPlayers: (n, t) => `${t} ${plural(n, 'kill')} by players`,
  killsRaises: (k, r, kt, rt) => `${kt} ${plural(k, 'kill')} · ${rt} ${plural(r, 'raise')}`,
  players: (n, t) => `${t} ${plural(n, 'player')}`,
  bots: (n, t) => `${t} ${plural(n, 'bot')}`,
  nobody: 'nobody',
  heads: Object.freeze([['#', 650, 'right'], ['MAGE', 680, 'left'], ['CLASS', 856, 'left'], ['SCORE', 1012, 'right'], ['K', 1056, 'right'], ['D', 1100, 'right'], ['R', 1140, 'right']]),
  noRows: 'No players: bots only.',
  morePlayers: (n, t) => `+ ${t} more ${plural(n, 'player')}`,
  moreBots: (n, t) => `+ ${t} ${plural(n, 'bot')}`,
  call: 'Play free in your browser',
  months: Object.freeze(['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec']),
});

export const shareDialogTexts = Object.freeze({
  heading: 'Share results',
  close: 'Close',
  preparing: 'Getting your results ready...',
  cannotShare: "These results can't be shared.",
  copyImage: 'Copy image',
  saveImage: 'Save image',
  downloadImage: 'Download image',
  copyLink: 'Copy link',
  postDiscord: 'Post to Discord',
  linkLabel: 'Link to these results',
  cardLabel: 'The results card',
  note: "The picture and the link show the real players of this match (bots are only counted). The link's page is public, needs no sign-in and is kept for 90 days.",
  copied: 'Picture copied: paste it into Discord (Ctrl+V).',
  copyFailedSaved: "This browser can't copy pictures: saved it instead.",
  savedForDiscord: 'Saved the picture: attach it to a Discord message.',
  saved: 'Saved the picture.',
  linkCopied: 'Link copied: paste it into Discord to show the card.',
  copyLinkByHand: 'Copy the link below (Ctrl+C).',
  posting: 'Posting to Discord...',
  posted: 'Posted to the Discord results channel.',
  sharedBy: (who) => `Shared by ${who}`,
  postTitle: 'Post the card to the Discord results channel (once per match)',
  ownPostLink: "Your post's link",
  postLinkOf: (who) => `${who}'s link`,
  someonePosted: (who) => `${who} posted this match to Discord.`,
  fileName: (id) => `menhirwarden-results-${id}.png`,
  // The share button of a match elsewhere (the Chronicle's scoreboard).
  share: 'Share',
  shareTitle: 'Copy a picture of these results, a link to them, or post them to Discord',
});
// How long a downloaded picture's object link lives.
export const OBJECT_URL_MS = 10000;
