// The Sanctum and character creation in the real app: mw-test-origin in
// front of the fake game server, which keeps the account's characters and
// serves the painted screens' art (or, switched off, none: the plain forms).
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { WAIT, countNews, gameSuite, nextImageSource } from './gamePage.mjs';
import { artRoutes, mwArtRoutes } from '../fake-server/art.mjs';
import { bodyPackSite } from '../web/engine/src/fixtures/artPacks.js';
import { acceptSignIn, statsRow, worlds } from '../fake-server/scripts.mjs';
import { tavernLine } from '../fake-server/tavern.mjs';
import { withStats } from '../fake-server/spellbook.mjs';

const art = { art: true, hidden: [] };
const MARKUP = '<b>Zed</b>';

// The Rune-Weaver's body pack, served only while a test asks for it (the
// other tests draw the screen art's figures).
const bodies = { on: false };
const bodyRoutes = () => Object.fromEntries(Object.entries(artRoutes(bodyPackSite({ mages: ['female'] })))
  .map(([route, answer]) => [route, () => (bodies.on ? answer : { status: 404, body: 'not found' })]));

const suite = gameSuite({ routes: () => ({ ...mwArtRoutes(art), ...bodyRoutes() }) });

beforeEach(() => {
  art.art = true;
  art.hidden = [];
  bodies.on = false;
  suite.handle({ authenticate: acceptSignIn({ username: 'alice' }), enterWorld: worlds() });
});

// The account's characters for this test; `flags` are the sign-in's account
// flags (2 Arch Magus tester, 8 Druid, 16 Bard).
function account(characters = {}, { flags = 0, ...options } = {}) {
  const store = suite.characters(characters, { mages: { seer: 4, female: 2, warden: 3 }, tones: { fair: 2 }, ...options });
  suite.game.handle('authenticate', acceptSignIn({ username: 'alice', flags }));
  return store;
}

// A fresh page signed in as alice in the given interface style, at the
// Sanctum.
const signedIn = (t, options) => suite.atSanctum(t, options);

// The request to enter the tavern (world 255), once the page sends it.
const tavernAsked = () => suite.game.session.next((m) => m.type === 'enterWorld' && m.worldId === 255, { seen: true });

const control = (page, id) => page.locator(`[data-control="${id}"]`);
const disabled = (page, id) => control(page, id).evaluate((el) => el.disabled);
const alcove = (page, i) => page.locator(`.mw-alcove-hit[data-alcove="${i}"]`);
const alcoveTexts = (page) => page.$$eval('.mw-alcove-name, .mw-alcove-line', (els) => els.map((e) => e.textContent));
const status = (page) => page.locator('.mw-sanctum-status');

test('an empty account in the painted Sanctum: empty alcoves, nothing to enter or delete, "create" in slot 0', async (t) => {
  const store = account();
  const page = await signedIn(t);
  assert.deepEqual(await page.$$eval('.mw-alcove-name', (els) => els.map((e) => e.textContent)), ['Empty', 'Empty', 'Empty', 'Empty']);
  assert.equal(await alcove(page, 0).getAttribute('aria-label'), 'Empty alcove: create a mage');
  assert.equal(await disabled(page, 'enter'), true);
  assert.equal(await control(page, 'enter').getAttribute('title'), 'Choose a mage first');
  assert.equal(await disabled(page, 'delete'), true);
  assert.equal(await disabled(page, 'prev'), true, 'the first page');
  assert.equal(await disabled(page, 'next'), false);
  assert.equal(await page.evaluate(() => window.vqApp.place), 'study');

  await control(page, 'create').click();
  await page.waitForSelector('.mw-new-mage[data-place="study"]');
  await page.fill('input.mw-new-name', 'Mira');
  await control(page, 'create').click();
  await page.waitForSelector('.mw-sanctum[data-place="study"]');
  const saved = store.received.find((m) => m.type === 'saveCharacter');
  assert.deepEqual([saved.slot, saved.name, saved.class, saved.level], [0, 'Mira', 0, 1]);
  await page.waitForFunction(() => document.querySelector('.mw-alcove-name')?.textContent === 'Mira');
  assert.equal(await alcove(page, 0).getAttribute('aria-pressed'), 'true', 'the new mage is selected');
});

