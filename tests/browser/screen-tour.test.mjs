// Every screen as a player sees it, in Chromium: the tour's walks in the
// painted and the plain style at 1280 × 800 and the touch walk at 800 × 480,
// each stop checked by axe-core and the layout rules. Every stop must open,
// and every finding fails the test of its style with the screen, the element
// and the rule, unless tests/support/openFindings.txt lists it; a listed line
// the tour no longer finds fails too (tools/screens --open-findings prints
// the list as it stands).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { tourSuite, walkPage } from './tourSuite.mjs';
import { tourWalks, touchWalks, checkWalk, styleTag } from '../support/screenTour.mjs';
import { checkScreen, findingKey, formatFindings, judgeFindings, openFindingsText, parseOpenFindings } from '../support/screenChecks.mjs';

// A browser of its own per style and size.
const suite = tourSuite({ browser: false });

// A walk on a fresh page of `browser`; resolves to its findings.
async function walkIn(browser, t, walk) {
  const page = await walkPage(browser, t, walk);
  // Page errors are findings of the stop, not a failure of the walk.
  page.removeAllListeners('pageerror');
  return checkWalk(walk, suite.on(page));
}

// One browser per style and size; a fresh context per walk.
async function tour(t, walks) {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const findings = [];
  let stops = 0;
  for (const walk of walks) {
    await t.test(walk.name, async (w) => {
      const seen = await walkIn(browser, w, walk);
      stops += seen.stops;
      findings.push(...seen.findings);
    });
  }
  assert.ok(stops > 0);
  assert.equal(formatFindings(findings.filter((f) => f.rule === 'screen-opens')), '', 'every stop of the tour opens');
  const { unlisted, stale } = judgeFindings(findings, { engine: 'chromium', styles: [...new Set(walks.map(styleTag))] });
  t.diagnostic(`${stops} stops, ${findings.length} findings of the checks, ${unlisted.length} not listed as open`);
  assert.equal(formatFindings(unlisted), '', 'a finding of the checks, neither mended nor listed in tests/support/openFindings.txt');
  assert.equal(stale.map((l) => l.key).join('\n'), '', 'listed in tests/support/openFindings.txt but no longer found');
}

// The checks themselves, on a page made to break each rule once.
test('the checks name cut text (cut descenders too), overlapping and covered controls, an empty face, a control off the window and pale text', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const page = await browser.newPage({ viewport: { width: 400, height: 300 } });
  await page.setContent(`<!doctype html><html lang="en"><title>t</title><body style="margin:0;background:#fff">
    <div style="width:60px;overflow:hidden;white-space:nowrap"><span class="cut">A label far too long for its box</span></div>
    <button class="a" style="position:absolute;left:10px;top:40px;width:80px">One</button>
    <button class="b" style="position:absolute;left:50px;top:40px;width:80px">Two</button>
    <button class="empty" aria-label="Nothing" style="position:absolute;left:10px;top:80px;width:40px;height:20px"></button>
    <a class="off" href="#x" style="position:absolute;left:380px;top:120px">Outside</a>
    <a class="under" href="#y" style="position:absolute;left:10px;top:160px">Under</a>
    <div class="note" style="position:absolute;left:0;top:150px;width:120px;height:40px;background:#eee">A note</div>
    <p class="pale" style="position:absolute;left:10px;top:220px;color:#bbb">Pale words</p>
    <button class="fine" style="position:absolute;left:200px;top:80px;background:#234;color:#fff;border:0">Fine</button>
    <a class="blue" href="#z" style="position:absolute;left:200px;top:160px">Blue</a>
    <a class="logo" href="#l" aria-label="Community" style="position:absolute;left:300px;top:40px;color:#234"><svg aria-hidden="true" viewBox="0 0 10 10" width="20" height="20"><rect width="10" height="10" fill="currentColor"/></svg></a>
    <a class="gone" href="#g" aria-label="Gone" style="position:absolute;left:300px;top:80px;width:20px;height:20px;display:block"><svg viewBox="0 0 10 10" width="20" height="20" style="visibility:hidden"><rect width="10" height="10"/></svg></a>
    <span class="descenders" style="position:absolute;left:200px;top:250px;overflow:hidden;white-space:nowrap;font:16px/1 serif">Display typography</span>
    <span class="whole" style="position:absolute;left:200px;top:275px;overflow:hidden;white-space:nowrap;font:16px/1.4 serif">Display typography</span>
  </body></html>`);
  const found = (await checkScreen(page, 'made')).map((f) => `${f.rule} ${f.element.split(' ')[0]}`);
  for (const expected of [
    'text-cut span.cut', 'controls-overlap button.a', 'empty-control-face button.empty', 'control-outside-window a.off',
    'control-covered a.under', 'color-contrast p', 'browser-default-look a.blue', 'empty-control-face a.gone',
    // A line no taller than the font's size keeps the words but cuts the
    // descenders' ink.
    'text-cut span.descenders',
  ]) assert.ok(found.includes(expected), `${expected} in ${found.join(', ')}`);
  assert.ok(!found.some((f) => f.includes('.whole')), found.join(', '));
  // A named control whose face is its logo (hidden from assistive technology
  // only) has a face.
  assert.ok(!found.some((f) => f.includes('.fine') || f.includes('.logo')), found.join(', '));
});

