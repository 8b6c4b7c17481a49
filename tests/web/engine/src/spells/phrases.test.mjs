import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { SpellBook } from '../../../../../web/engine/src/game/spells/spellBook.js';
import {
  bardDamageSentence, capitalise, damageAndDrain, damageRange, drainRange, effectPhrase, elementWord, healAmount,
  listColour, listRune, rangeText, scopeKind, secondsText, spellCostLine, spellCostsFor, targetLine,
} from '../../../../../web/engine/src/spells/phrases.js';
import { spellFile, at } from '../spellFileFixture.mjs';

describe('costs', () => {
  // Spell 20 at level 35 of list 1; spell 21 at level 3 of list 1 and level
  // 9 of list 2; 419, the second holy flower, at level 7 of list 6.
  const book = new SpellBook(spellFile({
    spells: { 20: { fatigue: 20 }, 21: { fatigue: 10 }, 419: { fatigue: 30 } },
    lists: { 1: { levels: at(35, 20, at(3, 21)) }, 2: { levels: at(9, 21) }, 6: { levels: at(7, 419) } },
    classLists: { thaumaturge: [1, 2], votary: [6] },
  }));

  const cases = [
    // [what, spell, options, costs]
    ['a level-35 spell without tuning', 20, { lists: [1], level: 30 }, { sp: 2625, fatigue: 7000 }],
    ['a level-35 spell tuned twice as dear', 20, { lists: [1], level: 30, costs: { all: 1, spells: new Map([[20, 2]]) } }, { sp: 5250, fatigue: 7000 }],
    ['the level a Wild Hotbar gave it', 20, { spellLevel: 10, lists: [1], level: 30 }, { sp: 1000, fatigue: 1000 }],
    ['its level in the lists given', 21, { lists: [2], level: 9 }, { sp: 900, fatigue: 1000 }],
    ['its level in the other list', 21, { lists: [1], level: 9 }, { sp: 300, fatigue: 1000 }],
    ['an Arch Magus reads every list', 21, { class: 4, level: 1 }, { sp: 300, fatigue: 3000 }],
    ["a higher rank costs as its rank's position", 419, { lists: [6], level: 3 }, { sp: 500, fatigue: 5000 }],
  ];
  for (const [what, spell, options, costs] of cases) {
    test(what, () => assert.deepEqual(spellCostsFor(book, spell, options), costs));
  }

  test('an unknown spell has no costs; a missing caster level is refused', () => {
    assert.equal(spellCostsFor(book, 99, { lists: [1], level: 10 }), undefined);
    assert.throws(() => spellCostsFor(book, 20, { lists: [1] }), TypeError);
  });

  const lines = [
    [{ sp: 150, fatigue: 1049 }, 'Cost: 1.5 spell points, 10% fatigue.'],
    [{ sp: 100, fatigue: 1000 }, 'Cost: 1 spell point, 10% fatigue.'],
    [{ sp: 2625, fatigue: 7000 }, 'Cost: 26.25 spell points, 70% fatigue.'],
    [{ sp: 101, fatigue: 1050 }, 'Cost: 1.01 spell points, 11% fatigue.'],
    [{ sp: 0, fatigue: 10000 }, 'Cost: 0 spell points, 100% fatigue.'],
  ];
  for (const [costs, line] of lines) test(line, () => assert.equal(spellCostLine(costs), line));
});

describe('formats', () => {
  test('seconds with at most two decimals', () => {
    assert.deepEqual([1500, 2000, 1234, 1235, 0, 250].map(secondsText), ['1.5 s', '2 s', '1.23 s', '1.24 s', '0 s', '0.25 s']);
  });

  test('element words', () => {
    assert.deepEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10, undefined].map(elementWord),
      ['fire ', 'frost ', 'storm ', 'hollow ', 'holy ', 'stone ', 'nature ', 'air ', 'ley ', '', '', '']);
  });

  test('ranges and capitals', () => {
    assert.equal(rangeText(3, 3), '3');
    assert.equal(rangeText(3, 5), '3-5');
    assert.deepEqual(['heals you', '', 'éclair', '1 more'].map(capitalise), ['Heals you', '', 'Éclair', '1 more']);
  });
});

