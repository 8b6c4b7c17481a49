// The research tab: the picks left, each list with its level, Undo and
// Research, and its spells marked by what the character knows of them.
// Shared by the spellbook and the tavern's spells panel.
import { dom } from '../ui/dom.js';
import { listSpellStates, researchList } from '../../../engine/src/rules/progressionRules.js';
import { highestListLevel, listLevelsPerPick } from '../../../engine/src/rules/progressionRulesTable.js';
import { picksLeftOf, isArch } from '../character/spells/spellbookRules.js';
import { descriptionLines, spellName, typeName } from '../character/spells/spellInfo.js';
import { STATE_LABELS, researchTexts as T } from '../character/spells/spellbookTable.js';

// options: book, character (the working character), stored (the stored
// list levels), levels (the edited ones), onChange (new levels), costs (the
// account's spell costs).
export function researchTab(options) {
  const { book, character, stored = [], levels = [], onChange, costs } = options;
  if (isArch(character)) {
    const gm = book?.gmLists?.length ?? 0;
    const all = book?.godLists?.length ?? 0;
    return dom('div.mw-research', null, dom('p.mw-research-arch', null, T.arch(all - gm, gm)));
  }
  const left = picksLeftOf({ ...character, listLevels: levels });
  const info = dom('p.mw-research-info', { role: 'status' }, T.infoStart);
  const rows = [];
  (character.lists ?? []).forEach((list, i) => {
    if (!(list > 0)) return;
    const level = levels[i] ?? 0;
    const was = stored[i] ?? 0;
    const undo = level > was
      ? dom('button.mw-research-undo', {
        type: 'button',
        title: T.undoTitle,
        onclick: () => {
          const next = [...levels];
          next[i] = Math.max(was, level - listLevelsPerPick);
          onChange?.(next);
        },
      }, T.undo)
      : null;
    const research = dom('button.mw-research-go', {
      type: 'button',
      title: T.researchTitle,
      disabled: left <= 0 || level >= highestListLevel,
      onclick: () => onChange?.(researchList(levels, i)),
    }, T.research);
    const chips = listSpellStates(book, list, level, character.level).map(({ spell, position, state }) => {
      const name = spellName(book, spell);
      const label = STATE_LABELS[state];
      const type = typeName(book, spell);
      const lines = descriptionLines(book, spell, character, costs);
      return dom(`button.mw-spell-chip.${state}`, {
        type: 'button',
        'data-spell': String(spell),
        'data-state': state,
        title: [T.chipTitle(position, label, type), ...lines].join('\n'),
        onclick: () => {
          info.textContent = T.info(name, position, label, type, lines.join(' '));
        },
      }, dom('span.mw-chip-position', null, String(position)), ' ', name);
    });
    rows.push(dom('section.mw-research-list', { 'data-list': String(list) },
      dom('div.mw-research-head', null,
        dom('span.mw-research-name', null, book?.listName(list) ?? `#${list}`),
        dom('span.mw-research-level', null, T.listLevel(level)),
        undo,
        research),
      dom('div.mw-research-spells', null, chips)));
  });
  return dom('div.mw-research', null,
    dom('p.mw-research-picks', null, left > 0 ? T.picks(left) : T.noPicks),
    rows,
    info);
}
