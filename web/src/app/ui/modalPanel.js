// A plain panel over the page: a dimmed backdrop holding one dialog box.
// While it is open no pointer, wheel or key event reaches the page beneath;
// Escape and a press on the backdrop close it (when `closable` allows), Tab
// and Shift+Tab go round the box's enabled controls, and closing gives the
// focus back to where it was.
import { dom } from './dom.js';
import { holdBeneath } from './modalLayers.js';

const FOCUSABLE = 'button, input, select, textarea, [tabindex="0"]';
const POINTER_EVENTS = ['pointerdown', 'pointerup', 'mousedown', 'mouseup', 'click', 'dblclick', 'wheel', 'contextmenu'];

export function focusables(box) {
  return [...box.querySelectorAll(FOCUSABLE)].filter((el) => !el.disabled && !el.hidden && !el.closest('[hidden]'));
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

  const cycle = (e) => {
    const list = focusables(box);
    if (list.length === 0) {
      e.preventDefault();
      return;
    }
    const at = list.indexOf(document.activeElement);
    const next = e.shiftKey ? (at <= 0 ? list.length - 1 : at - 1) : (at < 0 || at === list.length - 1 ? 0 : at + 1);
    e.preventDefault();
    list[next].focus();
  };
  const keys = (e) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      if (closable()) close();
    } else if (e.key === 'Tab') {
      cycle(e);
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
  const release = holdBeneath(backdrop);
  return { backdrop, box, close, get open() { return open; } };
}
