// The careful character widgets in a bare page: the research and stat reset
// boxes, the delete dialog and the level sync panel, each over a small
// stand-in for the game client whose answers the test decides.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite } from './kitPage.mjs';

const suite = kitSuite();

// Puts window.client in the page: `characters` by slot, research resets on
// (free when asked), and requests that wait for window.answer(value) or
// window.fail(message, refusal).
async function withClient(page, { characters = {}, respec = { enabled: true, free: false } } = {}) {
  // The page's own look: the panels lie over a backdrop that fills it.
  if (!(await page.$('link[href$="sanctum.css"]'))) await page.addStyleTag({ url: '/__kit/src/app/styles/screens/sanctum.css' });
  await page.evaluate(async ({ characters, respec }) => {
    const { Refused } = await import('/__kit/src/app/client/gameClient.js');
    const listeners = new Set();
    window.calls = [];
    let pending;
    const wait = (name, ...args) => {
      window.calls.push([name, ...args]);
      return new Promise((resolve, reject) => { pending = { resolve, reject }; });
    };
    window.answer = (value) => pending.resolve(value);
    window.fail = (message, refusal = true) => pending.reject(refusal ? new Refused(message) : new Error(message));
    window.client = {
      characters: new Map(Object.entries(characters).map(([slot, c]) => [Number(slot), c])),
      respecRules: respec,
      statRules: undefined,
      maxLevel: 50,
      respec: (slot) => wait('respec', slot),
      resetStats: (slot) => wait('resetStats', slot),
      levelSync: (slot, level) => wait('levelSync', slot, level),
      deleteCharacter: (slot, name) => wait('deleteCharacter', slot, name),
      onCharacterUpdate: (fn) => { listeners.add(fn); return () => listeners.delete(fn); },
      update: (slot, character) => {
        window.client.characters.set(slot, character);
        for (const fn of listeners) fn({ slot, character });
      },
    };
  }, { characters, respec });
}

const mod = (page, name) => `/__kit/src/app/character/${name}.js`;
const focused = (page) => page.evaluate(() => document.activeElement?.textContent || document.activeElement?.tagName);

// A level 6 Elementalist with two lists researched (three picks spent).
const ash = {
  name: 'Ash', class: 0, level: 6, experience: 30000, lists: [1, 4, 0, 0, 0, 0, 0, 0, 0, 0], listLevels: [5, 3, 0, 0, 0, 0, 0, 0, 0, 0],
  spellPicks: 3, spellKeys: [], constitution: 90, agility: 85, statResets: 2, statPoints: 0,
};

