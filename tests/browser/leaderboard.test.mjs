// The painted leaderboard in a real page on the hall's art (the screen-art
// fixture server), with a stand-in client: the stored choice opens the
// level board of the class it names (the painted page does not take "My
// characters"), the page holding the player's first row, a Bard's class
// named, and the panel where the art is missing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite } from './kitPage.mjs';

const suite = kitSuite();

// `hide`: the art paths the server answers 404 for.
async function kit(t, hide = []) {
  const page = await suite.open(t, { hide });
  await page.evaluate(() => {
    localStorage.setItem('vq.leaderboard', '{"tab":"mine","cls":2}');
    const row = (position, mine) => ({
      position, name: `Mage ${position}`, class: position === 1 ? 6 : 1, level: 30, experience: 1000, team: 1, flags: mine ? 1 : 0,
      kills: 7, deaths: 0, botKills: 1, matches: 4, wins: 3, losses: 1, draws: 0,
    });
    window.asked = [];
    window.client = {
      leaderboard: async (classId, sort) => {
        window.asked.push([classId, sort]);
        return { total: 23, age: 0, minFights: 10, minMatches: 5, rows: Array.from({ length: 23 }, (_, i) => row(i + 1, i === 11 || i === 15)) };
      },
      myStats: async () => [],
    };
  });
  return page;
}

test('the painted board: the stored class on the level board, opening on the page with the player\'s first row', async (t) => {
  const page = await kit(t);
  await page.evaluate(async () => {
    const { openLeaderboard } = await import('/__kit/src/app/hall/leaderboard.js');
    window.board = await openLeaderboard(window.client);
  });
  await page.waitForSelector('.mw-leaderboard .mw-lb-rows tbody tr');
  assert.deepEqual(await page.evaluate(() => window.asked), [[2, 0]], 'the Runewrights\' level board');
  assert.equal(await page.textContent('.mw-lb-page'), 'Page 2 of 3');
  assert.equal(await page.textContent('.mw-lb-status'), 'Level · Runewright · top 23 of 23');
  const rows = await page.$$eval('.mw-lb-rows tbody tr', (trs) => trs.map((tr) => [tr.className, tr.children[0].textContent]));
  assert.deepEqual(rows.map((r) => r[1]), ['10', '11', '12', '13', '14', '15', '16', '17', '18']);
  assert.equal(rows[2][0], 'mine');
  await page.keyboard.press('PageUp');
  assert.equal(await page.textContent('.mw-lb-page'), 'Page 1 of 3');
  assert.deepEqual(await page.$eval('.mw-lb-rows tbody tr', (tr) => [tr.children[2].textContent, tr.children[6].textContent]), ['Bard', '7.00*']);
  await page.fill('.mw-lb-find', 'mage 2');
  assert.deepEqual(await page.$$eval('.mw-lb-rows tbody tr td:nth-child(2)', (tds) => tds.map((td) => td.textContent)),
    ['Mage 2', 'Mage 20', 'Mage 21', 'Mage 22', 'Mage 23']);
});

test('without the hall\'s art the panel stands in, on "My characters" as stored', async (t) => {
  const page = await kit(t, ['/mw-art/hall/']);
  await page.evaluate(async () => {
    const { openLeaderboard } = await import('/__kit/src/app/hall/leaderboard.js');
    await openLeaderboard(window.client);
  });
  await page.waitForSelector('.leaderboard .lb-status');
  await page.waitForFunction(() => document.querySelector('.lb-status').textContent === 'Your 0 characters');
  assert.equal(await page.textContent('.leaderboard .lb-body'), 'No characters yet: make one in the Sanctum.');
});
