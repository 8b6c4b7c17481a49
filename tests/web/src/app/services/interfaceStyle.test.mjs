// The interface style setting, its F10 cycle, what each place shows and what
// the server is told.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../memoryStorage.mjs';
import {
  interfaceStyle, setInterfaceStyle, cycleInterfaceStyle, onInterfaceStyle, isPainted, screenStyle, InterfaceReporter, INTERFACE_STYLES,
} from '../../../../../web/src/app/services/interfaceStyle.js';

let storage;
beforeEach(() => {
  storage = installMemoryStorage();
});
afterEach(() => {
  delete globalThis.location;
});

test('the three styles carry their labels and tips', () => {
  assert.deepEqual(INTERFACE_STYLES.map((s) => [s.id, s.label]), [['classic', 'Classic'], ['modern', 'Modern'], ['hybrid', 'Hybrid']]);
  assert.equal(INTERFACE_STYLES[2].tip, 'The painted screens out of the arena, the Modern HUD in it');
});

test('an unknown stored style reads as classic', () => {
  assert.equal(interfaceStyle(), 'classic');
  storage.items.set('vq.ui', 'fancy');
  assert.equal(interfaceStyle(), 'classic');
  storage.items.set('vq.ui', 'hybrid');
  assert.equal(interfaceStyle(), 'hybrid');
  assert.equal(interfaceStyle({ get: () => 'modern' }), 'modern');
});

test('setting stores the style, remembers painted ones and tells the listeners of changes', () => {
  const heard = [];
  const off = onInterfaceStyle((s) => heard.push(s));
  setInterfaceStyle('nonsense');
  assert.equal(storage.items.has('vq.ui'), false);
  setInterfaceStyle('hybrid');
  setInterfaceStyle('hybrid');
  setInterfaceStyle('modern');
  assert.equal(storage.items.get('vq.ui'), 'modern');
  assert.equal(storage.items.get('vq.uiArt'), 'hybrid');
  assert.deepEqual(heard, ['hybrid', 'modern']);
  off();
});

test('F10 goes from modern to hybrid only when hybrid was the last painted style', () => {
  setInterfaceStyle('modern');
  assert.equal(cycleInterfaceStyle(), 'classic');
  assert.equal(cycleInterfaceStyle(), 'modern');
  setInterfaceStyle('hybrid');
  assert.equal(cycleInterfaceStyle(), 'modern');
  assert.equal(cycleInterfaceStyle(), 'hybrid');
  assert.equal(isPainted(), true);
});

test('the modern page flag wins; F10 then only stores a painted style', () => {
  globalThis.location = { search: '?modern' };
  storage.items.set('vq.ui', 'classic');
  assert.equal(interfaceStyle(), 'modern');
  const heard = [];
  const off = onInterfaceStyle((s) => heard.push(s));
  assert.equal(cycleInterfaceStyle(), 'classic');
  assert.equal(storage.items.get('vq.ui'), 'classic');
  assert.equal(interfaceStyle(), 'modern');
  assert.deepEqual(heard, ['classic']);
  off();
});

test('screen style by place, and the reported mode', () => {
  const cases = [
    ['arena', 'classic', false, 'classic'],
    ['arena', 'hybrid', false, 'modern'],
    ['arena', 'hybrid', true, 'touch'],
    ['arena', 'modern', false, 'modern'],
    ['tavern', 'hybrid', true, 'classic'],
    ['tavern', 'modern', true, 'touch'],
    ['study', 'classic', false, 'classic'],
  ];
  for (const [place, style, touch, mode] of cases) {
    const reporter = new InterfaceReporter({ place: () => place, style: () => style, touch: () => touch });
    assert.equal(reporter.mode(), mode, `${place} ${style} ${touch}`);
  }
});

test('the reporter tells the client signing in and the current one', () => {
  const sent = [];
  const client = (name) => ({ reportUi: (mode) => sent.push([name, mode]) });
  const current = client('current');
  const joining = client('joining');
  let place = 'tavern';
  const reporter = new InterfaceReporter({ current: () => current, place: () => place, style: () => 'hybrid' });
  const done = reporter.signingIn(joining);
  assert.deepEqual(sent, [['joining', 'classic']]);
  place = 'arena';
  reporter.changed();
  assert.deepEqual(sent.slice(1), [['current', 'modern'], ['joining', 'modern']]);
  done();
  reporter.changed();
  assert.deepEqual(sent.slice(3), [['current', 'modern']]);
});
