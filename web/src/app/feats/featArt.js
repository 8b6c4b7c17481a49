// The art the feat badges wear, taken from the page's shared sources: the
// Keystone shrine pack's icons and the ultimate icon art. The boot code hands
// these providers to the badge caches once (`installFeatArt`). Each provider
// answers with a drawable, undefined while the art may still come (it then
// calls `onArrive` once it has), or null when it will not.

import { keystoneShrine, shrineIcon } from '../../../engine/src/art/objectivePacks.js';
import {
  loadUltimateIcons, onUltimateIconsLoaded, ultimateIconsLoaded, ultimateNumberOfKey,
} from '../../../engine/src/matchModes.js';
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
      if (wait(onArrive)) Promise.resolve().then(() => load()).catch(() => {});
      return undefined;
    }
    return art(number, undefined, size, onArrive);
  };
}

export function installFeatArt() {
  setFeatArt({ shrineImage: shrineImageProvider(), ultimateGlyph: ultimateGlyphProvider() });
}
