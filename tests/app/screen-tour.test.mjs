// Every screen as a player sees it, in the real app (WebKitGTK): the same
// walks and checks as the Chromium tour (tests/browser/screen-tour.test.mjs),
// one app per style and window size, the walks one after another in it with
// the page's storage emptied between them. Every stop must open, and every
// finding fails unless tests/support/openFindings.txt lists it for both
// engines or for webkit; a listed line no longer found fails too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { walkApp } from './tourLane.mjs';
import { startTourWorld, tourWalks, touchWalks } from '../support/screenTour.mjs';
import { formatFindings, judgeFindings } from '../support/screenChecks.mjs';

let world;
before(async () => {
  world = await startTourWorld();
});
after(async () => {
  await world?.stop();
});

async function tour(t, style, tag) {
  const findings = [];
  let stops = 0;
  for (const walks of [tourWalks({ style }), touchWalks({ style })]) {
    await walkApp(world, walks, {
      walk: (walk, run) => t.test(walk.name, run),
      seen: (walk, seen) => {
        stops += seen.stops;
        findings.push(...seen.findings);
      },
    });
  }
  assert.ok(stops > 0);
  assert.equal(formatFindings(findings.filter((f) => f.rule === 'screen-opens')), '', 'every stop of the tour opens');
  const { unlisted, stale } = judgeFindings(findings, { engine: 'webkit', styles: [tag] });
  t.diagnostic(`${stops} stops, ${findings.length} findings of the checks, ${unlisted.length} not listed as open`);
  assert.equal(formatFindings(unlisted), '', 'a finding of the checks, neither mended nor listed in tests/support/openFindings.txt');
  assert.equal(stale.map((l) => l.key).join('\n'), '', 'listed in tests/support/openFindings.txt but no longer found');
}

test('the painted screens at 1280 × 800 and the touch screens at 800 × 480', (t) => tour(t, 'classic', 'painted'));
test('the plain screens at 1280 × 800 and the touch screens at 800 × 480', (t) => tour(t, 'modern', 'plain'));
