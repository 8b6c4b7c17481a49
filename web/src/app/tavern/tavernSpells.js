// The tavern's plain spells panel: readying spells and using loadouts
// without leaving the tavern. One at a time; gives its close function.
import { dom } from '../ui/dom.js';
import { openModalPanel } from '../ui/dialogs/modalPanel.js';
import { confirmAction } from '../ui/dialogs/dialog.js';
import { readiedTab } from '../character/spells/readiedTab.js';
import { LoadoutCards } from '../character/spells/loadoutCards.js';
import { spellName } from '../character/spells/spellInfo.js';
import { castableKeys, companionChat, keysOf, slotCount, statsOf, workingCharacter } from '../character/spells/spellbookRules.js';
import { SpellsWorkingCopy, spellsTexts as T } from './tavernSpellsRules.js';

const SAVE_REASON = 2;
let current;

export function tavernSpells(client, book, character, slot) {
  if (current) return current.close;
  const working = () => workingCharacter(character);
  const castable = (keys) => castableKeys(keys, book, working(), client.isAdmin);
  const slots = () => slotCount(statsOf(character), client.statRules);
  const copy = new SpellsWorkingCopy(character.spellKeys, { castable, slots: slots() });
  const state = { text: '', error: false, saving: false, asking: false };
  const say = (text, error = false) => {
    state.text = text ?? '';
    state.error = error;
    redraw();
  };

  const cards = new LoadoutCards({
    client,
    slot,
    current: () => copy.keys,
    effective: (keys) => castable(keysOf(keys)),
    slots,
    nameOf: (id) => spellName(book, id, character.companion),
    dirty: () => copy.dirty,
    loaded: () => {
      copy.take(character.spellKeys);
      state.text = '';
    },
    clearAll: () => {
      state.text = copy.clearAll();
      state.error = false;
    },
    rerender: () => redraw(),
    notify: () => {},
  });

  const body = dom('div.tavern-spells-body');
  const status = dom('p.tavern-spells-status', { role: 'status' });
  const save = dom('button.primary.tavern-spells-save', { type: 'button', onclick: () => saveKeys() }, T.save);
  const closeButton = dom('button.tavern-spells-close', { type: 'button', onclick: () => askToClose() }, T.close);

  const panel = openModalPanel({
    className: 'tavern-spells',
    label: T.title(character.name),
    closable: () => {
      if (!copy.dirty) return true;
      askToClose();
      return false;
    },
    onClose: () => {
      offUpdates?.();
      current = undefined;
    },
  });
  panel.backdrop.classList.add('whats-new-overlay', 'tavern-spells-overlay');
  panel.box.append(dom('h2', null, T.title(character.name)), dom('p.tavern-spells-note', null, T.note), body, status,
    dom('div.tavern-spells-buttons', null, closeButton, save));

  async function askToClose() {
    if (!copy.dirty) {
      panel.close();
      return;
    }
    if (state.asking) return;
    state.asking = true;
    try {
      if (await confirmAction(T.unsaved, { title: T.question, primary: T.close })) panel.close();
    } finally {
      state.asking = false;
    }
  }

  async function saveKeys() {
    if (state.saving || !copy.dirty) return;
    state.saving = true;
    redraw();
    const keys = [...copy.keys];
    try {
      await client.saveCharacter(character, slot, { spellKeys: keys });
      character.spellKeys = keys.map((spell) => ({ spell }));
      copy.take(character.spellKeys);
      state.saving = false;
      say(T.saved);
    } catch (error) {
      state.saving = false;
      say(error?.message ?? String(error), true);
    }
  }

  const offUpdates = client.onCharacterUpdate(({ character: c, reason }) => {
    if (c?.name !== character.name || reason === SAVE_REASON) return;
    const companionOnly = keysOf(c.spellKeys).join() === keysOf(character.spellKeys).join();
    Object.assign(character, c);
    if (companionOnly) {
      redraw();
      return;
    }
    copy.take(character.spellKeys);
    say(T.changedOnServer);
  });

  function redraw() {
    if (!panel.open) return;
    copy.settle(slots());
    body.replaceChildren(cards.el(), readiedTab({
      book,
      character: working(),
      keys: copy.keys,
      selected: copy.selected,
      slots: copy.slots,
      costs: client.spellCosts,
      ultimate: {
        cls: character.class,
        level: character.level,
        choice: character.ultimate,
        onChoose: async (choice) => {
          try {
            await client.chooseUltimate(slot, choice, character.ultimate);
            redraw();
          } catch (error) {
            say(error?.message ?? String(error), true);
          }
        },
      },
      onReady: (at, spell) => {
        copy.select(at);
        copy.ready(spell);
        redraw();
      },
      onSelect: (at) => {
        copy.select(at);
        redraw();
      },
      onClear: (at) => {
        copy.clear(at);
        redraw();
      },
      companion: {
        byte: character.companion,
        pick: (form) => {
          const line = companionChat(form, slot);
          if (line) client.chat(line);
        },
      },
    }));
    status.textContent = state.text;
    status.hidden = !state.text;
    status.classList.toggle('error', state.error);
    save.disabled = state.saving || !copy.dirty;
  }

  redraw();
  current = { close: () => panel.close() };
  return current.close;
}
