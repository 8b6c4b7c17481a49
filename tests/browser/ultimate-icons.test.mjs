// Ultimate icons and the god tag in a real page: glyphs without art, images
// from the manifest, the fall-back when an image fails, and what assistive
// technology is told.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite } from './kitPage.mjs';
import { tinyPng } from './fixtures/screenArt.mjs';

const suite = kitSuite();

// Answers the page's art requests: the manifest (once `release` resolves,
// when given) and the icon images named in `images`; anything else is 404.
async function serveArt(page, { manifest, images = {}, release } = {}) {
  await page.route(`${suite.origin.url}art/**`, async (route) => {
    const path = new URL(route.request().url()).pathname;
    if (path === '/art/ulticons.json' && manifest) {
      await release;
      await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(manifest) });
    } else if (images[path]) {
      await route.fulfill({ status: 200, contentType: 'image/png', body: images[path] });
    } else {
      await route.fulfill({ status: 404, body: '' });
    }
  });
}

test('without a manifest an ultimate shows its glyph, hidden from assistive technology', async (t) => {
  const page = await suite.open(t);
  await serveArt(page);
  const got = await page.evaluate(async () => {
    const { ultimateIconElement } = await import('/__kit/src/app/ui/ultimateIcons.js');
    const { loadUltimateIcons } = await import('/__kit/engine/src/game/matches/matchModes.js');
    const el = ultimateIconElement(1, undefined, 64);
    document.body.append(el);
    const error = await loadUltimateIcons().then(() => 'loaded', (e) => e.message);
    return { error, text: el.textContent, images: el.querySelectorAll('img').length, cls: el.className, hidden: el.getAttribute('aria-hidden') };
  });
  assert.deepEqual(got, { error: '/art/ulticons.json: 404', text: '✶', images: 0, cls: 'ult-icon', hidden: 'true' });
});

test('the manifest brings the image in; an image that fails falls back to the glyph', async (t) => {
  const page = await suite.open(t);
  let open;
  const release = new Promise((resolve) => { open = resolve; });
  await serveArt(page, {
    release,
    manifest: {
      icons: [
        { key: 'empower-32', url: '/art/ulticon-empower-32.png' },
        { key: 'empower-64', url: '/art/ulticon-empower-64.png' },
        { key: 'mercy-64', url: '/art/ulticon-mercy-64.png' },
      ],
    },
    images: { '/art/ulticon-empower-32.png': tinyPng(32, 32), '/art/ulticon-empower-64.png': tinyPng(64, 64) },
  });

  // Drawn before the manifest arrives: the glyphs first.
  const before = await page.evaluate(async () => {
    const { ultimateIconElement } = await import('/__kit/src/app/ui/ultimateIcons.js');
    const empower = ultimateIconElement(1, undefined, 64);
    empower.id = 'empower';
    const mercy = ultimateIconElement(4, undefined, 64, 'ult-icon big');
    mercy.id = 'mercy';
    mercy.addEventListener('error', () => { mercy.dataset.failed = '1'; }, true);
    document.body.append(empower, mercy);
    return [empower.textContent, mercy.textContent];
  });
  assert.deepEqual(before, ['✶', '✚']);
  open();

  await page.waitForFunction(() => {
    const img = document.querySelector('#empower img');
    return img && img.complete && img.naturalWidth > 0;
  });
  const art = await page.evaluate(() => {
    const img = document.querySelector('#empower img');
    return {
      cls: document.querySelector('#empower').className,
      attrs: Object.fromEntries(['alt', 'decoding', 'draggable', 'width', 'height', 'sizes', 'srcset', 'src'].map((a) => [a, img.getAttribute(a)])),
      text: document.querySelector('#empower').textContent,
    };
  });
  assert.deepEqual(art, {
    cls: 'ult-icon has-art',
    attrs: {
      alt: '', decoding: 'async', draggable: 'false', width: '64', height: '64', sizes: '64px',
      srcset: '/art/ulticon-empower-32.png 32w, /art/ulticon-empower-64.png 64w', src: '/art/ulticon-empower-64.png',
    },
    text: '',
  });

  // Mercy's image is missing: it showed the image, failed, and is a glyph again.
  await page.waitForFunction(() => document.querySelector('#mercy').dataset.failed === '1');
  const mercy = await page.evaluate(async () => {
    const { renderUltimateIcon } = await import('/__kit/src/app/ui/ultimateIcons.js');
    const el = document.querySelector('#mercy');
    const after = { text: el.textContent, cls: el.className, images: el.querySelectorAll('img').length };
    // Drawn again, it stays a glyph rather than asking for the image anew.
    renderUltimateIcon(el, 4, undefined, 64);
    return { after, again: el.textContent };
  });
  assert.deepEqual(mercy, { after: { text: '✚', cls: 'ult-icon big', images: 0 }, again: '✚' });
});

test('an Arch Magus has the god tag after its name; other classes none', async (t) => {
  const page = await suite.open(t);
  const got = await page.evaluate(async () => {
    const { godTagAfter } = await import('/__kit/src/app/ui/godTag.js');
    const tag = godTagAfter(4);
    return { tag: tag.outerHTML, text: tag.textContent, title: tag.title, others: [0, 5, 6].map((c) => godTagAfter(c) === undefined) };
  });
  assert.equal(got.text, ' [ARCH]');
  assert.equal(got.title, 'Arch Magus: a test character (every spell, max level and stats) - its matches and fights are not counted');
  assert.match(got.tag, /^<span class="god-tag after" title="[^"]+"> \[ARCH\]<\/span>$/);
  assert.deepEqual(got.others, [true, true, true]);
});
