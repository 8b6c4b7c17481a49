// The objectives in the fixture arena against the fake game server: the
// minimap in its corner (turning on the spot redraws only its arrow, and its
// pixels match a fresh drawing), hidden on a phone's screen; an Escort state
// shows its HUD and the cradle's edge marker; a Warfront death opens the
// rise picker whose choice goes to the server; and a capture-the-orb arena
// lists its orbs in the shrines panel. Each step waits on the page's state.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ARENA_PLAYER_ID, SPAWN } from '../fake-server/arena.mjs';
import { vitals } from '../fake-server/hud.mjs';
import { epicState, escortState } from '../fake-server/events.mjs';
import { objectiveArenaHandlers, orbState } from '../fake-server/objectives.mjs';
import { WAIT, arenaSuite, framesPass } from './arenaPage.mjs';

const arena = arenaSuite({
  handlers: ({ tavern }, options = {}) => objectiveArenaHandlers({ tavern, ...options }),
});

test('the minimap sits in the corner; turning on the spot redraws only its arrow and its pixels hold', async (t) => {
  const page = await arena.playing(t);
  // The base is drawn once the plan has come and the canvas shows the frame's
  // scene; only then does the count of whole drawings stand still.
  const before = await (await page.waitForFunction(() => {
    const d = window.vqGame.minimapDraws;
    return window.vqGame.minimap?.rect && d?.draws > 0 && d.planned && d.current && d;
  }, null, WAIT)).jsonValue();
  const placed = await page.evaluate(() => ({ rect: window.vqGame.minimap.rect, w: innerWidth, h: innerHeight }));
  assert.equal(placed.rect.left + placed.rect.width, placed.w - 12);
  assert.ok(placed.rect.top + placed.rect.height <= placed.h - 12);
  await page.keyboard.down('ArrowLeft');
  await page.waitForFunction((n) => window.vqGame.minimapDraws.arrows >= n + 3, before.arrows, WAIT);
  await page.keyboard.up('ArrowLeft');
  // While the turn slows to a stop the arrow is redrawn only every degree or
  // so: the pixels are compared in a frame whose scene the canvas shows,
  // read in the same task as that state.
  const { draws, pos, check } = await (await page.waitForFunction(() => {
    const d = window.vqGame.minimapDraws;
    if (!d.current) return false;
    return { draws: d, pos: window.vqGame.pos, check: window.vqGame.minimapPixelCheck() };
  }, null, WAIT)).jsonValue();
  assert.equal(draws.draws, before.draws, 'the base drawing stays');
  assert.deepEqual([Math.round(pos.x), Math.round(pos.y)], [SPAWN.x, SPAWN.y]);
  assert.deepEqual([check.whole, check.arrow, check.rotate], [true, true, false]);
});

test('on a phone-sized touch screen the minimap never shows and N says so', async (t) => {
  const page = await arena.playing(t, { init: () => localStorage.setItem('vq.minimap', JSON.stringify({ on: false })) });
  // A touch screen, then a phone's size: the resize makes the HUD compact,
  // and its toasts show as notices.
  await page.evaluate(() => document.body.classList.add('touch-play'));
  await page.setViewportSize({ width: 800, height: 480 });
  await page.waitForFunction(() => document.body.classList.contains('hud-compact'), null, WAIT);
  await page.keyboard.press('KeyN');
  await page.waitForFunction(() => [...document.querySelectorAll('.hud-notice')].some((e) => e.textContent === "Minimap on (hidden on a phone's screen)"), null, WAIT);
  await framesPass(page, 40);
  const shown = await page.evaluate(() => ({ rect: window.vqGame.minimap.rect, hidden: document.querySelector('.minimap').classList.contains('hidden') }));
  assert.deepEqual(shown, { rect: undefined, hidden: true });
});

