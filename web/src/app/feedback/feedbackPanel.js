// The feedback dialog: the report form (kept as a draft until sent) and the
// player's own reports with the staff's replies and the player's comments;
// and the feedback button, menu item and unread mark that open it. Reports,
// notes and replies are set as text.
import { dom, clear } from '../ui/dom.js';
import { openModalPanel } from '../ui/dialogs/modalPanel.js';
import { onePanel, panelHandle } from '../ui/dialogs/onePanel.js';
import { pageBuildId } from '../services/buildWatch.js';
import {
  cleanSubject, cleanText, counter, deleteDraft, hasNews, localDate, markSeen, readDraft, readSeen, reportProblem, saveDraft,
  subjectCounter, timeOf,
} from './feedbackRules.js';
import {
  COMMENT_COUNTER_FROM, TEXT_MAX, feedbackKinds, feedbackStatuses, feedbackTexts as T,
} from './feedbackTable.js';

// Comments being written, per account and report; only in memory.
const comments = new Map();

const one = onePanel(feedbackPanel);
export const closeFeedbackPanel = one.close;

const kindOf = (k) => feedbackKinds.find((x) => x.number === Number(k) || x.id === k) ?? feedbackKinds[2];
const statusOf = (s) => feedbackStatuses.find((x, i) => x.id === s || i === s) ?? feedbackStatuses[0];
const mineNote = (n) => Boolean(n?.mine) || n?.by === T.you;

// options: ui ("classic" or "modern"), from (where it was opened), onClose.
export function FeedbackPanel(client, options = {}) {
  return one.open(client, options);
}

