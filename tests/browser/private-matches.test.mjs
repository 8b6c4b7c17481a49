// Player-made and private matches end to end: the real front end served by
// mw-test-origin, the plain tavern, and a scripted game server that answers
// `privateAction` and pushes private-state news.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { gameSuite, toTavern as toTavernAt } from './gamePage.mjs';
import { enterArena } from './arenaPage.mjs';
import { answerDialog } from './harness.mjs';
import { arenaHandlers, arenaSite } from '../fake-server/arena.mjs';
import { onlinePlayer, tavernArena, tavernHandlers, tavernState } from '../fake-server/tavern.mjs';
import {
  member, privateListing, privateMap, privateMatch, privateMatchHandlers, privateMatchState, pushPrivate,
} from '../fake-server/privateMatch.mjs';

let tavern;
let pm;
// The shared test arena, so that entering a match goes all the way.
const site = arenaSite();
const suite = gameSuite({ routes: () => site.routes, music: { Menu: {}, Chat: {}, Play: {} } });

beforeEach(() => {
  site.reset();
  tavern = tavernState({
    arenas: [tavernArena(5, 'Ring of Stones', 7, { players: 2 })],
    online: [onlinePlayer(7, 'Mira', 255, { class: 2, level: 7 })],
  });
  pm = privateMatchState({
    publicNote: 'Weekend maps.',
    maps: [privateMap(9, 'Keep', ['conquest', 'ctf']), privateMap(10, 'Moor', ['ffa']), privateMap(11, 'Den', ['conquest'], { custom: true })],
  });
  suite.ticketAccount();
  suite.handle(tavernHandlers(tavern, { arena: arenaHandlers({}).enterWorld }));
  suite.game.handle('privateAction', privateMatchHandlers(pm, { tavern }).privateAction);
});

const openPage = (t, { clock = false, permissions = [] } = {}) => suite.openPage(t, { viewport: { width: 1280, height: 900 }, clock, permissions });

// Signs in through the host and the password form, then plays slot 2; done
// once the tavern has asked for the private state, so that what a test then
// changes on the server comes as news after the answer, as it would to a
// player, however slow the page was to ask.
async function toTavern(page) {
  await toTavernAt(page, suite.origin.url, { ready: '[data-place="tavern"] .panel.arena' });
  const s = suite.game.session;
  await s.next((m) => m.type === 'privateAction' && m.action === 0, { seen: true });
  return s;
}

async function openDialog(page) {
  await page.click('button.create-match');
  await page.waitForSelector('.pm-modal .pm-form, .pm-modal .pm-title, .pm-modal .pm-closed');
}

const statusOf = (page) => page.textContent('.pm-modal .pm-status');
const lastAction = (s, action) => s.next((m) => m.type === 'privateAction' && m.action === action, { seen: true });

test('the tavern asks for the private state once; hosting a public match sends the packed fields and shows the match', async (t) => {
  const page = await openPage(t);
  const s = await toTavern(page);
  await s.next((m) => m.type === 'privateAction' && m.action === 0, { seen: true });
  assert.equal(s.of('privateAction').length, 1, 'asked once while building the tavern');
  await openDialog(page);
  assert.equal(await page.textContent('.pm-modal .pm-limits'), 'Weekend maps. 1 of 5 running now.');
  assert.deepEqual(await page.$$eval('.pm-modal select[name="map"] optgroup', (gs) => gs.map((g) => [g.label, g.children.length])), [['Maps', 2], ['Custom maps', 1]]);
  assert.deepEqual(await page.$$eval('.pm-modal select[name="levels"] option', (os) => os.map((o) => [o.textContent, o.disabled, o.selected])),
    [['Any', false, false], ['Up to 10', false, false], ['Up to 15', false, true], ['Up to 20', false, false], ['Up to 25', false, false]]);

  await page.selectOption('.pm-modal select[name="mode"]', 'ctf');
  await page.selectOption('.pm-modal select[name="teamSize"]', '6');
  await page.selectOption('.pm-modal select[name="druids"]', 'no');
  assert.equal(await page.isVisible('text=No Druid bots: no bot plays a Druid; anyone may still enter with a Druid.'), true);
  await page.selectOption('.pm-modal select[name="levels"]', '15');
  await page.click('.pm-modal button.pm-host');

  const host = await lastAction(s, 1);
  assert.deepEqual([host.mode, host.bots, host.arenaId, host.ext?.teamSize], [194, 31, 9, 6]);
  await page.waitForSelector('.pm-modal .pm-title');
  assert.equal(await page.textContent('.pm-modal .pm-title .pm-tag'), 'Public');
  // The server's hour is counted from its whole second, so by the time the
  // line is read it may already show 59:59.
  assert.match(await page.textContent('.pm-modal .pm-line'), /^Capture the flag · bots on · levels up to 15 · 6 a team · no Druid bots · made by you · (1:00:00|59:\d\d) left$/);
  assert.equal(await statusOf(page), 'Your public match is listed.');
  assert.equal(await page.isVisible('.pm-modal button.pm-end'), true);
});

