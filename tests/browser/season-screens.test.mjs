// The painted title chooser and Ranks & rewards in the real app: the painted
// Sanctum's title button opens them on the hall's art (the committed screen
// art under tests/fixtures/mw-art/, as the fake game server serves it); with
// that art missing the quests panel's title list stands in.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { WAIT, gameSuite, sanctumWithLateFigures } from './gamePage.mjs';
import { mwArtRoutes } from '../fake-server/art.mjs';
import { acceptSignIn, statsRow, worlds } from '../fake-server/scripts.mjs';
import { progressStore, questsState } from '../fake-server/progress.mjs';

const art = { art: true, hidden: [] };
// Titles are at most 24 characters on the wire.
const MARKUP = '<img src=x onerror=z()>';

const suite = gameSuite({ routes: () => mwArtRoutes(art) });

beforeEach(() => {
  art.art = true;
  art.hidden = [];
  suite.handle({ authenticate: acceptSignIn({ username: 'alice' }), enterWorld: worlds() });
  suite.characters({ 0: { name: 'Mira', class: 0, level: 12 } }, { stats: [statsRow({ slot: 0, name: 'Mira' })] });
});

function progress(options) {
  const store = progressStore(options);
  suite.handle(store.handlers);
  return store;
}

// A fresh page signed in as alice at the painted Sanctum, its console
// warnings collected in `page.warnings`.
const signedIn = (t) => suite.atSanctum(t);

// Season 3 with `ranks` ranks, rank n at n × 100 points and titled "Rank n";
// the account at `rank` with its title shown; `extra` title entries added.
function ladderState({ rank, ranks = 3, auto = false, title = `Rank ${rank}`, extra = [], ...fields }) {
  const titles = Array.from({ length: ranks }, (_, i) => ({
    rank: i + 1, flags: (i + 1 <= rank ? 1 : 0) | (!auto && title === `Rank ${i + 1}` ? 2 : 0), season: 3, mage: 0, points: (i + 1) * 100, title: `Rank ${i + 1}`,
  }));
  return questsState({
    flags: 1 | 2 | (auto ? 16 : 0), rank, ranks, points: rank * 100 + 50, rankPoints: rank * 100, nextPoints: rank < ranks ? (rank + 1) * 100 : 0,
    title, nextTitle: rank < ranks ? `Rank ${rank + 1}` : '', seasonEnds: Math.floor(Date.now() / 1000) + 5 * 86400,
    titles: [...titles, ...extra], ...fields,
  });
}

const titleRequests = (store) => store.received.filter((m) => m.action === 2).map(({ index, title, season }) => ({ index, title, season }));
const rowLabels = (page) => page.$$eval('.mw-titles-overlay .mw-titles-list > *', (els) => els.map((e) => [
  e.getAttribute('role') === 'option' ? (e.classList.contains('current') ? 'on' : 'option') : 'heading', e.querySelector('.mw-titles-label')?.textContent ?? e.textContent,
]));
const focusedRow = (page) => page.evaluate(() => document.activeElement?.closest('[role="option"]')?.querySelector('.mw-titles-label')?.textContent ?? null);

// The mages' figures come late (their index is held) and redraw the
// Sanctum while the title button is pressed: the click still opens the
// chooser.
test('a redraw for late art under a press on the title button keeps the click', async (t) => {
  progress({ quests: ladderState({ rank: 2 }) });
  const page = await suite.openPage(t, { ui: 'classic', viewport: { width: 1280, height: 960 } });
  const late = await sanctumWithLateFigures(page, suite.origin.url);
  await page.waitForSelector('.mw-sanctum-title');
  const placeholder = await page.getAttribute('.mw-alcove-figure', 'src');
  // The figure drawn, the Sanctum has been drawn again under the press.
  await late.pressDuring('.mw-sanctum-title', (before) => document.querySelector('.mw-alcove-figure')?.getAttribute('src') !== before, placeholder);
  await page.mouse.up();
  await page.waitForSelector('.mw-titles-overlay .mw-titles-row', { timeout: 10000 }).catch(() => assert.fail('the click on the title button was lost'));
});

