// What the tournaments dialog shows and offers, without its drawing: the
// guild box as a list of parts (what is enabled, what a click sends), the
// members' lines, the live line of a bracket, the tab a key or a switch
// leads to. Both the dialog and the painted screen word a member's answer
// and the own line the same. No DOM.

import { orderNames } from '../../../engine/src/game/matches/ordersTable.js';
import { rankNames } from '../client/records/guildTable.js';
import { easternTime, entryStatusName, isOut, isOver, relativeTime, statusLine, statusName, withdrawQuestion } from './tournamentRules.js';
import { TOURNEY_TABS, TOURNEY_TIMES, TourneyOp, tourneyViewTexts as T } from './tournamentTable.js';

const team = (n) => orderNames[n] ?? '';
export const hm = (s) => easternTime(s, { weekday: false, date: false });

// The player's guild record for a tournament.
export const myRecord = (state, id) => (state?.my ?? []).find((r) => r.tournamentId === id);

const unanswered = (answer) => !answer || answer === 'none';

// A member's answer, as their row says it.
export function memberAnswer(m) {
  if (m.answer === 'playing') return m.checkedIn ? T.answers.playingIn : T.answers.playing;
  if (m.answer === 'declined') return T.answers.declined;
  if (m.eligible === false) return T.answers.notEligible;
  return unanswered(m.answer) ? T.answers.none : m.answer;
}

// The player's own answer, as the guild box says it.
export function youLine(me) {
  if (me.answer === 'playing') return T.youPlaying(me.checkedIn, me.late);
  if (me.answer === 'declined') return T.youDeclined;
  return unanswered(me.answer) ? T.youNone : T.youAnswer(me.answer);
}

// The own match's line: round, time, map, order and opponents.
export function matchLine(m) {
  const vs = (m.vs ?? []).map((v) => (v.house ? T.vsHouse(team(v.team)) : T.vsGuild(v.tag, team(v.team)))).join(', ');
  return T.matchLine(m.round, hm(m.startsAt), m.mapTitle ?? '', team(m.team), vs);
}

// The members shown (all, or the first few), each {name, rank, mark,
// answer, remove (the leader may take a player off the roster)}, and how
// many more there are.
export function memberLines(r, all) {
  const members = r.members ?? [];
  const shown = all ? members : members.slice(0, TOURNEY_TIMES.membersShown);
  return {
    rows: shown.map((m) => ({
      member: m,
      name: m.name + (m.staff ? T.staff : ''),
      rank: rankNames[m.rank] ?? '',
      mark: m.answer === 'playing' ? '✓' : m.answer === 'declined' ? '✗' : '–',
      answer: memberAnswer(m),
      remove: Boolean(r.can?.removeSignup && m.answer === 'playing'),
    })),
    more: members.length - TOURNEY_TIMES.membersShown,
  };
}

const button = (cls, label, send = {}, more = {}) => ({ part: 'button', cls, label, disabled: false, title: undefined, ...send, ...more });
const line = (text, cls = '') => ({ part: 'p', cls, text });
const bar = (n, min, text) => ({ part: 'bar', fill: Math.min(1, min ? n / min : 1), text });

