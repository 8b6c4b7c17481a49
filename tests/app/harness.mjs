// The real app under WebDriver: build/menhirwarden --automation, started by
// WebKitWebDriver on a virtual display of its own (Xvfb), inside a private
// D-Bus session with an unlocked keyring (tests/support/with-keyring.sh),
// with a fresh data folder. Every wait polls the page's own state through
// the driver with a deadline; while waiting, anything that went wrong fails
// the wait at once: a page error, a report to the fake server's
// /api/client-error, a frame fault the fake server saw, or a script dialog
// the host declined (it logs each one on its standard error).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { chownSync, mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { shiftedClockEnv } from '../support/shiftedClock.mjs';
import { waitLimit } from '../support/waitLimit.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));
const requireFromWeb = createRequire(join(root, 'web', 'package.json'));
const webdriver = requireFromWeb('selenium-webdriver');

export const { Key } = webdriver;
export const APP = join(root, 'build', 'menhirwarden');
export const PRODUCT = 'Menhirwarden';
// Generous: the app's engine draws in software on a machine shared by others.
export const WAIT_MS = waitLimit(60000);
const START_MS = waitLimit(60000);

// The lines of the host's in `log` (the driver's and the app's output) that
// begin with `start`. Other processes write to the same output, some a line
// in more than one write (the accessibility bus's daemon writes its
// "dbus-daemon[pid]: " apart from the rest), so a line of the host's may
// begin after another's start on the same line.
export function logLines(log, start) {
  const found = [];
  for (const line of log.split('\n')) {
    const at = line.indexOf(start);
    if (at >= 0) found.push(line.slice(at));
  }
  return found;
}

// Leaves an 8-bit RGB picture of `box` (a grab of the screen) in the
// temporary folder for a failure to name: gives the file.
export function keepPicture(what, box, pixels) {
  const file = join(tmpdir(), `mw-screen-${process.pid}-${what.replace(/\W+/g, '-')}.ppm`);
  writeFileSync(file, Buffer.concat([Buffer.from(`P6 ${box.width} ${box.height} 255\n`), pixels]));
  return file;
}

// The start of the line the host writes for every script dialog it declines.
const DIALOG_LINE = '[mw-desktop] script dialog declined';
// The start of the lines the host writes when the page's web process ended.
export const PAGE_END_LINE = "[mw-desktop] the page's web process";

