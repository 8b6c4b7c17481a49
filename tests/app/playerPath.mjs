// The scripted match as the player sees it, on any display server: input
// through the display server (`screen`: xScreen's calls) and the window's
// picture read from it, never through the driver's own view of the page. The
// window is never resized or moved while it is watched: a resize repaints the
// whole window, which would hide a picture that stopped following the page.
// Each watch reads a part of the screen until it differs from the picture
// before, and fails once the page has gone on for a while (frames drawn, a
// clock's text changed) with the screen still showing the old picture: the
// other mage's name plate; the HUD's pieces shown and hidden by the
// player's keys and clicks (hudOnScreen.mjs); the view while turning, with
// the pointer free, taken (by keys and by the mouse's relative motion) and
// let go; the status box's clock; the results' countdown; the tavern after
// the click on "Back to the tavern".
import assert from 'node:assert/strict';
import { WAIT_MS, keepPicture } from './harness.mjs';
import { enterArena, signInWithDiscord, toTavern } from './appPage.mjs';
import { playHud } from './hudOnScreen.mjs';

// From the sign-in card through the match and back to the tavern, against
// the scripted match's fake server.
export async function playMatch({ server, app, screen }) {
  // How far the page goes on before a picture that did not change is a fault:
  // frames the arena presented, or changes of a clock's text (a second each).
  const FRAMES = 30;
  const TICKS = 3;

  async function serverSaw(what, check) {
    try {
      return await server.game.session.atLeast(check, 1, { timeoutMs: WAIT_MS });
    } catch {
      assert.fail(`${what}: the server did not see it (${[...await app.problems(), ...await app.pageErrors()].join('; ')})`);
    }
  }

  // The page's own counts, kept from the arena on: the frames it was given
  // (one per animation frame) and, per watched element, the texts it showed.
  function watchPage() {
    return app.run(() => {
      // The smallest shown element whose text matches `source`, marked
      // `data-on-screen="tag"`; the HUD builds its boxes anew as their texts
      // change, so a watched element gone is found again by its text.
      const mark = (source, tag) => {
        const re = new RegExp(source);
        const el = [...document.querySelectorAll('body *')].filter((e) => e.getClientRects().length > 0 && re.test(e.textContent ?? ''))
          .sort((a, b) => a.textContent.length - b.textContent.length)[0];
        if (el) el.dataset.onScreen = tag;
        return el;
      };
      const seen = { frames: 0, texts: {}, patterns: {}, mark };
      window.onScreen = seen;
      const tick = () => {
        seen.frames += 1;
        for (const [css, texts] of Object.entries(seen.texts)) {
          const el = document.querySelector(css) ?? mark(...seen.patterns[css]);
          const text = el?.textContent;
          if (text !== texts.at(-1)) texts.push(text);
        }
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
      document.addEventListener('pointerlockchange', () => { seen.lock = document.pointerLockElement ? 'locked' : 'free'; });
    });
  }

  // Marks the smallest shown element whose text matches `pattern` as
  // `data-on-screen="name"` and counts its texts from here on; gives its CSS.
  async function watchText(name, pattern) {
    const css = `[data-on-screen="${name}"]`;
    await app.until(`the text ${pattern}`, (source, tag) => {
      const el = window.onScreen.mark(source, tag);
      if (!el) return false;
      const css = `[data-on-screen="${tag}"]`;
      window.onScreen.patterns[css] = [source, tag];
      window.onScreen.texts[css] = [el.textContent];
      return true;
    }, { args: [pattern.source, name] });
    return css;
  }

  // The box on the screen of a watched text, found again should the HUD
  // have built it anew meanwhile.
  async function watchedBox(css) {
    await app.until(`${css} shown`, (sel) => [...document.querySelectorAll(sel)].some((e) => e.getBoundingClientRect().width >= 1 && e.getBoundingClientRect().height >= 1), { args: [css] });
    try {
      return await screen.box(css);
    } catch {
      return watchedBox(css);
    }
  }

  const presented = () => window.vqGame.presented;
  const pageFrames = () => window.onScreen.frames;
  const textChanges = (css) => window.onScreen.texts[css].length;

  // Reads `box` until its picture differs from `first` (or from the picture
  // when called); fails when the page went `margin` steps of `progress` on
  // meanwhile, or when it went fewer in the time any wait has (a page that
  // stopped going on would otherwise be watched for good).
  async function screenFollows(what, box, { progress, args = [], margin, first }) {
    const before = first ?? await screen.grab(box);
    const from = await app.run(progress, ...args);
    const deadline = Date.now() + WAIT_MS;
    for (;;) {
      const problems = [...await app.problems(), ...await app.pageErrors()];
      if (problems.length) assert.fail(`${what}: ${problems.join('\n')}`);
      // The page's count first: a picture read after it had every step so far
      // to show itself.
      const now = await app.run(progress, ...args);
      const picture = await screen.grab(box);
      if (!picture.equals(before)) return;
      if (now >= from + margin) {
        assert.fail(`${what}: the screen showed the same picture while the page went from ${from} to ${now} (${box.width}×${box.height} at ${box.x},${box.y})`);
      }
      if (Date.now() > deadline) {
        assert.fail(`${what}: in ${WAIT_MS} ms the page went only from ${from} to ${now}, and the screen showed the same picture (${box.width}×${box.height} at ${box.x},${box.y})`);
      }
      await app.run(() => new Promise((resolve) => { requestAnimationFrame(() => resolve()); }));
    }
  }

  // What the page has drawn on the names canvas (the foe's plate), once the
  // foe stands (the same box as at the last poll) and the start's count is
  // gone from above it: the box of it in the page's pixels, and the colours of
  // up to 400 of its opaque pixels inside solid patches (3 x 3 around them
  // opaque, so the canvas's scaling cannot blend them with what lies under).
  const drawnNames = () => {
    const canvas = document.querySelector('canvas.view-names');
    if (!canvas?.width || !canvas.height || document.querySelector('.match-countdown.on')) return false;
    const { width, height } = canvas;
    const { data } = canvas.getContext('2d').getImageData(0, 0, width, height);
    const solid = (x, y) => {
      for (let dy = -1; dy <= 1; dy++) for (let dx = -1; dx <= 1; dx++) if (data[((y + dy) * width + x + dx) * 4 + 3] < 255) return false;
      return true;
    };
    const found = [];
    for (let y = 1; y < height - 1; y++) for (let x = 1; x < width - 1; x++) if (solid(x, y)) found.push([x, y]);
    if (!found.length) return false;
    const b = canvas.getBoundingClientRect();
    const k = (b.width / width) * devicePixelRatio;
    const xs = found.map(([x]) => x);
    const ys = found.map(([, y]) => y);
    const [left, top] = [Math.min(...xs), Math.min(...ys)];
    const box = [Math.floor(b.left * devicePixelRatio + left * k), Math.floor(b.top * devicePixelRatio + top * k)];
    box.push(Math.ceil((Math.max(...xs) - left + 1) * k), Math.ceil((Math.max(...ys) - top + 1) * k));
    const last = window.lastPlateBox;
    window.lastPlateBox = box;
    if (String(last) !== String(box)) return false;
    const step = Math.max(1, Math.floor(found.length / 400));
    const samples = found.filter((_, i) => i % step === 0).map(([x, y]) => {
      const at = (y * width + x) * 4;
      return [Math.floor(b.left * devicePixelRatio + (x + 0.5) * k) - box[0], Math.floor(b.top * devicePixelRatio + (y + 0.5) * k) - box[1], data[at], data[at + 1], data[at + 2]];
    });
    return { box, samples };
  };

  // The share of `samples` ([x, y, r, g, b] in `box`) the grabbed picture
  // shows in their colours.
  function shownShare(picture, width, samples) {
    const near = (a, b) => Math.abs(a - b) <= 24;
    const shown = samples.filter(([x, y, r, g, b]) => {
      const at = (y * width + x) * 3;
      return near(picture[at], r) && near(picture[at + 1], g) && near(picture[at + 2], b);
    });
    return shown.length / samples.length;
  }

  // The foe's plate reaches the screen as the page drew it. The window
  // follows the page a little late, and a starved one later still: the
  // plate is read again until the screen shows it, and it is a fault once
  // the arena presented FRAMES frames and the screen was read a few times
  // since the first reading, or once a wait's time has passed.
  async function plateOnScreen() {
    const presented = () => app.run(() => window.vqGame.presented);
    const from = await presented();
    const deadline = Date.now() + WAIT_MS;
    for (let read = 1; ; read += 1) {
      const { box: [x, y, width, height], samples } = await app.until('the foe\'s plate drawn', drawnNames);
      const at = await screen.page();
      const box = { x: at.x + x, y: at.y + y, width, height };
      const picture = await screen.grab(box);
      const share = shownShare(picture, width, samples);
      if (share >= 0.8) return;
      const frames = await presented() - from;
      if ((frames >= FRAMES && read >= 3) || Date.now() > deadline) {
        const kept = [keepPicture('the foe\'s plate read', box, picture), keepPicture('the foe\'s plate page', at, await screen.grab(at))];
        assert.fail(`the foe's plate: ${Math.round(share * 100)}% of ${samples.length} of its pixels on the screen in their colours, after ${frames} frames and ${read} readings (the pictures ${kept.join(', ')})`);
      }
      await app.run(() => new Promise((resolve) => { requestAnimationFrame(() => resolve()); }));
    }
  }

  // Holds the turn key while the view is watched.
  async function turning(what) {
    const view = await screen.box('#view');
    await screen.keyDown('Left');
    try {
      await screenFollows(what, view, { progress: presented, margin: FRAMES });
    } finally {
      await screen.keyUp('Left');
    }
  }

  // Moves the mouse sideways by its relative motion while the pointer is
  // taken: the view's heading turns, and the window shows it.
  async function mouseTurning(what) {
    const view = await screen.box('#view');
    const before = await screen.grab(view);
    const yaw = await app.run(() => window.vqGame.yaw);
    for (let i = 0; i < 4; i++) await screen.moveBy(40, 0);
    await app.until(`${what}: the heading turned`, (from) => window.vqGame.yaw !== from, { args: [yaw] });
    await screenFollows(what, view, { progress: presented, margin: FRAMES, first: before });
  }

  // Holds `key` until the server has seen the body on the move.
  async function walk(key) {
    const from = server.game.session.received.length;
    await screen.keyDown(key);
    try {
      await serverSaw('a move report', (m) => m.type === 'moveState' && m.speed > 0 && server.game.session.received.indexOf(m) >= from);
    } finally {
      await screen.keyUp(key);
    }
  }

  await signInWithDiscord(app, server.game);
  await toTavern(app);
  await enterArena(app);
  await watchPage();
  await plateOnScreen();
  await playHud({ app, screen });

  await turning('the view turning, the pointer free');

  // A click on the view takes the pointer.
  await screen.click(await screen.box('#view'));
  await app.until('the pointer taken', () => window.onScreen.lock === 'locked');
  await turning('the view turning, the pointer taken');
  await mouseTurning('the view turning by the mouse, the pointer taken');
  const clock = await watchText('clock', /^\d+:\d\d left$/);
  await screenFollows('the status box\'s clock', await watchedBox(clock), { progress: textChanges, args: [clock], margin: TICKS });

  // Escape lets the pointer go.
  await screen.press('Escape');
  await app.until('the pointer let go', () => window.onScreen.lock === 'free');
  await turning('the view turning, the pointer let go');

  // The match to its end: the cast, the foe's killing blow, rising with E,
  // a walk in Elysium.
  await screen.press('f');
  await serverSaw('the cast', (m) => ['castProjectile', 'castBolt'].includes(m.type));
  await app.until('the health bar dropped', () => document.querySelector('.bar.hp .fill')?.style.width !== '100%');
  await walk('w');
  await app.until('the ghost view', () => /You are a ghost\./.test(document.querySelector('.ghost-view:not(.hidden)')?.innerText ?? ''));
  await screen.press('e');
  await serverSaw('the call on the shrine', (m) => m.type === 'tappedAtShrine');
  await app.until('Elysium', () => /In Elysium/.test(document.querySelector('.elysium-view:not(.hidden)')?.innerText ?? ''));
  await walk('w');
  await app.until('the painted results', () => document.querySelector('.res-panel.mw-results-host .mw-results-dialog'));

  const countdown = await watchText('countdown', /^Next match in \d+ s$/);
  await screenFollows('the results\' countdown', await watchedBox(countdown), { progress: textChanges, args: [countdown], margin: TICKS });

  // Back to the tavern: the window shows it.
  const page = await screen.page();
  const results = await screen.grab(page);
  await screen.click(await screen.box('.mw-results-dialog button.res-back-tavern'));
  await serverSaw('the exit', (m) => m.type === 'exitWorld');
  await app.until('the tavern again', () => document.querySelector('.mw-tavern[data-place="tavern"] [role="option"]') && !document.body.classList.contains('playing'));
  await screenFollows('the tavern after "Back to the tavern"', page, { progress: pageFrames, margin: FRAMES, first: results });

  await app.assertClean();
}
