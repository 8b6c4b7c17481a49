// The Controls panel's rules: the stored tab, newly pressed pad buttons, the
// gamepad tab's layout line and picture texts, binding from a box, the
// dead-zone sliders over a memory storage, and the right-stick calibration
// driven reading by reading.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { PadButton as B, defaultPadBinds } from '../../../../../web/src/app/input/gamepadTable.js';
import { layoutDefaultKeys } from '../../../../../web/src/app/input/keyBindings.js';
import {
  keyBindOutcome, layoutDescription, newlyPressedButton, padBindOutcome, readControlsTab, rowState, startCalibration,
  stepCalibration, stepTab, stickPicture, triggerPicture, zonePercent, zonesWithSlider,
} from '../../../../../web/src/app/controls/controlsRules.js';

let storage;
let fresh = 0;
beforeEach(() => {
  storage = installMemoryStorage();
});

const ZONES = Object.freeze({ left: 0.2, right: 0.2, trigger: 0.35 });

// A pad state with the buttons held ({button: value}).
function state(down = {}, axes = [0, 0, 0, 0]) {
  return {
    axes,
    buttons: Array.from({ length: 17 }, (_, i) => ({ pressed: (down[i] ?? 0) > 0.5, value: down[i] ?? 0 })),
  };
}

test('the stored tab and stepping tabs', () => {
  const cases = [['gamepad', 'gamepad'], ['touch', 'touch'], ['keyboard', 'keyboard'], ['', 'keyboard'], ['Gamepad', 'keyboard'], ['x', 'keyboard']];
  for (const [text, tab] of cases) assert.equal(readControlsTab(text), tab, text);
  assert.deepEqual(['keyboard', 'gamepad', 'touch'].map((t) => stepTab(t, 1)), ['gamepad', 'touch', 'keyboard']);
  assert.deepEqual(['keyboard', 'gamepad', 'touch'].map((t) => stepTab(t, -1)), ['touch', 'keyboard', 'gamepad']);
});

test('the newly pressed button is the lowest one down now and not before', () => {
  const cases = [
    { name: 'a held button is not taken', now: { [B.A]: 1 }, before: { [B.A]: 1 }, expect: undefined },
    { name: 'the lowest new one wins', now: { [B.A]: 1, [B.X]: 1, [B.B]: 1 }, before: { [B.A]: 1 }, expect: B.B },
    { name: 'a trigger within its dead zone is not down', now: { [B.RT]: 0.3 }, before: {}, expect: undefined },
    { name: 'a trigger past it is', now: { [B.RT]: 0.4 }, before: {}, expect: B.RT },
    { name: 'nothing down', now: {}, before: {}, expect: undefined },
  ];
  for (const c of cases) assert.equal(newlyPressedButton(state(c.now), state(c.before), ZONES.trigger), c.expect, c.name);
});

test('a row is unbound only when empty, and free when its defaults are empty too', () => {
  assert.equal(rowState([B.A], [B.A]), '');
  assert.equal(rowState([], [B.A]), 'unbound');
  assert.equal(rowState([], []), 'unbound free');
});

test('the layout line names the kind, the axes, the flips and where the layout came from', () => {
  const pad = (mapping, axisCount, stick) => ({ mapping, axisCount, stick, state: { axes: [0, 0, 0, 0], buttons: [] } });
  const cases = [
    [pad('standard', 4, { x: 2, y: 3, flipX: false, flipY: false, source: 'standard', why: 'standard layout' }),
      'Standard layout · 4 axes · right stick on axes 2 and 3 (standard)'],
    [pad('', 6, { x: 3, y: 5, flipX: true, flipY: true, source: 'calibrated', why: 'calibrated in this browser' }),
      'Non-standard layout (the browser does not know this pad) · 6 axes · right stick on axes 3 and 5, x and y reversed (calibrated)'],
    [pad('', 6, { x: 4, y: 2, flipX: false, flipY: true, source: 'calibrated', why: '' }),
      'Non-standard layout (the browser does not know this pad) · 6 axes · right stick on axes 4 and 2, y reversed (calibrated)'],
    [pad('', 6, { x: 2, y: 5, flipX: false, flipY: false, source: 'known', why: 'PlayStation pad (HID order)' }),
      'Non-standard layout (the browser does not know this pad) · 6 axes · right stick on axes 2 and 5 (known pad: PlayStation pad (HID order))'],
    [pad('', 7, { x: 3, y: 4, flipX: false, flipY: false, source: 'guessed', why: 'axes 3 and 4 move' }),
      'Non-standard layout (the browser does not know this pad) · 7 axes · right stick on axes 3 and 4 (found: axes 3 and 4 move)'],
    [pad('', 4, { x: 2, y: 3, flipX: false, flipY: false, source: 'default', why: '4 axes: the usual 2 and 3' }),
      'Non-standard layout (the browser does not know this pad) · 4 axes · right stick on axes 2 and 3 (default: 4 axes: the usual 2 and 3)'],
  ];
  for (const [p, text] of cases) assert.equal(layoutDescription(p), text);
  assert.equal(layoutDescription(undefined), '', 'without a pad the line is empty');
});

