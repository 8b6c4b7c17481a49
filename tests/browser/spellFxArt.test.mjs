// Spell-effect art in a real page: the built decode worker (a module worker
// with OffscreenCanvas and createImageBitmap) cuts the same frames as the
// page itself and as node's reference; the page's spell-effect pack set
// loads from the fake game server and the column renderer draws an effect
// from it in the atlas's own colours.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import { gameSuite } from './harness.mjs';
import { openKitPage } from './fixtures/screenArt.mjs';
import { serveRepo } from './repoRoute.mjs';
import { startFakeServer } from '../fake-server/server.mjs';
import { artRoutes } from '../fake-server/art.mjs';
import { spellFxPackBytes, spellFxBlobs, atlasPixel, sha256 } from '../web/engine/src/fixtures/artPacks.js';
import { decodeRequest } from '../../web/engine/src/art/fxDecode.js';
import { pngDecoder } from '../web/engine/src/fixtures/png.js';

const pack = spellFxPackBytes();
const suite = gameSuite(() => startFakeServer({ routes: artRoutes({
  '/art/spells.json': { url: '/art/spells.vsfx', sha256: sha256(pack), bytes: pack.length },
  '/art/spells.vsfx': pack,
}) }));

const root = fileURLToPath(new URL('../../', import.meta.url));

// The worker as the build emitted it (the origin serves it from its table).
function builtWorker() {
  const names = readdirSync(join(root, 'web/dist/assets')).filter((n) => /^spellfx-decode-worker-[\w-]+\.js$/.test(n));
  assert.equal(names.length, 1, 'one decode worker in the build');
  return `/assets/${names[0]}`;
}

// A kit page that can import the engine and the test fixtures from /__repo/.
async function openPage(t) {
  const { context, page } = await openKitPage(suite.browser, suite.origin);
  t.after(() => context.close());
  await serveRepo(page, suite.origin.url);
  return page;
}

// A decode request of blob 3 (an 16 × 8 atlas) with its glow mask: two
// frames at scale 2.
function request() {
  const [, , , atlas, mask] = spellFxBlobs();
  const image = (b) => ({ bytes: b.png, codec: 'png', width: b.width, height: b.height });
  return {
    atlas: image(atlas),
    mask: image(mask),
    jobs: [
      { x: 0, y: 0, cw: 8, ch: 8, w: 8, h: 8, ox: 0, oy: 0, scale: 2 },
      { x: 8, y: 2, cw: 6, ch: 6, w: 8, h: 8, ox: 2, oy: 2, light: 1.5, intensity: 0.5, scale: 2 },
    ],
  };
}

const plain = (frames) => frames.map((f) => f.levels.map((l) => Object.fromEntries(Object.entries(l).map(([k, v]) => [k, ArrayBuffer.isView(v) ? Array.from(v) : v]))));

test('the built decode worker cuts the same frames as the page and as the reference', async (t) => {
  const page = await openPage(t);
  const req = request();
  const wire = { ...req, atlas: { ...req.atlas, bytes: Array.from(req.atlas.bytes) }, mask: { ...req.mask, bytes: Array.from(req.mask.bytes) } };
  const got = await page.evaluate(async ({ wire, workerUrl }) => {
    const { DecodeWorkerPool, decodeRequest, decodeImage } = await import('/__repo/web/engine/src/art/fxDecode.js');
    const bytes = (image) => ({ ...image, bytes: Uint8Array.from(image.bytes) });
    const req = { ...wire, atlas: bytes(wire.atlas), mask: bytes(wire.mask) };
    const plain = (frames) => frames.map((f) => f.levels.map((l) => Object.fromEntries(Object.entries(l).map(([k, v]) => [k, ArrayBuffer.isView(v) ? Array.from(v) : v]))));
    const names = [];
    const pool = new DecodeWorkerPool(() => {
      const worker = new Worker(workerUrl, { type: 'module', name: 'fx-decode' });
      names.push(worker.constructor.name);
      return worker;
    });
    const fromWorker = await pool.cut(req);
    const onPage = await decodeRequest(req, decodeImage);
    return { fromWorker: plain(fromWorker), onPage: plain(onPage), stats: pool.stats, alive: pool.alive, untouched: req.atlas.bytes.length, names };
  }, { wire, workerUrl: builtWorker() });
  assert.deepEqual(got.stats, { done: 1, failed: 0, lost: 0 });
  assert.equal(got.alive, true);
  assert.equal(got.untouched, req.atlas.bytes.length, "the caller's bytes were copied, not moved");
  assert.deepEqual(got.fromWorker, got.onPage);
  assert.deepEqual(got.fromWorker, plain(await decodeRequest(req, pngDecoder)));
});

