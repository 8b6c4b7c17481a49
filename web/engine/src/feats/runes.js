// The rune alphabet as records, and a rune as inline SVG markup.

import { classGlyphKeys, classRuneKey, defaultRuneClass, defaultRuneColour, runeRows } from './runesTable.js';

export { classGlyphKeys, classRuneKey };

const points = (text) => text.trim().split(/\s+/).map((p) => Object.freeze(p.split(',').map(Number)));

// {key, name, meaning, strokes (lists of [x, y]), dot ([x, y])}, in a fixed order.
export const runeAlphabet = Object.freeze(runeRows.map(([name, meaning, strokes, dot]) => Object.freeze({
  key: name.toLowerCase(),
  name,
  meaning,
  strokes: Object.freeze(strokes.split(';').map((s) => Object.freeze(points(s)))),
  dot: points(dot)[0],
})));

export function runeByKey(key) {
  return runeAlphabet.find((r) => r.key === key);
}

const HEX_COLOUR = /^#(?:[0-9a-fA-F]{3,4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/;
const CLASS_NAME = /^[A-Za-z0-9-]+$/;

// A rune (a record of the alphabet or its key) as SVG markup. Only the
// constant table reaches the markup: the rune is looked up by key, a colour
// is taken only as a "#" hex literal and a class only of letters, digits and
// "-"; anything else falls back to the defaults. An unknown rune gives "".
export function runeSvg(rune, colour = defaultRuneColour, cssClass = defaultRuneClass) {
  const entry = runeByKey(typeof rune === 'string' ? rune : rune?.key);
  if (!entry) return '';
  const ink = typeof colour === 'string' && HEX_COLOUR.test(colour) ? colour : defaultRuneColour;
  const cls = typeof cssClass === 'string' && CLASS_NAME.test(cssClass) ? cssClass : defaultRuneClass;
  const lines = entry.strokes.map((stroke) => `<polyline points="${stroke.map((p) => p.join(',')).join(' ')}" fill="none" stroke="${ink}" stroke-width="0.42" stroke-linecap="round" stroke-linejoin="round"/>`);
  const [x, y] = entry.dot;
  return `<svg xmlns="http://www.w3.org/2000/svg" class="${cls}" viewBox="-0.5 -0.5 6 6" aria-hidden="true">${lines.join('')}<circle cx="${x}" cy="${y}" r="0.38" fill="${ink}"/></svg>`;
}
