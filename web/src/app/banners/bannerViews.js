// The banners drawn: strips, pills and chips in the plain tavern, notices in
// the painted tavern, and the sign-in screens' banners, which poll the
// server by themselves before any connection. Every text is set as text;
// links open in a new tab without opener or referrer, unless the link hook
// takes them first.

import { dom } from '../ui/dom.js';
import {
  bannerLine, bannerLinkHandled, bannerState, bannerTail, bannerWhat, bannersFor, chipText, fetchBanners, nextPollDelay, onBannerStates,
  setBannerState,
} from '../client/records/bannerRecords.js';
import { LOGIN_NOTICES_MAX, bannerTexts as T } from '../client/records/bannersTable.js';

// --- Links ---------------------------------------------------------------------------------------

let hookWatch = false;

// The hook must see a banner link before anything else on the page (the
// desktop edition sends every new-tab link to the system browser from a
// document-wide listener), so it listens on the window, capturing.
function watchBannerLinks() {
  if (hookWatch || typeof window === 'undefined') return;
  hookWatch = true;
  window.addEventListener('click', (e) => {
    const link = typeof e.target?.closest === 'function' ? e.target.closest('a[data-banner-link]') : null;
    if (!link || !bannerLinkHandled(link.getAttribute('href'))) return;
    e.preventDefault();
    e.stopPropagation();
  }, true);
}

function bannerLink(selector, url, title, ...children) {
  watchBannerLinks();
  return dom(selector, {
    href: url, target: '_blank', rel: 'noopener noreferrer', referrerpolicy: 'no-referrer', title, 'data-banner-link': '',
  }, ...children);
}

// --- Pieces ----------------------------------------------------------------------------------------

function textParts(b) {
  const parts = [];
  if (b.lead) parts.push(dom('span.mb-lead', null, b.lead));
  if (b.name) {
    if (parts.length) parts.push(' ');
    parts.push(dom('b.mb-name', null, b.name));
  }
  const tail = bannerTail(b);
  if (tail) parts.push(dom('span.mb-tail', null, b.name ? tail : `${parts.length ? ' ' : ''}${tail}`));
  return parts;
}

function dismissButton(b) {
  if (b.dismiss === 'none') return null;
  const fold = b.dismiss === 'fold';
  return dom('button.mb-close', {
    type: 'button',
    'aria-label': fold ? T.foldLabel(bannerWhat(b)) : T.closeLabel(bannerWhat(b)),
    title: fold ? T.foldTitle : T.closeTitle,
    onclick: () => setBannerState(b, b.dismiss),
  }, T.close);
}

function secondLink(b) {
  if (!b.url2 || !b.link2Text) return [];
  return [` ${T.dot} `, b.link2Lead ? `${b.link2Lead} ` : '',
    bannerLink('a.mb-link2', b.url2, T.link2Title(b.link2Lead, b.link2Text), `${b.link2Text} ${T.arrow}`)];
}

function banner(b, shape, { dismiss = true } = {}) {
  const line = bannerLine(b);
  const text = dom('span.mb-text', null, ...textParts(b));
  const body = [];
  if (b.url && !b.linkText) {
    body.push(bannerLink('a.mb-main', b.url, T.mainTitle(line), text, ` ${T.arrow}`));
  } else {
    body.push(text);
    if (b.url) body.push(' ', bannerLink('a.mb-link', b.url, T.linkTitle(line, b.linkText), `${b.linkText} ${T.arrow}`));
  }
  return dom(`div.vq-banner.vq-banner-${shape}`, {
    'data-banner': b.id, 'data-style': b.style, 'data-version': String(b.version), role: 'note', 'aria-label': bannerWhat(b),
  }, ...body, ...secondLink(b), dismiss ? dismissButton(b) : null);
}

export function bannerStrip(b) {
  return banner(b, 'strip');
}

export function bannerPill(b, options) {
  return banner(b, 'pill', options);
}

export function bannerChip(b) {
  return dom('button.vq-banner-chip', {
    type: 'button', 'data-banner': b.id, title: T.chipTitle(bannerLine(b)), 'aria-label': T.chipLabel(bannerWhat(b)),
    onclick: () => setBannerState(b, 'open'),
  }, chipText(b) + (b.url ? ` ${T.arrow}` : ''));
}

export function loginStrip(b) {
  const words = [b.lead, b.name].filter(Boolean).join(' ');
  if (!b.url) return dom('span.vq-banner-chip.mb-login-strip', { 'data-banner': b.id }, words);
  return bannerLink('a.vq-banner-chip.mb-login-strip', b.url, T.loginTitle(b.lead, b.name), `${words} ${T.arrow}`);
}

