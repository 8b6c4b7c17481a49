// The plain tavern end to end: the real front end served by mw-test-origin
// and a scripted game server with an arena list, summaries, a rotation, the
// online list and tavern lines. The shared test arena's files let "Enter
// arena" go all the way into a match.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { countNews, gameSuite, pressDuringNews, toTavern as toTavernAt } from './gamePage.mjs';
import { EVIL } from './kitPage.mjs';
import { arenaHandlers, arenaSite, rotationState } from '../fake-server/arena.mjs';
import {
  arenaNews, arenaSummary, guildStateMessage, onlinePlayer, summaryTeam, tavernArena, tavernHandlers, tavernLine, tavernState,
} from '../fake-server/tavern.mjs';

let tavern;
const site = arenaSite();
const suite = gameSuite({ routes: () => site.routes, music: { Menu: {}, Chat: {}, Play: {} } });

const RING = 'Ring of Stones (Conquest)';

function world() {
  return tavernState({
    arenas: [
      tavernArena(5, 'Ring of Stones', 7, { players: 2 }),
      tavernArena(6, 'Stone Rounds', 7, { flags: 4, players: 0 }),
      tavernArena(185, "Player-made: Ann's Pit", 7, { flags: 128, flags2: 2, about: 'Player-made by Ann - bots off', players: 1 }),
      tavernArena(9, 'Arch Arena', 7, { flags: 64 }),
    ],
    summaries: [
      arenaSummary(5, {
        remaining: 600,
        teams: [summaryTeam({ players: 1, bots: 2, levels: 12, bias: 80 }), summaryTeam({ players: 1, levels: 10, bias: 0 }), summaryTeam({ levels: 20 })],
      }),
    ],
    rotations: [rotationState(6)],
    online: [
      onlinePlayer(7, 'Mira', 255, { class: 2, level: 7 }),
      onlinePlayer(8, 'Ann', 185, { team: 1, level: 12 }),
      onlinePlayer(9, 'Bot', 5, { team: 1, flags: 1 }),
      onlinePlayer(10, 'Kai', 0),
      onlinePlayer(11, 'Zed', 5, { team: 2, class: 3, level: 9 }),
    ],
    backlog: [tavernLine('Bo', 'hello all')],
  });
}

beforeEach(() => {
  site.reset();
  tavern = world();
  suite.ticketAccount({ token: 'tok' });
  const arena = arenaHandlers({});
  suite.handle(tavernHandlers(tavern, { arena: arena.enterWorld }));
});

// A fresh page in the given interface style (none stored for classic), with
// the further stored choices of `init`; page errors fail the test.
const openPage = (t, { style = 'modern', init } = {}) => suite.openPage(t, {
  viewport: { width: 1280, height: 900 },
  ui: style === 'classic' ? null : style,
  init: init && ((extra) => { for (const [k, v] of Object.entries(extra)) localStorage.setItem(k, v); }),
  initArg: init,
});

// Signs in through the host and the password form, then plays slot 2.
async function toTavern(page) {
  await toTavernAt(page, suite.origin.url, { ready: '[data-place="tavern"] .panel.arena' });
  return suite.game.session;
}

const texts = (page, selector) => page.$$eval(selector, (els) => els.map((e) => e.textContent));

test('the Spells button: a spell list that cannot be had says why in the status line; a press once it loads opens the spells', async (t) => {
  const SPELLS = 'GET /game-derived/data/spells.json';
  const kept = suite.game.routes[SPELLS];
  suite.game.routes[SPELLS] = { status: 404, body: '' };
  t.after(() => { suite.game.routes[SPELLS] = kept; });
  const page = await openPage(t);
  await toTavern(page);
  const spells = page.locator('.tavern-page button', { hasText: /^Spells$/ });
  await spells.click();
  const status = page.locator('.tavern-message.error');
  await status.waitFor();
  assert.equal(await status.textContent(),
    "Your spells cannot open: The server is missing part of the game's files. Reload the page; if it happens again, please tell us on Discord.");
  assert.equal(await spells.isEnabled(), true, 'the button stays for another try');
  suite.game.routes[SPELLS] = kept;
  await spells.click();
  await page.locator('.tavern-spells').waitFor();
});

