// Back in the same match in the real app after the game socket goes under a
// player in the arena: the socket lost alone (the page resumes with its
// token), the app itself restarted, and the page's web process crashed (the
// host loads the start page again; the player's one click on the welcome's
// button signs in, the server tells of the held place and the page takes
// it). Each time the fake server holds the place, the player is back on the
// same team, the screen shows the arena again, and the match goes on: the
// next cast is the script's next step.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { eventually, WAIT_MS } from './harness.mjs';
import { enterArena, discordWelcome, enterSanctum, startScriptedApp, toTavern } from './appPage.mjs';
import { CRASH_LINE, crashPage, hostLines, nextPage, share, untilScreen } from './crashPage.mjs';
import { xScreen } from './xScreen.mjs';
import { ARENA_ID } from '../fake-server/scriptedMatchServer.mjs';
import { FOE_ID, OWN_ORDER } from '../fake-server/scriptedMatch.mjs';

// Close to the picture `before`: at least `part` of the pixels within a few
// steps of it (a new page draws a text a little otherwise).
const near = (before, part) => (pixels) => share(pixels, (p, i) => Math.abs(p[i] - before[i]) < 40 && Math.abs(p[i + 1] - before[i + 1]) < 40
  && Math.abs(p[i + 2] - before[i + 2]) < 40) > part;
// Nearly the same picture: a caret may blink, a hint come and go.
const alike = (before) => (pixels) => share(pixels, (p, i) => p[i] === before[i] && p[i + 1] === before[i + 1] && p[i + 2] === before[i + 2]) > 0.95;

// The HUD's health bar as the script leaves it: its red fill over most of
// its box. (A picture of the bar taken as the arena opens is no baseline:
// the first frames may show it still filling.)
const HEALTH_RED = [192, 57, 43];
const showsHealth = (pixels) => share(pixels, (p, i) => Math.abs(p[i] - HEALTH_RED[0]) < 24 && Math.abs(p[i + 1] - HEALTH_RED[1]) < 24
  && Math.abs(p[i + 2] - HEALTH_RED[2]) < 24) > 0.5;

// Holds of a picture alike to the one before it: what it shows has stopped moving.
function atRest() {
  let last;
  return (pixels) => {
    const still = last && alike(last)(pixels);
    last = pixels;
    return still;
  };
}

// The app in the arena of the scripted match, signed in through Discord,
// with the box and picture of the welcome's button on the way, and a
// picture of the arena once the foe stands in it.
async function inArena(t) {
  const { server, app, stop } = await startScriptedApp();
  t.after(stop);
  const { game } = server;
  await discordWelcome(app, game);
  const screen = xScreen(app);
  const page = await screen.page();
  const button = await screen.box('.panel.login button.primary');
  // The button once it has come to rest: the welcome fades in, and a picture
  // taken at once may hold a frame of that.
  const buttonLook = await untilScreen(screen, button, 'the welcome\'s button at rest', atRest());
  await enterSanctum(app, game);
  await toTavern(app);
  await enterArena(app);
  await app.until('the foe placed', (id) => window.vqGame.shown.get(id) !== undefined, { args: [FOE_ID] });
  // The HUD's health bar: the arena's own, steady while the view moves.
  const health = await screen.box('.bar.hp');
  await untilScreen(screen, health, 'the arena\'s health bar on the screen', showsHealth);
  return { server, app, game, screen, page, health, button, buttonLook, first: game.session };
}

// Polls `fn` in the page until it holds; fails after the harness's wait.
async function eventuallyIn(app, what, fn, ...args) {
  const deadline = Date.now() + WAIT_MS;
  while (!await app.run(fn, ...args)) {
    if (Date.now() > deadline) assert.fail(`${what}: not reached`);
    await new Promise((resolve) => { setTimeout(resolve, 100); });
  }
}

// The server's side of the resume on a socket after `first`: the place was
// taken back on the same team, and the socket is in the arena.
async function resumedAfter(game, first) {
  await eventually('a resume on a new socket', () => game.session !== first && game.session.of('resumeSession').length > 0);
  await eventually('the place taken back', () => game.session.arenaId === ARENA_ID);
  assert.equal(game.session.place.team, OWN_ORDER, 'on the same team');
  return game.session;
}