test('hosting a private match invites the typed names in order, then shows the members and copies the code', async (t) => {
  const page = await openPage(t, { permissions: ['clipboard-read', 'clipboard-write'] });
  const s = await toTavern(page);
  await openDialog(page);
  await page.click('.pm-modal input[name="pm-kind"][value="private"]');
  assert.equal(await page.textContent('.pm-modal .pm-limits'), 'Private matches last up to 1 hour. Invite-only, with 0 to 8 bots an order. 1 of 4 running now.');
  assert.equal(await page.$eval('.pm-modal select[name="bots"]', (el) => el.value), '2');
  await page.selectOption('.pm-modal select[name="map"]', '10');
  assert.equal(await page.$eval('.pm-modal select[name="bots"] option[value="8"]', (el) => el.textContent), '24 in all');
  await page.selectOption('.pm-modal select[name="bots"]', '3');
  pm.offline = ['dee'];
  await page.fill('.pm-modal input[name="invites"]', 'ann, bob;cy  dee');
  await page.click('.pm-modal button.pm-host');

  const invites = await s.atLeast((m) => m.type === 'privateAction' && m.action === 2, 4);
  assert.deepEqual(invites.map((m) => [m.name, m.arenaId]), [['ann', 201], ['bob', 201], ['cy', 201], ['dee', 201]]);
  const host = await lastAction(s, 1);
  assert.deepEqual([host.mode, host.bots, host.arenaId, host.ext ?? 'none'], [3, 3, 10, 'none']);
  await page.waitForFunction(() => document.querySelector('.pm-modal .pm-status')?.textContent.includes('dee is not online.'));
  assert.equal(await statusOf(page), 'Invited ann. Invited bob. Invited cy. dee is not online.');
  assert.equal(await page.$eval('.pm-modal .pm-status', (el) => el.classList.contains('error')), true);

  // The server adds a member: the dialog follows.
  pm.mine.members.push(member('Ann', { inArena: true }), member('Bob', { online: false }));
  pushPrivate(s, pm, 2);
  await page.waitForSelector('.pm-modal .pm-member:nth-child(3)');
  assert.equal(await page.textContent('.pm-modal .pm-members-head'), 'Members (3)');
  assert.deepEqual(await page.$$eval('.pm-modal .pm-member', (ls) => ls.map((l) => l.textContent)), ['MiraHost online', 'Ann in the matchRemove', 'Bob offlineRemove']);
  assert.equal(await page.getAttribute('.pm-modal .pm-code-value', 'aria-label'), 'Join code K 7 Q F 3 M');

  await page.click('.pm-modal button.pm-copy-code');
  await page.waitForFunction(() => document.querySelector('.pm-modal .pm-status')?.textContent.startsWith('Code copied'));
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'K7QF3M');

  // Removing asks first, in the page: declined, nothing is sent and the member stays.
  const question = 'Remove Ann from your private match?\n\nThey go back to the tavern and the code no longer works for them.';
  const before = await statusOf(page);
  await page.click('.pm-modal .pm-member:nth-child(2) button.pm-remove');
  assert.equal(await answerDialog(page, false), question);
  assert.equal(await page.locator('.pm-modal').count(), 1, 'the dialog stays');
  assert.equal(await page.locator('.pm-modal .pm-member').count(), 3);
  assert.equal(await statusOf(page), before, 'the status is as it was');
  await page.click('.pm-modal .pm-member:nth-child(2) button.pm-remove');
  assert.equal(await answerDialog(page, true), question);
  const removed = await lastAction(s, 4);
  assert.deepEqual([removed.name, removed.arenaId], ['Ann', 201]);
  assert.equal(s.of('privateAction').filter((m) => m.action === 4).length, 1, 'sent once: not when declined');
});

test('joining by code sends the cleaned code; "Enter now" enters the match through a fresh tavern', async (t) => {
  const page = await openPage(t);
  const s = await toTavern(page);
  pm.codes.K7QF3M = privateMatch({ arenaId: 202, isHost: false, host: 'Ann', title: 'Ann\'s Keep', members: [member('Ann', { host: true })] });
  await openDialog(page);
  await page.click('.pm-modal button.pm-join-button');
  assert.equal(await statusOf(page), 'Type the code the host shared.');
  await page.fill('.pm-modal input[name="code"]', 'k7-qf 3m');
  await page.click('.pm-modal button.pm-join-button');
  const join = await lastAction(s, 3);
  assert.equal(join.code, 'K7QF3M');
  await page.waitForSelector('.pm-modal button.pm-enter-now');
  assert.equal(await page.textContent('.pm-modal .pm-joined'), "Joined Ann's Keep.");
  const lists = s.of('requestAllArenas').length;
  await page.click('.pm-modal button.pm-enter-now');
  const enter = await s.next((m) => m.type === 'enterWorld' && m.worldId === 202, { timeoutMs: 8000 });
  assert.equal(enter.worldId, 202);
  assert.ok(s.of('requestAllArenas').length > lists, 'the tavern was built again on a fresh list');
  assert.equal(await page.$('.pm-modal'), null);
});

