// Results sharing and the account panels in the real app (the plain
// Sanctum, mw-test-origin in front of the fake game server): the share
// dialog opened from a Chronicle scoreboard, the account panel's rename,
// account sharing's switches and guild preview, and deleting the account.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { gameSuite } from './gamePage.mjs';
import { mwArtRoutes } from '../fake-server/art.mjs';
import { acceptSignIn, statsRow, worlds } from '../fake-server/scripts.mjs';
import { chronicleEntry, progressStore } from '../fake-server/progress.mjs';
import { accountStore, shareRecord } from '../fake-server/account.mjs';
import { tavernArena, tavernHandlers, tavernState } from '../fake-server/tavern.mjs';

const MARKUP = '<img src=x onerror="window.__pwned=1">';
// The screen art is served only to the painted Sanctum's test.
const art = { art: false, hidden: [] };

const suite = gameSuite({ routes: () => mwArtRoutes(art) });

beforeEach(() => {
  art.art = false;
  suite.handle({ authenticate: acceptSignIn({ username: 'alice' }), enterWorld: worlds() });
  suite.characters({ 0: { name: 'Mira', class: 0, level: 12 } }, { stats: [statsRow({ slot: 0, name: 'Mira', matches: 4, wins: 3, losses: 1 })] });
  const progress = progressStore({
    chronicles: { 0: { name: 'Mira', level: 12, total: 1, kept: 0, flags: 1, bests: [], entries: [chronicleEntry({ id: 1, match: 42, arena: 'Moor' })] } },
    matches: { 1: { flags: 0, arena: 'Moor', match: 42, me: 0, winner: 1, result: 1, rows: [] } },
  });
  suite.handle(progress.handlers);
});

function accounts(options) {
  const store = accountStore(options);
  suite.handle(store.handlers);
  return store;
}

// A fresh page signed in as alice at the plain Sanctum.
const signedIn = (t, { init, permissions = [], painted = false, context = {} } = {}) => suite.atSanctum(t, {
  style: painted ? 'classic' : 'modern', painted, init, permissions, context: { acceptDownloads: true, ...context },
});

// The share dialog of the Chronicle's match 42.
async function openShare(page) {
  await page.click('.mw-card-action[data-action="chronicle"]');
  await page.click('.ch-match[data-entry="1"]');
  await page.click('.ch-share');
  await page.waitForSelector('.share-panel');
}

const shareMessages = (store, action) => store.received.filter((m) => m.type === 'shareResults' && m.action === action);

