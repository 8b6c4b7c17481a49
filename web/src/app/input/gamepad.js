// The gamepad model: the pad's actions and the player's bindings, the look
// inversion, where a pad that is not laid out in the standard way keeps its
// right stick, one reading of a pad turned into the arena's pad input for a
// frame, and moving about the page's menus with a pad. Loading it touches no
// window, document or navigator; the
// stored items are read on first use and then kept for the page's life.
// The stick dead zones live in padDeadZones.js.
//
// Bindings are a plain object: action id -> list of at most two button
// numbers (0..31), every button on at most one action, and the menu never
// without a button, or a pad alone could not reach the settings again.

import { prefs } from '../services/prefs.js';
import {
  AXIS_WATCH, MAX_BUTTONS_PER_ACTION, PAD_BUTTON_COUNT, PAD_ITEMS, PAD_NAV, PAD_SLOT_COUNT, PRESSED_ACTIONS, PadButton, PS_ID, STICK,
  XBOX_ID, defaultPadBinds, knownPads, padActions, padButtonNames, padTexts,
} from './gamepadTable.js';

const ACTION_IDS = padActions.map((a) => a.id);
const MENU = 'menu';

const isButton = (n) => Number.isInteger(n) && n >= 0 && n < PAD_BUTTON_COUNT;
const copyBinds = (binds) => Object.fromEntries(ACTION_IDS.map((id) => [id, [...(binds?.[id] ?? [])]]));
const sameList = (a, b) => a.length === b.length && a.every((n, i) => n === b[i]);
const finite = (v) => (Number.isFinite(v) ? v : 0);

function readJson(text) {
  try {
    const value = JSON.parse(text);
    return value && typeof value === 'object' && !Array.isArray(value) ? value : undefined;
  } catch {
    return undefined;
  }
}

// ---- Bindings ----

export function parsePadBinds(text) {
  const binds = copyBinds(defaultPadBinds);
  const stored = readJson(text);
  if (!stored) return binds;
  const named = new Set();
  for (const id of ACTION_IDS) {
    const list = Object.hasOwn(stored, id) ? stored[id] : undefined;
    if (!Array.isArray(list)) continue;
    named.add(id);
    binds[id] = [...new Set(list.filter(isButton))].slice(0, MAX_BUTTONS_PER_ACTION);
  }
  const holders = new Map();
  for (const id of ACTION_IDS) {
    for (const button of binds[id]) {
      if (!holders.has(button)) holders.set(button, []);
      holders.get(button).push(id);
    }
  }
  for (const [button, actions] of holders) {
    if (actions.length < 2) continue;
    const keeper = actions.find((id) => named.has(id)) ?? actions[0];
    for (const id of actions) if (id !== keeper) binds[id] = binds[id].filter((b) => b !== button);
  }
  if (binds[MENU].length === 0) {
    for (const id of ACTION_IDS) binds[id] = binds[id].filter((b) => b !== PadButton.Start);
    binds[MENU] = [PadButton.Start];
  }
  return binds;
}

const bindListeners = new Set();
let currentBinds;

export function padBinds() {
  currentBinds ??= parsePadBinds(prefs.get(PAD_ITEMS.binds));
  return copyBinds(currentBinds);
}

export function savePadBinds(binds) {
  currentBinds = copyBinds(binds);
  const differ = {};
  for (const id of ACTION_IDS) if (!sameList(currentBinds[id], defaultPadBinds[id])) differ[id] = currentBinds[id];
  if (Object.keys(differ).length === 0) prefs.remove(PAD_ITEMS.binds);
  else prefs.set(PAD_ITEMS.binds, JSON.stringify(differ));
  const told = copyBinds(currentBinds);
  for (const listener of [...bindListeners]) listener(told);
  return told;
}

export function resetPadBinds() {
  return savePadBinds(defaultPadBinds);
}

export function onPadBinds(listener) {
  bindListeners.add(listener);
  return () => {
    bindListeners.delete(listener);
  };
}

export function padActionLabel(id) {
  return padActions.find((a) => a.id === id)?.label ?? id;
}

