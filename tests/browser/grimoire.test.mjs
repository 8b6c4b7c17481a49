// The painted Grimoire and the stats screen in the real app: mw-test-origin
// in front of the fake game server, which serves the screen art of
// tests/fixtures/mw-art (or, hidden, none), a small spell file and the
// answers to saves, loadouts and the rest.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { answerDialog } from './harness.mjs';
import { signedInAtSanctum } from './studyPage.mjs';
import { gameSuite, nextImageSource, sanctumWithLateFigures } from './gamePage.mjs';
import { artRoutes, mwArtRoutes } from '../fake-server/art.mjs';
import { bodyPackSite } from '../web/engine/src/fixtures/artPacks.js';
import { worlds } from '../fake-server/scripts.mjs';
import { spellKeys as keys, spellbookRoutes, withStats } from '../fake-server/spellbook.mjs';
import { featRow, progressStore } from '../fake-server/progress.mjs';

const art = { art: true, hidden: [] };
// The seer's body pack, served only while a test asks for it (the other
// tests draw the screen art's figures).
const bodies = { on: false };
const bodyRoutes = Object.fromEntries(Object.entries(artRoutes(bodyPackSite({ mages: ['seer'] })))
  .map(([route, answer]) => [route, () => (bodies.on ? answer : { status: 404, body: 'not found' })]));
// A loadout's name is the player's own text (24 characters at most on the
// wire): the page shows it as text.
const MARKUP = '<img src=x onerror=y>';

const suite = gameSuite({ routes: () => ({ ...mwArtRoutes(art), ...spellbookRoutes(), ...bodyRoutes }) });
beforeEach(() => {
  art.art = true;
  art.hidden = [];
  bodies.on = false;
  suite.game.handle('enterWorld', worlds());
});

// Mira: a level 20 Elementalist, Fire at 9 and Air at 3, no picks left,
// three stat points, three readied spells.
const mira = (changes = {}) => withStats({
  name: 'Mira', class: 0, level: 20, experience: 2200000, lists: [1, 2], listLevels: [9, 3], spellPicks: 0, statPoints: 3,
  mage: 4, tone: 2, spellKeys: keys(11, 12, 30), statResets: 255, ...changes,
});

const account = (characters, options) => suite.spellbookAccount(characters, options);

const control = (page, id) => page.locator(`.mw-grimoire [data-control="${id}"]`);
const statusText = (page) => page.textContent('.mw-gr-status');
const savedKeys = (server) => server.received.filter((m) => m.type === 'saveCharacter').map((m) => m.spellKeys.map((k) => k.spell ?? k));

async function openGrimoire(page) {
  await page.click('[data-action="grimoire"], .mw-sanctum-grimoire');
  await page.waitForSelector('.mw-grimoire-spells [data-control="socket-1"]');
}

test('the guide, open in the Sanctum, goes on to its spells step when the Grimoire opens', async (t) => {
  account({ 0: mira() });
  const page = await signedInAtSanctum(suite.browser, suite.origin, t);
  await page.click('[data-control="guide"]');
  await page.waitForSelector('section.onboard[data-step="welcome"]');
  await openGrimoire(page);
  await page.waitForSelector('section.onboard[data-step="spells"]');
  assert.equal(await page.textContent('section.onboard h3'), 'Research and ready spells');
});

