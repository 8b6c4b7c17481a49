// Match-type tags and their one pop-up per page: held 450 ms with a mouse,
// tapped with a touch or pen, or given the keyboard focus, a tag explains its
// arena type and leads to the guide's "Arena types" section.
import { dom } from '../ui/dom.js';
import { modeById } from '../../../engine/src/game/matches/matchModes.js';
import { openGuide } from './guide.js';

export const HOLD_MS = 450;
const POP_WIDTH = 280;
const MARGIN = 8;
const GAP = 6;

let pop = null; // { el, tag }
let installed = false;

// "Shrines - hold them to score" -> "hold them to score".
export function tipBody(tip) {
  const s = String(tip ?? '');
  const at = s.indexOf('- ');
  return at >= 0 ? s.slice(at + 2) : s;
}

export function closeModePop() {
  pop?.el.remove();
  pop = null;
}

export function openArenaTypes(onClose) {
  closeModePop();
  openGuide('arena-types', onClose);
}

// Where the pop-up goes for a tag's rectangle in a window of that size.
export function popPlacement(rect, popHeight, winWidth, winHeight) {
  const width = Math.min(POP_WIDTH, winWidth - 2 * MARGIN);
  const left = Math.max(MARGIN, Math.min(rect.left, winWidth - MARGIN - width));
  let top = rect.bottom + GAP;
  if (top + popHeight > winHeight - MARGIN) top = Math.max(MARGIN, rect.top - GAP - popHeight);
  return { left, top, width };
}

function openPop(tag) {
  if (pop?.tag === tag) return;
  closeModePop();
  const mode = Number(tag.getAttribute('data-mode-tip'));
  const info = modeById(mode);
  const el = dom('div.mode-pop', { role: 'tooltip', 'data-mode': mode },
    dom('b', null, info?.long ?? ''), ' ', tipBody(info?.tip),
    ' ', dom('button.link.small', {
      type: 'button',
      onclick: (e) => {
        e.stopPropagation();
        openArenaTypes();
      },
    }, 'Arena types...'));
  for (const type of ['pointerdown', 'click']) el.addEventListener(type, (e) => e.stopPropagation());
  el.style.position = 'fixed';
  // The width first: the height to place it by depends on it.
  el.style.width = `${Math.min(POP_WIDTH, globalThis.innerWidth - 2 * MARGIN)}px`;
  document.body.appendChild(el);
  const rect = tag.getBoundingClientRect();
  const height = el.getBoundingClientRect().height || 0;
  const at = popPlacement(rect, height, globalThis.innerWidth, globalThis.innerHeight);
  el.style.left = `${at.left}px`;
  el.style.top = `${at.top}px`;
  el.style.width = `${at.width}px`;
  pop = { el, tag };
}

function keyboardFocus(el) {
  try {
    return el.matches(':focus-visible');
  } catch {
    return true;
  }
}

const tagOf = (target) => target?.closest?.('[data-mode-tip]') ?? null;

function install() {
  if (installed) return;
  installed = true;
  let hold = null;
  let lastPointer = 'mouse';
  const cancelHold = () => {
    clearTimeout(hold);
    hold = null;
  };
  document.addEventListener('pointerdown', (e) => {
    lastPointer = e.pointerType || 'mouse';
    const tag = tagOf(e.target);
    if (!tag && pop && !pop.el.contains(e.target)) closeModePop();
    cancelHold();
    if (tag && lastPointer === 'mouse') hold = setTimeout(() => openPop(tag), HOLD_MS);
  }, true);
  for (const type of ['pointerup', 'pointercancel', 'pointerleave']) document.addEventListener(type, cancelHold, true);
  document.addEventListener('click', (e) => {
    const tag = tagOf(e.target);
    if (tag && (lastPointer === 'touch' || lastPointer === 'pen')) openPop(tag);
  }, true);
  // Only keyboard focus opens it: a mouse press also focuses the tag, and a
  // short press must show nothing.
  document.addEventListener('focusin', (e) => {
    const tag = tagOf(e.target);
    if (tag && keyboardFocus(tag)) openPop(tag);
  }, true);
  document.addEventListener('focusout', (e) => {
    if (!pop || tagOf(e.target) !== pop.tag) return;
    // Wait until the focus has settled before deciding.
    setTimeout(() => {
      const now = document.activeElement;
      if (pop && now !== pop.tag && !pop.el.contains(now)) closeModePop();
    }, 0);
  }, true);
  document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && pop) {
      closeModePop();
      return;
    }
    const tag = tagOf(e.target);
    if (tag && (e.key === 'Enter' || e.key === ' ')) {
      e.preventDefault();
      openArenaTypes();
    }
  }, true);
  document.addEventListener('scroll', () => closeModePop(), true);
  globalThis.addEventListener('resize', () => closeModePop());
}

function label(el, mode, text) {
  const info = modeById(mode);
  for (const cls of [...el.classList]) if (/^mode-\d+$/.test(cls)) el.classList.remove(cls);
  el.classList.add(`mode-${mode}`);
  el.textContent = text ?? info?.short ?? String(mode);
  el.setAttribute('title', info?.tip ?? '');
  el.setAttribute('data-mode-tip', String(mode));
  el.setAttribute('aria-label', `${info?.long ?? ''}: ${tipBody(info?.tip)}. Enter for the arena types page.`);
}

export function modeTag(mode, { into, className, label: text } = {}) {
  install();
  const el = into ?? dom('span.mode-tag');
  if (!into && className) el.classList.add(className);
  label(el, mode, text);
  el.setAttribute('tabindex', '0');
  el.setAttribute('role', 'button');
  return el;
}

export function setModeTag(el, mode, text) {
  if (text === undefined && el.getAttribute('data-mode-tip') === String(mode)) return;
  if (pop?.tag === el) closeModePop();
  label(el, mode, text);
}

export function arenaTypesButton(selector = 'button.link', text = 'Arena types') {
  const button = dom(selector, {
    type: 'button',
    class: 'arena-types-btn',
    title: 'Arena types: how each game type is won and what is different (teams, raising, shrines and pools, regen, time), and the rotations\' sizes',
  }, text);
  button.addEventListener('click', (e) => {
    e.stopPropagation();
    openArenaTypes();
  });
  return button;
}
