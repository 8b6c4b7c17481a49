// Lets go of held input whenever the page may have missed a key release: the
// window lost focus (Alt-Tab while walking), the page was hidden, the view
// lost the pointer lock, fullscreen ended, or the focus was reported lost for
// a while without a blur. It also catches a modifier whose release the
// browser swallowed (a Shift let go while a system dialog had the keyboard):
// a held modifier that two key events in a row report as up is let go alone.

export const RECOVERY = Object.freeze({
  focusLostMs: 400,
  upEvents: 2,
  logSize: 20,
});

// The modifier key codes and the modifier names the events report them by.
const MODIFIERS = Object.freeze({
  ShiftLeft: ['Shift'],
  ShiftRight: ['Shift'],
  ControlLeft: ['Control'],
  ControlRight: ['Control'],
  AltLeft: ['Alt'],
  AltRight: ['Alt', 'AltGraph'],
  MetaLeft: ['Meta', 'OS'],
  MetaRight: ['Meta', 'OS'],
  OSLeft: ['OS', 'Meta'],
  OSRight: ['OS', 'Meta'],
});

export class InputRecovery {
  log = [];
  #o;
  #fullscreen;
  #locked;
  #focused;
  #lostAt;
  #upCounts = new Map();
  #off = [];

  // {win, doc, canvas, held () -> codes, releaseAll (reason), releaseKey (code), now () -> ms}
  constructor(o) {
    this.#o = o;
    const { win, doc } = o;
    this.#fullscreen = Boolean(doc.fullscreenElement);
    this.#locked = this.#hasLock();
    this.#focused = this.#hasFocus();
    const on = (target, type, fn, capture = false) => {
      target.addEventListener(type, fn, capture);
      this.#off.push(() => target.removeEventListener(type, fn, capture));
    };
    on(win, 'blur', () => this.#release('blur'));
    on(doc, 'visibilitychange', () => {
      if (doc.hidden) this.#release('hidden');
    });
    on(doc, 'pointerlockchange', () => {
      const locked = this.#hasLock();
      const was = this.#locked;
      this.#locked = locked;
      if (was && !locked) this.#release('pointer-lock-lost');
    });
    on(doc, 'fullscreenchange', () => {
      const full = Boolean(doc.fullscreenElement);
      const was = this.#fullscreen;
      this.#fullscreen = full;
      if (was && !full) this.#release('fullscreen-exit');
    });
    const keys = (event) => this.#checkModifiers(event);
    on(win, 'keydown', keys, true);
    on(win, 'keyup', keys, true);
  }

  #hasLock() {
    const { doc, canvas } = this.#o;
    return Boolean(canvas) && doc.pointerLockElement === canvas;
  }

  #hasFocus() {
    try {
      return Boolean(this.#o.doc.hasFocus?.());
    } catch {
      return false;
    }
  }

  #note(reason) {
    this.log.push({ reason, at: this.#o.now() });
    if (this.log.length > RECOVERY.logSize) this.log.splice(0, this.log.length - RECOVERY.logSize);
  }

  #release(reason) {
    this.#upCounts.clear();
    this.#note(reason);
    this.#o.releaseAll(reason);
  }

  // Every frame: focus reported lost for long enough counts as a blur.
  poll(now) {
    const focused = this.#hasFocus();
    if (focused) {
      this.#focused = true;
      this.#lostAt = undefined;
      return;
    }
    if (!this.#focused) return;
    this.#lostAt ??= now;
    if (now - this.#lostAt >= RECOVERY.focusLostMs) {
      this.#focused = false;
      this.#lostAt = undefined;
      this.#release('focus-lost');
    }
  }

  #checkModifiers(event) {
    if (event.repeat || typeof event.getModifierState !== 'function') return;
    for (const code of [...this.#o.held()]) {
      const names = MODIFIERS[code];
      if (!names || code === event.code) continue;
      if (names.some((name) => event.getModifierState(name))) {
        this.#upCounts.delete(code);
        continue;
      }
      const count = (this.#upCounts.get(code) ?? 0) + 1;
      if (count < RECOVERY.upEvents) {
        this.#upCounts.set(code, count);
        continue;
      }
      this.#upCounts.delete(code);
      this.#note(`modifier-up ${code}`);
      this.#o.releaseKey(code);
    }
  }

  dispose() {
    for (const off of this.#off.splice(0)) off();
  }
}
