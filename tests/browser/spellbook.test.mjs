// The plain spellbook in the real app, modern style: mw-test-origin in front
// of the fake game server, which keeps the account's characters, serves the
// spell file and answers saves, loadouts, resets, looks and spell skins.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { gameSuite } from './gamePage.mjs';
import { worlds } from '../fake-server/scripts.mjs';
import { spellKeys as keys, spellbookRoutes, withStats } from '../fake-server/spellbook.mjs';

// A skin name is at most 24 characters on the wire.
const EVIL = '<b onclick=x>Ember</b>';

const suite = gameSuite({ routes: () => spellbookRoutes() });
beforeEach(() => {
  suite.game.handle('enterWorld', worlds());
});

// Mira: a level 20 Elementalist with Fire at 49 and Air at 9, two picks
// left, five stat points, memory 119 and six readied spells.
function mira(changes = {}) {
  return withStats({
    name: 'Mira', class: 0, level: 20, experience: 2200000, lists: [1, 2], listLevels: [49, 9], spellPicks: 2, statPoints: 5,
    memory: 119, mage: 4, tone: 2, spellKeys: keys(10, 11, 12, 13, 30, 31), statResets: 255, ...changes,
  });
}

// The account for this test: the characters and the server's answers.
const account = (characters, options) => suite.spellbookAccount(characters, options);

// A fresh page signed in as alice in the modern style, at the plain
// Sanctum. `answers`: what the page's confirm boxes are answered, in order
// (true accepts); the questions asked are kept in `page.asked`.
const signedIn = (t, answers = []) => suite.atSanctum(t, { style: 'modern', answers });

// Opens the spellbook from the card's action and waits for it.
async function openFromCard(page, action = 'grimoire', slot = 0) {
  await page.click(`.mw-card[data-slot="${slot}"] button[data-action="${action}"]`);
  await page.waitForSelector('.mw-spellbook');
}

const tab = (page, id) => page.click(`.mw-book-tab[data-tab="${id}"]`);
const texts = (page, selector) => page.$$eval(selector, (els) => els.map((e) => e.textContent));
const message = (page) => page.locator('.mw-book-message');
const slotEl = (page, i) => page.locator(`.mw-readied-slot[data-slot="${i}"]`);

test('the Sanctum\'s Spellbook: title, tabs, and research with Undo twice then no more; Research disabled at 49', async (t) => {
  account({ 0: mira() });
  const page = await signedIn(t);
  await openFromCard(page);
  assert.equal(await page.textContent('.mw-spellbook h1'), "Mira's spellbook");
  assert.equal(await page.textContent('.mw-book-line'), 'Level 20 Elementalist - 2,200,000 experience');
  assert.deepEqual(await texts(page, '.mw-book-tab'), ['Spell lists', 'Readied spells', 'Stats (5)', 'Appearance', 'Spell skin']);
  assert.equal(await page.getAttribute('.mw-book-tab[aria-selected="true"]', 'data-tab'), 'ready', 'the Grimoire\'s spells tab is the readied spells');
  assert.equal(await page.isDisabled('.mw-book-save'), true, 'nothing to save');

  await tab(page, 'lists');
  const fire = page.locator('.mw-research-list[data-list="1"]');
  const air = page.locator('.mw-research-list[data-list="2"]');
  assert.equal(await page.textContent('.mw-research-picks'), 'You have 2 spell list picks. A pick researches a list 2 levels further.');
  assert.equal(await fire.locator('.mw-research-go').isDisabled(), true, 'a list at 49 goes no further');
  assert.equal(await fire.locator('.mw-research-go').getAttribute('title'), 'Spend a pick: this list goes two levels further');
  await air.locator('.mw-research-go').click();
  await air.locator('.mw-research-go').click();
  assert.equal(await air.locator('.mw-research-level').textContent(), ' list level 13');
  assert.equal(await page.textContent('.mw-research-picks'), 'You have no spell list picks. You get one each level, and a bonus pick at levels 35, 40, 45 and 50.');
  assert.equal(await air.locator('.mw-research-go').isDisabled(), true, 'no pick left');
  assert.equal(await page.isDisabled('.mw-book-save'), false);
  for (const level of [11, 9]) {
    // The title, or while the pointer rests on the button, the page's own tip of it.
    assert.equal(await air.locator('.mw-research-undo').evaluate((el) => el.title || el.dataset.mwTitle), 'Undo this research');
    await air.locator('.mw-research-undo').click();
    assert.equal(await air.locator('.mw-research-level').textContent(), ` list level ${level}`);
  }
  assert.equal(await air.locator('.mw-research-undo').count(), 0, 'back at the stored level: no more Undo');
  assert.equal(await page.isDisabled('.mw-book-save'), true);

  // A chip tells its state; a click writes its details.
  const chip = air.locator('.mw-spell-chip[data-spell="40"]');
  assert.equal(await chip.getAttribute('data-state'), 'next-pick');
  assert.ok((await chip.getAttribute('title')).startsWith('level 11: the next pick researches it - '));
  assert.equal(await page.textContent('.mw-research-info'), 'Tap a spell for its details.');
  await chip.click();
  assert.ok((await page.textContent('.mw-research-info')).includes(', level 11: the next pick researches it - '));

  await page.click('.mw-book-back');
  await page.waitForSelector('.mw-sanctum-plain');
});

