// The page's web process under the app suite's driver, and the X server's
// picture of the window: finding the process, ending it as a crash would,
// and waiting until the screen shows what a test looks for. After a crash
// the driver's session is gone, so these read the machine, not the page.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { eventually, WAIT_MS } from './harness.mjs';
import { processTable } from '../support/processes.mjs';

// The live web processes of the app that runs under the driver started as
// `root`: children of the app's own process (a dead one has no command line).
export const CRASH_LINE = "[mw-desktop] the page's web process crashed; reloading the start page";

// The host's lines about the page's web process, in order.
export const hostLines = (app) => app.parts.log().split('\n').filter((l) => l.startsWith("[mw-desktop] the page's web process"));

// How many pages have started: each asks the server once whether the game
// is locked down, as it boots.
export const pagesStarted = (game) => game.requests.filter((q) => q.url === '/api/lockdown').length;

export function webProcesses(root) {
  const table = processTable();
  const under = (pid) => {
    for (let p = pid; p > 1; p = table.get(p)?.parent ?? 0) if (p === root) return true;
    return false;
  };
  const apps = [...table].filter(([pid, p]) => p.program === 'menhirwarden' && under(pid)).map(([pid]) => pid);
  assert.equal(apps.length, 1, 'one app under the driver');
  return [...table].filter(([, p]) => p.parent === apps[0] && p.program === 'WebKitWebProcess').map(([pid]) => pid);
}

// Whether the process catches SIGSEGV itself ({ catchesSegv }), or null once
// it has ended (a zombie has ended too).
function signalState(pid) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    if (/^State:\s*[ZX]/m.test(status)) return null;
    return { catchesSegv: (BigInt(`0x${status.match(/^SigCgt:\s*([0-9a-f]+)$/m)[1]}`) & (1n << 10n)) !== 0n };
  } catch {
    return null;
  }
}

function sendSegv(pid) {
  try {
    process.kill(pid, 'SIGSEGV');
  } catch {
    // ended already
  }
}

// Ends the page's web process by SIGSEGV, as a fault in it would. The
// engine's own fault handler takes the first one: a signal sent from outside
// is no fault it knows, so it gives SIGSEGV back to the default action and
// returns. A real fault then strikes again at once; here a second signal
// does. Resolves to the ended process's id.
export async function crashPage(app) {
  const pids = webProcesses(app.parts.pid);
  assert.equal(pids.length, 1, `one web process (${pids})`);
  const [pid] = pids;
  sendSegv(pid);
  await eventually('SIGSEGV handed back to the default action', () => !signalState(pid)?.catchesSegv);
  if (signalState(pid)) sendSegv(pid);
  await eventually('the web process ended', () => !signalState(pid));
  return pid;
}

// The share of the pixels (8-bit RGB) for which `test(pixels, offset)` holds.
export function share(pixels, test) {
  let n = 0;
  for (let i = 0; i < pixels.length; i += 3) if (test(pixels, i)) n += 1;
  return n / (pixels.length / 3);
}
export const isColour = ([r, g, b]) => (p, i) => p[i] === r && p[i + 1] === g && p[i + 2] === b;
// Polls the X server's picture of `box` until `check` holds of it; on
// failure the last picture is left in the temporary folder.
export async function untilScreen(screen, box, what, check) {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    const pixels = await screen.grab(box);
    if (check(pixels)) return pixels;
    if (Date.now() > deadline) {
      const file = join(tmpdir(), `mw-page-${process.pid}-${what.replace(/\W+/g, '-')}.ppm`);
      writeFileSync(file, Buffer.concat([Buffer.from(`P6 ${box.width} ${box.height} 255\n`), pixels]));
      assert.fail(`${what}: not on the screen (the screen was ${file})`);
    }
    await new Promise((resolve) => { setTimeout(resolve, 50); });
  }
}

