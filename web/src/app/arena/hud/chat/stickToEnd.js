// Keeps a scrolling chat view glued to its newest line unless the player has
// scrolled back, and counts the lines that came meanwhile on a jump button.
// Growth of the content never unsticks the view: only the player's own
// scrolling (a wheel, a drag, keys) does.

import { dom, setHidden, setText } from '../../../ui/dom.js';
import { STICK, UNREAD_MAX, chatBoxTexts as t } from './chatBoxTable.js';

const SCROLL_KEYS = new Set(['PageUp', 'PageDown', 'ArrowUp', 'ArrowDown', 'Home', 'End', ' ', 'Spacebar']);

// The jump button's text for `unseen` lines.
export function jumpText(unseen) {
  if (unseen === 1) return t.jumpOne;
  return t.jumpMany(unseen > UNREAD_MAX ? `${UNREAD_MAX}+` : unseen);
}

// The stick state's rule for one scroll: at the end, or left only by the
// player (held, or input within the last half second).
export function scrolled(model, distanceFromEnd, now) {
  if (distanceFromEnd < STICK.endPx) {
    model.atEnd = true;
    model.unseen = 0;
  } else if (model.held || now - model.userAt <= STICK.userMs) {
    model.atEnd = false;
  }
  return model;
}

export function stickToEnd(el, buttonClass = 'chat-jump', { now = () => performance.now() } = {}) {
  const model = { atEnd: true, unseen: 0, userAt: -Infinity, held: false };
  const win = el.ownerDocument?.defaultView ?? globalThis;
  const button = dom(`button.${buttonClass}`, { type: 'button', title: t.jumpTitle, hidden: true });
  let frame = 0;
  const update = () => {
    const show = !model.atEnd && model.unseen > 0;
    setHidden(button, !show);
    if (show) setText(button, jumpText(model.unseen));
  };
  const bottom = () => {
    el.scrollTop = el.scrollHeight;
  };
  // One scroll a frame, and none while the newest line already shows.
  const later = () => {
    if (frame || !(el.scrollHeight - el.clientHeight - el.scrollTop > 0)) return;
    frame = win.requestAnimationFrame(() => {
      frame = 0;
      if (model.atEnd) bottom();
    });
  };
  const mark = () => {
    model.userAt = now();
  };
  const down = () => {
    model.userAt = now();
    model.held = true;
  };
  const up = () => {
    model.held = false;
  };
  const key = (e) => {
    if (SCROLL_KEYS.has(e.key)) mark();
  };
  const scroll = () => {
    scrolled(model, el.scrollHeight - el.scrollTop - el.clientHeight, now());
    update();
  };
  el.addEventListener('wheel', mark, { passive: true });
  el.addEventListener('touchmove', mark, { passive: true });
  el.addEventListener('keydown', key);
  el.addEventListener('touchstart', down, { passive: true });
  el.addEventListener('pointerdown', down);
  el.addEventListener('touchend', up);
  el.addEventListener('pointerup', up);
  el.addEventListener('scroll', scroll);
  win.addEventListener('pointerup', up);
  const resize = typeof win.ResizeObserver === 'function' ? new win.ResizeObserver(() => {
    if (model.atEnd) bottom();
  }) : undefined;
  resize?.observe(el);
  const toEnd = () => {
    model.atEnd = true;
    model.unseen = 0;
    bottom();
    win.requestAnimationFrame(bottom);
    update();
  };
  button.addEventListener('click', toEnd);
  return {
    model,
    button,
    added(count = 1) {
      if (model.atEnd) later();
      else model.unseen += count;
      update();
    },
    toEnd,
    dispose() {
      if (frame) win.cancelAnimationFrame(frame);
      resize?.disconnect();
      win.removeEventListener('pointerup', up);
    },
  };
}
