// A self-update played end to end with the real release installer: in a
// fresh home on the test's display (Xvfb unless told), version A is installed from its .run; the installed
// copy, started from its desktop entry's Exec line (updates on by default
// there), reads a local feed on 127.0.0.1 that offers version B; the player
// clicks "Restart now"; the installer runs passive and starts B, with the
// player's data folder as it was. A feed whose signature does not hold, or
// whose version is not the signed one, installs nothing; the uninstaller
// removes every installed file and no player data.
//
// Both releases are made by tools/release with a key this test makes, from
// one release build folder (build/release-test, kept between runs so that a
// run rebuilds only the version it switches to); runs of this file share
// that folder under a lock.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { createServer } from 'node:http';
import {
  chmodSync, chownSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, realpathSync, rmSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { execProgram } from '../support/desktopExec.mjs';
import { processesWith } from '../support/processes.mjs';
import {
  appCapabilities, pageEndsIn, startDriver, until, WAIT_MS,
} from './harness.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));
const ID = 'net.menhirwarden.desktop';
const A = '0.1.12';
const B = '0.2.0';
// A release build from nothing takes minutes on a loaded machine.
export const BUILD_MS = 40 * 60 * 1000;

function run(command, args, options = {}) {
  return new Promise((resolve, reject) => {
    execFile(command, args, { maxBuffer: 64 * 1024 * 1024, ...options }, (error, stdout, stderr) => {
      if (error) reject(new Error(`${command} ${args.join(' ')} failed: ${error.message}\n${stdout}\n${stderr}`));
      else resolve(stdout + stderr);
    });
  });
}

// The ids of this user's processes that run the program file `file`.
function runningCopies(file) {
  const found = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const exe = readlinkSync(`/proc/${name}/exe`);
      if (exe === file || exe === `${file} (deleted)`) found.push(Number(name));
    } catch {
      // gone, or not ours
    }
  }
  return found;
}

// Every file under `folder` with its bytes.
function snapshot(folder) {
  const files = new Map();
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else files.set(path, readFileSync(path));
    }
  };
  walk(folder);
  return files;
}

// The driver's click on "Restart now".
async function clickRestart(session) {
  await session.findElement({ css: '.mw-update-now' }).click();
}

