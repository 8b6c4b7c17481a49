// The arena's chat box: every line the player reads in the corner of the
// screen, sorted into tabs with unread counts, repeats folded, each line
// stamped with the local time, the view glued to the newest line unless the
// player scrolled back, and the settings of tabs and filters. The lines
// themselves are kept by the shared `ChatLog`; rows shown here are copies
// of the stored elements, never markup.

import { dom, clear, setAttr, setText } from '../../../ui/dom.js';
import {
  ChatLog, chatCategories, customTabName, fullTime, loadChatSettings, nextTab, onChatSettings, repeatMark,
  saveChatSettings, shortTime,
} from '../../../chat/chatModel.js';
import { ALWAYS_SHOWN, CUSTOM_TAB_IDS, customTabDefaultNames } from '../../../chat/chatModelTable.js';
import { stickToEnd } from './stickToEnd.js';
import { NEW_TAB_CATS, UNREAD_MAX, chatBoxTexts as t } from './chatBoxTable.js';

export const unreadText = (n) => (n > UNREAD_MAX ? `${UNREAD_MAX}+` : n > 0 ? String(n) : '');

// The new custom tab: the first free id, its default name, the chat kinds.
export function newCustomTab(custom) {
  const id = CUSTOM_TAB_IDS.find((c) => !custom.some((tab) => tab.id === c));
  if (!id) return undefined;
  const name = custom.some((tab) => tab.name === customTabDefaultNames.c1) ? customTabDefaultNames.c2 : customTabDefaultNames.c1;
  return { id, name, cats: [...NEW_TAB_CATS] };
}

export class ChatBox {
  #name;
  #keyLabel;
  #settings;
  #log;
  #stick;
  #shown = new Map();
  #tabsSig = '';
  #buttons = [];
  #saving = false;
  #open = false;
  #offs = [];

