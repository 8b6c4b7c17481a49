// The painted tavern in the real app: mw-test-origin in front of the fake
// game server, which serves the tavern's screen art (the Sanctum's is held
// back, so the plain Sanctum's Play leads in), an arena list with summaries,
// the online list and tavern lines, and the arena previews.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { answerDialog, launchBrowser, startOrigin } from './harness.mjs';
import { OPEN_BY_FETCH, countNews, openPage, pressDuringNews } from './gamePage.mjs';
import { toTavern } from './arenaPage.mjs';
import { startFakeServer } from '../fake-server/server.mjs';
import { mwArtRoutes } from '../fake-server/art.mjs';
import { accountRoutes, audioRoutes, characterSlots, ticketSignIn } from '../fake-server/scripts.mjs';
import { arenaSite } from '../fake-server/arena.mjs';
import { fullRecord, spellbookRoutes, statRulesMessage } from '../fake-server/spellbook.mjs';
import { arenaNews, arenaSummary, onlinePlayer, summaryTeam, tavernArena, tavernHandlers, tavernLine, tavernState } from '../fake-server/tavern.mjs';
import { featRow, progressStore } from '../fake-server/progress.mjs';
import { accountStore } from '../fake-server/account.mjs';
import {
  banner, bannersMessage, privateListing, privateMatch, privateMatchHandlers, privateMatchState, pushPrivate,
} from '../fake-server/privateMatch.mjs';
import { pngBytes } from '../web/engine/src/fixtures/png.js';

const READY = '.mw-tavern[data-place="tavern"] [role="listbox"] [role="option"]';
const IPAD = 'Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1';

let browser;
let origin;
let game;
let state;
let tavern;
let accounts;
let pm;
const art = { art: true, hidden: [] };
// The previews index answers once `previews.ready` is settled.
const previews = { ready: Promise.resolve() };
// The arena files, so that an entry gets as far as asking the server.
const site = arenaSite();

before(async () => {
  state = {};
  const preview = Buffer.from(pngBytes(16, 9, () => [40, 90, 140, 255]));
  game = await startFakeServer({
    routes: {
      ...accountRoutes(state),
      ...audioRoutes({ music: { Menu: {}, Chat: {} } }),
      ...mwArtRoutes(art),
      ...site.routes,
      // The spellbook's spell file (Fire 10..21, Air 30..41) in place of the arena's.
      ...spellbookRoutes(),
      'GET /game-derived/previews.json': async () => {
        await previews.ready;
        return { json: { grids: { 7: { v: 1 } } } };
      },
      'GET /game-derived/previews/7.webp': { headers: { 'content-type': 'image/png' }, body: preview },
      'GET /game-derived/previews/7@2x.webp': { headers: { 'content-type': 'image/png' }, body: preview },
    },
  });
  browser = await launchBrowser();
  origin = await startOrigin({ MW_DESKTOP_SERVER: game.url, ...OPEN_BY_FETCH });
});
after(async () => {
  await browser?.close();
  await origin?.stop();
  await game?.stop();
});

beforeEach(() => {
  state.session = { enabled: false, smoke: false };
  site.reset();
  art.art = true;
  previews.ready = Promise.resolve();
  // The plain Sanctum leads into the tavern.
  art.hidden = ['/mw-art/sanctum'];
  tavern = tavernState({
    arenas: [
      tavernArena(5, 'Ring of Stones', 7, { players: 4 }),
      tavernArena(6, 'Moor Hollow', 7, { players: 0 }),
      tavernArena(185, "Player-made: Ann's Pit", 7, { flags: 128, flags2: 2, about: 'Player-made by Ann - bots off', players: 1 }),
      tavernArena(12, 'Fen Gate', 7),
      tavernArena(13, 'Cairn Field', 7),
    ],
    summaries: [
      arenaSummary(5, { remaining: 600, teams: [summaryTeam({ players: 2, bots: 1 }), summaryTeam({ players: 0 }), summaryTeam({ players: 1 })] }),
    ],
    online: [onlinePlayer(7, 'Mira', 255, { class: 2, level: 7 }), onlinePlayer(8, 'Ann', 185, { team: 1, level: 12 })],
    backlog: [tavernLine('Bo', 'hello all')],
    refuse: { 6: 'Moor Hollow is closed for the night.' },
  });
  const signIn = ticketSignIn(state, { username: 'alice', anyPassword: true, token: 'tok', extra: () => [statRulesMessage()] });
  game.handle('authenticate', signIn);
  game.handle('tokenResume', signIn);
  game.handle('requestCharacterInSlot', characterSlots({ 2: MIRA }));
  game.handle('saveCharacter', (m, session) => session.send(
    { type: 'saveSuccess', username: m.username, slot: m.slot },
    { type: 'characterUpdate', reason: 2, newSpells: 0, slot: m.slot, levelFrom: 0, character: fullRecord({ ...MIRA, spellKeys: m.spellKeys }) },
  ));
  for (const [type, fn] of Object.entries(tavernHandlers(tavern))) game.handle(type, fn);
  // Feats: Mira's own by slot, Ann's by name; Ann's account card.
  const earned = (id, name) => featRow({ id, name, flags: 1, at: 1_770_000_000 });
  const progress = progressStore({
    feats: { 2: { name: 'Mira', class: 0, level: 20, rows: [earned('own', 'Stone Warden')] } },
    byName: { ann: { name: 'Ann', class: 1, level: 12, rows: [earned('first', 'First Blood')] } },
  });
  for (const [type, fn] of Object.entries(progress.handlers)) game.handle(type, fn);
  accounts = accountStore({ cards: { Ann: { account: 'zed', others: ['Bo'] } } });
  game.handle('accountShare', accounts.handlers.accountShare);
  pm = privateMatchState();
  game.handle('privateAction', privateMatchHandlers(pm, { tavern }).privateAction);
});

