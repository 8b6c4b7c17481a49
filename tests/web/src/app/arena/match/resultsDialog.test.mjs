// The painted results dialog over the "results" art: its texts and rows as
// text, its two plates, the next-match line; nothing without usable art.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../../fakeDom.mjs';
import { showResultsDialog } from '../../../../../../web/src/app/arena/match/resultsDialog.js';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => page.remove());

const plateStates = (id) => Object.fromEntries(['rest', 'hover', 'pressed', 'disabled'].map((s) => [s, { full: `controls/${id}-${s}.png` }]));
// The layout the art script draws, with every picture at a made-up url.
function art() {
  const layout = {
    controls: [
      { id: 'tavern', label: 'Back to the tavern', hitRect: [150, 436, 160, 30], states: plateStates('tavern') },
      { id: 'stay', label: 'Stay for the next match', hitRect: [330, 436, 160, 30], states: plateStates('stay') },
    ],
    layers: [{ kind: 'panel', file: 'layers/roll.png', rect: [40, 66, 560, 360], z: 11 }],
    text: [
      { id: 'caption', text: '', anchor: [320, 34], size: 16 },
      { id: 'summary', text: '', anchor: [320, 88], size: 11 },
      { id: 'you', text: '', anchor: [320, 106], size: 12 },
      { id: 'note', text: '', anchor: [320, 122], size: 10 },
    ],
    slots: { rows: [64, 134, 512, 232], next: [320, 420] },
  };
  return { layout, img: (file) => ({ url: `/mw-art/results/${file}`, rect: [0, 0, 10, 10] }), background: { url: '/bg.png', rect: [0, 0, 640, 480] } };
}

const view = (over = {}) => ({
  caption: 'Cinder Vow prevails', summary: 'Ring of Stones — all shrines taken', you: 'Your order won · 200 experience', gapNote: '',
  rows: [{ name: '<b>Mira</b>', team: 1, order: 'Cinder Vow', score: 3, kills: 3, deaths: 0, me: true }, { name: 'Oren', team: 2, order: 'Moon Veil', score: -1, kills: 0, deaths: 1 }],
  feats: [], now: 1000, nextAt: 31_000, hasStay: false, ...over,
});

test('draws the caption, the lines and the rows as text, with the next match and both plates', () => {
  const ran = [];
  const shown = showResultsDialog(view(), { tavern: () => ran.push('tavern'), stay: () => ran.push('stay') }, { art: art() });
  document.body.append(shown.el);
  const root = shown.el;
  assert.equal(root.querySelector('.res-title').textContent, 'Cinder Vow prevails');
  assert.equal(root.querySelector('.res-you').textContent, 'Your order won · 200 experience');
  assert.equal(root.querySelector('.res-note'), null, 'no note line without a note');
  const heads = [...root.querySelectorAll('.mw-res-table thead th')].map((th) => th.textContent);
  assert.ok(heads.length > 0 && heads.every((h) => h.length > 0), 'every column has its head');
  const rows = root.querySelectorAll('.mw-res-table tbody tr');
  assert.equal(rows.length, 2);
  assert.equal(rows[0].querySelectorAll('td')[1].textContent, '<b>Mira</b>');
  assert.ok(rows[0].classList.contains('me'));
  assert.equal(root.querySelector('.res-next').textContent, 'Next match in 30 s');
  root.querySelector('.res-tavern').click();
  root.querySelector('.res-stay').click();
  assert.deepEqual(ran, ['tavern', 'stay']);
  shown.dispose();
  assert.equal(root.isConnected, false);
});

test('without art, or with a layout that cannot be used, there is no dialog', () => {
  assert.equal(showResultsDialog(view(), {}, { art: undefined }), undefined);
  assert.equal(showResultsDialog(view(), {}, { art: { layout: { controls: [] } } }), undefined);
});
