// Look art for the fake game server: the full-colour pack of the test look
// (art "test", model 6) and the manifests that list it, made by the art
// fixture writer. Merge the result into `startFakeServer`'s routes.
import { artRoutes } from './art.mjs';
import { lookRgbaPackBytes, sha256 } from '../web/engine/src/fixtures/artPacks.js';

export function lookArtRoutes({ art = 'test' } = {}) {
  const pack = lookRgbaPackBytes();
  const url = `/art/look-${art}.vcr`;
  return artRoutes({
    '/art/looks-rgba.json': { looks: [{ key: art, url, sha256: sha256(pack), bytes: pack.length }] },
    '/art/looks.json': { looks: [] },
    [url]: pack,
  });
}