test('an administrator in the painted Sanctum sees the new feedback reports\' pill and toasts; a player none', async (t) => {
  account({}, { flags: 1 });
  const page = await signedIn(t);
  const pill = page.locator('.mw-sanctum .fb-pill');
  assert.equal(await pill.isHidden(), true);
  suite.game.session.send({ type: 'feedbackState', flags: 4, result: 0, newCount: 2, note: 'Bo: the lift sticks', link: '', rows: [] });
  await pill.waitFor();
  assert.equal(await pill.textContent(), '📝 2 new feedback reports');
  await page.locator('.fb-toast', { hasText: 'Bo: the lift sticks' }).waitFor();

  account();
  const player = await signedIn(t);
  assert.equal(await player.locator('.fb-notice').count(), 0);
});

test('an empty account in the plain list: eight new-character panels, and Log out', async (t) => {
  account();
  art.art = false;
  const page = await signedIn(t, { painted: false });
  assert.deepEqual(await page.$$eval('.mw-slot-new', (els) => els.map((e) => [e.dataset.slot, e.textContent])),
    [0, 1, 2, 3, 4, 5, 6, 7].map((slot) => [String(slot), '+ New character']));
  assert.equal(await page.textContent('.mw-sanctum-page h1'), 'Choose a character');
  await page.click('.mw-log-out');
  await page.getByText('Logged out.').waitFor();
  assert.equal(await page.evaluate(() => window.vqApp.client), undefined);
});

test('the plain Sanctum holds the tavern panel: it watches the tavern while shown and says how to chat', async (t) => {
  account({ 0: { name: 'Ash', class: 0, level: 3 } });
  art.art = false;
  const page = await signedIn(t, { painted: false });
  const side = page.locator('.mw-sanctum-plain aside.study-tavern');
  assert.equal(await side.getAttribute('aria-label'), 'The tavern: who is online and its chat');
  assert.equal(await side.locator('.study-chat-hint').textContent(), 'Pick a character to chat: Play takes you into the tavern.');
  assert.equal((await suite.game.session.next((m) => m.type === 'watchTavern', { seen: true })).on, 1);
  suite.game.session.send(tavernLine('Bo', 'hello there', { at: Math.floor(Date.now() / 1000) }));
  await side.locator('.tavern-lines').getByText('hello there').waitFor();
  await page.click('.mw-log-out');
  await page.getByText('Logged out.').waitFor();
  assert.equal(await page.locator('.study-tavern').count(), 0, 'gone with the Sanctum');
});

test('a level-synced mage reads "Lv 10 (24)"; a locked Arch Magus is selected but not entered', async (t) => {
  const store = account({
    0: { name: 'Mira', class: 0, level: 10, realLevel: 24 },
    1: { name: 'Zed', class: 4, level: 50 },
    2: { name: MARKUP, level: 5 },
  });
  const page = await signedIn(t);
  await page.waitForFunction((name) => document.querySelectorAll('.mw-alcove-name')[2]?.textContent === name, MARKUP);
  assert.equal(await page.locator('.mw-sanctum b').count(), 0, 'a name is set as text, never parsed');
  await page.waitForFunction(() => document.querySelectorAll('.mw-alcove-line')[0]?.textContent.endsWith('Lv 10 (24)'));
  assert.equal(await alcove(page, 0).getAttribute('title'),
    'Select Mira (double-click to enter)\nLevel-synced: playing as level 10 (real level 24); changed with Play as');

  await alcove(page, 1).click();
  assert.equal(await alcove(page, 1).getAttribute('aria-pressed'), 'true');
  const locked = 'Locked until the next Arch Magus Arena event (kept; it plays again while one runs)';
  assert.equal(await alcove(page, 1).getAttribute('aria-label'), `Zed, Arch Magus, level 50 (${locked})`);
  assert.equal(await disabled(page, 'enter'), true);
  assert.equal(await control(page, 'enter').getAttribute('title'), locked);
  assert.equal(await page.locator('.mw-alcove-figure').nth(1).evaluate((el) => el.classList.contains('locked')), true);
  await alcove(page, 1).dblclick();
  await page.keyboard.press('Enter');
  assert.equal(suite.game.session.of('enterWorld').length, 0, 'no entry was asked for');
  assert.equal(await page.evaluate(() => window.vqApp.place), 'study');
  assert.equal(store.characters[1].name, 'Zed');
});

