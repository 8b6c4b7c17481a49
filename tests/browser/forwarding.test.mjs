// A page request on its road to the game server: the real front end in
// Chromium, the host's router in mw-test-origin, a small game server behind it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser, startOrigin } from './harness.mjs';

const TOKEN = 'tok-browser-1';
const HALL = JSON.stringify({ week: 7, honours: [{ name: 'Ada', wins: 12 }] });

let browser;
let origin;
let game;
const hallRequests = [];

before(async () => {
  game = createServer((req, res) => {
    let body = '';
    req.on('data', (d) => { body += d; });
    req.on('end', () => {
      const signedIn = req.headers.authorization === `Bearer ${TOKEN}`;
      res.setHeader('Content-Type', 'application/json');
      if (req.url === '/api/hall') {
        hallRequests.push({ method: req.method, authorization: req.headers.authorization ?? null });
        res.setHeader('Cache-Control', 'no-cache');
        res.setHeader('Set-Cookie', 'hall=1');
        res.end(HALL);
      } else if (req.url === '/auth/desktop/token' && req.method === 'POST') {
        const { code } = JSON.parse(body);
        if (code !== 'abc') {
          res.statusCode = 400;
          res.end('{}');
        } else {
          res.end(JSON.stringify({ token: TOKEN, expiresAt: 4102444800000, name: 'Ada' }));
        }
      } else if (req.url.startsWith('/auth/session')) {
        res.end(signedIn ? '{"user":{"name":"Ada"}}' : '{"user":null}');
      } else if (req.url.startsWith('/api/lockdown')) {
        res.end('{"on":false}');
      } else {
        res.statusCode = 404;
        res.end('{}');
      }
    });
  });
  await new Promise((r) => game.listen(0, '127.0.0.1', r));
  browser = await launchBrowser();
  origin = await startOrigin({ MW_DESKTOP_SERVER: `http://127.0.0.1:${game.address().port}` });
});

after(async () => {
  await browser?.close();
  await origin?.stop();
  await new Promise((r) => game?.close(r));
});

// The start page the host handed to the opener (its capture file).
async function waitForStartPage() {
  const file = join(origin.dataDir, 'opened.txt');
  for (let i = 0; i < 200; i += 1) {
    if (existsSync(file)) {
      const line = readFileSync(file, 'utf8').split('\n').find((l) => l.includes('/auth/desktop/start?'));
      if (line) return new URL(line);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`the sign-in never opened its start page: ${origin.stderr()}`);
}

test("the page's fetch('/api/hall') reaches the game server with the bearer token", async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(origin.url);
  await page.waitForFunction(() => document.body.dataset.mwEdition === 'desktop');

  // Each call must reach the server (never the browser's cache).
  const hall = async () => {
    const seen = hallRequests.length;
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
    assert.equal(hallRequests.length, seen + 1);
    return answer;
  };

  // Signed out: forwarded without a token.
  const before = await hall();
  assert.equal(before.status, 200);
  assert.equal(before.body, HALL);
  assert.equal(hallRequests.at(-1).authorization, null);

  // Sign in the way the player does: the host opens the start page in the
  // "browser" (here: the test), which comes back to the host's listener.
  const signingIn = page.evaluate(() => fetch('/__desktop/sign-in', { method: 'POST' }).then((r) => r.json()));
  const start = await waitForStartPage();
  assert.equal(start.origin, `http://127.0.0.1:${game.address().port}`);
  const captured = await fetch(`http://127.0.0.1:${start.searchParams.get('port')}/captured?code=abc`);
  assert.equal(captured.status, 200);
  assert.deepEqual(await signingIn, { name: 'Ada' });

  const after = await hall();
  assert.equal(after.status, 200);
  assert.equal(after.body, HALL);
  assert.equal(after.type, 'application/json');
  assert.equal(after.cache, 'no-cache');
  assert.equal(after.cookie, null);
  assert.deepEqual(hallRequests.at(-1), { method: 'GET', authorization: `Bearer ${TOKEN}` });

  const out = await page.evaluate(() => fetch('/__desktop/sign-out', { method: 'POST' }).then((r) => r.json()));
  assert.deepEqual(out, { ok: true });
  await hall();
  assert.equal(hallRequests.at(-1).authorization, null);
  await context.close();
});
