// Entering an arena end to end: the real front end served by mw-test-origin,
// the fake game server holding the test arena's files, derived data, native
// records and body packs. The arena is picked in the plain tavern; the entry
// loads its world under the loading panel, joins, and hands the page to the
// arena controller.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SECOND_GRID, gameFileUrl, rotationState } from '../fake-server/arena.mjs';
import { arenaSummary, summaryTeam, tavernArena, tavernState } from '../fake-server/tavern.mjs';
import { answerLeave, arenaSuite, enterArena, toTavern as toTavernAt } from './arenaPage.mjs';
import { LOADING_TIMES } from '../../web/src/app/shell/arenaEntryTable.js';

const TITLE = 'Ring of Stones (Conquest)';
const GRID = gameFileUrl(7, 'Grid.dat');

const suite = arenaSuite({
  tavern: () => tavernState({
    arenas: [tavernArena(5, 'Ring of Stones', 7, { players: 1 }), tavernArena(6, 'Stone Rounds', 7, { flags: 4, players: 1 })],
    summaries: [arenaSummary(5, { teams: [summaryTeam({ players: 1, bots: 2 }), summaryTeam({ bots: 3 }), summaryTeam()] })],
    rotations: [rotationState(6)],
  }),
});
const { site, state } = suite;

// A fresh page that records every loading snapshot; page errors fail the test.
function openPage(t, options = {}) {
  return suite.openPage(t, {
    ...options,
    init: () => {
      window.loadingSeen = [];
      addEventListener('vq-loading', (e) => {
        window.loadingSeen.push(e.detail);
        if (e.detail.closed) window.presentedAtClose = window.vqGame?.presented;
      });
    },
  });
}

// Signs in through the host and the password form, then goes to the tavern.
const toTavern = (page) => toTavernAt(page, suite.origin.url);
const enterAndWait = (page, arenaId = 5) => enterArena(page, arenaId);

test('a selected arena starts loading; entering shows map, textures and joining, then the arena draws', async (t) => {
  const page = await openPage(t);
  // Held from the start: the tavern fetches the selected arena's world ahead
  // of the entry, and on a loaded machine it may do so before the tavern has
  // been reached.
  const release = site.hold(GRID);
  t.after(release);
  await toTavern(page);
  await page.click('.panel.arena[data-arena="5"]');
  await site.asked(GRID);
  await page.click('button.enter-arena');
  await page.waitForSelector('.arena-loading .al-title');
  assert.equal(await page.textContent('.arena-loading .al-title'), TITLE);
  release();
  await page.waitForFunction(() => window.vqGame?.presented > 0);
  await page.waitForSelector('.arena-loading', { state: 'detached' });

  const seen = await page.evaluate(() => window.loadingSeen);
  const stages = seen.map((s) => s.stage).filter((s, i, all) => s && s !== all[i - 1]);
  assert.deepEqual(stages, ['map', 'textures', 'joining']);
  for (let i = 1; i < seen.length; i++) assert.ok(seen[i].progress >= seen[i - 1].progress, `progress fell at snapshot ${i}`);
  assert.deepEqual([seen.at(-1).closed, seen.at(-1).finished, seen.at(-1).progress], [true, true, 1]);
  assert.equal(seen.filter((s) => s.closed).length, 1);
  assert.equal(await page.evaluate(() => window.presentedAtClose), 1, 'the first drawn frame closed it');

  const enter = suite.game.session.of('enterWorld').at(-1);
  assert.deepEqual([enter.worldId, enter.name, enter.team], [5, 'Mira', 1]);
  assert.equal(await page.evaluate(() => window.vqApp.place), 'arena');

  const colours = await page.evaluate(() => {
    const view = document.getElementById('view');
    const data = view.getContext('2d').getImageData(0, 0, view.width, view.height).data;
    const seenColours = new Set();
    for (let i = 0; i < data.length; i += 4) seenColours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return { size: seenColours.size, width: view.width, height: view.height, shown: !view.classList.contains('hidden') };
  });
  assert.ok(colours.shown);
  assert.ok(colours.size > 3, `the view holds a picture (${colours.size} colours in ${colours.width}x${colours.height})`);
  await page.waitForFunction(() => /cell 2,3/.test(document.getElementById('hud-top-text')?.textContent ?? ''));
  const top = await page.textContent('#hud-top-text');
  assert.ok(top.startsWith(`${TITLE}  Cinder Vow #11`), top);
  assert.match(top, /x 160 y 224 z 0 cell 2,3/);
});