test('the research reset box: absent when resets are off; typed "reset " confirms, "RESETS" does not', async (t) => {
  const page = await suite.open(t);
  await withClient(page, { characters: { 0: ash }, respec: { enabled: false } });
  const absent = await page.evaluate(async (m) => {
    const { researchResetBox } = await import(m);
    return researchResetBox({ client: window.client, slot: 0, character: () => window.client.characters.get(0) }) === null;
  }, mod(page, 'resetBoxes'));
  assert.equal(absent, true);

  await withClient(page, { characters: { 0: ash }, respec: { enabled: true, free: true } });
  await page.evaluate(async (m) => {
    const { researchResetBox } = await import(m);
    window.done = [];
    document.getElementById('app').appendChild(researchResetBox({
      client: window.client, slot: 0, character: () => window.client.characters.get(0), dirty: () => true, done: (note) => window.done.push(note),
    }));
  }, mod(page, 'resetBoxes'));
  assert.equal(await page.textContent('.mw-reset-research-box h3'), 'Reset researchFree');
  assert.equal(await page.textContent('.mw-reset-free'), 'Free during early access — reset all your research and spend your points again.');
  await page.click('.mw-reset-research');
  const dialog = page.locator('.mw-reset-dialog');
  assert.equal(await dialog.locator('h2').textContent(), "Reset Ash's research?");
  const lines = await dialog.locator('.mw-confirm-body p').allTextContents();
  assert.equal(lines[0], 'Every spell list goes back to level 1, as a new level 6 Elementalist has (now: Ember Law 5, Elemental Wards 3).');
  assert.equal(lines[1], 'You get back 3 spell list picks: 6 picks to spend again.');
  assert.deepEqual(lines.slice(-2), ['Changes on this page that are not saved are dropped.', 'Free during early access — reset all your research and spend your points again.']);
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains('mw-confirm-field')), true, 'the focus starts in the field');

  const act = dialog.locator('.mw-confirm-act');
  await dialog.locator('input').fill('RESETS');
  assert.equal(await act.isDisabled(), true);
  await dialog.locator('input').fill('reset ');
  assert.equal(await act.isDisabled(), false);

  // Nothing closes it while it runs; a failure shows and lets the player
  // try again.
  await dialog.locator('input').press('Enter');
  assert.equal(await dialog.locator('.mw-confirm-status').textContent(), 'Resetting...');
  assert.deepEqual(await page.evaluate(() => [document.querySelector('.mw-confirm-cancel').disabled, document.querySelector('.mw-confirm-act').disabled]), [true, true]);
  await page.keyboard.press('Escape');
  await page.mouse.click(5, 5);
  assert.equal(await dialog.count(), 1);
  await page.evaluate(() => window.fail('The research reset is busy.'));
  await dialog.locator('.mw-confirm-status.error').getByText('The research reset is busy.').waitFor();
  assert.equal(await act.isDisabled(), false);

  await act.click();
  await page.evaluate(() => window.answer({ refunded: 3, picks: 6, cleared: 0, note: 'Research reset.' }));
  await dialog.waitFor({ state: 'detached' });
  assert.deepEqual(await page.evaluate(() => [window.done, window.calls]), [['Research reset.'], [['respec', 0], ['respec', 0]]]);
  assert.equal(await focused(page), 'Reset research...', 'the focus is back on the opening button');
});

test('the research reset dialog: Tab goes round the enabled controls only; Escape and a press outside close it', async (t) => {
  const page = await suite.open(t);
  await withClient(page, { characters: { 0: ash } });
  await page.evaluate(async (m) => {
    const { researchResetBox } = await import(m);
    document.getElementById('app').appendChild(researchResetBox({ client: window.client, slot: 0, character: () => window.client.characters.get(0) }));
  }, mod(page, 'resetBoxes'));
  await page.click('.mw-reset-research');
  const order = [];
  for (let i = 0; i < 3; i++) {
    await page.keyboard.press('Tab');
    order.push(await focused(page));
  }
  assert.deepEqual(order, ['Cancel', 'INPUT', 'Cancel'], 'the disabled Reset research is skipped');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(page), 'INPUT');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.mw-reset-dialog').count(), 0);
  await page.click('.mw-reset-research');
  await page.mouse.click(5, 5);
  assert.equal(await page.locator('.mw-reset-dialog').count(), 0);
});