test('Play opens the plain tavern: a card per listing with its match line, and who is online without bots', async (t) => {
  const page = await openPage(t);
  const s = await toTavern(page);
  const enter = s.of('enterWorld').at(-1);
  assert.deepEqual([enter.worldId, enter.name, enter.team], [255, 'Mira', 1]);
  assert.deepEqual(await page.$$eval('.panel.arena', (els) => els.map((e) => e.dataset.arena)), ['5', '6', '185', '9']);
  assert.equal(await page.evaluate(() => window.vqApp.place), 'tavern');

  const ring = '.panel.arena[data-arena="5"]';
  assert.match(await page.textContent(`${ring} .match-line .am-state`), /^Match 1 in progress$/);
  assert.match(await page.textContent(`${ring} .match-line .am-clock`), /^(10:00|9:5\d) left$/);
  assert.deepEqual(await texts(page, `${ring} .team-chip`), ['Cinder Vow 1+2 80%', 'Moon Veil 1 down', 'Reed Vigil 0 100%']);
  assert.equal(await page.textContent(`${ring} .counts`), 'Ring of St · 2 / 12 players (Lv 10–20)');
  assert.equal(await page.textContent(`${ring} .who-is-here`), 'Zed +2 bots');
  assert.equal(await page.getAttribute(`${ring} .who-is-here .who-name`, 'class'), 'who-name t2');

  const made = '.panel.arena[data-arena="185"]';
  assert.equal(await page.textContent(`${made} .arena-name`), "Ann's Pit");
  assert.deepEqual(await texts(page, `${made} .tag`), ['Conquest', 'Player-made', 'No bots']);
  // The match type explains itself: Enter on the focused tag opens the arena types.
  const chip = page.locator(`${made} .mode-chip`);
  assert.deepEqual(await chip.evaluate((el) => [el.getAttribute('role'), el.tabIndex, el.getAttribute('aria-label').endsWith('. Enter for the arena types page.')]), ['button', 0, true]);
  await chip.focus();
  await page.keyboard.press('Enter');
  await page.waitForSelector('.whats-new-overlay .guide');
  await page.keyboard.press('Escape');
  await page.waitForSelector('.whats-new-overlay', { state: 'detached' });
  assert.equal(await page.textContent(`${made} .about`), 'Made by Ann - bots off');
  assert.match(await page.getAttribute(made, 'class'), /\bvariant player-made\b/);
  assert.equal(await page.textContent('.panel.arena[data-arena="6"] .rotation-tag'), 'Rotation');
  assert.match(await page.textContent('.panel.arena[data-arena="6"] .rotation-line'), /left on Ring of Stones$/);
  assert.match(await page.getAttribute('.panel.arena[data-arena="9"]', 'class'), /\bgod-blocked\b/);

  assert.equal(await page.textContent('.online-heading'), 'Online (4)');
  assert.deepEqual(await texts(page, '.online-list .person-name'), ['Mira', 'Ann', 'Zed', 'Kai']);
  assert.deepEqual(await texts(page, '.online-list .person-where'), [' Tavern', " Player-made: Ann's Pit (Conquest) · Cinder Vow", ` ${RING} · Moon Veil`, ' Sanctum']);
  assert.equal(await s.next('requestAllPlayers', { seen: true }).then((m) => m.type), 'requestAllPlayers', 'the page asks for every player');
  await page.getByText('hello all').waitFor();
});

// A card is a group: its name is the button that selects it, and the tags
// stand beside that button, so no control holds another; the card is redrawn
// every second in place, so a focused tag keeps the focus and its pop-up.
test('an arena card: its name selects it, and a focused tag keeps the focus through the redraws', async (t) => {
  const page = await openPage(t);
  await toTavern(page);
  const ring = '.panel.arena[data-arena="5"]';
  const nested = await page.$$eval('.panel.arena', (cards) => cards.map((el) => [
    el.getAttribute('role'), el.hasAttribute('tabindex'),
    el.querySelectorAll(':is(button, a, summary, [role="button"], [tabindex]) :is(button, a, summary, [role="button"], [tabindex])').length,
  ]));
  assert.deepEqual(nested, [['group', false, 0], ['group', false, 0], ['group', false, 0], ['group', false, 0]]);
  const stone = page.locator('.panel.arena[data-arena="6"] button.arena-pick');
  assert.equal(await stone.textContent(), 'Stones Rotation');
  await stone.focus();
  await page.keyboard.press('Enter');
  assert.equal(await stone.getAttribute('aria-pressed'), 'true');
  assert.equal(await page.getAttribute(`${ring} button.arena-pick`, 'aria-pressed'), 'false');
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.arena')), '6');
  // Tab goes from a card's name to the match-type tag beside it.
  await page.focus(`${ring} button.arena-pick`);
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate((sel) => document.activeElement.matches(`${sel} .mode-chip`), ring), true);
  await page.waitForSelector('.mode-pop');
  // A mark the page's markup does not show: the very element, not a copy.
  await page.evaluate(() => { document.activeElement.heldInTest = true; });
  const clock = `${ring} .am-clock`;
  for (let i = 0; i < 2; i++) {
    const was = await page.textContent(clock);
    await page.waitForFunction(([sel, text]) => document.querySelector(sel)?.textContent !== text, [clock, was]);
  }
  assert.equal(await page.evaluate(() => document.activeElement?.heldInTest), true, 'the same tag keeps the focus');
  assert.equal(await page.locator('.mode-pop').count(), 1, 'its explanation stays open');
});

