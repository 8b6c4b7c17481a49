// The gamepad model over a memory storage: repaired stored bindings,
// binding and clearing buttons, the radial dead zone, a frame of pad input,
// where a non-standard pad keeps its right stick, reading a pad, and the
// button names of each family.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { PadButton as B, defaultPadBinds } from '../../../../../web/src/app/input/gamepadTable.js';

let storage;
let fresh = 0;
beforeEach(() => {
  storage = installMemoryStorage();
});
const load = () => import(`../../../../../web/src/app/input/gamepad.js?fresh=${++fresh}`);
const defaults = () => structuredClone(defaultPadBinds);
const ZONES = Object.freeze({ left: 0.2, right: 0.2, trigger: 0.35 });

// A pad reading: axes and the buttons held down ({button: value}).
function reading(axes = [0, 0, 0, 0], down = {}) {
  const buttons = Array.from({ length: 17 }, (_, i) => {
    const value = down[i] ?? 0;
    return { pressed: value > 0.5, value };
  });
  return { axes, buttons };
}

test('stored bindings are repaired', async () => {
  const { parsePadBinds } = await load();
  const cases = [
    { name: 'nothing stored', text: '', expect: {} },
    { name: 'not an object', text: '[1,2]', expect: {} },
    { name: 'an empty menu takes Start from everyone', text: '{"menu":[],"jump":[9]}', expect: { menu: [B.Start], jump: [] } },
    { name: 'a button on two actions, one stored: the stored one keeps it', text: '{"use":[0]}', expect: { use: [B.A], jump: [] } },
    { name: 'both stored: the earlier action keeps it', text: '{"use":[4],"jump":[4]}', expect: { jump: [B.LB], use: [], prevSlot: [B.Left] } },
    {
      name: 'invalid entries are dropped, duplicates kept once, two at most',
      text: '{"torch":[-1,32,1.5,"3",16,16,17,18],"crouch":"B"}', expect: { torch: [16, 17] },
    },
  ];
  for (const c of cases) assert.deepEqual(parsePadBinds(c.text), { ...defaults(), ...c.expect }, c.name);
});

test('binding and clearing buttons never change the bindings given', async () => {
  const { bindPadButton, clearPadButton } = await load();
  const binds = defaults();
  const before = structuredClone(binds);
  assert.deepEqual(bindPadButton(binds, 'jump', 0, B.Start, 'xbox'), {
    ok: false, reason: 'Menu is the menu\'s only button - give "Config menu" a second one first.',
  });
  const twoMenu = { ...binds, menu: [B.Start, 16] };
  const moved = bindPadButton(twoMenu, 'jump', 0, B.Start, 'xbox');
  assert.equal(moved.ok, true);
  assert.equal(moved.took, 'menu');
  assert.deepEqual([moved.binds.jump, moved.binds.menu], [[B.Start], [16]]);
  assert.deepEqual(bindPadButton(binds, 'cast', 0, B.X).binds.cast, [B.X, B.LT], 'a box that exists is replaced');
  assert.deepEqual(bindPadButton(binds, 'cast', 9, B.X).binds.cast, [B.RT, B.LT], 'past the end: the first two stay');
  assert.deepEqual(bindPadButton(binds, 'cast', 0, 40), { ok: false, reason: 'That button cannot be bound.' });
  assert.deepEqual(clearPadButton(binds, 'menu', 0), {
    ok: false, reason: 'Not cleared: the menu needs a button (a pad alone could not reach the settings otherwise).',
  });
  assert.deepEqual(clearPadButton(binds, 'cast', 0).binds.cast, [B.LT]);
  assert.deepEqual(binds, before);
});

