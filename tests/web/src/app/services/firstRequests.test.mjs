// The index page's early requests and the boot code that takes their answers.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { runInNewContext } from 'node:vm';
import { FIRST_ANSWERS_FOR_MS, firstFetch, sameAsk } from '../../../../../web/src/app/services/firstRequests.js';
import { fetchSession } from '../../../../../web/src/app/shell/session.js';
import { fetchLockdown } from '../../../../../web/src/app/services/lockdown.js';
import { ScreenArtLoader } from '../../../../../web/src/app/services/screenArt.js';
import { loadDesktopGraphics } from '../../../../../web/src/app/services/desktopBridge.js';

const SCRIPT = readFileSync(new URL('../../../../../web/public/first-requests.js', import.meta.url), 'utf8');
const json = (body) => new Response(JSON.stringify(body), { headers: { 'content-type': 'application/json' } });
const ANSWERS = {
  '/auth/session': () => json({ enabled: true, user: { name: 'Ysolde' } }),
  '/api/lockdown': () => json({ on: true, message: 'maintenance', text: 'Back soon.' }),
  '/mw-art/index.json': () => json({ screens: {} }),
  '/__desktop/graphics': () => json({ kind: 'software', renderer: 'llvmpipe' }),
};

const realFetch = globalThis.fetch;
afterEach(() => {
  globalThis.fetch = realFetch;
  delete globalThis.mwFirstRequests;
  delete performance.now;
});

// Runs the index page's script at `href`; what it asks is recorded in
// `early`, and every later page fetch in `late`.
function startPage(href) {
  const early = [];
  const late = [];
  const window = {};
  const fetch = async (url, init) => {
    early.push([url, init]);
    return ANSWERS[url]();
  };
  runInNewContext(SCRIPT, { window, location: new URL(href), fetch, AbortController });
  // The page's clock starts with the page, not with this process, which a
  // busy machine may have taken many seconds to load.
  const start = Performance.prototype.now.call(performance);
  performance.now = () => Performance.prototype.now.call(performance) - start;
  // The script's Map is the other context's; the page's own is one of ours.
  globalThis.mwFirstRequests = new Map(window.mwFirstRequests);
  globalThis.fetch = async (url, init) => {
    late.push([url, init]);
    return ANSWERS[url]();
  };
  return { early, late };
}

test('the boot code takes each early answer once, asked with the options it would have sent', async () => {
  const { early, late } = startPage('mwapp://localhost/');
  assert.deepEqual(early.map(([url]) => url).sort(), Object.keys(ANSWERS).sort());
  const [session, lockdown, index, graphics] = await Promise.all([
    fetchSession(), fetchLockdown(), new ScreenArtLoader().index({ retry: false }), loadDesktopGraphics(),
  ]);
  assert.deepEqual(session, { enabled: true, user: { name: 'Ysolde' }, smoke: false });
  assert.deepEqual(lockdown, { on: true, message: 'maintenance', text: 'Back soon.' });
  assert.deepEqual(index, { screens: {} });
  assert.deepEqual(graphics, { kind: 'software', renderer: 'llvmpipe' });
  assert.deepEqual(late, []);
  // Asked again, each goes out: an early answer is never handed out twice.
  await Promise.all([fetchSession(), fetchLockdown()]);
  assert.deepEqual(late.map(([url]) => url), ['/auth/session', '/api/lockdown']);
});

// The rejections no one handled while `run` ran and its promises settled.
async function unhandledDuring(run) {
  const unhandled = [];
  const note = (reason) => unhandled.push(reason);
  process.on('unhandledRejection', note);
  try {
    await run();
    // Rejections are judged unhandled once the microtasks have run.
    await new Promise((resolve) => { setImmediate(resolve); });
  } finally {
    process.off('unhandledRejection', note);
  }
  return unhandled.map((reason) => reason?.message ?? String(reason));
}