test('readying the spell of slot 3 into slot 7; memory 120 gives 13 slots and the hint, lowered again 12, the key kept', async (t) => {
  const { server } = account({ 0: mira() });
  const page = await signedIn(t);
  await openFromCard(page);
  assert.equal(await page.locator('.mw-readied-slot').count(), 12);
  assert.equal(await page.textContent('.mw-readied-hint'), 'Select a slot, then click a spell (or drag it onto a slot). A spell is readied in one slot only.');
  assert.equal(await slotEl(page, 6).locator('.mw-slot-pick').getAttribute('aria-pressed'), 'true', 'the first empty slot is selected');
  assert.equal(await slotEl(page, 0).locator('.mw-slot-key').textContent(), '1', 'the key of the first slot');

  await slotEl(page, 7).click();
  const spellOf3 = await slotEl(page, 3).locator('.mw-slot-spell').textContent();
  await page.click('.mw-known-chip[data-spell="13"]');
  assert.equal(await slotEl(page, 3).locator('.mw-slot-spell').textContent(), '<empty>');
  assert.equal(await slotEl(page, 7).locator('.mw-slot-spell').textContent(), spellOf3);
  assert.equal(await slotEl(page, 8).locator('.mw-slot-pick').getAttribute('aria-pressed'), 'true', 'the next empty slot after 7');
  assert.equal(await page.locator('.mw-known-chip[data-spell="13"].readied').count(), 1);

  await tab(page, 'stats');
  await page.click('.stat-row[data-stat="memory"] .stat-plus');
  await tab(page, 'ready');
  assert.equal(await page.locator('.mw-readied-slot').count(), 13);
  assert.ok((await page.textContent('.mw-readied-hint')).endsWith(' Your Memory gives you 13 slots.'));
  await slotEl(page, 12).click();
  await page.click('.mw-known-chip[data-spell="14"]');
  await tab(page, 'stats');
  await page.click('.stat-row[data-stat="memory"] .stat-minus');
  await tab(page, 'ready');
  assert.equal(await page.locator('.mw-readied-slot').count(), 12);
  assert.equal(await page.locator('.mw-known-chip[data-spell="14"].readied').count(), 0, 'slot 13 is beyond the slots shown');

  await page.click('.mw-book-save');
  const saved = await suite.game.session.next('saveCharacter', { seen: true });
  assert.deepEqual(saved.spellKeys.map((k) => k.spell), [10, 11, 12, 0, 30, 31, 0, 13, 0, 0, 0, 0, 14, 0], 'the edited keys are kept');
  assert.equal(saved.memory, 119);
  await message(page).getByText('Saved.').waitFor();
  assert.deepEqual(page.asked, [], 'no stat point chosen: no question');
  assert.equal(server.received.filter((m) => m.type === 'saveCharacter').length, 1);
});

test('saving with two stat points chosen asks the spend question first; declining sends nothing', async (t) => {
  const { store } = account({ 0: mira() });
  const page = await signedIn(t, [false, true]);
  await openFromCard(page, 'stats');
  assert.equal(await page.getAttribute('.mw-book-tab[aria-selected="true"]', 'data-tab'), 'stats');
  await page.click('.stat-row[data-stat="agility"] .stat-plus');
  await page.click('.stat-row[data-stat="strength"] .stat-plus');
  assert.equal(await page.textContent('.mw-book-tab[data-tab="stats"]'), 'Stats (3)');
  await page.click('.mw-book-save');
  await page.askedAtLeast(1);
  assert.deepEqual(page.asked, ['Spend 2 stat points: Agility +1, Strength +1?\n\nOnly Reset stats gives them back.']);
  await page.click('.mw-book-save');
  const saved = await suite.game.session.next('saveCharacter', { seen: true });
  assert.deepEqual([saved.agility, saved.strength, saved.memory], [81, 81, 119]);
  await message(page).getByText('Saved.').waitFor();
  assert.equal(page.asked.length, 2);
  assert.equal(suite.game.session.of('saveCharacter').length, 1, 'the declined question sent nothing');
  assert.equal(await page.isDisabled('.mw-book-save'), true, 'stored again: nothing to save');
  assert.equal(store.characters[0].statPoints, 3);
  assert.equal(await page.textContent('.mw-book-tab[data-tab="stats"]'), 'Stats (3)');
});

