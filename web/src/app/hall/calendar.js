// The calendar's views: the painted page on the "hall" art (classic and
// hybrid styles) with its four views and pages, the plain panel (modern
// style, or without the art), the button that opens it, and the painted
// tavern's bonus line fetched at most once a minute. Every server text goes
// in as text.

import { dom } from '../ui/dom.js';
import { openModalPanel } from '../ui/dialogs/modalPanel.js';
import { interfaceStyle } from '../services/interfaceStyle.js';
import { hallOverlay, openHallScreen, pageFoot, viewsHead } from './hallScreen.js';
import { bonusLine, calendarItems, readCalendar, seasonLine, viewRows, whenSides, zoneName } from './calendarModel.js';
import { CALENDAR_TIMES, CALENDAR_VIEWS, calendarTexts as T } from './calendarTable.js';

let paintedOpen = false;
let panelOpen = false;

// The answer of /api/calendar: {ok, data} or {ok: false, message}.
export async function fetchCalendar(fetchFn = globalThis.fetch) {
  try {
    const answer = await fetchFn('/api/calendar', { headers: { accept: 'application/json' }, credentials: 'same-origin' });
    if (!answer.ok) return readCalendar(answer.status);
    return readCalendar(answer.status, await answer.json().catch(() => undefined));
  } catch (error) {
    return { ok: false, message: error?.message ?? String(error) };
  }
}

// options: fetch, now () (ms).
export async function openCalendar(options = {}) {
  if (interfaceStyle() === 'modern') return calendarPanel(options);
  if (paintedOpen) return false;
  paintedOpen = true;
  const page = await CalendarPage(options).catch(() => false);
  if (page) return page;
  paintedOpen = false;
  return calendarPanel(options);
}

export function calendarButton(tag = 'button', action = undefined) {
  return dom(`${tag}.calendar-btn`, { type: tag === 'button' ? 'button' : undefined, title: T.buttonTitle, onclick: () => (action ? action() : calendarPanel()) }, T.button);
}

// The plain panel.
export function calendarPanel(options = {}) {
  if (panelOpen) return false;
  panelOpen = true;
  const now = options.now ?? (() => Date.now());
  const body = dom('div.cal-body', null, dom('p.cal-note', null, T.reading));
  const panel = openModalPanel({ className: 'panel whats-new calendar-panel', label: T.title, onClose: () => { panelOpen = false; } });
  panel.backdrop.classList.add('whats-new-overlay');
  panel.box.append(dom('h2', null, T.title), body, dom('button.cal-close', { type: 'button', onclick: () => panel.close() }, T.close));
  fetchCalendar(options.fetch).then((answer) => {
    if (!panel.open) return;
    if (!answer.ok) {
      body.replaceChildren(dom('p.cal-note.error', null, T.failed(answer.message)));
      return;
    }
    const data = answer.data;
    const items = calendarItems(data, now());
    const rows = items.map((i) => dom('li.cal-row', { class: `${i.state} k-${i.kind}` },
      dom('span.cal-when', null, i.when), ' ',
      dom('b.cal-what', null, i.what), i.state === 'now' ? dom('span.cal-tag', null, T.tagNow) : i.state === 'soon' ? dom('span.cal-tag', null, T.tagNext) : null,
      i.detail ? dom('span.cal-detail', null, i.detail) : null));
    const recurring = data.recurring ?? [];
    body.replaceChildren(
      dom('p.cal-season', null, seasonLine(data)),
      dom('p.cal-zone', null, `${T.zone(zoneName(now()))}.`),
      rows.length ? dom('ul.cal-list', null, rows) : dom('p.cal-note', null, T.nothing),
      recurring.length ? dom('section.cal-weekly', null, dom('h3', null, T.everyWeek),
        dom('ul', null, recurring.map((r) => dom('li', null, T.recurringRow(r.label, r.bonus), r.text ? ` - ${r.text}` : '')))) : null,
      dom('p.cal-note', null, T.panelNote));
  });
  return panel;
}

// A row's time: a span of two moments is longer than its column, so each
// side of " - " stays whole and the second goes to a line of its own when
// the two do not fit on one.
function whenCell(text) {
  const sides = whenSides(text);
  return dom('span.mw-cal-cell.mw-cal-when', null, ...sides.flatMap((side, i) => [i ? ' ' : null, dom('span.mw-cal-side', null, side)]));
}