// The whole update, on `desktop` (the harness's X display unless told):
// `restart(session, parts)` presses "Restart now", and
// `relaunchedShown(parts, ids)` checks the relaunched version B (its
// processes `ids`) while it runs.
export async function updateEndToEnd(t, { desktop = undefined, restart = clickRestart, relaunchedShown = async () => {} } = {}) {
  const work = mkdtempSync(join(tmpdir(), 'mw-release-'));
  t.after(() => rmSync(work, { recursive: true, force: true }));

  // The releaser's key and another one, made here; the release build trusts the first.
  // minisign writes the key id in the public-key file without leading zeros,
  // so about one key in 256 makes a file shorter than the 152 characters of
  // base64 the app's configuration holds, which the build refuses: such a
  // key is made again.
  do {
    await run('minisign', ['-G', '-W', '-f', '-p', join(work, 'test.pub'), '-s', join(work, 'test.key')]);
  } while (readFileSync(join(work, 'test.pub')).toString('base64').length !== 152);
  await run('minisign', ['-G', '-W', '-p', join(work, 'other.pub'), '-s', join(work, 'other.key')]);
  const server = createServer((req, res) => {
    const file = req.url === '/latest.json' ? feed.current : feed.files[req.url];
    if (!file) {
      res.writeHead(404).end();
      return;
    }
    const body = readFileSync(file);
    res.writeHead(200, { 'content-length': body.length }).end(body);
  });
  await new Promise((resolve) => { server.listen(0, '127.0.0.1', resolve); });
  t.after(() => new Promise((resolve) => { server.close(resolve); }));
  const base = `http://127.0.0.1:${server.address().port}`;
  const feed = { current: null, files: {} };

  const buildDir = join(root, 'build', 'release-test');
  mkdirSync(buildDir, { recursive: true });
  for (const [version, out] of [[A, join(work, 'a')], [B, join(work, 'b')]]) {
    await run('flock', [join(root, 'build', 'release-test.lock'), join(root, 'tools', 'release'),
      '--key', join(work, 'test.key'), '--pubkey', join(work, 'test.pub'), '--build-dir', buildDir,
      '--out', out, '--version', version, '--url-base', `${base}/files`, '--notes', `Version ${version}`],
    { timeout: BUILD_MS });
  }
  const runA = join(work, 'a', `menhirwarden-${A}.run`);
  const runB = join(work, 'b', `menhirwarden-${B}.run`);
  feed.files[`/files/menhirwarden-${B}.run`] = runB;
  const good = JSON.parse(readFileSync(join(work, 'b', 'latest.json'), 'utf8'));
  assert.equal(good.version, B);
  assert.equal(good.platforms['linux-x86_64'].url, `${base}/files/menhirwarden-${B}.run`);
  const writeFeed = (name, record) => {
    writeFileSync(join(work, name), JSON.stringify(record));
    return join(work, name);
  };
  // B signed by a key the app does not trust.
  copyFileSync(runB, join(work, 'other.run'));
  await run('minisign', ['-S', '-s', join(work, 'other.key'), '-m', join(work, 'other.run'), '-t', `version:${B}`]);
  const otherSignature = readFileSync(join(work, 'other.run.minisig')).toString('base64');
  const feeds = {
    good: join(work, 'b', 'latest.json'),
    wrongKey: writeFeed('wrong-key.json', { ...good, platforms: { 'linux-x86_64': { ...good.platforms['linux-x86_64'], signature: otherSignature } } }),
    // B's own installer and signature offered as a later version it is not.
    wrongVersion: writeFeed('wrong-version.json', { ...good, version: '0.3.0' }),
  };

  // Updates are left to the app: on, because the copy is an installed one.
  const parts = await startDriver({ env: { MW_DESKTOP_UPDATES: '', MW_DESKTOP_UPDATE_URL: `${base}/latest.json` }, desktop });
  // The installs run as the app's user, who owns its data folder.
  const asUser = parts.desktop.user ?? {};
  const own = (path) => {
    if (parts.desktop.user) chownSync(path, asUser.uid, asUser.gid);
  };
  // The releases (and the test's own keys) are for that user to read.
  if (parts.desktop.user) chmodSync(work, 0o755);
  t.after(() => parts.stop());
  const home = join(parts.dataDir, 'home');
  const data = join(parts.dataDir, 'data');
  const player = join(data, ID);
  const installEnv = { PATH: process.env.PATH, HOME: home, XDG_DATA_HOME: data, LANG: 'C.UTF-8' };

  // The player's own folder, which nothing of the install may touch.
  mkdirSync(join(player, 'art-cache'), { recursive: true });
  writeFileSync(join(player, 'player-marker.json'), '{"kept":true}');
  writeFileSync(join(player, 'art-cache', 'marker.bin'), Buffer.from([1, 2, 3]));
  const markers = [join(player, 'player-marker.json'), join(player, 'art-cache', 'marker.bin')];
  for (const path of [player, join(player, 'art-cache'), ...markers]) own(path);
  const markerBytes = markers.map((f) => readFileSync(f));
  const playerKept = () => markers.every((f, i) => existsSync(f) && readFileSync(f).equals(markerBytes[i]));
  // The app and its engine's helpers, which may still write to the data
  // folder a moment after the app itself has ended.
  const appRunning = () => processesWith(['menhirwarden', 'WebKitNetworkProcess', 'WebKitWebProcess'], 'XDG_DATA_HOME', data);

  // 1. Version A from its .run, on the terminal.
  const installed = await run(runA, [], { env: installEnv, ...asUser });
  assert.match(installed, new RegExp(`Menhirwarden ${A.replaceAll('.', '\\.')} is installed`));
  const entry = readFileSync(join(data, 'applications', `${ID}.desktop`), 'utf8');
  const launcher = execProgram(/^Exec=(.*)$/m.exec(entry)[1]);
  assert.equal(launcher, join(home, '.local', 'bin', 'menhirwarden'));
  const appLink = join(data, 'menhirwarden', 'app');
  const folderA = realpathSync(appLink);
  assert.ok(existsSync(join(folderA, 'uninstall')), 'the uninstall mark beside the program');
  const installedFiles = readFileSync(join(folderA, 'installed-files'), 'utf8').split('\n').filter(Boolean);

  const askHost = (path) => (session) => session.executeAsyncScript(
    `const done = arguments[arguments.length - 1]; fetch("${path}").then((r) => r.json()).then(done, (e) => done(String(e)));`)
    .catch((error) => { throw pageEndsIn(parts, error, path); });
  const appInfo = askHost('/__desktop/info');
  const updateStatus = askHost('/__desktop/update');
  const startInstalled = async () => {
    const session = await parts.session(appCapabilities(['--automation'], launcher));
    await session.manage().setTimeouts({ script: WAIT_MS });
    return session;
  };

  // 2. Spoiled feeds: the download is refused, nothing runs, A stays and starts again.
  for (const [what, file, refusal] of [
    ['a signature by another key', feeds.wrongKey, /refused/],
    ['a version the signature does not name', feeds.wrongVersion, /signature names version 0\.2\.0, not 0\.3\.0/],
  ]) {
    feed.current = file;
    const session = await startInstalled();
    try {
      assert.equal((await appInfo(session)).version, A, what);
      const status = await until(`the refusal of ${what}`, async () => {
        const s = await updateStatus(session);
        return s.state === 'error' ? s : null;
      });
      assert.match(status.error, refusal, what);
    } finally {
      await session.quit();
    }
    assert.equal(realpathSync(appLink), folderA, `${what} installed nothing`);
    assert.deepEqual(readdirSync(player).filter((n) => n.startsWith('update-installer-')), [], `${what}: no installer written`);
  }

  // 3. The good feed: the banner, "Restart now", the passive installer, B.
  feed.current = feeds.good;
  const session = await startInstalled();
  // The page asks the host 4 s after it opens and then every minute; the host
  // has the update a few seconds after its start, so the banner comes with
  // the page's second question.
  await until('the update banner', async () => session.executeScript(
    'const b = document.querySelector(".mw-update-text"); return b && b.textContent;').then((text) => text === `Update ${B} is ready`,
    (error) => { throw pageEndsIn(parts, error, 'the update banner'); }),
  3 * WAIT_MS);
  await restart(session, parts);
  const newProgram = await until('version B installed', () => {
    const now = realpathSync(appLink);
    return now !== folderA ? join(now, 'menhirwarden') : null;
  }, 3 * WAIT_MS);
  assert.match(readFileSync(join(realpathSync(appLink), 'version'), 'utf8'), new RegExp(`^${B.replaceAll('.', '\\.')}`));
  // --relaunch: the installer starts the new version on its own.
  const relaunched = await until('the relaunched app', () => {
    const ids = runningCopies(newProgram);
    return ids.length ? ids : null;
  });
  try {
    await session.quit();
  } catch {
    // the app that held the session has ended
  }
  assert.ok(!existsSync(folderA), 'the old release folder is removed');
  assert.match(parts.log(), new RegExp(`menhirwarden installer: Menhirwarden ${B.replaceAll('.', '\\.')} is installed`));
  await relaunchedShown(parts, relaunched);
  for (const id of relaunched) process.kill(id, 'SIGTERM');
  await until('the relaunched app and its engine to close', () => appRunning().length === 0);

  // 4. B starts from the entry and says so; the player's data is as it was.
  const after = await startInstalled();
  try {
    assert.equal((await appInfo(after)).version, B);
    const s = await updateStatus(after);
    assert.equal(s.current, B);
  } finally {
    await after.quit();
  }
  await until('the app and its engine to close', () => appRunning().length === 0);
  assert.ok(playerKept(), 'the update left the player data as it was');
  const beforeUninstall = snapshot(player);

  // 5. The uninstaller: every installed file goes, no player data.
  await run(join(realpathSync(appLink), 'uninstall'), [], { env: installEnv, ...asUser });
  for (const file of installedFiles) assert.ok(!existsSync(file), `${file} removed`);
  assert.ok(!existsSync(join(data, 'menhirwarden')), 'the program folder removed');
  assert.ok(!existsSync(launcher), 'the launcher removed');
  assert.deepEqual([...snapshot(player).keys()].sort(), [...beforeUninstall.keys()].sort(), 'the player data kept whole');
  assert.ok(playerKept());
}
