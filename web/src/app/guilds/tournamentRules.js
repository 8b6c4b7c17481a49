// Guild tournaments as the views read them: which tournament to show, the
// times (Eastern Time, with the player's own time where it differs), status
// lines, entries' needs, pods, standings, the withdrawal questions, the
// guild dialog's summary and the tournament named by a link. No DOM.

import { ordinal } from '../../../engine/src/game/matches/arenaEvents.js';
import { orderNames } from '../../../engine/src/game/matches/ordersTable.js';
import { EVENT_TIME_ZONE, EVENT_TIME_ZONE_LABEL } from '../../../engine/src/game/matches/matchModesTable.js';
import {
  OUT_ENTRIES, PUBLIC_GAME_HOST, endReasonNames, entryStatusNames, tournamentStatusNames, tourneyTexts as T,
} from './tournamentTable.js';

export const isOver = (t) => t?.status === 'finished' || t?.status === 'cancelled';
export const isOut = (entry) => OUT_ENTRIES.includes(entry?.status);
export const statusName = (status) => tournamentStatusNames[status] ?? String(status ?? '');
export const entryStatusName = (status) => entryStatusNames[status] ?? String(status ?? '');

// The tournament to show: the target's id, else its slug, else a running or
// drawn one, else the first not over, else the first.
export function chooseTournament(list = [], target = {}) {
  if (!list.length) return undefined;
  return (target?.id !== undefined ? list.find((t) => t.id === target.id) : undefined)
    ?? (target?.slug ? list.find((t) => t.slug === target.slug) : undefined)
    ?? list.find((t) => t.status === 'running' || t.status === 'drawn')
    ?? list.find((t) => !isOver(t))
    ?? list[0];
}

function parts(seconds, timeZone, options) {
  return new Intl.DateTimeFormat('en-US', { timeZone, hour: 'numeric', minute: '2-digit', hour12: true, ...options }).format(new Date(seconds * 1000));
}

// "<weekday>, <month> <day>, <h>:<mm> <AM|PM> ET"; `show` leaves out the
// weekday or the date ({weekday: false} or {date: false}).
export function easternTime(seconds, { weekday = true, date = true } = {}) {
  const options = {};
  if (weekday && date) options.weekday = 'short';
  if (date) Object.assign(options, { month: 'short', day: 'numeric' });
  return `${parts(seconds, EVENT_TIME_ZONE, options).replace(/\u202f/g, ' ')} ${EVENT_TIME_ZONE_LABEL}`;
}

// The player's own clock time, or nothing where it reads as the Eastern one.
export function yourTime(seconds, localZone = Intl.DateTimeFormat().resolvedOptions().timeZone) {
  const local = parts(seconds, localZone, {}).replace(/\u202f/g, ' ');
  return local === parts(seconds, EVENT_TIME_ZONE, {}).replace(/\u202f/g, ' ') ? undefined : local;
}

// "in 3 h", "2 days ago", "now".
export function relativeTime(seconds, now) {
  const d = seconds - now;
  const a = Math.abs(d);
  let text;
  if (a >= 2 * 86400) text = T.days(Math.round(a / 86400));
  else if (a >= 5400) text = T.hours(Math.round(a / 3600));
  else if (a >= 60) text = T.minutes(Math.round(a / 60));
  else return T.now;
  return d > 0 ? T.inTime(text) : T.ago(text);
}

// The start as the Upcoming heading gives it.
export function whenText(t, now, localZone) {
  const local = yourTime(t.startsAt, localZone);
  return `${easternTime(t.startsAt)}${local ? T.yourTime(local) : ''} · ${relativeTime(t.startsAt, now)}`;
}

export function statusLine(t) {
  const paused = t.paused ? T.paused : '';
  if (t.status === 'running') {
    const rounds = t.rounds ?? [];
    const live = rounds.find((r) => r.status === 'live');
    if (live) return T.roundLive(live.n) + paused;
    const next = rounds.find((r) => r.status !== 'done');
    return T.roundNext(next ? next.n : rounds.length) + paused;
  }
  if (t.status === 'finished' && t.champion) return T.champions(t.champion.tag);
  if (t.status === 'cancelled') return t.cancelReason ? T.cancelledFor(t.cancelReason) : T.cancelled;
  return statusName(t.status) + paused;
}

// An entry's count and need cells.
export function entryNeed(entry, t) {
  const min = t.rules?.minConfirmed ?? 0;
  const checkin = t.status === 'checkin';
  const count = entry.status === 'qualified' && checkin ? T.countIn(entry.checkedIn ?? 0, min) : T.count(entry.confirmed ?? 0, min);
  let need;
  if (entry.status === 'entered') need = (entry.confirmed ?? 0) >= min ? T.ready : T.needsMore(min - (entry.confirmed ?? 0));
  else if (entry.status === 'qualified' && checkin) need = (entry.checkedIn ?? 0) >= min ? T.checkedIn : T.checkedInOf(entry.checkedIn ?? 0, min);
  else need = entryStatusName(entry.status).toLowerCase();
  if (['short', 'dropped', 'disqualified'].includes(entry.status) && entry.reason) need += ` (${entry.reason})`;
  if (entry.test) need += T.test;
  return { count, need };
}

