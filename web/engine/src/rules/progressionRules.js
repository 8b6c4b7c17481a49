// The character rules the screens preview with before anything is sent:
// levels and experience, list research and its picks, stat points, readied
// slots, the Arch Magus test character and `fitCharacter`, which applies a
// set of changes to a character record and reports every consequence. Also
// the server's stat rules as the screens and casting read them, and the
// experience a match counts. The server stays the judge of every change.

import { defaultMaxLevel, levelCap, statBase, statCap } from '../game/characterConstants.js';
import { maxSpellPoints, statValue, STAT_NAMES } from './vitals.js';
import { healthWithPerks, statEffectsOn } from './statEffects.js';
import {
  archMagusStat, baseReadiedSlots, bonusPickLevels, bonusPicksRange, bonusStatsRange, experienceCeiling,
  experienceKindLabels, highLevelExperience, highestListLevel, levelExperienceHundreds, listLevelsPerPick,
  listSlotCount, readiedKeyCount, statPointsPerLevel, storedStatMax, storedStatMin,
} from './progressionRulesTable.js';
import { ARCH_MAGUS } from '../game/classes/classesTable.js';

export { experienceCeiling, experienceKindLabels };

export const defaultCastDelayMs = 500;

export const defaultStatRules = Object.freeze({
  enabled: true,
  quicknessCastPct: 3,
  quicknessAreaPct: 2.5,
  disciplineEffectPct: 3,
  disciplineFatiguePct: 3,
  memorySlotAt1: 120,
  memorySlotAt2: 160,
  mentalBarrierPct: 10,
  penetrateMindPct: 50,
  stunningForceChance: 10,
  stunningForceMs: 300,
  energizedBoltsPct: 5,
  bleedResistance1Pct: 10,
  bleedResistance2Pct: 20,
  exceptionalHealthPct: 5,
});

// The level cap held until the server sends its rules.
export const defaultLevelCap = levelCap;

export function statRulesFromServer(message) {
  const rules = {
    enabled: (message.flags & 1) !== 0,
    quicknessCastPct: message.quicknessCast / 100,
    quicknessAreaPct: message.quicknessArea / 100,
    disciplineEffectPct: message.disciplineEffect / 100,
    disciplineFatiguePct: message.disciplineFatigue / 100,
    memorySlotAt1: message.memorySlotAt1,
    memorySlotAt2: message.memorySlotAt2,
    mentalBarrierPct: message.mentalBarrierPct,
    penetrateMindPct: message.penetrateMindPct,
    stunningForceChance: message.stunningForceChance,
    stunningForceMs: message.stunningForceMs,
    energizedBoltsPct: message.energizedBoltsPct,
    bleedResistance1Pct: message.bleedResistance1Pct,
    bleedResistance2Pct: message.bleedResistance2Pct,
    exceptionalHealthPct: message.exceptionalHealthPct,
  };
  return { maxLevel: message.maxLevel || defaultMaxLevel, castDelayMs: message.castDelayMs, rules };
}

// Objective experience counts only up to the combat experience.
export function matchExperience({ combat, objective, bonus }) {
  const c = Math.max(0, combat);
  return c + Math.min(Math.max(0, objective), c) + Math.max(0, bonus);
}

const finite = (value) => typeof value === 'number' && Number.isFinite(value);
const whole = (value, fallback) => (finite(value) ? Math.trunc(value) : fallback);
const clamp = (value, lo, hi) => Math.min(Math.max(value, lo), hi);

// The label of an experience gain's kind ("kill", "match bonus"…), or
// nothing for an unknown kind.
export function experienceKindLabel(kind) {
  return Number.isInteger(kind) ? experienceKindLabels[kind] : undefined;
}

// --- Levels and experience.

// The experience at which a level begins.
export function experienceForLevel(level) {
  if (!finite(level) || level <= 1) return 0;
  const n = Math.min(Math.trunc(level), levelCap);
  if (n <= levelExperienceHundreds.length) return levelExperienceHundreds[n - 1] * 100;
  return highLevelExperience.base + highLevelExperience.step * (n - 4) * (n - 3);
}

// The level that experience reaches, counting up from `from`, never past
// the limit (nor the level cap).
export function levelForExperience(experience, from = 1, limit = levelCap) {
  const top = Math.min(finite(limit) ? limit : levelCap, levelCap);
  const xp = finite(experience) ? experience : 0;
  let level = Math.max(1, whole(from, 1));
  while (level < top && xp >= experienceForLevel(level + 1)) level += 1;
  return level;
}

