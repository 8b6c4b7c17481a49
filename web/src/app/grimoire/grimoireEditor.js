// The Grimoire's model: one open Grimoire of one character, its pending
// readied spells and list levels, and the state of each tab. Every control
// goes through `press`, which answers "none", "tab" (the tab changed:
// rebuild the stage) or "draw" (redraw the tab); requests run in the
// background and call `onChange` when they end. No page here: the host
// gives the character, the spell book and the requests.
import { classUltimates, choiceOf, effectiveUltimate, knownFromText, ultimateLabel, ultimatesInOrder } from '../../../engine/src/game/spells/ultimates.js';
import { listColour, listRune } from '../../../engine/src/spells/phrases.js';
import { ultimateClassShortLabels } from '../../../engine/src/game/spells/ultimatesTable.js';
import { loadFeatView } from '../feats/featViews.js';
import { nextEmptySlot, readySpell } from '../character/spells/spellbookRules.js';
import { READIED_KEYS } from '../character/spells/spellbookTable.js';
import { clampTop, readSpellFilter, saveSpellFilter, spellLaws, spellRows, wrapText } from './spellFilter.js';
import {
  DETAIL_LINES, LONG_NAME, OVERLAY_TABS, SEARCH_LENGTH, SOCKETS_SHOWN, SORTS, TABS, TAB_ALIASES, TAB_LABELS, UpdateReason,
  VISIBLE_ROWS, WRAP, grimoireTexts as T,
} from './grimoireTable.js';
import { researchMethods } from './researchLoadouts.js';
import { appearanceMethods } from './appearanceTab.js';
import { progressMethods } from './questsFeatsTab.js';

// The tab a request names: a tab, an alias, else "spells".
export function tabOf(name) {
  if (TABS.includes(name)) return name;
  return TAB_ALIASES[name] ?? 'spells';
}

const ids = (keys) => Array.from({ length: READIED_KEYS }, (_, i) => {
  const k = keys?.[i];
  const id = typeof k === 'object' && k !== null ? k.spell : k;
  return Number.isInteger(id) && id > 0 ? id : 0;
});
const levelsOf = (levels) => [...(levels ?? [])].map((l) => (Number.isInteger(l) && l > 0 ? l : 1));
const capital = (text) => (text ? text[0].toUpperCase() + text.slice(1) : '');
const messageOf = (error) => error?.message || String(error);

// Lines cut to `count`, the last kept one marked with "..." when any was cut.
export function cutLines(lines, count) {
  if (lines.length <= count) return lines;
  const kept = lines.slice(0, Math.max(0, count));
  if (kept.length) kept[kept.length - 1] += '...';
  return kept;
}

export class GrimoireEditor {
  constructor(host, tab, extras = {}) {
    this.host = host;
    this.extras = extras;
    this.storage = extras.storage === undefined ? globalThis.localStorage : extras.storage;
    this.overlay = Boolean(extras.overlay);
    const allowed = Array.isArray(extras.tabs) ? TABS.filter((t) => extras.tabs.includes(t)) : [...TABS];
    this.allowedTabs = allowed.length ? allowed : [...TABS];
    const first = tabOf(tab);
    this.tab = this.allowedTabs.includes(first) ? first : this.allowedTabs[0];
    this.onChange = undefined;
    this.tasks = new Set();
    this.asked = new Set();
    this.note = '';
    this.bad = false;
    this.busy = false;
    this.armed = null;
    this.spellSel = 0;
    this.ultSel = null;
    this.ultBrowse = undefined;
    this.spellTop = 0;
    this.spellFilter = readSpellFilter(this.storage, host.account, host.name);
    this.researchSel = 0;
    this.loadoutSel = 0;
    this.loadoutSocket = 0;
    this.naming = null;
    this.loadoutError = '';
    this.initAppearance();
    this.quests = undefined;
    this.questPage = 0;
    this.feats = undefined;
    this.featItems = [];
    this.featPage = 0;
    this.featSel = 0;
    const view = loadFeatView(this.storage);
    this.featFilter = view.filter;
    this.featSize = view.size;
    this.reload();
    // Keys the record holds that this mage cannot cast are off their
    // sockets from the start: say why Save is offered before any change.
    const dropped = this.storedKeys.filter((id, i) => id > 0 && this.keys[i] === 0).length;
    if (dropped) this.say(T.droppedOnOpen(dropped));
    const count = Math.min(SOCKETS_SHOWN, this.slotCount);
    const empty = this.keys.slice(0, count).findIndex((k) => k === 0);
    this.armed = empty >= 0 ? empty : null;
  }

