// The part of a browser page that the screen tour and its checks use,
// over the app under WebDriver (tests/app/harness.mjs): goto, reload,
// evaluate, waitForFunction, waitForSelector, click, fill, the keyboard,
// screenshot and the window's size. Every wait polls the page with a
// deadline, as the harness does.
import { Key, lookAtPage } from './harness.mjs';
import { waitLimit } from '../support/waitLimit.mjs';

const TIMEOUT = waitLimit(30000);

// Playwright's key names as WebDriver's keys.
const KEYS = {
  Escape: Key.ESCAPE, Enter: Key.ENTER, Tab: Key.TAB, Backspace: Key.BACK_SPACE, Space: Key.SPACE,
  ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, ArrowLeft: Key.ARROW_LEFT, ArrowRight: Key.ARROW_RIGHT,
  F1: Key.F1, F2: Key.F2, F3: Key.F3, F4: Key.F4,
};
export function webdriverKey(name) {
  if (KEYS[name]) return KEYS[name];
  const letter = /^Key([A-Z])$/.exec(name);
  if (letter) return letter[1].toLowerCase();
  const digit = /^Digit(\d)$/.exec(name);
  if (digit) return digit[1];
  if ([...name].length === 1) return name;
  throw new Error(`no WebDriver key for "${name}"`);
}

// Whether an element matching `selector` is shown (or, for `hidden`, none is).
function selectorState(selector, state) {
  const els = [...document.querySelectorAll(selector)];
  const shown = (el) => {
    if (!el.getClientRects().length) return false;
    const s = getComputedStyle(el);
    return s.visibility !== 'hidden';
  };
  if (state === 'attached') return els.length > 0;
  if (state === 'detached') return els.length === 0;
  if (state === 'hidden') return !els.some(shown);
  return els.some(shown);
}

export function tourPage(app) {
  const { driver } = app;
  // A function (with its one argument) or an expression, as the page runs
  // it: [the expression, its arguments].
  const inPage = (fn, arg) => (typeof fn === 'string'
    ? [`(${fn})`, []]
    : [`(${fn}).apply(null, arguments)`, arg === undefined ? [] : [arg]]);
  const script = (fn, arg) => {
    const [expr, args] = inPage(fn, arg);
    return driver.executeScript(`return ${expr};`, ...args);
  };
  // Looks until `look()` gives a truthy value; a look that gives none
  // answers after the page's next frame.
  const until = async (what, look, timeout = TIMEOUT) => {
    const deadline = Date.now() + timeout;
    for (;;) {
      const value = await look();
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`${what}: not reached in ${timeout} ms`);
    }
  };
  const nextFrame = () => script(() => new Promise((resolve) => { requestAnimationFrame(() => resolve()); }));
  // `check()` made here, then a frame of the page waited for.
  const poll = (what, check, timeout) => until(what, async () => (await check()) || nextFrame().then(() => null), timeout);
  // `expr` made in the page, in one trip through the driver a look.
  const pollPage = (what, expr, args, timeout) => until(what, async () => (await lookAtPage(driver, expr, args)).value, timeout);
  const keys = async (...names) => {
    let actions = driver.actions({ async: true });
    for (const [kind, name] of names) actions = kind === 'down' ? actions.keyDown(webdriverKey(name)) : actions.keyUp(webdriverKey(name));
    await actions.perform();
  };
  const page = {
    goto: (url) => driver.get(url),
    reload: () => driver.navigate().refresh(),
    evaluate: script,
    waitForFunction: (fn, arg, { timeout } = {}) => pollPage('the page', ...inPage(fn, arg), timeout),
    waitForSelector: (selector, { state = 'visible', timeout } = {}) => pollPage(`${selector} ${state}`,
      `(${selectorState}).apply(null, arguments)`, [selector, state], timeout),
    // Waits for the element to show, then clicks it as the pointer would;
    // a click that lands on something over it is tried again until the
    // deadline, as the element may still be moving into place.
    async click(selector, { timeout = TIMEOUT } = {}) {
      await page.waitForSelector(selector, { timeout });
      await poll(`click ${selector}`, async () => {
        try {
          const els = await driver.findElements({ css: selector });
          for (const el of els) {
            if (await el.isDisplayed()) {
              await el.click();
              return true;
            }
          }
          return false;
        } catch (error) {
          if (/intercept|not interactable|stale/i.test(error.name + error.message)) return false;
          throw error;
        }
      }, timeout);
    },
    async fill(selector, text) {
      await page.waitForSelector(selector);
      const el = await driver.findElement({ css: selector });
      await el.clear();
      await el.sendKeys(text);
    },
    keyboard: {
      press: (name) => keys(['down', name], ['up', name]),
      down: (name) => keys(['down', name]),
      up: (name) => keys(['up', name]),
    },
    // The page as the window shows it, PNG. The driver's picture is the
    // last frame the window was given: two more frames first, so that it
    // holds what a script changed just before. Painted without compositing
    // (on a software GL), the engine answers the driver only after a paint
    // of something changed, and a still page never paints: while the
    // picture is taken, one pixel in the page's bottom right corner changes
    // at each frame, by less than the eye or a check sees.
    async screenshot() {
      await script(() => new Promise((resolve) => {
        const tick = document.createElement('div');
        tick.id = 'tour-shot-tick';
        tick.style.cssText = 'position: fixed; right: 0; bottom: 0; width: 1px; height: 1px; pointer-events: none; z-index: 2147483647';
        document.documentElement.append(tick);
        let odd = false;
        const step = () => {
          if (!tick.isConnected) return;
          odd = !odd;
          tick.style.background = odd ? 'rgba(0, 0, 0, 0.01)' : 'rgba(0, 0, 0, 0.02)';
          requestAnimationFrame(step);
        };
        step();
        requestAnimationFrame(() => requestAnimationFrame(() => resolve()));
      }));
      try {
        return Buffer.from(await driver.takeScreenshot(), 'base64');
      } finally {
        await script(() => document.getElementById('tour-shot-tick')?.remove());
      }
    },
    // Sizes the window so that the page gets `width` × `height`, or as near
    // as the window goes (it keeps a smallest size of its own); resolves to
    // the size the page got.
    async setViewportSize({ width, height }) {
      for (let tries = 0; tries < 3; tries += 1) {
        const inner = await script(() => [window.innerWidth, window.innerHeight]);
        if (inner[0] === width && inner[1] === height) return { width, height };
        const rect = await driver.manage().window().getRect();
        await driver.manage().window().setRect({ width: rect.width + width - inner[0], height: rect.height + height - inner[1] });
        await poll('the window sized', async () => {
          const now = await script(() => [window.innerWidth, window.innerHeight]);
          return now[0] !== inner[0] || now[1] !== inner[1] || (now[0] === width && now[1] === height);
        }, 5000).catch(() => {});
      }
      const [w, h] = await script(() => [window.innerWidth, window.innerHeight]);
      if (w < width || h < height) throw new Error(`the page is ${w}×${h}, smaller than ${width}×${height}`);
      return { width: w, height: h };
    },
    // A fresh start for the next walk, as a new browser context gives: the
    // page's storage emptied and the interface choice `ui` stored.
    async reset(url, { ui }) {
      await driver.get(url);
      await script((choice) => {
        localStorage.clear();
        sessionStorage.clear();
        if (choice) localStorage.setItem('vq.ui', choice);
      }, ui);
      await driver.manage().deleteAllCookies();
    },
  };
  return page;
}
