// Getting a test page into the fake game server's arena: sign in through the
// host and the password form, pick the character of slot 2, then enter an
// arena from the tavern and wait for its first frame. And a wait on the
// page's own animation frames, for checks that something did not happen.
// And the whole set-up of a suite that plays in the arena.
import { beforeEach } from 'node:test';
import { availableParallelism } from 'node:os';
import assert from 'node:assert/strict';
import { MSGS, WAIT, gameSuite, toTavern } from './gamePage.mjs';
import { arenaHandlers, arenaSite } from '../fake-server/arena.mjs';
import { tavernArena, tavernHandlers, tavernState } from '../fake-server/tavern.mjs';

// The strip workers an arena page draws through unless its test stores its
// own count: two, or none (the stored "1") where the run has two processors
// or fewer, as the page itself picks on such a machine. The browser reports
// the whole machine's processors to the page, not the ones the run may use.
const SHARED_MACHINE_THREADS = availableParallelism() <= 2 ? '1' : '2';
const SHARED_MACHINE_POOL = `if (localStorage.getItem('vq.view.threads') === null) localStorage.setItem('vq.view.threads', '${SHARED_MACHINE_THREADS}');`;

export { MSGS, WAIT, toTavern };

export async function enterArena(page, arenaId = 5) {
  await page.click(`.panel.arena[data-arena="${arenaId}"]`);
  await page.click('button.enter-arena');
  const where = () => page.evaluate(() => JSON.stringify({
    loading: document.querySelector('.arena-loading')?.className ?? 'gone',
    line: document.querySelector('.arena-loading .al-line')?.textContent,
    playing: document.body.classList.contains('playing'),
    presented: window.vqGame?.presented,
  }));
  await page.waitForFunction(() => window.vqGame?.presented > 0 && document.body.classList.contains('playing'), null, WAIT)
    .catch(async (error) => assert.fail(`the arena's first frame: ${error.message}; the page: ${await where()}`));
  await page.waitForSelector('.arena-loading', { state: 'detached', ...WAIT })
    .catch(async (error) => assert.fail(`the loading panel gone: ${error.message}; the page: ${await where()}`));
}

// Answers the page's own "Leave the arena?" dialog (plain or painted) that
// L and the gear menu's "Leave arena" raise while leaving is confirmed:
// "Leave" with `leave`, else "Cancel".
export async function answerLeave(page, leave = true) {
  const dialog = page.locator('[role="alertdialog"]');
  await dialog.waitFor({ state: 'visible', ...WAIT });
  await dialog.locator(leave ? '.mw-plain-dialog-primary, .mw-dialog-primary' : '.mw-plain-dialog-cancel, .mw-dialog-cancel').click();
  await dialog.waitFor({ state: 'detached', ...WAIT });
}

// Keeps every toast the page shows, however briefly, in `window.toastSeen`
// as "<class>|<text>": a toast goes after a few seconds, and a starved page
// may show and drop it between two looks of a wait.
export function recordToasts(page) {
  return page.evaluate(() => {
    window.toastSeen = [];
    const box = document.querySelector('.toasts');
    new MutationObserver((changes) => {
      for (const c of changes) for (const n of c.addedNodes) window.toastSeen.push(`${n.className}|${n.textContent}`);
    }).observe(box, { childList: true });
  });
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

// Resolves once the page has presented `count` more arena frames. A frame
// the strip workers had in hand when the world changed, and the step kept
// for after it, are drawn from what they were given then: after this wait
// every frame shows the change.
export function presentedPass(page, count = 3) {
  return page.evaluate((n) => new Promise((resolve) => {
    const until = window.vqGame.presented + n;
    const step = () => {
      if (window.vqGame.presented >= until) resolve();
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
  const site = arenaSite();
  const suite = gameSuite({ routes: () => ({ ...site.routes, ...routes }), music: { Menu: {}, Chat: {}, Play: {} } });
  suite.site = site;

  suite.serve = (...args) => {
    site.reset();
    suite.ticketAccount({ token: 'tok', character });
    const answers = tavernHandlers(tavern());
    suite.handle({ ...answers, ...handlers({ tavern: answers }, ...args) });
  };
  beforeEach(() => suite.serve());

  // Every page of the suite draws through a pool of two strip workers (none
  // on two processors or fewer) unless the test stores its own count. The
  // page would start one per processor but one, sized for a whole idle
  // machine; beside the other lanes' browsers and apps that pool spent about
  // three times the processor per frame of a pool of two, for no test's sake
  // (the pool's own tests size theirs). On two processors the workers of a
  // pool of two took a fifth more processor per file than drawing alone.
  const openPage = suite.openPage;
  suite.openPage = async (t, options) => {
    const page = await openPage(t, options);
    await page.addInitScript(SHARED_MACHINE_POOL);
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