// A fresh page in the given style at the tavern; page errors fail the test.
// `css` is laid over the page's own styles from the first load on.
async function atTavern(t, { style = 'classic', ready = READY, context: extra = {}, init = {}, css, script } = {}) {
  // Seeded once: a reload keeps what the page has stored since.
  const page = await openPage(browser, t, {
    ui: null,
    viewport: { width: 1280, height: 900 },
    context: extra,
    init: ([ui, more]) => {
      if (!sessionStorage.getItem('seeded')) {
        sessionStorage.setItem('seeded', '1');
        localStorage.setItem('vq.ui', ui);
        for (const [k, v] of Object.entries(more)) localStorage.setItem(k, v);
      }
    },
    initArg: [style, init],
  });
  if (css) {
    await page.addInitScript((text) => {
      addEventListener('DOMContentLoaded', () => document.head.append(Object.assign(document.createElement('style'), { textContent: text })));
    }, css);
  }
  if (script) await page.addInitScript(script);
  await toTavern(page, origin.url, { ready });
  return page;
}

// Mira: an Elementalist of level 20 with Fire at 49 and Air at 9 and six
// readied spells.
const keys = (...ids) => Array.from({ length: 14 }, (_, i) => ({ spell: ids[i] ?? 0 }));
const MIRA = fullRecord({ name: 'Mira', class: 0, level: 20, lists: [1, 2], listLevels: [49, 9], memory: 119, spellKeys: keys(10, 11, 12, 13, 30, 31) });

const row = (page, id) => page.locator(`.mw-tavern [role="option"][data-arena="${id}"]`);
const statusText = (page) => page.locator('.mw-tv-status').textContent();

