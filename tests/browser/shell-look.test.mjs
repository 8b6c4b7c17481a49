// The shell's own look: the top bar's buttons wear the app's face rather
// than the engine's grey, and the painted sign-in's words read on whatever
// picture lies under them, with its notices a named group.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, toTavern } from './gamePage.mjs';
import { tourSuite, walkPage } from './tourSuite.mjs';
import { tourWalks } from '../support/screenTour.mjs';
import { checkScreen, formatFindings } from '../support/screenChecks.mjs';
// The engine's own button faces, light and dark.
const ENGINE_FACES = ['rgb(239, 239, 239)', 'rgb(240, 240, 240)', 'rgb(233, 233, 237)', 'rgb(107, 107, 107)'];

const tour = tourSuite();

test('the top bar\'s buttons wear the app\'s face in either theme', async (t) => {
  tour.world.holdArt(['/mw-art/title-signin', '/mw-art/sanctum', '/mw-art/tavern']);
  for (const colorScheme of ['light', 'dark']) {
    const page = await openPage(tour.browser, t, { viewport: { width: 1280, height: 800 }, context: { colorScheme } });
    await toTavern(page, tour.origin.url);
    const faces = await page.$$eval('.tavern-topbar button', (els) => els.filter((b) => b.getClientRects().length).map((b) => {
      const s = getComputedStyle(b);
      return { name: b.className, face: s.backgroundColor, border: s.borderTopStyle };
    }));
    for (const name of ['feedback-btn', 'fb-bell', 'link-button']) assert.ok(faces.some((f) => f.name.includes(name)), `${name} in ${JSON.stringify(faces)}`);
    for (const f of faces) {
      assert.ok(!ENGINE_FACES.includes(f.face) && f.border !== 'outset', `${colorScheme}: ${JSON.stringify(f)}`);
    }
  }
});

test('the painted sign-in\'s words read on the picture and its notices are a named group', async (t) => {
  const walk = tourWalks({ style: 'classic' }).find((w) => w.name === 'sign-in (painted)');
  tour.world.holdArt(walk.art);
  const page = await walkPage(tour.browser, t, walk);
  await walk.start(tour.on(page));
  const findings = await checkScreen(page, walk.name);
  const words = findings.filter((f) => f.rule === 'color-contrast' && !f.element.includes('mw-credits-line'));
  assert.equal(formatFindings(words), '');
  assert.equal(formatFindings(findings.filter((f) => f.rule.startsWith('aria-'))), '');
});