// Puts a button on an action at a box (or after its buttons), taking it from
// any other action; the menu's only button stays. Never changes `binds`.
export function bindPadButton(binds, action, index, button, family) {
  if (!isButton(button) || !ACTION_IDS.includes(action)) return { ok: false, reason: padTexts.cannotBind };
  const next = copyBinds(binds);
  let took;
  for (const id of ACTION_IDS) {
    if (id === action || !next[id].includes(button)) continue;
    if (id === MENU && next[id].length === 1) {
      return { ok: false, reason: padTexts.menuOnly(padButtonName(button, family), padActionLabel(MENU)) };
    }
    next[id] = next[id].filter((b) => b !== button);
    took = id;
  }
  const list = next[action].filter((b) => b !== button);
  if (Number.isInteger(index) && index >= 0 && index < list.length) list[index] = button;
  else list.push(button);
  next[action] = list.slice(0, MAX_BUTTONS_PER_ACTION);
  return { ok: true, binds: next, took };
}

export function clearPadButton(binds, action, index) {
  const next = copyBinds(binds);
  if (action === MENU && next[MENU].length <= 1) return { ok: false, reason: padTexts.menuNeedsButton };
  if (ACTION_IDS.includes(action)) next[action] = next[action].filter((_, i) => i !== index);
  return { ok: true, binds: next };
}

export function padConflicts(binds) {
  const holders = new Map();
  for (const id of ACTION_IDS) {
    for (const button of binds?.[id] ?? []) {
      if (!holders.has(button)) holders.set(button, []);
      if (!holders.get(button).includes(id)) holders.get(button).push(id);
    }
  }
  return [...holders].filter(([, actions]) => actions.length > 1).map(([button, actions]) => ({ button, actions }));
}

// ---- Names ----

export function padFamily(id) {
  const text = String(id ?? '').toLowerCase();
  if (PS_ID.test(text)) return 'ps';
  if (XBOX_ID.test(text)) return 'xbox';
  return 'neutral';
}

export function padButtonName(button, family) {
  const names = padButtonNames[family] ?? padButtonNames.neutral;
  return Number.isInteger(button) && button >= 0 && button < names.length ? names[button] : padTexts.button(button);
}

export function padBindText(binds, action, family) {
  const buttons = binds?.[action] ?? [];
  return buttons.length ? buttons.map((b) => padButtonName(b, family)).join(padTexts.joiner) : padTexts.none;
}

export function padHelpRows(binds, family) {
  const rows = [[...padTexts.leftStick], [...padTexts.rightStick]];
  for (const a of padActions) if (binds?.[a.id]?.length) rows.push([padBindText(binds, a.id, family), a.label]);
  return rows;
}

// ---- Look inversion ----

export function padInvertY(fallback) {
  const stored = prefs.get(PAD_ITEMS.invertY);
  if (stored === '1') return true;
  if (stored === '0') return false;
  return fallback;
}

export function savePadInvertY(on) {
  prefs.set(PAD_ITEMS.invertY, on ? '1' : '0');
  return Boolean(on);
}

// ---- Calibrated right sticks ----

function asCalibration(value) {
  if (!value || typeof value !== 'object') return undefined;
  const axis = (n) => Number.isInteger(n) && n >= 0 && n <= AXIS_WATCH.maxAxis;
  const { x, y, flipX, flipY } = value;
  if (!axis(x) || !axis(y) || x === y || typeof flipX !== 'boolean' || typeof flipY !== 'boolean') return undefined;
  return { x, y, flipX, flipY };
}

function parseCalibrations(text) {
  const out = new Map();
  const stored = readJson(text);
  for (const [id, value] of Object.entries(stored ?? {})) {
    const layout = asCalibration(value);
    if (layout) out.set(id, layout);
  }
  return out;
}

let calibrations;

export function calibratedStick(padId) {
  calibrations ??= parseCalibrations(prefs.get(PAD_ITEMS.axes));
  const layout = calibrations.get(padId);
  return layout ? { ...layout } : undefined;
}

