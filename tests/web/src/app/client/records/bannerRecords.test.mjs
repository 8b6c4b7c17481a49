import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  bannerLine, bannerState, bannersFor, chipText, cleanText, fetchBanners, forgetBannerStates, nextPollDelay, onBannerStates, readBanners,
  setBannerState, validLink,
} from '../../../../../../web/src/app/client/records/bannerRecords.js';

// A banner as the server writes one; no `text` member, as real ones have none.
const entry = (id, extra = {}) => ({ id, lead: 'New', name: 'Frost Keep', tail: 'is open', places: ['tavern'], ...extra });

// A settings store over a Map, like `prefs`.
function memoryStore() {
  const items = new Map();
  return { items, get: (k) => items.get(k) ?? '', set: (k, v) => items.set(k, String(v)), remove: (k) => items.delete(k) };
}

test('real banners are read without a text member, with every default filled in', () => {
  const [b] = readBanners(JSON.stringify({ banners: [entry('frost-keep')], nextAt: 0 }));
  assert.deepEqual(b, {
    id: 'frost-keep', version: 1, lead: 'New', name: 'Frost Keep', tail: 'is open', linkText: '', link2Lead: '', link2Text: '', chip: '',
    url: '', url2: '', style: 'info', shape: 'strip', dismiss: 'none', places: ['tavern'], audience: 'all',
  });
});

test('ids: lower-case letters, digits and dashes, 1 to 32 of them', () => {
  const cases = [
    ['ok-1', true], ['Capital', false], ['a'.repeat(32), true], ['a'.repeat(33), false], ['', false], ['with space', false], [7, false],
  ];
  for (const [id, kept] of cases) assert.equal(readBanners({ banners: [entry(id)] }).length, kept ? 1 : 0, String(id));
});

test('at most 40 banners from one record; entries that are not objects are skipped', () => {
  const many = Array.from({ length: 41 }, (_, i) => entry(`b${i}`));
  assert.equal(readBanners({ banners: many }).length, 40);
  assert.deepEqual(readBanners({ banners: [null, 'x', [1], 5, entry('z')] }).map((b) => b.id), ['z']);
});

test('unreadable records give no banners', () => {
  for (const input of ['{not json', 'null', '[]', JSON.stringify({ banners: 'x' }), undefined, 42]) assert.deepEqual(readBanners(input), [], String(input));
});

test('enumerated fields fall back to their first word; versions are positive integers', () => {
  const [b] = readBanners({
    banners: [entry('a', { style: 'loud', shape: 'box', dismiss: 'hide', audience: 'admins', version: 0, places: ['tavern', 'arena', 'login', 'tavern'] })],
  });
  assert.deepEqual([b.style, b.shape, b.dismiss, b.audience, b.version, b.places], ['info', 'strip', 'none', 'all', 1, ['tavern', 'login']]);
  const [c] = readBanners({ banners: [entry('c', { style: 'warning', shape: 'pill', dismiss: 'fold', audience: 'classic', version: 3 })] });
  assert.deepEqual([c.style, c.shape, c.dismiss, c.audience, c.version], ['warning', 'pill', 'fold', 'classic', 3]);
  assert.equal(readBanners({ banners: [entry('d', { version: 2.5 })] })[0].version, 1);
});

test('texts are cleaned of control, zero-width and direction marks and cut to their limits', () => {
  const cases = [
    ['a\u0000b\u200Bc\u202Ed\uFEFFe', 'a b c d e'],
    ['  many   \n\t blanks ', 'many blanks'],
    ['e\u0301', '\u00e9'],
    ['x'.repeat(200), 'x'.repeat(120)],
    ['😀'.repeat(121), '😀'.repeat(120)],
    [17, ''],
  ];
  for (const [input, want] of cases) assert.equal(cleanText(input, 120), want, JSON.stringify(input));
  const [b] = readBanners({ banners: [entry('cut', { name: 'n'.repeat(50), chip: 'c'.repeat(40), link2Lead: 'l'.repeat(30) })] });
  assert.deepEqual([b.name.length, b.chip.length, b.link2Lead.length], [40, 32, 24]);
});

