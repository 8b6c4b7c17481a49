// The painted screen art under /mw-art/: the index, each screen's layout and
// images, the mage figures, the rune table and the order banners, plus the
// painted arena HUD skin drawn from the "arena-hud" screen. Missing art is
// never fatal: every loader gives nothing and the screens fall back to their
// plain versions.
import { fetchNoCache, fetchWithRetry, failureKind } from '../../../engine/src/files/fetching.js';
import { legacyMageNames } from '../../../engine/src/game/classes/magesTable.js';
import { firstFetch } from './firstRequests.js';

const ROOT = '/mw-art/';

export const FIGURE_KEYS = Object.freeze(['male', 'female', 'warden', 'seer', 'ember', 'tide']);
export const FIGURE_TONES = Object.freeze(['neutral', 'cinder', 'moon', 'reed']);
// Figure keys that carry the game configuration's mage names.
const FIGURE_MAGE = Object.freeze({ male: 'archmage', female: 'rune-weaver', warden: 'warden', seer: 'seer' });

export function revisionQuery(rev) {
  return rev === undefined || rev === null || rev === '' ? '' : `?v=${encodeURIComponent(String(rev))}`;
}

function isObject(value) {
  return !!value && typeof value === 'object' && !Array.isArray(value);
}

function isEmpty(value) {
  if (value === undefined || value === null) return true;
  if (value instanceof Map) return value.size === 0;
  return false;
}

// Builds the screen art record of one screen from its two documents.
export function makeScreenArt(name, layout, imagesDoc, rev) {
  const q = revisionQuery(rev);
  const url = (src) => `${ROOT}${name}/${src}${q}`;
  const image = (entry) => {
    if (!isObject(entry) || typeof entry.src !== 'string') return undefined;
    const out = { url: url(entry.src) };
    if (entry.rect) out.rect = entry.rect;
    if (entry.size) out.size = entry.size;
    return out;
  };
  const images = isObject(imagesDoc.images) ? imagesDoc.images : {};
  const blanks = isObject(imagesDoc.blanks) ? imagesDoc.blanks : {};
  const urls = [];
  for (const entry of Object.values(images)) {
    const img = image(entry);
    if (img) urls.push(img.url);
  }
  for (const states of Object.values(blanks)) {
    if (!isObject(states)) continue;
    for (const entry of Object.values(states)) {
      const img = image(entry);
      if (img) urls.push(img.url);
    }
  }
  const img = (layer) => image(images[layer]);
  return {
    name,
    layout,
    img,
    background: img('background.png'),
    backgroundWide: img('background-16x9.png'),
    urls,
    blank(id, state, selected = false) {
      const states = blanks[id];
      return isObject(states) ? image(states[selected ? `${state}-sel` : state]) : undefined;
    },
  };
}

// The figures of the mage-figures document, by key.
export function makeMageFigures(doc, rev) {
  if (!isObject(doc) || !isObject(doc.mages)) return new Map();
  const q = revisionQuery(rev);
  const figures = new Map();
  for (const [key, entry] of Object.entries(doc.mages)) {
    if (!isObject(entry) || !Array.isArray(entry.views) || entry.views.length === 0) continue;
    const views = entry.views;
    const files = isObject(entry.files) ? entry.files : {};
    // An optional mask per view: where the skin shows, in shades of grey, so
    // that the page can paint a chosen skin tone over the figure.
    const skins = isObject(entry.skin) ? entry.skin : {};
    // And one where the robe takes an order's colours (see teamRecolour).
    const teams = isObject(entry.team) ? entry.team : {};
    const mage = FIGURE_MAGE[key];
    figures.set(key, {
      name: mage ? legacyMageNames[mage] : entry.name,
      views,
      fit: doc.bbox,
      frame(index, tone) {
        const n = views.length;
        const at = ((Math.trunc(index) % n) + n) % n;
        const view = views[at];
        const byTone = isObject(files[view?.view]) ? files[view.view] : {};
        const path = byTone[tone] ?? byTone.neutral;
        const out = { url: path === undefined ? undefined : `${ROOT}${path}${q}`, mirror: !!view?.mirror };
        if (typeof skins[view?.view] === 'string') out.skin = `${ROOT}${skins[view.view]}${q}`;
        if (typeof teams[view?.view] === 'string') out.team = `${ROOT}${teams[view.view]}${q}`;
        return out;
      },
    });
  }
  return figures;
}

