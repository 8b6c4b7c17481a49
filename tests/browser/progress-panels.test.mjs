// The quests panel, the Chronicle and the feats panel in the real app (the
// plain Sanctum, mw-test-origin in front of the fake game server), and the
// painted title chooser on the kit's "hall" art.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { gameSuite } from './gamePage.mjs';
import { acceptSignIn, statsRow, worlds } from '../fake-server/scripts.mjs';
import { chronicleEntry, featRow, progressStore, questsState } from '../fake-server/progress.mjs';

const MARKUP = '<img src=x onerror="window.__pwned=1">';

const suite = gameSuite();

let store;
beforeEach(() => {
  suite.handle({ authenticate: acceptSignIn({ username: 'alice' }), enterWorld: worlds() });
  suite.characters({ 0: { name: 'Mira', class: 0, level: 12 } }, { stats: [statsRow({ slot: 0, name: 'Mira', matches: 4, wins: 3, losses: 1 })] });
});

function progress(options) {
  store = progressStore(options);
  suite.handle(store.handlers);
  return store;
}

// A fresh page signed in as alice at the plain Sanctum (no screen art is served).
const signedIn = (t) => suite.atSanctum(t, { style: 'modern' });

const soon = Math.floor(Date.now() / 1000) + 3 * 3600;
const questState = () => questsState({
  rank: 2, ranks: 3, points: 250, rankPoints: 200, nextPoints: 400, resetAt: soon, weeklyResetAt: soon + 86400, seasonEnds: soon + 5 * 86400,
  rerolls: 1, title: 'Novice', nextTitle: 'Adept',
  quests: [
    { kind: 2, flags: 0, class: 255, progress: 1, target: 3, points: 20, label: 'Win 3 matches as a Thaumaturge' },
    { kind: 0, flags: 1, class: 255, progress: 5, target: 5, points: 10, label: 'Make 5 kills' },
    { kind: 1, flags: 2, class: 255, progress: 2, target: 10, points: 80, label: 'Finish 10 matches' },
  ],
  titles: [
    { rank: 1, flags: 1 | 2, season: 3, mage: 0, points: 100, title: 'Novice' },
    { rank: 2, flags: 1, season: 3, mage: 0, points: 200, title: 'Apprentice' },
    { rank: 3, flags: 0, season: 3, mage: 0, points: 400, title: 'Adept' },
  ],
});

test('the quests panel: tabs and keys, arming and confirming a reroll, the season board with a markup name as text', async (t) => {
  progress({
    quests: questState(),
    board: { flags: 0, seasonNo: 3, total: 2, ends: 0, season: 'Frost', rows: [
      { place: 1, rank: 3, flags: 0, points: 1200, name: MARKUP.slice(0, 12), title: 'Adept' },
      { place: 2, rank: 2, flags: 1, points: 250, name: 'alice', title: '' },
    ] },
  });
  const page = await signedIn(t);
  await page.click('.quests-button');
  await page.waitForSelector('.quests-panel .q-row');
  assert.equal(await page.locator('.quests-panel .q-close').evaluate((el) => el === document.activeElement), true, 'Close has the focus');
  const rows = await page.$$eval('.quests-panel .q-row b', (els) => els.map((e) => e.textContent));
  assert.deepEqual(rows, ['Win 3 matches as an Elementalist', 'Make 5 kills', 'Finish 10 matches']);
  assert.match(await page.textContent('.quests-panel h3'), /^Today New dailies in \dh \d+m \(.+\) · 1 free reroll left$/);
  assert.equal(await page.locator('.quests-panel .q-reroll').count(), 1, 'only the open daily is rerollable');

  await page.click('.quests-panel .q-reroll');
  await page.waitForSelector('.q-confirm');
  assert.equal(await page.textContent('.q-confirm span'), 'Reroll Win 3 matches as an Elementalist? Uses your free reroll for today.');
  assert.equal(await page.locator('.q-confirm .q-cancel').evaluate((el) => el === document.activeElement), true);
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.locator('.q-confirm .q-confirm-yes').evaluate((el) => el === document.activeElement), true);
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.q-confirm').count(), 0, 'Esc only cancels the arming');
  assert.equal(await page.locator('.quests-panel').count(), 1);

  // A press after the double-click guard confirms (the guard's timing is
  // the node tests' business).
  await page.click('.quests-panel .q-reroll');
  const armedAt = await page.evaluate(() => Date.now());
  await page.waitForFunction((t0) => Date.now() >= t0 + 320, armedAt);
  await page.click('.q-confirm .q-confirm-yes');
  await page.waitForFunction(() => !document.querySelector('.quests-panel h3').textContent.includes('free reroll'));
  assert.deepEqual(store.rerolled, [0]);

  await page.keyboard.press('ArrowRight');
  await page.waitForSelector('.quests-panel select.q-titles');
  assert.equal(await page.getAttribute('.quests-panel select.q-titles', 'aria-label'), 'The title shown under your name');
  await page.keyboard.press('ArrowRight');
  await page.waitForSelector('.quests-panel table.q-board');
  assert.equal(await page.textContent('.q-board-head'), 'Season 3: Frost - 2 players with points');
  assert.deepEqual(await page.$$eval('.q-board tbody tr', (trs) => trs.map((tr) => [tr.className, [...tr.cells].map((c) => c.textContent)])), [
    ['', ['1', MARKUP.slice(0, 12), 'R3', 'S3 · Adept', '1,200']],
    ['me', ['2', 'alice', 'R2', '-', '250']],
  ]);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  await page.keyboard.press('q');
  assert.equal(await page.locator('.quests-panel').count(), 0, 'Q closes the panel');
});

