// Playing the fixture arena with keys, the mouse and a scripted gamepad: the
// real front end served by mw-test-origin against the fake game server,
// which records the moves the page reports. Nothing here waits on a clock:
// each step waits for the moves, the page state or animation frames.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ARENA_PLAYER_ID, SPAWN, yankTo } from '../fake-server/arena.mjs';
import { MSGS, WAIT, answerLeave, arenaSuite, enterArena, framesPass, recordToasts } from './arenaPage.mjs';

// Generous limits for waits on the page under load; no step is timed.

const arena = arenaSuite();
const { state } = arena;

// A fresh page in the arena, its first move reported; page errors fail the
// test. `init` runs in the page before its scripts.
const playing = (t, init) => arena.playing(t, { init });

const moves = () => arena.game.session.of('moveState');
const distance = (a, b) => Math.hypot(a.x - b.x, a.y - b.y);
const pos = (page) => page.evaluate(() => window.vqGame.pos);
// The page's report of the body at rest (a move with no speed) after the move `last`.
const restAfter = (last) => arena.game.session.atLeast((m) => m.type === 'moveState' && m.speed === 0 && moves().indexOf(m) > moves().indexOf(last), 1, MSGS);

test('holding W walks: the moves rise and carry a speed; once let go the body stays', async (t) => {
  const page = await playing(t);
  const start = moves().at(-1);
  await page.keyboard.down('KeyW');
  const walking = await arena.game.session.atLeast((m) => m.type === 'moveState' && m.speed > 0, 3, MSGS);
  const steps = walking.slice(-3);
  assert.ok(distance(steps[0], start) < distance(steps[1], start) && distance(steps[1], start) < distance(steps[2], start), JSON.stringify(steps));
  await page.keyboard.up('KeyW');
  await restAfter(steps[2]);
  const rest = moves().at(-1);
  await framesPass(page, 30);
  const after = moves().filter((m) => moves().indexOf(m) > moves().indexOf(rest));
  assert.ok(after.every((m) => m.x === rest.x && m.y === rest.y), JSON.stringify(after));
  const here = await pos(page);
  assert.deepEqual([Math.round(here.x), Math.round(here.y)], [rest.x, rest.y]);
});

test('a window blur while W is held stops the body, and says why', async (t) => {
  const page = await playing(t);
  await page.keyboard.down('KeyW');
  await arena.game.session.atLeast((m) => m.type === 'moveState' && m.speed > 0, 1, MSGS);
  const count = moves().length;
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  assert.deepEqual(await page.evaluate(() => window.vqGame.held), []);
  await arena.game.session.atLeast((m) => m.type === 'moveState' && m.speed === 0 && moves().indexOf(m) >= count, 1, MSGS);
  const stopped = await pos(page);
  await framesPass(page, 30);
  assert.deepEqual(await pos(page), stopped, 'the key is still down, but the body does not walk on');
  assert.ok(page.logs.includes('[input] let go of the held keys (blur)'), page.logs.join('\n'));
  await page.keyboard.up('KeyW');
});

test('N turns the minimap off and on again, and says so', async (t) => {
  const page = await playing(t);
  await page.waitForSelector('.minimap:not(.hidden)', WAIT);
  await recordToasts(page);
  const toasted = (text) => page.waitForFunction((t) => window.toastSeen.some((s) => s.endsWith(`|${t}`)), text, WAIT);
  await page.keyboard.press('KeyN');
  await toasted('Minimap off');
  await page.waitForSelector('.minimap.hidden', { state: 'attached', ...WAIT });
  await page.keyboard.press('KeyN');
  await toasted('Minimap: Medium');
  await page.waitForSelector('.minimap:not(.hidden)', WAIT);
});

