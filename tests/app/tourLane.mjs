// The screen tour in the real app: one app for a set of walks of one style
// and window size, against the tour's fake game server, the walks one after
// another with the page's storage emptied between them (as a fresh browser
// context gives in Chromium). The same walks and checks as the Chromium tour
// (tests/browser/screen-tour.test.mjs). Every stop must open, and every
// finding fails unless tests/support/openFindings.txt lists it for both
// engines or for webkit; a listed line no longer found fails too.
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { logLines, startApp } from './harness.mjs';
import { tourPage } from './tourPage.mjs';
import { checkWalk, startTourWorld, tourWalks, touchWalks } from '../support/screenTour.mjs';
import { formatFindings, judgeFindings, readOpenFindings } from '../support/screenChecks.mjs';

const OPEN_CMD = `${process.execPath} ${fileURLToPath(new URL('../browser/openByFetch.mjs', import.meta.url))}`;

// Runs `walks` in one app. `walk(walk, run)` runs each walk's `run()` (for
// example as a subtest); `seen(walk, { findings, stops })` is told of each;
// `shot(walk, stop, page)` is called at each stop before its checks.
// Gives the host's lines, which say why a page ended.
export async function walkApp(world, walks, { walk = (w, run) => run(), seen, shot } = {}) {
  const app = await startApp({ game: world.game, env: { MW_DESKTOP_OPEN_FILE: '', MW_DESKTOP_OPEN_CMD: OPEN_CMD } });
  let hostLines = [];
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
    hostLines = logLines(app.parts.log(), '[mw-desktop] ');
    await app.stop();
  }
  return hostLines;
}

// A style's tour is walked in two files, each within a file's time limit on
// two processors: the menus (sign-in, Sanctum, tavern), and the arena with
// the loading screen and the touch arena. Each is a list of sets of walks,
// one app per set: every walk starts from an emptied page, so the touch
// arena is walked in the same app as the others (the stored touch choice
// turns its controls on).
const IN_ARENA = /^(arena|loading) /;
const PARTS = {
  menus: (style) => [tourWalks({ style }).filter((w) => !IN_ARENA.test(w.name))],
  arena: (style) => [[...tourWalks({ style }).filter((w) => IN_ARENA.test(w.name)), ...touchWalks({ style })]],
};

// The tour of one style (`style` as the page names it, `tag` as the findings
// do) and one part of it (`menus` or `arena`) as the test `t`: each set of
// walks in its own app, each walk a subtest; then the findings judged for
// the screens and sizes walked.
export async function tourStyle(t, style, tag, part) {
  const world = await startTourWorld();
  t.after(() => world.stop());
  const findings = [];
  const walked = new Set();
  let stops = 0;
  const hostLines = [];
  for (const walks of PARTS[part](style)) {
    hostLines.push(...await walkApp(world, walks, {
      walk: (walk, run) => t.test(walk.name, run),
      seen: (walk, seen) => {
        stops += seen.stops;
        findings.push(...seen.findings);
        for (const s of walk.stops) walked.add(`${tag} ${walk.viewport.width}x${walk.viewport.height} | ${s.name}`);
      },
    }));
  }
  assert.ok(stops > 0);
  assert.equal(formatFindings(findings.filter((f) => f.rule === 'screen-opens')), '',
    `every stop of the tour opens (the host's lines: ${hostLines.join(' / ') || 'none'})`);
  // A line of the other part's screens is that file's to judge.
  const open = readOpenFindings().filter((l) => walked.has(l.key.split(' | ').slice(0, 2).join(' | ')));
  const { unlisted, stale } = judgeFindings(findings, { engine: 'webkit', styles: [tag], open });
  t.diagnostic(`${stops} stops, ${findings.length} findings of the checks, ${unlisted.length} not listed as open`);
  assert.equal(formatFindings(unlisted), '', 'a finding of the checks, neither mended nor listed in tests/support/openFindings.txt');
  assert.equal(stale.map((l) => l.key).join('\n'), '', 'listed in tests/support/openFindings.txt but no longer found');
}