test('a worker that cannot decode loses the pool: its requests fail with WorkerLost, later ones at once', async (t) => {
  const page = await openPage(t);
  const got = await page.evaluate(async () => {
    const { DecodeWorkerPool, WorkerLost } = await import('/__repo/web/engine/src/art/fxDecode.js');
    // A worker without image decoding answers "lost", as the real one does
    // where OffscreenCanvas is missing.
    const source = 'onmessage = (e) => postMessage({ id: e.data.id, lost: true });';
    const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    const pool = new DecodeWorkerPool(() => new Worker(url));
    const req = { atlas: { bytes: new Uint8Array(4), codec: 'png', width: 1, height: 1 }, jobs: [] };
    const errors = await Promise.all([pool.cut(req), pool.cut(req)].map((p) => p.then(() => 'decoded', (e) => `${e instanceof WorkerLost}:${e.message}`)));
    const later = await pool.cut(req).catch((e) => e.message);
    return { errors, later, alive: pool.alive };
  });
  assert.deepEqual(got, {
    errors: ['true:the decode worker was lost', 'true:the decode worker was lost'], later: 'no decode worker', alive: false,
  });
});

test('the spell-effect pack loads from the game server and an effect is drawn in its atlas colours', async (t) => {
  const page = await openPage(t);
  const atlas = [];
  for (let x = 0; x < 16; x++) {
    for (let y = 0; y < 8; y++) {
      const [r, g, b, a] = atlasPixel(3)(x, y);
      if (a) atlas.push(r | (g << 8) | (b << 16));
    }
  }
  const got = await page.evaluate(async () => {
    const { loadSpellEffectArt } = await import('/__repo/web/engine/src/art/arenaArt.js');
    const { decodePool } = await import('/__repo/web/engine/src/art/fxDecode.js');
    const { SpriteBank } = await import('/__repo/web/engine/src/art/spriteBank.js');
    const { ColumnRenderer } = await import('/__repo/web/engine/src/render/column/columnRenderer.js');
    const { renderArena, GLASS_TABLE } = await import('/__repo/tests/web/engine/src/fixtures/renderArena.js');
    const fx = await loadSpellEffectArt(undefined, fetch);
    fx.warmUlt('bastion-wall');
    await fx.settled();
    const arena = await renderArena();
    const sprites = new SpriteBank({ byNumber: () => undefined }, async () => undefined);
    sprites.setSpellFx(fx);
    const canvas = document.createElement('canvas');
    [canvas.width, canvas.height] = [160, 120];
    const view = new ColumnRenderer(canvas);
    view.resolutionScale = 1;
    view.setWorld(arena.grid, arena.textures, sprites);
    view.setDoors(arena.doors);
    view.setLighting(arena.lighting);
    view.sky = arena.sky;
    view.translucency = arena.translucency;
    const cam = { x: 950.3, y: 470.2, z: 54, yaw: Math.PI / 2, pitch: 0 };
    const picture = () => new Uint32Array(view.frame().rgba.slice().buffer);
    view.render(cam, []);
    const empty = picture();
    view.render(cam, [{
      x: 950.3, y: 590.2, z: 20, height: 40, imagenum: 0, noTarget: true, translucencyTable: GLASS_TABLE, ult: { key: 'bastion-wall', part: 'wall', frame: 0 },
    }]);
    const drawn = picture();
    const changed = [];
    for (let i = 0; i < drawn.length; i++) if (drawn[i] !== empty[i]) changed.push(drawn[i] & 0xffffff);
    return { changed, fxSprites: view.stats.fxSprites, pool: decodePool()?.stats, state: fx.ultState('bastion-wall', 'wall') };
  });
  assert.equal(got.state, 'ready');
  assert.equal(got.fxSprites, 1);
  assert.ok(got.changed.length > 50, `${got.changed.length} pixels drawn`);
  const colours = new Set(atlas);
  assert.ok(got.changed.every((p) => colours.has(p)), 'every drawn pixel is an atlas colour');
  assert.ok(new Set(got.changed).size > 4);
  assert.ok(got.pool.done + got.pool.lost >= 1, `the pack decoded through the page's pool (${JSON.stringify(got.pool)})`);
  const asked = suite.game.requests.map((r) => r.url);
  assert.ok(asked.includes('/art/spells.vsfx'));
});
