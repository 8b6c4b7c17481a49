// The match status box: its pill forms, classes, body classes, the boss
// meter, the Arch Magus notice, the compact box's click expansion; and the
// placement of a floating box under the top column.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../../fakeDom.mjs';
import { MatchHud } from '../../../../../../web/src/app/arena/match/matchHud.js';
import { placeBelow } from '../../../../../../web/src/app/arena/hud/panelPlacement.js';
import { matchView, minimalLine } from '../../../../../../web/src/app/arena/match/matchStatus.js';
import { MatchMode } from '../../../../../../web/engine/src/game/matches/matchModes.js';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => page.remove());

const AT = 50_000;
const players = [{ id: 1, team: 1, kills: 2 }, { id: 2, team: 2, kills: 1 }];
const record = (over = {}) => ({
  match: 3, state: 0, at: AT, remaining: 300, timeLimit: 900, killLimit: 0, winner: 0, flags: 0,
  shrines: [{ team: 1, kind: 0, bias: 100 }, { team: 2, kind: 0, bias: 0 }, { team: 3, kind: 1, bias: 0 }], players, ...over,
});
const view = (over = {}, ctx = {}) => matchView({ match: record(over), now: AT, myTeam: 1, mode: MatchMode.Conquest, myId: 1, ...ctx });

function hud(now = { t: 0 }) {
  const h = new MatchHud({ now: () => now.t });
  document.body.append(h.root);
  return h;
}
const body = () => document.body.classList;
const texts = (root, sel) => root.querySelectorAll(sel).map((e) => e.textContent);

test('the full box: headline, clock, score pips with the down one marked, protection and classes', () => {
  const h = hud();
  const v = view({}, { guardMs: 65_000 });
  h.render(v, true, undefined, '', [], undefined, false, { pill: 'full', score: true });
  assert.equal(h.root.className, 'match-hud mh-playing mh-protected');
  assert.equal(h.root.querySelector('.mh-title').textContent, 'Match 3 in progress');
  assert.equal(h.root.querySelector('.mh-clock').textContent, '5:00 left');
  assert.deepEqual(texts(h.root, '.mh-pip'), ['Cinder Vow 100%', 'Moon Veil down']);
  assert.ok(h.root.querySelectorAll('.mh-pip')[1].classList.contains('down'));
  assert.equal(h.root.querySelector('.mh-guard').textContent, 'Shrines protected 1:05');
  assert.equal(h.root.title, v.detail);
  assert.ok(body().contains('mh-on'));
  assert.equal(body().contains('mh-fx'), false);
});

test('without the score option the full box draws no pips', () => {
  const h = hud();
  h.render(view(), true, undefined, '', [], undefined, false, { pill: 'full', score: false });
  assert.equal(h.root.querySelector('.mh-score'), null);
});

test('the status off and nothing else to show hides the box and drops the body classes', () => {
  const h = hud();
  h.render(view(), true, undefined, '', [], undefined, false, { pill: 'full', score: true });
  h.render(view(), false, undefined, '', [], undefined, false, { pill: 'full', score: true });
  assert.ok(h.root.classList.contains('hidden'));
  assert.equal(body().contains('mh-on'), false);
  // No match record at all: the same.
  h.render(undefined, true, undefined, '', [], undefined, false, {});
  assert.ok(h.root.classList.contains('hidden'));
});

test('the minimal pill: the clock and the own order\'s short score, or the alert instead; no event, effects or boss', () => {
  const h = hud();
  const v = view({ remaining: 40 });
  const opts = { pill: 'minimal', minimal: minimalLine(v, 1) };
  h.render(v, true, undefined, 'Experience event: 2x', ['Event: Night'], { name: 'Gob', hp: 5, maxHp: 10 }, false, opts);
  assert.deepEqual(h.root.className.split(' '), ['match-hud', 'mh-lastMinute', 'urgent', 'mh-minimal', 'mh-line1']);
  assert.equal(h.root.querySelector('.mh-clock').textContent, '0:40');
  assert.ok(h.root.querySelector('.mh-clock').classList.contains('urgent'));
  assert.equal(h.root.querySelector('.mh-status').textContent, 'Cinder 100%');
  assert.equal(h.root.querySelector('.mh-event'), null);
  assert.equal(h.root.querySelector('.mh-boss'), null);
  assert.equal(h.root.querySelector('.mh-fxline'), null);
  h.render(v, true, undefined, '', [], undefined, false, { ...opts, alert: 'Your shrine has fallen!' });
  const alert = h.root.querySelector('.mh-alert');
  assert.equal(alert.textContent, 'Your shrine has fallen!');
  assert.equal(alert.getAttribute('role'), 'alert');
  assert.equal(h.root.querySelector('.mh-status'), null);
  assert.ok(h.root.classList.contains('mh-alerting'));
});

