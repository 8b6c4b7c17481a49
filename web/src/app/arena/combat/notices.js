// The compact HUD's notices: on a phone-sized screen the toasts, banners
// and match-status lines become at most two short notices under the top of
// the view. `NoticeQueue` decides what shows (plain data); `HudNotices` is
// its view.

import { dom } from '../../ui/dom.js';
import { noticeRewrites as R, noticeTimes as T } from './noticesTable.js';

// A notice's text as shown.
export function noticeText(text) {
  let t = String(text ?? '');
  if (t.startsWith(R.bountyOnYou)) return R.bountyText;
  for (const prefix of R.prefixes) if (t.startsWith(prefix)) t = t.slice(prefix.length);
  t = t.replace(R.wildHotbar, '$1').replace(R.trailingLeft, '');
  return t ? t[0].toUpperCase() + t.slice(1) : t;
}

// The key of a status line: every number a "#", blanks collapsed.
export const lineKey = (text) => `line:${String(text).replace(/\d[\d.:]*/g, '#').replace(/\s+/g, ' ').trim()}`;

export class NoticeQueue {
  items = [];
  #seen = new Set();

  push(text, tone = '', team = 0, lifetime = T.lifeMs, now = 0) {
    const key = `${tone}:${team}:${text}`;
    const shown = noticeText(text);
    const same = this.items.find((i) => i.key === key);
    if (same) {
      Object.assign(same, { text: shown, tone, team });
      return same;
    }
    const item = { key, text: shown, tone, team, lifetime, line: false, pushed: now, shownAt: undefined };
    this.items.push(item);
    return item;
  }

  // The match status's lines: a line is queued the first time it shows up;
  // line items whose line is gone leave.
  lines(statusLines, now) {
    const present = new Map();
    for (const text of statusLines ?? []) present.set(lineKey(text), text);
    this.items = this.items.filter((i) => !i.line || present.has(i.key));
    for (const key of [...this.#seen]) if (!present.has(key)) this.#seen.delete(key);
    for (const [key, text] of present) {
      const item = this.items.find((i) => i.key === key);
      const warn = text.startsWith(R.sticky) || text.startsWith(R.bountyOnYou);
      if (item) {
        item.text = noticeText(text);
        continue;
      }
      if (this.#seen.has(key)) continue;
      this.#seen.add(key);
      this.items.push({
        key, text: noticeText(text), tone: warn ? 'warn' : 'event', team: 0,
        lifetime: text.startsWith(R.sticky) ? Infinity : T.lineLifeMs, line: true, pushed: now, shownAt: undefined,
      });
    }
  }

  // The items showing at `now` (at most two), after dropping the ended.
  view(now) {
    this.items = this.items.filter((i) => {
      if (i.shownAt !== undefined) return now - i.shownAt < i.lifetime;
      return i.line || now - i.pushed < T.waitMs;
    });
    const sticky = (i) => i.lifetime === Infinity;
    const ranked = [...this.items].sort((a, b) => {
      const rank = (i) => (sticky(i) ? 0 : i.shownAt !== undefined ? 1 : 2);
      return rank(a) - rank(b) || a.pushed - b.pushed;
    });
    const shown = ranked.slice(0, T.shown);
    for (const i of shown) i.shownAt ??= now;
    return shown;
  }

  clear() {
    this.items = [];
    this.#seen.clear();
  }
}

export class HudNotices {
  #queue = new NoticeQueue();
  #sig = '';

  constructor(now = () => performance.now()) {
    this.now = now;
    this.el = dom('div.hud-notices.empty', { role: 'status', 'aria-live': 'polite' });
  }

  push(text, tone = '', team = 0, lifetime = T.lifeMs, now = this.now()) {
    this.#queue.push(text, tone, team, lifetime, now);
    return this.render(now);
  }

  lines(statusLines, now = this.now()) {
    this.#queue.lines(statusLines, now);
    return this.render(now);
  }

  render(now = this.now()) {
    const shown = this.#queue.view(now);
    const sig = shown.map((i) => `${i.key}\u0000${i.text}`).join('\u0001');
    if (sig !== this.#sig) {
      this.#sig = sig;
      this.el.replaceChildren(...shown.map((i) => dom(`div.hud-notice.n-${i.tone || 'plain'}.t${i.team ?? 0}`, { 'data-key': i.key }, i.text)));
    }
    this.el.classList.toggle('empty', shown.length === 0);
    return shown;
  }

  clear() {
    this.#queue.clear();
    this.render();
  }

  dispose() {
    this.el.remove();
  }
}
