// The driver's screenshot in the app, as the tour takes it
// (tests/app/tourPage.mjs): after each change a script makes, it comes, and
// it shows the page as the script left it, on the painted Sanctum. Painted
// without compositing, as on this machine's software GL, the engine answers
// the driver only after a paint, and a still page does not paint: the tour
// keeps a pixel changing while the picture is taken.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { WAIT_MS } from './harness.mjs';
import { signInWithDiscord, startScriptedApp } from './appPage.mjs';
import { tourPage } from './tourPage.mjs';

const { server, app, stop } = await startScriptedApp();
after(stop);

// The colour of the pixel at `x`, `y` of a PNG, as [r, g, b].
function pixelOf(png, x, y) {
  return [...execFileSync('convert', ['png:-', '-crop', `1x1+${x}+${y}`, '-depth', '8', 'rgb:-'], { input: png })];
}

test('the driver\'s screenshot comes after each change a script makes and shows it', async () => {
  await signInWithDiscord(app, server.game);
  const page = tourPage(app);
  // A cover over the whole page, coloured by each script in turn.
  for (const colour of [[200, 30, 40], [20, 160, 90], [30, 60, 210], [240, 200, 20]]) {
    const [width, height] = await app.run((rgb) => {
      const cover = document.getElementById('shot-cover') ?? document.body.appendChild(Object.assign(document.createElement('div'), { id: 'shot-cover' }));
      cover.style.cssText = `position: fixed; inset: 0; z-index: 2147483647; background: rgb(${rgb.join(',')})`;
      return [innerWidth, innerHeight];
    }, colour);
    let timer;
    const png = await Promise.race([
      page.screenshot(),
      new Promise((resolve, reject) => { timer = setTimeout(() => reject(new Error(`the driver's screenshot did not come in ${WAIT_MS} ms`)), WAIT_MS); }),
    ]).finally(() => clearTimeout(timer));
    assert.deepEqual(pixelOf(png, Math.floor(width / 2), Math.floor(height / 2)), colour);
  }
  await app.assertClean();
});
