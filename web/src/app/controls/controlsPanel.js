// The Controls panel: one dialog with the Keyboard, Gamepad and Touch tabs,
// where keys, mouse buttons and pad buttons are rebound, the key layout and
// key look are picked, and the pad's stick is calibrated and its dead zones
// set. Every change is kept at once by the model that owns it; the panel
// itself keeps only its last tab. It can be driven with a pad alone.
import { dom, clear } from '../ui/dom.js';
import { dialogOpen } from '../ui/dialogs/dialog.js';
import { cycleFocus, holdPageUnder } from '../ui/dialogs/modalPanel.js';
import { prefs } from '../services/prefs.js';
import { bindingsAreDefault, keyBindings, keyLayout, layoutLabel, pitchLocked, unbindKey } from '../input/keyBindings.js';
import { chooseKeyLayout } from '../input/keyLayoutChoice.js';
import {
  clearPadButton, padActionLabel, padBinds, padFamily, padNavEdges, padNavigate, readGamepad, savePadBinds,
  saveCalibratedStick,
} from '../input/gamepad.js';
import { PadButton } from '../input/gamepadTable.js';
import { padDeadZones } from '../input/padDeadZones.js';
import {
  CLICK_SUPPRESS_MS, CONTROL_TABS, PAD_LISTEN_MS, PAD_STATUS_MS, TAB_ITEM, keyTexts as K, padTabTexts as P, panelTexts as T,
} from './controlsTable.js';
import {
  keyActionLabel, keyBindOutcome, newlyPressedButton, padBindOutcome, readControlsTab, startCalibration, stepCalibration,
  stepTab, wasPressed,
} from './controlsRules.js';
import { keepKeys, keyboardTab, touchTab } from './keyboardTab.js';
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
  const s = {
    tab: CONTROL_TABS.some((t) => t.id === options.tab) ? options.tab : readControlsTab(prefs.get(TAB_ITEM)),
    keyListen: null,
    padListen: null,
    calibration: null,
    suppressUntil: -Infinity,
    padId: readGamepad()?.id ?? '',
    padShown: false,
    previous: undefined,
  };
  let open = true;
  let frame = 0;
  let release = () => {};
  let statusTimer = null;

  const close = () => {
    if (!open) return;
    open = false;
    s.calibration = null;
    stopStatusTimer();
    stopPadListening();
    cancelAnimationFrame(frame);
    overlay.remove();
    release();
    removeEventListener('keydown', onKey, true);
    current = null;
    options.onClose?.();
  };

  const closeButton = dom('button.link.wn-close', { type: 'button', 'aria-label': T.close, onclick: () => close() }, T.close);
  const tabButtons = CONTROL_TABS.map((t) => dom('button.tab', {
    type: 'button', role: 'tab', 'data-tab': t.id,
    onclick: () => {
      if (!ctl.suppressed()) switchTab(t.id);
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

  const ctl = {
    state: s,
    box: panel,
    isOpen: () => open,
    say(text, bad = false) {
      status.textContent = text ?? '';
      status.classList.toggle('bad', Boolean(bad));
    },
    render,
    suppressed: () => now() < s.suppressUntil,
    suppress() {
      s.suppressUntil = now() + CLICK_SUPPRESS_MS;
    },
    pickLayout,
    listenForKey(action, index) {
      stopPadListening();
      s.keyListen = { action, index };
      panel.classList.add('listening');
      ctl.say(K.listen(keyActionLabel(action)));
      render();
    },
    bindKeyCode,
    listenForPad(action, index) {
      s.keyListen = null;
      s.calibration = null;
      stopPadListening();
      const timer = setTimeout(() => {
        if (s.padListen?.timer !== timer) return;
        stopPadListening();
        ctl.say(P.noButton);
        render();
      }, PAD_LISTEN_MS);
      s.padListen = { action, index, timer };
      panel.classList.add('listening');
      ctl.say(P.listen(padActionLabel(action)));
      render();
    },
    startCalibration() {
      const pad = readGamepad();
      if (!pad) {
        ctl.say(P.noPadFound, true);
        return;
      }
      stopPadListening();
      stopKeyListening();
      s.calibration = startCalibration(pad, now());
      ctl.say(P.calStart);
      render();
    },
  };

  function stopKeyListening() {
    s.keyListen = null;
    if (!s.padListen) panel.classList.remove('listening');
  }

  function stopPadListening() {
    if (s.padListen) clearTimeout(s.padListen.timer);
    s.padListen = null;
    if (!s.keyListen) panel.classList.remove('listening');
  }

  function endCalibration(text, bad = true) {
    s.calibration = null;
    ctl.say(text, bad);
    render();
  }

  function stopStatusTimer() {
    if (statusTimer) clearInterval(statusTimer);
    statusTimer = null;
  }

  // Every half second while the Gamepad tab shows: the pad's status, and
  // the buttons' names again when another family of pad came.
  function padStatusTick() {
    const pad = readGamepad();
    const line = body.querySelector('.ctl-pad-status');
    if (line) {
      line.textContent = padStatusText(pad);
      line.classList.toggle('ok', Boolean(pad));
    }
    // A pad coming or going enables or disables the calibration.
    const came = Boolean(pad) !== s.padShown;
    if (!pad || pad.id === s.padId) {
      if (came && !s.padListen && !s.calibration) render();
      return;
    }
    const family = padFamily(s.padId);
    s.padId = pad.id;
    if ((came || padFamily(pad.id) !== family) && !s.padListen && !s.calibration) render();
  }

  function render() {
    if (!open) return;
    const focused = focusKey(document.activeElement);
    const seen = readGamepad();
    if (seen && s.tab === 'gamepad' && seen.id !== s.padId && !s.padListen) s.padId = seen.id;
    s.padShown = Boolean(seen);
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

  function switchTab(tab) {
    stopKeyListening();
    stopPadListening();
    s.calibration = null;
    panel.classList.remove('listening');
    s.tab = tab;
    prefs.set(TAB_ITEM, tab);
    render();
  }

  async function pickLayout(layout) {
    if (ctl.suppressed()) return;
    if (layout === keyLayout() && bindingsAreDefault(keyBindings(), layout)) {
      ctl.say(K.already(layoutLabel(layout)));
      return;
    }
    if (!(await chooseKeyLayout(layout)) || !open) return;
    stopKeyListening();
    ctl.say(K.switched(layoutLabel(keyLayout()), pitchLocked() ? K.locked : K.unlocked));
    render();
  }

  function bindKeyCode(code) {
    const listen = s.keyListen;
    stopKeyListening();
    if (!listen) return;
    const outcome = keyBindOutcome(keyBindings(), listen.action, listen.index, code);
    if (outcome.ok) keepKeys(outcome.binds);
    ctl.say(outcome.text, outcome.bad);
    render();
  }

  function bindPadButton(button) {
    const listen = s.padListen;
    stopPadListening();
    const outcome = padBindOutcome(padBinds(), listen.action, listen.index, button, padFamily(s.padId));
    if (outcome.ok) savePadBinds(outcome.binds);
    ctl.say(outcome.text, outcome.bad);
    render();
  }

  function onKey(e) {
    // A confirmation over the panel answers its own keys.
    if (dialogOpen()) return;
    e.stopPropagation();
    e.stopImmediatePropagation();
    const erase = e.key === 'Backspace' || e.key === 'Delete';
    if (s.padListen) {
      e.preventDefault();
      if (e.repeat) return;
      const { action, index } = s.padListen;
      if (e.key === 'Escape') {
        stopPadListening();
        ctl.say(T.cancelled);
        render();
      } else if (erase) {
        stopPadListening();
        const result = clearPadButton(padBinds(), action, index);
        if (!result.ok) {
          ctl.say(result.reason, true);
        } else {
          savePadBinds(result.binds);
          ctl.say(P.cleared(padActionLabel(action), index + 1));
        }
        render();
      } else {
        ctl.say(P.listenKey(padActionLabel(action)));
      }
    } else if (s.calibration) {
      e.preventDefault();
      if (e.key === 'Escape') endCalibration(P.calCancelled);
    } else if (s.keyListen) {
      e.preventDefault();
      if (e.repeat) return;
      const { action, index } = s.keyListen;
      if (e.key === 'Escape') {
        stopKeyListening();
        ctl.say(T.cancelled);
        render();
      } else if (erase) {
        stopKeyListening();
        keepKeys(unbindKey(keyBindings(), action, index));
        ctl.say(K.cleared(keyActionLabel(action), index + 1));
        render();
      } else {
        bindKeyCode(e.code);
      }
    } else if (e.key === 'Escape') {
      e.preventDefault();
      close();
    } else if (e.key === 'Tab') {
      cycleFocus(panel, e);
    }
  }

  function step() {
    if (!open) return;
    frame = requestAnimationFrame(step);
    const pad = readGamepad();
    if (s.tab === 'gamepad') refreshPadLive(body, pad);
    const previous = s.previous;
    const zone = padDeadZones().trigger;
    if (s.calibration) {
      const pressedB = Boolean(pad && previous) && wasPressed(pad.state, previous, PadButton.B, zone);
      const outcome = stepCalibration(s.calibration, pad, pressedB, now());
      if (outcome.end) {
        if (outcome.layout) saveCalibratedStick(s.calibration.padId, outcome.layout);
        endCalibration(outcome.text, outcome.bad);
      } else if (outcome.render) {
        ctl.say(outcome.text);
        render();
      }
    } else if (pad && previous) {
      if (s.padListen) {
        const button = newlyPressedButton(pad.state, previous, zone);
        if (button !== undefined) bindPadButton(button);
      } else {
        const edges = padNavEdges(pad.state, previous);
        if (edges.back) {
          if (s.keyListen) {
            stopKeyListening();
            ctl.say(T.cancelled);
            render();
          } else {
            close();
            return;
          }
        } else if (edges.nextTab || edges.prevTab) {
          switchTab(stepTab(s.tab, edges.nextTab ? 1 : -1));
        } else {
          padNavigate(panel, edges);
        }
      }
    }
    s.previous = pad?.state;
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
