// The private-match dialog and the notices in a bare page with a stand-in
// game client: when the dialog draws itself again and when it keeps what
// the player typed, one dialog at a time, closing, the match clock, the
// Arch Magus banner folding everywhere at once, and the classic notices.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite, EVIL } from './kitPage.mjs';

const suite = kitSuite();

async function kit(t) {
  const page = await suite.open(t);
  await page.evaluate(async () => {
    await import('/__kit/engine/src/game/config.js');
    window.mods = {
      dialog: await import('/__kit/src/app/tavern/privateMatchDialog.js'),
      records: await import('/__kit/src/app/client/records/lobbyRecords.js'),
      events: await import('/__kit/src/app/banners/eventBanners.js'),
      views: await import('/__kit/src/app/banners/bannerViews.js'),
      banners: await import('/__kit/src/app/client/records/bannerRecords.js'),
    };
    const listeners = {};
    window.emit = (kind, ...args) => { for (const fn of [...(listeners[kind] ?? [])]) fn(...args); };
    window.sent = [];
    const on = (kind) => (fn) => {
      (listeners[kind] ??= new Set()).add(fn);
      return () => listeners[kind].delete(fn);
    };
    const message = (extra) => ({
      type: 'privateState', flags: 2, result: 0, canHost: 0, active: 1, maxActive: 4, maxBots: 8, maxHumans: 12, warnMin: 5, maxMinutes: 60,
      publicActive: 1, publicMax: 5, cooldownS: 0, arenaId: 0, isHost: 0, mode: 0, bots: 0, startedAt: 0, endsAt: 0, code: '', title: '',
      host: '', note: '', members: '', maps: [{ arenaId: 9, modes: 1, flags: 0, title: 'Keep' }], ...extra,
    });
    // Each state the "server" sends: read as the client reads it, then told.
    window.push = (extra) => {
      client.privateInfo = window.mods.records.privateInfoFrom(message(extra), client.privateInfo, Date.now());
      window.emit('private', client.privateInfo, message(extra));
    };
    const client = {
      privateInfo: undefined,
      now: () => Date.now(),
      onPrivate: on('private'),
      onGodEvent: on('godEvent'),
      onSeason: on('season'),
      onBanners: on('banners'),
      privateState: async () => {
        window.push({});
        return client.privateInfo;
      },
      privateDo: async (request) => {
        window.sent.push(request);
        return { ok: true, note: 'Done.', arenaId: 0 };
      },
      godEvent: { phase: 0, title: '', endsAt: 0, capAt: 0, bots: 'normal', next: { title: '', startsAt: 0, endsAt: 0 } },
      season: { id: '', name: '', banner: '', startsAt: 0, endsAt: 0 },
      banners: [],
    };
    window.client = client;
  });
  return page;
}

test('the dialog keeps what the player typed through a state change, and follows a change of the own match', async (t) => {
  const page = await kit(t);
  await page.evaluate(() => {
    const opener = document.createElement('button');
    opener.id = 'opener';
    document.body.append(opener);
    opener.focus();
    window.closings = [];
    window.first = window.mods.dialog.createMatchDialog(window.client, { level: 7, onClose: (how) => window.closings.push(how) });
    window.second = window.mods.dialog.createMatchDialog(window.client, {});
  });
  await page.waitForSelector('.pm-modal .pm-form');
  assert.equal(await page.evaluate(() => window.second), undefined, 'one dialog at a time');
  assert.equal(await page.$$eval('.pm-modal', (els) => els.length), 1);

  await page.fill('.pm-modal input[name="code"]', 'ab');
  await page.evaluate(() => window.push({ publicActive: 3 }));
  assert.equal(await page.textContent('.pm-modal .pm-limits'), '1 of 5 running now.', 'not drawn again over the typing');
  assert.equal(await page.inputValue('.pm-modal input[name="code"]'), 'ab');

  await page.evaluate(() => window.push({ publicActive: 3, arenaId: 201, isHost: 1, code: 'K7QF3M', title: 'Keep', host: 'Mira', members: 'Mira:5', endsAt: Math.floor(Date.now() / 1000) + 3700 }));
  await page.waitForSelector('.pm-modal .pm-code-value');
  assert.match(await page.textContent('.pm-modal .pm-line'), /^Conquest · bots: None · hosted by Mira · 1:01:\d\d left$/);
  assert.equal(await page.textContent('.pm-modal .pm-members-head'), 'Members (1)');

  await page.click('.pm-modal button.pm-close');
  await page.waitForSelector('.pm-modal', { state: 'detached' });
  assert.deepEqual(await page.evaluate(() => [window.closings.length, document.activeElement?.id]), [1, 'opener']);
  assert.ok(await page.evaluate(() => window.mods.dialog.createMatchDialog(window.client, {}) !== undefined), 'a new one opens once closed');
});

