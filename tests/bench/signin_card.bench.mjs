// Benchmark, not a test: how long the desktop page takes to show its sign-in
// card with the game server out of reach, against the same with the server
// up, in one run with the two sides interleaved. The real front end is served
// by mw-test-origin (build it first) in front of the fake game server or of
// a loopback port with nothing listening, and shown in headless Chromium.
// The time is the page's own, from navigation start to the card in the
// document. The goal is a ratio (unreachable / up) of 1.3 or less.
//
//   node tests/bench/signin_card.bench.mjs [rounds]

import { launchBrowser, startOrigin } from '../browser/harness.mjs';
import { startFakeServer } from '../fake-server/server.mjs';
import { accountRoutes } from '../fake-server/scripts.mjs';

const ROUNDS = Math.max(1, Number(process.argv[2]) || 9);
const CARD = 'form.login-form, .mw-title';

// Records, in the page, when the card first appears.
function watchCard(selector) {
  const seen = () => {
    if (window.cardShownAt === undefined && document.querySelector(selector)) window.cardShownAt = performance.now();
  };
  new MutationObserver(seen).observe(document, { childList: true, subtree: true });
}

async function cardTime(browser, origin) {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.addInitScript(watchCard, CARD);
    await page.goto(origin.url);
    await page.waitForFunction(() => window.cardShownAt !== undefined, null, { timeout: 60000 });
    return await page.evaluate(() => window.cardShownAt);
  } finally {
    await context.close();
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
}

const game = await startFakeServer({ routes: accountRoutes({}) });
const browser = await launchBrowser();
const up = await startOrigin({ MW_DESKTOP_SERVER: game.url });
// The harness's default game server address: a loopback port with nothing on it.
const unreachable = await startOrigin();
try {
  await cardTime(browser, up);
  await cardTime(browser, unreachable);
  const times = { up: [], unreachable: [] };
  for (let r = 0; r < ROUNDS; r++) {
    const order = r % 2 === 0 ? ['up', 'unreachable'] : ['unreachable', 'up'];
    for (const side of order) times[side].push(await cardTime(browser, side === 'up' ? up : unreachable));
  }
  const a = median(times.unreachable);
  const b = median(times.up);
  console.log(`${ROUNDS} rounds`);
  console.log(`server up:          ${b.toFixed(0)} ms`);
  console.log(`server unreachable: ${a.toFixed(0)} ms`);
  console.log(`ratio (unreachable / up): ${(a / b).toFixed(2)}`);
} finally {
  await browser.close();
  await up.stop();
  await unreachable.stop();
  await game.stop();
}
