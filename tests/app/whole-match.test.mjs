// The whole scripted match in the real app (WebKitGTK) in the classic
// (painted) interface style, with the game server's Discord sign-in on: the
// sign-in card, Sign in with Discord (the host opens the server's address in
// a "system browser" that fetches it and comes back to the host), the
// Sanctum, the tavern, entering the arena, walking, a cast that hits, the
// return hit and the kill, the ghost view, rising with E into Elysium, the
// results and back to the tavern. Each step waits on the page's own state
// or the server's messages; a page error, a client-error report, a frame
// fault or a script dialog fails it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WAIT_MS } from './harness.mjs';
import { click, enterArena, scriptedApp, signInWithDiscord, toTavern } from './appPage.mjs';
import { FOE_ID, FOE_NAME, HIT_DEALT, HIT_TAKEN, MAX_HP } from '../fake-server/scriptedMatch.mjs';

const MSGS = { timeoutMs: WAIT_MS };
const CASTS = ['castProjectile', 'castBolt'];

const lane = scriptedApp();
// Set as each test starts.
let server;
let app;

// The client messages matching `test` once `count` have come; `what` names
// the wait when they do not.
async function serverSaw(what, test, count = 1) {
  try {
    return await server.game.session.atLeast(test, count, MSGS);
  } catch {
    assert.fail(`${what}: the server did not see it (${[...await app.problems(), ...await app.pageErrors()].join('; ')})`);
  }
}

const received = () => server.game.session.received;

// Holds `key` until the server has seen a report of the body on the move
// (after `from` messages); gives that report.
async function walk(key, from = received().length) {
  const actions = app.driver.actions({ async: true });
  await actions.keyDown(key).perform();
  const [move] = await serverSaw('a move report', (m) => m.type === 'moveState' && m.speed > 0 && received().indexOf(m) >= from);
  await app.driver.actions({ async: true }).keyUp(key).perform();
  return move;
}

