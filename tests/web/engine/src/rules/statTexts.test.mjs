import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { describeStats, fixed, pointsChosen, spendQuestion } from '../../../../../web/engine/src/rules/statTexts.js';
import { defaultStatRules } from '../../../../../web/engine/src/rules/progressionRules.js';
import { STAT_NAMES } from '../../../../../web/engine/src/rules/vitals.js';

const statsWith = (named) => STAT_NAMES.map((name) => named[name] ?? 80);
const off = { ...defaultStatRules, enabled: false };
const entry = (entries, name) => entries.find((e) => e.name === name);

describe('stat explanations with stat effects on', () => {
  // A level-10 Warden with milestones reached and ahead, and a stat below 50.
  const warden = describeStats(3, 10, statsWith({ constitution: 120, memory: 160, reasoning: 115, discipline: 40, strength: 126 }));

  const golden = {
    agility: ['running', 'Run speed: +0.33 per point', true,
      'Agility 80: run 174.9, sidestep 77.7 (+0.33 per point). Agility makes you run and sidestep faster: +0.2% for each point over 50. +1 Agility = +0.33 running speed and +0.15 sidestep speed. Now you run at 174.9 (walking is 110) and sidestep at 77.7. Counts up to 200.'],
    constitution: ['health, bleeding', 'Health: +0.46 per point + milestones', true,
      'Constitution 120: health 127 (+0.46 per point). Constitution raises your maximum health by 0.5% of your base health for each point over 50. At level 10 your base is 91, so +1 Constitution = +0.46 health (about 1 health per 2.2 points). Now +31 health from Constitution, +5 from Exceptional Health (127 in all). Milestones: at 105 Bleed Resistance I (yours): 10% less damage from bleeding; at 115 Bleed Resistance II (yours): 20% less damage from bleeding (instead of I); at 120 Exceptional Health (yours): +5 maximum health (5% of your base). Counts up to 200.'],
    memory: ['more readied spells', 'Readied spells: 14', true,
      'Memory 160: 14 readied spell slots. Memory is how many spells a caster holds ready: everyone has 12 readied spells (keys 1-9, 0, -, =); Memory adds more. Milestones: at 120 13th readied slot (yours): a 13th readied spell (key [); at 160 14th readied slot (yours): a 14th readied spell (key ]). Points between the thresholds do nothing more. Counts up to 200.'],
    reasoning: ['Mental Barrier', 'Mental Barrier', true,
      "Reasoning 115: Mental Barrier; at 125 Penetrate Mind: a Mindweaver's spells ignore 50% of a target's Mental Barrier (Mindweavers only). Reasoning (mental power) works at milestones only. Milestones: at 115 Mental Barrier (yours): Mindweavers' spells do 10% less damage and power drain to you, and their harmful effects on you are 10% shorter; at 125 Penetrate Mind (next: 10 more): a Mindweaver's spells ignore 50% of a target's Mental Barrier (Mindweavers only). Counts up to 200."],
    discipline: ['slows, fatigue', 'Shorter slows and hesitation, slower fatigue', true,
      "Discipline 40: harmful effects -0.6% shorter; running tires you -0.6% slower. Self-Discipline is resistance and concentration: harmful effects an enemy puts on you - slows, hesitation, pushes and any other - wear off sooner, 0.06% for each point over 50; a 6 s slow lasts 6.04 s. Bleeding is Constitution's (Bleed Resistance). Running drains your fatigue -0.6% slower: a full bar lasts 29.8 s (retail 30 s). Counts up to 200. Below 50 it counts against you."],
    empathy: ['no effect', 'No effect for a Warden', false,
      'Empathy 80: no effect for a Warden. Empathy gives spell points to Elementalists, Druids and Runewrights only. A Warden gets nothing from it.'],
    intuition: ['spell points', 'Spell points: +0.135 per point', true,
      "Intuition 80: spell points 31.05 (+0.135 per point). Intuition raises a Warden's maximum spell points by 0.5% of the base for each point over 50. At level 10 the base is 27, so +1 Intuition = +0.135 spell points (about 1 spell point per 7.4 points). Now +4.05 from your stats (31.05 in all). Counts up to 200."],
    presence: ['no effect', 'No effect for a Warden', false,
      'Presence 80: no effect for a Warden. Presence gives spell points to Mindweavers, Bards and Runewrights only. A Warden gets nothing from it.'],
    quickness: ['casting speed, blasts', 'Cast delay: -0.3 ms per point, less blast damage', true,
      'Quickness 80: cast delay 491 ms (retail 500; -0.3 ms per point); 1.5% less damage from blasts. Quickness is speed and defence: you wait less between casts, 0.06% of the delay for each point over 50 (+1 Quickness = -0.3 ms). You dodge part of a blast: area-effect damage taken is 0.05% smaller for each point over 50; now 1.5% less. Direct hits are not affected. Counts up to 200.'],
    strength: ['jumping', 'Jump: +0.3 per point + milestones', true,
      'Strength 126: jump 172.8 (+0.3 per point). Strength makes you jump higher: +0.2% jump speed for each point over 50. +1 Strength = +0.3 jump speed. Now 172.8 (49.8 units high). Milestones: at 120 Stunning Force (yours): each bolt that hits has a 10% chance to stagger its target (its next cast waits 0.3 s longer); at 126 Energized Bolts (yours): your bolts do 5% more damage. (Wardens have no bolts.) Counts up to 200.'],
  };

  test('ten entries in the stat order', () => {
    assert.deepEqual(warden.map((e) => e.name), STAT_NAMES);
    assert.deepEqual(warden.map((e) => e.label), ['Agility', 'Constitution', 'Memory', 'Reasoning', 'Discipline', 'Empathy', 'Intuition', 'Presence', 'Quickness', 'Strength']);
  });

  for (const [name, [short, effect, active, tip]] of Object.entries(golden)) {
    test(`${name} for a level-10 Warden`, () => {
      const e = entry(warden, name);
      assert.deepEqual({ short: e.short, effect: e.effect, active: e.active }, { short, effect, active });
      assert.equal(e.tip, tip);
    });
  }
});

