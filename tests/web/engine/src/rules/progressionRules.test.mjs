import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  archMagusTemplate, defaultStatRules, experienceForLevel, experienceKindLabel, experienceKindLabels, fitCharacter,
  impliedBonusPicks, levelForExperience, levelProgress, listSpellStates, matchExperience, picksAllowed, picksLeft,
  picksUsed, readiedSlotCount, researchList, statPointsEarned, statPointsLeft, statPointsSpent, statRulesFromServer,
} from '../../../../../web/engine/src/rules/progressionRules.js';
import { SpellBook } from '../../../../../web/engine/src/game/spells/spellBook.js';
import { STAT_NAMES } from '../../../../../web/engine/src/rules/vitals.js';
import { spellFile } from '../spellFileFixture.mjs';

// Ten stats in record order with the named ones set; the rest read 80.
const statsWith = (named) => STAT_NAMES.map((name) => named[name] ?? 80);
const statFields = (named) => Object.fromEntries(STAT_NAMES.map((name) => [name, named[name] ?? 80]));
const keys = (...ids) => [...ids, ...new Array(14 - ids.length).fill(0)];

// An Elementalist list (1) of five spells with a gap, a Warden list (5) and
// a list no class holds (30).
const book = new SpellBook(spellFile({
  spells: { 10: {}, 11: {}, 12: {}, 13: {}, 14: {}, 20: {}, 30: {} },
  lists: { 1: { levels: [10, 11, 0, 12, 13, 14] }, 5: { levels: [20] }, 30: { levels: [30] } },
  classLists: { thaumaturge: [1], votary: [5] },
}), { levelGate: (spell) => (spell === 14 ? 40 : 0) });

// An Elementalist whose server counts agree with the level rules.
function elementalist(fields = {}) {
  const c = { name: 'Ash', class: 0, level: 10, experience: 250000, lists: [1, 0], listLevels: [5, 0], spellKeys: keys(), statPoints: 45, ...statFields({}), ...fields };
  c.spellPicks ??= picksLeft(c.level, c.lists, c.listLevels, c.bonusPicks ?? 0);
  return c;
}

describe('levels and experience', () => {
  for (const [level, experience] of [[0, 0], [1, 0], [2, 500], [3, 5000], [30, 3530000], [31, 3800000], [50, 10830000], [60, 10830000], [2.9, 500]]) {
    test(`level ${level} begins at ${experience}`, () => assert.equal(experienceForLevel(level), experience));
  }

  const levels = [
    // [experience, from, limit, level]
    [499, 1, 50, 1],
    [500, 1, 50, 2],
    [3530000, 1, 50, 30],
    [3799999, 1, 50, 30],
    [10830000, 1, 50, 50],
    [2 ** 31, 1, 30, 30],
    [2 ** 31, 1, 70, 50],
    // Counting from a level never goes down.
    [0, 12, 50, 12],
  ];
  for (const [experience, from, limit, level] of levels) {
    test(`${experience} experience from level ${from} under limit ${limit} is level ${level}`, () => {
      assert.equal(levelForExperience(experience, from, limit), level);
    });
  }

  test('progress within a level, below its start, and at and past the limit', () => {
    assert.deepEqual(levelProgress(1400, 2), { start: 500, next: 5000, into: 900, span: 4500, fraction: 0.2, max: false });
    assert.deepEqual(levelProgress(100, 2), { start: 500, next: 5000, into: 0, span: 4500, fraction: 0, max: false });
    assert.deepEqual(levelProgress(9e9, 30, 30), { start: 3530000, next: 3530000, into: 9e9 - 3530000, span: 1, fraction: 1, max: true });
    assert.equal(levelProgress(10830000, 50, 99).max, true);
    assert.equal(levelProgress(4000000, 31, 30).fraction, 1);
  });

  test('objective experience counts only up to the combat experience', () => {
    assert.equal(matchExperience({ combat: 100, objective: 300, bonus: 20 }), 220);
    assert.equal(matchExperience({ combat: -5, objective: 40, bonus: -1 }), 0);
  });

  test('a stat-rules message without a level limit gives 30; before one arrives the cap is 50', () => {
    const message = { flags: 1, maxLevel: 0, castDelayMs: 450, quicknessCast: 300 };
    assert.equal(statRulesFromServer(message).maxLevel, 30);
    assert.equal(statRulesFromServer({ ...message, maxLevel: 40 }).maxLevel, 40);
    assert.equal(fitCharacter(elementalist({ level: 49 }), {}).character.level, 49);
  });

  test('every experience kind has its label', () => {
    assert.equal(experienceKindLabels.length, 15);
    for (const [kind, label] of [[0, 'hit'], [6, 'match bonus'], [12, 'waystone'], [14, 'feat'], [15, undefined], [-1, undefined]]) {
      assert.equal(experienceKindLabel(kind), label);
    }
  });
});