  get slotCount() {
    return Math.max(0, Math.min(READIED_KEYS, Number(this.host.slotCount) || 0));
  }

  // The stored state again: keys and levels from the record, pruned.
  reload() {
    const record = this.host.record ?? {};
    this.storedKeys = ids(record.keys);
    this.storedLevels = levelsOf(record.levels);
    this.keys = [...this.storedKeys];
    this.levels = [...this.storedLevels];
    this.prune();
  }

  prune() {
    this.keys = this.keys.map((id) => (id > 0 && this.host.canCast(id, this.levels) ? id : 0));
  }

  get dirty() {
    const keys = this.keys.some((k, i) => k !== (this.storedKeys[i] ?? 0));
    const n = Math.max(this.levels.length, this.storedLevels.length);
    for (let i = 0; i < n; i++) if ((this.levels[i] ?? 1) !== (this.storedLevels[i] ?? 1)) return true;
    return keys;
  }

  say(text, bad = false) {
    this.note = text ?? '';
    this.bad = Boolean(bad);
  }

  changed() {
    this.onChange?.();
  }

  // Runs a request: busy meanwhile, its failure shown as an error; the
  // pending state is left as it was on failure.
  run(work) {
    if (this.busy) return false;
    this.busy = true;
    this.#track(work, () => { this.busy = false; });
    return true;
  }

  // Runs work that may ask first; not busy while it asks.
  later(work) {
    this.#track(work, () => {});
  }

