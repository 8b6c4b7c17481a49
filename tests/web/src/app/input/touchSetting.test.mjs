// The touch setting: stored forms, the address flag and the root's class.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { freshPageEachTest } from '../memoryStorage.mjs';

const local = freshPageEachTest();
afterEach(() => {
  delete globalThis.location;
});
const T = () => import('../../../../../web/src/app/input/touchSetting.js');

test('"auto" is the key\'s absence and any other stored value reads as auto', async () => {
  const t = await T();
  for (const [stored, read] of [[undefined, 'auto'], ['on', 'on'], ['off', 'off'], ['yes', 'auto']]) {
    if (stored === undefined) local.storage.items.delete('vq.touch');
    else local.storage.items.set('vq.touch', stored);
    assert.equal(t.touchSetting(), read, String(stored));
  }
  const heard = [];
  const off = t.onTouchChange((on) => heard.push(on));
  t.setTouchSetting('on');
  assert.equal(local.storage.items.get('vq.touch'), 'on');
  assert.equal(document.documentElement.classList.contains('touch-ui'), true);
  t.setTouchSetting('auto');
  assert.equal(local.storage.items.has('vq.touch'), false);
  off();
  assert.deepEqual(heard, [true, false]);
});

test('the "touch" address flag turns touch on even with the setting off', async () => {
  const t = await T();
  local.storage.items.set('vq.touch', 'off');
  globalThis.location = { search: '?touch' };
  assert.equal(t.touchEnabled(), true);
  globalThis.location = { search: '?other=1' };
  assert.equal(t.touchEnabled(), false);
});
