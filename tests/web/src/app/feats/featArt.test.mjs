import { test } from 'node:test';
import assert from 'node:assert/strict';
import { legacyImageProvider, shrineImageProvider, ultimateGlyphProvider } from '../../../../../web/src/app/feats/featArt.js';
import { previewBank } from '../../../../../web/engine/src/art/portraits.js';
import { fakeGameFiles, ROOT_COLOR_DAT } from '../../../engine/src/fixtures/gameFiles.js';
import { buildCim } from '../../../engine/src/fixtures/cim.js';
import { texelCol, texelPalette } from '../../../engine/src/fixtures/col.js';

// A shrine pack source whose load ends when the test says so.
function fakeShrine() {
  const listeners = new Set();
  const source = {
    state: 'idle',
    loads: 0,
    icons: {},
    onChange(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    load() {
      source.loads += 1;
      if (source.state === 'idle') source.state = 'loading';
    },
    end(state, icons = {}) {
      source.state = state;
      source.icons = icons;
      for (const l of [...listeners]) l(state);
    },
    listening: () => listeners.size,
  };
  return source;
}

test('shrine icons: wait while the pack loads, tell every waiting cache once, then give the icon', () => {
  const shrine = fakeShrine();
  const provide = shrineImageProvider(shrine, (name) => shrine.icons[name]);
  const told = [];
  const a = () => told.push('a');
  const b = () => told.push('b');
  assert.equal(provide('stonebreaker-64', a), undefined);
  assert.equal(provide('desecrator-64', a), undefined);
  assert.equal(provide('stonebreaker-64', b), undefined);
  assert.equal(shrine.loads, 1, 'one load for all the waiting badges');
  shrine.end('ready', { 'stonebreaker-64': 'canvas' });
  assert.deepEqual(told, ['a', 'b']);
  assert.equal(shrine.listening(), 0, 'the listener is gone once told');
  assert.equal(provide('stonebreaker-64', a), 'canvas');
  assert.equal(provide('desecrator-64', a), null, 'a loaded pack without the icon will not give it');
});

test('shrine icons: a failed pack gives null, so the badge takes its other fall-back', () => {
  const shrine = fakeShrine();
  const provide = shrineImageProvider(shrine, (name) => shrine.icons[name]);
  const told = [];
  assert.equal(provide('stonebreaker-64', () => told.push(1)), undefined);
  shrine.end('failed');
  assert.deepEqual(told, [1]);
  assert.equal(provide('stonebreaker-64', () => told.push(2)), null);
  assert.equal(shrine.loads, 1);
});

test('ultimate glyphs: unknown keys give null; the icon list is asked for once; loaded lists hand over to the image', async () => {
  let loaded = false;
  let loads = 0;
  const listeners = [];
  const asked = [];
  const provide = ultimateGlyphProvider({
    numberOf: (key) => ({ empower: 1, dominion: 6 })[key],
    loaded: () => loaded,
    whenLoaded: (l) => listeners.push(l),
    load: async () => {
      loads += 1;
    },
    art: (number, variant, size) => {
      asked.push([number, variant, size]);
      return `img-${number}-${size}`;
    },
  });
  const told = [];
  assert.equal(provide('no-such', 128, () => told.push('x')), null);
  assert.equal(provide('empower', 128, () => told.push('a')), undefined);
  assert.equal(provide('dominion', 128, () => told.push('b')), undefined);
  await Promise.resolve();
  assert.equal(loads, 1);
  assert.equal(listeners.length, 1);
  loaded = true;
  listeners[0]();
  assert.deepEqual(told, ['a', 'b']);
  assert.equal(provide('dominion', 128, () => {}), 'img-6-128');
  assert.deepEqual(asked, [[6, undefined, 128]]);
});

test('ultimate glyphs: a list that cannot be had is not asked for again by every badge', async () => {
  let loads = 0;
  const provide = ultimateGlyphProvider({
    numberOf: () => 1,
    loaded: () => false,
    whenLoaded: () => {},
    load: async () => {
      loads += 1;
      throw new Error('offline');
    },
    art: () => assert.fail('no image without the list'),
  });
  for (let i = 0; i < 5; i++) assert.equal(provide('empower', 128, () => {}), undefined);
  await new Promise((resolve) => setImmediate(resolve));
  assert.equal(loads, 1);
});

// ---- Named images of the legacy art kit ----

// The game files of one two-column image "oak" (indices 0 5 / 6 7) with
// the base colour table.
const oakFiles = () => fakeGameFiles({
  'Image.dat': '[ImageDefs]\nnumimages=1\n[Image40]\nname=oak.cim\nwpixels=2\nhpixels=2\nnuminseq=1\nimageseq=0\ncolor_table=0\n',
  'IMAGES/OAK.CIM': buildCim({ columns: [{ bot: 0, top: 0, pixels: [0, 5] }, { bot: 0, top: 0, pixels: [6, 7] }], frames: [{ first: 0, cols: 2 }] }),
  'Color.dat': ROOT_COLOR_DAT,
  'Light/Base.col': texelCol(),
});

function memoryCanvas(width, height) {
  const pixels = { width, height, data: new Uint8ClampedArray(width * height * 4) };
  const context = {
    createImageData: (w, h) => ({ width: w, height: h, data: new Uint8ClampedArray(w * h * 4) }),
    putImageData: (image) => pixels.data.set(image.data),
  };
  return { width, height, pixels, getContext: () => context };
}

const lenientKit = (store) => previewBank(store, { natives: async () => ({ images: {} }), lenient: () => true });

test('legacy images: read once from the game files, every waiting cache told, drawn through their colour table', async () => {
  const store = oakFiles();
  const provide = legacyImageProvider(store, { kit: lenientKit, canvas: memoryCanvas });
  const told = [];
  let arrived;
  const done = new Promise((resolve) => { arrived = resolve; });
  assert.equal(provide(undefined, 'oak', () => told.push('a')), undefined, "the page's own game files stand for a cache without a source");
  assert.equal(provide(undefined, 'oak', () => { told.push('b'); arrived(); }), undefined);
  await done;
  assert.deepEqual(told, ['a', 'b']);
  const image = provide(undefined, 'oak', () => assert.fail('no second arrival'));
  assert.deepEqual([image.width, image.height], [2, 2]);
  const palette = texelPalette(32);
  const rgba = (i) => [...palette.subarray(3 * i, 3 * i + 3), 255];
  const px = (x, y) => [...image.pixels.data.subarray(4 * (y * 2 + x), 4 * (y * 2 + x) + 4)];
  assert.deepEqual(px(0, 0), [0, 0, 0, 0], 'index 0 is clear');
  assert.deepEqual([px(0, 1), px(1, 0), px(1, 1)], [rgba(5), rgba(6), rgba(7)]);
  assert.equal(store.calls.filter((c) => /\.cim$/i.test(c)).length, 1);
});

test('legacy images: none where originals may not be drawn, for a name the kit lacks, or without game files', async () => {
  const cases = [
    ['strict art', oakFiles(), (s) => previewBank(s, { natives: async () => ({ images: {} }), lenient: () => false }), 'oak'],
    ['an unknown name', oakFiles(), lenientKit, 'elm'],
    ['unreadable files', fakeGameFiles({}), lenientKit, 'oak'],
  ];
  for (const [name, store, kit, image] of cases) {
    const provide = legacyImageProvider(store, { kit, canvas: memoryCanvas });
    await new Promise((resolve) => assert.equal(provide(undefined, image, resolve), undefined));
    assert.equal(provide(undefined, image, () => {}), null, name);
  }
  assert.equal(legacyImageProvider(undefined)(undefined, 'oak', () => {}), null);
});
