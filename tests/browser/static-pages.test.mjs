// The plain pages the build writes beside the app, served by the host: the
// guide, the change log and its JSON, the privacy page and the page
// stylesheets; and the landing pages' two media scripts, run under the host's
// own policy in a small fixture page with a fake clock.
import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, startOrigin } from './harness.mjs';
import { openPage } from './gamePage.mjs';

const suite = { browser: null, origin: null };
before(async () => {
  suite.browser = await launchBrowser();
  suite.origin = await startOrigin();
});
after(async () => {
  await suite.browser?.close();
  await suite.origin?.stop();
});

const at = (path) => new URL(path, suite.origin.url).href;
const NIGHT = 'rgb(18, 25, 35)';

// The pages follow the reader's colour scheme; these checks read the dark one.
async function pageAt(t, path) {
  const page = await openPage(suite.browser, t, { ui: null, context: { colorScheme: 'dark' } });
  const refused = [];
  page.on('console', (m) => {
    if (m.type() === 'error') refused.push(m.text());
  });
  page.on('requestfailed', (r) => refused.push(`${r.url()} ${r.failure()?.errorText}`));
  t.after(() => assert.deepEqual(refused, [], 'every resource of the page loads'));
  const response = await page.goto(at(path));
  assert.equal(response.status(), 200, path);
  assert.match(response.headers()['content-type'], /^text\/html/, path);
  await page.waitForLoadState('load');
  return page;
}

// A file of the host as the page itself fetches it.
const fetched = (page, path) => page.evaluate(async (p) => {
  const r = await fetch(p);
  return { status: r.status, type: r.headers.get('content-type') ?? '', body: await r.text() };
}, path);

test('the light scheme takes the vellum tokens', async (t) => {
  const page = await openPage(suite.browser, t, { ui: null, context: { colorScheme: 'light' } });
  await page.goto(at('/whats-new'));
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(238, 227, 202)');
});

test('the three pages are served by their short paths and render in the page frame', async (t) => {
  const pages = [
    ['/how-to-play', 'How to play Menhirwarden', '.g-section[data-section="arena-types"] h2', 'Arena types'],
    ['/whats-new', "What's new", '.wn-day.latest .wn-tag', 'Latest'],
    ['/privacy', 'Privacy policy', '.g-section:last-of-type h2', 'Contact'],
  ];
  for (const [path, heading, probe, text] of pages) {
    await t.test(path, async (st) => {
      const page = await pageAt(st, path);
      assert.equal(await page.textContent('main h1'), heading);
      assert.equal((await page.textContent(probe)).trim(), text);
      // The stylesheet arrived and its tokens resolve.
      const look = await page.evaluate(() => ({
        background: getComputedStyle(document.body).backgroundColor,
        token: getComputedStyle(document.documentElement).getPropertyValue('--mw-night').trim(),
        frame: getComputedStyle(document.querySelector('.wn-top')).display,
      }));
      assert.deepEqual(look, { background: NIGHT, token: '#121923', frame: 'flex' });
      const links = await page.$$eval('header.wn-top a, footer.wn-foot a', (as) => as.map((a) => [a.textContent.trim(), a.href]));
      assert.deepEqual(links, [
        ['MENHIRWARDEN', at('/')], ['Play in your browser', at('/')],
        ['Back to the game', at('/')], ['Privacy', at('/privacy')], ['Discord community', 'https://discord.gg/menhirwarden'],
      ]);
      assert.equal(await page.$$eval('script', (s) => s.length), 0, 'the pages run no script');
    });
  }
});

test('the guide page shows the default controls and the credits; its contents link to the sections', async (t) => {
  const page = await pageAt(t, '/how-to-play');
  const controls = await page.textContent('#controls');
  assert.match(controls, /casts/);
  assert.ok(await page.$('#controls table.g-table tbody th[scope="row"]'));
  assert.ok(await page.$('#credits p.fan-notice span.rights'));
  assert.equal(await page.getAttribute('#credits a[href="/mw/fonts/OFL.txt"]', 'href'), '/mw/fonts/OFL.txt');
  await page.click('nav.g-toc a[href="#tips"]');
  await page.waitForFunction(() => location.hash === '#tips');
  const top = await page.$eval('#tips', (s) => Math.round(s.getBoundingClientRect().top));
  assert.ok(top >= 0 && top < 40, `the section is scrolled to the top (${top})`);
});

