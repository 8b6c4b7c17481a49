// The app's own side of automation and of script dialogs, in the real app:
// a WebDriver session drives the app only when --automation is on its
// command line, and then gets the app's one window, named and versioned as
// the app; a script dialog never opens a window: the host logs it and
// declines it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { appCapabilities, PRODUCT, startApp, startDriver } from './harness.mjs';

const VERSION = JSON.parse(readFileSync(new URL('../../web/package.json', import.meta.url), 'utf8')).version;

test('without --automation the app refuses the session; with it the session drives the one window of the app', async (t) => {
  // One driver, display, bus and data folder for both: only the flag differs.
  const parts = await startDriver();
  let driver;
  t.after(async () => {
    await driver?.quit();
    await parts.stop();
  });
  await assert.rejects(parts.session(appCapabilities([])), /session not created|Failed to match capabilities/i);

  driver = await parts.session(appCapabilities(['--automation']));
  const caps = await driver.getCapabilities();
  assert.equal(caps.getBrowserName(), PRODUCT);
  assert.equal(caps.getBrowserVersion(), VERSION);
  assert.equal((await driver.getAllWindowHandles()).length, 1, 'no second window');
  assert.equal(await driver.getCurrentUrl(), 'mwapp://localhost/');
  assert.equal(await driver.executeScript('return navigator.webdriver'), true);
});

test('alert, confirm and prompt are declined and logged; no dialog window opens', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await app.until('the front end', () => document.body.dataset.mwEdition === 'desktop');
  const answers = await app.run(() => [alert('Hello <b>there</b>'), confirm('Leave\nthe match?'), prompt('Your name?', 'Mira')]);
  assert.deepEqual(answers, [null, false, null], 'alert gives nothing, confirm false, prompt cancelled');
  const lines = app.parts.log().split('\n').filter((l) => l.startsWith('[mw-desktop] script dialog'));
  assert.deepEqual(lines, [
    '[mw-desktop] script dialog declined (alert): Hello <b>there</b>',
    '[mw-desktop] script dialog declined (confirm): Leave the match?',
    '[mw-desktop] script dialog declined (prompt): Your name?',
  ]);
  // The page goes on: the driver was never told of an open dialog.
  assert.equal(await app.run(() => document.readyState), 'complete');
  const windows = execFileSync('sh', ['-c', 'xdotool search --name "^JavaScript" || true'], { env: { ...process.env, DISPLAY: app.parts.display }, encoding: 'utf8' });
  assert.equal(windows.trim(), '', 'no window of a native dialog');
});