describe('research picks', () => {
  const cases = [
    // [level, levels, bonus, allowed, used, left]
    [34, [5, 3, 1], 0, 34, 3, 31],
    [35, [5, 3, 1], 0, 36, 3, 33],
    [50, [49, 49], 0, 54, 48, 6],
    [3, [9, 9], 0, 3, 8, 0],
    [5, [1], -20, 0, 0, 0],
  ];
  for (const [level, listLevels, bonus, allowed, used, left] of cases) {
    test(`level ${level} with lists at ${listLevels} and bonus ${bonus}: ${allowed} allowed, ${used} used, ${left} left`, () => {
      const lists = listLevels.map((_, i) => i + 1);
      assert.equal(picksAllowed(level, bonus), allowed);
      assert.equal(picksUsed(lists, listLevels), used);
      assert.equal(picksLeft(level, lists, listLevels, bonus), left);
    });
  }

  test('an empty list slot costs nothing whatever level it shows', () => {
    assert.equal(picksUsed([1, 0, 3], [5, 9, 1]), 2);
  });

  for (const [levels, index, after] of [[[1, 48], 1, [1, 49]], [[1, 49], 1, [1, 49]], [[5, 0], 1, [5, 3]], [[7], 0, [9]]]) {
    test(`researching slot ${index} of ${levels} gives ${after}`, () => {
      assert.deepEqual(researchList(levels, index), after);
      assert.notEqual(researchList(levels, index), levels);
    });
  }

  test('a server count 2 above the rule is carried as bonusPicks through every preview', () => {
    const c = elementalist({ spellPicks: 10 });
    const bonusPicks = impliedBonusPicks(c.level, c.lists, c.listLevels, c.spellPicks);
    assert.equal(bonusPicks, 2);
    const first = fitCharacter({ ...c, bonusPicks }, { listLevels: researchList(c.listLevels, 0) }, book);
    assert.equal(first.character.bonusPicks, 2);
    assert.equal(first.character.spellPicks, 9);
    assert.equal(first.report.picks.allowed, 12);
    assert.equal(first.report.picks.from, 10);
    const second = fitCharacter(first.character, { listLevels: researchList(first.character.listLevels, 0) }, book);
    assert.equal(second.character.bonusPicks, 2);
    assert.equal(second.character.spellPicks, 8);
  });

  test('research beyond the picks comes back from the highest list first, the later one on a tie', () => {
    const c = elementalist({ level: 6, lists: [1, 2, 3], listLevels: [9, 9, 3], spellPicks: 0 });
    const { character, report } = fitCharacter(c, {});
    assert.deepEqual(character.listLevels, [7, 5, 3]);
    assert.deepEqual(report.refunded, [{ slot: 1, list: 2, from: 9, to: 5 }, { slot: 0, list: 1, from: 9, to: 7 }]);
    assert.equal(character.spellPicks, 0);
    assert.equal(report.picks.used, 6);
  });

  test('list states: known, above the character level or its gate, the next pick, locked', () => {
    assert.deepEqual(listSpellStates(book, 1, 4, 2), [
      { spell: 10, position: 1, state: 'known' },
      { spell: 11, position: 2, state: 'known' },
      { spell: 12, position: 4, state: 'above-level' },
      { spell: 13, position: 5, state: 'next-pick' },
      { spell: 14, position: 6, state: 'next-pick' },
    ]);
    assert.deepEqual(listSpellStates(book, 1, 6, 30).map((s) => s.state), ['known', 'known', 'known', 'known', 'above-level']);
    assert.deepEqual(listSpellStates(book, 1, 1, 50).map((s) => s.state), ['known', 'next-pick', 'locked', 'locked', 'locked']);
    assert.deepEqual(listSpellStates(book, 7, 9, 9), []);
  });
});

