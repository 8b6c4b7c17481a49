// Small per-browser display preferences. Each is one local-storage key read
// through the shell's `prefs` (a read never fails: unreadable storage gives
// the default), a write that stores, applies and tells the listeners, and a
// subscription that returns its unsubscribe function.
//
// Cast-blocked messages (`vq.hud.castWarnings`): on unless "0" is stored.
// Off, the arena says nothing when a cast does not happen because the
// player runs, flies forward fast, crouches, still recovers or is too tired.

import { prefs } from '../services/prefs.js';
import { Listeners } from '../client/listeners.js';
import {
  CAPTURE_OFF_WORDS, CAPTURE_ON_WORDS, CONTROL_ID_LENGTH, CONTROL_ID_PREFIX, DEFAULT_HUD_STYLE, DM_BANNER_KEY,
  HD_ART_KEY, HUD_HIDDEN_CLASS, HUD_STYLE_KEY, OTHERS_SKINS_KEY, SPELL_ART_KEY, captureKeys, hudHiddenTexts, hudStyleClass, hudStyles,
} from './displayPrefsTable.js';

// {on (), set (on), onChange (listener)} of a key on unless "0" is stored:
// a write stores, tells the listeners and gives the value kept.
function onOffKey(key) {
  const heard = new Listeners();
  return {
    on: () => prefs.get(key) !== '0',
    set(on) {
      const kept = Boolean(on);
      prefs.set(key, kept ? '1' : '0');
      heard.call(kept);
      return kept;
    },
    onChange: (listener) => heard.add(listener),
  };
}

const castWarnings = onOffKey('hud.castWarnings');
export const castWarningsOn = castWarnings.on;
export const setCastWarnings = castWarnings.set;
export const onCastWarningsChange = castWarnings.onChange;

// ---- HUD panels (`vq.hudStyle`): "glass" unless "parchment" is stored ----

const styleIds = hudStyles.map((s) => s.id);
const asHudStyle = (value) => (styleIds.includes(value) ? value : DEFAULT_HUD_STYLE);
const hudStyleHeard = new Listeners();
const body = () => globalThis.document?.body ?? null;

export function hudStyle() {
  return asHudStyle(prefs.get(HUD_STYLE_KEY));
}

export function applyHudStyle(style = hudStyle()) {
  const kept = asHudStyle(style);
  const el = body();
  if (el) for (const id of styleIds) el.classList.toggle(hudStyleClass(id), id === kept);
  return kept;
}

export function setHudStyle(style) {
  const kept = asHudStyle(style);
  prefs.set(HUD_STYLE_KEY, kept);
  applyHudStyle(kept);
  hudStyleHeard.call(kept);
  return kept;
}

export const onHudStyleChange = (listener) => hudStyleHeard.add(listener);

// ---- Other players' spell skins (`vq.skins.others`): shown unless "hide" ----

let skinsChosen; // the choice made on this page wins over storage
const skinsHeard = new Listeners();

export function showOthersSkins() {
  return skinsChosen ?? prefs.get(OTHERS_SKINS_KEY) !== 'hide';
}

export function setShowOthersSkins(on) {
  skinsChosen = Boolean(on);
  prefs.set(OTHERS_SKINS_KEY, skinsChosen ? 'show' : 'hide');
  skinsHeard.call(skinsChosen);
  return skinsChosen;
}

export const onOthersSkinsChange = (listener) => skinsHeard.add(listener);

// ---- Private-message banners (`vq.dm.banner`): on unless "0" ----

const dmBanners = onOffKey(DM_BANNER_KEY);
export const dmBannersOn = dmBanners.on;
export const setDmBanners = dmBanners.set;
export const onDmBannersChange = dmBanners.onChange;

// ---- The replacement art: on unless "0" is stored ----

// The painted spell effects (`vq.art.spells`): off, their packs are not
// fetched and spells show no effects.
export const spellArt = onOffKey(SPELL_ART_KEY);
// The HD art of the arenas (`vq.art.hd`): textures, sky and props; off,
// the plain ones are drawn and the HD packs are not fetched.
export const hdArt = onOffKey(HD_ART_KEY);

// ---- Capture flags: four "vq.capture.*" keys, each on only for "1" ----

