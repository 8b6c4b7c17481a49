import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dialogGeometry } from '../../../../../../web/src/app/ui/dialogs/dialog.js';
import { pagedSlot } from '../../../../../../web/src/app/ui/dialogs/overlay.js';

test('a dialog without layout hints uses the default panel, anchors and button line', () => {
  const g = dialogGeometry({ controls: [], layers: [], text: [] });
  assert.deepEqual(g.panel, [120, 150, 400, 180]);
  assert.deepEqual(g.title.anchor, { x: 134, y: 168 });
  assert.equal(g.title.maxWidth, 340);
  // Body from 49 below less 0.7 × 12, to 34 above the bottom less 6.
  assert.ok(Math.abs(g.body.rect[1] - (199 - 8.4)) < 1e-9);
  assert.equal(g.body.rect[0], 138);
  assert.equal(g.body.rect[2], 520 - 16 - 138);
  assert.ok(Math.abs(g.body.rect[1] + g.body.rect[3] - 290) < 1e-9);
});

test('the dialog layout gives the title and body styles and the button line', () => {
  const g = dialogGeometry({
    controls: [{ id: 'primary', hitRect: [400, 280, 90, 20] }, { id: 'cancel', hitRect: [300, 276, 90, 20] }],
    layers: [{ kind: 'panel', file: 'layers/dialog-panel.png', rect: [100, 100, 440, 200] }],
    text: [{ text: 'Body', anchor: [120, 150], size: 11 }, { text: 'Title', anchor: [116, 120], size: 15, color: '#111111' }, { text: 'Far', anchor: [10, 10] }],
  });
  assert.deepEqual(g.title.anchor, { x: 116, y: 120 });
  assert.equal(g.title.size, 15);
  assert.equal(g.title.colour, '#111111');
  assert.equal(g.body.size, 11);
  assert.ok(Math.abs(g.body.rect[1] + g.body.rect[3] - 270) < 1e-9);
});

test('a body squeezed by its buttons stays 14 high', () => {
  const g = dialogGeometry({ controls: [{ id: 'primary', hitRect: [400, 190, 90, 20] }], layers: [], text: [] });
  assert.equal(g.body.rect[3], 14);
});

test('the paged panel sits in its slot, scaled by at least 1', () => {
  const s = pagedSlot({ scale: 3, left: 100, top: 0 });
  assert.deepEqual(s, { left: 160, top: 156, width: 900, height: 621, scale: 2 });
  assert.equal(pagedSlot({ scale: 1, left: 0, top: 0 }).scale, 1);
});
