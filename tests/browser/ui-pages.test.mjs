// Modal overlay stages, painted pages, the painted frame variables, plain
// overlays dressed as painted pages, and the painted confirmation, in a real
// page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite, EVIL } from './kitPage.mjs';
import { answerDialog } from './harness.mjs';

const suite = kitSuite();
const kit = (t, options) => suite.open(t, options);

// The art path of an image URL: "/mw-art/{screen}/{file}" without the query.
const artPath = (url) => new URL(url, 'http://x').pathname;

test('an overlay stage takes the page keys first, stops pointer events at its root and closes once', async (t) => {
  const page = await kit(t);
  const shape = await page.evaluate(async () => {
    const { Stage } = await import('/__kit/src/app/ui/stage.js');
    const { overlayStage } = await import('/__kit/src/app/ui/dialogs/overlay.js');
    const opener = document.body.appendChild(Object.assign(document.createElement('button'), { id: 'opener', textContent: 'Open' }));
    opener.focus();
    window.seen = { page: [], keys: [], closes: 0, outside: [] };
    document.addEventListener('keydown', (e) => window.seen.page.push(e.key));
    for (const type of ['pointerdown', 'mousedown', 'click', 'wheel', 'contextmenu']) document.addEventListener(type, () => window.seen.outside.push(type));
    const stage = new Stage(null, 'mw-test-page', { plate: false });
    stage.hit([100, 100, 40, 20], 'west');
    stage.hit([300, 104, 40, 20], 'east');
    document.body.appendChild(stage.root);
    window.overlay = overlayStage(stage, {
      className: 'mw-extra  mw-more',
      onClose: () => { window.seen.closes += 1; },
      keys: (e) => { window.seen.keys.push(e.key); return e.key === 'k'; },
    });
    const root = stage.root;
    return { classes: [...root.classList], role: root.getAttribute('role'), modal: root.getAttribute('aria-modal') };
  });
  assert.deepEqual(shape, { classes: ['mw-stage', 'mw-test-page', 'mw-overlay-stage', 'mw-extra', 'mw-more'], role: 'dialog', modal: 'true' });
  const focused = () => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.id);
  const seen = () => page.evaluate(() => window.seen);

  // The page beneath is out of reach while the stage is up: the opener lost
  // the focus and cannot take it back.
  assert.deepEqual(await page.evaluate(() => {
    document.getElementById('opener').focus();
    return { inert: document.getElementById('opener').inert, focus: document.activeElement === document.body };
  }), { inert: true, focus: true });
  // A key aimed at an element outside the stage is not the page's business.
  await page.evaluate(() => {
    const other = document.body.appendChild(Object.assign(document.createElement('button'), { id: 'later', textContent: 'Later' }));
    other.focus();
  });
  await page.keyboard.press('ArrowRight');
  assert.equal(await focused(), 'later');
  assert.deepEqual((await seen()).page, ['ArrowRight']);

  // From the body: the screen's keys first, then the arrows move the focus;
  // no other handler hears them.
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('k');
  await page.keyboard.press('ArrowRight');
  assert.equal(await focused(), 'west');
  await page.keyboard.press('ArrowRight');
  assert.equal(await focused(), 'east');
  assert.deepEqual((await seen()).keys, ['k', 'ArrowRight', 'ArrowRight']);
  assert.deepEqual((await seen()).page, ['ArrowRight']);

  // Pointer events stay inside the stage.
  await page.click('[aria-label="east"]');
  await page.click('[aria-label="west"]', { button: 'right' });
  await page.mouse.wheel(0, 120);
  assert.deepEqual((await seen()).outside, []);

  // While a What's new overlay is open the page keeps its keys.
  await page.evaluate(() => document.body.appendChild(Object.assign(document.createElement('div'), { className: 'whats-new-overlay' })));
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => window.overlay.closed), false);
  assert.deepEqual((await seen()).page, ['ArrowRight', 'Escape']);
  await page.evaluate(() => document.querySelector('.whats-new-overlay').remove());

  await page.keyboard.press('Escape');
  const after = await page.evaluate(() => {
    window.overlay.close();
    return {
      closed: window.overlay.closed, closes: window.seen.closes, stages: document.querySelectorAll('.mw-stage').length, focus: document.activeElement.id,
      inert: document.getElementById('opener').inert,
    };
  });
  assert.deepEqual(after, { closed: true, closes: 1, stages: 0, focus: 'opener', inert: false });
  // Its key handler is gone with it.
  await page.keyboard.press('k');
  assert.deepEqual((await seen()).page, ['ArrowRight', 'Escape', 'k']);
});