export function classicNotice(b, { dismiss = true } = {}) {
  const line = bannerLine(b);
  const links = dom('span.mwn-links');
  if (b.url && b.linkText) links.append(bannerLink('a.mb-link', b.url, T.linkTitle(line, b.linkText), `${b.linkText} ${T.arrow}`));
  else if (b.url) links.append(bannerLink('a.mb-main', b.url, T.mainTitle(line), T.arrow));
  if (b.url2 && b.link2Text) links.append(...secondLink(b));
  return dom('div.mw-notice', { 'data-banner': b.id, 'data-style': b.style, 'data-version': String(b.version), role: 'note', title: line },
    dom('span.mwn-text', null, line), links, dismiss ? dismissButton(b) : null);
}

export function classicChip(b) {
  return dom('button.mw-notice-chip', {
    type: 'button', 'data-banner': b.id, title: T.noticeChipTitle(bannerLine(b)), 'aria-label': T.noticeChipLabel(bannerWhat(b)),
    onclick: () => setBannerState(b, 'open'),
  }, chipText(b));
}

// Follows the client's banners and every dismissal; gives its stop.
function follow(client, render) {
  render();
  const offs = [client.onBanners(() => render()), onBannerStates(() => render())];
  return () => {
    for (const off of offs) off?.();
  };
}

// --- The plain tavern ----------------------------------------------------------------------------

export function TavernBanners(client) {
  const strips = dom('div.vq-banners', { 'aria-label': T.notices });
  const pills = dom('span.vq-banner-pills');
  const render = () => {
    const shown = bannersFor(client.banners ?? [], 'tavern', 'modern').map((b) => [b, bannerState(b)]).filter(([, s]) => s !== 'close');
    strips.replaceChildren(...shown.filter(([b, s]) => b.shape === 'strip' && s === 'open').map(([b]) => bannerStrip(b)));
    pills.replaceChildren(...shown.filter(([b, s]) => b.shape === 'pill' || s === 'fold')
      .map(([b, s]) => (s === 'fold' ? bannerChip(b) : bannerPill(b))));
    strips.hidden = strips.childElementCount === 0;
  };
  render();
  return { strips, pills, render, start: () => follow(client, render) };
}

// --- The painted tavern's notices column ---------------------------------------------------------------

export function TavernNotices(client) {
  const el = dom('div.mw-notices', { role: 'region', 'aria-label': T.notices });
  const render = () => {
    const shown = bannersFor(client.banners ?? [], 'tavern', 'classic').map((b) => [b, bannerState(b)]).filter(([, s]) => s !== 'close');
    el.replaceChildren(...shown.map(([b, s]) => (s === 'fold' ? classicChip(b) : classicNotice(b))));
  };
  render();
  return { el, render, start: () => follow(client, render) };
}

// --- The sign-in screens ------------------------------------------------------------------------

// Polls /api/banners for `render` while `el` is in the page: at once, then
// when the record's next change is due (or after five minutes). Stops once
// the element has been shown and is gone, or on `stop`.
function pollBanners(el, render, { fetcher, timers = globalThis, now = () => Date.now() } = {}) {
  let timer;
  let stopped = false;
  let shown = false;
  let banners = [];
  const offStates = onBannerStates(() => render(banners));
  const stop = () => {
    if (stopped) return;
    stopped = true;
    timers.clearTimeout(timer);
    offStates();
  };
  const poll = async () => {
    if (stopped) return;
    if (el.isConnected) shown = true;
    else if (shown) {
      stop();
      return;
    }
    const answer = await fetchBanners(fetcher ? { fetcher } : undefined);
    if (stopped) return;
    banners = answer.banners;
    render(banners);
    timer = timers.setTimeout(poll, nextPollDelay(answer.nextAt, now()));
  };
  poll();
  return stop;
}

export function LoginBanners(options) {
  const el = dom('div.login-banners.login-banner-list');
  const render = (banners) => {
    const shown = bannersFor(banners, 'login', 'modern').filter((b) => bannerState(b) !== 'close');
    el.replaceChildren(...shown.map((b) => (b.shape === 'pill' ? bannerPill(b, { dismiss: b.dismiss === 'close' }) : loginStrip(b))));
    el.hidden = el.childElementCount === 0;
  };
  render([]);
  pollBanners(el, render, options);
  return el;
}

export function LoginNotices(options) {
  const el = dom('div.mw-title-notices', { role: 'group', 'aria-label': T.notices });
  const render = (banners) => {
    const shown = bannersFor(banners, 'login', 'classic').filter((b) => bannerState(b) !== 'close').slice(0, LOGIN_NOTICES_MAX);
    el.replaceChildren(...shown.map((b) => classicNotice(b, { dismiss: b.dismiss === 'close' })));
  };
  render([]);
  const dispose = pollBanners(el, render, options);
  return { el, dispose };
}
