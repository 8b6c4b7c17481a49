// The settings screen's rows and what a click, a key or "restore" does to
// them. A row (`SettingRow`) reads and writes its owner's store through its
// own `get`, `set` and `reset`; nothing here keeps a value of its own.
//
// Row fields: id, label, title?, options [{id, label, title?}] (a list or a
// getter), get (), set (id), reset (), disabled? (), hidden? (), action? ()
// with actionLabel, choices (each option a plate of its own), parts (two
// sub-rows), preview ("crosshair").
import { ACTION_LABEL, ROWS_PER_CATEGORY, onOff } from './settingsTable.js';

export const isDisabled = (row) => Boolean(row?.disabled?.());
export const isHidden = (row) => Boolean(row?.hidden?.());

// The result of a change as a promise (a key-layout question may take a
// while), or null when nothing was done.
const done = (value) => Promise.resolve(value);

export function cycleSetting(row, step) {
  if (!row || isDisabled(row)) return null;
  if (row.parts) return cycleSetting(row.parts[0], step);
  if (row.action) return done(row.action());
  const options = row.options ?? [];
  if (options.length === 0) return null;
  const at = options.findIndex((o) => o.id === row.get());
  const n = options.length;
  const next = at < 0 ? options[0] : options[(((at + (step < 0 ? -1 : 1)) % n) + n) % n];
  return done(row.set(next.id));
}

export function chooseSetting(row, id) {
  if (!row || isDisabled(row) || row.action || row.parts) return null;
  if (!(row.options ?? []).some((o) => o.id === id)) return null;
  if (row.get() === id) return null;
  return done(row.set(id));
}

export function settingText(row) {
  if (row.parts) return row.parts.map(settingText).join(', ');
  if (row.action) return row.actionLabel ?? ACTION_LABEL;
  const value = row.get();
  const found = (row.options ?? []).find((o) => o.id === value);
  return found ? found.label : String(value ?? '');
}

// Every row that is not disabled goes back to its default, hidden ones too.
export function resetCategory(category) {
  for (const row of category.rows) if (!isDisabled(row)) row.reset?.();
}

// The rows a category shows: the first eight that are not hidden.
export const shownRows = (category) => category.rows.filter((r) => !isHidden(r)).slice(0, ROWS_PER_CATEGORY);

// ---- Row builders ----

// A row over a store {get, set} whose values are option ids.
export function choiceRow(id, label, options, store, fallback, extra = {}) {
  return {
    id,
    label,
    options,
    get: () => store.get(),
    set: (value) => store.set(value),
    reset: () => store.set(fallback),
    ...extra,
  };
}

// A row over a store of true and false, shown with `options` (On/Off).
export function flagRow(id, label, store, fallback, extra = {}, options = onOff) {
  return {
    id,
    label,
    options,
    get: () => (store.get() ? 'on' : 'off'),
    set: (value) => store.set(value === 'on'),
    reset: () => store.set(fallback),
    ...extra,
  };
}

// Two sub-rows side by side; the reset puts both back.
export function twoPartRow(id, label, parts, extra = {}) {
  return {
    id,
    label,
    parts,
    get: () => parts.map((p) => p.get()).join(','),
    set: () => undefined,
    reset: () => {
      for (const part of parts) part.reset?.();
    },
    ...extra,
  };
}

export function actionRow(id, label, action, extra = {}) {
  return { id, label, action, actionLabel: ACTION_LABEL, get: () => '', set: () => undefined, ...extra };
}
