// A panel or painted page over the place puts the page beneath out of play
// (inert) while it is open, stacked layers hand the page back one at a time,
// and inertness set by someone else is left alone.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../../fakeDom.mjs';
import { openModalPanel } from '../../../../../../web/src/app/ui/dialogs/modalPanel.js';
import { holdPageUnder } from '../../../../../../web/src/app/ui/dialogs/modalPanel.js';

let page;
let place;
let bar;
beforeEach(() => {
  page = installFakeDom();
  const { document } = page;
  place = document.createElement('div');
  bar = document.createElement('div');
  document.body.append(bar, place);
});
afterEach(() => page.remove());

const inert = () => [bar.inert === true, place.inert === true];

test('a panel over the place holds the place and its top bar until it closes', () => {
  const panel = openModalPanel({ label: 'Chronicle' });
  assert.deepEqual(inert(), [true, true]);
  assert.notEqual(panel.backdrop.inert, true, 'the panel itself stays in play');
  panel.close();
  assert.deepEqual(inert(), [false, false]);
});

test('stacked layers: the newest is live, closing it brings back the one before, then the place', () => {
  const first = openModalPanel({ label: 'Chronicle' });
  const second = openModalPanel({ label: 'Share' });
  assert.equal(first.backdrop.inert, true, 'the panel beneath the newest is held too');
  assert.notEqual(second.backdrop.inert, true);
  second.close();
  assert.notEqual(first.backdrop.inert, true);
  assert.deepEqual(inert(), [true, true]);
  first.close();
  assert.deepEqual(inert(), [false, false]);
});

test('a layer closed out of order leaves the newer one live and the place held', () => {
  const first = openModalPanel({ label: 'Chronicle' });
  const second = openModalPanel({ label: 'Share' });
  first.close();
  assert.notEqual(second.backdrop.inert, true);
  assert.deepEqual(inert(), [true, true]);
  second.close();
  assert.deepEqual(inert(), [false, false]);
});

test('what another part made inert stays inert; a release given twice does nothing more', () => {
  bar.inert = true;
  const layer = page.document.createElement('div');
  const release = holdPageUnder(layer);
  page.document.body.appendChild(layer);
  assert.deepEqual(inert(), [true, true]);
  assert.notEqual(layer.inert, true, 'a layer added to the body after the hold is live');
  release();
  assert.deepEqual(inert(), [true, false]);
  const other = openModalPanel({ label: 'Feats' });
  release();
  assert.equal(place.inert, true, 'the stale release leaves the open panel\'s hold');
  other.close();
  assert.deepEqual(inert(), [true, false]);
});
