// The Controls panel's rules apart from the page: the stored tab, which pad
// button was newly pressed, the texts of the gamepad tab's layout line and
// pictures, a row's binding state, the steps of a right-stick calibration,
// what binding a key or pad button says, and the dead-zone sliders.
import { CALIBRATION, CONTROL_TABS, keyTexts as K, padTabTexts as P } from './controlsTable.js';
import { PadButton } from '../input/gamepadTable.js';
import { keyActions } from '../input/keyBindingsTable.js';
import {
  bindPadButton, layoutFromPushes, padActionLabel, padButtonDown, padButtonName, pressedPadButtons, radialDeadZone, strongestAxis,
} from '../input/gamepad.js';
import { bindKey, keyLabel } from '../input/keyBindings.js';
import { DEFAULT_DEAD_ZONES } from '../input/padDeadZones.js';

const TAB_IDS = CONTROL_TABS.map((t) => t.id);

// The tab a stored text names: "gamepad" and "touch" as such, anything
// else the keyboard.
export function readControlsTab(text) {
  return text === 'gamepad' || text === 'touch' ? text : 'keyboard';
}

export function stepTab(tab, by) {
  const at = Math.max(0, TAB_IDS.indexOf(tab));
  return TAB_IDS[(at + by + TAB_IDS.length) % TAB_IDS.length];
}

// The lowest-numbered button down now that was not down before (the
// triggers by their dead zone), or nothing.
export function newlyPressedButton(state, previous, triggerZone) {
  const before = new Set(pressedPadButtons(previous, triggerZone));
  return pressedPadButtons(state, triggerZone).find((button) => !before.has(button));
}

export const wasPressed = (state, previous, button, triggerZone) =>
  padButtonDown(state, button, triggerZone) && !padButtonDown(previous, button, triggerZone);

// A row's class: "unbound" when it has nothing but its defaults give it
// something, "unbound free" when neither does.
export function rowState(list, defaults) {
  if (list?.length) return '';
  return defaults?.length ? 'unbound' : 'unbound free';
}

const two = (v) => (Number.isFinite(v) ? v : 0).toFixed(2);

// The gamepad tab's layout line for a pad that readGamepad found.
export function layoutDescription(pad) {
  if (!pad) return '';
  const s = pad.stick;
  const flips = s.flipX && s.flipY ? 'x and y' : s.flipX ? 'x' : s.flipY ? 'y' : '';
  const source = (P.sources[s.source] ?? P.sources.default)(s.why ?? '');
  return P.layoutLine(pad.mapping === 'standard' ? P.standardLayout : P.otherLayout, pad.axisCount, s.x, s.y,
    flips ? P.reversed(flips) : '', source);
}

export function stickReadout(pad) {
  if (!pad) return '';
  return P.readout(two(pad.state.axes[2]), two(pad.state.axes[3]));
}

// A stick picture's raw and read values, and its line of text.
export function stickPicture(pad, side, zones) {
  if (!pad) return { text: P.noGamepad };
  const [ix, iy] = side === 'left' ? [0, 1] : [2, 3];
  const x = pad.state.axes[ix] ?? 0;
  const y = pad.state.axes[iy] ?? 0;
  const read = radialDeadZone(x, y, zones[side]);
  const readText = read.mag > 0 ? P.stickRead(two(read.x), two(read.y)) : P.inZone;
  return { x, y, read, text: P.stickText(two(x), two(y), readText) };
}

export function triggerPicture(pad, zones) {
  if (!pad) return { text: P.noGamepad };
  const pulls = [PadButton.LT, PadButton.RT].map((b) => {
    const v = pad.state.buttons[b]?.value ?? 0;
    return Math.min(1, Math.max(0, Number.isFinite(v) ? v : 0));
  });
  const pressed = pulls.map((v) => v > zones.trigger);
  return {
    pulls,
    pressed,
    text: [P.trigger('LT', two(pulls[0]), pressed[0]), P.trigger('RT', two(pulls[1]), pressed[1])].join(P.triggersJoiner),
  };
}

// ---- Calibrating the right stick ----

