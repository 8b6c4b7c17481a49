// How the real app draws the arena's frames on this machine, whose GL runs
// on the processor: the host paints the page without compositing (which
// would cost more than the frame itself) and says so on its standard error,
// and the column renderer draws over its strip workers (none on two
// processors or fewer), which the top bar counts.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { enterArena, signInWithDiscord, startScriptedApp, toTavern } from './appPage.mjs';

const { server, app, stop } = await startScriptedApp();
after(stop);

test('on a software GL the page is painted without compositing and the arena draws over strip workers', async () => {
  await signInWithDiscord(app, server.game);
  const word = await app.run(() => fetch('/__desktop/graphics').then((r) => r.json()));
  assert.equal(word.kind, 'software', JSON.stringify(word));
  assert.ok(
    app.parts.log().includes(`[mw-desktop] software GL (${word.renderer}): the page is painted without compositing\n`),
    app.parts.log(),
  );

  await toTavern(app);
  await enterArena(app);
  const cores = await app.run(() => navigator.hardwareConcurrency);
  // As many workers as the processors allow, the page's thread aside; on two
  // processors or fewer the page draws on its own thread.
  const workers = cores > 2 ? Math.min(8, cores - 1) : 0;
  const running = await app.until(`the arena drawing over ${workers} strip workers`, (want) => {
    const game = window.vqGame;
    const rate = document.getElementById('hud-top-text')?.innerText.split('\n').at(-1) ?? '';
    const counted = want > 0 ? rate.includes(` ${want} threads`) : !rate.includes('threads');
    return game.workers === want && counted && { presented: game.presented, rate };
  }, { args: [workers] });
  // Frames keep coming, from as many workers.
  await app.until('thirty more frames', (from, want) => window.vqGame.presented >= from + 30 && window.vqGame.workers === want, { args: [running.presented, workers] });
  await app.assertClean();
});
