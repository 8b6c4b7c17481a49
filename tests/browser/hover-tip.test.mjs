// Hover text goes with its screen: the page draws a control's `title` in its
// own tip (so the engine has no tooltip of its own to leave behind), and the
// tip is gone and the title back once the screen changes under a pointer
// that has not moved, or a key changes it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, toTavern } from './gamePage.mjs';
import { tourSuite } from './tourSuite.mjs';
const SPELLS = '.tavern-topbar .topbar-actions > button.link-button';
const SPELLS_TITLE = 'Spells: ready your spells and use your loadouts, without leaving the tavern';

// The plain screens: no title, Sanctum or tavern art.
const tour = tourSuite({ held: ['/mw-art/title-signin', '/mw-art/sanctum', '/mw-art/tavern'] });

// In the plain tavern with the pointer resting on the top bar's Spells:
// its tip shows its title, which the button no longer carries.
async function restingOnSpells(t) {
  const page = await openPage(tour.browser, t, { viewport: { width: 1280, height: 800 } });
  await toTavern(page, tour.origin.url);
  await page.hover(SPELLS);
  const tip = page.locator('.mw-hover-tip[role="tooltip"]');
  await tip.waitFor({ state: 'visible' });
  assert.equal(await tip.textContent(), SPELLS_TITLE);
  assert.equal(await page.locator(SPELLS).getAttribute('title'), null, 'the engine has no title to show');
  return { page, tip };
}

const cases = [
  ['the connection drops and its notice covers the screen', async (page, t) => {
    tour.world.socketDown(true);
    t.after(() => tour.world.socketDown(false));
    tour.world.game.session.drop();
    await page.waitForSelector('.reconnect-overlay');
  }],
  ['a key opens the guild dialog', async (page) => {
    await page.keyboard.press('g');
    await page.waitForSelector('.guild-dialog');
  }],
];
for (const [name, change] of cases) {
  test(`no hover text outlives its screen: ${name}`, async (t) => {
    const { page, tip } = await restingOnSpells(t);
    await change(page, t);
    await tip.waitFor({ state: 'hidden' });
    assert.equal(await page.locator(SPELLS).getAttribute('title'), SPELLS_TITLE, 'the title is back on its button');
  });
}