test('the Grimoire from the painted Sanctum: its tabs by digit and Ctrl+PageDown, and Esc back to the Sanctum', async (t) => {
  account({ 0: mira() });
  const page = await signedInAtSanctum(suite.browser, suite.origin, t);
  await openGrimoire(page);
  assert.equal(await page.textContent('.mw-grimoire .mw-title-text'), 'The Grimoire');
  assert.equal(await control(page, 'tab-research').getAttribute('title'), 'Research (2)');
  assert.equal(await control(page, 'back').getAttribute('title'), 'Back to the Sanctum (Esc)');
  assert.equal(await statusText(page), '12 spells known.');
  await page.keyboard.press('2');
  await page.waitForSelector('.mw-grimoire-research [data-control="learn"]');
  assert.match(await page.textContent('.mw-grimoire-research'), / · list level 9/);
  await page.keyboard.press('Control+PageDown');
  await page.waitForSelector('.mw-grimoire-loadouts [data-control="preset-0"]');
  await page.keyboard.press('Control+PageUp');
  await page.keyboard.press('Control+PageUp');
  await page.waitForSelector('.mw-grimoire-spells [data-control="socket-1"]');
  await page.keyboard.press('Control+PageUp');
  await page.waitForSelector('.mw-grimoire-feats', { state: 'attached' });
  await page.keyboard.press('1');
  await page.waitForSelector('.mw-grimoire-spells [data-control="socket-1"]');
  await page.keyboard.press('Escape');
  await page.waitForSelector('.mw-sanctum[data-place="study"]');
  assert.equal(await page.locator('.mw-grimoire').count(), 0);
});

// A drag from `from` onto `to` as the browser delivers it to the page:
// dragstart on the row, dragover (which the socket must accept) and drop on
// the socket, dragend on the row, all with one DataTransfer. The test
// tool's own mouse drag missed the drag now and then on a busy machine
// (the drop never came), so the events are sent here.
async function dragOnto(page, from, to) {
  const accepted = await page.evaluate(([source, target]) => {
    const data = new DataTransfer();
    const fire = (sel, type) => document.querySelector(sel).dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
    fire(source, 'dragstart');
    const accepted = !fire(target, 'dragover');
    if (accepted) fire(target, 'drop');
    fire(source, 'dragend');
    return accepted;
  }, [from, to]);
  assert.ok(accepted, `${to} takes the drag`);
}

test('readying: a row dragged onto a socket, Delete on a focused socket, Esc in the search field; Save sends the keys', async (t) => {
  const { server } = account({ 0: mira() });
  const page = await signedInAtSanctum(suite.browser, suite.origin, t);
  await openGrimoire(page);
  const first = await control(page, 'socket-1').locator('.mw-plate-label').textContent();
  assert.equal(await control(page, 'socket-1').getAttribute('title'), `${first} on key 1 (right-click or Delete empties it)`);
  const dragged = await page.textContent('.mw-gr-row[data-control="spell-14"]');
  await dragOnto(page, '.mw-gr-row[data-control="spell-14"]', '[data-control="socket-5"]');
  await page.waitForFunction((name) => document.querySelector('[data-control="socket-5"]')?.title.startsWith(`${name} on key 5`), dragged);
  await control(page, 'socket-2').focus();
  await page.keyboard.press('Delete');
  await page.waitForFunction(() => document.querySelector('[data-control="socket-2"]')?.title === 'Empty - key 2');
  assert.equal(await statusText(page), 'Changes not saved yet.');
  // Keys typed in the search field stay there; Esc empties it, and the
  // Grimoire stays open.
  await page.click('.mw-gr-search');
  const wanted = await page.textContent('.mw-gr-row[data-control="spell-15"]');
  await page.keyboard.type(wanted.toLowerCase());
  await page.waitForFunction(() => document.querySelectorAll('.mw-gr-row').length >= 1 && document.querySelectorAll('.mw-gr-row').length < 8);
  assert.ok((await page.$$eval('.mw-gr-row', (els) => els.map((e) => e.textContent))).includes(wanted));
  assert.equal(await page.locator('.mw-grimoire').count(), 1, 'typing digits or letters in the field changes no tab');
  await page.keyboard.press('Escape');
  assert.equal(await page.inputValue('.mw-gr-search'), '');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.mw-grimoire').count(), 1, 'Esc on an empty search does nothing');
  assert.equal(await page.locator('.mw-gr-row, .mw-gr-row-head').count(), 8, 'eight rows again, heads included');
  await control(page, 'save').click();
  await page.waitForFunction(() => document.querySelector('.mw-gr-status')?.textContent === 'Saved.');
  assert.deepEqual(savedKeys(server).at(-1).slice(0, 6), [11, 0, 30, 0, 14, 0]);
});

