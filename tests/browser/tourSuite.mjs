// The set-up of the suites that stand on the screen tour's world: the tour's
// fake game server (the art under `held` answering 404 from the start),
// mw-test-origin in front of it, whose own sign-in opens its page with a
// fetch, and one browser for the suite unless `browser` is false (a suite
// that launches its own, one per style). The returned object's `world`,
// `origin` and `browser` are set once the suite has started.
import { before, after } from 'node:test';
import { launchBrowser, startOrigin } from './harness.mjs';
import { OPEN_BY_FETCH, openPage } from './gamePage.mjs';
import { startTourWorld } from '../support/screenTour.mjs';

export function tourSuite({ held, browser = true } = {}) {
  const suite = {
    world: null,
    origin: null,
    browser: null,
    // What a walk runs on (`runWalk`, `checkWalk`, a walk's `start`) with `page`.
    on: (page) => ({ page, world: suite.world, url: suite.origin.url }),
  };
  before(async () => {
    suite.world = await startTourWorld();
    if (held) suite.world.holdArt(held);
    suite.origin = await startOrigin({ MW_DESKTOP_SERVER: suite.world.url, ...OPEN_BY_FETCH });
    if (browser) suite.browser = await launchBrowser();
  });
  after(async () => {
    await suite.browser?.close();
    await suite.origin?.stop();
    await suite.world?.stop();
  });
  return suite;
}

// A fresh page of `browser` as `walk` starts on it: its first style, its
// window size and its context.
export const walkPage = (browser, t, walk) => openPage(browser, t, { ui: walk.startStyle ?? walk.style, viewport: walk.viewport, context: walk.context ?? {} });
