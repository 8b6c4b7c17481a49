// Touch play in the fixture arena with Chromium's touch emulation: the stick
// walks, the look zone turns, CAST casts, TAB and a tap on the scoreboard,
// the address flag, and "/hud" with private-message banners around it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { MSGS, WAIT, arenaSuite, enterArena, framesPass, toTavern } from './arenaPage.mjs';
import { HUD_PANELS, hudFindingsInPage } from '../support/screenChecks.mjs';

const arena = arenaSuite();
const touchOn = () => localStorage.setItem('vq.touch', 'on');

// Touches sent through the page's input pipeline as a touch screen would.
async function toucher(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
  return {
    down: (x, y) => send('touchStart', [[x, y]]),
    move: (x, y) => send('touchMove', [[x, y]]),
    up: () => send('touchEnd', []),
  };
}

async function playing(t, init = touchOn, viewport = { width: 1000, height: 600 }) {
  return arena.playing(t, { init, context: { hasTouch: true, viewport } });
}

test('the stick walks the body, and a key held on the keyboard stays held when the touch lets go', async (t) => {
  const page = await playing(t);
  await page.locator('.touch-controls').waitFor({ state: 'visible' });
  assert.equal(await page.evaluate(() => document.body.classList.contains('touch-play')), true);
  const touch = await toucher(page);
  await page.keyboard.down('KeyW');
  await touch.down(150, 400);
  await touch.move(150, 360);
  await page.waitForFunction(() => window.vqGame.touch.includes('KeyW'), null, WAIT);
  await arena.game.session.atLeast((m) => m.type === 'moveState' && m.speed > 0, 2, MSGS);
  await touch.up();
  await page.waitForFunction(() => window.vqGame.touch.length === 0, null, WAIT);
  assert.deepEqual(await page.evaluate(() => window.vqGame.keys), ['KeyW']);
  await page.keyboard.up('KeyW');
});

test('a touch on the chat reaches the chat: its tab is chosen, its input takes the words, the stick stays still', async (t) => {
  const page = await playing(t);
  await page.locator('.touch-controls').waitFor({ state: 'visible' });
  const tab = page.locator('.chat-box .chat-tab[data-name="Combat"]');
  await tab.tap();
  assert.equal(await tab.getAttribute('aria-selected'), 'true');
  // Touch play starts with the chat folded to its tabs; its head button opens it.
  assert.equal(await page.locator('.chat-box .chat-input').isHidden(), true);
  await page.locator('.chat-box button.chat-grow[aria-label="Show the chat"]').tap();
  await page.locator('.chat-box .chat-input').tap();
  assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('chat-input')), true);
  assert.deepEqual(await page.evaluate(() => window.vqGame.touch), []);
  assert.equal(await page.locator('.tc-stick').isHidden(), true, 'no stick came up under the finger');
});

test('on a phone, a small tablet and a large one the spell bar, vitals, chat, info box, buttons and toasts leave one another clear', async (t) => {
  for (const viewport of [{ width: 800, height: 480 }, { width: 960, height: 600 }, { width: 1280, height: 800 }]) {
    await t.test(`${viewport.width} × ${viewport.height}`, async (s) => {
      const page = await playing(s, touchOn, viewport);
      await page.locator('.touch-controls').waitFor({ state: 'visible' });
      await page.locator('.arena-root .spellbar').waitFor({ state: 'visible' });
      // The chat folded, then opened by its head button; the chat is placed
      // within a placement round.
      const clear = async (what) => {
        await framesPass(page, 3);
        await page.waitForFunction((panels) => window.hudFindings(panels).length === 0, HUD_PANELS, { timeout: 3000 }).catch(() => {});
        assert.deepEqual(await page.evaluate(hudFindingsInPage, HUD_PANELS), [], `${what} at ${viewport.width} × ${viewport.height}`);
      };
      await page.evaluate(`window.hudFindings = ${hudFindingsInPage}`);
      assert.equal(await page.locator('.arena-root > .hud-top-text').isHidden(), true, 'the info box starts docked');
      await clear('folded chat');
      await page.locator('.chat-box button.chat-grow').tap();
      await page.locator('.chat-box .chat-input').waitFor({ state: 'visible' });
      await clear('open chat');
    });
  }
});

test('a 100-pixel look drag at sensitivity 1 turns the yaw by 0.325 radians', async (t) => {
  const page = await playing(t);
  const touch = await toucher(page);
  const before = await page.evaluate(() => window.vqGame.yaw);
  await touch.down(700, 300);
  await touch.move(800, 300);
  await touch.up();
  const after = await page.evaluate(() => window.vqGame.yaw);
  assert.ok(Math.abs(after - before - 0.325) < 1e-6, `${before} -> ${after}`);
});