test('the classic dialog and card carry the class classic; the match clock shows, warns and hides', async (t) => {
  const page = await kit(t);
  const got = await page.evaluate(() => {
    const { createMatchDialog, closeCreateMatchDialog, inviteCard, closeInviteCard, privateClock } = window.mods.dialog;
    createMatchDialog(window.client, { ui: 'classic' });
    const backdrop = document.querySelector('.pm-modal').closest('.mw-modal-backdrop').classList.contains('classic');
    closeCreateMatchDialog();
    const card = inviteCard(`${'<b>'}hi`, 5, () => {}, 'classic');
    const cardClassic = card.classList.contains('classic');
    const cardText = card.querySelector('.pm-invite-note').textContent;
    inviteCard('second', 6, () => {}, 'modern');
    const cards = document.querySelectorAll('.pm-invite-card').length;
    closeInviteCard();
    const clock = privateClock();
    const now = 1_000_000;
    const views = [];
    for (const [ends, made] of [[now + 20 * 60_000, false], [now + 4 * 60_000, false], [now + 20 * 60_000, true], [0, false]]) {
      clock.set(ends, now, made);
      views.push([clock.el.hidden, clock.el.textContent, clock.el.classList.contains('soon')]);
    }
    return { backdrop, cardClassic, cardText, cards, left: document.querySelectorAll('.pm-invite-card').length, title: clock.el.title, views };
  });
  assert.deepEqual(got, {
    backdrop: true, cardClassic: true, cardText: '<b>hi', cards: 1, left: 0,
    title: 'A private match: invite-only; it ends at the time shown (results, then the tavern).',
    views: [[false, 'Private · 20:00 left', false], [false, 'Private · 4:00 left', true], [true, '', false], [true, '', false]],
  });
});

test('folding one Arch Magus banner folds every one on the page; a new event unfolds it', async (t) => {
  const page = await kit(t);
  await page.evaluate(() => {
    const { GodEventBanner } = window.mods.events;
    const nowS = Math.floor(Date.now() / 1000);
    window.client.godEvent = { ...window.client.godEvent, phase: 1, endsAt: nowS + 3600 };
    window.gods = [GodEventBanner(window.client), GodEventBanner(window.client, 'study-event')];
    for (const g of window.gods) {
      document.body.append(g.el, g.chip);
      g.start();
    }
  });
  const shown = () => page.evaluate(() => window.gods.map((g) => [g.el.hidden, g.chip.hidden]));
  assert.deepEqual(await shown(), [[false, true], [false, true]]);
  await page.click('.god-event-banner.study-event button.god-close');
  assert.deepEqual(await shown(), [[true, false], [true, false]]);
  await page.evaluate(() => {
    const old = window.client.godEvent;
    window.client.godEvent = { ...old, endsAt: old.endsAt + 600 };
    window.emit('godEvent', window.client.godEvent, old);
  });
  assert.deepEqual(await shown(), [[false, true], [false, true]]);
});

test('classic notices: chips for folded ones; on the title screen at most four, dismissable only when they close', async (t) => {
  const page = await kit(t);
  await page.route('**/api/banners', (route) => route.fulfill({
    status: 200, contentType: 'application/json',
    body: JSON.stringify({
      ok: true, nextAt: 0,
      banners: ['a', 'b', 'c', 'd', 'e'].map((id, i) => ({ id, lead: i === 0 ? 'EVIL' : `Notice ${id}`, places: ['login'], dismiss: i === 1 ? 'close' : 'fold' })),
    }),
  }));
  const got = await page.evaluate(async (evil) => {
    const { TavernNotices, LoginNotices } = window.mods.views;
    const { readBanners, setBannerState } = window.mods.banners;
    window.client.banners = readBanners({ banners: [{ id: 'x', lead: evil, places: ['tavern'], dismiss: 'fold' }, { id: 'y', lead: 'Y', places: ['tavern'], audience: 'modern' }] });
    const notices = TavernNotices(window.client);
    document.body.append(notices.el);
    notices.start();
    const before = [...notices.el.children].map((c) => c.className);
    setBannerState(window.client.banners[0], 'fold');
    const after = [...notices.el.children].map((c) => [c.className, c.textContent]);
    const title = LoginNotices();
    document.body.append(title.el);
    for (let i = 0; i < 100 && !title.el.children.length; i++) await new Promise((r) => requestAnimationFrame(r));
    const rows = [...title.el.querySelectorAll('.mw-notice')].map((n) => [n.dataset.banner, Boolean(n.querySelector('button.mb-close'))]);
    title.dispose();
    return { before, after, rows, pwned: window.__pwned };
  }, EVIL);
  assert.deepEqual(got, {
    before: ['mw-notice'], after: [['mw-notice-chip', EVIL]],
    rows: [['a', false], ['b', true], ['c', false], ['d', false]], pwned: undefined,
  });
});

test('a server that never answers the dialog is said so after its limit, and Try again asks again', async (t) => {
  const page = await kit(t);
  await page.evaluate(() => {
    window.asked = 0;
    const answer = window.client.privateState;
    // The first ask is never answered; the next one is.
    window.client.privateState = () => (++window.asked === 1 ? new Promise(() => {}) : answer());
    window.mods.dialog.createMatchDialog(window.client, { answerMs: 50 });
  });
  await page.waitForSelector('.pm-modal button.pm-ask-again');
  assert.equal(await page.textContent('.pm-modal .pm-unanswered'), 'No answer from the server.');
  assert.equal(await page.$$eval('.pm-modal .pm-loading:not(.pm-unanswered)', (els) => els.length), 0, 'no "Loading…" left');
  assert.equal(await page.textContent('.pm-modal .pm-status'), 'No answer from the server.');
  await page.click('.pm-modal button.pm-ask-again');
  await page.waitForSelector('.pm-modal .pm-form');
  assert.equal(await page.evaluate(() => window.asked), 2);
  assert.equal(await page.textContent('.pm-modal .pm-status'), '', 'the word that no answer came is taken back');
  assert.equal(await page.$$eval('.pm-modal .pm-unanswered', (els) => els.length), 0);
  await page.click('.pm-modal button.pm-close');
  await page.waitForSelector('.pm-modal', { state: 'detached' });
});
