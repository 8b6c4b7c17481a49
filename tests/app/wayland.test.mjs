// The app on a Wayland desktop, as a player meets it there: a headless sway
// of its own, the app natively on Wayland, input through the seat's virtual
// pointer and keyboard and the picture read back by grim (tests/app/wayland.mjs).
// The same player's path as on the X display: the sign-in through the
// browser, the Sanctum, the tavern, the arena's HUD pieces shown and hidden
// by keys and a click, the arena with the pointer taken by a click and turned by relative motion, held keys walking, Escape letting
// go, and the results' "Back to the tavern"; the stopped page's "Try again"
// after a page that keeps crashing; and the self-update's "Restart now",
// which starts the new version on Wayland again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageRunner, until } from './harness.mjs';
import { startScriptedApp } from './appPage.mjs';
import { crashesToStoppedPage } from './crashPage.mjs';
import { playMatch } from './playerPath.mjs';
import { BUILD_MS, updateEndToEnd } from './selfUpdate.mjs';
import {
  HEIGHT, startWayland, waylandScreen, WIDTH, windows,
} from './wayland.mjs';

test('the match on Wayland: the window shows what the page draws, the HUD\'s pieces shown and hidden among it, through the seat\'s pointer and keyboard', async (t) => {
  const { server, app, stop } = await startScriptedApp({}, startWayland);
  t.after(stop);
  const desktop = app.parts.desktop;
  // The app's one window, a native Wayland one, over the whole output.
  const shown = await until('the app\'s window on the compositor', async () => {
    const found = await windows(desktop);
    return found.length ? found : null;
  });
  assert.deepEqual(shown.map(({ pid, ...w }) => w), [{ shell: 'xdg_shell', app: 'menhirwarden', rect: { x: 0, y: 0, width: WIDTH, height: HEIGHT } }]);
  const screen = waylandScreen(app);
  assert.deepEqual(await screen.page(), { x: 0, y: 0, width: WIDTH, height: HEIGHT }, 'the page fills the window');
  await playMatch({ server, app, screen });
});

test('on Wayland, a page that keeps crashing ends on the stopped page; "Try again" brings the game back', async (t) => {
  await crashesToStoppedPage(t, { screenOf: waylandScreen, desktop: startWayland });
});

test('on Wayland, "Restart now" installs the update and starts the new version on Wayland', { timeout: BUILD_MS + 10 * 60 * 1000 }, async (t) => {
  await updateEndToEnd(t, {
    desktop: startWayland,
    // The player's click, through the seat's pointer.
    async restart(session, parts) {
      const screen = waylandScreen({ parts, run: pageRunner(session) });
      await screen.click(await screen.box('.mw-update-now'));
    },
    // The installer's relaunch opens its window natively on the compositor.
    async relaunchedShown(parts, ids) {
      await until('the new version\'s window', async () => (await windows(parts.desktop)).some((w) => w.shell === 'xdg_shell' && ids.includes(w.pid)));
    },
  });
});
