import { test } from 'node:test';
import assert from 'node:assert/strict';
import { recordText } from '../../../../../web/src/app/chronicle/chronicleTexts.js';

test('a record in one line', () => {
  const table = [
    [{ matches: 0, wins: 0, losses: 0, draws: 0 }, 'No matches yet'],
    [{ matches: -1 }, 'No matches yet'],
    [undefined, 'No matches yet'],
    [{ matches: 4, wins: 3, losses: 1, draws: 0 }, '3 wins · 1 loss · 75% won'],
    [{ matches: 3, wins: 1, losses: 1, draws: 1 }, '1 win · 1 loss · 1 draw · 33% won'],
    [{ matches: 8, wins: 1, losses: 5, draws: 2 }, '1 win · 5 losses · 2 draws · 13% won'],
    [{ matches: 2, wins: 0, losses: 2, draws: 0 }, '0 wins · 2 losses · 0% won'],
  ];
  for (const [row, text] of table) assert.equal(recordText(row), text, JSON.stringify(row));
});

import {
  dateText, endReasonText, matchItems, matchStatsLine, personalBests, scoreboard, stampText,
} from '../../../../../web/src/app/chronicle/chronicleTexts.js';

// A Chronicle entry: the figures given, the rest 0.
const entry = (fields) => ({
  id: 1, at: 0, arenaId: 3, mode: 0, team: 1, result: 1, place: 0, of: 0, winner: 1, reason: 1, flags: 0, level: 20, match: 7,
  kills: 0, deaths: 0, raises: 0, botKills: 0, pools: 0, shrinesDestroyed: 0, captures: 0, bests: 0, score: 0, damage: 0, healing: 0,
  shrine: 0, exp: 0, duration: 600, played: 600, timeLimit: 900, questPoints: 0, events: 0, arena: 'Moor', feats: '', quests: '', ...fields,
});

test('match items: newest first, results, places, clocks, chips and bests', () => {
  const items = matchItems({ entries: [
    entry({ id: 4, result: 2, team: 2 }),
    entry({ id: 9, flags: 1, place: 11, of: 20, played: 598, events: 0b100000000100, feats: ' First Blood | |Ace', quests: 'Win 3|', bests: 0b10000000001 }),
    entry({ id: 6, result: 0, team: 3, played: 3725, duration: 3725 }),
  ] });
  assert.deepEqual(items.map((i) => [i.id, i.result, i.resultText, i.teamName]), [
    [9, 'won', 'Finished', 'Free for all'], [6, 'drawn', 'Draw', 'Reed Vigil'], [4, 'lost', 'Lost', 'Moon Veil'],
  ]);
  assert.deepEqual([items[0].place, items[1].place], ['11th of 20', '-']);
  assert.deepEqual([items[0].played, items[0].duration, items[0].limit, items[1].played], ['9:58', '10:00', '15:00', '1:02:05']);
  assert.deepEqual(items[0].events, ['Chaos Goblin', 'Bounty']);
  assert.deepEqual([items[0].feats, items[0].quests], [['First Blood', 'Ace'], ['Win 3']]);
  assert.deepEqual(items[0].bests.map((b) => b.label), ['Kills', 'Most deaths (ouch)']);
});

test('ordinal places', () => {
  const places = [1, 2, 3, 4, 11, 12, 13, 21, 22, 23, 101, 111, 112, 113].map((place) => matchItems({ entries: [entry({ place, of: 200 })] })[0].place);
  assert.deepEqual(places, ['1st', '2nd', '3rd', '4th', '11th', '12th', '13th', '21st', '22nd', '23rd', '101st', '111th', '112th', '113th'].map((p) => `${p} of 200`));
});

test('the figures line', () => {
  const table = [
    [{ kills: 1, deaths: 1, raises: 1, damage: 1, exp: 1 }, '1 kill · 1 death · 1 raise · 1 damage · 1 exp'],
    [{ kills: 3, botKills: 1, deaths: 0, raises: 2, damage: 1200, healing: 4500, pools: 1, shrinesDestroyed: 2, captures: 1, exp: 12000 },
      '3 kills (1 bot) · 0 deaths · 2 raises · 1,200 damage · 4,500 healing · 1 pool · 2 shrines down · 1 orb captured · 12,000 exp'],
    [{ kills: 5, botKills: 2, pools: 3, shrinesDestroyed: 1, captures: 4 }, '5 kills (2 bots) · 0 deaths · 0 raises · 0 damage · 3 pools · 1 shrine down · 4 orbs captured · 0 exp'],
  ];
  for (const [fields, want] of table) assert.equal(matchStatsLine(entry(fields)), want);
  assert.equal(matchStatsLine(entry({ kills: 2 }), ' / '), '2 kills / 0 deaths / 0 raises / 0 damage / 0 exp');
});

test('every end reason', () => {
  const table = [
    [0, true, 'all shrines conquered'], [1, true, 'time limit'], [2, true, 'kill limit'], [3, true, 'ended by an administrator'],
    [4, true, 'last team standing'], [4, false, 'nobody left standing'], [5, true, 'escorted the Keystone Cradle'],
    [6, true, 'held the Keystone Cradle'], [7, true, 'held the marches'], [8, false, 'ended by an administrator'], [255, true, 'ended by an administrator'],
  ];
  for (const [reason, winner, want] of table) assert.equal(endReasonText(reason, winner), want, String(reason));
});

