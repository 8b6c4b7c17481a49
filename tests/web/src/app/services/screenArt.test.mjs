// The screen-art loader over a fake network.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ScreenArtLoader, hudSkinProperties, figureKeys } from '../../../../../web/src/app/services/screenArt.js';

const json = (body) => new Response(JSON.stringify(body), { status: 200, headers: { 'content-type': 'application/json' } });

const INDEX = {
  screens: {
    tavern: { layout: 'tavern/layout.json', images: 'tavern/images.json', rev: 'a b' },
    hall: { layout: 'hall/layout.json', images: 'hall/missing.json' },
    'arena-hud': { layout: 'arena-hud/layout.json', images: 'arena-hud/images.json' },
  },
  mages: { index: 'mages/index.json', rev: '3' },
  runes: 'runes.json',
  orders: { index: 'orders/index.json' },
};

const FILES = {
  '/mw-art/index.json': INDEX,
  '/mw-art/tavern/layout.json?v=a%20b': { controls: [], layers: [], text: [] },
  '/mw-art/tavern/images.json?v=a%20b': {
    images: { 'background.png': { src: 'bg.png', size: [640, 480] }, 'layers/board.png': { src: 'board.png', rect: [1, 2, 3, 4] } },
    blanks: { join: { rest: { src: 'join.png' }, 'rest-sel': { src: 'join-sel.png' } } },
  },
  '/mw-art/hall/layout.json': { controls: [], layers: [], text: [] },
  '/mw-art/arena-hud/layout.json': { controls: [], layers: [], text: [], bars: [{ id: 'health', empty: 'layers/hp-empty.png', color: '#c33' }, { id: 'ley', empty: 'layers/ley.png' }] },
  '/mw-art/arena-hud/images.json': {
    images: { 'layers/hud-plinth.png': { src: 'plinth.png' }, 'layers/hp-empty.png': { src: 'hp.png' }, 'layers/crest-Veil.png': { src: 'veil.png' } },
    blanks: { 'spell-1': { rest: { src: 's.png' }, hover: { src: 'sh.png' }, 'rest-sel': { src: 'ss.png' }, disabled: { src: 'so.png' } } },
  },
  '/mw-art/mages/index.json?v=3': {
    bbox: [0, 0, 100, 200],
    mages: {
      male: { name: 'ignored', views: [{ view: 'front' }, { view: 'side', mirror: true }], files: { front: { neutral: 'm/f.png', moon: 'm/f-moon.png' }, side: { neutral: 'm/s.png' } } },
      goblin: { name: 'Goblin King', views: [{ view: 'front' }], files: { front: { neutral: 'g.png' } } },
      empty: { name: 'No views', views: [] },
    },
  },
  '/mw-art/runes.json': [['ka', ['0,0;6,6'], [3, 3]]],
  '/mw-art/orders/index.json': { banners: { 1: { src: 'orders/cinder.png', size: [64, 128] }, x: { src: 'bad.png' } } },
};

function fakeNetwork(files = FILES) {
  const asked = [];
  const fetch = async (url, init) => {
    asked.push({ url, cache: init?.cache });
    if (url in files) return files[url] instanceof Response ? files[url] : json(files[url]);
    return new Response('not found', { status: 404 });
  };
  return { fetch, asked };
}

const noWait = { sleep: async () => {} };

test('a screen loads its layout and images with the revision query', async () => {
  const net = fakeNetwork();
  const loader = new ScreenArtLoader({ fetch: net.fetch, retry: noWait });
  const art = await loader.screenArt('tavern');
  assert.deepEqual(art.background, { url: '/mw-art/tavern/bg.png?v=a%20b', size: [640, 480] });
  assert.equal(art.backgroundWide, undefined);
  assert.deepEqual(art.img('layers/board.png'), { url: '/mw-art/tavern/board.png?v=a%20b', rect: [1, 2, 3, 4] });
  assert.equal(art.blank('join', 'rest').url, '/mw-art/tavern/join.png?v=a%20b');
  assert.equal(art.blank('join', 'rest', true).url, '/mw-art/tavern/join-sel.png?v=a%20b');
  assert.equal(art.blank('join', 'hover'), undefined);
  assert.equal(art.urls.length, 4);
  assert.ok(net.asked.every((a) => a.cache === 'no-cache'));
  assert.equal(loader.loadedScreenArt('tavern'), art);
  assert.equal(await loader.screenArt('tavern'), art, 'remembered');
  assert.equal(net.asked.filter((a) => a.url === '/mw-art/index.json').length, 1);
});

test('a screen whose images document is missing, or that the index lacks, is no art and stays so', async () => {
  const net = fakeNetwork();
  const loader = new ScreenArtLoader({ fetch: net.fetch, retry: noWait });
  assert.equal(await loader.screenArt('hall'), undefined);
  assert.equal(await loader.screenArt('results'), undefined);
  const count = net.asked.length;
  assert.equal(await loader.screenArt('hall'), undefined);
  assert.equal(net.asked.length, count, 'an absent answer is remembered');
});

test('an answer that is not JSON gives nothing', async () => {
  const files = { ...FILES, '/mw-art/index.json': new Response('<html>', { status: 200, headers: { 'content-type': 'text/html' } }) };
  const loader = new ScreenArtLoader({ fetch: fakeNetwork(files).fetch, retry: noWait });
  assert.equal(await loader.screenArt('tavern'), undefined);
});

test('a load that failed for a passing reason is tried again', async () => {
  let down = true;
  const net = fakeNetwork();
  const fetch = async (url, init) => (down ? new Response('busy', { status: 503 }) : net.fetch(url, init));
  const loader = new ScreenArtLoader({ fetch, retry: noWait });
  assert.equal(await loader.screenArt('tavern'), undefined);
  down = false;
  assert.ok(await loader.screenArt('tavern'));
});