test('the pictures read the raw sticks, what the game reads, and the triggers', () => {
  const pad = { state: { axes: [0.1, -0.1, 0.6, 0.8], buttons: state({ [B.LT]: 0.5, [B.RT]: 0.2 }).buttons } };
  assert.equal(stickPicture(pad, 'left', ZONES).text, 'x 0.10, y -0.10 -> nothing (in the dead zone)');
  const right = stickPicture(pad, 'right', ZONES);
  assert.equal(right.text, 'x 0.60, y 0.80 -> x 0.60, y 0.80', 'a full push reads whole');
  assert.equal(triggerPicture(pad, ZONES).text, 'LT 0.50 pressed · RT 0.20 -');
  for (const text of [stickPicture(undefined, 'left', ZONES).text, stickPicture(undefined, 'right', ZONES).text, triggerPicture(undefined, ZONES).text]) {
    assert.equal(text, 'no gamepad');
  }
});

test('binding from a box: a third button replaces a box, a taken one says where from, the menu keeps its last', () => {
  const binds = structuredClone(defaultPadBinds);
  const cases = [
    { name: 'a third button on box 1', action: 'cast', index: 0, button: B.X, list: [B.X, B.LT], took: 'use', family: 'xbox',
      text: 'X now does "Cast the readied spell" - it was on "Use: doors, lifts, levers; rise as a ghost", which lost it.', bad: true },
    { name: 'a third button on box 2', action: 'cast', index: 1, button: 20, list: [B.RT, 20], family: 'ps',
      text: 'Button 20 now does "Cast the readied spell".', bad: false },
    { name: 'a free button in a ps family', action: 'torch', index: 0, button: 16, list: [16], family: 'ps',
      text: 'PS button now does "Carry a light (on / off)".', bad: false },
  ];
  for (const c of cases) {
    const out = padBindOutcome(binds, c.action, c.index, c.button, c.family);
    assert.equal(out.ok, true, c.name);
    assert.deepEqual(out.binds[c.action], c.list, c.name);
    if (c.took) assert.deepEqual(out.binds[c.took], [], c.name);
    assert.equal(out.text, c.text, c.name);
    assert.equal(out.bad, c.bad, c.name);
  }
  assert.deepEqual(binds, structuredClone(defaultPadBinds), 'the bindings given stay as they were');
  assert.deepEqual(padBindOutcome(binds, 'jump', 0, B.Start, 'ps'), {
    ok: false, bad: true, text: 'Options is the menu\'s only button - give "Config menu" a second one first.',
  });
});

test('binding a key from a box says which action lost it, and a fixed key is refused', () => {
  const binds = layoutDefaultKeys('standard');
  const taken = keyBindOutcome(binds, 'cast', 1, 'KeyE');
  assert.deepEqual([taken.ok, taken.bad, taken.binds.cast, taken.binds.use], [true, true, ['Mouse0', 'KeyE'], []]);
  assert.equal(taken.text, 'E now does "Cast the readied spell" - it was on "Use (doors, lifts; rise as a ghost)", which lost it.');
  assert.equal(keyBindOutcome(binds, 'jump', 1, 'Mouse2').text, 'Right click now does "Jump / fly up".');
  assert.deepEqual(keyBindOutcome(binds, 'jump', 0, 'KeyK'), { ok: false, bad: true, text: 'K is fixed (character).' });
});

test('the sliders show stored dead zones, ignoring a 60 and a "20", and keep what they are set to', async () => {
  storage.items.set('vq.pad.deadzones', '{"left":60,"right":"20","trigger":30}');
  const zones = await import(`../../../../../web/src/app/input/padDeadZones.js?fresh=${++fresh}`);
  const shown = zones.padDeadZones();
  assert.deepEqual(['left', 'right', 'trigger'].map((side) => zonePercent(shown, side)), [20, 20, 30]);
  const next = zonesWithSlider(shown, 'left', '35');
  const kept = zones.savePadDeadZones(next.left, next.right, next.trigger);
  assert.deepEqual(kept, { left: 0.35, right: 0.2, trigger: 0.3 });
  assert.deepEqual(JSON.parse(storage.items.get('vq.pad.deadzones')), { left: 35, right: 20, trigger: 30 });
  const back = zonesWithSlider(zonesWithSlider(kept, 'left', '20'), 'trigger', '35');
  zones.savePadDeadZones(back.left, back.right, back.trigger);
  assert.equal(storage.items.has('vq.pad.deadzones'), false, 'all at the defaults: nothing stored');
});