test('frameArt sets the painted frame variables once per page', async (t) => {
  const page = await kit(t);
  const got = await page.evaluate(async () => {
    const { frameArt } = await import('/__kit/src/app/ui/dialogs/overlay.js');
    const once = frameArt() === frameArt();
    await frameArt();
    const html = document.documentElement;
    const names = ['--mw-frame-vellum', '--mw-frame-plate', '--mw-frame-plate-hover', '--mw-frame-plate-sel', '--mw-frame-bg'];
    return { once, art: html.classList.contains('mw-frame-art'), vars: names.map((n) => html.style.getPropertyValue(n)) };
  });
  assert.equal(got.once, true);
  assert.equal(got.art, true);
  const urls = got.vars.map((v) => /^url\("([^"]+)"\)$/.exec(v)?.[1]);
  assert.deepEqual(urls.map((u) => u && artPath(u)), [
    '/mw-art/hall/layers/rankings.png',
    '/mw-art/hall/blank-back.png',
    '/mw-art/hall/blank-back-hover.png',
    '/mw-art/hall/blank-back-sel.png',
    '/mw-art/grimoire-research/background-16x9.png',
  ]);
});

for (const [what, options, want] of [
  ['without any art the plain frames stay', { art: false }, { art: false, bg: false }],
  ['without the hall the frames stay plain but the page background is set', { hide: ['/mw-art/hall/'] }, { art: false, bg: true }],
]) {
  test(`frameArt: ${what}`, async (t) => {
    const page = await kit(t, options);
    const got = await page.evaluate(async () => {
      const { frameArt } = await import('/__kit/src/app/ui/dialogs/overlay.js');
      await frameArt();
      const html = document.documentElement;
      return { art: html.classList.contains('mw-frame-art'), vellum: html.style.getPropertyValue('--mw-frame-vellum'), bg: html.style.getPropertyValue('--mw-frame-bg') !== '' };
    });
    assert.deepEqual(got, { ...want, vellum: '' });
  });
}

