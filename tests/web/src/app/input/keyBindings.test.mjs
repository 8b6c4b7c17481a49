// The key-binding model over a memory storage: stored bindings in both
// formats, binding and refusing keys, conflicts, labels, the key look
// settings and the mouse up/down lock.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../memoryStorage.mjs';

let storage;
let fresh = 0;
beforeEach(() => {
  storage = installMemoryStorage();
});
// Each test gets a model that has not yet read the storage.
const load = () => import(`../../../../../web/src/app/input/keyBindings.js?fresh=${++fresh}`);
const stored = () => JSON.parse(storage.items.get('vq.keys'));

test('stored bindings: both formats, untrusted codes and shared keys', async () => {
  const { parseKeyBindings, layoutDefaultKeys } = await load();
  const standard = layoutDefaultKeys('standard');
  const cases = [
    { name: 'nothing stored', text: '', layout: 'standard', expect: {} },
    { name: 'not JSON', text: '{cast', layout: 'standard', expect: {} },
    { name: 'an array', text: '["KeyG"]', layout: 'standard', expect: {} },
    {
      name: 'the older format puts the cast on the left button and drops mouse buttons elsewhere',
      text: '{"cast":["KeyG"],"jump":["Mouse1"]}', layout: 'standard', expect: { cast: ['Mouse0', 'KeyG'], jump: [] },
    },
    {
      name: 'the current format keeps mouse buttons where they were put',
      text: '{"v":2,"jump":["Mouse1"],"cast":["KeyG"]}', layout: 'standard', expect: { jump: ['Mouse1'], cast: ['KeyG'] },
    },
    {
      name: 'fixed keys, junk and mouse buttons past the fifth are dropped; at most two stay',
      text: JSON.stringify({ v: 2, forward: ['Escape', 'KeyL', 'Mouse7', 'Key W', 7, 'Unidentified', 'x'.repeat(40), 'KeyI', 'KeyI', 'KeyO', 'KeyU'] }),
      layout: 'standard', expect: { forward: ['KeyI', 'KeyO'], matchInfo: [] },
    },
    {
      name: 'a key on two actions stays on the one the stored object names',
      text: '{"v":2,"use":["KeyF"]}', layout: 'standard', expect: { use: ['KeyF'], cast: ['Mouse0'] },
    },
    {
      name: 'with both named, the earlier action keeps it',
      text: '{"v":2,"use":["KeyQ"],"ultimate":["KeyQ","KeyG"]}', layout: 'standard', expect: { ultimate: ['KeyQ', 'KeyG'], use: [] },
    },
    {
      name: 'the classic layout starts from its own defaults',
      text: '{"v":2,"p":"classic"}', layout: 'classic', expect: layoutDefaultKeys('classic'),
    },
    { name: 'an unknown layout reads as standard', text: '{"v":2,"p":"dvorak"}', layout: 'standard', expect: {} },
  ];
  for (const c of cases) {
    const { binds, layout } = parseKeyBindings(c.text);
    assert.equal(layout, c.layout, c.name);
    const base = layout === 'standard' ? standard : layoutDefaultKeys('classic');
    assert.deepEqual(binds, { ...base, ...c.expect }, c.name);
  }
});

