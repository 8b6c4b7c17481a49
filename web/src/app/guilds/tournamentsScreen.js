// The painted tournaments screen on the hall's art: four sections (Upcoming,
// Your guild, Bracket, Results; keys 1 to 4), a heading, "Next night ›",
// twelve rows a page (the bracket one round a page), a status line, up to
// four action plates in Your guild, and the foot lines. Without the art the
// caller falls back to the dialog.

import { dom } from '../ui/dom.js';
import { openPaintedScreen, stageTitle } from '../ui/stage.js';
import { overlayStage } from '../ui/dialogs/overlay.js';
import { confirmAction } from '../ui/dialogs/dialog.js';
import { backButton, button } from '../seasons/seasonScreens.js';
import { chooseTournament, isOver, standingsLine, statusLine, withdrawQuestion } from './tournamentRules.js';
import { screenPages } from './tournamentScreenRows.js';
import {
  SCREEN_GEOMETRY as G, SCREEN_SECTIONS, TourneyOp, screenTexts as S, tourneyViewTexts as V,
} from './tournamentTable.js';

const KEPT_LAYERS = ['layers/rankings.png', 'layers/page-strip.png'];

// options: at ({id} or {slug}), onEnterMatch (arenaId, team), onClose,
// confirm (text) → promise of bool. Gives false without the art.
export async function TournamentsScreen(client, options = {}) {
  const opened = await openPaintedScreen('hall', 'mw-hall mw-tourney', { skipLayer: (l) => !KEPT_LAYERS.includes(l.file) });
  if (!opened) {
    console.warn(S.artMissing);
    return false;
  }
  const { stage } = opened;
  const ask = options.confirm ?? ((text) => confirmAction(text));
  stageTitle(stage, opened.layout, S.defaultHeading);
  let section = 'upcoming';
  let target = options.at ?? {};
  let page = 1;
  let shown;
  let detailAsked;
  let busy = false;
  let closed = false;
  let listFailed = false;

  const heading = stage.text(G.heading, '', { className: 'mw-tn-heading', size: 12.5, align: 'lm', maxWidth: 470 });
  const listHead = stage.text(G.listHead, '', { className: 'mw-tn-listhead', size: 11, align: 'lm', maxWidth: 560 });
  const foot = stage.put(dom('p.mw-tn-foot'), G.foot);
  const status = stage.put(dom('p.mw-tn-status', { role: 'status' }), [G.status[0] - 280, G.status[1] - 9, 560, 18]);
  const pageLabel = stage.put(dom('span.mw-tn-page'), [G.pageLabel[0] - 60, G.pageLabel[1] - 9, 120, 18]);
  const sections = SCREEN_SECTIONS.map((s, i) => {
    const plate = button(opened, 'mw-tn-section', s.label, [38 + i * 142, 110, 136, 22], () => choose(s.id), s.title);
    plate.el.dataset.section = s.id;
    return plate;
  });
  const nextNight = button(opened, 'mw-tn-next-night', S.nextNight, G.nextNight, () => nextTournament());
  const prev = button(opened, 'mw-tn-prev', '‹', [234, 442, 32, 22], () => turn(-1));
  const next = button(opened, 'mw-tn-next', '›', [374, 442, 32, 22], () => turn(1));
  backButton(opened, 'mw-tn-back', () => screen.close());
  let drawn = [];

  function choose(id) {
    section = id;
    page = 1;
    draw();
  }

  function turn(by) {
    const pages = screenPages(client.tourney ?? {}, section, shown).length;
    page = Math.min(pages, Math.max(1, page + by));
    draw();
  }

  function nextTournament() {
    const list = client.tourney?.list ?? [];
    if (list.length < 2 || !shown) return;
    const i = list.findIndex((t) => t.id === shown.id);
    target = { id: list[(i + 1) % list.length].id };
    page = 1;
    draw();
  }

  // While its question is open an action counts as busy; declined, nothing
  // changes.
  async function act(op, arg = 0, question = undefined) {
    if (busy || !shown) return;
    busy = true;
    if (question && (!(await ask(question)) || closed)) {
      busy = false;
      return;
    }
    status.textContent = V.busy;
    try {
      const a = await client.tourneyDo(op, shown.id, arg);
      status.textContent = a.note || (a.ok ? V.done : V.refused);
      if (a.ok && op === TourneyOp.EnterMatch && a.prompt?.arenaId) {
        screen.close();
        options.onEnterMatch?.(a.prompt.arenaId, a.prompt.team);
      }
    } catch {
      status.textContent = V.noAnswerLong;
    } finally {
      busy = false;
    }
  }

  // The Your guild section's actions, at most four.
  function actions(state) {
    const r = (state.my ?? []).find((x) => x.tournamentId === shown.id);
    if (!r?.guild || isOver(shown)) return [];
    const out = [];
    const me = r.me ?? {};
    const plays = me.answer === 'playing';
    if (!r.entry) {
      if (r.can?.enter) out.push([V.enterGuild(r.guild.tag), () => act(TourneyOp.Enter, 1, V.enterQuestion(r.guild.tag, shown.title))]);
      return out;
    }
    if (r.match?.arenaId && me.checkedIn) out.push([V.enterMatch, () => act(TourneyOp.EnterMatch)]);
    if (plays && shown.status === 'checkin' && !me.checkedIn && r.can?.checkin) out.push([V.checkIn, () => act(TourneyOp.CheckIn)]);
    if (!plays && r.can?.confirm) out.push([V.playing, () => act(TourneyOp.Confirm)]);
    if (!plays && shown.status === 'signups_open' && me.answer !== 'declined') out.push([V.notThisTime, () => act(TourneyOp.Decline)]);
    if (plays && ['signups_open', 'signups_closed', 'checkin'].includes(shown.status)) out.push([V.withdrawMe, () => act(TourneyOp.WithdrawSelf, 0, V.withdrawSelf)]);
    if (r.can?.remind) out.push([V.remind, () => act(TourneyOp.Remind)]);
    if (r.can?.withdraw) out.push([V.withdrawGuild, () => act(TourneyOp.Withdraw, 0, withdrawQuestion(shown, r.entry))]);
    return out.slice(0, 4);
  }

  function footText(state) {
    if (section === 'upcoming') return shown?.status === 'cancelled' ? statusLine(shown) : S.footUpcoming;
    if (section === 'guild') {
      const r = (state.my ?? []).find((x) => x.tournamentId === shown?.id);
      const why = r?.can?.enterWhy || r?.can?.confirmWhy || r?.can?.remindWhy;
      if (why) return why;
      return shown?.status === 'drawn' || shown?.status === 'running' ? S.footGuildDrawn : S.footGuild;
    }
    const detail = state.detail?.id === shown?.id ? state.detail : shown;
    if (section === 'bracket') return detail?.standings?.length ? S.footBracket(standingsLine(detail.standings)) : S.footBracketNone;
    return detail?.standings?.length ? S.footResults : S.footResultsNone;
  }

  function draw() {
    if (closed) return;
    for (const el of drawn) el.remove();
    drawn = [];
    for (const p of sections) p.selected = p.el.dataset.section === section;
    const state = client.tourney ?? {};
    const list = state.list;
    nextNight.el.hidden = !(list?.length >= 2);
    if (!list || !list.length) {
      heading.textContent = S.defaultHeading;
      listHead.textContent = '';
      foot.textContent = '';
      pageLabel.textContent = '';
      status.textContent = !list ? (listFailed ? V.noAnswer : S.reading) : V.empty;
      return;
    }
    shown = chooseTournament(list, target);
    if (detailAsked !== shown.id) {
      detailAsked = shown.id;
      // The bracket is drawn from the list's record until the detail comes.
      client.tourneyDo(TourneyOp.Detail, shown.id).catch((error) => console.warn(`the tournament's detail was not read: ${error?.message ?? error}`));
    }
    heading.textContent = `${shown.dryRun ? V.testTitle(shown.title) : shown.title} · ${statusLine(shown)}`;
    listHead.textContent = SCREEN_SECTIONS.find((s) => s.id === section).label;
    const pages = screenPages(state, section, shown, G.rows);
    page = Math.min(page, pages.length);
    pageLabel.textContent = section === 'bracket' ? S.round(page, pages.length) : S.page(page, pages.length);
    prev.disabled = page <= 1;
    next.disabled = page >= pages.length;
    foot.textContent = footText(state);
    const rows = pages[page - 1];
    if (!rows.length) drawn.push(stage.put(dom('p.mw-tn-empty', null, S.nothing), [38, G.rowTop, 564, 16]));
    rows.forEach((r, i) => {
      const y = G.rowTop + G.rowStep * i;
      const band = dom('div.mw-tn-row', { class: [r.kind === 'head' ? 'head' : '', ...r.cls].filter(Boolean).join(' ') || undefined, 'data-team': r.team ? String(r.team) : undefined });
      drawn.push(stage.put(band, [G.band[0], y, G.band[1], G.band[2]]));
      if (r.span) {
        drawn.push(stage.put(dom('span.mw-tn-cell', { class: r.kind === 'head' ? 'bold' : undefined }, r.cells[0]), [G.columns[0][0], y, G.columns[0][2], 16]));
        return;
      }
      r.cells.forEach((c, k) => drawn.push(stage.put(dom('span.mw-tn-cell', { 'data-team': k === 1 && r.team ? String(r.team) : undefined }, String(c ?? '')),
        [G.columns[k][0], y, G.columns[k][1], 16])));
    });
    if (section === 'guild') {
      actions(state).forEach(([label, run], i) => {
        const plate = button(opened, 'mw-tn-action', label, [G.actionsX[i], G.actionsY, i === 3 ? G.lastAction : G.action[0], G.action[1]], run);
        drawn.push(plate.el);
      });
    }
  }

  const off = client.onTourney(() => draw());
  const screen = overlayStage(stage, {
    className: 'mw-hall-page',
    onClose: () => {
      closed = true;
      off?.();
      // Closing: a lost unsubscribe costs only news that nothing draws.
      if (detailAsked !== undefined) client.tourneyDo(TourneyOp.Unsubscribe, detailAsked).catch(() => {});
      options.onClose?.();
    },
    keys: (e) => {
      if (['1', '2', '3', '4'].includes(e.key)) choose(SCREEN_SECTIONS[Number(e.key) - 1].id);
      else if (e.key === 'PageDown' || e.key === 'PageUp') turn(e.key === 'PageDown' ? 1 : -1);
      else return false;
      e.preventDefault();
      return true;
    },
  });
  document.body.append(stage.root);
  draw();
  sections[0].el.focus();
  client.tourneyDo(TourneyOp.List).then(() => draw(), () => {
    listFailed = true;
    draw();
  });
  return { close: () => screen.close(), get closed() { return closed; }, stage, choose };
}
