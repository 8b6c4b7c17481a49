// The plain spellbook: one character's spell-list research, readied spells
// and loadouts, stat points, appearance and spell skin, edited on the page
// and saved in one go. The server decides; a change it makes meanwhile
// reopens the screen.
//
// host: the place study's host (client, stale (), mount (screen, painted),
// onDispose (fn), showSanctum (message), spellBook () (a promise of the
// spell book or nothing), redraw (fn) (the screen the shell redraws),
// openPanel (tab, slot) (the quests and feats panels, where they exist),
// openers (the shell's openers: the painted Grimoire)).
import { dom } from '../ui/dom.js';
import { confirmAction } from '../ui/dialogs/dialog.js';
import { statPanel } from '../character/statPanel.js';
import { researchResetBox, statResetBox } from '../character/resetBoxes.js';
import { classById } from '../../../engine/src/game/classes/classes.js';
import { thousands } from '../../../engine/src/game/matches/arenaEvents.js';
import { pointsChosen, spendQuestion } from '../../../engine/src/rules/statTexts.js';
import { STAT_NAMES } from '../../../engine/src/rules/vitals.js';
import { gameFileMessage } from '../../../engine/src/files/fetching.js';
import { researchTab } from './researchTab.js';
import { readiedTab } from '../character/spells/readiedTab.js';
import { LoadoutCards } from '../character/spells/loadoutCards.js';
import { appearancePanel } from './appearancePanel.js';
import { lookFigure } from '../character/looks/figures.js';
import { spellSkinPanel } from '../character/spells/spellSkinPanel.js';
import { spellName } from '../character/spells/spellInfo.js';
import {
  castableKeys, companionChat, defaultTab, firstSelected, keysOf, nextEmptySlot, picksLeftOf, readySpell, sameList,
  slotCount, statPointsOf, statsOf, workingCharacter,
} from '../character/spells/spellbookRules.js';
import { GRIMOIRE_TABS, TABS, bookTexts as T, lookTexts } from '../character/spells/spellbookTable.js';

const SAVE_REASON = 2;

// The stored values of a record: list levels, readied keys and stats.
function storedOf(character) {
  return {
    listLevels: [...(character?.listLevels ?? [])],
    keys: keysOf(character?.spellKeys),
    stats: statsOf(character),
  };
}

const copy = (s) => ({ listLevels: [...s.listLevels], keys: [...s.keys], stats: [...s.stats] });