  // Keeps `work` among the tasks until it ends; its failure shown as an
  // error; `settle()` first once it ends either way.
  #track(work, settle) {
    const task = (async () => {
      try {
        await work();
      } catch (error) {
        this.say(messageOf(error), true);
      } finally {
        settle();
        this.tasks.delete(task);
        this.changed();
      }
    })();
    this.tasks.add(task);
  }

  // Resolves once every request started so far (and those they start) ended.
  async idle() {
    while (this.tasks.size) await Promise.all([...this.tasks]);
  }

  // An update of the character from outside: anything but the editor's own
  // save puts the stored state back and says so.
  outsideChange(update) {
    if (update?.reason === UpdateReason.Save) return false;
    this.reload();
    this.say(T.changedOnServer, false);
    return true;
  }

  questsChanged(state) {
    this.quests = state;
    return this.tab === 'quests';
  }

  keyLabel(i) {
    const labels = this.host.keyLabels;
    return Array.isArray(labels) && i < labels.length ? String(labels[i] ?? '') : String(i + 1);
  }

  // --- Actions.

  press(action, arg) {
    const a = String(action ?? '');
    if (a === 'back') {
      this.leave();
      return 'none';
    }
    if (a.startsWith('tab-')) return this.setTab(a.slice(4));
    switch (this.tab) {
      case 'spells': return this.pressSpells(a, arg);
      case 'research': return this.pressResearch(a, arg);
      case 'loadouts': return this.pressLoadouts(a, arg);
      case 'appearance': return this.pressAppearance(a, arg);
      case 'quests': return this.pressQuests(a, arg);
      case 'feats': return this.pressFeats(a, arg);
      default: return 'none';
    }
  }

  setTab(name) {
    const tab = tabOf(name);
    if (tab === this.tab || !this.allowedTabs.includes(tab)) return 'none';
    this.tab = tab;
    this.naming = null;
    return 'tab';
  }

  // The tab after (step 1) or before (-1) the current one, wrapping.
  stepTab(step) {
    const at = TABS.indexOf(this.tab);
    for (let n = 1; n <= TABS.length; n++) {
      const tab = TABS[(at + step * n + TABS.length * n) % TABS.length];
      if (this.allowedTabs.includes(tab)) return this.setTab(tab);
    }
    return 'none';
  }

  pressSpells(a, arg) {
    let m;
    if ((m = /^sort-(law|level|az)$/.exec(a))) return this.setFilter({ sort: m[1] });
    if ((m = /^law-(all|gm|\d{1,3})$/.exec(a))) return this.setFilter({ law: m[1] });
    if (a === 'search') return this.setFilter({ q: String(arg ?? '').slice(0, SEARCH_LENGTH) });
    if (a === 'list-up' || a === 'list-down') return this.scroll(a === 'list-up' ? -1 : 1);
    if (a === 'scroll') return this.scroll(Math.sign(Number(arg) || 0));
    if (a === 'save' || a === 'save-loadout') return this.save();
    if (a === 'clear') return this.clear();
    if ((m = /^socket-(\d+)$/.exec(a))) return this.pressSocket(Number(m[1]) - 1);
    if ((m = /^empty-(\d+)$/.exec(a))) return this.emptySocket(Number(m[1]) - 1);
    if ((m = /^drop-(\d+)$/.exec(a))) return this.drop(Number(m[1]) - 1, arg);
    if ((m = /^spell-(\d+)$/.exec(a))) return this.pressSpell(Number(m[1]));
    if (a === 'stats') {
      if (!this.overlay) this.host.openStats?.();
      return 'none';
    }
    if (a === 'readied') {
      this.host.openReadied?.();
      return 'none';
    }
    if (a === 'ult-0' || a === 'ult-1') return this.pressUltimate(Number(a.slice(4)));
    if (a === 'ult-back') return this.pressUltimate(1, -1);
    return 'none';
  }

  // --- The known spells.

  known() {
    return this.host.known(this.levels) ?? [];
  }

  setFilter(change) {
    this.spellFilter = { ...this.spellFilter, ...change };
    this.spellTop = 0;
    saveSpellFilter(this.storage, this.host.account, this.host.name, this.spellFilter);
    return 'draw';
  }

  rows() {
    const shown = spellRows(this.known(), this.spellFilter);
    // A law nobody knows shows them all; storage keeps the old law until the
    // filter next changes.
    if (shown.law !== this.spellFilter.law) this.spellFilter = { ...this.spellFilter, law: shown.law };
    return shown.rows;
  }

  scroll(step) {
    const top = clampTop(this.spellTop + step, this.rows().length);
    if (top === this.spellTop) return 'none';
    this.spellTop = top;
    return 'draw';
  }

  // --- The sockets.

  readyAt(socket, id) {
    if (!Number.isInteger(socket) || socket < 0 || socket >= this.slotCount) return false;
    if (!this.host.canCast(id, this.levels)) return false;
    this.keys = readySpell(this.keys, socket, id);
    this.spellSel = id;
    return true;
  }

  pressSpell(id) {
    this.spellSel = id;
    this.ultSel = null;
    if (this.armed !== null && this.readyAt(this.armed, id)) {
      const next = nextEmptySlot(this.keys, this.armed, Math.min(SOCKETS_SHOWN, this.slotCount));
      this.armed = next >= 0 ? next : null;
    }
    return 'draw';
  }

  pressSocket(i) {
    if (this.tab === 'loadouts') {
      if (i < 0 || i >= SOCKETS_SHOWN) return 'none';
      this.loadoutSocket = i;
      return 'draw';
    }
    if (i < 0 || i >= this.slotCount) return 'none';
    this.armed = this.armed === i ? null : i;
    if (this.keys[i] > 0) {
      this.spellSel = this.keys[i];
      this.ultSel = null;
    }
    return 'draw';
  }

  emptySocket(i) {
    if (i < 0 || i >= this.slotCount || !(this.keys[i] > 0)) return 'none';
    this.keys = this.keys.map((k, at) => (at === i ? 0 : k));
    return 'draw';
  }

  // A drop readies only a whole spell number the character may ready now;
  // any other dropped text is ignored.
  drop(i, text) {
    const trimmed = String(text ?? '').trim();
    if (!/^\d{1,5}$/.test(trimmed)) return 'none';
    return this.readyAt(i, Number(trimmed)) ? 'draw' : 'none';
  }

  clear() {
    if (this.busy) return 'none';
    this.keys = this.keys.map(() => 0);
    this.armed = this.slotCount > 0 ? 0 : null;
    this.say(T.cleared);
    return 'draw';
  }

  // --- Saving and leaving.

  save() {
    if (this.busy || !this.dirty) return 'none';
    const levels = [...this.levels];
    const keys = [...this.keys];
    this.run(async () => {
      await this.host.save(levels, keys);
      this.reload();
      this.say(T.saved);
    });
    return 'draw';
  }

  leave() {
    if (!this.dirty) {
      this.host.back?.();
      return;
    }
    this.later(async () => {
      if (await this.host.confirm(T.leaveQuestion, T.leaveTitle, T.leave)) this.host.back?.();
    });
  }

  // --- The ultimate.

  ultimateState() {
    const { cls, level, choice } = this.host.ultimates ?? {};
    return { cls, level, choice, readied: effectiveUltimate(cls, level, choice) };
  }

  browsed() {
    return this.ultBrowse ?? this.ultimateState().readied;
  }

  pressUltimate(k, step = 1) {
    const { cls, level, readied } = this.ultimateState();
    if (this.host.god) {
      if (k === 1) {
        const n = ultimatesInOrder.length;
        const at = ultimatesInOrder.findIndex((u) => u.id === this.browsed()?.id);
        this.ultBrowse = ultimatesInOrder[(((at + step) % n) + n) % n];
        this.ultSel = 0;
        this.say(T.ultStep(ultimateLabel(this.ultBrowse)));
        return 'draw';
      }
      const u = this.browsed();
      this.ultSel = 0;
      if (!u) return 'draw';
      if (readied?.id === u.id) {
        this.say(T.ultIsReadied(ultimateLabel(u)));
        return 'draw';
      }
      this.run(async () => {
        await this.host.chooseUltimate(choiceOf(cls, u));
        this.say(T.ultReadied(ultimateLabel(u)));
      });
      return 'draw';
    }
    const u = classUltimates(cls)[k];
    if (!u) return 'none';
    this.ultSel = k;
    if (u.level > level) this.say(T.ultKnownFrom(u.name, u.level));
    else if (readied?.id === u.id) this.say(T.ultIsReadied(u.name));
    else {
      this.run(async () => {
        await this.host.chooseUltimate(k);
        this.say(T.ultReadied(u.name));
      });
    }
    return 'draw';
  }

  // The two plaques: {name, line, title, locked, ultimate, grey}.
  plaques() {
    const { cls, level, readied } = this.ultimateState();
    if (this.host.god) {
      const u = this.browsed();
      const n = ultimatesInOrder.length;
      const at = ultimatesInOrder.findIndex((x) => x.id === u?.id);
      const next = ultimatesInOrder[(at + 1 + n) % n];
      const isReadied = readied?.id === u?.id;
      return [
        u && {
          name: u.name, ultimate: u, locked: false, grey: false,
          line: T.archPlaqueLine(ultimateClassShortLabels[u.class], isReadied),
          title: T.archPlaqueTitle(ultimateLabel(u), isReadied, u.short),
        },
        {
          name: T.archNext, ultimate: next, locked: false, grey: true,
          line: T.archNextLine(at + 1, n), title: T.archNextTitle(ultimateLabel(next)),
        },
      ];
    }
    return classUltimates(cls).slice(0, 2).map((u) => {
      const locked = u.level > level;
      const isReadied = readied?.id === u.id;
      const state = isReadied ? T.ultStateReadied : locked ? T.ultStateLocked : T.ultStateClick;
      return {
        name: u.name, ultimate: u, locked, grey: locked,
        line: isReadied ? T.ultLineReadied : locked ? T.ultLineLocked(u.level) : T.ultLineKnown(u.level),
        title: T.ultTitle(u.name, knownFromText(u), state, u.short),
      };
    });
  }

  // --- The spells tab's view.

  detailLines() {
    if (this.ultSel !== null) {
      const u = this.host.god ? this.browsed() : classUltimates(this.ultimateState().cls)[this.ultSel];
      if (u) {
        const title = `${u.text}\nTip: ${u.tip}`;
        const head = [this.host.god ? ultimateLabel(u) : u.name, this.host.god ? T.ultDetailArch : T.ultDetail(knownFromText(u)), ...wrapText(u.short, WRAP)];
        const tip = cutLines(wrapText(T.tip(u.tip), WRAP), DETAIL_LINES - head.length);
        return [...head, ...tip].map((text) => ({ text, title }));
      }
    }
    const entry = this.spellSel ? this.host.spell(this.spellSel) : undefined;
    if (!entry) return [{ text: T.chooseSpell }];
    const at = this.keys.indexOf(entry.id);
    const kind = capital(entry.kind || 'spell');
    const about = Array.isArray(entry.about) && entry.about.length ? entry.about.join(' ') : [entry.tip, entry.scope].filter(Boolean).join(' ');
    const lines = [
      entry.name,
      T.listLine(entry.listName, entry.level),
      at >= 0 ? T.readiedOn(kind, this.keyLabel(at)) : T.notReadied(kind),
      ...cutLines(wrapText(about, WRAP), 4),
      T.costLine(entry.cost, entry.fatigue),
      this.armed !== null ? T.clickSpell(this.keyLabel(this.armed)) : T.clickSocket,
    ];
    return lines.map((text) => ({ text }));
  }

  // One socket as the tabs draw it, from a spell id.
  socketView(i, id, withEmptyHint = true) {
    const label = this.keyLabel(i);
    const entry = id > 0 ? this.host.spell(id) : undefined;
    if (!entry) return { index: i, empty: true, name: '', sub: label, title: T.emptySocket(label) };
    return {
      index: i, empty: false, id, name: entry.name, sub: label, rune: id % 16,
      colour: listColour(entry.gm ? 0 : entry.list), long: entry.name.length > LONG_NAME,
      title: withEmptyHint ? T.socketTitle(entry.name, label) : T.loadoutSocketTitle(entry.name, label),
    };
  }

  spellsView() {
    const known = this.known();
    const rows = this.rows();
    this.spellTop = clampTop(this.spellTop, rows.length);
    const readiedAt = new Map(this.keys.map((id, i) => [id, i]));
    const laws = spellLaws(known);
    const count = this.slotCount;
    const sockets = Array.from({ length: SOCKETS_SHOWN }, (_, i) => {
      const s = this.socketView(i, this.keys[i]);
      s.armed = this.armed === i;
      s.disabled = i >= count;
      if (s.disabled) s.title = T.notAvailable;
      return s;
    });
    const points = Number(this.host.statPoints) || 0;
    return {
      sorts: SORTS.map((s) => ({ id: s.id, label: s.label, title: T.sortTitle(s.label), on: this.spellFilter.sort === s.id })),
      laws: [
        { key: 'all', label: T.allLaws, title: T.lawTitle(T.allLaws, known.length), on: this.spellFilter.law === 'all' },
        ...laws.map((l) => ({
          key: l.key, label: l.label.replace(/ Law$/, ''), title: T.lawTitle(l.label, l.count), on: this.spellFilter.law === l.key,
          rune: listRune(l.list, l.gm), colour: listColour(l.gm ? 0 : l.list),
        })),
      ],
      search: this.spellFilter.q,
      rows: rows.slice(this.spellTop, this.spellTop + VISIBLE_ROWS).map((row) => {
        if (row.head) return { head: true, label: row.head };
        const e = row.spell;
        const at = readiedAt.get(e.id);
        const about = Array.isArray(e.about) ? e.about : [];
        const title = [
          T.rowTitle(e.name, e.kind || 'spell', at === undefined ? undefined : this.keyLabel(at)),
          ...about, T.costLine(e.cost, e.fatigue),
          this.armed !== null ? T.rowReady(this.keyLabel(this.armed)) : T.rowDrag,
        ].join('\n');
        return { id: e.id, label: e.name, selected: this.spellSel === e.id && this.ultSel === null, title, colour: listColour(e.gm ? 0 : e.list) };
      }),
      empty: rows.length ? '' : known.length ? T.noMatch : this.host.god ? '' : T.noSpells,
      canUp: this.spellTop > 0,
      canDown: this.spellTop < Math.max(0, rows.length - VISIBLE_ROWS),
      detail: this.detailLines(),
      sockets,
      guide: count > SOCKETS_SHOWN ? T.guideMemory : T.guide,
      memory: count > SOCKETS_SHOWN ? { label: T.memoryButton(count), title: T.memoryTitle(count) } : null,
      classLine: T.classLine(this.host.discipline, this.host.level, this.host.realLevel ?? this.host.level),
      stats: {
        label: points > 0 ? T.statsPoints(points) : T.stats,
        title: this.overlay ? T.statsOverlay : points > 0 ? T.statsPointsTitle(points) : T.statsTitle,
        disabled: this.overlay,
      },
      ultHeading: T.ultHeading,
      plaques: this.plaques(),
      clear: { enabled: !this.busy && this.keys.some((k) => k > 0), title: T.clearTitle },
      save: { enabled: !this.busy && this.dirty, title: this.overlay ? T.saveOverlay : T.saveTitle },
      status: this.statusLine(known.length),
    };
  }

  statusLine(knownCount) {
    if (this.note) return { text: this.note, bad: this.bad };
    if (this.dirty) return { text: T.unsaved, bad: false };
    if (this.host.god) return { text: T.archStatus, bad: false };
    return { text: T.knownCount(knownCount), bad: false };
  }

  // The tab buttons: {tab, label, title, disabled, on}.
  tabsView() {
    return TABS.map((tab, i) => {
      const allowed = this.allowedTabs.includes(tab);
      return {
        tab, label: TAB_LABELS[tab], on: tab === this.tab, disabled: !allowed,
        title: allowed ? T.tabTitle(TAB_LABELS[tab], i + 1) : T.tabDisabled(TAB_LABELS[tab]),
      };
    });
  }
}

// Descriptors, not values: the tabs' getters stay getters.
for (const methods of [researchMethods, appearanceMethods, progressMethods]) {
  Object.defineProperties(GrimoireEditor.prototype, Object.getOwnPropertyDescriptors(methods));
}

export { OVERLAY_TABS };
