// The compact HUD's notices: at most two show, a toast lives 3.5 s once
// shown, a waiting one is dropped after 8 s, and a ticking status line stays
// one notice.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../../fakeDom.mjs';
import { HudNotices, NoticeQueue, noticeText } from '../../../../../../web/src/app/arena/combat/notices.js';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => page.remove());

test('a toast shows 3.5 s; a third waits until one of two showing ends', () => {
  const notices = new HudNotices(() => 0);
  notices.push('The pool is neutral', 'bad', 0, 3500, 0);
  notices.push('Checkpoint A reached - more time', 'bad', 0, 3500, 100);
  notices.push('OVERTIME', 'bad', 0, 3500, 200);
  assert.deepEqual([...notices.el.querySelectorAll('.hud-notice')].map((n) => n.textContent), ['The pool is neutral', 'Checkpoint A reached - more time']);
  assert.equal(notices.el.classList.contains('empty'), false);
  assert.deepEqual(notices.render(3499).map((i) => i.text), ['The pool is neutral', 'Checkpoint A reached - more time']);
  assert.deepEqual(notices.render(3500).map((i) => i.text), ['Checkpoint A reached - more time', 'OVERTIME']);
  assert.deepEqual(notices.render(7000).map((i) => i.text), []);
  assert.equal(notices.el.classList.contains('empty'), true);
});

test('a notice waiting 8 s is dropped; the same key only updates', () => {
  const q = new NoticeQueue();
  q.push('one', 'good', 0, Infinity, 0);
  q.push('two', 'good', 0, Infinity, 0);
  q.view(0);
  q.push('three', 'good', 0, 3500, 0);
  assert.deepEqual(q.view(8000).map((i) => i.text), ['One', 'Two']);
  assert.equal(q.items.length, 2);
  q.push('one', 'good', 0, 3500, 9000);
  assert.equal(q.items.length, 2);
});

test('"Arena: spells paused – 1:05" is one notice as the clock ticks, and comes back only after it went', () => {
  const q = new NoticeQueue();
  q.lines(['Arena: spells paused – 1:05'], 0);
  assert.deepEqual(q.view(0).map((i) => [i.text, i.tone]), [['Spells paused – 1:05', 'event']]);
  q.lines(['Arena: spells paused – 1:04'], 1000);
  assert.deepEqual(q.view(1000).map((i) => i.text), ['Spells paused – 1:04']);
  q.lines(['Arena: spells paused – 0:59'], 6000);
  assert.deepEqual(q.view(6000), [], 'it lived its 6 s and does not repeat while the line stays');
  q.lines([], 7000);
  q.lines(['Arena: spells paused – 0:30'], 8000);
  assert.equal(q.view(8000).length, 1);
  q.lines(['Meteor on you in 3'], 9000);
  const sticky = q.view(60000);
  assert.deepEqual(sticky.map((i) => [i.text, i.tone]), [['Meteor on you in 3', 'warn']], 'the meteor warning stays');
});

test('notice texts are rewritten for the small screen', () => {
  const cases = [
    ['Bounty: on you (+40 exp)', 'Bounty on you!'],
    ['Event: the Chaos Goblin roams', 'The Chaos Goblin roams'],
    ['Wild Hotbar: re-roll in 2 death(s)', 'Wild Hotbar: re-roll in 2'],
    ['Wild Hotbar: re-roll in 2 deaths', 'Wild Hotbar: re-roll in 2'],
    ['Wild Hotbar: re-roll in 1 death', 'Wild Hotbar: re-roll in 1'],
    ['Shrine guard 0:12 left', 'Shrine guard 0:12'],
    ['overtime', 'Overtime'],
  ];
  for (const [text, want] of cases) assert.equal(noticeText(text), want);
});
