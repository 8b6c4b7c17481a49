// Benchmark, not a test: how long an arena entry takes in the real app
// (WebKitGTK, driven through WebDriver on a virtual display of its own), from
// the press on "Enter" to the arena's first drawn frame (the page's own marks
// `arenaStart` and `arenaReady`), in the fixture arena of the browser arena
// suites, 1280 x 800.
//
//   node tests/bench/app_arena_entry.mjs [--rounds 6]
//
// Two ways into the same arena, in interleaved rounds (each round starting
// with the other), each on a freshly loaded page so that nothing of the
// arena's code or world is left from the sample before:
// - "chosen": the player picks the arena in the tavern, then enters: the
//   arena's code starts loading at the pick, beside its world;
// - "opened": the player enters the arena the tavern opened with selected:
//   only its world loads early, the code when the entry starts.
// Both press "Enter" once the tavern has asked for the arena's world, so the
// world stands alike on both sides and only the code's head start differs.
// The last line is the ratio of the medians, chosen over opened, with the
// load.

import { availableParallelism, loadavg } from 'node:os';
import { fileURLToPath } from 'node:url';
import { startApp } from '../app/harness.mjs';
import { gameFileUrl } from '../fake-server/arena.mjs';
import { startArenaGame } from './arenaGame.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 ? args[i + 1] : fallback;
};
const ROUNDS = Number(option('rounds', 6));
const GRID = gameFileUrl(7, 'Grid.dat');
const opener = fileURLToPath(new URL('../browser/openByFetch.mjs', import.meta.url));

const load = () => loadavg().map((v) => v.toFixed(2)).join(' ');
console.log(`arena entry, press on Enter to first frame, in the app (WebKitGTK), 1280 x 800, ${ROUNDS} rounds; processors: ${availableParallelism()}, load ${load()}`);

// One entry on a freshly loaded page: the sign-in (or the session kept from
// the sample before), the Sanctum, the tavern, then the entry. Gives the
// page's time from the entry's start to the arena's first frame.
async function sample(app, site, chosen) {
  const click = async (css) => (await app.driver.findElement({ css })).click();
  site.reset();
  await app.driver.navigate().refresh();
  const at = await app.until('the sign-in or the Sanctum', () => (document.querySelector('form.login-form input[name="username"]') && 'form')
    || (document.querySelector('[data-place="study"] [data-slot="2"] button.mw-card-play') && 'sanctum'));
  if (at === 'form') {
    await (await app.driver.findElement({ css: 'input[name="username"]' })).sendKeys('alice');
    await (await app.driver.findElement({ css: 'input[name="password"]' })).sendKeys('pw');
    await click('form.login-form button[type="submit"]');
    await app.until('the Sanctum', () => document.querySelector('[data-place="study"] [data-slot="2"] button.mw-card-play'));
  }
  await click('[data-place="study"] [data-slot="2"] button.mw-card-play');
  await app.until('the tavern', () => document.querySelector('.panel.arena[data-arena="5"]'));
  if (chosen) await click('.panel.arena[data-arena="5"]');
  await site.asked(GRID);
  await click('button.enter-arena');
  await app.until('the arena drawn', () => window.vqGame?.presented > 0 && document.body.classList.contains('playing') && !document.querySelector('.arena-loading'));
  return app.run(() => window.mwPerf.marks.arenaReady - window.mwPerf.marks.arenaStart);
}

const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const ms = (v) => `${Math.round(v).toLocaleString('en-US')} ms`;

const { game, site } = await startArenaGame();
let app;
try {
  app = await startApp({ game, env: { MW_DESKTOP_OPEN_FILE: '', MW_DESKTOP_OPEN_CMD: `${process.execPath} ${opener}` } });
  await app.driver.manage().window().setRect({ width: 1280, height: 800 });
  await app.until('the page', () => document.readyState === 'complete');
  await app.driver.executeAsyncScript('const done = arguments[arguments.length - 1]; fetch("/__desktop/sign-in", { method: "POST" }).then((r) => done(r.ok), () => done(false));');
  // One entry of each kind first, unmeasured: the host's and the engine's
  // first-time costs fall on neither side.
  await sample(app, site, true);
  await sample(app, site, false);
  const times = { chosen: [], opened: [] };
  for (let r = 0; r < ROUNDS; r++) {
    const order = r % 2 === 0 ? ['chosen', 'opened'] : ['opened', 'chosen'];
    for (const side of order) times[side].push(await sample(app, site, side === 'chosen'));
    console.log(`round ${r + 1}: chosen ${ms(times.chosen.at(-1))}, opened ${ms(times.opened.at(-1))} (load ${load()})`);
  }
  for (const side of ['chosen', 'opened']) {
    console.log(`${side}: median ${ms(median(times[side]))}, fastest ${ms(Math.min(...times[side]))}, slowest ${ms(Math.max(...times[side]))}`);
  }
  console.log(`ratio, entry to first frame, chosen over opened (load ${load()}): median ${(median(times.chosen) / median(times.opened)).toFixed(3)}, `
    + `fastest ${(Math.min(...times.chosen) / Math.min(...times.opened)).toFixed(3)}`);
} finally {
  await app?.stop().catch(() => {});
  await game.stop();
}
