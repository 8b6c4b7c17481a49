// What a shared match result names by number: how the match ended and the
// personal-best statistics. The Chronicle reads the same codes.
import { recordCategoryTable } from '../../../engine/src/arenaEventsTable.js';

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