test('cancelling while a file is held back ends the entry with its words and sends no enterWorld', async (t) => {
  const page = await openPage(t, { clock: true });
  await toTavern(page);
  const release = site.hold(GRID);
  t.after(release);
  await page.click('.panel.arena[data-arena="5"]');
  await page.click('button.enter-arena');
  // The way back shows once nothing has moved for ten seconds; on a loaded
  // machine the art still arriving moves the entry on for a while first:
  // the art is waited for in its own right, so that a slow machine reads as
  // such rather than as a way back that never showed.
  await page.waitForFunction(() => window.loadingSeen.some((s) => s.art?.done || s.art?.failed), null, { timeout: 120000 })
    .catch(() => assert.fail('the arena\'s art still arriving after two minutes'));
  // Nothing moves while the file is held: the page's clock is moved on past
  // the ten seconds, and the next stall check shows the way back.
  await page.clock.fastForward(LOADING_TIMES.stallMs + LOADING_TIMES.stallCheckMs);
  await page.locator('.arena-loading .al-back').waitFor({ state: 'visible', timeout: 60000 });
  assert.equal(await page.textContent('.arena-loading .al-slow-text'), 'Still loading…');
  await page.click('.arena-loading .al-back');
  await page.waitForFunction((title) => document.querySelector('.join-error')?.textContent === `Not entered: loading ${title} was cancelled.`, TITLE);
  await page.waitForSelector('.arena-loading', { state: 'detached' });
  assert.equal(await page.evaluate(() => window.vqApp.place), 'tavern');
  assert.equal(suite.game.session.of('enterWorld').filter((m) => m.worldId === 5).length, 0, 'no join was asked for');
  const last = await page.evaluate(() => window.loadingSeen.at(-1));
  assert.deepEqual([last.closed, last.finished], [true, false]);
});

test('a refused game file shows its failure text in the tavern', async (t) => {
  const page = await openPage(t);
  site.refuse(gameFileUrl(7, 'Misc.dat'), 404);
  await toTavern(page);
  await page.click('.panel.arena[data-arena="5"]');
  await page.click('button.enter-arena');
  const text = "The server is missing part of the game's files. Reload the page; if it happens again, please tell us on Discord.";
  await page.waitForFunction((want) => document.querySelector('.join-error')?.textContent === want, text);
  assert.equal(await page.evaluate(() => window.vqApp.place), 'tavern');
  assert.equal(await page.locator('.arena-loading').count(), 0);
  assert.equal(suite.game.session.of('enterWorld').filter((m) => m.worldId === 5).length, 0);
  assert.equal(await page.isEnabled('button.enter-arena'), true, 'the player may try again');
});

// The arena's code comes in chunks of its own, fetched when the player
// chooses an arena in the tavern, or else when an entry starts.
const ARENA_CHUNK = /\/assets\/controller-[\w-]+\.js$/;
const CODE_FAILED = 'The arena could not be opened: part of the game did not load. Check the connection, then try again.';

test('the Sanctum and the tavern fetch none of the arena\'s code; the player choosing an arena does, and the entry uses that load', async (t) => {
  const page = await openPage(t);
  const fetched = [];
  page.on('request', (request) => {
    if (ARENA_CHUNK.test(request.url())) fetched.push(request.url());
  });
  await toTavern(page);
  // The tavern loads the world of the arena it opens with selected: by then
  // a load of the code started with it would have been asked for.
  await site.asked(GRID);
  await page.evaluate(() => document.readyState);
  assert.deepEqual(fetched, [], 'the menus and the tavern\'s own selection fetch no arena code');

  const chosen = page.waitForRequest(ARENA_CHUNK);
  await page.click('.panel.arena[data-arena="6"]');
  await chosen;
  await page.click('.panel.arena[data-arena="5"]');
  await page.click('button.enter-arena');
  await page.waitForFunction(() => window.vqGame?.presented > 0 && document.body.classList.contains('playing'));
  assert.equal(await page.evaluate(() => window.vqApp.place), 'arena');
  assert.equal(fetched.length, 1, fetched.join('\n'));
  assert.equal(await page.evaluate(() => window.loadingSeen.some((s) => s.error)), false, 'no failure shown');
});