test('binding: E taken from use, refusals, boxes and the cut to two, the argument unchanged', async () => {
  const { bindKey, unbindKey, layoutDefaultKeys } = await load();
  const binds = layoutDefaultKeys('standard');
  const before = structuredClone(binds);
  const took = bindKey(binds, 'cast', 1, 'KeyE');
  assert.deepEqual(took, { ok: true, binds: { ...binds, cast: ['Mouse0', 'KeyE'], use: [] }, took: 'use' });
  assert.deepEqual(binds, before, 'the bindings given are not changed');

  const refusals = [
    ['Escape', 'Escape is fixed (close menus).'],
    ['KeyR', 'R is fixed (always run).'],
    ['F1', 'F1 is fixed (settings (Modern: the Config menu)).'],
    ['Mouse5', 'That mouse button cannot be bound.'],
    ['Unidentified', 'That key cannot be bound.'],
    ['Intl-Ro', 'That key cannot be bound.'],
    ['', 'That key cannot be bound.'],
  ];
  for (const [code, reason] of refusals) assert.deepEqual(bindKey(binds, 'jump', 0, code), { ok: false, reason }, code);

  // A box that exists is replaced; past the end the key is appended, and
  // only two stay.
  assert.deepEqual(bindKey(binds, 'forward', 0, 'KeyO').binds.forward, ['KeyO', 'ArrowUp']);
  assert.deepEqual(bindKey(binds, 'forward', 5, 'KeyO').binds.forward, ['KeyW', 'ArrowUp']);
  assert.deepEqual(bindKey(binds, 'jump', 5, 'KeyO').binds.jump, ['Space', 'KeyO']);
  // Re-binding a key the action already has moves it to the box.
  assert.deepEqual(bindKey(binds, 'forward', 1, 'KeyW').binds.forward, ['ArrowUp', 'KeyW']);
  assert.equal(bindKey(binds, 'forward', 1, 'KeyW').took, undefined);

  assert.deepEqual(unbindKey(binds, 'cast', 0).cast, ['KeyF']);
  assert.deepEqual(unbindKey(binds, 'cast', 4).cast, ['Mouse0', 'KeyF']);
});

test('saving writes only what differs from the layout, and tells the listeners', async () => {
  const m = await load();
  const heard = [];
  const off = m.onKeyBindings((b) => heard.push(b));
  const defaults = m.layoutDefaultKeys('standard');
  m.saveKeyBindings({ ...defaults, jump: ['KeyJ'] }, 'standard');
  assert.deepEqual(stored(), { jump: ['KeyJ'], v: 2 });
  assert.deepEqual(m.keyBindings().jump, ['KeyJ']);
  m.saveKeyBindings(defaults, 'standard');
  assert.equal(storage.items.has('vq.keys'), false);
  m.saveKeyBindings(m.layoutDefaultKeys('classic'), 'classic');
  assert.deepEqual(stored(), { v: 2, p: 'classic' });
  assert.equal(m.keyLayout(), 'classic');
  assert.equal(heard.length, 3);
  off();
  m.resetKeyBindings();
  assert.equal(heard.length, 3, 'an unsubscribed listener hears nothing more');
  assert.equal(m.bindingsAreDefault(m.keyBindings(), 'classic'), true);
  assert.equal(m.bindingsAreDefault(m.keyBindings(), 'standard'), false);

  // What was saved comes back in a fresh page.
  storage.items.set('vq.keys', JSON.stringify({ v: 2, p: 'classic', jump: ['KeyJ'] }));
  const again = await load();
  assert.equal(again.keyLayout(), 'classic');
  assert.deepEqual(again.keyBindings().jump, ['KeyJ']);
  assert.deepEqual(again.keyBindings().use, ['Space', 'KeyE']);
});

test('conflicts list shared and fixed keys; the question helpers read the bindings', async () => {
  const { keyConflicts, layoutDefaultKeys, actionForCode, actionHeld } = await load();
  const binds = { ...layoutDefaultKeys('standard'), jump: ['Space', 'KeyE'], torch: ['KeyH'] };
  assert.deepEqual(keyConflicts(binds), [{ code: 'KeyE', actions: ['jump', 'use'] }, { code: 'KeyH', actions: ['torch'] }]);
  assert.equal(actionForCode(binds, 'KeyE'), 'jump');
  assert.equal(actionForCode(binds, 'KeyZ'), undefined);
  assert.equal(actionHeld(binds, 'forward', new Set(['ArrowUp'])), true);
  assert.equal(actionHeld(binds, 'forward', new Set(['KeyS'])), false);
});

