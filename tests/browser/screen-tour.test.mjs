// Every screen as a player sees it, in Chromium: the tour's walks in the
// painted and the plain style at 1280 × 800 and the touch walk at 800 × 480,
// each stop checked by axe-core and the layout rules. Every stop must open;
// the checks' findings, many of them still open, are counted here and read
// screen by screen in the gallery (tools/screens). With MW_SCREEN_TOUR=strict
// a finding fails the test of its style with the screen, the element and the
// rule, as it will by default once the open findings are mended.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, startOrigin } from './harness.mjs';
import { openPage } from './gamePage.mjs';
import { fileURLToPath } from 'node:url';
import { startTourWorld, tourWalks, touchWalks, runWalk } from '../support/screenTour.mjs';
import { checkScreen, formatFindings } from '../support/screenChecks.mjs';

const opener = fileURLToPath(new URL('./openByFetch.mjs', import.meta.url));

let world;
let origin;
before(async () => {
  world = await startTourWorld();
  origin = await startOrigin({ MW_DESKTOP_SERVER: world.url, MW_DESKTOP_OPEN_FILE: '', MW_DESKTOP_OPEN_CMD: `${process.execPath} ${opener}` });
});
after(async () => {
  await origin?.stop();
  await world?.stop();
});

// One browser per style and size; a fresh context per walk.
async function tour(t, walks) {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const findings = [];
  let stops = 0;
  for (const walk of walks) {
    await t.test(walk.name, async (w) => {
      const page = await openPage(browser, w, { ui: walk.startStyle ?? walk.style, viewport: walk.viewport, context: walk.context ?? {} });
      // Page errors are findings of the stop, not a failure of the walk.
      page.removeAllListeners('pageerror');
      await runWalk(walk, { page, world, url: origin.url }, async (stop) => {
        stops += 1;
        if (stop.error) {
          findings.push({ screen: stop.name, rule: 'screen-opens', element: '', detail: stop.error.message.split('\n')[0] });
          return;
        }
        findings.push(...await checkScreen(page, stop.name));
      });
    });
  }
  assert.ok(stops > 0);
  assert.equal(formatFindings(findings.filter((f) => f.rule === 'screen-opens')), '', 'every stop of the tour opens');
  t.diagnostic(`${stops} stops, ${findings.length} findings of the checks (tools/screens shows them)`);
  if (process.env.MW_SCREEN_TOUR === 'strict') assert.equal(formatFindings(findings), '');
}

// The checks themselves, on a page made to break each rule once.
test('the checks name cut text, overlapping and covered controls, an empty face, a control off the window and pale text', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const page = await browser.newPage({ viewport: { width: 400, height: 300 } });
  await page.setContent(`<!doctype html><html lang="en"><title>t</title><body style="margin:0;background:#fff">
    <div style="width:60px;overflow:hidden;white-space:nowrap"><span class="cut">A label far too long for its box</span></div>
    <button class="a" style="position:absolute;left:10px;top:40px;width:80px">One</button>
    <button class="b" style="position:absolute;left:50px;top:40px;width:80px">Two</button>
    <button class="empty" aria-label="Nothing" style="position:absolute;left:10px;top:80px;width:40px;height:20px"></button>
    <a class="off" href="#x" style="position:absolute;left:380px;top:120px">Outside</a>
    <a class="under" href="#y" style="position:absolute;left:10px;top:160px">Under</a>
    <div class="note" style="position:absolute;left:0;top:150px;width:120px;height:40px;background:#eee">A note</div>
    <p class="pale" style="position:absolute;left:10px;top:220px;color:#bbb">Pale words</p>
    <button class="fine" style="position:absolute;left:200px;top:80px;background:#234;color:#fff;border:0">Fine</button>
    <a class="blue" href="#z" style="position:absolute;left:200px;top:160px">Blue</a>
  </body></html>`);
  const found = (await checkScreen(page, 'made')).map((f) => `${f.rule} ${f.element.split(' ')[0]}`);
  for (const expected of [
    'text-cut span.cut', 'controls-overlap button.a', 'empty-control-face button.empty', 'control-outside-window a.off',
    'control-covered a.under', 'color-contrast p', 'browser-default-look a.blue',
  ]) assert.ok(found.includes(expected), `${expected} in ${found.join(', ')}`);
  assert.ok(!found.some((f) => f.includes('.fine')), found.join(', '));
});

test('the painted screens at 1280 × 800 and the touch screens at 800 × 480', async (t) => tour(t, [...tourWalks({ style: 'classic' }), ...touchWalks({ style: 'classic' })]));
test('the plain screens at 1280 × 800 and the touch screens at 800 × 480', async (t) => tour(t, [...tourWalks({ style: 'modern' }), ...touchWalks({ style: 'modern' })]));
