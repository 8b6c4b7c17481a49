// Feedback reports in the real app (the plain tavern, mw-test-origin in
// front of the fake game server) and the admin and moderation panel on a
// kit page with a host that records what it sends.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { gameSuite } from './gamePage.mjs';
import { openKitPage } from './fixtures/screenArt.mjs';
import { EVIL } from './kitPage.mjs';
import { acceptSignIn, statsRow } from '../fake-server/scripts.mjs';
import { tavernArena, tavernHandlers, tavernState } from '../fake-server/tavern.mjs';
import { feedbackStore, ticket } from '../fake-server/admin.mjs';

const suite = gameSuite();

function setUp({ admin = false, ...options } = {}) {
  suite.game.handle('authenticate', acceptSignIn({ username: 'alice', flags: admin ? 1 : 0 }));
  suite.characters({ 0: { name: 'Mira', class: 0, level: 12 } }, { stats: [statsRow({ slot: 0, name: 'Mira', matches: 1, wins: 1 })] });
  suite.handle(tavernHandlers(tavernState({ arenas: [tavernArena(5, 'Ring of Stones', 7)] })));
  const store = feedbackStore(options);
  suite.handle(store.handlers);
  return store;
}

beforeEach(() => {
  suite.game.handlers = {};
});

// Signed in as alice, in the plain tavern with Mira.
const inTavern = (t) => suite.inTavern(t, { slot: 0, ready: '[data-place="tavern"] .feedback-btn', viewport: { width: 1280, height: 960 } });

test('sending a report: cleaned fields and the page\'s build on the wire; the draft kept until sent', async (t) => {
  const store = setUp({ refuse: 'Slow down: one report a minute.' });
  const page = await inTavern(t);
  await page.click('.feedback-btn');
  await page.waitForSelector('.feedback-panel .fb-subject');
  await page.waitForFunction(() => document.querySelector('.fb-list-body').textContent.startsWith('You have not sent any reports yet.'));
  await page.click('.fb-kind[data-kind="bug"]');
  await page.fill('.fb-subject', '\u201CCaf\u00E9\u201D crash \u2013 \u4E2D');
  await page.fill('.fb-details', 'Line one\u2026   \n\n\n\nline two\ttab');
  assert.equal(await page.textContent('.fb-details-count'), '28 / 2000');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.feedback-panel').count(), 0);

  await page.click('.feedback-btn');
  await page.waitForSelector('.feedback-panel .fb-subject');
  assert.equal(await page.textContent('.fb-status'), 'Draft restored - your unsent report is as you left it.');
  assert.equal(await page.inputValue('.fb-subject'), '\u201CCaf\u00E9\u201D crash \u2013 \u4E2D');
  assert.equal(await page.getAttribute('.fb-kind[data-kind="bug"]', 'aria-checked'), 'true');
  assert.equal(await page.locator('.fb-details').evaluate((el) => el === document.activeElement && el.selectionStart === el.value.length), true, 'the caret at the end of the text');

  await page.click('.fb-send');
  await page.waitForFunction(() => document.querySelector('.fb-status').textContent.endsWith('you can try again.'));
  assert.equal(await page.textContent('.fb-status'), 'Slow down: one report a minute. Your text is kept - you can try again.');
  assert.equal(await page.inputValue('.fb-details'), 'Line one\u2026   \n\n\n\nline two\ttab', 'a refusal keeps the text');

  store.refuse = '';
  await page.click('.fb-send');
  await page.waitForSelector('.fb-sent');
  assert.equal(await page.textContent('.fb-sent .fb-note'), 'Thank you - report #101 is with the admins.');
  const [sent] = store.sent;
  const build = await page.evaluate(() => document.querySelector('meta[name="build-id"]')?.getAttribute('content') || 'dev');
  assert.deepEqual([sent.kind, sent.subject, sent.text, sent.ui, sent.build, sent.from], [2, '"Cafe" crash - ?', 'Line one...\n\nline two tab', 0, build, 'tavern']);
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.fbDraft.alice')), null, 'the draft is gone once sent');
  await page.click('.fb-done');
  await page.click('.feedback-btn');
  await page.waitForSelector('.feedback-panel .fb-subject');
  assert.equal(await page.inputValue('.fb-subject'), '');
  assert.equal(await page.textContent('.fb-status'), '');
});

