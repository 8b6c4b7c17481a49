// Banners as the page keeps them: read leniently from the server's record
// (every text cleaned, every link checked), the line they make, which place
// and interface style they are for, and the player's folding and closing of
// them, remembered per browser and per banner version. No elements here.

import { prefs } from '../../services/prefs.js';
import { reportCaught } from '../../services/errorReporter.js';
import {
  BANNERS_MAX, BANNERS_URL, BANNER_AUDIENCES, BANNER_DISMISS, BANNER_ID, BANNER_PLACES, BANNER_SHAPES, BANNER_STYLES, BANNER_TEXT_LIMITS,
  FETCH_TIMEOUT_MS, JOINING_MARKS, LINK_MAX, POLL_AFTER_MS, POLL_MAX_MS, POLL_MIN_MS, bannerKey,
} from './bannersTable.js';

// Control characters, zero-width and direction marks and the byte-order
// mark: each becomes a blank, so a notice cannot hide text or turn itself
// around.
const HIDDEN = /[\u0000-\u001F\u007F-\u009F\u200B-\u200F\u2028-\u202E\u2060-\u206F\uFEFF]/g;
// In a link also every other invisible format character (direction
// overrides and isolates, zero-width marks, the soft hyphen…): the address
// shown would not be the address opened.
const LINK_BAD = /[\s"'<>\\`\p{Cc}\p{Cf}\p{Zl}\p{Zp}]/u;
const HOST_CHARS = /^[A-Za-z0-9.-]+$/;

export function cleanText(value, limit) {
  if (typeof value !== 'string') return '';
  const text = value.normalize('NFC').replace(HIDDEN, ' ').replace(/\s+/g, ' ').trim();
  // Cut by characters, never through the middle of a surrogate pair.
  return Array.from(text).slice(0, limit).join('').trim();
}

// The link, as the address it parses to, when it is a plain https address;
// else empty. The parsed form is what is handed on: a text such as
// "https:host.example" is read by browsers and openers alike as that host,
// but another reader might take it for a path.
export function validLink(value) {
  if (typeof value !== 'string') return '';
  const link = value.trim();
  if (!link || link.length > LINK_MAX || LINK_BAD.test(link)) return '';
  let url;
  try {
    url = new URL(link);
  } catch {
    return '';
  }
  if (url.protocol !== 'https:' || url.username || url.password) return '';
  if (!url.hostname.includes('.') || !HOST_CHARS.test(url.hostname)) return '';
  return url.href.length > LINK_MAX ? '' : url.href;
}

const oneOf = (value, allowed) => (allowed.includes(value) ? value : allowed[0]);

function readBanner(entry) {
  if (typeof entry.id !== 'string' || !BANNER_ID.test(entry.id)) return undefined;
  const banner = {
    id: entry.id,
    version: Number.isInteger(entry.version) && entry.version > 0 ? entry.version : 1,
  };
  for (const [field, limit] of Object.entries(BANNER_TEXT_LIMITS)) banner[field] = cleanText(entry[field], limit);
  banner.url = validLink(entry.url);
  banner.url2 = validLink(entry.url2);
  banner.style = oneOf(entry.style, BANNER_STYLES);
  banner.shape = oneOf(entry.shape, BANNER_SHAPES);
  banner.dismiss = oneOf(entry.dismiss, BANNER_DISMISS);
  banner.places = Array.isArray(entry.places) ? [...new Set(entry.places.filter((p) => BANNER_PLACES.includes(p)))] : [];
  banner.audience = oneOf(entry.audience, BANNER_AUDIENCES);
  return banner;
}

function recordOf(input) {
  if (typeof input !== 'string') return input;
  try {
    return JSON.parse(input);
  } catch {
    return undefined;
  }
}

// The banners of a record ({banners, nextAt}) or of its JSON text.
export function readBanners(input) {
  const record = recordOf(input);
  if (!record || typeof record !== 'object' || !Array.isArray(record.banners)) return [];
  const out = [];
  for (const entry of record.banners) {
    if (out.length >= BANNERS_MAX) break;
    if (!entry || typeof entry !== 'object' || Array.isArray(entry)) continue;
    const banner = readBanner(entry);
    if (banner) out.push(banner);
  }
  return out;
}

export function bannersFor(banners, place, style) {
  return banners.filter((b) => b.places.includes(place) && (b.audience === 'all' || b.audience === style));
}

// The name and the tail: a tail opening with a mark joins without a blank;
// without a name that mark (and the blanks after it) goes.
function nameWithTail(name, tail) {
  if (!name) return tail.replace(/^[,.;:!?]\s*/, '');
  if (!tail) return name;
  return JOINING_MARKS.test(tail) ? `${name}${tail}` : `${name} ${tail}`;
}

export function bannerLine(banner) {
  return [banner.lead, nameWithTail(banner.name, banner.tail)].filter(Boolean).join(' ');
}

// The tail as drawn after the name element.
export function bannerTail(banner) {
  if (!banner.tail) return '';
  if (!banner.name) return nameWithTail('', banner.tail);
  return JOINING_MARKS.test(banner.tail) ? banner.tail : ` ${banner.tail}`;
}

export function chipText(banner) {
  return banner.chip || banner.name || banner.lead;
}

// What the labels call a banner: its name, else its lead.
export function bannerWhat(banner) {
  return banner.name || banner.lead;
}

// --- Dismissal ---------------------------------------------------------------------------------

// Kept in memory as well, so a storage that refuses writes still holds the
// choice for the page's life.
const remembered = new Map();
const stateListeners = new Set();

export function bannerState(banner, store = prefs) {
  if (banner.dismiss === 'none') return 'open';
  const stored = remembered.get(banner.id) ?? store.get(bannerKey(banner.id));
  const match = /^(\d+):(fold|close|open)$/.exec(stored ?? '');
  if (!match || Number(match[1]) !== banner.version || match[2] === 'open') return 'open';
  // A fold or close stored for an earlier way of dismissing becomes the
  // banner's own way.
  return banner.dismiss;
}

export function setBannerState(banner, state, store = prefs) {
  const value = `${banner.version}:${state}`;
  remembered.set(banner.id, value);
  store.set(bannerKey(banner.id), value);
  for (const listener of [...stateListeners]) listener(banner, state);
}

export function onBannerStates(listener) {
  stateListeners.add(listener);
  return () => stateListeners.delete(listener);
}

// For tests: forgets the dismissals held in memory.
export function forgetBannerStates() {
  remembered.clear();
}

// --- Links -----------------------------------------------------------------------------------

let linkHook;

// hook (url) answers true when it has handled the link itself.
export function setBannerLinkHook(hook) {
  linkHook = hook;
  return () => {
    if (linkHook === hook) linkHook = undefined;
  };
}

export function bannerLinkHandled(url) {
  try {
    return linkHook?.(url) === true;
  } catch (error) {
    // Not handled here: the link opens the ordinary way, and the hook's
    // fault is named.
    reportCaught(error);
    return false;
  }
}

// --- Fetching for the sign-in screens ------------------------------------------------------------

export async function fetchBanners({ fetcher = globalThis.fetch, timeoutMs = FETCH_TIMEOUT_MS } = {}) {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  try {
    const response = await fetcher(BANNERS_URL, { cache: 'no-store', signal: controller.signal, headers: { Accept: 'application/json' } });
    if (!response.ok) return { banners: [], nextAt: 0 };
    const record = await response.json();
    if (!record?.ok) return { banners: [], nextAt: 0 };
    return { banners: readBanners(record), nextAt: Number.isFinite(record.nextAt) && record.nextAt > 0 ? record.nextAt : 0 };
  } catch {
    // No banners this time: they are news, and the next poll asks again.
    return { banners: [], nextAt: 0 };
  } finally {
    clearTimeout(timer);
  }
}

// How long after now (milliseconds) the next poll comes.
export function nextPollDelay(nextAt, now) {
  if (!(nextAt > 0)) return POLL_MAX_MS;
  return Math.min(POLL_MAX_MS, Math.max(POLL_MIN_MS, nextAt * 1000 + POLL_AFTER_MS - now));
}
