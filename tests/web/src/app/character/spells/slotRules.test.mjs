import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  alcoveWords, createTarget, enterTitle, firstSelection, lockedReason, nextFilled, pageOf, pagingOf, slotAt, slotDescriptor,
} from '../../../../../../web/src/app/character/spells/slotRules.js';

const mira = { name: 'Mira', class: 2, level: 7 };
const client = (fields = {}) => ({ godLocked: () => false, godFromEventOnly: false, ...fields });

test('a slot descriptor: class names, levels, the figure key of the mage and a lock', () => {
  const table = [
    // [record, figure, figure name]
    [{ ...mira, model: 0 }, 'archmage', 'Wandering Archmage'],
    [{ ...mira, model: 3 }, 'rune-weaver', 'Rune-Weaver'],
    [{ ...mira, mage: 3 }, 'warden', 'Hooded Sentinel'],
    [{ ...mira, mage: 4, model: 3 }, 'seer', 'Ash Seer'],
    [{ ...mira, mage: 5 }, 'archmage', 'Ember Sage'],
  ];
  for (const [record, figure, figureName] of table) {
    const d = slotDescriptor(record, client());
    assert.deepEqual([d.name, d.discipline, d.short, d.level, d.figure, d.figureName, d.locked], ['Mira', 'Mindweaver', 'Mnw', 7, figure, figureName, undefined]);
  }
  assert.equal(slotDescriptor(null, client()), null);
  assert.equal(slotDescriptor({ ...mira, tone: 5 }, client()).tone, 'warm-brown');
});

test('a locked Arch Magus: the event text, or the permission text', () => {
  const god = { name: 'Zed', class: 4, level: 30 };
  assert.equal(lockedReason(god, client({ godLocked: (c) => c === 4, godFromEventOnly: true })),
    'Locked until the next Arch Magus Arena event (kept; it plays again while one runs)');
  assert.equal(lockedReason(god, client({ godLocked: (c) => c === 4, godFromEventOnly: false })),
    'an Arch Magus character needs the Arch Magus tester permission or an Arch Magus Arena event: it is kept, locked, until the next Arch Magus Arena event (or until an administrator grants the permission)');
  assert.equal(lockedReason(god, client()), undefined);
});

test('the first selection: remembered, then last entered, then the first filled slot', () => {
  const slots = [null, mira, null, mira, null, null, null, null];
  const table = [
    [3, 1, 3],
    [2, 1, 1],
    [undefined, 3, 3],
    [undefined, undefined, 1],
    [5, 6, 1],
  ];
  for (const [remembered, last, selected] of table) assert.equal(firstSelection(slots, remembered, last), selected);
  assert.equal(firstSelection(new Array(8).fill(null), 0, 0), undefined);
});

test('moving the selection wraps through the filled slots, across pages', () => {
  const slots = [mira, null, null, mira, null, mira, null, null];
  assert.equal(nextFilled(slots, 3, 1), 5, 'from the last filled slot of page one to the next page');
  assert.equal(nextFilled(slots, 5, 1), 0, 'wrapping');
  assert.equal(nextFilled(slots, 0, -1), 5);
  assert.equal(nextFilled(slots, undefined, 1), 0);
  assert.equal(nextFilled(slots, undefined, -1), 5);
  assert.equal(nextFilled(new Array(8).fill(null), 0, 1), undefined);
});

test('pages of alcoves', () => {
  const table = [
    // [paging, alcoves, visible, accountSlots, pages]
    [{ visibleSlots: 4, accountSlots: 8 }, 4, 4, 8, 2],
    [{}, 4, 4, 4, 1],
    [{ visibleSlots: 4, accountSlots: 2 }, 4, 4, 4, 1],
    [{ visibleSlots: 3, accountSlots: 8 }, 4, 3, 8, 3],
  ];
  for (const [layout, alcoves, visible, accountSlots, pages] of table) {
    assert.deepEqual(pagingOf(layout, alcoves), { visible, accountSlots, pages }, JSON.stringify(layout));
  }
  const paging = pagingOf({ visibleSlots: 4, accountSlots: 8 }, 4);
  assert.deepEqual([slotAt(paging, 1, 2), pageOf(paging, 5), pageOf(paging, undefined)], [6, 1, 0]);
});

test('"create" takes the first empty slot below the smaller limit', () => {
  const full = new Array(8).fill(mira);
  assert.equal(createTarget(new Array(8).fill(null), 8, 8), 0);
  assert.equal(createTarget([mira, null, mira], 8, 8), 1);
  assert.equal(createTarget([mira, mira, mira, mira, null], 8, 4), undefined, 'beyond the account\'s slots');
  assert.equal(createTarget(full, 8, 8), undefined);
});

test('the words of an alcove', () => {
  const d = slotDescriptor({ name: 'Mira', class: 0, level: 10, realLevel: 24 }, client());
  const words = alcoveWords(d, { slot: 2, seasonLine: 'Season 3 · Rank 4' });
  assert.deepEqual(words.lines, ['Elementalist · Lv 10 (24)', 'Ele · Lv 10 (24)', 'Lv 10 (24)']);
  assert.equal(words.label, 'Mira, Elementalist, level 10');
  assert.equal(words.title, 'Select Mira (double-click to enter)\nLevel-synced: playing as level 10 (real level 24); changed with Play as\nSeason 3 · Rank 4');

  const locked = { ...slotDescriptor({ name: 'Zed', class: 4, level: 30 }, client()), locked: 'Locked until later' };
  assert.equal(alcoveWords(locked, {}).label, 'Zed, Arch Magus, level 30 (Locked until later)');
  assert.equal(alcoveWords(locked, {}).title, 'Locked until later');
  assert.equal(enterTitle(locked), 'Locked until later');
  assert.equal(enterTitle(d), 'Enter the tavern as Mira');
  assert.equal(enterTitle(null), 'Choose a mage first');

  assert.deepEqual(alcoveWords(null, { sealed: false }), { name: 'Empty', lines: ['Create a mage'], label: 'Empty alcove: create a mage', title: 'Create a mage here' });
  assert.deepEqual(alcoveWords(d, { sealed: true }).label, 'Sealed alcove');
});
