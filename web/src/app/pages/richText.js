// Turning data texts into elements without ever parsing markup: bold passages
// ("**Pools.** Stand in a pool") become <strong> with text nodes, and links
// from data are kept only when they are https or a path of this origin.
import { dom } from '../ui/dom.js';

const BOLD = /\*\*([^*]+)\*\*/g;

// Splits a text into [{bold, text}] pieces; a lone "****" has nothing between
// its asterisks and stays plain.
export function boldPieces(text) {
  const s = String(text ?? '');
  const out = [];
  let at = 0;
  for (const m of s.matchAll(BOLD)) {
    if (m.index > at) out.push({ bold: false, text: s.slice(at, m.index) });
    out.push({ bold: true, text: m[1] });
    at = m.index + m[0].length;
  }
  if (at < s.length) out.push({ bold: false, text: s.slice(at) });
  return out;
}

export function richText(text) {
  return boldPieces(text).map((p) => (p.bold ? dom('strong', null, p.text) : p.text));
}

// "https://…" or "/path" (not "//host", which leaves the origin).
export function safeHref(href) {
  const s = String(href ?? '').trim();
  // Browsers drop tabs and line breaks from addresses, so "/\t/host" would
  // leave the site: a path holds no control characters, spaces or backslashes.
  if (/^\/(?!\/)/.test(s) && !/[\u0000-\u0020\u007f\\]/.test(s)) return s;
  try {
    const url = new URL(s);
    return url.protocol === 'https:' ? url.href : '';
  } catch {
    return '';
  }
}

// A link that leaves the page in a new tab without handing it our window; an
// address that fails `safeHref` gives its text alone.
export function outLink(href, text, rel = 'noopener') {
  const safe = safeHref(href);
  if (!safe) return String(text ?? '');
  return dom('a', { href: safe, target: '_blank', rel }, text);
}