test('a painted page draws only its logo and heading, titles itself, and its back plate or Escape closes it', async (t) => {
  const page = await kit(t);
  const first = await page.evaluate(async (evil) => {
    const { paintedPage } = await import('/__kit/src/app/ui/dialogs/overlay.js');
    const opener = document.body.appendChild(Object.assign(document.createElement('button'), { id: 'opener', textContent: 'Open' }));
    opener.focus();
    window.closes = [];
    window.researchPage = await paintedPage({ art: 'grimoire-research', className: 'mw-research', title: evil, onClose: () => window.closes.push('research') });
    const root = window.researchPage.stage.root;
    const title = root.querySelector('.mw-title-text');
    const back = root.querySelector('button[data-control="back"]');
    return {
      inBody: root.parentNode === document.body,
      classes: [...root.classList],
      role: root.getAttribute('role'),
      images: [...root.querySelectorAll('img.mw-img')].map((i) => i.getAttribute('src')),
      title: title.textContent,
      titleStyle: [title.style.fontSize, getComputedStyle(title).color],
      back: [back.title, back.getAttribute('aria-label'), back.classList.contains('mw-plate-art')],
    };
  }, EVIL);
  assert.equal(first.inBody, true);
  assert.deepEqual(first.classes, ['mw-stage', 'mw-page', 'mw-research', 'mw-overlay-stage', 'mw-page-overlay']);
  assert.equal(first.role, 'dialog');
  assert.deepEqual(first.images.map(artPath), ['/mw-art/grimoire-research/background.png', '/mw-art/grimoire-research/layers/logo.png', '/mw-art/grimoire-research/layers/heading.png']);
  assert.equal(first.title, EVIL);
  assert.deepEqual(first.titleStyle, ['19px', 'rgb(218, 248, 239)']);
  assert.deepEqual(first.back, ['Back (Esc)', 'Back', true]);
  // The page installs the painted frames.
  await page.waitForFunction(() => document.documentElement.classList.contains('mw-frame-art'));

  await page.click('button[data-control="back"]');
  const closed = await page.evaluate(() => ({
    closed: window.researchPage.closed, closes: window.closes, stages: document.querySelectorAll('.mw-stage').length,
    focus: document.activeElement.id, imgs: document.querySelectorAll('img[src="x"]').length, pwned: window.__pwned ?? null,
  }));
  assert.deepEqual(closed, { closed: true, closes: ['research'], stages: 0, focus: 'opener', imgs: 0, pwned: null });

  // `keep` adds layers; Escape closes.
  const second = await page.evaluate(async () => {
    const { paintedPage } = await import('/__kit/src/app/ui/dialogs/overlay.js');
    window.tavernPage = await paintedPage({ art: 'tavern', backTitle: 'Back to the tavern', keep: (layer) => layer.kind === 'panel', onClose: () => window.closes.push('tavern') });
    const root = window.tavernPage.stage.root;
    return { images: [...root.querySelectorAll('img.mw-img')].map((i) => i.getAttribute('src')), back: root.querySelector('[data-control="back"]').title, title: root.querySelectorAll('.mw-title-text').length };
  });
  assert.deepEqual(second.images.map(artPath), ['/mw-art/tavern/background.png', '/mw-art/tavern/layers/logo.png', '/mw-art/tavern/layers/heading.png', '/mw-art/tavern/layers/shelf.png']);
  assert.equal(second.back, 'Back to the tavern');
  assert.equal(second.title, 0, 'no title without one');
  // The opener lies under the page and lost the focus: Escape closes it.
  assert.equal(await page.evaluate(() => document.activeElement === document.body && document.getElementById('opener').inert), true);
  await page.keyboard.press('Escape');
  assert.deepEqual(await page.evaluate(() => [window.tavernPage.closed, window.closes, document.querySelectorAll('.mw-stage').length]), [true, ['research', 'tavern'], 0]);
});

test('a painted page without its art gives nothing', async (t) => {
  const page = await kit(t, { art: false });
  const got = await page.evaluate(async () => {
    const { paintedPage } = await import('/__kit/src/app/ui/dialogs/overlay.js');
    const opened = await paintedPage({ art: 'grimoire-research', title: 'Research' });
    return [opened, document.querySelectorAll('.mw-stage').length];
  });
  assert.deepEqual(got, [null, 0]);
});

// A plain overlay as the other screens build them: a backdrop holding the
// panel. `closer` is the markup of its way out, if any.
function addOverlay(page, { className = 'whats-new-overlay', heading = '<div class="wn-head"><h2>What’s   new\n  in the   tower</h2></div>', closer = '<button class="wn-close">×</button>', label = '' } = {}) {
  return page.evaluate((o) => {
    const overlay = document.createElement('div');
    overlay.className = o.className;
    overlay.innerHTML = `<div class="panel"${o.label ? ` aria-label="${o.label}"` : ''}>${o.heading}<p>News of the week.</p>${o.closer}</div>`;
    window.closedBy = null;
    for (const b of overlay.querySelectorAll('button')) b.addEventListener('click', (e) => { window.closedBy = e.target.textContent; overlay.remove(); });
    overlay.firstElementChild.addEventListener('keydown', (e) => { if (e.key === 'Escape') { window.closedBy = 'Escape'; overlay.remove(); } });
    document.body.appendChild(overlay);
  }, { className, heading, closer, label });
}

