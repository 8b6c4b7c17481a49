// Renders the artwork of art.mjs into web/public/: Chromium (through
// playwright-core) rasterises each SVG, ImageMagick writes WebP, JPEG and
// compact PNG. Run from web/: node art-src/render.mjs
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, copyFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { artFiles } from './art.mjs';

const web = fileURLToPath(new URL('..', import.meta.url));
const { chromium } = createRequire(join(web, 'package.json'))('playwright-core');
const font = readFileSync(join(web, 'node_modules/@fontsource/source-serif-4/files/source-serif-4-latin-700-normal.woff2')).toString('base64');
const fontFace = `@font-face{font-family:"Source Serif 4";font-weight:700;src:url(data:font/woff2;base64,${font}) format("woff2")}`;

const browser = await chromium.launch({
  executablePath: execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(),
  headless: true,
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const work = mkdtempSync(join(tmpdir(), 'mw-art-'));
try {
  const page = await browser.newPage();
  for (const file of artFiles()) {
    await page.setViewportSize({ width: file.w, height: file.h });
    await page.setContent(`<!doctype html><style>${fontFace}html,body{margin:0;background:transparent}svg{display:block}</style>${file.src}`);
    await page.evaluate(() => document.fonts.ready);
    const raw = join(work, 'raw.png');
    await page.screenshot({ path: raw, omitBackground: true, clip: { x: 0, y: 0, width: file.w, height: file.h } });
    const out = join(web, 'public', file.out);
    mkdirSync(dirname(out), { recursive: true });
    if (out.endsWith('.webp')) execFileSync('convert', [raw, '-quality', '82', '-define', 'webp:method=6', out]);
    else if (out.endsWith('.jpg')) execFileSync('convert', [raw, '-background', '#121923', '-flatten', '-quality', '82', out]);
    else if (file.w * file.h > 200000) execFileSync('convert', [raw, '-strip', '-dither', 'None', '-colors', '255', `PNG8:${out}`]);
    else execFileSync('convert', [raw, '-strip', '-define', 'png:compression-level=9', out]);
    console.log(file.out);
  }
  // The 64-pixel favicon and the site icon are one file.
  copyFileSync(join(web, 'public/icon.png'), join(web, 'public/mw/favicon-64.png'));
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
