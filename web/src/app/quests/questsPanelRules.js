// What the quests panel decides, without its drawing: what a key or a pad's
// move does (the armed reroll's question takes its own), which request a
// title choice sends, and the words of a failed one.

import { questTexts as T, rerollTiming } from '../character/questsTable.js';
import { titleRows } from '../character/seasonTexts.js';

// The title list's two rows that are not titles.
export const AUTO = '\u0001auto';
export const NONE = '\u0001none';

export const titleValue = (row) => `${row.season}\u0000${row.title}`;

// The words of a failed request: a refusal says why itself.
export const failure = (error) => (error?.name === 'Refused' ? error.message : T.unavailable(error?.message ?? String(error)));

export const stepTab = (tab, by) => {
  const at = T.tabs.findIndex(([id]) => id === tab);
  return T.tabs[(at + by + T.tabs.length) % T.tabs.length][0];
};

// A key in the panel: {act, prevent} or null (the key goes its own way).
// act: "close", "disarm" (the reroll's question goes), "swap" (the focus
// between the question's two buttons), "next" or "previous" (tab).
export function questsKey(key, { armed, inList }) {
  if (key === 'q' || key === 'Q') return { act: 'close', prevent: true };
  if (armed) {
    if (key === 'Escape' || key === 'ArrowUp' || key === 'ArrowDown') return { act: 'disarm', prevent: true };
    if (key === 'ArrowLeft' || key === 'ArrowRight') return { act: 'swap', prevent: true };
    if (key === 'Enter' || key === ' ' || key === 'Tab') return null;
    return { act: 'disarm', prevent: false };
  }
  if (key === 'Escape') return { act: 'close', prevent: true };
  if ((key === 'ArrowLeft' || key === 'ArrowRight') && !inList) return { act: key === 'ArrowRight' ? 'next' : 'previous', prevent: true };
  return null;
}

// A pad's menu move, as the keys: the acts above, "navigate" (the focus
// among the panel's controls), "click" (the question's focused button), or
// null.
export function questsPad(edges, { armed, onQuestion }) {
  if (edges.back) return armed ? 'disarm' : 'close';
  if (edges.nextTab || edges.prevTab) return edges.nextTab ? 'next' : 'previous';
  if (!armed) return 'navigate';
  if (edges.up || edges.down) return 'disarm';
  if (edges.left || edges.right) return 'swap';
  if (edges.press) return onQuestion ? 'click' : 'disarm';
  return null;
}

// Whether the focus leaving the reroll's question takes it away: not to
// its other button, nor just after a press (the press moves the focus).
export function focusLeavesQuestion({ armed, fromQuestion, toQuestion, sincePress }) {
  return Boolean(armed && fromQuestion && !toQuestion && sincePress > rerollTiming.focusGraceMs);
}

// The title request for the list's `value`: the arguments of questTitle, or
// null for a row no longer listed.
export function titleRequest(state, value) {
  if (value === AUTO) return [];
  if (value === NONE) return [''];
  const row = titleRows(state).find((r) => r.kind === 'title' && titleValue(r) === value);
  return row ? [row.title, row.season] : null;
}