const pagedShape = (page) => page.evaluate(() => {
  const overlay = document.querySelector('[data-mw-paged]');
  const stage = overlay.previousElementSibling;
  const panel = overlay.firstElementChild;
  const r = panel.getBoundingClientRect();
  return {
    overlay: [overlay.dataset.mwPaged, overlay.classList.contains('mw-paged'), panel.classList.contains('mw-paged-panel')],
    stage: [...stage.classList],
    images: [...stage.querySelectorAll('img.mw-img')].map((i) => i.getAttribute('src')),
    title: stage.querySelector('.mw-title-text').textContent,
    back: stage.querySelector('[data-control="back"]').title,
    rect: [r.left, r.top, r.width, r.height].map((v) => Math.round(v * 10) / 10),
  };
});

test('a plain overlay over a painted screen is laid on a painted page that follows it', async (t) => {
  const page = await kit(t);
  await page.evaluate(async () => {
    const { pagedPanelWatcher } = await import('/__kit/src/app/ui/dialogs/overlay.js');
    document.body.classList.add('mw-screen');
    pagedPanelWatcher();
    pagedPanelWatcher();
  });
  await addOverlay(page);
  await page.waitForSelector('.mw-page-under');
  const shape = await pagedShape(page);
  assert.deepEqual(shape.overlay, ['1', true, true]);
  assert.deepEqual(shape.stage, ['mw-stage', 'mw-page', 'mw-page-modern', 'mw-page-under']);
  assert.deepEqual(shape.images.map(artPath), ['/mw-art/grimoire-research/background.png', '/mw-art/grimoire-research/layers/logo.png', '/mw-art/grimoire-research/layers/heading.png']);
  assert.equal(shape.title, 'What’s new in the tower');
  assert.equal(shape.back, 'Back (Esc)');
  // The slot (20, 52, 600, 414) at scale 2: laid out at 2 / 1.5 and scaled up by as much.
  assert.deepEqual(shape.rect, [40, 104, 1200, 828]);
  const laid = await page.evaluate(() => {
    const s = document.querySelector('.mw-paged-panel').style;
    return [s.width, s.height, Number(/^scale\(([\d.]+)\)$/.exec(s.transform)?.[1])];
  });
  assert.deepEqual(laid.slice(0, 2), ['900px', '621px']);
  assert.ok(Math.abs(laid[2] - 2 / 1.5) < 1e-4, `scaled by ${laid[2]}`);
  assert.equal(await page.locator('.mw-page-under').count(), 1, 'the watcher is installed once');

  // The title follows the heading, also when the heading is rebuilt.
  await page.evaluate(() => { document.querySelector('.wn-head h2').textContent = 'Older  news'; });
  await page.waitForFunction(() => document.querySelector('.mw-page-under .mw-title-text').textContent === 'Older news');
  await page.evaluate(() => { document.querySelector('.wn-head').innerHTML = '<h2>Patch\tnotes</h2>'; });
  await page.waitForFunction(() => document.querySelector('.mw-page-under .mw-title-text').textContent === 'Patch notes');

  // Resizing the window lays the panel out again: scale 2.25, 240 px aside.
  await page.setViewportSize({ width: 1920, height: 1080 });
  await page.waitForFunction(() => Math.round(document.querySelector('.mw-paged-panel').getBoundingClientRect().left) === 285);
  assert.deepEqual((await pagedShape(page)).rect, [285, 117, 1350, 931.5]);

  // The back plate closes the overlay through its own close button, and the
  // page goes with it.
  await page.click('.mw-page-under [data-control="back"]');
  await page.waitForFunction(() => !document.querySelector('.mw-stage'));
  assert.equal(await page.evaluate(() => window.closedBy), '×');
});

