// The interface style: painted screens everywhere ("classic"), plain screens
// everywhere ("modern"), or painted screens with the plain HUD in the arena
// ("hybrid"); what each place shows under it, and what the server is told.
import { prefs } from './prefs.js';
import { INTERFACE_STYLES } from './interfaceStylesTable.js';
import { interfaceModeFor } from '../../../engine/src/game/matches/matchModes.js';

export { INTERFACE_STYLES };

const KNOWN = new Set(INTERFACE_STYLES.map((s) => s.id));
const listeners = new Set();

function modernForced() {
  try {
    return typeof location !== 'undefined' && new URLSearchParams(location.search).has('modern');
  } catch {
    return false;
  }
}

// `storage` (optional): a store with get(key) like `prefs`.
export function interfaceStyle(storage = prefs) {
  if (modernForced()) return 'modern';
  const stored = storage.get('ui');
  return KNOWN.has(stored) ? stored : 'classic';
}

export function setInterfaceStyle(style) {
  if (!KNOWN.has(style)) return;
  const before = interfaceStyle();
  prefs.set('ui', style);
  if (style !== 'modern') prefs.set('uiArt', style);
  // Under the page flag the effective style stays modern, yet the listeners
  // hear of every painted choice stored meanwhile.
  if (style !== before) {
    for (const listener of [...listeners]) listener(style);
  }
}

export function cycleInterfaceStyle() {
  const style = interfaceStyle() === 'modern' ? (prefs.get('uiArt') === 'hybrid' ? 'hybrid' : 'classic') : 'modern';
  setInterfaceStyle(style);
  return style;
}

export function onInterfaceStyle(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export const isPainted = (style = interfaceStyle()) => style !== 'modern';
export const isClassic = (style = interfaceStyle()) => style === 'classic';

// The look of a place under a style: "classic" (painted) or "modern" (plain).
export function screenStyle(place, style) {
  if (style === 'modern') return 'modern';
  if (place === 'arena') return style === 'classic' ? 'classic' : 'modern';
  return 'classic';
}

// Tells the game client which interface mode the player sees. `current`
// gives the signed-in client, `place` the current place and `touch` whether
// touch controls are on; the client's reportUi sends only a changed value.
export class InterfaceReporter {
  #current;
  #place;
  #touch;
  #style;
  #joining;

  constructor({ current = () => undefined, place = () => '', touch = () => false, style = () => interfaceStyle() } = {}) {
    this.#current = current;
    this.#place = place;
    this.#touch = touch;
    this.#style = style;
  }

  mode() {
    return interfaceModeFor(screenStyle(this.#place(), this.#style()), this.#touch());
  }

  // A client that is signing in hears the mode at once and on every change
  // until the returned function unregisters it.
  signingIn(client) {
    this.#joining = client;
    this.#report(client);
    return () => {
      if (this.#joining === client) this.#joining = undefined;
    };
  }

  changed() {
    const current = this.#current();
    this.#report(current);
    if (this.#joining && this.#joining !== current) this.#report(this.#joining);
  }

  #report(client) {
    client?.reportUi?.(this.mode());
  }
}
