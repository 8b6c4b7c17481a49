import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SpellsWorkingCopy } from '../../../../../web/src/app/tavern/tavernSpellsRules.js';

// Spells of the lists the character knows: 1 to 99; 200 and up belong to a
// list it no longer knows.
const castable = (keys) => keys.map((k) => (k > 0 && k < 200 ? k : 0));
const SAVED = [11, 12, 250, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0];

test('a readied spell of a list no longer known is emptied, and Save has something to send', () => {
  const copy = new SpellsWorkingCopy(SAVED, { castable, slots: 8 });
  assert.deepEqual(copy.keys, [11, 12, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
  assert.equal(copy.dirty, true);
  const clean = new SpellsWorkingCopy([11, 12, 13], { castable, slots: 8 });
  assert.equal(clean.dirty, false);
  assert.deepEqual(clean.keys.length, 14);
});

test('the selection starts at the first empty slot (else the first) and returns to the first beyond the slot count', () => {
  assert.equal(new SpellsWorkingCopy(SAVED, { castable, slots: 8 }).selected, 2);
  const full = [1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0];
  assert.equal(new SpellsWorkingCopy(full, { castable, slots: 8 }).selected, 0, 'no empty slot among the eight');
  const copy = new SpellsWorkingCopy(full, { castable, slots: 12 });
  assert.equal(copy.selected, 8);
  copy.settle(6);
  assert.equal(copy.selected, 0, 'slot 8 lies beyond six slots');
  copy.select(4);
  copy.settle(6);
  assert.equal(copy.selected, 4, 'a selection inside the count stays');
  copy.select(9);
  assert.equal(copy.selected, 4, 'a slot beyond the count cannot be selected');
});

test('readying places the spell once and moves on; clearing selects the cleared slot; clear-all says so', () => {
  const copy = new SpellsWorkingCopy([11, 12, 0, 14], { castable, slots: 4 });
  copy.select(0);
  copy.ready(12);
  assert.deepEqual(copy.keys.slice(0, 4), [12, 0, 0, 14], 'the other copy of 12 is emptied');
  assert.equal(copy.selected, 1, 'on to the next empty slot');
  copy.select(3);
  copy.ready(13);
  assert.deepEqual(copy.keys.slice(0, 4), [12, 0, 0, 13]);
  assert.equal(copy.selected, 3, 'no empty slot after the last: the selection stays');
  copy.clear(0);
  assert.deepEqual([copy.keys[0], copy.selected], [0, 0]);
  assert.equal(copy.clearAll(), 'Every readied slot is empty: ready new spells, then Save (or load a loadout).');
  assert.ok(copy.keys.every((k) => k === 0) && copy.dirty);
  copy.take([11, 12, 0, 14]);
  assert.equal(copy.dirty, false, 'taking the saved keys again leaves nothing to save');
});