test('H fades the help panel and the choice is remembered; L leaves', async (t) => {
  const page = await playing(t);
  await page.waitForSelector('.arena-help:not(.faded)');
  // Each key box holds its binding text: W / ↑, A, S / ↓, D.
  assert.ok((await page.textContent('.arena-help')).startsWith('Click the view to look. W / ↑AS / ↓D move, ←→ turn, '));
  await page.keyboard.press('KeyH');
  // Faded, the panel fades out over 0.6 s and is then hidden: waited on as
  // it ends, since a busy machine may look only after the fade.
  await page.waitForSelector('.arena-help.faded', { state: 'attached' });
  await page.waitForSelector('.arena-help', { state: 'hidden' });
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.hud.help')), '0');
  await page.keyboard.press('KeyL');
  await answerLeave(page);
  await arena.game.session.next('exitWorld', { seen: true, timeoutMs: WAIT.timeout });
  await page.waitForFunction(() => window.vqApp.place === 'tavern', null, WAIT);
  assert.equal(await page.evaluate(() => document.body.classList.contains('playing')), false);
  await enterArena(page);
  assert.equal(await page.evaluate(() => document.querySelector('.arena-help').classList.contains('faded')), true, 'faded from the start');
  await page.keyboard.press('KeyH');
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.hud.help')), '1');
});

// Without the question: 2.5 s after the loss the reconnect overlay covers
// the page, a question asked under it included, and a slow machine may get
// there before the answer's click. The question itself is tested below.
test('L leaves while the socket is down', async (t) => {
  const page = await playing(t);
  await page.evaluate(() => localStorage.setItem('vq.confirmLeave', 'false'));
  state.wsDown = true;
  arena.game.session.drop();
  await page.waitForFunction(() => window.vqApp.reconnecting !== 'idle', null, WAIT);
  await page.keyboard.press('KeyL');
  // The arena stopped and handed the page on: something else fills #app.
  await page.waitForFunction(() => !document.body.classList.contains('playing') && document.querySelector('#app > :not(.arena-root)'), null, WAIT);
  assert.equal(await page.evaluate(() => document.getElementById('view').classList.contains('hidden')), true);
});

// "Confirm leaving an arena" as the Config menu stores it: on unless "false".
const confirmLeaving = [
  { name: 'on (the default)', stored: null, asks: true },
  { name: 'off', stored: 'false', asks: false },
];
for (const c of confirmLeaving) {
  test(`L with "Confirm leaving an arena" ${c.name}`, async (t) => {
    const page = await playing(t);
    await page.evaluate((stored) => {
      if (stored !== null) localStorage.setItem('vq.confirmLeave', stored);
    }, c.stored);
    const exits = () => arena.game.session.of('exitWorld').length;
    await page.keyboard.press('KeyL');
    if (c.asks) {
      // The page's own dialog asks; "Cancel" keeps the match, as Escape does.
      await answerLeave(page, false);
      await framesPass(page, 10);
      assert.equal(exits(), 0);
      assert.equal(await page.evaluate(() => document.body.classList.contains('playing')), true);
      await page.keyboard.press('KeyL');
      await page.locator('[role="alertdialog"]').waitFor(WAIT);
      assert.match(await page.locator('[role="alertdialog"]').innerText(), /Leave the arena\?/);
      await page.keyboard.press('Escape');
      await page.locator('[role="alertdialog"]').waitFor({ state: 'detached', ...WAIT });
      await framesPass(page, 10);
      assert.equal(exits(), 0);
      await page.keyboard.press('KeyL');
      await answerLeave(page);
    } else {
      assert.equal(await page.locator('[role="alertdialog"]').count(), 0);
    }
    await arena.game.session.next('exitWorld', { seen: true, timeoutMs: WAIT.timeout });
    await page.waitForFunction(() => window.vqApp.place === 'tavern', null, WAIT);
  });
}

test('a playerYank moves the body and nothing answers it', async (t) => {
  const page = await playing(t);
  await framesPass(page, 10);
  const before = moves().length;
  yankTo(arena.game.session, { x: SPAWN.x + 40, y: SPAWN.y + 8, z: 0 });
  await page.waitForFunction((x) => window.vqGame.pos.x === x, SPAWN.x + 40, WAIT);
  assert.deepEqual(await pos(page), { x: SPAWN.x + 40, y: SPAWN.y + 8, z: 0 });
  assert.equal(await page.evaluate(() => window.vqGame.corrections), 1);
  await framesPass(page, 30);
  assert.equal(moves().length, before, 'no move went back');
});