test('the title chooser on the hall art: "No title" and "Automatic" are two different requests; a markup title shows as text', async (t) => {
  const store = progress({
    quests: ladderState({ rank: 2, extra: [{ rank: 0, flags: 1 | 4, season: 2, mage: 0, points: 0, title: MARKUP }] }),
  });
  store.autoTitle = 'Rank 2';
  const page = await signedIn(t);
  await page.waitForSelector('.mw-sanctum-title');
  assert.equal(await page.textContent('.mw-sanctum-title'), 'S3 · Rank 2 (Season 3 · rank 2)');

  await page.click('.mw-sanctum-title');
  await page.waitForSelector('.mw-titles-overlay .mw-titles-row');
  assert.match(await page.$eval('.mw-titles-overlay .mw-bg', (img) => img.src), /\/mw-art\/hall\/background\.png/);
  assert.equal(await page.textContent('.mw-titles-overlay .mw-title-text'), 'Your title');
  assert.equal(await page.textContent('.mw-titles-head'), 'Shown now: S3 · Rank 2');
  assert.deepEqual(await rowLabels(page), [
    ['option', 'No title'], ['option', 'Automatic (best this season)'],
    ['heading', 'Season 3: Frost (this season)'], ['option', 'S3 · Rank 1'], ['on', 'S3 · Rank 2'],
    ['heading', 'Season 2'], ['option', `S2 · ${MARKUP}`],
  ]);
  assert.equal(await focusedRow(page), 'S3 · Rank 2', 'the focus starts on the title shown');
  assert.equal(await page.locator('.mw-titles-list img').count(), 0, 'the markup title made no element');

  // Up from the shown title to the one above it; Home to "No title".
  await page.keyboard.press('ArrowUp');
  assert.equal(await focusedRow(page), 'S3 · Rank 1');
  await page.keyboard.press('Home');
  assert.equal(await focusedRow(page), 'No title');
  await page.keyboard.press('Enter');
  await page.waitForSelector('.mw-titles-overlay', { state: 'detached' });
  assert.deepEqual(titleRequests(store), [{ index: 0, title: '', season: 0 }]);
  await page.waitForFunction(() => document.querySelector('.mw-sanctum-title')?.textContent === 'Season 3 · rank 2');

  await page.click('.mw-sanctum-title');
  await page.waitForSelector('.mw-titles-overlay .mw-titles-row');
  assert.equal(await page.textContent('.mw-titles-head'), 'No title shown');
  assert.equal(await focusedRow(page), 'No title');
  assert.equal(await page.getAttribute('.mw-titles-row.current', 'data-kind'), 'none');
  await page.click('.mw-titles-row[data-kind="auto"]');
  await page.waitForSelector('.mw-titles-overlay', { state: 'detached' });
  assert.deepEqual(titleRequests(store), [{ index: 0, title: '', season: 0 }, { index: 1, title: '', season: 0 }]);
  await page.waitForFunction(() => document.querySelector('.mw-sanctum-title')?.textContent === 'S3 · Rank 2 (Season 3 · rank 2)');

  // With the automatic title on only its row is on, though a row has that title.
  await page.click('.mw-sanctum-title');
  await page.waitForSelector('.mw-titles-overlay .mw-titles-row');
  assert.equal(await page.textContent('.mw-titles-head'), 'Shown now: S3 · Rank 2 (automatic)');
  assert.deepEqual((await rowLabels(page)).filter(([kind]) => kind === 'on'), [['on', 'Automatic (best this season: S3 · Rank 2)']]);
  // The row that is on closes the chooser without a request.
  await page.keyboard.press('Enter');
  await page.waitForSelector('.mw-titles-overlay', { state: 'detached' });
  assert.equal(titleRequests(store).length, 2);
});

