// Panels and menus over a screen, as a player meets them on the Sanctum
// against the fake game server: a panel keeps the screen beneath out of
// reach (keys, focus and clicks) until it closes, the Config menu of the top
// bar steps aside for the help it opens and shows all of its rows, and the
// Controls panel shows its last row.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, signIn } from './gamePage.mjs';
import { tourSuite } from './tourSuite.mjs';
import { DESKTOP } from '../support/screenTour.mjs';

const WAIT = { timeout: 10000 };
const PLAIN_SANCTUM = '.mw-sanctum-plain[data-place="study"]';

// The plain Sanctum: the title art is held back.
const tour = tourSuite({ held: ['/mw-art/title-signin'] });

async function plainSanctum(t, viewport = DESKTOP) {
  const page = await openPage(tour.browser, t, { ui: 'modern', viewport });
  await signIn(page, tour.origin.url);
  await page.waitForSelector(PLAIN_SANCTUM, WAIT);
  return page;
}

async function openConfig(page) {
  await page.click('.topbar .audio-menu > button', WAIT);
  await page.waitForSelector('.topbar .audio-panel', { state: 'visible', ...WAIT });
}

// Where the focus is: inside the open layer, on the page beneath, or
// nowhere in particular (the body).
const focusPlace = (page, layer) => page.evaluate((selector) => {
  const el = document.activeElement;
  if (!el || el === document.body) return 'nowhere';
  return el.closest(selector) ? 'panel' : `beneath: ${el.outerHTML.slice(0, 80)}`;
}, layer);

// Each way a panel opens over the plain Sanctum: the opener, and the layer
// that must hold the keys.
const PANELS = [
  {
    name: 'the Controls panel, from the Config menu',
    open: async (page) => {
      await openConfig(page);
      await page.click('.topbar .audio-panel .controls-btn', WAIT);
    },
    layer: '.controls-panel',
  },
  {
    name: 'How to play, from the top bar',
    open: (page) => page.click('.topbar-actions > button.guide-btn', WAIT),
    layer: '.whats-new-overlay',
  },
  {
    name: 'the account panel, from the top bar',
    open: (page) => page.click('.topbar .account-btn', WAIT),
    layer: '.account-panel',
  },
];

for (const panel of PANELS) {
  test(`${panel.name} keeps the Sanctum out of reach until it closes`, async (t) => {
    const page = await plainSanctum(t);
    await panel.open(page);
    await page.waitForSelector(panel.layer, { state: 'visible', ...WAIT });
    // Round the panel both ways with Tab, and Enter wherever the focus
    // lands: the Sanctum beneath never takes the focus or the key.
    for (const key of ['Shift+Tab', 'Tab']) {
      for (let i = 0; i < 40; i += 1) {
        await page.keyboard.press(key);
        const place = await focusPlace(page, panel.layer);
        assert.ok(place !== 'beneath' && !place.startsWith('beneath'), `${key} #${i + 1}: the focus went to ${place}`);
      }
    }
    // Nothing of the Sanctum answers a click or a look-up by a screen
    // reader while the panel is up.
    const reach = await page.evaluate(() => {
      const create = document.querySelector('.mw-sanctum-plain .mw-slot-new');
      create.focus();
      return { inert: Boolean(create.closest('[inert]')), focused: document.activeElement === create };
    });
    assert.deepEqual(reach, { inert: true, focused: false });
    await page.keyboard.press('Escape');
    await page.waitForSelector(panel.layer, { state: 'detached', ...WAIT });
    // Closed: the Sanctum answers again.
    assert.equal(await page.evaluate(() => document.querySelectorAll('[inert]').length), 0);
    await page.click('.mw-sanctum-plain .mw-slot-new[data-slot="0"]', WAIT);
    await page.waitForSelector('.mw-new-character', { state: 'visible', ...WAIT });
  });
}

