import { test } from 'node:test';
import assert from 'node:assert/strict';

import { installMemoryStorage } from '../memoryStorage.mjs';
import { onPopupLength, popupLength, popupLengths, setPopupLength } from '../../../../../web/src/app/display/popupLength.js';

const storage = installMemoryStorage();

test('the four choices with their labels', () => {
  assert.deepEqual(popupLengths.map((p) => [p.id, p.label, p.factor]), [
    ['shorter', 'Shorter', 0.5], ['default', 'Default', 1], ['longer', 'Longer', 2], ['longest', 'Much longer', 3],
  ]);
});

test('stored under vq.featPopups, "default" removing the key, every listener told', () => {
  const heard = [];
  const stop = onPopupLength((id) => heard.push(id));
  assert.equal(popupLength(), 'default');
  setPopupLength('longest');
  assert.equal(storage.items.get('vq.featPopups'), 'longest');
  assert.equal(popupLength(), 'longest');
  setPopupLength('default');
  assert.equal(storage.items.has('vq.featPopups'), false);
  setPopupLength('forever');
  assert.equal(popupLength(), 'default');
  stop();
  setPopupLength('shorter');
  assert.deepEqual(heard, ['longest', 'default']);
  setPopupLength('default');
});

test('an unknown stored value counts as "default"', () => {
  storage.items.set('vq.featPopups', 'forever');
  assert.equal(popupLength(), 'default');
  storage.items.delete('vq.featPopups');
});

test('failing storage reads the default and does not throw', () => {
  storage.broken = true;
  try {
    assert.equal(popupLength(), 'default');
    assert.doesNotThrow(() => setPopupLength('longer'));
  } finally {
    storage.broken = false;
  }
});

test("the cards follow the server's timing and the setting as they are now", async () => {
  const { settingTiming } = await import('../../../../../web/src/app/feats/featToasts.js');
  const client = { featTiming: { toastSec: 2, levelUpSec: 5, maxStacked: 2 } };
  const timing = settingTiming(client);
  assert.deepEqual(timing(), { featMs: 2000, levelMs: 5000, stack: 2 });
  setPopupLength('longer');
  client.featTiming = { toastSec: 3, levelUpSec: 5, maxStacked: 4 };
  assert.deepEqual(timing(), { featMs: 6000, levelMs: 10000, stack: 4 });
  assert.deepEqual(settingTiming()(), { featMs: 8000, levelMs: 14000, stack: 3 });
  setPopupLength('default');
});
