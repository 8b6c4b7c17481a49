import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  clampTier, featCategory, featIconLabel, killChainName, parseFeatIcon, tierColour, tierName,
} from '../../../../../web/engine/src/feats/featIcon.js';
import { classRuneKey, runeAlphabet, runeByKey, runeSvg } from '../../../../../web/engine/src/feats/runes.js';
import { registerFeat, registeredFeat } from '../../../../../web/engine/src/feats/featRegistry.js';

describe('icon specifications', () => {
  const specs = [
    // [spec, kind, rune keys, label]
    ['rune:lor', 'rune', ['lor'], 'Lor / seed'],
    ['rune:xyz', 'rune', [], ''],
    ['rune:Lor', 'none', [], ''],
    ['glyph:warden', 'glyph', ['dor'], 'Dor / threshold (warden)'],
    ['glyph:druid', 'glyph', [], ''],
    ['class:2', 'glyph', ['bel'], 'Bel / tether (mindweaver)'],
    ['class:0', 'glyph', ['ar'], 'Ar / hearth (elementalist)'],
    ['class:4', 'glyph', [], ''],
    ['glyph:paths', 'paths', ['ar', 'cev', 'bel', 'dor'], 'the four class glyphs'],
    ['art:stonebreaker', 'art', [], ''],
    ['ult:mind-storm', 'ult', [], ''],
    ['image:shrine', 'image', [], ''],
    ['badge:crown', 'badge', [], ''],
    ['', 'none', [], ''],
    [undefined, 'none', [], ''],
  ];
  for (const [spec, kind, keys, label] of specs) {
    test(`${JSON.stringify(spec)}: ${kind} ${keys.join(' ') || 'without runes'}`, () => {
      const icon = parseFeatIcon(spec);
      assert.equal(icon.kind, kind);
      assert.deepEqual(icon.runes.map((r) => r.key), keys);
      assert.equal(featIconLabel(spec), label);
    });
  }

  test('a badge of an unknown shape is a star; art forms keep their key', () => {
    assert.equal(parseFeatIcon('badge:teapot').name, 'star');
    assert.equal(parseFeatIcon('badge:skull').name, 'skull');
    assert.equal(parseFeatIcon('ult:dawn-ward').name, 'dawn-ward');
  });
});

describe('tiers, categories and chains', () => {
  for (const [tier, clamped, name, colour] of [[0, 1, 'Bronze', '#c08a52'], [1, 1, 'Bronze', '#c08a52'], [3, 3, 'Gold', '#e8c048'], [5, 5, 'Arcane', '#c77dff'], [9, 5, 'Arcane', '#c77dff'], ['x', 1, 'Bronze', '#c08a52']]) {
    test(`tier ${tier} is ${name}`, () => {
      assert.equal(clampTier(tier), clamped);
      assert.equal(tierName(tier), name);
      assert.equal(tierColour(tier), colour);
    });
  }

  test('categories by number; outside the list "special"', () => {
    assert.deepEqual(featCategory(4), { id: 'mastery', label: 'Class mastery' });
    assert.deepEqual(featCategory(11), { id: 'bard', label: 'Bard' });
    assert.deepEqual(featCategory(12), { id: 'special', label: 'Special' });
    assert.deepEqual(featCategory(-1), { id: 'special', label: 'Special' });
  });

  for (const [n, name] of [[1, ''], [2, 'Double kill'], [5, 'Penta kill'], [10, 'Deca kill'], [11, '11 kills in a row'], [40, '40 kills in a row']]) {
    test(`a chain of ${n}: ${JSON.stringify(name)}`, () => assert.equal(killChainName(n), name));
  }
});

describe('runes', () => {
  test('sixteen runes with strokes and a dot on the 6 × 6 grid', () => {
    assert.equal(runeAlphabet.length, 16);
    assert.deepEqual(runeAlphabet.map((r) => r.key).slice(0, 6), ['ar', 'bel', 'cev', 'dor', 'esh', 'fen']);
    for (const rune of runeAlphabet) {
      for (const [x, y] of [...rune.strokes.flat(), rune.dot]) assert.ok(x >= 0 && x <= 5 && y >= 0 && y <= 5, rune.key);
    }
    assert.deepEqual(runeByKey('bel').strokes, [[[1, 1], [3, 3], [1, 5]], [[3, 3], [5, 3]]]);
    assert.deepEqual(runeByKey('bel').dot, [5, 1]);
    assert.deepEqual(classRuneKey, { elementalist: 'ar', runewright: 'cev', mindweaver: 'bel', warden: 'dor' });
  });

  test('a rune as SVG markup: one polyline per stroke and the dot', () => {
    const svg = runeSvg(runeByKey('dor'), '#ABCDEF', 'law-chip');
    assert.match(svg, /^<svg xmlns="http:\/\/www.w3.org\/2000\/svg" class="law-chip" viewBox="-0.5 -0.5 6 6" aria-hidden="true">/);
    assert.deepEqual([...svg.matchAll(/points="([^"]*)"/g)].map((m) => m[1]), ['1,5 3,1 5,5', '2,4 4,4']);
    assert.match(svg, /<circle cx="3" cy="0" r="0.38" fill="#ABCDEF"\/><\/svg>$/);
    assert.equal(runeSvg('nope'), '');
  });

  const unsafe = [
    // [colour, class]
    ['red" onload="alert(1)', 'x"><script>'],
    ['url(javascript:1)', 'a b'],
    ['#12345', ''],
    [7, {}],
  ];
  for (const [colour, cls] of unsafe) {
    test(`runeSvg falls back to its defaults for ${JSON.stringify(colour)} and ${JSON.stringify(cls)}`, () => {
      const svg = runeSvg('ar', colour, cls);
      assert.ok(svg.includes('class="feat-rune-svg"'));
      assert.ok(svg.includes('stroke="#90D9DD"'));
      assert.ok(!svg.includes('script') && !svg.includes('onload') && !svg.includes('javascript'));
    });
  }

  test('only the constant table reaches the markup: a forged rune record is looked up by its key', () => {
    const svg = runeSvg({ key: 'ar', strokes: [[['"/><script>', 0]]], dot: ['<', 1] });
    assert.equal(svg, runeSvg('ar'));
  });
});

describe('feat names for chat badges', () => {
  test("the catalogue fills the registry; the server's feats add or replace entries", () => {
    assert.deepEqual(registeredFeat('Lifegiver'), { icon: 'rune:bel', tier: 1 });
    registerFeat('Lifegiver', 'rune:lor', 4);
    assert.deepEqual(registeredFeat('Lifegiver'), { icon: 'rune:lor', tier: 4 });
    registerFeat('Moonlit Duel', 'badge:orb', 2);
    assert.deepEqual(registeredFeat('Moonlit Duel'), { icon: 'badge:orb', tier: 2 });
  });

  test('an empty name or icon, and the icon "badge:eye", are not remembered', () => {
    registerFeat('', 'rune:ar', 1);
    registerFeat('Quiet One', '', 1);
    registerFeat('Secret', 'badge:eye', 3);
    registerFeat('Stalemate', 'badge:eye', 3);
    assert.equal(registeredFeat(''), undefined);
    assert.equal(registeredFeat('Quiet One'), undefined);
    assert.equal(registeredFeat('Secret'), undefined);
    assert.deepEqual(registeredFeat('Stalemate'), { icon: 'rune:kel', tier: 1 });
    assert.equal(registeredFeat('Nobody Knows'), undefined);
  });
});