test('the paged panel\'s back plate falls back to a Close or Cancel button, then to Escape', async (t) => {
  const page = await kit(t);
  await page.evaluate(async () => {
    const { pagedPanelWatcher } = await import('/__kit/src/app/ui/dialogs/overlay.js');
    document.body.classList.add('mw-screen');
    pagedPanelWatcher();
  });
  for (const [closer, want] of [
    ['<button>Keep</button><button> CANCEL </button>', ' CANCEL '],
    ['<button>Keep</button><button>close</button>', 'close'],
    ['', 'Escape'],
  ]) {
    await addOverlay(page, { className: 'fb-backdrop', closer, heading: '', label: 'Send  feedback' });
    await page.waitForSelector('.mw-page-under');
    assert.equal((await pagedShape(page)).title, 'Send feedback');
    await page.click('.mw-page-under [data-control="back"]');
    await page.waitForFunction(() => !document.querySelector('.mw-stage') && !document.querySelector('.fb-backdrop'));
    assert.equal(await page.evaluate(() => window.closedBy), want);
  }
});

test('only overlays added while a painted screen is shown are paged, on the tavern\'s art in the tavern', async (t) => {
  const page = await kit(t);
  await page.evaluate(async () => {
    const { pagedPanelWatcher } = await import('/__kit/src/app/ui/dialogs/overlay.js');
    pagedPanelWatcher();
    const add = (className, id) => document.body.appendChild(Object.assign(document.createElement('div'), { className, id, innerHTML: '<div class="panel"><h2>News</h2></div>' }));
    add('whats-new-overlay', 'plain-screen');
    add('whats-new-overlay', 'empty').replaceChildren();
    // Let the watcher see those before a painted screen is shown.
    await new Promise((r) => setTimeout(r, 0));
    document.body.classList.add('mw-screen');
    document.body.appendChild(Object.assign(document.createElement('div'), { className: 'mw-tavern' }));
    add('whats-new-overlay wrapup-overlay', 'wrapup');
    add('panel overlay', 'other');
    add('whats-new-overlay', 'tavern-news');
  });
  await page.waitForSelector('.mw-page-under');
  const got = await page.evaluate(() => ({
    paged: [...document.querySelectorAll('[data-mw-paged]')].map((e) => e.id),
    under: document.querySelector('.mw-page-under').nextElementSibling.id,
    images: [...document.querySelectorAll('.mw-page-under img.mw-img')].map((i) => i.getAttribute('src')),
  }));
  assert.deepEqual(got.paged, ['tavern-news']);
  assert.equal(got.under, 'tavern-news');
  assert.ok(got.images.map(artPath).every((p) => p.startsWith('/mw-art/tavern/')), got.images.join());
});

test('an overlay stays plain when the page art is missing, and no page is left when it closes while loading', async (t) => {
  const page = await kit(t, { hide: ['/mw-art/grimoire-research/'] });
  await page.evaluate(async () => {
    const { pagedPanelWatcher } = await import('/__kit/src/app/ui/dialogs/overlay.js');
    document.body.classList.add('mw-screen');
    pagedPanelWatcher();
  });
  await addOverlay(page);
  await page.waitForFunction(() => {
    const o = document.querySelector('.whats-new-overlay');
    return o.dataset.mwPaged && !o.classList.contains('mw-paged') && !o.firstElementChild.classList.contains('mw-paged-panel');
  });
  assert.equal(await page.locator('.mw-stage').count(), 0);

  // The tavern's art exists: an overlay that leaves while its page loads
  // leaves nothing behind.
  await page.evaluate(async () => {
    document.querySelector('.whats-new-overlay').remove();
    document.body.appendChild(Object.assign(document.createElement('div'), { className: 'mw-tavern' }));
    const overlay = Object.assign(document.createElement('div'), { className: 'whats-new-overlay', innerHTML: '<div class="panel"><h2>News</h2></div>' });
    document.body.appendChild(overlay);
    await new Promise((r) => setTimeout(r, 0));
    window.leaving = overlay;
    overlay.remove();
  });
  await page.waitForFunction(() => window.leaving.dataset.mwPaged && !window.leaving.classList.contains('mw-paged'));
  assert.equal(await page.locator('.mw-stage').count(), 0);
});

