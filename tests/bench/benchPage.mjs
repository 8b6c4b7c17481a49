// The start and end of the benches that measure in Chromium: a fake game
// server, the browser, the origin serving the app, and a bare kit page that
// imports the repository's modules from /__repo/. `run` (page) measures and
// gives the result; everything is closed again however it ends.
import { launchBrowser, startOrigin } from '../browser/harness.mjs';
import { openKitPage, startFakeGameServer } from '../browser/fixtures/screenArt.mjs';
import { serveRepo } from '../browser/repoRoute.mjs';

export async function inBenchPage(run) {
  const game = await startFakeGameServer();
  try {
    const browser = await launchBrowser();
    try {
      const origin = await startOrigin({ MW_DESKTOP_SERVER: game.url });
      try {
        const { page } = await openKitPage(browser, origin);
        await serveRepo(page, origin.url);
        return await run(page);
      } finally {
        await origin.stop();
      }
    } finally {
      await browser.close();
    }
  } finally {
    await game.stop();
  }
}
