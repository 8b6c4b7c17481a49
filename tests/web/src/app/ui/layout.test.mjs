import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  usableLayout, control, numberedControls, panel, textAt, textsIn, alignParts, textPlacement, zIndexOf, stageFit, sliceInsets, modeSlots, rectOf,
} from '../../../../../web/src/app/ui/layout.js';

const layout = {
  controls: [{ id: 'slot-10' }, { id: 'slot-2' }, { id: 'slot-x' }, { id: 'slotty-1' }, { id: 'back', label: 'Back' }],
  layers: [],
  text: [
    { text: 'low right', anchor: [200, 90] },
    { text: 'title', anchor: [332, 24] },
    { text: 'low left', anchor: [100, 90] },
    { text: 'outside', anchor: [500, 300] },
  ],
  panels: [{ id: 'list', textSafeRect: [10, 10, 100, 100] }],
};

test('a layout is usable only with control, layer and text lists', () => {
  assert.equal(usableLayout(layout), true);
  for (const bad of [null, {}, { controls: [], layers: [] }, { controls: {}, layers: [], text: [] }]) assert.equal(usableLayout(bad), false);
});

test('look-ups find controls, numbered controls in number order, panels and texts', () => {
  assert.equal(control(layout, 'back').label, 'Back');
  assert.equal(control(layout, 'nope'), null);
  assert.deepEqual(numberedControls(layout, 'slot').map((c) => c.id), ['slot-2', 'slot-10']);
  assert.equal(panel(layout, 'list').textSafeRect[2], 100);
  assert.equal(textAt(layout, 332.5, 23.5).text, 'title');
  assert.equal(textAt(layout, 332.7, 24), null);
  assert.deepEqual(textsIn(layout, [0, 0, 400, 100]).map((t) => t.text), ['title', 'low left', 'low right']);
});

test('rectangles read from lists and objects alike', () => {
  assert.deepEqual(rectOf([1, 2, 3, 4]), [1, 2, 3, 4]);
  assert.deepEqual(rectOf({ x: 1, y: 2, w: 3, h: 4 }), [1, 2, 3, 4]);
  assert.deepEqual(rectOf({ x: 1, y: 2, width: 3, height: 4 }), [1, 2, 3, 4]);
  assert.equal(rectOf('1,2'), null);
});

test('alignment codes place text at its anchor', () => {
  const cases = [
    [undefined, -0, -50, 'left'], ['lm', 0, -50, 'left'], ['mm', -50, -50, 'center'], ['mt', -50, 0, 'center'],
    ['rt', -100, 0, 'right'], ['centre', -50, -50, 'center'], ['right', -100, -50, 'right'], ['lt', 0, 0, 'left'],
  ];
  for (const [code, tx, ty, textAlign] of cases) {
    const p = textPlacement(code);
    assert.equal(p.tx === 0 ? 0 : p.tx, tx === -0 ? 0 : tx, String(code));
    assert.equal(p.ty, ty, String(code));
    assert.equal(p.textAlign, textAlign, String(code));
  }
  assert.deepEqual(alignParts('xx'), { h: 'l', v: 'm' });
  assert.equal(zIndexOf(2.26), 23);
});

test('the canvas scales by 2 on 1280 × 960 and by 2.25 on 1920 × 1080 with the wide band', () => {
  const a = stageFit({ innerWidth: 1280, innerHeight: 960 });
  assert.equal(a.scale, 2);
  assert.equal(a.left, 0);
  assert.equal(a.top, 0);
  const b = stageFit({ innerWidth: 1920, innerHeight: 1080, wideWidth: 640 * 4 / 3 });
  assert.equal(b.scale, 2.25);
  assert.equal(b.left, 240);
  assert.ok(Math.abs(b.wide.left) < 1e-9);
  assert.ok(Math.abs(b.wide.width - 1920) < 1e-9);
  assert.equal(b.wide.height, 1080);
});

test('room kept at the right narrows the canvas, up to half the window', () => {
  const beside = stageFit({ innerWidth: 1280, innerHeight: 800, room: 370 });
  assert.equal(beside.room, 370);
  assert.equal(beside.width, 910);
  assert.equal(beside.scale, 910 / 640);
  assert.equal(beside.left, 0);
  assert.ok(beside.left + 640 * beside.scale <= 1280 - 370);
  const capped = stageFit({ innerWidth: 800, innerHeight: 600, room: 700 });
  assert.equal(capped.room, 400);
  assert.equal(capped.scale, 400 / 640);
  assert.equal(stageFit({ innerWidth: 1280, innerHeight: 800 }).room, 0);
});

test('the visual viewport narrows the usable size; a zero-width one is ignored', () => {
  const zoomed = stageFit({ innerWidth: 1280, innerHeight: 960, viewport: { width: 320, height: 480, scale: 2 } });
  assert.equal(zoomed.width, 640);
  assert.equal(zoomed.scale, 1);
  assert.equal(stageFit({ innerWidth: 640, innerHeight: 480, viewport: { width: 0, height: 0, scale: 1 } }).scale, 1);
});

test('nine-slice insets are capped at 49 percent', () => {
  assert.deepEqual(sliceInsets(10, 100, 40), { vertical: 25, horizontal: 10 });
  assert.deepEqual(sliceInsets(30, 40, 40), { vertical: 49, horizontal: 49 });
});

test('interface-mode plates share the span with 4 px gaps', () => {
  const slots = modeSlots([100, 400, 80, 20], [200, 400, 80, 20], 3);
  assert.equal(slots[0][0], 84);
  const end = slots[2][0] + slots[2][2];
  assert.ok(Math.abs(end - 280) < 1e-9);
  assert.ok(Math.abs(slots[1][0] - (slots[0][0] + slots[0][2] + 4)) < 1e-9);
  assert.deepEqual([slots[1][1], slots[1][3]], [400, 20]);
});
