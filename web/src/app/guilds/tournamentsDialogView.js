// The tournaments dialog's drawing: each tab's body from the client's
// tournament state (what it shows and offers is in
// tournamentDialogRules.js). act: send ({op, arg, question}),
// removeNoId (name), allMembers, toggleMembers (), show (tournament id),
// openBracket (tournament id).

import { dom } from '../ui/dom.js';
import { ordinal } from '../../../engine/src/game/matches/arenaEvents.js';
import {
  easternTime, entryNeed, isOut, isOver, matchFoot, podRows, podTitle, standingsLine, statusLine, whenText,
} from './tournamentRules.js';
import { guildBox, hm, liveLine, memberLines, myRecord, resultCount } from './tournamentDialogRules.js';
import { TourneyOp, tourneyViewTexts as T } from './tournamentTable.js';

const nowS = () => Math.floor(Date.now() / 1000);
const titleOf = (t) => (t.dryRun ? T.testTitle(t.title) : t.title);

function memberRows(r, act) {
  const { rows, more } = memberLines(r, act.allMembers);
  const items = rows.map((row) => {
    const m = row.member;
    const remove = row.remove
      ? dom('button.link-button.tn-remove', {
        type: 'button', title: T.removeTitle(m.name),
        onclick: () => (m.id ? act.send({ op: TourneyOp.RemoveSignup, arg: m.id, question: T.removeQuestion(m.name) }) : act.removeNoId(m.name)),
      }, T.remove)
      : null;
    return dom('li.tn-member', null, row.name, ' ', dom('span.tn-rank', null, row.rank), ' ', row.mark, ' ', row.answer, remove ? ' ' : '', remove);
  });
  const toggle = more > 0 ? dom('button.link-button.tn-more', { type: 'button', onclick: () => act.toggleMembers() }, act.allMembers ? T.showFewer : T.showAll(more)) : null;
  return [dom('ul.tn-members', null, items), toggle];
}

function partButton(b, act) {
  return dom(`button.${b.cls}`, {
    type: 'button', disabled: b.disabled || undefined, title: b.title, onclick: b.op === undefined ? undefined : () => act.send(b),
  }, b.label);
}

function guildSection(t, state, act) {
  const r = myRecord(state, t.id);
  const drawn = guildBox(t, state).flatMap((p) => {
    if (p.part === 'h4') return [dom('h4', null, p.text)];
    if (p.part === 'p') return [dom(p.cls ? `p.${p.cls}` : 'p', null, p.text)];
    if (p.part === 'bar') return [dom('p.tn-bar', { style: `--fill:${p.fill}` }, p.text)];
    if (p.part === 'button') return [partButton(p, act)];
    if (p.part === 'buttons') return [dom('div.tn-buttons', null, p.buttons.map((b) => partButton(b, act)))];
    return memberRows(r, act);
  });
  return dom('section.tn-guild', null, drawn);
}

export function upcomingBody(t, state, act) {
  const out = [dom('h3.tn-head', null, `${titleOf(t)} · ${statusLine(t)}`)];
  out.push(dom('p.tn-when', null, whenText(t, state.at || nowS())));
  const r = t.rules ?? {};
  out.push(dom('p.tn-rules', null, T.rules(r.roundCount ?? 0, r.minConfirmed ?? 0, r.maxRoster ?? 0)));
  const ci = [hm(t.checkInAt), easternTime(t.checkInEndsAt, { weekday: false, date: false })];
  out.push(dom('p.tn-times', null, t.status === 'scheduled'
    ? T.timesScheduled(easternTime(t.opensAt), easternTime(t.closesAt), ci[0].replace(/ ET$/, ''), ci[1])
    : T.times(easternTime(t.closesAt), ci[0].replace(/ ET$/, ''), ci[1])));
  if (t.blurb) out.push(dom('p.tn-blurb', null, t.blurb));
  const entries = (t.entries ?? []).filter((e) => !(t.status === 'signups_open' && e.status === 'withdrawn'));
  out.push(dom('h4', null, T.entriesHead(entries.filter((e) => !isOut(e)).length)));
  if (!entries.length) out.push(dom('p', null, t.status === 'scheduled' ? T.noEntriesScheduled(easternTime(t.opensAt)) : T.noEntries));
  else {
    out.push(dom('table.tn-entries', null, dom('tbody', null, entries.map((e) => {
      const { count, need } = entryNeed(e, t);
      return dom('tr', { class: isOut(e) ? 'out' : undefined }, dom('td', null, `[${e.tag}]`), dom('td', null, e.name), dom('td', null, count), dom('td', null, need));
    }))));
  }
  out.push(guildSection(t, state, act));
  const later = (state.list ?? []).filter((x) => x !== t && x.id !== t.id && !isOver(x));
  if (later.length) {
    out.push(dom('h4', null, T.later), dom('ul.tn-later', null, later.map((x) => dom('li', null, dom('button.link-button', {
      type: 'button', onclick: () => act.show(x.id),
    }, T.laterItem(x.title, easternTime(x.startsAt), x.status === 'signups_open' ? '' : easternTime(x.opensAt)))))));
  }
  return out;
}

