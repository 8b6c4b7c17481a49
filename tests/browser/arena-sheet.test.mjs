// The arena's character sheet and the hint cards against the fake game
// server: K opens the sheet, Escape closes it; a fresh account's tips record
// brings the "welcome" card once the page has settled in, and its buttons
// send the seen mark or turn tips off on the server.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { MSGS, WAIT, arenaSuite } from './arenaPage.mjs';
import { arenaHandlers } from '../fake-server/arena.mjs';
import { fullRecord, spellKeys } from '../fake-server/spellbook.mjs';
import { characterSlots } from '../fake-server/scripts.mjs';
import { answerDialog } from './harness.mjs';

// Mira at level 5: the novice tips are still hers, and both of her class's
// ultimates are unlocked. A test may add handlers with `arena.serve(extra)`.
const MIRA = { name: 'Mira', class: 2, level: 5, statPoints: 3, lists: [1, 2], listLevels: [3, 3], ultimate: 0 };
const arena = arenaSuite({
  character: MIRA,
  handlers: ({ tavern }, extra = {}) => ({ ...arenaHandlers({ tavern }), ...extra }),
});
const playing = (t) => arena.playing(t, { ui: null, firstMove: false });
// A fresh account's tips record: tips on, nothing seen yet.
const freshTips = { type: 'tips', flags: 1 | 4, gapSec: 60, quietSec: 8, seen: [] };

test('K opens the character sheet with its level line, the stats panel and the ultimate row; Escape closes it', async (t) => {
  const page = await playing(t);
  await page.keyboard.press('KeyK');
  await page.waitForSelector('.character-sheet', WAIT);
  assert.equal(await page.textContent('.character-sheet h2'), 'Mira');
  assert.match(await page.textContent('.character-sheet .sheet-level'), /^Level 5 /);
  assert.match(await page.textContent('.character-sheet .sheet-exp'), /^[\d,]+ experience - [\d,]+ to level 6$/);
  assert.equal(await page.textContent('.character-sheet .sheet-arena-exp'), 'This arena: 0 combat, 0 objective, 0 bonus experience');
  assert.deepEqual(await page.locator('.character-sheet h3.sheet-section').allTextContents(), ['Vitals', 'Stats', 'Spell lists', 'Ultimate', 'Readied spells']);
  assert.equal(await page.locator('.character-sheet .stats-panel .stat-row').count(), 10);
  assert.equal(await page.locator('.character-sheet .stat-plus').count(), 0, 'read-only in the arena');
  assert.match(await page.textContent('.character-sheet .stat-points'), /Spend them in the Sanctum\.$/);
  assert.equal(await page.locator('.character-sheet .ult-row .ult-swap').count(), 2);
  assert.equal(await page.getAttribute('.character-sheet .ult-swap[data-ult="7"]', 'aria-pressed'), 'true');
  await page.keyboard.press('Escape');
  await page.waitForSelector('.character-sheet', { state: 'detached', ...WAIT });
});

test('a fresh account gets the "welcome" card; "Got it" closes it and the server hears it was seen', async (t) => {
  const page = await playing(t);
  arena.game.session.send(freshTips);
  await page.waitForSelector('.tip-card[data-tip="welcome"]', WAIT);
  assert.equal(await page.textContent('.tip-card .tip-title'), 'The goal');
  const seen = await arena.game.session.next((m) => m.type === 'tipAction' && m.action === 1, { seen: true, ...MSGS });
  assert.deepEqual(seen.ids.map((i) => i.id), ['welcome']);
  assert.ok((await page.textContent('#chat-lines')).includes('Tip: '), 'the tip is logged');
  await page.click('.tip-card .tip-got-it');
  await page.waitForSelector('.tip-card', { state: 'detached', ...WAIT });
});

test('"No more tips" turns them off on the server', async (t) => {
  const page = await playing(t);
  arena.game.session.send(freshTips);
  await page.waitForSelector('.tip-card[data-tip="welcome"]', WAIT);
  await page.click('.tip-card .tip-no-more');
  const off = await arena.game.session.next((m) => m.type === 'tipAction' && m.action === 2, { seen: true, ...MSGS });
  assert.equal(off.action, 2);
  await page.waitForSelector('.tip-card', { state: 'detached', ...WAIT });
});