// Text on a picture is measured on a screenshot with the text made
// transparent. A screen that redraws its text (the scoreboard, the tavern
// rows) may do so just as that picture is taken: what is measured is still
// the picture under the text, never its own glyphs, and pale text stays
// pale, even when it comes back elsewhere. Each text here is drawn afresh
// once, the moment it turns transparent; one copy comes back 30 px lower.
test('text redrawn while the check takes its picture is measured on the picture, not on its own glyphs', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const page = await browser.newPage({ viewport: { width: 400, height: 300 } });
  await page.setContent(`<!doctype html><html lang="en"><title>t</title><body style="margin:0">
    <div style="position:absolute;inset:0;background:linear-gradient(#555,#555);font:bold 16px sans-serif">
      <p class="still" style="position:absolute;left:10px;top:10px;margin:0;color:#fff">WWMMWWMMWWMM</p>
      <p style="position:absolute;left:10px;top:60px;margin:0"><span class="bright" style="color:#fff">WWMMWWMMWWMM</span></p>
      <p style="position:absolute;left:10px;top:110px;margin:0"><span class="pale" style="color:#999">Pale words</span></p>
      <p style="position:absolute;left:10px;top:160px;margin:0"><span class="moved" style="color:#999">Pale words</span></p>
    </div>
  </body></html>`);
  await page.evaluate(() => {
    const redrawn = new Set();
    const redraw = () => {
      for (const old of document.querySelectorAll('.bright, .pale, .moved')) {
        if (redrawn.has(old.className) || getComputedStyle(old).color !== 'rgba(0, 0, 0, 0)') continue;
        redrawn.add(old.className);
        const copy = document.createElement('span');
        copy.className = old.className;
        copy.style.color = old.className === 'bright' ? '#fff' : '#999';
        copy.textContent = old.textContent;
        old.replaceWith(copy);
        if (old.className === 'moved') copy.style.cssText += ';position:relative;top:30px';
      }
    };
    new MutationObserver(redraw).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['style'] });
  });
  const findings = await checkScreen(page, 'made');
  const contrast = findings.filter((f) => f.rule === 'color-contrast').map((f) => f.element.split(' ')[0]);
  assert.deepEqual(contrast, ['.pale', '.moved'], formatFindings(findings));
  assert.equal(await page.evaluate(() => document.querySelectorAll('[style*="transparent"], style').length), 0, 'the page is given back as it was');
});