test('links: only plain https addresses are kept; the banner stays without a bad one', () => {
  const cases = [
    ['https://menhirwarden.example/news', true],
    [' https://menhirwarden.example/a ', true],
    ['http://menhirwarden.example/news', false],
    ['javascript:alert(1)', false],
    ['https://user:pw@menhirwarden.example/', false],
    ['https://localhost/x', false],
    ['https://exa_mple.com/', false],
    ['https://example.com/a b', false],
    ['https://example.com/"x', false],
    ['https://example.com/<x>', false],
    ['https://example.com/\\x', false],
    ['https://example.com/`x', false],
    [`https://example.com/${'a'.repeat(300)}`, false],
    ['/relative/path', false],
  ];
  for (const [url, ok] of cases) assert.equal(validLink(url) !== '', ok, url);
  const [b] = readBanners({ banners: [entry('plain', { url: 'http://menhirwarden.example/', url2: 'https://menhirwarden.example/2' })] });
  assert.deepEqual([b.id, b.url, b.url2], ['plain', '', 'https://menhirwarden.example/2']);
});

test('a link is handed on as the address it parses to; direction and other invisible marks refuse it', () => {
  const site = 'https://menhirwarden.example';
  const cases = [
    ['https:evil.example', 'https://evil.example/'],
    ['https:/evil.example/x', 'https://evil.example/x'],
    ['HTTPS://Menhirwarden.EXAMPLE/News', `${site}/News`],
    [site, `${site}/`],
    [`${site}:443/a/../b?q=1#top`, `${site}/b?q=1#top`],
    [`  ${site}/a  `, `${site}/a`],
    [`${site}/\u202Etxt.exe`, ''],
    [`\u202E${site}/`, ''],
    [`${site}/\u2066x\u2069`, ''],
    [`${site}/\u200Ex`, ''],
    [`${site}/\u200Bx`, ''],
    [`${site}/\u061Cx`, ''],
    [`${site}/x\uFEFFy`, ''],
    ['https://menhir\u00ADwarden.example/', ''],
    [`${site}/\u2028x`, ''],
  ];
  for (const [url, expected] of cases) assert.equal(validLink(url), expected, JSON.stringify(url));
  const [b] = readBanners({ banners: [entry('parsed', { url: 'https:evil.example', url2: `${site}/\u202Efdp.exe` })] });
  assert.deepEqual([b.url, b.url2], ['https://evil.example/', '']);
});

test('the banner line joins the name and the tail by the tail\'s first mark', () => {
  const cases = [
    [{ lead: 'New', name: 'Frost Keep', tail: 'is open' }, 'New Frost Keep is open'],
    [{ lead: 'New', name: 'Frost Keep', tail: '! Go now' }, 'New Frost Keep! Go now'],
    [{ lead: '', name: 'Frost Keep', tail: ', at last' }, 'Frost Keep, at last'],
    [{ lead: 'Hear ye', name: '', tail: '!  Doors open' }, 'Hear ye Doors open'],
    [{ lead: '', name: '', tail: 'just a tail' }, 'just a tail'],
    [{ lead: 'Only a lead', name: '', tail: '' }, 'Only a lead'],
  ];
  for (const [parts, line] of cases) assert.equal(bannerLine(parts), line, line);
  assert.deepEqual([chipText({ chip: 'C', name: 'N', lead: 'L' }), chipText({ chip: '', name: 'N', lead: 'L' }), chipText({ chip: '', name: '', lead: 'L' })], ['C', 'N', 'L']);
});

test('bannersFor keeps the place and the audience of the style', () => {
  const list = readBanners({
    banners: [
      entry('all', { places: ['tavern', 'login'] }), entry('modern', { audience: 'modern' }), entry('classic', { audience: 'classic' }),
      entry('login', { places: ['login'] }),
    ],
  });
  assert.deepEqual(bannersFor(list, 'tavern', 'modern').map((b) => b.id), ['all', 'modern']);
  assert.deepEqual(bannersFor(list, 'login', 'classic').map((b) => b.id), ['all', 'login']);
});