test('choosing another ultimate in the sheet locks the row until the answer, then readies it; a refusal toasts its text', async (t) => {
  const sent = [];
  let refuse = false;
  let held;
  arena.serve({
    ultimateChoice: (m, session) => {
      sent.push(m);
      if (!held) {
        held = () => session.send({ type: 'characterUpdate', reason: 0, newSpells: 0, slot: m.slot, levelFrom: 0, character: fullRecord({ ...MIRA, ultimate: m.choice }) });
        return;
      }
      if (refuse) {
        session.send({ type: 'chat', from: 0, target: 0, chatType: 0, text: '[System] You cannot change your ultimate right now.' });
        return;
      }
      session.send({ type: 'characterUpdate', reason: 0, newSpells: 0, slot: m.slot, levelFrom: 0, character: fullRecord({ ...MIRA, ultimate: m.choice }) });
    },
  });
  const page = await playing(t);
  await page.keyboard.press('KeyK');
  await page.waitForSelector('.character-sheet .ult-swap[data-ult="8"]', WAIT);
  await page.click('.character-sheet .ult-swap[data-ult="8"]');
  // While the server has not answered, the row is locked and says why.
  await page.waitForSelector('.character-sheet .ult-swap[data-ult="8"]:disabled', WAIT);
  assert.equal(await page.textContent('.character-sheet .ult-row p'), 'Saving your ultimate choice...');
  await arena.game.session.next((m) => m.type === 'ultimateChoice', { seen: true, ...MSGS });
  assert.deepEqual(sent.map((m) => m.choice), [1]);
  held();
  await page.waitForSelector('.character-sheet .ult-swap.on[data-ult="8"]', WAIT);
  assert.equal(await page.textContent('.character-sheet .ult-row p'), 'Swapping keeps your charge.');
  assert.deepEqual(sent.map((m) => m.choice), [1]);

  refuse = true;
  await page.click('.character-sheet .ult-swap[data-ult="7"]');
  await page.waitForSelector('.toasts >> text=You cannot change your ultimate right now.', WAIT);
  assert.deepEqual(sent.map((m) => m.choice), [1, 0]);
  assert.equal(await page.getAttribute('.character-sheet .ult-swap[data-ult="8"]', 'aria-pressed'), 'true', 'the refused choice leaves the readied one');
  assert.equal(await page.isDisabled('.character-sheet .ult-swap[data-ult="7"]'), false, 'the row unlocks once the answer is in');
});

test('"Clear all" on the sheet saves the empty set and says so once the server agreed; a refusal keeps the spells and says so', async (t) => {
  const saved = [];
  let refuse = true;
  arena.serve({
    // Only this test's Mira has spells readied, so "Clear all" has something to clear.
    requestCharacterInSlot: characterSlots({ 2: { ...MIRA, spellKeys: spellKeys(10, 11) } }),
    saveCharacter: (m, session) => {
      saved.push(m.spellKeys.map((k) => k.spell ?? k).filter((id) => id > 0));
      if (refuse) session.send({ type: 'chat', from: 0, target: 0, chatType: 0, text: '[System] You cannot change your spells right now.' });
      else session.send({ type: 'saveSuccess', username: m.username, slot: m.slot });
    },
  });
  const page = await playing(t);
  await page.keyboard.press('KeyK');
  const clear = '.character-sheet .mw-loadouts-clear';
  const note = '.character-sheet .mw-loadouts-note';
  await page.waitForSelector(`${clear}:enabled`, WAIT);
  const clearAll = async () => {
    await page.click(clear);
    assert.match(await answerDialog(page, true), /^Clear all readied spells\?\s+Every slot will be empty\.$/);
  };

  await clearAll();
  await page.waitForSelector('.toasts >> text=You cannot change your spells right now.', WAIT);
  await page.waitForSelector(`${note}.error`, WAIT);
  assert.equal(await page.textContent(note), 'The readied spells were not cleared; they stand as they were.');
  assert.deepEqual(saved, [[]], 'the empty set went to the server');
  assert.equal(await page.isDisabled(clear), false, 'the spells stand, so there is still something to clear');

  refuse = false;
  await clearAll();
  await page.waitForSelector(`${note}.good`, WAIT);
  assert.equal(await page.textContent(note), 'Every readied slot is empty: ready new spells below, or load a loadout.');
  assert.deepEqual(saved, [[], []]);
  assert.equal(await page.isDisabled(clear), true, 'nothing readied now');
});

test('a character update the server sends unasked redraws the open sheet', async (t) => {
  // The loadouts answered at once, so that nothing else redraws the sheet later.
  arena.serve({
    loadoutAction: (m, session) => session.send({ type: 'loadouts', slot: m.slot, action: m.action, index: m.index, active: 255, loadouts: [], note: '' }),
  });
  const page = await playing(t);
  await page.keyboard.press('KeyK');
  await page.waitForSelector('.character-sheet .mw-loadouts[aria-busy="false"] .mw-loadout-cards', WAIT);
  await page.waitForSelector('.character-sheet .ult-swap.on[data-ult="7"]', WAIT);
  // As when the answer to a choice comes after the page stopped waiting.
  arena.game.session.send({ type: 'characterUpdate', reason: 0, newSpells: 0, slot: 2, levelFrom: 0, character: fullRecord({ ...MIRA, ultimate: 1 }) });
  await page.waitForSelector('.character-sheet .ult-swap.on[data-ult="8"]', WAIT);
});
