import test from 'node:test';
import assert from 'node:assert/strict';
import { FakeEvent, installFakeDom } from '../fakeDom.mjs';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { GuideSections } from '../../../../../web/src/app/pages/guideSections.js';
import { guideButton, guideOpen, guidePages, openGuide } from '../../../../../web/src/app/pages/guide.js';
import { creditsBody } from '../../../../../web/src/app/pages/credits.js';
import { popPlacement, tipBody } from '../../../../../web/src/app/pages/modeTags.js';
import { controlsHelpPage } from '../../../../../web/src/app/input/controlsHelp.js';
import { layoutDefaultKeys } from '../../../../../web/src/app/input/keyBindings.js';
import { defaultPadBinds } from '../../../../../web/src/app/input/gamepadTable.js';

const kind = (b) => (b.p !== undefined ? 'p' : b.list ? 'list' : b.table ? 'table' : '?');

test('the guide sections come in their fixed order with their block kinds', () => {
  const want = [
    ['goal', 'The goal', 'p p p'],
    ['start', 'Getting started', 'list'],
    ['classes', 'The four classes', 'table p p p'],
    ['spells', 'Spells and research', 'p list'],
    ['objectives', 'Shrines, pools and Elysium', 'p p p p'],
    ['modes', 'Match types and arenas', 'table p'],
    ['arena-types', 'Arena types', 'p p list table p'],
    ['warfront', 'Warfront', 'p list'],
    ['first-match', 'Your first match', 'p list'],
    ['settings', 'Settings worth a look', 'p table'],
    ['controls', 'Controls', ''],
    ['tips', 'Tips for new players', 'list'],
  ];
  assert.deepEqual(GuideSections.map((s) => [s.id, s.title, s.blocks.map(kind).join(' ')]), want);
});

test('guide pages replace only the controls section, from the bindings given', () => {
  const keys = layoutDefaultKeys('standard');
  keys.jump = ['KeyQ'];
  const pages = guidePages(keys, defaultPadBinds, 'neutral');
  assert.equal(pages.length, GuideSections.length);
  pages.forEach((p, i) => {
    if (p.id === 'controls') assert.deepEqual(p, controlsHelpPage(keys, defaultPadBinds, 'neutral'));
    else assert.equal(p, GuideSections[i]);
  });
  assert.ok(pages.find((p) => p.id === 'controls').blocks.length > 0);
});

function setup() {
  const page = installFakeDom();
  installMemoryStorage();
  return () => page.remove();
}

const small = [
  { id: 'goal', title: 'The goal', blocks: [{ p: '**Pools.** Stand in a pool' }, { list: ['a **b**'] }] },
  { id: 'arena-types', title: 'Arena types', blocks: [{ table: [['<x>', 'y']], head: ['A', 'B'] }] },
  { id: 'controls', title: 'Controls', blocks: [{ p: 'keys' }] },
];

test('the guide panel renders blocks as elements, scrolls to a section and ignores a second call', () => {
  const done = setup();
  try {
    const scrolled = [];
    const realCreate = document.createElement.bind(document);
    document.createElement = (tag) => {
      const el = realCreate(tag);
      el.scrollIntoView = (opts) => scrolled.push([el.getAttribute('data-section'), opts]);
      return el;
    };
    let closed = 0;
    openGuide('arena-types', () => { closed += 1; }, { pages: small });
    assert.deepEqual(scrolled, [['arena-types', { block: 'start' }]]);
    const first = document.querySelector('section.g-section');
    assert.equal(first.querySelector('p').querySelector('strong').textContent, 'Pools.');
    assert.equal(first.querySelector('p').textContent, 'Pools. Stand in a pool');
    assert.equal(document.querySelector('table.g-table').querySelector('th').textContent, 'A');
    assert.equal(document.querySelector('tbody').querySelector('th').getAttribute('scope'), 'row');
    assert.equal(document.querySelector('tbody').querySelector('th').textContent, '<x>');
    assert.equal(document.querySelectorAll('button.chip-btn').length, 3);
    assert.equal(document.querySelector('a.small').getAttribute('href'), '/how-to-play');
    openGuide('goal', undefined, { pages: small });
    assert.equal(document.querySelectorAll('div.guide').length, 1);
    assert.equal(scrolled.length, 1);
    const key = new FakeEvent('keydown', { key: 'w' });
    window.dispatchEvent(key);
    assert.equal(key.propagationStopped, true);
    window.dispatchEvent(new FakeEvent('keydown', { key: 'Escape' }));
    assert.equal(guideOpen(), false);
    assert.equal(closed, 1);
  } finally {
    done();
  }
});