test('the Sanctum shown again on an event while an alcove is held waits for the release: the click chooses the mage pressed', async (t) => {
  account({ 0: { name: 'Mira', level: 10 }, 1: { name: 'Bo', level: 12 } });
  const page = await signedIn(t, { init: countNews });
  const s = suite.game.session;
  await page.waitForFunction(() => document.querySelectorAll('.mw-alcove-name')[1]?.textContent === 'Bo');
  assert.equal(await alcove(page, 0).getAttribute('aria-pressed'), 'true');
  await page.evaluate(() => { document.querySelector('.mw-sanctum').dataset.first = 'yes'; });
  await alcove(page, 1).hover();
  await page.mouse.down();
  // An Arch Magus Arena event starts: the Sanctum is made again, its slots
  // asked for anew.
  const asked = s.of('requestCharacterInSlot').length;
  const seen = await page.evaluate(() => window.newsSeen);
  const nowS = Math.floor(Date.now() / 1000);
  s.send({ type: 'godEvent', phase: 1, flags: 0, endsAt: nowS + 7200, capAt: 0, nextStartsAt: 0, nextEndsAt: 0, title: 'Winter Gods', nextTitle: '' });
  await s.atLeast('requestCharacterInSlot', asked + 8);
  // The answers read, and the page's next frames drawn: the new Sanctum
  // waits, the alcove under the hand stays.
  await page.waitForFunction((n) => window.newsSeen >= n + 9, seen);
  await page.evaluate(() => new Promise((resolve) => { requestAnimationFrame(() => requestAnimationFrame(resolve)); }));
  assert.equal(await page.locator('.mw-sanctum[data-first="yes"]').count(), 1, 'the Sanctum was made again under the press');
  await page.mouse.up();
  await page.locator('.mw-sanctum[data-first="yes"]').waitFor({ state: 'detached' });
  await page.locator('.mw-sanctum .mw-alcove-hit[data-alcove="1"]').waitFor();
  assert.equal(await alcove(page, 1).getAttribute('aria-pressed'), 'true', 'the mage pressed is the one chosen');
});

test('paging: the selected mage\'s page first, the arrow keys across pages, the numerals marking the page', async (t) => {
  account({ 1: { name: 'Ash', level: 3 }, 5: { name: 'Bryn', class: 3, level: 4 } });
  const page = await signedIn(t);
  const numerals = () => page.$$eval('.mw-page-numeral', (els) => els.map((e) => [e.textContent, e.classList.contains('current')]));
  assert.deepEqual(await numerals(), [['I', true], ['II', false]]);
  assert.equal(await alcove(page, 1).getAttribute('aria-pressed'), 'true', 'the first filled slot');

  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await numerals(), [['I', false], ['II', true]], 'from the last filled slot of page one to page two');
  assert.equal(await alcove(page, 1).getAttribute('aria-pressed'), 'true', 'slot 5 is alcove 2 of page two');
  await page.waitForFunction(() => document.querySelectorAll('.mw-alcove-name')[1]?.textContent === 'Bryn');
  assert.equal(await disabled(page, 'next'), true);
  await page.keyboard.press('ArrowRight');
  assert.deepEqual(await numerals(), [['I', true], ['II', false]], 'wrapping to the first');
  await page.keyboard.press('PageDown');
  assert.deepEqual(await numerals(), [['I', false], ['II', true]]);
  await page.keyboard.press('PageUp');

  // Enter asks to enter the tavern with the selected mage.
  await page.keyboard.press('Enter');
  const entered = await tavernAsked();
  assert.deepEqual([entered.worldId, entered.name], [255, 'Ash']);
});

