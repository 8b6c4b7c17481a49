// The arena HUD's stored settings as the arena and the settings screens
// read them: defaults, what is kept, and who is told.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { memoryStorageEachTest } from '../memoryStorage.mjs';
import { feedbackSettings } from '../../../../../web/src/app/display/arenaHudSettings.js';

const local = memoryStorageEachTest();

test('the feedback settings default, store and tell their listeners', () => {
  assert.deepEqual(feedbackSettings.read(), {
    damageFlash: true, banners: true, hitMarker: true, killBanners: true, hitSound: false, hitText: false, hitTextSize: 'medium',
  });
  const heard = [];
  const off = feedbackSettings.onChange((r) => heard.push(r.hitText));
  feedbackSettings.set('hitText', true);
  feedbackSettings.set('hitTextSize', 'huge');
  off();
  assert.deepEqual(heard, [true, true]);
  assert.equal(local.storage.getItem('vq.hud.hitText'), '1');
  assert.equal(feedbackSettings.read().hitTextSize, 'medium');
});