  constructor(name, keyLabel = () => '`') {
    this.#name = String(name ?? '');
    this.#keyLabel = keyLabel;
    this.#settings = loadChatSettings(this.#name);
    this.#log = new ChatLog(this.#settings);
    this.tabs = dom('div.chat-tabs', { role: 'tablist', 'aria-label': t.tabsLabel });
    this.gear = dom('button.chat-gear', { type: 'button', title: t.gearTitle, 'aria-label': t.gearTitle, 'aria-expanded': 'false' }, t.gear);
    this.head = dom('div.chat-head', null, this.tabs, this.gear);
    this.settingsBox = dom('div.chat-settings.hidden', { role: 'dialog', 'aria-label': t.settingsTitle });
    this.lines = dom('div.lines#chat-lines', { role: 'tabpanel', tabindex: '0' });
    this.#stick = stickToEnd(this.lines);
    this.jump = this.#stick.button;
    this.lines.classList.toggle('no-times', !this.#settings.times);

    this.lines.addEventListener('mouseover', (e) => {
      const time = e.target.closest?.('span.time');
      if (time && !time.title) time.title = fullTime(Number(time.dataset.at));
    });
    this.gear.addEventListener('click', () => {
      const doc = this.gear.ownerDocument;
      if (doc.pointerLockElement) doc.exitPointerLock?.();
      this.toggleSettings();
    });
    this.settingsBox.addEventListener('keydown', (e) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      this.toggleSettings(false);
      this.gear.focus();
    });
    this.tabs.addEventListener('keydown', (e) => this.#stripKey(e));
    this.#offs.push(onChatSettings((settings) => {
      if (!this.#saving) this.#applied(settings, true);
    }));
    this.#renderStrip();
  }

  // ---- Lines ----

  add(cat, el, at = Date.now()) {
    const text = el.textContent;
    el.prepend(dom('span.time', { 'data-at': String(at) }, shortTime(at)), ' ');
    const outcome = this.#log.add({ cat, text, at, data: el });
    if (outcome?.kind === 'add') {
      if (outcome.dropped) this.lines.children[0]?.remove();
      this.lines.appendChild(this.#row(outcome.row));
    } else if (outcome?.kind === 'bump') {
      this.#bump(outcome.row);
    }
    this.#renderStrip();
    if (outcome?.kind === 'add') this.#stick.added(1);
  }

  #row(row) {
    const el = row.e.data.cloneNode(true);
    this.#shown.set(row, el);
    if (row.n > 1) this.#mark(row, el);
    return el;
  }

  #mark(row, el) {
    let rep = el.querySelector(':scope > span.rep');
    if (!rep) {
      rep = dom('span.rep');
      el.appendChild(rep);
    }
    rep.textContent = repeatMark(row.n);
    const time = el.querySelector(':scope > span.time');
    if (time) time.title = `${fullTime(row.e.at)}${t.first}\n${fullTime(row.last)}${t.last}`;
  }

  #bump(row) {
    const el = this.#shown.get(row);
    if (el?.isConnected) this.#mark(row, el);
  }

  #redrawRows() {
    this.#shown = new Map();
    clear(this.lines);
    for (const row of this.#log.rows()) this.lines.appendChild(this.#row(row));
  }

  texts() {
    return this.#log.rows().map((r) => `${r.e.text}${repeatMark(r.n)}`);
  }

  get activeTab() {
    return this.#log.active;
  }

  get tabNames() {
    return this.#log.tabs.map((tab) => tab.name);
  }

  unread(id) {
    return this.#log.unread(id);
  }

  get following() {
    return this.#stick.model.atEnd;
  }

  toEnd() {
    this.#stick.toEnd();
  }

  // ---- Tabs ----

  #renderStrip() {
    const tabs = this.#log.tabs;
    const sig = tabs.map((tab) => `${tab.id}:${tab.name}`).join('|');
    if (sig !== this.#tabsSig) {
      this.#tabsSig = sig;
      this.#buttons = tabs.map((tab) => {
        const unread = dom('span.unread');
        const b = dom('button.chat-tab', { type: 'button', role: 'tab', 'data-tab': tab.id, 'data-name': tab.name },
          dom('span.name', null, tab.name), unread);
        b.unread = unread;
        b.addEventListener('click', (e) => {
          this.select(tab.id);
          if (e.detail > 0) b.blur();
        });
        return b;
      });
      this.tabs.replaceChildren(...this.#buttons);
    }
    tabs.forEach((tab, i) => {
      const b = this.#buttons[i];
      const on = tab.id === this.#log.active;
      const n = on ? 0 : this.#log.unread(tab.id);
      setAttr(b, 'aria-selected', on ? 'true' : 'false');
      setAttr(b, 'tabindex', on ? 0 : -1);
      setText(b.unread, unreadText(n));
      setAttr(b, 'aria-label', t.unreadLabel(tab.name, n));
    });
  }

  #stripKey(e) {
    const tabs = this.#log.tabs;
    let id;
    if (e.key === 'ArrowRight') id = nextTab(tabs, this.#log.active, 1);
    else if (e.key === 'ArrowLeft') id = nextTab(tabs, this.#log.active, -1);
    else if (e.key === 'Home') id = tabs[0]?.id;
    else if (e.key === 'End') id = tabs[tabs.length - 1]?.id;
    if (id === undefined) return;
    e.preventDefault();
    this.select(id, true);
  }

  select(id, focus = false) {
    this.#log.select(id);
    this.#redrawRows();
    this.#stick.toEnd();
    this.#renderStrip();
    if (focus) this.#buttons[this.#log.tabs.findIndex((tab) => tab.id === this.#log.active)]?.focus();
    if (this.#log.active !== this.#settings.tab) this.#save({ tab: this.#log.active });
  }

  cycle(step = 1) {
    this.select(nextTab(this.#log.tabs, this.#log.active, step));
    return this.#log.tabs.find((tab) => tab.id === this.#log.active)?.name;
  }

  // ---- Settings ----

  get settingsOpen() {
    return this.#open;
  }

  toggleSettings(open = !this.#open) {
    this.#open = Boolean(open);
    this.settingsBox.classList.toggle('hidden', !this.#open);
    this.gear.setAttribute('aria-expanded', this.#open ? 'true' : 'false');
    if (!this.#open) return;
    this.#renderSettings();
    this.settingsBox.querySelector('input, button')?.focus();
  }

  #save(patch) {
    this.#saving = true;
    let settings;
    try {
      settings = saveChatSettings(patch, this.#name);
    } finally {
      this.#saving = false;
    }
    this.#applied(settings, false);
  }

  #applied(settings, fromElsewhere) {
    const before = this.#settings;
    this.#settings = settings;
    const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
    const reconfigure = before.collapse !== settings.collapse || !same(before.muted, settings.muted)
      || !same(before.custom, settings.custom) || settings.tab !== this.#log.active;
    if (reconfigure) {
      const active = this.#log.tabs.some((tab) => tab.id === settings.tab) || !fromElsewhere ? settings.tab : this.#log.active;
      this.#log.configure({ ...settings, tab: active });
      this.#redrawRows();
      this.#stick.toEnd();
    }
    this.lines.classList.toggle('no-times', !settings.times);
    this.#renderStrip();
    if (fromElsewhere && this.#open) this.#renderSettings();
  }

  #renderSettings() {
    const doc = this.settingsBox.ownerDocument;
    const focused = doc.activeElement && this.settingsBox.contains(doc.activeElement) ? doc.activeElement.id : '';
    const s = this.#settings;
    const muted = new Set(s.muted);
    const check = (id, label, on, onchange, attrs = {}) => dom('label.chat-set-row', { title: attrs.title },
      dom(`input#${id}`, { type: 'checkbox', checked: on, disabled: attrs.disabled, onchange }), ' ', label);
    const close = dom('a.chat-set-close', { href: '#', role: 'button', onclick: (e) => {
      e.preventDefault();
      this.toggleSettings(false);
      this.gear.focus();
    } }, t.close);
    const cats = chatCategories.map((c) => (c.id === ALWAYS_SHOWN
      ? check(`chat-set-cat-${c.id}`, `${c.label}${t.always}`, true, undefined, { disabled: true, title: t.alwaysTitle })
      : check(`chat-set-cat-${c.id}`, c.label, !muted.has(c.id), (e) => {
        const next = new Set(this.#settings.muted);
        if (e.target.checked) next.delete(c.id);
        else next.add(c.id);
        this.#save({ muted: [...next] });
      }, { title: c.hint })));
    const custom = s.custom.map((tab) => {
      const field = dom(`input.chat-set-name#chat-set-name-${tab.id}`, { type: 'text', maxlength: '12', value: tab.name, 'aria-label': t.tabName });
      const rename = () => {
        const name = customTabName(field.value, tab.id);
        field.value = name;
        this.#save({ custom: this.#settings.custom.map((c) => (c.id === tab.id ? { ...c, name } : c)) });
      };
      field.addEventListener('change', rename);
      field.addEventListener('keydown', (e) => {
        if (e.key === 'Enter') {
          e.preventDefault();
          rename();
        }
      });
      const boxes = chatCategories.filter((c) => c.id !== ALWAYS_SHOWN).map((c) => check(`chat-set-${tab.id}-${c.id}`, c.label, tab.cats.includes(c.id), (e) => {
        const cats = new Set(this.#settings.custom.find((x) => x.id === tab.id)?.cats ?? []);
        if (e.target.checked) cats.add(c.id);
        else cats.delete(c.id);
        this.#save({ custom: this.#settings.custom.map((x) => (x.id === tab.id ? { ...x, cats: [...cats] } : x)) });
      }));
      const remove = dom(`button.chat-set-remove#chat-set-remove-${tab.id}`, { type: 'button', onclick: () => {
        const left = this.#settings.custom.filter((x) => x.id !== tab.id);
        const patch = { custom: left };
        if (this.#log.active === tab.id) patch.tab = 'all';
        this.#save(patch);
        this.#renderSettings();
      } }, t.remove);
      return dom('div.chat-set-tab', { 'data-tab': tab.id }, field, dom('div.chat-set-cats', null, boxes), remove);
    });
    const add = s.custom.length < CUSTOM_TAB_IDS.length ? dom('button.chat-set-add#chat-set-add', { type: 'button', onclick: () => {
      const tab = newCustomTab(this.#settings.custom);
      if (!tab) return;
      this.#save({ custom: [...this.#settings.custom, tab], tab: tab.id });
      this.#renderSettings();
      const field = this.settingsBox.querySelector(`#chat-set-name-${tab.id}`);
      field?.focus();
      field?.select();
    } }, t.addTab) : null;
    this.settingsBox.replaceChildren(
      dom('div.chat-set-head', null, dom('b', null, t.settingsTitle), ' ', close),
      dom('div.chat-set-group', null, dom('div.chat-set-label', null, t.showIn), cats),
      check('chat-set-collapse', t.collapse, s.collapse, (e) => this.#save({ collapse: e.target.checked })),
      check('chat-set-times', t.times, s.times, (e) => this.#save({ times: e.target.checked }), { title: t.timesTitle }),
      check('chat-set-per', t.perCharacter(this.#name), s.perCharacter, (e) => this.#save({ perCharacter: e.target.checked })),
      dom('div.chat-set-group', null, dom('div.chat-set-label', null, t.yourTabs), custom, add),
      dom('p.chat-set-note', null, t.note(this.#keyLabel())),
    );
    if (focused) doc.getElementById(focused)?.focus();
  }

  dispose() {
    for (const off of this.#offs.splice(0)) off();
    this.#stick.dispose();
  }
}
