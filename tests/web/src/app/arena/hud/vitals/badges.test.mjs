import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { badgeOf, badgeOfLine, badgeTitle, lineOrder, lineOrderClass } from '../../../../../../../web/src/app/arena/hud/vitals/badges.js';

describe('badges', () => {
  const cases = [
    ['a community manager with a title', { cm: true, title: 'Warden', season: 2, seasonNow: 2 }, 'CM', 'Community Manager'],
    ['rank 3 of season 2 with a title', { rank: 3, title: 'Stormcaller', season: 2, seasonNow: 2 }, 'R3', 'Season 2, rank 3 - S2 · Stormcaller'],
    ['a rank without a season or title', { rank: 7 }, 'R7', 'Season rank 7'],
    ['a developer, whatever else', { dev: true, cm: true, rank: 2, title: 'X' }, 'Dev', 'Developer'],
    ['a title without a rank', { title: 'Lonely', season: 1 }, '', ''],
  ];
  for (const [what, info, text, title] of cases) {
    test(what, () => {
      const b = badgeOf(info);
      assert.equal(b.badge, text);
      assert.equal(badgeTitle(b), title);
    });
  }

  test('nobody and bots have the empty badge', () => {
    for (const b of [badgeOf(undefined), badgeOf({ rank: 4 }, { bot: true })]) assert.deepEqual([b.badge, b.rank, b.title], ['', 0, '']);
  });

  test('a system line, a direct message and a bot name never carry a badge', () => {
    const lookUp = () => ({ rank: 9, dev: true });
    for (const line of [{ system: true, name: 'System' }, { dm: 'in', name: 'Bo' }, { name: 'Gorm [bot]' }]) assert.equal(badgeOfLine(line, lookUp).badge, '');
  });

  test("a chat line takes the looked-up player's marks, else its own", () => {
    assert.equal(badgeOfLine({ name: 'Bo', rank: 2 }, () => ({ rank: 5, seasonNow: 1 })).badge, 'R5');
    assert.equal(badgeOfLine({ name: 'Bo', rank: 2 }, () => ({ rank: 0, title: '' })).badge, 'R2');
    assert.equal(badgeOfLine({ name: 'Bo', cm: true }, () => undefined).badge, 'CM');
  });
});

describe('line colours', () => {
  const cases = [
    [{ chatType: 2 }, 2, false, 2],
    [{ chatType: 2 }, 2, true, 0],
    [{ chatType: 0 }, 2, false, 0],
    [{ chatType: 2, system: true }, 2, false, 0],
    [{ chatType: 2, dm: 'in' }, 2, false, 0],
    [{ chatType: 2 }, 4, false, 0],
  ];
  for (const [line, order, own, want] of cases) {
    test(`${JSON.stringify(line)} of order ${order}${own ? ' (own)' : ''} takes ${want}`, () => assert.equal(lineOrder(line, order, own), want));
  }
  test('the class', () => assert.deepEqual([lineOrderClass(3), lineOrderClass(0)], ['tc3', '']));
});