test('the painted delete question: the name in another case with blanks confirms; a refusal shows in the question', async (t) => {
  let refuse = 'Mira is leading a guild: hand it over first.';
  const store = account({ 2: { name: 'Mira', class: 2, level: 7 } }, { refuse: { deleteOwnCharacter: () => refuse } });
  const page = await signedIn(t);
  await page.keyboard.press('Delete');
  const field = page.locator('.mw-question-field');
  await field.waitFor();
  assert.equal(await page.textContent('.mw-question-line'), 'Mira — Mindweaver · Lv 7');
  await field.fill('Mir');
  assert.equal(await disabled(page, 'confirm-delete'), true);
  await field.fill('  mIRA ');
  assert.equal(await disabled(page, 'confirm-delete'), false);
  assert.equal(await alcove(page, 2).evaluate((el) => el.inert), true, 'the alcoves are inert meanwhile');

  await control(page, 'confirm-delete').click();
  await page.locator('.mw-question-status.error').getByText(refuse).waitFor();
  assert.equal(await disabled(page, 'confirm-delete'), false, 'the player may try again');

  refuse = undefined;
  await field.press('Enter');
  await status(page).getByText('Mira was deleted.').waitFor();
  const sent = store.received.filter((m) => m.type === 'deleteOwnCharacter').at(-1);
  assert.deepEqual([sent.slot, sent.confirm, sent.name], [2, 1, 'mIRA'], 'sent trimmed');
  assert.equal(store.characters[2], undefined);
  // The alcoves are drawn again from the new list, which may come after the
  // answer's status line.
  const names = () => page.$$eval('.mw-alcove-name', (els) => els.map((e) => e.textContent));
  await page.waitForFunction(() => [...document.querySelectorAll('.mw-alcove-name')].every((e) => e.textContent === 'Empty'), null, WAIT)
    .catch(async (e) => { throw new Error(`${e.message}; the alcoves read ${JSON.stringify(await names())}`); });
  assert.deepEqual(await names(), ['Empty', 'Empty', 'Empty', 'Empty']);
});

