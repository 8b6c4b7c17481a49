// Writes platformNames.txt: every property name a real browser page offers
// through its global objects and their prototypes (the browser's interfaces
// and the JavaScript engine's built-ins), one a line, sorted. The wiring
// check reads it to tell a platform call (`el.focus?.()`) from one of ours.
// Run again after moving to a newer Chromium:
//   node tests/web/wiring/collectPlatformNames.mjs
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
const root = join(here, '..', '..', '..');
const { chromium } = createRequire(join(root, 'web', 'package.json'))('playwright-core');

function walkPage() {
  const names = new Set();
  const seen = new Set();
  const ownNames = (object) => {
    try {
      return Object.getOwnPropertyNames(object);
    } catch {
      return [];
    }
  };
  // An object's names along its prototype chain; functions bring their
  // prototype's chain too (an interface's instance members).
  const visit = (object, depth) => {
    for (let o = object; o && !seen.has(o); o = Object.getPrototypeOf(o)) {
      seen.add(o);
      for (const name of ownNames(o)) {
        names.add(name);
        if (depth === 0) continue;
        let value;
        try {
          value = o[name];
        } catch {
          continue;
        }
        if ((typeof value === 'object' && value !== null) || typeof value === 'function') visit(value, depth - 1);
      }
      if (typeof o === 'function' && o.prototype) visit(o.prototype, depth);
    }
  };
  visit(globalThis, 2);
  // Instances whose interfaces the globals do not hand out directly.
  const canvas = document.createElement('canvas');
  for (const kind of ['2d', 'webgl2', 'webgl']) {
    const context = document.createElement('canvas').getContext(kind);
    if (context) visit(context, 1);
  }
  visit(canvas, 1);
  visit(document.createElement('div'), 1);
  return [...names].filter((name) => /^[A-Za-z_$][\w$]*$/.test(name)).sort();
}

const browser = await chromium.launch({
  executablePath: execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(),
  headless: true,
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const page = await browser.newPage();
  await page.setContent('<!doctype html><title>platform names</title>');
  const names = await page.evaluate(walkPage);
  const version = browser.version();
  writeFileSync(join(here, 'platformNames.txt'), `# Property names of a Chromium ${version} page (collectPlatformNames.mjs)\n${names.join('\n')}\n`);
  console.log(`${names.length} names from Chromium ${version}`);
} finally {
  await browser.close();
}
