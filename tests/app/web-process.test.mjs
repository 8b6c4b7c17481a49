// When the page's web process dies under the real app (killed here as a
// crash would end it): the host says why on its standard error and loads the
// start page again, so the player is back on the sign-in card, signed in
// still when they were; a page that keeps dying ends on the host's own
// stopped page, whose "Try again" brings the game back and whose own end the
// host leaves alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { eventually } from './harness.mjs';
import {
  CRASH_LINE, crashPage, hostLines, isColour, pagesStarted, share, untilScreen, webProcesses,
} from './pageCrash.mjs';
import { xScreen } from './xScreen.mjs';
import { discordWelcome, enterSanctum, startOnSignInCard, startScriptedApp } from './appPage.mjs';

const STOPPED_LINE = "[mw-desktop] the page's web process crashed; 3 reloads in 60 s already, showing the stopped page";

// The stopped page's background and its "Try again" button.
const STOPPED_BACKGROUND = [0x12, 0x19, 0x23];
const BUTTON = [0xe6, 0xf4, 0xff];

// Nearly the picture `before`: a caret may blink, a hint come and go.
const looksLike = (before) => (pixels) => share(pixels, (p, i) => p[i] === before[i] && p[i + 1] === before[i + 1] && p[i + 2] === before[i + 2]) > 0.95;
const COVER = [255, 0, 255];
// The game's page painted again: its own background (the colour at the top
// left corner of `painted`, a picture of it) over much of the window, and
// nothing of the cover left. Not the whole picture: when the logo, the
// fonts and the hints come varies from start to start.
const showsGame = (painted) => {
  const background = isColour(painted.subarray(0, 3));
  const cover = isColour(COVER);
  return (pixels) => share(pixels, background) > 0.4 && share(pixels, cover) === 0;
};

// The longest run of `colour` on one row of `pixels` (`box` wide), as a box
// on the screen one pixel high.
function longestRun(pixels, box, colour) {
  const is = isColour(colour);
  let best = { length: 0 };
  for (let y = 0; y < box.height; y += 1) {
    let start = 0;
    for (let x = 0; x <= box.width; x += 1) {
      if (x < box.width && is(pixels, (y * box.width + x) * 3)) continue;
      if (x - start > best.length) best = { length: x - start, x: box.x + start, y: box.y + y };
      start = x + 1;
    }
  }
  return { x: best.x, y: best.y, width: best.length, height: 1 };
}

// The app on the sign-in card of the fake server's accounts, its page's box
// on the screen and a picture of the card there. The session ends with the
// first crash (the driver drops it: "session deleted because of page crash
// or hang"), so after that the test reads the X screen and the host's log.
async function startOnCard(t) {
  const { app, game } = await startOnSignInCard(t);
  const screen = xScreen(app);
  const box = await screen.page();
  return { app, game, screen, box, card: await paintedAtRest(app, screen, box, 'the card at rest') };
}

// The card whole: its fonts and pictures in (the logo comes a while after
// the card's text).
const cardWhole = () => document.fonts.status === 'loaded' && [...document.images].every((i) => i.complete && i.naturalWidth > 0);

// The page's picture once whole and painted: the window shows more than one
// colour (it is blank for a while after the page is ready), and two pictures
// in a row are alike.
async function paintedAtRest(app, screen, box, what) {
  await app.until(what, cardWhole);
  let last = await screen.grab(box);
  return untilScreen(screen, box, what, (pixels) => {
    const same = looksLike(last)(pixels) && share(pixels, isColour(pixels.subarray(0, 3))) < 0.9;
    last = pixels;
    return same;
  });
}

// A page the reload must replace: covered in one colour, on the screen.
async function coverPage(app, screen, box) {
  await app.run((rgb) => {
    const cover = document.createElement('div');
    cover.style.cssText = `position:fixed;inset:0;z-index:2147483647;background:rgb(${rgb})`;
    document.body.append(cover);
  }, COVER.join(','));
  await untilScreen(screen, box, 'the covered page', (pixels) => share(pixels, isColour(COVER)) > 0.95);
}

test('a crashed page is loaded again: the sign-in card is back and the host logged why, once', async (t) => {
  const { app, game, screen, box, card } = await startOnCard(t);
  await coverPage(app, screen, box);
  const dead = await crashPage(app);
  await eventually('the log line', () => hostLines(app).length > 0);
  await eventually('a new page started', () => pagesStarted(game) === 2);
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

// Crashes the page on the sign-in card until the host gives up on it: the
// host's own stopped page on the screen, its picture the answer.
async function crashUntilStopped(app, game, screen, box) {
  await coverPage(app, screen, box);
  // Each crash comes once the page before has started (the window may still
  // show the last page's picture meanwhile); the four come well within the
  // host's minute.
  const first = Date.now();
  for (let i = 1; i <= 3; i += 1) {
    await crashPage(app);
    await eventually(`reload ${i} logged`, () => hostLines(app).length === i);
    await eventually(`the page of reload ${i} started`, () => pagesStarted(game) === i + 1);
  }
  await crashPage(app);
  const span = Date.now() - first;
  await eventually('the fourth end logged', () => hostLines(app).length === 4);
  assert.ok(span < 50000, `the four crashes took ${span} ms: too slow a machine for the host's minute`);
  assert.deepEqual(hostLines(app), [CRASH_LINE, CRASH_LINE, CRASH_LINE, STOPPED_LINE]);
  // The host's own page, painted in its colours, not a blank or frozen window.
  return untilScreen(screen, box, 'the stopped page', (pixels) => share(pixels, isColour(STOPPED_BACKGROUND)) > 0.8);
}

test('a page that keeps crashing ends on the stopped page; "Try again" brings the game back', async (t) => {
  const { app, game, screen, box, card } = await startOnCard(t);
  const stopped = await crashUntilStopped(app, game, screen, box);

  // The player's click on "Try again" leads back to the game.
  const button = longestRun(stopped, box, BUTTON);
  assert.ok(button.width > 40, `the "Try again" button is on the screen (${button.width} px wide)`);
  await screen.click(button);
  await eventually('the page started again', () => pagesStarted(game) === 5);
  await untilScreen(screen, box, 'the sign-in card after trying again', showsGame(card));

  // Trying again starts over: the next crash is reloaded, not stopped.
  await crashPage(app);
  await eventually('the crash after trying again logged', () => hostLines(app).length === 5);
  assert.equal(hostLines(app)[4], CRASH_LINE);
  await eventually('the page after that reload started', () => pagesStarted(game) === 6);
  await untilScreen(screen, box, 'the sign-in card after that reload', showsGame(card));
  assert.deepEqual(await app.problems(), []);
});

// A page that dies as it starts must not loop for ever (reload, crash,
// stopped page, reload): showing the stopped page does not start the
// reloads over, so when its own process ends the host leaves it.
test('the stopped page does not start the reloads over: its own end is left alone', async (t) => {
  const { app, game, screen, box } = await startOnCard(t);
  await crashUntilStopped(app, game, screen, box);
  await crashPage(app);
  await eventually('the stopped page\'s end logged', () => hostLines(app).length === 5);
  assert.equal(hostLines(app)[4], "[mw-desktop] the page's web process crashed");
});
