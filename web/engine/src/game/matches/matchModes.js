// Recognising a match mode from an arena's rule word, the arena titles that
// name it, and the small shared vocabulary beside the mode table: legacy
// directions, bot skills, interface modes and the ultimate icon art.

import {
  BOT_SKILL_MASK, BOT_SKILL_SHIFT, MatchMode, OTHER_ULTIMATE_GLYPH, RuleFlag, botSkillNames, interfaceModes, matchModes,
  ultimateArt, ultimateGlyphs, ultimateIconManifest,
} from './matchModesTable.js';
import { fetchNoStore } from '../../files/fetching.js';
import { FULL_TURN } from '../aimTable.js';

export { MatchMode, RuleFlag, matchModes };

export function modeById(id) {
  return matchModes[id] ?? matchModes[MatchMode.Conquest];
}

export function modeByKey(key) {
  return matchModes.find((m) => m.key === key);
}

export function modeFromRules(rules) {
  const word = Number(rules) >>> 0;
  if (word & RuleFlag.Warfront) return MatchMode.Epic;
  if (word & RuleFlag.CaptureTheFlag) return MatchMode.CaptureTheFlag;
  const escort = RuleFlag.TwoTeams | RuleFlag.NoShrineBiasing;
  if ((word & escort) === escort) return MatchMode.Escort;
  if (word === 0) return MatchMode.Conquest;
  const exact = matchModes.find((m) => m.id !== MatchMode.Custom && m.rules === word);
  return exact ? exact.id : MatchMode.Custom;
}

export function titleWithMode(title, modeId) {
  const mode = modeById(modeId);
  const lower = String(title).toLowerCase();
  if (lower.includes(`(${mode.short.toLowerCase()})`) || lower.includes(`(${mode.long.toLowerCase()})`)) return title;
  return `${title} (${mode.short})`;
}

// ---- Legacy directions ----

// Direction 0 looks along +y, which is yaw pi/2.
export function directionFromYaw(yaw) {
  const d = Math.round(((yaw - Math.PI / 2) / (2 * Math.PI)) * FULL_TURN) % FULL_TURN;
  return d < 0 ? d + FULL_TURN : d + 0;
}

export function yawFromDirection(direction) {
  return ((direction & (FULL_TURN - 1)) / FULL_TURN) * 2 * Math.PI + Math.PI / 2;
}

// ---- Bots and interface modes ----

export function botSkill(flags) {
  return (Number(flags) >>> BOT_SKILL_SHIFT) & BOT_SKILL_MASK;
}

// Undefined for skill 0 and unknown skills.
export function botSkillName(skill) {
  return Number.isInteger(skill) && skill >= 1 ? botSkillNames[skill - 1] : undefined;
}

// The number the server is told for an interface mode; -1 for an unknown one.
export function interfaceModeIndex(mode) {
  return interfaceModes.indexOf(mode);
}

// `style`: the chosen interface style; `touch`: whether the device is one.
export function interfaceModeFor(style, touch) {
  if (style === 'classic') return 'classic';
  return touch ? 'touch' : 'modern';
}

// ---- Ultimate icon art ----

const { path: MANIFEST_PATH, maxEntries, keyPattern, urlPattern, sizes, statusPrefix } = ultimateIconManifest;

// The key -> address map of a manifest document. Entries that do not fit the
// key and address patterns are dropped; anything but a list of at most
// `maxEntries` is refused.
export function readUltimateIconManifest(doc) {
  const icons = doc !== null && typeof doc === 'object' ? doc.icons : undefined;
  if (!Array.isArray(icons) || icons.length > maxEntries) throw new Error('ultimate icons: bad list');
  const map = new Map();
  for (const entry of icons) {
    const key = entry?.key;
    const url = entry?.url;
    if (typeof key !== 'string' || typeof url !== 'string') continue;
    if (!keyPattern.test(key) || !urlPattern.test(url) || map.has(key)) continue;
    map.set(key, url);
  }
  return map;
}

