import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SanctumChoice } from '../../../../../web/src/app/sanctum/sanctumChoice.js';
import { pagingOf } from '../../../../../web/src/app/character/spells/slotRules.js';

const mage = (name, extra = {}) => ({ name, discipline: 'Warden', level: 12, realLevel: 0, ...extra });

// Three alcoves a page over six account slots; the account may hold five.
function sanctum(slots, selected, slotCount = 5) {
  return new SanctumChoice({ slots, slotCount, paging: pagingOf({ visibleSlots: 3, accountSlots: 6 }, 3), selected });
}

test('presses on the alcoves: an empty one asks to create, a filled one chooses, a sealed one does nothing', () => {
  const s = sanctum([mage('Mira'), null, mage('Oren'), mage('Tal')]);
  assert.equal(s.selected, undefined);
  assert.deepEqual(s.pressAlcove(1), { create: 1 });
  assert.equal(s.selected, undefined, 'asking to create chooses nothing');
  assert.deepEqual(s.pressAlcove(2), { selected: 2 });
  assert.equal(s.chosen().name, 'Oren');
  assert.equal(s.turn(1), true);
  assert.deepEqual(s.pressAlcove(0), { selected: 3 }, 'the second page holds slots 3 to 5');
  assert.deepEqual(s.pressAlcove(1), { create: 4 });
  assert.equal(s.pressAlcove(2), undefined, 'slot 5 is past the five the account may hold');
  assert.equal(s.alcove(2).sealed, true);
  assert.equal(s.turn(1), false, 'no page after the last');
  assert.equal(s.page, 1);
});

test('the first choice is kept only when its slot is filled, and the page turns to it', () => {
  assert.equal(sanctum([mage('Mira'), null], 1).selected, undefined);
  const s = sanctum([mage('Mira'), null, null, null, mage('Tal')], 4);
  assert.equal(s.selected, 4);
  assert.equal(s.page, 1);
  assert.deepEqual(s.alcove(1), { slot: 4, sealed: false, d: s.slots[4], hovered: false, selected: true });
  s.hover = 1;
  assert.equal(s.alcove(1).hovered, true);
  s.hover = 2;
  assert.equal(s.alcove(2).hovered, false, 'a sealed alcove never lights');
});

test('entering: a double press or Enter goes in with a playable character only', () => {
  const s = sanctum([mage('Mira'), mage('Arch', { locked: 'Only during the event' }), null]);
  assert.equal(s.enterable(0), 0);
  assert.equal(s.enterable(1), undefined, 'a locked character');
  assert.equal(s.enterable(2), undefined, 'an empty slot');
  assert.equal(s.entering(), undefined, 'nothing chosen');
  s.select(1);
  assert.equal(s.entering(), undefined);
  assert.deepEqual(s.buttons().enter, { disabled: true, title: 'Only during the event' });
  s.select(0);
  assert.equal(s.entering(), 0);
  assert.deepEqual(s.buttons().enter, { disabled: false, title: 'Enter the tavern as Mira' });
});

test('the buttons: pages at either end, Create while a slot below both limits is empty, the page\'s own buttons when offered', () => {
  const full = sanctum([mage('A'), mage('B'), mage('C'), mage('D'), mage('E')]);
  const b = full.buttons({ hall() {}, signOut() {} });
  assert.deepEqual([b.prev.disabled, b.next.disabled, b.create.disabled, b.delete.disabled], [true, false, true, true]);
  assert.deepEqual([b.settings.disabled, b.hall.disabled, b.credits.disabled, b['sign-out'].disabled], [true, false, true, false]);
  full.select(4);
  assert.deepEqual([full.buttons().prev.disabled, full.buttons().next.disabled, full.buttons().delete.disabled], [false, true, false]);
  assert.equal(sanctum([mage('A'), null]).createSlot(), 1);
});

test('keys: arrows to the next filled slot (round the end), pages, Enter unless a control has the focus, Delete asks; the question keeps the keys', () => {
  const s = sanctum([mage('Mira'), null, mage('Oren'), null, mage('Tal')], 0);
  assert.deepEqual(s.key('ArrowRight'), { select: 2 });
  assert.deepEqual(s.key('ArrowLeft'), { select: 4 }, 'round to the last');
  assert.deepEqual(sanctum([null, null]).key('ArrowRight'), { select: undefined }, 'nowhere to go');
  assert.deepEqual(s.key('PageDown'), { turn: 1 });
  assert.deepEqual(s.key('PageUp'), { turn: -1 });
  assert.equal(s.key('Enter'), 'enter');
  assert.equal(s.key('Enter', { focused: true }), undefined);
  assert.equal(s.key('Delete'), 'ask');
  assert.equal(s.key('Delete', { typing: true }), undefined);
  assert.equal(s.key('x'), undefined);
  s.ask();
  assert.equal(s.key('Escape'), 'close');
  assert.equal(s.key('ArrowRight'), 'held');
  assert.equal(s.key('Enter', { typing: true }), 'held');
});

test('the delete question: opened for the chosen character once, confirmed by its name, held while the delete runs', () => {
  const s = sanctum([mage('Mira', { level: 10, realLevel: 24 }), null]);
  assert.equal(s.ask(), undefined, 'nothing chosen, nothing asked');
  s.select(0);
  assert.equal(s.ask(), 'Mira — Warden · Lv 24');
  assert.equal(s.ask(), undefined, 'already open');
  assert.equal(s.confirms('mir'), false);
  assert.equal(s.confirms('  mira '), true);
  s.question.running = true;
  assert.equal(s.confirms('Mira'), false, 'not twice');
  assert.equal(s.closeQuestion(), false, 'not closed under a running delete');
  s.question.running = false;
  assert.equal(s.closeQuestion(), true);
  assert.equal(s.closeQuestion(), false);
});

test('action words and the context line follow the chosen character', () => {
  const action = { label: 'Spells', title: 'The spell book', badge: (slot) => (slot === 0 ? '2' : ''), text: (slot) => (slot === 2 ? { text: 'Study', title: 'Study now', lit: true } : undefined) };
  const s = sanctum([mage('Mira'), null, mage('Oren')]);
  assert.deepEqual(s.actionWords(action), { label: 'Spells', title: 'The spell book', lit: false, disabled: true });
  assert.equal(s.contextLine('', false), undefined);
  s.select(0);
  assert.deepEqual(s.actionWords(action), { label: 'Spells (2)', title: 'The spell book', lit: false, disabled: false });
  s.select(2);
  assert.deepEqual(s.actionWords(action), { label: 'Study', title: 'Study now', lit: true, disabled: false });
  assert.deepEqual(s.contextLine('', false), { lead: 'Oren — character actions' });
  assert.deepEqual(s.contextLine('Seeker', false), { lead: 'Oren — Seeker' });
  assert.deepEqual(s.contextLine('', true), { lead: 'Oren — ', button: 'No title' });
  assert.deepEqual(s.contextLine('Seeker', true), { lead: 'Oren — ', button: 'Seeker' });
});