// The server's news redraws the cards (the counts line anew) while the
// player holds the mouse button on a card's line: the redraw waits for the
// release, so the click still selects the card, and the news shows after it.
test('news that arrives while a card is held waits: the click selects the card, then the news is drawn', async (t) => {
  const page = await openPage(t);
  await page.addInitScript(countNews);
  const s = await toTavern(page);
  const card = '.panel.arena[data-arena="185"]';
  assert.doesNotMatch(await page.getAttribute(card, 'class'), /\bselected\b/);
  const before = await page.textContent(`${card} .counts`);
  await pressDuringNews(page, `${card} .counts`, s, arenaNews(tavern, 185, { players: 7 }));
  await page.mouse.up();
  await page.waitForSelector(`${card}.selected`, { timeout: 10000 }).catch(() => assert.fail('the click on the card was lost'));
  await page.waitForFunction(([sel, text]) => document.querySelector(sel)?.textContent !== text, [`${card} .counts`, before]);
  assert.match(await page.textContent(`${card} .counts`), / 7 \/ /);
});

test('while the tavern shows the summaries are watched and the states asked every 4 s; "Change character" goes back', async (t) => {
  const page = await openPage(t);
  await page.clock.install();
  const s = await toTavern(page);
  await s.next((m) => m.type === 'watchArenas' && m.on === 1, { seen: true });
  // The clock runs on until the pause is made, a round trip later: the pause
  // must lie past whatever that takes on a busy machine, or it would lie in
  // the page's past. Asks the jump fires count before `before` is read.
  const now = await page.evaluate(() => Date.now());
  await page.clock.pauseAt(now + 5000);
  const asked = () => s.of('requestArenaStatus').length;
  // A message sent after the clock ran shows that everything before it arrived.
  const settle = async () => {
    const marker = page.evaluate(() => window.vqApp.client.conn.send({ type: 'requestAllPlayers' }));
    const seen = s.of('requestAllPlayers').length;
    await marker;
    await s.next(() => s.of('requestAllPlayers').length > seen, { seen: true });
  };
  await settle();
  const before = asked();
  await page.clock.runFor(40_000);
  await settle();
  assert.equal(asked() - before, 10, 'ten asks in forty seconds');

  await page.click('[data-menu="account"] .tb-menu-btn');
  await page.click('[data-menu="account"] .tb-item:text-is("Change character")');
  await page.waitForSelector('[data-place="study"]');
  const back = s.of('enterWorld').at(-1);
  assert.deepEqual([back.worldId, back.team, back.name], [0, 0, '']);
  assert.deepEqual(s.of('watchArenas').map((m) => m.on), [1, 0], 'watching ends with the tavern');
  await settle();
  const after = asked();
  await page.clock.runFor(8000);
  await settle();
  assert.equal(asked(), after, 'no asking once gone');
});