test('a report too long is refused before sending, with the counter over', async (t) => {
  const store = setUp();
  const page = await inTavern(t);
  await page.click('.feedback-btn');
  await page.fill('.fb-subject', 'Long one');
  await page.fill('.fb-details', 'x'.repeat(2050));
  assert.equal(await page.textContent('.fb-details-count'), '2050 / 2000 - 50 over, too long to send');
  await page.click('.fb-send');
  assert.equal(await page.textContent('.fb-status'), 'That is too long (2050 characters, at most 2000); nothing was sent. Your text is kept.');
  assert.equal(store.received.filter((m) => m.action === 0).length, 0);
});

test('the reports list: "!" until a report is opened, seen sent, the full-comments note, comments', async (t) => {
  const store = setUp({
    tickets: [
      ticket({ id: 7, subject: EVIL, text: EVIL, status: 'done', updatedAt: '2026-12-05T10:00:00Z', seenAt: '2026-12-04T10:00:00Z',
        notes: [{ mine: false, by: 'Keeper', at: '2026-12-05T10:00:00Z', text: `Fixed ${EVIL}` }], followups: { left: 2, max: 3 } }),
      ticket({ id: 6, subject: 'Full one', notes: [{ mine: true, by: 'You', at: '2026-12-03T10:00:00Z', text: 'more' }], followups: { left: 0, max: 3 }, earlier: 2 }),
    ],
  });
  const page = await inTavern(t);
  store.pushUnread(suite.game.session, 1);
  await page.waitForFunction(() => !document.querySelector('.feedback-btn .fb-unread').hidden);
  assert.match(await page.getAttribute('.feedback-btn', 'title'), / - A report of yours has a new reply or status$/);
  await page.click('.feedback-btn');
  await page.waitForSelector('.fb-ticket[data-id="7"]');
  assert.equal(await page.locator('.fb-ticket[data-id="7"] .fb-news').count(), 1);
  assert.equal(await page.locator('.fb-ticket[data-id="6"] .fb-news').count(), 0);
  assert.equal(await page.textContent('.fb-ticket[data-id="7"] .fb-counts'), '1 reply');
  assert.equal(await page.textContent('.fb-ticket[data-id="6"] .fb-counts'), '1 from you');
  await page.click('.fb-ticket[data-id="7"] .fb-report');
  await page.waitForSelector('.fb-ticket[data-id="7"] .fb-detail');
  assert.equal(await page.locator('.fb-ticket[data-id="7"] .fb-news').count(), 0, 'opening clears the mark');
  await page.waitForFunction(() => true);
  await suite.game.session.next((m) => m.type === 'feedbackAction' && m.action === 3, { seen: true });
  assert.deepEqual(store.seen, [7]);
  assert.equal(await page.textContent('.fb-ticket[data-id="7"] .fb-text'), EVIL);
  assert.equal(await page.textContent('.fb-ticket[data-id="7"] .fb-closed-note'), 'This report is marked Done. A comment does not change that, but the staff are told you replied.');
  const seen = JSON.parse(await page.evaluate(() => localStorage.getItem('vq.fbSeen.alice')));
  assert.ok(seen['7'], 'the seen time is kept');

  await page.click('.fb-add-comment');
  assert.equal(await page.textContent('.fb-comment-status'), 'Please write your comment.');
  await page.fill('.fb-comment', 'Works now\u2014thanks');
  await page.click('.fb-add-comment');
  await page.waitForFunction(() => document.querySelector('.fb-comment-status')?.textContent === 'Comment added - the staff will see it.');
  assert.equal(store.received.find((m) => m.action === 4).text, 'Works now-thanks');
  assert.equal(await page.textContent('.fb-ticket[data-id="7"] .fb-counts'), '1 reply, 1 from you');

  await page.click('.fb-ticket[data-id="6"] .fb-report');
  await page.waitForSelector('.fb-ticket[data-id="6"] .fb-full');
  assert.equal(await page.textContent('.fb-ticket[data-id="6"] .fb-full'), 'This report has all 3 of its comments. If there is more to say, please send a new report.');
  assert.equal(await page.locator('.fb-ticket[data-id="6"] .fb-comment').count(), 0);
  assert.equal(await page.textContent('.fb-ticket[data-id="6"] .fb-earlier'), '2 earlier messages are not shown.');
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
});