test('a screen asked for without retries tries once, waits for nothing, and is asked for again later', async () => {
  let down = true;
  const net = fakeNetwork();
  const asked = [];
  const fetch = async (url, init) => {
    asked.push(url);
    return down ? new Response('bad gateway', { status: 502 }) : net.fetch(url, init);
  };
  const pauses = [];
  const loader = new ScreenArtLoader({ fetch, retry: { sleep: async (ms) => { pauses.push(ms); } } });
  assert.equal(await loader.screenArt('tavern', { retry: false }), undefined);
  assert.deepEqual(asked, ['/mw-art/index.json']);
  assert.deepEqual(pauses, [], 'no pause before giving up');
  down = false;
  assert.ok(await loader.screenArt('tavern', { retry: false }));
  down = true;
  assert.equal(await loader.screenArt('hall'), undefined, 'other callers keep their retries');
  assert.equal(pauses.length, 4, 'its two documents, each tried three times');
});

test('mage figures: names, views wrapping both ways and the tone fallback', async () => {
  const loader = new ScreenArtLoader({ fetch: fakeNetwork().fetch, retry: noWait });
  const figures = await loader.mageFigures();
  assert.deepEqual([...figures.keys()], ['male', 'goblin']);
  const male = figures.get('male');
  assert.equal(male.name, 'Wandering Archmage');
  assert.deepEqual(male.fit, [0, 0, 100, 200]);
  assert.deepEqual(male.frame(0, 'moon'), { url: '/mw-art/m/f-moon.png?v=3', mirror: false });
  assert.deepEqual(male.frame(-1, 'moon'), { url: '/mw-art/m/s.png?v=3', mirror: true });
  assert.deepEqual(male.frame(2, 'reed'), { url: '/mw-art/m/f.png?v=3', mirror: false });
  assert.equal(figures.get('goblin').name, 'Goblin King');
  assert.deepEqual(figureKeys(figures), ['male', 'female', 'warden', 'seer', 'ember', 'tide', 'goblin']);
});

test('a figure view with a skin mask gives its address beside the image', async () => {
  const files = {
    '/mw-art/index.json': { screens: {}, mages: { index: 'mages/index.json' } },
    '/mw-art/mages/index.json': {
      mages: { seer: { views: [{ view: 'front' }, { view: 'back' }], files: { front: { neutral: 'mages/seer-front.png' }, back: { neutral: 'mages/seer-back.png' } }, skin: { front: 'mages/seer-front-skin.png' } } },
    },
  };
  const loader = new ScreenArtLoader({ fetch: fakeNetwork(files).fetch, retry: noWait });
  const seer = (await loader.mageFigures()).get('seer');
  assert.deepEqual(seer.frame(0, 'neutral'), { url: '/mw-art/mages/seer-front.png', mirror: false, skin: '/mw-art/mages/seer-front-skin.png' });
  assert.deepEqual(seer.frame(1, 'neutral'), { url: '/mw-art/mages/seer-back.png', mirror: false }, 'a view without a mask');
});

test('a figure view with an order mask gives its address beside the image, whichever palette is asked', async () => {
  const files = {
    '/mw-art/index.json': { screens: {}, mages: { index: 'mages/index.json' } },
    '/mw-art/mages/index.json': {
      mages: { male: { views: [{ view: 'front' }, { view: 'front', mirror: true }], files: { front: { neutral: 'mages/m.png' } }, team: { front: 'mages/m-team.png', back: 7 } } },
    },
  };
  const loader = new ScreenArtLoader({ fetch: fakeNetwork(files).fetch, retry: noWait });
  const male = (await loader.mageFigures()).get('male');
  assert.deepEqual(male.frame(0, 'cinder'), { url: '/mw-art/mages/m.png', mirror: false, team: '/mw-art/mages/m-team.png' });
  assert.deepEqual(male.frame(1, 'neutral'), { url: '/mw-art/mages/m.png', mirror: true, team: '/mw-art/mages/m-team.png' });
});

test('runes and order banners', async () => {
  const loader = new ScreenArtLoader({ fetch: fakeNetwork().fetch, retry: noWait });
  assert.deepEqual(await loader.runeTable(), [['ka', ['0,0;6,6'], [3, 3]]]);
  assert.equal(loader.currentOrderBanners(), undefined);
  const banners = await loader.orderBanners();
  assert.deepEqual([...banners.entries()], [[1, { url: '/mw-art/orders/cinder.png', size: [64, 128] }]]);
  assert.equal(loader.currentOrderBanners(), banners);
});

test('the painted HUD skin takes its plinth, sockets, bars and crests from the arena-hud art', async () => {
  const loader = new ScreenArtLoader({ fetch: fakeNetwork().fetch, retry: noWait });
  const props = hudSkinProperties(await loader.screenArt('arena-hud'));
  assert.deepEqual(props, {
    '--mwh-plinth': 'url("/mw-art/arena-hud/plinth.png")',
    '--mwh-socket': 'url("/mw-art/arena-hud/s.png")',
    '--mwh-socket-hover': 'url("/mw-art/arena-hud/sh.png")',
    '--mwh-socket-sel': 'url("/mw-art/arena-hud/ss.png")',
    '--mwh-socket-off': 'url("/mw-art/arena-hud/so.png")',
    '--mwh-hp-empty': 'url("/mw-art/arena-hud/hp.png")',
    '--mwh-hp-colour': '#c33',
    '--mwh-crest-2': 'url("/mw-art/arena-hud/veil.png")',
  });
});
