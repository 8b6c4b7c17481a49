// The painted Sanctum's Credits plate in the real app: the painted credits
// screen over the committed "credits" art, its plates and keys; and, with
// that art missing, the plain credits panel in its place.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { gameSuite } from './gamePage.mjs';
import { mwArtRoutes } from '../fake-server/art.mjs';
import { acceptSignIn, worlds } from '../fake-server/scripts.mjs';

const art = { art: true, hidden: [] };
const suite = gameSuite({ routes: () => mwArtRoutes(art) });

beforeEach(() => {
  art.art = true;
  art.hidden = [];
  suite.handle({ authenticate: acceptSignIn({ username: 'alice' }), enterWorld: worlds() });
  suite.characters({});
});

const sanctumCredits = (page) => page.locator('.mw-sanctum [data-control="credits"]');
const screenControl = (page, id) => page.locator(`.mw-credits [data-control="${id}"]`);
const focusedControl = (page) => page.evaluate(() => {
  const el = document.activeElement;
  return `${el?.closest('.mw-credits') ? 'credits' : el?.closest('.mw-sanctum') ? 'sanctum' : 'elsewhere'}:${el?.dataset?.control}`;
});

test('the Credits plate opens the painted credits over their art; Licences, the arrows and Escape', async (t) => {
  const page = await suite.atSanctum(t);
  await sanctumCredits(page).click();
  await page.locator('.mw-credits.mw-overlay-stage').waitFor();

  const shown = await page.evaluate(() => {
    const root = document.querySelector('.mw-credits');
    const bg = root.querySelector('img.mw-bg');
    return {
      title: root.querySelector('.mw-title-text').textContent,
      heading: root.querySelector('.mw-credits-heading').textContent,
      weight: getComputedStyle(root.querySelector('.mw-credits-heading')).fontWeight,
      lines: [...root.querySelectorAll('.mw-credits-line')].map((el) => el.textContent),
      background: bg && new URL(bg.src).pathname,
      scroll: [...root.querySelectorAll('img.mw-layer-panel')].map((img) => new URL(img.src).pathname),
    };
  });
  assert.equal(shown.title, 'Credits');
  assert.equal(shown.heading, 'Menhirwarden');
  assert.equal(shown.weight, '600');
  assert.equal(shown.background, '/mw-art/credits/background.png');
  assert.deepEqual(shown.scroll, ['/mw-art/credits/layers/scroll.png']);
  // The blank lines are spaces, not elements; the sign-in screen's line
  // leads and the rights line ends.
  assert.equal(shown.lines.length, 7);
  assert.match(shown.lines[0], /^Menhirwarden — /);
  assert.equal(shown.lines[1], 'Art direction — the Menhirwarden team');
  assert.match(shown.lines.at(-1), /all rights reserved\.$/);
  // Every line ends up inside its 400 units, the long ones shrunk.
  await page.waitForFunction(() => [...document.querySelectorAll('.mw-credits-line')]
    .every((el) => el.dataset.fitSize && el.scrollWidth <= el.clientWidth + 0.5));
  const lineTops = await page.$$eval('.mw-credits-line', (els) => els.map((el) => parseFloat(el.style.top)));
  assert.deepEqual(lineTops, [131, 183, 209, 235, 287, 313, 339], 'on the anchors, 26 apart, the blank slots kept');

  assert.equal(await focusedControl(page), 'credits:back', 'the back plate takes the focus');
  assert.match(await screenControl(page, 'licenses').getAttribute('title'), /the music's and sounds' authors and licences/);
  await page.keyboard.press('ArrowRight');
  assert.equal(await focusedControl(page), 'credits:licenses');

  // Licences shows the full credits over the screen; Escape closes that
  // panel first, then the screen, and the focus goes back to the Sanctum.
  await page.keyboard.press('Enter');
  await page.locator('.fan-notice-panel').waitFor();
  assert.ok(await page.locator('.fan-notice-panel .credits-music').count());
  await page.keyboard.press('Escape');
  await page.locator('.fan-notice-panel').waitFor({ state: 'detached' });
  assert.equal(await page.locator('.mw-credits').count(), 1);
  await screenControl(page, 'back').focus();
  await page.keyboard.press('Escape');
  await page.locator('.mw-credits').waitFor({ state: 'detached' });
  assert.equal(await focusedControl(page), 'sanctum:credits');

  // It opens again, and its back plate closes it.
  await sanctumCredits(page).click();
  await screenControl(page, 'back').click();
  await page.locator('.mw-credits').waitFor({ state: 'detached' });
  assert.equal(await page.locator('.mw-sanctum').count(), 1);
});

test('without the credits art the plain credits panel shows, every time', async (t) => {
  art.hidden = ['/mw-art/credits/'];
  const page = await suite.atSanctum(t);
  for (let round = 0; round < 2; round++) {
    await sanctumCredits(page).click();
    await page.locator('.fan-notice-panel').waitFor();
    assert.equal(await page.locator('.mw-credits').count(), 0, 'no painted screen');
    assert.equal(await page.locator('.fan-notice-panel').getAttribute('aria-label'), 'Credits');
    await page.keyboard.press('Escape');
    await page.locator('.fan-notice-panel').waitFor({ state: 'detached' });
  }
});
