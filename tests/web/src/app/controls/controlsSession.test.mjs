// The Controls panel's session: what a key and a pad reading do while a
// binding is waited for, while calibrating, and otherwise; over a memory
// storage and fake timers.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { PadButton as B, defaultPadBinds } from '../../../../../web/src/app/input/gamepadTable.js';
import { keyBindings, resetKeyBindings } from '../../../../../web/src/app/input/keyBindings.js';
import { padBinds, savePadBinds } from '../../../../../web/src/app/input/gamepad.js';
import { padTabTexts as P, panelTexts as T } from '../../../../../web/src/app/controls/controlsTable.js';
import { ControlsSession } from '../../../../../web/src/app/controls/controlsSession.js';

// The bindings are kept by their models: each test starts from the defaults.
beforeEach(() => {
  installMemoryStorage();
  resetKeyBindings();
  savePadBinds(defaultPadBinds);
});

// A pad reading with the buttons held.
const reading = (...down) => ({ axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, (_, i) => ({ pressed: down.includes(i), value: down.includes(i) ? 1 : 0 })) });
const pad = (...down) => ({ id: 'Pad (Vendor: 045e Product: 02ea)', state: reading(...down) });

function session(tab = 'keyboard', { padNow } = {}) {
  const said = [];
  const timers = [];
  let renders = 0;
  let listening = false;
  const s = new ControlsSession(tab, {
    say: (text, bad) => said.push([text, Boolean(bad)]),
    render: () => { renders += 1; },
    listening: (on) => { listening = on; },
    now: () => 1000,
    timers: {
      setTimeout: (fn, ms) => { timers.push({ fn, ms, cleared: false }); return timers.length; },
      clearTimeout: (id) => { if (timers[id - 1]) timers[id - 1].cleared = true; },
    },
    readPad: () => padNow,
  });
  return { s, said, timers, get renders() { return renders; }, get listening() { return listening; } };
}

test('with nothing waited for, Escape closes, Tab keeps the focus in the panel, other keys go on', () => {
  const { s } = session();
  assert.equal(s.key({ key: 'Escape' }), 'close');
  assert.equal(s.key({ key: 'Tab' }), 'cycle');
  assert.equal(s.key({ key: 'a', code: 'KeyA' }), undefined);
});

test('waiting for a key: the key pressed is bound, Backspace clears the box, Escape cancels, a repeat does nothing', () => {
  const t = session();
  t.s.listenForKey('jump', 1);
  assert.equal(t.listening, true);
  assert.equal(t.s.key({ key: 'k', code: 'KeyN', repeat: true }), 'prevent');
  assert.deepEqual(t.s.state.keyListen, { action: 'jump', index: 1 }, 'a held key does not bind');
  assert.equal(t.s.key({ key: 'k', code: 'KeyN' }), 'prevent');
  assert.equal(keyBindings().jump[1], 'KeyN');
  assert.equal([t.s.state.keyListen, t.listening].join(), ',false');
  t.s.listenForKey('jump', 1);
  t.s.key({ key: 'Backspace', code: 'Backspace' });
  assert.equal(keyBindings().jump.includes('KeyN'), false);
  t.s.listenForKey('jump', 0);
  t.s.key({ key: 'Escape', code: 'Escape' });
  assert.deepEqual(t.said.at(-1), [T.cancelled, false]);
  assert.equal(t.s.state.keyListen, null);
});

test('waiting for a pad button: a key only says to press a button; Backspace clears it; no press in time cancels', () => {
  const t = session();
  t.s.listenForPad('jump', 0);
  assert.equal(t.s.key({ key: 'k', code: 'KeyN' }), 'prevent');
  assert.deepEqual(t.said.at(-1), [P.listenKey('Jump / fly up (hold)'), false]);
  assert.deepEqual(padBinds().jump, [B.A], 'a key binds nothing to the pad');
  t.s.key({ key: 'Delete' });
  assert.deepEqual(padBinds().jump, []);
  t.s.listenForPad('jump', 0);
  const [first, second] = t.timers.slice(-2);
  assert.equal(first.cleared, true, 'the earlier wait\'s timer was stopped');
  second.fn();
  assert.deepEqual([t.s.state.padListen, t.said.at(-1)], [null, [P.noButton, false]]);
});

test('the menu keeps its last pad button: clearing it is refused and said', () => {
  const t = session();
  t.s.listenForPad('menu', 0);
  t.s.key({ key: 'Backspace' });
  assert.equal(t.said.at(-1)[1], true);
  assert.deepEqual(padBinds().menu, [B.Start]);
});

test('pad readings: a new press binds the awaited button; back closes, or cancels a key wait; the shoulders change tab', () => {
  const t = session('gamepad');
  t.s.padFrame(pad());
  t.s.listenForPad('jump', 1);
  t.s.padFrame(pad(B.X));
  assert.deepEqual(padBinds().jump, [B.A, B.X]);
  assert.equal(Object.values(t.s.padFrame(pad()).edges).some(Boolean), false, 'the release binds nothing more');
  assert.equal(t.s.padFrame(pad(B.B)), 'close');
  t.s.padFrame(pad());
  t.s.listenForKey('jump', 0);
  assert.equal(t.s.padFrame(pad(B.B)), undefined);
  assert.deepEqual([t.s.state.keyListen, t.said.at(-1)], [null, [T.cancelled, false]]);
  t.s.padFrame(pad());
  t.s.padFrame(pad(B.RB));
  assert.equal(t.s.state.tab, 'touch');
  assert.equal(new ControlsSession(undefined, { readPad: () => undefined }).state.tab, 'touch', 'the tab is kept for next time');
  t.s.padFrame(pad());
  assert.deepEqual(t.s.padFrame(pad(B.Down)).edges.down, true, 'a move is left to the panel');
});

test('the calibration needs a pad; while it runs every key but Escape is swallowed', () => {
  const none = session();
  none.s.startCalibration();
  assert.deepEqual([none.s.state.calibration, none.said.at(-1)], [null, [P.noPadFound, true]]);
  const t = session('gamepad', { padNow: { ...pad(), raw: [0, 0, 0, 0] } });
  t.s.startCalibration();
  assert.notEqual(t.s.state.calibration, null);
  assert.equal(t.s.key({ key: 'k', code: 'KeyN' }), 'prevent');
  assert.notEqual(t.s.state.calibration, null);
  t.s.key({ key: 'Escape' });
  assert.deepEqual([t.s.state.calibration, t.said.at(-1)], [null, [P.calCancelled, true]]);
});

test('the Gamepad tab is drawn again for a pad that came or went, or of another family, but not while waiting', () => {
  const t = session('gamepad');
  t.s.seePad(undefined);
  const xbox = { id: 'Pad (Vendor: 045e Product: 02ea)' };
  const sony = { id: 'Pad (Vendor: 054c Product: 09cc)' };
  assert.equal(t.s.padChanged(xbox), true, 'a pad came');
  t.s.seePad(xbox);
  assert.equal(t.s.padChanged(xbox), false);
  assert.equal(t.s.padChanged(sony), true, 'another family');
  assert.equal(t.s.state.padId, sony.id);
  t.s.listenForPad('jump', 0);
  assert.equal(t.s.padChanged(undefined), false, 'not while a button is awaited');
});