// Stores one pad's layout (nothing forgets it), keeping the others as stored.
export function saveCalibratedStick(padId, layout) {
  const stored = parseCalibrations(prefs.get(PAD_ITEMS.axes));
  const kept = asCalibration(layout);
  if (kept) stored.set(padId, kept);
  else stored.delete(padId);
  if (stored.size === 0) prefs.remove(PAD_ITEMS.axes);
  else prefs.set(PAD_ITEMS.axes, JSON.stringify(Object.fromEntries(stored)));
  calibrations = stored;
  return kept ? { ...kept } : undefined;
}

// ---- Where the right stick is ----

// Statistics of one pad's axes, updated with every reading.
export function noteAxes(stats, axes) {
  const s = stats ?? { frames: 0, axes: [] };
  s.frames += 1;
  for (let i = 0; i < axes.length; i++) {
    const v = finite(axes[i]);
    let a = s.axes[i];
    if (!a) {
      a = { first: v, min: v, max: v, low: 0, centred: 0, nearZero: 0 };
      s.axes[i] = a;
    }
    const near = Math.abs(v) <= AXIS_WATCH.near;
    if (near) a.nearZero += 1;
    a.min = Math.min(a.min, v);
    a.max = Math.max(a.max, v);
    if (a.max - a.min >= AXIS_WATCH.moved) {
      if (v <= AXIS_WATCH.low) a.low += 1;
      if (near) a.centred += 1;
    }
  }
  return s;
}

function restsLow(a) {
  if (!a) return false;
  return (a.first <= AXIS_WATCH.low && a.nearZero === 0) || (a.low >= AXIS_WATCH.lowFrames && a.low > AXIS_WATCH.lowOverCentred * a.centred);
}

function moves(a) {
  return Boolean(a) && !restsLow(a) && a.max - a.min >= AXIS_WATCH.moved;
}

const layoutOf = (x, y, source, why, flipX = false, flipY = false) => ({ x, y, flipX, flipY, source, why });

// The right stick of a pad {id, mapping, axes}: the first rule that applies.
export function stickLayout(pad, calibrated, stats) {
  const count = pad?.axes?.length ?? 0;
  if (pad?.mapping === 'standard') return layoutOf(2, 3, 'standard', padTexts.standard);
  if (calibrated && calibrated.x < count && calibrated.y < count && calibrated.x !== calibrated.y) {
    return layoutOf(calibrated.x, calibrated.y, 'calibrated', padTexts.calibrated, Boolean(calibrated.flipX), Boolean(calibrated.flipY));
  }
  const id = String(pad?.id ?? '').toLowerCase();
  const known = knownPads.find((k) => k.test.test(id) && count >= k.axes);
  if (known) return layoutOf(known.x, known.y, 'known', known.why);
  if (count < AXIS_WATCH.minAxesToGuess) return layoutOf(2, 3, 'default', padTexts.fewAxes(count));
  const axes = stats?.axes ?? [];
  const a = [2, 5].filter((i) => restsLow(axes[i])).length;
  const b = [3, 4].filter((i) => restsLow(axes[i])).length;
  if (a > b) return layoutOf(3, 4, 'guessed', padTexts.triggers25);
  if (b > a) return layoutOf(2, 5, 'guessed', padTexts.triggers34);
  if (moves(axes[5]) && !moves(axes[3])) return layoutOf(2, 5, 'guessed', padTexts.moves25);
  if (moves(axes[3]) && moves(axes[4]) && !moves(axes[5])) return layoutOf(3, 4, 'guessed', padTexts.moves34);
  return layoutOf(2, 5, 'default', padTexts.usual);
}

// The axis (from 2 up, not excluded) that strayed furthest from rest over the
// samples, when it strayed by at least half.
export function strongestAxis(rest, samples, exclude) {
  let best;
  for (const sample of samples ?? []) {
    for (let axis = 2; axis < sample.length; axis++) {
      if (axis === exclude) continue;
      const delta = finite(sample[axis]) - finite(rest?.[axis]);
      if (Math.abs(delta) >= AXIS_WATCH.strongest && (!best || Math.abs(delta) > Math.abs(best.delta))) best = { axis, delta };
    }
  }
  return best;
}

