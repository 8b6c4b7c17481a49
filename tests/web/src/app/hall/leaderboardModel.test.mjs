// The leaderboard's rules: number formats, the remembered choice (the panel
// takes "My characters", the painted page does not), the page holding the
// player's first row, status and empty texts, class names with the Bard,
// and an earlier board's late answer dropped.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { memoryStorageEachTest } from '../memoryStorage.mjs';
import {
  LatestOnly, arenaTime, className, emptyText, filterRows, kd, pageOfMine, readChoice, saveChoice, sortOf, statusText, winRate, wld,
} from '../../../../../web/src/app/hall/leaderboardModel.js';

memoryStorageEachTest();

test('formats: K/D with and without deaths, win rate, W-L-D, time in arenas', () => {
  assert.deepEqual([kd(7, 0), kd(0, 0), kd(9, 4), kd(0, 3)], ['7.00*', '-', '2.25', '0.00']);
  assert.deepEqual([winRate(2, 3), winRate(0, 0)], ['67%', '-']);
  assert.equal(wld({ wins: 4, losses: 2, draws: 1 }), '4-2-1');
  assert.deepEqual([arenaTime(3540), arenaTime(3600), arenaTime(7500)], ['59m', '1h 00m', '2h 05m']);
});

test('the remembered choice: the panel opens on My characters, the painted page on the level board of the class', () => {
  localStorage.setItem('vq.leaderboard', '{"tab":"mine","cls":2}');
  assert.deepEqual(readChoice(), { tab: 'mine', cls: 2 });
  assert.deepEqual(readChoice({ allowMine: false }), { tab: 'level', cls: 2 });
  for (const bad of ['not json', '{"tab":"fame","cls":9}', '']) {
    localStorage.setItem('vq.leaderboard', bad);
    assert.deepEqual(readChoice(), { tab: 'level', cls: 0 }, bad);
  }
  saveChoice({ tab: 'kd', cls: 6 });
  assert.deepEqual(JSON.parse(localStorage.getItem('vq.leaderboard')), { tab: 'kd', cls: 6 });
  assert.equal(sortOf('kd'), 2);
});

test('23 rows with the player\'s first at position 12 open on page 2 (of 3)', () => {
  const rows = Array.from({ length: 23 }, (_, i) => ({ position: i + 1, name: `m${i}`, flags: i === 11 || i === 20 ? 1 : 0 }));
  assert.equal(pageOfMine(rows), 2);
  assert.equal(Math.ceil(rows.length / 9), 3);
  assert.equal(pageOfMine(rows.map((r) => ({ ...r, flags: 0 }))), 1);
});

test('status and empty texts', () => {
  assert.equal(statusText('kills', 0, { rows: [{}, {}], total: 40, age: 12 }), 'Kills · All classes · top 2 of 40 · as of 12 s ago');
  assert.equal(statusText('level', 2, { rows: [{}], total: 1, age: 0 }), 'Level · Runewright · top 1 of 1');
  assert.equal(statusText('wins', 6, { rows: [] }), 'Wins · Druid');
  const table = [
    ['kd', { rows: [], minFights: 20 }, '', false, 'Nobody has 20 player kills + deaths yet.'],
    ['kd', { rows: [], minFights: 20 }, '', true, 'Nobody has 10 player kills + deaths yet.'],
    ['winrate', { rows: [], minMatches: 0 }, '', false, 'Nobody has 5 counted matches yet.'],
    ['level', { rows: [{ name: 'Bo' }] }, 'zz', false, 'No name on this board matches.'],
    ['level', { rows: [{ name: 'Bo' }] }, 'zz', true, 'No name matches.'],
    ['bots', { rows: [] }, '', false, 'Nobody on this board yet - be the first.'],
  ];
  for (const [board, answer, filter, panel, text] of table) assert.equal(emptyText(board, answer, filter, { panel }), text);
  assert.deepEqual(filterRows([{ name: 'Mira' }, { name: 'Bo' }], 'MI').map((r) => r.name), ['Mira']);
});

test('class names come from the game\'s classes: a Bard is named, an unknown number is "?"', () => {
  assert.deepEqual([className(0), className(5), className(6), className(9)], ['Elementalist', 'Druid', 'Bard', '?']);
});

test('an earlier board\'s late answer is dropped', async () => {
  const latest = new LatestOnly();
  let releaseFirst;
  const got = [];
  latest.run(() => new Promise((resolve) => { releaseFirst = resolve; })).then((a) => got.push(['first', a]));
  const second = latest.run(async () => 'kills board');
  got.push(['second', await second]);
  releaseFirst('level board');
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepEqual(got, [['second', { ok: true, value: 'kills board' }]]);
});
