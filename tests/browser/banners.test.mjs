// Staff banners and event notices end to end: the plain tavern's strips,
// pills and chips from the socket's banners message, the sign-in screen's
// banners polled from /api/banners, and the event banners, through the real
// front end served by mw-test-origin and a scripted game server.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { gameSuite, toSignInForm, toTavern as toTavernAt } from './gamePage.mjs';
import { EVIL } from './kitPage.mjs';
import { onlinePlayer, tavernArena, tavernHandlers, tavernState } from '../fake-server/tavern.mjs';
import { banner, bannerRoutes, bannersMessage, privateMatchHandlers, privateMatchState } from '../fake-server/privateMatch.mjs';

// No audio routes: the server has no music.
const suite = gameSuite({ routes: (state) => bannerRoutes(state), music: null });
const { state } = suite;

beforeEach(() => {
  state.banners = [];
  state.nextAt = 0;
  state.bannerAsks = 0;
  const tavern = tavernState({
    arenas: [tavernArena(5, 'Ring of Stones', 7), tavernArena(6, 'Fen', 7)],
    online: [onlinePlayer(7, 'Mira', 255, { class: 2, level: 7 })],
  });
  suite.ticketAccount();
  suite.handle(tavernHandlers(tavern));
  suite.game.handle('privateAction', privateMatchHandlers(privateMatchState()).privateAction);
});

const openPage = (t, { clock = false } = {}) => suite.openPage(t, { viewport: { width: 1280, height: 900 }, clock });

const signInPage = (page) => toSignInForm(page, suite.origin.url);

async function toTavern(page) {
  await toTavernAt(page, suite.origin.url, { ready: '[data-place="tavern"] .panel.arena' });
  return suite.game.session;
}

const tavernBanners = () => [
  banner('fold-me', { lead: 'Hear ye:', name: 'Frost Keep', tail: '! Now open', dismiss: 'fold', chip: 'Frost', url: 'https://menhirwarden.example/frost' }),
  banner('pill-one', { shape: 'pill', lead: 'Patch', name: '1.2', tail: '', dismiss: 'close' }),
  banner('close-me', { lead: 'Server', name: 'maintenance', tail: 'tonight', dismiss: 'close', url: 'http://menhirwarden.example/plain' }),
  banner('evil', { lead: EVIL, name: '', tail: '', linkText: 'More', url: 'https://menhirwarden.example/more' }),
  banner('login-only', { places: ['login'] }),
  banner('classic-only', { audience: 'classic' }),
];

test('tavern banners: strips, a pill, folding to a chip and back, closing, and markup shown as text', async (t) => {
  const page = await openPage(t);
  const s = await toTavern(page);
  s.send(bannersMessage(tavernBanners()));
  await page.waitForSelector('.vq-banners .vq-banner[data-banner="fold-me"]');
  assert.deepEqual(await page.$$eval('.vq-banners .vq-banner', (els) => els.map((e) => e.dataset.banner)), ['fold-me', 'close-me', 'evil']);
  assert.deepEqual(await page.$$eval('.vq-banner-pills > *', (els) => els.map((e) => e.dataset.banner)), ['pill-one']);

  const fold = '.vq-banner[data-banner="fold-me"]';
  assert.equal(await page.textContent(`${fold} .mb-text`), 'Hear ye: Frost Keep! Now open');
  const main = await page.$eval(`${fold} a.mb-main`, (a) => [a.getAttribute('href'), a.target, a.rel, a.title]);
  assert.deepEqual(main, ['https://menhirwarden.example/frost', '_blank', 'noopener noreferrer', 'Hear ye: Frost Keep! Now open - opens in a new tab']);
  assert.equal(await page.$('.vq-banner[data-banner="close-me"] a'), null, 'a plain http link is dropped, the banner kept');
  assert.equal(await page.textContent('.vq-banner[data-banner="evil"] .mb-lead'), EVIL);
  assert.equal(await page.$('.vq-banner[data-banner="evil"] img'), null);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.equal(await page.textContent('.vq-banner[data-banner="evil"] a.mb-link'), 'More ↗');

  await page.click(`${fold} button.mb-close`);
  await page.waitForSelector('.vq-banner-pills button.vq-banner-chip[data-banner="fold-me"]');
  assert.equal(await page.$(`.vq-banners ${fold}`), null);
  assert.equal(await page.textContent('.vq-banner-chip[data-banner="fold-me"]'), 'Frost ↗');
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.banner.fold-me')), '1:fold');
  await page.click('.vq-banner-chip[data-banner="fold-me"]');
  await page.waitForSelector(`.vq-banners ${fold}`);

  await page.click('.vq-banner[data-banner="close-me"] button.mb-close');
  await page.waitForSelector('.vq-banner[data-banner="close-me"]', { state: 'detached' });
  assert.equal(await page.$('[data-banner="close-me"]'), null, 'closed: no strip, no chip');
});