let capture; // read once, then kept for the page
const captureHeard = new Listeners();
const CAPTURE_FIELDS = Object.keys(captureKeys);

function readCaptureFlags() {
  const flags = {};
  for (const field of CAPTURE_FIELDS) flags[field] = prefs.get(captureKeys[field].key) === '1';
  return flags;
}

function applyCaptureClasses(flags) {
  const el = body();
  if (!el) return;
  for (const field of CAPTURE_FIELDS) el.classList.toggle(captureKeys[field].bodyClass, Boolean(flags[field]));
}

export function captureFlags() {
  capture ??= readCaptureFlags();
  return { ...capture };
}

export const captureModeOn = (flags = captureFlags()) => CAPTURE_FIELDS.every((field) => flags[field]);

export function saveCaptureFlags(changes = {}) {
  const next = captureFlags();
  for (const field of CAPTURE_FIELDS) if (field in changes) next[field] = Boolean(changes[field]);
  for (const field of CAPTURE_FIELDS) prefs.set(captureKeys[field].key, next[field] ? '1' : '0');
  capture = next;
  applyCaptureClasses(next);
  captureHeard.call({ ...next });
  return { ...next };
}

export function setCaptureMode(on) {
  const all = {};
  for (const field of CAPTURE_FIELDS) all[field] = Boolean(on);
  return saveCaptureFlags(all);
}

export const onCaptureChange = (listener) => captureHeard.add(listener);

// At boot: "?capture=" with one of the fixed words turns capture mode on or
// off; no parameter or any other word leaves the stored flags. The flags in
// force are put on the body either way.
export function captureFromAddress(search = globalThis.location?.search ?? '') {
  let word = null;
  try {
    word = new URLSearchParams(search).get('capture');
  } catch {
    word = null;
  }
  const text = word === null ? null : word.trim().toLowerCase();
  if (text !== null && CAPTURE_ON_WORDS.includes(text)) return setCaptureMode(true);
  if (text !== null && CAPTURE_OFF_WORDS.includes(text)) return setCaptureMode(false);
  const flags = captureFlags();
  applyCaptureClasses(flags);
  return flags;
}

// ---- The whole HUD hidden for screenshots ("/hud") ----

export function hudHidden() {
  return Boolean(body()?.classList.contains(HUD_HIDDEN_CLASS));
}

export function setHudHidden(on) {
  const el = body();
  const hide = Boolean(on);
  if (!el) return hide;
  el.classList.toggle(HUD_HIDDEN_CLASS, hide);
  const hint = el.querySelector('.cap-hud-hint');
  if (hide && !hint) {
    const box = globalThis.document.createElement('div');
    box.className = 'cap-hud-hint';
    box.setAttribute('role', 'status');
    box.textContent = hudHiddenTexts.hint;
    el.appendChild(box);
  } else if (!hide) {
    hint?.remove();
  }
  return hide;
}

export function isHudCommand(text) {
  return /^\/hud\s*$/i.test(String(text ?? '').trim());
}

// ---- Stable ids of the settings controls ----

// "cfg-" and the label folded to a-z, 0-9 and "-" (at most 48 of them, else
// "control"), with "-2", "-3"... while the id is taken.
export function controlIdFor(label, taken) {
  const folded = String(label ?? '')
    .toLowerCase()
    .normalize('NFKD')
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, CONTROL_ID_LENGTH);
  const base = `${CONTROL_ID_PREFIX}${folded || 'control'}`;
  let id = base;
  for (let n = 2; taken.has(id); n++) id = `${base}-${n}`;
  taken.add(id);
  return id;
}

// Gives every select and input under `root` without an id one from its
// accessible label, else from the first span of its "audio-row" row.
export function assignControlIds(root) {
  if (!root?.querySelectorAll) return;
  const taken = new Set();
  for (const el of root.querySelectorAll('[id]')) taken.add(el.id);
  for (const el of root.querySelectorAll('select, input')) {
    if (el.id) continue;
    const row = el.closest?.('.audio-row');
    const label = el.getAttribute('aria-label') || row?.querySelector('span')?.textContent || '';
    el.id = controlIdFor(label, taken);
  }
}
