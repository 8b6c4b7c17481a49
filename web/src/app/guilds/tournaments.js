// Guild tournaments on the page: the tournaments dialog (Upcoming, Bracket,
// Results), the "Tournaments" button with its dot, the prompt card that
// pops up in the tavern, and the opener the tavern and the guild dialog
// use. All state comes from the client's tournament state; every action is
// the client's `tourneyDo`. Every server text goes in as text.

import { heldRedraws } from '../ui/heldRedraws.js';
import { dom, clear } from '../ui/dom.js';
import { confirmAction } from '../ui/dialogs/dialog.js';
import { openModalPanel } from '../ui/dialogs/modalPanel.js';
import { orderNames } from '../../../engine/src/game/matches/ordersTable.js';
import { ordinal } from '../../../engine/src/game/matches/arenaEvents.js';
import { rankNames } from '../client/records/guildTable.js';
import { needsYou } from '../display/guildRules.js';
import {
  chooseTournament, easternTime, entryNeed, entryStatusName, isOut, isOver, matchFoot, podRows, podTitle, relativeTime, standingsLine, statusLine,
  statusName, whenText, withdrawQuestion,
} from './tournamentRules.js';
import { TOURNEY_TABS, TOURNEY_TIMES, TourneyOp, tourneyViewTexts as T } from './tournamentTable.js';
import { TournamentsScreen } from './tournamentsScreen.js';
import { isPainted } from '../services/interfaceStyle.js';

const team = (n) => orderNames[n] ?? '';
const hm = (s) => easternTime(s, { weekday: false, date: false });
const nowS = () => Math.floor(Date.now() / 1000);
let current;

// The player's guild record for a tournament.
const myRecord = (state, id) => (state?.my ?? []).find((r) => r.tournamentId === id);

// Whether the state shows a prompt settled, so its card may go.
export function promptSettled(state, prompt) {
  const r = myRecord(state, prompt.tournamentId);
  if (!r) return true;
  if (prompt.kind === 'match') return !r.match?.arenaId || (prompt.arenaId && r.match.arenaId !== prompt.arenaId);
  if (prompt.kind === 'checkin') return Boolean(r.me?.checkedIn);
  if (prompt.kind === 'confirm') return Boolean(r.me?.answer && r.me.answer !== 'none');
  return false;
}

// painted () tells whether the painted screen is wanted (the painted
// interface by default; the plain tavern's pill passes false).
export function tournamentsButton(clientOf, enterMatch, cls = 'tourney-btn', painted = () => isPainted()) {
  const dot = dom('span.gd-dotnew', { hidden: true, 'aria-hidden': 'true' });
  const el = dom(`button.${cls}`, {
    type: 'button', title: T.buttonTitle, onclick: () => { const c = clientOf(); if (c) openTournaments(c, painted(), undefined, { onEnterMatch: enterMatch }); },
  }, T.button, dot);
  const render = () => {
    dot.hidden = !needsYou(clientOf()?.tourney);
  };
  render();
  return { el, render };
}

// Runs an action: the status shows "…", then the note.
async function run(client, op, id, arg, status) {
  status.textContent = T.busy;
  status.classList.remove('error');
  try {
    const a = await client.tourneyDo(op, id, arg);
    status.textContent = a.note || (a.ok ? T.done : T.refused);
    status.classList.toggle('error', !a.ok);
    return a;
  } catch {
    status.textContent = T.noAnswerLong;
    status.classList.add('error');
    return undefined;
  }
}

