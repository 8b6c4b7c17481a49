import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SESSION_TIMEOUT_MS, closedGameText, fetchGameTicket, fetchSession, signInMode } from '../../../../../web/src/app/shell/session.js';

const answer = (status, body, type = 'application/json') => async () => new Response(
  typeof body === 'string' ? body : JSON.stringify(body), { status, headers: { 'content-type': type } });

test('a sign-in state that is not JSON, not 2xx or unreachable counts as sign-in off', async () => {
  const off = { enabled: false, user: undefined, smoke: false };
  assert.deepEqual(await fetchSession(answer(200, '<html>', 'text/html')), off);
  assert.deepEqual(await fetchSession(answer(500, { enabled: true })), off);
  assert.deepEqual(await fetchSession(async () => { throw new TypeError('offline'); }), off);
  assert.deepEqual(await fetchSession(answer(200, { enabled: true, user: { name: 'Mira' }, smoke: true })),
    { enabled: true, user: { name: 'Mira' }, smoke: true });
});

// A server that takes the request and never answers: the fetch ends only
// when aborted. `stall` "body" answers the headers and never the body.
function silentServer(stall = 'headers') {
  const seen = { aborted: false };
  const fetchFn = (url, init) => new Promise((resolve, reject) => {
    init.signal.addEventListener('abort', () => {
      seen.aborted = true;
      reject(new DOMException('aborted', 'AbortError'));
    });
    if (stall === 'body') resolve({ ok: true, headers: new Headers({ 'content-type': 'application/json' }), json: () => new Promise(() => {}) });
  });
  return { fetchFn, seen };
}

for (const stall of ['headers', 'body']) {
  test(`a session check whose ${stall} never come counts as sign-in off after its time-out, and the request is dropped`, async (t) => {
    t.mock.timers.enable({ apis: ['setTimeout'] });
    const { fetchFn, seen } = silentServer(stall);
    let state;
    fetchSession(fetchFn).then((s) => { state = s; });
    await Promise.resolve();
    t.mock.timers.tick(SESSION_TIMEOUT_MS - 1);
    await new Promise((r) => setImmediate(r));
    assert.equal(state, undefined, 'still waiting just before the time-out');
    t.mock.timers.tick(1);
    await new Promise((r) => setImmediate(r));
    assert.deepEqual(state, { enabled: false, user: undefined, smoke: false });
    assert.equal(seen.aborted, true);
    assert.ok(SESSION_TIMEOUT_MS <= 5000, 'well inside the connect time-out of the host');
  });
}

const tickets = [
  ['401 with "deleted"', 401, { error: 'This account was deleted.' }, 'This account was deleted.', true, 1],
  ['401', 401, { error: 'whatever' }, 'Your sign-in expired; sign in again.', true, 1],
  ['403', 403, {}, 'Sign-in refused.', true, 0],
  ['403 with error', 403, { error: 'Banned.' }, 'Banned.', true, 0],
  ['502 unreadable', 502, 'oops', 'The game server is not reachable (502).', false, 0],
  ['200 without a ticket', 200, { username: 'm' }, 'The game server is not reachable (200).', false, 0],
];
for (const [name, status, body, text, fatal, restarts] of tickets) {
  test(`a game-ticket answer ${name} fails with "${text}"`, async () => {
    let restarted = 0;
    await assert.rejects(fetchGameTicket(answer(status, body), () => { restarted += 1; }),
      (e) => e.message === text && Boolean(e.fatal) === fatal);
    assert.equal(restarted, restarts);
  });
}

test('a game ticket travels as the password', async () => {
  assert.deepEqual(await fetchGameTicket(answer(200, { username: 'mira', ticket: 't-1' })), { username: 'mira', password: 't-1' });
});

test('the sign-in modes', () => {
  assert.deepEqual(signInMode({ enabled: true, user: { name: 'M' } }, ''), { discord: true, smoke: false, title: 'discord-in' });
  assert.deepEqual(signInMode({ enabled: true }, ''), { discord: true, smoke: false, title: 'discord' });
  assert.deepEqual(signInMode({ enabled: true, smoke: true }, '?smoke'), { discord: false, smoke: true, title: 'password' });
  assert.deepEqual(signInMode({ enabled: true, smoke: false }, '?smoke'), { discord: true, smoke: false, title: 'discord' });
  assert.deepEqual(signInMode({ enabled: false }, ''), { discord: false, smoke: false, title: 'password' });
});

test('the closed-game text starts at "Sign-in is closed."', () => {
  assert.equal(closedGameText('Patch day. Sign-in is closed. Back at 6.'), 'Sign-in is closed. Back at 6.');
  assert.equal(closedGameText('Maintenance.'), 'Maintenance.');
});
