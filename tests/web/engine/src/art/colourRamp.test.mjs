// Colour ramps: stops on an entry give their own colour, entries between
// two stops lie on the straight line between them (rounded), and a stop
// that falls between two entries still bends the line there.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { colourRamp, hexRgb } from '../../../../../web/engine/src/art/colourRamp.js';

const colours = (ramp) => Array.from({ length: ramp.length / 3 }, (_, i) => [...ramp.subarray(3 * i, 3 * i + 3)]);

test('ramps through their stops, straight between them', () => {
  const cases = [
    {
      why: 'two stops: even steps, rounded',
      stops: [[0, [0, 0, 0]], [1, [255, 100, 10]]],
      length: 5,
      want: [[0, 0, 0], [64, 25, 3], [128, 50, 5], [191, 75, 8], [255, 100, 10]],
    },
    {
      why: 'a middle stop on an entry is that entry; the sides have their own slopes',
      stops: [[0, [0, 0, 0]], [0.5, [200, 0, 40]], [1, [200, 200, 200]]],
      length: 5,
      want: [[0, 0, 0], [100, 0, 20], [200, 0, 40], [200, 100, 120], [200, 200, 200]],
    },
    {
      why: 'a stop between two entries: each takes the line of its own side',
      stops: [[0, [0, 0, 0]], [0.3, [90, 90, 90]], [1, [90, 160, 230]]],
      length: 3,
      want: [[0, 0, 0], [90, 110, 130], [90, 160, 230]],
    },
  ];
  for (const { why, stops, length, want } of cases) {
    const ramp = colourRamp(stops, length);
    assert.equal(ramp.length, 3 * length, why);
    assert.deepEqual(colours(ramp), want, why);
  }
});

test('hex colours, plain and scaled', () => {
  assert.deepEqual(hexRgb('#cc7048'), [0xcc, 0x70, 0x48]);
  assert.deepEqual(hexRgb('#cc7048', 0.5), [102, 56, 36]);
  assert.deepEqual(hexRgb('#000000', 0.45), [0, 0, 0]);
});
