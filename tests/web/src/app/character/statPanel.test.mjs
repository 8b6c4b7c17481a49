import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../fakeDom.mjs';
import { statPanel } from '../../../../../web/src/app/character/statPanel.js';
import { pointsChosen, spendQuestion } from '../../../../../web/engine/src/rules/statTexts.js';

const base = () => [80, 80, 80, 80, 80, 80, 80, 80, 80, 80];
// Stat order: agility, constitution, memory, reasoning, discipline, empathy,
// intuition, presence, quickness, strength.
const AGILITY = 0;
const STRENGTH = 9;

function page(t) {
  const p = installFakeDom();
  t.after(() => p.remove());
  return p;
}

const rowsOf = (panel) => panel.querySelectorAll('div.stat-row');
const points = (panel) => panel.querySelector('div.stat-points');

test('the read-only panel sends the player to the Sanctum, with no buttons', (t) => {
  page(t);
  for (const [n, text] of [
    [3, 'You have 3 stat points to spend. Spend them in the Sanctum.'],
    [1, 'You have 1 stat point to spend. Spend them in the Sanctum.'],
  ]) {
    const panel = statPanel({ classId: 0, level: 5, stored: base(), points: n });
    assert.equal(panel.classList.contains('stats-panel'), true);
    assert.equal(points(panel).textContent, text);
    assert.equal(points(panel).classList.contains('ok'), true);
    assert.equal(panel.querySelectorAll('span.stat-buttons').length, 0);
    assert.equal(panel.querySelectorAll('button.stat-plus').length, 0);
    assert.equal(rowsOf(panel).length, 10);
  }
});

test('the panel holds the points line, the note, the rows and the preview, in that order', (t) => {
  page(t);
  const panel = statPanel({ classId: 0, level: 5, stored: base(), points: 0, rules: { enabled: false } });
  const kids = [...panel.children];
  assert.deepEqual(kids.map((k) => k.className), ['stat-points muted', 'muted small', 'stat-rows', 'stat-preview small muted']);
  assert.equal(kids[0].textContent, 'No stat points to spend. You get 5 each level.');
  assert.ok(kids[1].textContent.startsWith('Hover or click a stat to see what it does. Only constitution'));
  const row = rowsOf(panel)[STRENGTH];
  assert.equal(row.getAttribute('data-stat'), 'strength');
  assert.equal(row.getAttribute('title'), row.querySelector('div.stat-tip').textContent);
  assert.equal(row.querySelector('button.stat-name.link').textContent, 'Strength');
  assert.equal(row.querySelector('span.stat-effect.muted.small') !== null, true);
  assert.equal(row.querySelector('div.stat-tip.small') !== null, true);
});

test('editable with 5 points and 2 chosen: what is left, the chosen values marked, the preview with arrows', (t) => {
  page(t);
  const stored = base();
  const pending = base();
  pending[STRENGTH] = 82;
  const changes = [];
  const panel = statPanel({ classId: 0, level: 5, stored, pending, points: 5, onChange: (next) => changes.push(next) });
  assert.equal(points(panel).textContent, 'You have 3 stat points to spend (2 chosen).');
  assert.equal(points(panel).className, 'stat-points ok');
  const strength = rowsOf(panel)[STRENGTH];
  assert.equal(strength.querySelector('span.stat-value').className, 'stat-value ok');
  assert.equal(rowsOf(panel)[AGILITY].querySelector('span.stat-value').className, 'stat-value');
  const preview = panel.querySelector('div.stat-preview');
  assert.equal(preview.className, 'stat-preview small');
  assert.match(preview.textContent, /^Health \d+ \u2192 \d+ \u00b7 Spell points [\d.]+ \u2192 [\d.]+$/);

  const minus = strength.querySelector('span.stat-buttons button.stat-minus');
  const plus = strength.querySelector('span.stat-buttons button.stat-plus');
  assert.equal(minus.textContent, '\u2212');
  assert.equal(minus.getAttribute('title'), 'Take back a point from Strength');
  assert.equal(minus.getAttribute('aria-label'), 'Strength minus one');
  assert.equal(plus.getAttribute('title'), '+1 Strength');
  assert.equal(plus.getAttribute('aria-label'), 'Strength plus one');
  minus.click();
  plus.click();
  assert.deepEqual(changes.map((c) => c[STRENGTH]), [81, 83]);
  assert.equal(changes[0][AGILITY], 80, 'a change copies the other values');
});

test('the minus never goes below the stored value; no points or the cap disable the plus', (t) => {
  page(t);
  const stored = base();
  stored[AGILITY] = 200;
  const none = statPanel({ classId: 0, level: 5, stored, pending: [...stored], points: 0, onChange() {} });
  assert.deepEqual([...none.querySelectorAll('button.stat-plus')].map((b) => b.disabled), Array(10).fill(true));
  assert.deepEqual([...none.querySelectorAll('button.stat-minus')].map((b) => b.disabled), Array(10).fill(true));
  assert.equal(points(none).classList.contains('muted'), true);

  const some = statPanel({ classId: 0, level: 5, stored, pending: [...stored], points: 5, onChange() {} });
  const capped = rowsOf(some)[AGILITY].querySelector('button.stat-plus');
  assert.equal(capped.disabled, true, 'points are left, yet agility is capped');
  assert.equal(capped.getAttribute('title'), 'Agility is at the 200 cap');
  assert.equal(rowsOf(some)[STRENGTH].querySelector('button.stat-plus').disabled, false);
});

test('a name press unfolds the row and records it in the caller\'s open set, which the next draw keeps', (t) => {
  page(t);
  const open = new Set();
  const panel = statPanel({ classId: 0, level: 5, stored: base(), points: 0, open });
  const row = rowsOf(panel)[STRENGTH];
  const name = row.querySelector('button.stat-name');
  assert.equal(name.getAttribute('aria-expanded'), 'false');
  name.click();
  assert.deepEqual([row.classList.contains('open'), name.getAttribute('aria-expanded'), [...open]], [true, 'true', [STRENGTH]]);
  const again = statPanel({ classId: 0, level: 5, stored: base(), points: 0, open });
  assert.equal(rowsOf(again)[STRENGTH].classList.contains('open'), true);
  assert.equal(rowsOf(again)[AGILITY].classList.contains('open'), false);
  name.click();
  assert.deepEqual([row.classList.contains('open'), name.getAttribute('aria-expanded'), [...open]], [false, 'false', []]);
});

test('points chosen and the spend question go by stat order, a missing stored value reading as 80', () => {
  const chosen = base();
  chosen[STRENGTH] = 82;
  chosen[AGILITY] = 81;
  assert.equal(pointsChosen(base(), chosen), 3);
  assert.equal(spendQuestion(base(), chosen), 'Spend 3 stat points: Agility +1, Strength +2? Only Reset stats gives them back.');
  const short = base().slice(0, 9);
  assert.equal(pointsChosen(short, chosen), 3, 'strength missing from the stored array counts as 80');
  const one = base();
  one[1] = 81;
  assert.equal(spendQuestion(base(), one), 'Spend 1 stat point: Constitution +1? Only Reset stats gives them back.');
});