// options: at ({id} or {slug}), tab, onEnterMatch (arenaId, team), onClose,
// confirm (text) → promise of bool, timers ({setInterval, clearInterval}).
export function TournamentsDialog(client, options = {}) {
  const timers = options.timers ?? globalThis;
  if (current) {
    current.moveTo(options.at, options.tab);
    return current;
  }
  const ask = options.confirm ?? ((text) => confirmAction(text));
  let tab = TOURNEY_TABS.some((t) => t.id === options.tab) ? options.tab : 'upcoming';
  let target = options.at ?? {};
  let shown;
  let detailAsked;
  let busy = false;
  let listFailed = false;
  let allMembers = false;

  const status = dom('p.tn-status', { role: 'status' });
  // Shown once there are two tournaments to choose between.
  const picker = dom('select.tn-picker', { 'aria-label': T.pickerLabel, hidden: true });
  const body = dom('div.tn-body');
  const tabs = TOURNEY_TABS.map((t, i) => dom('button.tn-tab', { type: 'button', role: 'tab', 'data-tab': t.id, onclick: () => choose(t.id) }, `${i + 1} ${t.label}`));
  const panel = openModalPanel({ className: 'tournaments-dialog', label: T.title, onClose: () => finish() });
  panel.box.append(dom('h2', null, T.title), dom('div.tn-tabs', { role: 'tablist' }, tabs), picker, status, body,
    dom('button.tn-close', { type: 'button', onclick: () => panel.close() }, T.close));
  picker.addEventListener('change', () => {
    target = { id: Number(picker.value) };
    draw();
  });
  panel.box.addEventListener('keydown', (e) => {
    // The picker and fields keep their own keys.
    if (['select', 'input', 'textarea'].includes(e.target?.localName)) return;
    const i = TOURNEY_TABS.findIndex((t) => t.id === tab);
    if (['1', '2', '3'].includes(e.key)) choose(TOURNEY_TABS[Number(e.key) - 1].id);
    else if (e.key === 'ArrowRight') choose(TOURNEY_TABS[(i + 1) % 3].id);
    else if (e.key === 'ArrowLeft') choose(TOURNEY_TABS[(i + 2) % 3].id);
    else return;
    e.preventDefault();
  });

  function choose(id) {
    tab = id;
    const list = client.tourney?.list ?? [];
    if (id === 'results' && shown && !isOver(shown)) target = { id: list.find(isOver)?.id };
    if (id === 'upcoming' && shown && isOver(shown)) target = { id: list.find((t) => !isOver(t))?.id };
    draw();
  }

  // While its question is open an action counts as busy; declined, nothing
  // changes.
  const act = async (op, arg = 0, question = undefined) => {
    if (busy || !shown) return undefined;
    busy = true;
    if (question && !(await ask(question))) {
      busy = false;
      return undefined;
    }
    const a = await run(client, op, shown.id, arg, status);
    busy = false;
    if (a?.ok && op === TourneyOp.EnterMatch && a.prompt?.arenaId) {
      panel.close();
      options.onEnterMatch?.(a.prompt.arenaId, a.prompt.team);
    }
    return a;
  };

  function upcoming(t, state) {
    const out = [dom('h3.tn-head', null, `${t.dryRun ? T.testTitle(t.title) : t.title} · ${statusLine(t)}`)];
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
    out.push(guildBox(t, state));
    const later = (state.list ?? []).filter((x) => x !== t && x.id !== t.id && !isOver(x));
    if (later.length) {
      out.push(dom('h4', null, T.later), dom('ul.tn-later', null, later.map((x) => dom('li', null, dom('button.link-button', {
        type: 'button', onclick: () => { target = { id: x.id }; draw(); },
      }, T.laterItem(x.title, easternTime(x.startsAt), x.status === 'signups_open' ? '' : easternTime(x.opensAt)))))));
    }
    return out;
  }

  function memberRows(r) {
    const members = r.members ?? [];
    const shownMembers = allMembers ? members : members.slice(0, TOURNEY_TIMES.membersShown);
    const rows = shownMembers.map((m) => {
      const answer = m.answer === 'playing' ? (m.checkedIn ? T.answers.playingIn : T.answers.playing)
        : m.answer === 'declined' ? T.answers.declined : m.eligible === false ? T.answers.notEligible : !m.answer || m.answer === 'none' ? T.answers.none : m.answer;
      const mark = m.answer === 'playing' ? '✓' : m.answer === 'declined' ? '✗' : '–';
      const remove = r.can?.removeSignup && m.answer === 'playing'
        ? dom('button.link-button.tn-remove', { type: 'button', title: T.removeTitle(m.name), onclick: () => {
          if (!m.id) {
            status.textContent = T.removeNoId(m.name);
            status.classList.add('error');
            return;
          }
          act(TourneyOp.RemoveSignup, m.id, T.removeQuestion(m.name));
        } }, T.remove) : null;
      return dom('li.tn-member', null, m.name + (m.staff ? T.staff : ''), ' ', dom('span.tn-rank', null, rankNames[m.rank] ?? ''), ' ', mark, ' ', answer, remove ? ' ' : '', remove);
    });
    const more = members.length - TOURNEY_TIMES.membersShown;
    const toggle = more > 0 ? dom('button.link-button.tn-more', { type: 'button', onclick: () => { allMembers = !allMembers; draw(); } }, allMembers ? T.showFewer : T.showAll(more)) : null;
    return [dom('ul.tn-members', null, rows), toggle];
  }

  function guildBox(t, state) {
    const r = myRecord(state, t.id);
    if (!r?.guild) return dom('section.tn-guild', null, dom('h4', null, T.yourGuild), dom('p', null, T.joinGuild));
    const g = r.guild;
    const head = T.guildHead(g.name, g.tag);
    const box = [];
    const entry = r.entry;
    if (isOver(t)) {
      box.push(dom('h4', null, head), dom('p', null, entry ? entryStatusName(entry.status) : T.didNotPlay(g.tag)), ...memberRows(r));
    } else if (!entry) {
      box.push(dom('h4', null, head));
      if (r.can?.enter) {
        box.push(dom('p', null, T.notEntered(g.tag)), dom('p', null, T.eligible(r.eligibleCount ?? 0)),
          dom('button.tn-enter', { type: 'button', onclick: () => act(TourneyOp.Enter, 1, T.enterQuestion(g.tag, t.title)) }, T.enterGuild(g.tag)));
      } else if (String(r.can?.enterWhy ?? '').startsWith('Ask your leader')) {
        box.push(dom('p', null, r.can.enterWhy));
      } else {
        box.push(dom('p', null, T.notEntered(g.tag)), dom('button.tn-enter', { type: 'button', disabled: true, title: r.can?.enterWhy || T.notNow }, T.enterGuild(g.tag)));
      }
    } else if (isOut(entry)) {
      box.push(dom('h4', null, `${head} ── ${entryStatusName(entry.status).toUpperCase()}`),
        dom('p.tn-warn', null, entry.reason ? `${entryStatusName(entry.status)}: ${entry.reason}` : T.outOf(g.tag, t.title)), ...memberRows(r));
    } else {
      const me = r.me ?? {};
      const plays = me.answer === 'playing';
      box.push(dom('h4', null, `${head} ── ${entryStatusName(entry.status).toUpperCase()}`));
      box.push(dom('p.tn-you', null, plays ? T.youPlaying(me.checkedIn, me.late) : me.answer === 'declined' ? T.youDeclined : !me.answer || me.answer === 'none' ? T.youNone : T.youAnswer(me.answer)));
      const min = t.rules?.minConfirmed ?? 0;
      if (r.match) {
        const m = r.match;
        const vs = (m.vs ?? []).map((v) => (v.house ? T.vsHouse(team(v.team)) : T.vsGuild(v.tag, team(v.team)))).join(', ');
        box.push(dom('p.tn-match', null, T.matchLine(m.round, hm(m.startsAt), m.mapTitle ?? '', team(m.team), vs)));
        if (m.arenaId && me.checkedIn) box.push(dom('button.tn-enter-match', { type: 'button', onclick: () => act(TourneyOp.EnterMatch) }, T.enterMatch));
        else box.push(dom('p', null, me.checkedIn ? T.matchOpens(hm(m.startsAt)) : T.noCheckIn));
      } else if (t.status === 'checkin') {
        const n = entry.checkedIn ?? 0;
        box.push(dom('p.tn-bar', { style: `--fill:${Math.min(1, min ? n / min : 1)}` }, n >= min ? T.checkedInDone(n, min) : T.checkedInBar(n, min)));
        if (plays) {
          if (me.checkedIn) box.push(dom('button.tn-checkin', { type: 'button', disabled: true, title: T.youCheckedIn }, T.checkedIn));
          else box.push(dom('button.tn-checkin', { type: 'button', disabled: !r.can?.checkin, title: r.can?.checkinWhy || undefined, onclick: () => act(TourneyOp.CheckIn) }, T.checkIn));
        }
      } else if (t.status === 'drawn' || t.status === 'running') {
        box.push(dom('p', null, entry.status === 'finished' ? T.nightOver : T.waitingDraw));
      } else {
        const n = entry.confirmed ?? 0;
        const max = t.rules?.maxRoster ?? 0;
        box.push(dom('p.tn-bar', { style: `--fill:${Math.min(1, min ? n / min : 1)}` }, n >= min ? T.confirmedDone(n, min, max) : T.confirmedBar(n, min, max)));
      }
      if (!plays && me.why) box.push(dom('p.tn-why', null, me.why));
      const buttons = [];
      const reasons = [];
      if (!plays && (r.can?.confirm || r.can?.confirmWhy)) {
        buttons.push(dom('button.tn-confirm', { type: 'button', disabled: !r.can.confirm, title: r.can.confirmWhy || undefined, onclick: () => act(TourneyOp.Confirm) }, T.playing));
        if (!r.can.confirm && r.can.confirmWhy) reasons.push(r.can.confirmWhy);
        if (t.status === 'signups_open' && me.answer !== 'declined') buttons.push(dom('button.tn-decline', { type: 'button', onclick: () => act(TourneyOp.Decline) }, T.notThisTime));
      }
      if (plays && ['signups_open', 'signups_closed', 'checkin'].includes(t.status)) {
        buttons.push(dom('button.tn-withdraw-me', { type: 'button', onclick: () => act(TourneyOp.WithdrawSelf, 0, T.withdrawSelf) }, T.withdrawMe));
      }
      if (r.can?.remind || r.can?.remindWhy) {
        buttons.push(dom('button.tn-remind', { type: 'button', disabled: !r.can.remind, title: r.can.remindWhy || undefined, onclick: () => act(TourneyOp.Remind) }, T.remind));
        if (!r.can.remind && r.can.remindWhy) reasons.push(r.can.remindWhy);
      }
      if (r.can?.withdraw) {
        buttons.push(dom('button.tn-withdraw.danger', { type: 'button', onclick: () => act(TourneyOp.Withdraw, 0, withdrawQuestion(t, entry)) }, T.withdrawGuild));
      }
      if (buttons.length) box.push(dom('div.tn-buttons', null, buttons));
      if (reasons.length) box.push(dom('p.tn-reason', null, reasons[0]));
      box.push(...memberRows(r));
    }
    return dom('section.tn-guild', null, box);
  }

  function bracket(t, state) {
    const detail = state.detail?.id === t.id ? state.detail : t;
    const now = state.at || nowS();
    const out = [dom('p.tn-live', null, liveLine(detail, now))];
    const matches = detail.matches ?? [];
    const rounds = detail.rounds ?? [];
    for (const round of rounds) {
      const pods = matches.filter((m) => m.round === round.n).sort((a, b) => a.pod - b.pod);
      out.push(dom('h4.tn-round', null, T.roundHead(round.n, hm(round.startsAt).replace(/ ET$/, ''), pods[0]?.mapTitle ?? '')));
      if (!pods.length) {
        out.push(dom('p.tn-placeholder', null, round.n === 1 ? (detail.status === 'cancelled' ? T.notPlayed : T.drawnAtCheckIn) : T.drawnAfter(round.n - 1)));
        continue;
      }
      const mine = myRecord(state, t.id)?.guild?.id;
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

  function liveLine(t, now) {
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

  function results(state) {
    const over = (state.list ?? []).filter(isOver);
    if (!over.length) return [dom('p', null, T.noneFinished)];
    const out = over.map((t) => {
      const detail = state.detail?.id === t.id ? state.detail : t;
      const count = t.guilds ? T.guildCount(t.guilds.count) + (t.guilds.word !== 'entered' && t.guilds.entered > t.guilds.count ? ` (${t.guilds.entered} entered)` : '')
        : T.guildCount((t.entries ?? []).filter((e) => e.status !== 'withdrawn').length);
      const parts = [dom('h4', null, T.resultsHead(t.dryRun ? T.testTitle(t.title) : t.title, easternTime(t.startsAt, { weekday: false }), count)),
        dom('button.link-button.tn-open-bracket', { type: 'button', onclick: () => { target = { id: t.id }; choose('bracket'); } }, T.openBracket)];
      if (t.status === 'cancelled') parts.push(dom('p', null, statusLine(t)));
      if (detail.champion) parts.push(dom('p.tn-champions', null, T.championsLine(detail.champion.name, detail.champion.tag, (detail.champion.roster ?? []).join(', '))));
      if (detail.standings?.length) {
        parts.push(dom('p.tn-table', null, detail.standings.map((s) => T.resultRow(ordinal(s.place), s.tag, s.points, s.wins ?? 0, s.status === 'dropped')).join('  ')));
      } else if (t.status === 'finished') {
        parts.push(dom('button.link-button', { type: 'button', onclick: () => { target = { id: t.id }; draw(); } }, T.showStandings));
      }
      return dom('section.tn-result', null, parts);
    });
    const records = state.records ?? [];
    if (records.length) out.push(dom('h4', null, T.recordsHead), dom('ul', null, records.map((r) => dom('li', null, T.recordRow(r.tag, r.titles ?? 0, r.played ?? 0)))));
    return out;
  }

  function draw() {
    if (!panel.open) return;
    redraws.drawn();
    const state = client.tourney ?? {};
    for (const b of tabs) b.setAttribute('aria-selected', String(b.getAttribute('data-tab') === tab));
    clear(body);
    const list = state.list;
    if (!list?.length) picker.hidden = true;
    if (!list) {
      body.append(dom('p', null, listFailed ? T.noAnswer : T.loading));
      return;
    }
    if (!list.length) {
      body.append(dom('p', null, T.empty));
      return;
    }
    shown = chooseTournament(list, target);
    if (shown && detailAsked !== shown.id) {
      detailAsked = shown.id;
      // The bracket is drawn from the list's record until the detail comes.
      client.tourneyDo(TourneyOp.Detail, shown.id).catch((error) => console.warn(`the tournament's detail was not read: ${error?.message ?? error}`));
    }
    picker.hidden = list.length < 2;
    picker.replaceChildren(...list.map((t) => dom('option', { value: String(t.id) },
      T.pickerItem(t.dryRun ? T.testTitle(t.title) : t.title, t.status === 'finished' ? T.finished : t.status === 'cancelled' ? T.cancelled : easternTime(t.startsAt)))));
    picker.value = String(shown.id);
    if (tab === 'upcoming') body.append(...upcoming(shown, state));
    else if (tab === 'bracket') body.append(...bracket(shown, state));
    else body.append(...results(state));
  }

  // The live bracket's clock and the server's news wait while a button of
  // the dialog is held: a redraw then would replace the button pressed.
  const redraws = heldRedraws(panel.box, () => draw());
  const off = client.onTourney?.(() => redraws.request());
  const live = timers.setInterval(() => { if (tab === 'bracket') redraws.request(); }, TOURNEY_TIMES.liveEveryMs);
  function finish() {
    off?.();
    timers.clearInterval(live);
    redraws.dispose();
    // Closing: a lost unsubscribe costs only news that nothing draws.
    if (detailAsked !== undefined) client.tourneyDo(TourneyOp.Unsubscribe, detailAsked).catch(() => {});
    current = undefined;
    options.onClose?.();
  }
  draw();
  // The tabs take the keys: focus starts on the chosen one.
  tabs.find((b) => b.getAttribute('data-tab') === tab)?.focus();
  client.tourneyDo(TourneyOp.List).then(() => redraws.request(), () => {
    listFailed = true;
    redraws.request();
  });
  current = {
    close: () => panel.close(),
    el: panel.box,
    moveTo(at, newTab) {
      if (at) target = at;
      if (newTab) tab = newTab;
      draw();
    },
  };
  return current;
}

// Opens the tournaments (at a target {id} or {slug}): the painted screen in
// the painted interface, giving way to the dialog without its art.
let screenOpen = false;
export async function openTournaments(client, painted = false, target = undefined, options = {}) {
  if (painted && !current && !screenOpen) {
    screenOpen = true;
    const screen = await TournamentsScreen(client, {
      at: target, onEnterMatch: options.onEnterMatch, onClose: () => { screenOpen = false; options.onClose?.(); },
    }).catch(() => false);
    if (screen) return screen;
    screenOpen = false;
  } else if (painted && screenOpen) {
    return false;
  }
  return TournamentsDialog(client, { at: target, onEnterMatch: options.onEnterMatch, onClose: options.onClose });
}

// ---- The prompt card ----

let card;

export function closeTournamentPromptCard() {
  card?.remove();
}

// actions: onOpen (tournament id), onEnterMatch (arenaId, team); timers.
export function tournamentPromptCard(client, prompt, actions = {}, timers = globalThis) {
  closeTournamentPromptCard();
  const note = dom('p.tn-card-note', { role: 'status' });
  const say = async (op) => {
    let text = T.noAnswer;
    try {
      const a = await client.tourneyDo(op, prompt.tournamentId);
      text = a.note || (a.ok ? T.done : T.refused);
    } catch {
      // said below
    }
    note.textContent = text;
    timers.setTimeout(() => remove(), TOURNEY_TIMES.noteMs);
  };
  const open = () => {
    remove();
    actions.onOpen?.(prompt.tournamentId);
  };
  const enter = () => {
    remove();
    if (prompt.arenaId) actions.onEnterMatch?.(prompt.arenaId, prompt.team);
    else actions.onOpen?.(prompt.tournamentId);
  };
  const buttons = prompt.kind === 'confirm'
    ? [dom('button.tn-card-confirm', { type: 'button', onclick: () => say(TourneyOp.Confirm) }, T.playing), dom('button.tn-card-decline', { type: 'button', onclick: () => say(TourneyOp.Decline) }, T.notThisTime)]
    : prompt.kind === 'checkin'
      ? [dom('button.tn-card-checkin', { type: 'button', onclick: () => say(TourneyOp.CheckIn) }, T.checkIn), dom('button.tn-card-open', { type: 'button', onclick: open }, T.open)]
      : [dom('button.tn-card-enter', { type: 'button', onclick: enter }, T.enterMatch), dom('button.tn-card-open', { type: 'button', onclick: open }, T.open)];
  const title = prompt.kind === 'match' ? T.promptTitles.match(prompt.title ?? '') : prompt.kind === 'checkin' ? T.promptTitles.checkin(prompt.title ?? '') : T.promptTitles.other;
  const el = dom('div.tn-card', { role: 'dialog', 'aria-label': title }, dom('b.tn-card-title', null, title),
    ...(prompt.lines ?? []).map((l) => dom('p.tn-card-line', null, String(l))),
    dom('div.tn-card-buttons', null, buttons, dom('button.tn-card-later', { type: 'button', onclick: () => remove() }, T.later2)), note);
  const off = client.onTourney?.((state) => {
    if (promptSettled(state, prompt)) remove();
  });
  function remove() {
    off?.();
    el.remove();
    if (card?.el === el) card = undefined;
  }
  document.body.append(el);
  card = { el, remove };
  return card;
}
