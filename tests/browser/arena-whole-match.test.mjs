// One whole match against the fake game server's scripted match, in the
// order a player lives it: sign in, enter the arena from the tavern, walk,
// cast at the foe standing ahead, be hit, die, rise at the shrine into
// Elysium, see the results and go back to the tavern. Each step waits on the
// server's messages or the page's state, never on a clock. With
// MW_MATCH_TRANSCRIPT naming a file, the client's messages, the server's
// faults and the results' text are written there as JSON.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { scriptedMatchSuite } from './gamePage.mjs';
import { soundOff } from './harness.mjs';
import { FOE_ID, FOE_NAME, HIT_DEALT, HIT_TAKEN, MATCH_SECONDS, MAX_HP } from '../fake-server/scriptedMatch.mjs';
import { MSGS, WAIT, enterArena, recordToasts, toTavern } from './arenaPage.mjs';

const CASTS = ['castProjectile', 'castBolt'];

const suite = scriptedMatchSuite();

// Records every class the hit marker takes and every width the health bar's
// fill takes, so flashes shorter than a check are still seen.
const watchHud = (page) => page.evaluate(() => {
  window.matchSeen = { marker: [], health: [] };
  const marker = document.querySelector('.hit-marker');
  new MutationObserver(() => window.matchSeen.marker.push(marker.className)).observe(marker, { attributes: true, attributeFilter: ['class'] });
  const fill = document.querySelector('.bar.hp .fill');
  window.matchSeen.health.push(fill.style.width);
  new MutationObserver(() => window.matchSeen.health.push(fill.style.width)).observe(fill, { attributes: true, attributeFilter: ['style'] });
});

// Records where each name plate is drawn on the names canvas, in canvas
// pixels with the canvas's size, so that a test can find the plate on the
// screen.
function recordPlates() {
  window.platesDrawn = [];
  const fill = CanvasRenderingContext2D.prototype.fillText;
  CanvasRenderingContext2D.prototype.fillText = function recorded(text, x, y, ...rest) {
    if (this.canvas?.classList?.contains('view-names')) {
      window.platesDrawn.push({ text: String(text), x, y, width: this.measureText(String(text)).width, canvas: [this.canvas.width, this.canvas.height] });
    }
    return fill.call(this, text, x, y, ...rest);
  };
}

// The seconds left on the match's clock as the page counts them now.
const secondsLeft = (page) => page.evaluate(() => {
  const client = window.vqGame.client;
  const m = client.match;
  return m.remaining - (client.now() - m.at) / 1000;
});

// Holds W until the server has seen a report of the body on the move; gives
// that report.
async function stepForward(page) {
  const from = suite.game.session.received.length;
  await page.keyboard.down('KeyW');
  const [move] = await suite.game.session.atLeast((m) => m.type === 'moveState' && m.speed > 0 && suite.game.session.received.indexOf(m) >= from, 1, MSGS);
  await page.keyboard.up('KeyW');
  return move;
}

