// The Hall of Honours and the calendar in the real app against the fake
// game server: from the painted Sanctum the Hall opens on the hall art (two
// awarded weeks give two pages; PageUp on page 1 stays; a 503 says the game
// server is not answering; the art's view filters and page arrows); the
// modern style opens the server's /hall page instead; the calendar is
// painted in the classic style and a panel in the modern one; the plain
// Sanctum's top bar opens the leaderboard panel.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { WAIT, gameSuite } from './gamePage.mjs';
import { mwArtRoutes } from '../fake-server/art.mjs';
import { acceptSignIn, statsRow, worlds } from '../fake-server/scripts.mjs';
import { calendarAnswer, hallAnswer, hallRoutes, hallState } from '../fake-server/hall.mjs';
import { tavernArena, tavernHandlers, tavernState } from '../fake-server/tavern.mjs';

const art = { art: true, hidden: [] };
const pages = hallState();

const suite = gameSuite({ routes: () => ({ ...mwArtRoutes(art), ...hallRoutes(pages) }) });

beforeEach(() => {
  art.hidden = [];
  pages.asked.length = 0;
  pages.hall = { json: hallAnswer() };
  pages.calendar = { json: calendarAnswer() };
  suite.handle({ authenticate: acceptSignIn({ username: 'alice' }), enterWorld: worlds() });
  suite.characters({ 0: { name: 'Mira', class: 0, level: 12 } }, { stats: [statsRow({ slot: 0, name: 'Mira' })] });
});

const signedIn = (t, style = 'classic') => suite.atSanctum(t, { style, ready: '[data-place="study"]' });

test('the painted Hall: this week\'s cards and countdown, two past weeks on two pages, PageUp on page 1 stays', async (t) => {
  const page = await signedIn(t);
  await page.click('.mw-sanctum [data-control="hall"]');
  await page.waitForSelector('.mw-honours .mw-honour-card');
  assert.deepEqual(await page.$$eval('.mw-honour-card .mw-honour-foot', (els) => els.map((e) => e.textContent)),
    ['Leads · mark reached', 'Leads · short of the mark', 'Last week: Kai0']);
  assert.match(await page.textContent('.mw-honours-countdown'), /^Awarded in 1d 1h 0[01]m$/);
  assert.equal(await page.textContent('.mw-honours-head'), 'The week of Mar 9, 2025');
  await page.click('.mw-honours-view[data-view="past"]');
  assert.equal(await page.textContent('.mw-honours-page'), 'Page 1 of 2');
  await page.keyboard.press('PageUp');
  assert.equal(await page.textContent('.mw-honours-page'), 'Page 1 of 2');
  await page.keyboard.press('PageDown');
  assert.equal(await page.textContent('.mw-honours-page'), 'Page 2 of 2');
  assert.equal(await page.textContent('.mw-honours-listhead'), 'Week 9');
  await page.keyboard.press('Escape');
  await page.waitForSelector('.mw-honours', { state: 'detached' });
  assert.ok(pages.asked.includes('hall'));
});

test('the Hall wears the art\'s view filters and page arrows: the chosen view marked, the arrows turning the page', async (t) => {
  const page = await signedIn(t);
  await page.click('.mw-sanctum [data-control="hall"]');
  await page.waitForSelector('.mw-honours .mw-honour-card');
  const views = () => page.$$eval('.mw-honours-view', (els) => els.map((e) => [e.dataset.control, e.dataset.view, e.getAttribute('aria-pressed')]));
  assert.deepEqual(await views(), [['filter-1', 'week', 'true'], ['filter-2', 'past', 'false'], ['filter-3', 'seasons', 'false'], ['filter-4', 'honours', 'false']]);
  assert.deepEqual(await page.$$eval('.mw-honours-prev, .mw-honours-next', (els) => els.map((e) => [e.dataset.control, e.classList.contains('mw-plate-art')])),
    [['previous', true], ['next', true]]);
  await page.click('.mw-honours-view[data-view="past"]');
  assert.deepEqual((await views()).map((v) => v[2]), ['false', 'true', 'false', 'false']);
  assert.equal(await page.getAttribute('.mw-honours-prev', 'disabled'), '');
  await page.click('.mw-honours-next');
  assert.equal(await page.textContent('.mw-honours-page'), 'Page 2 of 2');
  assert.equal(await page.getAttribute('.mw-honours-next', 'disabled'), '');
  await page.click('.mw-honours-prev');
  assert.equal(await page.textContent('.mw-honours-page'), 'Page 1 of 2');
});

test('a 503 from the Hall says the game server is not answering; the page stays open', async (t) => {
  pages.hall = { status: 503 };
  const page = await signedIn(t);
  await page.click('.mw-sanctum [data-control="hall"]');
  await page.waitForFunction(() => document.querySelector('.mw-honours-note')?.textContent === 'The Hall is unavailable: the game server is not answering');
  assert.equal(await page.locator('.mw-honours').count(), 1);
});