// Every figure key the client knows of: the fixed ones and the document's.
export function figureKeys(figures) {
  const keys = [...FIGURE_KEYS];
  for (const key of figures?.keys?.() ?? []) if (!keys.includes(key)) keys.push(key);
  return keys;
}

export function makeOrderBanners(doc, rev) {
  const banners = new Map();
  if (!isObject(doc) || !isObject(doc.banners)) return banners;
  const q = revisionQuery(rev);
  for (const [order, entry] of Object.entries(doc.banners)) {
    const n = Number(order);
    if (!Number.isInteger(n) || !isObject(entry) || typeof entry.src !== 'string') continue;
    banners.set(n, { url: `${ROOT}${entry.src}${q}`, size: entry.size });
  }
  return banners;
}

// One page's art loads, each remembered; a load that came back empty while a
// transient failure happened is forgotten so the next call tries again.
export class ScreenArtLoader {
  #fetch;
  #retry;
  #memo = new Map();
  #loaded = new Map();
  #transient = 0;
  #banners;

  // `fetch` and `retry` (options of the retried fetch, such as `sleep`) are
  // for callers that need their own network.
  constructor({ fetch, retry } = {}) {
    this.#fetch = fetch ?? firstFetch;
    this.#retry = retry ?? {};
  }

  // With `retry` false a failure is not tried again after a pause: for a
  // screen that a player is waiting for, and that has a plain version.
  async #json(path, retry = true) {
    const tries = retry ? {} : { tries: 1 };
    try {
      return await fetchWithRetry(
        `${ROOT}${path}`,
        async (answer) => ((answer.headers.get('content-type') ?? '').includes('json') ? answer.json() : undefined),
        { ...this.#retry, ...tries, fetch: (url, init) => fetchNoCache(url, init, this.#fetch) },
      );
    } catch (error) {
      if (failureKind(error) !== 'missing') this.#transient += 1;
      return undefined;
    }
  }

  #once(key, load) {
    if (this.#memo.has(key)) return this.#memo.get(key);
    const before = this.#transient;
    const promise = load().then((value) => {
      if (isEmpty(value) && this.#transient !== before) this.#memo.delete(key);
      return value;
    });
    this.#memo.set(key, promise);
    return promise;
  }

  index({ retry = true } = {}) {
    return this.#once('index', async () => {
      const doc = await this.#json('index.json', retry);
      return isObject(doc) ? doc : undefined;
    });
  }

  // `retry` false: one try of each document (see #json); a failure is
  // forgotten as any passing one is, so the next call asks again.
  screenArt(name, { retry = true } = {}) {
    return this.#once(`screen:${name}`, async () => {
      const entry = (await this.index({ retry }))?.screens?.[name];
      if (!isObject(entry) || typeof entry.layout !== 'string' || typeof entry.images !== 'string') return undefined;
      const q = revisionQuery(entry.rev);
      const [layout, images] = await Promise.all([this.#json(entry.layout + q, retry), this.#json(entry.images + q, retry)]);
      if (!isObject(layout) || !isObject(images)) return undefined;
      const art = makeScreenArt(name, layout, images, entry.rev);
      this.#loaded.set(name, art);
      return art;
    });
  }

  loadedScreenArt(name) {
    return this.#loaded.get(name);
  }

  // Only a head start: the screen asks again when it is shown, and a failed
  // load there draws the plain screen.
  preloadScreenArt(name) {
    this.screenArt(name).catch(() => {});
  }

  mageFigures() {
    return this.#once('mages', async () => {
      const entry = (await this.index())?.mages;
      if (!isObject(entry) || typeof entry.index !== 'string') return undefined;
      const doc = await this.#json(entry.index + revisionQuery(entry.rev));
      if (!isObject(doc)) return undefined;
      const figures = makeMageFigures(doc, entry.rev);
      return figures.size ? figures : undefined;
    });
  }

  runeTable() {
    return this.#once('runes', async () => {
      const path = (await this.index())?.runes;
      if (typeof path !== 'string') return undefined;
      const doc = await this.#json(path);
      return Array.isArray(doc) ? doc : undefined;
    });
  }

  orderBanners() {
    return this.#once('orders', async () => {
      const entry = (await this.index())?.orders;
      if (!isObject(entry) || typeof entry.index !== 'string') return undefined;
      const banners = makeOrderBanners(await this.#json(entry.index + revisionQuery(entry.rev)), entry.rev);
      if (banners.size) this.#banners = banners;
      return banners;
    });
  }

  currentOrderBanners() {
    return this.#banners;
  }
}