describe('stat points and readied slots', () => {
  test('points earned, spent and left', () => {
    assert.equal(statPointsEarned(1), 0);
    assert.equal(statPointsEarned(0), 0);
    assert.equal(statPointsEarned(10), 45);
    assert.equal(statPointsEarned(10, -60), 0);
    assert.equal(statPointsSpent([3, -2, 0, 4]), 7);
    assert.equal(statPointsSpent(6), 6);
    assert.equal(statPointsSpent(-6), 0);
    assert.equal(statPointsSpent(undefined), 0);
    assert.equal(statPointsLeft(3, [4, 2]), 4);
    assert.equal(statPointsLeft(3, [40]), 0);
  });

  const off = { ...defaultStatRules, enabled: false };
  const slots = [
    // [memory, rules, slots]
    [200, off, 12],
    [200, undefined, 12],
    [119, defaultStatRules, 12],
    [120, defaultStatRules, 13],
    [159, defaultStatRules, 13],
    [160, defaultStatRules, 14],
    [255, defaultStatRules, 14],
    [150, { ...defaultStatRules, memorySlotAt1: 0, memorySlotAt2: 150 }, 13],
  ];
  for (const [memory, rules, count] of slots) {
    test(`memory ${memory} ${rules?.enabled ? 'with' : 'without'} stat effects: ${count} readied slots`, () => {
      assert.equal(readiedSlotCount(statsWith({ memory }), rules), count);
    });
  }
});

