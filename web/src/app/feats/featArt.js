// The art the feat badges wear, taken from the page's shared sources: the
// Keystone shrine pack's icons, the ultimate icon art and the named images
// of the legacy art kit over the page's game files. The boot code hands
// these providers to the badge caches once (`installFeatArt`). Each provider
// answers with a drawable, undefined while the art may still come (it then
// calls `onArrive` once it has), or null when it will not.

import { keystoneShrine, shrineIcon } from '../../../engine/src/art/packs/objectivePacks.js';
import {
  loadUltimateIcons, onUltimateIconsLoaded, ultimateIconsLoaded, ultimateNumberOfKey,
} from '../../../engine/src/game/matches/matchModes.js';
import { previewBank } from '../../../engine/src/art/portraits.js';
import { ultimateIconArt } from '../ui/ultimateIcons.js';
import { setFeatArt } from './featIcons.js';

// Badges show the shrine icons in the neutral colours.
const NEUTRAL = 0;

// Callbacks waiting for one event, each told once. The event is listened
// for (`listen` (tell)) when the first callback starts waiting.
function arrivals(listen) {
  let waiting = null;
  return (onArrive) => {
    if (waiting) {
      waiting.add(onArrive);
      return false;
    }
    waiting = new Set([onArrive]);
    listen(() => {
      const told = [...waiting];
      waiting = null;
      for (const arrive of told) arrive();
    });
    return true;
  };
}

// `shrine`: the shrine pack's source (state, onChange, load); `icon` (name):
// the pack's icon as a canvas once the pack is loaded.
export function shrineImageProvider(shrine = keystoneShrine, icon = (name) => shrineIcon(name, NEUTRAL, shrine)) {
  const wait = arrivals((tell) => {
    const stop = shrine.onChange(() => {
      stop();
      tell();
    });
  });
  return (name, onArrive) => {
    if (shrine.state === 'failed') return null;
    const image = icon(name);
    if (image) return image;
    if (shrine.state === 'ready') return null; // the pack has no such icon
    if (wait(onArrive)) shrine.load();
    return undefined;
  };
}

// The ultimate's glyph art by its key ("empower", "mind-storm", …). While
// the icon list is not loaded it is asked for once; a list that cannot be
// had leaves the badges on their fall-back.
export function ultimateGlyphProvider({
  numberOf = ultimateNumberOfKey,
  loaded = ultimateIconsLoaded,
  whenLoaded = onUltimateIconsLoaded,
  load = loadUltimateIcons,
  art = ultimateIconArt,
} = {}) {
  const wait = arrivals((tell) => whenLoaded(() => tell()));
  return (key, size, onArrive) => {
    const number = numberOf(key);
    if (number === undefined) return null;
    if (!loaded()) {
      // The icon stays its glyph when the manifest cannot be had; a later
      // call asks again.
      if (wait(onArrive)) Promise.resolve().then(() => load()).catch(() => {});
      return undefined;
    }
    return art(number, undefined, size, onArrive);
  };
}

function pageCanvas(width, height) {
  const canvas = globalThis.document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

// An indexed frame ({columns (column-major), width, height}) in the RGBA of
// its colour table (`rgb`, three bytes an index; index 0 is clear).
function indexedCanvas(frame, rgb, canvas = pageCanvas) {
  const out = canvas(frame.width, frame.height);
  const ctx = out.getContext('2d');
  const image = ctx.createImageData(frame.width, frame.height);
  for (let x = 0; x < frame.width; x++) {
    for (let y = 0; y < frame.height; y++) {
      const index = frame.columns[x * frame.height + y];
      if (index === 0) continue;
      const at = 4 * (y * frame.width + x);
      image.data[at] = rgb[3 * index];
      image.data[at + 1] = rgb[3 * index + 1];
      image.data[at + 2] = rgb[3 * index + 2];
      image.data[at + 3] = 255;
    }
  }
  ctx.putImageData(image, 0, 0);
  return out;
}

// A named image of the legacy art kit of a source (a game-file store; the
// page's own when the badge cache has none), drawn once through its own
// colour table and kept. A kit that may not draw original art, a name it
// does not know and an image that cannot be read give null (the badge keeps
// its empty face); a sheet still loading gives undefined and tells the
// waiting caches when it is read.
export function legacyImageProvider(pageStore, { kit = (store) => previewBank(store), canvas = pageCanvas } = {}) {
  const draw = async (store, name) => {
    const { images, bank, palette } = await kit(store);
    if (bank.noOriginals) return null;
    const def = images.byName(name);
    if (!def) return null;
    await bank.preload(def.index);
    const look = bank.look(def.index, 0, 0);
    if (!look) return null;
    const rgb = await palette(look.colorTable ?? def.colorTable ?? 0);
    return rgb ? indexedCanvas(look.frame, rgb, canvas) : null;
  };
  // store → {images: name → canvas or null, waiting: name → callbacks}
  const stores = new WeakMap();
  return (source, name, onArrive) => {
    const store = source ?? pageStore;
    if (!store || !name) return null;
    if (!stores.has(store)) stores.set(store, { images: new Map(), waiting: new Map() });
    const { images, waiting } = stores.get(store);
    if (images.has(name)) return images.get(name);
    if (waiting.has(name)) {
      waiting.get(name).add(onArrive);
      return undefined;
    }
    waiting.set(name, new Set([onArrive]));
    draw(store, name).catch(() => null).then((image) => {
      images.set(name, image);
      const told = waiting.get(name);
      waiting.delete(name);
      for (const arrive of told) arrive();
    });
    return undefined;
  };
}

// `gameFiles`: the page's game-file store, the legacy kit's source.
export function installFeatArt(gameFiles) {
  setFeatArt({
    shrineImage: shrineImageProvider(),
    ultimateGlyph: ultimateGlyphProvider(),
    legacyImage: legacyImageProvider(gameFiles),
  });
}