test('the share dialog draws the card, copies the picture and the link, and posts to Discord once', async (t) => {
  const store = accounts({
    share: {
      record: shareRecord({}, { rows: [{ rank: 1, name: MARKUP, class: 0, team: 1, level: 12, score: 1450, kills: 7, deaths: 2, raises: 1, damage: 2400, healing: 0 }] }),
      discord: { ok: true, match: 42, discord: { ready: false, by: 'alice', mine: true, url: 'https://example.org/post/1' } },
    },
    hold: (m) => m.type === 'shareResults' && m.action === 3,
  });
  const page = await signedIn(t, { permissions: ['clipboard-read', 'clipboard-write'] });
  await openShare(page);
  await page.waitForSelector('.share-preview canvas.share-card');
  const card = await page.$eval('canvas.share-card', (c) => {
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const colours = new Set();
    for (let i = 0; i < data.length; i += 4 * 997) colours.add(`${data[i]},${data[i + 1]},${data[i + 2]}`);
    return { w: c.width, h: c.height, colours: colours.size, label: c.getAttribute('aria-label'), role: c.getAttribute('role') };
  });
  assert.deepEqual([card.w, card.h, card.label, card.role], [1200, 630, 'The results card', 'img']);
  assert.ok(card.colours > 3, `a drawn card, ${card.colours} colours`);
  assert.equal(await page.locator('.share-copy').evaluate((el) => el === document.activeElement), true, 'Copy image has the focus');
  assert.equal(await page.textContent('.share-copy'), 'Copy image');
  assert.equal(await page.isVisible('.share-download'), true);
  assert.equal(await page.inputValue('.share-url'), 'https://example.org/r/abc123');

  await page.click('.share-copy');
  await page.waitForFunction(() => document.querySelector('.share-status').textContent.startsWith('Picture copied'));
  const types = await page.evaluate(async () => (await navigator.clipboard.read()).flatMap((item) => item.types));
  assert.deepEqual(types, ['image/png']);
  await page.waitForFunction(() => true);
  assert.equal((await suite.game.session.next((m) => m.type === 'shareResults' && m.action === 1, { seen: true })).match, 42);

  await page.click('.share-link');
  await page.waitForFunction(() => document.querySelector('.share-status').textContent === 'Link copied: paste it into Discord to show the card.');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'https://example.org/r/abc123');
  await suite.game.session.next((m) => m.type === 'shareResults' && m.action === 2, { seen: true });

  await page.click('.share-discord');
  await page.waitForFunction(() => document.querySelector('.share-status').textContent === 'Posting to Discord...');
  assert.equal(await page.isDisabled('.share-discord'), true, 'no second post while the first runs');
  await suite.game.session.next((m) => m.type === 'shareResults' && m.action === 3, { seen: true });
  store.held.splice(0).forEach((send) => send());
  await page.waitForFunction(() => document.querySelector('.share-status').textContent === 'Posted to the Discord results channel.');
  assert.equal(await page.textContent('.share-discord'), 'Shared by alice');
  assert.equal(await page.isDisabled('.share-discord'), true);
  assert.equal(await page.textContent('.share-post-link'), "Your post's link");
  assert.equal(await page.getAttribute('.share-post-link', 'href'), 'https://example.org/post/1');
  assert.equal(shareMessages(store, 3).length, 1);

  // A push for another match changes nothing; one for this match names who posted.
  store.pushShare(suite.game.session, { ok: true, match: 41, discord: { ready: false, by: 'Zed', url: '' } });
  store.pushShare(suite.game.session, { ok: true, match: 42, discord: { ready: false, by: 'Oro', mine: false, url: 'https://example.org/post/2' } });
  await page.waitForFunction(() => document.querySelector('.share-status').textContent === 'Oro posted this match to Discord.');
  assert.equal(await page.textContent('.share-post-link'), "Oro's link");
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.share-panel').count(), 0, 'Escape closes the share dialog');
  assert.equal(await page.locator('.chronicle-panel').count(), 1, 'and leaves the Chronicle under it');
});

test('without clipboard pictures the first button saves the picture by its share id', async (t) => {
  const store = accounts({ share: { record: shareRecord() } });
  const page = await signedIn(t, { init: () => { delete window.ClipboardItem; } });
  await openShare(page);
  await page.waitForSelector('canvas.share-card');
  assert.equal(await page.textContent('.share-copy'), 'Save image');
  assert.equal(await page.isHidden('.share-download'), true);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('.share-copy')]);
  assert.equal(download.suggestedFilename(), 'menhirwarden-results-abc123.png');
  assert.equal(await page.textContent('.share-status'), 'Saved the picture: attach it to a Discord message.');
  await page.waitForFunction(() => true);
  await suite.game.session.next((m) => m.type === 'shareResults' && m.action === 1, { seen: true });
  assert.equal(shareMessages(store, 1).length, 1);
});

test('a refused share disables every action; a link that is not https gives no link field', async (t) => {
  accounts({ share: { record: { ok: false, note: 'Only matches of the last day can be shared.' } } });
  const page = await signedIn(t);
  await openShare(page);
  await page.waitForFunction(() => document.querySelector('.share-preview').textContent === 'Only matches of the last day can be shared.');
  for (const button of ['.share-copy', '.share-link', '.share-discord']) assert.equal(await page.isDisabled(button), true, button);
  assert.equal(await page.isHidden('.share-url'), true);
  await page.click('.share-close');

  accounts({ share: { record: shareRecord({ url: 'http://example.org/r/abc123', discord: { ready: false, why: 'Posting is off today.' } }) } });
  await page.click('.ch-share');
  await page.waitForSelector('canvas.share-card');
  assert.equal(await page.isHidden('.share-url'), true);
  assert.equal(await page.isHidden('.share-link'), true);
  assert.equal(await page.isDisabled('.share-discord'), true);
  assert.equal(await page.getAttribute('.share-discord', 'title'), 'Posting is off today.');
  assert.equal(await page.textContent('.share-discord-note'), 'Posting is off today.');
});

