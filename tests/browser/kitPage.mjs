// Shared set-up of the suites that build the interface in a bare page: one
// fake game server serving the screen-art fixture, one browser and one
// mw-test-origin per suite, and a fresh context per test.
import { gameSuite, refuseNativeDialogs } from './harness.mjs';
import { startFakeGameServer, openKitPage } from './fixtures/screenArt.mjs';

// Text that would run script if it were ever parsed as markup.
export const EVIL = '<img src=x onerror="window.__pwned=1">';

// Registers the suite's before/after hooks. The returned object's `game`,
// `browser` and `origin` are set once the suite has started; `open` gives a
// fresh kit page (closed when the test ends) with the screen art served or
// not, art paths under the `hide` prefixes answered 404, and any further
// context options (viewport, hasTouch…). A dialog of the browser's own
// fails the test.
export function kitSuite() {
  const suite = gameSuite(startFakeGameServer);
  suite.open = async (t, { art = true, hide = [], ...contextOptions } = {}) => {
    suite.game.state.art = art;
    suite.game.state.hidden = hide;
    const opened = await openKitPage(suite.browser, suite.origin, contextOptions);
    t.after(() => opened.context.close());
    refuseNativeDialogs(opened.page, t);
    return opened.page;
  };
  return suite;
}

// Loads the app's style sheets `names` (paths under styles/ without .css:
// tokens, main, screens/controls, …) into a kit page, each one loaded before
// the next is added.
export function loadStyles(page, names) {
  return page.evaluate(async (list) => {
    for (const name of list) {
      const link = Object.assign(document.createElement('link'), { rel: 'stylesheet', href: `/__kit/src/app/styles/${name}.css` });
      const loaded = new Promise((resolve, reject) => {
        link.onload = resolve;
        link.onerror = reject;
      });
      document.head.append(link);
      await loaded;
    }
  }, names);
}