test('Play in the classic style opens the painted tavern: the list, the team row with auto-balance', async (t) => {
  const page = await atTavern(t);
  assert.equal(await page.locator('.mw-tv-heading').textContent(), 'Find a battle');
  assert.equal(await page.locator('.mw-tavern [role="listbox"]').getAttribute('aria-label'), 'Arenas');
  assert.deepEqual(await page.$$eval('.mw-tavern [role="option"]', (els) => els.map((e) => e.dataset.arena)), ['5', '6', '185', '12', '13']);
  assert.match(await row(page, 185).locator('.mw-tv-name').textContent(), /^Player-made Ann's Pit by Ann, no bots$/);
  assert.match(await row(page, 185).getAttribute('class'), /\bmw-player-made\b/);
  // The list is dense on a mouse: small Join buttons in each row.
  assert.equal(await page.locator('.mw-tavern [role="listbox"]').evaluate((el) => el.classList.contains('mw-dense')), true);
  assert.equal(await row(page, 5).locator('.mw-tv-join').textContent(), 'Join');

  await row(page, 5).click();
  assert.equal(await row(page, 5).getAttribute('aria-selected'), 'true');
  const orders = await page.$$eval('.mw-tv-order', (els) => els.map((e) => [e.querySelector('.mw-plate-label').textContent, e.disabled]));
  assert.deepEqual(orders, [['Cinder  3/4', false], ['Veil  0/4', false], ['Reed  1/4', false]]);
  assert.equal(await page.locator('.mw-tv-auto .mw-plate-label').textContent(), 'Auto-balance');
  assert.equal(await page.locator('.mw-tv-auto .mw-plate-sub').textContent(), '→ Veil');
  assert.equal(await page.locator('.mw-tv-enter').getAttribute('title'), 'Enter Ring of Stones as Veil (auto-balance)');
  // Choosing an order moves the selection off auto-balance.
  await page.locator('.mw-tv-order[data-team="3"]').click();
  assert.equal(await page.locator('.mw-tv-order[data-team="3"]').getAttribute('aria-pressed'), 'true');
  assert.equal(await page.locator('.mw-tv-auto .mw-plate-sub').isHidden(), true);
});

test('the staff\'s notices show in the painted tavern, the modern-only ones left out', async (t) => {
  const page = await atTavern(t);
  game.session.send(bannersMessage([
    banner('keep-open', { lead: 'Hear ye:', name: 'Frost Keep', tail: 'is open' }),
    banner('modern-only', { audience: 'modern' }),
    banner('login-only', { places: ['login'] }),
  ]));
  await page.waitForSelector('.mw-tavern .mw-notices .mw-notice[data-banner="keep-open"]');
  assert.deepEqual(await page.$$eval('.mw-tavern .mw-notices .mw-notice', (els) => els.map((e) => e.dataset.banner)), ['keep-open']);
  assert.equal(await page.textContent('.mw-notice[data-banner="keep-open"] .mwn-text'), 'Hear ye: Frost Keep is open');
});

test('private-match news: the state asked once, an invitation card whose Join enters, the own match ending builds the tavern again', async (t) => {
  const page = await atTavern(t);
  const s = game.session;
  await s.next((m) => m.type === 'privateAction' && m.action === 0, { seen: true });
  assert.equal(s.of('privateAction').length, 1, 'asked once while building the tavern');

  // Listed in the tavern's next list only: the news builds the tavern again.
  pm.mine = privateMatch({ arenaId: 204, endsAt: Math.floor(Date.now() / 1000) + 600 });
  tavern.arenas.push(privateListing(pm.mine));
  let lists = s.of('requestAllArenas').length;
  pushPrivate(s, pm, 2);
  await row(page, 204).waitFor();
  assert.ok(s.of('requestAllArenas').length > lists);

  lists = s.of('requestAllArenas').length;
  pm.mine = null;
  tavern.arenas = tavern.arenas.filter((a) => a.id !== 204);
  pushPrivate(s, pm, 2 | 16, 'Your private match has ended.');
  await row(page, 204).waitFor({ state: 'detached' });
  assert.ok(s.of('requestAllArenas').length > lists);

  pm.mine = privateMatch({ arenaId: 203, isHost: false, host: 'Ann' });
  tavern.arenas.push(privateListing(pm.mine));
  pushPrivate(s, pm, 2 | 4, 'Ann invites you to a private match.');
  const card = page.locator('.pm-invite-card.classic');
  await card.waitFor();
  assert.equal(await card.locator('.pm-invite-note').textContent(), 'Ann invites you to a private match.');
  assert.equal(await row(page, 203).count(), 0, 'the card is not lost to a rebuild');
  const entered = s.next((m) => m.type === 'enterWorld' && m.worldId === 203, { timeoutMs: 8000 });
  await card.locator('button.pm-invite-join').click();
  assert.equal((await entered).worldId, 203);
  assert.equal(await page.locator('.pm-invite-card').count(), 0);
});

test('Enter on a row selects it, its Join enters; a refusal shows in the status line', async (t) => {
  const page = await atTavern(t);
  await row(page, 12).focus();
  await page.keyboard.press('Enter');
  assert.equal(await row(page, 12).getAttribute('aria-selected'), 'true');
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.arena')), '12');

  const refused = game.session.next((m) => m.type === 'enterWorld' && m.worldId === 6);
  await row(page, 6).locator('.mw-tv-join').click();
  await refused;
  await page.locator('.mw-tv-status.error').waitFor();
  assert.equal(await statusText(page), 'Moor Hollow is closed for the night.');
  assert.equal(await page.locator('[role="dialog"], [role="alertdialog"]').count(), 0, 'no dialog');

  const entered = game.session.next((m) => m.type === 'enterWorld' && m.worldId === 13);
  await row(page, 13).locator('.mw-tv-join').click();
  await entered;
  assert.match(await statusText(page), /^Entering Cairn Field.*…$/);
  assert.equal(await row(page, 5).locator('.mw-tv-join').evaluate((el) => el.classList.contains('off')), true, 'joins wait while entering');
});

// The server's news redraws the list (the players cell counts anew) while
// the player holds the mouse button on a row: the redraw waits for the
// release, so the click still selects the row, and the news shows after it.
test('news that arrives while a row is held waits: the click selects the row, then the news is drawn', async (t) => {
  const page = await atTavern(t, { style: 'classic', script: countNews });
  const cell = row(page, 12).locator('.mw-tv-players');
  const before = await cell.textContent();
  assert.equal(await row(page, 12).getAttribute('aria-selected'), 'false');
  await pressDuringNews(page, '.mw-tavern [data-arena="12"] .mw-tv-players', game.session,
    arenaNews(tavern, 12, { players: 9 }));
  await page.mouse.up();
  await page.waitForFunction(() => document.querySelector('.mw-tavern [role="option"][data-arena="12"]')?.getAttribute('aria-selected') === 'true',
    null, { timeout: 10000 }).catch(() => assert.fail('the click on the row was lost'));
  await page.waitForFunction((text) => document.querySelector('.mw-tavern [data-arena="12"] .mw-tv-players')?.textContent !== text, before);
  assert.match(await cell.textContent(), /9/);
});

test('the tavern built again on news while a row is held waits for the release: the click goes first and the new tavern shows its choice', async (t) => {
  const page = await atTavern(t, { style: 'classic', script: countNews });
  const s = game.session;
  await page.evaluate(() => {
    window.rowClicks = [];
    document.addEventListener('click', (e) => {
      const pressed = e.target.closest?.('[role="option"]');
      if (pressed) window.rowClicks.push(pressed.dataset.arena);
    }, true);
  });
  await page.hover('.mw-tavern [data-arena="12"] .mw-tv-players');
  await page.mouse.down();
  // The own match, missing from the list: the news builds the tavern again.
  pm.mine = privateMatch({ arenaId: 205, endsAt: Math.floor(Date.now() / 1000) + 600 });
  tavern.arenas.push(privateListing(pm.mine));
  const lists = s.of('requestAllArenas').length;
  const seen = await page.evaluate(() => window.newsSeen);
  pushPrivate(s, pm, 2);
  await s.atLeast('requestAllArenas', lists + 1);
  // The new list read, and the page's next frames drawn: the tavern built on
  // it waits, the row under the hand stays.
  await page.waitForFunction((n) => window.newsSeen > n + 1, seen);
  await page.evaluate(() => new Promise((resolve) => { requestAnimationFrame(() => requestAnimationFrame(resolve)); }));
  assert.equal(await row(page, 205).count(), 0, 'the tavern was built again under the press');
  await page.mouse.up();
  await row(page, 205).waitFor();
  assert.deepEqual(await page.evaluate(() => window.rowClicks), ['12']);
  assert.equal(await row(page, 12).getAttribute('aria-selected'), 'true', 'the tavern built again shows the row pressed chosen');
});

test('the list at rest is not made again by its redraw of every second: only the running match\'s clock is drawn anew', async (t) => {
  const page = await atTavern(t, { style: 'classic' });
  // Each redraw writes Ring of Stones' clock into its row; three new clocks
  // are three redraws. The other rows show nothing that changed.
  const made = await page.evaluate(() => new Promise((resolve) => {
    const list = document.querySelector('.mw-tavern [role="listbox"]');
    const ring = list.querySelector('[role="option"][data-arena="5"]');
    const others = new Set();
    let clocks = 0;
    new MutationObserver((records) => {
      for (const r of records) {
        const row = r.target.closest?.('[role="option"]') ?? r.target;
        if (row === ring) clocks += r.addedNodes.length > 0 && /\d:\d\d/.test(ring.querySelector('.mw-tv-time')?.textContent) ? 1 : 0;
        else others.add(row.dataset?.arena ?? 'the list');
      }
      if (clocks >= 3) resolve([...others]);
    }).observe(list, { childList: true, subtree: true });
  }));
  assert.deepEqual(made, []);
});

test('the whole tavern at rest writes nothing into its page each second but the running match\'s clock', async (t) => {
  const page = await atTavern(t, { style: 'classic' });
  // The tab row is laid out again once, when the spell book is in and
  // Spells is offered: the tavern is at rest after that.
  await page.locator('.mw-tavern .mw-tv-tab-spells').waitFor();
  await page.mouse.move(1, 1);
  // Every change to the screen's elements, texts and attributes over three
  // redraws (three new clocks of Ring of Stones), but that clock's own: its
  // cell and its row's tooltip, which tells the time left too. A text or
  // attribute written again with the same value is a change as well, which
  // the engine lays out and paints anew.
  const written = await page.evaluate(() => new Promise((resolve) => {
    const root = document.querySelector('.mw-tavern');
    const ring = () => root.querySelector('[role="option"][data-arena="5"]');
    const clock = () => ring()?.querySelector('.mw-tv-time');
    const clockOwn = (r) => clock()?.contains(r.target) || (r.target === ring() && r.attributeName === 'title');
    const what = (node) => {
      const el = node.nodeType === 1 ? node : node.parentElement;
      return `${el.tagName.toLowerCase()}.${[...el.classList].join('.')}`;
    };
    const seen = new Set();
    let shown = clock()?.textContent;
    let clocks = 0;
    new MutationObserver((records) => {
      for (const r of records) {
        if (!clockOwn(r)) seen.add(`${r.type}${r.attributeName ? ` ${r.attributeName}` : ''} on ${what(r.target)}`);
      }
      if (clock()?.textContent !== shown && /\d:\d\d/.test(clock()?.textContent)) {
        shown = clock().textContent;
        clocks += 1;
      }
      if (clocks >= 3) resolve([...seen]);
    }).observe(root, { childList: true, subtree: true, attributes: true, characterData: true });
  }));
  assert.deepEqual(written, []);
});

test('"/" focuses the chat field and a "q" typed there stays text; Esc goes back to the Sanctum', async (t) => {
  const page = await atTavern(t);
  await page.getByText('hello all').waitFor();
  await page.locator('.mw-tavern').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('/');
  assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('chat-input')), true);
  await page.keyboard.type('q');
  assert.equal(await page.locator('.mw-tavern .chat-input').inputValue(), 'q');
  assert.equal(await page.locator('.quests-panel').count(), 0);

  await page.locator('.mw-tavern .chat-input').fill('');
  await page.locator('.mw-tavern .chat-input').blur();
  const away = game.session.next((m) => m.type === 'enterWorld' && m.worldId === 0);
  await page.keyboard.press('Escape');
  await away;
  await page.waitForSelector('[data-place="study"]');
});

