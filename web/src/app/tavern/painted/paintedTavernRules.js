// The painted tavern's arithmetic: the tab row and its shared label size,
// the list's row geometry for fine and coarse pointers, where a preview
// goes, the scroll to the selected row, and what the team row, the enter
// control and the spend button say. Pure: no page, no art loading.
import { orderNames, orderShortNames } from '../../../../engine/src/game/matches/ordersTable.js';
import { autoBalanceTeam, chosenTeam, teamLabel } from '../arenaList.js';
import {
  BOTS_TOGGLE, COARSE, DENSE, PREVIEW, SCROLL_FROM_ROW, TABS, TAB_GAP, TAB_SIZE, tavernTexts as T,
} from './paintedTavernTable.js';

// The tabs the model offers, in their order.
export function offeredTabs(model) {
  return TABS.filter((tab) => !tab.offer || typeof model?.[tab.offer] === 'function');
}

// `count` tabs laid evenly from the left of `first` to the right of `last`
// (two [x, y, w, h] rectangles) with `gap` between them.
export function tabRects(first, last, count, gap = TAB_GAP) {
  if (count <= 0) return [];
  const left = first[0];
  const right = last[0] + last[2];
  const width = (right - left - gap * (count - 1)) / count;
  return Array.from({ length: count }, (_, i) => [left + i * (width + gap), first[1], width, first[3]]);
}

// The one size all tab labels share: from the largest down by steps while
// some label is wider than `width` and the size is above the smallest.
// `measure(text, size)` gives a label's width.
export function tabLabelSize(labels, width, measure) {
  let size = TAB_SIZE.largest;
  const tooWide = (n) => labels.some((label) => measure(label, n) > width);
  while (size > TAB_SIZE.smallest && tooWide(size)) size -= TAB_SIZE.step;
  return size;
}

// The list's geometry: heads, cells, rows and join buttons. `joins` are the
// art's join controls' rectangles (coarse pointers use their layout).
export function rowGeometry(coarse, joins = []) {
  if (!coarse) {
    return {
      dense: true, headY: DENSE.headY, headSize: DENSE.headSize, cellSize: DENSE.cellSize,
      rowTop: DENSE.rowTop, rowStep: DENSE.rowHeight, rowHeight: DENSE.rowHeight, join: { ...DENSE.join, art: false },
    };
  }
  const first = joins[0];
  const step = joins.length > 1 ? joins[1][1] - joins[0][1] : COARSE.rowStep;
  return {
    dense: false, headY: COARSE.headY, headSize: COARSE.headSize, cellSize: COARSE.cellSize,
    rowTop: first ? first[1] - COARSE.aboveJoin : COARSE.rowTop, rowStep: step, rowHeight: step,
    join: first ? { width: first[2], height: first[3], art: true, offset: COARSE.aboveJoin } : { width: 46, height: 22, size: 10, art: false },
  };
}

// The bots toggle: its right edge at the join buttons' (`joinRight`), its
// top 7 above the heads' line. So it sits beside the heads, between the
// spend button above and the first row below; set higher, it would cover
// the spend button and the status line's right end.
export function botsToggleRect(geometry, joinRight = BOTS_TOGGLE.right) {
  return [joinRight - BOTS_TOGGLE.width, geometry.headY - BOTS_TOGGLE.above, BOTS_TOGGLE.width, BOTS_TOGGLE.height];
}

// The list box: from the first row down the panel's text area, cut to a
// whole number of rows (one at least). `area` is [x, y, w, h].
export function listBox(area, geometry) {
  const bottom = area[1] + area[3];
  const rows = Math.max(1, Math.floor((bottom - geometry.rowTop) / geometry.rowStep));
  return { rect: [area[0], geometry.rowTop, area[2], rows * geometry.rowStep], rows };
}

// The list's scroll so that from the fourth row on the row before the
// selected one is on top.
export function scrollForSelected(index, rowStep) {
  return index >= SCROLL_FROM_ROW ? (index - 1) * rowStep : 0;
}

// Where a preview of `size` ({width, height}) goes beside a row: right of
// the list when it fits, else left of it, else below or above the row,
// always at least `inset` inside the window. Rectangles are {x, y, width,
// height} in window pixels; gives {x, y, side}.
export function previewPlace(row, list, size, window, inset = PREVIEW.inset) {
  const clamp = (v, lo, hi) => Math.max(lo, Math.min(v, hi));
  const maxX = window.width - inset - size.width;
  const maxY = window.height - inset - size.height;
  const beside = clamp(row.y, inset, Math.max(inset, maxY));
  if (list.x + list.width + inset + size.width <= window.width - inset) {
    return { x: list.x + list.width + inset, y: beside, side: 'right' };
  }
  if (list.x - inset - size.width >= inset) return { x: list.x - inset - size.width, y: beside, side: 'left' };
  const x = clamp(row.x, inset, Math.max(inset, maxX));
  const below = row.y + row.height + inset;
  if (below + size.height <= window.height - inset) return { x, y: below, side: 'below' };
  return { x, y: Math.max(inset, row.y - inset - size.height), side: 'above' };
}