// A new calibration of the pad: the right step, its axes now as the rest.
export function startCalibration(pad, now) {
  return {
    step: 'right',
    padId: pad.id,
    rest: [...pad.raw],
    right: undefined,
    held: undefined,
    until: now + CALIBRATION.startMs,
    released: true,
  };
}

// One reading while calibrating. Gives what happened: nothing (`wait`), a
// step done (`render` with a text), or the end (`end`, with a text, `bad`
// for a problem and `layout` to store for the pad). `pressedB` says whether
// B went down on this reading.
export function stepCalibration(cal, pad, pressedB, now) {
  if (!pad) return { end: true, bad: true, text: P.calNoPad };
  if (pressedB) return { end: true, bad: true, text: P.calCancelled };
  if (pad.id !== cal.padId) return { end: true, bad: true, text: P.calPadChanged };
  if (!cal.released) {
    const back = pad.raw.every((v, axis) => axis < 2 || Math.abs(v - (cal.rest[axis] ?? 0)) <= CALIBRATION.releasedWithin);
    if (!back) return { wait: true };
    cal.released = true;
    cal.until = now + CALIBRATION.startMs;
  }
  if (now > cal.until) return { end: true, bad: true, text: P.calNoPush };
  // The up step leaves out the right push's axis, so that a slanted push up
  // still finds its own axis; only when nothing else moved does the right
  // axis count, and a push held on it then ends as "the same axis".
  const exclude = cal.right?.axis;
  let push = strongestAxis(cal.rest, [pad.raw], exclude);
  if (!push || Math.abs(push.delta) < CALIBRATION.pushAt) {
    const same = exclude === undefined ? undefined : strongestAxis(cal.rest, [pad.raw]);
    push = same && same.axis === exclude ? same : undefined;
  }
  if (!push || Math.abs(push.delta) < CALIBRATION.pushAt) {
    cal.held = undefined;
    return { wait: true };
  }
  if (!cal.held || cal.held.axis !== push.axis) cal.held = { axis: push.axis, since: now };
  if (now - cal.held.since < CALIBRATION.holdMs) return { wait: true };
  if (cal.step === 'right') {
    cal.right = push;
    cal.step = 'up';
    cal.held = undefined;
    cal.released = false;
    return { render: true, text: P.calRight(push.axis) };
  }
  const layout = layoutFromPushes(cal.right, push);
  if (!layout) return { end: true, bad: true, text: P.calSame };
  return { end: true, bad: false, layout, text: P.calSaved(layout.x, layout.y, layout.flipX || layout.flipY) };
}

// ---- Binding from the panel ----

// A pad button pressed for a box: the new bindings to keep and what to say.
export function padBindOutcome(binds, action, index, button, family) {
  const result = bindPadButton(binds, action, index, button, family);
  if (!result.ok) return { ok: false, bad: true, text: result.reason };
  const name = padButtonName(button, family);
  const label = padActionLabel(action);
  if (result.took) return { ok: true, binds: result.binds, bad: true, text: P.took(name, label, padActionLabel(result.took)) };
  return { ok: true, binds: result.binds, bad: false, text: P.bound(name, label) };
}

// A key or mouse button pressed for a box.
export function keyBindOutcome(binds, action, index, code) {
  const result = bindKey(binds, action, index, code);
  if (!result.ok) return { ok: false, bad: true, text: result.reason };
  const name = keyLabel(code);
  const label = keyActionLabel(action);
  if (result.took) return { ok: true, binds: result.binds, bad: true, text: K.took(name, label, keyActionLabel(result.took)) };
  return { ok: true, binds: result.binds, bad: false, text: K.bound(name, label) };
}

export const keyActionLabel = (id) => keyActions.find((a) => a.id === id)?.label ?? id;

// ---- Dead zones ----

export const zonePercent = (zones, side) => Math.round((zones?.[side] ?? 0) * 100);

// The zones with one slider's value (a whole percentage) in place.
export function zonesWithSlider(zones, side, value) {
  const next = { ...zones };
  next[side] = Number(value) / 100;
  return next;
}

export const isDefaultZone = (side, percent) => percent === Math.round(DEFAULT_DEAD_ZONES[side] * 100);
