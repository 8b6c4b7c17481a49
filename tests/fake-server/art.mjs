// Art for the fake game server: routes that serve packs, manifests and
// natives (as the art fixture writer makes them) under /art/ and
// /game-derived/natives/. Merge the result into `startFakeServer`'s routes.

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
