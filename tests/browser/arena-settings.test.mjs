// The Config menu where the real front end places it: the plain Sanctum's
// and the tavern's top bars, and the Config panel of the arena's gear menu
// (F1), against the fake game server.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WAIT, arenaSuite, enterArena, toTavern } from './arenaPage.mjs';
import { matchStats } from '../fake-server/match.mjs';

const arena = arenaSuite();

test('the plain Sanctum and the tavern carry the Config menu, the tavern with its own rows', async (t) => {
  const page = await arena.openPage(t);
  await page.goto(arena.origin.url);
  assert.ok(await page.evaluate(async () => (await fetch('/__desktop/sign-in', { method: 'POST' })).ok));
  await page.reload();
  await page.waitForSelector('form.login-form input[name="username"]', WAIT);
  await page.fill('input[name="username"]', 'alice');
  await page.fill('input[name="password"]', 'pw');
  await page.click('form.login-form button[type="submit"]');
  await page.waitForSelector('[data-place="study"] header.topbar .audio-menu > button', WAIT);
  await page.click('[data-place="study"] .audio-menu > button');
  assert.equal(await page.locator('[data-place="study"] .audio-panel').isVisible(), true);
  assert.equal(await page.locator('[data-place="study"] .audio-panel select.ui-mode-select').inputValue(), 'modern');
  await page.locator('[data-place="study"] .audio-panel input.mouse-invert').focus();
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('[data-place="study"] .audio-panel').isHidden(), true);

  await page.click('[data-place="study"] [data-slot="2"] button.mw-card-play');
  await page.waitForSelector('.tavern-topbar .audio-menu > button', WAIT);
  await page.click('.tavern-topbar .audio-menu > button');
  const labels = await page.locator('.tavern-topbar .audio-panel select').evaluateAll((all) => all.map((s) => s.getAttribute('aria-label')));
  const castAt = labels.indexOf('Show cast-blocked messages');
  assert.deepEqual(labels.slice(castAt, castAt + 3), ['Show cast-blocked messages', 'Team colours', 'Voice button']);
  // Choosing a team colour here is the arena's own setting.
  await page.selectOption('.tavern-topbar .audio-panel select[aria-label="Team colours"]', 'allies');
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.teamColours')), 'allies');
});

test('the Config menu\'s Controls button opens the Controls panel, which the shell hands the settings', async (t) => {
  const page = await arena.openPage(t);
  await toTavern(page, arena.origin.url);
  await page.click('.tavern-topbar .audio-menu > button');
  await page.click('.tavern-topbar .audio-panel .help-row button.controls-btn');
  await page.locator('.controls-panel').waitFor({ state: 'visible', ...WAIT });
});

test('F1 opens the Config panel inside the gear menu with the arena rows; Escape closes the panel first', async (t) => {
  const page = await arena.openPage(t);
  await toTavern(page, arena.origin.url);
  await enterArena(page);
  await page.keyboard.press('F1');
  const panel = page.locator('.arena-menu .audio-panel');
  await panel.waitFor({ state: 'visible' });
  assert.equal(await page.locator('.arena-menu').isVisible(), true);
  const rows = await page.locator('.arena-menu .audio-panel .hud-opt-label').allTextContents();
  assert.ok(rows.includes('Render scale'), rows.join(', '));
  assert.ok(rows.includes('Team colours'), rows.join(', '));
  assert.equal(await page.evaluate(() => document.querySelector('.arena-menu .audio-panel input.steep-look').disabled), false);
  // Each row reads: its label whole and apart from its choice; the keys
  // help makes way for the panel.
  const rowsLaidOut = await page.evaluate(() => [...document.querySelectorAll('.arena-menu .hud-opt-row')].filter((r) => r.querySelector('select')).map((r) => {
    const label = r.querySelector('.hud-opt-label');
    return { text: label.textContent, gap: Math.round(r.querySelector('select').getBoundingClientRect().left - label.getBoundingClientRect().right), whole: label.scrollWidth <= label.clientWidth + 1 };
  }));
  assert.ok(rowsLaidOut.length > 5);
  for (const row of rowsLaidOut) assert.ok(row.gap >= 6 && row.whole, JSON.stringify(row));
  assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('.arena-help')).visibility), 'hidden');
  await page.locator('.arena-menu .audio-panel select.death-screams').focus();
  await page.keyboard.press('Escape');
  assert.equal(await panel.isHidden(), true);
  assert.equal(await page.locator('.arena-menu').isVisible(), true, 'the gear menu stays until a second Escape');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.arena-menu').isHidden(), true);
});