// ---- Calibration ----

const REST = [0, 0, -1, 0, 0, -1];
const padOf = (raw, id = 'Pad (Vendor: 1234 Product: 5678)') => ({ id, raw });
const push = (axis, value) => REST.map((v, i) => (i === axis ? value : v));

// Runs a calibration over readings ([at ms, raw axes, B newly pressed?]),
// giving every outcome that is not a wait, with its time.
function calibrate(readings, { startAt = 0, id } = {}) {
  const cal = startCalibration(padOf(REST, id), startAt);
  const seen = [];
  for (const [at, raw, pressedB = false, otherId] of readings) {
    const pad = raw === null ? undefined : padOf(raw, otherId ?? id);
    const out = stepCalibration(cal, pad, pressedB, at);
    if (!out.wait) seen.push({ at, ...out });
    if (out.end) break;
  }
  return seen;
}

// A push held on an axis from `from` for `ms`, read every 100 ms.
const hold = (axis, value, from, ms) => Array.from({ length: Math.floor(ms / 100) + 1 }, (_, i) => [from + i * 100, push(axis, value)]);
const rest = (from, ms) => Array.from({ length: Math.floor(ms / 100) + 1 }, (_, i) => [from + i * 100, REST]);

test('calibrating: right then up saves the layout, with the flips of the pushes', () => {
  const seen = calibrate([...hold(3, 0.9, 100, 500), ...rest(700, 200), ...hold(4, -0.95, 1000, 500)]);
  assert.deepEqual(seen.map((s) => s.text), [
    'Right: axis 3. Let go, then push the right stick fully UP and hold it.',
    'Saved for this pad in this browser: right stick on axes 3 and 4.',
  ]);
  assert.equal(seen[0].at, 500, 'the right push counts once held 400 ms');
  assert.deepEqual(seen[1].layout, { x: 3, y: 4, flipX: false, flipY: false });
  const flipped = calibrate([...hold(4, -0.9, 0, 400), ...rest(500, 100), ...hold(3, 0.9, 700, 400)]);
  assert.equal(flipped.at(-1).text, 'Saved for this pad in this browser: right stick on axes 4 and 3 (reversed where needed).');
  assert.deepEqual(flipped.at(-1).layout, { x: 4, y: 3, flipX: true, flipY: true });
  const slanted = calibrate([...hold(3, 0.9, 0, 400), ...rest(500, 100), ...Array.from({ length: 5 }, (_, i) => [700 + i * 100, [0, 0, -1, 0.8, -0.7, -1]])]);
  assert.deepEqual(slanted.at(-1).layout, { x: 3, y: 4, flipX: false, flipY: false }, 'an up push that also leans right finds its own axis');
});

test('calibrating: a push must be let go of, held 400 ms, and come within 10 s', () => {
  const cases = [
    {
      name: 'the same axis twice',
      readings: [...hold(3, 0.9, 0, 400), ...rest(500, 100), ...hold(3, 0.9, 700, 400)],
      expect: 'The same axis moved both times - try again, pushing straight right, then straight up.',
    },
    {
      name: 'the right push still held is no up push',
      readings: [...hold(3, 0.9, 0, 3000)],
      expect: 'Right: axis 3. Let go, then push the right stick fully UP and hold it.',
    },
    {
      name: 'short pushes are not taken and time runs out',
      readings: [...hold(3, 0.9, 0, 300), ...rest(400, 200), ...hold(3, 0.9, 700, 300), ...rest(1100, 9000)],
      expect: 'No push on the right stick - calibration cancelled.',
    },
    { name: 'a push too small', readings: [...hold(3, 0.55, 0, 10_100)], expect: 'No push on the right stick - calibration cancelled.' },
    { name: 'B cancels', readings: [[100, REST], [200, REST, true]], expect: 'Calibration cancelled.' },
    { name: 'the pad goes', readings: [[100, REST], [200, null]], expect: 'No gamepad found - calibration cancelled.' },
    { name: 'another pad', readings: [[100, REST, false, 'Other pad']], expect: 'The gamepad changed - calibration cancelled.' },
  ];
  for (const c of cases) {
    const seen = calibrate(c.readings);
    assert.equal(seen.at(-1)?.text, c.expect, c.name);
  }
  const late = calibrate([...rest(0, 10_000), [10_100, REST]]);
  assert.deepEqual(late.map((s) => [s.at, s.bad]), [[10_100, true]], 'cancelled only once the 10 s are past');
  const after = calibrate([...hold(3, 0.9, 0, 400), ...hold(3, 0.9, 500, 20_000), ...rest(20_600, 100), ...hold(4, -0.9, 20_800, 400)]);
  assert.match(after.at(-1).text, /^Saved/, 'the up step has 10 s from the release, however long the right push was held');
});