export function layoutFromPushes(right, up) {
  if (!right || !up || right.axis === up.axis) return undefined;
  return { x: right.axis, y: up.axis, flipX: right.delta < 0, flipY: up.delta > 0 };
}

// ---- Reading ----

export function radialDeadZone(x, y, zone) {
  const fx = finite(x);
  const fy = finite(y);
  const m = Math.hypot(fx, fy);
  if (m <= zone || m === 0) return { x: 0, y: 0, mag: 0 };
  const a = Math.min(1, (m - zone) / (1 - zone));
  return { x: (fx / m) * a, y: (fy / m) * a, mag: a };
}

export function padButtonDown(state, button, triggerZone = STICK.defaultTrigger) {
  const b = state?.buttons?.[button];
  if (!b) return false;
  if (button === PadButton.LT || button === PadButton.RT) return finite(b.value) > triggerZone;
  return Boolean(b.pressed) || finite(b.value) > STICK.buttonHalf;
}

export function pressedPadButtons(state, triggerZone) {
  const out = [];
  const count = Math.min(PAD_BUTTON_COUNT, state?.buttons?.length ?? 0);
  for (let i = 0; i < count; i++) if (padButtonDown(state, i, triggerZone)) out.push(i);
  return out;
}

const STANDARD_STICK = Object.freeze(layoutOf(2, 3, 'standard', padTexts.standard));
const axisStats = new Map();

function copyButtons(buttons) {
  return [...(buttons ?? [])].map((b) => ({ pressed: Boolean(b?.pressed), value: finite(b?.value) }));
}

// The pad to read now: the first connected one with the standard mapping,
// else the first connected one; nothing without a pad or when the browser
// refuses the question.
export function readGamepad(source = globalThis.navigator) {
  let pads;
  try {
    pads = source?.getGamepads?.();
  } catch {
    return undefined;
  }
  const list = [...(pads ?? [])].filter((p) => p && p.connected !== false);
  const pad = list.find((p) => p.mapping === 'standard') ?? list[0];
  if (!pad) return undefined;
  const raw = [...(pad.axes ?? [])].map(finite);
  const buttons = copyButtons(pad.buttons);
  const id = String(pad.id ?? '');
  if (pad.mapping === 'standard') {
    return { id, mapping: 'standard', axisCount: raw.length, raw, stick: { ...STANDARD_STICK }, state: { axes: [...raw], buttons } };
  }
  const stats = noteAxes(axisStats.get(id), raw);
  axisStats.set(id, stats);
  const stick = stickLayout({ id, mapping: '', axes: raw }, calibratedStick(id), stats);
  const at = (i, flip) => {
    const v = finite(raw[i]);
    return flip ? -v : v;
  };
  const axes = [at(0), at(1), at(stick.x, stick.flipX), at(stick.y, stick.flipY)];
  return { id, mapping: '', axisCount: raw.length, raw, stick, state: { axes, buttons } };
}

const quadratic = (v) => v * Math.abs(v);