test('dismissals are kept across a reload, and a raised version opens the banner again', async (t) => {
  const page = await openPage(t);
  let s = await toTavern(page);
  s.send(bannersMessage(tavernBanners()));
  await page.click('.vq-banner[data-banner="fold-me"] button.mb-close');
  await page.click('.vq-banner[data-banner="close-me"] button.mb-close');
  await page.waitForSelector('.vq-banner-chip[data-banner="fold-me"]');

  s = await toTavern(page);
  s.send(bannersMessage(tavernBanners()));
  await page.waitForSelector('.vq-banner[data-banner="evil"]');
  assert.equal(await page.isVisible('.vq-banner-chip[data-banner="fold-me"]'), true);
  assert.equal(await page.$('[data-banner="close-me"]'), null);

  const raised = tavernBanners().map((b) => (b.id === 'fold-me' || b.id === 'close-me' ? { ...b, version: 2 } : b));
  s.send(bannersMessage(raised));
  await page.waitForSelector('.vq-banners .vq-banner[data-banner="fold-me"][data-version="2"]');
  assert.equal(await page.isVisible('.vq-banners .vq-banner[data-banner="close-me"]'), true);
});

test('the sign-in screen shows the banners of /api/banners and polls again when the record says', async (t) => {
  const page = await openPage(t);
  const now = Date.now();
  state.nextAt = Math.floor(now / 1000) + 30;
  state.banners = [
    banner('site', { lead: 'New season', name: 'Thaw', url: 'https://menhirwarden.example/thaw' }),
    banner('pill', { shape: 'pill', lead: EVIL, name: '', tail: '', dismiss: 'fold' }),
    banner('tavern-only', { places: ['tavern'] }),
  ];
  await page.clock.install({ time: now });
  await signInPage(page);
  await page.waitForSelector('.login-banners .mb-login-strip');
  assert.deepEqual(await page.$eval('.login-banners a.mb-login-strip', (a) => [a.textContent, a.getAttribute('href'), a.rel]),
    ['New season Thaw ↗', 'https://menhirwarden.example/thaw', 'noopener noreferrer']);
  assert.equal(await page.textContent('.login-banners .vq-banner-pill .mb-lead'), EVIL);
  assert.equal(await page.$('.login-banners .vq-banner-pill button.mb-close'), null, 'a folding pill has no button on the sign-in screen');
  assert.equal(await page.$('.login-banners [data-banner="tavern-only"]'), null);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);

  // The next poll falls due at nextAt and a second and a half, whenever the
  // first one ran.
  const due = state.nextAt * 1000 + 1500;
  const asked = state.bannerAsks;
  state.banners = [banner('later', { lead: 'Later', name: 'news' })];
  state.nextAt = 0;
  await page.clock.pauseAt(due - 500);
  assert.equal(state.bannerAsks, asked, 'not before nextAt and a second and a half');
  await page.clock.runFor(1000);
  await page.waitForSelector('.login-banners [data-banner="later"]');
});

test('event notices in the tavern: the Arch Magus banner folds to a chip, the season and the experience event show', async (t) => {
  const page = await openPage(t);
  const s = await toTavern(page);
  const nowS = Math.floor(Date.now() / 1000);
  s.send(
    { type: 'godEvent', phase: 1, flags: 0, endsAt: nowS + 7200, capAt: 0, nextStartsAt: 0, nextEndsAt: 0, title: 'Winter Gods', nextTitle: '' },
    { type: 'seasonBanner', flags: 1, startsAt: nowS - 3600, endsAt: nowS + 3 * 86_400 + 7200, id: 's4', name: 'Thaw', banner: 'Spring quests are out.' },
    {
      type: 'expEvent', multiplier: 2, arenaId: 6, endsAt: nowS + 3600, arenaName: 'Fen', label: 'Fen week', alsoMultiplier: 1, alsoArenaId: 0, nextMultiplier: 1,
      nextArenaId: 0, alsoEndsAt: 0, nextStartsAt: 0, nextEndsAt: 0, alsoArenaName: '', nextArenaName: '', nextLabel: '', pct: 0, alsoPct: 0, nextPct: 0,
    },
  );
  await page.waitForSelector('.god-event-banner:not([hidden])');
  assert.match(await page.textContent('.god-event-banner .god-text'), /^⚡ Arch Magus Arena active, until .+ ET$/);
  assert.match(await page.getAttribute('.god-event-banner', 'title'), /^Winter Gods: every account may create one Arch Magus character/);
  await page.click('.god-event-banner button.god-close');
  await page.waitForSelector('.arenas-head .god-chip:not([hidden])');
  assert.equal(await page.isVisible('.god-event-banner'), false);
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.godBanner')), `a:${nowS + 7200}`);
  await page.click('.god-chip');
  await page.waitForSelector('.god-event-banner:not([hidden])');

  await page.waitForSelector('.season-banner:not([hidden])');
  assert.equal(await page.textContent('.season-banner .season-name'), 'Thaw');
  assert.match(await page.textContent('.season-banner .season-left'), /^Ends in 3 days (1|2) h$/);

  await page.waitForSelector('.xp-event-banner:not([hidden])');
  assert.match(await page.textContent('.xp-event-banner'), /^Bonus XP 2x in Fen \(ends .+\) - Fen week$/);
  assert.equal(await page.textContent('.panel.arena[data-arena="6"] .xp-tag'), '2x XP');
  assert.equal(await page.$('.panel.arena[data-arena="5"] .xp-tag'), null);
});
