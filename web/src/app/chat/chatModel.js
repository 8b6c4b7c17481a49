// The chat model the arena's chat box and the tavern share: the category of
// every chat line, the player's chat settings (tabs, muted categories, repeat
// folding, the tavern filter, time stamps) and ChatLog, the history filed per
// tab with unread counts. Touches no window or document: storage is reached
// only when settings are read or written, and every access is guarded.

import {
  ADMIN_SYSTEM, ALWAYS_SHOWN, CATEGORY_IDS, CHARACTER_SETTINGS_PREFIX, CHAT_SETTINGS_KEY, COMBAT_SYSTEM, CUSTOM_NAME_MAX,
  CUSTOM_TAB_IDS, FEATS_SYSTEM, HISTORY_MAX, OBJECTIVE_SYSTEM, TAB_ROWS_MAX, TAVERN_FILTERS, WHISPER_SYSTEM,
  chatCategories, chatSettingsDefaults, customTabDefaultNames, fixedTabs, repeatMark,
} from './chatModelTable.js';

export { chatCategories, repeatMark };

const known = new Set(CATEGORY_IDS);

// --- Categories ----------------------------------------------------------------

export function systemCategory(text) {
  const t = String(text ?? '');
  if (WHISPER_SYSTEM.test(t)) return 'whisper';
  if (ADMIN_SYSTEM.test(t)) return 'admin';
  if (FEATS_SYSTEM.test(t)) return 'feats';
  if (COMBAT_SYSTEM.test(t)) return 'combat';
  if (OBJECTIVE_SYSTEM.some((re) => re.test(t))) return 'objectives';
  return 'system';
}

// A line's category. A producer that knows better (the arena's kill feed and
// combat log) hands it in as `cat`.
export function categoryOf(line) {
  if (known.has(line?.cat)) return line.cat;
  if (line?.admin) return 'admin';
  if (line?.guild) return 'guild';
  if (line?.system) return systemCategory(line.text);
  if (line?.chatType === 2) return 'team';
  if (line?.chatType === 3) return 'whisper';
  return 'chat';
}

// --- Settings ---------------------------------------------------------------------

const distinctKnown = (list) => [...new Set(list.filter((id) => known.has(id)))];

export function customTabName(name, id) {
  const text = String(name).replace(/\s+/g, ' ').trim().slice(0, CUSTOM_NAME_MAX).trim();
  return text || customTabDefaultNames[id] || '';
}

function customTabsFrom(raw) {
  if (!Array.isArray(raw)) return [];
  const seen = new Set();
  const out = [];
  for (const entry of raw) {
    if (!entry || typeof entry !== 'object' || !CUSTOM_TAB_IDS.includes(entry.id) || seen.has(entry.id)) continue;
    if (typeof entry.name !== 'string' || !Array.isArray(entry.cats)) continue;
    seen.add(entry.id);
    out.push({ id: entry.id, name: customTabName(entry.name, entry.id), cats: distinctKnown(entry.cats) });
  }
  return CUSTOM_TAB_IDS.map((id) => out.find((t) => t.id === id)).filter(Boolean);
}

// The settings record by the reading rules; anything unusable keeps its default.
export function normaliseChatSettings(raw) {
  const r = raw && typeof raw === 'object' && !Array.isArray(raw) ? raw : {};
  const settings = {
    tab: chatSettingsDefaults.tab,
    muted: Array.isArray(r.muted) ? distinctKnown(r.muted).filter((id) => id !== ALWAYS_SHOWN) : [],
    collapse: typeof r.collapse === 'boolean' ? r.collapse : chatSettingsDefaults.collapse,
    custom: customTabsFrom(r.custom),
    tavern: TAVERN_FILTERS.includes(r.tavern) ? r.tavern : chatSettingsDefaults.tavern,
    perCharacter: r.perCharacter === true,
    times: typeof r.times === 'boolean' ? r.times : chatSettingsDefaults.times,
  };
  if (typeof r.tab === 'string' && chatTabs(settings).some((t) => t.id === r.tab)) settings.tab = r.tab;
  return settings;
}

export const chatSettingsKey = (name) => `${CHARACTER_SETTINGS_PREFIX}${String(name).toLowerCase()}`;