test('a change made on the server reopens the screen with its note, the edits dropped', async (t) => {
  const { server } = account({ 0: mira() });
  const page = await signedIn(t);
  await openFromCard(page);
  await tab(page, 'lists');
  await page.click('.mw-research-list[data-list="2"] .mw-research-go');
  server.push(suite.game.session, 0, { listLevels: [49, 11], spellPicks: 1 }, 1);
  await message(page).getByText('Your character was changed on the server.').waitFor();
  assert.equal(await message(page).evaluate((el) => el.classList.contains('error')), true);
  assert.equal(await page.getAttribute('.mw-book-tab[aria-selected="true"]', 'data-tab'), 'lists', 'the same tab');
  assert.equal(await page.textContent('.mw-research-list[data-list="2"] .mw-research-level'), ' list level 11');
  assert.equal(await page.locator('.mw-research-undo').count(), 0, 'the edit is gone');
  assert.equal(await page.isDisabled('.mw-book-save'), true);
  // An update from one's own save does not reopen.
  server.push(suite.game.session, 0, {}, 2);
  await page.click('.mw-research-list[data-list="2"] .mw-research-go');
  assert.equal(await page.locator('.mw-research-undo').count(), 1);
});

test('loadouts: load asks first while unsaved, cancelling changes nothing; save over, rename, delete; bad names refused before sending', async (t) => {
  const fire = { name: 'Fire Set', keys: keys(10, 11, 12) };
  const air = { name: 'Air Set', keys: keys(30, 31, 32, 33) };
  const { server } = account({ 0: mira() }, { loadouts: { 0: { loadouts: [fire, air, null, null], active: 255 } } });
  const page = await signedIn(t, [false, true, true, true]);
  await openFromCard(page);
  const card = (i) => page.locator(`.mw-loadout[data-index="${i}"]`);
  await card(0).waitFor();
  assert.equal(await page.textContent('.mw-loadouts-status'), 'No loadout active.');
  assert.equal(await card(1).locator('.mw-loadout-count').textContent(), '4 spells');
  assert.equal(await card(2).locator('.mw-loadout-title').textContent(), 'Empty');
  assert.equal(await card(0).locator('.mw-loadout-load').getAttribute('title'), 'Load loadout 1, Fire Set: ready its spells');

  // An unsaved change: loading asks, and "no" keeps everything.
  await slotEl(page, 0).locator('.mw-slot-clear').click();
  await card(1).locator('.mw-loadout-load').click();
  await page.askedAtLeast(1);
  assert.equal(await slotEl(page, 0).locator('.mw-slot-spell').textContent(), '<empty>');
  assert.deepEqual(page.asked, ['Load "Air Set"?\n\nIt replaces the readied spells you have not saved.']);
  assert.equal(server.received.filter((m) => m.action === 2).length, 0);
  // "Yes" loads it and takes the readied keys from the character.
  await card(1).locator('.mw-loadout-load').click();
  await page.locator('.mw-loadouts-note').getByText('Loaded Air Set.').waitFor();
  assert.equal(await page.textContent('.mw-loadouts-status'), 'Active: Air Set');
  assert.equal(await card(1).locator('.mw-loadout-active').textContent(), 'active');
  assert.equal(await page.isDisabled('.mw-book-save'), true, 'the loaded keys are the stored ones');
  await slotEl(page, 3).locator('.mw-slot-clear').click();
  assert.equal(await page.textContent('.mw-loadouts-status'), 'Active: Air Set - changed since loaded or saved');
  assert.equal(await card(1).locator('.mw-loadout-active').textContent(), 'active *');

  // Save over asks, then sends the edited keys under the loadout's name.
  await card(0).locator('.mw-loadout-save').click();
  const over = await suite.game.session.next((m) => m.type === 'loadoutAction' && m.action === 1, { seen: true });
  assert.equal(page.asked[2], 'Replace "Fire Set" with the spells readied now?');
  assert.deepEqual([over.index, over.name, over.spellKeys.slice(0, 4).map((k) => k.spell)], [0, 'Fire Set', [30, 31, 32, 0]]);

  await card(0).locator('.mw-loadout-rename').click();
  const field = card(0).locator('input.mw-loadout-name');
  assert.equal(await field.inputValue(), 'Fire Set');
  await field.fill('Ice Set');
  await field.press('Enter');
  const renamed = await suite.game.session.next((m) => m.type === 'loadoutAction' && m.action === 3, { seen: true });
  assert.deepEqual([renamed.index, renamed.name], [0, 'Ice Set']);
  await card(0).locator('.mw-loadout-title').getByText('Ice Set').waitFor();
  assert.equal(await card(0).locator('input').count(), 0, 'success closes the field');

  await card(0).locator('.mw-loadout-delete').click();
  await suite.game.session.next((m) => m.type === 'loadoutAction' && m.action === 4, { seen: true });
  assert.equal(page.asked[3], 'Delete the loadout "Ice Set"?');
  await card(0).locator('.mw-loadout-title').getByText('Empty').waitFor();

  // An empty card names a new loadout; bad names never leave the page.
  const sent = () => server.received.filter((m) => m.type === 'loadoutAction').length;
  const before = sent();
  await card(2).locator('.mw-loadout-save-current').click();
  const name = card(2).locator('input.mw-loadout-name');
  assert.equal(await name.inputValue(), 'Loadout 3');
  await name.evaluate((el) => { el.value = 'A'.repeat(25); el.dispatchEvent(new Event('input')); });
  await card(2).locator('.mw-loadout-confirm').click();
  await page.locator('.mw-loadouts-note.error').getByText('A loadout name is at most 24 characters.').waitFor();
  await card(2).locator('input.mw-loadout-name').fill('  \t ');
  await card(2).locator('.mw-loadout-confirm').click();
  await page.locator('.mw-loadouts-note.error').getByText('Name the loadout (1-24 letters, digits or signs).').waitFor();
  assert.equal(sent(), before, 'nothing was sent');
  await card(2).locator('input.mw-loadout-name').press('Escape');
  assert.equal(await card(2).locator('input').count(), 0, 'Escape cancels');
});