test('a refusal shows the server\'s note as an error; hosting closed for a cooldown says how long', async (t) => {
  const page = await openPage(t);
  const s = await toTavern(page);
  pm.refuse[1] = 'Public matches pause during the tournament.';
  await openDialog(page);
  await page.click('.pm-modal button.pm-host');
  await page.waitForFunction(() => document.querySelector('.pm-modal .pm-status')?.classList.contains('error'));
  assert.equal(await statusOf(page), 'Public matches pause during the tournament.');
  assert.equal(await page.isVisible('.pm-modal button.pm-host'), true, 'the form is drawn again');

  pm.canHost = 1;
  pm.cooldownS = 125;
  pushPrivate(s, pm, 2);
  await page.click('.pm-modal input[name="pm-kind"][value="private"]');
  await page.waitForSelector('.pm-modal .pm-closed');
  assert.equal(await page.textContent('.pm-modal .pm-closed'),
    'Your last private match ran its full time: you can host again in 3 min. Someone else may host one meanwhile.');
  await page.keyboard.press('Escape');
  await page.waitForSelector('.pm-modal', { state: 'detached' });
});

test('an invitation shows a card that closes by itself after 30 seconds', async (t) => {
  const page = await openPage(t, { clock: true });
  const s = await toTavern(page);
  pm.mine = privateMatch({ arenaId: 203, isHost: false, host: 'Ann' });
  tavern.arenas.push(privateListing(pm.mine));
  pushPrivate(s, pm, 2 | 4, 'Ann invites you to a private match.');
  await page.waitForSelector('.pm-invite-card');
  assert.equal(await page.textContent('.pm-invite-card .pm-invite-note'), 'Ann invites you to a private match.');
  assert.equal(await page.isVisible('.panel.arena[data-arena="203"]'), false, 'the card is not lost to a rebuild');
  await page.clock.runFor(29_000);
  assert.equal(await page.isVisible('.pm-invite-card'), true);
  await page.clock.runFor(1_500);
  await page.waitForSelector('.pm-invite-card', { state: 'detached' });
});

test('the invitation card\'s Join enters the match through a fresh tavern', async (t) => {
  const page = await openPage(t);
  const s = await toTavern(page);
  pm.mine = privateMatch({ arenaId: 203, isHost: false, host: 'Ann' });
  tavern.arenas.push(privateListing(pm.mine));
  pushPrivate(s, pm, 2 | 4, 'Ann invites you.');
  await page.click('.pm-invite-card button.pm-invite-join');
  const enter = await s.next((m) => m.type === 'enterWorld' && m.worldId === 203, { timeoutMs: 8000 });
  assert.equal(enter.worldId, 203);
  assert.equal(await page.$('.pm-invite-card'), null);
});

test('in the own private match the arena shows the time left on its pill', async (t) => {
  const page = await openPage(t);
  pm.mine = privateMatch({ arenaId: 203, endsAt: Math.floor(Date.now() / 1000) + 600 });
  tavern.arenas.push(privateListing(pm.mine));
  await toTavern(page);
  await enterArena(page, 203);
  const pill = page.locator('.arena-root .pm-hud');
  await pill.waitFor();
  assert.match(await pill.textContent(), /^Private · (10:00|9:[0-5]\d) left$/);
  assert.equal(await pill.evaluate((el) => el.classList.contains('soon')), false);
});

test('the own match ending builds the tavern again', async (t) => {
  const page = await openPage(t);
  const s = await toTavern(page);
  pm.mine = privateMatch({ arenaId: 204, endsAt: Math.floor(Date.now() / 1000) + 600 });
  tavern.arenas.push(privateListing(pm.mine));
  let lists = s.of('requestAllArenas').length;
  pushPrivate(s, pm, 2);
  // Not listed yet: the tavern is built again and lists it.
  await page.waitForSelector('.panel.arena[data-arena="204"] .private-line');
  assert.match(await page.textContent('.panel.arena[data-arena="204"] .private-line'), /^(10:00|9:5\d) left · code K7QF3M · you host it$/);
  assert.ok(s.of('requestAllArenas').length > lists);

  lists = s.of('requestAllArenas').length;
  pm.mine = null;
  tavern.arenas = tavern.arenas.filter((a) => a.id !== 204);
  pushPrivate(s, pm, 2 | 16, 'Your private match has ended.');
  await page.waitForSelector('.panel.arena[data-arena="204"]', { state: 'detached' });
  assert.ok(s.of('requestAllArenas').length > lists);
});
