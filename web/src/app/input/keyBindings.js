// The key bindings of the arena, page-wide: which keys do which action, in
// one of two layouts, with the key look settings and the mouse up/down lock.
// Read from storage on first use and then kept; saving tells the listeners.
// Loading this module touches neither the window nor the storage.
//
// Bindings are a plain object: action id -> list of at most two codes. The
// stored bindings are the player's own text and are treated as untrusted:
// only codes a key or one of the five mouse buttons can produce survive, and
// a fixed key never comes back bound.

import { prefs } from '../services/prefs.js';
import {
  DEFAULT_LAYOUT, DEFAULT_LOOK_RATE, KEYS_FORMAT, KEY_ITEMS, LAYOUT_LOOK_STEPS, LAYOUT_PITCH_LOCK, LOOK_RATE_RANGE,
  MAX_CODE_LENGTH, MAX_KEYS_PER_ACTION, MOUSE_CODES, SMOOTH_STEP_LABEL, SPELL_SLOT_COUNT, bindTexts, fixedKeys, keyActions,
  keyLabels, keyLayouts, keyLookSteps,
} from './keyBindingsTable.js';

const ACTION_IDS = keyActions.map((a) => a.id);
const LAYOUT_IDS = keyLayouts.map((l) => l.id);

const bindingListeners = new Set();
const lookListeners = new Set();
const pitchListeners = new Set();

const subscribe = (set) => (listener) => {
  set.add(listener);
  return () => {
    set.delete(listener);
  };
};

function tell(set, value) {
  for (const listener of [...set]) listener(value);
}

const isLayout = (layout) => LAYOUT_IDS.includes(layout);
const asLayout = (layout) => (isLayout(layout) ? layout : DEFAULT_LAYOUT);

const copyBinds = (binds) => Object.fromEntries(ACTION_IDS.map((id) => [id, [...(binds?.[id] ?? [])]]));

// ---- Codes ----

export const isFixedKey = (code) => Object.hasOwn(fixedKeys, code);
const isMouseCode = (code) => code.startsWith('Mouse');

// Letters and digits only, never "Unidentified", and of the mouse only the
// five buttons a page can tell apart.
export function isBindableCode(code) {
  if (typeof code !== 'string' || code === '' || code.length > MAX_CODE_LENGTH) return false;
  if (!/^[A-Za-z0-9]+$/.test(code) || code === 'Unidentified') return false;
  return !isMouseCode(code) || MOUSE_CODES.includes(code);
}

// ---- Layouts and defaults ----

export function layoutDefaultKeys(layout = DEFAULT_LAYOUT) {
  const key = asLayout(layout);
  return Object.fromEntries(keyActions.map((a) => [a.id, [...a[key]]]));
}

export function layoutLookStep(layout) {
  return LAYOUT_LOOK_STEPS[asLayout(layout)];
}

// Whether the layout starts with the mouse up/down lock on.
export const layoutPitchLock = (layout) => LAYOUT_PITCH_LOCK[asLayout(layout)];
// A layout's name as the player reads it.
export const layoutLabel = (id) => keyLayouts.find((l) => l.id === id)?.label ?? id;

const sameList = (a, b) => a.length === b.length && a.every((code, i) => code === b[i]);

// Every code on more than one action stays on one only: the first of them
// that `preferred` names, else the first in action order.
function settleShared(binds, preferred) {
  const holders = new Map();
  for (const id of ACTION_IDS) {
    for (const code of binds[id]) {
      if (!holders.has(code)) holders.set(code, []);
      holders.get(code).push(id);
    }
  }
  for (const [code, actions] of holders) {
    if (actions.length < 2) continue;
    const keeper = actions.find((id) => preferred.has(id)) ?? actions[0];
    for (const id of actions) if (id !== keeper) binds[id] = binds[id].filter((c) => c !== code);
  }
  return binds;
}