test('the reset boxes: research reset typed RESET reopens with the note; stat reset asks, then reopens the stats tab', async (t) => {
  // 10 points in agility and 39 in memory to return.
  const { server } = account({ 0: mira({ agility: 90, statPoints: 0 }) });
  const page = await signedIn(t, [true]);
  await openFromCard(page);
  await tab(page, 'lists');
  await page.click('.mw-research-list[data-list="2"] .mw-research-go');
  await page.click('.mw-reset-research');
  const dialog = page.locator('.mw-reset-dialog');
  assert.equal(await dialog.locator('h2').textContent(), "Reset Mira's research?");
  assert.ok((await texts(page, '.mw-reset-dialog .mw-confirm-body p')).includes('Changes on this page that are not saved are dropped.'));
  await dialog.locator('input').fill('reset ');
  await dialog.locator('.mw-confirm-act').click();
  await message(page).getByText('Research reset: 28 picks back.').waitFor();
  assert.equal(await message(page).evaluate((el) => el.classList.contains('good')), true);
  assert.equal(await page.textContent('.mw-research-list[data-list="2"] .mw-research-level'), ' list level 1');

  await tab(page, 'stats');
  assert.equal(await page.textContent('.mw-reset-stats-box .mw-reset-line'), 'Return every stat point: your stats go back to 80 and every point is yours to spend again.');
  await page.click('.mw-reset-stats');
  await message(page).getByText('Stats reset: 49 stat points are yours to spend again.').waitFor();
  assert.deepEqual(page.asked, ['Return all stat points?\n\nYour stats go back to 80 and every point is yours to spend again.']);
  assert.equal(await page.getAttribute('.mw-book-tab[aria-selected="true"]', 'data-tab'), 'stats');
  assert.equal(await page.textContent('.mw-book-tab[data-tab="stats"]'), 'Stats (49)');
  assert.deepEqual(server.received.map((m) => m.type).filter((type) => type !== 'loadoutAction'), ['respec', 'resetStats']);
});