// Shows the plain spellbook of the character in `slot` on `tab` (the
// default tab when none), with a message line.
export async function plainSpellbook(host, character, slot, tab, message = '', good = false) {
  const { client } = host;
  const open = () => plainSpellbook(host, client.characters?.get(slot) ?? character, slot, tab, message, good);
  host.redraw?.(open);
  const book = await host.spellBook?.();
  if (host.stale()) return undefined;
  if (!book) {
    host.showSanctum(gameFileMessage(host.spellBookError()));
    return undefined;
  }
  const record = () => client.characters?.get(slot) ?? character;
  const first = record();
  const stored = storedOf(first);
  const edited = copy(stored);
  const state = {
    tab: TABS.some((t) => t.id === tab) ? tab : defaultTab(first),
    selected: -1,
    open: new Set(),
    message: { text: message, good },
    saving: false,
    live: true,
  };
  const working = () => workingCharacter(record(), edited.listLevels);
  const slots = () => slotCount(edited.stats, client.statRules);
  const keysDirty = () => !sameList(edited.keys, stored.keys);
  const dirty = () => keysDirty() || !sameList(edited.listLevels, stored.listLevels) || !sameList(edited.stats, stored.stats);
  const reopen = (nextTab, text, isGood) => plainSpellbook(host, record(), slot, nextTab, text, isGood);
  const say = (text, isGood) => {
    state.message = { text: text ?? '', good: Boolean(isGood) };
    redraw();
  };

  const cards = new LoadoutCards({
    client,
    slot,
    current: () => edited.keys,
    effective: (keys) => castableKeys(keysOf(keys), book, working(), client.isAdmin),
    slots,
    nameOf: (id) => spellName(book, id, record()?.companion),
    dirty: keysDirty,
    loaded: () => {
      stored.keys = keysOf(record()?.spellKeys);
      edited.keys = [...stored.keys];
    },
    clearAll: () => {
      edited.keys = edited.keys.map(() => 0);
    },
    rerender: () => redraw(),
    notify: () => {},
  });
  let look;
  let skin;

  const body = dom('div.mw-book-body', { role: 'tabpanel' });
  const tabBar = dom('div.mw-book-tabs', { role: 'tablist', 'aria-label': T.tabs });
  const messageEl = dom('p.mw-book-message', { role: 'status' });
  const back = dom('button.mw-book-back', { type: 'button', onclick: () => host.showSanctum('') }, T.back);
  const save = dom('button.primary.mw-book-save', { type: 'button', onclick: () => saveAll() }, T.save);
  const cls = classById(first?.class)?.name ?? '';
  const el = dom('section.mw-spellbook', { 'data-place': 'study', 'data-slot': String(slot), 'aria-label': T.title(first?.name ?? '') },
    dom('div.mw-book-page', null,
      dom('h1', null, T.title(first?.name ?? '')),
      dom('p.mw-book-line', null, T.line(first?.level ?? 1, cls, thousands(first?.experience ?? 0))),
      tabBar,
      body,
      messageEl,
      dom('div.mw-book-buttons', null, back, save)));

  function tabBody() {
    const c = record();
    switch (state.tab) {
      case 'lists':
        return [
          researchTab({
            book, character: working(), stored: stored.listLevels, levels: edited.listLevels, costs: client.spellCosts,
            onChange: (levels) => {
              edited.listLevels = levels;
              redraw();
            },
          }),
          researchResetBox({ client, book, slot, character: record, dirty, done: (note) => reopen('lists', note, true) }),
        ];
      case 'ready': {
        const count = slots();
        if (state.selected < 0) state.selected = firstSelected(edited.keys, count);
        if (state.selected >= count) state.selected = 0;
        return [
          cards.el(),
          readiedTab({
            book,
            character: working(),
            keys: edited.keys,
            selected: state.selected,
            slots: count,
            costs: client.spellCosts,
            ultimate: {
              cls: c.class,
              level: c.level,
              choice: c.ultimate,
              onChoose: async (choice) => {
                try {
                  await client.chooseUltimate(slot, choice, c.ultimate);
                  redraw();
                } catch (error) {
                  say(error?.message ?? String(error), false);
                }
              },
            },
            onReady: (at, spell) => {
              edited.keys = readySpell(edited.keys, at, spell);
              const next = nextEmptySlot(edited.keys, at, count);
              if (next >= 0) state.selected = next;
              redraw();
            },
            onSelect: (at) => {
              state.selected = at;
              redraw();
            },
            onClear: (at) => {
              edited.keys = edited.keys.map((k, i) => (i === at ? 0 : k));
              state.selected = at;
              redraw();
            },
            companion: {
              byte: c.companion,
              pick: (form) => {
                const line = companionChat(form, slot);
                if (line) client.chat(line);
              },
            },
          }),
        ];
      }
      case 'stats':
        return [
          statPanel({
            classId: c.class, level: c.level, stored: stored.stats, pending: edited.stats, points: statPointsOf(c),
            open: state.open, rules: client.statRules, castDelayMs: client.castDelayMs,
            onChange: (stats) => {
              edited.stats = stats;
              redraw();
            },
          }),
          statResetBox({
            client, slot, character: record,
            done: (text) => reopen('stats', text, true),
            failed: (text) => say(text, false),
          }),
        ];
      case 'look':
        look ??= appearancePanel({
          client, slot, character: record, touch: globalThis.matchMedia?.('(pointer: coarse)')?.matches,
          lookFigure: (row, big) => lookFigure(host.gameFiles, record()?.class, row.id, { big, label: big ? lookTexts.front(row.name) : row.name }),
        });
        return [look.el];
      case 'skin':
        skin ??= spellSkinPanel({ client, slot, character: record });
        return [skin.el];
      default:
        return [];
    }
  }

  function redraw() {
    if (!state.live) return;
    const w = working();
    // A key the book no longer lets the character cast leaves its slot.
    edited.keys = castableKeys(edited.keys, book, w, client.isAdmin);
    const points = Math.max(0, statPointsOf(record()) - pointsChosen(stored.stats, edited.stats));
    tabBar.replaceChildren(...TABS.map((t) => dom('button.mw-book-tab', {
      type: 'button', role: 'tab', 'data-tab': t.id, 'aria-selected': String(t.id === state.tab),
      onclick: () => {
        state.tab = t.id;
        redraw();
      },
    }, t.label(points))));
    body.replaceChildren(...tabBody().filter(Boolean));
    messageEl.textContent = state.message.text;
    messageEl.hidden = !state.message.text;
    messageEl.classList.toggle('good', state.message.good);
    messageEl.classList.toggle('error', !state.message.good);
    save.disabled = state.saving || !dirty();
  }

  async function saveAll() {
    if (state.saving || !dirty()) return;
    if (pointsChosen(stored.stats, edited.stats) > 0
      && !(await confirmAction(spendQuestion(stored.stats, edited.stats), { primary: T.spend }))) return;
    state.saving = true;
    redraw();
    const c = record();
    const changes = { listLevels: [...edited.listLevels], spellKeys: [...edited.keys] };
    STAT_NAMES.forEach((name, i) => { changes[name] = edited.stats[i]; });
    try {
      await client.saveCharacter(c, slot, changes);
      // The record as the server now keeps it: the edits, and what is left
      // to spend after them.
      const left = picksLeftOf(working());
      const points = Math.max(0, statPointsOf(c) - pointsChosen(stored.stats, edited.stats));
      Object.assign(c, changes, { spellPicks: left, statPoints: points, spellKeys: edited.keys.map((spell) => ({ spell })) });
      Object.assign(stored, copy(edited));
      state.message = { text: T.saved, good: true };
    } catch (error) {
      state.message = { text: error?.message ?? String(error), good: false };
    } finally {
      state.saving = false;
      redraw();
    }
  }

  const offUpdate = client.onCharacterUpdate((update) => {
    if (!state.live || update.slot !== slot || (update.character && update.character.name !== first?.name)) return;
    if (update.reason !== SAVE_REASON) {
      reopen(state.tab, T.changedOnServer, false);
      return;
    }
    redraw();
  });

  redraw();
  const screen = {
    el,
    place: 'study',
    tab: () => state.tab,
    dispose() {
      state.live = false;
      offUpdate?.();
      look?.dispose?.();
    },
  };
  if (host.stale()) {
    screen.dispose();
    return undefined;
  }
  host.mount(screen, false);
  return screen;
}

// The entry of the Sanctum and the other screens, on the Grimoire's tab
// names ("spells" by default): the painted Grimoire in the painted styles;
// the plain screen in the modern style and, with a word why, when the
// Grimoire cannot open ("quests" and "feats" then open their own panels).
// Resolves to whether anything opened.
export async function openSpellbook(host, character, slot, tab = 'spells') {
  const painted = host.style !== 'modern';
  if (painted && (await host.openers.grimoire(host, character, slot, tab, { readied: () => plainSpellbook(host, host.client.characters?.get(slot) ?? character, slot, 'ready') }))) return true;
  if (host.stale?.()) return false;
  if (tab === 'quests' || tab === 'feats') return Boolean(host.openPanel?.(tab, slot, character));
  await plainSpellbook(host, character, slot, GRIMOIRE_TABS[tab] ?? 'ready', painted ? T.paintedFailed : '');
  return true;
}
