// The rows of the painted tournaments screen, per section: heading rows,
// text rows that span the columns, and three-column rows. No DOM.

import { ordinal } from '../../../engine/src/game/matches/arenaEvents.js';
import { rankNames } from '../client/records/guildTable.js';
import {
  easternTime, entryNeed, entryStatusName, isOut, isOver, matchFoot, podRows, podTitle, standingsLine, statusLine, whenText,
} from './tournamentRules.js';
import { tourneyViewTexts as V } from './tournamentTable.js';
import { matchLine, memberAnswer, myRecord, youLine } from './tournamentDialogRules.js';

const head = (text, cls = []) => ({ kind: 'head', cells: [text], span: true, cls });
const text = (t) => ({ kind: 'text', cells: [t], span: true, cls: [] });
const row = (a, b, c, cls = [], team = 0) => ({ kind: 'row', cells: [a, b, c], span: false, cls, team });

// The pages of a section: a list of row lists.
export function screenPages(state, section, t, perPage = 12) {
  if (!t) return [[]];
  if (section === 'bracket') return bracketPages(state, t);
  const rows = section === 'upcoming' ? upcomingRows(state, t) : section === 'guild' ? guildRows(state, t) : resultRows(state);
  const pages = [];
  for (let i = 0; i < rows.length; i += perPage) pages.push(rows.slice(i, i + perPage));
  return pages.length ? pages : [[]];
}

function upcomingRows(state, t) {
  const out = [text(whenText(t, state.at || Math.floor(Date.now() / 1000)))];
  const r = t.rules ?? {};
  out.push(text(V.rules(r.roundCount ?? 0, r.minConfirmed ?? 0, r.maxRoster ?? 0)));
  const entries = (t.entries ?? []).filter((e) => !(t.status === 'signups_open' && e.status === 'withdrawn'));
  const mine = myRecord(state, t.id)?.guild?.id;
  out.push(head(V.entriesHead(entries.filter((e) => !isOut(e)).length), mine ? [] : ['soon']));
  if (!entries.length) out.push(text(t.status === 'scheduled' ? V.noEntriesScheduled(easternTime(t.opensAt)) : V.noEntries));
  for (const e of entries) {
    const { count, need } = entryNeed(e, t);
    out.push(row(`[${e.tag}] ${e.name}`, count, need, [e.guildId === mine ? 'mine' : '', isOut(e) ? 'out' : ''].filter(Boolean)));
  }
  return out;
}

function guildRows(state, t) {
  const r = myRecord(state, t.id);
  if (!r?.guild) return [head(V.yourGuild), text(V.joinGuild)];
  const out = [head(V.guildHead(r.guild.name, r.guild.tag), ['mine'])];
  const entry = r.entry;
  if (!entry) {
    out.push(text(V.notEntered(r.guild.tag)));
    if (r.can?.enter) out.push(text(V.eligible(r.eligibleCount ?? 0)));
  } else if (isOut(entry) || isOver(t)) {
    out.push(text(entry.reason ? `${entryStatusName(entry.status)}: ${entry.reason}` : entryStatusName(entry.status)));
  } else {
    const me = r.me ?? {};
    out.push(text(youLine(me)));
    if (r.match) {
      const m = r.match;
      out.push(text(matchLine(m)));
      if (!(m.arenaId && me.checkedIn)) out.push(text(me.checkedIn ? V.matchOpens(easternTime(m.startsAt, { weekday: false, date: false })) : V.noCheckIn));
    } else {
      const min = t.rules?.minConfirmed ?? 0;
      const n = t.status === 'checkin' ? entry.checkedIn ?? 0 : entry.confirmed ?? 0;
      if (t.status === 'checkin') out.push(text(n >= min ? V.checkedInDone(n, min) : V.checkedInBar(n, min)));
      else if (t.status === 'drawn' || t.status === 'running') out.push(text(entry.status === 'finished' ? V.nightOver : V.waitingDraw));
      else out.push(text(n >= min ? V.confirmedDone(n, min, t.rules?.maxRoster ?? 0) : V.confirmedBar(n, min, t.rules?.maxRoster ?? 0)));
    }
    if (me.answer !== 'playing' && me.why) out.push(text(me.why));
  }
  for (const m of r.members ?? []) {
    out.push(row(m.name + (m.staff ? V.staff : ''), rankNames[m.rank] ?? '', memberAnswer(m), m.answer === 'playing' ? ['win'] : []));
  }
  return out;
}

function bracketPages(state, t) {
  const detail = state.detail?.id === t.id ? state.detail : t;
  const rounds = detail.rounds ?? [];
  if (!rounds.length) return [[text(statusLine(detail))]];
  const mine = myRecord(state, t.id)?.guild?.id;
  return rounds.map((round) => {
    const pods = (detail.matches ?? []).filter((m) => m.round === round.n).sort((a, b) => a.pod - b.pod);
    const out = [head(V.roundHead(round.n, easternTime(round.startsAt, { weekday: false, date: false }).replace(/ ET$/, ''), pods[0]?.mapTitle ?? ''))];
    if (!pods.length) out.push(text(round.n === 1 ? (detail.status === 'cancelled' ? V.notPlayed : V.drawnAtCheckIn) : V.drawnAfter(round.n - 1)));
    for (const m of pods) {
      const isMine = (m.seats ?? []).some((s) => s.guildId === mine);
      out.push(head(`${podTitle(m.pod)} · ${matchFoot(m)}`, isMine ? ['mine'] : ['soon']));
      for (const r of podRows(m)) {
        const seat = (m.seats ?? []).find((s) => (r.house ? s.house : `[${s.tag}]` === r.tag));
        out.push(row(`${r.tag} ${r.name}`, r.team, `${r.place} ${r.points}${r.crown ? ' ♛' : ''}`.trim(), r.crown ? ['win'] : [], seat?.team ?? 0));
      }
    }
    return out;
  });
}

function resultRows(state) {
  const over = (state.list ?? []).filter(isOver);
  if (!over.length) return [text(V.noneFinished)];
  const out = [];
  for (const t of over) {
    const detail = state.detail?.id === t.id ? state.detail : t;
    out.push(head(V.resultsHead(t.title, easternTime(t.startsAt, { weekday: false }), V.guildCount(t.guilds?.count ?? (t.entries ?? []).length))));
    if (detail.champion) out.push(text(V.championsLine(detail.champion.name, detail.champion.tag, (detail.champion.roster ?? []).join(', '))));
    for (const s of detail.standings ?? []) out.push(row(ordinal(s.place), `[${s.tag}] ${s.name ?? ''}`.trim(), `${s.points} pts`, s.place === 1 ? ['win'] : []));
  }
  const records = state.records ?? [];
  if (records.length) {
    out.push(head(V.recordsHead));
    for (const r of records) out.push(text(V.recordRow(r.tag, r.titles ?? 0, r.played ?? 0)));
  }
  return out;
}

export { standingsLine };