// A match's place cell of a seat.
function placeText(match, result, seat) {
  if (result?.forfeit) return T.forfeit;
  if (match.status === 'live') return T.live;
  if (match.status === 'open') return T.open;
  if (seat.house && match.result?.length) return T.none;
  return Number.isFinite(result?.place) ? ordinal(result.place) : '';
}

// A pod's rows: the House last, then by place (no numeric place counts 9).
export function podRows(match) {
  const results = new Map((match.result ?? []).map((r) => [r.guildId, r]));
  const rows = (match.seats ?? []).map((seat) => {
    const r = seat.house ? undefined : results.get(seat.guildId);
    return {
      tag: seat.house ? T.house : `[${seat.tag}]`, name: seat.house ? T.theHouse : seat.name, team: orderNames[seat.team] ?? '',
      place: placeText(match, r, seat), points: r?.points ?? '', crown: r?.place === 1 && !r.forfeit && !seat.house,
      house: Boolean(seat.house), order: seat.house ? Infinity : Number.isFinite(r?.place) ? r.place : 9,
    };
  });
  return rows.sort((a, b) => a.order - b.order);
}

export const podTitle = (pod) => (pod === 1 ? T.topPod : T.pod(pod));

// A pod's foot line.
export function matchFoot(match, { time = (s) => easternTime(s, { weekday: false, date: false }) } = {}) {
  let foot;
  if (match.status === 'void') foot = T.void;
  else if (match.status === 'done' && match.endReason === 'conquest' && match.startedAt && match.endedAt) {
    const s = Math.max(0, Math.round(match.endedAt - match.startedAt));
    foot = T.conquestAt(Math.floor(s / 60), s % 60);
  } else if (match.status === 'done' && match.endReason) {
    foot = (endReasonNames[match.endReason] ?? match.endReason) + (match.endReason === 'cap' ? T.shrinePower : '');
    const fielded = (match.result ?? []).map((r) => r.fielded).filter((n) => n !== undefined);
    if (fielded.length) foot += ` · ${fielded.join(' v ')}`;
  } else if (match.status === 'live') foot = T.liveFoot;
  else if (match.status === 'open') foot = T.openFoot;
  else foot = `${match.scheduledAt ? time(match.scheduledAt) : ''} · ${match.mapTitle ?? ''}`;
  return match.corrected ? `${foot} · ${match.corrected}` : foot;
}

// "1st [OAK] 12 pts   2nd [IRW] 9 (withdrew)".
export function standingsLine(standings = []) {
  return standings.map((s, i) => T.standing(ordinal(s.place), s.tag, s.points, i === 0) + (T.standingMarks[s.status] ?? '')).join('   ');
}

// The question before the guild withdraws.
export function withdrawQuestion(t, entry) {
  if (t.status === 'drawn' || t.status === 'running') return T.withdrawLate(entry.tag);
  if (t.status === 'signups_closed' || t.status === 'checkin') return T.withdrawClosed(entry.tag);
  return T.withdrawOpen(entry.tag, entry.confirmed ?? 0);
}

// The guild dialog's lines about the tournaments: {lines, tournament}.
export function guildTournamentSummary(state) {
  const my = Array.isArray(state?.my) ? state.my : [];
  const record = my.find((r) => r.entry) ?? my[0];
  if (!record) return { lines: [T.noneComing], tournament: undefined };
  const t = (state.list ?? []).find((x) => x.id === record.tournamentId) ?? { id: record.tournamentId, title: '', startsAt: 0, rules: {} };
  const head = T.whenLine(t.title ?? '', t.startsAt ? easternTime(t.startsAt) : '');
  const entry = record.entry;
  if (!entry) {
    const why = record.can?.enter ? T.canEnter(record.guild?.tag ?? '') : record.can?.enterWhy || T.notEntered;
    return { lines: [head, why], tournament: t };
  }
  const min = t.rules?.minConfirmed ?? 0;
  const n = entry.confirmed ?? 0;
  let line = T.entryLine(entry.tag ?? record.guild?.tag ?? '', entryStatusName(entry.status), n < min ? T.confirmedBelow(n, min) : T.confirmedAbove(n, min));
  if (t.status === 'checkin') line += T.nCheckedIn(entry.checkedIn ?? 0);
  const me = record.me ?? {};
  const you = me.answer === 'playing' ? T.youPlaying(me.checkedIn) : !me.answer || me.answer === 'none' ? T.youNone : T.youAnswer(me.answer);
  return { lines: [head, line, you], tournament: t };
}

// The slug a tournaments link names ('' for the tournaments page itself), or
// nothing for any other link. Only the page's own host and the game's public
// host count; the slug only picks a tournament from the list.
export function tournamentSlugFromLink(link, origin, publicHost = PUBLIC_GAME_HOST) {
  let url;
  try {
    url = new URL(String(link), origin);
  } catch {
    return undefined;
  }
  const own = new URL(origin).host;
  if (url.host !== own && !(publicHost && url.host === publicHost)) return undefined;
  const m = /^\/(?:tournaments|league)(?:\/([^/]+))?\/?$/.exec(url.pathname);
  if (!m) return undefined;
  if (!m[1]) return '';
  try {
    return decodeURIComponent(m[1]);
  } catch {
    return undefined;
  }
}
