// Guild tournaments on the page: the tournaments dialog (Upcoming, Bracket,
// Results), the "Tournaments" button with its dot, the prompt card that
// pops up in the tavern, and the opener the tavern and the guild dialog
// use. All state comes from the client's tournament state; every action is
// the client's `tourneyDo`. Every server text goes in as text.

import { heldRedraws } from '../ui/heldRedraws.js';
import { dom, clear } from '../ui/dom.js';
import { confirmAction } from '../ui/dialogs/dialog.js';
import { openModalPanel } from '../ui/dialogs/modalPanel.js';
import { needsYou } from '../display/guildRules.js';
import { chooseTournament } from './tournamentRules.js';
import { myRecord, tabForKey, targetForTab } from './tournamentDialogRules.js';
import { TOURNEY_TABS, TOURNEY_TIMES, TourneyOp, tourneyViewTexts as T } from './tournamentTable.js';
import { TournamentsScreen } from './tournamentsScreen.js';
import { bracketBody, pickerOptions, resultsBody, upcomingBody } from './tournamentsDialogView.js';
import { isPainted } from '../services/interfaceStyle.js';

let current;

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
    const next = tabForKey(e.key, tab);
    if (!next) return;
    choose(next);
    e.preventDefault();
  });

  function choose(id) {
    tab = id;
    target = targetForTab(id, shown, client.tourney?.list ?? [], target);
    draw();
  }

  // While its question is open an action counts as busy; declined, nothing
  // changes.
  const send = async ({ op, arg = 0, question }) => {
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

  const show = (id) => {
    target = { id };
    draw();
  };
  // What the tabs' buttons call.
  const act = {
    send,
    removeNoId(name) {
      status.textContent = T.removeNoId(name);
      status.classList.add('error');
    },
    get allMembers() { return allMembers; },
    toggleMembers() {
      allMembers = !allMembers;
      draw();
    },
    show,
    openBracket(id) {
      target = { id };
      choose('bracket');
    },
  };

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
    picker.replaceChildren(...pickerOptions(list));
    picker.value = String(shown.id);
    if (tab === 'upcoming') body.append(...upcomingBody(shown, state, act));
    else if (tab === 'bracket') body.append(...bracketBody(shown, state));
    else body.append(...resultsBody(state, act));
  }

  // The live bracket's clock and the server's news wait while a button of
  // the dialog is held: a redraw then would replace the button pressed.
  const redraws = heldRedraws(panel.box, () => draw());
  const off = client.onTourney(() => redraws.request());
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
  const off = client.onTourney((state) => {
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
