// The plain "New character" form: a name, a class and a first look.
import { dom } from '../ui/dom.js';
import { newMagePicker } from './newMagePicker.js';
import { archNote, classSummary, statHintParts } from './creationRules.js';
import { creationTexts as T } from '../character/sanctumTable.js';

const touchScreen = () => Boolean(globalThis.matchMedia?.('(pointer: coarse)').matches);

// options (as the Sanctum gives them): client, rules, classes, plainLists
// (class) (a promise of the lists line), checkName, create (name, class,
// choice) (a promise), back, isAdmin, unlockedMages, figures ().
export function plainNewCharacter(slot, options) {
  const picker = newMagePicker(touchScreen(), options.isAdmin, options.unlockedMages, options.figures?.());
  let chosen = options.classes[0]?.id;
  let busy = false;

  const name = dom('input.mw-new-name', {
    type: 'text', name: 'name', maxlength: '11', autocomplete: 'off', spellcheck: 'false', placeholder: T.plainNamePlaceholder,
  });
  const lists = dom('p.mw-new-lists');
  const hint = dom('p.mw-new-hint');
  const error = dom('p.mw-new-error.error', { role: 'alert' });
  const cancel = dom('button.mw-new-cancel', { type: 'button', onclick: () => options.back?.() }, T.cancel);
  const create = dom('button.primary.mw-new-create', { type: 'button' }, T.create);
  const note = archNote(options.client);

  const cards = options.classes.map((c) => {
    const button = dom('button.mw-class-card', { type: 'button', 'data-class': String(c.id) },
      dom('strong.mw-class-name', null, c.name, c.trial ? T.trial : ''),
      dom('span.mw-class-blurb', null, c.blurb),
      dom('span.mw-class-summary', null, classSummary(c.id, options.rules, true)),
      c.extra && note ? dom('span.mw-class-note', null, note) : null);
    button.addEventListener('click', () => {
      chosen = c.id;
      redraw();
    });
    return { id: c.id, button };
  });

  let listsRound = 0;
  function redraw() {
    for (const c of cards) c.button.setAttribute('aria-pressed', c.id === chosen ? 'true' : 'false');
    hint.replaceChildren(...statHintParts(chosen, options.rules).map((p) => (p.title ? dom('span.mw-hint-stat', { title: p.title }, p.text) : p.text)));
    const round = ++listsRound;
    lists.textContent = '';
    Promise.resolve(options.plainLists?.(chosen)).then((line) => {
      if (round === listsRound) lists.textContent = line ?? '';
    });
  }

  const go = async () => {
    if (busy) return;
    const refusal = options.checkName(name.value);
    if (refusal) {
      error.textContent = refusal;
      name.focus();
      return;
    }
    busy = true;
    create.disabled = true;
    error.textContent = '';
    try {
      await options.create(name.value, chosen, picker.choice);
    } catch (e) {
      error.textContent = e?.message || String(e);
    } finally {
      busy = false;
      create.disabled = false;
    }
  };
  create.addEventListener('click', go);
  name.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      go();
    }
  });

  const el = dom('section.mw-new-character', { 'data-place': 'study', role: 'dialog', 'aria-label': T.plainTitle },
    dom('h1', null, T.plainTitle),
    dom('label.mw-new-field', null, T.name, name),
    dom('h2', null, T.classHeading),
    dom('div.mw-class-cards', { role: 'group', 'aria-label': T.classHeading }, cards.map((c) => c.button)),
    dom('h2', null, T.appearance),
    picker.el,
    lists,
    hint,
    error,
    dom('div.mw-new-buttons', null, cancel, create));
  el.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && !document.querySelector('.panel.overlay, .mw-dialog-stage')) {
      e.preventDefault();
      options.back?.();
    }
  });
  redraw();
  return { el, place: 'study', choice: picker.choice, focus: () => name.focus(), dispose() {} };
}
