import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  COST_SCALE, STAT_NAMES, baseHealth, baseSpellPoints, costMultiplier, fatigueCost, hundredthsText, lateMultiplier,
  maxHealth, maxSpellPoints, spellPointCost, statBonus, statValue,
} from '../../../../../web/engine/src/rules/vitals.js';
import { defaultSpellCosts, MENDING_BLOOM } from '../../../../../web/src/app/client/arena/arenaStart.js';

// Ten stats in record order with the named ones set; the rest read 80.
const statsWith = (named) => STAT_NAMES.map((name) => named[name] ?? 80);

describe('stats', () => {
  test('a stat is read by name from an array or a record; a missing one reads 80', () => {
    const stats = statsWith({ constitution: 120, strength: 33 });
    assert.equal(statValue(stats, 'constitution'), 120);
    assert.equal(statValue(stats, 'strength'), 33);
    assert.equal(statValue([], 'empathy'), 80);
    assert.equal(statValue({ empathy: 55 }, 'empathy'), 55);
    assert.equal(statValue({ empathy: 'x' }, 'empathy'), 80);
    assert.equal(statValue(undefined, 'empathy'), 80);
  });

  const bonuses = [
    // [base, stat, pct, bonus]
    [20, 50, 25, 0],
    [20, 80, 25, 3],
    [20, 200, 25, 15],
    [20, 250, 25, 15],
    [20, 20, 25, -3],
    [20, -10, 25, -5],
    // -0.15 truncates towards zero.
    [30, 49, 25, 0],
    [1000, 80, 8, 48],
  ];
  for (const [base, stat, pct, bonus] of bonuses) {
    test(`${pct}% of stat ${stat} on ${base} adds ${bonus}`, () => assert.equal(statBonus(base, stat, pct) + 0, bonus));
  }
});

describe('health', () => {
  const cases = [
    // [class, level, constitution, health]
    [0, 1, 50, 20],
    [0, 1, 80, 23],
    [0, 1, 20, 17],
    [0, 1, undefined, 23],
    [3, 10, 50, 91],
    [4, 10, 50, 91],
    [1, 5, 200, 84],
    [2, 2, 49, 30],
    [5, 3, 80, 41],
    [6, 1, 50, 24],
    [9, 10, 80, 0],
  ];
  for (const [cls, level, con, health] of cases) {
    test(`class ${cls} at level ${level} with constitution ${con}: ${health}`, () => assert.equal(maxHealth(cls, level, con), health));
  }

  test('base health per class', () => {
    assert.deepEqual([0, 1, 2, 3, 4, 5, 6, 7].map((cls) => baseHealth(cls, 10)), [65, 78, 78, 91, 91, 78, 78, 0]);
  });
});

describe('spell points', () => {
  test('base spell points', () => {
    assert.deepEqual([1, 2, 3, 10, 50].map(baseSpellPoints), [5, 7, 10, 27, 127]);
  });

  const cases = [
    // [what, class, level, stats, spell points]
    ['class 0 at level 3 with empathy 80', 0, 3, statsWith({ empathy: 80 }), 11.5],
    ['class 1 sums three stats at 8% each', 1, 10, statsWith({}), 30.87],
    ['class 2 with presence below 50', 2, 1, statsWith({ presence: 30 }), 4.5],
    ['class 3 by intuition', 3, 10, statsWith({ intuition: 200 }), 47.25],
    ['class 4 by intuition', 4, 10, statsWith({ intuition: 50 }), 27],
    ['class 5 caps the pair at 150', 5, 10, statsWith({ intuition: 200, empathy: 200 }), 47.25],
    ['class 5 counts the pair together', 5, 10, statsWith({ intuition: 100, empathy: 60 }), 35.1],
    ['class 5 with a stat below 50', 5, 10, statsWith({ intuition: 20, empathy: 50 }), 22.95],
    ['class 6 by presence', 6, 10, statsWith({ presence: 80 }), 31.05],
    ['a class without stats', 9, 10, statsWith({ empathy: 200 }), 27],
    ['missing stats read 80', 0, 3, [], 11.5],
    ['stats as a record', 0, 3, { empathy: 80 }, 11.5],
  ];
  for (const [what, cls, level, stats, points] of cases) {
    test(what, () => assert.equal(maxSpellPoints(cls, level, stats), points));
  }
});

