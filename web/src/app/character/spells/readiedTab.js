// The readied-spells tab: the readied slots with their keys, the ultimate
// chooser, the Spirit Companion's form and the known spells by list.
// Shared by the spellbook, the arena's character sheet and the tavern.
import { dom } from '../../ui/dom.js';
import { dropTarget } from '../../ui/dropTarget.js';
import { keyBindings, slotKeyLabels } from '../../input/keyBindings.js';
import { ultimateCards } from './ultimateChooser.js';
import { classById } from '../../../../engine/src/game/classes/classes.js';
import { spiritCompanionSpell } from '../../../../engine/src/game/classes/druidTable.js';
import { companionChoice, isArch } from './spellbookRules.js';
import { costTag, costsOf, descriptionLines, scopeTag, spellName, typeKey, typeName } from './spellInfo.js';
import { readiedTexts as T } from './spellbookTable.js';

// The key label of each readied slot: the first key bound to it, or "none".
export function slotKeys(binds = keyBindings()) {
  return slotKeyLabels(binds).map((label) => label || T.none);
}

// The spell a drop carries: only a whole number the character may ready.
export function droppedSpell(text, known) {
  const trimmed = String(text ?? '').trim();
  if (!/^\d{1,5}$/.test(trimmed)) return undefined;
  const id = Number(trimmed);
  return known.has(id) ? id : undefined;
}

// The known spells grouped for the list: [{heading, note, lists: [{list,
// name, spells: [{spell, level}]}]}].
function groups(book, character) {
  const known = book?.known(character) ?? [];
  const byList = new Map();
  for (const k of known) {
    if (!byList.has(k.list)) byList.set(k.list, []);
    byList.get(k.list).push({ spell: k.spell, level: k.level + 1 });
  }
  const lists = [...byList].map(([list, spells]) => ({ list, name: book.listName(list), spells }));
  if (!isArch(character)) return [{ lists }];
  const out = new Map();
  for (const entry of lists) {
    const cls = book.listClass(entry.list);
    if (!out.has(cls)) out.set(cls, []);
    out.get(cls).push(entry);
  }
  return [...out].sort(([a], [b]) => (a < 0 ? 1 : b < 0 ? -1 : 0)).map(([cls, entries]) => (cls < 0
    ? { heading: T.gmLists, note: T.gmNote(entries.length), lists: entries }
    : { heading: classById(cls)?.name ?? '', lists: entries }));
}

// options: book, character (the working character), keys, selected, slots
// (readied slot count), costs, ultimate (the chooser's context, or none),
// onReady (slot, spell), onSelect (slot), onClear (slot), companion ({byte,
// pick (form)}), binds (the key bindings; the saved ones by default).
export function readiedTab(options) {
  const { book, character, keys = [], selected = 0, slots = 12, costs, companion } = options;
  const labels = slotKeys(options.binds);
  const known = new Set((book?.known(character) ?? []).map((k) => k.spell));
  const byte = companion?.byte;
  const nameOf = (id) => spellName(book, id, byte);

  const slotEls = [];
  for (let i = 0; i < slots; i++) {
    const id = keys[i] ?? 0;
    const key = labels[i] ?? T.none;
    const filled = id > 0;
    const title = filled ? [T.slotTitle(nameOf(id), key), ...descriptionLines(book, id, character, costs)].join('\n') : T.emptyTitle(key);
    const clear = filled
      ? dom('button.mw-slot-clear', {
        type: 'button',
        title: T.clearTitle,
        'aria-label': T.clearTitle,
        onclick: (e) => {
          e.stopPropagation();
          options.onClear?.(i);
        },
      }, T.clear)
      : null;
    // The slot's own button selects it; the clear button stands beside it,
    // not inside it. A click anywhere on the slot but Clear selects it.
    const pick = dom('button.mw-slot-pick', { type: 'button', 'aria-pressed': String(i === selected), title },
      dom('span.mw-slot-key', null, key),
      dom('span.mw-slot-spell', null, filled ? nameOf(id) : T.empty));
    const el = dom(`div.mw-readied-slot${filled ? `.${typeKey(book, id)}` : '.empty'}`, {
      'data-slot': String(i),
      class: i === selected ? 'selected' : undefined,
      title,
    }, pick, clear);
    el.addEventListener('click', () => options.onSelect?.(i));
    dropTarget(el, {
      drop: (text) => {
        const spell = droppedSpell(text, known);
        if (spell !== undefined) options.onReady?.(i, spell);
      },
    });
    slotEls.push(el);
  }

  let companionEl = null;
  const choice = companionChoice(byte);
  if (choice && known.has(spiritCompanionSpell) && companion?.pick) {
    const select = dom('select.mw-companion', { title: T.companionTitle },
      dom('option', { value: '', selected: !choice.chosen }, T.strongest(choice.strongest)),
      choice.open.map((f) => dom('option', { value: f.key, selected: f.key === choice.chosen }, f.name)));
    select.value = choice.chosen ?? '';
    select.addEventListener('keydown', (e) => e.stopPropagation());
    select.addEventListener('change', () => companion.pick(select.value || undefined));
    companionEl = dom('label.mw-companion-row', { title: T.companionTitle }, T.companion, select);
  }

  const lists = groups(book, character).map((group) => dom('section.mw-known-group', null,
    group.heading ? dom('h3', null, group.heading, group.note ? dom('span.muted', null, group.note) : null) : null,
    group.lists.map(({ list, name, spells }) => dom('div.mw-known-list', { 'data-list': String(list) },
      dom('h4', null, name),
      dom('div.mw-known-spells', null, spells.map(({ spell, level }) => {
        const cost = costsOf(book, spell, character, costs);
        const readied = keys.slice(0, slots).includes(spell);
        const scope = scopeTag(book, spell);
        const lines = descriptionLines(book, spell, character, costs);
        const chip = dom(`button.mw-known-chip.${typeKey(book, spell)}`, {
          type: 'button',
          draggable: 'true',
          'data-spell': String(spell),
          class: readied ? 'readied' : undefined,
          title: [T.chipTitle(nameOf(spell), typeName(book, spell), level, name), ...lines, T.clickToReady(selected + 1)].join('\n'),
        },
        dom('span.mw-chip-name', null, nameOf(spell)),
        scope ? dom('span.mw-chip-scope', null, scope) : null,
        dom('span.mw-chip-cost', null, costTag(cost, spell)));
        chip.addEventListener('click', () => options.onReady?.(selected, spell));
        chip.addEventListener('dragstart', (e) => e.dataTransfer?.setData('text/plain', String(spell)));
        return chip;
      }))))));

  return dom('div.mw-readied', null,
    options.ultimate ? ultimateCards(options.ultimate) : null,
    dom('p.mw-readied-hint', null, T.hint, slots > 12 ? T.memory(slots) : ''),
    dom('div.mw-readied-slots', { role: 'group', 'aria-label': T.slotsLabel }, slotEls),
    companionEl,
    known.size ? lists : dom('p.mw-known-none', null, T.noSpells));
}