test('a whole match in the app: Discord sign-in, Sanctum, tavern, walk, cast, be hit, die, rise in Elysium, results, tavern', async () => {
  ({ server, app } = lane);
  const { game } = server;

  // The sign-in card in Discord mode; the host signs in through the browser.
  await signInWithDiscord(app, game);
  await toTavern(app);
  await enterArena(app);
  await app.until('the foe placed', (id) => window.vqGame.shown.get(id) !== undefined && window.vqGame.vitals?.hp > 0, { args: [FOE_ID] });

  // Holding W walks: the reports' position changes; the body then rests.
  const first = await walk('w');
  await app.driver.actions({ async: true }).keyDown('w').perform();
  const [moved] = await serverSaw('a report from elsewhere', (m) => m.type === 'moveState' && m.speed > 0 && (m.x !== first.x || m.y !== first.y));
  await app.driver.actions({ async: true }).keyUp('w').perform();
  await serverSaw('the stop', (m) => m.type === 'moveState' && m.speed === 0 && received().indexOf(m) > received().indexOf(moved));

  // Every class of the hit marker and every width of the health bar's fill,
  // so flashes shorter than a poll are still seen.
  await app.run(() => {
    window.matchSeen = { marker: [], health: [], lock: 'pending' };
    const marker = document.querySelector('.hit-marker');
    new MutationObserver(() => window.matchSeen.marker.push(marker.className)).observe(marker, { attributes: true, attributeFilter: ['class'] });
    const fill = document.querySelector('.bar.hp .fill');
    window.matchSeen.health.push(fill.style.width);
    new MutationObserver(() => window.matchSeen.health.push(fill.style.width)).observe(fill, { attributes: true, attributeFilter: ['style'] });
    // The kill banner lives about two seconds and a toast a few: on a busy
    // machine a poll through the driver can take longer, so every banner
    // and toast text is kept as it appears.
    window.matchSeen.said = [];
    const keep = () => {
      for (const e of document.querySelectorAll('.kill-banner.kb-slain .kb-main, .vq-toast')) {
        if (!window.matchSeen.said.includes(e.textContent)) window.matchSeen.said.push(e.textContent);
      }
    };
    new MutationObserver(keep).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true, attributeFilter: ['class'] });
    document.addEventListener('pointerlockchange', () => { window.matchSeen.lock = document.pointerLockElement ? 'locked' : 'free'; });
    document.addEventListener('pointerlockerror', () => { window.matchSeen.lock = 'refused'; });
  });

  // A click on the arena takes the pointer. The engine's WebDriver delivers
  // no mouse button while the pointer is locked, so the cast key stands in
  // for the button at the foe, who stands straight ahead.
  const view = await app.driver.findElement({ css: '#view' });
  await app.driver.actions({ async: true }).move({ origin: view }).click().perform();
  assert.equal(await app.until('the pointer taken or refused', () => window.matchSeen.lock !== 'pending' && window.matchSeen.lock), 'locked');
  await app.driver.actions({ async: true }).sendKeys('f').perform();
  const [cast] = await serverSaw('the cast', (m) => CASTS.includes(m.type));
  const lead = received()[received().indexOf(cast) - 1];
  assert.equal(lead.type, 'moveState', 'a move report goes just before the cast');
  assert.equal(lead.direction, cast.direction, 'the report and the cast face one way');
  assert.equal(cast.spellId, 10);

  // The hit dealt: the Combat tab's line (the name as text) and the marker.
  await app.run(() => document.exitPointerLock());
  await app.until('the pointer let go', () => !document.pointerLockElement);
  await click(app, '.chat-tab[data-name="Combat"]');
  await app.until('the hit line', (line) => [...document.querySelectorAll('#chat-lines > div')]
    .some((e) => e.textContent.includes(` ${line}.`) || e.textContent.includes(` ${line} with `)), { args: [`You hit ${FOE_NAME} for ${HIT_DEALT}`] });
  assert.equal(await app.run(() => document.querySelectorAll('#chat-lines b').length), 0, 'the name\'s markup stays text');
  await app.until('the hit marker flashed', () => window.matchSeen.marker.some((c) => c.includes('hm-hit') && c.includes('hm-on')));

  // Hit back: the health bar drops.
  await app.until('the health bar dropped', (w) => window.matchSeen.health.includes(w), { args: [`${MAX_HP - HIT_TAKEN}%`] });
  assert.equal((await app.run(() => window.matchSeen.health))[0], '100%');

  // Moving on, the foe's killing blow: the banner names the killer; the
  // ghost view shows.
  await walk('w');
  await app.until('slain', (name) => window.matchSeen.said.includes(`Slain by ${name}`), { args: [FOE_NAME] });
  await app.until('the ghost view', () => /You are a ghost\./.test(document.querySelector('.ghost-view:not(.hidden)')?.innerText ?? ''));
  assert.equal(await app.run(() => document.querySelectorAll('.kill-banner b').length), 0);

  // E calls on the shrine: risen into Elysium.
  await app.driver.actions({ async: true }).sendKeys('e').perform();
  await serverSaw('the call on the shrine', (m) => m.type === 'tappedAtShrine');
  await app.until('the rising told', () => window.matchSeen.said.includes('You tap the power of Cinder Vow and resurrect!'));
  await app.until('Elysium', () => /In Elysium/.test(document.querySelector('.elysium-view:not(.hidden)')?.innerText ?? '')
    && !document.querySelector('.ghost-view:not(.hidden)'));

  // Walking on in Elysium, the match ends: the painted results.
  await walk('w');
  const results = await app.until('the painted results', () => document.querySelector('.res-panel.mw-results-host .mw-results-dialog')?.innerText);
  assert.match(results, /Cinder Vow prevails/);
  assert.ok(results.includes(FOE_NAME), results);

  // Back to the tavern.
  await click(app, '.mw-results-dialog button.res-back-tavern');
  await serverSaw('the exit', (m) => m.type === 'exitWorld');
  await app.until('the tavern again', () => document.querySelector('.mw-tavern[data-place="tavern"] [role="option"]') && !document.body.classList.contains('playing'));

  await app.assertClean();
});