function feedbackPanel(release, client, options) {
  const account = client.username ?? '';
  let kind = 1;
  let sending = false;
  let sent = false;
  let closed = false;
  let lastTyped = null;
  let tickets = [];
  let more = false;
  let openId = null;

  // ---- The form ----
  const kindButtons = feedbackKinds.map((k) => dom('button.fb-kind', {
    type: 'button', role: 'radio', 'data-kind': k.id, onclick: () => { kind = k.number; drawKind(); keep(); },
  }, k.label));
  const subject = dom('input.fb-subject', { type: 'text', placeholder: T.subjectPlaceholder, 'aria-label': T.subject, autocomplete: 'off' });
  const subjectCount = dom('span.fb-count.fb-subject-count', { hidden: true });
  const details = dom('textarea.fb-details', { rows: '7', 'aria-label': T.details });
  const detailsCount = dom('span.fb-count.fb-details-count');
  const status = dom('p.fb-status', { role: 'status' });
  const sendButton = dom('button.fb-send.primary', { type: 'button' }, T.send);
  const cancelButton = dom('button.fb-cancel', { type: 'button' }, T.cancel);
  const form = dom('div.fb-form', null,
    dom('p.fb-intro', null, T.intro),
    dom('div.fb-kinds', { role: 'radiogroup', 'aria-label': T.whatIsIt }, dom('span', null, T.whatIsIt), ' ', kindButtons),
    dom('label.fb-field', null, T.subject, ' ', subject, subjectCount),
    dom('label.fb-field', null, T.details, details, detailsCount),
    status,
    dom('div.fb-actions', null, cancelButton, sendButton));
  const list = dom('div.fb-list-body', null, T.loadingReports);
  const older = dom('button.fb-older', { type: 'button', hidden: true }, T.showOlder);
  const panel = openModalPanel({
    className: `panel feedback-panel${options.ui === 'classic' ? ' classic' : ''}`,
    label: T.title,
    closable: () => !sending,
    onClose: () => {
      closed = true;
      if (!sent) keep();
      release();
      options.onClose?.();
    },
  });
  panel.box.append(
    dom('div.fb-head', null, dom('h2', null, T.title)),
    form,
    dom('section.fb-mine', null, dom('h3', null, T.yourReports, ' ', dom('span.fb-local.muted', null, T.localTimes)), list, older));

  const say = (text, bad = false) => {
    status.textContent = text || '';
    status.classList.toggle('bad', Boolean(bad && text));
  };

  function drawKind() {
    for (const b of kindButtons) b.setAttribute('aria-checked', b.dataset.kind === kindOf(kind).id ? 'true' : 'false');
    details.placeholder = kindOf(kind).placeholder;
  }

  function drawCounts() {
    const d = counter(details.value.length);
    detailsCount.textContent = d.text;
    detailsCount.classList.toggle('over', d.over);
    const s = subjectCounter(subject.value.length);
    subjectCount.hidden = !s;
    subjectCount.textContent = s ? s.text : '';
    subjectCount.classList.toggle('over', Boolean(s?.over));
  }

  function keep() {
    if (!sent) saveDraft(account, { kind, subject: subject.value, text: details.value });
  }

  for (const field of [subject, details]) {
    field.addEventListener('input', () => {
      drawCounts();
      keep();
    });
    field.addEventListener('focus', () => { lastTyped = field; });
  }

  async function send() {
    if (sending || sent) return;
    const cleanS = cleanSubject(subject.value);
    const cleanT = cleanText(details.value);
    const problem = reportProblem(cleanS, cleanT);
    if (problem) {
      say(problem.error, true);
      (problem.focus === 'subject' ? subject : details).focus();
      return;
    }
    sending = true;
    sendButton.disabled = true;
    cancelButton.disabled = true;
    say(T.sending);
    let answer;
    try {
      answer = await client.sendFeedback({ kind, subject: cleanS, text: cleanT, ui: options.ui, build: pageBuildId(), from: options.from ?? '' });
    } catch {
      answer = undefined;
    }
    sending = false;
    sendButton.disabled = false;
    cancelButton.disabled = false;
    if (closed) return;
    if (!answer) {
      say(T.noAnswer, true);
      return;
    }
    if (!answer.ok) {
      say((answer.note || T.notSent) + T.tryAgain, true);
      return;
    }
    sent = true;
    deleteDraft(account);
    const close = dom('button.fb-done', { type: 'button', onclick: () => panel.close() }, T.close);
    form.replaceWith(dom('div.fb-sent', null, dom('h3', null, T.title), dom('p.fb-note', null, answer.note || ''), close));
    close.focus();
    loadReports();
  }
  sendButton.addEventListener('click', () => send());
  cancelButton.addEventListener('click', () => { if (!sending) panel.close(); });

  // ---- The player's reports ----

  function counts(t) {
    const notes = Array.isArray(t.notes) ? t.notes : [];
    const staff = notes.filter((n) => !mineNote(n)).length;
    const mine = notes.length - staff;
    return [staff ? T.replies(staff) : '', mine ? T.fromYou(mine) : ''].filter(Boolean).join(', ');
  }

  function row(t) {
    const seen = readSeen(account);
    const news = hasNews(t, seen[String(t.id)]);
    const k = kindOf(t.kind);
    const s = statusOf(t.status);
    const button = dom('button.fb-report', { type: 'button', 'data-id': String(t.id), 'aria-expanded': openId === t.id ? 'true' : 'false', onclick: () => toggle(t) },
      dom('span.fb-date', null, localDate(t.at)), ' ',
      dom('span.fb-tag', { class: `k-${k.id}` }, k.label), ' ',
      dom('span.fb-subject-line', null, String(t.subject ?? '')), ' ',
      dom('span.fb-tag', { class: `s-${s.id}` }, s.label), ' ',
      dom('span.fb-counts', null, counts(t)),
      news ? dom('span.fb-news', { title: T.unreadOne }, '!') : null);
    return dom('div.fb-ticket', { 'data-id': String(t.id) }, button, openId === t.id ? detail(t) : null);
  }

  function detail(t) {
    const notes = Array.isArray(t.notes) ? t.notes : [];
    const parts = [dom('p.fb-you-wrote', null, T.youWrote), dom('p.fb-text', null, String(t.text ?? ''))];
    if (Number(t.earlier) > 0) parts.push(dom('p.fb-earlier.muted', null, T.earlier(Number(t.earlier))));
    if (notes.length) {
      parts.push(dom('div.fb-notes', null, notes.map((n) => dom('div.fb-note-item', { class: mineNote(n) ? 'mine' : 'staff' },
        dom('b.fb-by', null, mineNote(n) ? T.you : String(n.by ?? '')), ' ', dom('span.fb-date', null, localDate(n.at)),
        dom('p.fb-note-text', null, String(n.text ?? ''))))));
    } else {
      parts.push(dom('p.fb-no-reply.muted', null, T.noReply));
    }
    const f = t.followups;
    if (f && Number(f.left) <= 0) parts.push(dom('p.fb-full.muted', null, T.commentsFull(f.max)));
    else if (f) parts.push(commentBox(t));
    return dom('div.fb-detail', null, parts);
  }

  function commentBox(t) {
    const key = `${account.toLowerCase()}:${t.id}`;
    const box = dom('textarea.fb-comment', { rows: '3', placeholder: T.commentPlaceholder, 'aria-label': T.addComment });
    box.value = comments.get(key) ?? '';
    const count = dom('span.fb-count.fb-comment-count', { hidden: true });
    const note = dom('p.fb-comment-status', { role: 'status' });
    const add = dom('button.fb-add-comment', { type: 'button' }, T.addCommentButton);
    const drawCount = () => {
      const c = counter(box.value.length);
      count.hidden = box.value.length <= COMMENT_COUNTER_FROM;
      count.textContent = c.text;
      count.classList.toggle('over', c.over);
    };
    box.addEventListener('input', () => {
      comments.set(key, box.value);
      drawCount();
    });
    box.addEventListener('focus', () => { lastTyped = box; });
    drawCount();
    const sayHere = (text, bad) => {
      note.textContent = text;
      note.classList.toggle('bad', Boolean(bad));
    };
    add.addEventListener('click', async () => {
      const text = cleanText(box.value);
      if (!text) return sayHere(T.noComment, true);
      if (text.length > TEXT_MAX) return sayHere(T.textLong(text.length), true);
      add.disabled = true;
      sayHere(T.sending, false);
      try {
        const ticket = await client.feedbackFollowup(t.id, text);
        comments.delete(key);
        tickets = tickets.map((x) => (x.id === t.id ? { ...x, ...ticket } : x));
        if (closed) return undefined;
        drawList();
        const fresh = list.querySelector(`.fb-ticket[data-id="${CSS.escape(String(t.id))}"] .fb-comment-status`)
          ?? list.querySelector(`.fb-ticket[data-id="${CSS.escape(String(t.id))}"] .fb-detail`);
        if (fresh?.classList.contains('fb-comment-status')) fresh.textContent = T.commentAdded;
        else fresh?.append(dom('p.fb-comment-status', { role: 'status' }, T.commentAdded));
      } catch (error) {
        add.disabled = false;
        const message = error?.message ?? String(error);
        if (!closed) sayHere(/kept/i.test(message) ? message : message + T.textKept, true);
      }
      return undefined;
    });
    const closedNote = (statusOf(t.status).id === 'done' || statusOf(t.status).id === 'wontfix')
      ? dom('p.fb-closed-note.muted', null, T.markedClosed(statusOf(t.status).label)) : null;
    return dom('div.fb-comment-box', null, dom('p', null, T.addComment), closedNote, box, count, note, add);
  }

  function toggle(t) {
    openId = openId === t.id ? null : t.id;
    if (openId !== null) {
      const seen = readSeen(account);
      if (hasNews(t, seen[String(t.id)])) {
        const stamp = Math.max(Date.now(), timeOf(t.updatedAt) || 0);
        markSeen(account, t.id, new Date(stamp).toISOString());
        client.feedbackSeen(t.id);
      }
    }
    drawList();
    list.querySelector(`.fb-ticket[data-id="${CSS.escape(String(t.id))}"] .fb-report`)?.focus();
  }

  function drawList() {
    clear(list);
    if (!tickets.length) list.append(dom('p.fb-none.muted', null, T.noReports));
    else list.append(...tickets.map(row));
    older.hidden = !more;
  }

  async function loadReports(before) {
    if (before === undefined) {
      clear(list);
      list.append(T.loadingReports);
    }
    older.disabled = true;
    try {
      const page = await client.myFeedback(before);
      if (closed) return;
      const known = new Set(tickets.map((t) => t.id));
      tickets = before === undefined ? page.tickets : [...tickets, ...page.tickets.filter((t) => !known.has(t.id))];
      more = Boolean(page.more);
      drawList();
    } catch (error) {
      if (closed) return;
      if (before === undefined) {
        clear(list);
        list.append(dom('p.fb-error.bad', null, error?.message || T.reportsFailed));
      }
    } finally {
      older.disabled = false;
    }
  }
  older.addEventListener('click', () => {
    const oldest = tickets.reduce((m, t) => (m === undefined || Number(t.id) < m ? Number(t.id) : m), undefined);
    loadReports(oldest);
  });

  // ---- Opening ----
  const draft = readDraft(account);
  if (draft) {
    kind = kindOf(draft.kind).number;
    subject.value = draft.subject;
    details.value = draft.text;
    say(T.draftRestored);
  }
  drawKind();
  drawCounts();
  const caret = draft && !draft.text ? subject : details;
  caret.focus();
  caret.setSelectionRange?.(caret.value.length, caret.value.length);
  lastTyped = caret;
  loadReports();

  return panelHandle(panel, () => (lastTyped?.isConnected ? lastTyped : panel.box.querySelector('button, input, textarea'))?.focus());
}