// One frame of pad input: sticks through their dead zones, held and newly
// pressed actions, and the look turned for `seconds`.
export function padFrame(state, previous, seconds, sensitivity, invert, binds, zones) {
  const axes = state?.axes ?? [];
  const left = radialDeadZone(finite(axes[0]), finite(axes[1]), zones.left);
  const right = radialDeadZone(finite(axes[2]), finite(axes[3]), zones.right);
  const down = (button) => padButtonDown(state, button, zones.trigger);
  const before = (button) => Boolean(previous) && padButtonDown(previous, button, zones.trigger);
  const held = (id) => (binds?.[id] ?? []).some(down);
  const pressed = (id) => (binds?.[id] ?? []).some((b) => down(b) && !before(b));
  const ux = left.mag > 0 ? left.x / left.mag : 0;
  const uy = left.mag > 0 ? left.y / left.mag : 0;
  const frame = {
    forward: left.mag > 0 && -uy > STICK.sector,
    back: left.mag > 0 && uy > STICK.sector,
    left: left.mag > 0 && -ux > STICK.sector,
    right: left.mag > 0 && ux > STICK.sector,
    run: left.mag >= STICK.runAt || held('run'),
    jump: held('jump'),
    crouch: held('crouch'),
    scoreboard: held('scoreboard'),
    castHeld: held('cast'),
    yaw: quadratic(right.x) * STICK.yawRate * sensitivity * seconds,
    pitch: quadratic(invert ? right.y : -right.y) * STICK.pitchRate * sensitivity * seconds,
    slot: undefined,
    active: left.mag > 0 || right.mag > 0,
  };
  for (const id of PRESSED_ACTIONS) frame[id] = pressed(id);
  for (let i = 0; i < PAD_SLOT_COUNT; i++) {
    if (pressed(`slot${i}`)) {
      frame.slot = i;
      break;
    }
  }
  if (!frame.active) {
    frame.active = (state?.buttons ?? []).some((b) => Boolean(b?.pressed) || finite(b?.value) > zones.trigger);
  }
  return frame;
}

// ---- Moving about menus ----

const NAV_WAYS = Object.keys(PAD_NAV.ways);
const NAV_BUTTONS = Object.keys(PAD_NAV.buttons);

function navButtonDown(reading, button) {
  const b = reading?.buttons?.[button];
  return Boolean(b) && (Boolean(b.pressed) || finite(b.value) > STICK.buttonHalf);
}

// Which ways a reading points now: the d-pad, or the left stick well past
// a wide dead zone.
function navWays(reading) {
  const axes = reading?.axes ?? [];
  const stick = radialDeadZone(finite(axes[0]), finite(axes[1]), PAD_NAV.stickZone);
  const at = PAD_NAV.stickAt;
  const byStick = { up: stick.y < -at, down: stick.y > at, left: stick.x < -at, right: stick.x > at };
  return Object.fromEntries(NAV_WAYS.map((way) => [way, byStick[way] || navButtonDown(reading, PAD_NAV.ways[way])]));
}

// The menu moves of one pad: each way and button only on the reading where
// it comes on (nothing before counts as off).
export function padNavEdges(current, previous) {
  const now = navWays(current);
  const before = previous ? navWays(previous) : {};
  const edges = {};
  for (const way of NAV_WAYS) edges[way] = now[way] && !before[way];
  for (const name of NAV_BUTTONS) {
    const button = PAD_NAV.buttons[name];
    edges[name] = navButtonDown(current, button) && !navButtonDown(previous, button);
  }
  return edges;
}

export const padNavAny = (edges) => Object.values(edges ?? {}).some(Boolean);

function copyReading(pad) {
  return { axes: [...(pad.axes ?? [])].map(finite), buttons: copyButtons(pad.buttons) };
}

// Reads every connected pad once an animation frame and calls back with the
// menu moves of each pad that has any (edges, position in the list). A
// pad's first reading only sets its baseline, so a button already held when
// the watch starts does nothing. The frames run only while a pad is
// connected: without one the watch waits for the page's "gamepadconnected",
// so a panel open with no pad draws no frame. `page` gives the animation
// frames and that event. Gives the function that stops the watch.
export function watchPadNav(callback, source = globalThis.navigator, page = globalThis) {
  if (typeof source?.getGamepads !== 'function' || typeof page?.requestAnimationFrame !== 'function') return () => {};
  let previous = [];
  let frame = 0;
  let stopped = false;
  const read = () => {
    try {
      return [...(source.getGamepads() ?? [])].map((pad) => (pad && pad.connected !== false ? copyReading(pad) : undefined));
    } catch {
      return [];
    }
  };
  const tick = () => {
    frame = 0;
    if (stopped) return;
    const readings = read();
    readings.forEach((reading, i) => {
      if (!reading || !previous[i]) return;
      const edges = padNavEdges(reading, previous[i]);
      if (padNavAny(edges) && !stopped) callback(edges, i);
    });
    previous = readings;
    // The last pad gone: no more frames until one connects.
    if (!stopped && readings.some(Boolean)) frame = page.requestAnimationFrame(tick);
  };
  const connected = () => {
    if (!stopped && !frame) frame = page.requestAnimationFrame(tick);
  };
  page.addEventListener('gamepadconnected', connected);
  if (read().some(Boolean)) connected();
  return () => {
    stopped = true;
    page.removeEventListener('gamepadconnected', connected);
    if (frame) page.cancelAnimationFrame(frame);
    frame = 0;
  };
}

