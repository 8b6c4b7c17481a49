// The page-wide services of the real front end, served by the host's router
// with a small stand-in game server behind it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { gameSuite } from './harness.mjs';
import { startFakeServer } from '../fake-server/server.mjs';

// The game server answers only what the boot asks of it.
const suite = gameSuite(() => startFakeServer({
  routes: { 'GET /api/lockdown': { json: { on: false } }, 'GET /auth/session': { json: { signedIn: false } } },
}));

async function openPage(routes = {}, options = {}) {
  const context = await suite.browser.newContext(options);
  const page = await context.newPage();
  for (const [pattern, handler] of Object.entries(routes)) await page.route(pattern, handler);
  await page.goto(suite.origin.url);
  await page.waitForFunction(() => document.body.dataset.mwEdition === 'desktop');
  return { context, page };
}

test('the index page boots its services with the build id of build.json', async () => {
  const { context, page } = await openPage();
  const meta = await page.getAttribute('meta[name="build-id"]', 'content');
  assert.match(meta, /^[0-9a-f]{8}-\d{12}$/);
  const build = await page.evaluate(() => fetch('/build.json').then((r) => r.json()));
  assert.deepEqual(build, { build: meta });
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('desktop-app')), true);
  assert.equal(await page.locator('canvas#backdrop[aria-hidden="true"]').count(), 1);
  assert.equal(await page.locator('canvas#view.hidden').count(), 1);
  assert.equal(await page.locator('main#app').count(), 1);
  assert.equal(typeof (await page.evaluate(() => typeof window.mwPerf.report)), 'string');
  await context.close();
});

test('the design tokens follow the theme', async () => {
  const { context, page } = await openPage({}, { colorScheme: 'dark' });
  const token = (name) => page.evaluate((n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(), name);
  assert.equal(await token('--vq-bg'), '#121923');
  await page.evaluate(() => { document.documentElement.dataset.theme = 'light'; });
  assert.equal(await token('--vq-bg'), '#eee3ca');
  assert.equal(await token('--vq-text'), '#292c31');
  await page.evaluate(() => {
    document.documentElement.dataset.theme = 'dark';
    document.documentElement.dataset.teamColours = 'allies';
    document.documentElement.dataset.ally = '2';
  });
  assert.equal(await token('--vq-bg'), '#121923');
  const team = await page.evaluate(() => {
    const s = getComputedStyle(document.getElementById('app'));
    return ['--vq-team-sable', '--vq-team-argent'].map((n) => s.getPropertyValue(n).trim());
  });
  assert.deepEqual(team, ['#ff9f1c', '#5cadff']);
  await context.close();

  // A system preference for light applies unless the page asked for dark.
  const light = await openPage({}, { colorScheme: 'light' });
  const lightToken = (n) => light.page.evaluate((x) => getComputedStyle(document.documentElement).getPropertyValue(x).trim(), n);
  assert.equal(await lightToken('--vq-bg'), '#eee3ca');
  await light.page.evaluate(() => { document.documentElement.dataset.theme = 'dark'; });
  assert.equal(await lightToken('--vq-bg'), '#121923');
  await light.context.close();
});

test('F8 opens and closes the performance overlay', async () => {
  const { context, page } = await openPage();
  await page.keyboard.press('F8');
  const overlay = page.locator('pre.mw-perf-overlay');
  await overlay.waitFor();
  await page.waitForFunction(() => document.querySelector('pre.mw-perf-overlay').textContent.includes('art files since sign-in'));
  const text = await overlay.textContent();
  assert.match(text, /^APP {2}/);
  assert.match(text, /art: disk \d+\.\d MB {2}cache \d+\.\d MB {2}net \d+\.\d MB/);
  await page.keyboard.press('F8');
  await overlay.waitFor({ state: 'detached' });
  await context.close();
});

test('the update banner appears for a ready version, and not again for the same version', async () => {
  const fastTimers = () => {
    const slow = window.setTimeout;
    const slowEvery = window.setInterval;
    window.setTimeout = (fn, ms, ...a) => slow(fn, ms === 4000 ? 50 : ms, ...a);
    window.setInterval = (fn, ms, ...a) => slowEvery(fn, ms === 60000 ? 100 : ms, ...a);
  };
  const context = await suite.browser.newContext();
  await context.addInitScript(fastTimers);
  const page = await context.newPage();
  let polls = 0;
  // The polls asked after the banner was taken away.
  let fresh;
  await page.route('**/__desktop/update', (route) => {
    polls += 1;
    fresh?.add(route.request());
    route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ state: 'ready', version: '1.2.3', deferred: false }) });
  });
  await page.goto(suite.origin.url);
  const banner = page.locator('.mw-update');
  await banner.waitFor();
  assert.equal(await page.locator('.mw-update-text').textContent(), 'Update 1.2.3 is ready');
  await page.evaluate(() => document.querySelector('.mw-update').remove());
  const seen = polls;
  fresh = new Set();
  // Two more answered polls, 100 ms apart: the page has long handled the
  // first answer (and would have shown the banner again) when the second
  // comes back. A busy machine can stretch the 100 ms a long way: the wait is
  // for the answers themselves, with only a hang guard as its limit. Only
  // polls asked after the removal count: on a busy machine the answers to
  // polls asked before it may still be on their way.
  const answered = () => page.waitForResponse((r) => fresh.has(r.request()), { timeout: 60000 });
  await answered();
  await answered();
  assert.ok(polls > seen, 'the poll went on');
  assert.equal(await banner.count(), 0);
  await context.close();
});