test('a plain card: level, health, spell points, experience and record; markup in a name stays text; the card plays', async (t) => {
  account({
    0: withStats({ name: 'Ash', class: 0, level: 10, experience: 265000, spellPicks: 2, statPoints: 1 }),
    // A name field holds 20 bytes: short markup that would show bold.
    3: { name: MARKUP, class: 4, level: 50 },
  }, { stats: [statsRow({ slot: 0, name: 'Ash', matches: 4, wins: 3, losses: 1 })] });
  art.art = false;
  const page = await signedIn(t, { painted: false });
  const card = page.locator('.mw-card[data-slot="0"]');
  assert.equal(await card.locator('.mw-card-level').textContent(), 'Level 10 Elementalist  ·  74 HP  ·  31.05 SP');
  assert.equal(await card.locator('.mw-exp-bar').getAttribute('title'), '35,000 / 70,000 to level 11');
  assert.equal(await card.locator('.mw-exp-bar').getAttribute('aria-valuenow'), '50');
  assert.equal(await card.locator('.mw-card-exp').textContent(), '265,000 experience, 35,000 to level 11  ·  Wandering Archmage');
  await card.locator('.mw-card-record').getByText('3 wins · 1 loss · 75% won').waitFor();
  assert.deepEqual(await card.locator('.mw-card-note').allTextContents(), ['2 spell list picks - new spells to research', '1 stat point to spend']);
  assert.deepEqual(await card.locator('.mw-card-buttons button').allTextContents(),
    ['Play', 'Spellbook', 'Stats', 'Appearance', 'Spell skin', 'Feats', 'Chronicle', 'Play as: 10', 'Delete']);

  const god = page.locator('.mw-card[data-slot="3"]');
  assert.equal(await god.locator('.mw-card-name').textContent(), MARKUP);
  assert.equal(await god.locator('.mw-card-name b').count(), 0, 'set as text, never parsed');
  assert.equal(await god.locator('.mw-card-record').textContent(), 'Not counted (Arch Magus)');
  assert.equal(await god.locator('.mw-card-play').textContent(), 'Locked');
  assert.deepEqual(await god.locator('.mw-card-buttons button').allTextContents(),
    ['Locked', 'Spellbook', 'Stats', 'Appearance', 'Spell skin', 'Feats', 'Delete'], 'no level sync or Chronicle for an Arch Magus');
  assert.equal(await page.locator('.mw-slot-new').count(), 6);

  // A press on one of the card's buttons does only that.
  await card.locator('.mw-card-delete').click();
  await page.locator('.mw-delete-dialog').waitFor();
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.mw-delete-dialog').count(), 0);
  assert.equal(suite.game.session.of('enterWorld').length, 0);
  await card.locator('.mw-card-name').click();
  assert.equal((await tavernAsked()).name, 'Ash');
});

test('the plain delete dialog: another case with blanks enables Delete, a refusal is shown, success lists the rest', async (t) => {
  let refuse = 'Not now.';
  const store = account({ 1: { name: 'Bryn', class: 3, level: 12 } }, { refuse: { deleteOwnCharacter: () => refuse } });
  art.art = false;
  const page = await signedIn(t, { painted: false });
  await page.click('.mw-card[data-slot="1"] .mw-card-delete');
  const dialog = page.locator('.mw-delete-dialog');
  assert.equal(await dialog.locator('h2').textContent(), 'Delete Bryn?');
  assert.equal(await dialog.locator('.mw-confirm-body p').first().textContent(), 'Bryn — Warden · Level 12');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Cancel', 'the focus starts on Cancel');
  const act = dialog.locator('.mw-confirm-act');
  await dialog.locator('input').fill('bryn ');
  assert.equal(await act.isDisabled(), false);
  await act.click();
  await dialog.locator('.mw-confirm-status.error').getByText('Not now.').waitFor();
  await dialog.locator('input').fill(' BRYN');
  assert.equal(await dialog.locator('.mw-confirm-status').textContent(), '', 'typing clears the status');
  refuse = undefined;
  await act.click();
  await page.locator('.mw-sanctum-message').getByText('Bryn was deleted.').waitFor();
  assert.equal(store.characters[1], undefined);
  assert.equal(await page.locator('.mw-slot-new').count(), 8);
});

