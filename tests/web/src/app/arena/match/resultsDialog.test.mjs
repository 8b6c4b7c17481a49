// The painted results dialog over the "results" art: its texts at their
// anchors, the column heads, the rows in standing order, the lower box of
// fun experience or feats, the next-match line on its clock, the three
// plates and the share plate; nothing without usable art.
import { test, beforeEach, afterEach, mock } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../../fakeDom.mjs';
import { showResultsDialog } from '../../../../../../web/src/app/arena/match/resultsDialog.js';
import { orderBanners } from '../../../../../../web/src/app/services/screenArt.js';

let page;
beforeEach(() => {
  page = installFakeDom();
  mock.timers.enable({ apis: ['Date', 'setInterval'], now: 1000 });
});
afterEach(() => {
  mock.timers.reset();
  page.remove();
});

const plateStates = (id) => Object.fromEntries(['rest', 'hover', 'pressed', 'disabled'].map((s) => [s, { full: `controls/${id}-${s}.png` }]));
const plateAt = (id, label, hitRect) => ({ id, label, hitRect, states: plateStates(id) });
// The layout the art script draws, with every picture at a made-up url.
function art() {
  const layout = {
    controls: [
      plateAt('your-stay', 'Your stay', [180, 436, 128, 30]),
      plateAt('back-tavern', 'Back to the tavern', [316, 436, 146, 30]),
      plateAt('back', 'Stay for the next match', [470, 436, 156, 30]),
    ],
    layers: [{ kind: 'panel', file: 'layers/roll.png', rect: [172, 62, 452, 352], z: 11 }, { kind: 'banner', file: 'layers/flag.png', rect: [22, 62, 132, 282] }],
    text: [
      { id: 'heading', text: '', anchor: [320, 34], size: 16, align: 'mm' },
      { id: 'caption', text: '', anchor: [88, 362], size: 13, color: '#e2e9e6', align: 'mm' },
      { id: 'summary', text: '', anchor: [184, 78], size: 12, align: 'lm' },
      { id: 'you', text: '', anchor: [610, 326], size: 10, align: 'rm' },
    ],
  };
  return { layout, img: (file) => ({ url: `/mw-art/results/${file}`, rect: [0, 0, 10, 10] }), background: { url: '/bg.png', rect: [0, 0, 640, 480] } };
}

const view = (over = {}) => ({
  winner: 1, caption: 'Cinder Vow prevails', summary: 'Ring of Stones — all shrines taken', you: 'Your order won · 200 experience', gapNote: '',
  rows: [
    { name: 'Oren', team: 2, order: 'Moon Veil', score: -1, kills: 0, deaths: 1 },
    { name: '<b>Mira</b>', team: 1, order: 'Cinder Vow', score: 1200, kills: 3, deaths: 0, me: true },
    { name: 'Grub', team: 2, order: 'Moon Veil', score: -1, kills: 2, deaths: 1, bot: true },
  ],
  feats: [], now: 1000, nextAt: 31_000, hasStay: false, ...over,
});

// The fake page keeps a title set as a property apart from the attributes.
const titleOf = (el) => el.getAttribute('title') ?? el.title;
const texts = (root, selector) => [...root.querySelectorAll(selector)].map((e) => e.textContent);
const shownDialog = (v = view(), actions = { tavern() {}, stay() {} }) => {
  const shown = showResultsDialog(v, actions, { art: art() });
  document.body.append(shown.el);
  return shown;
};

test('the heading, caption, lines and column heads stand at their anchors, every name as text', () => {
  const { el: root } = shownDialog();
  assert.equal(root.getAttribute('role'), 'dialog');
  assert.equal(root.getAttribute('aria-label'), 'Match results');
  assert.equal(root.querySelector('.res-heading').textContent, 'Battle concluded');
  // No banner art: the caption sits in the middle of the banner's place.
  const caption = root.querySelector('.res-title');
  assert.equal(caption.textContent, 'Cinder Vow prevails');
  assert.deepEqual([caption.style.left, caption.style.top, caption.style.fontWeight, caption.style.maxWidth], ['88px', '203px', '600', '148px']);
  assert.equal(root.querySelector('.res-you').style.left, '610px');
  assert.equal(root.querySelector('.res-note'), null, 'no note line without a note');
  assert.deepEqual(texts(root, '.res-head'), ['Mage', 'Team', 'Score', 'Kills / deaths']);
  assert.deepEqual([...root.querySelectorAll('.res-head')].map((h) => [h.style.left, h.style.top]), [['186px', '104px'], ['346px', '104px'], ['433px', '104px'], ['501px', '104px']]);
  assert.equal(root.querySelector('img.mw-layer-banner'), null, 'the winning banner layer is not drawn as art');
});