test('key labels, binding texts and the slot labels', async () => {
  const { keyLabel, bindingText, slotKeyLabels, layoutDefaultKeys } = await load();
  const labels = [
    ['KeyQ', 'Q'], ['Digit7', '7'], ['Numpad4', 'Num 4'], ['NumpadEnter', 'Num Enter'], ['ShiftRight', 'Right Shift'],
    ['ArrowLeft', '←'], ['Backquote', '`'], ['Backslash', '\\'], ['Mouse3', 'Mouse back'], ['Mouse0', 'Left click'],
    ['F7', 'F7'], ['Escape', 'Escape'], ['IntlRo', 'IntlRo'],
  ];
  for (const [code, label] of labels) assert.equal(keyLabel(code), label, code);
  const binds = { ...layoutDefaultKeys('standard'), slot3: [], slot12: ['Numpad1'] };
  assert.equal(bindingText(binds, 'cast'), 'Left click / F');
  assert.equal(bindingText(binds, 'lookUp'), '-');
  assert.deepEqual(slotKeyLabels(binds), ['1', '2', '3', '', '5', '6', '7', '8', '9', '0', '-', '=', 'Num 1', ']']);
});

test('the key look speed and step read, snap and store', async () => {
  const m = await load();
  const rates = [['', 60], ['abc', 60], ['-5', 60], ['0', 60], ['7', 15], ['44.6', 45], ['500', 120]];
  for (const [text, rate] of rates) {
    storage.items.set('vq.keys.lookRate', text);
    assert.equal(m.lookRate(), rate, `rate ${text}`);
  }
  const heard = [];
  m.onKeyLook((s) => heard.push(s));
  assert.equal(m.setLookRate(90), 90);
  assert.equal(storage.items.get('vq.keys.lookRate'), '90');
  assert.equal(m.setLookRate(60), 60);
  assert.equal(storage.items.has('vq.keys.lookRate'), false);

  const steps = [['', 3], ['-1', 3], ['nope', 3], ['4', 3], ['4.1', 5], ['0.4', 0], ['0.5', 1], ['2', 2], ['9', 5]];
  for (const [text, step] of steps) {
    storage.items.set('vq.keys.lookStep', text);
    assert.equal(m.lookStep(), step, `step ${text}`);
  }
  assert.equal(m.setLookStep(1.2), 1);
  assert.equal(storage.items.get('vq.keys.lookStep'), '1');
  assert.deepEqual(heard.at(-1), { rate: 60, step: 1 });
  assert.equal(m.lookStepLabel(0), 'Smooth (no step)');
  assert.equal(m.lookStepLabel(5), '5°');
});

test('the layout switch resets the look step and the pitch lock to the new layout', async () => {
  const m = await load();
  assert.equal(m.lookStep(), 3);
  assert.equal(m.pitchLocked(), false);
  assert.equal(m.pitchLockChangesWith('classic'), true);
  assert.equal(m.pitchLockChangesWith('standard'), false, 'no switch, nothing flips');
  const locks = [];
  m.onPitchLock((on) => locks.push(on));
  m.setLookStep(5);
  m.setPitchLock(true);
  assert.equal(storage.items.get('vq.keys.pitchLock'), '1');
  assert.equal(m.pitchLockChangesWith('classic'), false, 'classic locks too');

  m.applyKeyLayout('classic');
  assert.equal(m.keyLayout(), 'classic');
  assert.equal(m.lookStep(), 2);
  assert.equal(m.pitchLocked(), true);
  assert.equal(storage.items.has('vq.keys.pitchLock'), false, 'equal to the layout default, nothing stored');
  m.setPitchLock(false);
  assert.equal(storage.items.get('vq.keys.pitchLock'), '0');
  assert.equal(m.resetPitchLock(), true);
  assert.deepEqual(locks, [true, true, false, true]);

  // Applying the layout already in force keeps the look choices.
  m.setLookStep(5);
  m.applyKeyLayout('classic');
  assert.equal(m.lookStep(), 5);
});

test('a storage that throws reads defaults and swallows writes', async () => {
  storage.items.set('vq.keys', '{"v":2,"jump":["KeyJ"]}');
  storage.broken = true;
  const m = await load();
  assert.deepEqual(m.keyBindings().jump, ['Space']);
  assert.equal(m.lookRate(), 60);
  assert.doesNotThrow(() => m.saveKeyBindings({ ...m.keyBindings(), jump: ['KeyJ'] }));
  assert.deepEqual(m.keyBindings().jump, ['KeyJ'], 'kept for the page');
});
