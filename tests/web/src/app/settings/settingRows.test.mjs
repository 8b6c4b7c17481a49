// The settings screen's row operations over small hand-made rows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  chooseSetting, cycleSetting, resetCategory, settingText, shownRows, twoPartRow,
} from '../../../../../web/src/app/settings/settingRows.js';

// A row over one value, recording what was set.
function row(value, { disabled = false, hidden = false, fallback = 'a' } = {}) {
  const r = {
    id: 'r',
    label: 'Row',
    value,
    options: [{ id: 'a', label: 'A' }, { id: 'b', label: 'B' }, { id: 'c', label: 'C' }],
    get: () => r.value,
    set: (v) => { r.value = v; },
    reset: () => { r.value = fallback; },
  };
  if (disabled) r.disabled = () => true;
  if (hidden) r.hidden = () => true;
  return r;
}

test('cycleSetting moves round the options both ways and starts again at the first from an unknown value', async () => {
  const cases = [
    ['a', +1, 'b'], ['c', +1, 'a'], ['a', -1, 'c'], ['b', -1, 'a'], ['zzz', +1, 'a'], ['zzz', -1, 'a'],
  ];
  for (const [from, step, to] of cases) {
    const r = row(from);
    await cycleSetting(r, step);
    assert.equal(r.value, to, `${from} ${step}`);
  }
  const off = row('a', { disabled: true });
  assert.equal(cycleSetting(off, +1), null);
  assert.equal(off.value, 'a');
});

test('two-part rows cycle their first part, action rows run their action, and the result waits for a slow set', async () => {
  const first = row('a');
  const second = row('c');
  const both = twoPartRow('two', 'Two', [first, second]);
  await cycleSetting(both, +1);
  assert.deepEqual([first.value, second.value], ['b', 'c']);
  assert.equal(settingText(both), 'B, C');

  let ran = 0;
  const action = { id: 'x', label: 'X', action: () => { ran += 1; }, actionLabel: 'Open', get: () => '' };
  await cycleSetting(action, -1);
  assert.equal(ran, 1);
  assert.equal(settingText(action), 'Open');

  let finish;
  const slow = row('a');
  slow.set = (v) => new Promise((resolve) => { finish = () => { slow.value = v; resolve(); }; });
  const pending = cycleSetting(slow, +1);
  assert.equal(slow.value, 'a');
  finish();
  await pending;
  assert.equal(slow.value, 'b');
});

test('chooseSetting refuses a disabled row, an unknown option and the current one', async () => {
  const r = row('a');
  assert.equal(chooseSetting(r, 'a'), null);
  assert.equal(chooseSetting(r, 'nope'), null);
  assert.equal(chooseSetting(row('a', { disabled: true }), 'b'), null);
  await chooseSetting(r, 'c');
  assert.equal(r.value, 'c');
});

test('settingText shows the raw value when no option matches', () => {
  assert.equal(settingText(row('b')), 'B');
  assert.equal(settingText(row('raw')), 'raw');
});

test('resetCategory resets hidden rows too but leaves disabled ones, and a hidden row lets the next move up', () => {
  const shown = row('c');
  const hidden = row('c', { hidden: true });
  const disabled = row('c', { disabled: true });
  const category = { rows: [hidden, shown, disabled] };
  resetCategory(category);
  assert.deepEqual([hidden.value, shown.value, disabled.value], ['a', 'a', 'c']);
  assert.deepEqual(shownRows(category), [shown, disabled]);
  const many = { rows: Array.from({ length: 10 }, (_, i) => ({ ...row('a', { hidden: i === 2 }), id: `r${i}` })) };
  assert.deepEqual(shownRows(many).map((r) => r.id), ['r0', 'r1', 'r3', 'r4', 'r5', 'r6', 'r7', 'r8']);
});