test('a chat line shows as the player\'s own; the "Chat to" target; markup in chat is only text', async (t) => {
  tavern.backlog.push(tavernLine('<b>Eve</b>', EVIL));
  const page = await openPage(t);
  const s = await toTavern(page);
  assert.equal(await page.isHidden('select.chat-to'), true, 'no guild: only All, hidden');
  await page.fill('input.chat-input', 'hi all');
  await page.press('input.chat-input', 'Enter');
  const chat = await s.next('chat', { seen: true });
  assert.deepEqual([chat.text, chat.chatType], ['hi all', 0]);
  const own = page.locator('.tavern-lines .line.own');
  await own.waitFor();
  assert.equal(await own.locator('.name').textContent(), 'Mira');
  assert.equal(await own.locator('.who').textContent(), ' Mindweaver 7');
  assert.equal(await own.locator('.text').textContent(), 'hi all');

  const evil = page.locator('.tavern-lines .line', { hasText: '<b>Eve</b>' });
  assert.equal(await evil.locator('.text').textContent(), EVIL);
  assert.equal(await page.locator('.tavern-lines img, .tavern-lines b').count(), 0);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);

  s.send(guildStateMessage());
  await page.waitForSelector('select.chat-to:not([hidden])');
  assert.deepEqual(await texts(page, 'select.chat-to option'), ['All', 'Guild']);
  await page.selectOption('select.chat-to', 'guild');
  assert.equal(await page.getAttribute('input.chat-input', 'placeholder'), 'Say something to your guild');
  assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('chat-input')), true, 'the field takes the focus');
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.chat.to')), 'guild');
  await page.fill('input.chat-input', 'hello');
  await page.press('input.chat-input', 'Enter');
  await page.fill('input.chat-input', '/dm Ann hi');
  await page.press('input.chat-input', 'Enter');
  await s.next((m) => m.type === 'chat' && m.text === '/dm Ann hi', { seen: true });
  assert.deepEqual(s.of('chat').map((m) => m.text), ['hi all', '/g hello', '/dm Ann hi']);
  assert.equal(await page.locator('.tavern-lines .line.own').count(), 1, 'commands are not shown as said lines');

  s.send(guildStateMessage({ archived: true }));
  await page.waitForSelector('select.chat-to[hidden]', { state: 'attached' });
  assert.equal(await page.getAttribute('input.chat-input', 'placeholder'), 'Say something, or /dm name message');
});

test('the team and bots choices are stored, and "Enter arena" takes the chosen order into the arena', async (t) => {
  const page = await openPage(t);
  const s = await toTavern(page);
  await page.click('.panel.arena[data-arena="5"]');
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.arena')), '5');
  assert.deepEqual(await texts(page, '.team-button'), ['Cinder  3/4', 'Veil  1/4', 'Reed  0/4']);
  await page.click('.team-button[data-team="2"]');
  assert.deepEqual(await page.evaluate(() => [localStorage.getItem('vq.team'), localStorage.getItem('vq.teamAuto')]), ['2', '']);
  assert.equal(await page.textContent('.join-status'), `${RING} · Moon Veil`);
  await page.uncheck('input[name="bot-fill"]');
  assert.deepEqual(await page.evaluate(() => [localStorage.getItem('vq.botFill'), window.vqApp.client.botFill]), ['0', false]);

  await page.click('button.enter-arena');
  await page.waitForFunction(() => window.vqApp.place === 'arena', undefined, { timeout: 20_000 });
  const enter = s.of('enterWorld').at(-1);
  assert.deepEqual([enter.worldId, enter.team, enter.name], [5, 2, 'Mira']);
  assert.equal(s.of('botPreference').at(-1).fill, 0);
});

test('refusals show in the error line: the Arch Magus arena before anything is sent, the server\'s in its words', async (t) => {
  tavern.refuse[5] = 'That arena is full.';
  const page = await openPage(t);
  const s = await toTavern(page);
  await page.click('.panel.arena[data-arena="9"]');
  await page.click('button.enter-arena');
  assert.equal(await page.textContent('.join-error'), 'Only Arch Magus characters can enter the Arch Magus Arena.');
  assert.equal(s.of('enterWorld').some((m) => m.worldId === 9), false);

  await page.click('.panel.arena[data-arena="5"]');
  await page.click('button.enter-arena');
  await page.waitForFunction(() => document.querySelector('.join-error')?.textContent === 'That arena is full.', undefined, { timeout: 20_000 });
  assert.equal(await page.isEnabled('button.enter-arena'), true, 'the player may try again');
  assert.equal(await page.evaluate(() => window.vqApp.place), 'tavern');
});

test('in the classic style without tavern art the plain page shows, with the remembered arena selected', async (t) => {
  const page = await openPage(t, { style: 'classic', init: { 'vq.arena': '6' } });
  await toTavern(page);
  assert.equal(await page.getAttribute('.panel.arena.selected', 'data-arena'), '6');
  assert.match(await page.textContent('.join-status'), /^Stone Rounds · /);
});
