// Guilds in the real tavern against the fake game server: the G key opens
// the guild dialog (not while typing in the chat field), founding a guild
// and inviting send their guild actions and show the answers, a refused
// action shows its note, leaving asks first, and an invitation waiting when
// the tavern opens shows its card, whose Accept joins.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { MSGS, countNews, gameSuite, pressDuringNews } from './gamePage.mjs';
import { answerDialog } from './harness.mjs';
import { mwArtRoutes } from '../fake-server/art.mjs';
import { tavernArena, tavernHandlers, tavernState } from '../fake-server/tavern.mjs';
import { guildInvite, guildMember, guildWorld, topGuild, tourneyWorld } from '../fake-server/guilds.mjs';
import { banner, bannersMessage } from '../fake-server/privateMatch.mjs';

let guilds;
let tourney;
// An invitation the server holds for the player as the tavern opens.
let waiting;
const art = { hidden: [] };
const suite = gameSuite({ routes: () => mwArtRoutes(art) });

beforeEach(() => {
  waiting = undefined;
  art.hidden = [];
  suite.ticketAccount({ token: 'tok' });
  guilds = guildWorld({ top: [topGuild(9, 'Oak <b>Hold</b>', 'OAK')] });
  const tavern = tavernHandlers(tavernState({ arenas: [tavernArena(5, 'Ring of Stones', 7)] }));
  tourney = tourneyWorld({ list: [nightOf(4, 'checkin'), nightOf(5, 'scheduled')], my: [], records: [] });
  suite.handle({ ...tavern, ...guilds.handlers, ...tourney.handlers });
  suite.game.handle('enterWorld', (m, session, server) => {
    if (m.worldId === 255 && waiting) session.send(guilds.invitation(waiting.invite, waiting.note));
    tavern.enterWorld(m, session, server);
  });
});

function nightOf(id, status) {
  return {
    id, slug: `night-${id}`, title: `Night ${id}`, status, startsAt: 1_900_000_000, opensAt: 1_899_000_000, closesAt: 1_899_500_000,
    checkInAt: 1_899_990_000, checkInEndsAt: 1_899_999_000, rules: { roundCount: 2, minConfirmed: 3, maxRoster: 6, matchCapMin: 20 }, entries: [], rounds: [],
  };
}

const checkInRecord = (checkedIn) => ({
  tournamentId: 4, guild: { id: 7, name: 'Oaks', tag: 'OAK' }, entry: { guildId: 7, tag: 'OAK', name: 'Oaks', status: 'qualified', confirmed: 4, checkedIn: 2 },
  me: { answer: 'playing', checkedIn }, can: { checkin: !checkedIn }, members: [],
});

const toTavern = (t) => suite.inTavern(t, { ready: '[data-place="tavern"] .panel.arena' });

const actions = () => guilds.actions.filter((a) => a.action !== 0);

test('G opens the dialog (not from the chat field); founding and inviting send their actions; the answers show', async (t) => {
  const page = await toTavern(t);
  await page.focus('input.chat-input');
  await page.keyboard.press('g');
  assert.equal(await page.inputValue('input.chat-input'), 'g', 'typing a g in the chat field');
  assert.equal(await page.locator('.guild-dialog').count(), 0);
  await page.click('main.lobby');
  await page.keyboard.press('g');
  await page.waitForSelector('.guild-dialog .gd-top');
  assert.deepEqual(await page.$$eval('.guild-dialog .gd-top tbody td', (tds) => tds.map((td) => td.textContent)), ['1', 'OAK', 'Oak <b>Hold</b>', 'Bo', '4']);
  assert.equal(await page.locator('.guild-dialog .gd-top b').count(), 0, 'a guild name is text');

  await page.fill('.gd-found-name', 'Iron Wolves');
  await page.fill('.gd-found-tag', 'IRW');
  await page.click('form.gd-found button[type="submit"]');
  await page.waitForSelector('.guild-dialog .gd-title');
  assert.deepEqual(actions().map((a) => [a.action, a.guildName, a.tag]), [[1, 'Iron Wolves', 'IRW']]);
  assert.equal(await page.textContent('.gd-status'), 'Iron Wolves [IRW] is founded.');
  assert.equal(await page.textContent('.gd-title'), 'Iron Wolves [IRW]');

  await page.fill('.gd-invite-name', 'Ann');
  await page.press('.gd-invite-name', 'Enter');
  await page.waitForSelector('.gd-pending li');
  const { action, arg, guildId, name, guildName, tag } = actions().at(-1);
  assert.deepEqual({ action, arg, guildId, name, guildName, tag }, { action: 2, arg: 0, guildId: 40, name: 'Ann', guildName: '', tag: '' });
  assert.equal(await page.inputValue('.gd-invite-name'), '', 'a successful invite empties the field');

  guilds.refuse[2] = 'Nobody is called Zed.';
  await page.fill('.gd-invite-name', 'Zed');
  await page.click('form.gd-invite button[type="submit"]');
  await page.waitForFunction(() => document.querySelector('.gd-status')?.textContent === 'Nobody is called Zed.');
  assert.equal(await page.$eval('.gd-status', (el) => el.classList.contains('error')), true);

  await page.keyboard.press('Escape');
  await page.waitForSelector('.guild-dialog', { state: 'detached' });
});

