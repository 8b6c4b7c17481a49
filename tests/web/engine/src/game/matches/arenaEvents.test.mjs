import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  arenaEvent, arenaEventByCode, countdown, eventHudLines, eventName, eventTheme, eventsOfMask, finale, finaleByCode,
  finaleDescription, isArenaEvent, isFinale, ordinal, placeText, recordCategories, recordCategory, recordCategoryByCode,
  recordValue, resultText, resultWord, thousands,
} from '../../../../../../web/engine/src/game/matches/arenaEvents.js';

describe('events and finales', () => {
  test('code 15 is the harvest monsters under the id "monsters", and sets the harvest theme', () => {
    const harvest = arenaEventByCode(15);
    assert.equal(harvest.name, 'Harvest monsters');
    assert.equal(harvest.id, 'monsters');
    assert.equal(eventTheme(15, 0), 'harvest');
    assert.equal(eventTheme(14, 0), undefined);
    assert.equal(eventTheme(0, 4), 'harvest');
    assert.equal(arenaEvent('monsters', 'harvest').name, 'Harvest monsters');
    assert.equal(arenaEvent('monsters').name, 'Halloween monsters');
    assert.equal(arenaEvent('haste', 'harvest').name, 'Haste');
  });

  test('finales by id and theme', () => {
    assert.equal(finale('hallows-eve').name, "Hallow's Eve");
    assert.equal(finale('hallows-eve', 'harvest').name, 'Harvest Feast');
    assert.equal(finale('blood-moon', 'harvest').name, 'Blood Moon');
    assert.equal(finaleByCode(4).name, 'Harvest Feast');
    assert.equal(finaleByCode(0), undefined);
    assert.deepEqual([isFinale('arcane-storm'), isFinale('haste'), isArenaEvent('haste'), isArenaEvent('blood-moon')], [true, false, true, false]);
  });

  const descriptions = [
    ['blood-moon', undefined, 'Vampiric Magic + Bounty + a short night'],
    ['arcane-storm', undefined, 'Wild Hotbar + Mana Surge'],
    ['hallows-eve', undefined, 'Halloween monsters + a short blackout'],
    ['hallows-eve', 'harvest', 'Harvest monsters + a short night'],
  ];
  for (const [id, theme, text] of descriptions) {
    test(`${id}${theme ? ` (${theme})` : ''} is described "${text}"`, () => assert.equal(finaleDescription(finale(id, theme)), text));
  }

  test('event names, and the id for an unknown event', () => {
    assert.equal(eventName('random-spells'), 'Wild Hotbar');
    assert.equal(eventName('tea-party'), 'tea-party');
  });
});

describe('HUD event lines', () => {
  const now = 100_000;
  const cases = [
    ['one event in its warning', { events: [{ id: 'haste', phase: 1, until: now + 9_200 }] }, ['Event: Haste in 0:10!']],
    ['one event running', { events: [{ id: 'haste', phase: 2, until: now + 75_000 }] }, ['Event: Haste – 1:15']],
    [
      'two events, an unknown one and one that has ended',
      {
        events: [
          { id: 'wild-magic', phase: 2, until: now + 1 },
          { id: 'tea-party', phase: 2, until: now + 5_000 },
          { id: 'haste', phase: 2, until: now },
          { id: 'monsters', phase: 1, until: now + 30_000 },
        ],
        theme: 'harvest',
      },
      ['Event: Wild Magic – 0:01', 'Event: Harvest monsters in 0:30!'],
    ],
    [
      'a finale in its warning',
      { events: [{ id: 'vampiric-magic', phase: 1, until: now + 4_001 }, { id: 'bounty', phase: 1, until: now + 4_001 }], finale: 'blood-moon' },
      ['FINALE: Blood Moon in 0:05!', 'Event: Vampiric Magic + Bounty + a short night'],
    ],
    [
      'a harvest finale running after its first event ended',
      { events: [{ id: 'monsters', phase: 2, until: now - 1 }, { id: 'monsters', phase: 2, until: now + 61_000 }], finale: 'hallows-eve', theme: 'harvest' },
      ['FINALE: Harvest Feast! – 1:01', 'Event: Harvest monsters + a short night'],
    ],
    ['a finale with no event left', { events: [{ id: 'bounty', phase: 2, until: now }], finale: 'blood-moon' }, []],
    ['nothing running', { events: [] }, []],
  ];
  for (const [what, state, lines] of cases) test(what, () => assert.deepEqual(eventHudLines(state, now), lines));

  test('another separator', () => {
    assert.deepEqual(eventHudLines({ events: [{ id: 'haste', phase: 2, until: 61_000 }] }, 0, '|'), ['Event: Haste | 1:01']);
  });

  const countdowns = [[0, '0:00'], [1, '0:01'], [999, '0:01'], [1000, '0:01'], [1001, '0:02'], [59_001, '1:00'], [600_000, '10:00'], [-2500, '0:00'], [NaN, '0:00']];
  for (const [ms, text] of countdowns) test(`${ms} ms left reads ${text}`, () => assert.equal(countdown(ms), text));
});

describe('match records', () => {
  test('a mask names its categories in table order', () => {
    assert.deepEqual(recordCategories(0b10000000001).map((c) => c.label), ['Kills', 'Most deaths (ouch)']);
    assert.deepEqual(recordCategories(0b1000000000).map((c) => c.id), ['fastestWin']);
    assert.deepEqual(recordCategories(0), []);
    assert.equal(recordCategory('fastestWin').lowerIsBetter, true);
    assert.equal(recordCategoryByCode(7).label, 'Orbs captured');
    assert.equal(recordCategoryByCode(12), undefined);
  });

  test('an event mask names its events, the harvest monsters by their own bit', () => {
    assert.deepEqual(eventsOfMask((1 << 0) | (1 << 12) | (1 << 14)).map((e) => e.name), ['Low gravity', 'Wild Hotbar', 'Harvest monsters']);
  });

  test('record values: a time where lower is better, else a count', () => {
    assert.equal(recordValue('fastestWin', 3725), '1:02:05');
    assert.equal(recordValue(recordCategory('fastestWin'), 59.6), '1:00');
    assert.equal(recordValue('damage', 1234567.5), '1,234,568');
    assert.equal(recordValue('kills', 12), '12');
  });

  test('results and places', () => {
    assert.deepEqual([1, 2, 0, 3].map(resultWord), ['won', 'lost', 'drawn', 'drawn']);
    assert.deepEqual([[1, false], [2, false], [0, false], ['lost', false], [1, true]].map(([r, ffa]) => resultText(r, ffa)), ['Won', 'Lost', 'Draw', 'Lost', 'Finished']);
    assert.equal(placeText(3, 9), '3rd of 9');
    assert.equal(placeText(0, 9), '-');
  });
});

describe('number formats', () => {
  const ordinals = [[1, '1st'], [2, '2nd'], [3, '3rd'], [4, '4th'], [11, '11th'], [12, '12th'], [13, '13th'], [21, '21st'], [23, '23rd'], [101, '101st'], [111, '111th'], [112, '112th'], [0, '0th']];
  for (const [n, text] of ordinals) test(`ordinal ${n} is ${text}`, () => assert.equal(ordinal(n), text));

  const groups = [[0, '0'], [999, '999'], [1000, '1,000'], [1234567, '1,234,567'], [999.5, '1,000'], [-4321, '-4,321'], [-0.2, '0']];
  for (const [n, text] of groups) test(`${n} in thousands reads ${text}`, () => assert.equal(thousands(n), text));
});