// The painted page; false without its art.
export async function CalendarPage(options = {}) {
  const opened = await openHallScreen('mw-calendar', T.title, T.artMissing);
  if (!opened) return false;
  const { stage } = opened;
  const now = options.now ?? (() => Date.now());
  const timers = options.timers ?? globalThis;
  let view = 'all';
  let page = 1;
  let data;
  let failed = '';
  let closed = false;

  const { left: season, right: zone, head: heading, note, rule, plates } = viewsHead(
    opened, 'mw-cal', { left: 'season', right: 'zone', head: 'head' }, CALENDAR_VIEWS, (id) => choose(id));
  const { counter, prev, next } = pageFoot(opened, 'mw-cal', { previous: '‹', next: '›', back: T.back }, { turn, close: () => screen.close() });

  const rowsOf = () => (data ? viewRows(data, calendarItems(data, now()), view) : []);
  const pages = () => Math.max(1, Math.ceil(rowsOf().length / CALENDAR_TIMES.rows));

  function choose(id) {
    view = id;
    page = 1;
    draw();
  }
  function turn(by) {
    page = Math.min(pages(), Math.max(1, page + by));
    draw();
  }

  let drawn = [];
  function draw() {
    if (closed) return;
    for (const el of drawn) el.remove();
    drawn = [];
    for (const p of plates) p.selected = p.el.dataset.view === view;
    heading.textContent = CALENDAR_VIEWS.find((v) => v.id === view).title;
    zone.textContent = T.zone(zoneName(now()));
    if (!data) {
      note.textContent = failed ? T.failed(failed) : T.reading;
      return;
    }
    season.textContent = seasonLine(data);
    const rows = rowsOf();
    page = Math.min(page, pages());
    counter.textContent = T.page(page, pages());
    prev.disabled = page <= 1;
    next.disabled = page >= pages();
    note.textContent = rows.length ? '' : view === 'recurring' ? T.noRecurring : T.nothing;
    rule.textContent = view === 'season' ? T.seasonRule : T.xpRule;
    drawn = rows.slice((page - 1) * CALENDAR_TIMES.rows, page * CALENDAR_TIMES.rows).map((r, i) => stage.put(
      dom('div.mw-cal-row', { class: r.state === 'now' ? 'mine' : r.state === 'soon' ? 'soon' : undefined },
        whenCell(r.cells[0]), ...r.cells.slice(1).map((c) => dom('span.mw-cal-cell', null, String(c ?? '')))),
      [34, 182 + 21 * i, 572, 20]));
  }

  const screen = hallOverlay(stage, {
    turn,
    swipe: true,
    onClose: () => {
      closed = true;
      paintedOpen = false;
      timers.clearInterval(redraw);
      options.onClose?.();
    },
  });
  const redraw = timers.setInterval(() => { if (data) draw(); }, CALENDAR_TIMES.redrawMs);
  document.body.append(stage.root);
  draw();
  plates[0].el.focus();
  fetchCalendar(options.fetch).then((answer) => {
    if (closed) return;
    if (answer.ok) data = answer.data;
    else failed = answer.message;
    draw();
  });
  return { close: () => screen.close(), get closed() { return closed; }, stage };
}

// The painted tavern's bonus line: the calendar fetched at most once a
// minute, `redraw` (line) told when it arrives; failures are ignored.
// `reset` makes the next call fetch at once (a new tavern).
export function bonusLineSource({ fetch: fetchFn, now = () => Date.now() } = {}) {
  let fetchedAt = -Infinity;
  let data;
  return {
    reset() {
      fetchedAt = -Infinity;
    },
    line: () => (data ? bonusLine(data, now()) : ''),
    refresh(redraw) {
      if (now() - fetchedAt < CALENDAR_TIMES.bonusEveryMs) return false;
      fetchedAt = now();
      fetchCalendar(fetchFn).then((answer) => {
        if (!answer.ok) return;
        data = answer.data;
        redraw?.(bonusLine(data, now()));
      });
      return true;
    },
  };
}

const pageBonus = bonusLineSource();
export const refreshBonusLine = (redraw) => pageBonus.refresh(redraw);
export const resetBonusLine = () => pageBonus.reset();
