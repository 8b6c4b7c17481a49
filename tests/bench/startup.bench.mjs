// Benchmark, not a test: how long the desktop app takes from its start to the
// first paint of its sign-in card, against a bare WebKitGTK window showing a
// saved copy of that card (startup_card.html with the build's own stylesheet
// and pictures), in one run with the two sides interleaved. Both run on one
// Xvfb display, each with a fresh data folder, and both are timed by the same
// screen poller (screen_probe.cpp) from the start of the program until the
// card's top (logo, edition line and first label) is on the screen. The app
// runs twice a round: once asking the fake game server for the session, once
// with the server down (a loopback port with nothing listening). The goal is
// a ratio (app / bare window, the median of the rounds' own ratios) of 1.1 or
// less for each.
//
//   node tests/bench/startup.bench.mjs [rounds] [program]
//
// Build first (cmake --build build); `program` defaults to build/menhirwarden.
// Needs Xvfb and the development files of X11 and WebKitGTK 4.1.

import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { startFakeServer } from '../fake-server/server.mjs';
import { accountRoutes } from '../fake-server/scripts.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const root = resolve(here, '../..');
const ROUNDS = Math.max(8, Number(process.argv[2]) || 10);
const APP = resolve(process.argv[3] ?? join(root, 'build', 'menhirwarden'));
const DIST = join(root, 'web', 'dist');
// The card's top in a 1280 x 800 window at the screen's corner.
const CARD_TOP = ['400', '40', '460', '220'];
const TIMEOUT_MS = '60000';

function mtime(path) {
  try {
    return statSync(path).mtimeMs;
  } catch {
    return -1;
  }
}

// The bench's two helper programs, built into a folder of their own when
// missing or older than their sources.
function helper(name, packages) {
  const source = join(here, `${name}.cpp`);
  const dir = join(tmpdir(), `mw-bench-startup-${process.getuid?.() ?? 'user'}`);
  const exe = join(dir, name);
  if (mtime(exe) >= mtime(source)) return exe;
  mkdirSync(dir, { recursive: true });
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', ...packages], { encoding: 'utf8' }).trim().split(/\s+/);
  execFileSync('c++', ['-std=c++20', '-O2', source, '-o', exe, ...flags], { stdio: 'inherit' });
  return exe;
}

// A display of its own; Xvfb names the free one it took. Without -noreset
// it would start afresh whenever its last client leaves, refusing the next.
function startDisplay() {
  return new Promise((done, fail) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp', '-noreset'], { stdio: ['ignore', 'pipe', 'ignore'] });
    let out = '';
    xvfb.on('error', fail);
    xvfb.stdout.on('data', (chunk) => {
      out += chunk;
      if (out.includes('\n')) done({ name: `:${out.trim()}`, stop: () => xvfb.kill() });
    });
  });
}

// The saved card with the stylesheet the build wrote, its root-relative
// addresses made relative so that the page works from a file folder.
function cardPage(work) {
  const index = readFileSync(join(DIST, 'index.html'), 'utf8');
  const sheet = index.match(/<link rel="stylesheet"[^>]* href="\/(assets\/[^"]+\.css)"/)?.[1];
  if (!sheet) throw new Error('web/dist/index.html names no stylesheet: build first');
  const dir = join(work, 'page');
  mkdirSync(dir);
  writeFileSync(join(dir, 'card.css'), readFileSync(join(DIST, sheet), 'utf8').replaceAll('url(/mw/', 'url(mw/').replaceAll('url("/mw/', 'url("mw/'));
  copyFileSync(join(here, 'startup_card.html'), join(dir, 'index.html'));
  symlinkSync(join(DIST, 'mw'), join(dir, 'mw'));
  return pathToFileURL(join(dir, 'index.html')).href;
}

function run(program, args, env) {
  return new Promise((done, fail) => {
    const child = spawn(program, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    child.stdout.on('data', (chunk) => (out += chunk));
    child.stderr.on('data', (chunk) => (err += chunk));
    child.on('error', fail);
    child.on('close', (code) => (code === 0 ? done(out) : fail(new Error(`${program} ${args[0]}: exit ${code}: ${err.trim()}`))));
  });
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

const probe = helper('screen_probe', ['x11']);
const bare = helper('bare_window', ['webkit2gtk-4.1', 'gtk+-3.0']);
const work = mkdtempSync(join(tmpdir(), 'mw-bench-startup-'));
const display = await startDisplay();
const game = await startFakeServer({ routes: accountRoutes({}) });
try {
  const page = cardPage(work);
  const reference = join(work, 'card.ppm');
  let folders = 0;
  const fresh = () => {
    const dir = join(work, `data-${(folders += 1)}`);
    mkdirSync(dir);
    return dir;
  };
  const env = { ...process.env, DISPLAY: display.name };
  const app = (server) => () => [[APP], { ...env, XDG_DATA_HOME: fresh(), MW_DESKTOP_SERVER: server, MW_DESKTOP_UPDATES: '0' }];
  const sides = {
    up: app(game.url),
    // Nothing listens on the discard port: each forwarded request fails at once.
    down: app('http://127.0.0.1:9'),
    // On Xvfb's software GL the app paints its page without compositing;
    // the bare window does the same.
    bare: () => [[bare, page, fresh(), 'software'], env],
  };
  const timed = async (side) => {
    const [command, sideEnv] = sides[side]();
    return Number(await run(probe, ['wait', ...CARD_TOP, reference, TIMEOUT_MS, '--', ...command], sideEnv));
  };

  // The card's look, from the bare window once it has settled.
  const [command] = sides.bare();
  await run(probe, ['capture', ...CARD_TOP, reference, '1500', TIMEOUT_MS, '--', ...command], env);
  console.log(`start to sign-in card: the app (${APP}) with the game server up and down, against a bare WebKitGTK window with the same compositing, ${ROUNDS} rounds`);
  // One round unmeasured: the first start of each fills the disk cache.
  const names = Object.keys(sides);
  for (const side of names) await timed(side);
  const times = { up: [], down: [], bare: [] };
  for (let r = 0; r < ROUNDS; r++) {
    // Each side takes each place in the round in turn.
    for (let k = 0; k < names.length; k++) {
      const side = names[(r + k) % names.length];
      times[side].push(await timed(side));
    }
  }
  const label = { up: 'app, server up', down: 'app, server down', bare: 'bare WebKitGTK window' };
  for (const side of names) {
    console.log(`${label[side]}: ${median(times[side]).toFixed(0)} ms  [${times[side].map((t) => t.toFixed(0)).join(' ')}]`);
  }
  // Each round's runs sit side by side, so a round's own ratio shrugs off
  // load on the shared machine that changes from round to round.
  const ratios = ['up', 'down'].map((side) => median(times[side].map((t, r) => t / times.bare[r])));
  const met = ratios.every((ratio) => ratio <= 1.1);
  console.log(`ratio (app / bare window, median of the rounds): server up ${ratios[0].toFixed(2)}, server down ${ratios[1].toFixed(2)} (goal 1.1${met ? '' : ', MISSED'})`);
} finally {
  await game.stop();
  display.stop();
  rmSync(work, { recursive: true, force: true });
}
