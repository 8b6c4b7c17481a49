// The Grimoire's known-spells list: the filter kept per account and
// character, the laws the spells fall in, and the rows in their orders.
// Pure apart from the guarded storage access.
import { DEFAULT_FILTER, FILTER_KEY, SEARCH_LENGTH, SORTS, VISIBLE_ROWS, grimoireTexts as T } from './grimoireTable.js';

const LAW = /^(all|gm|\d{1,3})$/;

export const filterKey = (account, name) => `${FILTER_KEY}${account ?? ''}.${name ?? ''}`;

// A stored filter, field by field: anything missing or invalid takes its
// default on its own; text that is not JSON gives the defaults.
export function parseSpellFilter(text) {
  let doc;
  try {
    doc = typeof text === 'string' ? JSON.parse(text) : undefined;
  } catch {
    doc = undefined;
  }
  const out = { ...DEFAULT_FILTER };
  if (!doc || typeof doc !== 'object' || Array.isArray(doc)) return out;
  if (typeof doc.law === 'string' && LAW.test(doc.law)) out.law = doc.law;
  if (typeof doc.sort === 'string' && SORTS.some((s) => s.id === doc.sort)) out.sort = doc.sort;
  if (typeof doc.q === 'string') out.q = doc.q.slice(0, SEARCH_LENGTH);
  return out;
}

export function readSpellFilter(storage, account, name) {
  try {
    return parseSpellFilter(storage?.getItem(filterKey(account, name)) ?? undefined);
  } catch {
    return { ...DEFAULT_FILTER };
  }
}

export function saveSpellFilter(storage, account, name, filter) {
  try {
    storage?.setItem(filterKey(account, name), JSON.stringify({ law: filter.law, sort: filter.sort, q: filter.q }));
  } catch {
    // Full or missing storage: the filter lives until the screen closes.
  }
}

// The law of a spell entry: "gm" for a GM-only spell, else its list number.
export const lawOf = (entry) => (entry.gm ? 'gm' : String(entry.list ?? ''));

// A law's label: the list name without a final bracketed part.
export function lawLabel(entry) {
  if (entry.gm) return T.gmLaw;
  const name = String(entry.listName ?? '').replace(/\s*\[[^\]]*\]\s*$/, '').trim();
  return name || T.otherLaw;
}

// The laws of the known spells in the order first met, "gm" last: {key,
// label, list, gm, count}.
export function spellLaws(known) {
  const laws = new Map();
  for (const entry of known) {
    const key = lawOf(entry);
    if (!laws.has(key)) laws.set(key, { key, label: lawLabel(entry), list: entry.list, gm: Boolean(entry.gm), count: 0 });
    laws.get(key).count += 1;
  }
  const list = [...laws.values()];
  return [...list.filter((l) => l.key !== 'gm'), ...list.filter((l) => l.key === 'gm')];
}

const byName = (a, b) => String(a.name).localeCompare(String(b.name), 'en');

// The rows the list shows: {law (the law in force), rows}; a row is {head:
// label} or {spell: entry}. A law nobody knows shows every law.
export function spellRows(known, filter) {
  const laws = spellLaws(known);
  const law = filter.law !== 'all' && laws.some((l) => l.key === filter.law) ? filter.law : 'all';
  const q = String(filter.q ?? '').trim().toLowerCase();
  const order = new Map(known.map((entry, i) => [entry, i]));
  const shown = known.filter((entry) => (law === 'all' || lawOf(entry) === law)
    && (!q || String(entry.name).toLowerCase().includes(q) || lawLabel(entry).toLowerCase().includes(q)));
  if (filter.sort === 'az') return { law, rows: [...shown].sort(byName).map((spell) => ({ spell })) };
  if (filter.sort === 'level') return { law, rows: [...shown].sort((a, b) => a.level - b.level || byName(a, b)).map((spell) => ({ spell })) };
  const rows = [];
  for (const group of laws) {
    const members = shown.filter((entry) => lawOf(entry) === group.key)
      .sort((a, b) => a.level - b.level || order.get(a) - order.get(b));
    if (members.length === 0) continue;
    if (law === 'all') rows.push({ head: group.label, key: group.key });
    for (const spell of members) rows.push({ spell });
  }
  return { law, rows };
}

// The first visible row kept within the list.
export function clampTop(top, count) {
  return Math.max(0, Math.min(Math.trunc(top) || 0, Math.max(0, count - VISIBLE_ROWS)));
}

// Words wrapped at `width` characters.
export function wrapText(text, width) {
  const lines = [];
  let line = '';
  for (const word of String(text ?? '').split(/\s+/).filter(Boolean)) {
    if (line && line.length + 1 + word.length > width) {
      lines.push(line);
      line = word;
    } else {
      line = line ? `${line} ${word}` : word;
    }
  }
  if (line) lines.push(line);
  return lines;
}
