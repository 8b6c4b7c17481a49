// The touch controls' arithmetic: which codes a stick offset holds, how far
// a look drag turns, and how the touch codes merge into the held set.
import { ALL_TOUCH_CODES, LOOK, STICK, TOUCH_KEYS } from '../../input/touchTable.js';

// Codes held for a stick offset (dx, dy in pixels, y down).
export function stickDirections(dx, dy) {
  const n = Math.hypot(dx, dy);
  const held = new Set();
  if (n < STICK.radius * STICK.dead) return held;
  const a = dx / n;
  const o = dy / n;
  if (-o > STICK.threshold) held.add(TOUCH_KEYS.up);
  if (o > STICK.threshold) held.add(TOUCH_KEYS.down);
  if (a < -STICK.threshold) held.add(TOUCH_KEYS.left);
  if (a > STICK.threshold) held.add(TOUCH_KEYS.right);
  if (n > STICK.radius * STICK.run) held.add(TOUCH_KEYS.run);
  return held;
}

// The turn of a look drag (dx, dy in pixels) in radians.
export function lookTurn(dx, dy, sensitivity, assist) {
  const k = LOOK.scale * LOOK.boost * sensitivity * (assist ? LOOK.assist : 1);
  return { yaw: dx * k, pitch: -dy * k };
}

// Puts the touch codes into `target`: a held code is added (and remembered
// as added), a code touch no longer holds is taken out only when touch put
// it there, so a key held on a keyboard is never let go by a touch.
export function mergeTouchCodes(holding, added, target) {
  for (const code of ALL_TOUCH_CODES) {
    if (holding.has(code)) {
      if (!target.has(code)) {
        target.add(code);
        added.add(code);
      }
    } else if (added.has(code)) {
      target.delete(code);
      added.delete(code);
    }
  }
}

// The knob's offset, shortened to the stick's radius.
export function knobOffset(dx, dy) {
  const n = Math.hypot(dx, dy);
  if (n <= STICK.radius) return { x: dx, y: dy };
  return { x: (dx / n) * STICK.radius, y: (dy / n) * STICK.radius };
}