// The bindings and layout a stored text describes.
export function parseKeyBindings(text) {
  let stored;
  try {
    stored = JSON.parse(text);
  } catch {
    stored = undefined;
  }
  if (!stored || typeof stored !== 'object' || Array.isArray(stored)) {
    return { binds: layoutDefaultKeys(DEFAULT_LAYOUT), layout: DEFAULT_LAYOUT };
  }
  const layout = stored.p === 'standard' || stored.p === 'classic' ? stored.p : DEFAULT_LAYOUT;
  const binds = layoutDefaultKeys(layout);
  const older = stored.v !== KEYS_FORMAT;
  const named = new Set();
  for (const id of ACTION_IDS) {
    const list = Object.hasOwn(stored, id) ? stored[id] : undefined;
    if (!Array.isArray(list)) continue;
    named.add(id);
    let codes = [...new Set(list.filter((c) => isBindableCode(c) && !isFixedKey(c)))];
    if (older) {
      codes = id === 'cast' ? ['Mouse0', ...codes.filter((c) => c !== 'Mouse0')] : codes.filter((c) => !isMouseCode(c));
    }
    binds[id] = codes.slice(0, MAX_KEYS_PER_ACTION);
  }
  return { binds: settleShared(binds, named), layout };
}

// ---- The page's bindings ----

let current;

function loaded() {
  current ??= parseKeyBindings(prefs.get(KEY_ITEMS.bindings));
  return current;
}

export function keyBindings() {
  return loaded().binds;
}

export function keyLayout() {
  return loaded().layout;
}

export function saveKeyBindings(binds, layout = keyLayout()) {
  const kept = copyBinds(binds);
  const key = asLayout(layout);
  current = { binds: kept, layout: key };
  const defaults = layoutDefaultKeys(key);
  const differ = {};
  for (const id of ACTION_IDS) if (!sameList(kept[id], defaults[id])) differ[id] = kept[id];
  if (Object.keys(differ).length === 0 && key === DEFAULT_LAYOUT) {
    prefs.remove(KEY_ITEMS.bindings);
  } else {
    const record = { ...differ, v: KEYS_FORMAT };
    if (key === 'classic') record.p = 'classic';
    prefs.set(KEY_ITEMS.bindings, JSON.stringify(record));
  }
  tell(bindingListeners, kept);
  return kept;
}

export const onKeyBindings = subscribe(bindingListeners);

export function resetKeyBindings() {
  return saveKeyBindings(layoutDefaultKeys(keyLayout()), keyLayout());
}

export function applyKeyLayout(layout) {
  const key = asLayout(layout);
  const changed = key !== keyLayout();
  const binds = saveKeyBindings(layoutDefaultKeys(key), key);
  if (changed) {
    resetPitchLock();
    prefs.remove(KEY_ITEMS.lookStep);
    tell(lookListeners, lookSettings());
  }
  return binds;
}

// ---- Editing ----

// Puts a code on an action at a box (or after its keys), taking it from any
// other action. Never changes `binds`.
export function bindKey(binds, action, index, code) {
  if (!ACTION_IDS.includes(action)) return { ok: false, reason: bindTexts.unknownAction };
  if (typeof code === 'string' && isFixedKey(code)) return { ok: false, reason: bindTexts.fixed(keyLabel(code), fixedKeys[code]) };
  if (!isBindableCode(code)) {
    return { ok: false, reason: typeof code === 'string' && isMouseCode(code) ? bindTexts.mouse : bindTexts.key };
  }
  const next = copyBinds(binds);
  let took;
  for (const id of ACTION_IDS) {
    if (id === action || !next[id].includes(code)) continue;
    next[id] = next[id].filter((c) => c !== code);
    took = id;
  }
  const list = next[action].filter((c) => c !== code);
  if (Number.isInteger(index) && index >= 0 && index < list.length) list[index] = code;
  else list.push(code);
  next[action] = list.slice(0, MAX_KEYS_PER_ACTION);
  return { ok: true, binds: next, took };
}

export function unbindKey(binds, action, index) {
  const next = copyBinds(binds);
  if (ACTION_IDS.includes(action) && Number.isInteger(index)) next[action] = next[action].filter((_, i) => i !== index);
  return next;
}

// ---- Questions ----

export function actionForCode(binds, code) {
  return ACTION_IDS.find((id) => binds?.[id]?.includes(code));
}

export function actionHeld(binds, action, held) {
  return (binds?.[action] ?? []).some((code) => held.has(code));
}

// Codes on more than one action, and fixed keys that are bound anyway.
export function keyConflicts(binds) {
  const holders = new Map();
  for (const id of ACTION_IDS) {
    for (const code of binds?.[id] ?? []) {
      if (!holders.has(code)) holders.set(code, []);
      if (!holders.get(code).includes(id)) holders.get(code).push(id);
    }
  }
  return [...holders]
    .filter(([code, actions]) => actions.length > 1 || isFixedKey(code))
    .map(([code, actions]) => ({ code, actions }));
}

