// Turns the player's input into `activity` reports (at most one a minute, one
// a second while the server warns of an idle sign-out) and shows the server's
// idle warning.

const INPUT_EVENTS = ['pointerdown', 'pointermove', 'keydown', 'wheel', 'touchstart'];
const CALM_GAP_MS = 60000;
const WARNED_GAP_MS = 1000;
const PAD_POLL_MS = 500;
const REDRAW_MS = 250;

// When activity is reported: the gate of the idle watch.
export class ActivityGate {
  lastSent = -Infinity;
  pending = false;
  warned = false;

  reset() {
    this.lastSent = -Infinity;
    this.pending = false;
    this.warned = false;
  }

  due(now) {
    return this.pending && now - this.lastSent >= (this.warned ? WARNED_GAP_MS : CALM_GAP_MS);
  }

  // Sends through `send` when due; gives whether it did.
  flush(now, send) {
    if (!this.due(now)) return false;
    this.pending = false;
    this.lastSent = now;
    send();
    return true;
  }
}

// The gamepads' signature, and whether any input is held in it.
export function padSignature(pads) {
  let signature = '';
  let held = false;
  for (const pad of pads ?? []) {
    if (!pad || pad.connected === false) continue;
    const buttons = [...(pad.buttons ?? [])].map((b) => (b?.pressed ? 1 : 0));
    const axes = [...(pad.axes ?? [])].map((v) => (v > 0.5 ? 1 : v < -0.5 ? -1 : 0));
    if (buttons.includes(1) || axes.some((a) => a !== 0)) held = true;
    signature += `${pad.index}:${buttons.join('')}:${axes.join(',')};`;
  }
  return { signature, held };
}

export function idleWarningText(endsAt, now) {
  const s = Math.max(0, Math.ceil((endsAt - now) / 1000));
  return `You'll be signed out for inactivity in ${s}s - move the mouse or press a key to stay.`;
}

export class IdleWatch {
  #client;
  #gate = new ActivityGate();
  #pads = '';
  #warning;
  #redraw;
  #timer;
  #onInput;
  #now;

  constructor({ now = () => performance.now() } = {}) {
    this.#now = now;
    this.#onInput = (event) => {
      if (event.isTrusted) this.input();
    };
    for (const type of INPUT_EVENTS) window.addEventListener(type, this.#onInput, { capture: true, passive: true });
    this.#timer = setInterval(() => {
      this.#pollPads();
      this.flush();
    }, PAD_POLL_MS);
  }

  input() {
    if (!this.#client) return;
    if (this.#warning) this.#hideWarning();
    this.#gate.pending = true;
    this.flush();
  }

  flush() {
    if (this.#client) this.#gate.flush(this.#now(), () => this.#client.activity());
  }

  bind(client) {
    this.#client = client;
    this.#gate.reset();
    this.#hideWarning();
    client.onIdleNotice = (notice) => {
      if (this.#client !== client) return;
      this.#gate.warned = !!notice?.warning;
      if (notice?.warning) this.#showWarning(notice.seconds);
      else this.#hideWarning();
    };
  }

  unbind() {
    this.#client = undefined;
    this.#gate.reset();
    this.#hideWarning();
  }

  dispose() {
    this.unbind();
    clearInterval(this.#timer);
    for (const type of INPUT_EVENTS) window.removeEventListener(type, this.#onInput, { capture: true });
  }

  #pollPads() {
    let pads = [];
    try {
      pads = navigator.getGamepads?.() ?? [];
    } catch {
      return;
    }
    const { signature, held } = padSignature(pads);
    if (signature !== this.#pads && held) this.input();
    this.#pads = signature;
  }

  #showWarning(seconds) {
    this.#hideWarning();
    const endsAt = Date.now() + (Number(seconds) || 0) * 1000;
    const box = document.createElement('div');
    box.className = 'idle-warning';
    box.setAttribute('role', 'alert');
    box.setAttribute('aria-live', 'assertive');
    const title = document.createElement('div');
    title.className = 'idle-warning-title';
    title.textContent = 'Are you still there?';
    const text = document.createElement('div');
    text.className = 'idle-warning-text';
    const draw = () => {
      text.textContent = idleWarningText(endsAt, Date.now());
    };
    draw();
    box.append(title, text);
    document.body.appendChild(box);
    this.#warning = box;
    this.#redraw = setInterval(draw, REDRAW_MS);
  }

  #hideWarning() {
    clearInterval(this.#redraw);
    this.#redraw = undefined;
    this.#warning?.remove();
    this.#warning = undefined;
  }
}
