// The loadout cards: up to four saved sets of readied spells per character,
// loaded, saved over, renamed and deleted one action at a time. Shared by
// the spellbook, the arena's character sheet and the tavern's spells panel.
//
// host: client, slot, current () (the edited keys), effective (keys) (keys
// as they would be readied), slots () (the readied slot count), nameOf
// (spell id), dirty () (unsaved readied changes), loaded (), clearAll ()
// (a host that saves at once gives a promise: its note when the server
// agreed, refused with the failure otherwise), rerender (), notify (note,
// bad), confirm (question, button) (a promise of yes or no; the page's
// confirmation by default).
import { dom } from '../../ui/dom.js';
import { confirmAction } from '../../ui/dialogs/dialog.js';
import { changedSince, loadoutView } from './spellbookRules.js';
import { LOADOUT_NAME_MAX, loadoutTexts as T } from './spellbookTable.js';

export class LoadoutCards {
  #host;
  #busy = false;
  #naming;
  #note = { text: '', bad: false };

  constructor(host) {
    this.#host = host;
    // Asked once the caller holds the cards: the answer redraws through it.
    if (!host.client?.loadouts?.get(host.slot)) queueMicrotask(() => this.#run('list', 0, {}, true));
  }

  get busy() {
    return this.#busy;
  }

  #confirm(question, button) {
    const ask = this.#host.confirm ?? ((q, primary) => confirmAction(q, { primary }));
    return Promise.resolve(ask(question, button));
  }

