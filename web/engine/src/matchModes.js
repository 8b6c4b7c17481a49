// Recognising a match mode from an arena's rule word, and the arena titles
// that name it.

import { MatchMode, RuleFlag, matchModes } from './matchModesTable.js';

export { MatchMode, RuleFlag, matchModes };

export function modeById(id) {
  return matchModes[id] ?? matchModes[MatchMode.Conquest];
}

export function modeByKey(key) {
  return matchModes.find((m) => m.key === key);
}

export function modeFromRules(rules) {
  const word = Number(rules) >>> 0;
  if (word & RuleFlag.Warfront) return MatchMode.Epic;
  if (word & RuleFlag.CaptureTheFlag) return MatchMode.CaptureTheFlag;
  const escort = RuleFlag.TwoTeams | RuleFlag.NoShrineBiasing;
  if ((word & escort) === escort) return MatchMode.Escort;
  if (word === 0) return MatchMode.Conquest;
  const exact = matchModes.find((m) => m.id !== MatchMode.Custom && m.rules === word);
  return exact ? exact.id : MatchMode.Custom;
}

export function titleWithMode(title, modeId) {
  const mode = modeById(modeId);
  const lower = String(title).toLowerCase();
  if (lower.includes(`(${mode.short.toLowerCase()})`) || lower.includes(`(${mode.long.toLowerCase()})`)) return title;
  return `${title} (${mode.short})`;
}