describe('ranges', () => {
  const damage = [
    [{ damage_base: 4, damage_num_dice: 2, damage_dice: 6 }, '6-16'],
    [{ damage_base: 250, damage_num_dice: 3, damage_dice: 6 }, '253-255'],
    [{ damage_base: 300 }, '255'],
    [{ damage_base: 10 }, '10'],
    [{ damage_base: 5, damage_num_dice: 2, damage_dice: 0 }, '5'],
    [{ damage_num_dice: 1, damage_dice: 1 }, '1'],
    [{ damage_base: 0 }, ''],
    [{ damage_base: -5 }, ''],
    [undefined, ''],
  ];
  for (const [record, text] of damage) test(`damage of ${JSON.stringify(record)}: "${text}"`, () => assert.equal(damageRange(record), text));

  test('drain and heal', () => {
    assert.equal(drainRange({ min_power_drain: 3, max_power_drain: 5 }), '3-5');
    assert.equal(drainRange({ min_power_drain: 4, max_power_drain: 4 }), '4');
    assert.equal(drainRange({ min_power_drain: 3 }), '');
    assert.deepEqual([40, 255, 300, 1, 0].map((level) => healAmount({ level })), ['32-40', '255 (a full heal)', '255 (a full heal)', '0-1', '0']);
  });

  test('damage and drain', () => {
    assert.equal(damageAndDrain('6-16', 1, ''), '6-16 fire damage');
    assert.equal(damageAndDrain('6-16', 0, '3-5'), '6-16 damage and drains 3-5 spell points');
    assert.equal(damageAndDrain('', 4, '3-5'), 'drains 3-5 spell points');
    assert.equal(damageAndDrain('', 4, ''), '');
  });
});

