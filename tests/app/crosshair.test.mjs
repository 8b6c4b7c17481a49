// The arena's crosshair in the real app: its outline is painted with its
// bars, so that the layer it sits on over the view needs no filter and no
// opacity of its own (either has the engine draw that layer through
// offscreen passes at every frame, on this machine's software GL), and the
// outline still shows on the screen around the bars.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { enterArena, signInWithDiscord, startScriptedApp, toTavern } from './appPage.mjs';
import { xScreen } from './xScreen.mjs';
import { until } from './harness.mjs';

const { server, app, stop } = await startScriptedApp();
after(stop);

test('the white crosshair at size 2 shows its dark outline around its bars, drawn with no filter or opacity on its layer', async () => {
  // The look is read as the page starts.
  await app.until('the page', () => document.readyState === 'complete');
  await app.run(() => {
    localStorage.setItem('vq.crosshair.colour', 'white');
    localStorage.setItem('vq.crosshair.size', '2');
  });
  await app.driver.navigate().refresh();
  await signInWithDiscord(app, server.game);
  await toTavern(app);
  await enterArena(app);

  const style = await app.run(() => {
    const s = getComputedStyle(document.querySelector('.hud-layer > .crosshair'));
    return { filter: s.filter, opacity: s.opacity, width: s.width, height: s.height };
  });
  // Size 2: bars 28 by 4 pixels with an edge of 2 all round.
  assert.deepEqual(style, { filter: 'none', opacity: '1', width: '32px', height: '32px' });

  const screen = xScreen(app);
  const box = await screen.box('.hud-layer > .crosshair');
  assert.deepEqual([box.width, box.height], [32, 32]);
  // Across the upright bar 6 pixels below the box's top, and across the
  // level bar 6 pixels from its left: edge, bar, edge. The screen shows the
  // page's HUD a moment after the page has it: looked at until it does.
  const across = [12, 13, 14, 15, 16, 17, 18, 19];
  const expected = ['edge', 'edge', 'bar', 'bar', 'bar', 'bar', 'edge', 'edge'];
  const kind = (rgb) => {
    if (rgb.every((v) => v >= 230)) return 'bar';
    if (rgb.every((v) => v <= 60)) return 'edge';
    return `neither (${rgb.join(', ')})`;
  };
  let seen;
  const shown = await until('the crosshair on the screen', async () => {
    const pixels = await screen.grab(box);
    const at = (x, y) => kind([...pixels.subarray((y * box.width + x) * 3, (y * box.width + x) * 3 + 3)]);
    seen = { upright: across.map((x) => at(x, 6)), level: across.map((y) => at(6, y)) };
    return [seen.upright, seen.level].every((line) => line.join() === expected.join());
  }).catch(() => false);
  if (!shown) assert.deepEqual(seen, { upright: expected, level: expected });
  await app.assertClean();
});
