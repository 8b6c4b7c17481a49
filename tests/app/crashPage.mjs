// A crash of the app page's web process, as the player meets it: the web
// processes under the driver, a crash made by SIGSEGV, the host's lines about
// it, and the screen read until it shows what it should.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { eventually, keepPicture, logLines, PAGE_END_LINE, WAIT_MS } from './harness.mjs';
import { processTable } from '../support/processes.mjs';
import { startOnSignInCard } from './appPage.mjs';

// The live web processes of the app that runs under the driver started as
// `root`: children of the app's own process (a dead one has no command line).
export function webProcesses(root) {
  const table = processTable();
  const under = (pid) => {
    for (let p = pid; p > 1; p = table.get(p)?.parent ?? 0) if (p === root) return true;
    return false;
  };
  const apps = [...table].filter(([pid, p]) => p.program === 'menhirwarden' && under(pid)).map(([pid]) => pid);
  assert.equal(apps.length, 1, 'one app under the driver');
  return [...table].filter(([, p]) => p.parent === apps[0] && p.program === 'WebKitWebProcess').map(([pid]) => pid);
}

// Whether the process catches SIGSEGV itself ({ catchesSegv }), or null once
// it has ended (a zombie has ended too).
function signalState(pid) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    if (/^State:\s*[ZX]/m.test(status)) return null;
    return { catchesSegv: (BigInt(`0x${status.match(/^SigCgt:\s*([0-9a-f]+)$/m)[1]}`) & (1n << 10n)) !== 0n };
  } catch {
    return null;
  }
}

function sendSegv(pid) {
  try {
    process.kill(pid, 'SIGSEGV');
  } catch {
    // ended already
  }
}

// Ends the page's web process by SIGSEGV, as a fault in it would. The
// engine's own fault handler takes the first one: a signal sent from outside
// is no fault it knows, so it gives SIGSEGV back to the default action and
// returns. A real fault then strikes again at once; here a second signal
// does. Resolves to the ended process's id.
export async function crashPage(app) {
  const pids = webProcesses(app.parts.pid);
  assert.equal(pids.length, 1, `one web process (${pids})`);
  const [pid] = pids;
  sendSegv(pid);
  await eventually('SIGSEGV handed back to the default action', () => !signalState(pid)?.catchesSegv);
  if (signalState(pid)) sendSegv(pid);
  await eventually('the web process ended', () => !signalState(pid));
  return pid;
}

export const CRASH_LINE = "[mw-desktop] the page's web process crashed; reloading the start page";
const STOPPED_LINE = "[mw-desktop] the page's web process crashed; 3 reloads in 60 s already, showing the stopped page";

export const hostLines = (app) => logLines(app.parts.log(), PAGE_END_LINE);

// The stopped page's background and its "Try again" button.
const STOPPED_BACKGROUND = [0x12, 0x19, 0x23];
const BUTTON = [0xe6, 0xf4, 0xff];

