// A row of the painted tavern pressed as a player's hand does it (the mouse
// button through the X server) while the server's news redraws the list:
// the redraw waits for the release, so the click that the release makes
// still selects the row pressed, and the news shows after it.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { signInWithDiscord, startScriptedApp, toTavern } from './appPage.mjs';
import { xScreen } from './xScreen.mjs';
import { tavernArena } from '../fake-server/tavern.mjs';

const OTHER_ARENA = 6;
const { server, app, stop } = await startScriptedApp({ moreArenas: [tavernArena(OTHER_ARENA, 'Moor Hollow', 7, { players: 0 })] });
after(stop);
const screen = xScreen(app);

test('a tavern row held through the X server while news redraws the list is selected by the release, then the news shows', async () => {
  await signInWithDiscord(app, server.game);
  await toTavern(app);
  const row = `.mw-tavern [role="option"][data-arena="${OTHER_ARENA}"]`;
  const cell = `${row} .mw-tv-players`;
  const read = (sel, name) => document.querySelector(sel)?.[name] ?? document.querySelector(sel)?.getAttribute(name);
  assert.equal(await app.run(read, row, 'aria-selected'), 'false');
  const before = await app.run(read, cell, 'textContent');
  // Counted after the page's own listeners: once the count shows the news,
  // the page has read it.
  await app.run(() => {
    window.newsSeen = 0;
    window.vqApp.client.conn.on(() => { window.newsSeen += 1; });
  });
  await screen.buttonDown(await screen.box(cell));
  server.game.session.send({ type: 'arenaState', arenaId: OTHER_ARENA, enabled: 1, maxPlayers: 16, botsOff: 0, playerCount: 9 });
  await app.until('the news read', () => window.newsSeen > 0);
  await screen.buttonUp();
  await app.until('the row pressed selected', (sel) => document.querySelector(sel)?.getAttribute('aria-selected') === 'true', { args: [row] });
  await app.until('the news drawn', (sel, was) => document.querySelector(sel)?.textContent !== was, { args: [cell, before] });
  assert.match(await app.run(read, cell, 'textContent'), /9/);
  await app.assertClean();
});
