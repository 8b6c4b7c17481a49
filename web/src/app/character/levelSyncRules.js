// Level sync: playing as a lower level beside lower-level friends. The
// label of the Play as button and what the level sync panel offers. Pure.

import { ARCH_MAGUS } from '../../../engine/src/game/classes/classesTable.js';
import { syncTexts as T } from './sanctumTable.js';
import { realLevelOf } from './spells/slotRules.js';

// {text, title, synced} of a character's Play as button.
export function levelSyncLabel(character) {
  const level = character?.level ?? 0;
  const real = realLevelOf(character);
  if (real > level) return { text: T.label(level, real), title: T.syncedTitle(level, real), synced: true };
  const title = character?.class === ARCH_MAGUS ? T.archTitle : T.title(level);
  return { text: T.plainLabel(level), title, synced: false };
}

// What the panel shows for a character: `kind` "none" (no character),
// "arch", "first" (level 1, nothing lower) or "choose", with the real
// level, whether it is synced, and for "choose" the levels offered (the
// real level − 1 down to 1) and the one selected.
export function levelSyncView(character) {
  if (!character) return { kind: 'none' };
  const level = character.level ?? 0;
  const real = realLevelOf(character);
  const synced = real > level;
  const base = { real, level, synced };
  if (character.class === ARCH_MAGUS) return { kind: 'arch', ...base };
  if (real <= 1) return { kind: 'first', ...base };
  const levels = [];
  for (let x = real - 1; x >= 1; x--) levels.push(x);
  return { kind: 'choose', ...base, levels, selected: synced ? level : real - 1 };
}
