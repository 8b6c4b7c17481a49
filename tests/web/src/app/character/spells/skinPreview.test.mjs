import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../../fakeDom.mjs';
import { SkinPreview, previewFrame } from '../../../../../../web/src/app/character/spells/skinPreview.js';

// A decoded frame of `w` × `h` whose content (cw × ch at ox, oy) is one
// colour at one alpha.
function frame(w, h, ox, oy, cw, ch, [r, g, b, a]) {
  const word = ((a << 24) | (b << 16) | (g << 8) | r) >>> 0;
  return { levels: [{ w, h, ox, oy, cw, ch, rgba: new Uint32Array(cw * ch).fill(word) }] };
}

// A pack library holding one skin's parts; `missing` frames answer nothing.
function library(parts, { missing = new Set(), frameMs } = {}) {
  const wanted = [];
  return {
    wanted,
    want: (key) => wanted.push(key),
    count: (key, part) => (key === 'ember' ? parts[part]?.length ?? 0 : 0),
    frame: (key, part, n) => (missing.has(`${part}${n}`) ? undefined : parts[part]?.[Math.min(n, parts[part].length - 1)]),
    pack: () => ({ index: { parts: { impact: { frameMs } } } }),
  };
}

const square = (x, y, w, h) => {
  const side = Math.max(w, h) * 1.12;
  return { x: x + w / 2 - side / 2, y: y + h / 2 - side / 2, w: side, h: side };
};
const near = (a, b) => {
  for (const k of ['x', 'y', 'w', 'h']) assert.ok(Math.abs(a[k] - b[k]) < 1e-9, `${k}: ${a[k]} vs ${b[k]}`);
};

test('the impact is framed on its brightest frame, the flight on the union of its frames', (t) => {
  const page = installFakeDom();
  t.after(() => page.remove());
  const impact = [
    frame(64, 64, 28, 28, 8, 8, [255, 255, 255, 255]), // small and white: 64 × 255
    frame(64, 64, 0, 0, 64, 64, [20, 20, 20, 40]), // the whole frame, faint
    frame(64, 64, 16, 8, 32, 24, [255, 128, 0, 255]), // middling size, bright: the most light
  ];
  const flight = [frame(32, 32, 4, 10, 8, 6, [255, 0, 0, 255]), frame(32, 32, 14, 2, 10, 20, [255, 0, 0, 255])];
  const lib = library({ impact, flight });
  const preview = new SkinPreview(64, '', { library: lib, frame: () => 1 });
  preview.show('ember', 'Ember: its flight and its impact');
  assert.deepEqual(lib.wanted, ['ember'], 'showing asks for the skin\'s pack by its art');
  near(preview.boxOf('impact'), square(16, 8, 32, 24));
  near(preview.boxOf('flight'), square(4, 2, 20, 20));
  assert.equal(preview.el.getAttribute('aria-label'), 'Ember: its flight and its impact');
  assert.equal(preview.el.width, 2 * 64 + 8);
  assert.equal(preview.el.height, 64);
});

test('while a frame is missing the first frame\'s size stands in, and is not kept', (t) => {
  const page = installFakeDom();
  t.after(() => page.remove());
  const impact = [frame(48, 40, 0, 0, 4, 4, [9, 9, 9, 255]), frame(48, 40, 10, 10, 20, 10, [255, 255, 255, 255])];
  const missing = new Set(['impact1']);
  const preview = new SkinPreview(64, '', { library: library({ impact, flight: impact }, { missing }), frame: () => 1 });
  preview.show('ember');
  assert.deepEqual(preview.boxOf('impact'), { x: 0, y: -4, w: 48, h: 48 }, 'the first frame\'s whole size, squared');
  missing.clear();
  near(preview.boxOf('impact'), square(10, 10, 20, 10));
});

test('the flight loops; the impact plays once and holds its last frame for three frame times', () => {
  const table = [
    // [part, count, frame time, age, frame]
    ['flight', 4, 80, 0, 0],
    ['flight', 4, 80, 319, 3],
    ['flight', 4, 80, 320, 0],
    ['particles', 3, 0, 250, 0], // no frame time: 80 ms
    ['impact', 4, 80, 319, 3],
    ['impact', 4, 80, 320, 3],
    ['impact', 4, 80, 559, 3],
    ['impact', 4, 80, 560, 0],
    ['impact', 4, 50, 200, 3],
    ['impact', 0, 80, 10, -1],
  ];
  for (const [part, count, ms, age, want] of table) assert.equal(previewFrame(part, count, ms, age), want, `${part} ${count} ${ms} ${age}`);
});

test('without a library, or with one that fails, a preview shows nothing and never throws', (t) => {
  const page = installFakeDom();
  t.after(() => page.remove());
  const bare = new SkinPreview(32, 'mw-x', { library: null });
  assert.doesNotThrow(() => bare.show('ember', 'Ember'));
  assert.equal(bare.draw(), false);
  assert.equal(bare.boxOf('impact'), undefined);
  page.runFrame(0);

  const broken = {
    want() { throw new Error('no manifest'); },
    count() { throw new Error('broken'); },
    frame() { throw new Error('broken'); },
  };
  const preview = new SkinPreview(32, '', { library: broken });
  assert.doesNotThrow(() => preview.show('ember'));
  assert.doesNotThrow(() => page.runFrame(16));
  assert.equal(preview.boxOf('flight'), undefined);
  // Nothing shown: the animation stops.
  preview.show(undefined);
  page.runFrame(32);
  assert.equal(page.frames.size, 0);
});

test('an animated preview keeps drawing while on the page, and at most 5 s after show while not', (t) => {
  const page = installFakeDom();
  t.after(() => page.remove());
  let now = 0;
  const impact = [frame(8, 8, 0, 0, 8, 8, [200, 200, 200, 255])];
  const preview = new SkinPreview(32, '', { library: library({ impact, flight: impact }), now: () => now });
  preview.show('ember');
  now = 4000;
  assert.equal(page.runFrame(now), 1);
  assert.equal(page.frames.size, 1, 'still within 5 s: asks for another frame');
  now = 5001;
  page.runFrame(now);
  assert.equal(page.frames.size, 0, 'off the page past 5 s: stops');
  document.body.appendChild(preview.el);
  preview.show('ember');
  now = 60000;
  page.runFrame(now);
  assert.equal(page.frames.size, 1, 'on the page it keeps going');
});

test('a still preview waits for the library to say its skin arrived, then draws again', (t) => {
  const page = installFakeDom();
  t.after(() => page.remove());
  const listeners = new Set();
  const lib = {
    ...library({}),
    addReadyListener: (fn) => {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
  };
  let now = 0;
  const preview = new SkinPreview(32, '', { library: lib, now: () => now });
  document.body.appendChild(preview.el);
  preview.show('ember', 'Ember', false);
  assert.equal(page.runFrame(0), 1);
  assert.equal(page.frames.size, 0, 'nothing to draw yet, and no polling');
  for (const fn of listeners) fn('frost');
  assert.equal(page.frames.size, 0, 'another skin is no news');
  for (const fn of listeners) fn('ember');
  assert.equal(page.frames.size, 1, 'its own skin draws again');
  preview.el.remove();
  now = 6000;
  page.runFrame(now);
  assert.equal(listeners.size, 0, 'off the page it stops listening');
});