test('a confirmation over the Controls panel holds the panel, and closing it gives the panel back', async (t) => {
  const page = await plainSanctum(t);
  await openConfig(page);
  await page.click('.topbar .audio-panel .controls-btn', WAIT);
  await page.click('.controls-panel .tabs .tab[data-tab="keyboard"]', WAIT);
  // A key of its own first, so that the reset asks.
  await page.click('.controls-panel .ctl-key[data-action="forward"][data-index="1"]', WAIT);
  await page.keyboard.press('KeyI');
  await page.click('.controls-panel #ctl-reset', WAIT);
  await page.waitForSelector('.mw-plain-dialog', { state: 'visible', ...WAIT });
  assert.deepEqual(await page.evaluate(() => ({
    panel: Boolean(document.querySelector('.controls-panel').closest('[inert]')),
    dialog: Boolean(document.querySelector('.mw-plain-dialog').closest('[inert]')),
  })), { panel: true, dialog: false });
  await page.click('.mw-plain-dialog-cancel', WAIT);
  await page.waitForSelector('.mw-plain-dialog', { state: 'detached', ...WAIT });
  assert.deepEqual(await page.evaluate(() => ({
    panel: Boolean(document.querySelector('.controls-panel').closest('[inert]')),
    sanctum: Boolean(document.querySelector('.mw-sanctum-plain').closest('[inert]')),
  })), { panel: false, sanctum: true });
  await page.click('.controls-panel .wn-close', WAIT);
  await page.waitForSelector('.controls-panel', { state: 'detached', ...WAIT });
  assert.equal(await page.evaluate(() => document.querySelectorAll('[inert]').length), 0);
});

test('the Config menu steps aside for the help it opens', async (t) => {
  const page = await plainSanctum(t);
  for (const [button, layer] of [['.controls-btn', '.controls-panel'], ['.guide-btn', '.whats-new-overlay .guide']]) {
    await openConfig(page);
    await page.click(`.topbar .audio-panel .help-row ${button}`, WAIT);
    await page.waitForSelector(layer, { state: 'visible', ...WAIT });
    assert.equal(await page.isVisible('.topbar .audio-panel'), false, `the menu is gone once ${button} opened its panel`);
    await page.keyboard.press('Escape');
    await page.waitForSelector(layer, { state: 'detached', ...WAIT });
  }
});

test('the Config menu: every drop-down apart from its words, in one column at the right, and its last row whole', async (t) => {
  const page = await plainSanctum(t);
  await openConfig(page);
  const rows = await page.evaluate(() => [...document.querySelectorAll('.topbar .audio-panel .audio-row')]
    .filter((row) => row.querySelector(':scope > select') && row.getClientRects().length)
    .map((row) => {
      const words = row.querySelector(':scope > span:first-child');
      const selects = [...row.querySelectorAll(':scope > select')].map((s) => s.getBoundingClientRect());
      const shown = [...row.children].filter((c) => c.getClientRects().length).at(-1).getBoundingClientRect();
      const w = words.getBoundingClientRect();
      return {
        text: words.textContent.trim(),
        room: Math.round(selects[0].left - w.right),
        right: Math.round(shown.right),
        whole: words.scrollWidth <= words.clientWidth + 1 && words.scrollHeight <= words.clientHeight + 1,
      };
    }));
  assert.ok(rows.length >= 10, JSON.stringify(rows));
  for (const row of rows) {
    assert.ok(row.room >= 12, `"${row.text}" stands ${row.room} px from its drop-down`);
    assert.ok(row.whole, `"${row.text}" shows whole`);
  }
  assert.equal(new Set(rows.map((r) => r.right)).size, 1, `the drop-downs end at one edge: ${JSON.stringify(rows)}`);
  // Opened, the menu ends under a whole row: no row straddles its lower edge.
  const straddling = await page.evaluate(() => {
    const panel = document.querySelector('.topbar .audio-panel');
    const box = panel.getBoundingClientRect();
    const edge = box.top + panel.clientTop + panel.clientHeight;
    return { scrolls: panel.scrollHeight > panel.clientHeight, cut: [...panel.children].filter((r) => r.getClientRects().length).map((r) => [r.textContent.trim().slice(0, 30), r.getBoundingClientRect()])
      .filter(([, r]) => r.top < edge - 1 && r.bottom > edge + 1).map(([text]) => text) };
  });
  assert.deepEqual(straddling, { scrolls: true, cut: [] });
  // Scrolled to its end, the last row shows whole inside the menu.
  const end = await page.evaluate(() => {
    const panel = document.querySelector('.topbar .audio-panel');
    panel.scrollTop = panel.scrollHeight;
    const box = panel.getBoundingClientRect();
    const last = [...panel.children].filter((r) => r.getClientRects().length).at(-1).getBoundingClientRect();
    return { inside: last.top >= box.top && last.bottom <= box.top + panel.clientHeight + 1, window: box.bottom <= innerHeight };
  });
  assert.deepEqual(end, { inside: true, window: true });
});