test('the account panel: the rename asks first and names the next allowed date', async (t) => {
  const store = accounts({ account: { username: 'alice', previous: '', discord: true, discordName: 'Alice Q', proposed: 'AliceQ', cooldownDays: 30 } });
  // West of Greenwich, the evening of the last day of the year: the player's
  // own date is a day behind the UTC one the date is given in.
  const page = await signedIn(t, { context: { timezoneId: 'America/Los_Angeles' } });
  await page.click('.mw-sanctum-plain .account-btn');
  await page.waitForSelector('.account-panel .account-rename');
  await page.clock.setFixedTime(new Date('2027-01-01T02:00:00Z'));
  assert.equal(await page.textContent('.account-name'), 'alice');
  assert.equal(await page.textContent('.account-discord'), 'Alice Q');
  assert.match(await page.textContent('.account-explain'), / You can rename once every 30 days\.$/);
  await page.click('.account-rename');
  const question = await page.textContent('.account-confirm p');
  assert.equal(question, 'Rename alice to AliceQ? Your next rename will be allowed on 31 January 2027.');
  await page.click('.account-rename-no');
  assert.equal(store.received.filter((m) => m.type === 'accountAction' && m.action === 1).length, 0, 'Cancel sends nothing');
  await page.click('.account-rename');
  await page.click('.account-rename-yes');
  await page.waitForFunction(() => document.querySelector('.account-status').textContent === 'Your account is now called AliceQ.');
  assert.equal(await page.textContent('.account-name'), 'AliceQ');
  assert.equal(await page.textContent('.account-previous'), 'alice');
  assert.equal(await page.textContent('.account-block'), 'You renamed lately.');
  assert.equal(await page.textContent('.mw-sanctum-plain .account-btn'), 'AliceQ', 'the top bar follows the rename');
  assert.equal(store.received.find((m) => m.type === 'accountAction' && m.action === 1).name, 'AliceQ');

  // A pushed change rebuilds the panel.
  suite.game.session.send({ type: 'accountState', flags: 0, json: JSON.stringify({ username: 'AliceQ', discord: true, discordName: 'Other', block: 'unchanged', blockText: 'Nothing to change.' }) });
  await page.waitForFunction(() => document.querySelector('.account-discord')?.textContent === 'Other');
  assert.equal(await page.textContent('.account-block'), 'Nothing to change.');
  assert.equal(await page.locator('.account-proposal').count(), 0, 'no proposal for an unchanged name');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.account-panel').count(), 0);
});