// ---- Buttons and marks ----

// Adds the "!" of reports with news to `host` and follows the client's
// count; gives its remover. Once the host has been in the page and left,
// the next change lets go.
export function unreadMark(client, host) {
  const mark = dom('span.fb-unread', { hidden: true }, '!');
  host.appendChild(mark);
  const baseTitle = host.title || '';
  let seen = false;
  let stop = null;
  const show = (n) => {
    if (host.isConnected) seen = true;
    else if (seen) {
      stop?.();
      return;
    }
    const count = Number(n) || 0;
    mark.hidden = count <= 0;
    host.title = count > 0 ? `${baseTitle} - ${count === 1 ? T.unreadOne : T.unreadMany(count)}` : baseTitle;
  };
  show(client?.myFeedbackUnread);
  const unsubscribe = client?.onMyFeedbackUnread?.(show);
  stop = typeof unsubscribe === 'function' ? unsubscribe : null;
  return () => {
    stop?.();
    mark.remove();
    host.title = baseTitle;
  };
}

// clientOf, fromOf: getters; options: badge (false leaves the mark out), ui
// (a getter of the interface style).
export function feedbackButton(clientOf, fromOf, options = {}) {
  const button = dom('button.feedback-btn', {
    type: 'button', title: T.buttonTitle,
    onclick: () => FeedbackPanel(clientOf(), { from: fromOf?.() ?? '', ui: options.ui?.() }),
  }, dom('span.fb-icon', null, '!'), T.buttonLabel, dom('span.fb-more', null, T.buttonMore));
  if (options.badge !== false) unreadMark(clientOf(), button);
  return button;
}

export function feedbackMenuItem(clientOf, fromOf, options = {}) {
  const button = dom('button.link-button.tb-feedback-item', {
    type: 'button', onclick: () => FeedbackPanel(clientOf(), { from: fromOf?.() ?? '', ui: options.ui?.() }),
  }, T.menuItem);
  unreadMark(clientOf(), button);
  return button;
}
