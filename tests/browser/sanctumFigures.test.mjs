// Mage figures in the Sanctum and HD figure images in a real page. The fake
// game server publishes a body pack for the mage "male" (the art fixture
// writer's) and HD figure images that Chromium itself encodes as WebP: the
// front pose of "male" in the tone "fair" and its walk sheet. A slot shows
// its mage's portrait from the pack, HD where the images exist; a mage
// without a pack falls back to the screen art's figure, and without that to
// the Sanctum's placeholder.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { gameSuite } from './gamePage.mjs';
import { serveRepo } from './repoRoute.mjs';
import { openKitPage } from './fixtures/screenArt.mjs';
import { artRoutes, mwArtRoutes } from '../fake-server/art.mjs';
import { acceptSignIn, worlds } from '../fake-server/scripts.mjs';
import { basePalette, bodyIndex, bodyPackSite, manifestEntry } from '../web/engine/src/fixtures/artPacks.js';

const art = { art: true, hidden: [] };

// The HD images: a front pose of one colour and a 5 × 5 walk sheet whose
// cell at (view row, step column) has its own colour; cells are 20 × 24.
const CELL = [20, 24];
const FRONT = [200, 40, 90];
const sheetColour = (row, column) => [40 * row + 20, 40 * column + 20, 150];

// Chromium encodes the images (quality 1) in a blank page.
async function encodeWebp(width, height, cells) {
  const context = await suite.browser.newContext();
  try {
    const page = await context.newPage();
    const bytes = await page.evaluate(async ({ width, height, cells }) => {
      const canvas = Object.assign(document.createElement('canvas'), { width, height });
      const c = canvas.getContext('2d');
      for (const { x, y, w, h, rgb } of cells) {
        c.fillStyle = `rgb(${rgb.join(',')})`;
        c.fillRect(x, y, w, h);
      }
      const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/webp', 1));
      return Array.from(new Uint8Array(await blob.arrayBuffer()));
    }, { width, height, cells });
    return new Uint8Array(bytes);
  } finally {
    await context.close();
  }
}

// The images need the browser: their routes join the running server's.
const suite = gameSuite({ routes: () => mwArtRoutes(art), started: serveFigures });

async function serveFigures() {
  const [w, h] = CELL;
  const front = await encodeWebp(w, h, [{ x: 0, y: 0, w, h, rgb: FRONT }]);
  const sheetCells = [];
  for (let row = 0; row < 5; row++) for (let column = 0; column < 5; column++) sheetCells.push({ x: column * w, y: row * h, w, h, rgb: sheetColour(row, column) });
  const sheet = await encodeWebp(5 * w, 5 * h, sheetCells);
  const files = bodyPackSite({ mages: ['male'] });
  files.set('/art/figure-male-fair-front.webp', front);
  files.set('/art/figure-male-fair.webp', sheet);
  files.set('/art/bodies-hd.json', { packs: [
    manifestEntry('male-fair-front', '/art/figure-male-fair-front.webp', front),
    manifestEntry('male-fair', '/art/figure-male-fair.webp', sheet),
  ] });
  Object.assign(suite.game.routes, artRoutes(files));
}

beforeEach(() => {
  art.art = true;
  art.hidden = [];
});

function account(characters) {
  suite.characters(characters);
  suite.handle({ authenticate: acceptSignIn({ username: 'alice' }), enterWorld: worlds() });
}

// A fresh page signed in as alice at the Sanctum: painted, or with the art
// switched off the plain list.
const signedIn = (t, { painted = true } = {}) => suite.atSanctum(t, { painted });

