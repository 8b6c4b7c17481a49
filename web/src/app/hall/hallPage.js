// The Hall of Honours: the painted page of the Weekly Honours (this week's
// cards with the countdown, past weeks, seasons, the Honours) on the "hall"
// art, or the server's own /hall page in a new window in the modern style,
// without a client, or without the art. Every server text goes in as text.

import { dom, clear } from '../ui/dom.js';
import { interfaceStyle } from '../services/interfaceStyle.js';
import { laurelSvg } from '../../../engine/src/render/nameplates.js';
import { hallOverlay, openHallScreen, pageFoot, viewsHead } from './hallScreen.js';
import { cardPlaces, countdownText, hallDate, honourCards, listPage, pageLabel, readHall, viewPages } from './hallModel.js';
import { HALL_GEOMETRY, HALL_VIEWS, hallTexts as T } from './hallTable.js';

let open = false;

// The answer of /api/hall: {ok, data} or {ok: false, message}.
export async function fetchHall(fetchFn = globalThis.fetch) {
  try {
    const answer = await fetchFn('/api/hall', { headers: { accept: 'application/json' }, credentials: 'same-origin' });
    if (!answer.ok) return readHall(answer.status);
    return readHall(answer.status, await answer.json().catch(() => undefined));
  } catch (error) {
    return { ok: false, message: error?.message ?? String(error) };
  }
}

const openServerHall = () => globalThis.open?.('/hall', '_blank', 'noopener');

// The laurel drawing is the renderer's own constant markup.
function laurel() {
  const holder = dom('span.hall-laurel');
  holder.innerHTML = laurelSvg('laurel', undefined, true);
  return holder;
}

// client: the signed-in client or none; options: fetch, now (ms), timers.
export async function openHall(client, options = {}) {
  if (open) return false;
  if (!client || interfaceStyle() === 'modern') {
    openServerHall();
    return 'server';
  }
  open = true;
  const shown = await HallPage({ ...options, mine: () => client.myStats().then((rows) => rows.map((r) => r.name)) }).catch(() => false);
  if (!shown) {
    open = false;
    openServerHall();
    return 'server';
  }
  return shown;
}

// options: fetch, mine () → a promise of the player's character names,
// onClose, now () (ms), timers.
export async function HallPage(options = {}) {
  const opened = await openHallScreen('mw-honours', T.title, T.artMissing);
  if (!opened) return false;
  const { stage } = opened;
  const now = options.now ?? (() => Date.now());
  const timers = options.timers ?? globalThis;
  let view = 'week';
  let page = 1;
  let data;
  let failed = '';
  let mine = new Set();
  let closed = false;

  // Under the note and the rule, which stand over its foot.
  const body = stage.put(dom('div.mw-honours-body'), [30, 140, 580, 250]);
  const { left: heading, right: countdown, head: listHead, note, rule, plates: viewButtons } = viewsHead(
    opened, 'mw-honours', { left: 'head', right: 'countdown', head: 'listhead' }, HALL_VIEWS, (id) => choose(id));
  const { counter, prev, next } = pageFoot(opened, 'mw-honours', { previous: T.previous, next: T.next, back: T.back }, { turn, close: () => screen.close() });

  const isMine = (name) => mine.has(String(name ?? '').toLowerCase());

  function choose(id) {
    view = id;
    page = 1;
    draw();
  }

  function turn(by) {
    if (view !== 'past' && view !== 'seasons') return;
    const pages = viewPages(data, view);
    page = Math.min(pages, Math.max(1, page + by));
    draw();
  }

  function tick() {
    if (!data?.enabled) {
      countdown.textContent = '';
      countdown.title = '';
      return;
    }
    const at = Date.parse(String(data.resetsAt ?? ''));
    if (!Number.isFinite(at)) return;
    countdown.textContent = T.countdown(countdownText((at - now()) / 1000));
    countdown.title = T.countdownTitle(new Date(at).toLocaleString());
  }

  function row(r, i) {
    const [x, w] = [34, 572];
    const el = dom('div.mw-honours-row', { class: r.mine ? 'mine' : undefined, title: r.title },
      r.laurel ? laurel() : dom('span.hall-laurel.empty'), ...r.cells.map((c) => dom('span.mw-honours-cell', null, String(c ?? ''))));
    return stage.put(el, [x, HALL_GEOMETRY.rowTop + HALL_GEOMETRY.rowStep * i, w, 20]);
  }

  let drawn = [];
  function draw() {
    if (closed) return;
    for (const el of drawn) el.remove();
    drawn = [];
    clear(body);
    for (const p of viewButtons) p.selected = p.el.dataset.view === view;
    const paging = view === 'past' || view === 'seasons';
    prev.el.hidden = !paging;
    next.el.hidden = !paging;
    if (!data) {
      heading.textContent = '';
      note.textContent = failed ? T.unavailable(failed) : T.reading;
      listHead.textContent = '';
      rule.textContent = '';
      counter.textContent = '';
      return;
    }
    heading.textContent = T.week(hallDate(data.week));
    note.textContent = data.enabled ? '' : T.resting;
    counter.textContent = pageLabel(data, view, page);
    prev.disabled = page <= 1;
    next.disabled = page >= viewPages(data, view);
    if (view === 'week') {
      listHead.textContent = '';
      rule.textContent = T.weekRule;
      const cards = honourCards(data, isMine);
      cardPlaces(cards.length).forEach((rect, i) => {
        const c = cards[i];
        const cls = [c.led ? 'led' : '', c.reached ? 'reached' : '', c.mine ? 'mine' : ''].filter(Boolean).join(' ');
        drawn.push(stage.put(dom('div.mw-honour-card', { class: cls || undefined, title: c.title, 'data-honour': String(c.id) },
          dom('div.mw-honour-banner', null, c.name), dom('div.mw-honour-who', null, c.who), dom('div.mw-honour-detail', null, c.detail),
          dom('div.mw-honour-foot', null, c.foot)), rect));
      });
      return;
    }
    const p = listPage(data, view, page, isMine);
    listHead.textContent = p.heading;
    if (p.note) note.textContent = p.note;
    rule.textContent = p.rule;
    drawn = p.rows.map(row);
  }

  const screen = hallOverlay(stage, {
    turn,
    swipe: true,
    onClose: () => {
      closed = true;
      open = false;
      timers.clearInterval(clock);
      options.onClose?.();
    },
  });
  const clock = timers.setInterval(tick, 1000);
  document.body.append(stage.root);
  draw();
  viewButtons[0].el.focus();

  fetchHall(options.fetch).then((answer) => {
    if (closed) return;
    if (answer.ok) data = answer.data;
    else failed = answer.message;
    tick();
    draw();
  });
  Promise.resolve(options.mine?.()).then((names) => {
    if (closed || !Array.isArray(names)) return;
    mine = new Set(names.map((n) => String(n).toLowerCase()));
    draw();
  }, () => {});
  return { close: () => screen.close(), get closed() { return closed; }, stage, turn, get page() { return page; } };
}