// Where experience stands within a level: {start, next, into, span,
// fraction, max}; at the limit the bar is full.
export function levelProgress(experience, level, limit = levelCap) {
  const top = Math.min(finite(limit) ? limit : levelCap, levelCap);
  const start = experienceForLevel(level);
  const max = level >= top;
  const next = max ? start : experienceForLevel(level + 1);
  const span = Math.max(1, next - start);
  const into = Math.max(0, (finite(experience) ? experience : 0) - start);
  return { start, next, into, span, fraction: max ? 1 : Math.min(1, into / span), max };
}

// --- Spell-list research.

// Picks a level grants: one per level, one more at each bonus-pick level,
// plus the grants beyond the rule.
export function picksAllowed(level, bonusPicks = 0) {
  const l = finite(level) ? level : 1;
  const reached = bonusPickLevels.filter((at) => l >= at).length;
  return Math.max(0, l + reached + (finite(bonusPicks) ? bonusPicks : 0));
}

// A list at level 1 has cost nothing; each pick took it two levels on.
export function picksUsed(lists = [], listLevels = []) {
  let used = 0;
  (lists ?? []).forEach((list, i) => {
    if (!list) return;
    const level = listLevels?.[i];
    if (finite(level) && level > 0) used += Math.floor(level / listLevelsPerPick);
  });
  return used;
}

export function picksLeft(level, lists, listLevels, bonusPicks = 0) {
  return Math.max(0, picksAllowed(level, bonusPicks) - picksUsed(lists, listLevels));
}

// The grant that makes the server's count of unspent picks agree with the
// level rule; the screens carry it as `bonusPicks` when it is not 0.
export function impliedBonusPicks(level, lists, listLevels, spellPicks) {
  return (finite(spellPicks) ? spellPicks : 0) + picksUsed(lists, listLevels) - picksAllowed(level);
}

// The list levels after one pick spent on list slot `index`.
export function researchList(listLevels, index) {
  const out = [...(listLevels ?? [])];
  const current = finite(out[index]) && out[index] > 0 ? out[index] : 1;
  out[index] = Math.min(highestListLevel, current + listLevelsPerPick);
  return out;
}

// Each spell of a list with its state for a character: "known",
// "above-level" (researched but the character's level is short),
// "next-pick" (the next pick reaches it) or "locked". Empty places and
// spells the book does not hold are skipped.
export function listSpellStates(book, list, listLevel, characterLevel) {
  const places = book?.file?.lists?.[list - 1]?.levels ?? [];
  const researched = finite(listLevel) ? listLevel : 0;
  const out = [];
  places.forEach((spell, i) => {
    if (!(spell > 0) || !book.get(spell)) return;
    const position = i + 1;
    let state;
    if (position <= researched) {
      state = characterLevel >= position && characterLevel >= book.levelGate(spell) ? 'known' : 'above-level';
    } else {
      state = position <= researched + listLevelsPerPick ? 'next-pick' : 'locked';
    }
    out.push({ spell, position, state });
  });
  return out;
}

// --- Stat points.

export function statPointsEarned(level, bonusStats = 0) {
  const l = Math.max(1, finite(level) ? level : 1);
  return Math.max(0, (l - 1) * statPointsPerLevel + (finite(bonusStats) ? bonusStats : 0));
}

// Points spent: the positive entries of a list, a single number as itself.
export function statPointsSpent(spent) {
  if (finite(spent)) return Math.max(0, spent);
  if (!Array.isArray(spent)) return 0;
  return spent.reduce((sum, n) => (finite(n) && n > 0 ? sum + n : sum), 0);
}

export function statPointsLeft(level, spent, bonusStats = 0) {
  return Math.max(0, statPointsEarned(level, bonusStats) - statPointsSpent(spent));
}

// --- Readied slots.

// Twelve keys, and one more at each memory threshold while stat effects are on.
export function readiedSlotCount(stats, rules) {
  if (!statEffectsOn(rules)) return baseReadiedSlots;
  const memory = statValue(stats, 'memory');
  let slots = baseReadiedSlots;
  if (rules.memorySlotAt1 > 0 && memory >= rules.memorySlotAt1) slots += 1;
  if (rules.memorySlotAt2 > 0 && memory >= rules.memorySlotAt2) slots += 1;
  return slots;
}

// --- The Arch Magus.

// The fixed test character at a level limit: every stat at 200, no lists of
// its own (it casts from every list), nothing to spend.
export function archMagusTemplate(levelLimit) {
  const level = clamp(whole(levelLimit, levelCap), 1, levelCap);
  const template = { level, experience: experienceForLevel(level) };
  for (const name of STAT_NAMES) template[name] = archMagusStat;
  template.lists = new Array(listSlotCount).fill(0);
  template.listLevels = new Array(listSlotCount).fill(0);
  template.bonusPicks = -picksAllowed(level);
  template.bonusStats = -statPointsEarned(level);
  template.statSpent = new Array(STAT_NAMES.length).fill(0);
  return template;
}

