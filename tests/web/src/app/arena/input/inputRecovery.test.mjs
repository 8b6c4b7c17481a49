// The input recovery with fake window and document events: each reason for
// letting go, the focus lost for 400 ms, and a modifier whose release was
// swallowed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { InputRecovery } from '../../../../../../web/src/app/arena/input/inputRecovery.js';

function setUp({ focused = true, locked = true } = {}) {
  const win = new EventTarget();
  const doc = new EventTarget();
  const canvas = {};
  Object.assign(doc, { hidden: false, fullscreenElement: null, pointerLockElement: locked ? canvas : null, focused });
  doc.hasFocus = () => doc.focused;
  const held = new Set();
  const calls = [];
  const recovery = new InputRecovery({
    win, doc, canvas,
    held: () => held,
    releaseAll: (reason) => {
      calls.push(`all:${reason}`);
      held.clear();
    },
    releaseKey: (code) => {
      calls.push(`key:${code}`);
      held.delete(code);
    },
    now: () => 0,
  });
  return { win, doc, canvas, held, calls, recovery };
}

// A key event whose modifier state reports the given modifiers down.
function key(type, code, down = [], repeat = false) {
  const event = new Event(type);
  Object.assign(event, { code, repeat, getModifierState: (name) => down.includes(name) });
  return event;
}

test('blur, hiding, the lost pointer lock and leaving fullscreen each let go with their reason', () => {
  const { win, doc, canvas, calls, recovery } = setUp();
  win.dispatchEvent(new Event('blur'));
  doc.dispatchEvent(new Event('visibilitychange'));
  doc.hidden = true;
  doc.dispatchEvent(new Event('visibilitychange'));
  doc.pointerLockElement = null;
  doc.dispatchEvent(new Event('pointerlockchange'));
  doc.dispatchEvent(new Event('pointerlockchange'));
  doc.pointerLockElement = canvas;
  doc.dispatchEvent(new Event('pointerlockchange'));
  doc.fullscreenElement = {};
  doc.dispatchEvent(new Event('fullscreenchange'));
  doc.fullscreenElement = null;
  doc.dispatchEvent(new Event('fullscreenchange'));
  assert.deepEqual(calls, ['all:blur', 'all:hidden', 'all:pointer-lock-lost', 'all:fullscreen-exit']);
  assert.deepEqual(recovery.log.map((l) => l.reason), ['blur', 'hidden', 'pointer-lock-lost', 'fullscreen-exit']);
  recovery.dispose();
  win.dispatchEvent(new Event('blur'));
  assert.equal(calls.length, 4, 'no listener is left after dispose');
});

test('focus reported lost for 400 ms after it was held lets go once', () => {
  const { doc, calls, recovery } = setUp();
  recovery.poll(0);
  doc.focused = false;
  recovery.poll(100);
  recovery.poll(499);
  assert.deepEqual(calls, []);
  recovery.poll(500);
  recovery.poll(2000);
  assert.deepEqual(calls, ['all:focus-lost']);
  doc.focused = true;
  recovery.poll(2100);
  doc.focused = false;
  recovery.poll(2200);
  doc.focused = true;
  recovery.poll(2300);
  doc.focused = false;
  recovery.poll(2400);
  recovery.poll(2700);
  assert.deepEqual(calls, ['all:focus-lost'], 'a short loss starts the count again');
  recovery.poll(2800);
  assert.deepEqual(calls, ['all:focus-lost', 'all:focus-lost']);
});

test('focus never held does not count as lost', () => {
  const { calls, recovery } = setUp({ focused: false });
  recovery.poll(0);
  recovery.poll(5000);
  assert.deepEqual(calls, []);
});

test('a Shift whose release was swallowed is let go after two events that report it up', () => {
  const { win, held, calls, recovery } = setUp();
  held.add('ShiftLeft').add('KeyW');
  win.dispatchEvent(key('keydown', 'KeyD', ['Shift']));
  win.dispatchEvent(key('keydown', 'KeyA', []));
  win.dispatchEvent(key('keydown', 'KeyA', [], true));
  win.dispatchEvent(key('keyup', 'ShiftLeft', []));
  assert.deepEqual(calls, [], 'one report, a repeat and the key\'s own event do not count');
  win.dispatchEvent(key('keyup', 'KeyA', ['Shift']));
  win.dispatchEvent(key('keydown', 'KeyE', []));
  assert.deepEqual(calls, [], 'reported down in between: the count starts again');
  win.dispatchEvent(key('keyup', 'KeyE', []));
  assert.deepEqual(calls, ['key:ShiftLeft']);
  assert.deepEqual([...held], ['KeyW'], 'only the modifier is let go');
  assert.equal(recovery.log.at(-1).reason, 'modifier-up ShiftLeft');
});

test('the right Alt counts as down while AltGraph is', () => {
  const { win, held, calls } = setUp();
  held.add('AltRight');
  win.dispatchEvent(key('keydown', 'KeyQ', ['AltGraph']));
  win.dispatchEvent(key('keyup', 'KeyQ', ['AltGraph']));
  assert.deepEqual(calls, []);
});

test('the log keeps the last 20 reasons', () => {
  const { win, recovery } = setUp();
  for (let i = 0; i < 25; i++) win.dispatchEvent(new Event('blur'));
  assert.equal(recovery.log.length, 20);
});
