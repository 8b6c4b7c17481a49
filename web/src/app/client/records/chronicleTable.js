// The Chronicle's words.
import { MatchEndReason } from './shareTable.js';

export const ChronicleFlag = Object.freeze({ Recording: 1, ArchMagus: 2 });
export const EntryFlag = Object.freeze({ FreeForAll: 1 });
// A shrine of this kind is no order's.
export const NO_SHRINE_KIND = 1;
export const INDESTRUCTIBLE_KIND = 2;

export const endReasonTexts = Object.freeze({
  [MatchEndReason.Conquest]: 'all shrines conquered',
  [MatchEndReason.TimeLimit]: 'time limit',
  [MatchEndReason.KillLimit]: 'kill limit',
  [MatchEndReason.Escorted]: 'escorted the Keystone Cradle',
  [MatchEndReason.Held]: 'held the Keystone Cradle',
  [MatchEndReason.Marches]: 'held the marches',
});

export const chronicleTexts = Object.freeze({
  heading: 'Chronicle',
  headingOf: (name) => `Chronicle of ${name}`,
  loading: 'Loading…',
  close: 'Close',
  note: 'Counted matches only (won, lost or drawn - not those left early). Times are your own. A match opens its final scoreboard.',
  lastStanding: 'last team standing',
  nobodyStanding: 'nobody left standing',
  byAdmin: 'ended by an administrator',
  freeForAll: 'Free for all',
  everyone: 'Everyone',
  status: (level, cls, tail) => `Level ${level} ${cls}${tail}`,
  statusCount: (total, kept) => ` · ${total} of the last ${kept} counted matches`,
  recordingOff: ' · recording is off for now',
  unavailable: (message) => `The Chronicle is unavailable: ${message}`,
  archMagus: 'An Arch Magus keeps no Chronicle: its matches are not counted.',
  bests: 'Personal bests',
  noBests: 'Your bests appear after your first counted match.',
  bestSet: (date, old) => `Set ${date}${old ? ' (before the Chronicle)' : ''}`,
  noMatches: 'No matches yet. A match counts when you are in it at its end, after 5 minutes in it (or half a short match), with enough mages in the arena.',
  noMatchesOff: 'No matches kept, and the Chronicle is switched off for now.',
  matchesLabel: 'Matches, newest first',
  openTitle: (stamp) => `Open the final scoreboard - ${stamp}`,
  arena: (id) => `Arena ${id}`,
  matchNo: (n) => ` match ${n}`,
  best: 'Best!',
  bestTitle: (labels) => `Personal best: ${labels}`,
  played: (played, duration) => `${played} played${duration ? ` of ${duration}` : ''}`,
  level: (n) => `level ${n}`,
  eventChip: 'Arena event',
  featChip: 'Feat earned',
  questChip: 'Quest finished',
  questPoints: (n) => ` +${n} quest points`,
  back: '‹ Back to the Chronicle',
  loadingBoard: 'Loading the scoreboard…',
  boardUnavailable: (message) => `The scoreboard is unavailable: ${message}`,
  you: (result, place) => `You: ${result}, ${place}`,
  columns: Object.freeze(['#', 'Name', 'Class', 'Team', 'Score', 'Kills', 'Deaths', 'Raises', 'Damage', 'Healing', 'Shrine', 'Pools']),
  optionalColumns: Object.freeze(['Class', 'Damage', 'Healing', 'Shrine', 'Pools']),
  youTag: ' (you)',
  botTag: ' bot',
  godTag: ' GOD',
  downTag: (n) => ` (${n} down)`,
});