// The time of the calendar's coming event, laid out: its text, how many
// lines its moments take, whether they stay inside the time column, and
// its height against the row's.
function spanLayout(page) {
  return page.$eval('.mw-cal-row.soon', (row) => {
    const [when, what] = row.children;
    const box = when.getBoundingClientRect();
    const sides = [...when.querySelectorAll('.mw-cal-side')].map((s) => s.getBoundingClientRect());
    return {
      text: when.textContent,
      lines: new Set(sides.map((s) => Math.round(s.top))).size,
      inside: sides.every((s) => s.left >= box.left - 0.5 && s.right <= box.right + 0.5 && s.right <= what.getBoundingClientRect().left),
      rowHeight: row.getBoundingClientRect().height,
      whenHeight: box.height,
    };
  });
}

// A span over midnight is two moments, longer than its column: each stays
// whole, on its own line, inside the column and clear of the next one.
function assertWholeSpan(span) {
  assert.equal(span.lines, 2, span.text);
  assert.ok(span.inside, `both moments inside the time column: ${span.text}`);
  assert.ok(span.whenHeight <= span.rowHeight + 0.5, `${span.whenHeight} tall in a row of ${span.rowHeight}: ${span.text}`);
}

test('the painted calendar lists what is coming; the modern style shows the panel', async (t) => {
  const page = await suite.atSanctum(t, { style: 'classic', ready: '[data-place="study"]', context: { timezoneId: 'UTC' } });
  await page.click('.mw-sanctum [data-control="calendar"]');
  await page.waitForSelector('.mw-calendar .mw-cal-row');
  const rows = await page.$$eval('.mw-cal-row', (els) => els.map((e) => [e.className, e.children[1].textContent]));
  assert.deepEqual(rows.map((r) => r[1]), ['Feast · Bonus XP 2x', 'New dailies', 'Moonrise · Bonus XP 3x']);
  assert.match(rows[0][0], /mine/);
  assert.match(rows[2][0], /soon/);
  const moonrise = await spanLayout(page);
  assert.match(moonrise.text, /^\w{3}, \d+ \w{3}, 10:30 PM UTC - \w{3}, \d+ \w{3}, 12:30 AM UTC$/);
  assertWholeSpan(moonrise);
  await page.click('.mw-cal-view[data-view="recurring"]');
  assert.deepEqual(await page.$$eval('.mw-cal-row .mw-cal-cell', (els) => els.map((e) => e.textContent)), ['Weekend', 'Bonus XP 2x', 'Saturdays']);
  await page.keyboard.press('Escape');
  await page.waitForSelector('.mw-calendar', { state: 'detached' });

  await page.evaluate(() => localStorage.setItem('vq.ui', 'modern'));
  await page.click('.mw-sanctum [data-control="calendar"]');
  await page.waitForSelector('.calendar-panel .cal-row');
  assert.equal(await page.textContent('.calendar-panel .cal-row.soon .cal-tag'), 'Next');
});

// An event from 22:30 to 00:30 on the player's own clock, in zones whose
// name is an offset as long as a moment's time ("GMT+13:45").
const LOCAL_MIDNIGHT_SPANS = [
  ['America/New_York', '2027-01-17T03:30:00Z', 'Sat, 16 Jan, 10:30 PM EST - Sun, 17 Jan, 12:30 AM EST'],
  ['Asia/Kolkata', '2027-01-16T17:00:00Z', 'Sat, 16 Jan, 10:30 PM GMT+5:30 - Sun, 17 Jan, 12:30 AM GMT+5:30'],
  ['Pacific/Chatham', '2027-01-16T08:45:00Z', 'Sat, 16 Jan, 10:30 PM GMT+13:45 - Sun, 17 Jan, 12:30 AM GMT+13:45'],
];

test('a span over the player\'s own midnight stays whole in zones named by their offset', async (t) => {
  const now = Date.parse('2027-01-15T12:00:00Z');
  for (const [zone, start, text] of LOCAL_MIDNIGHT_SPANS) {
    await t.test(zone, async (z) => {
      const startsAt = Date.parse(start);
      pages.calendar = { json: { ...calendarAnswer(now), events: [{ label: 'Moonrise', bonus: '3x', startsAt: start, endsAt: new Date(startsAt + 7200_000).toISOString() }] } };
      const page = await suite.atSanctum(z, { style: 'classic', ready: '[data-place="study"]', context: { timezoneId: zone } });
      await page.clock.setFixedTime(now);
      await page.click('.mw-sanctum [data-control="calendar"]');
      await page.waitForSelector('.mw-calendar .mw-cal-row.soon');
      const span = await spanLayout(page);
      assert.equal(span.text, text);
      assertWholeSpan(span);
    });
  }
});