test('the controls button closes the guide and opens the controls panel', () => {
  const done = setup();
  try {
    let opened = 0;
    openGuide(undefined, undefined, { pages: small, openControls: () => { opened += 1; } });
    const buttons = document.querySelectorAll('button.g-controls');
    assert.equal(buttons.length, 1);
    buttons[0].click();
    assert.equal(guideOpen(), false);
    assert.equal(opened, 1);
    const button = guideButton();
    assert.ok(button.classList.contains('guide-btn'));
    assert.equal(button.textContent, 'How to play');
  } finally {
    done();
  }
});

const sounds = (required) => ({
  required,
  courtesy: [{ title: 'Rain', author: 'Ann', url: 'https://example.org/rain', licence: 'CC0', licenceUrl: '', sounds: ['rain', 'storm'] }],
  licensed: [
    { vendor: 'Lib', id: 'L1', title: 'Door', url: 'https://example.org/door', sounds: ['door'] },
    { vendor: 'Us', id: 'owner-1', title: 'Whoosh', url: 'https://example.org/whoosh', sounds: ['whoosh'] },
  ],
});

test('credits head the attribution sounds only when there are some', () => {
  const done = setup();
  try {
    const music = [
      { key: 'A', title: 'Song', author: 'Bo', url: 'https://example.org/song', licence: 'CC BY 4.0', licenceUrl: 'javascript:x', changes: 'cut', required: true },
      { key: 'B', title: '', author: '', url: '', licence: '', licenceUrl: '', changes: '', required: false },
    ];
    const wrap = document.createElement('div');
    wrap.append(...creditsBody(music, sounds([])));
    assert.equal(wrap.querySelector('p.credits-required'), null);
    assert.ok(wrap.textContent.includes('Sound effects from licensed libraries:'));
    assert.ok(wrap.textContent.includes('dedicated to the public domain (CC0) - credited with thanks:'));
    const song = wrap.querySelector('li');
    assert.equal(song.getAttribute('data-music'), 'A');
    assert.equal(song.textContent, '"Song" by Bo (https://example.org/song), licensed CC BY 4.0 (javascript:x); changes: cut.');
    assert.equal(song.querySelectorAll('a').length, 1, 'the unsafe licence address is not linked');
    assert.ok(wrap.textContent.includes('"Rain" by Ann (https://example.org/rain), licensed CC0; in rain, storm.'));
    assert.ok(wrap.textContent.includes('Lib L1: Door (https://example.org/door); in door.'));
    const ownAt = wrap.textContent.indexOf('own sound effects');
    assert.ok(wrap.textContent.indexOf('Us owner-1') > ownAt, 'own sounds are listed after their own heading');
    const again = document.createElement('div');
    again.append(...creditsBody(music, sounds([{ title: 'Hit', author: 'Cy', url: 'https://example.org/hit', licence: 'CC BY 3.0', licenceUrl: 'https://creativecommons.org/', sounds: ['hit'] }])));
    assert.ok(again.querySelector('p.credits-required'));
  } finally {
    done();
  }
});

test('mode pop-ups stand below the tag, above it near the bottom, within the window', () => {
  const cases = [
    [{ left: 100, top: 100, bottom: 120 }, 60, 1280, 720, { left: 100, top: 126, width: 280 }],
    [{ left: 100, top: 680, bottom: 700 }, 60, 1280, 720, { left: 100, top: 614, width: 280 }],
    [{ left: 1200, top: 100, bottom: 120 }, 60, 1280, 720, { left: 992, top: 126, width: 280 }],
    [{ left: 0, top: 100, bottom: 120 }, 60, 200, 720, { left: 8, top: 126, width: 184 }],
    [{ left: 10, top: 20, bottom: 40 }, 700, 1280, 720, { left: 10, top: 8, width: 280 }],
  ];
  for (const [rect, height, w, h, want] of cases) assert.deepEqual(popPlacement(rect, height, w, h), want);
  assert.equal(tipBody('Shrines - hold them to score'), 'hold them to score');
  assert.equal(tipBody('no dash here'), 'no dash here');
});