test('an early request that fails, or is cancelled, with no one to take it is no page error; its taker reads the failure', async () => {
  const window = {};
  const fetch = (url, init) => (url === '/api/lockdown'
    ? Promise.reject(new TypeError('Failed to fetch'))
    : new Promise((_, reject) => { init.signal.addEventListener('abort', () => reject(new Error(`${url} cancelled`))); }));
  const unhandled = await unhandledDuring(async () => {
    runInNewContext(SCRIPT, { window, location: new URL('mwapp://localhost/'), fetch, AbortController });
    globalThis.mwFirstRequests = new Map(window.mwFirstRequests);
    // The session's ask differs from the early one, which is cancelled untaken.
    const sent = await firstFetch('/auth/session', { cache: 'no-cache' }, () => 0, async () => 'sent');
    assert.equal(sent, 'sent');
    for (const url of ['/mw-art/index.json', '/__desktop/graphics']) globalThis.mwFirstRequests.get(url).abort.abort();
  });
  assert.deepEqual(unhandled, []);
  await assert.rejects(firstFetch('/api/lockdown', { cache: 'no-store' }, () => 0), { message: 'Failed to fetch' });
});

test('a page outside the desktop app does not ask the host for its graphics', () => {
  const { early } = startPage('https://play.menhirwarden.net/');
  assert.deepEqual(early.map(([url]) => url).sort(), ['/api/lockdown', '/auth/session', '/mw-art/index.json']);
});

test('without the early script every ask goes out', async () => {
  const late = [];
  globalThis.fetch = async (url, init) => {
    late.push(url);
    return ANSWERS[url]();
  };
  assert.equal((await fetchSession()).enabled, true);
  assert.deepEqual(late, ['/auth/session']);
});

test('an ask that differs from the early one, or comes too late, is sent and the early request cancelled', async () => {
  const cases = [
    ['other cache mode', { cache: 'no-cache' }, 0],
    ['a POST', { cache: 'no-store', method: 'POST' }, 0],
    ['with a body', { cache: 'no-store', body: '{}' }, 0],
    ['other credentials', { cache: 'no-store', credentials: 'include' }, 0],
    ['too late', { cache: 'no-store' }, FIRST_ANSWERS_FOR_MS + 1],
  ];
  for (const [name, init, at] of cases) {
    const abort = new AbortController();
    const earlyAnswer = Promise.resolve('early');
    globalThis.mwFirstRequests = new Map([['/api/lockdown', { init: { cache: 'no-store' }, answer: earlyAnswer, abort }]]);
    const sent = [];
    const answer = await firstFetch('/api/lockdown', init, () => at, async (url) => {
      sent.push(url);
      return 'sent';
    });
    assert.equal(answer, 'sent', name);
    assert.deepEqual(sent, ['/api/lockdown'], name);
    assert.equal(abort.signal.aborted, true, name);
    assert.equal(globalThis.mwFirstRequests.size, 0, name);
  }
});

test('the asker aborting cancels the early request it took', async () => {
  const abort = new AbortController();
  const answer = new Promise((_, reject) => abort.signal.addEventListener('abort', () => reject(abort.signal.reason)));
  globalThis.mwFirstRequests = new Map([['/auth/session', { init: { cache: 'no-store', credentials: 'same-origin' }, answer, abort }]]);
  const asker = new AbortController();
  const taken = firstFetch('/auth/session', { cache: 'no-store', credentials: 'same-origin', signal: asker.signal }, () => 0);
  assert.equal(abort.signal.aborted, false);
  asker.abort(new Error('timed out'));
  await assert.rejects(taken, /timed out/);
  assert.equal(abort.signal.aborted, true);
});

test('which asks may take an early answer', () => {
  const early = { cache: 'no-store', credentials: 'same-origin' };
  const cases = [
    [{ cache: 'no-store' }, true],
    [{ cache: 'no-store', credentials: 'same-origin', signal: new AbortController().signal }, true],
    [{ cache: 'no-store', method: 'GET' }, true],
    [{}, false],
    [{ cache: 'no-store', headers: { accept: 'text/plain' } }, false],
    [{ cache: 'no-store', method: 'HEAD' }, false],
  ];
  for (const [init, expected] of cases) assert.equal(sameAsk(early, init), expected, JSON.stringify(init));
});