test('saving the defaults removes the stored bindings; listeners hear every save', async () => {
  const m = await load();
  const heard = [];
  m.onPadBinds((b) => heard.push(b));
  m.savePadBinds({ ...defaults(), torch: [16] });
  assert.deepEqual(JSON.parse(storage.items.get('vq.pad')), { torch: [16] });
  assert.deepEqual(m.padBinds().torch, [16]);
  m.resetPadBinds();
  assert.equal(storage.items.has('vq.pad'), false);
  assert.equal(heard.length, 2);
  storage.broken = true;
  const broken = await load();
  assert.deepEqual(broken.padBinds(), defaults(), 'a broken store reads the defaults');
  assert.doesNotThrow(() => broken.savePadBinds(defaults()));
});

test('the radial dead zone starts from zero at its edge', async () => {
  const { radialDeadZone } = await load();
  const half = radialDeadZone(0.5, 0, 0.2);
  assert.ok(Math.abs(half.mag - 0.375) < 1e-12);
  assert.ok(Math.abs(half.x - 0.375) < 1e-12);
  assert.deepEqual(radialDeadZone(0.1, 0.1, 0.2), { x: 0, y: 0, mag: 0 });
  const full = radialDeadZone(0, -1.4, 0.2);
  assert.equal(full.mag, 1);
  assert.equal(full.y, -1);
  assert.deepEqual(radialDeadZone(NaN, 0.1, 0.2), { x: 0, y: 0, mag: 0 });
});

test('a frame of pad input: stick sectors, look, triggers and new presses', async () => {
  const { padFrame } = await load();
  const at = (deg, r = 1) => [Math.sin((deg * Math.PI) / 180) * r, -Math.cos((deg * Math.PI) / 180) * r, 0, 0];
  const ways = (f) => ['forward', 'back', 'left', 'right'].filter((w) => f[w]);
  const sectors = [[22, ['forward']], [30, ['forward', 'right']], [90, ['right']], [180, ['back']], [-135, ['back', 'left']]];
  for (const [deg, expect] of sectors) {
    assert.deepEqual(ways(padFrame(reading(at(deg)), undefined, 0.1, 1, false, defaults(), ZONES)), expect, `${deg}°`);
  }
  const walk = padFrame(reading(at(0, 0.9)), undefined, 0.1, 1, false, defaults(), ZONES);
  const run = padFrame(reading(at(0, 0.95)), undefined, 0.1, 1, false, defaults(), ZONES);
  assert.deepEqual([walk.run, run.run], [false, true]);

  // The right stick turns quadratically: 0.5 after the zone is a quarter.
  const half = 0.2 + 0.5 * 0.8;
  const turn = (axes, invert = false) => padFrame(reading(axes), undefined, 0.5, 2, invert, defaults(), ZONES);
  assert.ok(Math.abs(turn([0, 0, 1, 0]).yaw - 3) < 1e-12);
  assert.ok(Math.abs(turn([0, 0, half, 0]).yaw - 3 / 4) < 1e-12);
  assert.ok(Math.abs(turn([0, 0, -half, 0]).yaw + 3 / 4) < 1e-12);
  assert.ok(Math.abs(turn([0, 0, 0, -half]).pitch - 1.6 / 4) < 1e-12, 'pushing up looks up');
  assert.ok(Math.abs(turn([0, 0, 0, -half], true).pitch + 1.6 / 4) < 1e-12, 'inverted');

  // Triggers count against their own zone; a button already down is not new.
  const light = padFrame(reading([0, 0, 0, 0], { [B.RT]: 0.3 }), undefined, 0.1, 1, false, defaults(), ZONES);
  assert.deepEqual([light.castHeld, light.cast, light.active], [false, false, false]);
  const firm = reading([0, 0, 0, 0], { [B.RT]: 0.4, [B.X]: 1 });
  const first = padFrame(firm, undefined, 0.1, 1, false, defaults(), ZONES);
  assert.deepEqual([first.castHeld, first.cast, first.use, first.active], [true, true, true, true]);
  const again = padFrame(firm, firm, 0.1, 1, false, defaults(), ZONES);
  assert.deepEqual([again.castHeld, again.cast, again.use], [true, false, false]);

  const slots = { ...defaults(), slot4: [16], slot2: [B.Y], scoreboard: [B.Back] };
  const picked = padFrame(reading([0, 0, 0, 0], { 16: 1, [B.Y]: 1 }), undefined, 0.1, 1, false, slots, ZONES);
  assert.equal(picked.slot, 2, 'the first slot pressed');
  assert.equal(picked.scoreboard, false, 'Y is slot 2 now');
});

