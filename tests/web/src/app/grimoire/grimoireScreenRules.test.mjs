import { test } from 'node:test';
import assert from 'node:assert/strict';
import { FigureShelf, cardRects, grimoireKey, tierPips, tileParts } from '../../../../../web/src/app/grimoire/grimoireScreenRules.js';

test('keys: tabs by number and Ctrl+PageUp/Down, Delete on a socket, the turn keys on the appearance tab; fields keep theirs', () => {
  const cases = [
    [{ key: '1' }, 'feats', { action: 'tab-spells' }],
    [{ key: '6' }, 'spells', { action: 'tab-feats' }],
    [{ key: '7' }, 'spells', undefined],
    [{ key: '2', ctrlKey: true }, 'spells', undefined],
    [{ key: '2', altKey: true }, 'spells', undefined],
    [{ key: 'PageDown', ctrlKey: true }, 'spells', { step: 1 }],
    [{ key: 'PageUp', ctrlKey: true }, 'spells', { step: -1 }],
    [{ key: 'PageUp' }, 'spells', undefined],
    [{ key: 'Delete', control: 'socket-4' }, 'spells', { action: 'empty-4' }],
    [{ key: 'Backspace', control: 'socket-12' }, 'spells', { action: 'empty-12' }],
    [{ key: 'Delete', control: 'socket-4' }, 'loadouts', undefined],
    [{ key: 'Delete', control: 'save' }, 'spells', undefined],
    [{ key: ',' }, 'appearance', { action: 'rotate-left' }],
    [{ key: '<' }, 'appearance', { action: 'rotate-left' }],
    [{ key: '.' }, 'appearance', { action: 'rotate-right' }],
    [{ key: '>' }, 'appearance', { action: 'rotate-right' }],
    [{ key: ',' }, 'spells', undefined],
    [{ key: '3', field: true }, 'spells', {}],
    [{ key: 'Delete', field: true, control: 'socket-1' }, 'spells', {}],
  ];
  for (const [key, tab, wanted] of cases) assert.deepEqual(grimoireKey(key, tab), wanted, `${JSON.stringify(key)} on ${tab}`);
});

test('the picker cards share their row: gaps of 4 to 8, every card inside the row', () => {
  const row = [100, 50, 400, 120];
  for (const n of [1, 2, 4, 6]) {
    const rects = cardRects(row, n);
    assert.equal(rects.length, n);
    const last = rects.at(-1);
    assert.ok(Math.abs(last[0] + last[2] - 500) < 1e-9, `${n} cards end at the row's edge`);
    for (let i = 1; i < n; i++) {
      const gap = rects[i][0] - (rects[i - 1][0] + rects[i - 1][2]);
      assert.ok(gap >= 4 - 1e-9 && gap <= 8 + 1e-9, `gap ${gap} with ${n} cards`);
      assert.equal(rects[i][2], rects[0][2]);
    }
    assert.deepEqual([rects[0][0], rects[0][1], rects[0][3]], [100, 50, 120]);
  }
  assert.equal(cardRects(row, 1)[0][2], 400, 'one card takes the row');
  assert.equal(cardRects(row, 2)[0][2], 196, 'two cards leave the widest gap');
  assert.deepEqual(cardRects(row, 0), []);
});

test('a feat tile: small ones carry the name under the mark, medium ones no bar, large ones the description', () => {
  assert.deepEqual(tileParts('s', { fraction: 0.5 }), { name: false, state: false, text: false, under: true, bar: true });
  assert.deepEqual(tileParts('m', { fraction: 0.5 }), { name: true, state: true, text: false, under: false, bar: false });
  assert.deepEqual(tileParts('l', { fraction: 0.5 }), { name: true, state: true, text: true, under: false, bar: true });
  assert.equal(tileParts('l', undefined).bar, false, 'no bar without progress');
  assert.deepEqual([0, 1, 3, 5, 9, 'x', undefined].map(tierPips), [1, 1, 3, 5, 5, 1, 1]);
});

test('figures: asked once per mage, view, tone and palette; none before the index; a failure is kept as no picture', async () => {
  const asked = [];
  const waiting = [];
  let readies = 0;
  const shelf = new FigureShelf(() => { readies += 1; });
  assert.equal(shelf.figure(4, 0, 2), undefined, 'nothing is asked before the index');
  assert.deepEqual(asked, []);
  shelf.make = (...args) => {
    asked.push(args.join('|'));
    return new Promise((resolve, reject) => waiting.push({ resolve, reject }));
  };
  assert.equal(shelf.figure(4, 0, 2), undefined);
  assert.equal(shelf.figure(4, 0, 2), undefined, 'a figure on its way is not asked again');
  assert.equal(shelf.figure(4, 0, 2, 'order'), undefined);
  assert.equal(shelf.figure(5, 0, undefined), undefined);
  assert.deepEqual(asked, ['4|0|2|neutral', '4|0|2|order', '5|0||neutral']);
  waiting[0].resolve({ url: 'blob:a', mirror: true });
  waiting[1].resolve(undefined);
  waiting[2].reject(new Error('bad index'));
  await new Promise((r) => setImmediate(r));
  assert.deepEqual(shelf.figure(4, 0, 2), { url: 'blob:a', mirror: true });
  assert.deepEqual(shelf.figure(4, 0, 2, 'order'), { url: '' }, 'a figure without a picture is not asked again');
  assert.deepEqual(shelf.figure(5, 0), { url: '' });
  assert.equal(readies, 1, 'only a figure with a picture calls for a redraw');
  assert.equal(asked.length, 3);
});
