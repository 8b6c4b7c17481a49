// The crosshair's stored forms, its geometry and the properties it puts on
// the page's root.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { freshPageEachTest } from '../memoryStorage.mjs';

const local = freshPageEachTest();
let fresh = 0;
const load = () => import(`../../../../../web/src/app/display/crosshair.js?fresh=${++fresh}`);

test('crosshair geometry by size, an unlisted size counting as 1', async () => {
  const { crosshairGeometry } = await load();
  const table = [
    [0.5, { stroke: 1, length: 7, offset: 3, margin: -3, outline: 1 }],
    [1.5, { stroke: 3, length: 21, offset: 9, margin: -10, outline: 2 }],
    [1, { stroke: 2, length: 14, offset: 6, margin: -7, outline: 1 }],
    [7, { stroke: 2, length: 14, offset: 6, margin: -7, outline: 1 }],
  ];
  for (const [size, geometry] of table) assert.deepEqual(crosshairGeometry(size), geometry, String(size));
});

test('stored forms: none or "default" is the order colour, "original" the old look', async () => {
  const x = await load();
  const table = [
    [undefined, 'team'], ['default', 'team'], ['original', 'default'], ['red', 'red'], ['purple', 'team'],
  ];
  for (const [stored, colour] of table) {
    if (stored === undefined) local.storage.items.delete('vq.crosshair.colour');
    else local.storage.items.set('vq.crosshair.colour', stored);
    assert.equal(x.crosshairSettings().colour, colour, String(stored));
  }
  local.storage.items.set('vq.crosshair.size', '');
  assert.equal(x.crosshairSettings().size, 1);
});

test('saving only a size never writes a colour; choosing the old look stores "original"', async () => {
  const x = await load();
  const heard = [];
  x.onCrosshairChange((s) => heard.push(s));
  x.saveCrosshair({ size: 1.5 });
  assert.equal(local.storage.items.has('vq.crosshair.colour'), false);
  assert.equal(local.storage.items.get('vq.crosshair.size'), '1.5');
  x.saveCrosshair({ colour: 'default' });
  assert.equal(local.storage.items.get('vq.crosshair.colour'), 'original');
  assert.deepEqual(x.crosshairSettings(), { colour: 'default', size: 1.5 });
  assert.deepEqual(heard, [{ colour: 'team', size: 1.5 }, { colour: 'default', size: 1.5 }]);
});

test('the order colour only for an order of a team match; fixed colours with their outline', async () => {
  const x = await load();
  const root = document.documentElement;
  x.setCrosshairTeam({ team: 2, ffa: true });
  x.applyCrosshair({ colour: 'team', size: 1 });
  assert.equal(root.style.getPropertyValue('--xh-fill'), '');
  x.setCrosshairTeam({ team: 2, ffa: false });
  x.applyCrosshair({ colour: 'team', size: 1 });
  assert.equal(root.style.getPropertyValue('--xh-fill'), 'var(--vq-view-team-argent)');
  assert.equal(root.style.getPropertyValue('--xh-len'), '');
  x.applyCrosshair({ colour: 'black', size: 2 });
  assert.equal(root.style.getPropertyValue('--xh-fill'), '#000000');
  assert.equal(root.style.getPropertyValue('--xh-len'), '28px');
  assert.equal(root.style.getPropertyValue('--xh-edge'), 'rgba(255, 255, 255, 0.8)');
  assert.equal(root.style.getPropertyValue('--xh-edge-width'), '2px');
  x.applyCrosshair({ colour: 'default', size: 1 });
  for (const name of ['--xh-len', '--xh-fill', '--xh-opacity', '--xh-edge', '--xh-edge-width']) assert.equal(root.style.getPropertyValue(name), '', name);
});
