// What a new sign-in resets, and whom it tells.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SocialState } from '../../../../../web/src/app/client/socialState.js';

const EMPTY = { id: '', name: '', banner: '', startsAt: 0, endsAt: 0 };
const banner = { type: 'seasonBanner', flags: 1, id: 's4', name: 'Season of Ash', banner: 'ash.png', startsAt: 100, endsAt: 900 };

test('a sign-in empties a shown season banner and tells the season listeners; an empty one is left untold', () => {
  const s = new SocialState();
  const told = [];
  s.onSeason((season) => told.push(season));
  s.resetForSignIn();
  assert.deepEqual(told, [], 'nothing changed, nobody told');

  s.track(banner);
  assert.equal(told.at(-1).id, 's4');
  s.resetForSignIn();
  assert.deepEqual(s.season, EMPTY);
  assert.equal(told.length, 2);
  assert.deepEqual(told.at(-1), EMPTY, 'the listeners learn the banner is gone');
  s.resetForSignIn();
  assert.equal(told.length, 2);
});