// The team row for a row of the list: the three order plates, the
// auto-balance plate and the enter control's state. `choice` is "auto" or
// an order; `entering` while an enter runs. The enter control names the
// row as the list shows it.
export function teamRow(row, choice, entering) {
  const none = !row;
  const ffa = Boolean(row?.ffa);
  const auto = none || ffa ? 0 : autoBalanceTeam(row);
  const team = none ? 0 : chosenTeam(row, choice);
  // An order of its own choosing, not the auto-balance's.
  const chosen = !none && !ffa && choice !== 'auto' && team === choice ? choice : undefined;
  const plates = [1, 2, 3].map((order) => {
    const open = Boolean(row?.open[order - 1]);
    let plateTitle;
    if (ffa) plateTitle = T.ffaTitle;
    else if (!open) plateTitle = T.closedTitle(orderNames[order]);
    else plateTitle = T.orderTitle(orderNames[order], row.counts[order - 1], row.bots?.[order - 1] ?? 0);
    return {
      order,
      label: teamLabel(row, order),
      title: none ? T.chooseArena : plateTitle,
      disabled: none || ffa || !open || entering,
      selected: chosen === order,
    };
  });
  const autoChosen = !none && !ffa && chosen === undefined;
  const autoPlate = {
    label: ffa ? T.autoFfa : T.auto,
    sub: autoChosen ? T.autoSub(orderShortNames[auto]) : '',
    title: autoChosen ? T.autoChosenTitle(orderShortNames[auto]) : T.autoTitle,
    disabled: none || entering,
    selected: ffa || autoChosen,
  };
  const enter = {
    disabled: none || entering,
    title: none ? T.chooseArena : T.enterTitle(row.name, ffa ? '' : orderShortNames[team], !ffa && chosen === undefined),
  };
  return { plates, auto: autoPlate, team, enter };
}

// The spend button: nothing without picks or points.
export function spendButton(spend) {
  const picks = spend?.picks ?? 0;
  const points = spend?.points ?? 0;
  if (!picks && !points) return undefined;
  const words = T.spend(picks, points);
  const where = picks ? 'research' : 'stats';
  return { text: T.spendButton(words), title: T.spendTitle(words, picks ? T.research : T.stats), where };
}

// The level-sync button's two words: the label split at its first colon.
export function levelSyncWords(label) {
  const text = String(label ?? '');
  const at = text.indexOf(':');
  if (at < 0) return { words: text, level: '' };
  return { words: text.slice(0, at + 1), level: text.slice(at + 1).trim() };
}

// Entering an arena from the list: the arena being entered, the last
// failure, and the page's own message under them. A choice made while
// entering is refused.
export class TavernEntering {
  constructor(message = { text: '', error: true }) {
    this.entering = false;
    this.error = '';
    this.name = '';
    this.message = message;
  }

  // A row chosen: false while entering; else the last failure goes.
  choose() {
    if (this.entering) return false;
    this.error = '';
    return true;
  }

  // Enter pressed on `entry`: "join" when it may be joined, "blocked" when
  // the row says why not (kept as the failure), else undefined.
  begin(entry) {
    if (!entry || this.entering) return undefined;
    if (entry.row.blocked) {
      this.error = entry.row.blocked;
      return 'blocked';
    }
    this.entering = true;
    this.error = '';
    this.name = entry.title ?? entry.row.name;
    return 'join';
  }

  failed(text) {
    this.entering = false;
    this.error = text;
  }

  // The status line and the spend button under it, which shows only when
  // the line is empty.
  status(spend) {
    let { text, error } = this.message;
    if (this.entering) [text, error] = [T.entering(this.name), false];
    else if (this.error) [text, error] = [this.error, true];
    const button = spendButton(spend);
    return { text, error: Boolean(text) && error, spend: text ? undefined : button, button };
  }
}

// What a key does on the tavern: "chat" (to the chat field), "quests",
// "guild", or undefined. `typing` when the key comes from a field;
// `inChat` when the chat field has the focus.
export function tavernKey({ key, repeat = false, ctrlKey = false, altKey = false, metaKey = false, typing = false }, { chat = false, inChat = false, questsOpen = false, guild = false }) {
  if (key === '/' && chat && !inChat && !typing) return 'chat';
  if (repeat || ctrlKey || altKey || metaKey || typing) return undefined;
  const k = key.toLowerCase();
  if (k === 'q' && !questsOpen) return 'quests';
  if (k === 'g' && guild) return 'guild';
  return undefined;
}