// The share of the pixels (8-bit RGB) for which `test(pixels, offset)` holds.
export function share(pixels, test) {
  let n = 0;
  for (let i = 0; i < pixels.length; i += 3) if (test(pixels, i)) n += 1;
  return n / (pixels.length / 3);
}
export const isColour = ([r, g, b]) => (p, i) => p[i] === r && p[i + 1] === g && p[i + 2] === b;
// Nearly the picture `before`: a caret may blink, a hint come and go.
const looksLike = (before) => (pixels) => share(pixels, (p, i) => p[i] === before[i] && p[i + 1] === before[i + 1] && p[i + 2] === before[i + 2]) > 0.95;
const COVER = [255, 0, 255];
// The colour most of `pixels` have: the page's background on a picture of
// the page (not its corner, where the compositor may draw the pointer).
function commonest(pixels) {
  const counts = new Map();
  for (let i = 0; i < pixels.length; i += 3) {
    const key = (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  const [key] = [...counts].reduce((best, entry) => (entry[1] > best[1] ? entry : best));
  return [key >> 16, (key >> 8) & 0xff, key & 0xff];
}
// The game's page painted again: its own background (the commonest colour
// of `painted`, a picture of it at rest) over much of the window, and
// nothing of the cover left. Not the whole picture: when the logo, the
// fonts and the hints come varies from start to start.
export const showsGame = (painted) => {
  const background = isColour(commonest(painted));
  const cover = isColour(COVER);
  return (pixels) => share(pixels, background) > 0.4 && share(pixels, cover) === 0;
};

// Polls the display server's picture of `box` until `check` holds of it; on
// failure the last picture is left in the temporary folder.
export async function untilScreen(screen, box, what, check) {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    const pixels = await screen.grab(box);
    if (check(pixels)) return pixels;
    if (Date.now() > deadline) {
      assert.fail(`${what}: not on the screen (the screen was ${keepPicture(what, box, pixels)})`);
    }
    await new Promise((resolve) => { setTimeout(resolve, 50); });
  }
}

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

// The app on the sign-in card of the fake server's accounts (on `desktop`,
// its screen `screenOf(app)`), its page's box on the screen and a picture of the card there. The session ends with the
// first crash (the driver drops it: "session deleted because of page crash
// or hang"), so after that the test reads the screen and the host's log.
export async function startOnCard(t, screenOf, desktop = undefined) {
  const { app, game } = await startOnSignInCard(t, desktop);
  const screen = screenOf(app);
  const box = await screen.page();
  return { app, game, screen, box, card: await paintedAtRest(app, screen, box, 'the card at rest') };
}

// The card whole: its fonts and pictures in (the logo comes a while after
// the card's text).
const cardWhole = () => document.fonts.status === 'loaded' && [...document.images].every((i) => i.complete && i.naturalWidth > 0);

// The page's picture once whole and painted: the page's own background
// covers much of the window and two pictures in a row are alike. Until the
// page's first picture at the window's size comes, the window may show the
// web view's blank one, at the size it had before the compositor sized the
// window, for longer than two pictures.
export async function paintedAtRest(app, screen, box, what) {
  await app.until(what, cardWhole);
  const css = await app.run(() => getComputedStyle(document.body).backgroundColor);
  const background = isColour(css.match(/\d+/g).slice(0, 3).map(Number));
  let last = await screen.grab(box);
  return untilScreen(screen, box, what, (pixels) => {
    const same = looksLike(last)(pixels) && share(pixels, background) > 0.4;
    last = pixels;
    return same;
  });
}

// The server's lockdown checks so far: a page makes one as it starts. A page
// may make more (its sign-in card shown again after the browser's sign-in,
// or its early answer gone stale on a slow start, past 15 s), so a new page
// shows as more checks than before it, never as a set number.
const lockdownChecks = (game) => game.requests.filter((q) => q.url === '/api/lockdown').length;

// What a page started after now is waited on with: `started(what)` resolves
// once a page has started since it was made, fails after the harness's wait.
export function nextPage(game) {
  const before = lockdownChecks(game);
  return { started: (what) => eventually(what, () => lockdownChecks(game) > before) };
}

// A page the reload must replace: covered in one colour, on the screen.
export async function coverPage(app, screen, box) {
  await app.run((rgb) => {
    const cover = document.createElement('div');
    cover.style.cssText = `position:fixed;inset:0;z-index:2147483647;background:rgb(${rgb})`;
    document.body.append(cover);
  }, COVER.join(','));
  await untilScreen(screen, box, 'the covered page', (pixels) => share(pixels, isColour(COVER)) > 0.95);
}

// Crashes the page on the sign-in card until the host gives up on it: the
// host's own stopped page on the screen, its picture the answer.
export async function crashUntilStopped(app, game, screen, box) {
  await coverPage(app, screen, box);
  // Each crash comes once the page before has started (the window may still
  // show the last page's picture meanwhile); the four come well within the
  // host's minute.
  const first = Date.now();
  for (let i = 1; i <= 3; i += 1) {
    const reloaded = nextPage(game);
    await crashPage(app);
    await eventually(`reload ${i} logged`, () => hostLines(app).length === i);
    await reloaded.started(`the page of reload ${i} started`);
  }
  await crashPage(app);
  const span = Date.now() - first;
  await eventually('the fourth end logged', () => hostLines(app).length === 4);
  assert.ok(span < 50000, `the four crashes took ${span} ms: too slow a machine for the host's minute`);
  assert.deepEqual(hostLines(app), [CRASH_LINE, CRASH_LINE, CRASH_LINE, STOPPED_LINE]);
  // The host's own page, painted in its colours, not a blank or frozen window.
  return untilScreen(screen, box, 'the stopped page', (pixels) => share(pixels, isColour(STOPPED_BACKGROUND)) > 0.8);
}

// A page that keeps crashing ends on the stopped page, and the player's click
// on "Try again" (through `screenOf(app)`, on `desktop`) brings the game back.
export async function crashesToStoppedPage(t, { screenOf, desktop = undefined }) {
  const { app, game, screen, box, card } = await startOnCard(t, screenOf, desktop);
  const stopped = await crashUntilStopped(app, game, screen, box);

  // The player's click on "Try again" leads back to the game.
  const button = longestRun(stopped, box, BUTTON);
  assert.ok(button.width > 40, `the "Try again" button is on the screen (${button.width} px wide)`);
  const again = nextPage(game);
  await screen.click(button);
  await again.started('the page started again');
  await untilScreen(screen, box, 'the sign-in card after trying again', showsGame(card));

  // Trying again starts over: the next crash is reloaded, not stopped.
  const reloaded = nextPage(game);
  await crashPage(app);
  await eventually('the crash after trying again logged', () => hostLines(app).length === 5);
  assert.equal(hostLines(app)[4], CRASH_LINE);
  await reloaded.started('the page after that reload started');
  await untilScreen(screen, box, 'the sign-in card after that reload', showsGame(card));
  assert.deepEqual(await app.problems(), []);
}