describe('effect phrases', () => {
  const PEOPLE = ['you', 'them', 'teammates', 'the teammate'];
  // [record, the phrase for you, them, teammates, the teammate]
  const cases = [
    [{ effect: 2, duration: 30000 }, 'carries a light with you for 30 s', 'carries a light with them for 30 s',
      'carries a light with teammates for 30 s', 'carries a light with the teammate for 30 s'],
    [{ effect: 4, element: 4, level: 25 }, 'cuts the hollow and ley damage you take by 12.5%', 'cuts the hollow and ley damage they take by 12.5%',
      'cuts the hollow and ley damage teammates take by 12.5%', 'cuts the hollow and ley damage the teammate takes by 12.5%'],
    [{ effect: 3, element: 1, level: 25, duration: 8000 },
      'cuts the fire damage you take by 25% for 8 s (hollow and ley by 12.5%)',
      'cuts the fire damage they take by 25% for 8 s (hollow and ley by 12.5%)',
      'cuts the fire damage teammates take by 25% for 8 s (hollow and ley by 12.5%)',
      'cuts the fire damage the teammate takes by 25% for 8 s (hollow and ley by 12.5%)'],
    [{ effect: 6, level: 20 }, 'cuts the damage you take by 20% (nature is never resisted)', 'cuts the damage they take by 20% (nature is never resisted)',
      'cuts the damage teammates take by 20% (nature is never resisted)', 'cuts the damage the teammate takes by 20% (nature is never resisted)'],
    [{ effect: 19, level: 30, duration: 60000 }, "gives you a 30% chance to shrug off enemies' targeted spells for 60 s",
      "gives them a 30% chance to shrug off enemies' targeted spells for 60 s", "gives teammates a 30% chance to shrug off enemies' targeted spells for 60 s",
      "gives the teammate a 30% chance to shrug off enemies' targeted spells for 60 s"],
    [{ effect: 5, level: 3, duration: 4000 }, 'bleeds you 3 a second for 4 s, tiring you too', 'bleeds them 3 a second for 4 s, tiring them too',
      'bleeds teammates 3 a second for 4 s, tiring them too', 'bleeds the teammate 3 a second for 4 s, tiring them too'],
    [{ effect: 7, level: 30 }, 'your next jump is a great leap (launch speed 195)', 'their next jump is a great leap (launch speed 195)',
      "teammates's next jump is a great leap (launch speed 195)", "the teammate's next jump is a great leap (launch speed 195)"],
    [{ effect: 8, duration: 5000 }, 'lets you hover for 5 s', 'lets them hover for 5 s', 'lets teammates hover for 5 s', 'lets the teammate hover for 5 s'],
    [{ effect: 10, duration: 500 }, 'ends your flight', 'ends their flight', "ends teammates's flight", "ends the teammate's flight"],
    [{ effect: 10, level: 120, duration: 10000 }, 'lets you fly at speed 120 for 10 s', 'lets them fly at speed 120 for 10 s',
      'lets teammates fly at speed 120 for 10 s', 'lets the teammate fly at speed 120 for 10 s'],
    [{ effect: 10, level: 120 }, 'lets you fly at speed 120', 'lets them fly at speed 120', 'lets teammates fly at speed 120', 'lets the teammate fly at speed 120'],
    [{ effect: 11, level: 150, duration: 1500 }, 'slows you by 100% for 1.5 s', 'slows them by 100% for 1.5 s', 'slows teammates by 100% for 1.5 s',
      'slows the teammate by 100% for 1.5 s'],
    [{ effect: 16, level: 40, duration: 3000 }, 'speeds you up by 40% for 3 s', 'speeds them up by 40% for 3 s', 'speeds teammates up by 40% for 3 s',
      'speeds the teammate up by 40% for 3 s'],
    [{ effect: 15, level: 40 }, 'heals you for 32-40', 'heals them for 32-40', 'heals teammates for 32-40', 'heals the teammate for 32-40'],
    [{ effect: 14, level: 50 }, 'raises you with 50% of your health', 'raises them with 50% of their health',
      "raises teammates with 50% of teammates's health", "raises the teammate with 50% of the teammate's health"],
    [{ effect: 17, level: 50, duration: 6000 }, 'cuts the healing you get by 50% for 6 s', 'cuts the healing they get by 50% for 6 s',
      'cuts the healing teammates get by 50% for 6 s', 'cuts the healing the teammate gets by 50% for 6 s'],
    [{ effect: 20, level: 50 }, 'launches you into the air (speed 225)', 'launches them into the air (speed 225)',
      'launches teammates into the air (speed 225)', 'launches the teammate into the air (speed 225)'],
  ];
  for (const [record, ...phrases] of cases) {
    test(`effect ${record.effect}: ${phrases[0]}`, () => {
      assert.deepEqual(PEOPLE.map((who) => effectPhrase(record, who)), phrases);
    });
  }

  test('"them" by default; nothing for no record or an effect without a phrase', () => {
    assert.equal(effectPhrase({ effect: 8 }), 'lets them hover');
    assert.equal(effectPhrase(undefined, 'you'), '');
    assert.equal(effectPhrase({ effect: 1, level: 10 }, 'you'), '');
    assert.equal(effectPhrase({ effect: 18, level: 10 }, 'you'), '');
  });

  test('another noun takes the verb with "s"', () => {
    assert.equal(effectPhrase({ effect: 17, level: 10 }, 'the Bard'), 'cuts the healing the Bard gets by 10%');
  });
});

describe('Bard damage sentences', () => {
  const air = (fields) => ({ type: 1, element: 8, ...fields });
  const book = new SpellBook(spellFile({
    spells: {
      530: air({ damage_base: 4, damage_num_dice: 2, damage_dice: 6 }),
      578: air({ damage_base: 6, damage_num_dice: 1, damage_dice: 4, effect_radius: 96 }),
      535: air({ damage_base: 10 }),
      591: air({ damage_base: 4, damage_num_dice: 2, damage_dice: 6 }),
      565: air({}),
      566: air({ damage_base: 12 }),
      574: air({}),
      575: air({ damage_base: 2, damage_num_dice: 1, damage_dice: 3 }),
      599: air({}),
      600: air({ damage_base: 5 }),
      601: air({}),
      533: air({ damage_base: 0 }),
      1: air({ damage_base: 9 }),
    },
  }));
  const cases = [
    [530, 'Deals 6-16 air damage on a hit.'],
    [578, 'Deals 7-10 air damage on a hit; its blast also hurts others within 96 (up to 60%).'],
    [535, 'Deals 10 air damage on a hit, +1 for each Crescendo stack of your song (15 at 5 stacks).'],
    [591, 'Deals 6-16 air damage on a hit, +1 for each Crescendo stack of your song (11-21 at 5 stacks).'],
    [565, 'Deals 12 air damage to each enemy in the cone.'],
    [574, 'Deals 3-5 air damage to each enemy near the drum, every second.'],
    [599, 'Deals 5 air damage to each enemy in the field, every second.'],
    [601, ''],
    [533, ''],
    [582, ''],
    [1, ''],
    [999, ''],
  ];
  for (const [spell, sentence] of cases) test(`spell ${spell}: "${sentence}"`, () => assert.equal(bardDamageSentence(book, spell), sentence));
});