export function bracketBody(t, state) {
  const detail = state.detail?.id === t.id ? state.detail : t;
  const out = [dom('p.tn-live', null, liveLine(detail, state.at || nowS()))];
  const matches = detail.matches ?? [];
  const mine = myRecord(state, t.id)?.guild?.id;
  for (const round of detail.rounds ?? []) {
    const pods = matches.filter((m) => m.round === round.n).sort((a, b) => a.pod - b.pod);
    out.push(dom('h4.tn-round', null, T.roundHead(round.n, hm(round.startsAt).replace(/ ET$/, ''), pods[0]?.mapTitle ?? '')));
    if (!pods.length) {
      out.push(dom('p.tn-placeholder', null, round.n === 1 ? (detail.status === 'cancelled' ? T.notPlayed : T.drawnAtCheckIn) : T.drawnAfter(round.n - 1)));
      continue;
    }
    for (const m of pods) {
      const isMine = (m.seats ?? []).some((s) => s.guildId === mine);
      out.push(dom('div.tn-pod', { class: isMine ? 'mine' : undefined, 'data-pod': String(m.pod) },
        dom('b', null, podTitle(m.pod)),
        dom('table', null, dom('tbody', null, podRows(m).map((row) => dom('tr', { class: row.house ? 'house' : undefined },
          dom('td', null, row.tag), dom('td', null, row.name), dom('td', null, row.team), dom('td', null, row.place), dom('td', null, String(row.points)),
          dom('td', null, row.crown ? '♛' : ''))))),
        dom('p.tn-foot', null, matchFoot(m))));
    }
  }
  if (detail.standings?.length) out.push(dom('p.tn-standings', null, T.standingsHead(standingsLine(detail.standings))));
  return out;
}

export function resultsBody(state, act) {
  const over = (state.list ?? []).filter(isOver);
  if (!over.length) return [dom('p', null, T.noneFinished)];
  const out = over.map((t) => {
    const detail = state.detail?.id === t.id ? state.detail : t;
    const parts = [dom('h4', null, T.resultsHead(titleOf(t), easternTime(t.startsAt, { weekday: false }), resultCount(t))),
      dom('button.link-button.tn-open-bracket', { type: 'button', onclick: () => act.openBracket(t.id) }, T.openBracket)];
    if (t.status === 'cancelled') parts.push(dom('p', null, statusLine(t)));
    if (detail.champion) parts.push(dom('p.tn-champions', null, T.championsLine(detail.champion.name, detail.champion.tag, (detail.champion.roster ?? []).join(', '))));
    if (detail.standings?.length) {
      parts.push(dom('p.tn-table', null, detail.standings.map((s) => T.resultRow(ordinal(s.place), s.tag, s.points, s.wins ?? 0, s.status === 'dropped')).join('  ')));
    } else if (t.status === 'finished') {
      parts.push(dom('button.link-button', { type: 'button', onclick: () => act.show(t.id) }, T.showStandings));
    }
    return dom('section.tn-result', null, parts);
  });
  const records = state.records ?? [];
  if (records.length) out.push(dom('h4', null, T.recordsHead), dom('ul', null, records.map((r) => dom('li', null, T.recordRow(r.tag, r.titles ?? 0, r.played ?? 0)))));
  return out;
}

// The picker's rows, one a tournament.
export const pickerOptions = (list) => list.map((t) => dom('option', { value: String(t.id) },
  T.pickerItem(titleOf(t), t.status === 'finished' ? T.finished : t.status === 'cancelled' ? T.cancelled : easternTime(t.startsAt))));