// Asks confirmAction in the page; resolves once its painted dialog shows.
async function confirmShown(page, text, options) {
  await page.evaluate(([x, o]) => import('/__kit/src/app/ui/dialogs/dialog.js').then(({ confirmAction }) => { window.answer = confirmAction(x, o); }), [text, options]);
  await page.waitForSelector('.mw-dialog-stage .mw-dialog-primary');
  return page.evaluate(() => ({
    title: document.querySelector('.mw-dialog-title').textContent,
    body: document.querySelector('.mw-dialog-body').textContent,
    plates: [...document.querySelectorAll('.mw-dialog-stage .mw-plate-label')].map((l) => l.textContent),
  }));
}

test('a painted confirmation takes its title from a short first sentence', async (t) => {
  const page = await kit(t);
  const q60 = `Leave ${'x'.repeat(53)}?`;
  const q61 = `Leave ${'x'.repeat(54)}?`;
  const cases = [
    ['Leave the tavern? Your seat is given away.', undefined, 'Leave the tavern?', 'Your seat is given away.'],
    [`${q60} The seat is lost.`, undefined, q60, 'The seat is lost.'],
    [`${q61} The seat is lost.`, undefined, 'Are you sure?', `${q61} The seat is lost.`],
    ['y'.repeat(61), undefined, 'Are you sure?', 'y'.repeat(61)],
    ['Sell it.', undefined, 'Sell it.', ''],
    ['It fetches 30 gold. Sell it?', { title: 'Sell the staff?', cancel: 'Keep it' }, 'Sell the staff?', 'It fetches 30 gold. Sell it?'],
  ];
  assert.equal(q60.length, 60);
  for (const [text, options, title, body] of cases) {
    const shown = await confirmShown(page, text, options);
    assert.deepEqual([shown.title, shown.body], [title, body], text);
    assert.deepEqual(shown.plates, ['OK', options?.cancel ?? 'Cancel']);
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => window.answer), false);
  }
  // The cancel plate has the focus: Enter presses it. Tab goes to OK.
  await confirmShown(page, 'Spend the points?');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => window.answer), false);
  await confirmShown(page, 'Spend the points?');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => window.answer), true);
});

test('in the modern style a confirmation is a plain one in the page, though the dialog art exists', async (t) => {
  const page = await kit(t);
  await page.evaluate(async () => {
    localStorage.setItem('vq.ui', 'modern');
    const { confirmAction } = await import('/__kit/src/app/ui/dialogs/dialog.js');
    window.answer = confirmAction('Leave the tavern? Your seat is given away.', { primary: 'Leave' });
  });
  assert.equal(await answerDialog(page, true), 'Leave the tavern?\n\nYour seat is given away.');
  assert.equal(await page.evaluate(() => window.answer), true);
  assert.equal(await page.locator('.mw-dialog-stage').count(), 0, 'nothing painted');
  await page.evaluate(async () => {
    const { confirmAction } = await import('/__kit/src/app/ui/dialogs/dialog.js');
    window.answer = confirmAction('Sell it?', { title: 'Sell the staff?', cancel: 'Keep it' });
  });
  assert.deepEqual(await page.$$eval('.mw-plain-dialog button', (bs) => bs.map((b) => b.textContent)), ['Keep it', 'OK']);
  assert.equal(await answerDialog(page, false), 'Sell the staff?\n\nSell it?');
  assert.equal(await page.evaluate(() => window.answer), false);
});
