import { test } from 'node:test';
import assert from 'node:assert/strict';
import { droppedSpell, slotKeys } from '../../../../../../web/src/app/character/spells/readiedTab.js';

test('a dropped drag readies only a whole number the character may ready', () => {
  const known = new Set([12, 433]);
  const table = [
    ['12', 12],
    [' 433 ', 433],
    ['13', undefined],
    ['12.0', undefined],
    ['-12', undefined],
    ['1e1', undefined],
    ['<b>12</b>', undefined],
    ['javascript:12', undefined],
    ['', undefined],
    [undefined, undefined],
    ['1234567', undefined],
  ];
  for (const [text, spell] of table) assert.equal(droppedSpell(text, known), spell, JSON.stringify(text));
});

test('a slot\'s key label is the first key bound to it, or "none"', () => {
  const binds = { slot0: ['Digit1', 'KeyQ'], slot1: [], slot2: ['Numpad3'], slot12: ['BracketLeft'] };
  const labels = slotKeys(binds);
  assert.equal(labels.length, 14);
  assert.deepEqual(labels.slice(0, 4), ['1', 'none', 'Num 3', 'none']);
  assert.equal(labels[12], '[');
});

test('an Arch Magus: every list grouped under its class, the GM lists last with their note; research is a note', async (t) => {
  const { installFakeDom } = await import('../../fakeDom.mjs');
  const { readiedTab } = await import('../../../../../../web/src/app/character/spells/readiedTab.js');
  const { researchTab } = await import('../../../../../../web/src/app/spellbook/researchTab.js');
  const { SpellBook } = await import('../../../../../../web/engine/src/game/spells/spellBook.js');
  const { spellFile } = await import('../../../../engine/src/spellFileFixture.mjs');
  const page = installFakeDom();
  const fetchBefore = globalThis.fetch;
  globalThis.fetch = () => Promise.reject(new Error('offline'));
  t.after(() => {
    globalThis.fetch = fetchBefore;
    page.remove();
  });
  const book = new SpellBook(spellFile({
    spells: { 10: {}, 11: {}, 50: {}, 90: {}, 91: {} },
    lists: { 1: { name: 'Fire', levels: [10, 11] }, 5: { name: 'Wards', levels: [50] }, 9: { name: 'Godly Gifts', levels: [90, 91] } },
    classLists: { thaumaturge: [1], votary: [5] },
  }));
  const arch = { class: 4, level: 50, lists: [], listLevels: [] };
  const el = readiedTab({ book, character: arch, keys: Array(14).fill(0), selected: 0, slots: 14, binds: {} });
  const headings = el.querySelectorAll('section.mw-known-group h3').map((h) => h.textContent);
  assert.deepEqual(headings, ['Elementalist', 'Warden', 'GM lists - 1 lists no class has (Godly Gifts, the [Debug], [Premium] and [Beta] copies...), for testing']);
  assert.equal(el.querySelectorAll('button.mw-known-chip').length, 5, 'each spell once');
  assert.ok(el.querySelector('p.mw-readied-hint').textContent.endsWith(' Your Memory gives you 14 slots.'));
  assert.equal(el.querySelectorAll('div.mw-readied-slot')[0].querySelector('span.mw-slot-key').textContent, 'none');
  const research = researchTab({ book, character: arch, stored: [], levels: [] });
  assert.equal(research.textContent, 'An Arch Magus knows every spell of the four classes and of the GM lists (2 + 1 lists, researched to the end): ready any of them on the Readied spells tab.');
});

test('a readied slot: its button selects it and says which is selected; Clear stands beside it, not inside a control', async (t) => {
  const { installFakeDom } = await import('../../fakeDom.mjs');
  const { readiedTab } = await import('../../../../../../web/src/app/character/spells/readiedTab.js');
  const { SpellBook } = await import('../../../../../../web/engine/src/game/spells/spellBook.js');
  const { spellFile } = await import('../../../../engine/src/spellFileFixture.mjs');
  const page = installFakeDom();
  t.after(() => page.remove());
  const book = new SpellBook(spellFile({ spells: { 10: {}, 11: {} }, lists: { 1: { name: 'Fire', levels: [10, 11] } }, classLists: { thaumaturge: [1] } }));
  const calls = [];
  const el = readiedTab({
    book, character: { class: 0, level: 7, lists: [1], listLevels: [2] }, keys: [10, 0, ...Array(12).fill(0)], selected: 1, slots: 12, binds: {},
    onSelect: (i) => calls.push(['select', i]), onClear: (i) => calls.push(['clear', i]),
  });
  const slots = el.querySelectorAll('div.mw-readied-slot');
  const [first, second] = slots.map((s) => s.querySelector('button.mw-slot-pick'));
  assert.deepEqual([first.getAttribute('aria-pressed'), second.getAttribute('aria-pressed')], ['false', 'true']);
  for (const slot of slots) {
    assert.equal(slot.getAttribute('role'), null, 'the slot itself is no control');
    assert.equal(slot.querySelectorAll('button.mw-slot-pick button').length, 0, 'no control inside the slot\'s button');
  }
  first.dispatchEvent(new Event('click', { bubbles: true }));
  slots[0].querySelector('button.mw-slot-clear').dispatchEvent(new Event('click', { bubbles: true }));
  assert.deepEqual(calls, [['select', 0], ['clear', 0]], 'Clear empties the slot without selecting it');
});
