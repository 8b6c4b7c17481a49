// Short banners for a few seconds when a player sends a private message.
// The sender's name and the text come from other players: they go in as
// text only.
import { dmBannersOn, onDmBannersChange } from '../display/displayPrefs.js';
import { DM_BANNER_LIMITS as L, dmBannerWords as W } from './dmBannersTable.js';

// The text as a banner shows it: blanks folded, at most 80 characters, a
// longer one cut (at a late enough blank) and ended with "…".
export function bannerText(text) {
  const flat = String(text ?? '').replace(/\s+/g, ' ').trim();
  if (flat.length <= L.chars) return flat;
  let cut = flat.slice(0, L.chars - 1);
  const blank = cut.lastIndexOf(' ');
  if (blank > L.chars * L.blankShare) cut = cut.slice(0, blank);
  return `${cut.replace(/ +$/, '')}${W.ellipsis}`;
}

export class DmBanners {
  #host;
  #enabled;
  #list = null;
  #shown = [];
  #timers;
  #off;

  // `host`: the element the list goes in (the body by default); `enabled`:
  // whether banners show (the stored preference by default); `timers`:
  // {setTimeout, clearTimeout} for tests.
  constructor(host = globalThis.document?.body, enabled = dmBannersOn, timers = globalThis) {
    this.#host = host;
    this.#enabled = enabled;
    this.#timers = timers;
    this.#off = onDmBannersChange((on) => {
      if (!on) this.clear();
    });
  }

  get count() {
    return this.#shown.length;
  }

  show(from, text) {
    if (!this.#enabled() || !this.#host) return undefined;
    const doc = this.#host.ownerDocument;
    if (!this.#list) {
      this.#list = doc.createElement('div');
      this.#list.className = 'dm-banners';
      this.#list.setAttribute('role', 'status');
      this.#list.setAttribute('aria-live', 'polite');
    }
    if (!this.#list.isConnected) this.#host.appendChild(this.#list);
    const el = doc.createElement('div');
    el.className = 'dm-banner';
    const who = doc.createElement('span');
    who.className = 'dm-banner-from';
    who.textContent = `${W.from}${String(from ?? '')}`;
    const body = doc.createElement('span');
    body.className = 'dm-banner-text';
    body.textContent = bannerText(text);
    el.append(who, body);
    this.#list.appendChild(el);
    const banner = { el, timer: null };
    banner.timer = this.#timers.setTimeout(() => this.#drop(banner), L.lifeMs);
    this.#shown.push(banner);
    while (this.#shown.length > L.shown) this.#drop(this.#shown[0]);
    return el;
  }

  clear() {
    for (const banner of [...this.#shown]) this.#drop(banner);
  }

  dispose() {
    this.clear();
    this.#off?.();
  }

  #drop(banner) {
    const at = this.#shown.indexOf(banner);
    if (at < 0) return;
    this.#shown.splice(at, 1);
    this.#timers.clearTimeout(banner.timer);
    banner.el.remove();
    if (this.#shown.length === 0) this.#list?.remove();
  }
}