// The pixels of an image at the given points, read back through a canvas.
const pixelsOf = (page, selector, index, points) => page.evaluate(async ({ selector, index, points }) => {
  const source = document.querySelectorAll(selector)[index];
  const img = new Image();
  img.src = source.getAttribute('src');
  await img.decode();
  const canvas = Object.assign(document.createElement('canvas'), { width: img.naturalWidth, height: img.naturalHeight });
  const c = canvas.getContext('2d');
  c.drawImage(img, 0, 0);
  return { size: [img.naturalWidth, img.naturalHeight], at: points.map(([x, y]) => Array.from(c.getImageData(x, y, 1, 1).data)) };
}, { selector, index, points });

const near = (got, want, what) => {
  assert.ok(got.every((v, i) => Math.abs(v - want[i]) <= 4), `${what}: ${got} is not near ${want}`);
};

// The walk cell (view 0, frame 0) of the fixture pack, doubled and standing
// at the bottom centre of a 256 × 256 portrait: [x, y, colour] per pixel.
function legacyWalkPixels() {
  const palette = basePalette();
  const out = [];
  for (let y = 0; y < 4; y++) {
    for (let x = 0; x < 3; x++) {
      const i = bodyIndex(0, 0, 0, x, y);
      out.push([128 - 3 + 2 * x + 1, 256 - 8 + 2 * y + 1, [...palette.slice(3 * i, 3 * i + 3), 255]]);
    }
  }
  return out;
}

const figure = '.mw-alcove-figure';

test('Sanctum slots: the HD front pose, the pack\'s doubled walk cell, and the screen art for a mage without a pack', async (t) => {
  account({
    0: { name: 'Ash', class: 0, level: 3, mage: 1, tone: 2 }, // male, fair: its HD front pose exists
    1: { name: 'Bo', class: 0, level: 3, mage: 1, tone: 1 }, // male, porcelain: no HD image in that tone
    2: { name: 'Cy', class: 0, level: 3, mage: 2 }, // female: no body pack
  });
  const page = await signedIn(t);
  // The first portrait is the pack's; the HD front pose replaces it once loaded.
  await page.waitForFunction((s) => document.querySelectorAll(s)[0]?.dataset.hd === '1', figure);
  const hd = await pixelsOf(page, figure, 0, [[256, 512 - 12], [256, 512 - 30]]);
  assert.deepEqual(hd.size, [512, 512], 'twice the 256 crop');
  near(hd.at[0], [...FRONT, 255], 'the front pose stands bottom-centred');
  assert.equal(hd.at[1][3], 0, 'nothing above the 24-pixel cell');

  await page.waitForFunction((s) => document.querySelectorAll(s)[1]?.getAttribute('src')?.startsWith('data:image/png'), figure);
  assert.equal(await page.locator(figure).nth(1).getAttribute('data-hd'), null, 'no HD image in this tone');
  const cell = legacyWalkPixels();
  const legacy = await pixelsOf(page, figure, 1, cell.map(([x, y]) => [x, y]));
  assert.deepEqual(legacy.size, [256, 256]);
  assert.deepEqual(legacy.at, cell.map(([, , colour]) => colour));

  await page.waitForFunction((s) => document.querySelectorAll(s)[2]?.getAttribute('src')?.includes('/mw-art/mages/female'), figure);
  assert.equal(await page.locator(figure).nth(2).isVisible(), true);
});

test('a mage with neither a body pack nor screen-art figures keeps the Sanctum\'s placeholder', async (t) => {
  art.hidden = ['/mw-art/mages/'];
  account({ 0: { name: 'Cy', class: 0, level: 3, mage: 2 }, 1: { name: 'Ash', class: 0, level: 3, mage: 1, tone: 1 } });
  const page = await signedIn(t);
  // Once the packed mage's portrait is in, every figure has been asked for.
  await page.waitForFunction((s) => document.querySelectorAll(s)[1]?.getAttribute('src')?.startsWith('data:image/png'), figure);
  const placeholder = page.locator(figure).nth(0);
  assert.match(await placeholder.getAttribute('src'), /characters\/character-placeholder-rune-weaver\.png/);
  assert.equal(await placeholder.isVisible(), true);
});