test('previews: a mouse over a row shows it; a touch hold under the threshold shows none and lets the click through', async (t) => {
  const page = await atTavern(t, { context: { hasTouch: true } });
  await row(page, 5).hover();
  const preview = page.locator('.mw-tv-preview');
  await preview.waitFor();
  assert.equal(await preview.locator('img').getAttribute('src'), '/game-derived/previews/7.webp?v=1');
  const box = await preview.boundingBox();
  assert.ok(box.x >= 8 && box.y >= 8 && box.x + box.width <= 1280 - 8 && box.y + box.height <= 900 - 8, 'kept inside the window');
  await page.mouse.move(2, 2);
  await preview.waitFor({ state: 'hidden' });

  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 60_000);
  const cdp = await page.context().newCDPSession(page);
  // A touch screen's rows are the art's: the second and third are in view.
  const hold = async (id, ms) => {
    const at = await row(page, id).boundingBox();
    const point = { x: at.x + 40, y: at.y + at.height / 2 };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
    await page.clock.runFor(ms);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  };
  await hold(6, 300);
  await page.waitForFunction(() => document.querySelector('[role="option"][data-arena="6"]').getAttribute('aria-selected') === 'true');
  assert.equal(await preview.isHidden(), true);

  // Held long enough, it shows and the click that follows selects nothing.
  await hold(185, 500);
  await preview.waitFor();
  assert.equal(await row(page, 185).getAttribute('aria-selected'), 'false');
  assert.equal(await row(page, 6).getAttribute('aria-selected'), 'true');
  await page.clock.runFor(4000);
  await preview.waitFor({ state: 'hidden' });
});

