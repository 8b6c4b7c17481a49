// The app shell end to end: the real front end served by mw-test-origin, the
// desktop API of the host, and a scripted game server behind it.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { gameSuite } from './gamePage.mjs';
import { characterSlots, ticketSignIn, worlds } from '../fake-server/scripts.mjs';
import { tavernHandlers, tavernState } from '../fake-server/tavern.mjs';

const ELSEWHERE = 'Signed in elsewhere: your account was opened in another window or on another device, so this one was closed.';

// The places' songs are there, so that sound never adds a report of its own.
const suite = gameSuite();
const { state } = suite;

beforeEach(() => {
  state.session = { enabled: false, smoke: false };
  state.lockdown = { on: false, message: '', text: '' };
  state.wsDown = false;
  state.reports.length = 0;
  const signIn = ticketSignIn(state, { username: 'alice', anyPassword: true, token: 'tok' });
  suite.game.handle('authenticate', signIn);
  suite.game.handle('tokenResume', signIn);
  suite.game.handle('requestCharacterInSlot', characterSlots({ 2: { name: 'Mira', class: 2, level: 7 } }));
  suite.game.handle('enterWorld', worlds({ backlog: () => [{ at: 1000, name: 'Bo', text: 'hello all' }] }));
  // The tavern is built on the arena list: this server has no arena open.
  const list = tavernHandlers(tavernState());
  suite.game.handle('requestAllArenas', list.requestAllArenas);
  suite.game.handle('requestArenaStatus', list.requestArenaStatus);
});

// A fresh page with no interface chosen.
const openPage = (t) => suite.openPage(t, { ui: null });

// The host keeps one desktop session; the socket address needs it.
async function hostSignedIn(page) {
  await page.goto(suite.origin.url);
  const ok = await page.evaluate(async () => (await fetch('/__desktop/sign-in', { method: 'POST' })).ok);
  assert.ok(ok, 'the host signed in');
}

async function passwordSignIn(page, name = 'alice', password = 'pw') {
  await page.waitForSelector('form.login-form input[name="username"]');
  await page.fill('input[name="username"]', name);
  await page.fill('input[name="password"]', password);
  await page.click('form.login-form button[type="submit"]');
  await page.waitForSelector('[data-place="study"]');
}

async function toTavern(page) {
  await page.click('[data-place="study"] .mw-card[data-slot="2"] button.mw-card-play');
  await page.waitForSelector('[data-place="tavern"]');
}

const place = (page) => page.evaluate(() => window.vqApp.place);

