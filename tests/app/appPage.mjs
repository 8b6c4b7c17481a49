// The steps of the app's pages that several app tests take, against the
// scripted match's fake server with Discord sign-in on: from the sign-in card
// through Discord, the painted Sanctum and the painted tavern into the arena;
// and the plain sign-in card of the fake server's accounts.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { startApp } from './harness.mjs';
import { startFakeServer } from '../fake-server/server.mjs';
import { accountRoutes } from '../fake-server/scripts.mjs';
import {
  ACCOUNT, ARENA_ID, CHARACTER_SLOT, DISCORD_NAME, startScriptedMatchServer,
} from '../fake-server/scriptedMatchServer.mjs';

// The "system browser" of the Discord sign-in: it fetches the address the
// host opens and follows it back to the host's loopback listener.
export const OPEN_CMD = `${process.execPath} ${fileURLToPath(new URL('../browser/openByFetch.mjs', import.meta.url))}`;

// The scripted match's fake server (Discord sign-in on, the painted screens'
// art served; `options` add to that) and the app against it, for one test
// file, on `desktop` (the harness's X display unless told); resolves to
// { server, app, stop }.
export async function startScriptedApp(options = {}, desktop = undefined) {
  const server = await startScriptedMatchServer({ discord: true, art: true, ...options });
  const stopServer = async () => {
    server.match.stop();
    await server.game.stop();
  };
  let app;
  try {
    app = await startApp({ game: server.game, env: { MW_DESKTOP_OPEN_CMD: OPEN_CMD }, desktop });
  } catch (error) {
    await stopServer();
    throw error;
  }
  return {
    server,
    app,
    async stop() {
      await app.stop();
      await stopServer();
    },
  };
}

// The same, started before the suite's tests and stopped after them:
// { server, app }, set once started.
export function scriptedApp(options = {}) {
  const lane = { server: null, app: null };
  let started;
  before(async () => {
    started = await startScriptedApp(options);
    lane.server = started.server;
    lane.app = started.app;
  });
  after(() => started?.stop());
  return lane;
}

// The app against the fake server's plain accounts, shown its sign-in card,
// on `desktop` (the harness's X display unless told); both stop after the
// test `t`. Resolves to { app, game }.
export async function startOnSignInCard(t, desktop = undefined) {
  const game = await startFakeServer({ routes: accountRoutes({}) });
  let app;
  try {
    app = await startApp({ game, desktop });
  } catch (error) {
    await game.stop();
    throw error;
  }
  t.after(async () => {
    await app.stop();
    await game.stop();
  });
  await app.until('the sign-in card', () => !!document.querySelector('form.login-form input[name="username"]'));
  return { app, game };
}

export async function click(app, css) {
  await (await app.driver.findElement({ css })).click();
}

// From the sign-in card through Discord to the card's welcome; the page's
// errors are watched from the card on.
export async function discordWelcome(app, game) {
  await app.until('the sign-in card', () => document.querySelector('.panel.login a.discord-signin'));
  await app.watchErrors();
  await click(app, '.panel.login a.discord-signin');
  await app.until('signed in with Discord', (name) => document.querySelector('.login-welcome')?.textContent === `Signed in with Discord as ${name}`, { args: [DISCORD_NAME] });
  assert.ok(game.requests.some((r) => r.url.startsWith('/auth/desktop/start?')), 'the browser step came to the server');
}

// From the sign-in card to the painted Sanctum, through Discord.
export async function signInWithDiscord(app, game) {
  await discordWelcome(app, game);
  await enterSanctum(app, game);
}

// From the card's welcome into the painted Sanctum.
export async function enterSanctum(app, game) {
  await click(app, '.panel.login button.primary');
  await app.until('the painted Sanctum', () => document.querySelector('.mw-sanctum[data-place="study"]'));
  // The socket address came from the host; the game ticket signed alice in.
  assert.match(game.session.url, /^\/ws\?wst=ws\d+$/);
  const auth = game.session.of('authenticate')[0];
  assert.equal(auth.username, ACCOUNT);
  assert.match(auth.password, /^ticket-\d+$/);
}

// From the Sanctum into the painted tavern with Mira, the only mage.
export async function toTavern(app) {
  await app.until('Mira chosen', (slot) => document.querySelector(`.mw-alcove-hit[data-alcove="${slot}"]`)?.getAttribute('aria-pressed') === 'true'
    && document.querySelector('[data-control="enter"]')?.disabled === false, { args: [CHARACTER_SLOT] });
  await click(app, '[data-control="enter"]');
  await app.until('the painted tavern', () => document.querySelector('.mw-tavern[data-place="tavern"] [role="listbox"] [role="option"]'));
}

// In through the tavern's Join until the first frame is drawn.
export async function enterArena(app) {
  await click(app, `.mw-tavern [role="option"][data-arena="${ARENA_ID}"] .mw-tv-join`);
  await app.until('the arena drawn', () => window.vqGame?.presented > 0 && document.body.classList.contains('playing') && !document.querySelector('.arena-loading'));
}