function shownOrFocused(el, doc) {
  if (el === doc?.activeElement) return true;
  if (typeof el.checkVisibility === 'function') return el.checkVisibility();
  return typeof el.getClientRects === 'function' ? el.getClientRects().length > 0 : true;
}

function padFocusable(el) {
  const tag = String(el.tagName ?? '').toLowerCase();
  if (tag === 'button' || tag === 'select') return !el.disabled;
  if (tag === 'input') return el.type === 'range' && el.classList?.contains('pad-range') && !el.disabled;
  return el.getAttribute?.('tabindex') === '0';
}

// Moves the focus among the controls inside `root`, or works the focused
// one, by a pad's menu moves. Selects and pad sliders take left and right
// themselves.
export function padNavigate(root, edges) {
  if (!root || !edges) return;
  const doc = root.ownerDocument ?? globalThis.document;
  const list = [...root.querySelectorAll('*')].filter((el) => padFocusable(el) && shownOrFocused(el, doc));
  if (list.length === 0) return;
  const focused = doc?.activeElement;
  const at = list.indexOf(focused);
  const tag = String(focused?.tagName ?? '').toLowerCase();
  const sideways = edges.left ? -1 : edges.right ? 1 : 0;
  if (at >= 0 && sideways && tag === 'select') {
    const index = Math.min(focused.options.length - 1, Math.max(0, focused.selectedIndex + sideways));
    if (index !== focused.selectedIndex) {
      focused.selectedIndex = index;
      focused.dispatchEvent(new Event('change', { bubbles: true }));
    }
  } else if (at >= 0 && sideways && tag === 'input') {
    if (sideways > 0) focused.stepUp();
    else focused.stepDown();
    focused.dispatchEvent(new Event('input', { bubbles: true }));
    focused.dispatchEvent(new Event('change', { bubbles: true }));
  } else if (edges.up || edges.down || edges.left || edges.right) {
    const back = edges.up || edges.left;
    const next = at < 0 ? list[0] : list[(at + (back ? -1 : 1) + list.length) % list.length];
    next.focus();
    next.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
  }
  if (edges.press) {
    const now = doc?.activeElement;
    if (list.includes(now) && String(now.tagName).toLowerCase() !== 'select') now.click();
  }
}

// Lets a pad move about a panel for as long as it is on the page (checked
// every half second once it has been shown). When the focus is elsewhere, a
// move first focuses the control `first` gives. Without the Gamepad
// interface nothing runs. Gives the function that stops it.
export function padNavWhileShown(root, first, timers = globalThis) {
  if (typeof globalThis.navigator?.getGamepads !== 'function') return () => {};
  let shown = false;
  let stopWatch = () => {};
  const gone = () => {
    if (root.isConnected) shown = true;
    return shown && !root.isConnected;
  };
  const check = timers.setInterval(() => {
    if (gone()) stop();
  }, PAD_NAV.shownCheckMs);
  function stop() {
    stopWatch();
    timers.clearInterval(check);
  }
  stopWatch = watchPadNav((edges) => {
    if (gone()) {
      stop();
      return;
    }
    if (!root.isConnected) return;
    const doc = root.ownerDocument ?? globalThis.document;
    if (!root.contains(doc?.activeElement)) {
      const start = first?.();
      if (start?.isConnected) {
        start.focus();
        return;
      }
    }
    padNavigate(root, edges);
  });
  return stop;
}
