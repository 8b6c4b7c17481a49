// Renders the screen art of screens.mjs into the screen-art tree that the
// game server serves under /mw-art/ (written to tests/fixtures/mw-art/, where
// the fake game server of the tests and by-hand runs finds it): Chromium
// (through playwright-core) rasterises each SVG, ImageMagick writes compact
// PNG. Run from web/: node art-src/render-screens.mjs [set ...], where a set
// is a screen's name or "mages"; naming sets redraws only those and keeps the
// rest of the tree (and its index entries) as it is.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { createRequire } from 'node:module';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { SCALE, SCREENS, mageFigureSet, runeTableRows } from './screens.mjs';

const web = fileURLToPath(new URL('..', import.meta.url));
const out = join(web, '..', 'tests', 'fixtures', 'mw-art');
const { chromium } = createRequire(join(web, 'package.json'))('playwright-core');
const fonts = [400, 700].map((weight) => {
  const file = join(web, `node_modules/@fontsource/source-serif-4/files/source-serif-4-latin-${weight}-normal.woff2`);
  return `@font-face{font-family:"Source Serif 4";font-weight:${weight};src:url(data:font/woff2;base64,${readFileSync(file).toString('base64')}) format("woff2")}`;
}).join('');

const browser = await chromium.launch({
  executablePath: execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(),
  headless: true,
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const work = mkdtempSync(join(tmpdir(), 'mw-screen-art-'));
const json = (path, value) => {
  mkdirSync(dirname(join(out, path)), { recursive: true });
  const text = `${JSON.stringify(value, null, 1)}\n`;
  writeFileSync(join(out, path), text);
  return text;
};

const named = process.argv.slice(2);
const known = [...SCREENS.map((make) => make().name), 'mages'];
const unknown = named.filter((name) => !known.includes(name));
if (unknown.length) {
  console.error(`unknown art sets: ${unknown.join(', ')} (known: ${known.join(', ')})`);
  process.exit(2);
}
const wanted = (name) => named.length === 0 || named.includes(name);
const kept = named.length && existsSync(join(out, 'index.json')) ? JSON.parse(readFileSync(join(out, 'index.json'), 'utf8')) : null;

try {
  if (kept) for (const name of named) rmSync(join(out, name), { recursive: true, force: true });
  else rmSync(out, { recursive: true, force: true });
  const page = await browser.newPage();
  // Each picture: rasterised at SCALE, large ones reduced to 255 colours.
  const draw = async (path, rect, src) => {
    const w = Math.round(rect[2] * SCALE);
    const h = Math.round(rect[3] * SCALE);
    await page.setViewportSize({ width: w, height: h });
    await page.setContent(`<!doctype html><style>${fonts}html,body{margin:0;background:transparent}svg{display:block}</style>${src}`);
    await page.evaluate(() => document.fonts.ready);
    const raw = join(work, 'raw.png');
    await page.screenshot({ path: raw, omitBackground: true, clip: { x: 0, y: 0, width: w, height: h } });
    const target = join(out, path);
    mkdirSync(dirname(target), { recursive: true });
    if (w * h > 40000) execFileSync('convert', [raw, '-strip', '-dither', 'None', '-colors', '255', `PNG8:${target}`]);
    else execFileSync('convert', [raw, '-strip', '-define', 'png:compression-level=9', target]);
    return readFileSync(target);
  };
  const stamp = (parts) => {
    const hash = createHash('sha256');
    for (const part of parts) hash.update(part);
    return hash.digest('hex').slice(0, 10);
  };

  const index = { screens: {}, runes: 'runes.json' };
  for (const make of SCREENS) {
    const screen = make();
    if (!wanted(screen.name)) {
      if (kept?.screens?.[screen.name]) index.screens[screen.name] = kept.screens[screen.name];
      continue;
    }
    const bytes = [];
    for (const f of screen.files) bytes.push(await draw(`${screen.name}/${f.file}`, f.rect, f.src));
    bytes.push(json(`${screen.name}/layout.json`, screen.layout), json(`${screen.name}/images.json`, { images: screen.images, blanks: screen.blanks ?? {} }));
    index.screens[screen.name] = { layout: `${screen.name}/layout.json`, images: `${screen.name}/images.json`, rev: stamp(bytes) };
    console.log(screen.name, screen.files.length);
  }
  if (wanted('mages')) {
    const figures = mageFigureSet();
    const bytes = [];
    for (const f of figures.files) bytes.push(await draw(f.file, f.rect, f.src));
    bytes.push(json('mages/index.json', figures.doc));
    index.mages = { index: 'mages/index.json', rev: stamp(bytes) };
    console.log('mages', figures.files.length);
  } else if (kept?.mages) {
    index.mages = kept.mages;
  }
  json('runes.json', runeTableRows());
  json('index.json', index);
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