test('the administrators\' bell: "99+", the list in Eastern Time, the console link checked, a ring on news', async (t) => {
  const store = setUp({
    admin: true,
    newCount: 120,
    link: 'javascript:alert(1)',
    list: [{ id: 55, at: Math.floor(Date.UTC(2026, 11, 13, 23, 5) / 1000), kind: 2, status: 0, name: 'Bob', subject: EVIL, text: 'It froze.' }],
  });
  const page = await inTavern(t);
  store.pushNew(suite.game.session, 'New bug from Bob', 120);
  await page.waitForFunction(() => document.querySelector('.fb-bell-count')?.textContent === '99+');
  assert.equal(await page.getAttribute('.fb-bell', 'title'), '120 new feedback reports - click for the list');
  // The bell is drawn, not a character an emoji font may lack: its only text is the count.
  assert.deepEqual(await page.$eval('.fb-bell', (b) => {
    const r = b.querySelector('svg.fb-bell-icon').getBoundingClientRect();
    return [r.width >= 10, r.height >= 10, b.textContent];
  }), [true, true, '99+']);
  await page.waitForFunction(() => document.querySelector('.fb-toast')?.textContent === '📝 New bug from Bob');
  await page.click('.fb-bell');
  await page.waitForSelector('.fb-bell-row');
  assert.equal(await page.textContent('.fb-bell-new'), '120 new · times ET');
  assert.equal(await page.getAttribute('.fb-console', 'href'), '/admin/#feedback', 'an unchecked console link is not used');
  assert.equal(await page.textContent('.fb-bell-subject'), EVIL);
  assert.equal(await page.textContent('.fb-bell-line'), '#55 · Bob · Dec 13, 6:05 PM ET');
  await page.keyboard.press('Escape');
  assert.equal(await page.isHidden('.fb-bell-list'), true);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
});

// ---- The admin panel on a kit page ----

async function kitPanel(t, mode) {
  const { context, page } = await openKitPage(suite.browser, suite.origin);
  t.after(() => context.close());
  await page.evaluate(async (kind) => {
    const { AdminPanel } = await import('/__kit/src/app/admin/adminPanel.js');
    window.sent = [];
    window.closes = 0;
    window.panel = AdminPanel({
      send: (line) => window.sent.push(line), status: () => window.fxLines ?? [], maxLevel: () => 40, title: 'Ring of Stones',
    }, () => { window.closes += 1; }, kind, { now: () => window.clock ?? Date.now() });
    window.panel.open();
  }, mode);
  return page;
}

