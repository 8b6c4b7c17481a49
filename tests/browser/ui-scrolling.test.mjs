// Wheel and touch scrolling on a painted stage, with real input where the
// browser can give it: mouse wheels, trackpad-like pixel deltas and finger
// drags.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite } from './kitPage.mjs';

const suite = kitSuite();

// A painted stage at scale 2 (1280 × 960) holding a scroll box of 20 rows of
// 25 canvas pixels at (100, 100, 200, 100) and a painted list at
// (400, 100, 200, 200) that steps rows or flips pages. With `stoppedClock`
// the page's time is Playwright's, stopped before any module of ours loads:
// only runFor moves it.
async function stagePage(t, contextOptions = {}, { stoppedClock = false } = {}) {
  const page = await suite.open(t, contextOptions);
  if (stoppedClock) {
    await page.clock.install();
    // A minute ahead, so the pause never lands behind the running fake time.
    await page.clock.pauseAt(Date.now() + 60_000);
  }
  await page.evaluate(async () => {
    const { openPaintedScreen, scrollBox } = await import('/__kit/src/app/ui/stage.js');
    const { stage } = await openPaintedScreen('kit');
    document.body.appendChild(stage.root);
    window.kitStage = stage;
    const box = scrollBox(stage, [100, 100, 200, 100], 'mw-test-box');
    for (let i = 0; i < 20; i++) box.appendChild(Object.assign(document.createElement('div'), { textContent: `Row ${i}`, style: 'height:25px' }));
    const list = document.createElement('div');
    list.className = 'mw-test-list';
    for (let i = 0; i < 4; i++) list.appendChild(Object.assign(document.createElement('button'), { className: 'mw-test-row', textContent: `Item ${i}`, style: 'display:block;height:50px;width:100%' }));
    stage.put(list, [400, 100, 200, 200], 30);
    window.wheel = (selector, init) => {
      const e = new WheelEvent('wheel', { bubbles: true, cancelable: true, ...init });
      document.querySelector(selector).dispatchEvent(e);
      return e.defaultPrevented;
    };
  });
  return page;
}

const scrollTop = (page) => page.evaluate(() => document.querySelector('.mw-test-box').scrollTop);

test('a wheel over a painted scroll box scrolls it by rows, trackpad pixels by the scale, within its range', async (t) => {
  const page = await stagePage(t);
  // The box's centre on screen: canvas (200, 150) at scale 2.
  await page.mouse.move(400, 300);
  await page.mouse.wheel(0, 120);
  await page.waitForFunction(() => document.querySelector('.mw-test-box').scrollTop === 25);
  await page.mouse.wheel(0, -120);
  await page.waitForFunction(() => document.querySelector('.mw-test-box').scrollTop === 0);

  const got = await page.evaluate(() => {
    const box = document.querySelector('.mw-test-box');
    const steps = [];
    const note = (prevented) => steps.push([prevented, box.scrollTop]);
    note(window.wheel('.mw-test-box', { deltaY: 7.5 }));
    note(window.wheel('.mw-test-box div', { deltaY: 7.5 }));
    box.dataset.rowPx = '30';
    note(window.wheel('.mw-test-box', { deltaY: 3, deltaMode: 1 }));
    note(window.wheel('.mw-test-box', { deltaY: 1, deltaMode: 2 }));
    note(window.wheel('.mw-test-box', { deltaY: 1, deltaMode: 2 }));
    note(window.wheel('.mw-test-box', { deltaY: 1, deltaMode: 2 }));
    note(window.wheel('.mw-test-box', { deltaY: 1, deltaMode: 2 }));
    note(window.wheel('.mw-test-box', { deltaY: 1, deltaMode: 2 }));
    // Sideways without Shift does not scroll; with Shift it does.
    note(window.wheel('.mw-test-box', { deltaX: -120 }));
    note(window.wheel('.mw-test-box', { deltaX: -120, shiftKey: true }));
    return steps;
  });
  assert.deepEqual(got.map(([p]) => p), [true, true, true, true, true, true, true, true, false, true]);
  const tops = got.map(([, top]) => top);
  assert.ok(Math.abs(tops[0] - 3.75) <= 1 && Math.abs(tops[1] - 7.5) <= 1, `pixel steps ${tops.slice(0, 2)}`);
  const rest = tops[1];
  assert.deepEqual(tops.slice(2, 7).map((v) => Math.round(v - rest)), [30, 120, 210, 300, 390]);
  // 20 rows of 25 in a box 100 high scroll 400 at most.
  assert.equal(tops[7], 400);
  assert.equal(tops[8], 400);
  assert.equal(tops[9], 370);

  // A box whose rows fit is left to the page.
  const fits = await page.evaluate(() => {
    const box = document.querySelector('.mw-test-box');
    box.replaceChildren(Object.assign(document.createElement('div'), { textContent: 'Only row' }));
    return window.wheel('.mw-test-box', { deltaY: 120 });
  });
  assert.equal(fits, false);
});

