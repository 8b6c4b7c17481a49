// Feedback reports without elements: cleaning text to plain ASCII, the
// validation and counter texts, the news rule, the seen times and drafts
// kept per account, the dates, and the console link.
import { prefs } from '../services/prefs.js';
import { validLink } from '../client/records/bannerRecords.js';
import {
  DEFAULT_CONSOLE, SEEN_KEEP, SUBJECT_COUNTER_FROM, SUBJECT_MAX, TEXT_MAX, draftKey, feedbackTexts as T, seenKey,
} from './feedbackTable.js';

const SINGLE_QUOTES = /[\u2018\u2019\u201A\u201B\u2032\u2035\u00B4]/g;
const DOUBLE_QUOTES = /[\u201C\u201D\u201E\u201F\u2033\u2036]/g;
const DASHES = /[\u2013\u2014\u2212]/g;
const SPACES = /[\u00A0\u1680\u2000-\u200A\u202F\u205F\u3000]/g;
const MARKS = /[\u0300-\u036F]/g;

// Typographic marks to their ASCII forms, accents off, anything else
// outside ASCII as "?".
export function toAscii(value) {
  const text = String(value ?? '')
    .replace(SINGLE_QUOTES, "'")
    .replace(DOUBLE_QUOTES, '"')
    .replace(DASHES, '-')
    .replace(/\u2026/g, '...')
    .replace(SPACES, ' ')
    .normalize('NFKD')
    .replace(MARKS, '');
  let out = '';
  for (const ch of text) out += ch.codePointAt(0) > 0x7f ? '?' : ch;
  return out;
}

export function cleanSubject(value) {
  return toAscii(value).replace(/[\u0000-\u001F\u007F\s]+/g, ' ').trim();
}

export function cleanText(value) {
  return toAscii(value)
    .replace(/\r\n?/g, '\n')
    .replace(/\t/g, ' ')
    .replace(/[\u0000-\u0009\u000B-\u001F\u007F]/g, '')
    .replace(/[ \f\v]+$/gm, '')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
}

// The refusal of a cleaned report, or nothing: {error, focus ("subject" or
// "text")}.
export function reportProblem(subject, text) {
  let error;
  if (!subject) error = T.noSubject;
  else if (subject.length > SUBJECT_MAX) error = T.subjectLong(subject.length);
  else if (!text) error = T.noText;
  else if (text.length > TEXT_MAX) error = T.textLong(text.length);
  if (!error) return undefined;
  if (subject && text) error += T.textKept;
  return { error, focus: subject ? 'text' : 'subject' };
}

// {text, over} of a length against a limit.
export function counter(length, max = TEXT_MAX) {
  return length > max ? { text: T.over(length, max, length - max), over: true } : { text: T.counter(length, max), over: false };
}

// The subject's counter shows only from 66 characters on.
export function subjectCounter(length) {
  return length >= SUBJECT_COUNTER_FROM ? counter(length, SUBJECT_MAX) : undefined;
}

// Milliseconds of a time the server sends (ISO text, or Unix seconds or
// milliseconds), or NaN.
export function timeOf(value) {
  if (typeof value === 'number') return value < 1e11 ? value * 1000 : value;
  if (typeof value === 'string' && value) return Date.parse(value);
  return NaN;
}

// A report has news when its last reply or status change is later than the
// later of the server's and the page's seen times, or when neither exists.
export function hasNews(ticket, localSeen) {
  const updated = timeOf(ticket?.updatedAt);
  if (!Number.isFinite(updated)) return false;
  const seen = [timeOf(ticket?.seenAt), timeOf(localSeen)].filter(Number.isFinite);
  if (!seen.length) return true;
  return updated > Math.max(...seen);
}

// Only the entries of the highest report ids.
export function keepHighest(seen, keep = SEEN_KEEP) {
  const ids = Object.keys(seen).filter((id) => /^\d+$/.test(id)).sort((a, b) => Number(b) - Number(a)).slice(0, keep);
  return Object.fromEntries(ids.map((id) => [id, seen[id]]));
}

export function readSeen(account) {
  try {
    const parsed = JSON.parse(prefs.get(seenKey(account)) || '{}');
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? parsed : {};
  } catch {
    return {};
  }
}

// Marks a report seen at `iso` (kept with the 200 highest ids).
export function markSeen(account, id, iso) {
  const seen = keepHighest({ ...readSeen(account), [String(id)]: iso });
  prefs.set(seenKey(account), JSON.stringify(seen));
  return seen;
}

export function readDraft(account) {
  try {
    const d = JSON.parse(prefs.get(draftKey(account)) || 'null');
    if (!d || typeof d !== 'object') return undefined;
    return { kind: Number(d.kind) || 1, subject: String(d.subject ?? ''), text: String(d.text ?? ''), at: d.at };
  } catch {
    return undefined;
  }
}

// Keeps the unsent report; one with subject and text both blank is deleted.
export function saveDraft(account, draft, now = Date.now()) {
  if (!String(draft.subject ?? '').trim() && !String(draft.text ?? '').trim()) {
    prefs.remove(draftKey(account));
    return;
  }
  prefs.set(draftKey(account), JSON.stringify({ kind: draft.kind, subject: draft.subject, text: draft.text, at: new Date(now).toISOString() }));
}

export function deleteDraft(account) {
  prefs.remove(draftKey(account));
}

// "Dec 13, 2026, 6:05 PM" in the browser's locale; the ISO form otherwise.
export function localDate(value, locale) {
  const ms = timeOf(value);
  if (!Number.isFinite(ms)) return '';
  try {
    return new Date(ms).toLocaleString(locale, { month: 'short', day: 'numeric', year: 'numeric', hour: 'numeric', minute: '2-digit' });
  } catch {
    return new Date(ms).toISOString().slice(0, 16).replace('T', ' ');
  }
}

// "Dec 13, 6:05 PM ET" in Eastern Time; the UTC time if that fails.
export function easternTime(value) {
  const ms = timeOf(value);
  if (!Number.isFinite(ms)) return '';
  try {
    const parts = new Intl.DateTimeFormat('en-US', {
      timeZone: 'America/New_York', month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit', hour12: true,
    }).formatToParts(new Date(ms));
    const get = (type) => parts.find((p) => p.type === type)?.value ?? '';
    return `${get('month')} ${get('day')}, ${get('hour')}:${get('minute')} ${get('dayPeriod').toUpperCase()} ET`;
  } catch {
    return `${new Date(ms).toISOString().slice(0, 16).replace('T', ' ')} UTC`;
  }
}

// The console address the server gives, when it is an https link or a path
// of this page's own origin; else the default.
export function consoleLink(link, origin = globalThis.location?.origin) {
  const text = typeof link === 'string' ? link.trim() : '';
  if (!text) return DEFAULT_CONSOLE;
  const https = validLink(text);
  if (https) return https;
  if (text.startsWith('/') && !text.startsWith('//') && !/[\\\s"'<>`\u0000-\u001F]/.test(text)) {
    try {
      if (origin && new URL(text, origin).origin === origin) return text;
    } catch {
      return DEFAULT_CONSOLE;
    }
  }
  return DEFAULT_CONSOLE;
}
