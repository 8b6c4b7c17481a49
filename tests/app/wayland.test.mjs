// The app on a Wayland desktop, as a player meets it there: a headless sway
// of its own, the app natively on Wayland, input through the seat's virtual
// pointer and keyboard and the picture read back by grim (tests/app/wayland.mjs).
// The same player's path as on the X display: the sign-in through the
// browser, the Sanctum, the tavern, the arena with the pointer taken by a
// click and turned by relative motion, held keys walking, Escape letting
// go, and the results' "Back to the tavern"; and the stopped page's
// "Try again" after a page that keeps crashing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { until } from './harness.mjs';
import { startScriptedApp } from './appPage.mjs';
import { crashesToStoppedPage } from './crashPage.mjs';
import { playMatch } from './playerPath.mjs';
import {
  HEIGHT, startWayland, waylandScreen, WIDTH, windows,
} from './wayland.mjs';

test('the match on Wayland: the window shows what the page draws, through the seat\'s pointer and keyboard', async (t) => {
  const { server, app, stop } = await startScriptedApp({}, startWayland);
  t.after(stop);
  const desktop = app.parts.desktop;
  // The app's one window, a native Wayland one, over the whole output.
  const shown = await until('the app\'s window on the compositor', async () => {
    const found = await windows(desktop);
    return found.length ? found : null;
  });
  assert.deepEqual(shown, [{ shell: 'xdg_shell', app: 'menhirwarden', rect: { x: 0, y: 0, width: WIDTH, height: HEIGHT } }]);
  const screen = waylandScreen(app);
  assert.deepEqual(await screen.page(), { x: 0, y: 0, width: WIDTH, height: HEIGHT }, 'the page fills the window');
  await playMatch({ server, app, screen });
});

test('on Wayland, a page that keeps crashing ends on the stopped page; "Try again" brings the game back', async (t) => {
  await crashesToStoppedPage(t, { screenOf: waylandScreen, desktop: startWayland });
});