test('compact mode folds effects to tags but keeps FINALE lines; a click expands for 8 s and a second one folds back', () => {
  const now = { t: 1000 };
  const h = hud(now);
  const args = [view(), true, undefined, 'Experience event: 2x', ['FINALE: Goblin!', 'Meteor shower', 'Arena: night'], undefined, true, { pill: 'line', score: true }];
  h.render(...args);
  assert.ok(h.root.classList.contains('mh-compact'));
  assert.deepEqual(texts(h.root, '.mh-fxline'), ['FINALE: Goblin!']);
  assert.deepEqual(texts(h.root, '.mh-tag'), ['!', '☾']);
  assert.equal(h.root.querySelector('.mh-event'), null, 'the event line is dropped while folded');
  assert.deepEqual(texts(h.root, '.mh-pip'), ['100', 'down']);
  h.root.click();
  assert.ok(h.root.classList.contains('mh-expanded'));
  assert.ok(body().contains('mh-open'));
  assert.equal(h.root.querySelector('.mh-event').textContent, 'Experience event: 2x');
  assert.equal(texts(h.root, '.mh-fxline').length, 3);
  now.t += 3000;
  h.root.click();
  assert.equal(h.root.classList.contains('mh-expanded'), false);
  assert.equal(body().contains('mh-open'), false);
  // Expanded and left alone: folded again after 8 s at the next render.
  h.root.click();
  now.t += 8000;
  h.render(...args);
  assert.equal(h.root.classList.contains('mh-expanded'), false);
});

test('the folded pill shows only an alert, else the shortened protection, else nothing', () => {
  const h = hud();
  h.render(view({}, { guardMs: 5000 }), true, undefined, '', [], undefined, false, { pill: 'folded' });
  assert.ok(h.root.classList.contains('mh-folded'));
  assert.equal(h.root.querySelector('.mh-guard').textContent, 'Protected 0:05');
  h.render(view(), true, undefined, '', [], undefined, false, { pill: 'folded' });
  assert.equal(h.root.querySelector('.mh-line'), null);
});

test('the boss meter, the effect titles and the Arch Magus notice; names go in as text', () => {
  const h = hud();
  const god = { level: 60, uncounted: true, protected: true, line: 'Arch Magus testing · level 60', notice: 'n' };
  h.render(undefined, true, god, '', ['FINALE: x', 'Event: y', 'Arena: z'], { name: '<b>Gob</b>', hp: 33.2, maxHp: 120 }, false, {});
  assert.equal(h.root.classList.contains('hidden'), false);
  assert.ok(h.root.classList.contains('mh-godonly') && h.root.classList.contains('mh-godarena'));
  assert.ok(body().contains('mh-god') && body().contains('mh-fx'));
  const meter = h.root.querySelector('.mh-boss');
  assert.equal(meter.querySelector('.mh-boss-name').textContent, '<b>Gob</b> health');
  assert.equal(meter.querySelector('.mh-boss-value').textContent, '34 / 120');
  assert.equal(meter.querySelector('.mh-boss-fill').getAttribute('style'), 'width:27.7%');
  assert.deepEqual(h.root.querySelectorAll('.mh-fxline').map((e) => e.getAttribute('title')), [
    'The Chaos Finale: two events at once to end the match - they end together.',
    'A random arena event: it ends on its own.',
    "An administrator's arena effect: it ends on its own.",
  ]);
  assert.deepEqual(texts(h.root, '.mh-god-note'), ['Nothing counts here while the Arch Magus is testing.', "⚠ Protected: you can't be hurt, but earn no experience."]);
});

test('dispose takes the box and its body classes away', () => {
  const h = hud();
  h.render(view(), true, undefined, '', [], undefined, false, { pill: 'full' });
  h.dispose();
  assert.equal(h.root.isConnected, false);
  assert.equal(body().contains('mh-on'), false);
});

const rect = (left, top, right, bottom) => ({ left, top, right, bottom });
for (const [name, input, want] of [
  ['nothing above: the margin', { width: 100, height: 50 }, { left: 12, top: 12 }],
  ['below an overlapping rectangle, ignoring one beside the column', { width: 100, height: 50, above: [rect(0, 0, 300, 40), rect(200, 0, 400, 300)] }, { left: 12, top: 48 }],
  ['below an avoided rectangle in the way, then the next one it now meets', { width: 100, height: 50, above: [rect(0, 0, 300, 40)], avoid: [rect(0, 120, 50, 150), rect(0, 60, 50, 80)] }, { left: 12, top: 158 }],
  ['an avoided rectangle below the box stays below it', { width: 100, height: 50, avoid: [rect(0, 200, 50, 250)] }, { left: 12, top: 12 }],
  ['running off the bottom: right of the lowest rectangle above, at its top', { width: 100, height: 300, above: [rect(0, 0, 300, 40), rect(0, 50, 150.4, 200)], viewport: { height: 400 } }, { left: 158, top: 50 }],
]) {
  test(`placeBelow: ${name}`, () => assert.deepEqual(placeBelow(input), want));
}
