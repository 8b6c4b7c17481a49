// Getting a test page into the fake game server's arena: sign in through the
// host and the password form, pick the character of slot 2, then enter an
// arena from the tavern and wait for its first frame. And a wait on the
// page's own animation frames, for checks that something did not happen.
// And the whole set-up of a suite that plays in the arena.
import { after, before, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { launchBrowser, startOrigin } from './harness.mjs';
import { startFakeServer } from '../fake-server/server.mjs';
import { accountRoutes, audioRoutes, characterSlots, ticketSignIn } from '../fake-server/scripts.mjs';
import { arenaHandlers, arenaSite } from '../fake-server/arena.mjs';
import { tavernArena, tavernHandlers, tavernState } from '../fake-server/tavern.mjs';

const WAIT = { timeout: 30000 };
const opener = fileURLToPath(new URL('./openByFetch.mjs', import.meta.url));

export async function toTavern(page, url) {
  await page.goto(url);
  if (!(await page.evaluate(async () => (await fetch('/__desktop/sign-in', { method: 'POST' })).ok))) {
    throw new Error('the host did not sign in');
  }
  await page.reload();
  await page.waitForSelector('form.login-form input[name="username"]', WAIT);
  await page.fill('input[name="username"]', 'alice');
  await page.fill('input[name="password"]', 'pw');
  await page.click('form.login-form button[type="submit"]');
  await page.click('[data-place="study"] [data-slot="2"] button.mw-card-play');
  await page.waitForSelector('.panel.arena[data-arena]', WAIT);
}

export async function enterArena(page, arenaId = 5) {
  await page.click(`.panel.arena[data-arena="${arenaId}"]`);
  await page.click('button.enter-arena');
  await page.waitForFunction(() => window.vqGame?.presented > 0 && document.body.classList.contains('playing'), null, WAIT);
  await page.waitForSelector('.arena-loading', { state: 'detached', ...WAIT });
}

// Resolves once the page has drawn `count` more animation frames.
export function framesPass(page, count) {
  return page.evaluate((n) => new Promise((resolve) => {
    let left = n;
    const step = () => {
      left -= 1;
      if (left <= 0) resolve();
      else requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  }), count);
}

// The set-up every arena suite shares: one fake game server with the
// account, audio and arena-file routes (plus the suite's own `routes`), one
// browser and one origin for the suite, and before each test the sign-in,
// the character of slot 2 and a tavern holding the suite's arenas, with the
// arena messages answered by `handlers({ tavern }, ...serveArgs)`.
// `serve(...args)` redoes that per-test part, e.g. for a test that needs
// another greeting. `game`, `origin` and `browser` are set once the suite
// has started.
export function arenaSuite({
  routes = {},
  character = {},
  tavern = () => tavernState({ arenas: [tavernArena(5, 'Ring of Stones', 7, { players: 1 })] }),
  handlers = ({ tavern: answers }) => arenaHandlers({ tavern: answers }),
} = {}) {
  const suite = { state: {}, site: arenaSite(), game: undefined, origin: undefined, browser: undefined };
  const { state, site } = suite;

  before(async () => {
    suite.game = await startFakeServer({
      routes: { ...accountRoutes(state), ...audioRoutes({ music: { Menu: {}, Chat: {}, Play: {} } }), ...site.routes, ...routes },
    });
    suite.browser = await launchBrowser();
    // The host's sign-in opens its page with a fetch, as a system browser would.
    suite.origin = await startOrigin({
      MW_DESKTOP_SERVER: suite.game.url,
      MW_DESKTOP_OPEN_FILE: '',
      MW_DESKTOP_OPEN_CMD: `${process.execPath} ${opener}`,
    });
  });
  after(async () => {
    await suite.browser?.close();
    await suite.origin?.stop();
    await suite.game?.stop();
  });

  suite.serve = (...args) => {
    const { game } = suite;
    state.session = { enabled: false, smoke: false };
    state.wsDown = false;
    site.reset();
    const signIn = ticketSignIn(state, { username: 'alice', anyPassword: true, token: 'tok' });
    game.handle('authenticate', signIn);
    game.handle('tokenResume', signIn);
    game.handle('requestCharacterInSlot', characterSlots({ 2: { name: 'Mira', class: 2, level: 7, ...character } }));
    const answers = tavernHandlers(tavern());
    for (const [type, fn] of Object.entries({ ...answers, ...handlers({ tavern: answers }, ...args) })) game.handle(type, fn);
  };
  beforeEach(() => suite.serve());

  // A fresh page in a fresh context; page errors fail the test, console
  // lines gather in `page.logs`. `ui` is the stored interface choice (none
  // when null); `init` runs in the page before its scripts.
  suite.openPage = async (t, { ui = 'modern', init } = {}) => {
    const context = await suite.browser.newContext();
    t.after(() => context.close());
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    t.after(() => assert.deepEqual(problems, []));
    page.logs = [];
    page.on('console', (m) => page.logs.push(m.text()));
    if (ui) await page.addInitScript((choice) => localStorage.setItem('vq.ui', choice), ui);
    if (init) await page.addInitScript(init);
    return page;
  };

  // A fresh page in the arena; with `firstMove` it also waits for the first
  // frame's report of the body where the server put it.
  suite.playing = async (t, { firstMove = true, ...options } = {}) => {
    const page = await suite.openPage(t, options);
    await toTavern(page, suite.origin.url);
    await enterArena(page);
    if (firstMove) await suite.game.session.atLeast('moveState', 1, { timeoutMs: WAIT.timeout });
    return page;
  };

  return suite;
}
