// Shared set-up of the browser suites: one headless Chromium per suite, the
// real front end served by mw-test-origin, and a fresh context per test.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { shiftedClockEnv } from '../support/shiftedClock.mjs';
import { waitLimit } from '../support/waitLimit.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));
const requireFromWeb = createRequire(join(root, 'web', 'package.json'));
const { chromium } = requireFromWeb('playwright-core');

// How long a step waits on a page (`WAIT`) or on the fake server hearing
// from it (`MSGS`) before the test fails.
export const WAIT = Object.freeze({ timeout: waitLimit(30000) });
export const MSGS = Object.freeze({ timeoutMs: WAIT.timeout });

export function chromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

// The features Playwright turns off for its own reasons, given whole because
// a later --disable-features replaces an earlier one, and what a headless
// browser starts for nothing our pages show:
// - the address bar's popups, plain and AIM: Chromium keeps their hidden web
//   pages drawing, each in a renderer of its own for every context, about
//   three quarters of a processor for as long as a test's page is open;
// - the spare renderer, started ahead for the next page: every test's page
//   is in a fresh context, whose profile the spare never matches, so each
//   was started and thrown away.
const OFF_FEATURES = [
  'AvoidUnnecessaryBeforeUnloadCheckSync', 'DestroyProfileOnBrowserClose', 'HttpsUpgrades',
  'HttpsFirstBalancedModeAutoEnable', 'LensOverlay', 'MediaRouter', 'PaintHolding',
  'SuppressFullscreenFromUnfocusedView', 'ThirdPartyStoragePartitioning', 'AvoidCorsURLLoaderRestartOnRedirect',
  'OptimizationHints', 'NetworkTimeServiceQuerying', 'AimEnabled', 'PreconnectToSearch',
  'WebUIOmniboxPopup', 'WebUIOmniboxAimPopup', 'SpareRendererForSitePerProcess',
];

export async function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [
      '--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--disable-features=${OFF_FEATURES.join(',')}`,
    ],
  });
}

// The player's sound stored off (the master volume at zero) in a fresh
// context's page that has no audio settings of its own: such a page starts
// no audio context, whose threads would otherwise run for the whole test.
export function soundOff(page) {
  return page.addInitScript(() => {
    if (localStorage.getItem('vq.audio') === null) localStorage.setItem('vq.audio', JSON.stringify({ master: 0 }));
  });
}

// Any dialog of the browser's own fails the test: the desktop web view
// would raise a window of its own for it, outside the game. It is dismissed.
export function refuseNativeDialogs(page, t) {
  const seen = [];
  page.on('dialog', (dialog) => {
    seen.push(`${dialog.type()}: ${dialog.message()}`);
    dialog.dismiss().catch(() => {});
  });
  t.after(() => assert.deepEqual(seen, [], 'no dialog of the browser\'s own'));
}

const PAGE_DIALOG = '.mw-plain-dialog, .mw-dialog-stage';

// The page's own dialog, painted or plain: its question, as the title and,
// when it has one, a blank line and the text.
export function dialogQuestion(page) {
  return page.locator(PAGE_DIALOG).evaluate((el) => {
    const title = el.querySelector('.mw-plain-dialog-title, .mw-dialog-title')?.textContent ?? '';
    const text = el.querySelector('.mw-plain-dialog-body, .mw-dialog-body')?.textContent ?? '';
    return text ? `${title}\n\n${text}` : title;
  });
}

// Waits (up to `timeout` ms, 0: for ever) for the page's own dialog and
// answers it: true, or a dialog without a cancel button, presses its primary
// button, false cancel. `heard` (optional) is given the question before the
// answer. Resolves with the question once the dialog is gone.
export async function answerDialog(page, yes, { timeout = WAIT.timeout, heard = () => {} } = {}) {
  const dialog = page.locator(PAGE_DIALOG);
  await dialog.waitFor({ timeout });
  const question = await dialogQuestion(page);
  heard(question);
  const cancel = dialog.locator('.mw-plain-dialog-cancel, .mw-dialog-cancel');
  await (yes || (await cancel.count()) === 0 ? dialog.locator('.mw-plain-dialog-primary, .mw-dialog-primary') : cancel).click();
  await dialog.waitFor({ state: 'detached' });
  return question;
}

// Starts mw-test-origin with a private data folder; `env` adds settings such
// as MW_DESKTOP_SERVER. Resolves to { url, port, dataDir, stop, stderr() }.
export async function startOrigin(env = {}) {
  const dataDir = mkdtempSync(join(tmpdir(), 'mw-origin-'));
  const exe = join(root, 'build', 'mw-test-origin');
  const child = spawn(exe, [], {
    env: {
      PATH: process.env.PATH,
      HOME: dataDir,
      XDG_DATA_HOME: dataDir,
      MW_DESKTOP_UPDATES: '0',
      MW_DESKTOP_PREFETCH: '0',
      MW_DESKTOP_SERVER: 'http://127.0.0.1:9',
      MW_DESKTOP_OPEN_FILE: join(dataDir, 'opened.txt'),
      ...shiftedClockEnv(),
      ...env,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  const port = await new Promise((resolve, reject) => {
    let out = '';
    // A guard, not a wait: on a busy machine the start alone has taken over
    // 15 s. One that gives up ends the origin, which would hold the suite's
    // process open until its time-out.
    const limit = waitLimit(60000);
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`mw-test-origin did not start within ${limit / 1000} s: ${err}`));
    }, limit);
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/listening on http:\/\/127\.0\.0\.1:(\d+)/);
      if (m) { clearTimeout(timer); resolve(Number(m[1])); }
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`mw-test-origin exited ${code}: ${err}`)); });
  });
  return {
    port,
    dataDir,
    url: `http://mwapp.localhost:${port}/`,
    stderr: () => err,
    async stop() {
      child.removeAllListeners('exit');
      child.kill('SIGTERM');
      await new Promise((r) => (child.exitCode !== null ? r() : child.once('exit', r)));
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

// Registers a suite's before/after hooks: the game server `startGame()`
// resolves to (anything with `url` and `stop()`, such as the fake game
// server), one browser, and mw-test-origin in front of that server, with
// `env` for further settings. The returned object's `game`, `browser` and
// `origin` are set once the suite has started; `started(suite)` then
// finishes the suite's own set-up (top-level hooks run as they are
// registered, so a later `before` could not wait for these three).
export function gameSuite(startGame, env = {}, started = async () => {}) {
  const suite = { game: null, browser: null, origin: null };
  before(async () => {
    suite.game = await startGame();
    suite.browser = await launchBrowser();
    suite.origin = await startOrigin({ MW_DESKTOP_SERVER: suite.game.url, ...env });
    await started(suite);
  });
  after(async () => {
    await suite.browser?.close();
    await suite.origin?.stop();
    await suite.game?.stop();
  });
  return suite;
}
