import { test } from 'node:test';
import assert from 'node:assert/strict';
import { figureView } from '../../../../../../web/src/app/character/looks/figures.js';

// Screen-art figures as the painted art's document gives them: one mage
// ("female") with a neutral file per view.
const screenFigures = new Map([['female', {
  name: 'Rune-weaver',
  frame: (view) => ({ url: `/mw-art/female-${view}.png`, mirror: view > 4 }),
}]]);

// Body-pack sources: the listed mages and a turner whose frames record what
// was asked of them.
function packSources(listed, { hd = false, fails = false } = {}) {
  const asked = [];
  return {
    asked,
    listed: async () => listed,
    turner: async (mage, tone, options) => {
      asked.push({ mage, tone, still: options.still, onLoad: options.onLoad });
      if (fails) throw new Error('pack failed');
      return {
        name: `${mage} from its pack`,
        frame: async (view, team, step) => ({ url: `data:${mage}/${tone}/${view}/${team}/${step}`, mirror: view === 6, ...(hd ? { hd: true } : {}) }),
      };
    },
  };
}

test('a listed mage is drawn from its body pack: its still front image in the neutral colours, with its name', async () => {
  const sources = packSources(['female']);
  const better = () => {};
  assert.deepEqual(await figureView(screenFigures, 'female', 0, 'fair', { onBetter: better, sources }),
    { url: 'data:female/fair/0/neutral/0', mirror: false, name: 'female from its pack', hd: false });
  assert.equal(sources.asked[0].still, true);
  assert.equal(sources.asked[0].onLoad, better, 'told when the HD images arrive');
  // A mirrored view keeps its flag; an HD portrait says so.
  assert.deepEqual(await figureView(undefined, 'female', 6, undefined, { sources: packSources(['female'], { hd: true }) }),
    { url: 'data:female/undefined/6/neutral/0', mirror: true, name: 'female from its pack', hd: true });
});

test('without a listed pack, or when it fails, the screen art\'s figure is shown; nothing when that has none', async () => {
  const table = [
    // [listed, fails, mage, expected]
    [[], false, 'female', { url: '/mw-art/female-0.png', mirror: false, name: 'Rune-weaver' }],
    [['male'], false, 'female', { url: '/mw-art/female-0.png', mirror: false, name: 'Rune-weaver' }],
    [['female'], true, 'female', { url: '/mw-art/female-0.png', mirror: false, name: 'Rune-weaver' }],
    [[], false, 'warden', undefined],
    [['warden'], true, 'warden', undefined],
  ];
  for (const [listed, fails, mage, expected] of table) {
    const sources = packSources(listed, { fails });
    assert.deepEqual(await figureView(screenFigures, mage, 0, undefined, { sources }), expected, JSON.stringify([listed, fails, mage]));
    assert.equal(sources.asked.length, listed.includes(mage) ? 1 : 0, 'a pack is asked for only when listed');
  }
  assert.equal(await figureView(undefined, undefined, 0, undefined, { sources: packSources(['male']) }), undefined, 'no mage, no figure');
});

test('a palette reaches the body pack\'s frames, and picks the screen art\'s own picture for it when the art has one', async () => {
  for (const palette of ['cinder', 'moon', 'reed']) {
    const view = await figureView(undefined, 'female', 2, 'fair', { palette, sources: packSources(['female']) });
    assert.equal(view.url, `data:female/fair/2/${palette}/0`, `${palette}: the pack paints the order's colours`);
  }
  // Screen art drawn in the Cinder Vow's colours (view 0 only), without masks.
  const drawn = new Map([['male', {
    name: 'Archmage',
    frame: (view, palette) => ({ url: `/mw-art/male-${view}-${palette === 'cinder' && view === 0 ? 'cinder' : 'neutral'}.png`, mirror: false }),
  }]]);
  const table = [
    // [view, palette, expected url]
    [0, 'cinder', '/mw-art/male-0-cinder.png'],
    [0, 'neutral', '/mw-art/male-0-neutral.png'],
    [1, 'cinder', '/mw-art/male-1-neutral.png'],
    [0, 'moon', '/mw-art/male-0-neutral.png'],
  ];
  for (const [view, palette, url] of table) {
    assert.deepEqual(await figureView(drawn, 'male', view, undefined, { palette, sources: packSources([]) }), { url, mirror: false, name: 'Archmage' }, `${view} ${palette}`);
  }
});

test('an order mask that cannot load leaves the screen art\'s figure as it is', async (t) => {
  // The page's images, as a browser without the mask would load them.
  const loaded = [];
  const before = globalThis.Image;
  globalThis.Image = class {
    set src(url) {
      loaded.push(url);
      queueMicrotask(() => (url.endsWith('-team.png') ? this.onerror() : this.onload()));
    }
  };
  t.after(() => {
    globalThis.Image = before;
  });
  const masked = new Map([['seer', {
    name: 'Seer',
    frame: (view) => ({ url: `/mw-art/seer-${view}.png`, mirror: false, team: `/mw-art/seer-${view}-team.png` }),
  }]]);
  assert.deepEqual(await figureView(masked, 'seer', 3, undefined, { palette: 'neutral', sources: packSources([]) }),
    { url: '/mw-art/seer-3.png', mirror: false, name: 'Seer' }, 'neutral needs no mask');
  assert.deepEqual(loaded, []);
  assert.deepEqual(await figureView(masked, 'seer', 3, undefined, { palette: 'reed', sources: packSources([]) }),
    { url: '/mw-art/seer-3.png', mirror: false, name: 'Seer' });
  assert.deepEqual(loaded.sort(), ['/mw-art/seer-3-team.png', '/mw-art/seer-3.png']);
});

test('a walking figure steps only while its view has several steps, and not at all with reduced motion', async () => {
  const { WalkingFigure } = await import('../../../../../../web/src/app/character/looks/figures.js');
  const settle = () => new Promise((resolve) => setImmediate(resolve));
  const cases = [
    // [name, steps, reduced, running after the first draw]
    ['a walk of four steps', 4, false, true],
    ['a figure without steps (the screen art\'s)', undefined, false, false],
    ['a single step', 1, false, false],
    ['reduced motion', 4, true, false],
  ];
  for (const [name, steps, reduced, running] of cases) {
    const timers = { made: 0, every: () => { timers.made += 1; return timers.made; }, clear: () => {} };
    const img = { hidden: true, classList: { toggle: () => {} }, removeAttribute: () => {}, setAttribute: () => {}, getAttribute: () => null, dataset: {} };
    const walk = new WalkingFigure(img, { timers, reduced: () => reduced, hasWindow: () => true });
    const asked = [];
    walk.show((step) => { asked.push(step); return { url: `data:${step}`, steps }; });
    await settle();
    assert.deepEqual(asked, [0], `${name}: the first step drawn at once`);
    assert.equal(walk.running, running, name);
    walk.stop();
    assert.equal(walk.running, false, `${name}: stopped`);
  }
});
