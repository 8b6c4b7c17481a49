// When the page's web process dies under the real app (killed here as a
// crash would end it): the host says why on its standard error and loads the
// start page again, so the player is back on the sign-in card, signed in
// still when they were; a page that keeps dying ends on the host's own
// stopped page, whose "Try again" brings the game back and whose own end the
// host leaves alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { eventually } from './harness.mjs';
import { xScreen } from './xScreen.mjs';
import { discordWelcome, enterSanctum, startScriptedApp } from './appPage.mjs';
import {
  coverPage, CRASH_LINE, crashesToStoppedPage, crashPage, crashUntilStopped, hostLines, nextPage, paintedAtRest, showsGame, startOnCard,
  untilScreen, webProcesses,
} from './crashPage.mjs';

test('a crashed page is loaded again: the sign-in card is back and the host logged why, once', async (t) => {
  const { app, game, screen, box, card } = await startOnCard(t, xScreen);
  await coverPage(app, screen, box);
  const reloaded = nextPage(game);
  const dead = await crashPage(app);
  await eventually('the log line', () => hostLines(app).length > 0);
  await reloaded.started('a new page started');
  await untilScreen(screen, box, 'the sign-in card of a new page', showsGame(card));
  assert.deepEqual(hostLines(app), [CRASH_LINE]);
  const now = webProcesses(app.parts.pid);
  assert.equal(now.length, 1);
  assert.notEqual(now[0], dead, 'the page runs in a new process');
  assert.deepEqual(await app.problems(), []);
});

test('a page that crashes in the Sanctum comes back signed in, as a fresh start would', async (t) => {
  const { server, app, stop } = await startScriptedApp();
  t.after(stop);
  const { game } = server;
  await discordWelcome(app, game);
  const screen = xScreen(app);
  const box = await screen.page();
  const welcome = await paintedAtRest(app, screen, box, 'the welcome at rest');
  await enterSanctum(app, game);
  await coverPage(app, screen, box);
  const signedIn = () => game.requests.filter((q) => q.url === '/auth/session' && q.headers.authorization === 'Bearer desk-token').length;
  const before = signedIn();
  await crashPage(app);
  await eventually('the log line', () => hostLines(app).length > 0);
  // The new page asks who is signed in, and the host answers for the player.
  await eventually('the new page asked with the kept sign-in', () => signedIn() > before);
  await untilScreen(screen, box, 'the welcome of a new page', showsGame(welcome));
  assert.deepEqual(hostLines(app), [CRASH_LINE]);
  assert.deepEqual(await app.problems(), []);
});

test('a page that keeps crashing ends on the stopped page; "Try again" brings the game back', async (t) => {
  await crashesToStoppedPage(t, { screenOf: xScreen });
});

// A page that dies as it starts must not loop for ever (reload, crash,
// stopped page, reload): showing the stopped page does not start the
// reloads over, so when its own process ends the host leaves it.
test('the stopped page does not start the reloads over: its own end is left alone', async (t) => {
  const { app, game, screen, box } = await startOnCard(t, xScreen);
  await crashUntilStopped(app, game, screen, box);
  await crashPage(app);
  await eventually('the stopped page\'s end logged', () => hostLines(app).length === 5);
  assert.equal(hostLines(app)[4], "[mw-desktop] the page's web process crashed");
});