describe('fitting a character', () => {
  test('nothing asked of a consistent record changes nothing', () => {
    const c = elementalist({ spellKeys: keys(10, 11).map((spell) => ({ spell })) });
    const { character, report } = fitCharacter(c, {}, book, { statRules: defaultStatRules });
    assert.equal(report.changed, false);
    assert.deepEqual(character.spellKeys, keys(10, 11));
    assert.deepEqual(report.gained, []);
    assert.deepEqual(report.clearedKeys, []);
    assert.equal(character.statSpent, undefined);
    assert.equal(character.bonusStats, undefined);
  });

  test('a readied spell twice keeps its first slot; a spell the character cannot cast is cleared', () => {
    const c = elementalist({ spellKeys: [{ spell: 10 }, { spell: 11 }, { spell: 10 }, { spell: 20 }] });
    const { character, report } = fitCharacter(c, {}, book);
    assert.deepEqual(character.spellKeys, keys(10, 11));
    assert.deepEqual(report.clearedKeys, [{ slot: 2, spell: 10 }, { slot: 3, spell: 20 }]);
    assert.equal(report.changed, true);
  });

  test('gained and lost spells by research and by level', () => {
    const c = elementalist({ listLevels: [1, 0], spellKeys: keys(10) });
    const research = fitCharacter(c, { listLevels: [6, 0] }, book).report;
    assert.deepEqual(research.gained, [11, 12, 13]);
    assert.deepEqual(research.lost, []);
    assert.equal(research.picks.to, research.picks.from - 3);

    const lowered = fitCharacter(elementalist({ listLevels: [4, 0] }), { level: 2 }, book);
    assert.deepEqual(lowered.report.lost, [12]);
    assert.deepEqual(lowered.character.listLevels, [4, 0]);
    assert.deepEqual(lowered.report.level, { from: 10, to: 2 });
    assert.deepEqual(lowered.report.experience, { from: 250000, to: 500 });
    assert.ok(lowered.report.maxHp.to < lowered.report.maxHp.from);
    assert.ok(lowered.report.maxMana.to < lowered.report.maxMana.from);
  });

  test('resetting the lists empties every readied key', () => {
    const { character, report } = fitCharacter(elementalist({ spellKeys: keys(10, 11) }), { resetLists: true, spellKeys: keys(10) }, book);
    assert.deepEqual(character.listLevels, [1, 0]);
    assert.deepEqual(character.spellKeys, keys());
    assert.deepEqual(report.lost, [11, 12, 13]);
  });

  const levelCases = [
    // [changes, options, level, experience]
    [{ level: 12 }, {}, 12, 380000],
    [{ level: 12, experience: 469999 }, {}, 12, 469999],
    [{ level: 12, experience: 470000 }, {}, 12, 469999],
    [{ level: 12, experience: 5 }, {}, 12, 380000],
    [{ level: 10 }, {}, 10, 250000],
    [{ level: 45 }, { maxLevel: 30 }, 30, 3530000],
    [{ level: 30, experience: 2 ** 40 }, { maxLevel: 30 }, 30, 2 ** 31],
    [{ experience: 3000 }, {}, 2, 3000],
    [{ experience: 3000, natural: true }, {}, 10, 3000],
    [{ experience: 400000, natural: true }, {}, 12, 400000],
    [{}, { maxLevel: 5 }, 5, 250000],
  ];
  for (const [changes, options, level, experience] of levelCases) {
    test(`${JSON.stringify(changes)} under ${JSON.stringify(options)}: level ${level}, experience ${experience}`, () => {
      const { character } = fitCharacter(elementalist(), changes, book, options);
      assert.equal(character.level, level);
      assert.equal(character.experience, experience);
    });
  }

  test('spending stops at the 200 ceiling and at the points left', () => {
    const c = elementalist({ level: 5, constitution: 195 });
    const { character, report } = fitCharacter(c, { spendStats: statsWith({ constitution: 10, memory: 30, strength: 9 }).map((v, i) => (i === 1 || i === 2 || i === 9 ? v : 0)) });
    assert.equal(character.constitution, 200);
    assert.equal(character.memory, 95);
    assert.equal(character.strength, 80);
    assert.deepEqual(character.statSpent, statsWith({ constitution: 5, memory: 15 }).map((v) => (v === 80 ? 0 : v)));
    assert.deepEqual(report.statPoints, { from: 20, to: 0, allowed: 20, spent: 20 });
    assert.equal(report.changed, true);
  });

  test('stats over budget come back from the most spent, the later stat on a tie', () => {
    const c = elementalist({ level: 2, constitution: 84, strength: 83, statSpent: [0, 4, 0, 0, 0, 0, 0, 0, 0, 3] });
    const { character, report } = fitCharacter(c, {});
    assert.equal(character.constitution, 83);
    assert.equal(character.strength, 82);
    assert.deepEqual(report.statRefunded, [{ stat: 'constitution', from: 84, to: 83 }, { stat: 'strength', from: 83, to: 82 }]);
    assert.deepEqual(report.statPoints, { from: 0, to: 0, allowed: 5, spent: 5 });
  });

  test('a spent count above the stat is cut to its excess over 80; resetting stats returns all', () => {
    const c = elementalist({ level: 3, agility: 82, statSpent: [9] });
    assert.deepEqual(fitCharacter(c, {}).character.statSpent.slice(0, 2), [2, 0]);
    const reset = fitCharacter(c, { resetStats: true, spendStats: [5] }).character;
    assert.equal(reset.agility, 80);
    assert.equal(reset.statSpent, undefined);
  });

  test('given stats are whole and kept within 1 to 255; grants are kept within their ranges', () => {
    const { character } = fitCharacter(elementalist(), { stats: [0, 300, 90.7], bonusPicks: 9999, bonusStats: -9999 });
    assert.deepEqual(STAT_NAMES.slice(0, 4).map((n) => character[n]), [1, 255, 90, 80]);
    assert.equal(character.bonusPicks, 500);
    assert.equal(character.bonusStats, -250);
  });

  test('Exceptional Health counts in the health report when the stat rules are given', () => {
    const c = elementalist({ level: 1, experience: 0, constitution: 119, statPoints: 0 });
    const withRules = fitCharacter(c, { stats: statsWith({ constitution: 120 }) }, book, { statRules: defaultStatRules }).report;
    // Base 20: constitution 119 adds 6, 120 adds 7, and Exceptional Health 5 % of 20, at least 1.
    assert.deepEqual(withRules.maxHp, { from: 26, to: 28 });
    const without = fitCharacter(c, { stats: statsWith({ constitution: 120 }) }, book).report;
    assert.deepEqual(without.maxHp, { from: 26, to: 27 });
    // Spell points in hundredths: 500 and empathy 80's 75.
    assert.deepEqual(without.maxMana, { from: 575, to: 575 });
  });

  for (const level of [1, 20, 50]) {
    test(`an Arch Magus at level ${level} comes out at the level limit with every stat 200 and nothing to spend`, () => {
      const arch = {
        name: 'Zed', class: 4, level, experience: 0, lists: [1, 0], listLevels: [9, 0], spellKeys: keys(30, 10, 99), spellPicks: 40, ...statFields({}),
      };
      const { character, report } = fitCharacter(arch, { level: 3, stats: statsWith({}), spendStats: [10] }, book, { maxLevel: 30 });
      assert.equal(character.level, 30);
      assert.equal(character.experience, experienceForLevel(30));
      assert.ok(STAT_NAMES.every((name) => character[name] === 200));
      assert.equal(character.spellPicks, 0);
      assert.equal(report.statPoints.to, 0);
      assert.equal(report.picks.allowed, 0);
      // Every class list and the GM lists are its own; an unknown spell is not.
      assert.deepEqual(character.spellKeys, keys(30, 10));
      assert.deepEqual(report.clearedKeys, [{ slot: 2, spell: 99 }]);
    });
  }

  test('the Arch Magus template', () => {
    const t = archMagusTemplate(60);
    assert.equal(t.level, 50);
    assert.equal(t.bonusPicks, -54);
    assert.equal(t.bonusStats, -245);
    assert.deepEqual(t.lists, new Array(10).fill(0));
    assert.equal(archMagusTemplate(0).level, 1);
  });
});
