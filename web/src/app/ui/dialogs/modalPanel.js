// A plain panel over the page: a dimmed backdrop holding one dialog box.
// While it is open no pointer, wheel or key event reaches the page beneath;
// Escape and a press on the backdrop close it (when `closable` allows), Tab
// and Shift+Tab go round the box's enabled controls, and closing gives the
// focus back to where it was.
import { dom } from '../dom.js';

const FOCUSABLE = 'button, input, select, textarea, [tabindex="0"]';
const POINTER_EVENTS = ['pointerdown', 'pointerup', 'mousedown', 'mouseup', 'click', 'dblclick', 'wheel', 'contextmenu'];
// Notices drawn above every dialog (the lock-down banner, announcements, the
// idle warning, tips) sit at this z-index or higher and stay in reach.
const ABOVE_DIALOGS = 2147481000;
// Elements of the page made inert by the layers open now: element → the
// number of layers holding it.
const held = new Map();

// (A page without styles, as under a test's small DOM, draws nothing above.)
const zIndexOf = (el) => (typeof getComputedStyle === 'function' ? Number(getComputedStyle(el).zIndex) || 0 : 0);

// While a modal layer is up, the rest of the page is inert: no click, key,
// focus or screen reader reaches the screen beneath, painted or plain
// (a backdrop alone leaves hit areas drawn above it, and a screen reader
// reads through it). Everything off the path from the layer up to the body
// is held, so a layer may sit anywhere (a menu inside a top bar holds the
// bar's other buttons and the screen). Layers stack: a layer opened over
// another holds that one too, and each gives back only what it took. A
// layer not yet in the page holds all that is there. Gives the release.
export function holdPageUnder(layer) {
  const taken = [];
  const hold = (el) => {
    if (['SCRIPT', 'STYLE', 'TEMPLATE', 'LINK'].includes(el.tagName)) return;
    if (zIndexOf(el) >= ABOVE_DIALOGS) return;
    const count = held.get(el) ?? 0;
    // Inert already, by someone else: not ours to give back.
    if (count === 0 && el.inert) return;
    held.set(el, count + 1);
    el.inert = true;
    taken.push(el);
  };
  // Without a page (a layer built off-page, as in a test) nothing is held.
  const body = (layer?.ownerDocument ?? globalThis.document)?.body;
  if (!body) return () => {};
  const path = [];
  for (let at = layer; at && at !== body; at = at.parentNode) path.push(at);
  if (layer.isConnected && path.at(-1)?.parentNode === body) {
    for (const at of path) {
      for (const sibling of at.parentNode.children) if (sibling !== at) hold(sibling);
    }
  } else {
    for (const child of body.children) hold(child);
  }
  // The browser drops the focus from an inert element only at its next
  // rendering update; a key pressed before that would still reach the
  // screen beneath.
  const focused = body.ownerDocument.activeElement;
  if (focused && focused !== body && taken.some((el) => el.contains(focused))) focused.blur();
  let released = false;
  return () => {
    if (released) return;
    released = true;
    for (const el of taken) {
      const count = held.get(el) - 1;
      if (count > 0) {
        held.set(el, count);
        continue;
      }
      held.delete(el);
      el.inert = false;
    }
  };
}

export function focusables(box) {
  return [...box.querySelectorAll(FOCUSABLE)].filter((el) => !el.disabled && !el.hidden && !el.closest('[hidden]'));
}

// Tab and Shift+Tab (`e`) go round `box`'s enabled controls, never out.
export function cycleFocus(box, e) {
  e.preventDefault();
  const list = focusables(box);
  if (list.length === 0) return;
  const at = list.indexOf(document.activeElement);
  const next = e.shiftKey ? (at <= 0 ? list.length - 1 : at - 1) : (at < 0 || at === list.length - 1 ? 0 : at + 1);
  list[next].focus();
}

// options: className (of the box), role ("dialog" or "alertdialog"), label,
// closable () (whether Escape or the backdrop may close it now), onClose,
// returnFocus (the element to focus on closing; the focused one by default).
export function openModalPanel(options = {}) {
  const box = dom('div.mw-modal', {
    class: options.className, role: options.role || 'dialog', 'aria-modal': 'true', 'aria-label': options.label,
  });
  const backdrop = dom('div.panel.overlay.mw-modal-backdrop', null, box);
  const returnFocus = options.returnFocus ?? document.activeElement;
  const closable = () => options.closable?.() !== false;
  let open = true;

  const keys = (e) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      if (closable()) close();
    } else if (e.key === 'Tab') {
      cycleFocus(box, e);
    }
  };
  // Keys aimed inside reach the box's own controls first and stop at the
  // backdrop; keys aimed anywhere else stop before the page sees them.
  const outside = (e) => {
    if (backdrop.contains(e.target)) return;
    // With a panel opened over this one (a share dialog over the
    // Chronicle), that one answers: its own keys and those aimed elsewhere.
    const panels = document.querySelectorAll('.mw-modal-backdrop');
    if (panels[panels.length - 1] !== backdrop) return;
    e.stopImmediatePropagation();
    keys(e);
  };
  backdrop.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (!e.defaultPrevented) keys(e);
  });
  for (const type of POINTER_EVENTS) {
    backdrop.addEventListener(type, (e) => {
      e.stopPropagation();
      if (type === 'click' && e.target === backdrop && closable()) close();
    });
  }
  document.addEventListener('keydown', outside, true);
  let release = () => {};
  try {
    if (document.pointerLockElement) document.exitPointerLock?.();
  } catch {
    // no pointer lock to leave
  }

  function close() {
    if (!open) return;
    open = false;
    document.removeEventListener('keydown', outside, true);
    backdrop.remove();
    release();
    if (returnFocus?.isConnected && typeof returnFocus.focus === 'function') returnFocus.focus();
    options.onClose?.();
  }

  document.body.appendChild(backdrop);
  release = holdPageUnder(backdrop);
  return { backdrop, box, close, get open() { return open; } };
}
