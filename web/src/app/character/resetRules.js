// What resetting a character's research or its stats would do, and why it
// may be refused. Pure: the boxes preview with these, the server decides.

import { ARCH_MAGUS } from '../../../engine/src/game/classes/classesTable.js';
import { classById } from '../../../engine/src/game/classes/classes.js';
import { statBase } from '../../../engine/src/game/characterConstants.js';
import { fitCharacter, impliedBonusPicks, picksLeft, picksUsed } from '../../../engine/src/rules/progressionRules.js';
import { STAT_NAMES, statValue } from '../../../engine/src/rules/vitals.js';
import { listLabel } from '../../../engine/src/game/spells/spellNames.js';
import { UNLIMITED_RESETS, resetTexts as T } from './sanctumTable.js';

const listsOf = (character) => [...(character?.lists ?? [])].map((l) => Number(l) || 0);
const levelsOf = (character) => [...(character?.listLevels ?? [])].map((l) => Number(l) || 0);

// The record as the rules read it: the ten stats 80 when missing, and the
// grant of picks beyond the level rule when there is one.
function rulesInput(character) {
  const lists = listsOf(character);
  const listLevels = levelsOf(character);
  const input = {
    class: character.class,
    level: character.level,
    experience: character.experience ?? 0,
    lists,
    listLevels,
    spellKeys: (character.spellKeys ?? []).map((k) => (typeof k === 'object' && k !== null ? k.spell : k) || 0),
    spellPicks: character.spellPicks ?? 0,
  };
  for (const name of STAT_NAMES) input[name] = statValue(character, name);
  const bonus = impliedBonusPicks(input.level, lists, listLevels, input.spellPicks);
  if (bonus !== 0) input.bonusPicks = bonus;
  return input;
}

// {ok: false, reason} or {ok: true, preview, lines}. `book` (optional) names
// the lists and spells and tells which readied spells stay known.
export function researchResetPreview(character, book, { statRules, maxLevel } = {}) {
  if (character?.class === ARCH_MAGUS) return { ok: false, reason: T.archResearch };
  const input = rulesInput(character);
  if (picksUsed(input.lists, input.listLevels) === 0) return { ok: false, reason: T.noResearch };
  const limit = Math.max(Number(maxLevel) || 0, input.level);
  const { report } = fitCharacter(input, { listLevels: input.lists.map((l) => (l ? 1 : 0)) }, book, { statRules, maxLevel: limit });
  const usedBefore = picksUsed(input.lists, input.listLevels);
  const above = input.lists
    .map((list, i) => ({ list, level: input.listLevels[i] }))
    .filter((l) => l.list && l.level > 1);
  const preview = {
    refunded: usedBefore - report.picks.used,
    picksBefore: picksLeft(input.level, input.lists, input.listLevels, input.bonusPicks ?? 0),
    picksAfter: report.picks.to,
    lists: above,
    cleared: report.clearedKeys,
    lost: report.lost,
  };
  const file = book?.file;
  const now = above.map((l) => `${listLabel(l.list, file)} ${l.level}`).join(', ');
  const names = preview.cleared.map((k) => book?.get(k.spell)?.name || T.unknownSpell(k.spell)).join(', ');
  const lines = [
    T.linesBack(input.level, classById(input.class)?.name ?? '', now),
    T.linesPicks(preview.refunded, preview.picksAfter),
    preview.cleared.length ? T.linesCleared(names) : T.linesStay,
    T.linesLoadouts,
    T.linesKept,
  ];
  return { ok: true, preview, lines };
}

// The stat points a character has spent: `statSpent` when the record has
// it, else each stat's excess over 80.
export function statPointsSpentBy(character) {
  if (Array.isArray(character?.statSpent)) return character.statSpent.reduce((n, v) => (v > 0 ? n + v : n), 0);
  return STAT_NAMES.reduce((n, name) => n + Math.max(0, statValue(character, name) - statBase), 0);
}

// {blocked (a refusal or ""), left (the count text, "" when unlimited)}.
export function statResetState(character) {
  const resets = character?.statResets;
  const unlimited = resets === undefined || resets === null || resets === UNLIMITED_RESETS;
  const left = unlimited ? '' : T.resetsLeft(resets);
  let blocked = '';
  if (character?.class === ARCH_MAGUS) blocked = T.archStats;
  else if (statPointsSpentBy(character) === 0) blocked = T.noStats;
  else if (!unlimited && resets <= 0) blocked = T.noResets;
  return { blocked, left };
}
