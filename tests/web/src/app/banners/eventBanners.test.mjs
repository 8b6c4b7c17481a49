// The event banners' redraws (the half-minute clock and the server's news)
// wait while the player holds a button on the banner, and are drawn once
// after the release.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../fakeDom.mjs';
import { handTimers } from '../handTimers.mjs';
import { SeasonBanner } from '../../../../../web/src/app/banners/eventBanners.js';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => page.remove());

const HOUR = 3_600_000;
const turn = () => new Promise((r) => setTimeout(r, 0));

test('the season banner\'s clock and news wait under a press on it, and are drawn after the release', async () => {
  let now = 0;
  const heard = new Set();
  const client = {
    season: { id: 3, name: 'Frost', banner: 'Winter rules', endsAt: (50 * HOUR) / 1000 },
    now: () => now,
    onSeason: (fn) => { heard.add(fn); return () => heard.delete(fn); },
  };
  const timers = handTimers();
  const banner = SeasonBanner(client, undefined, { timers, timeZone: 'UTC' });
  document.body.append(banner.el);
  const stop = banner.start();
  const left = () => banner.el.querySelector('.season-left').textContent;
  const name = () => banner.el.querySelector('.season-name').textContent;
  const before = left();

  banner.el.dispatchEvent(Object.assign(new Event('pointerdown'), { bubbles: true }));
  now = 30 * HOUR;
  timers.advance(30_000);
  client.season = { ...client.season, name: 'Thaw' };
  for (const fn of heard) fn();
  assert.deepEqual([left(), name()], [before, 'Frost'], 'nothing redrawn under the press');

  window.dispatchEvent(new Event('pointerup'));
  await turn();
  assert.notEqual(left(), before);
  assert.equal(name(), 'Thaw');
  stop();
  // Let go: no more redraws.
  client.season = { ...client.season, name: 'Gone' };
  timers.advance(30_000);
  assert.equal(name(), 'Thaw');
});
