// The arena feed: recent kills, hits and other arena lines on the side of
// the view away from the chat box. Every log line the controller writes is
// offered to the `FeedQueue`; the `ArenaFeed` shows its rows and
// `feedPlacement` finds it a place among the other HUD boxes (plain data in
// and out, so the tests can try layouts).

import { dom, setClass } from '../../ui/dom.js';
import { feedSettings, feedbackSettings } from '../../display/arenaHudSettings.js';
import { DEFAULT_FEED_MODE, DEFAULT_FEED_SIZE, feedModes, feedSizes } from '../../display/arenaHudSettingsTable.js';
import { placeInHudPixels } from '../../display/hudScale.js';
import { FeedSource, feedPlacement as P, feedTexts, feedTimes } from './noticesTable.js';

// ---- Settings ----

export const feedCategories = (mode) => feedModes.find((m) => m.value === mode)?.cats ?? [];

// ---- The queue ----

// options: now (), later (fn, ms) → timer, cancel (timer), feedback () →
// the feedback settings record, render (rows, now) after each change.
export class FeedQueue {
  rows = [];
  #id = 0;
  #timer;
  #mode = DEFAULT_FEED_MODE;
  #placeable = false;
  // Until the feed is first placed (the arena's first frame) it keeps what
  // it is offered, as many as its largest size shows, so the lines written
  // while the arena opens show with the first frame; the chat box keeps them
  // too, as the feed may find no room.
  #placedYet = false;
  #room = Math.max(...Object.values(feedSizes).map((s) => s.lines));

  constructor({
    now = () => performance.now(), later = (fn, ms) => setTimeout(fn, ms), cancel = (t) => clearTimeout(t),
    feedback = () => feedbackSettings.read(), render = () => {},
  } = {}) {
    Object.assign(this, { now, later, cancel, feedback, render });
  }

  get showing() {
    return this.#mode !== 'off' && this.#placeable;
  }

