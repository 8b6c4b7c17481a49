// The HUD scale: the size the player chose for the arena's HUD, the cap the
// window puts on it, and the scale applied to the page. The style sheet
// multiplies HUD sizes by `--hud-scale`, so HUD code that places elements
// from page measurements divides screen pixels by the applied scale
// (`toHudPixels`). Outside the arena the applied scale is always 1.

import { Listeners } from '../client/listeners.js';
import { prefs } from '../services/prefs.js';
import {
  HUD_HINT_SCALE, HUD_NARROW_WIDTH, HUD_ROOM, HUD_SCALE_CHOICES, HUD_SCALE_CLASSES, HUD_SCALE_KEY, HUD_SCALE_PROPERTY,
  HUD_SCALE_STEPS, HUD_SIZE_HINT_KEY,
} from './hudScaleTable.js';


const choiceHeard = new Listeners();
const scaleHeard = new Listeners();
let applied = 1;

function asChoice(value) {
  const text = String(value ?? '').trim();
  if (text === '') return 1;
  const n = Number(text);
  return HUD_SCALE_CHOICES.includes(n) ? n : 1;
}

// ---- The stored choice ----

export function hudScaleChoice() {
  return asChoice(prefs.get(HUD_SCALE_KEY));
}

export function saveHudScaleChoice(value) {
  const kept = asChoice(value);
  prefs.set(HUD_SCALE_KEY, String(kept));
  choiceHeard.call(kept);
  return kept;
}

export const onHudScaleChoice = (listener) => choiceHeard.add(listener);

// ---- The scale a window allows ----

// The largest scale up to `choice` that leaves the window at least 1,000 x
// 560 HUD pixels, in steps of 0.05, never below 1.
export function capHudScale(choice, width, height) {
  let room = Math.min(width / HUD_ROOM.width, height / HUD_ROOM.height);
  if (!Number.isFinite(room)) room = 1;
  const wanted = Math.min(Number(choice) || 1, room);
  // The tolerance keeps 1.6 (and the like) from flooring to 1.55.
  const steps = Math.floor(wanted * HUD_SCALE_STEPS + 1e-9);
  return Math.max(1, steps / HUD_SCALE_STEPS);
}

function windowSize() {
  const w = Number(globalThis.innerWidth);
  const h = Number(globalThis.innerHeight);
  return { width: w > 0 ? w : 0, height: h > 0 ? h : 0 };
}

// ---- The applied scale ----

// Puts the scale in force for the page: the capped choice in the arena, else
// 1. The body's classes and `--hud-scale` follow; the listeners hear a change.
export function applyHudScale(inArena, choice = hudScaleChoice()) {
  const { width, height } = windowSize();
  const scale = inArena ? capHudScale(choice, width, height) : 1;
  const body = globalThis.document?.body;
  if (body) {
    body.classList.toggle(HUD_SCALE_CLASSES.scaled, scale > 1);
    body.classList.toggle(HUD_SCALE_CLASSES.narrow, scale > 1 && width / scale < HUD_NARROW_WIDTH);
    if (scale > 1) body.style.setProperty(HUD_SCALE_PROPERTY, String(scale));
    else body.style.removeProperty(HUD_SCALE_PROPERTY);
  }
  if (scale !== applied) {
    applied = scale;
    scaleHeard.call(scale);
  }
  return scale;
}

export function hudScale() {
  return applied;
}

export const onHudScale = (listener) => scaleHeard.add(listener);

// A length in window pixels in the HUD's own pixels at the scale `k`, the
// applied one unless given.
export function toHudPixels(px, k = applied) {
  return px / k;
}

// Puts `el` at `spot` ({left, top, width} in window pixels), in the HUD's
// own pixels.
export function placeInHudPixels(el, spot) {
  for (const side of ['left', 'top', 'width']) el.style[side] = `${toHudPixels(spot[side])}px`;
}

// ---- The HUD-size hint ----

// Whether a larger HUD would help: the HUD is at 1, the window takes 1.5 and
// stays at least 1,500 HUD pixels wide at that size.
export function hudSizeWouldHelp(scale, width, height) {
  return scale === 1 && capHudScale(HUD_HINT_SCALE, width, height) === HUD_HINT_SCALE && width / HUD_HINT_SCALE >= HUD_NARROW_WIDTH;
}

export function hudSizeHintShown() {
  return prefs.get(HUD_SIZE_HINT_KEY) === '1';
}

export function markHudSizeHintShown() {
  prefs.set(HUD_SIZE_HINT_KEY, '1');
}
