// The app's own side of automation and of script dialogs, in the real app:
// a WebDriver session drives the app only when --automation is on its
// command line, and then gets the app's one window, named and versioned as
// the app; a script dialog never opens a window: the host logs it and
// declines it; a page that would keep the player (beforeunload) is left, as
// nobody would see the question the player gets outside automation.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { appCapabilities, eventually, logLines, PRODUCT, startApp, startDriver, WAIT_MS } from './harness.mjs';
import { startFakeServer } from '../fake-server/server.mjs';
import { accountRoutes } from '../fake-server/scripts.mjs';
import { DISCORD_NAME, startScriptedMatchServer } from '../fake-server/scriptedMatchServer.mjs';
import { click, discordWelcome, startOnSignInCard, startScriptedApp } from './appPage.mjs';
import { xScreen } from './xScreen.mjs';

const VERSION = JSON.parse(readFileSync(new URL('../../web/package.json', import.meta.url), 'utf8')).version;

test('without --automation the app refuses the session; with it the session drives the one window of the app', async (t) => {
  // One driver, display, bus and data folder for both: only the flag differs.
  const parts = await startDriver();
  let driver;
  t.after(async () => {
    await driver?.quit();
    await parts.stop();
  });
  await assert.rejects(parts.session(appCapabilities([])), /session not created|Failed to match capabilities/i);

  driver = await parts.session(appCapabilities(['--automation']));
  const caps = await driver.getCapabilities();
  assert.equal(caps.getBrowserName(), PRODUCT);
  assert.equal(caps.getBrowserVersion(), VERSION);
  assert.equal((await driver.getAllWindowHandles()).length, 1, 'no second window');
  assert.equal(await driver.getCurrentUrl(), 'mwapp://localhost/');
  assert.equal(await driver.executeScript('return navigator.webdriver'), true);
});

test('alert, confirm and prompt are declined and logged; no dialog window opens', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await app.until('the front end', () => document.body.dataset.mwEdition === 'desktop');
  const answers = await app.run(() => [alert('Hello <b>there</b>'), confirm('Leave\nthe match?'), prompt('Your name?', 'Mira')]);
  assert.deepEqual(answers, [null, false, null], 'alert gives nothing, confirm false, prompt cancelled');
  // The host writes its lines before it answers the page, but they reach us
  // through the driver's output pipe, which a busy machine may leave unread
  // for a while after the driver's answer has come in.
  const lines = () => logLines(app.parts.log(), '[mw-desktop] script dialog');
  await eventually('the three script dialog lines', () => lines().length >= 3);
  assert.deepEqual(lines(), [
    '[mw-desktop] script dialog declined (alert): Hello <b>there</b>',
    '[mw-desktop] script dialog declined (confirm): Leave the match?',
    '[mw-desktop] script dialog declined (prompt): Your name?',
  ]);
  // The page goes on: the driver was never told of an open dialog.
  assert.equal(await app.run(() => document.readyState), 'complete');
  const windows = execFileSync('sh', ['-c', 'xdotool search --name "^JavaScript" || true'], { env: { ...process.env, DISPLAY: app.parts.display }, encoding: 'utf8' });
  assert.equal(windows.trim(), '', 'no window of a native dialog');
});

test('the sign-in card is shown from the answers the index page asked for, each request made once', async (t) => {
  const { app, game } = await startOnSignInCard(t);
  // Every early answer was taken by the boot code, none asked for again.
  assert.equal(await app.run(() => window.mwFirstRequests.size), 0);
  const asked = (path) => game.requests.filter((q) => q.url === path).length;
  assert.deepEqual([asked('/auth/session'), asked('/api/lockdown')], [1, 1]);
});

test('a session kept from an earlier run is read at start and signs in the first card', async (t) => {
  const { server, app, stop } = await startScriptedApp();
  t.after(stop);
  await discordWelcome(app, server.game);
  const welcome = (name) => document.querySelector('.login-welcome')?.textContent === `Signed in with Discord as ${name}`;
  // The app closes and starts again with the same keyring and data folder.
  await app.driver.quit();
  const again = await app.parts.session();
  t.after(() => again.quit().catch(() => {}));
  const sessionAsks = server.game.requests.filter((q) => q.url === '/auth/session').length;
  // The page asks once, as it starts: that answer already knows the player.
  await settles({ run: (fn) => again.executeScript(`return (${fn}).apply(null, arguments);`, DISCORD_NAME) },
    'the card signed in from the stored session', welcome);
  assert.equal(server.game.requests.filter((q) => q.url === '/auth/session').length, sessionAsks + 1);
});

