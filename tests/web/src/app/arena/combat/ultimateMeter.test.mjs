// The ultimate meter's labels, and the rules of a fired ultimate: who hears
// it, whose call-out shows, how call-outs merge and how often the stinger
// plays.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../../fakeDom.mjs';
import {
  CalloutMerger, StingerGate, UltCallout, UltMeter, calloutShows, feedLineShows, meterView, teamWaitSeconds, ultHearing, ultSide,
} from '../../../../../../web/src/app/arena/combat/ultimateMeter.js';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => page.remove());

test('the meter\'s label by state', () => {
  const cases = [
    [{ id: 0, charge: 500 }, undefined],
    [{ id: 2, charge: 1000, flags: 1 | 2 }, undefined],
    [{ id: 2, charge: 437, flags: 0 }, '43%'],
    [{ id: 2, charge: 1000, flags: 1, key: 'Q' }, 'READY - Q'],
    [{ id: 2, charge: 1000, flags: 1, key: '' }, 'READY'],
    [{ id: 2, charge: 1000, flags: 1 | 8, wait: 4.2, key: 'Q' }, 'Team: 5 s'],
    [{ id: 2, charge: 1000, flags: 1 | 4, key: 'Q' }, 'Winding up...'],
  ];
  for (const [state, label] of cases) assert.equal(meterView(state)?.label, label, JSON.stringify(state));
  const meter = new UltMeter();
  meter.update({ id: 2, charge: 1000, flags: 1, key: 'Q' });
  assert.equal(meter.el.classList.contains('ready'), true);
  assert.equal(meter.el.classList.contains('hidden'), false);
  assert.equal(meter.label.textContent, 'READY - Q');
  assert.equal(meter.fill.style.width, '100%');
  assert.match(meter.el.title, /^Cataclysm: .+ \(Q\)$/);
  meter.update({ id: 0 });
  assert.equal(meter.el.classList.contains('hidden'), true);
  assert.equal(teamWaitSeconds({ teamWaitDs: 50, at: 1000 }, 3000), 3);
});

test('an enemy Cataclysm 3,000 away out of sight: only the feed line; within 2,000 in sight: call-out and sound', () => {
  const eye = { x: 0, y: 0, z: 0 };
  const ev = { phase: 0, caster: 7, team: 2, ultimate: 2 };
  const far = ultHearing(ev, 'enemy', eye, { x: 3000, y: 0 }, { x: 3000, y: 0 }, () => false);
  assert.deepEqual([far.heard, far.near], [false, false]);
  assert.equal(calloutShows(2, 'enemy', 'all', far.heard, far.distance, false), false);
  assert.equal(feedLineShows(2, 'enemy', 'all'), true);
  const close = ultHearing(ev, 'enemy', eye, { x: 1900, y: 0 }, { x: 1900, y: 0 }, () => true);
  assert.deepEqual([close.heard, close.near], [true, true]);
  assert.equal(calloutShows(2, 'enemy', 'all', close.heard, close.distance, false), true);
  assert.equal(calloutShows(2, 'enemy', 'all', close.heard, close.distance, true), false, 'a Warfront calls out only within 1,200');
  assert.equal(calloutShows(2, 'enemy', 'team', true, 100, false), false);
  assert.equal(calloutShows(1, 'enemy', 'all', true, 100, false), false, 'Empower does not threaten');
  assert.equal(calloutShows(1, 'ally', 'team', false, 9999, false), true);
  assert.equal(calloutShows(1, 'ally', 'mine', false, 9999, false), false);
  assert.equal(feedLineShows(1, 'enemy', 'all'), false);
  assert.deepEqual([ultSide({ caster: 1 }, 1, 1), ultSide({ caster: 2, team: 1 }, 1, 1), ultSide({ caster: 2, team: 1 }, 1, 0)], ['mine', 'ally', 'enemy']);
});

test('three call-outs within 2 s merge into "3 ULTIMATES UNLEASHED"; an own cast holds the others off', () => {
  const merger = new CalloutMerger();
  assert.deepEqual(merger.show('Cataclysm', false, 0), { kind: 'single' });
  assert.deepEqual(merger.show('Mind Storm', false, 800), { kind: 'combined', count: 2, names: ['Cataclysm', 'Mind Storm'] });
  assert.deepEqual(merger.show('Dominion', false, 1600), { kind: 'combined', count: 3, names: ['Cataclysm', 'Mind Storm', 'Dominion'] });
  assert.deepEqual(merger.show('Bastion', false, 3700), { kind: 'single' }, 'after a quiet 2 s a call-out stands alone');
  assert.deepEqual(merger.show('Empower', true, 3800), { kind: 'single' });
  assert.deepEqual(merger.show('Bastion', false, 4000), { kind: 'held' });
  const callout = new UltCallout();
  callout.showCombined(3, ['Cataclysm', 'Mind Storm', 'Dominion']);
  assert.equal(callout.nameEl.textContent, '3 ULTIMATES UNLEASHED');
  assert.equal(callout.whoEl.textContent, 'Cataclysm · Mind Storm · Dominion');
  assert.equal(callout.el.dataset.side, 'many');
  callout.show(2, 'Oren', 2, 'enemy');
  assert.deepEqual([callout.nameEl.textContent, callout.whoEl.textContent, callout.el.classList.contains('combined')], ['CATACLYSM', 'Oren calls down a Cataclysm', false]);
  callout.dispose();
});

test('the stinger plays at most every 2 s (3 s in a Warfront), own casts always', () => {
  const gate = new StingerGate();
  assert.deepEqual([gate.allow(false, 0), gate.allow(false, 1999), gate.allow(true, 1999), gate.allow(false, 2000)], [true, false, true, true]);
  assert.deepEqual([gate.allow(false, 4500, true), gate.allow(false, 5000, true)], [false, true]);
});
