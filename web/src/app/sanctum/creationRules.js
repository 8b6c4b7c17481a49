// The choices of character creation: the classes an account may make, what
// each is told with, the stat hint and the name rule. Pure.

import { ARCH_MAGUS, newClasses } from '../../../engine/src/game/classes/classesTable.js';
import { classById } from '../../../engine/src/game/classes/classes.js';
import { characterNameRule, statBase } from '../../../engine/src/game/characterConstants.js';
import { validCharacterName, withArticle } from '../../../engine/src/game/character.js';
import { archMagusTemplate, defaultCastDelayMs, defaultLevelCap, defaultStatRules } from '../../../engine/src/rules/progressionRules.js';
import { healthWithPerks } from '../../../engine/src/rules/statEffects.js';
import { describeStats, fixed } from '../../../engine/src/rules/statTexts.js';
import { maxSpellPoints, STAT_NAMES } from '../../../engine/src/rules/vitals.js';
import { spellPointStats } from '../../../engine/src/rules/vitalsTable.js';
import { listLabel } from '../../../engine/src/game/spells/spellNames.js';
import { classBlurbs, creationTexts as T } from '../character/sanctumTable.js';

const BASE_CLASSES = [0, 1, 2, 3];

// The four base classes, then the Arch Magus, the Druid and the Bard as the
// account may make them.
export function creatableClasses(client) {
  const out = [...BASE_CLASSES];
  if (client?.mayCreateGod) out.push(ARCH_MAGUS);
  if (client?.mayCreateDruid) out.push(5);
  if (client?.mayCreateBard) out.push(6);
  return out;
}

export const isTrial = (cls) => newClasses.includes(cls);

export function classBlurb(cls) {
  const blurb = classBlurbs[cls] ?? '';
  return isTrial(cls) ? `${blurb}${T.trialSentence}` : blurb;
}

// The Arch Magus's tag: who made it possible.
export function extraTag(client) {
  if (client?.isAdmin) return '(admin)';
  if (client?.isGodTester) return '(tester)';
  return '(Arch Magus Arena event)';
}

// Health and spell points at level 1 with every stat 80, or at the level
// limit with every stat 200 for the Arch Magus.
export function classVitals(cls, { maxLevel = defaultLevelCap, statRules = defaultStatRules } = {}) {
  if (cls === ARCH_MAGUS) {
    const t = archMagusTemplate(maxLevel);
    return { level: t.level, health: healthWithPerks(cls, t.level, t, statRules), spellPoints: fixed(maxSpellPoints(cls, t.level, t)) };
  }
  const stats = Object.fromEntries(STAT_NAMES.map((n) => [n, statBase]));
  return { level: 1, health: healthWithPerks(cls, 1, stats, statRules), spellPoints: fixed(maxSpellPoints(cls, 1, stats)) };
}

// The summary line: `plain` for the plain form's words.
export function classSummary(cls, rules, plain = false) {
  const v = classVitals(cls, rules);
  if (cls === ARCH_MAGUS) {
    return plain ? `Level ${v.level}: health ${v.health}, spell points ${v.spellPoints}`
      : `Level ${v.level} • Health ${v.health} • Spell points ${v.spellPoints}`;
  }
  return plain ? `Health ${v.health}, spell points ${v.spellPoints} at level 1`
    : `Health ${v.health} • Spell points ${v.spellPoints} at level 1`;
}

// The lists line from the spell book (or nothing without one).
export function classListsLine(cls, book, plain = false) {
  if (cls === ARCH_MAGUS) return plain ? T.archListsPlain : T.archListsPainted;
  if (!book) return '';
  const names = book.classLists(cls).filter((id) => id > 0).map((id) => listLabel(id, book.file));
  return names.length ? T.lists(names.join(', ')) : '';
}

// The classes offered, as both forms show them.
export function classOffers(client, rules = {}) {
  const tag = extraTag(client);
  return creatableClasses(client).map((id) => ({
    id,
    name: classById(id)?.name ?? '',
    blurb: classBlurb(id),
    extra: id === ARCH_MAGUS,
    trial: isTrial(id),
    extraTag: tag,
    stats: classSummary(id, rules),
  }));
}

// The plain form's Arch Magus note, or nothing for an administrator.
export function archNote(client) {
  if (client?.isAdmin) return '';
  return client?.isGodTester ? T.archTester : T.archEvent;
}

const lower = (text) => text.toLowerCase();

// The stat hint as parts: `text` pieces and `stat` pieces ({text, title})
// that the form titles with their tips.
export function statHintParts(cls, { statRules = defaultStatRules, castDelayMs = defaultCastDelayMs } = {}) {
  if (cls === ARCH_MAGUS) return [{ text: T.archHint }];
  const aClass = withArticle(classById(cls)?.name ?? 'character');
  const stats = Object.fromEntries(STAT_NAMES.map((n) => [n, statBase]));
  const rows = describeStats(cls, 1, stats, statRules, castDelayMs);
  const spellStats = new Set((spellPointStats[cls]?.stats ?? []).map((s) => s.name));
  const rank = (row) => (spellStats.has(row.name) ? 0 : row.name === 'constitution' ? 1 : row.name === 'quickness' ? 2 : 3);
  const active = rows.filter((r) => r.active).sort((a, b) => rank(a) - rank(b));
  const inactive = rows.filter((r) => !r.active);
  const parts = [{ text: T.hintHead(aClass) }];
  active.forEach((row, i) => {
    if (i > 0) parts.push({ text: ', ' });
    parts.push({ text: `${lower(row.label)} (${row.short})`, title: row.tip, stat: row.name });
  });
  if (inactive.length) {
    const verb = inactive.length > 1 ? 'have' : 'has';
    parts.push({ text: `; ${inactive.map((r) => lower(r.label)).join(', ')} ${verb} no effect for ${aClass}.` });
  } else {
    parts.push({ text: '.' });
  }
  parts.push({ text: T.hintTail });
  return parts;
}

// The refusal of a name (after trimming), or nothing for a good one.
export function nameRefusal(name) {
  return validCharacterName(String(name ?? '').trim()) ? undefined : T.nameRefused(characterNameRule);
}
