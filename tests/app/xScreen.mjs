// The app's window as a player meets it on the app suite's X display: input
// through the X server (xdotool) and the picture read back from it
// (build/mw-x-grab, one XGetImage a look), in the page's own coordinates.
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);
const GRAB = join(fileURLToPath(new URL('../..', import.meta.url)), 'build', 'mw-x-grab');

// The box of the first shown element matching `css`, in the page's own
// pixels from its top left corner.
export async function elementBox(app, css) {
  const r = await app.run((sel) => {
    const el = [...document.querySelectorAll(sel)].find((e) => e.getClientRects().length > 0);
    if (!el) return null;
    const b = el.getBoundingClientRect();
    return [b.left, b.top, b.width, b.height].map((v) => Math.round(v * devicePixelRatio));
  }, css);
  if (!r || r[2] < 1 || r[3] < 1) throw new Error(`${css}: not shown`);
  return { x: r[0], y: r[1], width: r[2], height: r[3] };
}

// The page's size in its own pixels.
export async function pageSize(app) {
  const [width, height] = await app.run(() => [innerWidth, innerHeight].map((v) => Math.round(v * devicePixelRatio)));
  return { width, height };
}

export function xScreen(app) {
  const env = { ...process.env, DISPLAY: app.parts.display };
  const xdotool = (...args) => run('xdotool', args, { env });
  // Where the page's top left corner is on the screen (the window has no
  // frame: the suite's display has no window manager).
  const origin = async () => {
    const { x, y } = await app.driver.manage().window().getRect();
    return { x, y };
  };
  const screen = {
    // The box of the first shown element matching `css`, on the screen.
    async box(css) {
      const at = await origin();
      const box = await elementBox(app, css);
      return { ...box, x: at.x + box.x, y: at.y + box.y };
    },
    // The whole page's box on the screen.
    async page() {
      return { ...await origin(), ...await pageSize(app) };
    },
    // The pixels of `box` as the X server holds them, 8-bit RGB.
    async grab({ x, y, width, height }) {
      const { stdout } = await run(GRAB, [x, y, width, height].map(String), { env, encoding: 'buffer', maxBuffer: 64 << 20 });
      return stdout;
    },
    // A click of the first button at the middle of `box`.
    async click({ x, y, width, height }) {
      await xdotool('mousemove', '--sync', String(x + Math.floor(width / 2)), String(y + Math.floor(height / 2)));
      await xdotool('click', '1');
    },
    // The first button pressed at the middle of `box`, and let go.
    async buttonDown({ x, y, width, height }) {
      await xdotool('mousemove', '--sync', String(x + Math.floor(width / 2)), String(y + Math.floor(height / 2)));
      await xdotool('mousedown', '1');
    },
    buttonUp: () => xdotool('mouseup', '1'),
    // The pointer moved by dx, dy: relative motion, as a mouse gives.
    moveBy: (dx, dy) => xdotool('mousemove_relative', '--sync', '--', String(dx), String(dy)),
    keyDown: (key) => xdotool('keydown', key),
    keyUp: (key) => xdotool('keyup', key),
    press: (key) => xdotool('key', key),
    // Text typed key by key into what has the focus.
    type: (text) => xdotool('type', '--delay', '30', text),
  };
  return screen;
}