test('leaving asks first in the page: declined sends nothing and keeps the dialog, accepted leaves', async (t) => {
  guilds.guild = { id: 3, name: 'Stone Circle', tag: 'STC', leader: 'Ann', invitePerm: 2, members: [guildMember('Ann', 4), guildMember('Mira', 1)], pending: [] };
  const page = await toTavern(t);
  await page.click('button.guild-pill');
  await page.waitForSelector('.gd-leave');
  await page.click('.gd-leave');
  assert.equal(await page.getAttribute('.mw-plain-dialog', 'role'), 'alertdialog');
  assert.equal(await page.locator('.mw-plain-dialog-cancel').evaluate((b) => b === document.activeElement), true, 'Cancel has the focus');
  // Esc answers the question, not the guild dialog beneath.
  await page.keyboard.press('Escape');
  await page.waitForSelector('.mw-plain-dialog', { state: 'detached' });
  assert.equal(await page.locator('.guild-dialog').count(), 1, 'the guild dialog stays');
  assert.equal(await page.textContent('.gd-status'), '', 'nothing was tried');
  await page.click('.gd-leave');
  assert.equal(await answerDialog(page, false), 'Leave Stone Circle?');
  assert.deepEqual(actions(), []);
  await page.click('.gd-leave');
  assert.equal(await answerDialog(page, true), 'Leave Stone Circle?');
  await page.waitForSelector('form.gd-found');
  assert.deepEqual(actions().map((a) => [a.action, a.guildId]), [[5, 3]]);
  assert.equal(await page.textContent('.gd-status'), 'You left the guild.');
});

test('an invitation waiting as the tavern opens shows its card, with the pill\'s dot; Accept joins and the card goes', async (t) => {
  waiting = { invite: guildInvite(9, 'Oak Hold', 'OAK'), note: 'Bo invites you to Oak Hold [OAK].' };
  const page = await toTavern(t);
  await page.waitForSelector('.gd-card');
  assert.equal(await page.textContent('.gd-card-text'), 'Bo invites you to Oak Hold [OAK].');
  assert.equal(await page.locator('button.guild-pill .gd-dotnew').isVisible(), true);
  await page.click('.gd-card-accept');
  await suite.game.session.next((m) => m.type === 'guildAction' && m.action === 3, { seen: true, ...MSGS });
  await page.waitForFunction(() => document.querySelector('.gd-card-note')?.textContent === 'Welcome to Oak Hold.');
  assert.deepEqual(actions().map((a) => [a.action, a.guildId]), [[3, 9]]);
  await page.waitForSelector('.gd-card', { state: 'detached' });
  assert.equal(await page.locator('button.guild-pill .gd-dotnew').isVisible(), false, 'no dot once in a guild');
});

test('T opens the tournaments (not from the chat field) on the tournament in check-in; a banner link opens the one it names', async (t) => {
  const page = await toTavern(t);
  await page.focus('input.chat-input');
  await page.keyboard.press('t');
  assert.equal(await page.locator('.tournaments-dialog').count(), 0);
  await page.click('main.lobby');
  await page.keyboard.press('t');
  await page.waitForSelector('.tournaments-dialog .tn-head');
  assert.match(await page.textContent('.tn-head'), /^Night 4 · Check-in open$/);
  await page.keyboard.press('3');
  assert.equal(await page.getAttribute('.tn-tab[data-tab="results"]', 'aria-selected'), 'true');
  assert.equal(await page.textContent('.tn-body'), 'No tournament has finished yet.');
  await page.keyboard.press('Escape');
  await page.waitForSelector('.tournaments-dialog', { state: 'detached' });
  // The message may still be on its way once the dialog has gone.
  await suite.game.session.next((m) => m.type === 'tourneyAction' && m.op === 2, { seen: true, ...MSGS });
  assert.ok(tourney.actions.some((a) => a.op === 2), 'closing unsubscribes from the detail');

  // A banner whose link names a tournament on the page's own host.
  const host = new URL(suite.origin.url).host;
  suite.game.session.send(bannersMessage([banner('night', { lead: 'Tonight:', name: 'Night 5', url: `https://${host}/tournaments/night-5` })]));
  await page.click('.vq-banner[data-banner="night"] a.mb-main');
  await page.waitForSelector('.tournaments-dialog .tn-head');
  assert.match(await page.textContent('.tn-head'), /^Night 5 · Scheduled$/);
  assert.equal(new URL(page.url()).pathname.startsWith('/tournaments'), false, 'the page stays');
  assert.equal(page.context().pages().length, 1, 'no new tab');
});

