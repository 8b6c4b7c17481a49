// Mouse look settings, the look limit and the turn per pixel.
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

test('mouse settings clamp the sensitivity, store all three items and tell the listeners', async () => {
  const m = await load('mouseLook.js');
  assert.deepEqual(m.mouseSettings(), { sensitivity: 1, invertY: false, steepLook: false });
  const heard = [];
  m.onMouseSettings((s) => heard.push(s));
  const saved = m.saveMouseSettings({ sensitivity: 9 });
  assert.equal(saved.sensitivity, 4);
  assert.equal(storage.items.get('vq.mouse.sensitivity'), '4');
  assert.equal(storage.items.get('vq.mouse.invertY'), '0');
  assert.equal(storage.items.get('vq.mouse.steepLook'), '0');
  m.saveMouseSettings({ invertY: true, sensitivity: 0.123 });
  assert.deepEqual(m.mouseSettings(), { sensitivity: 0.2, invertY: true, steepLook: false });
  assert.equal(heard.length, 2);
  storage.items.set('vq.mouse.sensitivity', 'lots');
  assert.equal(m.mouseSettings().sensitivity, 1);
  storage.broken = true;
  assert.deepEqual(m.mouseSettings(), { sensitivity: 1, invertY: false, steepLook: false });
});

test('the look limit: 30 without the steep look, at most 65 with it', async () => {
  const m = await load('mouseLook.js');
  assert.equal(m.effectiveLookLimit(80, true), 65);
  assert.equal(m.effectiveLookLimit(80, false), 30);
  assert.equal(m.effectiveLookLimit(0, true), 30);
  assert.equal(m.effectiveLookLimit(45, true), 45);
  assert.equal(m.steepLookInfo(30).usable, false);
  assert.equal(m.steepLookInfo(30).short, '30° here');
  assert.deepEqual(m.steepLookInfo(80), { usable: true, label: 'Steep look (experimental): look up and down up to 65°', short: 'up to 65°' });
  assert.equal(m.steepLookInfo(undefined).short, 'up to 65°');
  assert.equal(m.steepLookInfo(50).short, 'up to 50°');

  const heard = [];
  m.onMouseSettings((s) => heard.push(s));
  m.setArenaLookLimit(-5);
  assert.equal(m.arenaLookLimit(), 30);
  m.setArenaLookLimit(30);
  assert.equal(heard.length, 1, 'an unchanged limit tells nobody');
  m.setArenaLookLimit(undefined);
  assert.equal(m.arenaLookLimit(), undefined);
  assert.equal(heard.length, 2);
});

test('mouse look turns by 0.0025 per pixel times the sensitivity', async () => {
  const { mouseLook } = await load('mouseLook.js');
  assert.deepEqual(mouseLook(100, 40, { sensitivity: 2, invertY: false }, false), { yaw: 0.5, pitch: -0.2 });
  assert.deepEqual(mouseLook(100, 40, { sensitivity: 2, invertY: true }, false), { yaw: 0.5, pitch: 0.2 });
  assert.equal(mouseLook(100, 40, { sensitivity: 2, invertY: true }, true).pitch, 0);
});