test('the stat reset box: its count, its refusals, and a reset through the confirmation', async (t) => {
  const page = await suite.open(t);
  await withClient(page, {
    characters: {
      0: ash,
      1: { ...ash, statResets: 0 },
      2: { ...ash, statResets: 255 },
      3: { ...ash, constitution: 80, agility: 80 },
      4: { ...ash, class: 4 },
    },
  });
  const boxes = await page.evaluate(async (m) => {
    const { statResetBox } = await import(m);
    window.asked = [];
    window.said = [];
    const out = [];
    for (const slot of [0, 1, 2, 3, 4]) {
      const box = statResetBox({
        client: window.client, slot, character: () => window.client.characters.get(slot),
        confirm: async (question, button) => { window.asked.push([question, button]); return slot === 0; },
        done: (text) => window.said.push(['done', text]),
        failed: (text) => window.said.push(['failed', text]),
      });
      if (!box) {
        out.push(null);
        continue;
      }
      box.dataset.slot = String(slot);
      document.getElementById('app').appendChild(box);
      const count = box.querySelector('.mw-reset-count');
      out.push([count.hidden ? '' : count.textContent, box.querySelector('button').disabled, box.querySelector('.mw-reset-line').textContent]);
    }
    return out;
  }, mod(page, 'resetBoxes'));
  assert.deepEqual(boxes, [
    ['2 resets left', false, 'Return every stat point: your stats go back to 80 and every point is yours to spend again.'],
    ['0 resets left', true, 'No stat resets left for this character.'],
    ['', false, 'Return every stat point: your stats go back to 80 and every point is yours to spend again.'],
    ['2 resets left', true, 'There are no stat points to return: every stat is at 80.'],
    null,
  ]);

  await page.click('[data-slot="0"] .mw-reset-stats');
  await page.waitForFunction(() => window.calls.length === 1);
  assert.deepEqual(await page.evaluate(() => window.asked), [['Return all stat points? Your stats go back to 80 and every point is yours to spend again.', 'Reset stats']]);
  assert.equal(await page.locator('[data-slot="0"] .mw-reset-stats').isDisabled(), true, 'disabled while it runs');
  await page.evaluate(() => {
    const after = { ...window.client.characters.get(0), constitution: 80, agility: 80, statResets: 1, statPoints: 25 };
    window.client.characters.set(0, after);
    window.answer(after);
  });
  await page.waitForFunction(() => window.said.length === 1);
  assert.deepEqual(await page.evaluate(() => window.said), [['done', 'Stats reset: 25 stat points are yours to spend again (1 reset left).']]);
  assert.equal(await page.locator('[data-slot="0"] .mw-reset-stats').isDisabled(), true, 'nothing left to return');

  // Declined: nothing sent; a refusal: its words.
  await page.click('[data-slot="2"] .mw-reset-stats');
  await page.waitForFunction(() => window.asked.length === 2);
  assert.equal(await page.evaluate(() => window.calls.length), 1);
  assert.equal(await page.locator('[data-slot="2"] .mw-reset-stats').isDisabled(), false);
});

test('the level sync panel: one at a time, its plain cases, a failure that is no refusal, and closing', async (t) => {
  const page = await suite.open(t);
  await withClient(page, { characters: { 0: { name: 'Ash', class: 0, level: 7 }, 1: { name: 'Zed', class: 4, level: 50 }, 2: { name: 'New', class: 1, level: 1 } } });
  const bodies = await page.evaluate(async (m) => {
    const { levelSyncPanel } = await import(m);
    const out = [];
    for (const slot of [5, 1, 2]) {
      const panel = levelSyncPanel(window.client, slot, { where: 'sanctum' });
      out.push([...document.querySelectorAll('.mw-level-sync-body > p')].map((p) => p.textContent).at(-1));
      panel.close();
    }
    window.closes = [];
    window.panel = levelSyncPanel(window.client, 0, { where: 'tavern', onClose: (r) => window.closes.push(r) });
    out.push(levelSyncPanel(window.client, 1, {}) === undefined);
    return out;
  }, mod(page, 'levelSyncPanel'));
  assert.deepEqual(bodies, ['Choose a character first.', 'An Arch Magus always plays at the level cap.', 'A level 1 mage has no lower level to play at.', true]);
  assert.equal(await page.locator('.mw-level-sync').count(), 1);
  assert.equal(await page.textContent('.mw-level-sync-note'),
    "It stays with this mage until you change it - here (or type /sync 10 and /sync off in the chat), or on the mage's own screen. Not inside an arena. A place still held for you in a match you left is given up by a change.");
  assert.deepEqual(await page.locator('.mw-level-sync dd').allTextContents(), ['7', 'level 7 (your own)']);

  await page.click('.mw-level-sync-play');
  assert.equal(await page.locator('.mw-level-sync-play').isDisabled(), true);
  await page.evaluate(() => window.fail('socket closed', false));
  await page.locator('.mw-level-sync-error').getByText('Could not change your level sync.').waitFor();
  assert.deepEqual(await page.evaluate(() => window.calls), [['levelSync', 0, 6]]);

  // A character update redraws the panel while nothing runs.
  await page.evaluate(() => window.client.update(0, { name: 'Ash', class: 0, level: 3, realLevel: 7 }));
  assert.deepEqual(await page.locator('.mw-level-sync dd').allTextContents(), ['7', 'level 3 (synced)']);
  assert.equal(await page.textContent('.mw-level-sync-back'), 'Return to level 7');
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.mw-level-sync').count(), 0);
  assert.deepEqual(await page.evaluate(() => window.closes), [{ changed: false }]);
});
