// The Chronicle's records and words, some of which other screens show too:
// the record line, the match items, the figures line, the personal bests
// and the scoreboard model. No DOM.
import {
  eventsOfMask, ordinal, placeText, recordCategories, recordValue, resultText, resultWord, thousands,
} from '../../../engine/src/game/matches/arenaEvents.js';
import { MatchPlayerFlag } from '../../../engine/src/game/matches/arenaEventsTable.js';
import { clockText } from '../../../engine/src/game/matches/clockText.js';
import { classById } from '../../../engine/src/game/classes/classes.js';
import { orderNames } from '../../../engine/src/game/matches/ordersTable.js';
import { MatchEndReason, personalBestStats } from '../client/records/shareTable.js';
import {
  ChronicleFlag, EntryFlag, INDESTRUCTIBLE_KIND, NO_SHRINE_KIND, chronicleTexts as T, endReasonTexts,
} from '../client/records/chronicleTable.js';

const counted = (n, one, many) => `${n} ${n === 1 ? one : many}`;
const countedWhole = (n, one, many) => `${thousands(n)} ${n === 1 ? one : many}`;
const two = (n) => String(n).padStart(2, '0');

// A character's record in one line, from its statistics row (`matches`,
// `wins`, `losses`, `draws`): "3 wins · 1 loss · 75% won".
export function recordText(row) {
  const matches = Number(row?.matches) || 0;
  if (matches <= 0) return 'No matches yet';
  const wins = Number(row.wins) || 0;
  const losses = Number(row.losses) || 0;
  const draws = Number(row.draws) || 0;
  const parts = [counted(wins, 'win', 'wins'), counted(losses, 'loss', 'losses')];
  if (draws > 0) parts.push(counted(draws, 'draw', 'draws'));
  parts.push(`${Math.floor((wins / matches) * 100 + 0.5)}% won`);
  return parts.join(' · ');
}

// "2026-03-05 21:07" in local time.
export function stampText(ms) {
  const d = new Date(ms);
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;
}

// The local date in the medium style and the time in the short one; the
// stamp where the page cannot format dates.
export function dateText(ms, locale = undefined) {
  try {
    return new Intl.DateTimeFormat(locale, { dateStyle: 'medium', timeStyle: 'short' }).format(new Date(ms));
  } catch {
    return stampText(ms);
  }
}

export function teamName(team, ffa = false) {
  if (ffa) return T.freeForAll;
  return orderNames[team] ?? orderNames[0];
}

export function endReasonText(reason, hasWinner) {
  if (reason === MatchEndReason.LastStanding) return hasWinner ? T.lastStanding : T.nobodyStanding;
  return endReasonTexts[reason] ?? T.byAdmin;
}

const names = (text) => String(text ?? '').split('|').map((s) => s.trim()).filter(Boolean);

// The match items of a Chronicle answer, newest first.
export function matchItems(answer) {
  return [...(answer?.entries ?? [])].sort((a, b) => b.id - a.id).map((e) => {
    const ffa = Boolean(e.flags & EntryFlag.FreeForAll);
    return {
      ...e,
      at: (Number(e.at) || 0) * 1000,
      result: resultWord(e.result),
      ffa,
      teamName: teamName(e.team, ffa),
      resultText: resultText(e.result, ffa),
      place: placeText(e.place, e.of),
      placeNo: e.place,
      duration: clockText(e.duration),
      played: clockText(e.played),
      limit: clockText(e.timeLimit),
      events: eventsOfMask(e.events).map((ev) => ev.name),
      feats: names(e.feats),
      quests: names(e.quests),
      bests: recordCategories(e.bests),
    };
  });
}

// "3 kills (1 bot) · 2 deaths · 0 raises · 1,200 damage · 5 exp".
export function matchStatsLine(item, separator = ' · ') {
  const parts = [];
  let kills = countedWhole(item.kills, 'kill', 'kills');
  if (item.botKills > 0) kills += ` (${countedWhole(item.botKills, 'bot', 'bots')})`;
  parts.push(kills, countedWhole(item.deaths, 'death', 'deaths'), countedWhole(item.raises, 'raise', 'raises'), `${thousands(item.damage)} damage`);
  if (item.healing > 0) parts.push(`${thousands(item.healing)} healing`);
  if (item.pools > 0) parts.push(countedWhole(item.pools, 'pool', 'pools'));
  if (item.shrinesDestroyed > 0) parts.push(countedWhole(item.shrinesDestroyed, 'shrine down', 'shrines down'));
  if (item.captures > 0) parts.push(countedWhole(item.captures, 'orb captured', 'orbs captured'));
  parts.push(`${thousands(item.exp)} exp`);
  return parts.join(separator);
}