function storage() {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

function readKey(key) {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

const defaults = () => normaliseChatSettings({});

export function loadChatSettings(name) {
  try {
    const own = name ? readKey(chatSettingsKey(name)) : null;
    if (own !== null) return { ...normaliseChatSettings(JSON.parse(own)), perCharacter: true };
    const shared = readKey(CHAT_SETTINGS_KEY);
    return { ...normaliseChatSettings(shared === null ? {} : JSON.parse(shared)), perCharacter: false };
  } catch {
    return defaults();
  }
}

const listeners = new Set();

export function onChatSettings(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function saveChatSettings(patch, name) {
  const settings = normaliseChatSettings({ ...loadChatSettings(name), ...patch });
  const s = storage();
  try {
    if (settings.perCharacter && name) {
      s?.setItem(chatSettingsKey(name), JSON.stringify(settings));
    } else {
      settings.perCharacter = false;
      if (name) s?.removeItem(chatSettingsKey(name));
      s?.setItem(CHAT_SETTINGS_KEY, JSON.stringify(settings));
    }
  } catch {
    // the settings last for this page only
  }
  for (const listener of [...listeners]) listener(settings);
  return settings;
}

// --- Tabs ---------------------------------------------------------------------------

export function chatTabs(settings) {
  const custom = (settings?.custom ?? []).slice(0, CUSTOM_TAB_IDS.length);
  return [...fixedTabs.map((t) => ({ id: t.id, name: t.name, cats: [...t.cats] })), ...custom.map((t) => ({ id: t.id, name: t.name, cats: [...t.cats] }))];
}

export function shownInTab(tab, category, muted) {
  if (category === ALWAYS_SHOWN) return true;
  if (muted?.has?.(category)) return false;
  return tab.cats.includes(category);
}

export function shownInTavern(filter, category) {
  if (filter === 'guild') return category === 'guild' || category === ALWAYS_SHOWN;
  if (filter === 'chat') return fixedTabs[1].cats.includes(category);
  return true;
}

export function nextTab(tabs, current, step = 1) {
  if (!tabs.length) return undefined;
  const at = Math.max(0, tabs.findIndex((t) => t.id === current));
  const n = tabs.length;
  return tabs[(((at + step) % n) + n) % n].id;
}

// --- Time stamps ----------------------------------------------------------------------

export function shortTime(at, hour = 'numeric') {
  return new Date(at).toLocaleTimeString([], { hour, minute: '2-digit' });
}

export function fullTime(at) {
  return new Date(at).toLocaleString([], { dateStyle: 'full', timeStyle: 'medium' });
}

// --- The log ----------------------------------------------------------------------------

export class ChatLog {
  #history = [];
  #rows = new Map();
  #unread = new Map();
  #tabs = [];
  #muted = new Set();
  #collapse = true;
  #active;
  #cap;

  constructor(settings, tabs, cap = TAB_ROWS_MAX) {
    this.#cap = cap;
    this.configure(settings, tabs);
  }

  configure(settings, tabs) {
    const s = normaliseChatSettings(settings);
    this.#tabs = tabs ?? chatTabs(s);
    this.#muted = new Set(s.muted.filter((id) => id !== ALWAYS_SHOWN));
    this.#collapse = s.collapse;
    const wanted = settings?.tab;
    this.#active = this.#tabs.some((t) => t.id === wanted) ? wanted : this.#tabs[0]?.id;
    this.#rows = new Map(this.#tabs.map((t) => [t.id, []]));
    for (const id of [...this.#unread.keys()]) if (!this.#rows.has(id)) this.#unread.delete(id);
    for (const line of this.#history) this.#file(line);
  }

  // What happened in the active tab: {kind 'add', row, dropped}, {kind
  // 'bump', row}, or nothing when the active tab did not take the line.
  add(line) {
    this.#history.push(line);
    if (this.#history.length > HISTORY_MAX) this.#history.splice(0, this.#history.length - HISTORY_MAX);
    const outcomes = this.#file(line);
    for (const id of outcomes.keys()) {
      if (id !== this.#active) this.#unread.set(id, (this.#unread.get(id) ?? 0) + 1);
    }
    return outcomes.get(this.#active);
  }

  #file(line) {
    const cat = categoryOf(line);
    const outcomes = new Map();
    for (const tab of this.#tabs) {
      if (!shownInTab(tab, cat, this.#muted)) continue;
      const rows = this.#rows.get(tab.id);
      const last = rows[rows.length - 1];
      if (this.#collapse && last && last.cat === cat && last.e.text === line.text) {
        last.n += 1;
        last.last = line.at;
        outcomes.set(tab.id, { kind: 'bump', row: last });
        continue;
      }
      const row = { e: line, n: 1, last: line.at, cat };
      rows.push(row);
      const dropped = rows.length > this.#cap;
      if (dropped) rows.shift();
      outcomes.set(tab.id, { kind: 'add', row, dropped });
    }
    return outcomes;
  }

  select(id) {
    if (this.#rows.has(id)) this.#active = id;
    this.#unread.delete(this.#active);
    return this.rows();
  }

  rows(id = this.#active) {
    return this.#rows.get(id) ?? [];
  }

  unread(id) {
    return this.#unread.get(id) ?? 0;
  }

  get tabs() {
    return this.#tabs;
  }

  get active() {
    return this.#active;
  }

  get muted() {
    return new Set(this.#muted);
  }

  get size() {
    return this.#history.length;
  }
}