test('painted creation: four classes without permissions, names refused before sending, a female mage sends model 3', async (t) => {
  const store = account();
  const page = await signedIn(t);
  await control(page, 'create').click();
  await page.waitForSelector('.mw-new-mage');
  assert.deepEqual(await page.$$eval('.mw-class-plate', (els) => els.map((e) => [e.dataset.control, e.dataset.class])),
    [['class-invoker', '0'], ['class-scholar', '2'], ['class-keeper', '1'], ['class-warden', '3']]);
  assert.equal(await page.textContent('.mw-class-description'), 'Elementalist — Elemental destruction. The frailest body, the hardest hitter.');

  const refusal = 'Names are 3-11 letters or digits, starting with a letter, with at most one underscore.';
  for (const name of ['Mo', '1abc', 'ab__c']) {
    await page.fill('input.mw-new-name', name);
    assert.equal(await page.textContent('.mw-new-status'), refusal, name);
    await page.press('input.mw-new-name', 'Enter');
  }
  assert.equal(store.received.filter((m) => m.type === 'saveCharacter').length, 0, 'nothing was sent');
  await page.fill('input.mw-new-name', 'Wren');
  assert.equal(await page.textContent('.mw-new-status'), 'Name available');

  await page.click('.mw-class-plate[data-class="3"]');
  assert.equal(await page.textContent('.mw-class-summary'), 'Health 32 • Spell points 5.75 at level 1');
  await control(page, 'female').click();
  assert.equal(await page.textContent('.mw-new-caption'), 'Rune-Weaver', 'the filter chose the first female mage');
  await page.click('.mw-new-tone[data-tone="fair"]');
  await control(page, 'create').click();
  await page.waitForSelector('.mw-sanctum');
  const saved = store.received.find((m) => m.type === 'saveCharacter');
  assert.deepEqual([saved.name, saved.class, saved.model], ['Wren', 3, 3]);
  const looks = store.received.filter((m) => m.type === 'appearanceAction').map((m) => [m.action, m.id]);
  assert.deepEqual(looks, [[3, 'fair']], 'the Rune-Weaver is the default of model 3: only the tone is asked for');
});

test('painted creation: a mage with a body pack walks, a step every 160 ms, and keeps walking when turned', { timeout: 120000 }, async (t) => {
  bodies.on = true;
  account();
  const page = await signedIn(t);
  await control(page, 'create').click();
  await page.waitForSelector('.mw-new-mage');
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 60000);
  await control(page, 'female').click();
  assert.equal(await page.textContent('.mw-new-caption'), 'Rune-Weaver');
  const figure = '.mw-new-figure';
  // The mage shown before may still be up until the chosen one's pack is drawn.
  const seen = [await nextImageSource(page, figure, '', 'data:image/png')];
  for (let step = 1; step < 3; step++) {
    const next = nextImageSource(page, figure, seen.at(-1));
    await page.clock.runFor(160);
    seen.push(await next);
  }
  assert.ok(seen.every((src) => src.startsWith('data:image/png')), 'drawn from the body pack');
  assert.equal(new Set(seen).size, 3, 'each step its own picture');
  const turned = nextImageSource(page, figure, seen.at(-1));
  await page.keyboard.press(']');
  const side = await turned;
  const next = nextImageSource(page, figure, side);
  await page.clock.runFor(160);
  assert.notEqual(await next, side, 'the turned figure walks on');
});

test('painted creation with all three extra classes: seven buttons in two rows of four', async (t) => {
  account({}, { flags: 2 | 8 | 16 });
  const page = await signedIn(t);
  await control(page, 'create').click();
  await page.waitForSelector('.mw-new-mage');
  const plates = await page.$$eval('.mw-class-plate', (els) => els.map((e) => [e.dataset.class, e.style.left, e.style.top, e.style.width, e.querySelector('.mw-plate-sub').textContent]));
  assert.deepEqual(plates, [
    ['0', '32px', '156px', '86px', ''], ['2', '124px', '156px', '86px', ''], ['1', '216px', '156px', '86px', ''], ['3', '308px', '156px', '86px', ''],
    ['5', '32px', '206px', '86px', 'Trial'], ['6', '124px', '206px', '86px', 'Trial'], ['4', '216px', '206px', '86px', 'Tester'],
  ]);
  await page.click('.mw-class-plate[data-class="4"]');
  assert.equal(await page.textContent('.mw-class-summary'), 'Level 50 • Health 668 • Spell points 222.25');
  await page.keyboard.press('Escape');
  await page.waitForSelector('.mw-sanctum');
});

