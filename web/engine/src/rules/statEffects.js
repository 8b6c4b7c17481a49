// What the stats do: the effect fraction of a stat under the server's stat
// rules, the cast delay, the blast, harmful-effect and fatigue factors, the
// walking speeds, and the milestone perks with the Exceptional Health bonus.
// The server applies the same formulas in play; the page uses them to
// explain and preview.

import { statCap } from '../game/characterConstants.js';
import { baseHealth, maxHealth, statValue } from './vitals.js';
import { RUN_SPEED, TAKE_OFF_SPEED, WALK_SPEED, statBonus as speedBonus } from '../world/walker.js';
import { effectDivisor, effectNeutral, statMilestones } from './statEffectsTable.js';

const finite = (value) => typeof value === 'number' && Number.isFinite(value);

// Stat effects are on when the server's rules are at hand and enabled.
export function statEffectsOn(rules) {
  return Boolean(rules && rules.enabled);
}

// The share a stat moves an effect by, for a rate in percent: nothing at 50,
// against the player below it, nothing more above 200.
export function effectFraction(value, ratePct) {
  const v = Math.min(Math.max(finite(value) ? value : 0, 0), statCap);
  return ((v - effectNeutral) * (finite(ratePct) ? ratePct : 0)) / effectDivisor;
}

// 1 − the stat's fraction of a rate, at least 0; 1 with the effects off or
// the rate at 0.
function shrinkFactor(stats, name, rules, rateKey) {
  const rate = rules?.[rateKey];
  if (!statEffectsOn(rules) || !finite(rate) || rate === 0) return 1;
  return Math.max(0, 1 - effectFraction(statValue(stats, name), rate));
}

// The wait between casts in milliseconds, shortened by quickness.
export function castDelayFor(castDelayMs, stats, rules) {
  const rate = rules?.quicknessCastPct;
  if (!statEffectsOn(rules) || !finite(rate) || rate === 0) return castDelayMs;
  return Math.max(0, Math.round(castDelayMs * (1 - effectFraction(statValue(stats, 'quickness'), rate))));
}

// The share of blast damage taken (quickness).
export function areaDamageFactor(stats, rules) {
  return shrinkFactor(stats, 'quickness', rules, 'quicknessAreaPct');
}

// The share of a harmful effect's length that is left (discipline).
export function harmfulEffectFactor(stats, rules) {
  return shrinkFactor(stats, 'discipline', rules, 'disciplineEffectPct');
}

// The share of fatigue drained while running (discipline).
export function runFatigueFactor(stats, rules) {
  return shrinkFactor(stats, 'discipline', rules, 'disciplineFatiguePct');
}

// The walking speeds the walker gives a body with these stats.
export function runSpeed(stats) {
  return RUN_SPEED + speedBonus(RUN_SPEED, statValue(stats, 'agility'));
}

export function sidestepSpeed(stats) {
  const base = (2 / 3) * WALK_SPEED;
  return base + speedBonus(base, statValue(stats, 'agility'));
}

export function jumpSpeed(stats) {
  return TAKE_OFF_SPEED + speedBonus(TAKE_OFF_SPEED, statValue(stats, 'strength'));
}

// How high a jump at a take-off speed reaches, in world units.
export function jumpHeight(speed) {
  return (speed * speed) / 600;
}

export function milestoneOf(key) {
  return statMilestones.find((m) => m.key === key);
}

// A perk's value under the rules (0 without rules).
export function perkValue(milestone, rules) {
  const value = rules ? milestone.value(rules) : 0;
  return finite(value) ? value : 0;
}

export function perkHeld(key, stats, rules) {
  const m = milestoneOf(key);
  return Boolean(m) && statEffectsOn(rules) && perkValue(m, rules) > 0 && statValue(stats, m.stat) >= m.at;
}

// The keys of the perks a character with these stats holds, in table order.
export function heldPerks(stats, rules) {
  return statMilestones.filter((m) => perkHeld(m.key, stats, rules)).map((m) => m.key);
}

// What Exceptional Health adds to a base health once held: at least 1.
export function exceptionalHealthBonus(base, rules) {
  return Math.max(1, Math.round((base * perkValue(milestoneOf('exceptionalHealth'), rules)) / 100));
}

// Maximum health with the Exceptional Health bonus when the perk is held.
export function healthWithPerks(cls, level, stats, rules) {
  const health = maxHealth(cls, level, statValue(stats, 'constitution'));
  if (!perkHeld('exceptionalHealth', stats, rules)) return health;
  return health + exceptionalHealthBonus(baseHealth(cls, level), rules);
}