describe('scope phrases', () => {
  // 296 and 295 carry their blast spells (266, 287) in the book's overrides;
  // those name their effects by target_spell_effect.
  const book = new SpellBook(spellFile({
    spells: {
      1: { type: 3 },
      2: { type: 4, effect: 15 },
      3: { type: 4, effect: 16 },
      4: { type: 7, friendly: 2, target_spell_effect: 5 },
      5: { type: 4, effect: 14 },
      6: { type: 7, friendly: 1, target_spell_effect: 7 },
      7: { type: 4, effect: 15 },
      8: { type: 7, friendly: 1, target_spell_effect: 2 + 1 },
      9: { type: 7, friendly: 0, target_spell_effect: 7 },
      10: { type: 7, friendly: 1, target_spell_effect: 5 },
      417: { type: 1 },
      296: { type: 1 },
      266: { type: 7, target_spell_effect: 7 },
      295: { type: 1 },
      287: { type: 7, target_spell_effect: 5 },
      11: { type: 1 },
      12: { type: 2, friendly: 1 },
      13: { type: 2, friendly: 0 },
      14: { type: 6 },
    },
  }));
  const cases = [
    // [what, spell, line, short kind]
    ['a healing spell', 1, 'Self only', 'self'],
    ['an effect spell that heals', 2, 'Self only', 'self'],
    ['an effect spell that speeds', 3, undefined],
    ['a spell for fallen teammates that raises', 4, 'Targets a fallen teammate', 'fallen ally'],
    ['a friendly targeted heal', 6, 'Targets a teammate under your crosshair (a miss if nobody is)', 'ally'],
    ['a friendly targeted speed', 8, undefined],
    ['a hostile targeted heal', 9, undefined],
    ['a friendly targeted raise on the living', 10, undefined],
    ['a holy flower', 417, 'Heals the ally it hits and allies in its blast', 'blast'],
    ['a projectile whose blast heals', 296, 'Heals teammates in its blast', 'blast'],
    ['a projectile whose blast raises', 295, 'Raises fallen teammates in its blast', 'blast'],
    ['a projectile without a blast', 11, undefined],
    ['a friendly wall', 12, 'Heals whoever touches it', 'wall'],
    ['a hostile wall', 13, undefined],
    ['a bolt', 14, undefined],
    ['an unknown spell', 99, undefined],
  ];
  for (const [what, spell, line, kind] of cases) {
    test(what, () => {
      assert.equal(targetLine(book, spell), line);
      if (line) assert.equal(scopeKind(line), kind);
    });
  }
});

describe('schools', () => {
  const colours = [[1, '#ECA875'], [11, '#9079C1'], [17, '#B4C3C7'], [51, '#B7D08A'], [53, '#9FE0B4'],
    [0, '#F5F1DD'], [18, '#F5F1DD'], [54, '#F5F1DD'], [undefined, '#F5F1DD']];
  for (const [list, colour] of colours) test(`list ${list} is ${colour}`, () => assert.equal(listColour(list), colour));

  const runes = [[1, false, 'ar'], [4, false, 'ar'], [5, false, 'dor'], [8, false, 'dor'], [13, false, 'dor'],
    [9, false, 'bel'], [12, false, 'bel'], [14, false, 'cev'], [17, false, 'cev'], [51, false, 'esh'], [53, false, 'esh'],
    [54, false, 'ith'], [0, false, 'ith'], [1, true, 'ith'], [51, true, 'ith']];
  for (const [list, gm, rune] of runes) test(`list ${list}${gm ? ' as a staff list' : ''}: ${rune}`, () => assert.equal(listRune(list, gm), rune));
});
