// The Controls panel: one dialog with the Keyboard, Gamepad and Touch tabs,
// where keys, mouse buttons and pad buttons are rebound, the key layout and
// key look are picked, and the pad's stick is calibrated and its dead zones
// set. Every change is kept at once by the model that owns it; the panel
// itself keeps only its last tab. It can be driven with a pad alone.
import { dom, clear } from '../ui/dom.js';
import { dialogOpen } from '../ui/dialogs/dialog.js';
import { cycleFocus, holdPageUnder } from '../ui/dialogs/modalPanel.js';
import { padNavigate, readGamepad } from '../input/gamepad.js';
import { CONTROL_TABS, PAD_STATUS_MS, panelTexts as T } from './controlsTable.js';
import { ControlsSession } from './controlsSession.js';
import { keyboardTab, touchTab } from './keyboardTab.js';
import { gamepadTab, padStatusText, refreshPadLive } from './padTab.js';

let current = null;

const now = () => globalThis.performance?.now?.() ?? Date.now();

// Events that must not reach the page or the arena beneath.
const KEPT_EVENTS = ['pointerdown', 'pointerup', 'pointermove', 'mousedown', 'mouseup', 'click', 'auxclick', 'wheel', 'contextmenu'];

// The element to put the focus back on after a render: the same control,
// told by its data or its id.
function focusKey(el) {
  if (!el?.closest?.('.ctl-body')) return null;
  for (const name of ['data-pad-action', 'data-action', 'data-preset', 'data-dz']) {
    const value = el.getAttribute(name);
    if (value !== null) {
      const index = el.getAttribute('data-index');
      return `${el.tagName.toLowerCase()}[${name}="${CSS.escape(value)}"]${index !== null ? `[data-index="${index}"]` : ''}`;
    }
  }
  if (el.id) return `#${CSS.escape(el.id)}`;
  const named = [...el.classList].find((c) => c.startsWith('ctl-'));
  return named ? `${el.tagName.toLowerCase()}.${named}` : null;
}

// options: tab ("keyboard", "gamepad" or "touch"; the last one shown by
// default), onClose.
export function openControls(options = {}) {
  if (current) return;
  let frame = 0;
  let release = () => {};
  let statusTimer = null;

  const closeButton = dom('button.link.wn-close', { type: 'button', 'aria-label': T.close, onclick: () => close() }, T.close);
  const tabButtons = CONTROL_TABS.map((t) => dom('button.tab', {
    type: 'button', role: 'tab', 'data-tab': t.id,
    onclick: () => {
      if (!ctl.suppressed()) ctl.switchTab(t.id);
    },
  }, t.label));
  const status = dom('div.ctl-status', { role: 'status', 'aria-live': 'polite' });
  const body = dom('div.ctl-body');
  const panel = dom('div.panel.leaderboard.controls-panel', { role: 'dialog', 'aria-modal': 'true', 'aria-label': T.heading },
    dom('div.wn-head', null, dom('h2', null, T.heading), dom('span.spacer'), closeButton),
    dom('div.tabs', { role: 'tablist' }, tabButtons),
    status,
    body);
  const overlay = dom('div.whats-new-overlay', null, panel);

  // What the tabs call.
  const ctl = new ControlsSession(options.tab, {
    say(text, bad = false) {
      status.textContent = text ?? '';
      status.classList.toggle('bad', Boolean(bad));
    },
    render: () => render(),
    listening: (on) => panel.classList.toggle('listening', on),
    now,
    timers: globalThis,
    readPad: () => readGamepad(),
  });
  const s = ctl.state;

  const close = () => {
    if (!ctl.open) return;
    ctl.end();
    stopStatusTimer();
    cancelAnimationFrame(frame);
    overlay.remove();
    release();
    removeEventListener('keydown', onKey, true);
    current = null;
    options.onClose?.();
  };

  function stopStatusTimer() {
    if (statusTimer) clearInterval(statusTimer);
    statusTimer = null;
  }

  // Every half second while the Gamepad tab shows: the pad's status, and
  // the tab again when the pad changed.
  function padStatusTick() {
    const pad = readGamepad();
    const line = body.querySelector('.ctl-pad-status');
    if (line) {
      line.textContent = padStatusText(pad);
      line.classList.toggle('ok', Boolean(pad));
    }
    if (ctl.padChanged(pad)) render();
  }

  function render() {
    if (!ctl.open) return;
    const focused = focusKey(document.activeElement);
    ctl.seePad(readGamepad());
    for (const b of tabButtons) {
      const on = b.dataset.tab === s.tab;
      b.classList.toggle('on', on);
      b.setAttribute('aria-selected', on ? 'true' : 'false');
    }
    if (s.tab !== 'gamepad') stopStatusTimer();
    else statusTimer ??= setInterval(padStatusTick, PAD_STATUS_MS);
    clear(body);
    const content = s.tab === 'gamepad' ? gamepadTab(ctl) : s.tab === 'touch' ? touchTab(ctl) : keyboardTab(ctl);
    body.append(...content.filter(Boolean));
    if (focused) body.querySelector(focused)?.focus();
  }

  function onKey(e) {
    // A confirmation over the panel answers its own keys.
    if (dialogOpen()) return;
    e.stopPropagation();
    e.stopImmediatePropagation();
    const left = ctl.key(e);
    if (left === 'prevent') {
      e.preventDefault();
    } else if (left === 'close') {
      e.preventDefault();
      close();
    } else if (left === 'cycle') {
      cycleFocus(panel, e);
    }
  }

  function step() {
    if (!ctl.open) return;
    frame = requestAnimationFrame(step);
    const pad = readGamepad();
    if (s.tab === 'gamepad') refreshPadLive(body, pad);
    const left = ctl.padFrame(pad);
    if (left === 'close') close();
    else if (left) padNavigate(panel, left.edges);
  }

  for (const type of KEPT_EVENTS) {
    overlay.addEventListener(type, (e) => {
      e.stopPropagation();
      if (type === 'click' && e.target === overlay && !ctl.suppressed()) close();
      if (type === 'contextmenu' && (s.keyListen || ctl.suppressed())) e.preventDefault();
      if (type === 'mouseup' && e.button >= 3) e.preventDefault();
      if (type === 'auxclick' && e.button === 1 && ctl.suppressed()) e.preventDefault();
    });
  }
  // The press that bound a mouse button must not click on as well.
  overlay.addEventListener('click', (e) => {
    if (!ctl.suppressed()) return;
    e.preventDefault();
    e.stopPropagation();
  }, true);

  try {
    if (document.pointerLockElement) document.exitPointerLock?.();
  } catch {
    // no pointer lock to leave
  }
  addEventListener('keydown', onKey, true);
  document.body.appendChild(overlay);
  release = holdPageUnder(overlay);
  current = { close, el: overlay };
  render();
  closeButton.focus();
  frame = requestAnimationFrame(step);
}
