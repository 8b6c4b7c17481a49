// The set-up of the suites that sign in to the fake game server: one fake
// server with the account routes (and the menu music unless told otherwise)
// plus the suite's own routes, one browser, and mw-test-origin in front of
// the server, whose own sign-in opens its page with a fetch as a system
// browser would. And the steps of a test page: a fresh page, alice's
// sign-in through the host and the password form, then the Sanctum or a
// character's tavern.
import { after } from 'node:test';
import assert from 'node:assert/strict';
import { MSGS, WAIT, answerDialog, gameSuite as hostedSuite, refuseNativeDialogs, soundOff } from './harness.mjs';
import { startFakeServer } from '../fake-server/server.mjs';
import { startScriptedMatchServer } from '../fake-server/scriptedMatchServer.mjs';
import { acceptSignIn, accountRoutes, audioRoutes, characterSlots, characterStore, ticketSignIn } from '../fake-server/scripts.mjs';
import { spellbookServer, statRulesMessage } from '../fake-server/spellbook.mjs';

export { MSGS, WAIT };

// The settings of an mw-test-origin whose own sign-in opens its page with a
// fetch, as a system browser would, and writes no file of what it opened.
// curl follows the redirects to the host's listener as openByFetch.mjs does,
// without starting a whole Node.js for every sign-in.
export const OPEN_BY_FETCH = Object.freeze({
  MW_DESKTOP_OPEN_FILE: '',
  MW_DESKTOP_OPEN_CMD: 'curl --silent --location --output /dev/null',
});

// A fresh page in a fresh context. Page errors and dialogs of the browser's
// own fail the test; console lines gather in `page.logs`, the warnings
// among them also in `page.warnings`.
// options: ui (the stored interface choice; none when null or empty), init
// (runs in the page before its scripts, given `initArg`), viewport, context
// (further context options), permissions (granted for `origin`), clock (a
// fake clock installed), answers (the page's own dialogs are answered from
// this list, true presses the primary button, none left cancels; every
// question is kept in `page.asked` and `page.askedAtLeast(n)` waits for n
// of them, each answered and gone), sound (the player's sound is stored off
// unless true).
export async function openPage(browser, t, {
  ui = 'modern', init, initArg, viewport, context: contextOptions = {}, permissions = [], origin, clock = false, answers, sound = false,
} = {}) {
  const context = await browser.newContext({ ...(viewport ? { viewport } : {}), ...contextOptions });
  t.after(() => context.close());
  context.setDefaultTimeout(WAIT.timeout);
  if (permissions.length) await context.grantPermissions(permissions, { origin: origin.url });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  t.after(() => assert.deepEqual(problems, []));
  refuseNativeDialogs(page, t);
  if (answers) answerDialogs(page, answers);
  page.logs = [];
  page.warnings = [];
  page.on('console', (m) => {
    page.logs.push(m.text());
    if (m.type() === 'warning') page.warnings.push(m.text());
  });
  if (ui) await page.addInitScript((choice) => localStorage.setItem('vq.ui', choice), ui);
  if (!sound) await soundOff(page);
  if (init) await page.addInitScript(init, initArg);
  if (clock) await page.clock.install();
  return page;
}

function answerDialogs(page, answers) {
  page.asked = [];
  const waiting = [];
  const told = () => {
    for (const w of waiting.splice(0)) {
      if (page.asked.length >= w.n) w.resolve();
      else waiting.push(w);
    }
  };
  // Ends when the page closes.
  (async () => {
    for (;;) {
      // Kept before the answer, which may send a message at once.
      await answerDialog(page, answers.shift() === true, { timeout: 0, heard: (question) => page.asked.push(question) });
      told();
    }
  })().catch(() => {});
  page.askedAtLeast = (n) => (page.asked.length >= n ? Promise.resolve() : new Promise((resolve) => waiting.push({ n, resolve })));
}

