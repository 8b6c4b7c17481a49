// A fresh page signed in as alice at the Sanctum, for the suites of the
// character screens: the interface style set before the app starts, page
// errors and dialogs of the browser's own failing the test, and the page's
// own dialogs answered from a list (true accepts; none left declines),
// every question kept in `page.asked`.
import { openPage, toSanctum } from './gamePage.mjs';

// options: style ("classic", "hybrid" or "modern"), painted (whether the
// painted Sanctum is expected; not in the modern style by default),
// answers, viewport.
export async function signedInAtSanctum(browser, origin, t, { style = 'classic', painted = style !== 'modern', answers, viewport } = {}) {
  const page = await openPage(browser, t, { ui: style, answers, viewport: viewport ?? { width: 1280, height: 960 } });
  await toSanctum(page, origin.url, { painted });
  return page;
}
