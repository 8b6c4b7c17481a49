// What the spellbook says about one spell: its name, type, description
// lines with the caster's costs, its scope tag and its cost tag.
import { spellTipLines, spellTypeDisplayName, spellTypeName } from '../../../../engine/src/spells/spellText.js';
import { spellCostsFor, targetLine, scopeKind } from '../../../../engine/src/spells/phrases.js';
import { hundredthsText, COST_SCALE } from '../../../../engine/src/rules/vitals.js';
import { isGrandRebirth, rebirthSettings } from '../../../../engine/src/game/spells/spellRanks.js';
import { companionName } from '../../../../engine/src/spells/spellText.js';
import { spiritCompanionSpell } from '../../../../engine/src/game/classes/druidTable.js';
import { readiedTexts as T } from './spellbookTable.js';

// The spell's name as the screens show it ("#{id}" when unknown); the
// Spirit Companion names its chosen form.
export function spellName(book, id, companion) {
  const s = book?.get(id);
  if (!s) return `#${id}`;
  return id === spiritCompanionSpell && companion !== undefined ? companionName(s.name, companion) : s.name;
}

export const typeName = (book, id) => spellTypeDisplayName(book?.get(id)?.type) ?? 'spell';
export const typeKey = (book, id) => spellTypeName(book?.get(id)?.type) ?? 'spell';

// The caster's costs of a spell in hundredths, or nothing.
export function costsOf(book, id, character, tuning) {
  try {
    return spellCostsFor(book, id, { lists: character?.lists ?? [], class: character?.class, costs: tuning, level: character?.level ?? 1 });
  } catch {
    return undefined;
  }
}

// The description lines of a spell with the caster's costs.
export function descriptionLines(book, id, character, tuning) {
  if (!book?.get(id)) return [];
  return spellTipLines(book, id, costsOf(book, id, character, tuning));
}

// The short scope of a spell ("self", "ally"...), or ''.
export function scopeTag(book, id) {
  const line = book?.get(id) ? targetLine(book, book.get(id)) : undefined;
  return line ? scopeKind(line) : '';
}

// "{sp} SP", or "all SP" for a spell that takes all spell points.
export function costTag(costs, id) {
  if (isGrandRebirth(id) && rebirthSettings().costSpellPointsPct >= 100) return T.allSp;
  return costs ? T.sp(hundredthsText(costs.sp / COST_SCALE)) : '';
}
