import { test } from 'node:test';
import assert from 'node:assert/strict';
import { appleTouchDevice, tipCount, tipOffered } from '../../../../../web/src/app/tavern/homeScreenTipRules.js';

const IPAD = 'Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1';
const MAC = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15';
const LINUX = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Safari/537.36';

test('only iPhone, iPad and iPod, or a Macintosh with several touch points', () => {
  const cases = [
    [IPAD, 5, true], ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', 5, true], ['Mozilla/5.0 (iPod touch; CPU iPhone OS 12_0)', 0, true],
    [MAC, 5, true], [MAC, 1, false], [MAC, 0, false], [LINUX, 10, false], [undefined, 0, false],
  ];
  for (const [ua, touch, want] of cases) assert.equal(appleTouchDevice(ua, touch), want, `${ua} with ${touch}`);
});

test('the stored count: showings so far, "x" once closed, anything else none', () => {
  assert.deepEqual([null, '', '0', '2', 'x', 'junk', '-3', '1.5'].map(tipCount), [0, 0, 0, 2, 'x', 0, 0, 1]);
});

test('offered while fewer than three showings, once a page load, never stand-alone or after closing', () => {
  const base = { userAgent: IPAD, maxTouchPoints: 5, standalone: false, stored: null, shownThisLoad: false };
  const cases = [
    [{}, true],
    [{ stored: '1' }, true],
    [{ stored: '2' }, true],
    [{ stored: '3' }, false],
    [{ stored: '7' }, false],
    [{ stored: 'x' }, false],
    [{ shownThisLoad: true }, false],
    [{ standalone: true }, false],
    [{ userAgent: LINUX }, false],
  ];
  for (const [change, want] of cases) assert.equal(tipOffered({ ...base, ...change }), want, JSON.stringify(change));
});
