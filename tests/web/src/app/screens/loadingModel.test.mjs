import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadingView, isStalled, tipText } from '../../../../../web/src/app/screens/loadingModel.js';
import { LOADING_TIPS } from '../../../../../web/src/app/screens/loadingTips.js';
import { goLabelFor, enterLabelFor, loginFlag } from '../../../../../web/src/app/screens/signInTexts.js';

test('the loading line shows the label and percentage, "Ready" when finished', () => {
  assert.deepEqual(loadingView({ label: 'Loading map…', progress: 0.054 }), { fraction: 0.054, line: 'Loading map… 5%' });
  assert.deepEqual(loadingView({ progress: 1.7 }), { fraction: 1, line: 'Loading… 100%' });
  assert.deepEqual(loadingView({ finished: true, progress: 0.2, label: 'Joining…' }), { fraction: 1, line: 'Ready 100%' });
  assert.equal(loadingView({ progress: -1 }).fraction, 0);
});

test('a stall counts during map and textures only', () => {
  const base = { changedAt: 0, now: 10000, stallMs: 10000 };
  assert.equal(isStalled({ ...base, stage: 'map' }), true);
  assert.equal(isStalled({ ...base, stage: 'textures', now: 9999 }), false);
  assert.equal(isStalled({ ...base, stage: undefined }), true);
  assert.equal(isStalled({ ...base, stage: 'joining' }), false);
  assert.equal(isStalled({ ...base, stage: 'joining', stalled: true }), false);
  assert.equal(isStalled({ ...base, stage: 'map', stalled: false }), false);
  assert.equal(isStalled({ ...base, stage: 'map', stalled: true, now: 1 }), true);
});

test('tips wrap around the list of six', () => {
  assert.equal(tipText(0), LOADING_TIPS[0]);
  assert.equal(tipText(7), LOADING_TIPS[1]);
  assert.equal(tipText(-1), LOADING_TIPS[5]);
  assert.ok(LOADING_TIPS.includes(tipText()));
});

test('sign-in labels and the login flag', () => {
  assert.equal(goLabelFor('Signed out after 30 minutes of inactivity.'), 'Sign back in');
  assert.equal(goLabelFor('Signed out after 1 minute of inactivity.'), 'Sign back in');
  assert.equal(goLabelFor('Signed out.'), 'Sign in');
  assert.equal(enterLabelFor(''), 'Enter');
  assert.deepEqual(loginFlag('?login=cancelled', '', true), { strip: true, message: 'Discord sign-in was cancelled.', error: false });
  assert.deepEqual(loginFlag('?login=cancelled', 'Signed out.', false), { strip: true, message: 'Signed out.', error: false });
  assert.deepEqual(loginFlag('?login=ok', '', true), { strip: true, message: '', error: true });
  assert.deepEqual(loginFlag('', 'x', true), { strip: false, message: 'x', error: true });
});