test('a creation whose look is refused still creates the mage, and says so', async (t) => {
  const store = account({}, { refuse: { appearanceAction: 'That mage is not unlocked.' } });
  const page = await signedIn(t);
  await control(page, 'create').click();
  await page.waitForSelector('.mw-new-mage');
  await page.fill('input.mw-new-name', 'Sable');
  await page.click('.mw-mage-marker[data-mage="seer"]');
  assert.equal(await page.textContent('.mw-new-caption'), 'Ash Seer');
  await control(page, 'create').click();
  await status(page).getByText('Sable was created with the default look: That mage is not unlocked.').waitFor();
  assert.equal(store.characters[0].name, 'Sable');
  assert.equal(store.received.find((m) => m.type === 'saveCharacter').model, 3, 'the Ash Seer is a female mage');
});

test('plain creation: the class cards, the stat hint, and a refusal from the server shown in the form', async (t) => {
  const store = account({ 0: { name: 'Ash', level: 2 } }, { refuse: { saveCharacter: (m) => (m.name === 'Taken' ? 'That name is reserved.' : undefined) } });
  const page = await signedIn(t, { style: 'modern' });
  await page.click('.mw-slot-new[data-slot="1"]');
  await page.waitForSelector('.mw-new-character');
  assert.deepEqual(await page.$$eval('.mw-class-card .mw-class-name', (els) => els.map((e) => e.textContent)), ['Elementalist', 'Runewright', 'Mindweaver', 'Warden']);
  assert.equal(await page.textContent('.mw-class-card[data-class="0"] .mw-class-summary'), 'Health 23, spell points 5.75 at level 1');
  assert.match(await page.textContent('.mw-new-hint'), /^Every stat starts at 80\. .* For an Elementalist: empathy \(spell points\), constitution/);
  await page.fill('input.mw-new-name', 'Taken');
  await page.click('.mw-new-create');
  await page.locator('.mw-new-error').getByText('That name is reserved.').waitFor();
  await page.fill('input.mw-new-name', 'Fen');
  await page.click('.mw-class-card[data-class="2"]');
  await page.click('.mw-new-create');
  await page.waitForSelector('.mw-card[data-slot="1"]');
  assert.deepEqual([store.characters[1].name, store.characters[1].class], ['Fen', 2]);
});

test('level sync from the painted Sanctum: levels 23 to 1 with 10 selected, Return to level 24, "Not changed: " as an error', async (t) => {
  const store = account({ 0: { name: 'Mira', class: 0, level: 10, realLevel: 24 } });
  const page = await signedIn(t);
  const playAs = page.locator('.mw-sanctum-action[data-action="play-as"]');
  await playAs.waitFor();
  assert.equal(await playAs.textContent(), 'Play as: 10 (24)');
  assert.equal(await playAs.evaluate((el) => el.classList.contains('lit')), true);
  await playAs.click();
  const panel = page.locator('.mw-level-sync');
  const options = await panel.locator('option').evaluateAll((els) => els.map((e) => [e.value, e.selected]));
  assert.deepEqual(options.map(([v]) => Number(v)), Array.from({ length: 23 }, (_, i) => 23 - i));
  assert.deepEqual(options.filter(([, selected]) => selected), [['10', true]]);
  assert.equal(await panel.locator('.mw-level-sync-back').textContent(), 'Return to level 24');

  await panel.locator('select').selectOption('23');
  // Meanwhile the server counts a lower real level: 23 is refused.
  store.characters[0].realLevel = 20;
  await panel.locator('.mw-level-sync-play').click();
  await panel.locator('.mw-level-sync-error').getByText('Not changed: Mira can only play below level 20.').waitFor();
  assert.equal(await panel.locator('.mw-level-sync-error').textContent(), 'Not changed: Mira can only play below level 20.');
  assert.equal(store.received.filter((m) => m.type === 'chat').at(-1).text, '/sync 23 0');

  await panel.locator('.mw-level-sync-back').click();
  await panel.locator('.mw-level-sync-good').getByText('Done: Mira plays as level 20.').waitFor();
  assert.equal(store.received.filter((m) => m.type === 'chat').at(-1).text, '/sync off 0');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelector('.mw-sanctum-action[data-action="play-as"]')?.textContent === 'Play as: 20');
});
