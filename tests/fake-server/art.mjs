// Art for the fake game server: routes that serve packs, manifests and
// natives (as the art fixture writer makes them) under /art/ and
// /game-derived/natives/, and the painted screens' art under /mw-art/. Merge
// the result into `startFakeServer`'s routes.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

// `files`: a Map (or object) from path to bytes (served as they are) or to a
// JSON value. Paths outside /art/ and /game-derived/natives/ are refused, so
// a test cannot shadow another route by mistake.
export function artRoutes(files) {
  const routes = {};
  const entries = files instanceof Map ? [...files] : Object.entries(files);
  for (const [path, file] of entries) {
    if (!path.startsWith('/art/') && !path.startsWith('/game-derived/natives/')) {
      throw new Error(`artRoutes: ${path} is not an art or natives path`);
    }
    routes[`GET ${path}`] = file instanceof Uint8Array
      ? { headers: { 'content-type': 'application/octet-stream', 'content-length': String(file.length) }, body: Buffer.from(file) }
      : { json: file };
  }
  return routes;
}

// The painted screens' art as the game server serves it under /mw-art/: the
// tree that web/art-src/render-screens.mjs draws into tests/fixtures/mw-art/.
// While `state.art` is false, or for paths under a prefix in `state.hidden`,
// the server answers 404 as a server without that art would.
export function mwArtRoutes(state = {}, dir = fileURLToPath(new URL('../fixtures/mw-art/', import.meta.url))) {
  const routes = {};
  const walk = (folder, prefix) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = `${prefix}${entry.name}`;
      const full = join(folder, entry.name);
      if (entry.isDirectory()) {
        walk(full, `${path}/`);
        continue;
      }
      const body = readFileSync(full);
      const type = entry.name.endsWith('.json') ? 'application/json' : entry.name.endsWith('.png') ? 'image/png' : 'application/octet-stream';
      routes[`GET /mw-art/${path}`] = () => {
        const hidden = state.art === false || (state.hidden ?? []).some((p) => `/mw-art/${path}`.startsWith(p));
        return hidden ? { status: 404, body: 'not found' } : { headers: { 'content-type': type }, body };
      };
    }
  };
  walk(dir, '');
  return routes;
}
