// A feat's icon specification, its tier and its category.
//   "rune:<key>"                          one rune
//   "glyph:<class key>", "class:<0..3>"   a class's glyph rune
//   "glyph:paths"                         the four class glyphs together
//   "art:<name>"                          the shrine pack's image
//   "image:<name>"                        a named image of the legacy art kit
//   "ult:<ultimate key>"                  an ultimate's glyph art
//   "badge:<shape>"                       a drawn emblem (any other shape: a star)

import { classGlyphKeys, classRuneKey, runeByKey } from './runes.js';
import {
  badgeShapes, chainNames, fallbackCategory, featCategories, tierColours, tierNames,
} from './featsTable.js';

const RUNE_FORM = /^(rune|glyph|class):([a-z0-9]+)$/;
const ART_FORM = /^(art|image|ult|badge):(.*)$/;

// What an icon specification asks for: {kind, runes, label, name}. `kind` is
// "rune", "glyph", "paths", "art", "image", "ult", "badge" or "none";
// `runes` holds the rune records to draw (empty when a key names no rune);
// `label` is the runes' caption ("" for the art forms); `name` the key after
// the colon of the art forms (for "badge:" the shape, "star" for an unknown one).
export function parseFeatIcon(spec) {
  const text = typeof spec === 'string' ? spec : '';
  const rune = RUNE_FORM.exec(text);
  if (rune) {
    const [, kind, key] = rune;
    if (kind === 'rune') {
      const r = runeByKey(key);
      return { kind, runes: r ? [r] : [], label: r ? `${r.name} / ${r.meaning}` : '', name: key };
    }
    if (kind === 'glyph' && key === 'paths') {
      return { kind: 'paths', runes: classGlyphKeys.map((k) => runeByKey(classRuneKey[k])), label: 'the four class glyphs', name: key };
    }
    const glyph = kind === 'class' ? classGlyphKeys[Number(key)] : key;
    const r = classGlyphKeys.includes(glyph) ? runeByKey(classRuneKey[glyph]) : undefined;
    return { kind: 'glyph', runes: r ? [r] : [], label: r ? `${r.name} / ${r.meaning} (${glyph})` : '', name: glyph ?? key };
  }
  const art = ART_FORM.exec(text);
  if (art) {
    const [, kind, name] = art;
    return { kind, runes: [], label: '', name: kind === 'badge' && !badgeShapes.includes(name) ? 'star' : name };
  }
  return { kind: 'none', runes: [], label: '', name: '' };
}

export function featIconLabel(spec) {
  return parseFeatIcon(spec).label;
}

// A tier kept within 1 to 5 (anything unreadable is 1).
export function clampTier(tier) {
  const t = Math.trunc(Number(tier));
  return Number.isFinite(t) ? Math.min(Math.max(t, 1), tierNames.length) : 1;
}

export function tierName(tier) {
  return tierNames[clampTier(tier) - 1];
}

export function tierColour(tier) {
  return tierColours[clampTier(tier) - 1];
}

// The category the server's number names: {id, label}; "special" outside the list.
export function featCategory(index) {
  return (Number.isInteger(index) && featCategories[index]) || featCategories.find((c) => c.id === fallbackCategory);
}

// The name of a chain of n kills: "Double kill" … "Deca kill", then
// "<n> kills in a row"; "" for fewer than 2.
export function killChainName(n) {
  if (!Number.isInteger(n) || n < 2) return '';
  return chainNames[n - 2] ?? `${n} kills in a row`;
}
