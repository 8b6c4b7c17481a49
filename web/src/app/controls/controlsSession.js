// What the Controls panel holds and does, without its drawing: the tab, the
// binding it listens for (a key or a pad button), the stick's calibration,
// and what a key or a pad reading does to them. Every change is kept at
// once by the model that owns it.
// ports: say (text, bad), render (), listening (on) (the panel's look
// while it waits for a key or a button), now (), timers ({setTimeout,
// clearTimeout}), readPad () → the pad or nothing.

import { prefs } from '../services/prefs.js';
import { bindingsAreDefault, keyBindings, keyLayout, layoutLabel, pitchLocked, saveKeyBindings, unbindKey } from '../input/keyBindings.js';
import { chooseKeyLayout } from '../input/keyLayoutChoice.js';
import {
  clearPadButton, padActionLabel, padBinds, padFamily, padNavEdges, savePadBinds, saveCalibratedStick,
} from '../input/gamepad.js';
import { PadButton } from '../input/gamepadTable.js';
import { padDeadZones } from '../input/padDeadZones.js';
import {
  CLICK_SUPPRESS_MS, CONTROL_TABS, PAD_LISTEN_MS, TAB_ITEM, keyTexts as K, padTabTexts as P, panelTexts as T,
} from './controlsTable.js';
import {
  keyActionLabel, keyBindOutcome, newlyPressedButton, padBindOutcome, readControlsTab, startCalibration, stepCalibration,
  stepTab, wasPressed,
} from './controlsRules.js';

export const keepKeys = (binds) => saveKeyBindings(binds, keyLayout());

export class ControlsSession {
  constructor(tab, ports) {
    this.ports = ports;
    this.open = true;
    // The fields the tabs read.
    this.state = {
      tab: CONTROL_TABS.some((t) => t.id === tab) ? tab : readControlsTab(prefs.get(TAB_ITEM)),
      keyListen: null,
      padListen: null,
      calibration: null,
      suppressUntil: -Infinity,
      padId: ports.readPad()?.id ?? '',
      padShown: false,
      previous: undefined,
    };
  }

  isOpen() {
    return this.open;
  }

  say(text, bad) {
    this.ports.say(text, bad);
  }

  render() {
    this.ports.render();
  }

  // A press that bound a mouse button must not click on as well.
  suppressed() {
    return this.ports.now() < this.state.suppressUntil;
  }

  suppress() {
    this.state.suppressUntil = this.ports.now() + CLICK_SUPPRESS_MS;
  }

  stopKeyListening() {
    this.state.keyListen = null;
    if (!this.state.padListen) this.ports.listening(false);
  }

  stopPadListening() {
    const s = this.state;
    if (s.padListen) this.ports.timers.clearTimeout(s.padListen.timer);
    s.padListen = null;
    if (!s.keyListen) this.ports.listening(false);
  }

  switchTab(tab) {
    this.stopKeyListening();
    this.stopPadListening();
    this.state.calibration = null;
    this.ports.listening(false);
    this.state.tab = tab;
    prefs.set(TAB_ITEM, tab);
    this.ports.render();
  }

  // The panel closes: nothing is waited for any more.
  end() {
    this.open = false;
    this.state.calibration = null;
    this.stopPadListening();
  }

  listenForKey(action, index) {
    this.stopPadListening();
    this.state.keyListen = { action, index };
    this.ports.listening(true);
    this.say(K.listen(keyActionLabel(action)));
    this.ports.render();
  }

  listenForPad(action, index) {
    const s = this.state;
    s.keyListen = null;
    s.calibration = null;
    this.stopPadListening();
    const timer = this.ports.timers.setTimeout(() => {
      if (s.padListen?.timer !== timer) return;
      this.stopPadListening();
      this.say(P.noButton);
      this.ports.render();
    }, PAD_LISTEN_MS);
    s.padListen = { action, index, timer };
    this.ports.listening(true);
    this.say(P.listen(padActionLabel(action)));
    this.ports.render();
  }

  startCalibration() {
    const pad = this.ports.readPad();
    if (!pad) {
      this.say(P.noPadFound, true);
      return;
    }
    this.stopPadListening();
    this.stopKeyListening();
    this.state.calibration = startCalibration(pad, this.ports.now());
    this.say(P.calStart);
    this.ports.render();
  }

  endCalibration(text, bad = true) {
    this.state.calibration = null;
    this.say(text, bad);
    this.ports.render();
  }

  async pickLayout(layout) {
    if (this.suppressed()) return;
    if (layout === keyLayout() && bindingsAreDefault(keyBindings(), layout)) {
      this.say(K.already(layoutLabel(layout)));
      return;
    }
    if (!(await chooseKeyLayout(layout)) || !this.open) return;
    this.stopKeyListening();
    this.say(K.switched(layoutLabel(keyLayout()), pitchLocked() ? K.locked : K.unlocked));
    this.ports.render();
  }