// A modal dialog's layer covers the screen beneath: its words are not what
// the player reads while the dialog is up, whether or not the page under
// it is held inert; nor are words under a tooltip shown over them. Pale
// words beside a dialog that is not modal are.
test('text under a modal dialog, its backdrop or a tooltip is left out; pale text beside a dialog that is not modal is found', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const page = await browser.newPage({ viewport: { width: 400, height: 300 } });
  const layers = {
    modal: '<div class="backdrop" style="position:absolute;inset:0;background:rgba(255,255,255,.5)"><div role="dialog" aria-modal="true" aria-label="Ask" style="position:absolute;left:100px;top:150px;background:#fff;color:#000">Sure?</div></div>',
    tooltip: '<div role="tooltip" style="position:absolute;left:0;top:0;width:200px;height:40px;background:#ddd;color:#000;pointer-events:none">A tip over the words</div>',
    note: '<div role="dialog" aria-label="Note" style="position:absolute;left:100px;top:150px;background:#fff;color:#000">A note</div>',
  };
  const screen = (layer, inert) => `<!doctype html><html lang="en"><title>t</title><body style="margin:0">
    <main ${inert ? 'inert' : ''} style="position:absolute;inset:0;background:linear-gradient(#555,#555);font:16px sans-serif">
      <p class="under" style="position:absolute;left:10px;top:10px;margin:0;color:#999">Pale words beneath</p>
    </main>
    ${layers[layer]}
  </body></html>`;
  // The page's own tip comes up once the pointer has rested: here, the
  // moment the words turn transparent for their picture.
  const tipComesUp = () => {
    const tip = document.querySelector('[role="tooltip"]');
    tip.hidden = true;
    const words = document.querySelector('.under');
    new MutationObserver(() => {
      if (getComputedStyle(words).color === 'rgba(0, 0, 0, 0)') tip.hidden = false;
    }).observe(document, { subtree: true, childList: true, attributes: true });
  };
  const cases = [
    ['a modal dialog over the page held inert', 'modal', true, []],
    ['a modal dialog over the page not held', 'modal', false, []],
    ['a tooltip over the words', 'tooltip', false, []],
    ['a tooltip coming up over the words during the checks', 'tooltip', false, [], tipComesUp],
    ['a dialog that is not modal', 'note', false, ['p']],
  ];
  for (const [name, layer, inert, expected, then] of cases) {
    await page.setContent(screen(layer, inert));
    if (then) await page.evaluate(then);
    const findings = await checkScreen(page, 'made');
    assert.deepEqual(findings.filter((f) => f.rule === 'color-contrast').map((f) => f.element.split(' ')[0]), expected, `${name}: ${formatFindings(findings)}`);
  }
});

// A finding's name holds no clock, count or changing words: a control is
// named by its label with the numbers masked, other elements by their
// selector, and their words go to the detail.
test('a finding names its element the same whatever the clock and the live texts say', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const page = await browser.newPage({ viewport: { width: 400, height: 300 } });
  const names = [];
  for (const [clock, tip] of [['9:59', 'Tip: hold Tab'], ['10:02', 'Tip: press Q']]) {
    await page.setContent(`<!doctype html><html lang="en"><title>t</title><body style="margin:0;background:#fff">
      <div style="width:30px;overflow:hidden;white-space:nowrap"><span class="clock">${clock} left in the match</span></div>
      <p class="tip" style="color:#ccc">${tip}</p>
      <div role="status"><button style="color:#ccc;background:#fff;border:0">Ready at ${clock}</button></div>
      <button class="when" style="color:#ccc;background:#fff;border:0">Starts ${clock}</button>
    </body></html>`);
    const findings = await checkScreen(page, 'made');
    names.push(findings.map((f) => findingKey({ style: 'plain', size: '400x300', ...f })).sort());
    assert.ok(findings.some((f) => f.element === 'p' && f.detail.includes(JSON.stringify(tip))), formatFindings(findings));
  }
  assert.deepEqual(names[0], names[1]);
  assert.ok(names[0].includes('plain 400x300 | made | color-contrast | .when "Starts #:#"'), names[0].join('\n'));
});

