// The screen checks' rule on text drawn over text in the app's own engine,
// on the same small pages as in Chromium (tests/browser/text-overlap.test.mjs),
// each written into the app's page in place of its own document: the rule
// finds the same pairs, and only those.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startApp } from './harness.mjs';
import { tourPage } from './tourPage.mjs';
import { checkScreen, formatFindings } from '../support/screenChecks.mjs';
import { CASES, overlapPairs, page } from '../support/textOverlapCases.mjs';

test('text drawn over text is found on the same layer and only there, in the app', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  const tab = tourPage(app);
  for (const [name, body, expected] of CASES) {
    await tab.evaluate((html) => {
      document.open();
      document.write(html);
      document.close();
    }, page(body));
    await tab.waitForFunction(() => document.readyState === 'complete' && document.title === 't');
    const findings = await checkScreen(tab, 'made');
    assert.deepEqual(overlapPairs(findings), expected, `${name}: ${formatFindings(findings)}`);
  }
});
