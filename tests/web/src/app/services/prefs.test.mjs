import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { prefs } from '../../../../../web/src/app/services/prefs.js';

afterEach(() => {
  delete globalThis.localStorage;
});

test('keys live under "vq." and read back as text', () => {
  const store = new Map();
  globalThis.localStorage = {
    getItem: (k) => (store.has(k) ? store.get(k) : null),
    setItem: (k, v) => store.set(k, String(v)),
    removeItem: (k) => store.delete(k),
  };
  assert.equal(prefs.get('theme'), '');
  prefs.set('theme', 'dark');
  assert.deepEqual([...store], [['vq.theme', 'dark']]);
  assert.equal(prefs.get('theme'), 'dark');
  prefs.set('botFill', false);
  assert.equal(prefs.get('botFill'), 'false');
});

test('storage that fails or is missing reads as empty and ignores writes', () => {
  const broken = () => {
    throw new Error('SecurityError');
  };
  globalThis.localStorage = { getItem: broken, setItem: broken, removeItem: broken };
  assert.equal(prefs.get('user'), '');
  assert.doesNotThrow(() => prefs.set('user', 'Mira'));
  assert.doesNotThrow(() => prefs.remove('user'));
  delete globalThis.localStorage;
  assert.equal(prefs.get('user'), '');
  assert.doesNotThrow(() => prefs.set('user', 'Mira'));
});