// The open list: what it lets pass in which engine, what it calls stale,
// and the list written back from what each engine found.
test('the open list passes only the findings it names for the engine and calls a line no longer found stale', () => {
  const at = (screen, element) => ({ style: 'plain', size: '1280x800', screen, rule: 'color-contrast', element });
  const open = parseOpenFindings([
    '# a comment',
    'plain 1280x800 | tavern | color-contrast | .a ## both engines',
    '[webkit] plain 1280x800 | tavern | color-contrast | .b ## only the app',
    '[chromium] plain 1280x800 | tavern | color-contrast | .gone ## mended since',
    'painted 1280x800 | tavern | color-contrast | .c ## another style',
    '? [webkit] plain 1280x800 | tavern | color-contrast | .now-and-then ## shown on some runs only',
  ].join('\n'));
  const cases = [
    ['chromium', [at('tavern', '.a'), at('tavern', '.b')], ['plain 1280x800 | tavern | color-contrast | .b'], ['plain 1280x800 | tavern | color-contrast | .gone']],
    ['webkit', [at('tavern', '.a'), at('tavern', '.b')], [], []],
    ['webkit', [at('tavern', '.a'), at('tavern', '.b'), at('tavern', '.now-and-then')], [], []],
    ['webkit', [at('tavern', '.b'), at('tavern', '.new'), at('tavern', '.new')], ['plain 1280x800 | tavern | color-contrast | .new'], ['plain 1280x800 | tavern | color-contrast | .a']],
  ];
  for (const [engine, findings, unlisted, stale] of cases) {
    const judged = judgeFindings(findings, { engine, styles: ['plain'], open });
    assert.deepEqual(judged.unlisted.map(findingKey), unlisted, engine);
    assert.deepEqual(judged.stale.map((l) => l.key), stale, engine);
  }
  assert.throws(() => parseOpenFindings('plain 1280x800 | tavern | color-contrast | .a'), /line 1/);
  assert.throws(() => parseOpenFindings('[opera] plain 1280x800 | x | y | z ## why'), /line 1/);

  // Written back: a key both engines found has no engine; the reason kept.
  const text = openFindingsText(new Map([
    ['chromium', new Set(['plain 1280x800 | tavern | color-contrast | .a', 'plain 1280x800 | tavern | color-contrast | .d'])],
    ['webkit', new Set(['plain 1280x800 | tavern | color-contrast | .a'])],
  ]), { open, reason: 'new' });
  assert.deepEqual(text.split('\n').filter((l) => l && !l.startsWith('#')), [
    'plain 1280x800 | tavern | color-contrast | .a ## both engines',
    '[chromium] plain 1280x800 | tavern | color-contrast | .d ## new',
    '? [webkit] plain 1280x800 | tavern | color-contrast | .now-and-then ## shown on some runs only',
  ]);
  assert.deepEqual(parseOpenFindings(text).map((l) => l.key).length, 3);
});

// The same screens give the same findings on every run: the walk through
// the painted Sanctum, whose calendar and hall count from the clock, twice
// (with none, when its screens have none).
test('two runs of a walk give the same findings', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const walk = tourWalks({ style: 'classic' }).find((w) => w.name === 'Sanctum (painted)');
  const runs = [];
  for (const run of ['first', 'second']) {
    await t.test(run, async (w) => {
      const { findings, stops } = await walkIn(browser, w, walk);
      assert.equal(stops, walk.stops.length);
      runs.push([...new Set(findings.map(findingKey))].sort());
    });
  }
  assert.equal(runs.length, 2);
  assert.deepEqual(runs[1], runs[0]);
});

test('the painted screens at 1280 × 800 and the touch screens at 800 × 480', async (t) => tour(t, [...tourWalks({ style: 'classic' }), ...touchWalks({ style: 'classic' })]));
test('the plain screens at 1280 × 800 and the touch screens at 800 × 480', async (t) => tour(t, [...tourWalks({ style: 'modern' }), ...touchWalks({ style: 'modern' })]));
