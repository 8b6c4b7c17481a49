import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  isDesktopLocation, callDesktop, desktopSocketUrl, openExternal, postDesktop, linkAction,
  updateBannerWanted, keyboardLockSet, blocksShortcut, confirmLeaveEnabled, readGraphicsWord,
} from '../../../../../web/src/app/services/desktopBridge.js';

// The host's word is asked once per page: each test of it loads a module
// instance of its own.
let instances = 0;
const freshBridge = () => import(`../../../../../web/src/app/services/desktopBridge.js?instance=${++instances}`);

const realFetch = globalThis.fetch;
afterEach(() => {
  globalThis.fetch = realFetch;
  delete globalThis.localStorage;
});

// A fetch that answers from a table and records every call.
function fakeFetch(answer) {
  const calls = [];
  globalThis.fetch = async (url, options) => {
    calls.push({ url, options });
    const { status = 200, body = '{}' } = typeof answer === 'function' ? answer(url, options) : answer;
    if (status === 'network') throw new TypeError('Failed to fetch');
    return new Response(body, { status });
  };
  return calls;
}

test('the desktop edition is recognised by host name or protocol', () => {
  const cases = [
    [{ hostname: 'mwapp.localhost', protocol: 'http:' }, true],
    [{ hostname: 'localhost', protocol: 'mwapp:' }, true],
    [{ hostname: 'play.menhirwarden.net', protocol: 'https:' }, false],
    [{ hostname: 'mwapp.localhost.evil.test', protocol: 'https:' }, false],
  ];
  for (const [loc, desktop] of cases) assert.equal(isDesktopLocation(loc), desktop, JSON.stringify(loc));
});

test('callDesktop asks without caching and gives the JSON answer', async () => {
  const calls = fakeFetch({ body: '{"url":"wss://game.test/ws?wst=abc"}' });
  assert.equal(await desktopSocketUrl(), 'wss://game.test/ws?wst=abc');
  assert.equal(calls[0].url, '/__desktop/ws-url');
  assert.equal(calls[0].options.method, 'POST');
  assert.equal(calls[0].options.cache, 'no-store');
});

test('callDesktop failures carry the host error, else the status', async () => {
  const cases = [
    [{ status: 401, body: '{"error":"Sign in with Discord first."}' }, 'Sign in with Discord first.'],
    [{ status: 500, body: 'not json' }, 'The app could not do that (500).'],
    [{ status: 409, body: '{"error":""}' }, 'The app could not do that (409).'],
    [{ status: 404, body: '[1,2]' }, 'The app could not do that (404).'],
  ];
  for (const [answer, message] of cases) {
    fakeFetch(answer);
    await assert.rejects(callDesktop('sign-in', { method: 'POST' }), { message });
  }
});

test('an unreadable 2xx body counts as an empty object', async () => {
  fakeFetch({ body: '' });
  assert.deepEqual(await callDesktop('info'), {});
});

test('openExternal posts the link as JSON text; a failure answers and logs its cause', async (t) => {
  const warned = t.mock.method(console, 'warn', () => {});
  fakeFetch({ status: 200, body: '{}' });
  assert.equal(await openExternal('https://example.org/ok'), undefined);
  assert.equal(warned.mock.callCount(), 0);
  const calls = fakeFetch({ status: 500, body: '{"error":"Could not open the browser: no display"}' });
  assert.equal(await openExternal('https://example.org/x'), 'Could not open the browser: no display');
  assert.equal(calls[0].url, '/__desktop/open');
  assert.equal(calls[0].options.headers['Content-Type'], 'application/json');
  assert.equal(typeof calls[0].options.body, 'string');
  assert.deepEqual(JSON.parse(calls[0].options.body), { url: 'https://example.org/x' });
  assert.deepEqual(warned.mock.calls.map((c) => c.arguments[0]), ['[links] https://example.org/x was not opened: Could not open the browser: no display']);
  fakeFetch({ status: 'network' });
  assert.ok(await openExternal('https://example.org/y'), 'a host that does not answer is a cause too');
  assert.equal(warned.mock.callCount(), 2);
});

test('postDesktop tells whether the host said yes', async () => {
  fakeFetch({ status: 200 });
  assert.equal(await postDesktop('update/later'), true);
  fakeFetch({ status: 409 });
  assert.equal(await postDesktop('update/restart'), false);
  fakeFetch({ status: 'network' });
  assert.equal(await postDesktop('update/restart'), false);
});

test('which link clicks go outside', () => {
  const origin = 'http://mwapp.localhost';
  const cases = [
    ['/auth/discord', null, 'signIn'],
    ['/how-to-play', '_blank', 'external'],
    ['https://discord.example/invite', null, 'external'],
    ['HTTP://other.example/', null, 'external'],
    ['http://mwapp.localhost/whats-new', null, undefined],
    ['/whats-new', null, undefined],
    ['#top', null, undefined],
    ['mailto:help@example.org', null, undefined],
  ];
  for (const [href, target, action] of cases) assert.equal(linkAction(href, target, origin), action, href);
});