// Lets the host sign in (its page is opened by the fetching "browser"),
// then opens the app and waits for the password form. The host keeps the
// sign-in for every page, so a host over HTTP is asked before the page's
// first load, as the page's own fetch would ask it (without an Origin
// field, as a same-origin request may come): the page boots once, signed
// in. The real app's scheme is its page's alone: there the page asks and
// loads again.
export async function toSignInForm(page, url) {
  if (/^https?:$/.test(new URL(url).protocol)) {
    const signIn = new URL('__desktop/sign-in', url);
    signIn.hostname = '127.0.0.1';
    assert.ok((await fetch(signIn, { method: 'POST' })).ok, 'the host signed in');
    await page.goto(url);
  } else {
    await page.goto(url);
    assert.ok(await page.evaluate(async () => (await fetch('/__desktop/sign-in', { method: 'POST' })).ok), 'the host signed in');
    await page.reload();
  }
  await page.waitForSelector('form.login-form input[name="username"]', WAIT);
}

// Signs in as alice through the host and the password form.
export async function signIn(page, url) {
  await toSignInForm(page, url);
  await page.fill('input[name="username"]', 'alice');
  await page.fill('input[name="password"]', 'pw');
  await page.click('form.login-form button[type="submit"]');
}

// Signs in and waits for the Sanctum: painted, or the plain list.
// `ready` replaces the selector waited for.
// The mages' figure index held back from a fresh page at the painted
// Sanctum: `pressDuring(selector, drawn)` presses the mouse button on
// `selector`, lets the index go and waits, the button still down, until it
// has been read and `drawn` (a page function, if given) holds; the caller
// lets the button go.
export async function sanctumWithLateFigures(page, url) {
  let letGo;
  const held = new Promise((go) => { letGo = go; });
  await page.route('**/mw-art/mages/index.json*', async (route) => {
    await held;
    await route.continue();
  });
  await toSanctum(page, url, { painted: true });
  return {
    async pressDuring(selector, drawn, arg) {
      await page.hover(selector);
      await page.mouse.down();
      const answered = page.waitForResponse((r) => r.url().includes('/mw-art/mages/index.json'));
      letGo();
      await (await answered).finished();
      // Read, it asks for its redraws within a task or two.
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      if (drawn) await page.waitForFunction(drawn, arg);
    },
  };
}

// News from the game server under a held mouse button. `countNews` is an
// init script that counts the messages the page's game connection has been
// handed; `pressDuringNews(page, selector, session, message)` presses the
// button on `selector`, has the server send `message` and waits, the button
// still down, until the page's own handlers have read it (the count shows
// it); the caller lets the button go.
export function countNews() {
  window.newsSeen = 0;
  const Native = window.WebSocket;
  window.WebSocket = class extends Native {
    constructor(...args) {
      super(...args);
      this.addEventListener('message', () => { window.newsSeen += 1; });
    }
  };
}

export async function pressDuringNews(page, selector, session, message) {
  await page.hover(selector);
  await page.mouse.down();
  const seen = await page.evaluate(() => window.newsSeen);
  session.send(message);
  await page.waitForFunction((n) => window.newsSeen > n, seen, WAIT);
}

export async function toSanctum(page, url, { painted = true, ready } = {}) {
  await signIn(page, url);
  await shown(page, ready ?? (painted ? '.mw-sanctum[data-place="study"]' : '.mw-sanctum-plain[data-place="study"]'));
}

// Waits for `selector` to show; a wait that runs out names the page's places
// and what its status lines say: a starved page and one stuck on an error
// read alike in a bare time-out.
async function shown(page, selector) {
  await page.waitForSelector(selector, WAIT).catch(async (error) => assert.fail(`${error.message}\nthe page shows instead: ${await page.evaluate(() => {
    const places = [...document.querySelectorAll('[data-place]')].map((el) => `${el.className} (${el.dataset.place})`);
    const said = [...document.querySelectorAll('[role="status"], [role="alert"]')].map((el) => el.textContent.trim()).filter(Boolean);
    return JSON.stringify({ places, said });
  })}`));
}

// Signs in and plays the character of `slot`; `ready`: the selector that
// shows the tavern is up (the plain page's cards unless given).
export async function toTavern(page, url, { slot = 2, ready = '.panel.arena[data-arena]' } = {}) {
  await signIn(page, url);
  const play = `[data-place="study"] [data-slot="${slot}"] button.mw-card-play`;
  await shown(page, play);
  await page.click(play);
  await shown(page, ready);
}

