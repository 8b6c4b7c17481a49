// The gallery of the screen tour: runs every walk in both styles (one
// browser per style and size), saves one PNG per stop and writes
// build/screens/index.html, one row per screen with its pictures side by
// side and the findings of the checks under each.
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser, startOrigin } from '../tests/browser/harness.mjs';
import { startTourWorld, tourWalks, touchWalks, runWalk } from '../tests/support/screenTour.mjs';
import { checkScreen } from '../tests/support/screenChecks.mjs';

const root = fileURLToPath(new URL('..', import.meta.url));
const out = join(root, 'build', 'screens');
const opener = join(root, 'tests', 'browser', 'openByFetch.mjs');
const STYLES = [['classic', 'painted'], ['modern', 'plain']];
// `--walk <text>` keeps only the walks whose name holds the text (for example
// `--walk arena`); the pictures of the other walks are kept from the last run.
const walkArg = process.argv.indexOf('--walk');
const only = walkArg >= 0 ? process.argv[walkArg + 1] ?? '' : null;
const chosen = (walks) => (only === null ? walks : walks.filter((w) => w.name.includes(only)));

const escapeHtml = (text) => String(text).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);
const fileName = (text) => text.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '');

if (only === null) rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
const world = await startTourWorld();
const origin = await startOrigin({ MW_DESKTOP_SERVER: world.url, MW_DESKTOP_OPEN_FILE: '', MW_DESKTOP_OPEN_CMD: `${process.execPath} ${opener}` });
// screen name → [{ style, size, file, findings, error }]
const shots = new Map();
let failed = 0;
try {
  for (const [style, tag] of STYLES) {
    for (const walks of [chosen(tourWalks({ style })), chosen(touchWalks({ style }))]) {
      if (!walks.length) continue;
      const browser = await launchBrowser();
      try {
        for (const walk of walks) {
          const size = `${walk.viewport.width}x${walk.viewport.height}`;
          const context = await browser.newContext({ viewport: walk.viewport, ...(walk.context ?? {}) });
          const page = await context.newPage();
          await page.addInitScript((choice) => localStorage.setItem('vq.ui', choice), walk.startStyle ?? walk.style);
          try {
            await runWalk(walk, { page, world, url: origin.url }, async (stop) => {
              const file = `${fileName(stop.name)}--${tag}-${size}.png`;
              await page.screenshot({ path: join(out, file) });
              const findings = stop.error ? [] : await checkScreen(page, stop.name);
              const list = shots.get(stop.name) ?? [];
              list.push({ style: tag, size, file, findings, error: stop.error?.message.split('\n')[0] });
              shots.set(stop.name, list);
              process.stdout.write(`${stop.name} (${tag}, ${size}): ${stop.error ? 'did not open' : `${findings.length} findings`}\n`);
            });
          } catch (error) {
            failed += 1;
            process.stderr.write(`${walk.name}: ${error.message.split('\n')[0]}\n`);
          } finally {
            await context.close();
          }
        }
      } finally {
        await browser.close();
      }
    }
  }
} finally {
  await origin.stop();
  await world.stop();
}

// Every finding of this run, one object each, for reading by scripts.
writeFileSync(join(out, only === null ? 'findings.json' : `findings-${fileName(only)}.json`), `${JSON.stringify([...shots].flatMap(([name, list]) => list.flatMap((s) => s.findings.map((f) => ({ screen: name, style: s.style, size: s.size, ...f })))), null, 1)}\n`);
const rows = [...shots].map(([name, list]) => `<section><h2>${escapeHtml(name)}</h2><div class="row">${list.map((s) => `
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
<h1>Screens: ${shots.size} screens, ${[...shots.values()].reduce((n, l) => n + l.length, 0)} pictures</h1>
${rows}
</body></html>
`);
process.stdout.write(`Wrote ${join(out, 'index.html')}\n`);
if (failed) process.exitCode = 1;