// ---- The page's loader.

let pageLoader;
function loader() {
  pageLoader ??= new ScreenArtLoader();
  return pageLoader;
}

export const screenArt = (name, options) => loader().screenArt(name, options);
export const loadedScreenArt = (name) => loader().loadedScreenArt(name);
export const preloadScreenArt = (name) => loader().preloadScreenArt(name);
export const mageFigures = () => loader().mageFigures();
export const runeTable = () => loader().runeTable();
export const orderBanners = () => loader().orderBanners();
export const currentOrderBanners = () => loader().currentOrderBanners();

export function preloadImages(urls) {
  return Promise.all(
    [...urls].map(
      (url) =>
        new Promise((resolve) => {
          const img = new Image();
          img.onload = img.onerror = () => resolve();
          img.src = url;
        }),
    ),
  ).then(() => undefined);
}

// ---- The painted arena HUD skin.

const HUD_BARS = Object.freeze({ health: 'hp', 'spell-points': 'sp', fatigue: 'fat', ley: 'ley' });
const HUD_CRESTS = Object.freeze(['layers/crest-Cinder.png', 'layers/crest-Veil.png', 'layers/crest-Reed.png']);

const cssUrl = (url) => `url("${url.replace(/["\\\n]/g, (c) => `\\${c === '\n' ? 'a ' : c}`)}")`;

// The custom properties the painted HUD takes from the "arena-hud" art.
export function hudSkinProperties(art) {
  const props = {};
  const put = (name, image) => {
    if (image?.url) props[name] = cssUrl(image.url);
  };
  put('--mwh-plinth', art.img('layers/hud-plinth.png'));
  put('--mwh-socket', art.blank('spell-1', 'rest'));
  put('--mwh-socket-hover', art.blank('spell-1', 'hover'));
  put('--mwh-socket-sel', art.blank('spell-1', 'rest', true));
  put('--mwh-socket-off', art.blank('spell-1', 'disabled'));
  for (const bar of Array.isArray(art.layout?.bars) ? art.layout.bars : []) {
    const short = HUD_BARS[bar?.id];
    if (!short) continue;
    if (typeof bar.empty === 'string') put(`--mwh-${short}-empty`, art.img(bar.empty));
    if (typeof bar.color === 'string' && bar.color) props[`--mwh-${short}-colour`] = bar.color;
  }
  HUD_CRESTS.forEach((layer, i) => put(`--mwh-crest-${i + 1}`, art.img(layer)));
  return props;
}

let hudWanted = false;
let hudProps = [];

export async function paintedHudSkin(on, target = () => document.body, load = screenArt) {
  hudWanted = !!on;
  if (!on) {
    const body = target();
    body.classList.remove('mw-hud');
    for (const name of hudProps) body.style.removeProperty(name);
    hudProps = [];
    return;
  }
  const art = await load('arena-hud');
  if (!hudWanted || !art) return;
  const body = target();
  const props = hudSkinProperties(art);
  for (const [name, value] of Object.entries(props)) body.style.setProperty(name, value);
  hudProps = Object.keys(props);
  body.classList.add('mw-hud');
}
