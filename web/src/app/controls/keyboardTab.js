// The Controls panel's Keyboard and Touch tabs. `ctl` is the open panel:
// its state, `say`, `render`, the listening switches and `pickLayout`.
import { dom } from '../ui/dom.js';
import {
  bindingsAreDefault, keyBindings, keyConflicts, keyLabel, keyLayout, layoutDefaultKeys, layoutLabel, layoutLookStep,
  layoutPitchLock, lookRate, lookStep, lookStepLabel, pitchLocked, resetKeyBindings, setLookRate, setLookStep, setPitchLock,
} from '../input/keyBindings.js';
import {
  classicMovedKeys, fixedKeys, keyActions, keyLayouts, keyLookRates, keyLookSteps, lookStepTip,
} from '../input/keyBindingsTable.js';
import { AUTOCAST_TEXT, autocastEnabled, setAutocast } from '../input/autocast.js';
import { confirmAction } from '../ui/dialogs/dialog.js';
import { BOXES, keyTexts as K, touchNote, touchRows } from './controlsTable.js';
import { keyActionLabel, rowState } from './controlsRules.js';

const kbd = (text) => dom('kbd', null, text);

const pitchKeys = (binds) => (binds.pitchLock ?? []).map(keyLabel).join(K.keysJoiner);

function layoutPicker(ctl, layout, binds) {
  const changed = !bindingsAreDefault(binds, layout);
  return dom('div.ctl-presets', { role: 'radiogroup', 'aria-label': K.layoutGroup },
    dom('span.ctl-presets-name', null, K.layout),
    keyLayouts.map((l) => dom('button.ctl-preset', {
      type: 'button', role: 'radio', 'data-preset': l.id, title: l.title, class: l.id === layout ? 'on' : undefined,
      'aria-checked': l.id === layout ? 'true' : 'false', onclick: () => ctl.pickLayout(l.id),
    }, l.label)),
    dom('span.muted.small.ctl-preset-state', null, changed ? K.withChanges : ''));
}

function classicNote(binds) {
  const parts = K.classicNote.map((text, i) => (i % 2 ? kbd(text) : text));
  const keys = pitchKeys(binds);
  const lock = keys ? [', ', kbd(keys), K.classicLock] : [];
  const moved = Object.entries(classicMovedKeys).flatMap(([id, note], i) => [i ? '; ' : '', dom('b', null, keyActionLabel(id)), ` ${note}`]);
  return dom('p.muted.small.ctl-classic-note', null, parts, lock, K.classicMoved, moved, '.');
}

function conflictsLine(binds) {
  const found = keyConflicts(binds);
  if (found.length === 0) return null;
  const text = found.map(({ code, actions }) => `${keyLabel(code)} (${actions.map(keyActionLabel).join(', ')})`).join('; ');
  return dom('p.ctl-warn', null, K.conflicts, text);
}

function keyBox(ctl, action, index, code) {
  const s = ctl.state;
  const listening = s.keyListen?.action === action.id && s.keyListen.index === index;
  const text = listening ? K.listening : code ? keyLabel(code) : index === 0 ? K.unbound : K.add;
  const classes = [listening ? 'on' : '', code ? '' : 'none'].filter(Boolean).join(' ');
  const box = dom('button.ctl-key', {
    type: 'button', 'data-action': action.id, 'data-index': index, class: classes || undefined,
    title: code ? K.boundTitle(action.label, keyLabel(code)) : K.emptyTitle(action.label),
  }, text);
  box.addEventListener('click', () => {
    if (ctl.suppressed()) return;
    ctl.listenForKey(action.id, index);
  });
  // The mouse button wanted is clicked on the box itself.
  box.addEventListener('mousedown', (e) => {
    const still = ctl.state.keyListen;
    if (!still || still.action !== action.id || still.index !== index) return;
    if (!Number.isInteger(e.button) || e.button < 0 || e.button > 4) return;
    e.preventDefault();
    ctl.suppress();
    ctl.bindKeyCode(`Mouse${e.button}`);
  });
  return box;
}

function keyRow(ctl, action, binds, layout) {
  const list = binds[action.id] ?? [];
  const defaults = layoutDefaultKeys(layout)[action.id];
  const note = layout === 'classic' ? classicMovedKeys[action.id] : undefined;
  return dom('tr', { 'data-action': action.id, class: rowState(list, defaults) || undefined },
    dom('td.ctl-label', null, action.label, note ? dom('span.ctl-moved', { title: note }, note) : null),
    Array.from({ length: BOXES }, (_, i) => dom('td', null, keyBox(ctl, action, i, list[i]))));
}

