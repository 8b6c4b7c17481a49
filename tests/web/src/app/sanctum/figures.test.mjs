import { test } from 'node:test';
import assert from 'node:assert/strict';
import { figureView } from '../../../../../web/src/app/sanctum/figures.js';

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