test('wheelRowsOf steps whole rows for notches and accumulated pixels, and leaves inner scroll boxes alone', async (t) => {
  const page = await stagePage(t);
  await page.evaluate(async () => {
    const { wheelRowsOf } = await import('/__kit/src/app/ui/scrolling.js');
    window.steps = [];
    const list = document.querySelector('.mw-test-list');
    window.stopRows = wheelRowsOf([list], { rowPx: 10, scale: () => window.kitStage.scale, step: (n) => window.steps.push(n) });
  });
  // The list's centre on screen: canvas (500, 200).
  await page.mouse.move(1000, 400);
  await page.mouse.wheel(0, 120);
  await page.waitForFunction(() => window.steps.length === 1);
  await page.mouse.wheel(0, -300);
  await page.waitForFunction(() => window.steps.length === 2);
  const got = await page.evaluate(() => {
    const before = window.steps.slice();
    // 7.5 screen pixels are 3.75 canvas pixels: the third makes a row of 10.
    const prevented = [1, 2, 3].map(() => window.wheel('.mw-test-list', { deltaY: 7.5 }));
    const afterPixels = window.steps.slice();
    // A scrollable box inside the list keeps its wheel.
    const inner = document.querySelector('.mw-test-box');
    document.querySelector('.mw-test-list').appendChild(inner);
    window.wheel('.mw-test-box div', { deltaY: 120 });
    const afterInner = [window.steps.slice(), inner.scrollTop];
    window.stopRows();
    window.wheel('.mw-test-list > button', { deltaY: 120 });
    return { before, prevented, afterPixels, afterInner, afterStop: window.steps.length, touchAction: document.querySelector('.mw-test-list').style.touchAction };
  });
  assert.deepEqual(got.before, [1, -3]);
  assert.deepEqual(got.prevented, [true, true, true]);
  assert.deepEqual(got.afterPixels, [1, -3, 1]);
  assert.deepEqual(got.afterInner, [[1, -3, 1], 25]);
  assert.equal(got.afterStop, 3);
  assert.equal(got.touchAction, 'none');
});

// Drives a finger through the browser's own touch input.
async function drag(page, x, ys) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y: ys[0] }] });
  for (const y of ys.slice(1)) await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

test('a finger drag steps rows against its direction, and swallows the click that follows it', async (t) => {
  const page = await stagePage(t, { hasTouch: true });
  await page.evaluate(async () => {
    const { wheelRowsOf } = await import('/__kit/src/app/ui/scrolling.js');
    window.steps = [];
    window.clicks = [];
    const list = document.querySelector('.mw-test-list');
    list.addEventListener('click', (e) => window.clicks.push(e.target.textContent));
    wheelRowsOf(list, { rowPx: 20, scale: () => window.kitStage.scale, step: (n) => window.steps.push(n) });
  });
  // A tap is a click and steps nothing; the touch list takes no browser panning.
  await page.touchscreen.tap(1000, 560);
  await page.waitForFunction(() => window.clicks.length === 1);
  assert.deepEqual(await page.evaluate(() => [window.clicks, window.steps.length]), [['Item 3'], 0]);
  await page.evaluate(() => { window.clicks = []; });

  // Down by 10 (past the 6 px start), then 40 and 40 screen pixels: 5, 20
  // and 20 canvas pixels upwards make two rows of 20.
  // The click a browser may send after the drag (within 400 ms, so at once
  // here) is swallowed; the next one is not.
  await drag(page, 1000, [300, 310, 350, 390]);
  const dragged = await page.evaluate(() => {
    const row = document.querySelector('.mw-test-row');
    row.click();
    row.click();
    return { steps: window.steps, clicks: window.clicks };
  });
  assert.deepEqual(dragged, { steps: [-1, -1], clicks: ['Item 0'] });

  // Upwards by 65 canvas pixels, with the 5 left over from the first drag
  // the other way: three rows up.
  await drag(page, 1000, [390, 380, 340, 300, 260]);
  await page.waitForFunction(() => window.steps.length === 5);
  assert.deepEqual(await page.evaluate(() => window.steps.slice(2)), [1, 1, 1]);
});

test('wheelPages flips at once for notches and at most once per 280 ms for pixels', async (t) => {
  const page = await stagePage(t, {}, { stoppedClock: true });
  await page.evaluate(async () => {
    const { wheelPages } = await import('/__kit/src/app/ui/scrolling.js');
    window.flips = [];
    wheelPages(document.querySelector('.mw-test-list'), { scale: () => window.kitStage.scale, flip: (d) => window.flips.push(d) });
  });
  // However slow the round trips, no time passes between the flips and the
  // pixels below but what runFor gives.
  await page.mouse.move(1000, 400);
  await page.mouse.wheel(0, 120);
  await page.waitForFunction(() => window.flips.length === 1);
  await page.mouse.wheel(0, -120);
  await page.waitForFunction(() => window.flips.length === 2);
  // Pixels right after a flip wait for the gap, whatever their size.
  const early = await page.evaluate(() => {
    window.wheel('.mw-test-list', { deltaY: 200.5 });
    window.wheel('.mw-test-list', { deltaY: 200.5 });
    return { flips: window.flips.slice() };
  });
  assert.deepEqual(early.flips, [1, -1]);
  await page.clock.runFor(300);
  const late = await page.evaluate(() => {
    window.wheel('.mw-test-list', { deltaY: -200.5 });
    window.wheel('.mw-test-list', { deltaY: -200.5 });
    return window.flips;
  });
  assert.deepEqual(late, [1, -1, -1]);
});