// The server's news redraws the dialog while the player holds the mouse
// button on a later tournament: the redraw waits for the release, so the
// click still opens that tournament.
test('tournament news that arrives while a button of the dialog is held waits: the click still opens the tournament pressed', async (t) => {
  const held = await suite.inTavern(t, { ready: '[data-place="tavern"] .panel.arena', init: countNews });
  await held.click('main.lobby');
  await held.keyboard.press('t');
  await held.waitForSelector('.tournaments-dialog .tn-later button');
  assert.match(await held.textContent('.tn-head'), /^Night 4 /);
  await pressDuringNews(held, '.tn-later button', suite.game.session, tourney.message(8));
  await held.mouse.up();
  await held.waitForFunction(() => /^Night 5 /.test(document.querySelector('.tn-head')?.textContent ?? ''), null, { timeout: 10000 })
    .catch(() => assert.fail('the click on the later tournament was lost'));
});

test('a check-in prompt card closes by itself once the state shows the player checked in; "Enter match" stores the team', async (t) => {
  tourney.state.my = [checkInRecord(false)];
  const page = await toTavern(t);
  suite.game.session.send(tourney.prompt({ kind: 'checkin', tournamentId: 4, title: 'Night 4', lines: ['Check in for Night 4: <i>now</i>'] }));
  await page.waitForSelector('.tn-card');
  assert.equal(await page.textContent('.tn-card-title'), 'Tournament check-in - Night 4');
  assert.equal(await page.textContent('.tn-card-line'), 'Check in for Night 4: <i>now</i>');
  tourney.state.my = [checkInRecord(true)];
  suite.game.session.send(tourney.message(8));
  await page.waitForSelector('.tn-card', { state: 'detached' });

  suite.game.session.send(tourney.prompt({ kind: 'match', tournamentId: 4, title: 'Night 4', lines: ['Your match is open'], arenaId: 77, team: 3 }));
  await page.waitForSelector('.tn-card-enter');
  await page.click('.tn-card-enter');
  await page.waitForFunction(() => localStorage.getItem('vq.team') === '3' && localStorage.getItem('vq.arena') === '77');
});

test('the Progress menu opens the painted tournaments in the classic style: sections by key, the next night', async (t) => {
  tourney.state.my = [checkInRecord(false)];
  const page = await toTavern(t);
  await page.evaluate(() => localStorage.setItem('vq.ui', 'classic'));
  await page.click('[data-menu="progress"] .tb-menu-btn');
  await page.click('.tb-menu-list .tourney-btn');
  await page.waitForSelector('.mw-tourney .mw-tn-row');
  assert.match(await page.textContent('.mw-tn-heading'), /^Night 4 · Check-in open$/);
  await page.keyboard.press('2');
  await page.waitForFunction(() => [...document.querySelectorAll('.mw-tn-cell')].some((c) => c.textContent === 'Your guild: Oaks [OAK]'));
  assert.ok(await page.locator('.mw-tn-action', { hasText: 'Withdraw me' }).count() >= 1);
  await page.click('.mw-tn-next-night');
  await page.waitForFunction(() => document.querySelector('.mw-tn-heading')?.textContent.startsWith('Night 5'));
  await page.keyboard.press('Escape');
  await page.waitForSelector('.mw-tourney', { state: 'detached' });

});

test('without the hall art the Progress menu\'s Tournaments gives way to the dialog', async (t) => {
  art.hidden = ['/mw-art/hall/'];
  const page = await toTavern(t);
  await page.evaluate(() => localStorage.setItem('vq.ui', 'classic'));
  await page.click('[data-menu="progress"] .tb-menu-btn');
  await page.click('.tb-menu-list .tourney-btn');
  await page.waitForSelector('.tournaments-dialog .tn-head');
  assert.equal(await page.locator('.mw-tourney').count(), 0);
});