test('the arena\'s code failing to load stays on the loading panel, logged; "Back to the tavern" ends the entry and "Try again" enters', async (t) => {
  const page = await openPage(t);
  const refused = [];
  await page.route(ARENA_CHUNK, (route) => {
    refused.push(route.request().url());
    return route.fulfill({ status: 503, contentType: 'text/plain', body: 'service unavailable' });
  });
  await toTavern(page);
  const failed = page.locator('.arena-loading .al-failed');
  // The choice's own load is refused first; the entry meets the failure on
  // its load and says so once.
  const enterToFailure = async () => {
    const early = page.waitForRequest(ARENA_CHUNK);
    await page.click('.panel.arena[data-arena="5"]');
    await early;
    await page.click('button.enter-arena');
    await failed.waitFor({ state: 'visible' });
    assert.equal(await failed.locator('.al-failed-text').textContent(), CODE_FAILED);
    assert.equal(await page.evaluate(() => window.loadingSeen.at(-1).error), CODE_FAILED, 'the painted stage hears it too');
    assert.equal(await page.locator('.arena-loading .al-slow').isHidden(), true);
    assert.equal(await page.evaluate(() => window.vqApp.place), 'tavern');
    assert.equal(suite.game.session.of('enterWorld').filter((m) => m.worldId === 5).length, 0, 'no join was asked for');
  };

  await enterToFailure();
  assert.ok(refused.length >= 1);
  const logged = page.logs.filter((line) => line.startsWith("the arena's code did not load: "));
  assert.equal(logged.length, 1, page.logs.join('\n'));
  // The choice's own refused load leaves its cause in the log too.
  assert.equal(page.warnings.filter((line) => line.startsWith("the arena's code did not load ahead of the entry (the entry loads it again): ")).length, 1, page.logs.join('\n'));
  await failed.locator('button.al-failed-back').click();
  await page.waitForFunction((title) => document.querySelector('.join-error')?.textContent === `Not entered: loading ${title} was cancelled.`, TITLE);
  await page.waitForSelector('.arena-loading', { state: 'detached' });
  assert.equal(await page.evaluate(() => window.vqApp.place), 'tavern');

  // Entered again while the host still fails, then tried again once it answers.
  await enterToFailure();
  await page.unroute(ARENA_CHUNK);
  await failed.locator('button.al-try-again').click();
  await page.waitForFunction(() => window.vqGame?.presented > 0 && document.body.classList.contains('playing'));
  await page.waitForSelector('.arena-loading', { state: 'detached' });
  assert.equal(await page.evaluate(() => window.vqApp.place), 'arena');
  assert.equal(suite.game.session.of('enterWorld').filter((m) => m.worldId === 5).length, 1);
});

test('"Leave arena" in the gear menu sends exitWorld and returns to the tavern', async (t) => {
  const page = await openPage(t);
  await toTavern(page);
  await enterAndWait(page);
  await page.click('button.arena-gear');
  await page.click('.arena-menu button.arena-leave');
  await answerLeave(page);
  await suite.game.session.next('exitWorld', { seen: true });
  await page.waitForSelector('[data-place="tavern"]');
  assert.equal(await page.evaluate(() => window.vqApp.place), 'tavern');
  assert.equal(await page.evaluate(() => document.body.classList.contains('playing')), false);
  assert.equal(await page.evaluate(() => document.getElementById('view').classList.contains('hidden')), true);
});

test('a dropped socket leaves the loop drawing', async (t) => {
  const page = await openPage(t);
  await toTavern(page);
  await enterAndWait(page);
  state.wsDown = true;
  suite.game.session.drop();
  await page.waitForFunction(() => window.vqApp.reconnecting !== 'idle');
  const before = await page.evaluate(() => window.vqGame.presented);
  await page.waitForFunction((n) => window.vqGame.presented >= n + 10, before);
  assert.equal(await page.evaluate(() => window.vqApp.place), 'arena');
  assert.equal(await page.evaluate(() => document.body.classList.contains('playing')), true);
  assert.notEqual(await page.evaluate(() => window.vqApp.reconnecting), 'idle', 'still reconnecting while it draws');
});

test('a socket closed for good leaves the arena for the sign-in, and the place is the first one again', async (t) => {
  const page = await openPage(t);
  await toTavern(page);
  await enterAndWait(page);
  suite.game.session.close(4000, 'signed in elsewhere');
  await page.waitForSelector('form.login-form input[name="username"]');
  await page.getByText('Signed in elsewhere').first().waitFor();
  assert.deepEqual(await page.evaluate(() => [window.vqApp.place, window.vqApp.client, document.body.classList.contains('playing')]), ['study', undefined, false]);
});

test('a rotation that rotates enters the next map without the tavern', async (t) => {
  const page = await openPage(t);
  await toTavern(page);
  await enterAndWait(page, 6);
  assert.equal(await page.evaluate(() => window.vqGame.gridId), 7);
  await page.evaluate(() => {
    window.handOff = { tavern: false, panel: [] };
    new MutationObserver(() => {
      if (document.querySelector('[data-place="tavern"]')) window.handOff.tavern = true;
      const panel = document.querySelector('.rotation-loading');
      if (panel) window.handOff.panel.push(panel.textContent);
    }).observe(document.getElementById('app'), { childList: true, subtree: true });
  });
  const joins = suite.game.session.of('enterWorld').filter((m) => m.worldId === 6).length;
  suite.game.session.send(rotationState(6, { phase: 2, currentId: 2, currentGrid: SECOND_GRID, current: 'Elsewhere', nextGrid: 7, next: 'Ring of Stones' }));
  await page.waitForFunction((grid) => window.vqGame?.gridId === grid && window.vqGame.presented > 0, SECOND_GRID);
  const seen = await page.evaluate(() => window.handOff);
  assert.equal(seen.tavern, false, 'the tavern never showed');
  assert.equal(seen.panel[0], 'Stones RotationNext map: Elsewhere - loading…');
  assert.equal(suite.game.session.of('enterWorld').filter((m) => m.worldId === 6).length, joins + 1);
  assert.ok(site.wasAsked(gameFileUrl(SECOND_GRID, 'Grid.dat')));
  assert.equal(await page.evaluate(() => window.vqApp.place), 'arena');
});
