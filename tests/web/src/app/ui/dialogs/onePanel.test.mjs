// One panel at a time: asking again while it is open focuses the open one,
// or replaces it, or is refused, as the panel asks; once closed, the next ask opens a new one; a panel that closed while it
// was being built is not kept. The headed frame: its head, status and body.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../../fakeDom.mjs';
import { headedPanel, onePanel, panelHandle } from '../../../../../../web/src/app/ui/dialogs/onePanel.js';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => page.remove());

// A headed panel that counts its builds; `shut` closes it while it is built.
function counted(again) {
  const built = [];
  const one = onePanel((release, name, { shut = false } = {}) => {
    const frame = headedPanel('t', { heading: name, closeText: 'Close', loading: 'Loading…', className: 'panel t-panel', label: name, onClose: release });
    built.push(frame);
    if (shut) frame.panel.close();
    return panelHandle(frame.panel, () => frame.closeButton.focus());
  }, again === undefined ? undefined : { again });
  return { one, built };
}

test('while one is open, asking again focuses it and builds nothing', () => {
  const { one, built } = counted();
  const first = one.open('First');
  page.document.body.focus();
  const again = one.open('Second');
  assert.equal(again, first);
  assert.equal(built.length, 1);
  assert.equal(page.document.activeElement, built[0].closeButton);
  assert.equal(page.document.querySelectorAll('.mw-modal-backdrop').length, 1);
});

test('asking again while one is open: replaced or refused, and closing still frees the one that is open', () => {
  for (const again of ['replace', 'refuse']) {
    const { one, built } = counted(again);
    const first = one.open('First');
    const second = one.open('Second');
    const open = page.document.querySelectorAll('.mw-modal-backdrop');
    assert.equal(open.length, 1, again);
    if (again === 'replace') {
      assert.deepEqual([first.open, second.open, built.length], [false, true, 2]);
      assert.equal(open[0].querySelector('h2').textContent, 'Second');
      // the replaced one closing late must not free the new one
      first.close();
      assert.equal(one.open('Third').open, true);
      assert.deepEqual([second.open, built.length], [false, 3]);
    } else {
      assert.deepEqual([second, first.open, built.length], [null, true, 1]);
      assert.equal(open[0].querySelector('h2').textContent, 'First');
    }
    one.close();
    assert.equal(page.document.querySelectorAll('.mw-modal-backdrop').length, 0, again);
    assert.equal(one.open('Again').open, true, again);
    one.close();
  }
});

test('closed, by its button or from outside, the next ask opens a new one', () => {
  const { one, built } = counted();
  const first = one.open('First');
  built[0].closeButton.click();
  assert.equal(first.open, false);
  const second = one.open('Second');
  assert.notEqual(second, first);
  assert.equal(second.open, true);
  one.close();
  assert.equal(second.open, false);
  assert.equal(page.document.querySelectorAll('.mw-modal-backdrop').length, 0);
  one.close();
  assert.equal(one.open('Third').open, true);
  assert.equal(built.length, 3);
});

test('a panel closed while it was built is not the open one', () => {
  const { one, built } = counted();
  assert.equal(one.open('Gone', { shut: true }).open, false);
  assert.equal(one.open('Kept').open, true);
  assert.equal(built.length, 2);
});

test('the headed frame: heading and close button in the head, the loading body, and the status line saying good and bad', () => {
  const { panel, body, closeButton, say } = headedPanel('t', { heading: 'Account', closeText: 'Close', loading: 'Loading…', className: 'panel', label: 'Account' });
  const head = panel.box.querySelector('div.t-head');
  assert.equal(head.querySelector('h2').textContent, 'Account');
  assert.equal(head.querySelector('button.t-close'), closeButton);
  assert.equal(body.textContent, 'Loading…');
  const status = panel.box.querySelector('p.t-status');
  say('Refused', true);
  assert.deepEqual([status.textContent, status.classList.contains('bad')], ['Refused', true]);
  say('Renamed');
  assert.deepEqual([status.textContent, status.classList.contains('bad')], ['Renamed', false]);
  say('', true);
  assert.deepEqual([status.textContent, status.classList.contains('bad')], ['', false]);
});
