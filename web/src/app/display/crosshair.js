// The arena crosshair's colour and size: stored per browser, put on the
// page's root as custom properties that the style sheet's crosshair reads.
import { prefs } from '../services/prefs.js';
import { Listeners } from '../client/listeners.js';
import {
  CROSSHAIR_KEYS, CROSSHAIR_PROPERTIES, DEFAULT_COLOUR, ORDER_OUTLINE, STORED_ORIGINAL, crosshairColours, crosshairSizes,
  fixedColours, orderColourProperty,
} from './crosshairTable.js';

const colourIds = crosshairColours.map((c) => c.id);
const heard = new Listeners();
let order; // {team, ffa} while a match runs

function asSize(text) {
  if (text === '' || text === null || text === undefined) return 1;
  const n = Number(text);
  return crosshairSizes.includes(n) ? n : 1;
}

function storedColour(text) {
  if (text === STORED_ORIGINAL) return 'default';
  if (!text || text === 'default') return DEFAULT_COLOUR;
  return colourIds.includes(text) ? text : DEFAULT_COLOUR;
}

export function crosshairSettings() {
  return { colour: storedColour(prefs.get(CROSSHAIR_KEYS.colour)), size: asSize(prefs.get(CROSSHAIR_KEYS.size)) };
}

// Lengths in pixels for a size (one outside the list counts as 1).
export function crosshairGeometry(size) {
  const s = crosshairSizes.includes(Number(size)) ? Number(size) : 1;
  const stroke = Math.max(1, Math.round(2 * s));
  let length = Math.max(stroke + 2, Math.round(14 * s));
  if ((length - stroke) % 2 === 1) length += 1;
  return {
    stroke,
    length,
    offset: (length - stroke) / 2,
    margin: -Math.floor(length / 2),
    outline: Math.max(1, Math.floor(stroke / 2 + 0.5)),
  };
}

// The custom properties for the settings under the order context (only the
// ones to set; the others are to be removed).
export function crosshairStyle(settings, context = order) {
  const out = {};
  const g = crosshairGeometry(settings.size);
  if (asSize(settings.size) !== 1) {
    out['--xh-len'] = `${g.length}px`;
    out['--xh-stroke'] = `${g.stroke}px`;
    out['--xh-offset'] = `${g.offset}px`;
    out['--xh-margin'] = `${g.margin}px`;
  }
  let fill;
  let outline;
  if (settings.colour === 'team') {
    const team = context && !context.ffa ? orderColourProperty[context.team] : undefined;
    if (team) {
      fill = `var(${team})`;
      outline = ORDER_OUTLINE;
    }
  } else if (fixedColours[settings.colour]) {
    ({ fill, outline } = fixedColours[settings.colour]);
  }
  if (fill) {
    const w = g.outline;
    out['--xh-fill'] = fill;
    out['--xh-opacity'] = '1';
    out['--xh-edge'] = outline;
    out['--xh-edge-width'] = `${w}px`;
  }
  return out;
}

export function applyCrosshair(settings = crosshairSettings()) {
  const style = crosshairStyle(settings);
  const root = globalThis.document?.documentElement;
  if (root) {
    for (const name of CROSSHAIR_PROPERTIES) {
      if (name in style) root.style.setProperty(name, style[name]);
      else root.style.removeProperty(name);
    }
  }
  return style;
}

export function saveCrosshair(changes = {}) {
  const next = { ...crosshairSettings() };
  if ('colour' in changes) next.colour = colourIds.includes(changes.colour) ? changes.colour : DEFAULT_COLOUR;
  if ('size' in changes) next.size = asSize(changes.size);
  // A colour is written only once one was chosen, so that the stored "none"
  // keeps meaning the order's colour for older pages.
  if ('colour' in changes || prefs.get(CROSSHAIR_KEYS.colour) !== '') {
    prefs.set(CROSSHAIR_KEYS.colour, next.colour === 'default' ? STORED_ORIGINAL : next.colour);
  }
  prefs.set(CROSSHAIR_KEYS.size, String(next.size));
  applyCrosshair(next);
  heard.call({ ...next });
  return next;
}

// The order the player fights for ({team, ffa}), or nothing when no match
// runs; the style is put on again when the effective order changes.
export function setCrosshairTeam(context) {
  const next = context ? { team: context.team, ffa: Boolean(context.ffa) } : undefined;
  const key = (c) => (c && !c.ffa && orderColourProperty[c.team] ? c.team : 0);
  const changed = key(next) !== key(order);
  order = next;
  if (changed) applyCrosshair();
  return changed;
}

export const onCrosshairChange = (listener) => heard.add(listener);