test('a Discord sign-in on a desktop where no browser takes the link says so on the card at once', async (t) => {
  // The system's link opener finding no browser, as xdg-open does: it ends
  // at once with status 3. No capture variable stands in for it.
  const bin = mkdtempSync(join(tmpdir(), 'mw-no-browser-'));
  chmodSync(bin, 0o755);
  writeFileSync(join(bin, 'xdg-open'), '#!/bin/sh\nexit 3\n', { mode: 0o755 });
  const server = await startScriptedMatchServer({ discord: true, art: true });
  t.after(async () => {
    server.match.stop();
    await server.game.stop();
    rmSync(bin, { recursive: true, force: true });
  });
  const app = await startApp({ game: server.game, env: { MW_DESKTOP_OPEN_FILE: '', MW_DESKTOP_OPEN_CMD: '', PATH: `${bin}:${process.env.PATH}` } });
  t.after(() => app.stop());
  await app.until('the sign-in card', () => document.querySelector('.panel.login a.discord-signin'));
  await click(app, '.panel.login a.discord-signin');
  // Not the wait for a browser that never opened (five minutes, then a
  // time-out), but why, with the Discord button there to try again.
  const said = await app.until('the failure on the card', () => {
    const line = document.querySelector('.panel.login .error');
    return line && document.querySelector('.panel.login a.discord-signin') ? line.textContent : '';
  });
  assert.equal(said, 'Could not open the browser: xdg-open could not open the link (exit status 3)');
  assert.ok(!server.game.requests.some((r) => r.url.startsWith('/auth/desktop/start?')), 'no browser came to the server');
});

// The X windows on the app's display whose name is exactly `name`.
function windowsNamed(display, name) {
  const out = execFileSync('sh', ['-c', 'xdotool search --name "$0" || true', `^${name}$`], { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' }).trim();
  return out ? out.split('\n') : [];
}

// What a window manager sends when the player closes a window (its close
// button, Alt+F4): the WM_DELETE_WINDOW message. The display has no window
// manager, so the test sends it itself.
const SEND_DELETE = `
import ctypes, sys
x = ctypes.CDLL('libX11.so.6')
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', ctypes.c_ulong), ('message_type', ctypes.c_ulong),
                ('format', ctypes.c_int), ('l', ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [('xclient', ClientMessage), ('pad', ctypes.c_long * 24)]
dpy = x.XOpenDisplay(None)
if not dpy: sys.exit('no display')
for arg in sys.argv[1:]:
    e = Event()
    e.xclient.type = 33
    e.xclient.window = int(arg)
    e.xclient.message_type = x.XInternAtom(dpy, b'WM_PROTOCOLS', 0)
    e.xclient.format = 32
    e.xclient.l[0] = x.XInternAtom(dpy, b'WM_DELETE_WINDOW', 0)
    x.XSendEvent(dpy, int(arg), 0, 0, ctypes.byref(e))
x.XFlush(dpy)
`;

function closeLikeTheWindowManager(display, windows) {
  execFileSync('python3', ['-c', SEND_DELETE, ...windows], { env: { ...process.env, DISPLAY: display } });
}

// A page that would keep the player, as the arena's leave guard does (the
// engine asks only once the player has touched the page, hence the key);
// it counts the times it was asked where the reloaded page can read them.
async function guardLeaving(run) {
  await run(() => {
    window.__guarded = true;
    window.addEventListener('beforeunload', (event) => {
      localStorage.setItem('leave-asked', String(Number(localStorage.getItem('leave-asked') ?? 0) + 1));
      event.preventDefault();
      event.returnValue = '';
    });
  });
}

// The page as it reloads: the driver may find no page for a moment.
async function settles(app, what, fn) {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    try {
      if (await app.run(fn)) return;
    } catch {
      // between two pages
    }
    if (Date.now() > deadline) assert.fail(`${what}: not reached`);
    await new Promise((resolve) => { setTimeout(resolve, 50); });
  }
}

const touchPage = (driver) => driver.actions().sendKeys('a').perform();
const frontEnd = () => document.body.dataset.mwEdition === 'desktop';

test('under automation a page that would keep the player still reloads and navigates; no question opens', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await app.until('the front end', frontEnd);
  await guardLeaving(app.run);
  await touchPage(app.driver);
  await app.driver.navigate().refresh();
  await settles(app, 'the reloaded front end', () => !window.__guarded && document.body.dataset.mwEdition === 'desktop');

  await guardLeaving(app.run);
  await touchPage(app.driver);
  await app.run(() => { setTimeout(() => { location.href = 'mwapp://localhost/?again'; }); });
  await settles(app, 'the page it went to', () => !window.__guarded && location.search === '?again');
  assert.equal(await app.run(() => localStorage.getItem('leave-asked')), '2', 'the page was asked both times');
  assert.deepEqual(windowsNamed(app.parts.display, 'Leave the arena\\?'), [], 'no question window');
  assert.deepEqual(await app.problems(), []);
});