function srcsetOf(urlAt) {
  const entries = [];
  for (const size of sizes) {
    const url = urlAt(size);
    if (url) entries.push(`${url} ${size}w`);
  }
  return entries.length ? entries.join(', ') : undefined;
}

const artKeyOf = (ultimate, variant) => {
  const art = ultimateArt[ultimate];
  if (!art) return undefined;
  return variant ? `${art}-${variant}` : art;
};

// One loaded manifest and those waiting for it. The page keeps one (the
// functions below); each has its own state.
export function createUltimateIcons() {
  let icons;
  let pending;
  const waiting = new Set();

  function arrived(map) {
    icons = map;
    pending = undefined;
    const listeners = [...waiting];
    waiting.clear();
    for (const listener of listeners) {
      try {
        listener(map);
      } catch (error) {
        // One broken listener must not keep the others waiting.
        queueMicrotask(() => { throw error; });
      }
    }
    return map;
  }

  async function fetchManifest(fetchFn) {
    const response = await fetchNoStore(MANIFEST_PATH, {}, fetchFn);
    if (!response.ok) throw new Error(`${MANIFEST_PATH}: ${response.status}`);
    let doc;
    try {
      doc = await response.json();
    } catch {
      throw new Error('ultimate icons: bad list');
    }
    return readUltimateIconManifest(doc);
  }

  const url = (key) => (icons && key ? icons.get(key) : undefined);

  return {
    get loaded() {
      return icons !== undefined;
    },
    // Fetched once; a failure leaves no icons and lets the next call try again.
    load(fetchFn = globalThis.fetch) {
      if (icons) return Promise.resolve(icons);
      pending ??= fetchManifest(fetchFn).then(arrived, (error) => {
        pending = undefined;
        throw error;
      });
      return pending;
    },
    // Called once the manifest has arrived (at once when it already has);
    // gives the remover.
    whenLoaded(listener) {
      if (icons) {
        listener(icons);
        return () => {};
      }
      waiting.add(listener);
      return () => waiting.delete(listener);
    },
    ultimateUrl(ultimate, variant, size) {
      const key = artKeyOf(ultimate, variant);
      return key ? url(`${key}-${size}`) : undefined;
    },
    ultimateSrcset(ultimate, variant) {
      const key = artKeyOf(ultimate, variant);
      return key ? srcsetOf((size) => url(`${key}-${size}`)) : undefined;
    },
    statusUrl(kind, size) {
      return url(`${statusPrefix}${kind}-${size}`);
    },
    statusSrcset(kind) {
      return srcsetOf((size) => url(`${statusPrefix}${kind}-${size}`));
    },
  };
}

const pageIcons = createUltimateIcons();

export function loadUltimateIcons(fetchFn) {
  return pageIcons.load(fetchFn);
}

export function ultimateIconsLoaded() {
  return pageIcons.loaded;
}

export function onUltimateIconsLoaded(listener) {
  return pageIcons.whenLoaded(listener);
}

// `variant`: optional, e.g. "mono".
export function ultimateIconUrl(ultimate, variant, size) {
  return pageIcons.ultimateUrl(ultimate, variant, size);
}

export function ultimateIconSrcset(ultimate, variant) {
  return pageIcons.ultimateSrcset(ultimate, variant);
}

export function statusIconUrl(kind, size) {
  return pageIcons.statusUrl(kind, size);
}

export function statusIconSrcset(kind) {
  return pageIcons.statusSrcset(kind);
}

export function ultimateNumberOfKey(artKey) {
  const found = Object.entries(ultimateArt).find(([, key]) => key === artKey);
  return found ? Number(found[0]) : undefined;
}

// The glyph shown for an ultimate without art.
export function ultimateGlyphText(ultimate) {
  return ultimateGlyphs[ultimate] ?? OTHER_ULTIMATE_GLYPH;
}