// The match goes on: a click on the view takes the pointer and the cast key
// casts at the foe, through the X server; the script answers with the hit
// back, its next step. On a busy machine the page may hear the key's release
// late (the window passes key events on one at a time), and a key held past
// the spell's delay casts again, as a player holding it would: the foe's
// killing blow, the step after. Either shows the match went on.
const WENT_ON = ['hurt', 'dead'];
const casts = (session) => session.of('castBolt').length + session.of('castProjectile').length;
// `app`: the app whose page the driver still reaches (none after a crash
// of the page), to say in a failure's message what the page heard from
// here on: the keys as they reach the window and the passing messages the
// arena shows (a refused cast says why in one).
async function castGoesOn(server, app, screen, page, session) {
  if (app) await app.run(() => {
    window.castWatch = { keys: [], toasts: [] };
    addEventListener('keydown', (e) => window.castWatch.keys.push(`${e.code}${e.repeat ? ' (repeat)' : ''} on ${e.target?.tagName}`), true);
    new MutationObserver((changes) => {
      for (const c of changes) {
        for (const n of c.addedNodes) if (n.classList?.contains('vq-toast')) window.castWatch.toasts.push(n.textContent);
      }
    }).observe(document.body, { childList: true, subtree: true });
  });
  const pageSaw = async () => {
    if (!app) return '';
    const seen = await app.run(() => ({
      ...window.castWatch,
      tries: window.vqGame?.castTries,
      focus: `${document.activeElement?.tagName}.${document.activeElement?.className}`,
      locked: Boolean(document.pointerLockElement),
      frames: window.vqGame?.presented,
    }));
    return ` (the page saw keys: ${seen.keys.join(', ') || 'none'}; messages shown: ${seen.toasts.join(' | ') || 'none'}; casts tried: ${seen.tries}; `
      + `the focus on ${seen.focus}; the pointer ${seen.locked ? 'taken' : 'free'}; frames presented: ${seen.frames})`;
  };
  await screen.click(page);
  await screen.press('f');
  try {
    await eventually('the cast on the new socket', () => casts(session) > 0);
  } catch (error) {
    const socket = server.game.session === session ? 'the same socket' : 'a newer socket';
    error.message += `${await pageSaw()} (the page is on ${socket}: casts there ${casts(server.game.session)})`;
    throw error;
  }
  try {
    await eventually('the script went on', () => WENT_ON.includes(server.match.stage));
  } catch (error) {
    // What the script and the page did instead, for the failure's message.
    const moves = session.of('moveState').filter((m) => m.speed > 0).length;
    error.message += ` (the script's stage: ${server.match.stage}; the page's messages on this socket: `
      + `${session.received.map((m) => m.type).join(', ')}; moves with a speed: ${moves})${await pageSaw()}`;
    throw error;
  }
}

test('a socket lost in the arena: the page resumes with its token, on the same team, and the match goes on', async (t) => {
  const { server, app, game, screen, page, health, first } = await inArena(t);
  first.drop();
  const session = await resumedAfter(game, first);
  assert.equal(session.of('tokenResume').length, 1, 'the token, not a new sign-in');
  // The page reports how the reconnect went to the server, which the app's
  // `until` would take for a fault: poll the page itself here, and read the
  // report below.
  await eventuallyIn(app, 'the page in the arena again', (arenaId) => window.vqApp.client.arenaId === arenaId && document.body.classList.contains('playing')
    && window.vqApp.reconnecting === 'idle', ARENA_ID);
  assert.equal(await app.run(() => window.vqApp.client.arenaTeam), OWN_ORDER);
  await untilScreen(screen, health, 'the arena\'s health bar on the screen', showsHealth);
  // The socket came back within the start's countdown on a quick machine:
  // the page refuses a cast before "NOW!", as the player sees.
  await eventuallyIn(app, 'the start\'s countdown over', () => !window.vqApp.client.startFrozen());
  await castGoesOn(server, app, screen, page, session);
  // The reconnect reports how it went to the server; nothing else is amiss.
  const reports = (await app.problems()).filter((p) => p.includes('"source":"reconnect-report"'));
  assert.equal(reports.length, 1);
  assert.match(reports[0], /back in the arena \(token\)/);
  assert.deepEqual([...(await app.problems()).filter((p) => !reports.includes(p)), ...await app.pageErrors()], []);
});

test('the app restarted within the hold: one click on the welcome takes the player back into the match', async (t) => {
  const { server, app, game, screen, page, health, button, buttonLook, first } = await inArena(t);
  await app.restart();
  await app.until('the welcome again', () => document.querySelector('.login-welcome'));
  await app.watchErrors();
  await untilScreen(screen, button, 'the welcome\'s button', near(buttonLook, 0.9));
  await screen.click(button);
  const session = await resumedAfter(game, first);
  assert.equal(session.of('authenticate').length, 1, 'a new sign-in told of the place');
  await app.until('the page in the arena again', (arenaId) => window.vqApp.client.arenaId === arenaId && document.body.classList.contains('playing')
    && window.vqGame?.presented > 0, { args: [ARENA_ID] });
  assert.equal(await app.run(() => window.vqApp.client.arenaTeam), OWN_ORDER);
  await untilScreen(screen, health, 'the arena\'s health bar on the screen', showsHealth);
  await castGoesOn(server, app, screen, page, session);
  await app.assertClean();
});

test('the page\'s web process crashed in the arena: one click on the reloaded welcome takes the player back into the match', async (t) => {
  const { server, app, game, screen, page, health, button, buttonLook, first } = await inArena(t);
  const reloaded = nextPage(game);
  await crashPage(app);
  await eventually('the crash logged', () => hostLines(app).length > 0);
  await reloaded.started('a new page started');
  // The driver's session ended with the crash: from here on the test reads
  // the X server and the fake server only.
  await untilScreen(screen, button, 'the reloaded welcome\'s button', near(buttonLook, 0.9));
  await screen.click(button);
  const session = await resumedAfter(game, first);
  assert.equal(session.of('authenticate').length, 1, 'a new sign-in told of the place');
  await untilScreen(screen, health, 'the arena\'s health bar on the screen', showsHealth);
  await castGoesOn(server, undefined, screen, page, session);
  assert.deepEqual(hostLines(app), [CRASH_LINE]);
  assert.deepEqual(await app.problems(), []);
});
