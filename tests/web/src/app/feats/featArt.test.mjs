import { test } from 'node:test';
import assert from 'node:assert/strict';
import { shrineImageProvider, ultimateGlyphProvider } from '../../../../../web/src/app/feats/featArt.js';

// A shrine pack source whose load ends when the test says so.
function fakeShrine() {
  const listeners = new Set();
  const source = {
    state: 'idle',
    loads: 0,
    icons: {},
    onChange(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    load() {
      source.loads += 1;
      if (source.state === 'idle') source.state = 'loading';
    },
    end(state, icons = {}) {
      source.state = state;
      source.icons = icons;
      for (const l of [...listeners]) l(state);
    },
    listening: () => listeners.size,
  };
  return source;
}

test('shrine icons: wait while the pack loads, tell every waiting cache once, then give the icon', () => {
  const shrine = fakeShrine();
  const provide = shrineImageProvider(shrine, (name) => shrine.icons[name]);
  const told = [];
  const a = () => told.push('a');
  const b = () => told.push('b');
  assert.equal(provide('stonebreaker-64', a), undefined);
  assert.equal(provide('desecrator-64', a), undefined);
  assert.equal(provide('stonebreaker-64', b), undefined);
  assert.equal(shrine.loads, 1, 'one load for all the waiting badges');
  shrine.end('ready', { 'stonebreaker-64': 'canvas' });
  assert.deepEqual(told, ['a', 'b']);
  assert.equal(shrine.listening(), 0, 'the listener is gone once told');
  assert.equal(provide('stonebreaker-64', a), 'canvas');
  assert.equal(provide('desecrator-64', a), null, 'a loaded pack without the icon will not give it');
});

test('shrine icons: a failed pack gives null, so the badge takes its other fall-back', () => {
  const shrine = fakeShrine();
  const provide = shrineImageProvider(shrine, (name) => shrine.icons[name]);
  const told = [];
  assert.equal(provide('stonebreaker-64', () => told.push(1)), undefined);
  shrine.end('failed');
  assert.deepEqual(told, [1]);
  assert.equal(provide('stonebreaker-64', () => told.push(2)), null);
  assert.equal(shrine.loads, 1);
});

test('ultimate glyphs: unknown keys give null; the icon list is asked for once; loaded lists hand over to the image', async () => {
  let loaded = false;
  let loads = 0;
  const listeners = [];
  const asked = [];
  const provide = ultimateGlyphProvider({
    numberOf: (key) => ({ empower: 1, dominion: 6 })[key],
    loaded: () => loaded,
    whenLoaded: (l) => listeners.push(l),
    load: async () => {
      loads += 1;
    },
    art: (number, variant, size) => {
      asked.push([number, variant, size]);
      return `img-${number}-${size}`;
    },
  });
  const told = [];
  assert.equal(provide('no-such', 128, () => told.push('x')), null);
  assert.equal(provide('empower', 128, () => told.push('a')), undefined);
  assert.equal(provide('dominion', 128, () => told.push('b')), undefined);
  await Promise.resolve();
  assert.equal(loads, 1);
  assert.equal(listeners.length, 1);
  loaded = true;
  listeners[0]();
  assert.deepEqual(told, ['a', 'b']);
  assert.equal(provide('dominion', 128, () => {}), 'img-6-128');
  assert.deepEqual(asked, [[6, undefined, 128]]);
});

test('ultimate glyphs: a list that cannot be had is not asked for again by every badge', async () => {
  let loads = 0;
  const provide = ultimateGlyphProvider({
    numberOf: () => 1,
    loaded: () => false,
    whenLoaded: () => {},
    load: async () => {
      loads += 1;
      throw new Error('offline');
    },
    art: () => assert.fail('no image without the list'),
  });
  for (let i = 0; i < 5; i++) assert.equal(provide('empower', 128, () => {}), undefined);
  await new Promise((resolve) => setImmediate(resolve));
  assert.equal(loads, 1);
});
