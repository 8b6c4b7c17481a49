// The "What's new" panel, its buttons with their unread dot, and the seen
// marker kept in local storage.
import { dom } from '../ui/dom.js';
import { communityLink } from './community.js';
import { readWithLegacyKey } from './legacyStorage.js';
import { outLink } from './richText.js';
import { panelHead, showOverlay } from './overlayPanel.js';
import { WhatsNewData } from './whatsNewData.js';
import { whatsNewSeenKey, whatsNewSeenKeyOld } from '../../../engine/src/game/characterConstants.js';


const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];

function storage() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function newestDate(data = WhatsNewData) {
  return data.days[0]?.date ?? '';
}

export function readSeen() {
  return readWithLegacyKey(storage(), whatsNewSeenKey, whatsNewSeenKeyOld) ?? '';
}

export function hasUnreadNews(data = WhatsNewData) {
  const newest = newestDate(data);
  return newest !== '' && readSeen() < newest;
}

const listeners = new Set();

export function onNewsSeen(fn) {
  listeners.add(fn);
  return () => listeners.delete(fn);
}

export function markNewsSeen(data = WhatsNewData) {
  try {
    storage()?.setItem(whatsNewSeenKey, newestDate(data));
  } catch {
    // unavailable storage: the dots come back on the next page load
  }
  for (const fn of [...listeners]) fn();
}

// "2026-12-01" -> "1 December 2026".
export function longDate(date) {
  const [y, m, d] = String(date).split('-');
  const month = MONTHS[Number(m) - 1];
  if (!y || !month || !d) return String(date);
  return `${Number(d)} ${month} ${y}`;
}

function piece(p) {
  if (p.t === 'b') return dom('strong', null, p.s);
  if (p.t === 'code') return dom('code', null, p.s);
  if (p.t === 'a') return outLink(p.href, p.s);
  return String(p.s ?? '');
}

export function daySection(day, index, seen) {
  const heading = dom('h3', null,
    dom('time', { datetime: day.date }, longDate(day.date)),
    index === 0 ? dom('span.wn-tag', null, 'Latest') : null,
    seen && day.date > seen ? dom('span.wn-tag.wn-new', null, 'New') : null);
  return dom(index === 0 ? 'section.wn-day.latest' : 'section.wn-day', null,
    heading,
    dom('ul', null, ...day.items.map((item) => dom('li', null,
      dom('strong', null, item.headline), ' ', ...item.body.map(piece)))));
}

let openPanel = null;

export function whatsNewOpen() {
  return openPanel !== null;
}

export function openWhatsNew(onClose, data = WhatsNewData) {
  if (openPanel) return;
  const seen = readSeen();
  const { head, close } = panelHead("What's new");
  const panel = dom('div', { class: 'panel whats-new', role: 'dialog', 'aria-modal': 'true', 'aria-label': "What's new" },
    head,
    dom('p.muted.small', null, data.intro),
    dom('div.wn-discord', null, dom('p', null, 'Updates are also posted on our Discord:'), communityLink('big')),
    ...data.days.map((day, i) => daySection(day, i, seen)),
    dom('p.small.muted', null, 'Also at ',
      dom('a', { href: '/whats-new', target: '_blank', rel: 'noopener' }, `${globalThis.location?.host ?? ''}/whats-new`), '.'));
  openPanel = panel;
  showOverlay(panel, close, () => {
    openPanel = null;
    onClose?.();
  });
  markNewsSeen(data);
}

export function whatsNewButton(selector = 'button.link') {
  const dot = dom('span.wn-dot', { 'aria-label': 'new' });
  const button = dom(selector, { type: 'button', title: "What's new: the latest changes" }, "What's new", dot);
  button.addEventListener('click', (e) => {
    e.stopPropagation();
    openWhatsNew();
  });
  const refresh = () => dot.classList.toggle('hidden', !hasUnreadNews());
  refresh();
  const stop = onNewsSeen(refresh);
  // Let go of the listener once the button has been placed and then removed;
  // a button never placed keeps it (it may be placed later).
  const Observer = globalThis.MutationObserver;
  if (Observer && globalThis.document?.documentElement) {
    let placed = false;
    const watch = new Observer(() => {
      if (document.contains(button)) placed = true;
      else if (placed) {
        stop();
        watch.disconnect();
      }
    });
    watch.observe(document.documentElement, { childList: true, subtree: true });
  }
  return button;
}