test('the right stick of a pad the browser does not lay out', async () => {
  const { stickLayout, noteAxes } = await load();
  const pad = (id, count, mapping = '') => ({ id, mapping, axes: new Array(count).fill(0) });
  // Watches six axes through readings; each reading lists six values.
  const watch = (readings) => readings.reduce((s, r) => noteAxes(s, r), undefined);
  const still = [0, 0, 0, 0, 0, 0];
  const triggers25 = watch([[0, 0, -1, 0, 0, -1], [0, 0, -1, 0, 0, -1]]);
  const triggers34 = watch([[0, 0, 0, -1, -1, 0]]);
  const moves25 = watch([still, [0, 0, 0.8, 0, 0, -0.8]]);
  const moves34 = watch([still, [0, 0, 0, 0.9, 0.9, 0]]);
  const cases = [
    [pad('any', 6, 'standard'), undefined, undefined, { x: 2, y: 3, source: 'standard' }],
    [pad('Generic pad', 6), { x: 4, y: 1, flipX: true, flipY: false }, undefined, { x: 4, y: 1, flipX: true, source: 'calibrated' }],
    [pad('Generic pad', 4), { x: 4, y: 1, flipX: false, flipY: false }, undefined, { x: 2, y: 3, source: 'default', why: '4 axes: the usual 2 and 3' }],
    [pad('Sony DualSense (054c)', 6), undefined, triggers25, { x: 2, y: 5, source: 'known', why: 'PlayStation pad (HID order)' }],
    [pad('Xbox 360 pad', 8), undefined, undefined, { x: 3, y: 4, source: 'known' }],
    [pad('Generic pad', 6), undefined, triggers25, { x: 3, y: 4, source: 'guessed', why: 'triggers on axes 2 / 5 (they rest at -1)' }],
    [pad('Generic pad', 6), undefined, triggers34, { x: 2, y: 5, source: 'guessed', why: 'triggers on axes 3 / 4 (they rest at -1)' }],
    [pad('Generic pad', 6), undefined, moves25, { x: 2, y: 5, source: 'guessed', why: 'axes 2 and 5 move' }],
    [pad('Generic pad', 6), undefined, moves34, { x: 3, y: 4, source: 'guessed', why: 'axes 3 and 4 move' }],
    [pad('Generic pad', 6), undefined, watch([still]), { x: 2, y: 5, source: 'default', why: 'the usual non-standard layout (Z / Rz)' }],
  ];
  for (const [p, calibrated, stats, expect] of cases) {
    const layout = stickLayout(p, calibrated, stats);
    for (const [k, v] of Object.entries(expect)) assert.equal(layout[k], v, `${p.id} ${p.axes.length}: ${k}`);
  }
});