test('after a dropped socket the resume sends the rounded position ahead of resumeSession', async (t) => {
  const page = await playing(t);
  arena.game.handle('resumeSession', (m, session) => {
    session.arenaId = 5;
    session.send({ type: 'resumed', result: 1, arenaId: 5, team: 1, arenaPlayerId: ARENA_PLAYER_ID, playerId: 7 });
  });
  await page.keyboard.down('KeyW');
  const walking = await arena.game.session.atLeast((m) => m.type === 'moveState' && m.speed > 0, 2, MSGS);
  await page.keyboard.up('KeyW');
  // The socket drops once the page has reported the body at rest: on a busy
  // machine the release may reach the page's frames only after a drop made
  // at once, and the body walks on past the place the resume sent.
  await restAfter(walking.at(-1));
  const lost = arena.game.session;
  const next = arena.game.nextSession(30000);
  lost.drop();
  const session = await next;
  const resumeAt = await session.next('resumeAt', { seen: true, timeoutMs: WAIT.timeout });
  await session.next('resumeSession', { seen: true, timeoutMs: WAIT.timeout });
  const types = session.received.map((m) => m.type);
  assert.ok(types.indexOf('resumeAt') < types.indexOf('resumeSession'), types.join());
  const here = await pos(page);
  assert.ok(Number.isInteger(resumeAt.x) && Number.isInteger(resumeAt.y) && Number.isInteger(resumeAt.z));
  assert.ok(Math.abs(resumeAt.x - here.x) <= 1 && Math.abs(resumeAt.y - here.y) <= 1, `${JSON.stringify(resumeAt)} at ${JSON.stringify(here)}`);
  assert.equal(resumeAt.unknown, 0);
});

// A standard pad whose state the test sets through `window.testPad`.
function scriptedPad() {
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
  window.testPad = {
    id: 'Xbox Wireless Controller (STANDARD GAMEPAD Vendor: 045e Product: 02fd)',
    index: 0, connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0], buttons,
  };
  navigator.getGamepads = () => [window.testPad, null, null, null];
  window.connectTestPad = () => {
    const event = new Event('gamepadconnected');
    Object.defineProperty(event, 'gamepad', { value: window.testPad });
    window.dispatchEvent(event);
  };
}

test('a gamepad: the connected line, and its left stick walks the body', async (t) => {
  const page = await playing(t, scriptedPad);
  // The line goes to the arena's log, or to the console where the arena has
  // no log.
  const line = 'Gamepad connected (Xbox Wireless Controller): left stick moves, right stick looks, RT, LT casts. Controls in the Config menu.';
  const logged = new Promise((resolve) => page.on('console', (m) => m.text() === line && resolve(true)));
  const shown = page.waitForFunction((want) => document.body.textContent.includes(want), line, WAIT).then(() => true, () => false);
  await page.evaluate(() => window.connectTestPad());
  assert.ok(await Promise.race([logged, shown]), page.logs.join('\n'));
  const start = await pos(page);
  const count = moves().length;
  await page.evaluate(() => {
    window.testPad.axes = [0, -1, 0, 0];
  });
  const walking = await arena.game.session.atLeast((m) => m.type === 'moveState' && m.speed > 0 && moves().indexOf(m) >= count, 2, MSGS);
  assert.ok(distance(walking.at(-1), start) > distance(walking.at(-2), start), JSON.stringify(walking.slice(-2)));
  await page.evaluate(() => {
    window.testPad.axes = [0, 0, 0, 0];
  });
});

test('mouse look turns the view once the pointer is locked', async (t) => {
  const page = await playing(t);
  const box = await page.evaluate(() => {
    const r = document.getElementById('view').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await page.mouse.click(box.x, box.y);
  const locked = await page.evaluate(() => new Promise((resolve) => {
    if (document.pointerLockElement) return resolve(true);
    document.addEventListener('pointerlockchange', () => resolve(Boolean(document.pointerLockElement)), { once: true });
    document.addEventListener('pointerlockerror', () => resolve(false), { once: true });
  }));
  if (!locked) {
    t.skip('this Chromium grants no pointer lock headless; mouse look is tested in node');
    return;
  }
  const yaw = await page.evaluate(() => window.vqGame.yaw);
  await page.mouse.move(box.x + 200, box.y);
  await page.waitForFunction((y) => window.vqGame.yaw !== y, yaw, WAIT);
  const turned = (await page.evaluate(() => window.vqGame.yaw)) - yaw;
  assert.ok(turned > 0, `turned ${turned}`);
  await page.keyboard.press('Escape');
});
