// The app on a Wayland desktop: a headless sway of its own (drawing in
// software, with no input devices of the machine's) under a user made for
// the lane, since sway refuses to run as root; the app runs as that user too,
// natively on Wayland (GDK_BACKEND=wayland). A player's hands are
// build/mw-wl-input, kept connected for the whole test so that the seat keeps
// a pointer and a keyboard; a player's eyes are grim, which reads the
// compositor's screen. Anything missing (the user, sway, grim, the input
// program) fails the start with the reason: the lane never passes by
// skipping.
import { execFile, spawn } from 'node:child_process';
import { chownSync, existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { startGroup, stopGroup, WAIT_MS } from './harness.mjs';
import { elementBox, pageSize } from './xScreen.mjs';

const run = promisify(execFile);
const root = fileURLToPath(new URL('../..', import.meta.url));
const INPUT = join(root, 'build', 'mw-wl-input');
// How long the input program has to end once its input closes.
const STOP_MS = 5000;
export const USER = 'mw-wayland';
// The output's size; the app's one window is tiled over all of it.
export const WIDTH = 1600;
export const HEIGHT = 1000;

// The lane's user, made once on this machine (a system user with no login
// and no home: the app's home is its data folder). Runs started at once race
// to make it: useradd then finds the user made already, or the password file
// locked for a moment.
async function laneUser() {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    try {
      const { stdout } = await run('id', ['-u', USER]);
      const { stdout: group } = await run('id', ['-g', USER]);
      return { uid: Number(stdout), gid: Number(group) };
    } catch {
      // not made yet
    }
    try {
      await run('useradd', ['--system', '--user-group', '--no-create-home', '--home-dir', '/nonexistent', '--shell', '/usr/sbin/nologin', USER]);
    } catch (error) {
      // 9: made meanwhile by another run; 10: the password file was locked.
      if (![9, 10].includes(error.code) || Date.now() > deadline) {
        throw new Error(`the Wayland lane could not make its user ${USER} (it needs root and useradd): ${error.message}`);
      }
      await new Promise((resolve) => { setTimeout(resolve, 200); });
    }
  }
}

// No XWayland: the app runs natively, and a window that fell back to X11
// would find no X server rather than pass unseen.
const CONFIG = `output HEADLESS-1 resolution ${WIDTH}x${HEIGHT} position 0 0
xwayland disable
default_border none
default_floating_border none
focus_follows_mouse no
mouse_warping none
`;

// Starts sway in `dataDir`; resolves to the desktop's parts for the harness:
// { display, env, user, runtime, stop }.
export async function startWayland(dataDir) {
  const user = await laneUser();
  // The user reaches its runtime folder through the data folder.
  chownSync(dataDir, user.uid, user.gid);
  const runtime = join(dataDir, 'run');
  mkdirSync(runtime, { mode: 0o700 });
  chownSync(runtime, user.uid, user.gid);
  const config = join(dataDir, 'sway.config');
  writeFileSync(config, CONFIG, { mode: 0o644 });
  let log = '';
  let sway;
  try {
    sway = startGroup('sway', ['-c', config], {
      ...user,
      cwd: dataDir,
      stdio: ['ignore', 'pipe', 'pipe'],
      env: {
        PATH: process.env.PATH,
        HOME: dataDir,
        XDG_RUNTIME_DIR: runtime,
        XDG_CACHE_HOME: join(dataDir, 'home', '.cache'),
        WLR_BACKENDS: 'headless',
        WLR_LIBINPUT_NO_DEVICES: '1',
        WLR_RENDERER: 'pixman',
        LANG: 'C.UTF-8',
      },
    });
  } catch (error) {
    throw new Error(`the Wayland lane could not start sway: ${error.message}`);
  }
  sway.stdout.on('data', (d) => { log += d; });
  sway.stderr.on('data', (d) => { log += d; });
  const failed = new Promise((resolve) => {
    sway.once('error', (error) => resolve(`sway could not start: ${error.message}`));
    sway.once('exit', (code, signal) => resolve(`sway ended (${code ?? signal})`));
  });
  // The compositor is up once its socket is there.
  const deadline = Date.now() + WAIT_MS;
  let socket;
  while (!socket) {
    const ended = await Promise.race([failed, new Promise((resolve) => { setTimeout(() => resolve(null), 50); })]);
    if (ended) throw new Error(`the Wayland lane has no compositor: ${ended}\n${log}`);
    socket = existsSync(runtime) && readdirSync(runtime).find((name) => /^wayland-\d+$/.test(name));
    if (!socket && Date.now() > deadline) {
      await stopGroup(sway);
      throw new Error(`the Wayland lane has no compositor: sway made no socket\n${log}`);
    }
  }
  const env = { WAYLAND_DISPLAY: socket, XDG_RUNTIME_DIR: runtime };
  let hands;
  try {
    hands = await startHands(env);
  } catch (error) {
    await stopGroup(sway);
    throw new Error(`the Wayland lane has no input devices: ${error.message}\n${log}`);
  }
  return {
    display: socket,
    user,
    runtime,
    hands,
    log: () => log,
    env: { ...env, GDK_BACKEND: 'wayland' },
    async stop() {
      await hands.stop();
      await stopGroup(sway);
    },
  };
}

