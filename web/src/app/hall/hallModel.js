// The Hall of Honours' data as the painted page draws it: the answer read
// and checked, the countdown, the week's cards, and each view's pages. No
// DOM.

import { seasonName, titleWithSeason } from '../character/seasonTexts.js';
import { HALL_GEOMETRY, hallTexts as T } from './hallTable.js';

const list = (v) => Array.isArray(v);

// Checks an answer: {ok, data} or {ok: false, message}.
export function readHall(status, json) {
  if (status !== 200 && !(status >= 200 && status < 300)) return { ok: false, message: status === 503 ? T.notAnswering : T.http(status) };
  if (!json || json.ok !== true || !list(json.honours) || !list(json.weeks) || !list(json.seasons)) return { ok: false, message: T.unexpected };
  return { ok: true, data: json };
}

const two = (n) => String(n).padStart(2, '0');

// "1d 1h 01m", "3h 05m", "0m 59s", or "now".
export function countdownText(seconds) {
  const s = Math.floor(seconds);
  if (!(s > 0)) return T.now;
  const d = Math.floor(s / 86400);
  const h = Math.floor((s % 86400) / 3600);
  const m = Math.floor((s % 3600) / 60);
  if (d > 0) return `${d}d ${h}h ${two(m)}m`;
  if (h > 0) return `${h}h ${two(m)}m`;
  return `${m}m ${two(s % 60)}s`;
}

// A date text as "Mar 3, 2025", read and written in UTC.
export function hallDate(text) {
  const t = Date.parse(String(text ?? ''));
  if (!Number.isFinite(t)) return String(text ?? '');
  return new Date(t).toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric', timeZone: 'UTC' });
}

const ms = (text) => Date.parse(String(text ?? ''));
const olderThan = (week, current) => !current || ms(week) < ms(current);

// Last week's winner of each Honour: the newest awarded week older than
// the current one.
function holders(data) {
  const last = (data.weeks ?? []).find((w) => olderThan(w.week, data.week));
  return new Map((last?.awards ?? []).map((a) => [a.honour, a]));
}

// This week's cards: {id, name, what, mark, leader, others, holder, foot,
// title, led, reached, mine}. `mine` (name) → whether a name is the player's.
export function honourCards(data, mine = () => false) {
  const current = new Map((data.current ?? []).map((c) => [c.honour, c.rows ?? []]));
  const held = holders(data);
  return (data.honours ?? []).slice(0, HALL_GEOMETRY.maxCards).map((h) => {
    const rows = current.get(h.id) ?? [];
    const leader = rows[0];
    const others = rows.slice(1).map((r) => `${r.name} (${r.detail})`);
    const holder = held.get(h.id);
    let foot;
    if (leader) foot = leader.reaches ? T.leadsReached : T.leadsShort;
    else foot = holder ? T.lastWeek(holder.name) : T.beFirst;
    const title = [T.cardTitle(h.name, h.what, h.mark)];
    if (others.length) title.push(T.runnersUp(others.join(', ')));
    if (holder) title.push(T.lastWeekDetail(holder.name, holder.detail));
    return {
      id: h.id, name: h.name, what: h.what, mark: h.mark, leader, others, holder: holder?.name, foot, title: title.join('\n'),
      who: leader ? leader.name : T.unclaimed, detail: leader ? leader.detail : h.mark,
      led: Boolean(leader), reached: Boolean(leader?.reaches), mine: Boolean(leader && mine(leader.name)),
    };
  });
}

// Where the week's cards go: four in the first row, the rest in the
// second, each row centred.
export function cardPlaces(count) {
  const { card: [w, h], cardGap, cardRows, firstRow, stageWidth } = HALL_GEOMETRY;
  const rows = [Math.min(count, firstRow), Math.max(0, count - firstRow)];
  const out = [];
  rows.forEach((n, r) => {
    const width = n * w + (n - 1) * cardGap;
    const left = (stageWidth - width) / 2;
    for (let i = 0; i < n; i++) out.push([left + i * (w + cardGap), cardRows[r], w, h]);
  });
  return out;
}

// The pages of a list view.
export function viewPages(data, view) {
  if (view === 'past') return Math.max(1, data?.weeks?.length ?? 0);
  if (view === 'seasons') return Math.max(1, data?.seasons?.length ?? 0);
  return 1;
}

export function pageLabel(data, view, page) {
  if (view === 'week') return T.thisWeek;
  if (view === 'honours') return T.honoursCount(data?.honours?.length ?? 0);
  return T.page(page, viewPages(data, view));
}

const grouped = (n) => (Number(n) || 0).toLocaleString('en-US');

// A list view's page: {heading, note, rule, rows [{cells, laurel, mine,
// title}]}.
export function listPage(data, view, page, mine = () => false) {
  if (view === 'past') {
    const weeks = data.weeks ?? [];
    if (!weeks.length) return { heading: T.noWeek, note: T.noWeekNote, rule: T.pastRule, rows: [] };
    const w = weeks[page - 1] ?? weeks[0];
    const worn = page === 1 && olderThan(w.week, data.week);
    const rows = (w.awards ?? []).slice(0, HALL_GEOMETRY.rows).map((a) => ({ cells: [a.title, a.name, a.detail], laurel: true, mine: mine(a.name) }));
    return { heading: (w.label ?? '') + (worn ? T.wornThisWeek : ''), note: rows.length ? '' : T.emptyWeek, rule: T.pastRule, rows };
  }
  if (view === 'seasons') {
    const seasons = data.seasons ?? [];
    if (!seasons.length) return { heading: T.noSeason, note: '', rule: T.seasonsRule, rows: [] };
    const s = seasons[page - 1] ?? seasons[0];
    const heading = seasonName(s.id, s.name) + (s.running ? T.inProgress : T.champions) + T.dates(hallDate(s.start), hallDate(s.end));
    const rows = (s.rows ?? []).slice(0, HALL_GEOMETRY.rows).map((r) => ({
      cells: [T.place(r.place, r.name), r.rank ? T.rank(r.rank) + (r.title ? ` · ${titleWithSeason(r.title, s.id)}` : '') : '-', T.points(grouped(r.points))],
      laurel: r.place >= 1 && r.place <= 3, mine: mine(r.name),
    }));
    return { heading, note: rows.length ? '' : T.emptySeason, rule: T.seasonsRule, rows };
  }
  const rows = (data.honours ?? []).slice(0, HALL_GEOMETRY.rows).map((h) => ({ cells: [h.name, h.what, h.mark], laurel: true, mine: false, title: T.cardTitle(h.name, h.what, h.mark) }));
  return { heading: T.honoursHead, note: '', rule: T.honoursRule, rows };
}
