// Body previews and look portraits in a real page: the page's look library
// loads the test look's full-colour pack from the fake game server, a
// BodyPreview draws its frame into its canvas, and lookPortrait gives a PNG
// of the same pixels; a look whose art is missing yields nothing with one
// console warning.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gameSuite } from './harness.mjs';
import { openKitPage } from './fixtures/screenArt.mjs';
import { serveRepo } from './repoRoute.mjs';
import { startFakeServer } from '../fake-server/server.mjs';
import { lookArtRoutes } from '../fake-server/lookArt.mjs';
import { atlasPixel } from '../web/engine/src/fixtures/artPacks.js';

const suite = gameSuite(() => startFakeServer({ routes: lookArtRoutes() }));

async function openPage(t) {
  const { context, page } = await openKitPage(suite.browser, suite.origin);
  t.after(() => context.close());
  const warnings = [];
  page.on('console', (m) => {
    if (m.type() === 'warning') warnings.push(m.text());
  });
  await serveRepo(page, suite.origin.url);
  return { page, warnings };
}

// The legacy image list of the model-6 walk (3 pixels high) as a game-file store.
const IMAGE_DAT = '[ImageDefs]\nnumimages=1\n[Image212]\nname=oakwalk.cim\nwpixels=4\nhpixels=3\nnuminseq=2\nimageseq=0,1\ncolor_table=0\n';

// The walk's frame 0 at angle 0: the fixture atlas's 8 × 6 cell at (0, 0).
const frame0 = [];
for (let y = 0; y < 6; y++) for (let x = 0; x < 8; x++) frame0.push(atlasPixel(0)(x, y));

test('a BodyPreview of a look draws its frame, sized by worldUnit', async (t) => {
  const { page } = await openPage(t);
  const got = await page.evaluate(async (imageDat) => {
    const { BodyPreview } = await import('/__repo/web/engine/src/art/portraits.js');
    const store = { read: async (path) => (path === 'Image.dat' ? new TextEncoder().encode(imageDat) : undefined) };
    const preview = new BodyPreview(store, { worldUnit: 'var(--world-unit)', className: 'kit-figure' });
    document.body.append(preview.el);
    preview.show(0, 6, 'Test look', 'test');
    await new Promise((resolve) => {
      const watch = new MutationObserver(() => {
        if (preview.el.dataset.ready === '1') resolve();
      });
      watch.observe(preview.el, { attributes: true });
    });
    const el = preview.el;
    const pixels = Array.from(el.getContext('2d').getImageData(0, 0, el.width, el.height).data);
    return {
      size: [el.width, el.height], width: el.style.width, height: el.style.height, className: el.className,
      role: el.getAttribute('role'), label: el.getAttribute('aria-label'), art: el.dataset.art, image: el.dataset.image, pixels,
    };
  }, IMAGE_DAT);
  assert.deepEqual(got.size, [8, 6]);
  // 8 pixels × 64/6 world units per pixel × the test look's factor 1.
  assert.equal(got.width, 'calc(var(--world-unit) * 85.333)');
  assert.equal(got.height, 'calc(var(--world-unit) * 64)');
  assert.equal(got.className, 'body-preview kit-figure');
  assert.deepEqual([got.role, got.label, got.art, got.image], ['img', 'Test look', 'test', '212']);
  const drawn = [];
  for (let i = 0; i < got.pixels.length; i += 4) drawn.push(got.pixels.slice(i, i + 4));
  assert.deepEqual(drawn, frame0);
});

test('lookPortrait gives a PNG of the frame; a missing look art warns once', async (t) => {
  const { page, warnings } = await openPage(t);
  const got = await page.evaluate(async (imageDat) => {
    const { lookPortrait } = await import('/__repo/web/engine/src/art/portraits.js');
    const store = { read: async (path) => (path === 'Image.dat' ? new TextEncoder().encode(imageDat) : undefined) };
    // Scale 3/8: one frame pixel is 3/8 × 64/6 = 4 portrait pixels.
    const url = await lookPortrait(store, 0, 6, 'test', [0, 0, 256, 256], 3 / 8);
    const img = new Image();
    img.src = url;
    await img.decode();
    const canvas = Object.assign(document.createElement('canvas'), { width: 256, height: 256 });
    const context = canvas.getContext('2d');
    context.drawImage(img, 0, 0);
    const samples = [];
    for (let y = 0; y < 6; y++) for (let x = 0; x < 8; x++) samples.push(Array.from(context.getImageData(128 - 16 + 4 * x + 2, 256 - 24 + 4 * y + 2, 1, 1).data));
    const above = Array.from(context.getImageData(128, 256 - 26, 1, 1).data);
    const missing = [await lookPortrait(store, 0, 3, 'test-may'), await lookPortrait(store, 0, 3, 'test-may', [0, 0, 128, 128])];
    return { url: url.slice(0, 22), size: [img.naturalWidth, img.naturalHeight], samples, above, missing };
  }, IMAGE_DAT);
  assert.equal(got.url, 'data:image/png;base64,');
  assert.deepEqual(got.size, [256, 256]);
  assert.deepEqual(got.samples, frame0);
  assert.deepEqual(got.above, [0, 0, 0, 0], 'nothing above the figure');
  assert.deepEqual(got.missing, [undefined, undefined]);
  assert.deepEqual(warnings.filter((w) => w.includes('look art')), ['look art "test-may" did not load: the mage is shown instead']);
});

test('reward looks: the quests panel\'s preview at half scale and the ranks screen\'s large one draw the look\'s frame', async (t) => {
  const { page } = await openPage(t);
  const got = await page.evaluate(async (imageDat) => {
    const { questPreviews, rankFigures } = await import('/__repo/web/src/app/character/looks/rewardFigures.js');
    const { lookRegistry } = await import('/__repo/web/engine/src/game/lookRegistry.js');
    const store = { read: async (path) => (path === 'Image.dat' ? new TextEncoder().encode(imageDat) : undefined) };
    const look = lookRegistry.byId('test-look');
    const ready = (el) => new Promise((resolve) => {
      if (el.dataset.ready === '1') resolve();
      new MutationObserver(() => { if (el.dataset.ready === '1') resolve(); }).observe(el, { attributes: true });
    });
    const small = questPreviews(store).look({ look, name: look.name });
    const big = rankFigures(store).lookFigure(look, true);
    document.body.append(small, big);
    await Promise.all([ready(small), ready(big)]);
    const pixels = (el) => Array.from(el.getContext('2d').getImageData(0, 0, el.width, el.height).data);
    return {
      small: { size: [small.width, small.height], width: parseFloat(small.style.width), label: small.getAttribute('aria-label'), pixels: pixels(small) },
      big: { width: parseFloat(big.style.width), cls: big.className },
      none: [questPreviews(undefined).look({ look, name: look.name }) ?? null, rankFigures(store).lookFigure(undefined, false) ?? null],
    };
  }, IMAGE_DAT);
  assert.deepEqual(got.small.size, [8, 6]);
  assert.equal(got.small.label, 'Test look');
  const drawn = [];
  for (let i = 0; i < got.small.pixels.length; i += 4) drawn.push(got.small.pixels.slice(i, i + 4));
  assert.deepEqual(drawn, frame0);
  assert.equal(got.big.width / got.small.width, 4, 'the large figure is at twice the scale, the small at half');
  assert.match(got.big.cls, /mw-look-figure-big/);
  assert.deepEqual(got.none, [null, null], 'no game files or no look: no figure');
});
