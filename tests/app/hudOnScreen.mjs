// The arena's HUD pieces as the player sees them, on any display server:
// the player's hands (`screen`: xScreen's calls) show and hide the held
// scoreboard (Tab), the minimap (N), the key help (H) and the chat box's
// taller size (its button), and each is read back from the screen, drawn
// in its own colours over the view, then gone, the view showing again.
//
// What a piece looks like drawn is known from the page: a box's background
// laid over the picture of the view under it, or a canvas's own pixels. Only
// the points where that differs from the view tell anything, and there must
// be enough of them.
import assert from 'node:assert/strict';
import { keepPicture } from './harness.mjs';

// How many frames the arena may present before a screen that still does not
// show what the page shows is a fault (the window follows the page a little
// late).
const FRAMES = 30;
// Colours this close on each channel are the same on the screen.
const NEAR = 24;
// At most about this many points of a box are read.
const POINTS = 1600;
// Fewer points than this telling the piece from the view would prove nothing.
const TELLING = 40;
// Drawn: this share of the telling points show the piece's colours (a box's
// words and edges are not its background). Gone: this share show the view.
const DRAWN = { background: 0.5, canvas: 0.8 };
const GONE = 0.9;
// A settled picture stayed the same over this many readings. A reading
// takes a few trips to the page and a grab: on a starved machine the arena
// may present FRAMES frames over fewer than this many, so a screen is not
// called unsettled before it has been read this often.
const STILL = 3;

// A point's colour in an 8-bit RGB picture `width` wide.
const rgbAt = (picture, width, [x, y]) => {
  const at = (y * width + x) * 3;
  return [picture[at], picture[at + 1], picture[at + 2]];
};
const same = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= NEAR);

// A grid of points over a box `width` x `height`.
function grid(width, height) {
  const step = Math.max(1, Math.ceil(Math.sqrt((width * height) / POINTS)));
  const points = [];
  for (let y = Math.floor(step / 2); y < height; y += step) for (let x = Math.floor(step / 2); x < width; x += step) points.push([x, y]);
  return points;
}

// In the page: the CSS box `sel`'s background colour as [r, g, b, alpha].
function backgroundOf(sel) {
  const [r, g, b, a = 1] = getComputedStyle(document.querySelector(sel)).backgroundColor.match(/[\d.]+/g).map(Number);
  return [r, g, b, a];
}

// In the page: the opaque pixels of the canvas `sel` at the given points of
// its box on the page (in the page's pixels), as [x, y, r, g, b].
function canvasColours(sel, points, box) {
  const canvas = document.querySelector(sel);
  const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
  return points.flatMap(([x, y]) => {
    const cx = Math.floor((x * canvas.width) / box.width);
    const cy = Math.floor((y * canvas.height) / box.height);
    const at = (cy * canvas.width + cx) * 4;
    return data[at + 3] === 255 ? [[x, y, data[at], data[at + 1], data[at + 2]]] : [];
  });
}

