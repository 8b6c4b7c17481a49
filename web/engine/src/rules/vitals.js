// A character's maximum health and spell points, and the spell-point and
// fatigue cost of a spell: the same integer formulas for the arena's bars
// and refusals and for the character and spell screens. Costs are in
// hundredths (COST_SCALE) so that the server's tuning multipliers stay exact.

import { statBase, statCap } from '../game/characterConstants.js';
import { spellProp } from '../game/spells/spellBook.js';
import {
  COST_SCALE, FATIGUE_MAX, FATIGUE_MIN, FATIGUE_PER_LEVEL, HEALTH_STAT_PCT, MAX_FATIGUE_COST, STAT_DIVISOR,
  STAT_NAMES, STAT_NEUTRAL, defaultLateCost, healthByClass, spellPointStats,
} from './vitalsTable.js';

export { COST_SCALE, MAX_FATIGUE_COST, STAT_NAMES };

const finite = (value) => typeof value === 'number' && Number.isFinite(value);
const clampStat = (value) => Math.min(Math.max(value, 0), statCap);

// A stat by name from the ten stats, given either in record order (an array)
// or as a record with the stats' names as keys; a missing stat reads 80.
export function statValue(stats, name) {
  const value = Array.isArray(stats) ? stats[STAT_NAMES.indexOf(name)] : stats?.[name];
  return finite(value) ? value : statBase;
}

// What `pct` percent of a stat adds to `base`: nothing at 50, up to three
// times the share at 200, negative below 50.
export function statBonus(base, stat, pct) {
  return Math.trunc(((clampStat(stat) - STAT_NEUTRAL) * base * pct) / STAT_DIVISOR);
}

export function baseHealth(cls, level) {
  const row = healthByClass[cls];
  return row ? (level - 1) * row.perLevel + row.atLevel1 : 0;
}

export function maxHealth(cls, level, constitution) {
  const base = baseHealth(cls, level);
  return base + statBonus(base, finite(constitution) ? constitution : statBase, HEALTH_STAT_PCT);
}

export function baseSpellPoints(level) {
  return Math.floor(((level + 1) * 5) / 2);
}

// Spell points (up to two decimals) of a class at a level with its stats.
export function maxSpellPoints(cls, level, stats) {
  const base = baseSpellPoints(level) * COST_SCALE;
  const row = spellPointStats[cls];
  if (!row) return base / COST_SCALE;
  let bonus = 0;
  if (row.pooled) {
    let excess = 0;
    for (const { name } of row.stats) excess += clampStat(statValue(stats, name)) - STAT_NEUTRAL;
    bonus = Math.trunc((Math.min(row.pooled.cap, excess) * base * row.pooled.pct) / STAT_DIVISOR);
  } else {
    for (const { name, pct } of row.stats) bonus += statBonus(base, statValue(stats, name), pct);
  }
  return (base + bonus) / COST_SCALE;
}

// The multiplier of spells from a level on: `late` {from, mult}, the
// server's or else the default (from 33, 0.75); `from` 0 turns it off.
export function lateMultiplier(level, late = defaultLateCost) {
  const { from, mult } = late ?? defaultLateCost;
  return from > 0 && level >= from ? mult : 1;
}

// A multiplier the server sent for one spell; none means 1. A present 0 is
// kept: the spell is free.
function perSpell(map, spellId) {
  const value = map?.get?.(spellId);
  return finite(value) ? value : 1;
}

// The spell-point multiplier of a spell under the server's tuning
// `SpellCosts` {all, spells (Map), late?, fatigue? (Map)}; without a tuning
// only the default late multiplier applies. `level` is the cost level.
export function costMultiplier(tuning, spellId, level) {
  const tuned = tuning ? (finite(tuning.all) ? tuning.all : 1) * perSpell(tuning.spells, spellId) : 1;
  return tuned * (finite(level) ? lateMultiplier(level, tuning?.late) : 1);
}

// Spell points in hundredths for a cost level.
export function spellPointCost(costLevel, multiplier = 1) {
  return Math.max(0, Math.round(costLevel * COST_SCALE * multiplier));
}

// Fatigue in hundredths of a percent for a spell record cast at a cost level
// by a caster of `casterLevel`: higher spells tire more, within 10..100%,
// then the server's fatigue multiplier for the spell (capped at 100%).
export function fatigueCost(spell, costLevel, casterLevel, tuning) {
  const raw = Math.max(
    spellProp(spell, 'fatigue') + (costLevel - casterLevel) * FATIGUE_PER_LEVEL,
    spellProp(spell, 'min_fatigue'),
  );
  const f = Math.min(Math.max(raw, FATIGUE_MIN), FATIGUE_MAX) * COST_SCALE;
  const m = tuning?.fatigue?.get?.(spell?.id);
  if (finite(m) && m > 0 && m !== 1) return Math.min(MAX_FATIGUE_COST, Math.round(f * m));
  return f;
}

// A number rounded to two decimals, without trailing zeros: 1.5, 2, 0.75.
export function hundredthsText(value) {
  if (!finite(value)) return '0';
  const rounded = Math.round(value * 100) / 100;
  return String(rounded === 0 ? 0 : rounded);
}