export function bindingsAreDefault(binds, layout) {
  const defaults = layoutDefaultKeys(layout);
  return ACTION_IDS.every((id) => sameList(binds?.[id] ?? [], defaults[id]));
}

// ---- Labels ----

export function keyLabel(code) {
  if (Object.hasOwn(keyLabels, code)) return keyLabels[code];
  const text = String(code);
  let m = /^Key([A-Z])$/.exec(text);
  if (m) return m[1];
  m = /^Digit(\d)$/.exec(text);
  if (m) return m[1];
  m = /^Numpad(\d)$/.exec(text);
  if (m) return `Num ${m[1]}`;
  return text;
}

export function bindingText(binds, action) {
  const codes = binds?.[action] ?? [];
  return codes.length ? codes.map(keyLabel).join(bindTexts.joiner) : bindTexts.none;
}

// The first key of each spell slot, or "" for a slot without one.
export function slotKeyLabels(binds) {
  return Array.from({ length: SPELL_SLOT_COUNT }, (_, i) => {
    const code = binds?.[`slot${i}`]?.[0];
    return code ? keyLabel(code) : '';
  });
}

// ---- Key look ----

function lookSettings() {
  return { rate: lookRate(), step: lookStep() };
}

export const onKeyLook = subscribe(lookListeners);

function asRate(value) {
  const text = typeof value === 'string' ? value.trim() : value;
  const n = text === '' || text === null || text === undefined ? NaN : Number(text);
  if (!Number.isFinite(n) || n <= 0) return DEFAULT_LOOK_RATE;
  return Math.min(LOOK_RATE_RANGE.max, Math.max(LOOK_RATE_RANGE.min, Math.round(n)));
}

export function lookRate() {
  return asRate(prefs.get(KEY_ITEMS.lookRate));
}

export function setLookRate(value) {
  const rate = asRate(value);
  if (rate === DEFAULT_LOOK_RATE) prefs.remove(KEY_ITEMS.lookRate);
  else prefs.set(KEY_ITEMS.lookRate, String(rate));
  tell(lookListeners, lookSettings());
  return rate;
}

// The nearest offered step; the earlier one in the list wins a tie.
function asStep(value, layout) {
  const text = typeof value === 'string' ? value.trim() : value;
  if (text === '' || text === null || text === undefined) return layoutLookStep(layout);
  const n = Number(text);
  if (!Number.isFinite(n) || n < 0) return layoutLookStep(layout);
  let best = keyLookSteps[0];
  for (const step of keyLookSteps) if (Math.abs(step - n) < Math.abs(best - n)) best = step;
  return best;
}

export function lookStep() {
  return asStep(prefs.get(KEY_ITEMS.lookStep), keyLayout());
}

export function setLookStep(value) {
  const step = asStep(value, keyLayout());
  prefs.set(KEY_ITEMS.lookStep, String(step));
  tell(lookListeners, lookSettings());
  return step;
}

export function lookStepLabel(step) {
  return step === 0 ? SMOOTH_STEP_LABEL : `${step}°`;
}

// ---- The mouse up/down lock ----

export function pitchLocked() {
  const stored = prefs.get(KEY_ITEMS.pitchLock);
  if (stored === '1') return true;
  if (stored === '0') return false;
  return layoutPitchLock(keyLayout());
}

export function setPitchLock(on) {
  const locked = Boolean(on);
  if (locked === layoutPitchLock(keyLayout())) prefs.remove(KEY_ITEMS.pitchLock);
  else prefs.set(KEY_ITEMS.pitchLock, locked ? '1' : '0');
  tell(pitchListeners, locked);
  return locked;
}

export function resetPitchLock() {
  prefs.remove(KEY_ITEMS.pitchLock);
  const locked = pitchLocked();
  tell(pitchListeners, locked);
  return locked;
}

export const onPitchLock = subscribe(pitchListeners);

// Whether switching to the layout would turn the lock over (the switch puts
// it back to that layout's default).
export function pitchLockChangesWith(layout) {
  const key = asLayout(layout);
  return key !== keyLayout() && layoutPitchLock(key) !== pitchLocked();
}

// The key codes the arena wants kept from the browser while fullscreen: every
// bound key and every fixed one (the lock leaves out mouse buttons itself).
export function keyboardLockCodes() {
  const codes = new Set(Object.keys(fixedKeys));
  for (const list of Object.values(keyBindings())) for (const code of list) codes.add(code);
  return [...codes];
}