test('the Controls panel opened from the painted settings shows "Hold to keep casting" whole, under its key table', async (t) => {
  const page = await openPage(tour.browser, t, { ui: 'classic', viewport: DESKTOP });
  tour.world.holdArt([]);
  t.after(() => tour.world.holdArt(['/mw-art/title-signin']));
  await page.goto(tour.origin.url);
  await page.evaluate(async () => (await fetch('/__desktop/sign-in', { method: 'POST' })).ok);
  await page.reload();
  await page.fill('.mw-title input[name="username"]', 'alice');
  await page.fill('.mw-title input[name="password"]', 'pw');
  await page.keyboard.press('Enter');
  await page.waitForSelector('.mw-sanctum[data-place="study"]', WAIT);
  await page.click('.mw-sanctum [data-control="settings"]', WAIT);
  await page.waitForSelector('.mw-settings', { state: 'visible', ...WAIT });
  await page.click('.mw-settings [data-control="tab-controls"]', WAIT);
  // The "Open" plate on the row of the Keys and gamepad.
  const open = await page.waitForFunction(() => {
    const label = [...document.querySelectorAll('.mw-settings .mw-setting-label')].find((l) => l.textContent.trim() === 'Keys and gamepad');
    if (!label) return null;
    const y = label.getBoundingClientRect().top + label.getBoundingClientRect().height / 2;
    return [...document.querySelectorAll('.mw-settings .mw-setting-value')].find((b) => {
      const r = b.getBoundingClientRect();
      return r.height && r.top <= y && r.bottom >= y;
    });
  }, null, WAIT);
  await open.asElement().click();
  await page.waitForSelector('.controls-panel .ctl-autocast-row', { state: 'visible', ...WAIT });
  for (const tab of ['keyboard', 'gamepad', 'keyboard']) {
    await page.click(`.controls-panel .tabs .tab[data-tab="${tab}"]`, WAIT);
    await page.waitForSelector(`.controls-panel .tabs .tab.on[data-tab="${tab}"]`, WAIT);
  }
  await page.evaluate(() => document.fonts.ready);
  const seen = await page.evaluate(() => {
    const panel = document.querySelector('.controls-panel');
    const body = panel.querySelector('.ctl-body');
    const row = panel.querySelector('.ctl-autocast-row').getBoundingClientRect();
    const view = body.getBoundingClientRect();
    const box = panel.getBoundingClientRect();
    return {
      inBody: row.top >= view.top - 0.5 && row.bottom <= view.bottom + 0.5,
      inPanel: row.bottom <= box.bottom + 0.5,
      inWindow: row.bottom <= innerHeight,
      bodyScrolls: body.scrollHeight > body.clientHeight + 1,
      tableScrolls: (() => { const s = panel.querySelector('.lb-scroll'); return s.scrollHeight > s.clientHeight + 1; })(),
    };
  });
  assert.deepEqual(seen, { inBody: true, inPanel: true, inWindow: true, bodyScrolls: false, tableScrolls: true });
});