// That the page is asked first shows in tests/e2e/leave_question_test.cpp:
// under automation what the page notes as it is asked dies with it.
test('closing the window goes through the page and closes it; under automation without a question', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await app.until('the front end', frontEnd);
  await guardLeaving(app.run);
  await touchPage(app.driver);
  const windows = windowsNamed(app.parts.display, PRODUCT);
  assert.ok(windows.length > 0, 'the app window is on the display');
  closeLikeTheWindowManager(app.parts.display, windows);
  await eventually('the window gone', () => windowsNamed(app.parts.display, PRODUCT).length === 0);
  assert.deepEqual(windowsNamed(app.parts.display, 'Leave the arena\\?'), [], 'no question window');
  await assert.rejects(app.run(() => 1), 'the app is gone with its window');
});

// A drag within the window while the page is slow to answer each of its
// positions: the toolkit sends the next position only once the page has
// answered the last, drops the pointer's moves made in between, and says
// nothing of a drag that began once the pointer had stopped. The host sends
// the pointer's place again while the drag lasts, so the page sees the drag
// come to rest where the pointer did, and the drop lands there.
test('a drag the page is slow to answer comes to rest, and drops, where the pointer let go', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  const screen = xScreen(app);
  await app.until('the front end', () => document.body.dataset.mwEdition === 'desktop');
  await app.run(() => {
    const box = (id, css, draggable) => {
      const el = document.createElement('div');
      el.id = id;
      el.draggable = draggable;
      el.style.cssText = `position:fixed;z-index:2147483647;${css}`;
      document.body.append(el);
      return el;
    };
    box('drag-from', 'left:40px;top:40px;width:120px;height:40px;background:#a33', true)
      .addEventListener('dragstart', (e) => {
        e.dataTransfer.setData('text/plain', 'rune');
        e.dataTransfer.effectAllowed = 'copy';
      });
    const to = box('drag-to', 'left:420px;top:300px;width:240px;height:120px;background:#3a3', false);
    window.dragSeen = null;
    window.dropSeen = null;
    for (const type of ['dragenter', 'dragover']) {
      window.addEventListener(type, (e) => {
        window.dragSeen = [e.clientX, e.clientY];
        // A page busy for a while with each position.
        const end = performance.now() + 150;
        while (performance.now() < end);
        e.preventDefault();
        e.dataTransfer.dropEffect = 'copy';
      }, true);
    }
    to.addEventListener('drop', (e) => {
      e.preventDefault();
      window.dropSeen = [e.clientX, e.clientY];
    });
  });
  const from = await screen.box('#drag-from');
  const to = await screen.box('#drag-to');
  await screen.buttonDown(from);
  // Quick moves, each well inside the page's time for one position.
  const [dx, dy] = [to.x + 60 - (from.x + 60), to.y + 50 - (from.y + 20)];
  let went = [0, 0];
  for (let step = 1; step <= 12; step += 1) {
    const next = [Math.round((dx * step) / 12), Math.round((dy * step) / 12)];
    await screen.moveBy(next[0] - went[0], next[1] - went[1]);
    went = next;
  }
  const rest = [480, 350];
  await app.until('the drag at rest where the pointer is', (x, y) => window.dragSeen?.[0] === x && window.dragSeen?.[1] === y, { args: rest })
    .catch(async (error) => {
      error.message += `; the page last saw the drag at ${JSON.stringify(await app.run(() => window.dragSeen))}`;
      throw error;
    });
  await screen.buttonUp();
  assert.deepEqual(await app.until('the drop', () => window.dropSeen), rest);
});
