// The gamepad dead zones over a memory storage.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../memoryStorage.mjs';

let storage;
let fresh = 0;
beforeEach(() => {
  storage = installMemoryStorage();
});
// Each test gets modules that have not yet read the storage.
const load = (name) => import(`../../../../../web/src/app/input/${name}?fresh=${++fresh}`);

test('dead zones read whole percentages, keep defaults for unusable values and store only non-defaults', async () => {
  const cases = [
    [undefined, { left: 0.2, right: 0.2, trigger: 0.35 }],
    ['not json', { left: 0.2, right: 0.2, trigger: 0.35 }],
    ['[10,20]', { left: 0.2, right: 0.2, trigger: 0.35 }],
    ['{"left":70,"right":12.5,"trigger":"30"}', { left: 0.2, right: 0.13, trigger: 0.35 }],
    ['{"left":0,"right":50,"trigger":-1}', { left: 0, right: 0.5, trigger: 0.35 }],
  ];
  for (const [item, expected] of cases) {
    storage = installMemoryStorage();
    if (item !== undefined) storage.items.set('vq.pad.deadzones', item);
    assert.deepEqual((await load('padDeadZones.js')).padDeadZones(), expected, `item ${item}`);
  }
  const pad = await load('padDeadZones.js');
  assert.deepEqual(pad.savePadDeadZones(0.9, 0.123, -1), { left: 0.5, right: 0.12, trigger: 0 });
  assert.deepEqual(JSON.parse(storage.items.get('vq.pad.deadzones')), { left: 50, right: 12, trigger: 0 });
  assert.deepEqual(pad.padDeadZones(), { left: 0.5, right: 0.12, trigger: 0 });
  pad.savePadDeadZones(0.2, 0.2, 0.35);
  assert.equal(storage.items.has('vq.pad.deadzones'), false);
  pad.savePadDeadZones(0.3, 0.3, 0.3);
  assert.deepEqual(pad.resetPadDeadZones(), { left: 0.2, right: 0.2, trigger: 0.35 });
  assert.equal(storage.items.has('vq.pad.deadzones'), false);
});