test('plain cards: the pack\'s portrait takes the body preview\'s place; without a pack the empty preview stays', async (t) => {
  art.art = false;
  account({ 0: { name: 'Ash', class: 0, level: 3, mage: 1, tone: 1 }, 1: { name: 'Cy', class: 0, level: 3, mage: 2 } });
  const page = await signedIn(t, { painted: false });
  const ash = page.locator('.mw-card[data-slot="0"]');
  await ash.locator('.mw-card-figure[src^="data:image/png"]').waitFor();
  assert.equal(await ash.locator('.mw-card-preview').count(), 0, 'the preview gave way to the still figure');
  const cy = page.locator('.mw-card[data-slot="1"]');
  const body = cy.locator('canvas.body-preview.mw-card-preview');
  assert.equal(await body.count(), 1);
  assert.deepEqual(await body.evaluate((el) => [el.width, el.height, el.getAttribute('role'), el.getAttribute('aria-label')]), [1, 1, 'img', 'Cy']);
  assert.equal(await cy.locator('.mw-card-figure').isVisible(), false, 'no figure to show');
});

// The repository's modules served to a kit page, as in the body preview tests.
async function kitPage(t) {
  const { context, page } = await openKitPage(suite.browser, suite.origin);
  t.after(() => context.close());
  await serveRepo(page, suite.origin.url);
  return page;
}

test('a Chromium-encoded HD walk sheet: its cells, view 6 as view 2 mirrored, and a missing tone left to the pack', async (t) => {
  const page = await kitPage(t);
  const got = await page.evaluate(async () => {
    const { viewTurner, hdFigures } = await import('/__repo/web/engine/src/art/portraits.js');
    const turner = await viewTurner('male', 'fair', undefined, {});
    // The sheet loads on the first ask; the legacy portrait answers meanwhile.
    const first = await turner.frame(6, 'neutral', 1);
    await hdFigures().want('male', 'walk', 'fair');
    const frame = await turner.frame(6, 'neutral', 1);
    const img = new Image();
    img.src = frame.url;
    await img.decode();
    const canvas = Object.assign(document.createElement('canvas'), { width: img.naturalWidth, height: img.naturalHeight });
    const c = canvas.getContext('2d');
    c.drawImage(img, 0, 0);
    const cellOf = hdFigures().cell('male', 'fair', 2, 1);
    const other = await (await viewTurner('male', 'porcelain', undefined, {})).frame(0, 'neutral', 0);
    const unlisted = await hdFigures().want('male', 'walk', 'porcelain');
    return {
      unlisted: [unlisted ?? null, hdFigures().failure('male-porcelain')],
      first: [first.hd ?? false, first.mirror],
      frame: [frame.hd, frame.mirror, img.naturalWidth, img.naturalHeight],
      centre: Array.from(c.getImageData(256, 500, 1, 1).data),
      cell: [cellOf.w, cellOf.h, cellOf.sx, cellOf.sy, cellOf.x, cellOf.y],
      steps: turner.steps,
      other: other.hd ?? false,
      ready: hdFigures().state.ready,
    };
  });
  assert.deepEqual(got.first, [false, true], 'the pack\'s portrait first, mirrored');
  assert.deepEqual(got.frame, [true, true, 512, 512]);
  // Step 1 of the walk plays frame 1: the cell at row 2 (view 2), column 1.
  near(got.centre, [...sheetColour(2, 1), 255], 'view 6 draws the view 2 cell');
  assert.deepEqual(got.cell, [20, 24, 20, 48, 256 - 10, 512 - 24], 'a 100 × 120 sheet has 20 × 24 cells, placed bottom-centred');
  assert.equal(got.steps, 4);
  assert.equal(got.other, false, 'no HD image in that tone');
  assert.deepEqual(got.unlisted, [null, 'not on this server']);
  assert.deepEqual(got.ready, ['male-fair']);
});
