// The guide, What's new, credits and arena-type tags in a real page built
// from the front end's own modules, under the page's own clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite, loadStyles } from './kitPage.mjs';

const suite = kitSuite();
const KIT = '/__kit/src/app';

async function pagesPage(t, { storage = {}, ...context } = {}) {
  const page = await suite.open(t, context);
  await page.clock.install();
  await page.reload();
  // Past the round trip that makes the pause, however slow: a pause in the
  // page's past fails.
  await page.clock.pauseAt(Date.now() + 5000);
  await page.evaluate((items) => {
    for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
  }, storage);
  await loadStyles(page, ['tokens', 'main', 'screens/controls', 'screens/pages']);
  return page;
}

test('the guide opens scrolled to a section, once, with the live keys and a way to the controls', async (t) => {
  const page = await pagesPage(t);
  await page.evaluate(async (kit) => {
    const keys = await import(`${kit}/input/keyBindings.js`);
    const binds = keys.keyBindings();
    keys.saveKeyBindings({ ...binds, jump: ['KeyJ'] });
    // The shell hands the guide its way to the Controls panel at boot.
    (await import(`${kit}/shell/pagesWiring.js`)).wireGuide();
    const guide = await import(`${kit}/pages/guide.js`);
    guide.openGuide('arena-types');
    guide.openGuide('goal');
  }, KIT);
  await page.waitForSelector('.guide');
  const shape = await page.evaluate(() => {
    const body = document.querySelector('.g-body');
    const section = body.querySelector('[data-section="arena-types"]');
    const jump = [...document.querySelectorAll('[data-section="controls"] tbody tr')]
      .find((tr) => tr.querySelector('td')?.textContent === 'Jump / fly up');
    return {
      panels: document.querySelectorAll('.guide').length,
      offset: Math.round(section.getBoundingClientRect().top - body.getBoundingClientRect().top),
      scrolled: body.scrollTop > 0,
      jump: jump?.querySelector('th').textContent,
      focused: document.activeElement.className,
    };
  });
  assert.equal(shape.panels, 1, 'a second call does nothing');
  assert.ok(shape.scrolled && Math.abs(shape.offset) <= 4, `arena types at the top (${shape.offset})`);
  assert.match(shape.jump, /\bJ\b/);
  assert.equal(shape.focused, 'link wn-close');
  await page.keyboard.press('KeyQ');
  assert.equal(await page.locator('.guide').count(), 1, 'other keys do not close it');
  await page.click('button.g-controls');
  await page.waitForSelector('.controls-panel');
  assert.equal(await page.locator('.guide').count(), 0);
});

async function placeTag(page, { bottom = false } = {}) {
  await page.evaluate(async ({ kit, bottom: low }) => {
    const tags = await import(`${kit}/pages/modeTags.js`);
    const tag = tags.modeTag(1);
    // Above the app's full-page main element, which the stylesheets raise.
    Object.assign(tag.style, { position: 'fixed', zIndex: '2147480002', left: '40px', top: low ? `${innerHeight - 30}px` : '40px' });
    document.body.append(tag);
  }, { kit: KIT, bottom });
  return page.locator('.mode-tag');
}

test('a mouse press on a mode tag opens its pop-up only when held', async (t) => {
  const page = await pagesPage(t);
  const tag = await placeTag(page);
  const box = await tag.boundingBox();
  await page.mouse.move(box.x + 2, box.y + 2);
  await page.mouse.down();
  await page.clock.runFor(300);
  await page.mouse.up();
  await page.clock.runFor(500);
  assert.equal(await page.locator('.mode-pop').count(), 0, 'a short press shows nothing');
  await page.mouse.down();
  await page.clock.runFor(460);
  assert.equal(await page.locator('.mode-pop').count(), 1, 'a held press shows it');
  const below = await page.evaluate(() => document.querySelector('.mode-pop').getBoundingClientRect().top
    > document.querySelector('.mode-tag').getBoundingClientRect().bottom);
  assert.ok(below);
  await page.mouse.up();
  await page.mouse.click(900, 600);
  assert.equal(await page.locator('.mode-pop').count(), 0, 'a press elsewhere closes it');
});

test('a tap shows the pop-up at once, above a tag near the bottom', async (t) => {
  const page = await pagesPage(t, { hasTouch: true });
  const tag = await placeTag(page, { bottom: true });
  const box = await tag.boundingBox();
  await page.touchscreen.tap(box.x + 2, box.y + 2);
  await page.locator('.mode-pop').waitFor();
  const rects = await page.evaluate(() => [document.querySelector('.mode-pop').getBoundingClientRect().bottom,
    document.querySelector('.mode-tag').getBoundingClientRect().top]);
  assert.ok(rects[0] <= rects[1], 'the pop-up stands above the tag');
  await page.click('.mode-pop button');
  await page.waitForSelector('.guide');
  assert.equal(await page.locator('.mode-pop').count(), 0);
});

test('What\'s new tags the new days, hides the dots and swallows keys but Escape', async (t) => {
  const page = await pagesPage(t, { storage: { 'mw.whatsNew.seen': '2026-11-27' } });
  await page.evaluate(async (kit) => {
    const wn = await import(`${kit}/pages/whatsNew.js`);
    document.body.append(wn.whatsNewButton());
    window.__keys = 0;
    window.addEventListener('keydown', () => { window.__keys += 1; });
  }, KIT);
  assert.equal(await page.locator('.wn-dot.hidden').count(), 0);
  await page.click('button.link');
  await page.waitForSelector('.whats-new');
  const tags = await page.$$eval('.wn-day', (days) => days.map((d) => [d.querySelector('time').dateTime, [...d.querySelectorAll('.wn-tag')].map((x) => x.textContent)]).filter(([, t]) => t.length));
  assert.deepEqual(tags, [['2026-12-01', ['Latest', 'New']], ['2026-11-30', ['New']], ['2026-11-28', ['New']]]);
  assert.equal(await page.locator('.wn-dot.hidden').count(), 1);
  await page.keyboard.press('KeyA');
  assert.equal(await page.evaluate(() => window.__keys), 0);
  assert.equal(await page.locator('.whats-new').count(), 1);
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.whats-new').count(), 0);
  assert.equal(await page.evaluate(() => localStorage.getItem('mw.whatsNew.seen')), '2026-12-01');
});

test('the credits panel leaves out the attribution heading when there are no such sounds', async (t) => {
  const page = await pagesPage(t);
  await page.evaluate(async (kit) => {
    const credits = await import(`${kit}/pages/credits.js`);
    credits.openCredits({ sounds: { required: [], courtesy: [], licensed: [] } });
  }, KIT);
  await page.waitForSelector('.fan-notice-panel');
  const text = await page.textContent('.fan-notice-panel');
  assert.ok(!text.includes('Sound effects built from sounds'));
  assert.equal(await page.locator('.credits-required').count(), 0);
  assert.ok(text.includes('Sound effects from licensed libraries:'));
  assert.equal(await page.locator('.fan-notice').count(), 1);
});
