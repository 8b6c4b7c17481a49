// Body packs in a real page: fetched through the host's art routes from the
// fake game server, inflated by the browser's own gzip stream and checked
// with its own SHA-256.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gameSuite } from './harness.mjs';
import { openKitPage } from './fixtures/screenArt.mjs';
import { startFakeServer } from '../fake-server/server.mjs';
import { artRoutes } from '../fake-server/art.mjs';
import { bodyPackSite, bodyIndex } from '../web/engine/src/fixtures/artPacks.js';

const suite = gameSuite(() => startFakeServer({ routes: artRoutes(bodyPackSite({ mages: ['male', 'female'], tampered: ['female'] })) }));

test('a body pack loads through the art routes, and a tampered one fails its checksum', async (t) => {
  const { context, page } = await openKitPage(suite.browser, suite.origin);
  t.after(() => context.close());
  const got = await page.evaluate(async () => {
    const { bodyPacks } = await import('/__kit/engine/src/art/packs/bodyPacks.js');
    const male = await bodyPacks.load('male');
    const female = await bodyPacks.load('female');
    return {
      platform: { secure: isSecureContext, digest: typeof crypto.subtle?.digest, gzip: typeof DecompressionStream },
      mage: male?.mage,
      cell: male && [...male.cell('walk', 2, 1).columns],
      palette: male?.palette(3, 'deep-brown').key,
      female: female ?? null,
      failure: bodyPacks.failure('female'),
      state: bodyPacks.state,
    };
  });
  assert.deepEqual(got.platform, { secure: true, digest: 'function', gzip: 'function' });
  assert.equal(got.mage, 'male');
  const want = [];
  for (let x = 0; x < 3; x++) for (let y = 0; y < 4; y++) want.push(bodyIndex(0, 2, 1, x, y));
  assert.deepEqual(got.cell, want);
  assert.equal(got.palette, 'male:reed:deep-brown');
  assert.equal(got.female, null);
  assert.equal(got.failure, 'mage "female": pack checksum differs');
  assert.deepEqual(got.state, { ready: ['male'], loading: [], failed: ['female'] });
  const asked = suite.game.requests.map((r) => r.url);
  for (const path of ['/art/bodies.json', '/art/body-male.mwb.gz', '/art/body-female.mwb.gz']) assert.ok(asked.includes(path), `${path} reached the game server`);
});