  bindKeyCode(code) {
    const listen = this.state.keyListen;
    this.stopKeyListening();
    if (!listen) return;
    const outcome = keyBindOutcome(keyBindings(), listen.action, listen.index, code);
    if (outcome.ok) keepKeys(outcome.binds);
    this.say(outcome.text, outcome.bad);
    this.ports.render();
  }

  bindPadButton(button) {
    const listen = this.state.padListen;
    this.stopPadListening();
    const outcome = padBindOutcome(padBinds(), listen.action, listen.index, button, padFamily(this.state.padId));
    if (outcome.ok) savePadBinds(outcome.binds);
    this.say(outcome.text, outcome.bad);
    this.ports.render();
  }

  // Escape (or a pad's back) while waiting.
  cancelListening() {
    this.stopKeyListening();
    this.stopPadListening();
    this.say(T.cancelled);
    this.ports.render();
  }

  // Backspace or Delete while waiting: the binding waited for goes.
  erase() {
    const { keyListen, padListen } = this.state;
    if (padListen) {
      this.stopPadListening();
      const result = clearPadButton(padBinds(), padListen.action, padListen.index);
      if (!result.ok) {
        this.say(result.reason, true);
      } else {
        savePadBinds(result.binds);
        this.say(P.cleared(padActionLabel(padListen.action), padListen.index + 1));
      }
    } else {
      this.stopKeyListening();
      keepKeys(unbindKey(keyBindings(), keyListen.action, keyListen.index));
      this.say(K.cleared(keyActionLabel(keyListen.action), keyListen.index + 1));
    }
    this.ports.render();
  }

  // A key pressed over the panel ({key, code, repeat}). What is left to the
  // panel: "prevent" (the key is used up), "close", "cycle" (Tab, the
  // focus kept inside), or nothing.
  key({ key, code, repeat }) {
    const s = this.state;
    const erase = key === 'Backspace' || key === 'Delete';
    if (s.padListen) {
      if (repeat) return 'prevent';
      if (key === 'Escape') this.cancelListening();
      else if (erase) this.erase();
      else this.say(P.listenKey(padActionLabel(s.padListen.action)));
      return 'prevent';
    }
    if (s.calibration) {
      if (key === 'Escape') this.endCalibration(P.calCancelled);
      return 'prevent';
    }
    if (s.keyListen) {
      if (repeat) return 'prevent';
      if (key === 'Escape') this.cancelListening();
      else if (erase) this.erase();
      else this.bindKeyCode(code);
      return 'prevent';
    }
    if (key === 'Escape') return 'close';
    if (key === 'Tab') return 'cycle';
    return undefined;
  }

  // One pad reading (each frame). What is left to the panel: "close", or
  // the menu moves {edges} to move the focus by; or nothing.
  padFrame(pad) {
    const s = this.state;
    const previous = s.previous;
    s.previous = pad?.state;
    const zone = padDeadZones().trigger;
    if (s.calibration) {
      const pressedB = Boolean(pad && previous) && wasPressed(pad.state, previous, PadButton.B, zone);
      const outcome = stepCalibration(s.calibration, pad, pressedB, this.ports.now());
      if (outcome.end) {
        if (outcome.layout) saveCalibratedStick(s.calibration.padId, outcome.layout);
        this.endCalibration(outcome.text, outcome.bad);
      } else if (outcome.render) {
        this.say(outcome.text);
        this.ports.render();
      }
      return undefined;
    }
    if (!pad || !previous) return undefined;
    if (s.padListen) {
      const button = newlyPressedButton(pad.state, previous, zone);
      if (button !== undefined) this.bindPadButton(button);
      return undefined;
    }
    const edges = padNavEdges(pad.state, previous);
    if (edges.back) {
      if (!s.keyListen) return 'close';
      this.cancelListening();
    } else if (edges.nextTab || edges.prevTab) {
      this.switchTab(stepTab(s.tab, edges.nextTab ? 1 : -1));
    } else {
      return { edges };
    }
    return undefined;
  }

  // The pad seen as the panel draws itself: the shown pad follows a new one
  // on the Gamepad tab unless a button is awaited.
  seePad(seen) {
    const s = this.state;
    if (seen && s.tab === 'gamepad' && seen.id !== s.padId && !s.padListen) s.padId = seen.id;
    s.padShown = Boolean(seen);
  }

  // Every half second on the Gamepad tab: whether the tab is drawn again,
  // for a pad that came or went (the calibration is enabled or not) or
  // another family of pad (the buttons' names), unless waiting.
  padChanged(pad) {
    const s = this.state;
    const came = Boolean(pad) !== s.padShown;
    const idle = !s.padListen && !s.calibration;
    if (!pad || pad.id === s.padId) return came && idle;
    const family = padFamily(s.padId);
    s.padId = pad.id;
    return (came || padFamily(pad.id) !== family) && idle;
  }
}