// The input program on the compositor's seat: `send(line)` resolves once it
// has acknowledged the command.
async function startHands(env) {
  if (!existsSync(INPUT)) throw new Error(`${INPUT} is missing: build the project first`);
  const hands = spawn(INPUT, [String(WIDTH), String(HEIGHT)], {
    stdio: ['pipe', 'pipe', 'pipe'],
    env: { PATH: process.env.PATH, ...env },
  });
  let err = '';
  hands.stderr.on('data', (d) => { err += d; });
  const answers = [];
  const waiting = [];
  const lines = createInterface({ input: hands.stdout });
  lines.on('line', (line) => {
    if (waiting.length) waiting.shift()(line);
    else answers.push(line);
  });
  const gone = new Promise((resolve) => { hands.once('exit', (code) => resolve(`mw-wl-input ended (${code}): ${err}`)); });
  // Its next line; it answers each command after a roundtrip with the
  // compositor, so a compositor that stops answering fails the wait here,
  // naming the command, instead of holding the test.
  const answer = async (what) => {
    if (answers.length) return answers.shift();
    let timer;
    const line = new Promise((resolve) => { waiting.push(resolve); });
    const late = new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Error(`mw-wl-input gave no answer to ${what} in ${WAIT_MS} ms${err ? `: ${err}` : ''}`)), WAIT_MS);
    });
    try {
      return await Promise.race([line, late, gone.then((why) => { throw new Error(why); })]);
    } finally {
      clearTimeout(timer);
    }
  };
  const ready = await answer('its start');
  if (ready !== 'ready') throw new Error(`mw-wl-input: ${ready} ${err}`);
  // One command at a time, in order.
  let queue = Promise.resolve();
  return {
    send(command) {
      const done = queue.then(async () => {
        hands.stdin.write(`${command}\n`);
        const line = await answer(`"${command}"`);
        if (line !== 'ok') throw new Error(`mw-wl-input ${command}: ${line}`);
      });
      queue = done.catch(() => {});
      return done;
    },
    // Its input closed, it lets go of its devices and ends; one that has not
    // ended after STOP_MS (a compositor that no longer answers its last
    // roundtrip) is killed, and says so.
    stop() {
      hands.stdin.end();
      return new Promise((resolve) => {
        if (hands.exitCode !== null || hands.signalCode !== null) return resolve();
        const timer = setTimeout(() => {
          console.error(`mw-wl-input had not ended ${STOP_MS} ms after its input closed: killed${err ? ` (${err.trim()})` : ''}`);
          hands.kill('SIGKILL');
        }, STOP_MS);
        hands.once('exit', () => {
          clearTimeout(timer);
          resolve();
        });
      });
    },
  };
}

// The app's window as a player meets it on the lane's compositor: the same
// calls as xScreen's, input through the virtual devices and the picture read
// back by grim, in the page's own coordinates. The window fills the output
// (tiled, no borders), so the page's top left corner is the output's.
export function waylandScreen(app) {
  const { desktop } = app.parts;
  const { hands } = desktop;
  const env = { ...process.env, ...desktop.env };
  const centre = ({ x, y, width, height }) => `${x + Math.floor(width / 2)} ${y + Math.floor(height / 2)}`;
  return {
    // The page's top left corner is the output's.
    box: (css) => elementBox(app, css),
    page: async () => ({ x: 0, y: 0, ...await pageSize(app) }),
    // The pixels of `box` as the compositor shows them, 8-bit RGB.
    async grab({ x, y, width, height }) {
      const { stdout } = await run('grim', ['-g', `${x},${y} ${width}x${height}`, '-t', 'ppm', '-'], { env, encoding: 'buffer', maxBuffer: 64 << 20, timeout: WAIT_MS })
        .catch((error) => { throw new Error(`grim gave no picture of ${width}x${height} at ${x},${y}${error.killed ? ` in ${WAIT_MS} ms` : ''}: ${error.message}`); });
      // A binary PPM: its header, then the pixels.
      const header = stdout.subarray(0, 64).toString('latin1').match(/^P6\s+\d+\s+\d+\s+255\s/);
      if (!header) throw new Error(`grim gave no picture: ${stdout.subarray(0, 16).toString('latin1')}`);
      return stdout.subarray(header[0].length);
    },
    async click(box) {
      await hands.send(`move ${centre(box)}`);
      await hands.send('down left');
      await hands.send('up left');
    },
    async buttonDown(box) {
      await hands.send(`move ${centre(box)}`);
      await hands.send('down left');
    },
    buttonUp: () => hands.send('up left'),
    // The pointer moved by dx, dy: relative motion, as a mouse gives.
    moveBy: (dx, dy) => hands.send(`by ${dx} ${dy}`),
    keyDown: (key) => hands.send(`keydown ${key}`),
    keyUp: (key) => hands.send(`keyup ${key}`),
    async press(key) {
      await hands.send(`keydown ${key}`);
      await hands.send(`keyup ${key}`);
    },
    // Text typed key by key (letters and digits: each its own keysym name).
    async type(text) {
      for (const key of text) {
        await hands.send(`keydown ${key}`);
        await hands.send(`keyup ${key}`);
      }
    },
  };
}

// The windows sway shows, with the protocol each came through ("xdg_shell"
// for a native Wayland window, "xwayland" for an X11 one) and the id of the
// process that made it.
export async function windows(desktop) {
  const socket = readdirSync(desktop.runtime).find((name) => /^sway-ipc\..*\.sock$/.test(name));
  const { stdout } = await run('swaymsg', ['-s', join(desktop.runtime, socket), '-r', '-t', 'get_tree']);
  const found = [];
  const walk = (node) => {
    if (node.shell) found.push({ shell: node.shell, app: node.app_id ?? node.window_properties?.class, rect: node.rect, pid: node.pid });
    for (const child of [...node.nodes ?? [], ...node.floating_nodes ?? []]) walk(child);
  };
  walk(JSON.parse(stdout));
  return found;
}
