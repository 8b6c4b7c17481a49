import test from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../fakeDom.mjs';
import { boldPieces, outLink, richText, safeHref } from '../../../../../web/src/app/pages/richText.js';

test('bold passages split out without their asterisks; other text stays as written', () => {
  const cases = [
    ['**Pools.** Stand in a pool', [{ bold: true, text: 'Pools.' }, { bold: false, text: ' Stand in a pool' }]],
    ['a **b** c **d**', [{ bold: false, text: 'a ' }, { bold: true, text: 'b' }, { bold: false, text: ' c ' }, { bold: true, text: 'd' }]],
    ['lone **** stays', [{ bold: false, text: 'lone **** stays' }]],
    ['one *star* only', [{ bold: false, text: 'one *star* only' }]],
    ['**unclosed', [{ bold: false, text: '**unclosed' }]],
    ['', []],
  ];
  for (const [text, want] of cases) assert.deepEqual(boldPieces(text), want, text);
});

test('rich text makes strong elements and text, never markup', () => {
  const page = installFakeDom();
  try {
    const parts = richText('**<b>x</b>** <i>y</i>');
    assert.equal(parts[0].tagName?.toLowerCase(), 'strong');
    assert.equal(parts[0].textContent, '<b>x</b>');
    assert.equal(parts[1], ' <i>y</i>');
  } finally {
    page.remove();
  }
});

test('only https addresses and paths of this origin become links', () => {
  const cases = [
    ['https://example.org/a', 'https://example.org/a'],
    ['/whats-new', '/whats-new'],
    ['http://example.org/', ''],
    ['javascript:alert(1)', ''],
    ['//evil.example/x', ''],
    ['/\\evil.example', ''],
    ['/\t/evil.example/x', ''],
    ['/\n/evil.example/x', ''],
    ['/a b', ''],
    ['data:text/html,hi', ''],
    ['', ''],
    [undefined, ''],
  ];
  for (const [href, want] of cases) assert.equal(safeHref(href), want, String(href));
  const page = installFakeDom();
  try {
    const a = outLink('https://example.org/', 'site');
    assert.equal(a.getAttribute('target'), '_blank');
    assert.equal(a.getAttribute('rel'), 'noopener');
    assert.equal(outLink('javascript:void 0', 'bad'), 'bad');
  } finally {
    page.remove();
  }
});
