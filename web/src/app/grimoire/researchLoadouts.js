// The Grimoire's "research" and "loadouts" tabs, mixed into the editor:
// list research on the pending levels, and the four loadouts kept on the
// server.
import { loadoutView } from '../character/spells/spellbookRules.js';
import { STATE_LABELS } from '../character/spells/spellbookTable.js';
import { LOADOUT_SLOTS, RESEARCH_BUTTONS, SOCKETS_SHOWN, grimoireTexts as T } from './grimoireTable.js';

const RESEARCH_STATES = Object.freeze({ ...STATE_LABELS, 'above-level': 'researched, usable at its level', 'next-pick': 'the next pick' });
const capital = (text) => (text ? text[0].toUpperCase() + text.slice(1) : '');

export const researchMethods = {
  // --- Research.

  listEntries() {
    return this.host.lists(this.levels) ?? [];
  },

  selectedList() {
    const entries = this.listEntries();
    if (this.researchSel >= entries.length) this.researchSel = 0;
    return entries[this.researchSel];
  },

  picksLeft() {
    return this.host.god ? 0 : Math.max(0, Number(this.host.picksLeft(this.levels)) || 0);
  },

  research() {
    const e = this.selectedList();
    const max = this.host.maxListLevel;
    if (!e || this.host.god || this.picksLeft() <= 0 || e.level >= max) return 'none';
    this.levels = [...this.levels];
    while (this.levels.length <= e.index) this.levels.push(1);
    this.levels[e.index] = Math.min(max, e.level + this.host.levelsPerPick);
    this.prune();
    return 'draw';
  },

  undoResearch() {
    const e = this.selectedList();
    if (!e || !(e.level > e.stored)) return 'none';
    this.levels = [...this.levels];
    this.levels[e.index] = Math.max(e.stored, e.level - this.host.levelsPerPick);
    this.prune();
    return 'draw';
  },

  pressResearch(a) {
    let m;
    if ((m = /^research-(\d+)$/.exec(a))) {
      const i = Number(m[1]);
      if (i >= this.listEntries().length) return 'none';
      this.researchSel = i;
      return 'draw';
    }
    if (a === 'learn') return this.research();
    if (a === 'undo') return this.undoResearch();
    if (a === 'respec') {
      this.host.openRespec?.(() => this.dirty);
      return 'none';
    }
    if (a === 'save') return this.save();
    return 'none';
  },

  researchView() {
    const entries = this.listEntries();
    const e = this.selectedList();
    const max = this.host.maxListLevel;
    const picks = this.picksLeft();
    const god = Boolean(this.host.god);
    const name = this.host.name;
    const status = this.note
      ? { text: this.note, bad: this.bad }
      : { text: T.researchStatus(name, this.host.level, picks), short: T.researchShort(this.host.level, picks), bad: false };
    return {
      heading: T.researchHeading,
      message: god ? T.archResearch : entries.length ? '' : T.noLists,
      buttons: god ? [] : entries.slice(0, RESEARCH_BUTTONS).map((x, i) => ({
        label: x.name, sub: T.listButton(x.level, x.level - x.stored), title: T.listTitle(x.name, x.level), selected: x === e,
      })),
      head: god ? T.everyList : e ? T.listHead(e.name, e.level) : '',
      picks: picks > 0 ? T.picksLine(picks) : T.noPicks,
      inList: T.inThisList,
      outlook: god || !e ? [] : e.outlook.map((s) => {
        const label = RESEARCH_STATES[s.state] ?? s.state;
        let title = label;
        if (Array.isArray(s.about) && s.about.length) title = [T.outlookTitle(s.name, label), ...s.about].join('\n');
        else if (s.tip) title = T.outlookTip(s.name, s.tip, label);
        return { text: T.outlookLine(s.position, s.name, label), state: s.state, title };
      }),
      bar: e ? { fraction: e.level / max, text: T.levelBar(e.level, max) } : null,
      levelText: e ? T.levelOf(e.level, max) : '',
      learn: { label: T.research, title: T.researchTitle, enabled: Boolean(e) && !god && picks > 0 && e.level < max && !this.busy },
      undo: { label: T.undo, title: T.undoTitle, enabled: Boolean(e) && e.level > e.stored },
      save: { label: T.save, title: T.researchSaveTitle, enabled: this.dirty && !this.busy },
      respec: this.host.openRespec ? { label: T.respec, title: T.respecTitle } : null,
      status,
    };
  },

  // --- Loadouts.

  loadoutState() {
    return loadoutView(this.host.loadouts?.state?.());
  },

  selectedLoadout() {
    return this.loadoutState()?.loadouts[this.loadoutSel] ?? null;
  },

  // The first draw of the tab asks for the loadouts once, when none are known.
  askLoadouts() {
    if (this.loadoutState() || this.asked.has('loadouts')) return;
    this.asked.add('loadouts');
    this.run(async () => {
      try {
        await this.host.loadouts.list();
        this.loadoutError = '';
      } catch (error) {
        this.loadoutError = error?.message || String(error);
        throw error;
      }
    });
  },

  loadoutOp(work) {
    return this.run(async () => {
      const record = await work();
      if (record === false) return;
      this.say(record?.note || T.done);
    });
  },

  loadoutLoad() {
    const lo = this.selectedLoadout();
    if (!lo || this.busy) return 'none';
    const index = this.loadoutSel;
    this.later(async () => {
      if (this.dirty && !(await this.host.confirm(T.loadQuestion(lo.name), T.loadConfirmTitle, T.load))) return;
      this.loadoutOp(async () => {
        const record = await this.host.loadouts.load(index);
        this.reload();
        return record;
      });
    });
    return 'draw';
  },

  loadoutSave() {
    if (this.busy || !this.loadoutState()) return 'none';
    const lo = this.selectedLoadout();
    const index = this.loadoutSel;
    if (!lo) {
      this.naming = { index, mode: 'new' };
      return 'draw';
    }
    const keys = [...this.keys];
    this.later(async () => {
      if (!(await this.host.confirm(T.replaceQuestion(lo.name), T.replaceTitle, T.replace))) return;
      this.loadoutOp(() => this.host.loadouts.save(index, keys, lo.name));
    });
    return 'draw';
  },

  loadoutRename() {
    const lo = this.selectedLoadout();
    if (!lo || this.busy) return 'none';
    this.naming = { index: this.loadoutSel, mode: 'rename' };
    return 'draw';
  },

  loadoutDelete() {
    const lo = this.selectedLoadout();
    if (!lo || this.busy) return 'none';
    const index = this.loadoutSel;
    this.later(async () => {
      if (!(await this.host.confirm(T.deleteQuestion(lo.name), T.deleteTitle, T.remove))) return;
      this.loadoutOp(() => this.host.loadouts.remove(index));
    });
    return 'draw';
  },

  // Enter in the name field: a new loadout is saved with the pending keys,
  // a rename renames; naming ends when it succeeds.
  submitName(text) {
    const naming = this.naming;
    if (!naming || this.busy) return 'none';
    const name = String(text ?? '').trim();
    const keys = [...this.keys];
    this.loadoutOp(async () => {
      const record = naming.mode === 'new'
        ? await this.host.loadouts.save(naming.index, keys, name)
        : await this.host.loadouts.rename(naming.index, name);
      if (this.naming === naming) this.naming = null;
      return record;
    });
    return 'draw';
  },

  pressLoadouts(a, arg) {
    let m;
    if ((m = /^preset-(\d)$/.exec(a))) {
      const i = Number(m[1]);
      if (i >= LOADOUT_SLOTS) return 'none';
      this.loadoutSel = i;
      this.naming = null;
      return 'draw';
    }
    if ((m = /^socket-(\d+)$/.exec(a))) return this.pressSocket(Number(m[1]) - 1);
    if (a === 'save' || a === 'save-loadout') return this.loadoutSave();
    if (a === 'lo-load') return this.loadoutLoad();
    if (a === 'lo-rename') return this.loadoutRename();
    if (a === 'lo-delete') return this.loadoutDelete();
    if (a === 'name-enter') return this.submitName(arg);
    if (a === 'name-cancel') {
      if (!this.naming) return 'none';
      this.naming = null;
      return 'draw';
    }
    return 'none';
  },

  loadoutsView() {
    const state = this.loadoutState();
    const lo = state?.loadouts[this.loadoutSel] ?? null;
    const n = this.loadoutSel + 1;
    const keys = lo?.keys ?? [];
    const sockets = Array.from({ length: SOCKETS_SHOWN }, (_, i) => ({
      ...this.socketView(i, keys[i] ?? 0, false), armed: i === this.loadoutSocket, disabled: false,
    }));
    let description;
    const socket = sockets[this.loadoutSocket];
    if (!lo) description = [T.noLoadout, ...T.emptyLoadoutHelp];
    else if (socket.empty) description = [T.emptySocketName, ...T.emptySocketHelp];
    else {
      const e = this.host.spell(socket.id);
      description = [e.name, T.listLine(e.listName, e.level), T.kindCost(capital(e.kind || 'spell'), e.cost), T.onKey(socket.sub), '', ...T.spellHelp];
    }
    if (this.naming) {
      while (description.length < 6) description.push('');
      description[5] = T.typeName;
    }
    const holds = Boolean(lo) && !this.busy;
    let line = '';
    if (state) line = lo ? T.loadoutLine(lo.name, lo.keys.filter((k) => k > 0).length, state.active === this.loadoutSel) : T.loadoutEmptyLine(n);
    return {
      heading: T.loadoutsHeading,
      loading: state ? '' : this.loadoutError ? '' : T.loadingLoadouts,
      buttons: Array.from({ length: LOADOUT_SLOTS }, (_, i) => {
        const x = state?.loadouts[i] ?? null;
        return {
          label: x ? x.name : T.emptyLoadout,
          title: x ? T.loadoutTitle(x.name, state.active === i) : T.emptyLoadoutTitle(i + 1),
          selected: i === this.loadoutSel,
          active: Boolean(x) && state.active === i,
        };
      }),
      line,
      sockets,
      description,
      naming: this.naming ? { value: this.naming.mode === 'new' ? T.defaultName(this.naming.index + 1) : lo?.name ?? '', label: T.nameField } : null,
      load: { label: T.load, title: T.loadTitle, enabled: holds },
      rename: { label: T.rename, enabled: holds },
      remove: { label: T.remove, enabled: holds },
      saveHere: { label: T.saveHere, title: T.saveHereTitle, enabled: Boolean(state) && !this.busy },
      status: this.note ? { text: this.note, bad: this.bad } : { text: T.loadoutsStatus(this.host.name, this.host.level, this.slotCount), bad: false },
    };
  },
};