describe('stat explanations with stat effects off', () => {
  const mindweaver = describeStats(2, 1, statsWith({}), off);

  const golden = {
    agility: ['running', 'Run speed: +0.33 per point', true,
      'Agility 80: run 174.9, sidestep 77.7 (+0.33 per point). Agility makes you run and sidestep faster: +0.2% for each point over 50. +1 Agility = +0.33 running speed and +0.15 sidestep speed. Now you run at 174.9 (walking is 110) and sidestep at 77.7. Counts up to 200.'],
    constitution: ['health', 'Health: +0.12 per point', true,
      'Constitution 80: health 27 (+0.12 per point). Constitution raises your maximum health by 0.5% of your base health for each point over 50. At level 1 your base is 24, so +1 Constitution = +0.12 health (about 1 health per 8.3 points). Now +3 health from Constitution (27 in all). Counts up to 200.'],
    memory: ['no effect', 'No effect', false, 'The stat effects are turned off on this server, so Memory does nothing here.'],
    reasoning: ['no effect', 'No effect', false, 'The stat effects are turned off on this server, so Reasoning does nothing here.'],
    discipline: ['no effect', 'No effect', false, 'The stat effects are turned off on this server, so Discipline does nothing here.'],
    empathy: ['no effect', 'No effect for a Mindweaver', false,
      'Empathy 80: no effect for a Mindweaver. Empathy gives spell points to Elementalists, Druids and Runewrights only. A Mindweaver gets nothing from it.'],
    intuition: ['no effect', 'No effect for a Mindweaver', false,
      'Intuition 80: no effect for a Mindweaver. Intuition gives spell points to Wardens, Druids and Runewrights only. A Mindweaver gets nothing from it.'],
    presence: ['spell points', 'Spell points: +0.025 per point', true,
      "Presence 80: spell points 5.75 (+0.025 per point). Presence raises a Mindweaver's maximum spell points by 0.5% of the base for each point over 50. At level 1 the base is 5, so +1 Presence = +0.025 spell points (about 1 spell point per 40 points). Now +0.75 from your stats (5.75 in all). Counts up to 200."],
    quickness: ['no effect', 'No effect', false, 'The stat effects are turned off on this server, so Quickness does nothing here.'],
    strength: ['jumping', 'Jump: +0.3 per point', true,
      'Strength 80: jump 159 (+0.3 per point). Strength makes you jump higher: +0.2% jump speed for each point over 50. +1 Strength = +0.3 jump speed. Now 159 (42.1 units high). Counts up to 200.'],
  };

  for (const [name, [short, effect, active, tip]] of Object.entries(golden)) {
    test(`${name} for a level-1 Mindweaver`, () => {
      const e = entry(mindweaver, name);
      assert.deepEqual({ short: e.short, effect: e.effect, active: e.active, tip: e.tip }, { short, effect, active, tip });
    });
  }
});

