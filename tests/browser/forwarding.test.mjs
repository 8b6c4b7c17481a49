// A page request on its road to the game server: the real front end in
// Chromium, the host's router in mw-test-origin, a small game server behind it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { gameSuite } from './harness.mjs';
import { startFakeServer } from '../fake-server/server.mjs';

const TOKEN = 'tok-browser-1';
const HALL = JSON.stringify({ week: 7, honours: [{ name: 'Ada', wins: 12 }] });

const suite = gameSuite(() => startFakeServer({
  routes: {
    'GET /api/hall': {
      headers: { 'content-type': 'application/json', 'cache-control': 'no-cache', 'set-cookie': 'hall=1' },
      body: HALL,
    },
    'POST /auth/desktop/token': (req, body) => (JSON.parse(body).code === 'abc'
      ? { json: { token: TOKEN, expiresAt: 4102444800000, name: 'Ada' } }
      : { status: 400, json: {} }),
    'GET /auth/session': (req) => ({
      json: req.headers.authorization === `Bearer ${TOKEN}` ? { user: { name: 'Ada' } } : { user: null },
    }),
    'GET /api/lockdown': { json: { on: false } },
  },
}));

// What reached the game server at /api/hall, in order.
const hallRequests = () => suite.game.requests
  .filter((r) => r.url === '/api/hall')
  .map((r) => ({ method: r.method, authorization: r.headers.authorization ?? null }));

// The start page the host handed to the opener (its capture file).
async function waitForStartPage() {
  const file = join(suite.origin.dataDir, 'opened.txt');
  for (let i = 0; i < 200; i += 1) {
    if (existsSync(file)) {
      const line = readFileSync(file, 'utf8').split('\n').find((l) => l.includes('/auth/desktop/start?'));
      if (line) return new URL(line);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`the sign-in never opened its start page: ${suite.origin.stderr()}`);
}

test("the page's fetch('/api/hall') reaches the game server with the bearer token", async () => {
  const context = await suite.browser.newContext();
  const page = await context.newPage();
  await page.goto(suite.origin.url);
  await page.waitForFunction(() => document.body.dataset.mwEdition === 'desktop');

  // Each call must reach the server (never the browser's cache).
  const hall = async () => {
    const seen = hallRequests().length;
    const answer = await page.evaluate(async () => {
      const r = await fetch('/api/hall');
      return {
        status: r.status,
        type: r.headers.get('content-type'),
        cache: r.headers.get('cache-control'),
        cookie: r.headers.get('set-cookie'),
        body: await r.text(),
      };
    });
    assert.equal(hallRequests().length, seen + 1);
    return answer;
  };

  // Signed out: forwarded without a token.
  const before = await hall();
  assert.equal(before.status, 200);
  assert.equal(before.body, HALL);
  assert.equal(hallRequests().at(-1).authorization, null);

  // Sign in the way the player does: the host opens the start page in the
  // "browser" (here: the test), which comes back to the host's listener.
  const signingIn = page.evaluate(() => fetch('/__desktop/sign-in', { method: 'POST' }).then((r) => r.json()));
  const start = await waitForStartPage();
  assert.equal(start.origin, suite.game.url);
  const captured = await fetch(`http://127.0.0.1:${start.searchParams.get('port')}/captured?code=abc`);
  assert.equal(captured.status, 200);
  assert.deepEqual(await signingIn, { name: 'Ada' });

  const after = await hall();
  assert.equal(after.status, 200);
  assert.equal(after.body, HALL);
  assert.equal(after.type, 'application/json');
  assert.equal(after.cache, 'no-cache');
  assert.equal(after.cookie, null);
  assert.deepEqual(hallRequests().at(-1), { method: 'GET', authorization: `Bearer ${TOKEN}` });

  const out = await page.evaluate(() => fetch('/__desktop/sign-out', { method: 'POST' }).then((r) => r.json()));
  assert.deepEqual(out, { ok: true });
  await hall();
  assert.equal(hallRequests().at(-1).authorization, null);
  await context.close();
});
