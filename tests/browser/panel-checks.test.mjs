// The dialogs, panels and pages a player opens over the Sanctum, the
// tavern and the sign-in, walked as the screen tour walks them in both
// styles: each passes every screen check (axe-core's contrast, names and
// ARIA rules, and the layout rules), with the screen beneath out of reach.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { tourSuite, walkPage } from './tourSuite.mjs';
import { tourWalks, runWalk } from '../support/screenTour.mjs';
import { checkScreen, formatFindings } from '../support/screenChecks.mjs';

// The stops held to no finding at all.
const CLEAN = new Set([
  'How to play', "What's new", 'account', 'Hall', 'calendar', 'settings', 'credits', 'leaderboard', 'Arena types',
  'How to play (top bar)', 'Config menu', 'Controls: keyboard', 'Controls: gamepad', 'Controls: touch',
  'feedback', 'guild dialog', 'tournaments', 'private match dialog',
]);

// A browser of its own per style.
const tour = tourSuite({ browser: false });

for (const style of ['classic', 'modern']) {
  test(`every dialog and panel passes the screen checks (${style === 'classic' ? 'painted' : 'plain'})`, async (t) => {
    const browser = await launchBrowser();
    t.after(() => browser.close());
    const walks = tourWalks({ style }).filter((w) => /^(sign-in|Sanctum|tavern) /.test(w.name));
    const findings = [];
    const checked = [];
    for (const walk of walks) {
      await t.test(walk.name, async (w) => {
        const page = await walkPage(browser, w, walk);
        page.removeAllListeners('pageerror');
        await runWalk(walk, tour.on(page), async (stop) => {
          if (!CLEAN.has(stop.name)) return;
          assert.equal(stop.error, undefined, `${stop.name} opens`);
          checked.push(stop.name);
          findings.push(...await checkScreen(page, stop.name));
        });
      });
    }
    // Every such stop of the walks was reached and checked.
    const stops = walks.flatMap((w) => w.stops.map((s) => s.name)).filter((name) => CLEAN.has(name));
    assert.ok(stops.length > 0);
    assert.deepEqual(checked, stops);
    assert.equal(formatFindings(findings), '');
  });
}