// The mages' figures come late (their index is held): the screen draws them
// when they come, but not under a held button, which would replace the row
// the player pressed and lose the click.
test('art that arrives while a row is held waits: the click readies the spell, then the figure is drawn', async (t) => {
  account({ 0: mira() });
  const page = await suite.openPage(t, { ui: 'classic', viewport: { width: 1280, height: 960 } });
  const late = await sanctumWithLateFigures(page, suite.origin.url);
  await openGrimoire(page);
  assert.equal(await page.getAttribute('.mw-gr-figure', 'src'), null, 'no figure before its index');
  await control(page, 'socket-5').click();
  const name = await page.textContent('.mw-gr-row[data-control="spell-14"]');
  await late.pressDuring('.mw-gr-row[data-control="spell-14"]');
  await page.mouse.up();
  await page.waitForFunction((spell) => document.querySelector('[data-control="socket-5"]')?.title.startsWith(`${spell} on key 5`), name, { timeout: 10000 })
    .catch(() => assert.fail('the click on the row was lost'));
  await page.waitForFunction(() => Boolean(document.querySelector('.mw-gr-figure')?.getAttribute('src')));
});

// A finger drag over `selector`, as touch pointer events, in steps of 10
// pixels (negative `dy` is upwards).
async function touchDrag(page, selector, dy) {
  await page.evaluate(({ selector, dy }) => {
    const el = document.querySelector(selector);
    const r = el.getBoundingClientRect();
    const x = r.left + r.width / 2;
    let y = r.top + r.height / 2;
    const fire = (type) => el.dispatchEvent(new PointerEvent(type, {
      pointerType: 'touch', pointerId: 7, isPrimary: true, clientX: x, clientY: y, bubbles: true, cancelable: true,
    }));
    fire('pointerdown');
    for (let moved = 0; moved < Math.abs(dy); moved += 10) {
      y += Math.sign(dy) * 10;
      fire('pointermove');
    }
    fire('pointerup');
  }, { selector, dy });
}

test('the feats tiles page by a touch drag, one page a drag, without wrapping', async (t) => {
  account({ 0: mira() });
  const rows = Array.from({ length: 70 }, (_, i) => featRow({ id: `f${i}`, name: `Feat ${i}` }));
  const progress = progressStore({ feats: { 0: { rows } } });
  suite.handle(progress.handlers);
  const page = await signedInAtSanctum(suite.browser, suite.origin, t);
  await openGrimoire(page);
  await page.keyboard.press('6');
  await page.waitForSelector('.mw-grimoire-feats [data-control="feat-0"]');
  const status = async () => (await statusText(page)).match(/page (\d+) \/ (\d+)/)?.slice(1).map(Number);
  const [first, pages] = await status();
  assert.equal(first, 1);
  assert.ok(pages > 1, 'the fixture fills more than one page');
  const firstName = await page.textContent('.mw-gr-tiles [data-control="feat-0"] .mw-gr-tile-name');
  await page.click('.mw-gr-tiles [data-control="feat-3"]');
  // Each flip redraws the tiles, so every drag below starts afresh: an
  // upward drag turns to the next page and selects its first tile, a
  // downward one back, and a downward one on the first page stays there.
  const steps = [[-150, 2], [150, 1], [150, 1]];
  for (const [dy, expected] of steps) {
    await touchDrag(page, '.mw-gr-tiles', dy);
    assert.deepEqual(await status(), [expected, pages], `after a drag of ${dy}`);
    assert.equal(await page.getAttribute('.mw-gr-tiles [data-control="feat-0"]', 'aria-pressed'), 'true');
    const name = await page.textContent('.mw-gr-tiles [data-control="feat-0"] .mw-gr-tile-name');
    assert.equal(name === firstName, expected === 1, `the first tile shown after a drag of ${dy}`);
  }
});