describe('what differs by class, value and rules', () => {
  const tipOf = (cls, level, named, name, rules = defaultStatRules) => entry(describeStats(cls, level, statsWith(named), rules), name);

  const bolts = [
    // [class, short, ending]
    [3, 'jumping', ' (Wardens have no bolts.) Counts up to 200.'],
    [5, 'jumping', ' (Druids have no bolts.) Counts up to 200.'],
    [6, 'jumping', ' (Bards have no bolts.) Counts up to 200.'],
    [0, 'jumping, bolts', ': your bolts do 5% more damage. Counts up to 200.'],
    [4, 'jumping, bolts', ': your bolts do 5% more damage. Counts up to 200.'],
  ];
  for (const [cls, short, ending] of bolts) {
    test(`strength milestones for class ${cls}`, () => {
      const e = tipOf(cls, 20, { strength: 100 }, 'strength');
      assert.equal(e.short, short);
      assert.ok(e.tip.endsWith(ending), e.tip);
      assert.ok(e.tip.startsWith('Strength 100: jump 165 (+0.3 per point); at 120 Stunning Force: each bolt that hits'), e.tip);
      assert.ok(e.tip.includes('at 120 Stunning Force (next: 20 more): '), e.tip);
      assert.ok(e.tip.includes('; at 126 Energized Bolts: your bolts'), e.tip);
      assert.equal(e.effect, 'Jump: +0.3 per point');
    });
  }

  test('Stunning Force needs both a chance and a stagger time', () => {
    const e = tipOf(0, 20, { strength: 100 }, 'strength', { ...defaultStatRules, stunningForceMs: 0 });
    assert.ok(!e.tip.includes('Stunning Force'));
    assert.ok(e.tip.includes('at 126 Energized Bolts (next: 26 more)'));
  });

  test('Exceptional Health at a base of 20 adds 1', () => {
    const e = tipOf(0, 1, { constitution: 120 }, 'constitution');
    assert.ok(e.tip.includes('Now +7 health from Constitution, +1 from Exceptional Health (28 in all).'), e.tip);
    assert.ok(e.tip.includes('at 120 Exceptional Health (yours): +1 maximum health (5% of your base)'), e.tip);
  });

  test('constitution below its milestones names the next one; below 50 it takes health away', () => {
    const e = tipOf(0, 1, { constitution: 40 }, 'constitution');
    assert.ok(e.tip.startsWith('Constitution 40: health 19 (+0.1 per point); at 105 Bleed Resistance I: 10% less damage from bleeding.'), e.tip);
    assert.ok(e.tip.includes('Now -1 health from Constitution (19 in all).'), e.tip);
    assert.ok(e.tip.includes('at 105 Bleed Resistance I (next: 65 more): '), e.tip);
    assert.equal(e.effect, 'Health: +0.1 per point');
    assert.ok(e.tip.endsWith(' Counts up to 200. Below 50 it counts against you.'));
  });

  const below50 = [
    // [class, stat, appended]
    [0, 'agility', true],
    [0, 'empathy', true],
    [3, 'empathy', false],
    [0, 'memory', false],
    [0, 'reasoning', false],
  ];
  for (const [cls, name, appended] of below50) {
    test(`${name} at 40 for class ${cls} ${appended ? 'counts' : 'does not count'} against the player`, () => {
      assert.equal(tipOf(cls, 5, { [name]: 40 }, name).tip.endsWith(' Below 50 it counts against you.'), appended);
    });
  }

  test('the 200 cap sentence', () => {
    assert.ok(tipOf(0, 5, { agility: 200 }, 'agility').tip.endsWith(' It is at the 200 cap: more does nothing.'));
    assert.ok(tipOf(0, 5, { discipline: 255 }, 'discipline').tip.endsWith('(retail 30 s). It is at the 200 cap: more does nothing.'));
  });

  test('memory names the next threshold while one is ahead', () => {
    const e = tipOf(0, 5, { memory: 130 }, 'memory');
    assert.equal(e.effect, 'Readied spells: 13 (160 for more)');
    assert.ok(e.tip.startsWith('Memory 130: 13 readied spell slots; at 160 14th readied slot: a 14th readied spell (key ]).'), e.tip);
    assert.ok(e.tip.includes('at 120 13th readied slot (yours): a 13th readied spell (key [); at 160 14th readied slot (next: 30 more): '));
    const one = tipOf(0, 5, { memory: 130 }, 'memory', { ...defaultStatRules, memorySlotAt1: 0, memorySlotAt2: 140 });
    assert.equal(one.effect, 'Readied spells: 12 (140 for more)');
    assert.ok(one.tip.includes('Milestones: at 140 13th readied slot (next: 10 more): a 13th readied spell (key [).'));
  });

  test('Mindweavers see their own reasoning milestones', () => {
    const e = tipOf(2, 5, { reasoning: 125 }, 'reasoning');
    assert.equal(e.short, 'mind milestones');
    assert.equal(e.effect, 'Mental Barrier, Penetrate Mind');
    assert.ok(e.tip.startsWith('Reasoning 125: Mental Barrier and Penetrate Mind. '), e.tip);
    assert.ok(e.tip.includes("(yours): your spells ignore 50% of a target's Mental Barrier."));
    const none = tipOf(2, 5, { reasoning: 60 }, 'reasoning');
    assert.equal(none.effect, 'Milestones at 115 and 125');
    assert.ok(none.tip.startsWith('Reasoning 60: no milestone yet; at 115 Mental Barrier: '));
  });

  test('spell points that several stats share', () => {
    const runewright = tipOf(1, 9, {}, 'presence');
    assert.equal(runewright.effect, 'Spell points: +0.04 per point');
    assert.ok(runewright.tip.includes(" Presence raises a Runewright's maximum spell points by 0.16% of the base for each point over 50 (a Runewright draws on presence, intuition and empathy together). At level 9 the base is 25, so +1 Presence = +0.04 spell points (about 1 spell point per 25 points)."), runewright.tip);
    const druid = tipOf(5, 9, { intuition: 200, empathy: 200 }, 'empathy');
    assert.ok(druid.tip.includes("(a Druid's intuition and empathy count together: a point in either gives the same, up to 150 points over 50 between them)"));
    assert.ok(druid.tip.includes('Now +18.75 from your stats (43.75 in all). It is at the 200 cap'), druid.tip);
  });

  test('quickness with only the blast rate, discipline with only the fatigue rate', () => {
    const rules = { ...defaultStatRules, quicknessCastPct: 0, disciplineEffectPct: 0 };
    const quick = tipOf(0, 5, { quickness: 130 }, 'quickness', rules);
    assert.deepEqual([quick.short, quick.effect], ['blasts', 'less blast damage']);
    assert.equal(quick.tip, 'Quickness 130: 4% less damage from blasts. Quickness is speed and defence: You dodge part of a blast: area-effect damage taken is 0.05% smaller for each point over 50; now 4% less. Direct hits are not affected. Counts up to 200.');
    const calm = tipOf(0, 5, { discipline: 130 }, 'discipline', rules);
    assert.deepEqual([calm.short, calm.effect], ['fatigue', 'slower fatigue']);
    assert.equal(calm.tip, 'Discipline 130: running tires you 4.8% slower. Self-Discipline is resistance and concentration: Running drains your fatigue 4.8% slower: a full bar lasts 31.5 s (retail 30 s). Counts up to 200.');
    const none = tipOf(0, 5, {}, 'quickness', { ...rules, quicknessAreaPct: 0 });
    assert.equal(none.active, false);
  });

  test('an unknown class is "a character"', () => {
    assert.equal(tipOf(9, 5, {}, 'presence').effect, 'No effect for a character');
  });
});

describe('spending chosen points', () => {
  test('points chosen count only the raises; a missing stored value is 80', () => {
    assert.equal(pointsChosen(statsWith({}), statsWith({ agility: 83, memory: 81 })), 4);
    assert.equal(pointsChosen(statsWith({ agility: 90 }), statsWith({ agility: 85 })), 0);
    assert.equal(pointsChosen([], statsWith({ strength: 82 })), 2);
    assert.equal(pointsChosen(statsWith({}), undefined), 0);
  });

  test('the question names each raised stat', () => {
    assert.equal(spendQuestion(statsWith({}), statsWith({ constitution: 83, strength: 81 })), 'Spend 4 stat points: Constitution +3, Strength +1? Only Reset stats gives them back.');
    assert.equal(spendQuestion(statsWith({}), statsWith({ memory: 81 })), 'Spend 1 stat point: Memory +1? Only Reset stats gives them back.');
  });

  test('numbers are rounded without trailing zeros', () => {
    assert.deepEqual([fixed(0.455), fixed(2.5), fixed(3), fixed(-0.004), fixed(7.4074, 1)], ['0.46', '2.5', '3', '0', '7.4']);
  });
});