// Resolves once the fake server has been asked for its /hall page (the
// desktop host hands the address to its "system browser").
function hallPageAsked() {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const poll = () => {
      if (pages.asked.includes('page')) return resolve();
      if (Date.now() - started > 30000) return reject(new Error('the /hall page was never asked for'));
      setTimeout(poll, 10);
    };
    poll();
  });
}

test('in the modern style the Hall opens the server\'s /hall page outside and no painted page', async (t) => {
  const page = await signedIn(t);
  await page.evaluate(() => localStorage.setItem('vq.ui', 'modern'));
  await page.click('.mw-sanctum [data-control="hall"]');
  await hallPageAsked();
  assert.equal(await page.locator('.mw-honours').count(), 0);
  assert.equal(pages.asked.includes('hall'), false, 'the Hall\'s data is not fetched');
});

// The leaderboard's answers: the kills board's arrives late, after the
// player moved on to the level board, and must not be drawn.
function leaderboardRows(sort) {
  const row = (position, name, flags = 0) => ({
    position, name, class: 6, level: 20 + position, team: 1, flags, experience: 1000 * position, kills: 7, deaths: 0, botKills: 3, botDeaths: 0,
    raises: 0, matches: 4, wins: 2, losses: 1, draws: 1,
  });
  return { type: 'leaderboard', classId: 0, sort, total: 2, minFights: 10, minMatches: 5, age: 0, rows: sort === 1 ? [row(1, 'Killer')] : [row(1, 'Mira', 1), row(2, 'Bo')] };
}

test('the leaderboard panel from the tavern: requests by class and sort, a late earlier answer not drawn, a Bard named', async (t) => {
  const held = [];
  suite.game.handle('requestLeaderboard', (m, session) => {
    if (m.sort === 1) held.push(() => session.send(leaderboardRows(1)));
    else session.send({ ...leaderboardRows(m.sort), classId: m.classId });
  });
  suite.handle(tavernHandlers(tavernState({ arenas: [tavernArena(5, 'Ring of Stones', 7)] })));
  const page = await signedIn(t, 'modern');
  await page.click('[data-place="study"] [data-slot="0"] button.mw-card-play');
  await page.waitForSelector('[data-place="tavern"] .panel.arena');
  await page.click('[data-menu="progress"] .tb-menu-btn');
  await page.click('.leaderboard-btn');
  await page.waitForSelector('.leaderboard .lb-table');
  await page.click('.lb-tab[data-tab="kills"]');
  await suite.game.session.next((m) => m.type === 'requestLeaderboard' && m.sort === 1, { seen: true, timeoutMs: WAIT.timeout });
  await page.click('.lb-tab[data-tab="level"]');
  await page.waitForFunction(() => document.querySelectorAll('.lb-table tbody tr').length === 2);
  held.shift()();
  await suite.game.session.next((m) => m.type === 'requestLeaderboard' && m.sort === 0 && m.classId === 0, { seen: true, timeoutMs: WAIT.timeout });
  // One more round trip: the late answer has surely arrived by the time this one has.
  await page.click('.lb-class[data-cls="6"]');
  await suite.game.session.next((m) => m.type === 'requestLeaderboard' && m.classId === 6, { seen: true, timeoutMs: WAIT.timeout });
  await page.waitForFunction(() => document.querySelector('.lb-status')?.textContent.startsWith('Level · Druid'));
  assert.deepEqual(await page.$$eval('.lb-table tbody tr td:nth-child(2)', (tds) => tds.map((td) => td.textContent)), ['Mira (yours)', 'Bo']);
  assert.deepEqual(await page.$$eval('.lb-table tbody tr:first-child td', (tds) => [tds[2].textContent, tds[7].textContent, tds[11].textContent]), ['Bard', '7.00*', '50%']);
  assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('vq.leaderboard'))), { tab: 'level', cls: 6 });
});

test('the plain Sanctum\'s top bar opens the leaderboard panel, asking the game server for the board', async (t) => {
  suite.game.handle('requestLeaderboard', (m, session) => session.send({ ...leaderboardRows(m.sort), classId: m.classId }));
  const page = await signedIn(t, 'modern');
  await page.click('.mw-sanctum-plain .leaderboard-btn');
  await suite.game.session.next((m) => m.type === 'requestLeaderboard', { seen: true, timeoutMs: WAIT.timeout });
  await page.waitForFunction(() => document.querySelectorAll('.leaderboard .lb-table tbody tr').length === 2);
  assert.deepEqual(await page.$$eval('.lb-table tbody tr td:nth-child(2)', (tds) => tds.map((td) => td.textContent)), ['Mira (yours)', 'Bo']);
  await page.keyboard.press('Escape');
  await page.waitForSelector('.leaderboard', { state: 'detached' });
  assert.ok(await page.$('.mw-sanctum-plain[data-place="study"]'), 'the Sanctum stays');
});