test('rows go by score, kills, then fewer deaths, with their cells and a title each', () => {
  const { el: root } = shownDialog();
  const rows = [...root.querySelectorAll('.mw-res-table tbody tr')];
  assert.deepEqual(rows.map((r) => texts(r, 'td')), [
    ['<b>Mira</b>', 'Cinder Vow', (1200).toLocaleString(), '3 / 0'],
    ['Grub', 'Moon Veil', '-1', '2 / 1'],
    ['Oren', 'Moon Veil', '-1', '0 / 1'],
  ]);
  assert.equal(rows[0].getAttribute('title'), `1. <b>Mira</b>: ${(1200).toLocaleString()} score, 3 kills, 0 deaths`);
  assert.equal(rows[1].getAttribute('title'), '2. Grub (bot): -1 score, 2 kills, 1 deaths');
  assert.ok(rows[0].classList.contains('me'));
});

test('the lower box shows the fun experience, else the feats, else that none were earned', () => {
  const cases = [
    [{}, 'Feats earned', ['No feats earned this match.']],
    [{ feats: [{ name: 'Firstblood', text: 'the first kill' }, { name: 'Raiser', text: 'five raises' }] }, 'Feats earned', ['Firstblood — the first kill', 'Raiser — five raises']],
    [{ feats: [{ name: 'Raiser', text: 'five raises' }], fun: { match: ['1. Mira 40', '2. Oren 12'], event: ['1. Oren 300 (2 matches)'], eventTitle: 'Moon fair' } },
      'Fun exp (just for fun)', ['This match: 1. Mira 40 · 2. Oren 12', 'Moon fair top: 1. Oren 300 (2 matches)']],
    [{ fun: { match: [] } }, 'Fun exp (just for fun)', ['This match: none']],
  ];
  for (const [over, title, lines] of cases) {
    const shown = shownDialog(view(over));
    const box = shown.el.querySelector('.mw-res-lower');
    assert.equal(box.querySelector('.mw-res-lower-title').textContent, title);
    assert.deepEqual(texts(box, '.mw-res-lower-line'), lines);
    assert.deepEqual([box.style.top, box.style.height], ['338px', '64px']);
    shown.dispose();
  }
  // A level-gap note takes the box's top.
  const shown = shownDialog(view({ gapNote: 'Foes far below your level give less' }));
  const note = shown.el.querySelector('.res-note');
  assert.deepEqual([note.textContent, titleOf(note), note.style.left, note.style.top], ['Foes far below your level give less', 'Foes far below your level give less', '610px', '340px']);
  const box = shown.el.querySelector('.mw-res-lower');
  assert.deepEqual([box.style.top, box.style.height], ['350px', '52px']);
});

test('the next-match line counts down every half second and stops when disposed', () => {
  const shown = shownDialog();
  const next = () => shown.el.querySelector('.mw-res-next').textContent;
  assert.equal(next(), 'Next match in 30 s');
  mock.timers.tick(10_500);
  assert.equal(next(), 'Next match in 20 s');
  mock.timers.tick(20_000);
  assert.equal(next(), 'Next match starting…');
  shown.dispose();
  assert.equal(shown.el.isConnected, false);
  // The timer is gone: ticking on changes nothing and throws nothing.
  mock.timers.tick(5000);
  assert.equal(next(), 'Next match starting…');
});