test('a calibration belongs to one pad, and one naming a missing axis is ignored', async () => {
  const m = await load();
  m.saveCalibratedStick('Pad One', { x: 3, y: 2, flipX: false, flipY: true });
  m.saveCalibratedStick('Pad Two', { x: 9, y: 9, flipX: false, flipY: false });
  assert.deepEqual(Object.keys(JSON.parse(storage.items.get('vq.pad.axes'))), ['Pad One']);
  const pads = (pad) => ({ getGamepads: () => [pad] });
  const buttons = [];
  const one = m.readGamepad(pads({ id: 'Pad One', mapping: '', axes: [0.1, 0.2, 0.3, 0.4], buttons, connected: true }));
  assert.equal(one.stick.source, 'calibrated');
  assert.deepEqual(one.state.axes, [0.1, 0.2, 0.4, -0.3]);
  const other = m.readGamepad(pads({ id: 'Pad Three', mapping: '', axes: [0.1, 0.2, 0.3, 0.4], buttons, connected: true }));
  assert.equal(other.stick.source, 'default');
  assert.deepEqual(other.state.axes, [0.1, 0.2, 0.3, 0.4]);
  const short = m.readGamepad(pads({ id: 'Pad One', mapping: '', axes: [0.1, 0.2, 0.3], buttons, connected: true }));
  assert.equal(short.stick.source, 'default', 'axis 3 is missing');
  assert.deepEqual(short.state.axes, [0.1, 0.2, 0.3, 0], 'a missing axis reads 0');
  m.saveCalibratedStick('Pad One');
  assert.equal(storage.items.has('vq.pad.axes'), false);
});

test('reading picks the standard pad, copies it, and survives a browser that refuses', async () => {
  const { readGamepad } = await load();
  const odd = { id: 'Odd', mapping: '', axes: [0, 0, 0, 0, 0, 0], buttons: [], connected: true };
  const std = { id: 'Std', mapping: 'standard', axes: [0.5, 0, 0, 0], buttons: [{ pressed: true, value: 1 }], connected: true };
  const read = readGamepad({ getGamepads: () => [null, odd, std] });
  assert.equal(read.id, 'Std');
  assert.equal(read.mapping, 'standard');
  std.axes[0] = -1;
  std.buttons[0].pressed = false;
  assert.deepEqual(read.state, { axes: [0.5, 0, 0, 0], buttons: [{ pressed: true, value: 1 }] }, 'a copy');
  assert.equal(readGamepad({ getGamepads: () => [null, null] }), undefined);
  assert.equal(readGamepad({ getGamepads: () => { throw new Error('not allowed'); } }), undefined);
  assert.equal(readGamepad({}), undefined);
});

test('pad families and button names', async () => {
  const { padFamily, padButtonName, padBindText, padHelpRows } = await load();
  const families = [
    ['Wireless Controller (STANDARD GAMEPAD Vendor: 054c Product: 0ce6)', 'ps'],
    ['DualSense', 'ps'], ['PS4 pad', 'ps'], ['ps5', 'ps'], ['PS4x pad', 'neutral'], ['ps3_pad', 'neutral'],
    ['Xbox Wireless Controller (045e)', 'xbox'], ['XInput STANDARD GAMEPAD', 'xbox'], ['Logitech Dual Action', 'neutral'], [undefined, 'neutral'],
  ];
  for (const [id, family] of families) assert.equal(padFamily(id), family, String(id));
  const names = [[0, 'xbox', 'A'], [0, 'ps', 'Cross'], [8, 'neutral', 'Select / Back'], [16, 'ps', 'PS button'], [17, 'xbox', 'Button 17']];
  for (const [button, family, name] of names) assert.equal(padButtonName(button, family), name);
  assert.equal(padBindText(defaults(), 'cast', 'ps'), 'R2, L2');
  assert.equal(padBindText(defaults(), 'torch', 'ps'), '-');
  const rows = padHelpRows(defaults(), 'xbox');
  assert.deepEqual(rows.slice(0, 3), [
    ['Left stick', 'Move and step sideways (push to the edge to run)'],
    ['Right stick', 'Turn and look up/down (Mouse sensitivity scales it)'],
    ['RT, LT', 'Cast the readied spell'],
  ]);
  assert.equal(rows.some(([, label]) => label.startsWith('Carry a light')), false, 'unbound actions are left out');
});

test('the pad look inversion falls back to the one given', async () => {
  const { padInvertY, savePadInvertY } = await load();
  assert.equal(padInvertY(true), true);
  savePadInvertY(false);
  assert.equal(padInvertY(true), false);
  assert.equal(storage.items.get('vq.pad.invertY'), '0');
});
