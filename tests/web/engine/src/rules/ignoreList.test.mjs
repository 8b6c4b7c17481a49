import { afterEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { IgnoreList, parseIgnoreCommand } from '../../../../../web/engine/src/rules/ignoreList.js';
import { installMemoryStorage } from '../../../src/app/memoryStorage.mjs';

const KEY = 'vq.ignore';

afterEach(() => {
  delete globalThis.localStorage;
});

describe('chat commands', () => {
  const cases = [
    ['  /IGNORE  Bob ', { cmd: 'ignore', name: 'Bob' }],
    ['/ignore Sir Bob the Bold', { cmd: 'ignore', name: 'Sir Bob the Bold' }],
    ['/ignore', { cmd: 'ignore-list' }],
    ['/ignore   ', { cmd: 'ignore-list' }],
    ['/unignore', { cmd: 'ignore-list' }],
    ['/UnIgnore zed', { cmd: 'unignore', name: 'zed' }],
    ['/ignore\nBob', { cmd: 'ignore', name: 'Bob' }],
    ['/report', { cmd: 'report', reason: '' }],
    ['/Report  he cheats  ', { cmd: 'report', reason: 'he cheats' }],
    ['/report ' + 'x'.repeat(250), { cmd: 'report', reason: 'x'.repeat(200) }],
    // Counted in characters: the 200th is a two-unit one and stays whole.
    ['/report ' + 'y'.repeat(199) + '😀z', { cmd: 'report', reason: 'y'.repeat(199) + '😀' }],
    ['/ignored', undefined],
    ['/ignore Bob\nhello all', undefined],
    ['/ignore Bob\r\n', undefined],
    ['/report spam\nmore', undefined],
    ['ignore Bob', undefined],
    ['hello /ignore Bob', undefined],
    ['/reports', undefined],
    ['', undefined],
    [undefined, undefined],
  ];
  for (const [text, command] of cases) {
    test(JSON.stringify(text) ?? 'undefined', () => assert.deepEqual(parseIgnoreCommand(text), command));
  }
});

describe('the ignore list', () => {
  test('names are normalised: trimmed and lower-cased', () => {
    const list = new IgnoreList(KEY, installMemoryStorage());
    assert.equal(list.add('Bob'), true);
    assert.equal(list.has('  bob '), true);
    assert.equal(list.add('BOB'), false);
    assert.equal(list.add('   '), false);
    assert.equal(list.has(''), false);
    assert.equal(list.has(undefined), false);
    assert.equal(list.remove(' BoB'), true);
    assert.equal(list.remove('bob'), false);
    assert.equal(list.has('bob'), false);
  });

  test('names are kept in the order added and listed by character codes', () => {
    const store = installMemoryStorage();
    const list = new IgnoreList(KEY, store);
    for (const name of ['zed', 'Émile', '_x', 'amy']) list.add(name);
    assert.equal(store.getItem(KEY), '["zed","émile","_x","amy"]');
    assert.deepEqual(list.list(), ['_x', 'amy', 'zed', 'émile']);
    list.remove('zed');
    assert.equal(store.getItem(KEY), '["émile","_x","amy"]');
    assert.deepEqual(new IgnoreList(KEY, store).list(), ['_x', 'amy', 'émile']);
  });

  test('the limit stops adding until a name is removed', () => {
    const list = new IgnoreList(KEY, installMemoryStorage());
    for (let i = 0; i < 200; i++) assert.equal(list.add(`n${i}`), true);
    assert.equal(list.add('extra'), false);
    assert.equal(list.has('extra'), false);
    list.remove('n7');
    assert.equal(list.add('extra'), true);
    const small = new IgnoreList('other', installMemoryStorage(), 2);
    assert.deepEqual([small.add('a'), small.add('b'), small.add('c')], [true, true, false]);
  });

  test('what the store holds is loaded whole, the limit aside', () => {
    const cases = [
      [JSON.stringify(['a', 3, ' ', 'B', null, ' Cy ']), ['a', 'b', 'cy']],
      [JSON.stringify(Array.from({ length: 250 }, (_, i) => `p${i}`)), 250],
      ['not json', []],
      ['{"0":"a"}', []],
      ['"a"', []],
      [null, []],
    ];
    for (const [stored, expected] of cases) {
      const store = installMemoryStorage();
      if (stored !== null) store.setItem(KEY, stored);
      const list = new IgnoreList(KEY, store);
      if (typeof expected === 'number') {
        assert.equal(list.list().length, expected);
        assert.equal(list.add('one more'), false, 'a full list refuses');
      } else {
        assert.deepEqual(list.list(), expected, String(stored));
      }
    }
  });

  test('a failing store leaves the list working in memory', () => {
    const store = installMemoryStorage();
    store.setItem(KEY, '["kept"]');
    store.broken = true;
    const unread = new IgnoreList(KEY, store);
    assert.deepEqual(unread.list(), []);
    assert.equal(unread.add('bob'), true);
    assert.equal(unread.has('bob'), true);

    store.broken = false;
    const unwritten = new IgnoreList(KEY, store);
    store.broken = true;
    assert.equal(unwritten.add('amy'), true);
    assert.equal(unwritten.remove('kept'), true);
    assert.deepEqual(unwritten.list(), ['amy']);
    store.broken = false;
    assert.equal(store.getItem(KEY), '["kept"]', 'the stored list is as it was');
  });

  test('the store is the page\'s local storage by default, and none without one', () => {
    const store = installMemoryStorage();
    store.setItem(KEY, '["bob"]');
    const list = new IgnoreList(KEY);
    assert.equal(list.has('bob'), true);
    list.add('amy');
    assert.equal(store.getItem(KEY), '["bob","amy"]');

    delete globalThis.localStorage;
    const bare = new IgnoreList(KEY);
    assert.equal(bare.add('zed'), true);
    assert.deepEqual(bare.list(), ['zed']);

    // Storage that the page may not touch throws on access.
    Object.defineProperty(globalThis, 'localStorage', {
      configurable: true,
      get() { throw new Error('access denied'); },
    });
    const denied = new IgnoreList(KEY);
    assert.equal(denied.add('zed'), true);
    assert.equal(denied.has('zed'), true);
  });
});