test('account sharing: switches keep their state until the answer, controls rest while a request runs, the guild choice reloads the plan', async (t) => {
  let holding = true;
  const store = accounts({
    sharing: { guildShare: false, showAccount: false },
    guildChoices: [{ id: 5, name: 'Ravens', tag: 'RVN', chosen: true }, { id: 9, name: 'Owls', tag: 'OWL' }],
    previews: {
      0: { changes: true, refusal: '', lines: ['Tam moves to Ravens.'] },
      5: { changes: true, refusal: '', lines: ['Tam moves to Ravens.'] },
      9: { changes: true, refusal: '', lines: ['Mira moves to Owls.'] },
    },
    cards: { Mira: { account: 'alice', others: ['Tam'] } },
    hold: (m) => holding && m.type === 'accountShare' && m.action === 5,
  });
  const page = await signedIn(t);
  await page.click('.mw-sanctum-plain .account-btn');
  await page.click('.account-open-sharing');
  await page.waitForSelector('.sharing-panel .sharing-switch.show');
  assert.equal(await page.locator('.account-panel').count(), 0, 'opening sharing closes the account panel');
  assert.deepEqual(await page.$$eval('.sharing-listed', (els) => els.map((e) => e.disabled)), [true, true], 'listing needs Show my account');
  await page.waitForFunction(() => document.querySelector('.sharing-sees')?.textContent === 'Others see on Mira: Account alice · also plays Tam.');
  assert.equal(await page.getAttribute('.sharing-sees', 'title'), 'Mira is played by alice, who also plays Tam.');

  await page.click('.sharing-switch.show');
  await page.waitForFunction(() => document.querySelector('.sharing-switch.show').disabled);
  assert.equal(await page.getAttribute('.sharing-switch.show', 'aria-checked'), 'false', 'the old state until the answer');
  assert.equal(await page.isDisabled('.sharing-switch.guild'), true, 'every control rests while a request runs');
  await suite.game.session.next((m) => m.type === 'accountShare' && m.action === 5, { seen: true });
  holding = false;
  store.held.splice(0).forEach((send) => send());
  await page.waitForFunction(() => document.querySelector('.sharing-switch.show').getAttribute('aria-checked') === 'true');
  assert.equal(await page.textContent('.sharing-switch.show'), 'On');
  assert.deepEqual(await page.$$eval('.sharing-listed', (els) => els.map((e) => e.disabled)), [false, false]);
  await page.uncheck('.sharing-listed >> nth=1');
  await page.waitForFunction(() => document.querySelector('.sharing-status').textContent === 'Saved.');
  assert.deepEqual(store.received.filter((m) => m.type === 'accountShare' && m.action === 6).map((m) => m.name), ['Tam']);

  await page.click('.sharing-switch.guild');
  await page.waitForSelector('.sharing-preview');
  assert.deepEqual(await page.$$eval('.sharing-choice', (els) => els.map((e) => e.textContent.trim())), ['Ravens [RVN]', 'Owls [OWL]']);
  assert.equal(await page.textContent('.sharing-plan'), 'Tam moves to Ravens.');
  await page.check('.sharing-choice input[value="9"]');
  await page.waitForFunction(() => document.querySelector('.sharing-plan')?.textContent === 'Mira moves to Owls.');
  assert.equal(store.received.filter((m) => m.type === 'accountShare' && m.action === 2).at(-1).guildId, 9);
  assert.equal(await page.textContent('.sharing-turn-on'), 'Yes, move my characters and turn it on');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.sharing-preview').count(), 0, 'Escape leaves the preview first');
  assert.equal(await page.locator('.sharing-panel').count(), 1);
  await page.click('.sharing-switch.guild');
  await page.check('.sharing-choice input[value="9"]');
  await page.waitForFunction(() => document.querySelector('.sharing-plan')?.textContent === 'Mira moves to Owls.');
  await page.click('.sharing-turn-on');
  await page.waitForFunction(() => document.querySelector('.sharing-switch.guild').getAttribute('aria-checked') === 'true');
  assert.equal(store.lastGuildOn, 9);
});

