// The gallery of the screen tour: runs every walk in both styles (one
// browser per style and size), saves one PNG per stop and writes
// build/screens/index.html, one row per screen with its pictures side by
// side and the findings of the checks under each.
//
//   --walk <text>        only the walks whose name holds the text; the
//                        pictures of the other walks are kept from the last run
//   --engine <name>      chromium (the default) or webkit (the real app under
//                        WebDriver); pictures of the app go to build/screens/webkit/
//   --open-findings      no gallery: walks in both engines (or those given
//                        with --engine) and prints tests/support/openFindings.txt
//                        as it should now read, keeping the reasons written
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser, startOrigin } from '../tests/browser/harness.mjs';
import { walkApp } from '../tests/app/tourLane.mjs';
import { startTourWorld, tourWalks, touchWalks, checkWalk, styleTag } from '../tests/support/screenTour.mjs';
import { ENGINES, findingKey, openFindingsText, readOpenFindings } from '../tests/support/screenChecks.mjs';

const root = fileURLToPath(new URL('..', import.meta.url));
const opener = join(root, 'tests', 'browser', 'openByFetch.mjs');
const STYLES = ['classic', 'modern'];
const arg = (name) => {
  const i = process.argv.indexOf(name);
  return i >= 0 ? process.argv[i + 1] ?? '' : null;
};
const only = arg('--walk');
const openList = process.argv.includes('--open-findings');
const engineArg = arg('--engine');
if (engineArg !== null && !ENGINES.includes(engineArg)) {
  process.stderr.write(`--engine: one of ${ENGINES.join(', ')}\n`);
  process.exit(2);
}
const engines = engineArg ? [engineArg] : openList ? ENGINES : ['chromium'];
const chosen = (walks) => (only === null ? walks : walks.filter((w) => w.name.includes(only)));
const escapeHtml = (text) => String(text).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);
const fileName = (text) => text.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '');

const world = await startTourWorld();
// Per engine: screen name → [{ style, size, file, findings, error }]
const shots = new Map(engines.map((e) => [e, new Map()]));
let failed = 0;
const outOf = (engine) => join(root, 'build', 'screens', ...(engine === 'chromium' ? [] : [engine]));
for (const engine of engines) {
  const out = outOf(engine);
  if (!openList) {
    if (only === null) rmSync(out, { recursive: true, force: true });
    mkdirSync(out, { recursive: true });
  }
  const kept = shots.get(engine);
  // Each stop's picture (not for the open list) and findings.
  const shot = async (walk, stop, page) => {
    const tag = styleTag(walk);
    const size = `${walk.viewport.width}x${walk.viewport.height}`;
    const file = `${fileName(stop.name)}--${tag}-${size}.png`;
    if (!openList) writeFileSync(join(out, file), await page.screenshot());
    const list = kept.get(stop.name) ?? [];
    list.push({ style: tag, size, file, findings: [], error: stop.error?.message.split('\n')[0] });
    kept.set(stop.name, list);
  };
  const seen = (walk, { findings }) => {
    for (const f of findings) kept.get(f.screen).filter((s) => s.style === f.style && s.size === f.size).at(-1).findings.push(f);
    for (const [name, list] of kept) {
      for (const s of list.filter((x) => x.style === styleTag(walk) && !x.told)) {
        s.told = true;
        // The open list alone goes to the standard output.
        (openList ? process.stderr : process.stdout).write(`${engine}: ${name} (${s.style}, ${s.size}): ${s.error ? 'did not open' : `${s.findings.length} findings`}\n`);
      }
    }
  };
  for (const style of STYLES) {
    for (const walks of [chosen(tourWalks({ style })), chosen(touchWalks({ style }))]) {
      if (!walks.length) continue;
      if (engine === 'webkit') {
        await walkApp(world, walks, {
          walk: (w, run) => run().catch((error) => { failed += 1; process.stderr.write(`${w.name}: ${error.message.split('\n')[0]}\n`); }),
          seen,
          shot,
        });
        continue;
      }
      const origin = await startOrigin({ MW_DESKTOP_SERVER: world.url, MW_DESKTOP_OPEN_FILE: '', MW_DESKTOP_OPEN_CMD: `${process.execPath} ${opener}` });
      const browser = await launchBrowser();
      try {
        for (const walk of walks) {
          const context = await browser.newContext({ viewport: walk.viewport, ...(walk.context ?? {}) });
          const page = await context.newPage();
          await page.addInitScript((choice) => localStorage.setItem('vq.ui', choice), walk.startStyle ?? walk.style);
          try {
            seen(walk, await checkWalk(walk, { page, world, url: origin.url }, { shot: (stop) => shot(walk, stop, page) }));
          } catch (error) {
            failed += 1;
            process.stderr.write(`${walk.name}: ${error.message.split('\n')[0]}\n`);
          } finally {
            await context.close();
          }
        }
      } finally {
        await browser.close();
        await origin.stop();
      }
    }
  }
}
await world.stop();

