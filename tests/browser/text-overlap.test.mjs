// The screen checks' rule on text drawn over text, on small pages made to
// show the fault and its near misses: two texts a player sees on the same
// layer whose glyphs lie on one another are a finding; text under a panel,
// a picture, a tooltip or a modal dialog's backdrop, text clipped or
// scrolled away or not drawn, and text touching other text are not.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { checkScreen, formatFindings } from '../support/screenChecks.mjs';
import { CASES, overlapPairs, page, row } from '../support/textOverlapCases.mjs';

test('text drawn over text is found on the same layer and only there', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const context = await browser.newContext({ viewport: { width: 640, height: 300 } });
  t.after(() => context.close());
  const tab = await context.newPage();
  for (const [name, body, expected] of CASES) {
    await tab.setContent(page(body));
    const findings = await checkScreen(tab, 'made');
    assert.deepEqual(overlapPairs(findings), expected, `${name}: ${formatFindings(findings)}`);
  }
});

// The finding names both elements as every rule does and gives both texts'
// words in its detail.
test('a text-overlap finding names both elements and quotes both texts', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const tab = await browser.newPage({ viewport: { width: 640, height: 300 } });
  await tab.setContent(page(row('overflow:visible')));
  const found = (await checkScreen(tab, 'calendar')).filter((f) => f.rule === 'text-overlap');
  assert.equal(found.length, 1, formatFindings(found));
  assert.equal(found[0].element, 'span.when and span.what');
  assert.match(found[0].detail, /^\d+×\d+ px of their glyphs drawn on one another \("Wed, 16 Dec, 10:30 PM UTC - Thu, 17 Dec," and "Moonrise · Bonus XP 3x"\)$/);
});