test('CAST casts; TAB opens the scoreboard and a tap on it closes it', async (t) => {
  const page = await playing(t);
  const tries = await page.evaluate(() => window.vqGame.castTries);
  await page.locator('button.tc-cast').tap();
  await page.waitForFunction((n) => window.vqGame.castTries > n, tries, WAIT);
  await page.locator('button.tc-board').tap();
  const board = page.locator('.mw-board');
  await board.waitFor({ state: 'visible' });
  const box = await board.boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height - 6);
  await board.waitFor({ state: 'hidden' });
  assert.equal(await page.locator('button.tc-board').getAttribute('class'), 'tc-btn tc-board');
});

test('the "touch" address flag turns the controls on with the setting off', async (t) => {
  const page = await arena.openPage(t, { init: () => localStorage.setItem('vq.touch', 'off'), context: { hasTouch: true } });
  await toTavern(page, `${arena.origin.url}?touch`);
  await enterArena(page);
  await page.locator('.touch-controls').waitFor({ state: 'visible' });
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('touch-ui')), true);
});

test('"/hud" in the arena chat hides the HUD with its hint line and shows it again', async (t) => {
  const page = await arena.playing(t);
  const say = async (text) => {
    await page.keyboard.press('Enter');
    await page.keyboard.type(text);
    await page.keyboard.press('Enter');
  };
  await say('/hud');
  await page.waitForFunction(() => document.body.classList.contains('cap-hud-off'), null, WAIT);
  assert.equal(await page.locator('.cap-hud-hint').count(), 1);
  await say('/HUD ');
  await page.waitForFunction(() => !document.body.classList.contains('cap-hud-off'), null, WAIT);
  assert.equal(await page.locator('.cap-hud-hint').count(), 0);
  await framesPass(page, 2);
  assert.ok(!arena.game.session.of('chat').some((m) => /hud/i.test(m.text ?? '')), 'the command never reaches the server');
});

test("the crosshair takes the colour of the player's order, and a fixed colour when one is chosen", async (t) => {
  const page = await arena.playing(t);
  // The colour of the crosshair's bars as painted (its first gradient's
  // colour) and the order's colour, each as the bytes of a pixel filled
  // with it: the engine may write a colour in more than one form.
  const look = () => page.evaluate(() => {
    const root = getComputedStyle(document.documentElement);
    const names = { 1: '--vq-view-team-sable', 2: '--vq-view-team-argent', 3: '--vq-view-team-vert' };
    const pixel = (colour) => {
      const ctx = document.createElement('canvas').getContext('2d', { willReadFrequently: true });
      ctx.fillStyle = colour;
      ctx.fillRect(0, 0, 1, 1);
      return [...ctx.getImageData(0, 0, 1, 1).data];
    };
    const bars = /^linear-gradient\(((?:[^(),]|\([^()]*\))+),/.exec(getComputedStyle(document.querySelector('.crosshair')).backgroundImage)?.[1];
    return { team: window.vqGame.team, order: pixel(root.getPropertyValue(names[window.vqGame.team]).trim()), painted: bars && pixel(bars) };
  });
  await page.waitForFunction(() => document.documentElement.style.getPropertyValue('--xh-fill') !== '', null, WAIT);
  const seen = await look();
  assert.ok([1, 2, 3].includes(seen.team), `order ${seen.team}`);
  assert.deepEqual(seen.painted, seen.order);
  await page.keyboard.press('F1');
  await page.locator('.arena-menu select.crosshair-colour').selectOption('red');
  await page.waitForFunction(() => localStorage.getItem('vq.crosshair.colour') === 'red', null, WAIT);
  assert.deepEqual((await look()).painted, [255, 59, 48, 255]);
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.crosshair.colour')), 'red');
});

test('opening the gear menu lets go of a held stick; the chat settings box sits in the arena root in touch play', async (t) => {
  const page = await playing(t);
  await page.locator('.touch-controls').waitFor({ state: 'visible' });
  assert.equal(await page.locator('.arena-root > .chat-settings').count(), 1);
  assert.equal(await page.locator('.chat-box .chat-settings').count(), 0);
  const touch = await toucher(page);
  await touch.down(150, 400);
  await touch.move(150, 360);
  await page.waitForFunction(() => window.vqGame.touch.includes('KeyW'), null, WAIT);
  await page.locator('button.arena-gear').click();
  await page.locator('.arena-menu').waitFor({ state: 'visible' });
  await framesPass(page, 3);
  // The finger is still down, yet nothing it held comes back.
  assert.deepEqual(await page.evaluate(() => window.vqGame.touch), []);
  await touch.up();
});