test('"back" stays and takes the focus, "back-tavern" leaves, "your-stay" opens the stay only with one', async () => {
  for (const [hasStay, withAction, enabled, title] of [
    [true, true, true, 'Your stay so far'],
    [false, true, false, 'Your stay: nothing to show yet'],
    [true, false, false, 'Your stay: nothing to show yet'],
  ]) {
    const ran = [];
    const actions = { tavern: () => ran.push('tavern'), stay: () => ran.push('stay'), ...(withAction ? { yourStay: () => ran.push('yourStay') } : {}) };
    const shown = shownDialog(view({ hasStay }), actions);
    const root = shown.el;
    const back = root.querySelector('button.res-back');
    // The focus moves once the dialog is on the page.
    await Promise.resolve();
    assert.equal(document.activeElement, back);
    assert.equal(titleOf(back), 'Stay for the next match (Esc)');
    const yours = root.querySelector('button.res-your-stay');
    assert.equal(titleOf(yours), title);
    assert.equal(yours.disabled, !enabled);
    yours.click();
    root.querySelector('button.res-back-tavern').click();
    back.click();
    assert.deepEqual(ran, [...(enabled ? ['yourStay'] : []), 'tavern', 'stay']);
    assert.equal(root.querySelector('button.res-share'), null, 'no share plate unless sharing is offered');
    shown.dispose();
  }
});

test('with sharing offered a blank "Share results" plate shares', () => {
  const ran = [];
  const { el: root } = shownDialog(view(), { tavern() {}, stay() {}, share: () => ran.push('share') });
  const share = root.querySelector('button.res-share');
  assert.equal(share.textContent, 'Share results');
  assert.equal(titleOf(share), 'Copy a picture of these results, a link to them, or post them to Discord');
  assert.deepEqual([share.style.left, share.style.top, share.style.width, share.style.height], ['14px', '432px', '152px', '29px']);
  share.click();
  assert.deepEqual(ran, ['share']);
});

test('the winning order\'s banner fills its place standing on its foot, and the caption goes under it', async () => {
  // The page's art loader reads the order banners from the art server.
  const files = {
    '/mw-art/index.json': { screens: {}, orders: { index: 'orders/index.json' } },
    '/mw-art/orders/index.json': { banners: { 2: { src: 'orders/veil.png', size: [60, 100] }, 3: { src: 'orders/reed.png', size: [20, 100] } } },
  };
  const fetch = mock.method(globalThis, 'fetch', async (url) => (url in files
    ? new Response(JSON.stringify(files[url]), { status: 200, headers: { 'content-type': 'application/json' } })
    : new Response('not found', { status: 404 })));
  try {
    assert.equal((await orderBanners()).size, 2);
  } finally {
    fetch.mock.restore();
  }
  // A banner 60 x 100 fitted into 132 x 282 at 22, 62 by its width, standing
  // on the rectangle's foot at 344; one 20 x 100 by its height, centred.
  for (const [winner, src, rect] of [[2, '/mw-art/orders/veil.png', [22, 124, 132, 220]], [3, '/mw-art/orders/reed.png', [59.8, 62, 56.4, 282]]]) {
    const won = shownDialog(view({ winner, caption: 'They prevail' }));
    const flag = won.el.querySelector('img.mw-res-banner');
    assert.equal(flag.getAttribute('src'), src);
    assert.deepEqual(['left', 'top', 'width', 'height'].map((k) => Math.round(Number.parseFloat(flag.style[k]) * 100) / 100), rect);
    const caption = won.el.querySelector('.res-title');
    assert.deepEqual([caption.style.left, caption.style.top], ['88px', '362px']);
    won.dispose();
  }
  // A draw, or a winner without a banner: the caption alone in the middle.
  for (const winner of [0, 1]) {
    const shown = shownDialog(view({ winner }));
    assert.equal(shown.el.querySelector('img.mw-res-banner'), null);
    assert.equal(shown.el.querySelector('.res-title').style.top, '203px');
    shown.dispose();
  }
});

test('without art, or with a layout that cannot be used, there is no dialog', () => {
  assert.equal(showResultsDialog(view(), {}, { art: undefined }), undefined);
  assert.equal(showResultsDialog(view(), {}, { art: { layout: { controls: [] } } }), undefined);
});