test('the look and skin panels in play: the in-play status and every button disabled; "None" equipped reads "No skin on"', async (t) => {
  const looks = { 0: { flags: 2, current: '', rows: [{ id: 'jack-o-lantern', name: "Jack-o'-Lantern", model: 6, wire: 9, flags: 1, rank: 0 }] } };
  const skins = { 0: { flags: 2, current: '', rows: [{ id: 'pumpkin-ball', name: 'Pumpkin Ball', wire: 1, flags: 1, rank: 0, season: 1 }] } };
  account({ 0: mira() }, { looks, skins });
  const page = await signedIn(t);
  await openFromCard(page, 'appearance');
  await page.locator('.mw-look-status').getByText('Mira is in play: the appearance is changed in the Sanctum.').waitFor();
  await page.click('.mw-mage-card[data-mage="male"]');
  assert.equal(await page.textContent('.mw-look-save'), 'Save appearance');
  assert.equal(await page.isDisabled('.mw-look-save'), true);
  await page.click('.mw-look-card[data-look="jack-o-lantern"]');
  assert.equal(await page.isVisible('.mw-look-wear'), true);
  assert.equal(await page.isDisabled('.mw-look-wear'), true);

  await tab(page, 'skin');
  await page.locator('.mw-skin-status').getByText('Mira is in play: the spell skin is changed in the Sanctum.').waitFor();
  assert.equal(await page.getAttribute('.mw-skin-card[data-skin=""]', 'aria-selected'), 'true');
  assert.equal(await page.textContent('.mw-skin-card[data-skin=""] .mw-skin-card-tag'), '✓ Equipped');
  assert.equal(await page.textContent('.mw-skin-equip'), 'No skin on');
  assert.equal(await page.isDisabled('.mw-skin-equip'), true);
  await page.click('.mw-skin-card[data-skin="pumpkin-ball"]');
  assert.equal(await page.textContent('.mw-skin-equip'), 'Equip this skin');
  assert.equal(await page.isDisabled('.mw-skin-equip'), true, 'in play');
});

test('the skin panel: equipping, a markup name shown as text, and a mage picked over a worn look', async (t) => {
  const looks = { 0: { flags: 0, current: 'jack-o-lantern', rows: [{ id: 'jack-o-lantern', name: "Jack-o'-Lantern", model: 6, wire: 9, flags: 3, rank: 0 }] } };
  const skins = { 0: { flags: 0, current: '', rows: [{ id: 'pumpkin-ball', name: EVIL, wire: 1, flags: 1, rank: 0, season: 1 }, { id: 'snowball', name: 'Snowball', wire: 7, flags: 0, rank: 2, season: 2 }] } };
  // Mira wears the Rune-Weaver, a mage with a figure everywhere.
  const { server } = account({ 0: mira({ mage: 2 }) }, { looks, skins });
  const page = await signedIn(t);
  await openFromCard(page, 'skin');
  await page.locator('.mw-skin-status').getByText("How everyone sees Mira's flying spells (darts, arrows, balls, bolts) and their impacts. A new skin takes effect the next time Mira enters an arena.").waitFor();
  assert.equal(await page.textContent('.mw-skin-card[data-skin="pumpkin-ball"] .mw-skin-card-name'), EVIL);
  assert.equal(await page.locator('.mw-skins b').count(), 0, 'a name is never markup');
  assert.equal(await page.textContent('.mw-skin-card[data-skin="snowball"] .mw-skin-card-tag'), 'Unlocked at season rank 2');
  await page.click('.mw-skin-card[data-skin="snowball"]');
  assert.equal(await page.isDisabled('.mw-skin-equip'), true, 'not usable');
  await page.dblclick('.mw-skin-card[data-skin="pumpkin-ball"]');
  await page.locator('.mw-skin-status').getByText(`Equipped ${EVIL}.`).waitFor();
  assert.equal(await page.textContent('.mw-skin-equip'), 'Equipped');
  const equip = server.received.find((m) => m.type === 'skinAction' && m.action === 1, { seen: true });
  assert.equal(equip.id, 'pumpkin-ball');
  await page.click('.mw-skin-card[data-skin=""]');
  assert.equal(await page.textContent('.mw-skin-equip'), 'Take the skin off');

  await tab(page, 'look');
  await page.locator('.mw-look-status').getByText('How others see Mira in the arena. A change takes effect the next time Mira enters an arena.').waitFor();
  assert.equal(await page.textContent('.mw-look-card[data-look="jack-o-lantern"] .mw-look-card-label'), '✓ Wearing');
  await page.click('.mw-mage-card[data-mage="female"]');
  assert.equal(await page.textContent('.mw-look-save'), "Wear mage instead of Jack-o'-Lantern");
  await page.click('.mw-look-save');
  await page.locator('.mw-look-status').getByText('Mage saved.').waitFor();
  const mage = server.received.find((m) => m.type === 'appearanceAction' && m.action === 2);
  assert.equal(mage.id, 'female', 'the saved mage is sent again');
});