describe('spell-point costs', () => {
  test('the late multiplier', () => {
    assert.equal(lateMultiplier(32), 1);
    assert.equal(lateMultiplier(33), 0.75);
    assert.equal(lateMultiplier(40, { from: 20, mult: 0.5 }), 0.5);
    assert.equal(lateMultiplier(19, { from: 20, mult: 0.5 }), 1);
    assert.equal(lateMultiplier(40, { from: 0, mult: 0.5 }), 1);
  });

  const tuned = { all: 1.2, spells: new Map([[7, 0.5], [9, 0]]), late: { from: 33, mult: 0.75 } };
  const cases = [
    // [what, tuning, spell, cost level, hundredths]
    ['a level-35 spell without tuning', undefined, 1, 35, 2625],
    ['a level-32 spell without tuning', undefined, 1, 32, 3200],
    ['every spell tuned', tuned, 8, 10, 1200],
    ['a spell tuned on its own', tuned, 7, 10, 600],
    ['a spell tuned on its own, late', tuned, 7, 40, 1800],
    ['a spell made free', tuned, 9, 10, 0],
    ['a tuning without late still has the default', { all: 1, spells: new Map() }, 1, 35, 2625],
    ['a tuning that turns late off', { all: 1, spells: new Map(), late: { from: 0, mult: 0.75 } }, 1, 35, 3500],
    ["the client's default tuning", defaultSpellCosts(), 1, 12, 1200],
  ];
  for (const [what, tuning, spell, level, hundredths] of cases) {
    test(what, () => assert.equal(spellPointCost(level, costMultiplier(tuning, spell, level)), hundredths));
  }

  test('without a level no late multiplier applies', () => {
    assert.equal(costMultiplier(undefined, 1), 1);
    assert.equal(costMultiplier(tuned, 7), 0.6);
  });

  test('costs round to whole hundredths and never go below 0', () => {
    assert.equal(spellPointCost(3), 3 * COST_SCALE);
    assert.equal(spellPointCost(7, 0.333), 233);
    assert.equal(spellPointCost(7, -1), 0);
  });
});

describe('fatigue costs', () => {
  const bloomTuning = defaultSpellCosts();
  const cases = [
    // [what, spell, cost level, caster level, tuning, hundredths]
    ['a low spell is clamped up to 10%', { id: 5, fatigue: 20, min_fatigue: 5 }, 10, 30, undefined, 1000],
    ['a spell above the caster tires more', { id: 5, fatigue: 30 }, 12, 10, undefined, 5000],
    ['the clamp at 100%', { id: 5, fatigue: 95 }, 10, 5, undefined, 10000],
    ['the least fatigue wins over a low level', { id: 5, fatigue: 10, min_fatigue: 40 }, 1, 10, undefined, 4000],
    ['a missing fatigue reads 0', { id: 5 }, 15, 10, undefined, 5000],
    ['a fatigue multiplier', { id: MENDING_BLOOM, fatigue: 50 }, 10, 10, bloomTuning, 5750],
    ['the multiplier caps at 100%', { id: MENDING_BLOOM, fatigue: 90 }, 10, 10, bloomTuning, 10000],
    ['another spell is not multiplied', { id: 5, fatigue: 90 }, 10, 10, bloomTuning, 9000],
    ['a multiplier of 1 changes nothing', { id: 5, fatigue: 50 }, 10, 10, { fatigue: new Map([[5, 1]]) }, 5000],
    ['a multiplier of 0 is ignored', { id: 5, fatigue: 50 }, 10, 10, { fatigue: new Map([[5, 0]]) }, 5000],
    ['a negative multiplier is ignored', { id: 5, fatigue: 50 }, 10, 10, { fatigue: new Map([[5, -2]]) }, 5000],
    ['a book spell reads its record', { id: 5, rec: { fatigue: 40 } }, 10, 10, undefined, 4000],
  ];
  for (const [what, spell, level, caster, tuning, hundredths] of cases) {
    test(what, () => assert.equal(fatigueCost(spell, level, caster, tuning), hundredths));
  }
});

describe('hundredths text', () => {
  const cases = [[1.5, '1.5'], [2, '2'], [0.75, '0.75'], [26.25, '26.25'], [2.999, '3'], [0.1 + 0.2, '0.3'],
    [0, '0'], [-0.001, '0'], [-1.25, '-1.25'], [NaN, '0']];
  for (const [value, text] of cases) test(`${value} reads "${text}"`, () => assert.equal(hundredthsText(value), text));
});