// Resolves with an image's source once it differs from `old` and starts
// with `prefix` (at once when it already does): a change the page makes, waited for without polling, so
// it works on a paused clock too.
export function nextImageSource(page, selector, old, prefix = '') {
  return page.evaluate(([sel, before, start]) => new Promise((resolve) => {
    const img = document.querySelector(sel);
    const check = () => {
      const src = img.getAttribute('src');
      if (src && src !== before && src.startsWith(start)) resolve(src);
    };
    new MutationObserver(check).observe(img, { attributes: true, attributeFilter: ['src'] });
    check();
  }), [selector, old, prefix]);
}

// Registers a suite's before/after hooks. `routes(state)` gives the suite's
// own routes, `state` being the one the account routes keep; `music` the
// audio routes' tracks (none served when null); `started(suite)` finishes
// the suite's own set-up once it has started. The returned object's
// `game`, `browser` and `origin` are set once the suite has started.
export function gameSuite({ routes = () => ({}), music = { Menu: {}, Chat: {} }, started } = {}) {
  const state = {};
  const suite = hostedSuite(() => startFakeServer({
    routes: { ...accountRoutes(state), ...(music ? audioRoutes({ music }) : {}), ...routes(state) },
  }), OPEN_BY_FETCH, started);
  suite.state = state;

  // Answers every message type of `table` with its function.
  suite.handle = (table) => {
    for (const [type, fn] of Object.entries(table)) suite.game.handle(type, fn);
  };
  // The account's characters kept by the server; resolves to the store.
  suite.characters = (characters, options) => {
    const store = characterStore(characters, options);
    suite.handle(store.handlers);
    return store;
  };
  // alice's sign-in by the host's ticket, with any password, and Mira in
  // slot 2 (`character` changes her); with a `token` the page can resume.
  suite.ticketAccount = ({ token, character = {} } = {}) => {
    state.session = { enabled: false, smoke: false };
    state.wsDown = false;
    const signInAnswer = ticketSignIn(state, { username: 'alice', anyPassword: true, token });
    suite.game.handle('authenticate', signInAnswer);
    if (token) suite.game.handle('tokenResume', signInAnswer);
    suite.game.handle('requestCharacterInSlot', characterSlots({ 2: { name: 'Mira', class: 2, level: 7, ...character } }));
  };

  // The account's characters kept by the spellbook's server (`options` as
  // `spellbookServer` takes them), and alice's sign-in followed by the stat
  // rules (`options.rules`). Gives {store, server}.
  suite.spellbookAccount = (characters, options = {}) => {
    const store = suite.characters(characters);
    const server = spellbookServer(store, options);
    suite.handle(server.handlers);
    suite.game.handle('authenticate', (m, session) => {
      acceptSignIn({ username: 'alice' })(m, session);
      session.send(statRulesMessage(options.rules));
    });
    return { store, server };
  };

  suite.openPage = (t, options = {}) => openPage(suite.browser, t, { origin: suite.origin, ...options });
  // A fresh page signed in at the Sanctum in the interface `style` (not
  // painted in the modern one unless told).
  suite.atSanctum = async (t, { style = 'classic', painted = style !== 'modern', ready, viewport = { width: 1280, height: 960 }, ...options } = {}) => {
    const page = await suite.openPage(t, { ui: style, viewport, ...options });
    await toSanctum(page, suite.origin.url, { painted, ready });
    return page;
  };
  // A fresh page signed in and in the tavern with the character of `slot`.
  suite.inTavern = async (t, { slot, ready, viewport = { width: 1280, height: 900 }, ...options } = {}) => {
    const page = await suite.openPage(t, { viewport, ...options });
    await toTavern(page, suite.origin.url, { slot, ready });
    return page;
  };
  return suite;
}

// Registers a suite's hooks on the scripted match's server
// (`startScriptedMatchServer(options)`), with one browser and mw-test-origin
// in front of it. The returned object's `game`, `browser` and `origin` are
// set once the suite has started.
export function scriptedMatchSuite(options) {
  let match;
  // The match's clock stops first.
  after(() => match?.stop());
  return hostedSuite(async () => {
    const started = await startScriptedMatchServer(options);
    match = started.match;
    return started.game;
  }, OPEN_BY_FETCH);
}
