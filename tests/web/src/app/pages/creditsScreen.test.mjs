// Where the painted credits screen puts its lines and heading, over the
// committed art's layout and over layouts that lack anchors of their own.
import test from 'node:test';
import assert from 'node:assert/strict';
import { headingEntry, lineAnchors, linePlaces } from '../../../../../web/src/app/pages/creditsScreen.js';
import { creditLines } from '../../../../../web/src/app/pages/creditsScreenTable.js';
import { RIGHTS_NOTICE } from '../../../../../web/src/app/screens/signInTexts.js';
import { creditsScreen } from '../../../../../web/art-src/screens.mjs';
import { control, usableLayout } from '../../../../../web/src/app/ui/layout.js';

const TITLE = { text: 'Credits', anchor: [332, 24], size: 17, color: '#E2E9E6', align: 'mm' };
const centred = (x, y, extra = {}) => ({ text: '', anchor: [x, y], align: 'mm', ...extra });
const ats = (places) => places.map((p) => p.at);

test('the lines step from the first centred anchor by the distance to the second', () => {
  const cases = [
    ['no anchors: the default place and step', [TITLE], [[320, 131], [320, 157], [320, 183]]],
    ['one anchor: its place, the default step', [TITLE, centred(300, 100)], [[300, 100], [300, 126], [300, 152]]],
    ['two anchors given bottom first', [centred(310, 150), TITLE, centred(310, 120)], [[310, 120], [310, 150], [310, 180]]],
    // Left-aligned entries and the title are never line anchors, even with
    // the title set centred.
    ['left-aligned entries are passed over', [{ text: '', anchor: [320, 60] }, centred(320, 90), { text: '', anchor: [320, 100], align: 'lm' }, centred(320, 110)],
      [[320, 90], [320, 110], [320, 130]]],
    // A second anchor off to the side still gives its distance as the step.
    ['the step is a distance, not a height', [centred(320, 100), centred(350, 140)], [[320, 100], [320, 150], [320, 200]]],
    ['two anchors on one point: the default step', [centred(320, 100), centred(320, 100)], [[320, 100], [320, 126], [320, 152]]],
  ];
  for (const [name, text, want] of cases) {
    assert.deepEqual(ats(linePlaces({ controls: [], layers: [], text }, 3)), want, name);
  }
});

test('a line on an anchor of its own takes its style; the others take the first anchor\'s', () => {
  const layout = { text: [centred(320, 100, { size: 13, color: '#111111' }), centred(320, 120, { size: 9, color: '#222222' })] };
  assert.deepEqual(linePlaces(layout, 3).map((p) => [p.size, p.colour]), [[13, '#111111'], [9, '#222222'], [13, '#111111']]);
  assert.deepEqual(linePlaces({ text: [] }, 1).map((p) => [p.size, p.colour]), [[11, '#3b2f22']], 'the defaults');
});

test('the heading entry is the one named so, and is never a line anchor', () => {
  const heading = centred(320, 88, { id: 'heading', size: 19 });
  const layout = { text: [TITLE, heading, centred(320, 131), centred(320, 157)] };
  assert.equal(headingEntry(layout), heading);
  assert.deepEqual(lineAnchors(layout).map((t) => t.anchor), [[320, 131], [320, 157]]);
  assert.equal(headingEntry({ text: [centred(320, 88)] }), null);
  assert.equal(headingEntry(undefined), null);
  assert.deepEqual(linePlaces(undefined, 1).map((p) => p.at), [[320, 131]]);
});

test('the lines: the caller\'s line first, blank spacers, the rights line last', () => {
  const lines = creditLines('A line of the caller');
  assert.equal(lines.length, 9);
  assert.equal(lines[0], 'A line of the caller');
  assert.deepEqual([lines[1], lines[5]], ['', '']);
  assert.equal(lines.at(-1), RIGHTS_NOTICE);
  assert.equal(creditLines(undefined)[0], '', 'no line given, an empty one');
});

test('the drawn credits art: a usable layout whose nine lines fit the scroll, with both plates', () => {
  const { layout } = creditsScreen();
  assert.ok(usableLayout(layout));
  const heading = headingEntry(layout);
  assert.ok(heading, 'a heading entry');
  const places = linePlaces(layout, creditLines('x').length);
  const scroll = layout.layers.find((l) => l.file === 'layers/scroll.png').rect;
  assert.deepEqual(places[0].at, [320, 131]);
  assert.equal(places[1].at[1] - places[0].at[1], 26);
  for (const { at } of places) {
    assert.ok(at[1] > heading.anchor[1] && at[1] < scroll[1] + scroll[3] - 16, `line at ${at[1]} on the scroll, under the heading`);
  }
  for (const id of ['back', 'licenses']) {
    const spec = control(layout, id);
    assert.ok(spec?.states?.rest?.full && spec.states.hover?.full, `${id} has its looks`);
  }
});
