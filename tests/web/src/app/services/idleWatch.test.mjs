// The idle watch's activity gate, gamepad signature and warning text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ActivityGate, padSignature, idleWarningText } from '../../../../../web/src/app/services/idleWatch.js';

test('continuous input sends one activity a minute, once a second while warned', () => {
  const gate = new ActivityGate();
  const sent = [];
  for (let t = 0; t <= 150000; t += 100) {
    gate.pending = true;
    gate.flush(t, () => sent.push(t));
  }
  assert.deepEqual(sent, [0, 60000, 120000]);
  gate.warned = true;
  const warnedSends = [];
  for (let t = 150000; t < 153000; t += 100) {
    gate.pending = true;
    gate.flush(t, () => warnedSends.push(t));
  }
  assert.deepEqual(warnedSends, [150000, 151000, 152000]);
});

test('input during the pause is reported when the pause ends', () => {
  const gate = new ActivityGate();
  const sent = [];
  gate.pending = true;
  gate.flush(0, () => sent.push(0));
  gate.pending = true;
  assert.equal(gate.flush(30000, () => sent.push(30000)), false);
  assert.equal(gate.flush(60000, () => sent.push(60000)), true);
  assert.equal(gate.flush(120000, () => sent.push(120000)), false, 'nothing pending');
  gate.reset();
  assert.equal(gate.lastSent, -Infinity);
});

test('the gamepad signature marks pressed buttons and axes beyond half', () => {
  const pads = [
    { index: 0, connected: true, buttons: [{ pressed: false }, { pressed: true }], axes: [0.2, -0.7] },
    null,
    { index: 2, connected: false, buttons: [{ pressed: true }], axes: [] },
  ];
  assert.deepEqual(padSignature(pads), { signature: '0:01:0,-1;', held: true });
  assert.deepEqual(padSignature([{ index: 1, buttons: [{ pressed: false }], axes: [0.4] }]), { signature: '1:0:0;', held: false });
  assert.deepEqual(padSignature([]), { signature: '', held: false });
});

test('the warning counts the seconds left, rounded up and never below zero', () => {
  assert.equal(idleWarningText(10000, 500), "You'll be signed out for inactivity in 10s - move the mouse or press a key to stay.");
  assert.equal(idleWarningText(10000, 9001), "You'll be signed out for inactivity in 1s - move the mouse or press a key to stay.");
  assert.equal(idleWarningText(10000, 20000), "You'll be signed out for inactivity in 0s - move the mouse or press a key to stay.");
});
