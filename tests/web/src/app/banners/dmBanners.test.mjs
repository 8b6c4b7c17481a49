// Private-message banners: the shortening rule, the two-banner limit, the
// timers, the preference, and text that stays text.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { installFakeDom } from '../fakeDom.mjs';
import { DmBanners, bannerText } from '../../../../../web/src/app/banners/dmBanners.js';
import { setDmBanners } from '../../../../../web/src/app/display/displayPrefs.js';

let page;
beforeEach(() => {
  installMemoryStorage();
  page = installFakeDom();
});
afterEach(() => page.remove());

// Timers run by hand.
function fakeTimers() {
  const due = new Map();
  let next = 1;
  return {
    setTimeout: (fn) => { due.set(next, fn); return next++; },
    clearTimeout: (id) => due.delete(id),
    fire: () => { for (const [id, fn] of [...due]) { due.delete(id); fn(); } },
    size: () => due.size,
  };
}

test('the banner text rule', () => {
  const short = 'hello   there\n friend ';
  assert.equal(bannerText(short), 'hello there friend');
  const words = Array.from({ length: 100 }, () => 'a').join(' ');
  const cut = bannerText(words);
  assert.ok(cut.endsWith('…') && cut.length <= 80, cut);
  assert.equal(cut, `${'a '.repeat(38)}a…`, 'cut at the last blank of the first 79 characters');
  const long = `${'x'.repeat(100)} tail`;
  assert.equal(bannerText(long), `${'x'.repeat(79)}…`);
  assert.equal(bannerText('x'.repeat(80)), 'x'.repeat(80));
});

test('a third banner drops the oldest at once; each goes after its time; the list leaves with the last', () => {
  const timers = fakeTimers();
  const banners = new DmBanners(document.body, () => true, timers);
  banners.show('Ann', 'one');
  banners.show('Bob', 'two');
  banners.show('<b>Cy</b>', '<img src=x>');
  assert.equal(banners.count, 2);
  const shown = document.body.querySelectorAll('.dm-banner-from');
  assert.deepEqual([...shown].map((el) => el.textContent), ['DM from Bob', 'DM from <b>Cy</b>']);
  assert.equal(document.body.querySelectorAll('.dm-banner-text')[1].textContent, '<img src=x>');
  assert.equal(timers.size(), 2, 'the dropped banner\'s timer is cancelled');
  timers.fire();
  assert.equal(banners.count, 0);
  assert.equal(document.body.querySelectorAll('.dm-banners').length, 0);
});

test('nothing shows while the preference is off, and turning it off clears the banners', () => {
  const timers = fakeTimers();
  const banners = new DmBanners(document.body, undefined, timers);
  assert.ok(banners.show('Ann', 'hi'));
  setDmBanners(false);
  assert.equal(banners.count, 0);
  assert.equal(banners.show('Ann', 'again'), undefined);
  setDmBanners(true);
  banners.dispose();
});