test('the Chronicle: bests, a free-for-all match, match A then B shows B only, Esc and Backspace', async (t) => {
  const at = Math.floor(Date.now() / 1000) - 3600;
  progress({
    chronicles: { 0: {
      name: 'Mira', level: 12, total: 2, kept: 0, flags: 1,
      bests: [{ stat: 10, value: 754, entry: 2, at }, { stat: 1, value: 9, entry: 0, at }],
      entries: [
        chronicleEntry({ id: 1, match: 11, arena: 'Moor', flags: 1, place: 12, of: 20, played: 598, duration: 600, kills: 3, botKills: 1 }),
        chronicleEntry({ id: 2, match: 12, arena: MARKUP, team: 2, result: 2, winner: 1 }),
      ],
    } },
    matches: {
      1: { flags: 1, arena: 'Moor', match: 11, me: 0, rows: [{ name: 'Mira', team: 0, class: 0, level: 12, flags: 0, score: 5, kills: 3, deaths: 1, raises: 0, damage: 10, healing: 0, shrine: 0, shrinesDestroyed: 0, pools: 0 }] },
      2: { flags: 0, arena: 'Fen', match: 12, me: 0, winner: 1, result: 2, rows: [] },
    },
    hold: (m) => m.type === 'requestChronicle' && m.action === 1 && m.entry === 2,
  });
  const page = await signedIn(t);
  await page.click('.mw-card-action[data-action="chronicle"]');
  await page.waitForSelector('.chronicle-panel .ch-match');
  assert.equal(await page.textContent('.chronicle-panel h2'), 'Chronicle of Mira');
  assert.equal(await page.textContent('.chronicle-panel .ch-status'), 'Level 12 Elementalist · 2 of the last 50 counted matches');
  assert.deepEqual(await page.$$eval('.ch-best-cell', (els) => els.map((e) => [e.textContent, e.title.endsWith('(before the Chronicle)')])),
    [['Kills 9', true], ['Fastest win 12:34', false]]);
  const first = page.locator('.ch-match[data-entry="2"]');
  assert.match(await first.textContent(), /^Lost /);
  assert.ok((await first.textContent()).includes(MARKUP), 'the arena name shows as text');
  const ffa = page.locator('.ch-match[data-entry="1"]');
  assert.match(await ffa.textContent(), /^Finished Moor match 11/);
  assert.match(await ffa.locator('.ch-line').textContent(), /^Free for all · 12th of 20 · 9:58 played of 10:00 · level 10$/);

  // B (entry 2) is held back; opening A afterwards shows A, and B's late answer is dropped.
  await page.click('.ch-match[data-entry="2"]');
  await page.waitForSelector('.ch-loading');
  await page.click('.ch-back');
  await page.click('.ch-match[data-entry="1"]');
  await page.waitForSelector('.ch-board');
  store.held.splice(0).forEach((send) => send());
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  assert.equal(await page.textContent('.ch-board-title'), 'You topped the free for all');
  assert.equal(await page.locator('.ch-board-title').count(), 1);
  await page.keyboard.press('Backspace');
  await page.waitForSelector('.ch-match');
  assert.equal(await page.locator('.ch-match[data-entry="1"]').evaluate((el) => el === document.activeElement), true, 'back focuses the match');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.chronicle-panel').count(), 0);
  assert.equal(await page.textContent('.mw-card-record'), '3 wins · 1 loss · 75% won');
});

test('the feats panel: views, sizes, and another player with a join strip', async (t) => {
  progress({
    feats: { 0: { name: 'Mira', level: 12, rows: [
      featRow({ id: 'k5', name: 'Kill 5', description: 'Kill 5 players.', value: 3, target: 5 }),
      featRow({ id: 'k10', name: 'Kill 10', description: 'Kill 10 players.', value: 3, target: 10 }),
      featRow({ id: 'w1', name: MARKUP.slice(0, 32), description: MARKUP, category: 1, flags: 1, at: 1_770_000_000 }),
    ] } },
  });
  const page = await signedIn(t);
  await page.evaluate(() => localStorage.setItem('mw.feats.view', '{"filter":"going","size":"xl"}'));
  await page.click('.mw-card-action[data-action="feats"]');
  await page.waitForSelector('.feats-panel .feat-row');
  assert.equal(await page.textContent('.feats-panel .feats-status'), 'Level 12 Elementalist · 1 of 3 Feats');
  assert.deepEqual(await page.$$eval('.feats-panel .feat-name', (els) => els.map((e) => e.textContent)), ['Kill 5']);
  assert.equal(await page.getAttribute('.feats-size[data-size="m"]', 'aria-checked'), 'true', 'an invalid stored size falls back to M');
  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await page.$$eval('.feats-panel .feat-name', (els) => els.map((e) => e.textContent)), [MARKUP.slice(0, 32)]);
  await page.click('.feats-size[data-size="s"]');
  assert.equal(await page.locator('.feats-panel .feat-tile').count(), 1);
  assert.equal(await page.evaluate(() => localStorage.getItem('mw.feats.view')), '{"filter":"done","size":"s"}');
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.feats-panel').count(), 0);
});
