// A row of the painted tavern pressed as a player's hand does it (the mouse
// button through the X server) while the server's news redraws the list:
// the redraw waits for the release, so the click that the release makes
// still selects the row pressed, and the news shows after it. The rows are
// also read back from the X server: the selected row's teal light moves to
// the row pressed. The same while news builds the whole tavern again, on
// the X display and on the Wayland lane (the seat's pointer, the pixels
// from the compositor).
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { signInWithDiscord, startScriptedApp, toTavern } from './appPage.mjs';
import { xScreen } from './xScreen.mjs';
import { startWayland, waylandScreen } from './wayland.mjs';
import { arenaNews, tavernArena } from '../fake-server/tavern.mjs';
import { ARENA_ID } from '../fake-server/scriptedMatchServer.mjs';

const OTHER_ARENA = 6;
const ARENAS = { moreArenas: [tavernArena(OTHER_ARENA, 'Moor Hollow', 7, { players: 0 })] };
const { server, app, stop } = await startScriptedApp(ARENAS);
after(stop);
const screen = xScreen(app);

// How many frames the page may draw before a screen that still does not
// show what it drew is a fault (the window follows the page a little late).
const FRAMES = 120;

// The colour most of a picture's pixels show (a row's background), [r, g, b].
function commonest(picture) {
  const counts = new Map();
  for (let i = 0; i + 2 < picture.length; i += 3) {
    const key = (picture[i] << 16) | (picture[i + 1] << 8) | picture[i + 2];
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  const [key] = [...counts].reduce((best, kv) => (kv[1] > best[1] ? kv : best));
  return [key >> 16, (key >> 8) & 255, key & 255];
}
// The selected row is lit teal over the list's warm, dark panel.
const teal = ([r, g]) => g > r + 4;
// The page's next frame, in the app `on`.
const nextFrame = (on = app) => on.run(() => new Promise((resolve) => { requestAnimationFrame(() => resolve()); }));

// Presses the button over `box` on `hand` and waits until the page `on`
// has the press: the window hands input to the page in its own time, and
// news sent before the press is in would meet a page with no hand held.
async function pressHeld(on, hand, box) {
  await on.run(() => {
    window.pressesIn = 0;
    window.addEventListener('pointerdown', () => { window.pressesIn += 1; }, { capture: true, once: true });
  });
  await hand.buttonDown(box);
  await on.until('the press in the page', () => window.pressesIn > 0);
}

// Waits until the boxes' looks on the screen satisfy `shown(looks)`; fails
// when the page has drawn FRAMES frames meanwhile. `lane`: the app and the
// screen it shows on (the X display's unless told).
async function screenShows(what, boxes, shown, lane = { app, screen }) {
  for (let frame = 0; ; frame++) {
    const looks = [];
    for (const box of boxes) looks.push(commonest(await lane.screen.grab(box)));
    if (shown(looks)) return;
    if (frame >= FRAMES) assert.fail(`${what}: the screen shows ${looks.map((l) => `[${l}]`).join(' ')} after ${FRAMES} frames`);
    await nextFrame(lane.app);
  }
}

test('a tavern row held through the X server while news redraws the list is selected by the release, then the news shows', async () => {
  await signInWithDiscord(app, server.game);
  await toTavern(app);
  const row = `.mw-tavern [role="option"][data-arena="${OTHER_ARENA}"]`;
  const chosen = `.mw-tavern [role="option"][data-arena="${ARENA_ID}"]`;
  const cell = `${row} .mw-tv-players`;
  const read = (sel, name) => document.querySelector(sel)?.[name] ?? document.querySelector(sel)?.getAttribute(name);
  assert.deepEqual([await app.run(read, chosen, 'aria-selected'), await app.run(read, row, 'aria-selected')], ['true', 'false']);
  const boxes = [await screen.box(chosen), await screen.box(row)];
  await screenShows('the selected row lit', boxes, ([a, b]) => teal(a) && !teal(b));
  const before = await app.run(read, cell, 'textContent');
  // Counted after the page's own listeners: once the count shows the news,
  // the page has read it.
  await app.run(() => {
    window.newsSeen = 0;
    window.vqApp.client.conn.on(() => { window.newsSeen += 1; });
  });
  await pressHeld(app, screen, await screen.box(cell));
  server.game.session.send(arenaNews(server.lobby, OTHER_ARENA, { players: 9 }));
  await app.until('the news read', () => window.newsSeen > 0);
  await screen.buttonUp();
  await app.until('the row pressed selected', (sel) => document.querySelector(sel)?.getAttribute('aria-selected') === 'true', { args: [row] });
  await app.until('the news drawn', (sel, was) => document.querySelector(sel)?.textContent !== was, { args: [cell, before] });
  assert.match(await app.run(read, cell, 'textContent'), /9/);
  await screenShows('the row pressed lit', boxes, ([a, b]) => !teal(a) && teal(b));
  await app.assertClean();
});

// Whole lanes: { app, server, screen }. A row held on the screen while an
// Arch Magus Arena event begins, which builds the tavern again on a fresh
// list: the new tavern waits for the release, the click goes first, and the
// new tavern shows the row pressed chosen, lit on the screen.
async function heldThroughRebuild(lane, pressed, other) {
  const { app: on, server: game, screen: hand } = lane;
  const rowOf = (id) => `.mw-tavern [role="option"][data-arena="${id}"]`;
  const chosen = (sel) => document.querySelector(sel)?.getAttribute('aria-selected');
  assert.equal(await on.run(chosen, rowOf(pressed)), 'false');
  await on.run(() => {
    document.querySelector('.mw-tavern').dataset.first = 'yes';
    window.heardSincePress = 0;
    window.vqApp.client.conn.on(() => { window.heardSincePress += 1; });
  });
  const session = game.game.session;
  const lists = session.of('requestAllArenas').length;
  await pressHeld(on, hand, await hand.box(`${rowOf(pressed)} .mw-tv-players`));
  const nowS = Math.floor(Date.now() / 1000);
  session.send({ type: 'godEvent', phase: 1, flags: 0, endsAt: nowS + 7200, capAt: 0, nextStartsAt: 0, nextEndsAt: 0, title: 'Winter Gods', nextTitle: '' });
  await session.atLeast('requestAllArenas', lists + 1);
  // The event and the new list read, and the page's next frames drawn: the
  // tavern built on it waits, the row under the hand stays.
  await on.until('the new list read', () => window.heardSincePress >= 2);
  await nextFrame(on);
  await nextFrame(on);
  assert.equal(await on.run(() => document.querySelectorAll('.mw-tavern[data-first="yes"]').length), 1, 'the tavern was built again under the press');
  await hand.buttonUp();
  await on.until('the tavern built again', () => !document.querySelector('.mw-tavern[data-first="yes"]')
    && document.querySelector('.mw-tavern[data-place="tavern"] [role="listbox"] [role="option"]'));
  await on.until('the row pressed chosen in the new tavern', (sel) => document.querySelector(sel)?.getAttribute('aria-selected') === 'true', { args: [rowOf(pressed)] });
  const boxes = [await hand.box(rowOf(other)), await hand.box(rowOf(pressed))];
  await screenShows('the row pressed lit', boxes, ([a, b]) => !teal(a) && teal(b), lane);
  await on.assertClean();
}

test('a tavern row held through the X server while news builds the tavern again: the release chooses it in the new tavern', async () => {
  await heldThroughRebuild({ app, server, screen }, ARENA_ID, OTHER_ARENA);
});

test('the same on Wayland, through the seat\'s pointer', async (t) => {
  const lane = await startScriptedApp(ARENAS, startWayland);
  t.after(() => lane.stop());
  await signInWithDiscord(lane.app, lane.server.game);
  await toTavern(lane.app);
  await heldThroughRebuild({ ...lane, screen: waylandScreen(lane.app) }, OTHER_ARENA, ARENA_ID);
});