test('a loadout name holding markup shows as text', async (t) => {
  account({ 0: mira() }, { loadouts: { 0: { loadouts: [{ name: MARKUP, keys: keys(30) }], active: 255 } } });
  const page = await signedInAtSanctum(suite.browser, suite.origin, t);
  await openGrimoire(page);
  await page.keyboard.press('3');
  await page.waitForFunction((name) => document.querySelector('[data-control="preset-0"] .mw-plate-label')?.textContent === name, MARKUP);
  assert.equal(await control(page, 'preset-0').getAttribute('title'), MARKUP);
  assert.equal(await page.locator('.mw-grimoire img[src="x"]').count(), 0);
  assert.match(await page.textContent('.mw-grimoire-loadouts'), /1 spells/);
});

test('the stats screen from the painted Sanctum: + and - on the selected stat, and the leave question', async (t) => {
  const { server } = account({ 0: mira() });
  const page = await signedInAtSanctum(suite.browser, suite.origin, t);
  await page.click('[data-action="stats"], .mw-sanctum-stats');
  await page.waitForSelector('.mw-stats-overlay [data-control="stat-0"]');
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.control), 'stat-0', 'the first plate has the focus');
  assert.equal(await page.textContent('.mw-stats-status'), '3 of 3 stat points left');
  await page.keyboard.press('+');
  await page.keyboard.press('=');
  await page.waitForFunction(() => document.querySelector('.mw-stats-status')?.textContent === '1 of 3 stat points left · 2 chosen: Save to spend them');
  await page.keyboard.press('-');
  await page.waitForFunction(() => document.querySelector('.mw-stats-status')?.textContent.startsWith('2 of 3'));
  assert.equal(await page.textContent('.mw-stats-overlay [data-control="save"] .mw-plate-label'), 'Save (spend 1)');
  await page.keyboard.press('Escape');
  assert.equal(await answerDialog(page, false), 'Leave without spending the points chosen?');
  assert.equal(await page.locator('.mw-stats-overlay').count(), 1, 'declined: still open');
  assert.equal(await page.textContent('.mw-stats-status'), '2 of 3 stat points left · 1 chosen: Save to spend them', 'with the points chosen');
  await page.keyboard.press('Escape');
  assert.equal(await answerDialog(page, true), 'Leave without spending the points chosen?');
  await page.waitForSelector('.mw-stats-overlay', { state: 'detached' });
  assert.equal(server.received.filter((m) => m.type === 'saveCharacter').length, 0, 'nothing was spent');
});

test('Back from the Grimoire with unsaved changes asks in the page: Cancel keeps the Grimoire and the change, Leave goes', async (t) => {
  const { server } = account({ 0: mira() });
  const page = await signedInAtSanctum(suite.browser, suite.origin, t);
  await openGrimoire(page);
  await control(page, 'socket-2').focus();
  await page.keyboard.press('Delete');
  await page.waitForFunction(() => document.querySelector('[data-control="socket-2"]')?.title === 'Empty - key 2');
  const question = 'Unsaved changes\n\nLeave without saving? Your readied spells and research changes are not saved.';
  await control(page, 'back').click();
  assert.equal(await answerDialog(page, false), question);
  assert.equal(await page.locator('.mw-grimoire').count(), 1, 'declined: the Grimoire stays');
  assert.equal(await control(page, 'socket-2').getAttribute('title'), 'Empty - key 2', 'with the change');
  assert.equal(await statusText(page), 'Changes not saved yet.');
  await page.keyboard.press('Escape');
  assert.equal(await answerDialog(page, true), question, 'Esc asks the same');
  await page.waitForSelector('.mw-sanctum[data-place="study"]');
  assert.equal(await page.locator('.mw-grimoire').count(), 0);
  assert.deepEqual(savedKeys(server), [], 'nothing was saved');
});