test('personal bests in the statistics order, a fastest win as a clock, old bests marked', () => {
  const at = new Date(2026, 2, 5, 21, 7).getTime() / 1000;
  const bests = personalBests({ bests: [
    { stat: 10, value: 754, entry: 3, at }, { stat: 1, value: 12, entry: 0, at }, { stat: 3, value: 0, entry: 1, at }, { stat: 9, value: 12345, entry: 2, at },
    { stat: 0, value: 0, entry: 0, at: 0 },
  ] }, 'en-GB');
  assert.deepEqual(bests.map((b) => [b.label, b.value, b.before]), [['Kills', '12', true], ['Experience', '12,345', false], ['Fastest win', '12:34', false]]);
  assert.equal(bests[0].date, '5 Mar 2026, 21:07');
  assert.equal(stampText(at * 1000), '2026-03-05 21:07');
  assert.equal(dateText(at * 1000, 'no-such-locale-!!'), '2026-03-05 21:07');
});

// A scoreboard row: name, team, score, kills, deaths; flags 1 bot, 32 god.
const srow = (name, team, score, kills, deaths, flags = 0) => ({
  name, team, class: 0, level: 10, flags, score, kills, deaths, raises: 1, damage: 100, healing: 0, shrine: 0, shrinesDestroyed: 0, pools: 0,
});

test('the scoreboard of a team match: order, numbers, totals, title, line and shrines', () => {
  const board = scoreboard({
    flags: 0, winner: 2, reason: 1, result: 2, duration: 598, timeLimit: 600, me: 0, team: 1,
    shrines: [{ team: 1, bias: 100, kind: 0 }, { team: 2, bias: 40, kind: 0 }, { team: 3, bias: 0, kind: 1 }],
    rows: [srow('Me', 1, 10, 2, 3), srow('Ann', 2, 10, 2, 1), srow('Bot', 2, 30, 0, 0, 1), srow('Zed', 1, 10, 5, 9, 32), srow('Cy', 1, 10, 2, 3)],
  });
  assert.deepEqual(board.rows.map((r) => [r.place, r.name, r.me, r.bot, r.god]), [
    [1, 'Bot', false, true, false], [2, 'Zed', false, false, true], [3, 'Ann', false, false, false], [4, 'Me', true, false, false], [5, 'Cy', false, false, false],
  ]);
  assert.equal(board.title, 'Moon Veil triumphed');
  assert.equal(board.line, 'time limit - your team lost - 9:58 of 10:00');
  assert.deepEqual(board.totals.map((t) => [t.name, t.bodies, t.score, t.kills, t.deaths, t.raises]), [
    ['Cinder Vow', 3, 30, 9, 15, 3], ['Moon Veil', 2, 40, 2, 1, 2],
  ]);
  assert.deepEqual(board.shrines, ['Cinder Vow shrine: Undamaged', 'Moon Veil shrine: Damaged (40%)']);
  const draw = scoreboard({ flags: 0, winner: 0, reason: 7, result: 0, duration: 600, timeLimit: 0, me: 9, shrines: [{ team: 3, bias: 0, kind: 0 }, { team: 1, bias: 0, kind: 2 }], rows: [] });
  assert.equal(draw.title, 'The match was a draw');
  assert.equal(draw.line, 'held the marches - nobody won - 10:00');
  assert.deepEqual(draw.totals.map((t) => t.name), ['Cinder Vow', 'Reed Vigil'], 'orders with a shrine count too');
  assert.deepEqual(draw.shrines, ['Reed Vigil shrine: Destroyed', 'Cinder Vow shrine: Indestructible']);
});

test('the scoreboard of a free for all', () => {
  const rows = [srow('Ann', 1, 5, 1, 0), srow('Me', 2, 9, 3, 1), srow('Bo', 3, 2, 0, 4)];
  const mine = scoreboard({ flags: 1, winner: 0, reason: 2, duration: 300, timeLimit: 600, me: 1, shrines: [{ team: 1, bias: 100, kind: 0 }], rows });
  assert.equal(mine.title, 'You topped the free for all');
  assert.equal(mine.line, 'kill limit - you placed 1st of 3 - 5:00 of 10:00');
  assert.deepEqual(mine.totals.map((t) => [t.name, t.bodies, t.kills]), [['Everyone', 3, 4]]);
  assert.deepEqual(mine.shrines, []);
  assert.deepEqual(mine.rows.map((r) => r.teamName), ['-', '-', '-']);
  const watcher = scoreboard({ flags: 1, winner: 0, reason: 2, duration: 300, timeLimit: 0, me: 7, shrines: [], rows });
  assert.equal(watcher.title, 'Me topped the free for all');
  assert.equal(watcher.line, 'kill limit - 5:00');
  assert.equal(scoreboard({ flags: 1, reason: 2, duration: 1, me: 0, rows: [] }).title, 'The free for all was over');
});