export async function playHud({ app, screen }) {
  const presented = () => app.run(() => window.vqGame.presented);
  const nextFrame = () => app.run(() => new Promise((resolve) => {
    const from = window.vqGame.presented;
    const tick = () => (window.vqGame.presented > from ? resolve() : requestAnimationFrame(tick));
    requestAnimationFrame(tick);
  }));
  const percent = (v) => `${Math.round(v * 100)}%`;

  // Reads `box` until `looks(picture)` gives true; fails with what it last
  // gave instead once the arena presented FRAMES frames meanwhile and the
  // box was read `reads` times since: a check that needs several readings
  // in a row has them after a starved page ran through its frames. A failure
  // leaves the last reading, the picture it was held `against` (if any) and
  // the whole page in the temporary folder, and says what the view's
  // governors stood at.
  async function screenShows(what, box, looks, { reads = 1, against } = {}) {
    const from = await presented();
    let past = 0;
    for (let read = 1; ; read += 1) {
      const problems = [...await app.problems(), ...await app.pageErrors()];
      if (problems.length) assert.fail(`${what}: ${problems.join('\n')}`);
      const now = await presented();
      const picture = await screen.grab(box);
      const answer = looks(picture);
      if (answer === true) return;
      if (now >= from + FRAMES) past += 1;
      if (past >= reads) {
        const page = await screen.page();
        const kept = [keepPicture(`${what} read`, box, picture), keepPicture(`${what} page`, page, await screen.grab(page))];
        if (against) kept.push(keepPicture(`${what} against`, box, against));
        const view = await app.run(() => JSON.stringify({ scale: window.vqGame.renderScale, auto: window.vqGame.autoScaleState, bodies: window.vqGame.bodyDetail }));
        assert.fail(`${what}: after ${now - from} frames and ${read} readings the screen shows ${answer} (${box.width}×${box.height} at ${box.x},${box.y}; the view ${view}; the pictures ${kept.join(', ')})`);
      }
      await nextFrame();
    }
  }

  // The picture of `box` once readings over STILL frames agree; with
  // `from`, once it also differs from that picture (the screen took the
  // change the page made).
  async function settled(what, box, points, from) {
    const alike = (a, b) => points.filter((p) => same(rgbAt(a, box.width, p), rgbAt(b, box.width, p))).length / points.length;
    if (from) {
      await screenShows(`${what}: the screen changing`, box, (now) => {
        const kept = alike(now, from);
        return kept <= 0.9 || `${percent(kept)} of it as before`;
      });
    }
    let last = await screen.grab(box);
    let still = 0;
    await screenShows(`${what}: the screen settling`, box, (now) => {
      const kept = alike(now, last);
      last = now;
      still = kept >= 0.95 ? still + 1 : 0;
      return still >= STILL || `${percent(kept)} of it as a reading before`;
    }, { reads: STILL });
    return last;
  }

  // What the points of `box` show with the piece drawn over the picture
  // `view`: [x, y, r, g, b] each. `look` is the piece's background (CSS) or
  // its canvas.
  async function drawnOver(view, box, points, { background, canvas }) {
    if (canvas) return app.run(canvasColours, canvas, points, { width: box.width, height: box.height });
    const [r, g, b, a] = await app.run(backgroundOf, background);
    return points.map((p) => {
      const under = rgbAt(view, box.width, p);
      return [...p, ...[r, g, b].map((c, i) => Math.round(a * c + (1 - a) * under[i]))];
    });
  }

  // One piece: `shown(want, ...args)` (in the page) whether its state is
  // `want`; `show()` and `hide()` the player's hands; `region()` its box on
  // the screen, read while it shows; `look` what it draws (drawnOver's).
  // Shown (to find its box) and read, hidden until the screen changes and
  // settles (the view under it), shown again and read, hidden again and read.
  async function piece(what, { shown, args = [], show, hide, region, look }) {
    const state = (want) => app.until(`${what}: ${want ? 'shown' : 'hidden'} in the page`, shown, { args: [want, ...args] });
    if (!await app.run(shown, true, ...args)) {
      await show();
      await state(true);
    }
    const box = await region();
    const points = grid(box.width, box.height);
    if (look.canvas) {
      // Its own pixels tell when the screen shows it: the picture it goes
      // from when hidden is then surely its own.
      const colours = await drawnOver(null, box, points, look);
      await screenShows(`${what} drawn at first`, box, (picture) => {
        const s = colours.filter(([x, y, ...rgb]) => same(rgb, rgbAt(picture, box.width, [x, y]))).length / colours.length;
        return s >= DRAWN.canvas || `${percent(s)} of ${colours.length} points in its colours`;
      });
    }
    const before = await settled(`${what} shown`, box, points);
    await hide();
    await state(false);
    const view = await settled(`${what} hidden`, box, points, before);

    await show();
    await state(true);
    const telling = (await drawnOver(view, box, points, look)).filter(([x, y, ...rgb]) => !same(rgb, rgbAt(view, box.width, [x, y])));
    assert.ok(telling.length >= TELLING, `${what}: only ${telling.length} of ${points.length} points tell it from the view under it`);
    const share = (picture, colour) => telling.filter((p) => same(rgbAt(picture, box.width, p), colour(p))).length / telling.length;
    await screenShows(`${what} drawn`, box, (picture) => {
      const s = share(picture, ([, , ...rgb]) => rgb);
      return s >= (look.canvas ? DRAWN.canvas : DRAWN.background) || `${percent(s)} of ${telling.length} points in its colours`;
    });
    await hide();
    await state(false);
    await screenShows(`${what} gone`, box, (picture) => {
      const s = share(picture, (p) => rgbAt(view, box.width, p));
      return s >= GONE || `${percent(s)} of ${telling.length} points showing the view again`;
    }, { against: view });
  }

  const shownIn = (want, sel) => [...document.querySelectorAll(sel)].some((e) => e.getClientRects().length > 0) === want;
  const press = (key) => () => screen.press(key);

  // On a first match the key help fades by itself a while after the arena
  // opens. Were that to happen while a piece below is read, the view under
  // the piece would change between its readings (the help lies under the
  // scoreboard). The player's own choice (H) stops that timer: the help is
  // chosen, then put away, before any piece is read.
  const helpFaded = (want) => document.querySelector('.arena-help').classList.contains('faded') === want;
  const helpChosen = () => (localStorage.getItem('vq.hud.help') ?? '') !== '';
  if (!await app.run(helpChosen)) {
    await screen.press('h');
    await app.until('the key help chosen by the player', helpChosen);
  }
  if (await app.run(helpFaded, false)) {
    await screen.press('h');
    await app.until('the key help put away', helpFaded, { args: [true] });
  }

  // The chat box grown by its button and shrunk by it again, read where the
  // grown box stands above the small one.
  const small = await screen.box('.chat-box');
  const growButton = async () => screen.click(await screen.box('.chat-box .chat-grow'));
  await piece('the chat box grown', {
    shown: (want) => document.querySelector('.chat-box').classList.contains('chat-grown') === want,
    show: growButton,
    hide: growButton,
    region: async () => {
      const grown = await screen.box('.chat-box');
      return { ...grown, height: small.y - grown.y };
    },
    look: { background: '.chat-box' },
  });
  // The scoreboard while Tab is held.
  await piece('the scoreboard (Tab held)', {
    shown: shownIn,
    args: ['.mw-board'],
    show: () => screen.keyDown('Tab'),
    hide: () => screen.keyUp('Tab'),
    region: () => screen.box('.mw-board'),
    look: { background: '.mw-board' },
  });
  // The minimap, N on and off.
  await piece('the minimap (N)', {
    shown: shownIn,
    args: ['.minimap .mm-canvas'],
    show: press('n'),
    hide: press('n'),
    region: () => screen.box('.minimap .mm-canvas'),
    look: { canvas: '.minimap .mm-canvas' },
  });
  // The key help, H on and off.
  await piece('the key help (H)', {
    shown: (want) => !document.querySelector('.arena-help').classList.contains('faded') === want,
    show: press('h'),
    hide: press('h'),
    region: () => screen.box('.arena-help'),
    look: { background: '.arena-help' },
  });
}