test('a whole match: enter, walk, cast, be hit, die, rise in Elysium, results, back to the tavern', async (t) => {
  const context = await suite.browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.addInitScript(() => localStorage.setItem('vq.ui', 'modern'));
  await soundOff(page);
  await page.addInitScript(recordPlates);
  let results = '';
  t.after(() => {
    const file = process.env.MW_MATCH_TRANSCRIPT;
    if (file) writeFileSync(file, `${JSON.stringify({ client: suite.game.session?.received ?? [], faults: suite.game.faults, results }, null, 2)}\n`);
  });

  // In through the tavern; the first frame is drawn and the foe placed.
  await toTavern(page, suite.origin.url);
  await enterArena(page);
  await page.waitForFunction((id) => window.vqGame.shown.get(id) !== undefined, FOE_ID, WAIT);
  await page.waitForFunction(() => window.vqGame.vitals?.hp > 0, null, WAIT);
  const received = () => suite.game.session.received;

  // Holding W walks: the reports' position changes.
  await page.keyboard.down('KeyW');
  const [first] = await suite.game.session.atLeast((m) => m.type === 'moveState' && m.speed > 0, 1, MSGS);
  const [moved] = await suite.game.session.atLeast((m) => m.type === 'moveState' && m.speed > 0 && (m.x !== first.x || m.y !== first.y), 1, MSGS);
  await page.keyboard.up('KeyW');
  // The body comes to rest before the cast (the stop is reported too).
  await suite.game.session.atLeast((m) => m.type === 'moveState' && m.speed === 0 && received().indexOf(m) > received().indexOf(moved), 1, MSGS);

  // A click at the foe, who stands straight ahead: the first click takes
  // the pointer, the next casts. Where the browser grants no pointer lock
  // the cast key stands in for the button.
  await watchHud(page);
  const centre = await page.evaluate(() => {
    const r = document.getElementById('view').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await page.mouse.click(centre.x, centre.y);
  const locked = await page.evaluate(() => new Promise((resolve) => {
    if (document.pointerLockElement) return resolve(true);
    document.addEventListener('pointerlockchange', () => resolve(Boolean(document.pointerLockElement)), { once: true });
    document.addEventListener('pointerlockerror', () => resolve(false), { once: true });
  }));
  if (locked) await page.mouse.click(centre.x, centre.y);
  else await page.keyboard.press('KeyF');
  const [cast] = await suite.game.session.atLeast((m) => CASTS.includes(m.type), 1, MSGS);
  const lead = received()[received().indexOf(cast) - 1];
  assert.equal(lead.type, 'moveState', 'a move report goes just before the cast');
  assert.equal(lead.direction, cast.direction, 'the report and the cast face one way');
  assert.equal(cast.spellId, 10);

  // The hit dealt: the Combat tab's line, with the name as text, and the
  // marker's flash.
  // The pointer is let go to reach the chat with the mouse (the browser's
  // own Escape, which a synthetic key press does not reach).
  if (locked) {
    await page.evaluate(() => document.exitPointerLock());
    await page.waitForFunction(() => !document.pointerLockElement, null, WAIT);
  }
  await page.click('.chat-tab[data-name="Combat"]');
  // The line names the spell when the server gives one.
  const hitLine = `You hit ${FOE_NAME} for ${HIT_DEALT}`;
  await page.waitForFunction((line) => [...document.querySelectorAll('#chat-lines > div')]
    .some((e) => e.textContent.includes(` ${line}.`) || e.textContent.includes(` ${line} with `)), hitLine, WAIT);
  assert.equal(await page.locator('#chat-lines b').count(), 0, 'the name\'s markup stays text');
  await page.waitForFunction(() => window.matchSeen.marker.some((c) => c.includes('hm-hit') && c.includes('hm-on')), null, WAIT);

  // Hit back: the health bar drops.
  const hurtWidth = `${MAX_HP - HIT_TAKEN}%`;
  await page.waitForFunction((w) => window.matchSeen.health.includes(w), hurtWidth, WAIT);
  assert.equal((await page.evaluate(() => window.matchSeen.health))[0], '100%');

  // Moving on, the foe's killing blow: the banner names the killer, the
  // ghost view shows. The match clock runs on through the death: the record
  // that comes with it does not turn it back.
  const leftBefore = await secondsLeft(page);
  assert.ok(leftBefore < MATCH_SECONDS, `the clock runs (${leftBefore} s left)`);
  await stepForward(page);
  await page.waitForSelector(`.kill-banner.kb-slain .kb-main:text-is("Slain by ${FOE_NAME}")`, WAIT);
  await page.waitForSelector('.ghost-view:not(.hidden)', WAIT);
  assert.match(await page.locator('.ghost-view').innerText(), /You are a ghost\./);
  assert.equal(await page.locator('.kill-banner b').count(), 0);
  await page.waitForFunction(() => window.vqGame.client.match?.players?.some((p) => p.deaths > 0), null, WAIT);
  const leftAfter = await secondsLeft(page);
  assert.ok(leftAfter <= leftBefore + 1, `${leftBefore} s left before the death, ${leftAfter} s after`);

  // The ghost's words leave the foe's name plate, standing ahead, in sight;
  // they keep below the middle of the view, as every plate of a mage at eye
  // height stands above it, however near.
  await page.evaluate(() => { window.platesDrawn.length = 0; });
  await page.waitForFunction((name) => window.platesDrawn.some((p) => p.text === name), FOE_NAME, WAIT);
  const { plate, ghost, middle } = await page.evaluate((name) => {
    const drawn = window.platesDrawn.filter((p) => p.text === name).at(-1);
    const box = document.querySelector('.view-names').getBoundingClientRect();
    const kx = box.width / drawn.canvas[0];
    const ky = box.height / drawn.canvas[1];
    const g = document.querySelector('.ghost-view').getBoundingClientRect();
    return {
      plate: { x: box.left + drawn.x * kx, y: box.top + drawn.y * ky, half: (drawn.width * kx) / 2 },
      ghost: { left: g.left, top: g.top, right: g.right, bottom: g.bottom },
      middle: box.top + box.height / 2,
    };
  }, FOE_NAME);
  const covered = plate.x + plate.half > ghost.left && plate.x - plate.half < ghost.right && plate.y > ghost.top && plate.y - 12 < ghost.bottom;
  assert.equal(covered, false, `plate ${JSON.stringify(plate)}, ghost view ${JSON.stringify(ghost)}`);
  assert.ok(ghost.top > middle, `the ghost view's top ${ghost.top}, the view's middle ${middle}`);

  // E calls on the shrine: risen into Elysium.
  await recordToasts(page);
  await page.keyboard.press('KeyE');
  await suite.game.session.atLeast('tappedAtShrine', 1, MSGS);
  await page.waitForFunction(() => window.toastSeen.some((s) => s.endsWith('|You tap the power of Cinder Vow and resurrect!')), null, WAIT);
  await page.waitForSelector('.elysium-view:not(.hidden)', WAIT);
  assert.match(await page.locator('.elysium-view').innerText(), /In Elysium/);
  await page.waitForSelector('.ghost-view', { state: 'hidden', ...WAIT });

  // Walking on in Elysium, the match ends: the results.
  await stepForward(page);
  await page.waitForSelector('.res-panel:not(.hidden) .res-title', WAIT);
  assert.equal(await page.locator('.res-panel .res-title').innerText(), 'CINDER VOW HAS TRIUMPHED!');
  const buttons = await page.locator('.res-panel button').allInnerTexts();
  assert.ok(buttons.includes('Stay for the next match') && buttons.includes('Back to the tavern'), buttons.join(' | '));
  results = await page.locator('.res-panel').innerText();
  assert.ok(results.includes(FOE_NAME), results);

  // Back to the tavern.
  await page.click('.res-panel button.res-tavern');
  await suite.game.session.atLeast('exitWorld', 1, MSGS);
  await page.waitForSelector('.panel.arena[data-arena]', WAIT);
  assert.equal(await page.evaluate(() => document.body.classList.contains('playing')), false);

  assert.deepEqual(problems, []);
  // The renderer's one report after 30 s in the arena is no error; a match
  // played on a busy machine lasts long enough to send it.
  const reports = suite.game.requests.filter((r) => r.url.startsWith('/api/client-error')).map((r) => r.body);
  assert.deepEqual(reports.filter((body) => JSON.parse(body).source !== 'renderer-report'), []);
  assert.deepEqual(suite.game.faults, []);
});