test('the update banner shows once per ready version, never when deferred or in a match', () => {
  const shown = new Set();
  const ready = { state: 'ready', version: '0.1.13', deferred: false };
  assert.equal(updateBannerWanted(ready, false, shown), true);
  assert.equal(updateBannerWanted(ready, true, shown), false);
  assert.equal(updateBannerWanted({ ...ready, deferred: true }, false, shown), false);
  assert.equal(updateBannerWanted({ ...ready, state: 'downloading' }, false, shown), false);
  assert.equal(updateBannerWanted({ ...ready, version: '' }, false, shown), false);
  assert.equal(updateBannerWanted({ state: 'ready', deferred: false }, false, shown), false);
  shown.add('0.1.13');
  assert.equal(updateBannerWanted(ready, false, shown), false);
  assert.equal(updateBannerWanted({ ...ready, version: '0.1.14' }, false, shown), true);
});

test('the keyboard lock set', () => {
  const set = keyboardLockSet(['KeyE', 'Mouse0', 'F11', 'Space'], ['KeyM', 'MetaLeft']);
  assert.deepEqual(set, [...set].sort());
  for (const code of ['Tab', 'Escape', 'KeyW', 'KeyE', 'Space', 'KeyM', 'AltRight']) assert.ok(set.includes(code), code);
  for (const code of ['Mouse0', 'F11', 'MetaLeft']) assert.ok(!set.includes(code), code);
});

test('Ctrl+letter shortcuts are swallowed only while playing, outside text fields', () => {
  const key = (over) => ({ ctrlKey: true, metaKey: false, altKey: false, shiftKey: false, code: 'KeyW', ...over });
  const cases = [
    [key(), true, false, true],
    [key(), false, false, false],
    [key(), true, true, false],
    [key({ shiftKey: true }), true, false, false],
    [key({ altKey: true }), true, false, false],
    [key({ ctrlKey: false, metaKey: true }), true, false, true],
    [key({ code: 'Digit1' }), true, false, false],
    [key({ ctrlKey: false }), true, false, false],
  ];
  for (const [event, playing, editable, blocked] of cases) {
    assert.equal(blocksShortcut(event, playing, editable), blocked, JSON.stringify([event, playing, editable]));
  }
});

test('the leave confirmation is on unless switched off', () => {
  const store = new Map();
  globalThis.localStorage = { getItem: (k) => store.get(k) ?? null, setItem: (k, v) => store.set(k, v) };
  assert.equal(confirmLeaveEnabled(), true);
  store.set('vq.confirmLeave', 'false');
  assert.equal(confirmLeaveEnabled(), false);
  store.set('vq.confirmLeave', 'no');
  assert.equal(confirmLeaveEnabled(), true);
});

test('the host\'s word on its GL: software or hardware with the name, anything else no word', () => {
  const cases = [
    [{ kind: 'software', reason: '', renderer: 'llvmpipe (LLVM 15.0.6, 256 bits)' }, { kind: 'software', renderer: 'llvmpipe (LLVM 15.0.6, 256 bits)' }],
    [{ kind: 'hardware', reason: '', renderer: 'Mesa Intel(R) UHD Graphics 620' }, { kind: 'hardware', renderer: 'Mesa Intel(R) UHD Graphics 620' }],
    [{ kind: 'hardware', renderer: 7 }, { kind: 'hardware', renderer: '' }],
    [{ kind: 'unknown', reason: 'this host does not look at its GL', renderer: null }, null],
    [{ kind: 'Software', renderer: 'llvmpipe' }, null],
    [{}, null],
    [null, null],
  ];
  assert.deepEqual(cases.map(([body]) => readGraphicsWord(body)), cases.map(([, word]) => word));
});

test('the host is asked about its GL once, and the page keeps the word', async () => {
  const bridge = await freshBridge();
  const calls = fakeFetch({ body: JSON.stringify({ kind: 'software', reason: '', renderer: 'llvmpipe' }) });
  assert.deepEqual([bridge.desktopGraphics(), bridge.desktopGraphicsHeard()], [null, false]);
  const [first, second] = await Promise.all([bridge.loadDesktopGraphics(), bridge.loadDesktopGraphics()]);
  assert.deepEqual(first, { kind: 'software', renderer: 'llvmpipe' });
  assert.equal(second, first);
  assert.deepEqual([bridge.desktopGraphics(), bridge.desktopGraphicsHeard()], [first, true]);
  await bridge.loadDesktopGraphics();
  assert.deepEqual(calls.map((c) => [c.url, c.options.cache]), [['/__desktop/graphics', 'no-store']]);
});

test('a host that cannot answer about its GL gives no word, and is heard', async () => {
  for (const answer of [{ status: 'network' }, { status: 404, body: '{"error":"not found"}' }, { body: 'not json' }]) {
    const bridge = await freshBridge();
    fakeFetch(answer);
    assert.equal(await bridge.loadDesktopGraphics(), null);
    assert.deepEqual([bridge.desktopGraphics(), bridge.desktopGraphicsHeard()], [null, true]);
  }
});