test('previews: a row the mouse rests on shows its picture once a late previews index comes in', async (t) => {
  let comeIn;
  previews.ready = new Promise((resolve) => { comeIn = resolve; });
  const page = await atTavern(t);
  const preview = page.locator('.mw-tv-preview');
  await row(page, 5).hover();
  // Nothing to show yet: the index is still on its way.
  assert.equal(await preview.isHidden(), true);
  comeIn();
  await preview.waitFor();
  assert.equal(await preview.locator('img').getAttribute('src'), '/game-derived/previews/7.webp?v=1');
  await page.mouse.move(2, 2);
  await preview.waitFor({ state: 'hidden' });
});

test('the tab row holds the offered tabs evenly; the tab actions reach their screens', async (t) => {
  const page = await atTavern(t);
  const tabs = await page.$$eval('.mw-tv-tab', (els) => els.map((e) => ({ id: e.dataset.tab, left: parseFloat(e.style.left), width: parseFloat(e.style.width) })));
  assert.deepEqual(tabs.map((x) => x.id).slice(0, 1), ['matches']);
  for (const id of ['leaderboard', 'feedback', 'quests', 'feats', 'hall', 'calendar', 'settings', 'create']) {
    assert.ok(tabs.some((x) => x.id === id), `${id} is offered`);
  }
  assert.equal(tabs[0].left, 16);
  assert.ok(Math.abs(tabs.at(-1).left + tabs.at(-1).width - 624) < 0.01);
  for (let i = 1; i < tabs.length; i++) assert.ok(Math.abs(tabs[i].left - tabs[i - 1].left - tabs[i - 1].width - 5) < 0.01);
  // Every tab's word shows whole, the longest too, once the page font is in.
  const cut = await page.evaluate(async () => {
    await document.fonts.ready;
    return [...document.querySelectorAll('.mw-tv-tab .mw-plate-label')].filter((l) => {
      const words = document.createRange();
      words.selectNodeContents(l);
      const box = l.getBoundingClientRect();
      const style = getComputedStyle(l);
      const scale = box.width / l.offsetWidth;
      return words.getBoundingClientRect().width > box.width - (parseFloat(style.paddingLeft) + parseFloat(style.paddingRight)) * scale + 0.05;
    }).map((l) => l.textContent);
  });
  assert.deepEqual(cut, []);

  // Quests and Feats lay the Grimoire over the tavern on those tabs.
  const over = page.locator('.mw-grimoire-over');
  await page.locator('.mw-tv-tab[data-tab="quests"]').click();
  await page.locator('.mw-grimoire-over[data-tab="quests"]').waitFor();
  assert.equal(await page.locator('.quests-panel').count(), 0);
  await over.locator('[data-control="back"]').click();
  await over.waitFor({ state: 'detached' });
  const asked = game.session.next((m) => m.type === 'requestFeats' && m.slot === 2, { seen: true });
  await page.locator('.mw-tv-tab[data-tab="feats"]').click();
  await page.locator('.mw-grimoire-over[data-tab="feats"]').waitFor();
  await asked;
  await over.locator('.mw-gr-tile', { hasText: 'Stone Warden' }).waitFor();
  assert.equal(await over.getByText('Feats · Mira').count(), 1);
  assert.equal(await over.locator('.mw-gr-kept').textContent(), 'Earned feats stay with this mage.');
  assert.equal(await page.locator('.feats-panel').count(), 0);
  await over.locator('[data-control="back"]').click();
  await over.waitFor({ state: 'detached' });

  await page.locator('.mw-tv-tab[data-tab="create"]').click();
  await page.locator('.mw-dialog-stage, .whats-new-overlay, [role="dialog"]').first().waitFor();
});

// The server's level board for any class: one row, the player's own.
function answerBoards() {
  game.handle('requestLeaderboard', (m, session) => session.send({
    type: 'leaderboard', classId: m.classId, sort: m.sort, total: 1, minFights: 10, minMatches: 5, age: 0,
    rows: [{ position: 1, name: 'Mira', class: 0, level: 20, team: 1, flags: 1, experience: 5000, kills: 3, deaths: 1, botKills: 2, botDeaths: 0, raises: 0, matches: 2, wins: 1, losses: 1, draws: 0 }],
  }));
}