// The guild box of tournament t: parts in order, each {part: "h4" | "p"
// | "bar" | "button" | "buttons" | "members", …}. A button's click sends
// {op, arg, question} (a question is asked first); one without op is
// only shown.
export function guildBox(t, state) {
  const r = myRecord(state, t.id);
  if (!r?.guild) return [{ part: 'h4', text: T.yourGuild }, line(T.joinGuild)];
  const g = r.guild;
  const head = T.guildHead(g.name, g.tag);
  const entry = r.entry;
  const can = r.can ?? {};
  if (isOver(t)) return [{ part: 'h4', text: head }, line(entry ? entryStatusName(entry.status) : T.didNotPlay(g.tag)), { part: 'members' }];
  if (!entry) {
    const enter = (more) => button('tn-enter', T.enterGuild(g.tag), { op: TourneyOp.Enter, arg: 1, question: T.enterQuestion(g.tag, t.title) }, more);
    if (can.enter) return [{ part: 'h4', text: head }, line(T.notEntered(g.tag)), line(T.eligible(r.eligibleCount ?? 0)), enter()];
    if (String(can.enterWhy ?? '').startsWith('Ask your leader')) return [{ part: 'h4', text: head }, line(can.enterWhy)];
    return [{ part: 'h4', text: head }, line(T.notEntered(g.tag)), button('tn-enter', T.enterGuild(g.tag), {}, { disabled: true, title: can.enterWhy || T.notNow })];
  }
  const outHead = { part: 'h4', text: `${head} ── ${entryStatusName(entry.status).toUpperCase()}` };
  if (isOut(entry)) {
    return [outHead, line(entry.reason ? `${entryStatusName(entry.status)}: ${entry.reason}` : T.outOf(g.tag, t.title), 'tn-warn'), { part: 'members' }];
  }
  const me = r.me ?? {};
  const plays = me.answer === 'playing';
  const out = [outHead, line(youLine(me), 'tn-you')];
  const min = t.rules?.minConfirmed ?? 0;
  if (r.match) {
    const m = r.match;
    out.push(line(matchLine(m), 'tn-match'));
    if (m.arenaId && me.checkedIn) out.push(button('tn-enter-match', T.enterMatch, { op: TourneyOp.EnterMatch }));
    else out.push(line(me.checkedIn ? T.matchOpens(hm(m.startsAt)) : T.noCheckIn));
  } else if (t.status === 'checkin') {
    const n = entry.checkedIn ?? 0;
    out.push(bar(n, min, n >= min ? T.checkedInDone(n, min) : T.checkedInBar(n, min)));
    if (plays && me.checkedIn) out.push(button('tn-checkin', T.checkedIn, {}, { disabled: true, title: T.youCheckedIn }));
    else if (plays) out.push(button('tn-checkin', T.checkIn, { op: TourneyOp.CheckIn }, { disabled: !can.checkin, title: can.checkinWhy || undefined }));
  } else if (t.status === 'drawn' || t.status === 'running') {
    out.push(line(entry.status === 'finished' ? T.nightOver : T.waitingDraw));
  } else {
    const n = entry.confirmed ?? 0;
    const max = t.rules?.maxRoster ?? 0;
    out.push(bar(n, min, n >= min ? T.confirmedDone(n, min, max) : T.confirmedBar(n, min, max)));
  }
  if (!plays && me.why) out.push(line(me.why, 'tn-why'));
  const buttons = [];
  const reasons = [];
  if (!plays && (can.confirm || can.confirmWhy)) {
    buttons.push(button('tn-confirm', T.playing, { op: TourneyOp.Confirm }, { disabled: !can.confirm, title: can.confirmWhy || undefined }));
    if (!can.confirm && can.confirmWhy) reasons.push(can.confirmWhy);
    if (t.status === 'signups_open' && me.answer !== 'declined') buttons.push(button('tn-decline', T.notThisTime, { op: TourneyOp.Decline }));
  }
  if (plays && ['signups_open', 'signups_closed', 'checkin'].includes(t.status)) {
    buttons.push(button('tn-withdraw-me', T.withdrawMe, { op: TourneyOp.WithdrawSelf, arg: 0, question: T.withdrawSelf }));
  }
  if (can.remind || can.remindWhy) {
    buttons.push(button('tn-remind', T.remind, { op: TourneyOp.Remind }, { disabled: !can.remind, title: can.remindWhy || undefined }));
    if (!can.remind && can.remindWhy) reasons.push(can.remindWhy);
  }
  if (can.withdraw) buttons.push(button('tn-withdraw.danger', T.withdrawGuild, { op: TourneyOp.Withdraw, arg: 0, question: withdrawQuestion(t, entry) }));
  if (buttons.length) out.push({ part: 'buttons', buttons });
  if (reasons.length) out.push(line(reasons[0], 'tn-reason'));
  out.push({ part: 'members' });
  return out;
}

// The bracket's first line: the champion, or the live round with its
// minutes left and the next round.
export function liveLine(t, now) {
  if (t.status === 'finished') return t.champion ? T.finishedLive(t.champion.name, t.champion.tag) : T.finishedPlain;
  if (t.status === 'cancelled') return statusLine(t);
  const parts = [];
  const rounds = t.rounds ?? [];
  const live = rounds.find((r) => r.status === 'live');
  if (live) {
    const started = (t.matches ?? []).filter((m) => m.round === live.n && m.startedAt).map((m) => m.startedAt);
    const left = started.length ? Math.max(0, Math.round((Math.min(...started) + (t.rules?.matchCapMin ?? 0) * 60 - now) / 60)) : undefined;
    parts.push(T.liveRound(live.n, left));
  }
  const next = rounds.find((r) => r.status === 'drawn' || r.status === 'waiting');
  if (next) parts.push(T.nextRound(next.n, hm(next.startsAt), relativeTime(next.startsAt, now)));
  if (!parts.length) parts.push(T.statusRoundOne(statusName(t.status), easternTime(t.startsAt)));
  if (t.paused) parts.push('(paused)');
  return parts.join('   ');
}

// A finished tournament's count of guilds, as its Results heading says it.
export function resultCount(t) {
  if (!t.guilds) return T.guildCount((t.entries ?? []).filter((e) => e.status !== 'withdrawn').length);
  const entered = t.guilds.word !== 'entered' && t.guilds.entered > t.guilds.count ? ` (${t.guilds.entered} entered)` : '';
  return T.guildCount(t.guilds.count) + entered;
}

// The tab a key leads to from `tab` (1, 2, 3 and the side arrows), or
// nothing.
export function tabForKey(key, tab) {
  const i = TOURNEY_TABS.findIndex((t) => t.id === tab);
  const n = TOURNEY_TABS.length;
  if (['1', '2', '3'].includes(key)) return TOURNEY_TABS[Number(key) - 1].id;
  if (key === 'ArrowRight') return TOURNEY_TABS[(i + 1) % n].id;
  if (key === 'ArrowLeft') return TOURNEY_TABS[(i + n - 1) % n].id;
  return undefined;
}

// The target as a tab is chosen: Results moves off a tournament not over,
// Upcoming off one that is over.
export function targetForTab(tab, shown, list, target) {
  if (tab === 'results' && shown && !isOver(shown)) return { id: list.find(isOver)?.id };
  if (tab === 'upcoming' && shown && isOver(shown)) return { id: list.find((t) => !isOver(t))?.id };
  return target;
}