test('deleting the account: the exact name and the tick, Escape refused while deleting, signed out after', async (t) => {
  let holding = true;
  const store = accounts({
    deletion: { username: 'alice', characters: [{ name: 'Mira', level: 12, className: 'Elementalist' }], restorable: ['Old', 'Older'], guilds: ['Ravens'], discord: true },
    hold: (m) => holding && m.type === 'accountDelete' && m.action === 1,
  });
  const page = await signedIn(t);
  await page.click('.mw-sanctum-plain .account-btn');
  await page.click('.account-delete');
  await page.waitForSelector('.delete-account-panel .delete-name');
  assert.equal(await page.textContent('.delete-account-panel h2'), '⚠ Delete account forever');
  const list = await page.$$eval('.delete-list li', (els) => els.map((e) => e.textContent));
  assert.ok(list.includes('Characters you deleted lately, kept for a restore (Old, Older): they can no longer be restored'));
  assert.deepEqual(await page.$$eval('.delete-characters li', (els) => els.map((e) => e.textContent)), ['Mira - level 12 Elementalist']);
  await page.check('.delete-understood');
  for (const [typed, enabled] of [['Alice', false], ['al ice', false], ['alic', false], ['  alice ', true], ['alice', true]]) {
    await page.fill('.delete-name', typed);
    assert.equal(await page.isEnabled('.delete-go'), enabled, JSON.stringify(typed));
  }
  await page.uncheck('.delete-understood');
  assert.equal(await page.isEnabled('.delete-go'), false, 'the tick is needed too');
  await page.check('.delete-understood');
  await page.fill('.delete-name', '  alice ');
  await page.click('.delete-go');
  await page.waitForFunction(() => document.querySelector('.delete-status')?.textContent === 'Deleting...');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.delete-account-panel').count(), 1, 'Escape does nothing while deleting');
  const sent = await suite.game.session.next((m) => m.type === 'accountDelete' && m.action === 1, { seen: true });
  assert.deepEqual([sent.name, sent.token, sent.understood], ['alice', 'tok-123', 1]);
  holding = false;
  store.held.splice(0).forEach((send) => send());
  await page.waitForFunction(() => document.querySelector('.delete-account-panel h2')?.textContent === 'Your account has been deleted');
  assert.equal(await page.textContent('.delete-account-panel p'), 'alice: Your account, your characters and everything that went with them are gone, and you have been signed out. Thank you for playing.');
  // The session ends: the host revokes its token and the page shows the sign-in.
  await page.waitForSelector('form.login-form');
  assert.ok(suite.game.requests.some((r) => r.method === 'POST' && r.url === '/auth/desktop/revoke'), 'the host revoked the session');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.delete-account-panel').count(), 1, 'the end screen stays until OK');
  assert.equal(await page.evaluate(() => document.body.textContent.includes('tok-123')), false, 'the token is never shown');
});

test('a refused deletion shows the server\'s words over fresh information', async (t) => {
  accounts({ deleteError: 'Leave your guild first.', deletion: { username: 'alice' } });
  const page = await signedIn(t);
  await page.click('.mw-sanctum-plain .account-btn');
  await page.click('.account-delete');
  await page.fill('.delete-name', 'alice');
  await page.check('.delete-understood');
  await page.click('.delete-go');
  await page.waitForFunction(() => document.querySelector('.delete-status')?.textContent === 'Leave your guild first.');
  assert.equal(await page.inputValue('.delete-name'), '', 'a fresh form');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.delete-account-panel').count(), 0);
});

test('the tavern top bar: the account name opens the account panel, "Account sharing" its panel; leaving closes it', async (t) => {
  accounts({ cards: { Mira: { account: '', others: [] } } });
  suite.handle(tavernHandlers(tavernState({ arenas: [tavernArena(5, 'Ring of Stones', 7)] })));
  const page = await signedIn(t);
  await page.click('[data-place="study"] [data-slot="0"] button.mw-card-play');
  await page.waitForSelector('[data-place="tavern"] .tb-account');
  await page.click('.tb-menu[data-menu="account"] .tb-menu-btn');
  assert.equal(await page.textContent('.tb-menu[data-menu="account"] .account-btn'), 'alice');
  await page.click('.tb-menu[data-menu="account"] .account-btn');
  await page.waitForSelector('.account-panel .account-name');
  await page.keyboard.press('Escape');
  await page.click('.tb-menu[data-menu="account"] .tb-menu-btn');
  await page.click('.tb-menu[data-menu="account"] .tb-account-sharing');
  await page.waitForFunction(() => document.querySelector('.sharing-sees')?.textContent === 'Others see nothing of your account on Mira.');
  // The socket taken over elsewhere signs the page out: the panel goes with it.
  suite.game.session.close(4000, 'signed in elsewhere');
  await page.waitForSelector('form.login-form');
  assert.equal(await page.locator('.sharing-panel').count(), 0);
});

test('the painted Sanctum\'s Account entry opens the account panel', async (t) => {
  art.art = true;
  accounts({ account: { username: 'alice', discord: false, blockText: '' } });
  const page = await signedIn(t, { painted: true });
  await page.click('.mw-sanctum-account');
  await page.waitForSelector('.account-panel.classic .account-block');
  assert.equal(await page.textContent('.account-block'), 'Only Discord accounts can rename themselves.');
  assert.equal(await page.locator('.account-rename').count(), 0);
});