  #tell(text, bad) {
    this.#note = { text: text ?? '', bad };
    if (text) this.#host.notify?.(text, bad);
  }

  async #run(action, index, fields = {}, quiet = false) {
    if (this.#busy) return false;
    const host = this.#host;
    this.#busy = true;
    host.rerender?.();
    let ok = false;
    try {
      const state = await host.client.loadoutAction(host.slot, action, index, fields);
      ok = true;
      if (action === 'load') host.loaded?.();
      if (!quiet) this.#tell(state?.note ?? '', false);
    } catch (error) {
      this.#tell(error?.message ?? String(error), true);
    } finally {
      this.#busy = false;
      if (ok && this.#naming?.index === index) this.#naming = undefined;
      host.rerender?.();
    }
    return ok;
  }

  async #clearAll() {
    if (!(await this.#confirm(T.clearAllQuestion, T.clearAll)) || this.#busy) return;
    const host = this.#host;
    this.#busy = true;
    host.rerender();
    try {
      this.#tell((await host.clearAll()) || T.cleared, false);
    } catch (error) {
      this.#tell(error?.message ?? String(error), true);
    } finally {
      this.#busy = false;
      host.rerender();
    }
  }

  async #load(index, loadout) {
    if (this.#host.dirty?.() && !(await this.#confirm(T.loadQuestion(loadout.name), T.load))) return;
    await this.#run('load', index);
  }

  async #saveOver(index, loadout) {
    if (!(await this.#confirm(T.replaceQuestion(loadout.name), T.replace))) return;
    await this.#run('save', index, { name: loadout.name, keys: this.#host.current() });
  }

  async #remove(index, loadout) {
    if (!(await this.#confirm(T.removeQuestion(loadout.name), T.remove))) return;
    await this.#run('delete', index);
  }

  #name(index, action, name) {
    this.#naming = { index, action, name };
    this.#host.rerender?.();
  }

  #field() {
    const naming = this.#naming;
    const input = dom('input.mw-loadout-name', {
      type: 'text', maxlength: String(LOADOUT_NAME_MAX), 'aria-label': T.nameLabel, placeholder: T.nameLabel, value: naming.name,
    });
    input.value = naming.name;
    const confirm = () => {
      naming.name = input.value;
      const fields = { name: input.value };
      if (naming.action === 'save') fields.keys = this.#host.current();
      this.#run(naming.action, naming.index, fields);
    };
    const cancel = () => {
      this.#naming = undefined;
      this.#host.rerender?.();
    };
    input.addEventListener('input', () => { naming.name = input.value; });
    input.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter' && e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      if (e.key === 'Enter') confirm();
      else cancel();
    });
    return dom('div.mw-loadout-naming', null,
      input,
      dom('button.primary.mw-loadout-confirm', { type: 'button', disabled: this.#busy, onclick: confirm }, naming.action === 'save' ? T.save : T.rename),
      dom('button.mw-loadout-cancel', { type: 'button', disabled: this.#busy, onclick: cancel }, T.cancel));
  }

  #card(loadout, i, active, changed) {
    const host = this.#host;
    const n = i + 1;
    const busy = this.#busy;
    const button = (cls, label, title, run) => dom(`button.${cls}`, { type: 'button', title, disabled: busy, onclick: run }, label);
    if (!loadout) {
      return dom('article.mw-loadout.empty', { 'data-index': String(i) },
        dom('span.mw-loadout-number', null, String(n)),
        dom('span.mw-loadout-title', null, T.empty),
        this.#naming?.index === i ? this.#field() : button('mw-loadout-save-current', T.saveCurrent, T.saveCurrentTitle(n), () => this.#name(i, 'save', T.defaultName(n))));
    }
    const spells = loadout.keys.filter((k) => k > 0);
    const isActive = i === active;
    return dom('article.mw-loadout', { 'data-index': String(i), class: isActive ? 'active' : undefined },
      dom('span.mw-loadout-number', null, String(n)),
      dom('span.mw-loadout-title', null, loadout.name),
      isActive ? dom('span.mw-loadout-active', { title: changed ? T.activeChangedTitle : T.activeTitle }, changed ? T.activeChangedTag : T.activeTag) : null,
      dom('span.mw-loadout-count', null, T.count(spells.length)),
      dom('p.mw-loadout-spells', null, spells.length ? spells.map((id) => host.nameOf(id)).join(', ') : T.noSpells),
      this.#naming?.index === i
        ? this.#field()
        : dom('div.mw-loadout-buttons', null,
          button('mw-loadout-load', T.load, T.loadTitle(n, loadout.name), () => this.#load(i, loadout)),
          button('mw-loadout-save', T.saveHere, T.saveHereTitle(n, loadout.name), () => this.#saveOver(i, loadout)),
          button('mw-loadout-rename', T.rename, T.renameTitle(n, loadout.name), () => this.#name(i, 'rename', loadout.name)),
          button('mw-loadout-delete', T.remove, T.removeTitle(n, loadout.name), () => this.#remove(i, loadout))));
  }

  // The panel as it stands now.
  el() {
    const host = this.#host;
    const view = loadoutView(host.client?.loadouts?.get(host.slot));
    const current = host.current();
    const slots = host.slots();
    let status = T.loading;
    let changed = false;
    if (view) {
      const active = view.active >= 0 ? view.loadouts[view.active] : null;
      changed = Boolean(active) && changedSince(current, host.effective(active.keys), slots);
      status = active ? `${T.active(active.name)}${changed ? T.changed : ''}` : T.noActive;
    }
    const empty = !current.some((k) => k > 0);
    return dom('section.mw-loadouts', { 'aria-label': T.heading, 'aria-busy': String(this.#busy) },
      dom('div.mw-loadouts-head', null,
        dom('h3', null, T.heading),
        dom('span.mw-loadouts-status', null, status),
        dom('button.mw-loadouts-clear', {
          type: 'button', title: T.clearAllTitle, disabled: this.#busy || empty, onclick: () => this.#clearAll(),
        }, T.clearAll)),
      view ? dom('div.mw-loadout-cards', null, view.loadouts.map((l, i) => this.#card(l, i, view.active, changed))) : null,
      dom('p.mw-loadouts-note', { role: 'status', class: this.#note.bad ? 'error' : 'good', hidden: !this.#note.text }, this.#note.text));
  }
}