test('the Leaderboard tab opens the painted board on the hall\'s art, not the plain panel', async (t) => {
  answerBoards();
  const page = await atTavern(t);
  const asked = game.session.next((m) => m.type === 'requestLeaderboard', { seen: true });
  await page.locator('.mw-tv-tab[data-tab="leaderboard"]').click();
  await asked;
  await page.locator('.mw-leaderboard .mw-lb-rows tbody tr').waitFor();
  assert.equal(await page.locator('.mw-leaderboard .mw-lb-rows tbody tr td:nth-child(2)').textContent(), 'Mira');
  assert.equal(await page.locator('.leaderboard .lb-table').count(), 0);
});

test('without the hall\'s art the Leaderboard tab opens the plain panel', async (t) => {
  answerBoards();
  art.hidden = ['/mw-art/sanctum', '/mw-art/hall'];
  const page = await atTavern(t);
  await page.locator('.mw-tv-tab[data-tab="leaderboard"]').click();
  await page.locator('.leaderboard .lb-table tbody tr').waitFor();
  assert.equal(await page.locator('.mw-leaderboard').count(), 0);
});

test('the Feedback tab shows the "!" of a report with news; an administrator also gets the new reports\' pill', async (t) => {
  const admin = ticketSignIn(state, { username: 'alice', anyPassword: true, token: 'tok', flags: 1, extra: () => [statRulesMessage()] });
  game.handle('authenticate', admin);
  game.handle('tokenResume', admin);
  const page = await atTavern(t);
  const mark = page.locator('.mw-tv-tab[data-tab="feedback"] .fb-unread');
  assert.equal(await mark.isHidden(), true);
  game.session.send({ type: 'myFeedback', flags: 2, unread: 1, json: '' });
  await mark.waitFor();
  assert.match(await page.locator('.mw-tv-tab[data-tab="feedback"]').getAttribute('title'), / - A report of yours has a new reply or status$/);

  const pill = page.locator('.mw-tavern .fb-pill');
  assert.equal(await pill.isHidden(), true);
  game.session.send({ type: 'feedbackState', flags: 4, result: 0, newCount: 3, note: 'Bo: the lift sticks', link: '', rows: [] });
  await pill.waitFor();
  assert.equal(await pill.textContent(), '📝 3 new feedback reports');
  await page.locator('.fb-toast', { hasText: 'Bo: the lift sticks' }).waitFor();
});

test('a player\'s tavern voice mark in the online column opens the tavern\'s voice channel', async (t) => {
  const page = await atTavern(t);
  game.session.send({ type: 'voiceState', flags: 8, json: JSON.stringify({ pres: { s: 1, who: [[8, 1]] } }) });
  const mark = page.locator('.mw-tavern [data-player="8"] button.voice-mark-open');
  await mark.waitFor();
  const asked = game.session.next((m) => m.type === 'voiceAction' && m.action === 1, { seen: true });
  await mark.click();
  await asked;
});

test('the tab words step down together, then close up, until each shows whole when the face is drawn wider than the canvas measured it', async (t) => {
  // A face drawn a little wider than the canvas measured it (as the app's
  // own engine draws it), here as room taken from each tab, must not cut
  // "Leaderboard".
  const page = await atTavern(t, { css: '.mw-tavern .mw-tv-tab .mw-plate-label { padding: 0 2px !important; box-sizing: border-box; }' });
  // The last tab row comes with the spell book; its fitting runs once the
  // font is in, on the next frame, before two more frames have passed.
  await page.locator('.mw-tv-tab[data-tab="spells"]').waitFor();
  const labels = await page.evaluate(async () => {
    await document.fonts.ready;
    for (let i = 0; i < 2; i++) await new Promise((r) => requestAnimationFrame(r));
    return [...document.querySelectorAll('.mw-tv-tab .mw-plate-label')].map((l) => ({ text: l.textContent, cut: l.scrollWidth > l.clientWidth + 0.5, size: l.style.fontSize }));
  });
  assert.deepEqual(labels.filter((l) => l.cut).map((l) => l.text), [], 'no tab word is cut');
  assert.equal(new Set(labels.map((l) => l.size)).size, 1, 'the tabs keep one size');
});

test('without the Grimoire art the Quests and Feats tabs open their plain panels', async (t) => {
  art.hidden = ['/mw-art/sanctum', '/mw-art/grimoire'];
  const page = await atTavern(t);
  await page.locator('.mw-tv-tab[data-tab="quests"]').click();
  await page.locator('.quests-panel').waitFor();
  await page.keyboard.press('Escape');
  await page.locator('.quests-panel').waitFor({ state: 'detached' });
  await page.locator('.mw-tv-tab[data-tab="feats"]').click();
  const panel = page.locator('.feats-panel');
  await panel.getByRole('heading', { name: 'Feats of Mira' }).waitFor();
  assert.equal(await panel.locator('.join-strip').count(), 0, 'no join strip on one\'s own feats');
  assert.equal(await page.locator('.mw-grimoire-over').count(), 0);
});

