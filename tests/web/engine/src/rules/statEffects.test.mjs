import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  areaDamageFactor, castDelayFor, effectFraction, harmfulEffectFactor, healthWithPerks, heldPerks, jumpHeight, jumpSpeed,
  runFatigueFactor, runSpeed, sidestepSpeed,
} from '../../../../../web/engine/src/rules/statEffects.js';
import { defaultStatRules } from '../../../../../web/engine/src/rules/progressionRules.js';
import { STAT_NAMES } from '../../../../../web/engine/src/rules/vitals.js';

const statsWith = (named) => STAT_NAMES.map((name) => named[name] ?? 80);
const off = { ...defaultStatRules, enabled: false };
const close = (a, b) => assert.ok(Math.abs(a - b) < 1e-9, `${a} is not ${b}`);

describe('effect strength', () => {
  for (const [value, rate, fraction] of [[50, 3, 0], [80, 3, 0.018], [200, 3, 0.09], [255, 3, 0.09], [20, 3, -0.018], [-10, 5, -0.05], [80, 0, 0]]) {
    test(`stat ${value} at ${rate}%: ${fraction}`, () => close(effectFraction(value, rate), fraction));
  }

  const delays = [
    // [quickness, rules, base, delay]
    [80, defaultStatRules, 500, 491],
    [200, defaultStatRules, 500, 455],
    [0, defaultStatRules, 500, 515],
    [80, off, 500, 500],
    [80, undefined, 500, 500],
    [80, { ...defaultStatRules, quicknessCastPct: 0 }, 500, 500],
    // Never below nothing, whatever the server's rate.
    [200, { ...defaultStatRules, quicknessCastPct: 50 }, 500, 0],
  ];
  for (const [quickness, rules, base, delay] of delays) {
    test(`quickness ${quickness}, cast delay ${base} → ${delay}`, () => assert.equal(castDelayFor(base, statsWith({ quickness }), rules), delay));
  }

  test('blast, harmful-effect and fatigue factors shrink with the stat and are 1 with the effects or the rate off', () => {
    const stats = statsWith({ quickness: 130, discipline: 100 });
    close(areaDamageFactor(stats, defaultStatRules), 1 - (80 * 2.5) / 5000);
    close(harmfulEffectFactor(stats, defaultStatRules), 1 - (50 * 3) / 5000);
    close(runFatigueFactor(stats, defaultStatRules), 1 - (50 * 3) / 5000);
    assert.equal(areaDamageFactor(stats, off), 1);
    assert.equal(harmfulEffectFactor(stats, { ...defaultStatRules, disciplineEffectPct: 0 }), 1);
    assert.equal(runFatigueFactor(statsWith({ discipline: 200 }), { ...defaultStatRules, disciplineFatiguePct: 900 }), 0);
    // Below 50 a stat works against the player.
    assert.ok(areaDamageFactor(statsWith({ quickness: 10 }), defaultStatRules) > 1);
  });

  test('walking speeds: +0.2 % of the base per point over 50', () => {
    assert.equal(runSpeed(statsWith({ agility: 200 })), 214.5);
    assert.equal(runSpeed(statsWith({ agility: 50 })), 165);
    close(sidestepSpeed(statsWith({ agility: 50 })), 220 / 3);
    close(sidestepSpeed(statsWith({ agility: 200 })), (220 / 3) * 1.3);
    assert.equal(jumpSpeed(statsWith({ strength: 80 })), 159);
    assert.equal(jumpHeight(150), 37.5);
  });
});

describe('milestone perks', () => {
  test('a perk is held with the effects on, the stat at its threshold and a value above 0', () => {
    const stats = statsWith({ constitution: 115, reasoning: 125, strength: 126 });
    assert.deepEqual(heldPerks(stats, defaultStatRules), ['bleedResistance1', 'bleedResistance2', 'mentalBarrier', 'penetrateMind', 'stunningForce', 'energizedBolts']);
    assert.deepEqual(heldPerks(stats, off), []);
    assert.deepEqual(heldPerks(stats, { ...defaultStatRules, stunningForceChance: 0, bleedResistance2Pct: 0 }), ['bleedResistance1', 'mentalBarrier', 'penetrateMind', 'energizedBolts']);
    assert.deepEqual(heldPerks(statsWith({ constitution: 104 }), defaultStatRules), []);
  });

  const healths = [
    // [class, level, constitution, rules, health]
    [0, 1, 120, defaultStatRules, 27 + 1],
    [0, 1, 119, defaultStatRules, 26],
    [0, 1, 120, off, 27],
    [0, 1, 120, undefined, 27],
    [3, 10, 120, defaultStatRules, 122 + 5],
    [3, 10, 120, { ...defaultStatRules, exceptionalHealthPct: 0 }, 122],
    [3, 10, 200, { ...defaultStatRules, exceptionalHealthPct: 20 }, 91 + 68 + 18],
  ];
  for (const [cls, level, constitution, rules, health] of healths) {
    test(`class ${cls} at level ${level} with constitution ${constitution}${rules?.enabled ? '' : ', effects off'}: ${health} health`, () => {
      assert.equal(healthWithPerks(cls, level, statsWith({ constitution }), rules), health);
    });
  }
});
