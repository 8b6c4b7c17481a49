// The real front end, served by the host's router, recognises the desktop edition.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, startOrigin } from './harness.mjs';

let browser;
let origin;
before(async () => {
  browser = await launchBrowser();
  origin = await startOrigin();
});
after(async () => {
  await browser?.close();
  await origin?.stop();
});

test('the index page is served with its security policy and boots as the desktop edition', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  const response = await page.goto(origin.url);
  assert.equal(response.status(), 200);
  const headers = response.headers();
  assert.match(headers['content-type'], /^text\/html/);
  assert.match(headers['content-security-policy'], /default-src 'self'/);
  assert.equal(headers['cache-control'], 'no-cache');
  assert.match(await page.title(), /^Menhirwarden/);
  await page.waitForFunction(() => document.body.dataset.mwEdition === 'desktop');
  await context.close();
});

test('an unknown page path is answered with the index page', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  const response = await page.goto(`${origin.url}no/such/page`);
  assert.equal(response.status(), 200);
  assert.match(await page.title(), /^Menhirwarden/);
  await context.close();
});

test('with the game server out of reach, the sign-in card shows after a single try of its art', async () => {
  // This origin's game server address has nothing listening: the host answers
  // every forwarded request at once with a gateway error. The painted title's
  // art is then tried once; waiting to try it again would only hold the
  // plain card back.
  const context = await browser.newContext();
  const page = await context.newPage();
  const artIndex = [];
  page.on('request', (request) => {
    if (new URL(request.url()).pathname === '/mw-art/index.json') artIndex.push(request.url());
  });
  await page.goto(origin.url);
  await page.waitForSelector('form.login-form input[name="username"]');
  assert.equal(artIndex.length, 1);
  await context.close();
});