// The bests of an answer in the statistics' order, those with a value:
// {code, label, value (text), at, date, before}.
export function personalBests(answer, locale = undefined) {
  const slots = answer?.bests ?? [];
  const out = [];
  for (const stat of personalBestStats) {
    const slot = slots.find((b) => b.stat === stat.code && b.value > 0);
    if (!slot) continue;
    const at = (Number(slot.at) || 0) * 1000;
    out.push({ code: stat.code, id: stat.id, label: stat.label, value: recordValue(stat, slot.value), at, date: dateText(at, locale), before: slot.entry === 0 });
  }
  return out;
}

export const isArchMagusChronicle = (answer) => Boolean(answer && answer.flags & ChronicleFlag.ArchMagus);
export const isRecording = (answer) => Boolean(answer && answer.flags & ChronicleFlag.Recording);

// The scoreboard model of a match: {title, line, ffa, winner, rows, totals,
// shrines, me (the viewer's row or nothing)}.
export function scoreboard(answer) {
  const ffa = Boolean(answer.flags & EntryFlag.FreeForAll);
  const rows = (answer.rows ?? []).map((r, i) => ({
    name: r.name,
    team: r.team,
    teamName: ffa ? '-' : teamName(r.team),
    className: classById(r.class)?.name ?? '',
    level: r.level,
    bot: Boolean(r.flags & MatchPlayerFlag.Bot),
    god: Boolean(r.flags & MatchPlayerFlag.God),
    me: i === answer.me,
    order: i,
    score: r.score,
    kills: r.kills,
    deaths: r.deaths,
    raises: r.raises,
    damage: r.damage,
    healing: r.healing,
    shrine: r.shrine,
    shrinesDestroyed: r.shrinesDestroyed,
    pools: r.pools,
  }));
  rows.sort((a, b) => b.score - a.score || b.kills - a.kills || a.deaths - b.deaths || a.order - b.order);
  rows.forEach((r, i) => { r.place = i + 1; });
  const shrines = answer.shrines ?? [];
  const sum = (list, key) => list.reduce((n, r) => n + (Number(r[key]) || 0), 0);
  const total = (name, list, team) => ({
    name, team, bodies: list.length, score: sum(list, 'score'), kills: sum(list, 'kills'), deaths: sum(list, 'deaths'), raises: sum(list, 'raises'),
  });
  const totals = ffa
    ? [total(T.everyone, rows, 0)]
    : [1, 2, 3]
      .filter((team) => rows.some((r) => r.team === team) || shrines.some((s) => s.team === team && s.kind !== NO_SHRINE_KIND))
      .map((team) => total(teamName(team), rows.filter((r) => r.team === team), team));
  const me = rows.find((r) => r.me);
  let title;
  if (ffa) title = rows.length ? `${me && me.place === 1 ? 'You' : rows[0].name} topped the free for all` : 'The free for all was over';
  else title = answer.winner ? `${teamName(answer.winner)} triumphed` : 'The match was a draw';
  let outcome;
  if (ffa) outcome = me ? `you placed ${ordinal(me.place)} of ${rows.length}` : '';
  else outcome = answer.result === 1 ? 'your team won' : answer.result === 2 ? 'your team lost' : 'nobody won';
  const time = `${clockText(answer.duration)}${answer.timeLimit ? ` of ${clockText(answer.timeLimit)}` : ''}`;
  const line = [endReasonText(answer.reason, answer.winner > 0), outcome, time].filter(Boolean).join(' - ');
  const shrineLines = ffa ? [] : shrines.filter((s) => s.kind !== NO_SHRINE_KIND).map((s) => {
    let state = 'Destroyed';
    if (s.kind === INDESTRUCTIBLE_KIND) state = 'Indestructible';
    else if (s.bias >= 100) state = 'Undamaged';
    else if (s.bias > 0) state = `Damaged (${s.bias}%)`;
    return `${teamName(s.team)} shrine: ${state}`;
  });
  return { title, line, ffa, winner: answer.winner, rows, totals, shrines: shrineLines, me };
}
