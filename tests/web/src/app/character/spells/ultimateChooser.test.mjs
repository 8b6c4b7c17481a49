import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../../fakeDom.mjs';
import { ultimateCards, ultimateRow } from '../../../../../../web/src/app/character/spells/ultimateChooser.js';

function page(t) {
  const p = installFakeDom();
  // The icon manifest is not served here: the icons stay glyphs.
  const fetchBefore = globalThis.fetch;
  globalThis.fetch = () => Promise.reject(new Error('offline'));
  t.after(() => {
    globalThis.fetch = fetchBefore;
    p.remove();
  });
  return p;
}

const cardsOf = (el) => el.querySelectorAll('button.ult-card');

test('a character below the second ultimate\'s level: that card locked and titled with its level', (t) => {
  page(t);
  const chosen = [];
  const el = ultimateCards({ cls: 0, level: 4, choice: 0, onChoose: (c) => chosen.push(c) });
  const [first, second] = cardsOf(el);
  assert.equal(first.getAttribute('aria-pressed'), 'true');
  assert.equal(first.classList.contains('on'), true);
  assert.equal(first.disabled, false, 'the readied card stays enabled');
  assert.equal(second.classList.contains('locked'), true);
  assert.equal(second.disabled, true);
  assert.ok(second.getAttribute('title').startsWith('Cataclysm - Known from level 5\n'), second.getAttribute('title'));
  assert.ok(second.querySelector('.uc-title').textContent.endsWith(' · Known from level 5 · locked'));
  second.click();
  first.click();
  assert.deepEqual(chosen, [], 'neither a locked nor the readied card chooses');

  const ready = ultimateCards({ cls: 0, level: 5, choice: 0, onChoose: (c) => chosen.push(c) });
  cardsOf(ready)[1].click();
  assert.deepEqual(chosen, [1], 'an unlocked card chooses its class index');
});

test('a locked context disables every card but the readied one and says why', (t) => {
  page(t);
  const chosen = [];
  const el = ultimateCards({ cls: 3, level: 30, choice: 1, locked: 'Not inside an arena.', onChoose: (c) => chosen.push(c) });
  assert.deepEqual([...cardsOf(el)].map((b) => b.disabled), [true, false]);
  assert.ok(el.querySelector('p.muted').textContent.endsWith(' Not inside an arena.'));
  assert.ok(cardsOf(el)[0].getAttribute('title').endsWith('\nNot inside an arena.'));
  cardsOf(el)[0].click();
  assert.deepEqual(chosen, []);
});

test('an Arch Magus sees only the readied card and the select of every ultimate', (t) => {
  page(t);
  const chosen = [];
  // Choice 16 + id names any ultimate; 16 + 8 is Dominion.
  const el = ultimateCards({ cls: 4, level: 50, choice: 24, onChoose: (c) => chosen.push(c) });
  const cards = cardsOf(el);
  assert.equal(cards.length, 1);
  assert.equal(cards[0].dataset.ult ?? cards[0].getAttribute('data-ult'), '8');
  assert.ok(cards[0].getAttribute('title').startsWith('Mnw: Dominion - Known from level 5'));
  const select = el.querySelector('select.ult-god-select');
  assert.equal(select.getAttribute('aria-label'), 'Ready any ultimate (Arch Magus)');
  assert.equal(select.querySelectorAll('option').length, 12);
  assert.equal(select.value, '8');
  select.value = '1';
  select.dispatchEvent(new Event('change'));
  assert.deepEqual(chosen, [0], 'Empower is the first of the Arch Magus\'s own pair');
  select.value = '12';
  select.dispatchEvent(new Event('change'));
  assert.deepEqual(chosen, [0, 28], 'another class\'s ultimate goes by id');
});

const swapsOf = (el) => el.querySelectorAll('button.ult-swap');

test('the row: only the unlocked ultimates as buttons, the next one named with its level', (t) => {
  page(t);
  const chosen = [];
  const el = ultimateRow({ cls: 0, level: 4, choice: 0, onChoose: (c) => chosen.push(c) });
  assert.equal(el.classList.contains('ult-row'), true);
  const swaps = swapsOf(el);
  assert.equal(swaps.length, 1);
  assert.equal(swaps[0].getAttribute('data-ult'), '1');
  assert.equal(swaps[0].getAttribute('aria-pressed'), 'true');
  assert.ok(swaps[0].classList.contains('on'));
  assert.ok(swaps[0].textContent.endsWith('Empower · readied'), swaps[0].textContent);
  assert.ok(swaps[0].getAttribute('title').endsWith(' (readied)'));
  assert.equal(el.querySelector('.ult-row-items .ult-next').textContent, 'Cataclysm: known from level 5');
  assert.equal(el.querySelector('p.muted').textContent, 'Swapping keeps your charge.');
  swaps[0].click();
  assert.deepEqual(chosen, [], 'the readied one is not chosen again');

  const both = ultimateRow({ cls: 0, level: 5, choice: 0, onChoose: (c) => chosen.push(c) });
  assert.equal(both.querySelector('.ult-next'), null, 'nothing left to unlock');
  const other = swapsOf(both)[1];
  assert.ok(other.getAttribute('title').endsWith(' - click to ready it (the charge is kept)'));
  assert.equal(other.getAttribute('aria-pressed'), 'false');
  other.click();
  assert.deepEqual(chosen, [1]);
});

test('a locked row disables all but the readied button and shows why instead of the charge line', (t) => {
  page(t);
  const chosen = [];
  const el = ultimateRow({ cls: 3, level: 30, choice: 1, locked: 'Wait for the match to end.', onChoose: (c) => chosen.push(c) });
  assert.deepEqual([...swapsOf(el)].map((b) => b.disabled), [true, false]);
  assert.ok(swapsOf(el)[0].getAttribute('title').endsWith('\nWait for the match to end.'));
  assert.equal(el.querySelector('p.muted').textContent, 'Wait for the match to end.');
  swapsOf(el)[0].click();
  assert.deepEqual(chosen, []);
});

test('an Arch Magus row holds the readied glyph and the select, no buttons; a lock disables the select', (t) => {
  page(t);
  const chosen = [];
  const el = ultimateRow({ cls: 4, level: 50, choice: 24, onChoose: (c) => chosen.push(c) });
  assert.equal(swapsOf(el).length, 0);
  assert.equal(el.querySelectorAll('.us-glyph').length, 1);
  const select = el.querySelector('select.ult-god-select');
  assert.equal(select.value, '8');
  select.value = '12';
  select.dispatchEvent(new Event('change'));
  assert.deepEqual(chosen, [28]);

  const locked = ultimateRow({ cls: 4, level: 50, choice: 24, locked: 'Not now.', onChoose: (c) => chosen.push(c) });
  const lockedSelect = locked.querySelector('select.ult-god-select');
  assert.equal(lockedSelect.disabled, true);
  lockedSelect.value = '12';
  lockedSelect.dispatchEvent(new Event('change'));
  assert.deepEqual(chosen, [28], 'a locked select chooses nothing');
});

test('keys typed in the select stay out of the game', (t) => {
  page(t);
  const el = ultimateRow({ cls: 4, level: 50, choice: 24, onChoose() {} });
  const select = el.querySelector('select.ult-god-select');
  const heard = [];
  el.addEventListener('keydown', () => heard.push('row'));
  const key = new Event('keydown', { bubbles: true });
  select.dispatchEvent(key);
  assert.deepEqual(heard, []);
});