  // Whether the line shows in the feed.
  offer(category, text, element, source = undefined, feedback = this.feedback()) {
    const waiting = !this.#placedYet && this.#mode !== 'off';
    if (!(this.showing || waiting) || !feedCategories(this.#mode).includes(category)) return false;
    if (source === FeedSource.HitText && feedback?.hitText) return false;
    if (source === FeedSource.KillBanner && feedback?.killBanners) return false;
    this.#add(String(text ?? ''), category, element);
    return !waiting;
  }

  #add(text, cat, element) {
    const now = this.now();
    this.#expire(now);
    const at = this.rows.findIndex((r) => r.text === text);
    if (at >= 0) {
      const [row] = this.rows.splice(at, 1);
      row.n += 1;
      row.at = now;
      row.data = element ?? row.data;
      this.rows.push(row);
    } else {
      this.rows.push({ id: ++this.#id, text, cat, data: element, n: 1, at: now });
      const room = Math.max(1, this.#room);
      if (this.rows.length > room) this.rows.splice(0, this.rows.length - room);
    }
    this.#changed(now);
  }

  #expire(now) {
    this.rows = this.rows.filter((r) => now - r.at < feedTimes.lifeMs);
  }

  #changed(now) {
    this.render(this.rows, now);
    if (this.#timer !== undefined) this.cancel(this.#timer);
    this.#timer = undefined;
    if (!this.rows.length) return;
    const next = Math.min(...this.rows.map((r) => r.at + feedTimes.lifeMs));
    this.#timer = this.later(() => {
      this.#timer = undefined;
      const t = this.now();
      this.#expire(t);
      this.#changed(t);
    }, Math.max(0, next - now) + 1);
  }

  configure(settings) {
    this.#mode = settings.mode;
    if (settings.mode === 'off') this.clear();
  }

  setRoom(lines) {
    this.#room = Math.max(1, lines);
    if (this.rows.length > this.#room) {
      this.rows.splice(0, this.rows.length - this.#room);
      this.#changed(this.now());
    }
  }

  setPlaceable(on) {
    this.#placedYet = true;
    this.#placeable = Boolean(on);
    if (!on) this.clear();
  }

  clear() {
    if (this.#timer !== undefined) this.cancel(this.#timer);
    this.#timer = undefined;
    const had = this.rows.length > 0;
    this.rows = [];
    if (had) this.render(this.rows, this.now());
  }

  dispose() {
    this.clear();
  }
}

// ---- The view ----

export class ArenaFeed {
  constructor(settings = feedSettings.read(), options = {}) {
    this.el = dom('div.arena-feed.hidden', { role: 'log', 'aria-label': feedTexts.label, 'aria-live': 'off' });
    this.queue = new FeedQueue({ ...options, render: (rows, now) => this.#draw(rows, now) });
    this.configure(settings);
  }

  configure(settings) {
    this.settings = settings;
    this.queue.configure(settings);
    this.setSize(settings.size);
  }

  setSize(size) {
    const s = feedSizes[size] ?? feedSizes[DEFAULT_FEED_SIZE];
    this.size = s;
    this.el.style.setProperty('--af-font', `${s.font}px`);
    this.el.style.setProperty('--af-lh', `${s.lineHeight}px`);
    this.el.style.setProperty('--af-life', `${feedTimes.lifeMs}ms`);
    this.el.style.setProperty('--af-fade', `${feedTimes.fadeMs}ms`);
  }

  // A place from `feedPlacement`, or nothing to hide.
  place(spot) {
    if (!spot) {
      setClass(this.el, 'hidden', true);
      this.queue.setPlaceable(false);
      return;
    }
    placeInHudPixels(this.el, spot);
    setClass(this.el, 'af-left', spot.side === 'left');
    this.queue.setRoom(spot.lines);
    this.queue.setPlaceable(true);
    setClass(this.el, 'hidden', false);
  }

  #draw(rows, now) {
    this.el.replaceChildren(...rows.map((r) => {
      const line = r.data?.cloneNode ? r.data.cloneNode(true) : dom('div', null, r.text);
      line.classList.add('af-line');
      if (r.n > 1) line.appendChild(dom('span.af-count', null, feedTexts.times(r.n)));
      line.style.animationDelay = `${-(now - r.at)}ms`;
      return line;
    }));
  }

  dispose() {
    this.queue.dispose();
    this.el.remove();
  }
}

// ---- Placement ----

const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// Where the feed goes: `o` {width, height (the window), k (HUD scale),
// size (a feed size record), chat (box or nothing), anchorRight (the player
// list's box), anchorLeft (the top bar's box), obstacles (boxes)}. Gives
// {left, top, width, lines, side} or nothing when it does not fit.
export function feedPlacement(o) {
  const k = o.k || 1;
  const margin = P.margin * k;
  const gap = P.gap * k;
  const width = Math.floor(Math.min(o.size.width * k, P.widthShare * o.width));
  if (width < P.minWidth * k) return undefined;
  const cx = o.width / 2;
  const cy = o.height / 2;
  const side = o.chat && (o.chat.left + o.chat.right) / 2 > cx ? 'left' : 'right';
  const keep = P.keepOut * k;
  const obstacles = [...(o.obstacles ?? []), { left: cx - keep, right: cx + keep, top: cy - keep, bottom: cy + keep }];
  const candidates = [];
  if (side === 'right') {
    candidates.push(o.width - margin - width);
    if (o.anchorRight) candidates.push(o.anchorRight.left - gap - width);
  } else {
    candidates.push(margin);
    if (o.anchorLeft) candidates.push(o.anchorLeft.right + gap);
  }
  const lh = o.size.lineHeight * k;
  const need = (2 * o.size.lineHeight + 2) * k;
  for (const left of candidates) {
    if (left < 0 || left + width > o.width) continue;
    const column = obstacles.filter((b) => b.left < left + width && left < b.right);
    let top = margin;
    for (let guard = 0; guard < 64; guard++) {
      const hit = column.filter((b) => overlaps(b, { left, right: left + width, top, bottom: top + need }));
      if (!hit.length) break;
      top = Math.max(...hit.map((b) => b.bottom)) + gap;
    }
    const below = column.filter((b) => b.top >= top).map((b) => b.top - gap);
    const bottom = Math.min(o.height - margin, ...below);
    let lines = o.size.lines;
    while (lines > 0 && lines * lh + 2 * k > bottom - top) lines -= 1;
    if (lines >= 2) return { left, top, width, lines, side };
  }
  return undefined;
}