test('the Config panel carries the HUD option rows; "Info box" docks the box as a tab that shows it again', async (t) => {
  const page = await arena.openPage(t);
  await toTavern(page, arena.origin.url);
  await enterArena(page);
  const info = page.locator('.hud-top-text');
  const tab = page.locator('.arena-root > button.hud-dock');
  await info.waitFor({ state: 'visible' });
  assert.equal(await tab.getAttribute('aria-expanded'), 'true');
  await page.keyboard.press('F1');
  const panel = page.locator('.arena-menu .audio-panel');
  await panel.waitFor({ state: 'visible' });
  const rows = await panel.locator('.hud-opt-label').allTextContents();
  const from = rows.indexOf('Damage flash');
  assert.deepEqual(rows.slice(from, from + 9), [
    'Damage flash', 'Event banners', 'Hit marker', 'Kill banners', 'Hit sound', 'Hit text', 'Hit text size', 'Ultimate call-outs', 'Info box',
  ]);
  await panel.locator('select[aria-label="Info box"]').selectOption('docked');
  await info.waitFor({ state: 'hidden' });
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.hud.infoDock')), '1');
  assert.equal(await tab.textContent(), '>');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await tab.click();
  await info.waitFor({ state: 'visible' });
  assert.equal(await tab.getAttribute('aria-expanded'), 'true');
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.hud.infoDock')), '0');
});

test('the Config panel\'s match rows switch the status box off and move it left; the bots and chat box rows write their settings', async (t) => {
  const page = await arena.openPage(t);
  await toTavern(page, arena.origin.url);
  await page.evaluate(() => localStorage.setItem('vq.hud.chatbox', JSON.stringify({ left: 300, bottom: 200, w: 320, h: 160 })));
  await enterArena(page);
  arena.game.session.send(matchStats());
  await page.waitForFunction(() => document.body.classList.contains('mh-on'), null, WAIT);
  const chatLeft = () => page.evaluate(() => Math.round(document.querySelector('.chat-box').getBoundingClientRect().left));
  assert.ok(await chatLeft() > 250, 'the chat box starts where it was left');
  await page.keyboard.press('F1');
  const panel = page.locator('.arena-menu .audio-panel');
  await panel.waitFor({ state: 'visible' });
  const rows = await panel.locator('.hud-opt-label').allTextContents();
  for (const label of ['Match status', 'Match infoI', 'Match info position', 'Show bots on the scoreboard', 'Chat box']) assert.ok(rows.includes(label), `${label} in ${rows.join(', ')}`);

  await panel.locator('select[aria-label="Match status"]').selectOption('0');
  await page.waitForFunction(() => !document.body.classList.contains('mh-on'), null, WAIT);
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.hud.matchStatus')), '0');
  await panel.locator('select[aria-label="Match status"]').selectOption('1');
  await page.waitForFunction(() => document.body.classList.contains('mh-on'), null, WAIT);

  await panel.locator('select[aria-label="Match info position"]').selectOption('left');
  await page.waitForFunction(() => document.body.classList.contains('mi-left'), null, WAIT);
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.hud.matchInfoPos')), 'left');

  await panel.locator('input[aria-label="Show bots on the scoreboard"]').check();
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.mw.bots')), '1');

  await panel.locator('button', { hasText: 'Reset chat position' }).click();
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.hud.chatbox')), null);
  await page.waitForFunction(() => document.querySelector('.chat-box').getBoundingClientRect().left < 40, null, WAIT);

  // The match-info key moves the row along while the panel is closed.
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await page.keyboard.press('i');
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.hud.matchInfo')), 'compact');
  assert.equal(await panel.locator('select[aria-label="Match info"]').inputValue(), 'compact');
});