test('the admin panel: "/match end" asks first, the button rests, server lines within 8 seconds are replies', async (t) => {
  const page = await kitPanel(t, 'admin');
  assert.equal(await page.textContent('.admin-panel h2'), 'Admin');
  assert.equal(await page.textContent('.ap-title'), 'Ring of Stones');
  assert.equal(await page.textContent('.ap-now'), 'Now: no event or arena effect.');
  await page.evaluate(() => { window.fxLines = ['Night: 2:00 left', 'Everyone flies: 1:00 left']; });
  await page.waitForFunction(() => document.querySelector('.ap-now').textContent === 'Now: Night: 2:00 left · Everyone flies: 1:00 left');
  assert.equal(await page.locator('.ap-quick button').count(), 7);
  assert.equal(await page.textContent('.ap-feedback'), "The server's answer shows here.");

  await page.click('.ap-tab[data-tab="arena"]');
  await page.click('[data-command="match-end"]');
  assert.equal(await page.isVisible('.ap-confirm'), true);
  assert.equal(await page.textContent('.ap-question'), 'End the match now for everyone in this arena?');
  assert.deepEqual(await page.evaluate(() => window.sent), [], 'nothing goes before Yes');
  await page.keyboard.press('Escape');
  assert.equal(await page.isHidden('.ap-confirm'), true, 'Escape cancels the question first');
  assert.equal(await page.evaluate(() => window.panel.isOpen()), true);
  await page.click('[data-command="match-end"]');
  await page.click('.ap-yes');
  assert.deepEqual(await page.evaluate(() => window.sent), ['/match end']);
  assert.equal(await page.isDisabled('[data-command="match-end"]'), true, 'the button rests');
  await page.waitForFunction(() => !document.querySelector('[data-command="match-end"]').disabled);
  await page.evaluate((evil) => window.panel.serverLine(`Match ended ${evil}`), EVIL);
  assert.deepEqual(await page.$$eval('.ap-feedback > div', (els) => els.map((e) => [e.className, e.textContent])),
    [['ap-sent', '> /match end'], ['ap-reply', `Match ended ${EVIL}`]]);

  await page.click('.ap-tab[data-tab="lighting"]');
  await page.fill('.ap-minutes', '11');
  await page.click('[data-command="light-apply"]');
  assert.equal(await page.textContent('.ap-feedback > div:last-child'), 'Minutes: from 1 to 10.');
  assert.equal(await page.evaluate(() => window.sent.length), 1, 'an argument error sends nothing');
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.adminTab')), 'lighting');
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => [window.panel.isOpen(), window.closes]).then((x) => x.join()), 'false,1');
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
});

test('the mod panel: three quick buttons, no lighting, effects or match; its last tab kept', async (t) => {
  const page = await kitPanel(t, 'mod');
  assert.equal(await page.textContent('.admin-panel h2'), 'Mod');
  assert.equal(await page.textContent('.ap-badge'), 'CM');
  assert.deepEqual(await page.$$eval('.ap-quick button', (els) => els.map((e) => e.textContent)), ['Chaos Goblin now', 'Random event', 'End event']);
  assert.deepEqual(await page.$$eval('.ap-tab', (els) => els.map((e) => e.textContent)), ['Events', 'Bots', 'Moderation']);
  for (const sel of ['.ap-light', '.ap-fly', '.ap-elysium', '.ap-winner', '[data-command="match-end"]']) assert.equal(await page.locator(sel).count(), 0, sel);
  await page.click('.ap-tab[data-tab="other"]');
  await page.fill('.ap-name', 'Griefer');
  await page.fill('.ap-lines', '50');
  // The panel's clock stands at the send, so the lines below come the times
  // they say after it however long a busy machine takes between the steps.
  await page.evaluate(() => { window.clock = Date.now(); window.sentAt = window.clock; });
  await page.click('[data-command="delchat"]');
  await page.fill('.ap-announce', 'List of winners');
  await page.click('[data-command="announce"]');
  assert.equal(await page.textContent('.ap-feedback > div:last-child'), 'Announce: that word starts a sub-command; reword it.');
  assert.deepEqual(await page.evaluate(() => window.sent), ['/delchat Griefer 50']);
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.modTab')), 'other');
  // A server line more than 8 seconds after the last send is not a reply.
  await page.evaluate(() => { window.clock = window.sentAt + 8001; window.panel.serverLine('Someone else\'s news'); });
  assert.equal(await page.textContent('.ap-feedback > div:last-child'), 'Announce: that word starts a sub-command; reword it.');
  await page.evaluate(() => { window.clock = window.sentAt + 7000; window.panel.serverLine('Deleted 50 lines.'); });
  assert.equal(await page.textContent('.ap-feedback > div:last-child'), 'Deleted 50 lines.');
  await page.evaluate(() => { window.panel.close(); window.panel.open(); });
  assert.equal(await page.isVisible('.ap-page[data-tab="other"]'), true, 'the last tab is shown again');
});