if (openList) {
  if (failed || only !== null) {
    process.stderr.write(only !== null ? '--open-findings walks every walk: leave out --walk\n' : 'a walk did not finish: the list would be short\n');
    process.exit(1);
  }
  const found = new Map([...shots].map(([engine, kept]) => [engine, new Set([...kept.values()].flat().flatMap((s) => s.findings.filter((f) => f.rule !== 'screen-opens').map(findingKey)))]));
  process.stdout.write(openFindingsText(found, { open: readOpenFindings() }));
  process.exit(0);
}

for (const [engine, kept] of shots) writeGallery(outOf(engine), kept, engine);
if (failed) process.exitCode = 1;

function writeGallery(out, kept, engine) {
// Every finding of this run, one object each, for reading by scripts.
writeFileSync(join(out, only === null ? 'findings.json' : `findings-${fileName(only)}.json`), `${JSON.stringify([...kept].flatMap(([name, list]) => list.flatMap((s) => s.findings.map((f) => ({ ...f, key: findingKey(f) })))), null, 1)}\n`);
const rows = [...kept].map(([name, list]) => `<section><h2>${escapeHtml(name)}</h2><div class="row">${list.map((s) => `
  <figure><a href="${s.file}"><img src="${s.file}" alt="${escapeHtml(`${name}, ${s.style}, ${s.size}`)}" loading="lazy"></a>
  <figcaption>${escapeHtml(`${s.style} · ${s.size}`)}${s.error ? `<p class="bad">Did not open: ${escapeHtml(s.error)}</p>` : ''}
  ${s.findings.length ? `<details><summary>${s.findings.length} findings</summary><ul>${s.findings.map((f) => `<li><b>${escapeHtml(f.rule)}</b> ${escapeHtml(f.element)}${f.detail ? ` — ${escapeHtml(f.detail)}` : ''}</li>`).join('')}</ul></details>` : '<p>No findings</p>'}
  </figcaption></figure>`).join('')}</div></section>`).join('\n');
writeFileSync(join(out, 'index.html'), `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Screens</title>
<style>
body{font:14px/1.4 system-ui,sans-serif;margin:16px;background:#f4f1e8;color:#222}
h1{font-size:20px}h2{font-size:16px;margin:24px 0 8px}
.row{display:flex;gap:16px;flex-wrap:wrap;align-items:flex-start}
figure{margin:0;max-width:640px}img{width:100%;max-width:640px;border:1px solid #888;display:block}
figcaption{font-size:12px;margin-top:4px}.bad{color:#8a1c1c}ul{margin:4px 0;padding-left:18px}
</style></head><body>
<h1>Screens (${engine}): ${kept.size} screens, ${[...kept.values()].reduce((n, l) => n + l.length, 0)} pictures</h1>
${rows}
</body></html>
`);
process.stdout.write(`Wrote ${join(out, 'index.html')} (${engine})\n`);
}
