// The painted spell-skin page on the fixture's "grimoire-research" art, in a
// real page: its cards, texts, the equip button on the "learn" control and
// its status, with skin views the test prepares as a caller would.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite, EVIL } from './kitPage.mjs';

const suite = kitSuite();

// Opens the page with the rows given; `window.answer (view)` and
// `window.fail (message)` settle the first state; equips answer from
// `window.equipAnswer (id)`.
async function openPage(page, rows, { inPlay = false } = {}) {
  return page.evaluate(async ({ list, inPlay: playing }) => {
    const { spellSkinPage } = await import('/__kit/src/app/character/spells/spellSkinPage.js');
    const { SkinPreview } = await import('/__kit/src/app/character/spells/skinPreview.js');
    window.equips = [];
    window.view = { rows: list, current: '', inPlay: playing, note: '' };
    const first = new Promise((resolve, reject) => {
      window.answer = () => resolve(window.view);
      window.fail = (text) => reject(new Error(text));
    });
    window.skinPage = await spellSkinPage({
      name: 'Mira',
      preview: (size) => new SkinPreview(size),
      state: () => first,
      equip: async (id) => {
        window.equips.push(id);
        if (id === 'refused') throw new Error('Not during a season break.');
        window.view = { ...window.view, current: id, note: `Equipped ${id}.` };
        return window.view;
      },
      onClose: () => { window.pageClosed = true; },
    });
    return Boolean(window.skinPage);
  }, { list: rows, inPlay });
}

const ROWS = [
  { id: 'ember', name: 'Ember', art: 'ember', tag: '', usable: true, admin: false },
  { id: 'frost', name: 'Frost', art: 'frost', tag: 'Season 2: rank 4', usable: false },
  { id: 'gm', name: EVIL, art: 'gm', tag: 'admin', usable: false, admin: true },
  { id: 'refused', name: 'Refused', art: 'r', tag: '', usable: true },
];
const status = (page) => page.locator('.mw-skin-page-status');

test('the spell-skin page: loading, the cards, each row\'s description, and equipping with Enter', async (t) => {
  const page = await suite.open(t);
  assert.equal(await openPage(page, ROWS), true);
  assert.equal(await status(page).textContent(), 'Loading…');
  assert.equal(await page.textContent('.mw-title-text'), 'Spell skin');
  assert.equal(await page.getAttribute('[data-control="back"]', 'title'), 'Back to the Grimoire (Esc)');
  await page.evaluate(() => window.answer());
  await status(page).getByText("How everyone sees Mira's flying spells; a new skin applies from the next arena.").waitFor();
  assert.equal(await page.textContent('.mw-skin-page-heading'), 'Spell skins · Mira');
  const cards = await page.$$eval('.mw-skin-page-card', (els) => els.map((e) => [e.dataset.skin, e.textContent, e.classList.contains('locked')]));
  assert.deepEqual(cards, [
    ['', 'NoneEquipped', false],
    ['ember', 'Ember', false],
    ['frost', 'FrostSeason 2: rank 4', true],
    ['gm', `${EVIL}ADMIN`, true],
    ['refused', 'Refused', false],
  ]);
  assert.equal(await page.locator('.mw-skin-page-list b').count(), 0, 'a name is never markup');
  const equip = page.locator('.mw-skin-page-equip');
  assert.equal(await equip.getAttribute('data-control'), 'learn');
  assert.equal(await equip.textContent(), 'No skin on');
  assert.equal(await equip.isDisabled(), true);
  assert.equal(await page.textContent('.mw-skin-page-description'), 'Your spells look as they always do.');

  const description = [
    ['frost', 'Locked: Season 2: rank 4.', true],
    ['gm', 'Not unlocked on this account: yours to use as an administrator (recorded).', true],
    ['ember', 'Replaces the look of your flying spells (darts, arrows, balls, bolts) and their impacts, for everyone.', false],
  ];
  for (const [id, text, disabled] of description) {
    await page.click(`.mw-skin-page-card[data-skin="${id}"]`);
    assert.equal(await page.textContent('.mw-skin-page-description'), text, id);
    assert.equal(await equip.isDisabled(), disabled, id);
  }
  assert.equal(await equip.getAttribute('title'), 'Equip this skin (Enter)');
  await page.evaluate(() => document.activeElement?.blur());
  await page.keyboard.press('Enter');
  await status(page).getByText('Equipped ember.').waitFor();
  assert.equal(await equip.textContent(), 'Equipped');
  assert.equal(await page.textContent('.mw-skin-page-card[data-skin="ember"] .mw-skin-card-tag'), 'Equipped');

  await page.click('.mw-skin-page-card[data-skin="refused"]');
  await equip.click();
  await status(page).getByText('Not during a season break.').waitFor();
  assert.equal(await status(page).evaluate((el) => el.classList.contains('error')), true);
  assert.deepEqual(await page.evaluate(() => window.equips), ['ember', 'refused']);

  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => window.pageClosed), true);
});

test('in play the page says so and every choice is disabled; a failed load says why; no art, no page', async (t) => {
  const page = await suite.open(t);
  await openPage(page, ROWS, { inPlay: true });
  await page.evaluate(() => window.answer());
  await status(page).getByText('Mira is in play: the spell skin is changed out of the arena.').waitFor();
  await page.click('.mw-skin-page-card[data-skin="ember"]');
  assert.equal(await page.isDisabled('.mw-skin-page-equip'), true);
  assert.equal(await page.getAttribute('.mw-skin-page-equip', 'title'), 'Equip this skin');
  await page.evaluate(() => window.skinPage.close());

  await openPage(page, ROWS);
  await page.evaluate(() => window.fail('status 503'));
  await status(page).getByText('Spell skins are unavailable: status 503').waitFor();

  const bare = await suite.open(t, { hide: ['/mw-art/grimoire-research/'] });
  assert.equal(await openPage(bare, ROWS), false);
});
