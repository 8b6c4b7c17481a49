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

// Each test's page is a fresh context, and Chromium starts more than the
// page for every context unless told not to: the address bar's hidden
// popups drew in renderers of their own for as long as the page stayed open,
// and the spare renderer was thrown away unused. A browser that starts one
// anew, under a new name, shows here rather than only as a slower run.
// First in the file: a renderer of an earlier test's context may still be
// on its way out.
test('a page in a fresh context is the only page of the browser, in the only renderer', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(origin.url);
  await page.waitForSelector('form.login-form input[name="username"]');
  const cdp = await browser.newBrowserCDPSession();
  const { targetInfos } = await cdp.send('Target.getTargets', {});
  assert.deepEqual(targetInfos.filter((target) => target.type !== 'worker').map((target) => `${target.type} ${target.url}`), [`page ${origin.url}`]);
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  assert.equal(processInfo.filter((p) => p.type === 'renderer').length, 1);
  await cdp.detach();
  await context.close();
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

test('the requests the sign-in card waits on start with the page, before its script, and go out once', { timeout: 90000 }, async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  const FIRST = ['/auth/session', '/api/lockdown', '/mw-art/index.json', '/__desktop/graphics'];
  const asked = new Map(FIRST.map((path) => [path, 0]));
  let allAsked;
  const seen = new Promise((resolve) => {
    allAsked = resolve;
  });
  page.on('request', (request) => {
    const path = new URL(request.url()).pathname;
    if (!asked.has(path)) return;
    asked.set(path, asked.get(path) + 1);
    if ([...asked.values()].every((n) => n > 0)) allAsked();
  });
  // The index script is held back until every one of them was asked: asked
  // by that script, they never would be, and the card would not show.
  let held = 0;
  await page.route(/\/assets\/index-[^/]*\.js$/, async (route) => {
    held += 1;
    await seen;
    await route.continue();
  });
  await page.goto(origin.url, { waitUntil: 'commit' });
  await page.waitForSelector('form.login-form input[name="username"]', { timeout: 60000 });
  assert.equal(held, 1);
  assert.deepEqual(Object.fromEntries(asked), Object.fromEntries(FIRST.map((path) => [path, 1])));
  await context.close();
});