// The arena's one statistics line about its renderer, which it posts to
// the client-error address half a minute into a page's first arena: not a
// fault.
export function isRendererReport(body) {
  try {
    const record = JSON.parse(body);
    return record.kind === 'other' && record.source === 'renderer-report';
  } catch {
    return false;
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// The groups started and not yet ended. A test file the runner stops at its
// time limit gets SIGTERM and no chance to run its `after` hooks: without
// this, its app would go on drawing, unseen, for the rest of the run and
// starve every test after it.
const running = new Set();
// What the file last waited for, said when it is stopped.
let lastWait = 'nothing yet';
function endRunningGroups() {
  for (const child of running) {
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
  running.clear();
}
process.on('exit', endRunningGroups);
for (const [signal, code] of [['SIGTERM', 143], ['SIGINT', 130]]) {
  process.on(signal, () => {
    console.error(`stopped by ${signal} (last waiting for: ${lastWait}): ending ${running.size} process group(s) started here`);
    process.exit(code);
  });
}

// A child in a process group of its own, so that stopping it also ends what
// it started (the bus, the keyring, the driver and the app under it).
export function startGroup(command, args, options) {
  const child = spawn(command, args, { ...options, detached: true });
  running.add(child);
  child.ended = new Promise((resolve) => child.once('exit', resolve));
  child.once('exit', () => running.delete(child));
  return child;
}

export async function stopGroup(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  try {
    process.kill(-child.pid, 'SIGTERM');
  } catch {
    return;
  }
  const timer = setTimeout(() => {
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }, 5000);
  await child.ended;
  clearTimeout(timer);
}

// An X server of its own; resolves to { display, env, stop }: `env` is what
// the app needs to reach it.
export async function startX11() {
  const xvfb = startGroup('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let err = '';
  xvfb.stderr.on('data', (d) => { err += d; });
  const display = await new Promise((resolve, reject) => {
    let out = '';
    xvfb.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(`:${out.trim()}`);
    });
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended (${code}): ${err}`)));
  });
  return { display, env: { DISPLAY: display }, stop: () => stopGroup(xvfb) };
}

// Waits until the driver answers on its port.
async function driverReady(url, driver, output) {
  const deadline = Date.now() + START_MS;
  for (;;) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver ended: ${output()}`);
    try {
      const answer = await fetch(`${url}/status`);
      if (answer.ok) return;
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) throw new Error(`WebKitWebDriver did not answer: ${output()}`);
    await new Promise((resolve) => { setTimeout(resolve, 50); });
  }
}

// What a session asks for: the app itself (or `binary`, such as an installed
// copy's launcher) with `args`.
export function appCapabilities(args = ['--automation'], binary = APP) {
  const caps = new webdriver.Capabilities();
  caps.setBrowserName(PRODUCT);
  caps.set('webkitgtk:browserOptions', { binary, args });
  return caps;
}

// Starts the display, the bus with its keyring, and the driver, with a fresh
// data folder; `env` adds to the app's environment (it inherits the
// driver's). `desktop(dataDir)` starts the display server, an X server
// unless told: it resolves to { display, env, stop } and, when the app must
// run as a user of its own, `user` ({ uid, gid }, who then owns the data
// folder). Resolves to the running parts; `session()` then starts the app.
export async function startDriver({ env = {}, desktop = startX11 } = {}) {
  const dataDir = mkdtempSync(join(tmpdir(), 'mw-app-'));
  const home = join(dataDir, 'home');
  const data = join(dataDir, 'data');
  mkdirSync(home);
  mkdirSync(data);
  let screen;
  try {
    screen = await desktop(dataDir);
  } catch (error) {
    rmSync(dataDir, { recursive: true, force: true });
    throw error;
  }
  if (screen.user) {
    for (const folder of [dataDir, home, data]) chownSync(folder, screen.user.uid, screen.user.gid);
  }
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  let log = '';
  const driver = startGroup(join(root, 'tests', 'support', 'with-keyring.sh'), ['WebKitWebDriver', `--port=${port}`], {
    stdio: ['ignore', 'pipe', 'pipe'],
    ...screen.user,
    env: {
      PATH: process.env.PATH,
      ...screen.env,
      HOME: home,
      XDG_DATA_HOME: data,
      XDG_CACHE_HOME: join(home, '.cache'),
      XDG_CONFIG_HOME: join(home, '.config'),
      LANG: 'C.UTF-8',
      // The pages' dates read the same on any machine, whatever its own zone.
      TZ: 'UTC',
      MW_DESKTOP_UPDATES: '0',
      MW_DESKTOP_PREFETCH: '0',
      MW_DESKTOP_SERVER: 'http://127.0.0.1:9',
      ...shiftedClockEnv(),
      ...env,
    },
  });
  driver.stdout.on('data', (d) => { log += d; });
  driver.stderr.on('data', (d) => { log += d; });
  const parts = {
    url,
    dataDir,
    display: screen.display,
    // The display server's own parts (the Wayland lane's input and screen).
    desktop: screen,
    // The process that started the driver: the app runs under it.
    pid: driver.pid,
    // The driver's and the app's output so far.
    log: () => log,
    async stop() {
      await stopGroup(driver);
      await screen.stop();
      rmSync(dataDir, { recursive: true, force: true });
    },
    // A session with `caps` (the app with --automation unless told).
    session(caps = appCapabilities()) {
      return new webdriver.Builder().usingServer(url).withCapabilities(caps).build();
    },
  };
  try {
    await driverReady(url, driver, parts.log);
  } catch (error) {
    await parts.stop();
    throw error;
  }
  return parts;
}

// Waits until `check()` holds, looking again every 50 ms; fails after `WAIT_MS`.
export async function eventually(what, check) {
  const deadline = Date.now() + WAIT_MS;
  while (!check()) {
    if (Date.now() > deadline) assert.fail(`${what}: not reached`);
    await new Promise((resolve) => { setTimeout(resolve, 50); });
  }
}

// What runs a function in the page of the driver's session `driver`:
// `run(fn, ...args)` resolves to its value, awaited in the page.
export function pageRunner(driver) {
  return (fn, ...args) => driver.executeScript(`return (${fn}).apply(null, arguments);`, ...args);
}

// One look at the page while waiting on it, in one trip through the driver:
// `expr` (a script expression, which may read `arguments`: `args`) awaited
// in the page, and the page's uncaught errors so far (see `watchErrors`).
// While the value is not there yet and nothing went wrong, the answer comes
// after the page's next frame, so that the next look sees a new frame.
// Resolves to { value, errors }.
export function lookAtPage(driver, expr, args = []) {
  return driver.executeScript(`return Promise.resolve(${expr}).then((value) => {
    const errors = (window.__appTestErrors ?? []).map((e) => JSON.stringify(String(e)));
    if (value || errors.length) return { value, errors };
    return new Promise((resolve) => { requestAnimationFrame(() => resolve({ value, errors })); });
  });`, ...args).then(({ value, errors }) => ({ value, errors: errors.map((text) => JSON.parse(text)) }));
}

// Waits until `fn()` resolves to a truthy value, which it resolves to,
// looking again every 100 ms; fails after `timeout` ms.
export async function until(what, fn, timeout = WAIT_MS) {
  lastWait = what;
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await fn();
    if (value) return value;
    if (Date.now() > deadline) assert.fail(`${what}: not reached in ${timeout} ms`);
    await new Promise((resolve) => { setTimeout(resolve, 100); });
  }
}

// A driver call that failed, or a wait that ran out, says so with the host's
// lines (from `parts`, the running parts) on how the page's web process
// ended, if it did: a page that crashed otherwise shows only as a script
// result the driver could not read, or as a wait for what the reloaded page
// never shows.
export function pageEndsIn(parts, error, what = undefined) {
  const lines = [what === undefined ? error.message : `${what}: ${error.message}`, ...logLines(parts.log(), PAGE_END_LINE)];
  error.message = lines.join('\n');
  return error;
}

// The app under the driver, for one test file: `game` (the fake game
// server, when given) is watched for client-error reports and frame faults.
// Resolves to { driver, parts, run, until, watchErrors, assertClean, stop }.
export async function startApp({ env = {}, game, desktop } = {}) {
  const parts = await startDriver({ env: game ? { MW_DESKTOP_SERVER: game.url, ...env } : env, desktop });
  let driver;
  try {
    driver = await parts.session();
  } catch (error) {
    const log = parts.log();
    await parts.stop();
    throw new Error(`the app did not start under the driver: ${error.message}\n${log}`);
  }
  await driver.manage().setTimeouts({ script: WAIT_MS });
  const withPageEnds = (error, what = undefined) => pageEndsIn(parts, error, what);
  const app = {
    driver,
    parts,
    // What went wrong so far outside the page: declined script dialogs,
    // client-error reports and frame faults.
    async problems() {
      const found = [];
      found.push(...logLines(parts.log(), DIALOG_LINE));
      if (game) {
        for (const r of game.requests.filter((q) => q.url.startsWith('/api/client-error') && !isRendererReport(q.body))) found.push(`client error: ${r.body}`);
        for (const f of game.faults) found.push(`frame fault: ${f}`);
      }
      return found;
    },
    // Runs `fn` in the page with `args`; its value, awaited in the page.
    // (through the driver of the moment: `restart` makes another).
    run: (fn, ...args) => pageRunner(driver)(fn, ...args).catch((error) => { throw withPageEnds(error); }),
    // Polls `fn` in the page until it gives a truthy value, which it
    // resolves to; fails on a problem or after `timeout` ms.
    async until(what, fn, { args = [], timeout = WAIT_MS } = {}) {
      lastWait = what;
      const deadline = Date.now() + timeout;
      for (;;) {
        const outside = await app.problems();
        if (outside.length) assert.fail(`${what}: ${outside.join('\n')}`);
        const { value, errors } = await lookAtPage(driver, `(${fn}).apply(null, arguments)`, args).catch((error) => {
          throw withPageEnds(error, what);
        });
        if (errors.length) assert.fail(`${what}: ${errors.join('\n')}`);
        if (value) return value;
        if (Date.now() > deadline) throw withPageEnds(new assert.AssertionError({ message: `not reached in ${timeout} ms (last ${JSON.stringify(value)})` }), what);
      }
    },
    // The page's uncaught errors and rejections since `watchErrors`.
    // Each comes as JSON text, which escapes what the driver's own reading
    // of a script's value cannot take (a lone surrogate half).
    async pageErrors() {
      const found = (await app.run(() => (window.__appTestErrors ?? []).map((e) => JSON.stringify(String(e))))) ?? [];
      return found.map((text) => JSON.parse(text));
    },
    // Keeps the page's uncaught errors from here on (a reload drops it).
    watchErrors() {
      return app.run(() => {
        if (window.__appTestErrors) return;
        window.__appTestErrors = [];
        window.addEventListener('error', (e) => window.__appTestErrors.push(`page error: ${e.message}`));
        window.addEventListener('unhandledrejection', (e) => window.__appTestErrors.push(`unhandled rejection: ${e.reason?.message ?? e.reason}`));
      });
    },
    // Fails when anything went wrong.
    async assertClean() {
      assert.deepEqual([...await app.problems(), ...await app.pageErrors()], []);
    },
    // The app ended and started again on the same display, bus, keyring
    // and data folder, as a player restarts it.
    async restart() {
      await driver.quit();
      driver = await parts.session();
      await driver.manage().setTimeouts({ script: WAIT_MS });
      app.driver = driver;
    },
    // Ends the session, then the driver's group and the display: a driver
    // that has not answered the session's end within WAIT_MS is stopped
    // with its group all the same, and says so.
    async stop() {
      let timer;
      const late = new Promise((resolve) => { timer = setTimeout(() => resolve(true), WAIT_MS); });
      const ended = driver.quit().then(() => false, () => false);
      if (await Promise.race([ended, late])) console.error(`the driver had not ended the app's session after ${WAIT_MS} ms: its group is stopped`);
      clearTimeout(timer);
      await parts.stop();
    },
  };
  return app;
}
