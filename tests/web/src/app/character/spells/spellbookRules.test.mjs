import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  castableKeys, companionChat, companionChoice, defaultTab, firstSelected, keysOf, loadoutView, nextEmptySlot, readySpell,
  slotCount, workingCharacter,
} from '../../../../../../web/src/app/character/spells/spellbookRules.js';
import { SpellBook } from '../../../../../../web/engine/src/game/spells/spellBook.js';
import { defaultStatRules } from '../../../../../../web/engine/src/rules/progressionRules.js';
import { spellFile } from '../../../../engine/src/spellFileFixture.mjs';

const keys = (...filled) => {
  const out = Array(14).fill(0);
  for (const [slot, spell] of filled) out[slot] = spell;
  return out;
};

test('readying a spell already in slot 3 into slot 7 empties slot 3; the next empty slot after 7 follows', () => {
  const before = keys([0, 10], [3, 12], [7, 0], [8, 14]);
  const after = readySpell(before, 7, 12);
  assert.deepEqual(after, keys([0, 10], [7, 12], [8, 14]));
  assert.equal(after.length, 14);
  assert.equal(nextEmptySlot(after, 7, 12), 9, 'slot 8 is filled, 9 is the first empty one after 7');
  assert.equal(nextEmptySlot(keys(...[...Array(12)].map((_, i) => [i, 20 + i])), 5, 12), -1, 'none before the end');
  assert.equal(nextEmptySlot(after, 7, 9), -1, 'the end is not counted');
  // A short list is filled up to the fourteen keys.
  assert.deepEqual(readySpell([5], 2, 7), keys([0, 5], [2, 7]));
});

test('the working character carries the server\'s extra picks, and the tab a screen opens on', () => {
  // Level 10 with one list at 5 (two picks spent): 10 allowed, 8 left by the
  // rule; the server counts 9 left, so one bonus pick.
  const record = { class: 0, level: 10, lists: [1, 0], listLevels: [5, 0], spellPicks: 9, statPoints: 0 };
  const working = workingCharacter(record, [7, 0]);
  assert.deepEqual(working, { level: 10, lists: [1, 0], listLevels: [7, 0], bonusPicks: 1, class: 0 });
  const table = [
    [{ ...record }, 'lists'],
    [{ ...record, spellPicks: 0, listLevels: [21, 0], statPoints: 3 }, 'stats'],
    [{ ...record, spellPicks: 0, listLevels: [21, 0], statPoints: 0 }, 'ready'],
    [{ class: 4, level: 50, spellPicks: 0, statPoints: 0 }, 'ready'],
  ];
  for (const [c, tab] of table) assert.equal(defaultTab(c), tab, JSON.stringify(c));
});

test('an Arch Magus opens on its readied spells whatever picks or stat points its record shows', () => {
  const arch = { class: 4, level: 50, lists: [1, 0], listLevels: [5, 0] };
  const table = [
    [{ ...arch, spellPicks: 9, statPoints: 0 }, 'ready'],
    [{ ...arch, spellPicks: 0, statPoints: 7 }, 'ready'],
    [{ ...arch, spellPicks: 9, statPoints: 7 }, 'ready'],
    [{ ...arch, class: 0, spellPicks: 9, statPoints: 7 }, 'lists'],
    [{ ...arch, class: 0, spellPicks: 0, listLevels: [21, 0], statPoints: 7 }, 'stats'],
  ];
  for (const [c, tab] of table) assert.equal(defaultTab(c), tab, JSON.stringify(c));
});

test('readied slots: 12, one more from memory 120 and 160 while stat effects are on; the first empty slot selected', () => {
  const stats = (memory) => Array.from({ length: 10 }, (_, i) => (i === 2 ? memory : 80));
  assert.equal(slotCount(stats(119), defaultStatRules), 12);
  assert.equal(slotCount(stats(120), defaultStatRules), 13);
  assert.equal(slotCount(stats(200), defaultStatRules), 14);
  assert.equal(slotCount(stats(200), { ...defaultStatRules, enabled: false }), 12);
  assert.equal(firstSelected(keys([0, 1], [1, 2]), 12), 2);
  assert.equal(firstSelected(keys(...[...Array(12)].map((_, i) => [i, 1 + i])), 12), 0, 'all full: slot 0');
});

test('keys the book no longer lets the character cast leave their slots', () => {
  const book = new SpellBook(spellFile({ spells: { 10: {}, 11: {}, 12: {} }, lists: { 1: { levels: [10, 11, 12] } }, classLists: { thaumaturge: [1] } }));
  const c = workingCharacter({ class: 0, level: 2, lists: [1], listLevels: [3] });
  // 12 sits at list level 3, above the character's level 2; 99 is no spell.
  assert.deepEqual(castableKeys(keys([0, 10], [1, 12], [2, 99], [3, 11]), book, c), keys([0, 10], [3, 11]));
  assert.deepEqual(keysOf([{ spell: 4 }, 5, { spell: -1 }, null, { spell: 2.5 }]), keys([0, 4], [1, 5]));
});

test('loadouts as the cards read them: empty ones are null, 255 is none active', () => {
  const filled = { name: 'Fire', keys: [{ spell: 5 }, ...Array(13).fill({ spell: 0 })] };
  const blank = { name: '', keys: Array(14).fill({ spell: 0 }) };
  const view = loadoutView({ loadouts: [filled, blank, null], active: 255, note: 'ok' });
  assert.deepEqual(view.loadouts, [{ name: 'Fire', keys: keys([0, 5]) }, null, null, null]);
  assert.equal(view.active, -1);
  assert.equal(loadoutView({ loadouts: [filled], active: 0 }).active, 0);
  assert.equal(loadoutView({ loadouts: [filled], active: 1 }).active, -1, 'an active index on an empty loadout is none');
  assert.equal(loadoutView(undefined), undefined, 'no state yet');
});

test('the companion byte: the open forms, the chosen one, and the chat line built only from fixed names', () => {
  assert.equal(companionChoice(0x00), undefined, 'no form open');
  assert.equal(companionChoice(0x50), undefined, 'more forms than exist');
  const two = companionChoice(0x22);
  assert.deepEqual(two.open.map((f) => f.key), ['wolf', 'bear']);
  assert.equal(two.chosen, 'bear');
  assert.equal(two.strongest, 'Spirit Bear');
  const strongest = companionChoice(0x40);
  assert.equal(strongest.chosen, undefined);
  assert.equal(strongest.strongest, 'Heartwood Colossus');
  assert.equal(companionChoice(0x25).chosen, undefined, 'a pick beyond the open forms is none');
  const table = [
    ['bear', 3, '/companion bear 3'],
    [undefined, 0, '/companion best 0'],
    ['', 7, '/companion best 7'],
    ['colossus', 1, '/companion colossus 1'],
    ['wolf; /kick all', 1, undefined],
    ['dragon', 1, undefined],
    ['wolf', '1 extra', undefined],
    ['wolf', -1, undefined],
  ];
  for (const [form, slot, line] of table) assert.equal(companionChat(form, slot), line, `${form} ${slot}`);
});
