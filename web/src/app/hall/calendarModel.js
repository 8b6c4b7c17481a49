// The calendar's data as the views read it: the answer checked, the items
// merged into one time-ordered list, the time texts in the player's own
// zone, the season line and the painted tavern's bonus line. No DOM.

import { calendarTexts as T, timelineDetails } from './calendarTable.js';

const list = (v) => Array.isArray(v);
const ms = (text) => Date.parse(String(text ?? ''));

// {ok, data} or {ok: false, message}.
export function readCalendar(status, json) {
  if (!(status >= 200 && status < 300)) return { ok: false, message: T.unavailableStatus(status) };
  if (!json || json.ok !== true || !list(json.events) || !list(json.timeline)) return { ok: false, message: T.unavailable };
  return { ok: true, data: json };
}

// The formatters take the zone so that tests can fix it; the page's own by
// default.
const fmt = (options, zone) => new Intl.DateTimeFormat('en-US', { timeZone: zone, ...options });
const clean = (text) => text.replace(/\u202f/g, ' ');

export function zoneName(at = Date.now(), zone = undefined) {
  const part = fmt({ timeZoneName: 'short' }, zone).formatToParts(new Date(at)).find((p) => p.type === 'timeZoneName');
  return part?.value ?? '';
}

// "Sun, 9 Mar, 8:00 PM EST"
export function moment(at, zone, { withZone = true } = {}) {
  const d = new Date(at);
  const parts = fmt({ weekday: 'short', day: 'numeric', month: 'short' }, zone).formatToParts(d);
  const get = (type) => parts.find((p) => p.type === type)?.value ?? '';
  const time = clean(fmt({ hour: 'numeric', minute: '2-digit' }, zone).format(d));
  return `${get('weekday')}, ${get('day')} ${get('month')}, ${time}${withZone ? ` ${zoneName(at, zone)}` : ''}`;
}

export function clockTime(at, zone, withZone = true) {
  const time = clean(fmt({ hour: 'numeric', minute: '2-digit' }, zone).format(new Date(at)));
  return withZone ? `${time} ${zoneName(at, zone)}` : time;
}

const dayOf = (at, zone) => fmt({ year: 'numeric', month: 'numeric', day: 'numeric' }, zone).format(new Date(at));

// One day: the start without zone, " - ", the end's time and zone; else two
// moments.
export function span(start, end, zone) {
  if (dayOf(start, zone) === dayOf(end - 1, zone)) return `${moment(start, zone, { withZone: false })} - ${clockTime(end, zone)}`;
  return `${moment(start, zone)} - ${moment(end, zone)}`;
}

export function dateRange(start, end, zone) {
  const one = (at) => fmt({ weekday: 'short', day: 'numeric', month: 'short', year: 'numeric' }, zone).format(new Date(at));
  return `${one(start)} - ${one(end)}`;
}

// The items, "now" first, then by start.
export function calendarItems(data, now, zone = undefined) {
  const items = [];
  let soonTaken = false;
  for (const e of data?.events ?? []) {
    const start = ms(e.startsAt);
    const end = ms(e.endsAt);
    if (!(end > now)) continue;
    let state = 'later';
    if (start <= now) state = 'now';
    else if (!soonTaken) {
      state = 'soon';
      soonTaken = true;
    }
    const detail = (state === 'now' ? T.runningNow : T.xpEvent) + (e.arena ? T.inArena(e.arena) : T.everyArena) + (e.recurring ? ` · ${e.recurring}` : '');
    items.push({ state, kind: 'event', at: start, when: span(start, end, zone), what: T.eventWhat(e.label, e.bonus), detail });
  }
  for (const g of data?.godEvents ?? []) {
    const start = ms(g.startsAt);
    const end = ms(g.endsAt);
    if (!(end > now)) continue;
    items.push({
      state: g.running ? 'now' : 'later', kind: 'god', at: start, when: span(start, end, zone),
      what: (g.title ? T.godArenaTitled(g.title) : T.godArena) + (g.closing ? T.lastMatch : ''), detail: g.closing ? T.godClosing : T.godAbout,
    });
  }
  for (const t of data?.tournaments ?? []) {
    const start = ms(t.startsAt);
    const end = ms(t.endsAt);
    if (!(end > now) && !t.running) continue;
    let signup = '';
    if (t.status === 'scheduled') signup = T.signupsOpen(moment(ms(t.opensAt), zone));
    else if (ms(t.closesAt) > now) signup = T.signupsClose(moment(ms(t.closesAt), zone));
    else if (ms(t.checkInEndsAt) > now) signup = T.checkIn(clockTime(ms(t.checkInAt), zone, false), clockTime(ms(t.checkInEndsAt), zone));
    const detail = [t.phase, Number.isFinite(t.guilds) ? T.guilds(t.guilds) : '', signup].filter(Boolean).join(' · ');
    items.push({ state: t.running ? 'now' : 'later', kind: 'tournament', at: start, when: span(start, end, zone), what: T.tournament(t.title), detail });
  }
  for (const m of data?.timeline ?? []) {
    const at = ms(m.at);
    if (!(at > now)) continue;
    const kind = m.kind === 'season-end' ? 'season-end' : m.kind;
    items.push({ state: 'later', kind, at, when: moment(at, zone), what: m.label, detail: timelineDetails[kind] ?? '' });
  }
  const season = data?.season;
  if (season && !season.running && season.start) {
    const at = ms(season.start);
    items.push({ state: 'later', kind: 'season', at, when: moment(at, zone), what: T.seasonBegins(season.name), detail: T.seasonFrom });
  }
  for (const w of data?.windows ?? []) {
    const start = ms(w.start);
    items.push({ state: w.running ? 'now' : 'later', kind: 'window', at: start, when: dateRange(start, ms(w.end), zone), what: w.name, detail: w.banner || T.window });
  }
  return items.sort((a, b) => (a.state === 'now' ? 0 : 1) - (b.state === 'now' ? 0 : 1) || a.at - b.at);
}

export function seasonLine(data, zone) {
  const s = data?.season;
  if (!s) return T.noSeason;
  return T.seasonLine(s.name, !s.running, dateRange(ms(s.start), ms(s.end), zone));
}

// The painted tavern's line about the first event not ended, or ''.
export function bonusLine(data, now, zone) {
  const e = (data?.events ?? []).find((x) => ms(x.endsAt) > now);
  if (!e) return '';
  const start = ms(e.startsAt);
  if (start <= now) return T.bonusNow(e.label, e.bonus, clockTime(ms(e.endsAt), zone));
  const weekday = fmt({ weekday: 'short' }, zone).format(new Date(start));
  return T.bonusNext(e.label, e.bonus, `${weekday} ${clockTime(start, zone)}`);
}

// The rows of a painted view.
export function viewRows(data, items, view) {
  if (view === 'recurring') return (data?.recurring ?? []).map((r) => ({ cells: [r.label, T.recurringBonus(r.bonus), r.text ?? ''], state: 'later' }));
  const shown = view === 'xp' ? items.filter((i) => i.kind === 'event')
    : view === 'season' ? items.filter((i) => !['event', 'window', 'tournament'].includes(i.kind))
      : items;
  return shown.map((i) => ({ cells: [i.when, i.what, i.detail], state: i.state }));
}

// A row's time cut at its " - " into sides that each stay whole: every
// side but the last keeps the separator, so the cell reads as the text did.
export function whenSides(text) {
  const sides = String(text ?? '').split(' - ');
  return sides.map((side, i) => (i < sides.length - 1 ? `${side} -` : side));
}
