// The arena's own options in the real app (WebKitGTK): the Config panel's
// match-status, match-info, scoreboard-bots and chat-box rows, each changing
// what the arena shows; and a dead player's WebGL2 view drawn through the
// ghost's tint until the rise.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Key, WAIT_MS } from './harness.mjs';
import { click, enterArena, scriptedApp, signInWithDiscord, toTavern } from './appPage.mjs';

const MSGS = { timeoutMs: WAIT_MS };

const lane = scriptedApp({ admin: true });
// Set as each test starts.
let server;
let app;

const choose = (label, value) => click(app, `.arena-menu .audio-panel select[aria-label="${label}"] option[value="${value}"]`);
const bodyHas = (name, on) => app.until(`the body ${on ? 'with' : 'without'} ${name}`, (cls, want) => document.body.classList.contains(cls) === want, { args: [name, on] });
const stored = (key) => app.run((k) => localStorage.getItem(k), key);
// The WebGL2 view's tint: none, or the three colour matrices.
const viewTint = () => app.run(() => {
  const tint = window.vqGame.gpu?.renderer?.viewTint;
  return tint ? [tint.m1, tint.m2, tint.m3].map((m) => m.length) : null;
});

test('the Config panel\'s match, bots and chat rows change the arena; a dead player\'s WebGL2 view is tinted until the rise', async () => {
  ({ server, app } = lane);
  const { game } = server;
  await signInWithDiscord(app, game);
  await app.run(() => localStorage.setItem('vq.hud.chatbox', JSON.stringify({ left: 300, bottom: 200, w: 320, h: 160 })));
  await toTavern(app);
  await enterArena(app);
  await bodyHas('mh-on', true);

  // F1: the rows, each writing its setting and changing the arena at once.
  await app.driver.actions({ async: true }).sendKeys(Key.F1).perform();
  await app.until('the Config panel', () => document.querySelector('.arena-menu .audio-panel:not([hidden])'));
  const labels = await app.run(() => [...document.querySelectorAll('.arena-menu .audio-panel .hud-opt-label')].map((e) => e.textContent));
  for (const label of ['Match status', 'Match infoI', 'Match info position', 'Show bots on the scoreboard', 'Chat box']) assert.ok(labels.includes(label), `${label} in ${labels.join(', ')}`);
  await choose('Match status', '0');
  await bodyHas('mh-on', false);
  assert.equal(await stored('vq.hud.matchStatus'), '0');
  await choose('Match status', '1');
  await bodyHas('mh-on', true);
  await choose('Match info position', 'left');
  await bodyHas('mi-left', true);
  await click(app, '.arena-menu .audio-panel input[aria-label="Show bots on the scoreboard"]');
  assert.equal(await stored('vq.mw.bots'), '1');
  assert.ok(await app.run(() => document.querySelector('.chat-box').getBoundingClientRect().left > 250), 'the chat box where it was left');
  await click(app, '.arena-menu .audio-panel button.hud-opt-button');
  await app.until('the chat box back at the bottom left', () => document.querySelector('.chat-box').getBoundingClientRect().left < 40);
  assert.equal(await stored('vq.hud.chatbox'), null);
  await app.driver.actions({ async: true }).sendKeys(Key.ESCAPE).perform();
  await app.driver.actions({ async: true }).sendKeys(Key.ESCAPE).perform();
  await app.until('the gear menu closed', () => document.querySelector('.arena-menu')?.hidden);

  // The WebGL2 view draws, untinted while alive.
  await click(app, '#chat-box .chat-input');
  await (await app.driver.findElement({ css: '#chat-box .chat-input' })).sendKeys('/gpu on', Key.ENTER);
  await app.until('the WebGL2 view drawing', () => window.vqGame.renderDecision?.gpu === true && window.vqGame.gpu?.renderer?.stats?.drawCalls > 0);
  assert.equal(await viewTint(), null);

  // A cast, the foe's answer, a step: slain. The ghost sees through the tint.
  await app.run(() => { document.activeElement?.blur(); });
  await app.driver.actions({ async: true }).move({ origin: await app.driver.findElement({ css: '#view' }) }).click().perform();
  await app.until('the pointer taken', () => document.pointerLockElement?.id === 'view');
  await app.driver.actions({ async: true }).sendKeys('f').perform();
  await game.session.atLeast((m) => m.type === 'castProjectile' || m.type === 'castBolt', 1, MSGS);
  await app.run(() => document.exitPointerLock());
  await app.until('the pointer let go', () => !document.pointerLockElement);
  await app.until('hit back', () => window.vqGame.vitals?.hp < window.vqGame.vitals?.maxHp);
  await app.driver.actions({ async: true }).keyDown('w').perform();
  await app.until('the ghost view', () => document.querySelector('.ghost-view:not(.hidden)'));
  await app.driver.actions({ async: true }).keyUp('w').perform();
  await app.until('the tinted view', () => Boolean(window.vqGame.gpu?.renderer?.viewTint));
  assert.deepEqual(await viewTint(), [9, 9, 9]);

  // Risen at the shrine: the tint goes.
  await app.driver.actions({ async: true }).sendKeys('e').perform();
  await game.session.atLeast('tappedAtShrine', 1, MSGS);
  await app.until('the view untinted', () => window.vqGame.gpu?.renderer?.viewTint === null);

  await app.assertClean();
});