// The appearance preview's picture once it has loaded: its source and the
// red and blue totals over its visible pixels.
async function previewPixels(page, previous) {
  await page.waitForFunction((old) => {
    const img = document.querySelector('.mw-gr-preview-figure');
    return Boolean(img?.complete && img.naturalWidth > 0 && img.currentSrc !== old);
  }, previous);
  return page.evaluate(() => {
    const img = document.querySelector('.mw-gr-preview-figure');
    const canvas = Object.assign(document.createElement('canvas'), { width: img.naturalWidth, height: img.naturalHeight });
    const c = canvas.getContext('2d', { willReadFrequently: true });
    c.drawImage(img, 0, 0);
    const data = c.getImageData(0, 0, canvas.width, canvas.height).data;
    let red = 0;
    let blue = 0;
    for (let p = 0; p < data.length; p += 4) {
      if (data[p + 3] === 0) continue;
      red += data[p];
      blue += data[p + 2];
    }
    return { src: img.currentSrc, red, blue };
  });
}

test('the appearance palettes repaint the preview figure in an order\'s colours, and Neutral brings its own back', async (t) => {
  account({ 0: mira() });
  const page = await signedInAtSanctum(suite.browser, suite.origin, t);
  await openGrimoire(page);
  await page.keyboard.press('4');
  await page.waitForSelector('.mw-grimoire-appearance [data-control="palette-cinder"]');
  const neutral = await previewPixels(page, '');
  const card = await page.getAttribute('.mw-gr-card-figure[alt="Ash Seer"]', 'src');
  await control(page, 'palette-cinder').click();
  const cinder = await previewPixels(page, neutral.src);
  assert.equal(await control(page, 'palette-cinder').getAttribute('aria-checked'), 'true');
  // The robe turns from the seer's grey to Cinder Vow's ember red.
  assert.ok(cinder.red - cinder.blue > neutral.red - neutral.blue + 10000, JSON.stringify({ neutral, cinder }));
  await page.waitForFunction((old) => document.querySelector('.mw-gr-card-figure[alt="Ash Seer"]')?.getAttribute('src') !== old, card);
  await control(page, 'palette-moon').click();
  const moon = await previewPixels(page, cinder.src);
  assert.ok(moon.blue > cinder.blue, 'Moon Veil is bluer than Cinder Vow');
  await control(page, 'palette-neutral').click();
  const back = await previewPixels(page, moon.src);
  assert.deepEqual(back, neutral, 'the art\'s own picture again');
});

const nextPreview = (page, old) => nextImageSource(page, '.mw-gr-preview-figure', old);

test('with its body pack the mage in the appearance preview walks, a step every 160 ms, and stops on another tab', { timeout: 120000 }, async (t) => {
  bodies.on = true;
  account({ 0: mira() });
  const page = await signedInAtSanctum(suite.browser, suite.origin, t);
  await openGrimoire(page);
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 60000);
  await page.keyboard.press('4');
  await page.waitForSelector('.mw-grimoire-appearance .mw-gr-preview-figure');
  const seen = [await nextPreview(page, '')];
  assert.match(seen[0], /^data:image\/png/, 'drawn from the body pack');
  for (let step = 1; step < 4; step++) {
    const next = nextPreview(page, seen.at(-1));
    await page.clock.runFor(160);
    seen.push(await next);
  }
  assert.equal(new Set(seen).size, 4, 'each step its own picture');
  const preview = await page.$('.mw-gr-preview-figure');
  await page.keyboard.press('1');
  await page.waitForSelector('.mw-grimoire-spells [data-control="socket-1"]');
  const last = await preview.getAttribute('src');
  await page.clock.runFor(800);
  assert.equal(await preview.getAttribute('src'), last, 'the walk stopped with the tab');
});

test('without the Grimoire art the plain spellbook opens, saying why', async (t) => {
  account({ 0: mira() });
  art.hidden = ['/mw-art/grimoire-'];
  const page = await signedInAtSanctum(suite.browser, suite.origin, t);
  await page.click('[data-action="grimoire"], .mw-sanctum-grimoire');
  await page.waitForSelector('.mw-spellbook');
  assert.equal(await page.textContent('.mw-book-message'), 'The painted Grimoire could not load on this device, so the plain spellbook is shown. Reload to try again.');
});
