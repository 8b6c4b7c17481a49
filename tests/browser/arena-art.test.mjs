// The arena's art on entry and afterwards, end to end: the real front end
// served by mw-test-origin and the fake game server with the test arena's
// files and art. A refused pack never stops the entry: the loading panel
// says some art could not load and the arena is drawn; once in the arena
// the art-retry ticker keeps asking, and the pack arrives once it is served
// again.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { launchBrowser, startOrigin } from './harness.mjs';
import { startFakeServer } from '../fake-server/server.mjs';
import { accountRoutes, audioRoutes, characterSlots, ticketSignIn } from '../fake-server/scripts.mjs';
import { arenaHandlers, arenaSite } from '../fake-server/arena.mjs';
import { arenaSummary, summaryTeam, tavernArena, tavernHandlers, tavernState } from '../fake-server/tavern.mjs';

const opener = fileURLToPath(new URL('./openByFetch.mjs', import.meta.url));
const MALE_PACK = '/art/body-male.mwb.gz';
const PARTIAL = 'Some arena art could not load - the original is drawn there';

let browser;
let origin;
let game;
let state;
const site = arenaSite();

before(async () => {
  state = {};
  game = await startFakeServer({
    routes: { ...accountRoutes(state), ...audioRoutes({ music: { Menu: {}, Chat: {}, Play: {} } }), ...site.routes },
  });
  browser = await launchBrowser();
  origin = await startOrigin({
    MW_DESKTOP_SERVER: game.url,
    MW_DESKTOP_OPEN_FILE: '',
    MW_DESKTOP_OPEN_CMD: `${process.execPath} ${opener}`,
  });
});
after(async () => {
  await browser?.close();
  await origin?.stop();
  await game?.stop();
});

beforeEach(() => {
  state.session = { enabled: false, smoke: false };
  state.wsDown = false;
  site.reset();
  const signIn = ticketSignIn(state, { username: 'alice', anyPassword: true, token: 'tok' });
  game.handle('authenticate', signIn);
  game.handle('tokenResume', signIn);
  game.handle('requestCharacterInSlot', characterSlots({ 2: { name: 'Mira', class: 2, level: 7 } }));
  const tavern = tavernHandlers(tavernState({
    arenas: [tavernArena(5, 'Ring of Stones', 7, { players: 1 })],
    summaries: [arenaSummary(5, { teams: [summaryTeam({ players: 1, bots: 2 }), summaryTeam({ bots: 3 }), summaryTeam()] })],
  }));
  for (const [type, fn] of Object.entries({ ...tavern, ...arenaHandlers({ tavern }) })) game.handle(type, fn);
});

// A fresh page that records the loading snapshots with the panel's art line
// and the console's art lines; page errors fail the test.
async function openPage(t) {
  const context = await browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  t.after(() => assert.deepEqual(problems, []));
  const artLines = [];
  page.on('console', (m) => {
    if (m.text().startsWith('[art] trying again')) artLines.push(m.text());
  });
  await page.addInitScript(() => {
    localStorage.setItem('vq.ui', 'modern');
    window.loadingSeen = [];
    addEventListener('vq-loading', (e) => {
      const line = document.querySelector('.arena-loading .al-art');
      window.loadingSeen.push({ ...e.detail, artLine: line && !line.hidden ? line.textContent : undefined });
    });
  });
  return { page, artLines };
}

async function enter(page) {
  await page.goto(origin.url);
  assert.ok(await page.evaluate(async () => (await fetch('/__desktop/sign-in', { method: 'POST' })).ok));
  await page.reload();
  await page.waitForSelector('form.login-form input[name="username"]');
  await page.fill('input[name="username"]', 'alice');
  await page.fill('input[name="password"]', 'pw');
  await page.click('form.login-form button[type="submit"]');
  await page.click('[data-place="study"] [data-slot="2"] button.mw-card-play');
  await page.waitForSelector('[data-place="tavern"] .panel.arena');
  await page.click('.panel.arena[data-arena="5"]');
  await page.click('button.enter-arena');
  await page.waitForFunction(() => window.vqGame?.presented > 0);
}

test('a refused body pack shows the partial-failure line and the arena is still drawn', async (t) => {
  const { page } = await openPage(t);
  site.refuse(MALE_PACK, 503);
  await enter(page);
  const seen = await page.evaluate(() => window.loadingSeen);
  const failed = seen.filter((s) => s.art?.failed);
  assert.ok(failed.length > 0, 'the art summary reported a failure');
  assert.ok(seen.some((s) => s.artLine === PARTIAL), `panel art lines: ${[...new Set(seen.map((s) => s.artLine))].join(' | ')}`);
  assert.ok(site.wasAsked('/art/shrine.json'), 'the shrine was fetched during the entry');
  assert.equal(await page.evaluate(() => window.vqApp.place), 'arena');
  const shown = await page.evaluate(() => !document.getElementById('view').classList.contains('hidden'));
  assert.ok(shown);
});

test('the art-retry ticker says it is trying again, and the pack arrives once served again', async (t) => {
  const { page, artLines } = await openPage(t);
  site.refuse(MALE_PACK, 503);
  await enter(page);
  assert.deepEqual(await page.evaluate(() => window.vqGame.bodies.ready.includes('male')), false);
  await page.waitForFunction(() => window.vqGame.bodies.failed.includes('male'));
  // The ticker's line reaches the console within its first back-offs.
  const deadline = Date.now() + 15000;
  while (!artLines.some((l) => l.includes('mage bodies'))) {
    assert.ok(Date.now() < deadline, `no "[art] trying again" line; seen: ${artLines.join(' / ')}`);
    await page.waitForEvent('console', { timeout: 15000 });
  }
  site.allow(MALE_PACK);
  await page.waitForFunction(() => window.vqGame.bodies.ready.includes('male'), undefined, { timeout: 20000 });
  const status = await page.evaluate(() => window.vqGame.artStatus);
  assert.ok(status.bodies.ready.includes('male'));
});
