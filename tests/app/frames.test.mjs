// How the real app draws the arena's frames on this machine, whose GL runs
// on the processor: the host keeps the page composited (painted without
// compositing, the window stops showing the page once the pointer is taken)
// and says so on its standard error, and the column renderer draws over its
// strip workers, which the top bar counts.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { enterArena, signInWithDiscord, startScriptedApp, toTavern } from './appPage.mjs';

const { server, app, stop } = await startScriptedApp();
after(stop);

test('on a software GL the page is composited on the processor and the arena draws over strip workers', async () => {
  await signInWithDiscord(app, server.game);
  const word = await app.run(() => fetch('/__desktop/graphics').then((r) => r.json()));
  assert.equal(word.kind, 'software', JSON.stringify(word));
  assert.ok(
    app.parts.log().includes(`[mw-desktop] software GL (${word.renderer}): the page is composited on the processor\n`),
    app.parts.log(),
  );

  await toTavern(app);
  await enterArena(app);
  const cores = await app.run(() => navigator.hardwareConcurrency);
  const running = await app.until('the strip workers drawing', () => {
    const game = window.vqGame;
    const rate = document.getElementById('hud-top-text')?.innerText.split('\n').at(-1) ?? '';
    return game.workers > 0 && rate.includes(` ${game.workers} threads`) && { workers: game.workers, presented: game.presented, rate };
  });
  // As many workers as the processors allow, the page's thread aside.
  assert.equal(running.workers, Math.min(8, Math.max(2, cores - 1)), running.rate);
  // Frames keep coming from the workers.
  await app.until('thirty more frames', (from) => window.vqGame.presented >= from + 30 && window.vqGame.workers > 0, { args: [running.presented] });
  await app.assertClean();
});