test('an Escort state shows its HUD and points to the cradle behind the player', async (t) => {
  const page = await arena.playing(t);
  const yaw = await page.evaluate(() => window.vqGame.yaw);
  // Straight behind the player, 10 cells away.
  const behind = { x: Math.round(SPAWN.x - Math.cos(yaw) * 640), y: Math.round(SPAWN.y - Math.sin(yaw) * 640) };
  arena.game.session.send(escortState({ attackers: 1, defenders: 2, ...behind, progressPm: 400, checkpointsPm: [300, 700], reached: 1, remainingS: 300 }));
  await page.waitForSelector('.escort-hud:not(.hidden)', WAIT);
  await page.waitForSelector('.escort-edge:not(.hidden)', WAIT);
  const hud = await page.evaluate(() => ({
    state: document.querySelector('.eh-state').textContent,
    ticks: [...document.querySelectorAll('.eh-tick')].map((e) => e.textContent),
    edge: document.querySelector('.ee-text').textContent,
    fill: document.querySelector('.eh-fill').style.width,
    on: document.body.classList.contains('eh-on'),
  }));
  assert.match(hud.state, /· Pushing$/);
  assert.deepEqual(hud.ticks, ['A', 'B', '⌂']);
  assert.equal(hud.edge, 'Cradle 10 cells');
  assert.equal(hud.fill, '40%');
  assert.equal(hud.on, true);
});

test('a Warfront death opens the rise picker and a choice goes to the server', async (t) => {
  const page = await arena.playing(t);
  const stones = [
    { id: 'mill', name: 'The Mill', owner: 0, x: 600, y: 200 },
    { id: 'ford', name: 'Ford', owner: 0, x: 300, y: 300 },
  ];
  const myTeam = await page.evaluate(() => window.vqGame.myTeam);
  stones[1].owner = myTeam;
  arena.game.session.send(epicState({ scores: [10, 20, 5], stones }));
  await page.waitForSelector('.warfront-hud:not(.hidden)', WAIT);
  arena.game.session.send(vitals({ dead: true, hp: 0 }));
  await page.waitForSelector('.wf-picker:not(.hidden)', WAIT);
  const rise = await page.evaluate(() => document.querySelector('.wf-pick-rise').textContent);
  assert.equal(rise, 'Rising at Ford (automatic)');
  await page.keyboard.press('Digit1');
  const sent = await arena.game.session.atLeast('spawnChoice', 1, { timeoutMs: WAIT.timeout });
  assert.equal(sent.at(-1).choice, 0);
  await page.click('.wf-opt[data-choice="2"]');
  const again = await arena.game.session.atLeast('spawnChoice', 2, { timeoutMs: WAIT.timeout });
  assert.equal(again.at(-1).choice, 2);
  await page.waitForFunction(() => document.querySelector('.wf-pick-rise').textContent === 'Rising at Ford', null, WAIT);
});

test('a capture-the-orb arena lists its orbs in the shrines panel', async (t) => {
  arena.serve({ ctf: true, orbs: [{ team: 1, state: 0, captures: 2 }, { team: 2, state: 2, x: 300, y: 300, returnS: 20 }] });
  const page = await arena.playing(t);
  await page.waitForSelector('.sites .orb-row', WAIT);
  const rows = await page.evaluate(() => [...document.querySelectorAll('.sites .orb-row')].map((r) => [r.querySelector('.orb-words').textContent, r.querySelector('.orb-caps').textContent]));
  assert.equal(rows.length, 2);
  assert.deepEqual(rows[0], ['at its shrine', '2 cap']);
  assert.match(rows[1][0], /^dropped \(\d+ s\)$/);
  arena.game.session.send(orbState({ orbs: [{ team: 1, state: 1, carrier: ARENA_PLAYER_ID }, { team: 2, state: 0 }] }));
  await page.waitForSelector('.orb-carry:not(.hidden)', WAIT);
  const line = await page.evaluate(() => document.querySelector('.orb-carry').textContent);
  assert.equal(line, 'You carry the Cinder Vow orb - take it to your shrine');
});
