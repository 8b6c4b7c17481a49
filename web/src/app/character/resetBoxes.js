// The research reset and stat reset boxes that the spellbook, Grimoire and
// stats screens place: each previews, asks, sends one request and reports
// the server's answer.
import { dom } from '../ui/dom.js';
import { confirmAction } from '../ui/dialogs/dialog.js';
import { typedConfirmDialog } from './typedConfirm.js';
import { researchResetPreview, statPointsSpentBy, statResetState } from './resetRules.js';
import { resetTexts as T } from './sanctumTable.js';

const confirmsReset = (typed) => String(typed).trim().toUpperCase() === T.word;

// options: client, book, slot, character (), dirty (), done (note). Nothing
// while research resets are off or for an Arch Magus.
export function researchResetBox(options) {
  const { client } = options;
  if (!client?.respecRules?.enabled) return null;
  const preview = () => researchResetPreview(options.character(), options.book, { statRules: client.statRules, maxLevel: client.maxLevel });
  const first = preview();
  if (!first.ok && first.reason === T.archResearch) return null;
  const free = Boolean(client.respecRules.free);
  const button = dom('button.mw-reset-research', {
    type: 'button',
    disabled: !first.ok,
    title: first.ok ? T.researchButtonTitle : first.reason,
  }, T.researchButton);
  const box = dom('section.mw-reset-box.mw-reset-research-box', { 'aria-label': T.researchHeading },
    dom('h3', null, T.researchHeading, free ? dom('span.mw-reset-tag', null, T.freeTag) : null),
    free ? dom('p.mw-reset-free', null, T.freeNote) : null,
    button,
    dom('p.mw-reset-line', null, first.ok ? T.researchLine : first.reason));
  button.addEventListener('click', () => {
    const now = preview();
    if (!now.ok) return;
    const lines = [...now.lines];
    if (options.dirty?.()) lines.push(T.unsaved);
    if (free) lines.push(T.freeNote);
    typedConfirmDialog({
      className: 'mw-reset-dialog',
      title: T.researchQuestion(options.character()?.name ?? ''),
      lines,
      prompt: T.typeToConfirm(T.word),
      placeholder: T.word,
      matches: confirmsReset,
      action: T.researchHeading,
      running: T.resetting,
      run: () => client.respec(options.slot),
      done: (answer) => options.done?.(answer?.note ?? ''),
      focus: 'field',
      opener: button,
    });
  });
  return box;
}

// options: client, slot, character (), confirm (question, button) (a promise
// of yes or no; the page's confirmation by default), done (text), failed
// (text). Nothing for an Arch Magus.
export function statResetBox(options) {
  const { client } = options;
  const state = () => statResetState(options.character());
  const first = state();
  if (first.blocked === T.archStats) return null;
  const count = dom('p.mw-reset-count');
  const button = dom('button.mw-reset-stats', { type: 'button' }, T.statsButton);
  const line = dom('p.mw-reset-line');
  const show = (s) => {
    count.textContent = s.left;
    count.hidden = !s.left;
    button.disabled = Boolean(s.blocked);
    button.title = s.blocked || T.statsButtonTitle;
    line.textContent = s.blocked || T.statsLine;
  };
  show(first);
  button.addEventListener('click', async () => {
    button.disabled = true;
    const before = state();
    if (before.blocked) {
      show(before);
      return;
    }
    try {
      const ask = options.confirm ?? ((question, primary) => confirmAction(question, { primary }));
      if (!(await ask(T.statsQuestion, T.statsConfirm))) return;
      const spentBefore = statPointsSpentBy(options.character());
      const character = await client.resetStats(options.slot);
      const after = statResetState(character ?? options.character());
      // The points to spend now: the server's count, else those returned.
      const points = Number.isInteger(character?.statPoints) ? character.statPoints : spentBefore;
      options.done?.(T.statsDone(points, after.left));
    } catch (error) {
      options.failed?.(error?.message || T.refused);
    } finally {
      show(state());
    }
  });
  return dom('section.mw-reset-box.mw-reset-stats-box', { 'aria-label': T.statsHeading },
    dom('h3', null, T.statsHeading), count, button, line);
}
