// A row of the painted tavern pressed as a player's hand does it (the mouse
// button through the X server) while the server's news redraws the list:
// the redraw waits for the release, so the click that the release makes
// still selects the row pressed, and the news shows after it. The rows are
// also read back from the X server: the selected row's teal light moves to
// the row pressed.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { signInWithDiscord, startScriptedApp, toTavern } from './appPage.mjs';
import { xScreen } from './xScreen.mjs';
import { arenaNews, tavernArena } from '../fake-server/tavern.mjs';
import { ARENA_ID } from '../fake-server/scriptedMatchServer.mjs';

const OTHER_ARENA = 6;
const { server, app, stop } = await startScriptedApp({ moreArenas: [tavernArena(OTHER_ARENA, 'Moor Hollow', 7, { players: 0 })] });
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
const nextFrame = () => app.run(() => new Promise((resolve) => { requestAnimationFrame(() => resolve()); }));

// Waits until the boxes' looks on the screen satisfy `shown(looks)`; fails
// when the page has drawn FRAMES frames meanwhile.
async function screenShows(what, boxes, shown) {
  for (let frame = 0; ; frame++) {
    const looks = [];
    for (const box of boxes) looks.push(commonest(await screen.grab(box)));
    if (shown(looks)) return;
    if (frame >= FRAMES) assert.fail(`${what}: the screen shows ${looks.map((l) => `[${l}]`).join(' ')} after ${FRAMES} frames`);
    await nextFrame();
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
  await screen.buttonDown(await screen.box(cell));
  server.game.session.send(arenaNews(server.lobby, OTHER_ARENA, { players: 9 }));
  await app.until('the news read', () => window.newsSeen > 0);
  await screen.buttonUp();
  await app.until('the row pressed selected', (sel) => document.querySelector(sel)?.getAttribute('aria-selected') === 'true', { args: [row] });
  await app.until('the news drawn', (sel, was) => document.querySelector(sel)?.textContent !== was, { args: [cell, before] });
  assert.match(await app.run(read, cell, 'textContent'), /9/);
  await screenShows('the row pressed lit', boxes, ([a, b]) => !teal(a) && teal(b));
  await app.assertClean();
});
