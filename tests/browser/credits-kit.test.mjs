// The painted credits screen built from the front end's own modules over a
// bare art set (no heading or line anchors of its own): one screen however
// often it is asked for, the caller's line as text, the font licence in a
// new tab, and the close callback from the screen and from the plain panel
// that stands in for it without art.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite, EVIL } from './kitPage.mjs';

const suite = kitSuite();
const SCREEN = '/__kit/src/app/pages/creditsScreen.js';

// Opens the screen twice at once; gives what the two calls answered.
function openTwice(page) {
  return page.evaluate(async ({ screen, line }) => {
    const { openCreditsScreen } = await import(screen);
    window.closes = 0;
    const options = { creditsLine: line, onClose: () => { window.closes += 1; } };
    return Promise.all([openCreditsScreen(options), openCreditsScreen(options)]);
  }, { screen: SCREEN, line: EVIL });
}

test('over art without anchors: one screen, the default places, the caller\'s line as text and the font licence', async (t) => {
  const page = await suite.open(t);
  assert.deepEqual(await openTwice(page), [true, true]);
  await page.locator('.mw-credits [data-control="back"]').waitFor();
  assert.equal(await page.locator('.mw-credits').count(), 1, 'a second call while it opens does nothing');

  const shown = await page.evaluate(() => {
    const heading = document.querySelector('.mw-credits-heading');
    const lines = [...document.querySelectorAll('.mw-credits-line')];
    return {
      heading: [heading.textContent, heading.style.left, heading.style.top],
      first: lines[0].textContent,
      tops: lines.map((el) => parseFloat(el.style.top)),
      lefts: [...new Set(lines.map((el) => el.style.left))],
    };
  });
  assert.deepEqual(shown.heading, ['Menhirwarden', '320px', '92px']);
  assert.equal(shown.first, EVIL, 'shown as it is');
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual(shown.tops, [131, 183, 209, 235, 287, 313, 339]);
  assert.deepEqual(shown.lefts, ['320px']);

  // Without a caller's licences, the plate offers the typeface's licence
  // and opens it in a tab of its own.
  const licences = page.locator('.mw-credits [data-control="licenses"]');
  assert.equal(await licences.getAttribute('title'), 'Licences and acknowledgements: Source Serif 4 (SIL Open Font License 1.1)');
  const [tab] = await Promise.all([page.context().waitForEvent('page'), licences.click()]);
  await tab.waitForLoadState('domcontentloaded');
  assert.equal(new URL(tab.url()).pathname, '/mw/fonts/OFL.txt');
  assert.equal(await tab.evaluate(() => window.opener), null, 'no way back to the game page');
  await tab.close();

  await page.bringToFront();
  await page.locator('.mw-credits [data-control="back"]').focus();
  await page.keyboard.press('Escape');
  await page.locator('.mw-credits').waitFor({ state: 'detached' });
  assert.equal(await page.evaluate(() => window.closes), 1);
  // Closed, it can be opened again.
  assert.deepEqual(await openTwice(page), [true, true]);
  await page.locator('.mw-credits [data-control="back"]').click();
  await page.locator('.mw-credits').waitFor({ state: 'detached' });
  assert.equal(await page.evaluate(() => window.closes), 1, 'the count began again');
});

test('without its art the plain credits panel stands in, once, and its closing is reported', async (t) => {
  const page = await suite.open(t, { hide: ['/mw-art/credits/'] });
  assert.deepEqual(await openTwice(page), [false, false]);
  await page.locator('.fan-notice-panel').waitFor();
  assert.equal(await page.locator('.fan-notice-panel').count(), 1);
  assert.equal(await page.locator('.mw-credits').count(), 0);
  await page.keyboard.press('Escape');
  await page.locator('.fan-notice-panel').waitFor({ state: 'detached' });
  assert.equal(await page.evaluate(() => window.closes), 1, 'the panel that stood in reports its close');
});
