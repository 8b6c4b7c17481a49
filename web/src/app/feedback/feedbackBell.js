// The administrators' side of feedback reports: the bell with the count of
// new reports and their list, and the notice with toasts of new reports and
// the pill. The console address comes from the server and is used only
// when it passes the link check.
import { dom, clear } from '../ui/dom.js';
import { svgGlyph } from '../ui/glyph.js';
import { consoleLink, easternTime } from './feedbackRules.js';
import { TOAST_MS, TOASTS_KEPT, feedbackKinds, feedbackStatuses, feedbackTexts as T } from './feedbackTable.js';

// A bell: its dome, its lip and the clapper beneath.
const BELL = 'M8 1.5a1 1 0 0 1 1 1v.6A4.5 4.5 0 0 1 12.5 7.5v3l1.5 1.5v1H2v-1l1.5-1.5v-3A4.5 4.5 0 0 1 7 3.1v-.6a1 1 0 0 1 1-1zM6.2 14h3.6a1.8 1.8 0 0 1-3.6 0z';

const countText = (n) => (n > 99 ? '99+' : String(n));
const newReport = (m) => (m.flags & 4) !== 0 && Boolean(m.note);

// Gives {el, dispose}, or nothing for a player who is not an administrator.
export function FeedbackBell(client, options = {}) {
  if (!client?.isAdmin) return undefined;
  const timers = options.timers ?? globalThis;
  const count = dom('span.fb-bell-count', { hidden: true });
  const bell = dom('button.fb-bell', { type: 'button', 'aria-haspopup': 'dialog' }, svgGlyph('fb-bell-icon', [['path', { d: BELL }]]), count);
  const listBox = dom('div.fb-bell-list', { role: 'dialog', 'aria-label': T.listHeading, hidden: true });
  const el = dom('span.fb-bell-wrap', null, bell, listBox);
  let ask = 0;

  const drawCount = () => {
    const n = Number(client.feedbackNew) || 0;
    count.hidden = n <= 0;
    count.textContent = countText(n);
    bell.title = T.bellTitle(n);
  };

  async function loadList() {
    const mine = ++ask;
    clear(listBox);
    const head = dom('div.fb-bell-head', null, dom('h3', null, T.listHeading), dom('span.fb-bell-new', null, T.listCount(Number(client.feedbackNew) || 0)));
    const link = dom('a.fb-console', { href: consoleLink(client.feedbackLink), target: '_blank', rel: 'noopener noreferrer' }, T.consoleLink);
    const body = dom('div.fb-bell-rows', null, T.loadingReports);
    listBox.append(head, link, body);
    let rows;
    try {
      rows = await client.feedbackList();
    } catch (error) {
      if (mine === ask) body.textContent = error?.message || T.listFailed;
      return;
    }
    if (mine !== ask) return;
    clear(body);
    if (!rows?.length) {
      body.append(dom('p.muted', null, T.noList));
      return;
    }
    body.append(...rows.map((r) => {
      const kind = feedbackKinds.find((k) => k.number === r.kind) ?? feedbackKinds[2];
      const status = feedbackStatuses[r.status] ?? feedbackStatuses[0];
      return dom('div.fb-bell-row', { 'data-id': String(r.id) },
        dom('span.fb-tag', { class: `k-${kind.id}` }, kind.label), ' ', dom('span.fb-tag', { class: `s-${status.id}` }, status.label), ' ',
        dom('b.fb-bell-subject', null, String(r.subject ?? '')),
        dom('div.fb-bell-line.muted', null, T.rowLine(r.id, String(r.name ?? ''), easternTime(r.at))),
        dom('p.fb-bell-text', null, String(r.text ?? '')));
    }));
  }

  const openList = () => {
    listBox.hidden = false;
    loadList();
  };
  const closeList = () => { listBox.hidden = true; };
  bell.addEventListener('click', () => (listBox.hidden ? openList() : closeList()));
  const outside = (e) => {
    if (!listBox.hidden && !el.contains(e.target)) closeList();
  };
  const escape = (e) => {
    if (e.key === 'Escape' && !listBox.hidden) {
      e.preventDefault();
      closeList();
    }
  };
  document.addEventListener('pointerdown', outside, true);
  document.addEventListener('keydown', escape, true);

  const stop = client.onFeedback((m) => {
    drawCount();
    if (!newReport(m)) return;
    bell.classList.remove('ring');
    void bell.offsetWidth;
    bell.classList.add('ring');
    timers.setTimeout(() => bell.classList.remove('ring'), 1500);
    if (!listBox.hidden) loadList();
  });
  drawCount();
  return {
    el,
    dispose() {
      stop?.();
      document.removeEventListener('pointerdown', outside, true);
      document.removeEventListener('keydown', escape, true);
      el.remove();
    },
  };
}

// Toasts of new reports (8 seconds, at most 3) and, with `pill`, the pill
// with the count that links to the console. Nothing for other players.
export function FeedbackNotice(client, options = {}) {
  if (!client?.isAdmin) return undefined;
  const timers = options.timers ?? globalThis;
  const toasts = dom('div.fb-toasts', { role: 'status' });
  const pill = dom('a.fb-pill', { target: '_blank', rel: 'noopener noreferrer', hidden: true });
  const el = dom('div.fb-notice', null, toasts, options.pill ? pill : null);
  const drawPill = () => {
    const n = Number(client.feedbackNew) || 0;
    const text = T.pill(n);
    pill.textContent = text;
    pill.title = T.pillTitle(text);
    pill.href = consoleLink(client.feedbackLink);
    pill.hidden = !options.pill || n <= 0;
  };
  const stop = client.onFeedback((m) => {
    drawPill();
    if (!newReport(m)) return;
    const toast = dom('div.fb-toast', null, `📝 ${m.note}`);
    toasts.append(toast);
    while (toasts.children.length > TOASTS_KEPT) toasts.firstChild.remove();
    timers.setTimeout(() => toast.remove(), TOAST_MS);
  });
  drawPill();
  return {
    el,
    dispose() {
      stop?.();
      el.remove();
    },
  };
}