// The online column's names open a person's card.
const personName = (page, name) => page.locator('.mw-tavern .person-name', { hasText: name });

test("a player's name opens their Feats over the tavern with the join strip and their account card; Join enters their arena", async (t) => {
  const page = await atTavern(t);
  // The account-sharing state, as the server sends it once asked.
  accounts.handlers.accountShare({ type: 'accountShare', action: 0 }, game.session);
  const byName = game.session.next((m) => m.type === 'requestFeats' && m.slot === 255);
  const cardAsked = game.session.next((m) => m.type === 'accountShare' && m.action === 8);
  await personName(page, 'Ann').click();
  const over = page.locator('.mw-grimoire-over[data-tab="feats"]');
  await over.waitFor();
  assert.equal((await byName).name, 'Ann');
  assert.equal((await cardAsked).name, 'Ann');
  await over.locator('.mw-gr-tile', { hasText: 'First Blood' }).waitFor();
  assert.equal(await over.getByText('Feats · Ann').count(), 1);
  const off = await over.locator('[data-control^="tab-"]').evaluateAll((els) => els.filter((el) => el.getAttribute('aria-disabled') === 'true' || el.disabled === true).map((el) => el.dataset.control));
  assert.deepEqual(off, ['tab-spells', 'tab-research', 'tab-loadouts', 'tab-appearance', 'tab-quests'], 'the one tab "feats"');
  // The account card's line takes the place of the kept note.
  await over.locator('.mw-gr-kept', { hasText: 'Account zed · also plays Bo' }).waitFor();
  assert.equal(await over.locator('.mw-gr-kept').getAttribute('title'), 'Ann is played by zed, who also plays Bo.');

  const strip = over.locator('.join-strip');
  assert.match(await strip.locator('.join-where').textContent(), /^In .*Ann's Pit/);
  await strip.locator('.join-button').click();
  const entered = game.session.next((m) => m.type === 'enterWorld' && m.worldId === 185);
  const choice = strip.locator('.join-choice.primary');
  await choice.click();
  await entered;
  await over.waitFor({ state: 'detached' });
});

test("without the Grimoire art a player's name opens the feats panel with the join strip", async (t) => {
  art.hidden = ['/mw-art/sanctum', '/mw-art/grimoire'];
  const page = await atTavern(t);
  await personName(page, 'Ann').click();
  const panel = page.locator('.feats-panel');
  await panel.getByRole('heading', { name: 'Feats of Ann' }).waitFor();
  assert.match(await panel.locator('.join-strip .join-where').textContent(), /^In .*Ann's Pit/);
  assert.equal(await panel.locator('.join-strip .join-button').isEnabled(), true);
  assert.equal(await page.locator('.mw-grimoire-over').count(), 0);
});

test('with the tavern art held back the plain page shows, with the same arena selected', async (t) => {
  art.hidden = ['/mw-art/sanctum', '/mw-art/tavern'];
  const page = await atTavern(t, { ready: '[data-place="tavern"] .panel.arena', init: { 'vq.arena': '12' } });
  assert.equal(await page.locator('.panel.arena[data-arena="12"] .arena-pick').getAttribute('aria-pressed'), 'true');
  assert.equal(await page.locator('.mw-tavern').count(), 0);
});

test('on an iPad the tip shows once in each of the first three loads, and never after it was closed', async (t) => {
  const context = { userAgent: IPAD, hasTouch: true };
  const page = await atTavern(t, { context });
  const tip = page.locator('.a2hs-tip');
  assert.equal(await tip.locator('span').textContent(), 'Tip: Share → Add to Home Screen for full screen');
  const shows = [await tip.count()];
  for (let load = 1; load < 4; load++) {
    await toTavern(page, origin.url, { ready: READY });
    shows.push(await tip.count());
  }
  assert.deepEqual(shows, [1, 1, 1, 0]);
  assert.equal(await page.evaluate(() => localStorage.getItem('mw.a2hsTip')), '3');

  const other = await atTavern(t, { context });
  await other.getByRole('button', { name: 'Close the tip' }).click();
  assert.equal(await other.locator('.a2hs-tip').count(), 0);
  assert.equal(await other.evaluate(() => localStorage.getItem('mw.a2hsTip')), 'x');
  await toTavern(other, origin.url, { ready: READY });
  assert.equal(await other.locator('.a2hs-tip').count(), 0);

  const desktop = await atTavern(t);
  assert.equal(await desktop.locator('.a2hs-tip').count(), 0);
});

test('the spells panel: closing with unsaved changes asks and stays open on no; Save sends the new keys', async (t) => {
  // Without the Grimoire's art the Spells tab falls back to the plain panel.
  art.hidden = ['/mw-art/sanctum', '/mw-art/grimoire'];
  const page = await atTavern(t);
  await page.locator('.mw-tv-tab[data-tab="spells"]').click();
  const panel = page.locator('.tavern-spells');
  await panel.waitFor();
  assert.equal(await panel.getAttribute('aria-label'), "Mira's spells");
  assert.equal(await panel.locator('.tavern-spells-save').isDisabled(), true, 'nothing to save yet');
  await panel.locator('.mw-known-chip[data-spell="14"]').click();
  assert.equal(await panel.locator('.tavern-spells-save').isDisabled(), false);

  await panel.locator('.tavern-spells-close').click();
  // Without the dialog art the question is a plain one in the page, under its title.
  assert.equal(await answerDialog(page, false), 'Spells\n\nYour readied spells have changed and are not saved. Close without saving?');
  assert.equal(await panel.count(), 1, 'still open on no');
  assert.equal(await panel.locator('.mw-known-chip[data-spell="14"].readied').count(), 1, 'with the change');

  const saved = game.session.next('saveCharacter');
  await panel.locator('.tavern-spells-save').click();
  const m = await saved;
  assert.deepEqual(m.spellKeys.map((k) => k.spell ?? k), [10, 11, 12, 13, 30, 31, 14, 0, 0, 0, 0, 0, 0, 0]);
  await panel.locator('.tavern-spells-status', { hasText: 'Saved.' }).waitFor();
  assert.equal(await panel.locator('.tavern-spells-save').isDisabled(), true);
  await panel.locator('.tavern-spells-close').click();
  await panel.waitFor({ state: 'detached' });
  assert.equal(await page.locator('.mw-plain-dialog, .mw-dialog-stage').count(), 0, 'nothing to ask once saved');
});

test('a spell list that cannot be had: the Spells tab stays, says why when pressed, and opens the spells once the list loads', async (t) => {
  const SPELLS = 'GET /game-derived/data/spells.json';
  const kept = game.routes[SPELLS];
  game.routes[SPELLS] = { status: 404, body: '' };
  t.after(() => { game.routes[SPELLS] = kept; });
  art.hidden = ['/mw-art/sanctum', '/mw-art/grimoire'];
  const page = await atTavern(t);
  const tab = page.locator('.mw-tv-tab[data-tab="spells"]');
  await tab.click();
  await page.locator('.mw-tv-status.error', { hasText: 'Your spells cannot open' }).waitFor();
  assert.equal(await statusText(page),
    "Your spells cannot open: The server is missing part of the game's files. Reload the page; if it happens again, please tell us on Discord.");
  assert.equal(await page.locator('.tavern-spells').count(), 0);
  game.routes[SPELLS] = kept;
  await tab.click();
  await page.locator('.tavern-spells').waitFor();
});

test('the Spells tab lays the painted Grimoire over the tavern with the tavern tabs; leaving it shows the tavern again', async (t) => {
  const page = await atTavern(t);
  await page.locator('.mw-tv-tab[data-tab="spells"]').click();
  const overlay = page.locator('.mw-grimoire-over');
  await page.locator('.mw-grimoire-over[data-tab="spells"]').waitFor();
  assert.equal(await page.locator('.tavern-spells').count(), 0, 'no plain panel while the Grimoire shows');
  assert.equal(await page.locator(READY).count(), 5, 'the tavern stays under the overlay');
  const off = [];
  for (const tab of ['spells', 'research', 'loadouts', 'appearance', 'quests', 'feats']) {
    if (await overlay.locator(`[data-control="tab-${tab}"]`).evaluate((el) => el.getAttribute('aria-disabled') === 'true' || el.disabled === true)) off.push(tab);
  }
  assert.deepEqual(off, ['research', 'appearance'], 'only the tavern tabs are open');

  // A second press while it is open opens nothing more.
  await page.locator('.mw-tv-tab[data-tab="spells"]').dispatchEvent('click');
  assert.equal(await page.locator('.mw-grimoire-over').count(), 1);

  await overlay.locator('[data-control="back"]').click();
  await overlay.waitFor({ state: 'detached' });
  assert.equal(await page.locator(READY).count(), 5);
  await page.locator('.mw-tv-tab[data-tab="spells"]').click();
  await page.locator('.mw-grimoire-over[data-tab="spells"]').waitFor();
});

test('the painted chat: Lobby, Team, Whispers and Guild tabs; a lobby line is sent and shown as the player\'s own', async (t) => {
  const page = await atTavern(t);
  await page.getByText('hello all').waitFor();
  const tabs = page.locator('.mw-tv-chat-tabs button');
  assert.deepEqual(await tabs.allTextContents(), ['Lobby', 'Team', 'Whispers', 'Guild']);
  assert.deepEqual(await tabs.evaluateAll((all) => all.map((b) => b.disabled)), [false, true, false, true], 'no guild: its tab is off');
  const field = page.locator('.mw-tavern .chat-input');
  assert.equal(await field.getAttribute('placeholder'), 'Message the lobby, or /dm name message…');
  assert.equal(await field.getAttribute('aria-label'), 'Message the lobby');
  const said = game.session.next((m) => m.type === 'chat' && m.text === 'well met');
  await field.fill('well met');
  await field.press('Enter');
  await said;
  await page.locator('.mw-tv-chat-lines .line.own').getByText('well met').waitFor();
  await tabs.nth(2).click();
  assert.equal(await page.locator('.mw-tv-chat-lines').getByText('hello all').count(), 0, 'Whispers shows no lobby line');
});