function keyLookRow(ctl, binds, layout) {
  const own = layoutLookStep(layout);
  const step = dom('select.ctl-look-step', { 'aria-label': K.lookStepLabel, title: lookStepTip },
    keyLookSteps.map((n) => dom('option', { value: n }, lookStepLabel(n), n === own ? K.layoutDefault(layoutLabel(layout)) : '')));
  step.value = String(lookStep());
  step.addEventListener('change', () => {
    const kept = setLookStep(step.value);
    ctl.say(kept === 0 ? K.smoothSaid : K.stepSaid(kept));
  });
  const rate = dom('select.ctl-look-rate', { 'aria-label': K.lookRateLabel, title: K.lookRateTitle },
    keyLookRates.map((n) => dom('option', { value: n }, K.rate(n), n === K.originalRate ? K.original : '')));
  rate.value = String(lookRate());
  rate.addEventListener('change', () => ctl.say(K.rateSaid(setLookRate(rate.value))));
  const keys = pitchKeys(binds);
  const lockBox = dom('input.ctl-pitch-lock', { type: 'checkbox' });
  lockBox.checked = pitchLocked();
  lockBox.addEventListener('change', () => {
    ctl.say(setPitchLock(lockBox.checked) ? K.pitchOn : K.pitchOff);
  });
  const title = K.pitchTitle(layoutPitchLock(layout) ? K.on : K.off, layoutLabel(layout)) + (keys ? K.pitchTitleKeys(keys) : '');
  return dom('tr.ctl-keylook', null, dom('td', { colspan: 3 },
    dom('div.ctl-keylook-group', { role: 'group', 'aria-label': K.keyLook },
      dom('label.row', null, dom('span', null, K.lookStep), step),
      dom('label.row', null, dom('span', null, K.lookRate), rate),
      dom('label.row.ctl-lock-row', { title }, lockBox, dom('span', null, K.pitchLock, keys ? K.pitchToggles(keys) : '')))));
}

function keyTable(ctl, binds, layout) {
  const rows = [];
  let group;
  for (const action of keyActions) {
    if (action.group !== group) {
      group = action.group;
      rows.push(dom('tr.ctl-group', null, dom('td', { colspan: 3 }, group)));
    }
    rows.push(keyRow(ctl, action, binds, layout));
    if (action.id === 'lookCenter') rows.push(keyLookRow(ctl, binds, layout));
  }
  return dom('div.lb-scroll', null, dom('table.ctl-table', null, dom('tbody', null, rows)));
}

function fixedLine() {
  const parts = Object.entries(fixedKeys).flatMap(([code, what], i) => [i ? ', ' : '', kbd(keyLabel(code)), ` ${what}`]);
  return dom('p.muted.small.ctl-fixed', null, K.fixed, parts, '.');
}

function autocastRow(ctl) {
  const box = dom('input.ctl-autocast', { type: 'checkbox' });
  box.checked = autocastEnabled();
  box.addEventListener('change', () => {
    setAutocast(box.checked);
    ctl.say(box.checked ? K.autocastOn : K.autocastOff);
  });
  return dom('label.row.ctl-lock-row.ctl-autocast-row', { title: AUTOCAST_TEXT }, box, dom('span', null, K.autocast));
}

function resetRow(ctl, layout) {
  const label = layoutLabel(layout);
  const reset = dom('button.danger', { type: 'button', id: 'ctl-reset', title: K.resetTitle(label) }, K.reset(label));
  reset.addEventListener('click', async () => {
    if (ctl.suppressed()) return;
    if (!(await confirmAction(K.resetAsk(label), { primary: K.resetPrimary }))) return;
    if (!ctl.isOpen()) return;
    resetKeyBindings();
    ctl.say(K.resetDone(label));
    ctl.render();
  });
  return dom('div.row.ctl-reset-row', null, reset);
}

export function keyboardTab(ctl) {
  const binds = keyBindings();
  const layout = keyLayout();
  return [
    layoutPicker(ctl, layout, binds),
    layout === 'classic' ? classicNote(binds) : null,
    dom('p.muted.small.ctl-intro', null, K.intro),
    conflictsLine(binds),
    keyTable(ctl, binds, layout),
    fixedLine(),
    autocastRow(ctl),
    resetRow(ctl, layout),
  ];
}

// Keeps the bindings a key box produced.
export function touchTab() {
  return [
    dom('table.ctl-table.ctl-touch-table', null, dom('tbody', null,
      touchRows.map(([name, what]) => dom('tr', null, dom('td', null, dom('b', null, name)), dom('td', null, what))))),
    dom('p.muted.small.ctl-touch-note', null, touchNote),
  ];
}