test('a link with target _blank is handed to the host to open outside', async () => {
  const { context, page } = await openPage();
  // The shell installs the link interception during boot; it marks the page.
  await page.waitForFunction(() => document.documentElement.classList.contains('desktop-app'));
  await page.evaluate(() => {
    const a = document.createElement('a');
    a.href = '/how-to-play';
    a.target = '_blank';
    a.textContent = 'How to play';
    a.id = 'outside';
    // Outside #app, which the shell's first screen replaces; the page's
    // backdrop lies over the body, so the click is dispatched to the link.
    document.body.appendChild(a);
  });
  const pages = context.pages().length;
  // The opener's file is shared by the whole suite: only what this click
  // adds counts.
  const openedFile = join(suite.origin.dataDir, 'opened.txt');
  const openedBefore = existsSync(openedFile) ? readFileSync(openedFile).length : 0;
  const asked = page.waitForResponse((r) => r.url().endsWith('/__desktop/open'));
  await page.evaluate(() => document.getElementById('outside').click());
  const answer = await asked;
  assert.equal(answer.status(), 200);
  assert.deepEqual(answer.request().postDataJSON(), { url: '/how-to-play' });
  // The host opens the path on the game server, here written to the opener's file.
  const opened = readFileSync(openedFile).subarray(openedBefore).toString('utf8');
  assert.equal(opened, `${suite.game.url}/how-to-play\n`);
  assert.equal(context.pages().length, pages, 'no window opened in the web view');
  await context.close();
});

test('a link the host could not open is said on screen with the host\'s cause, and the dialog closes', async () => {
  const cause = 'Could not open the browser: xdg-open could not open the link (exit status 3)';
  const { context, page } = await openPage({
    '**/__desktop/open': (route) => route.fulfill({ status: 500, contentType: 'application/json', body: JSON.stringify({ error: cause }) }),
  });
  await page.waitForFunction(() => document.documentElement.classList.contains('desktop-app'));
  await page.evaluate(() => {
    const a = document.createElement('a');
    a.href = 'https://elsewhere.example/guide';
    a.textContent = 'Guide';
    a.id = 'outside';
    document.body.appendChild(a);
  });
  await page.evaluate(() => document.getElementById('outside').click());
  const dialog = page.locator('[role="alertdialog"]');
  await dialog.waitFor();
  const said = await dialog.innerText();
  assert.match(said, /The link could not be opened/);
  assert.ok(said.includes('https://elsewhere.example/guide'), said);
  assert.ok(said.includes(cause), said);
  await page.keyboard.press('Enter');
  await dialog.waitFor({ state: 'detached' });
  await context.close();
});