test('a refused title choice shows the refusal and keeps the chooser open, the focus back on that row', async (t) => {
  const store = progress({
    quests: ladderState({ rank: 2 }),
    refuse: (m) => (m.action === 2 && m.title === 'Rank 1' ? 'That title is not yours to show.' : undefined),
  });
  const page = await signedIn(t);
  await page.click('.mw-sanctum-title');
  await page.waitForSelector('.mw-titles-overlay .mw-titles-row');
  await page.click('.mw-titles-row[data-key="t3:Rank 1"]');
  await page.waitForFunction(() => document.querySelector('.mw-titles-status')?.textContent === 'That title is not yours to show.');
  assert.equal(await page.$eval('.mw-titles-status', (el) => getComputedStyle(el).color), 'rgb(242, 184, 168)');
  assert.equal(await focusedRow(page), 'S3 · Rank 1');
  assert.equal(await page.locator('.mw-titles-row[aria-disabled="true"]').count(), 0, 'the rows take choices again');
  assert.deepEqual(titleRequests(store), [{ index: 0, title: 'Rank 1', season: 3 }]);
  await page.keyboard.press('Escape');
  await page.waitForSelector('.mw-titles-overlay', { state: 'detached' });
});

// Where an element sits on the 640 × 480 stage, from its place on screen.
const stageRect = (page, selector) => page.evaluate((sel) => {
  const canvas = document.querySelector('.mw-ranks-overlay .mw-canvas').getBoundingClientRect();
  const r = document.querySelector(sel).getBoundingClientRect();
  const k = canvas.width / 640;
  return [r.left - canvas.left, r.top - canvas.top, r.width, r.height].map((v) => Math.round(v / k));
}, selector);

