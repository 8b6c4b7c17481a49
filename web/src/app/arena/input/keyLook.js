// Looking up and down with keys. A press glides the view by one step (80 ms,
// easing out) instead of jumping; a key still held after a quarter second
// goes on turning at the key look speed, ramping in over a tenth of a second
// so the glide and the turn join without a jerk. A step of 0 turns at the
// speed from the start. Looking ahead eases the pitch back to level.
//
// Everything is in degrees, positive upwards, and driven by the times the
// caller gives, so a frame adds only what is new since the last one.

export const KEY_LOOK = Object.freeze({
  glideMs: 80,
  holdS: 0.25,
  rampS: 0.1,
  centerMs: 120,
});

const DIRECTION = Object.freeze({ lookUp: 1, lookDown: -1 });

// Ease-out cubic: progress p (0..1) gives this share of the way.
export const easeOut = (p) => 1 - (1 - p) ** 3;

// Degrees per unit of speed travelled s seconds after the hold began to turn.
function ramp(s) {
  if (s <= 0) return 0;
  const r = KEY_LOOK.rampS;
  return s < r ? (s * s) / (2 * r) : s - r / 2;
}

export class KeyLook {
  #glides = [];
  #holds = new Map();
  #center;
  #owed = 0;

  // A fresh press of Look up or Look down.
  press(action, now, step) {
    const dir = DIRECTION[action];
    if (!dir) return;
    this.#center = undefined;
    if (!(step > 0)) return;
    this.#glides.push({ from: now, dir, angle: step, done: 0 });
    this.#holds.set(action, { start: now, dir, done: 0 });
  }

  // The key went up: whatever the turn owed by now is added next frame.
  release(action, now, rate) {
    const hold = this.#holds.get(action);
    if (!hold) return;
    this.#holds.delete(action);
    const want = ramp((now - hold.start) / 1000 - KEY_LOOK.holdS) * rate;
    this.#owed += hold.dir * (want - hold.done);
  }

  // Look ahead: the glides stop and the pitch (degrees now) eases to level.
  center(now, pitch) {
    this.#glides = [];
    this.#holds.clear();
    this.#owed = 0;
    this.#center = { from: now, angle: pitch, done: 0 };
  }

  cancel() {
    this.#glides = [];
    this.#holds.clear();
    this.#center = undefined;
    this.#owed = 0;
  }

  get busy() {
    return this.#glides.length > 0 || this.#holds.size > 0 || this.#center !== undefined || this.#owed !== 0;
  }

  // The degrees to turn this frame; `held` tells {lookUp, lookDown}.
  frame(held, now, rate, step, dt) {
    let turn = this.#owed;
    this.#owed = 0;
    if (!(step > 0)) {
      turn += ((held.lookUp ? 1 : 0) - (held.lookDown ? 1 : 0)) * rate * dt;
    } else {
      for (const [action, hold] of this.#holds) {
        if (!held[action]) {
          this.#holds.delete(action);
          continue;
        }
        const want = ramp((now - hold.start) / 1000 - KEY_LOOK.holdS) * rate;
        turn += hold.dir * (want - hold.done);
        hold.done = want;
      }
    }
    this.#glides = this.#glides.filter((g) => {
      const p = Math.min(1, Math.max(0, (now - g.from) / KEY_LOOK.glideMs));
      const want = g.angle * easeOut(p);
      turn += g.dir * (want - g.done);
      g.done = want;
      return p < 1;
    });
    const c = this.#center;
    if (c) {
      const p = Math.min(1, Math.max(0, (now - c.from) / KEY_LOOK.centerMs));
      const want = -c.angle * easeOut(p);
      turn += want - c.done;
      c.done = want;
      if (p >= 1) this.#center = undefined;
    }
    return turn;
  }
}
