// The arena's renderer in the real app on this machine, which has no
// graphics chip: the web view grants a WebGL2 that a software rasteriser
// draws and hides its name, so the automatic choice asks the host, draws
// with the column renderer and shows its figures on the top bar; the
// administrators' "/gpu" command and the stored choice (mw.render) still
// make the WebGL2 view draw.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Key, startApp, WAIT_MS } from './harness.mjs';
import { click, enterArena, OPEN_CMD, signInWithDiscord, toTavern } from './appPage.mjs';
import { startScriptedMatchServer } from '../fake-server/scriptedMatchServer.mjs';

let server;
let app;

before(async () => {
  server = await startScriptedMatchServer({ discord: true, art: true, admin: true });
  app = await startApp({ game: server.game, env: { MW_DESKTOP_OPEN_CMD: OPEN_CMD } });
});
after(async () => {
  server?.match.stop();
  await app?.stop();
  await server?.game.stop();
});

// Types a line into the arena's chat and sends it.
async function chat(line) {
  await click(app, '#chat-box .chat-input');
  await (await app.driver.findElement({ css: '#chat-box .chat-input' })).sendKeys(line, Key.ENTER);
}

// Waits until the drawer named `gpu` (true: the WebGL2 view) has drawn
// frames of its own and the top bar shows its figures; gives the decision.
function drawing(gpu) {
  return app.until(`the ${gpu ? 'WebGL2 view' : 'column renderer'} drawing`, (wanted) => {
    const game = window.vqGame;
    const decision = game?.renderDecision;
    if (!decision || decision.gpu !== wanted) return false;
    const glOn = Boolean(document.querySelector('canvas#glview.view-gl.on'));
    if (glOn !== wanted) return false;
    const size = wanted ? game.gpu.renderer.stats : game.renderBuffer;
    if (!(size?.width > 0) || (wanted && !(game.gpu.renderer.stats.drawCalls > 0))) return false;
    const rate = document.getElementById('hud-top-text').innerText.split('\n').at(-1);
    const threads = wanted ? 0 : game.workers;
    if (!rate.includes(` ${size.width}x${size.height} `)) return false;
    if (threads > 0 ? !rate.includes(` ${threads} threads`) : rate.includes('threads')) return false;
    return { ...decision, rate };
  }, { args: [gpu] });
}

// The lines of the arena's chat log that match `pattern`.
const logLines = (pattern) => app.until(`a log line like ${pattern}`, (source) => {
  const re = new RegExp(source);
  const lines = [...document.querySelectorAll('#chat-lines > div')].map((e) => e.textContent).filter((t) => re.test(t));
  return lines.length ? lines : false;
}, { args: [pattern.source] });

test('auto draws with the column renderer on this software GL and says why; /gpu and the stored choice draw with WebGL2', async () => {
  const { game } = server;
  await signInWithDiscord(app, game);
  await toTavern(app);
  await enterArena(app);

  // The host's word: its GL is drawn in software; the page's WebGL2 name is masked.
  const word = await app.run(() => fetch('/__desktop/graphics').then((r) => r.json()));
  assert.equal(word.kind, 'software', JSON.stringify(word));
  const auto = await drawing(false);
  assert.deepEqual([auto.choice, auto.gpu, auto.force, auto.code], ['auto', false, false, 'software']);
  assert.equal(auto.why, `Auto -> CPU: the app's graphics are drawn in software on this computer (${word.renderer})`);
  const [report] = await game.session.atLeast('rendererReport', 1, { timeoutMs: WAIT_MS });
  assert.equal(report.renderer, 0, 'the server hears the CPU draws');

  // "/gpu" says what draws; "/gpu on" turns the WebGL2 view on, forced.
  await chat('/gpu');
  await logLines(/CPU renderer drawing; \/gpu on or off\./);
  await chat('/gpu on');
  const forced = await drawing(true);
  assert.deepEqual([forced.choice, forced.gpu, forced.force, forced.code], ['gpu', true, true, 'chosen']);
  assert.equal(await app.run(() => localStorage.getItem('mw.render')), 'gpu');
  await logLines(/ Renderer: GPU \(/);
  // The mouse goes through the WebGL2 view: a click on the arena takes the pointer.
  await app.run(() => { document.activeElement?.blur(); });
  await app.driver.actions({ async: true }).move({ origin: await app.driver.findElement({ css: '#view' }) }).click().perform();
  await app.until('the pointer taken', () => document.pointerLockElement?.id === 'view');
  await app.run(() => document.exitPointerLock());
  await app.until('the pointer let go', () => !document.pointerLockElement);

  // "/gpu off" goes back to the column renderer.
  await chat('/gpu off');
  const off = await drawing(false);
  assert.deepEqual([off.choice, off.gpu, off.code], ['cpu', false, 'chosen']);
  assert.equal(await app.run(() => localStorage.getItem('mw.render')), 'cpu');

  // The stored choice: out to the tavern, "gpu" stored, and in again: the
  // WebGL2 view draws from the start.
  await app.driver.actions({ async: true }).sendKeys('l').perform();
  // Leaving is confirmed by default: the page's own dialog asks first.
  const leaveButton = '[role="alertdialog"] .mw-plain-dialog-primary, [role="alertdialog"] .mw-dialog-primary';
  await app.until('the question before leaving', (sel) => Boolean(document.querySelector(sel)), { args: [leaveButton] });
  await click(app, leaveButton);
  await game.session.atLeast('exitWorld', 1, { timeoutMs: WAIT_MS });
  await app.until('the stay\'s wrap-up over the tavern', () => !document.body.classList.contains('playing') && document.querySelector('.wrapup-panel button'));
  await click(app, '.wrapup-panel button');
  await app.until('the wrap-up closed', () => !document.querySelector('.wrapup-panel'));
  await app.run(() => localStorage.setItem('mw.render', 'gpu'));
  await enterArena(app);
  const stored = await drawing(true);
  assert.deepEqual([stored.choice, stored.gpu, stored.force, stored.code], ['gpu', true, true, 'chosen']);
  assert.equal(stored.why, 'GPU: chosen in the settings (on a software WebGL2: slow)');

  await app.assertClean();
});
