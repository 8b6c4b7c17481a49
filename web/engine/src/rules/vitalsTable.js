// The numbers behind a character's health, spell points and spell costs.

// The ten stats in the order a character record keeps them.
export const STAT_NAMES = Object.freeze([
  'agility', 'constitution', 'memory', 'reasoning', 'discipline',
  'empathy', 'intuition', 'presence', 'quickness', 'strength',
]);

// Costs are kept in hundredths so that the server's multipliers stay exact.
export const COST_SCALE = 100;

// The largest fatigue cost in hundredths (100.00%), also the full fatigue bar
// assumed when none is known.
export const MAX_FATIGUE_COST = 10000;

// A stat bonus is the stat's distance from this point, as a share of 5000.
export const STAT_NEUTRAL = 50;
export const STAT_DIVISOR = 5000;

// The share of constitution in health.
export const HEALTH_STAT_PCT = 25;

// Health per level by class: {perLevel, atLevel1}.
export const healthByClass = Object.freeze({
  0: Object.freeze({ perLevel: 5, atLevel1: 20 }),
  1: Object.freeze({ perLevel: 6, atLevel1: 24 }),
  2: Object.freeze({ perLevel: 6, atLevel1: 24 }),
  3: Object.freeze({ perLevel: 7, atLevel1: 28 }),
  4: Object.freeze({ perLevel: 7, atLevel1: 28 }),
  5: Object.freeze({ perLevel: 6, atLevel1: 24 }),
  6: Object.freeze({ perLevel: 6, atLevel1: 24 }),
});

const stat = (name, pct) => Object.freeze({ name, pct });

// The stats that add spell points, by class. The Druid's two stats count
// together (`pooled`), their excess over 50 capped at `cap`.
export const spellPointStats = Object.freeze({
  0: Object.freeze({ stats: Object.freeze([stat('empathy', 25)]) }),
  1: Object.freeze({ stats: Object.freeze([stat('presence', 8), stat('intuition', 8), stat('empathy', 8)]) }),
  2: Object.freeze({ stats: Object.freeze([stat('presence', 25)]) }),
  3: Object.freeze({ stats: Object.freeze([stat('intuition', 25)]) }),
  4: Object.freeze({ stats: Object.freeze([stat('intuition', 25)]) }),
  5: Object.freeze({ stats: Object.freeze([stat('intuition', 25), stat('empathy', 25)]), pooled: Object.freeze({ pct: 25, cap: 150 }) }),
  6: Object.freeze({ stats: Object.freeze([stat('presence', 25)]) }),
});

// Spells from this level on cost less unless the server says otherwise.
export const defaultLateCost = Object.freeze({ from: 33, mult: 0.75 });

// Fatigue: each level of the spell above the caster's adds this much, and
// the result stays within these bounds (in whole percent).
export const FATIGUE_PER_LEVEL = 10;
export const FATIGUE_MIN = 10;
export const FATIGUE_MAX = 100;
