// Key look on a fake clock: the glide of a tap, the turn of a held key, the
// smooth mode and looking ahead.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { KeyLook } from '../../../../../../web/src/app/arena/input/keyLook.js';

const FRAME_MS = 1000 / 60;

// Runs frames from `from` to `to` (ms), holding what `held(t)` says, and
// gives the degrees turned.
function run(look, { from, to, held = () => ({}), rate = 60, step = 3 }) {
  let total = 0;
  for (let t = from; t <= to + 1e-9; t += FRAME_MS) total += look.frame(held(t), t, rate, step, FRAME_MS / 1000);
  return { total };
}

test('a tap of Look up glides exactly one step over 80 ms', () => {
  const look = new KeyLook();
  look.press('lookUp', 0, 3);
  const during = run(look, { from: 0, to: 40, held: (t) => ({ lookUp: t < 30 }) });
  look.release('lookUp', 30, 60);
  assert.ok(during.total > 1.5 && during.total < 3, `half way along an ease-out: ${during.total}`);
  const after = run(look, { from: 40 + FRAME_MS, to: 300 });
  assert.ok(Math.abs(during.total + after.total - 3) < 1e-9);
  assert.equal(look.busy, false);
});

test('held one second at 60°/s it turns 3 + (0.75 - 0.05) × 60 = 45 degrees, in both directions', () => {
  for (const [action, sign] of [['lookUp', 1], ['lookDown', -1]]) {
    const look = new KeyLook();
    look.press(action, 0, 3);
    const held = run(look, { from: 0, to: 995, held: () => ({ [action]: true }) });
    look.release(action, 1000, 60);
    const owed = run(look, { from: 1000, to: 1000 });
    assert.ok(Math.abs(held.total + owed.total - 45 * sign) < 1e-9, `${action}: ${held.total + owed.total}`);
  }
});

test('a key no longer held loses its turn without owing anything', () => {
  const look = new KeyLook();
  look.press('lookUp', 0, 2);
  const turned = run(look, { from: 0, to: 1000, held: (t) => ({ lookUp: t < 490 }) });
  // 2 from the glide and (0.48333 - 0.25 - 0.05) × 60 from the turn up to
  // the last frame that saw it held, at 29 frames.
  assert.ok(Math.abs(turned.total - (2 + ((29 * FRAME_MS) / 1000 - 0.3) * 60)) < 1e-9, `${turned.total}`);
  look.release('lookUp', 1000, 60);
  assert.equal(run(look, { from: 1000, to: 1100 }).total, 0);
});

test('smooth mode turns at the speed from the start, up minus down', () => {
  const look = new KeyLook();
  look.press('lookDown', 0, 0);
  const down = run(look, { from: 0, to: 500 - FRAME_MS / 2, step: 0, rate: 30, held: () => ({ lookDown: true }) });
  assert.ok(Math.abs(down.total + 15) < 1e-9);
  const both = run(look, { from: 500, to: 600, step: 0, rate: 30, held: () => ({ lookDown: true, lookUp: true }) });
  assert.equal(both.total, 0);
});

test('looking ahead cancels the glides and eases the pitch to level in 120 ms', () => {
  const look = new KeyLook();
  look.press('lookUp', 0, 5);
  run(look, { from: 0, to: 40, held: () => ({ lookUp: true }) });
  look.center(50, 20);
  const eased = run(look, { from: 50, to: 130, held: () => ({ lookUp: true }) });
  assert.ok(eased.total < -10 && eased.total > -20, `part of the way: ${eased.total}`);
  const rest = run(look, { from: 130 + FRAME_MS, to: 400, held: () => ({ lookUp: true }) });
  assert.ok(Math.abs(eased.total + rest.total + 20) < 1e-9, 'back to level, the held key no longer turns');
});