test('dismissal: per version, the banner\'s own way of dismissing, never for "none"', () => {
  forgetBannerStates();
  const store = memoryStore();
  const [fold] = readBanners({ banners: [entry('fold-me', { dismiss: 'fold', version: 2 })] });
  const heard = [];
  const off = onBannerStates((b, s) => heard.push(`${b.id}:${s}`));
  assert.equal(bannerState(fold, store), 'open');
  setBannerState(fold, 'fold', store);
  assert.equal(store.items.get('banner.fold-me'), '2:fold');
  assert.equal(bannerState(fold, store), 'fold');
  assert.deepEqual(heard, ['fold-me:fold']);
  off();

  // Read back from storage alone (a fresh page), across versions and ways.
  forgetBannerStates();
  const cases = [
    ['2:fold', { dismiss: 'fold', version: 2 }, 'fold'],
    ['2:fold', { dismiss: 'fold', version: 3 }, 'open'],
    ['2:close', { dismiss: 'fold', version: 2 }, 'fold'],
    ['2:fold', { dismiss: 'close', version: 2 }, 'close'],
    ['2:close', { dismiss: 'none', version: 2 }, 'open'],
    ['2:open', { dismiss: 'close', version: 2 }, 'open'],
    ['garbage', { dismiss: 'close', version: 2 }, 'open'],
  ];
  for (const [stored, extra, want] of cases) {
    const s = memoryStore();
    s.set('banner.x', stored);
    const [b] = readBanners({ banners: [entry('x', extra)] });
    assert.equal(bannerState(b, s), want, `${stored} ${JSON.stringify(extra)}`);
  }
});

test('a dismissal holds for the page even when storage refuses it', () => {
  forgetBannerStates();
  const broken = { get: () => { throw new Error('no'); }, set: () => { throw new Error('no'); } };
  const safe = { get: (k) => { try { return broken.get(k); } catch { return ''; } }, set: (k, v) => { try { broken.set(k, v); } catch { /* refused */ } } };
  const [b] = readBanners({ banners: [entry('sticky', { dismiss: 'close' })] });
  setBannerState(b, 'close', safe);
  assert.equal(bannerState(b, safe), 'close');
  forgetBannerStates();
});

test('the next poll: 1.5 s after nextAt, at least 1 s, at most 5 minutes', () => {
  const now = 1_800_000_000_000;
  const cases = [
    [now / 1000 + 30, 31_500],
    [now / 1000 + 86_400, 300_000],
    [now / 1000 - 60, 1000],
    [0, 300_000],
    [undefined, 300_000],
  ];
  for (const [nextAt, delay] of cases) assert.equal(nextPollDelay(nextAt, now), delay, String(nextAt));
});

test('fetchBanners: an answer with ok gives its banners; anything else none', async () => {
  const asked = [];
  const answer = (status, body) => async (url, init) => {
    asked.push([url, init.cache]);
    return { ok: status === 200, json: async () => (typeof body === 'function' ? body() : body) };
  };
  const good = await fetchBanners({ fetcher: answer(200, { ok: true, nextAt: 99, banners: [entry('a'), entry('B')] }) });
  assert.deepEqual([good.banners.map((b) => b.id), good.nextAt], [['a'], 99]);
  assert.deepEqual(asked[0], ['/api/banners', 'no-store']);
  for (const fetcher of [
    answer(200, { ok: false, banners: [entry('a')], nextAt: 5 }),
    answer(500, { ok: true, banners: [entry('a')] }),
    answer(200, () => { throw new SyntaxError('bad json'); }),
    async () => { throw new TypeError('offline'); },
  ]) assert.deepEqual(await fetchBanners({ fetcher }), { banners: [], nextAt: 0 });
});

test('fetchBanners gives up after its time-out', async () => {
  const hanging = (url, init) => new Promise((resolve, reject) => init.signal.addEventListener('abort', () => reject(new Error('aborted'))));
  assert.deepEqual(await fetchBanners({ fetcher: hanging, timeoutMs: 5 }), { banners: [], nextAt: 0 });
});

test('a banner link hook that throws leaves the link to open the ordinary way and is named with its cause', async (t) => {
  const { bannerLinkHandled, setBannerLinkHook } = await import('../../../../../../web/src/app/client/records/bannerRecords.js');
  const logged = t.mock.method(console, 'error', () => {});
  const broken = new Error('the opener is gone');
  const off = setBannerLinkHook(() => { throw broken; });
  try {
    assert.equal(bannerLinkHandled('https://menhirwarden.example/news'), false);
  } finally {
    off();
  }
  assert.deepEqual(logged.mock.calls.map((c) => c.arguments[0]), [broken]);
});
