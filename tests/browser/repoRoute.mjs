// Serves the repository's own modules to a test page at /__repo/, so that
// the page imports the engine and the test fixtures, and the fixtures' own
// relative imports of the engine resolve beside them. Only JavaScript under
// web/ and tests/web/ is served; anything else is answered 404.
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { join, normalize } from 'node:path';

const root = fileURLToPath(new URL('../../', import.meta.url));
const served = [join(root, 'web/'), join(root, 'tests/web/')];

export async function serveRepo(page, originUrl) {
  await page.route(`${originUrl}__repo/**`, async (route) => {
    const path = new URL(route.request().url()).pathname.slice('/__repo/'.length);
    const file = normalize(join(root, path));
    if (!served.some((dir) => file.startsWith(dir)) || !file.endsWith('.js')) {
      await route.fulfill({ status: 404, body: '' });
      return;
    }
    await route.fulfill({ status: 200, contentType: 'text/javascript', body: await readFile(file) });
  });
}