// --- Fitting a character.

// Readied keys as 14 spell ids; a record as the client keeps it has
// entries {spell}.
function keyIds(keys) {
  const out = new Array(readiedKeyCount).fill(0);
  (keys ?? []).slice(0, readiedKeyCount).forEach((key, i) => {
    out[i] = Math.max(0, whole(typeof key === 'object' && key !== null ? key.spell : key, 0));
  });
  return out;
}

const statsOf = (record) => STAT_NAMES.map((name) => statValue(record, name));
const spentOf = (list) => STAT_NAMES.map((_, i) => Math.max(0, whole(list?.[i], 0)));
const knownIds = (book, character) => (book ? book.known(character).map((k) => k.spell) : []);

// The index of the largest entry above `floor`, the later one on a tie.
function largest(values, floor) {
  let at = -1;
  values.forEach((v, i) => {
    if (v > floor && (at < 0 || v >= values[at])) at = i;
  });
  return at;
}

// Notes a step of a refund, one entry per place with its latest value.
function noteRefund(list, field, place, extra, from, to) {
  const entry = list.find((r) => r[field] === place);
  if (entry) entry.to = to;
  else list.push({ [field]: place, ...extra, from, to });
}

// Applies `changes` to a copy of a character and reports every consequence.
// changes: stats (ten values), bonusPicks, bonusStats, experience, level,
// natural (with experience: the level only rises from the current one),
// resetLists, listLevels, resetStats, spendStats (ten amounts to add),
// spellKeys (14 ids). options: maxLevel (the level limit, 50 when absent),
// admin (passed to the book's canCast), statRules.
export function fitCharacter(character, changes = {}, book = undefined, options = {}) {
  const limit = clamp(whole(options.maxLevel, levelCap), 1, levelCap);
  const arch = character.class === ARCH_MAGUS;
  const ch = arch ? { spellKeys: changes.spellKeys, resetLists: changes.resetLists } : changes;
  const rules = options.statRules;

  // The input as the rules read it, to compare with the result.
  const before = {
    level: whole(character.level, 1),
    experience: whole(character.experience, 0),
    lists: [...(character.lists ?? [])],
    listLevels: [...(character.listLevels ?? [])],
    keys: keyIds(character.spellKeys),
    stats: statsOf(character),
    statSpent: spentOf(character.statSpent),
    bonusPicks: whole(character.bonusPicks, 0),
    bonusStats: whole(character.bonusStats, 0),
  };

  const c = { ...character, lists: [...before.lists], listLevels: [...before.listLevels] };
  let keys = [...before.keys];
  let stats = [...before.stats];
  let bonusPicks = character.bonusPicks;
  let bonusStats = whole(character.bonusStats, 0);

  if (Array.isArray(ch.stats)) {
    stats = stats.map((current, i) => clamp(whole(ch.stats[i], Math.trunc(current)), storedStatMin, storedStatMax));
  }
  if (ch.bonusPicks !== undefined) bonusPicks = clamp(whole(ch.bonusPicks, whole(bonusPicks, 0)), bonusPicksRange.min, bonusPicksRange.max);
  if (ch.bonusStats !== undefined) bonusStats = clamp(whole(ch.bonusStats, bonusStats), bonusStatsRange.min, bonusStatsRange.max);
  let statSpent = [...before.statSpent];

  let level = before.level;
  let experience = before.experience;
  if (ch.level !== undefined) {
    level = clamp(whole(ch.level, level), 1, limit);
    const start = experienceForLevel(level);
    const end = level >= limit ? experienceCeiling : experienceForLevel(level + 1) - 1;
    if (ch.experience !== undefined) experience = clamp(whole(ch.experience, start), start, end);
    else if (experience < start || experience > end) experience = start;
  } else if (ch.experience !== undefined) {
    experience = clamp(whole(ch.experience, experience), 0, experienceCeiling);
    level = levelForExperience(experience, ch.natural ? level : 1, limit);
  } else if (level > limit) {
    level = limit;
  }

  if (arch) {
    const t = archMagusTemplate(limit);
    ({ level, experience, bonusPicks } = t);
    bonusStats = t.bonusStats;
    stats = statsOf(t);
    statSpent = [...t.statSpent];
    c.lists = t.lists;
    c.listLevels = t.listLevels;
  }

  if (ch.resetLists) {
    c.listLevels = c.lists.map((list) => (list ? 1 : 0));
    keys = new Array(readiedKeyCount).fill(0);
  } else {
    c.listLevels = c.lists.map((list, i) => {
      if (!list) return 0;
      const current = whole(c.listLevels[i], 1);
      return clamp(whole(ch.listLevels?.[i], current), 1, highestListLevel);
    });
  }

  // Research beyond the picks is taken back from the highest list first.
  const refunded = [];
  const grant = whole(bonusPicks, 0);
  while (picksUsed(c.lists, c.listLevels) > picksAllowed(level, grant)) {
    const levels = c.listLevels.map((l, i) => (c.lists[i] ? l : 0));
    const at = largest(levels, 1);
    if (at < 0) break;
    const from = c.listLevels[at];
    c.listLevels[at] = Math.max(1, from - listLevelsPerPick);
    noteRefund(refunded, 'slot', at, { list: c.lists[at] }, from, c.listLevels[at]);
  }

  if (ch.resetStats) {
    stats = stats.map(() => statBase);
    statSpent = statSpent.map(() => 0);
  }
  statSpent = statSpent.map((n, i) => Math.min(n, Math.max(0, stats[i] - statBase)));

  if (Array.isArray(ch.spendStats) && !ch.resetStats) {
    let left = statPointsEarned(level, bonusStats) - statPointsSpent(statSpent);
    ch.spendStats.slice(0, STAT_NAMES.length).forEach((asked, i) => {
      const amount = Math.min(Math.max(0, whole(asked, 0)), left, Math.max(0, statCap - stats[i]));
      if (amount <= 0) return;
      stats[i] += amount;
      statSpent[i] += amount;
      left -= amount;
    });
  }

  // Points spent beyond what the level grants come back from the stat with
  // the most spent first.
  const statRefunded = [];
  const earned = statPointsEarned(level, bonusStats);
  while (statPointsSpent(statSpent) > earned) {
    const at = largest(statSpent, 0);
    if (at < 0) break;
    const from = stats[at];
    stats[at] -= 1;
    statSpent[at] -= 1;
    noteRefund(statRefunded, 'stat', STAT_NAMES[at], {}, from, stats[at]);
  }

  if (ch.spellKeys !== undefined && !ch.resetLists) keys = keyIds(ch.spellKeys);

  c.level = level;
  c.experience = experience;
  STAT_NAMES.forEach((name, i) => { c[name] = stats[i]; });
  if (bonusPicks !== undefined) c.bonusPicks = bonusPicks;
  if (bonusStats !== 0) c.bonusStats = bonusStats;
  else delete c.bonusStats;
  if (statSpent.some((n) => n > 0)) c.statSpent = statSpent;
  else delete c.statSpent;

  const clearedKeys = [];
  keys.forEach((spell, slot) => {
    if (!spell) return;
    const repeated = keys.indexOf(spell) < slot;
    if (repeated || (book && !book.canCast(spell, c, Boolean(options.admin)))) {
      keys[slot] = 0;
      clearedKeys.push({ slot, spell });
    }
  });
  c.spellKeys = keys;
  c.spellPicks = picksLeft(level, c.lists, c.listLevels, grant);

  const knownBefore = knownIds(book, { ...character, level: before.level, lists: before.lists, listLevels: before.listLevels });
  const knownAfter = knownIds(book, c);
  const mana = (lvl, s) => Math.round(maxSpellPoints(character.class, lvl, s) * 100);
  const differs = (a, b) => a.length !== b.length || a.some((v, i) => v !== b[i]);
  const report = {
    level: { from: before.level, to: level },
    experience: { from: before.experience, to: experience },
    picks: {
      from: picksLeft(before.level, before.lists, before.listLevels, before.bonusPicks),
      to: c.spellPicks,
      allowed: picksAllowed(level, grant),
      used: picksUsed(c.lists, c.listLevels),
    },
    refunded,
    clearedKeys,
    gained: knownAfter.filter((id) => !knownBefore.includes(id)),
    lost: knownBefore.filter((id) => !knownAfter.includes(id)),
    maxHp: {
      from: healthWithPerks(character.class, before.level, before.stats, rules),
      to: healthWithPerks(character.class, level, stats, rules),
    },
    maxMana: { from: mana(before.level, before.stats), to: mana(level, stats) },
    statPoints: {
      from: statPointsLeft(before.level, before.statSpent, before.bonusStats),
      to: statPointsLeft(level, statSpent, bonusStats),
      allowed: statPointsEarned(level, bonusStats),
      spent: statPointsSpent(statSpent),
    },
    statRefunded,
    changed: level !== before.level
      || experience !== before.experience
      || c.spellPicks !== character.spellPicks
      || grant !== before.bonusPicks
      || differs(c.listLevels, before.listLevels)
      || differs(keys, before.keys)
      || differs(stats, before.stats)
      || bonusStats !== before.bonusStats
      || differs(statSpent, before.statSpent),
  };
  return { character: c, report };
}
