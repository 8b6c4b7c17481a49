// The scripted match as the player sees it: input through the X server
// (xdotool) and the window's picture read from it, never through the driver's
// own view of the page. The window is never resized or moved while it is
// watched: a resize repaints the whole window, which would hide a picture
// that stopped following the page. Each watch reads a part of the screen
// until it differs from the picture before, and fails once the page has gone
// on for a while (frames drawn, a clock's text changed) with the screen still
// showing the old picture: the view while turning, with the pointer free,
// taken and let go; the status box's clock; the results' countdown; the
// tavern after the click on "Back to the tavern".
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { WAIT_MS } from './harness.mjs';
import { enterArena, signInWithDiscord, startScriptedApp, toTavern } from './appPage.mjs';
import { xScreen } from './xScreen.mjs';

// How far the page goes on before a picture that did not change is a fault:
// frames the arena presented, or changes of a clock's text (a second each).
const FRAMES = 30;
const TICKS = 3;

const { server, app, stop } = await startScriptedApp();
after(stop);
const screen = xScreen(app);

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
    const seen = { frames: 0, texts: {} };
    window.onScreen = seen;
    const tick = () => {
      seen.frames += 1;
      for (const [css, texts] of Object.entries(seen.texts)) {
        const text = document.querySelector(css)?.textContent;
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
    const re = new RegExp(source);
    const el = [...document.querySelectorAll('body *')].filter((e) => e.getClientRects().length > 0 && re.test(e.textContent ?? ''))
      .sort((a, b) => a.textContent.length - b.textContent.length)[0];
    if (!el) return false;
    el.dataset.onScreen = tag;
    window.onScreen.texts[`[data-on-screen="${tag}"]`] = [el.textContent];
    return true;
  }, { args: [pattern.source, name] });
  return css;
}

const presented = () => window.vqGame.presented;
const pageFrames = () => window.onScreen.frames;
const textChanges = (css) => window.onScreen.texts[css].length;

// Reads `box` until its picture differs from `first` (or from the picture
// when called); fails when the page went `margin` steps of `progress` on
// meanwhile.
async function screenFollows(what, box, { progress, args = [], margin, first }) {
  const before = first ?? await screen.grab(box);
  const from = await app.run(progress, ...args);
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

test('the window shows what the page draws: turning with the pointer free, taken and let go, the clock, the results\' countdown, the tavern', async () => {
  await signInWithDiscord(app, server.game);
  await toTavern(app);
  await enterArena(app);
  await watchPage();

  await turning('the view turning, the pointer free');

  // A click on the view takes the pointer.
  await screen.click(await screen.box('#view'));
  await app.until('the pointer taken', () => window.onScreen.lock === 'locked');
  await turning('the view turning, the pointer taken');
  const clock = await watchText('clock', /^\d+:\d\d left$/);
  await screenFollows('the status box\'s clock', await screen.box(clock), { progress: textChanges, args: [clock], margin: TICKS });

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
  await screenFollows('the results\' countdown', await screen.box(countdown), { progress: textChanges, args: [countdown], margin: TICKS });

  // Back to the tavern: the window shows it.
  const page = await screen.page();
  const results = await screen.grab(page);
  await screen.click(await screen.box('.mw-results-dialog button.res-back-tavern'));
  await serverSaw('the exit', (m) => m.type === 'exitWorld');
  await app.until('the tavern again', () => document.querySelector('.mw-tavern[data-place="tavern"] [role="option"]') && !document.body.classList.contains('playing'));
  await screenFollows('the tavern after "Back to the tavern"', page, { progress: pageFrames, margin: FRAMES, first: results });

  await app.assertClean();
});
