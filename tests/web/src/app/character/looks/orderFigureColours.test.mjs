import { test } from 'node:test';
import assert from 'node:assert/strict';
import { orderFigureRamp, paintOrderColours } from '../../../../../../web/src/app/character/looks/orderFigureColours.js';
import { orders } from '../../../../../../web/engine/src/game/matches/ordersTable.js';

const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
const level = (ramp, n) => [...ramp.subarray(3 * n, 3 * n + 3)];
const order = (name) => orders.find((o) => o.name === name);

test('each order palette ramps from dark through its primary colour to its glow; the moon palette is Moon Veil', () => {
  // The palette keys are the preview's, not the orders' own keys ("moon" is
  // the order keyed "veil").
  for (const [palette, name] of [['cinder', 'Cinder Vow'], ['moon', 'Moon Veil'], ['reed', 'Reed Vigil']]) {
    const ramp = orderFigureRamp(palette);
    const o = order(name);
    assert.equal(ramp.length, 48, palette);
    assert.deepEqual(level(ramp, 5), rgb(o.dark), `${palette}: level 5 is the dark colour`);
    assert.deepEqual(level(ramp, 10), rgb(o.primary), `${palette}: level 10, the robe's, is the primary colour`);
    assert.deepEqual(level(ramp, 13), rgb(o.light), `${palette}: level 13 is the light colour`);
    assert.deepEqual(level(ramp, 15), rgb(o.glow), `${palette}: level 15 is the glow`);
    const sum = (n) => level(ramp, n).reduce((a, b) => a + b, 0);
    for (let n = 1; n < 16; n++) assert.ok(sum(n) >= sum(n - 1), `${palette}: level ${n} is no darker than level ${n - 1}`);
    assert.ok(sum(0) < sum(5), `${palette}: level 0 is darker than the dark colour`);
  }
  assert.notDeepEqual(level(orderFigureRamp('cinder'), 10), level(orderFigureRamp('moon'), 10));
});

test('painting through the order mask: masked pixels take their level, the rest and every alpha stay; neutral paints nothing', () => {
  // Four pixels: the robe at level 10, the robe's shade between levels 6
  // and 7, a black (unmasked) hand, and a transparent corner.
  const figure = () => Uint8ClampedArray.from([
    61, 90, 128, 255,
    40, 60, 90, 200,
    217, 167, 126, 255,
    0, 0, 0, 0,
  ]);
  const mask = Uint8ClampedArray.from([
    255, 170, 0, 255,
    255, 110, 0, 255,
    0, 0, 0, 255,
    0, 0, 0, 0,
  ]);
  const cinder = orderFigureRamp('cinder');
  const pixels = figure();
  assert.equal(paintOrderColours(pixels, mask, 'cinder'), true);
  assert.deepEqual([...pixels.subarray(0, 4)], [...rgb(order('Cinder Vow').primary), 255]);
  const t = 110 / 17 - 6;
  assert.deepEqual([...pixels.subarray(4, 8)], [0, 1, 2].map((c) => Math.round(cinder[18 + c] * (1 - t) + cinder[21 + c] * t)).concat(200));
  assert.deepEqual([...pixels.subarray(8)], [...figure().subarray(8)], 'unmasked pixels keep their colours');
  for (const palette of ['neutral', 'veil', '', undefined]) {
    const plain = figure();
    assert.equal(paintOrderColours(plain, mask, palette), false, String(palette));
    assert.deepEqual(plain, figure(), `${palette}: the figure keeps its own colours`);
    assert.equal(orderFigureRamp(palette), undefined);
  }
});