test("/whats-new.json is the change log as JSON, and the page links to it", async (t) => {
  const page = await pageAt(t, '/whats-new');
  assert.equal(await page.getAttribute('link[rel="alternate"][type="application/json"]', 'href'), '/whats-new.json');
  const dates = await page.$$eval('.wn-day time', (ts) => ts.map((e) => e.getAttribute('datetime')));
  const response = await fetched(page, '/whats-new.json');
  assert.equal(response.status, 200);
  assert.match(response.type, /^application\/json/);
  const log = JSON.parse(response.body);
  assert.deepEqual(Object.keys(log), ['title', 'intro', 'days']);
  assert.equal(log.title, "What's new in Menhirwarden");
  assert.deepEqual(log.days.map((d) => d.date), dates);
  assert.equal(await page.textContent('main p.muted.small'), log.intro);
});

test('the page stylesheets and media scripts are served', async (t) => {
  const page = await pageAt(t, '/privacy');
  const files = [
    ['/how-to-play.css', /^text\/css/, /^:root \{/],
    ['/whats-new.css', /^text\/css/, /^:root \{/],
    ['/tournaments.css', /^text\/css/, /^:root \{[\s\S]*\.tn-/],
    ['/share.css', /^text\/css/, /^:root \{[\s\S]*\.res-/],
    ['/mw/media-clips.js', /^text\/javascript/, /\.clip video/],
    ['/mw/media-lightbox.js', /^text\/javascript/, /lightbox/],
  ];
  for (const [path, type, body] of files) {
    const response = await fetched(page, path);
    assert.equal(response.status, 200, path);
    assert.match(response.type, type, path);
    assert.match(response.body, body, path);
  }
});

// ---- The media scripts, in a page of the host so its policy applies.

async function fixture(t, html, script) {
  const page = await openPage(suite.browser, t, { ui: null, clock: true });
  await page.goto(at('/privacy'));
  await page.setContent(html);
  await page.addScriptTag({ url: script });
  await page.clock.pauseAt(Date.now() + 60000);
  return page;
}

const CLIP = `<style>body { margin: 0; } video { display: block; width: 320px; height: 240px; background: #000; }</style>
<div class="clip"><video id="v"></video></div><div><video id="bare"></video></div>`;

// play() is recorded and refused, as a clip without a source would be; the
// clip's paused state is the test's to set.
async function clipPage(t) {
  const page = await fixture(t, CLIP, '/mw/media-clips.js');
  await page.evaluate(() => {
    window.plays = [];
    window.clipPaused = true;
    for (const video of document.querySelectorAll('video')) {
      Object.defineProperty(video, 'paused', { get: () => window.clipPaused });
      video.play = () => {
        window.plays.push(video.id);
        return Promise.reject(new DOMException('no source', 'NotSupportedError'));
      };
    }
    window.touch = (type, x, y, extra = {}) => document.getElementById('v').dispatchEvent(new PointerEvent(type, {
      bubbles: true, cancelable: true, composed: true, pointerType: 'touch', pointerId: 7, isPrimary: true, button: 0, clientX: x, clientY: y, ...extra,
    }));
  });
  return page;
}

const plays = (page) => page.evaluate(() => window.plays);

test('a click or tap on a paused clip plays it after the browser had its turn', async (t) => {
  const cases = [
    ['mouse click in the picture', async (page) => page.mouse.click(160, 100), ['v']],
    ['mouse click on the control bar', async (page) => page.mouse.click(160, 200), []],
    ['right click', async (page) => page.mouse.click(160, 100, { button: 'right' }), []],
    ['a clip outside .clip', async (page) => page.mouse.click(160, 340), []],
    ['mouse moved 20 pixels', async (page) => {
      await page.mouse.move(100, 100);
      await page.mouse.down();
      await page.mouse.move(120, 100);
      await page.mouse.up();
    }, []],
    ['mouse held over a second', async (page) => {
      await page.mouse.move(100, 100);
      await page.mouse.down();
      await page.clock.runFor(1001);
      await page.mouse.up();
    }, []],
    ['a playing clip', async (page) => {
      await page.evaluate(() => { window.clipPaused = false; });
      await page.mouse.click(160, 100);
      await page.evaluate(() => { window.clipPaused = true; });
    }, []],
    ['touch tap', async (page) => page.evaluate(() => {
      window.touch('pointerdown', 100, 100);
      window.touch('pointerup', 104, 103);
    }), ['v']],
    ['touch moved 13 pixels', async (page) => page.evaluate(() => {
      window.touch('pointerdown', 100, 100);
      window.touch('pointerup', 113, 100);
    }), []],
    ['touch cancelled', async (page) => page.evaluate(() => {
      window.touch('pointerdown', 100, 100);
      window.touch('pointercancel', 100, 100);
      window.touch('pointerup', 100, 100);
    }), []],
  ];
  for (const [name, act, expected] of cases) {
    await t.test(name, async (st) => {
      const page = await clipPage(st);
      await act(page);
      await page.clock.runFor(249);
      assert.deepEqual(await plays(page), [], 'nothing before the browser had its turn');
      await page.clock.runFor(1);
      assert.deepEqual(await plays(page), expected);
    });
  }
});

test('a clip the browser started itself in the meantime is left alone', async (t) => {
  const page = await clipPage(t);
  await page.mouse.click(160, 100);
  await page.evaluate(() => { window.clipPaused = false; });
  await page.clock.runFor(300);
  assert.deepEqual(await plays(page), []);
});

const GALLERY = `<style>
  body { margin: 0; } #lightbox { position: fixed; inset: 0; } #lightbox[hidden] { display: none; }
  figure { margin: 200px auto 0; width: 200px; } img { width: 200px; height: auto; }
</style>
<button id="before">before</button>
<div data-gallery>
  <a class="shot" href="/shots/a.jpg" data-jpg="/shots/a.jpg" data-webp="/shots/a.webp" data-title="First <b>view</b>" data-caption="the hall &amp; its banners" data-w="800" data-h="450">one</a>
  <a class="shot" href="/shots/b.jpg" data-jpg="/shots/b.jpg" data-alt="Second, described" data-title="Second">two</a>
  <a class="shot" href="/shots/c.jpg">three</a>
</div>
<a class="shot" href="/shots/outside.jpg">not in a gallery</a>
<div id="lightbox" hidden>
  <figure><picture><source type="image/webp"><img alt=""></picture><figcaption></figcaption></figure>
  <span class="count"></span><button class="prev">previous</button><button class="next">next</button><button class="x">close</button>
</div>`;

async function galleryPage(t) {
  const page = await fixture(t, GALLERY, '/mw/media-lightbox.js');
  // Shows whether the script took a click, and keeps the fixture page from
  // following the links.
  await page.evaluate(() => {
    window.taken = [];
    document.addEventListener('click', (e) => {
      if (e.target.closest?.('a')) {
        window.taken.push(e.defaultPrevented);
        e.preventDefault();
      }
    });
  });
  return page;
}

const view = (page) => page.evaluate(() => {
  const box = document.getElementById('lightbox');
  const img = box.querySelector('img');
  return {
    open: !box.hidden,
    src: img.getAttribute('src'),
    webp: box.querySelector('source').srcset,
    alt: img.alt,
    size: [img.getAttribute('width'), img.getAttribute('height')],
    caption: box.querySelector('figcaption').innerHTML,
    count: box.querySelector('.count').textContent,
    focus: document.activeElement?.className || document.activeElement?.id || document.activeElement?.tagName,
    overflow: document.documentElement.style.overflow,
  };
});

test('the lightbox opens on a plain click, steps with keys and buttons, keeps the focus and closes', async (t) => {
  const page = await galleryPage(t);
  await page.focus('#before');
  await page.click('a.shot >> nth=0', { modifiers: ['Control'] });
  assert.equal((await view(page)).open, false, 'a click with a modifier key stays a link');
  await page.click('[data-gallery] a.shot >> nth=0');
  assert.deepEqual(await view(page), {
    open: true,
    src: '/shots/a.jpg',
    webp: '/shots/a.webp',
    alt: 'First <b>view</b>',
    size: ['800', '450'],
    caption: '<strong>First &lt;b&gt;view&lt;/b&gt;</strong> the hall &amp; its banners',
    count: '1 / 3',
    focus: 'x',
    overflow: 'hidden',
  });
  assert.deepEqual(await page.evaluate(() => window.taken), [false, true]);

  await page.keyboard.press('ArrowRight');
  assert.deepEqual((({ src, webp, alt, size, caption, count }) => ({ src, webp, alt, size, caption, count }))(await view(page)),
    { src: '/shots/b.jpg', webp: '', alt: 'Second, described', size: ['1920', '1080'], caption: '<strong>Second</strong>', count: '2 / 3' });
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  assert.deepEqual((({ src, alt, count, caption }) => ({ src, alt, count, caption }))(await view(page)),
    { src: '/shots/c.jpg', alt: '', count: '3 / 3', caption: '' }, 'wraps to the last, whose link is its JPEG');
  await page.click('#lightbox .next');
  assert.equal((await view(page)).count, '1 / 3');
  await page.click('#lightbox .prev');
  assert.equal((await view(page)).count, '3 / 3');

  await page.focus('#lightbox .x');
  const ring = [];
  for (const key of ['Tab', 'Tab', 'Tab', 'Shift+Tab']) {
    await page.keyboard.press(key);
    ring.push((await view(page)).focus);
  }
  assert.deepEqual(ring, ['prev', 'next', 'x', 'next'], 'Tab stays among the three buttons');

  await page.keyboard.press('Escape');
  const closed = await view(page);
  assert.equal(closed.open, false);
  assert.equal(closed.overflow, '', 'the page scrolls again');
  assert.equal(closed.focus, 'shot', 'the focus goes back where it was');

  await page.click('[data-gallery] a.shot >> nth=1');
  assert.equal((await view(page)).count, '2 / 3');
  await page.mouse.click(5, 5);
  assert.equal((await view(page)).open, false, 'a click on the backdrop closes');
  assert.equal(await page.$eval('a.shot >> nth=3', (a) => a.textContent), 'not in a gallery');
  await page.click('text=not in a gallery');
  assert.equal((await view(page)).open, false, 'a link outside a gallery is not a picture');
});

test('swipes step through the pictures; short or steep ones do nothing', async (t) => {
  const page = await galleryPage(t);
  await page.click('[data-gallery] a.shot >> nth=0');
  const swipe = (dx, dy, pointerType = 'touch') => page.evaluate(([x, y, kind]) => {
    const box = document.getElementById('lightbox');
    const fire = (type, cx, cy) => box.dispatchEvent(new PointerEvent(type, {
      bubbles: true, cancelable: true, pointerType: kind, pointerId: 3, isPrimary: true, clientX: cx, clientY: cy,
    }));
    fire('pointerdown', 300, 300);
    fire('pointerup', 300 + x, 300 + y);
    // A lifted finger may still bring a click on the backdrop.
    box.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, clientX: 300 + x, clientY: 300 + y }));
    return [document.querySelector('#lightbox .count').textContent, !box.hidden];
  }, [dx, dy, pointerType]);
  assert.deepEqual(await swipe(-60, 10), ['2 / 3', true], 'leftwards: the next');
  assert.deepEqual(await swipe(45, -20), ['1 / 3', true], 'rightwards: the previous');
  assert.deepEqual(await swipe(-60, 10, 'pen'), ['2 / 3', true], 'a pen swipes too');
  assert.deepEqual(await swipe(-39, 0), ['2 / 3', false], 'too short: a plain click on the backdrop');
  await page.click('[data-gallery] a.shot >> nth=1');
  assert.deepEqual(await swipe(-60, 40), ['2 / 3', false], 'too steep');
  await page.click('[data-gallery] a.shot >> nth=1');
  assert.deepEqual(await swipe(-60, 0, 'mouse'), ['2 / 3', false], 'a mouse drag is no swipe');
});

test('the next picture is fetched 400 ms after one is shown, as WebP when there is one', async (t) => {
  const page = await galleryPage(t);
  const asked = [];
  page.on('request', (r) => asked.push(new URL(r.url()).pathname));
  await page.click('[data-gallery] a.shot >> nth=2');
  await page.clock.runFor(399);
  // A round trip to the host: a fetch started before it would be seen by now.
  await page.evaluate(() => fetch('/shots/marker').then((r) => r.status));
  assert.ok(!asked.includes('/shots/a.webp'), `nothing fetched early: ${asked}`);
  const fetched = page.waitForRequest((r) => r.url().endsWith('/shots/a.webp'));
  await page.clock.runFor(1);
  await fetched;
  const jpeg = page.waitForRequest((r) => r.url().endsWith('/shots/b.jpg'));
  await page.keyboard.press('ArrowRight');
  await page.clock.runFor(400);
  await jpeg;
});