// Resolves once `check` holds, polling; fails after `timeoutMs`.
async function until(check, what, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// Notes in window.marks.lost the moment the first socket closes after
// window.marks is set.
function markSocketClose() {
  const Native = window.WebSocket;
  window.WebSocket = class extends Native {
    constructor(...args) {
      super(...args);
      this.addEventListener('close', () => {
        if (window.marks && window.marks.lost === undefined) window.marks.lost = performance.now();
      });
    }
  };
}

test('signed out, the page boots to the Discord sign-in; the desktop sign-in signs it in and Enter reaches the study', async (t) => {
  const page = await openPage(t);
  await page.goto(suite.origin.url);
  await page.evaluate(() => fetch('/auth/logout', { method: 'POST' }));
  state.session = { enabled: true, smoke: false };
  await page.reload();
  const link = page.locator('a.discord-signin');
  await link.waitFor();
  assert.equal(await page.evaluate(() => document.body.dataset.mwEdition), 'desktop');
  assert.equal(await page.evaluate(() => window.vqApp.client), undefined);

  const signIn = page.waitForRequest((r) => r.url().endsWith('/__desktop/sign-in') && r.method() === 'POST');
  await link.click();
  await signIn;
  await page.getByText('Signed in with Discord as').waitFor();
  assert.match(await page.textContent('.login-welcome'), /Signed in with Discord as Desk/);

  const sessions = suite.game.sessions.length;
  await page.click('.panel.login button.primary');
  await page.waitForSelector('[data-place="study"]');
  const s = suite.game.sessions[sessions];
  assert.match(s.url, /^\/ws\?wst=ws\d+$/, 'the socket address came from the host');
  const auth = s.of('authenticate')[0];
  assert.equal(auth.username, 'desk');
  assert.match(auth.password, /^ticket-\d+$/, 'the game ticket travels as the password');
  assert.equal(await place(page), 'study');
});

test('a password sign-in reaches the study and then the tavern with the expected messages', async (t) => {
  const page = await openPage(t);
  await hostSignedIn(page);
  await page.reload();
  await passwordSignIn(page, 'alice', 'secret');
  const s = suite.game.session;
  assert.deepEqual(s.received.filter((m) => m.type === 'authenticate').map((m) => [m.username, m.password]), [['alice', 'secret']]);
  assert.deepEqual(s.of('requestCharacterInSlot').map((m) => m.slot), [0, 1, 2, 3, 4, 5, 6, 7]);
  assert.deepEqual(await page.$$eval('[data-place="study"] .mw-card', (b) => b.map((x) => x.dataset.slot)), ['2']);

  await toTavern(page);
  const enter = s.of('enterWorld').at(-1);
  assert.deepEqual([enter.worldId, enter.name, enter.team], [255, 'Mira', 1]);
  assert.equal(await place(page), 'tavern');
  assert.equal(await page.locator('.tavern-lines .line', { hasText: 'hello all' }).locator('.name').textContent(), 'Bo');

  await page.fill('input.chat-input', 'hi from Mira');
  await page.press('input.chat-input', 'Enter');
  const chat = await s.next('chat', { seen: true });
  assert.deepEqual([chat.text, chat.chatType, chat.target], ['hi from Mira', 0, 0]);
  await page.locator('.tavern-lines .line.own .text', { hasText: 'hi from Mira' }).waitFor();

  await page.click('[data-menu="account"] .tb-menu-btn');
  await page.click('[data-menu="account"] .tb-item:text-is("Change character")');
  await page.waitForSelector('[data-place="study"]');
  const back = s.of('enterWorld').at(-1);
  assert.deepEqual([back.worldId, back.team, back.name], [0, 0, '']);
});

test('a lost socket: no overlay at first, then the overlay, a token resume, "Reconnected." and the held chat sent', async (t) => {
  const page = await openPage(t);
  await page.addInitScript(markSocketClose);
  await hostSignedIn(page);
  await page.reload();
  await passwordSignIn(page);
  await toTavern(page);
  const first = suite.game.session;
  const sessions = suite.game.sessions.length;

  state.wsDown = true;
  // The page notes when its socket closed and when the overlay came up.
  await page.evaluate(() => {
    window.marks = {};
    new MutationObserver(() => {
      if (document.querySelector('.reconnect-overlay')) window.marks.overlay ??= performance.now();
    }).observe(document.body, { childList: true });
  });
  first.drop();
  await page.waitForFunction(() => window.marks.lost !== undefined);
  await page.fill('input.chat-input', 'typed while away');
  await page.press('input.chat-input', 'Enter');
  await page.fill('input.chat-input', 'half typed');
  await page.locator('.reconnect-overlay .reconnect-title').waitFor();
  const marks = await page.evaluate(() => window.marks);
  assert.ok(marks.overlay - marks.lost >= 2450, `no overlay within the quiet period (${marks.overlay - marks.lost} ms)`);
  assert.equal(await page.textContent('.reconnect-title'), 'Connection lost — reconnecting…');

  state.wsDown = false;
  await page.getByText('Reconnected.').waitFor({ timeout: 20000 });
  assert.equal(await page.locator('.reconnect-overlay').count(), 0);
  const s = suite.game.sessions.at(-1);
  assert.ok(suite.game.sessions.length > sessions);
  assert.equal(s.of('tokenResume').length, 1, 'resumed with the token');
  assert.equal(s.of('authenticate').length, 0);
  const again = s.of('enterWorld')[0];
  assert.deepEqual([again.worldId, again.name], [255, 'Mira']);
  const held = await s.next('chat', { seen: true });
  assert.equal(held.text, 'typed while away');
  assert.equal(first.of('chat').length, 0);
  assert.equal(await page.inputValue('input.chat-input'), 'half typed', 'the draft survived the rebuilt tavern');
  assert.equal(await page.evaluate(() => window.vqApp.reconnecting), 'idle');

  await until(() => state.reports.length > 0, 'the reconnect report');
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(state.reports.length, 1, 'one report for one loss');
  assert.equal(state.reports[0].source, 'reconnect-report');
  assert.match(state.reports[0].message, /^\[reconnect\] close 1006 \(unclean, no reason\), the socket silent [\d.]+s before; tab visible, online; .* back after [\d.]+s, \d+ attempts?$/);
});

test('a reconnect drops the art requests made on the lost connection and asks for them again', async (t) => {
  const page = await openPage(t);
  // The spell effects' pack list never answers: its request stays in flight.
  const asked = [];
  await page.route('**/art/spells.json', (route) => { asked.push(route); });
  const dropped = [];
  page.on('requestfailed', (r) => { if (r.url().endsWith('/art/spells.json')) dropped.push(r.failure()?.errorText); });
  await hostSignedIn(page);
  await page.reload();
  await passwordSignIn(page);
  await until(() => asked.length === 1, 'the background prefetch of the spell effects', 10000);

  // The reconnect builds the Sanctum again, and the new one starts by
  // emptying the tavern lines it shows: the notice must be in that one.
  await page.evaluate(() => { document.querySelector('[data-place="study"]').dataset.lost = ''; });
  suite.game.session.drop();
  await page.locator('[data-place="study"]:not([data-lost])').getByText('Reconnected.').waitFor({ timeout: 20000 });
  // Well before the request's own stall limit (15 s of nothing).
  await until(() => dropped.length === 1, 'the request in flight dropped', 5000);
  await until(() => asked.length === 2, 'the spell effects asked for again', 10000);
});

test('signing out while a reconnect waits for its socket address ends it: no socket and no sign-in follow', async (t) => {
  const page = await openPage(t);
  await hostSignedIn(page);
  await page.reload();
  await passwordSignIn(page);
  assert.equal(await page.evaluate(() => window.vqApp.client.hasResumeToken), true, 'the reconnect would resume with the token');

  // The host's request for a socket ticket waits until the test lets it go.
  const route = 'POST /auth/desktop/ws-ticket';
  const original = suite.game.routes[route];
  t.after(() => { suite.game.routes[route] = original; });
  let release;
  const held = new Promise((r) => { release = r; });
  let asked = 0;
  suite.game.routes[route] = async (req, body) => {
    asked += 1;
    await held;
    return original(req, body);
  };
  const sessions = suite.game.sessions.length;
  suite.game.session.drop();
  await until(() => asked === 1, 'the first attempt to ask for its socket address');

  // The overlay may already cover the page: click the button itself.
  await page.evaluate(() => document.querySelector('.mw-log-out').click());
  await page.getByText('Logged out.').waitFor();
  assert.equal(await page.evaluate(() => window.vqApp.client), undefined);
  assert.equal(await page.evaluate(() => window.vqApp.reconnecting), 'idle');

  const answered = page.waitForResponse((r) => r.url().endsWith('/__desktop/ws-url'));
  release();
  await answered;
  await new Promise((r) => setTimeout(r, 1000));
  assert.equal(suite.game.sessions.length, sessions, 'the dropped client opened no socket');
  assert.equal(asked, 1, 'and tried no more');
  assert.equal(await page.locator('form.login-form').count(), 1, 'the sign-in screen stays');
});

test('a close with "signed in elsewhere" shows its text and starts no reconnect', async (t) => {
  const page = await openPage(t);
  await hostSignedIn(page);
  await page.reload();
  await passwordSignIn(page);
  const sessions = suite.game.sessions.length;
  suite.game.session.close(4000, 'signed in elsewhere');
  await page.getByText(ELSEWHERE).waitFor();
  assert.equal(await page.evaluate(() => window.vqApp.reconnecting), 'idle');
  assert.equal(await page.evaluate(() => window.vqApp.client), undefined);
  await new Promise((r) => setTimeout(r, 500));
  assert.equal(suite.game.sessions.length, sessions, 'no new socket');
});

test('a close with code 4000 and another reason starts no reconnect and shows that reason', async (t) => {
  const page = await openPage(t);
  await hostSignedIn(page);
  await page.reload();
  await passwordSignIn(page);
  const sessions = suite.game.sessions.length;
  suite.game.session.close(4000, 'replaced');
  await page.getByText('Disconnected: replaced').waitFor();
  assert.equal(await page.evaluate(() => window.vqApp.reconnecting), 'idle');
  await new Promise((r) => setTimeout(r, 500));
  assert.equal(suite.game.sessions.length, sessions, 'no new socket');
});

test('with the touch controls on, the modern screens report the touch mode; switching them off in Config reports modern', async (t) => {
  const page = await openPage(t);
  await page.addInitScript(() => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('vq.ui', 'modern');
    localStorage.setItem('vq.touch', 'on');
  });
  await hostSignedIn(page);
  await page.reload();
  await passwordSignIn(page);
  const s = suite.game.session;
  assert.deepEqual(s.of('interfaceMode').map((m) => m.ui), [2], 'touch, once');

  await page.click('[data-place="study"] .audio-menu > button');
  await page.selectOption('[data-place="study"] .audio-panel select.touch-setting', 'off');
  const modern = await s.next((m) => m.type === 'interfaceMode' && m.ui === 0, { seen: true });
  assert.equal(modern.ui, 0);
  assert.deepEqual(s.of('interfaceMode').map((m) => m.ui), [2, 0]);
});

test('a lockdown shows its notice on the sign-in screen, and a closed sign-in its closed-game screen', async (t) => {
  const page = await openPage(t);
  await hostSignedIn(page);
  state.lockdown = { on: true, message: 'patch', text: 'Closed for the patch.' };
  await page.reload();
  const line = page.locator('form.login-form [role="status"]');
  await line.getByText('Closed for the patch. Only administrators and invited testers can sign in.').waitFor();
  assert.equal(await line.getAttribute('class'), 'ok', 'a notice, not an error');

  state.lockdown = { on: false, message: '', text: '' };
  await passwordSignIn(page);
  suite.game.session.close(4000, 'Maintenance. Sign-in is closed. Back at six.');
  await page.locator('.mw-closed').waitFor();
  assert.equal(await page.textContent('.mw-closed-text'), 'Sign-in is closed. Back at six.');
  await page.click('.mw-closed-back');
  await page.waitForSelector('form.login-form');
});
