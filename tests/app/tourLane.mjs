// The screen tour in the real app: one app for a set of walks of one style
// and window size, against the tour's fake game server, the walks one after
// another with the page's storage emptied between them (as a fresh browser
// context gives in Chromium).
import { fileURLToPath } from 'node:url';
import { startApp } from './harness.mjs';
import { tourPage } from './tourPage.mjs';
import { checkWalk } from '../support/screenTour.mjs';

const OPEN_CMD = `${process.execPath} ${fileURLToPath(new URL('../browser/openByFetch.mjs', import.meta.url))}`;

// Runs `walks` in one app. `walk(walk, run)` runs each walk's `run()` (for
// example as a subtest); `seen(walk, { findings, stops })` is told of each;
// `shot(walk, stop, page)` is called at each stop before its checks.
export async function walkApp(world, walks, { walk = (w, run) => run(), seen, shot } = {}) {
  const app = await startApp({ game: world.game, env: { MW_DESKTOP_OPEN_FILE: '', MW_DESKTOP_OPEN_CMD: OPEN_CMD } });
  try {
    const page = tourPage(app);
    const url = await app.driver.getCurrentUrl();
    for (const asked of walks) {
      await walk(asked, async () => {
        await page.reset(url, { ui: asked.startStyle ?? asked.style });
        // The app's window keeps a smallest size: a smaller walk (the
        // touch screens) is walked at that size, and its findings say so.
        const w = { ...asked, viewport: await page.setViewportSize(asked.viewport) };
        seen(w, await checkWalk(w, { page, world, url }, { shot: shot && ((stop) => shot(w, stop, page)) }));
      });
    }
  } finally {
    await app.stop();
  }
}