test('Ranks & rewards: the page of the account\'s rank, paging by keys and filters, a preview\'s tooltip kept inside the stage', async (t) => {
  // Twelve ranks, the account at 7 (page 2); rank 1 and rank 6 give skins
  // and rank 6 a mage (wire 5).
  const state = ladderState({ rank: 7, ranks: 12 });
  state.titles = state.titles.map((e) => (e.rank === 6 ? { ...e, mage: 5 } : e));
  state.skinRewards = [{ rank: 1, wire: 1 }, { rank: 1, wire: 2 }, { rank: 6, wire: 3 }];
  const store = progress({ quests: state });
  const page = await signedIn(t);
  await page.waitForSelector('.mw-sanctum-title');
  // The chooser asks for a fresh state as it opens; once that is answered,
  // Ranks & rewards alone hears of a few more points, which tell when its
  // own fresh state (back to the default page) is in.
  const chooserAsked = suite.game.session.next((m) => m.type === 'questAction' && m.action === 0, { timeoutMs: WAIT.timeout });
  await page.click('.mw-sanctum-title');
  await page.waitForSelector('.mw-titles-overlay .mw-titles-row');
  await chooserAsked;
  store.quests = { ...state, points: 760 };
  await page.click('.mw-titles-ranks');
  await page.waitForFunction(() => document.querySelector('.mw-ranks-you span')?.textContent.includes(' 760 points'));
  assert.equal(await page.locator('.mw-titles-overlay').count(), 0, 'the chooser gave way');
  const ranksShown = () => page.$$eval('.mw-ranks-row', (rows) => rows.map((r) => `${r.dataset.rank}${r.classList.contains('current') ? '*' : r.classList.contains('next') ? '+' : ''}`));
  assert.equal(await page.textContent('.mw-ranks-page'), 'Page 2 of 2');
  assert.deepEqual(await ranksShown(), ['7*', '8+', '9', '10', '11', '12']);
  assert.equal(await page.textContent('.mw-ranks-row[data-rank="8"] .mw-ranks-reward'), 'Title + S3 R8 badge · 40 to go');
  assert.equal(await page.getAttribute('.mw-ranks-row[data-rank="7"] .mw-ranks-rank', 'title'), 'Season 3, rank 7');
  assert.equal(await page.$eval('.mw-ranks-next', (b) => b.disabled), true);
  assert.equal(await page.textContent('.mw-ranks-you span'), 'You: Season 3 · rank 7 of 12 - 760 points · Next: rank 8 "S3 · Rank 8" at 800 (40 to go)');

  await page.keyboard.press('PageUp');
  assert.equal(await page.textContent('.mw-ranks-page'), 'Page 1 of 2');
  assert.deepEqual(await ranksShown(), ['1', '2', '3', '4', '5', '6']);
  assert.equal(await page.$eval('.mw-ranks-prev', (b) => b.disabled), true);
  await page.keyboard.press('PageUp');
  assert.equal(await page.textContent('.mw-ranks-page'), 'Page 1 of 2', 'the first page stays');
  await page.keyboard.press('PageDown');
  assert.deepEqual(await ranksShown(), ['7*', '8+', '9', '10', '11', '12']);

  await page.click('.mw-ranks-filter[data-filter="ahead"]');
  assert.deepEqual(await ranksShown(), ['8+', '9', '10', '11', '12']);
  assert.equal(await page.textContent('.mw-ranks-page'), 'Page 1 of 1');
  await page.click('.mw-ranks-filter[data-filter="looks"]');
  assert.deepEqual(await ranksShown(), ['1', '6']);
  assert.equal(await page.getAttribute('.mw-ranks-filter[data-filter="looks"]', 'aria-pressed'), 'true');
  await page.click('.mw-ranks-filter[data-filter="all"]');
  await page.keyboard.press('PageUp');
  assert.equal(await page.textContent('.mw-ranks-row[data-rank="1"] .mw-ranks-second'), 'Spell skins: Pumpkin Ball · Ectoplasm Ball');
  assert.equal(await page.textContent('.mw-ranks-row[data-rank="6"] .mw-ranks-second'), 'Spell skin: Bleeding Heart · Mage: Ember Sage');

  // Each preview sits where its tooltip is reckoned from.
  for (const sel of ['.mw-ranks-row[data-rank="1"] .mw-ranks-preview >> nth=1', '.mw-ranks-row[data-rank="6"] .mw-ranks-preview[data-kind="mage"]']) {
    const el = page.locator(sel);
    const rect = JSON.parse(await el.getAttribute('data-rect'));
    const box = await el.boundingBox();
    const canvas = await page.locator('.mw-ranks-overlay .mw-canvas').boundingBox();
    const k = canvas.width / 640;
    assert.deepEqual([box.x - canvas.x, box.y - canvas.y, box.width, box.height].map((v) => Math.round(v / k)), rect, sel);
  }

  // The first row's right-hand skin: no room above, so below it, and
  // pulled in from the stage's right edge.
  await page.hover('.mw-ranks-row[data-rank="1"] .mw-ranks-preview >> nth=1');
  await page.waitForSelector('.mw-ranks-tip:not([hidden])');
  assert.deepEqual(await stageRect(page, '.mw-ranks-tip'), [484, 136, 150, 150]);
  assert.equal(await page.textContent('.mw-ranks-tip'), 'Ectoplasm BallSpell skin: flight · impact');
  // The sixth row's mage: above it, still inside the stage.
  await page.hover('.mw-ranks-row[data-rank="6"] .mw-ranks-preview[data-kind="mage"]');
  assert.deepEqual(await stageRect(page, '.mw-ranks-tip'), [484, 160, 150, 150]);
  assert.equal(await page.textContent('.mw-ranks-tip'), 'Ember SageMage: pick it for any character');
  assert.match(await page.getAttribute('.mw-ranks-tip img.mw-ranks-figure', 'src'), /^\/mw-art\/mages\/ember-front\.png/, 'the mage\'s figure');
  // A press elsewhere hides it.
  await page.mouse.click(5, 5);
  assert.equal(await page.locator('.mw-ranks-tip').isHidden(), true);

  await page.keyboard.press('Escape');
  await page.waitForSelector('.mw-ranks-overlay', { state: 'detached' });
  assert.equal(await page.locator('.mw-sanctum[data-place="study"]').count(), 1);
});

test('without the hall\'s art the title button opens the quests panel\'s title list, and says why in the console', async (t) => {
  progress({ quests: ladderState({ rank: 2 }) });
  art.hidden = ['/mw-art/hall/'];
  const page = await signedIn(t);
  await page.click('.mw-sanctum-title');
  await page.waitForSelector('.quests-panel select.q-titles');
  assert.equal(await page.getAttribute('.quests-panel .q-tab[data-tab="ranks"]', 'aria-selected'), 'true');
  assert.equal(await page.locator('.mw-titles-overlay').count(), 0);
  assert.ok(page.warnings.includes('Title chooser art unavailable'), page.warnings.join('\n'));
});
