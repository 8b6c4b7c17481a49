// Buff-icon sheets: the listing, the byte check and the cut cells.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BuffIconSheets, iconKey, cellRect } from '../../../../../web/src/app/services/buffIconSheets.js';

const settle = () => new Promise((r) => setTimeout(r, 0));

// The state a sheet ends in once its load is over. The default loaders hash
// the bytes on the platform's worker threads, so no count of event-loop turns
// is enough on a busy machine: wait until the state leaves "loading".
async function settledState(s, base) {
  let state = s.stateOf(base);
  while (state === 'loading') {
    await new Promise((r) => setImmediate(r));
    state = s.stateOf(base);
  }
  return state;
}
const DEF = { cellW: 2, cellH: 1, cols: 2, rows: 2, frames: 3 };

function sheets({ bytes = 10, listFails = false } = {}) {
  const pixels = { width: 16, height: 8, data: new Uint8ClampedArray(16 * 8 * 4).map((_, i) => i % 251) };
  return new BuffIconSheets({
    readList: async () => {
      if (listFails) throw new Error('down');
      return [{ key: 'Buff_Shield', url: '/art/sheets/shield.png', sha256: 'x', bytes: 10 }];
    },
    fetchBytes: async () => new Uint8Array(bytes),
    decode: async () => pixels,
  });
}

test('keys compare in lower case with "_" read as "-"', () => {
  assert.equal(iconKey('Buff_Shield'), 'buff-shield');
  assert.deepEqual(cellRect(3, DEF), { x: 8, y: 4, w: 8, h: 4 });
  assert.equal(cellRect(4, DEF), undefined);
});

test('a sheet loads once it is asked for, and its cells are cut at four times the cell size', async () => {
  const s = sheets();
  const image = { name: 'buff-shield', bitW: 20, bitH: 10, width: 2, height: 1 };
  assert.equal(s.stateOf('buff_shield'), 'loading');
  await settle();
  assert.equal(s.state(), 'ready');
  assert.equal(s.stateOf('buff_shield'), 'loading');
  assert.equal(s.stateOf('unknown'), undefined);
  await settle();
  assert.equal(s.stateOf('buff_shield'), 'ready');
  assert.equal(s.fits(image, DEF), true);
  assert.equal(s.fits(image, { ...DEF, cols: 3 }), false);
  const look = s.look(image, DEF, { frame: 1, mirrored: true });
  assert.equal(look.frame.width, 8);
  assert.equal(look.frame.height, 4);
  assert.equal(look.frame.scale, 0.25);
  assert.equal(look.mirrored, true);
  assert.equal(look.width, 20);
  assert.equal(s.look(image, DEF, { frame: 1 }).frame, look.frame, 'cut once');
  assert.equal(s.look(image, DEF, { frame: 9 }), undefined);
  assert.ok(s.look(image, DEF, { frame: 9, single: true }), 'a single-view image is capped at its last frame');
});

test('a sheet one byte short fails and is not drawn until retried', async () => {
  const s = sheets({ bytes: 9 });
  s.stateOf('buff-shield');
  await settle();
  s.stateOf('buff-shield');
  await settle();
  assert.equal(s.stateOf('buff-shield'), 'failed');
  assert.equal(s.look({ name: 'buff-shield' }, DEF, { frame: 0 }), undefined);
  s.retry();
  assert.equal(s.stateOf('buff-shield'), 'loading');
});

test('a failed listing gives no states until retried', async () => {
  const s = sheets({ listFails: true });
  s.load();
  await settle();
  assert.equal(s.state(), 'failed');
  assert.equal(s.stateOf('buff-shield'), undefined);
  s.retry();
  assert.equal(s.stateOf('buff-shield'), 'loading');
});

test('by default the manifest and the sheets go through the art pack checks', async () => {
  const { siteFetch, manifestEntry } = await import('../../../engine/src/fixtures/artPacks.js');
  const png = new Uint8Array(40).map((_, i) => i);
  const served = (bytes) => siteFetch({
    '/art/hudicons.json': { packs: [manifestEntry('buff-shield', '/art/shield.png', png)] },
    '/art/shield.png': bytes,
  });
  const pixels = { width: 16, height: 8, data: new Uint8ClampedArray(16 * 8 * 4) };
  const settled = (s) => settledState(s, 'Buff_Shield');
  const good = new BuffIconSheets({ fetch: served(png), decode: async () => pixels });
  assert.equal(await settled(good), 'ready');
  const fetch = served(png.subarray(1));
  const short = new BuffIconSheets({ fetch, decode: async () => pixels });
  assert.equal(await settled(short), 'failed', 'one byte shorter than the manifest says');
  assert.equal(fetch.calls[0].init.cache, 'no-store');
  const invalid = new BuffIconSheets({ fetch: siteFetch({ '/art/hudicons.json': { packs: [{ key: 'Bad Key' }] } }) });
  await invalid.load();
  assert.equal(invalid.state(), 'failed');
});

test('a sheet whose PNG header asks for more than 8192 a side, or that is no PNG, never reaches the image decoder', async () => {
  const { siteFetch, manifestEntry } = await import('../../../engine/src/fixtures/artPacks.js');
  const { pngBytes, redeclaredPng } = await import('../../../engine/src/fixtures/png.js');
  const { webpHeader } = await import('../../../engine/src/fixtures/webp.js');
  const small = pngBytes(16, 8, () => [1, 2, 3, 255]);
  const decoded = [];
  const real = globalThis.createImageBitmap;
  globalThis.createImageBitmap = async (blob) => {
    decoded.push(blob.size);
    throw new Error('no decoder in this test');
  };
  try {
    const cases = [
      [small, [small.length]],
      [redeclaredPng(small, 12000, 12000), []],
      [redeclaredPng(small, 8193, 8), []],
      [webpHeader('VP8L', 16, 8), []],
    ];
    for (const [bytes, calls] of cases) {
      decoded.length = 0;
      const s = new BuffIconSheets({ fetch: siteFetch({
        '/art/hudicons.json': { packs: [manifestEntry('buff-shield', '/art/shield.png', bytes)] },
        '/art/shield.png': bytes,
      }) });
      assert.equal(await settledState(s, 'Buff_Shield'), 'failed');
      assert.deepEqual(decoded, calls);
    }
  } finally {
    globalThis.createImageBitmap = real;
  }
});
