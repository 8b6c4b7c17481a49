// Option rows of the arena's settings: a labelled select or checkbox that
// writes its setting and follows every later change of it, wherever made.
//
// A setting here is {label, title, options? [{id, label}], read (), save
// (value), subscribe (listener) → unsubscribe}; `toId` and `fromId`
// (optional) turn its value into an option id and back. Every text goes in
// as text, never as markup.

import { dom } from '../ui/dom.js';

const same = (value) => value;

// {el, dispose}: `dispose` stops following the setting; the owner removes
// the element.
export function selectRow(setting, { title = setting.title } = {}) {
  const toId = setting.toId ?? same;
  const fromId = setting.fromId ?? same;
  const select = dom(
    'select.hud-opt-select',
    { 'aria-label': setting.label, onchange: () => setting.save(fromId(select.value)) },
    setting.options.map((o) => dom('option', { value: o.id }, o.label)),
  );
  select.value = toId(setting.read());
  const el = dom('div.hud-opt-row', { title }, dom('span.hud-opt-label', {}, setting.label), select);
  const unsubscribe = setting.subscribe((value) => {
    select.value = toId(value);
  });
  return { el, dispose: unsubscribe };
}

// For a setting whose value is true or false.
export function checkboxRow(setting, { title = setting.title } = {}) {
  const box = dom('input.hud-opt-check', {
    type: 'checkbox',
    'aria-label': setting.label,
    onchange: () => setting.save(box.checked),
  });
  box.checked = Boolean(setting.read());
  const el = dom('label.hud-opt-row', { title }, box, dom('span.hud-opt-label', {}, setting.label));
  const unsubscribe = setting.subscribe((value) => {
    box.checked = Boolean(value);
  });
  return { el, dispose: unsubscribe };
}

// Several rows under one element, disposed together.
export function rowGroup(rows) {
  const el = dom('div.hud-opt-group', {}, rows.map((r) => r.el));
  return {
    el,
    rows,
    dispose() {
      for (const r of rows) r.dispose();
    },
  };
}
