// The arena feed: what it takes by mode and source, counting a repeated
// line, the rows' life on a fake clock, the chat box keeping lines, and its
// placement among the HUD's boxes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { freshPageEachTest } from '../../memoryStorage.mjs';
import { ArenaFeed, FeedQueue, feedPlacement } from '../../../../../../web/src/app/arena/combat/feed.js';
import { feedSettings } from '../../../../../../web/src/app/display/arenaHudSettings.js';
import { feedSizes } from '../../../../../../web/src/app/display/arenaHudSettingsTable.js';
import { ChatLines } from '../../../../../../web/src/app/arena/hud/chat/lines.js';
import { applyHudScale } from '../../../../../../web/src/app/display/hudScale.js';

const local = freshPageEachTest();

// A queue on a fake clock with its timers run by hand.
function fakeQueue(mode = 'all') {
  const clock = { t: 0 };
  const timers = new Map();
  let id = 0;
  const queue = new FeedQueue({
    now: () => clock.t,
    later: (fn, ms) => {
      timers.set(++id, { fn, at: clock.t + ms });
      return id;
    },
    cancel: (t) => timers.delete(t),
    feedback: () => ({ hitText: false, killBanners: true }),
  });
  queue.configure({ mode });
  queue.setRoom(6);
  queue.setPlaceable(true);
  const advance = (to) => {
    clock.t = to;
    for (const [key, timer] of [...timers]) {
      if (timer.at > to) continue;
      timers.delete(key);
      timer.fn();
    }
  };
  return { queue, clock, advance, timers };
}

test('the same line within 6 s is one row counted x2; rows leave after their life', () => {
  const { queue, advance } = fakeQueue();
  assert.equal(queue.offer('kills', 'Oren killed Tam.'), true);
  advance(2000);
  queue.offer('kills', 'Mira killed Oren.');
  advance(5000);
  queue.offer('kills', 'Oren killed Tam.');
  assert.deepEqual(queue.rows.map((r) => [r.text, r.n]), [['Mira killed Oren.', 1], ['Oren killed Tam.', 2]]);
  advance(8001);
  assert.deepEqual(queue.rows.map((r) => r.text), ['Oren killed Tam.'], 'the expiry timer drops the old row');
  advance(11001);
  assert.deepEqual(queue.rows, []);
});

test('what each mode and source shows', () => {
  const cases = [
    ['off', 'kills', undefined, false],
    ['kills', 'kills', undefined, true],
    ['kills', 'combat', undefined, false],
    ['combat', 'healing', undefined, true],
    ['combat', 'objectives', undefined, false],
    ['all', 'system', undefined, true],
    ['all', 'combat', 'hitText', true],
    ['all', 'kills', 'killBanner', false],
  ];
  for (const [mode, cat, source, want] of cases) assert.equal(fakeQueue(mode).queue.offer(cat, 'a line', undefined, source), want, `${mode} ${cat} ${source}`);
  const { queue } = fakeQueue('all');
  assert.equal(queue.offer('combat', 'You hit Oren for 4.', undefined, 'hitText', { hitText: true }), false, 'hit texts on: the line is under the crosshair');
  queue.setPlaceable(false);
  assert.equal(queue.offer('kills', 'x'), false, 'an unplaced feed shows nothing');
  const room = fakeQueue('all').queue;
  room.setRoom(2);
  for (const t of ['a', 'b', 'c']) room.offer('kills', t);
  assert.deepEqual(room.rows.map((r) => r.text), ['b', 'c']);
});

test('before its first place the feed keeps what it is offered for it (the chat box keeps it too); placed nowhere, it lets it go', () => {
  const waiting = () => {
    const queue = new FeedQueue({ feedback: () => ({}) });
    queue.configure({ mode: 'kills' });
    assert.equal(queue.offer('kills', 'Oren killed Tam.'), false, 'not shown yet: the chat box keeps it');
    assert.equal(queue.offer('combat', 'You hit Oren for 4.'), false);
    return queue;
  };
  const placed = waiting();
  placed.setRoom(4);
  placed.setPlaceable(true);
  assert.deepEqual(placed.rows.map((r) => r.text), ['Oren killed Tam.']);
  assert.equal(placed.offer('kills', 'Mira killed Oren.'), true);
  placed.dispose();
  const nowhere = waiting();
  nowhere.setPlaceable(false);
  assert.deepEqual(nowhere.rows, []);
  assert.equal(nowhere.offer('kills', 'Mira killed Oren.'), false, 'placed nowhere, it keeps nothing more');
  const off = new FeedQueue({ feedback: () => ({}) });
  off.configure({ mode: 'off' });
  assert.equal(off.offer('kills', 'Oren killed Tam.'), false);
  assert.deepEqual(off.rows, []);
});

test('with mode kills and the chat setting "0", a combat line stays in the chat and a kill line leaves it', () => {
  feedSettings.save({ mode: 'kills', keepInChat: false });
  assert.equal(local.storage.getItem('vq.hud.arenaFeedChat'), '0');
  const feed = new ArenaFeed(feedSettings.read());
  feed.place({ left: 900, top: 12, width: 360, lines: 6, side: 'right' });
  const chat = [];
  const lines = new ChatLines({ ...Object.fromEntries(ChatLines.PORTS.map((name) => [name, () => {}])), feed: () => feed.queue });
  const part = () => document.createElement('div');
  lines.build({ head: part(), settingsBox: part(), lines: part(), jump: part(), add: (cat, el) => chat.push([cat, el.textContent]) });
  lines.logLine('You hit Oren for 4.', 'hit', 'combat');
  lines.logLine('Oren killed Tam.', 'kill', 'kills');
  assert.deepEqual(chat, [['combat', 'You hit Oren for 4.']]);
  assert.deepEqual([...feed.el.querySelectorAll('.af-line')].map((el) => el.textContent), ['Oren killed Tam.']);
  feed.dispose();
});

test('placement: away from the chat, below what stands in the column, never under 160 pixels wide', () => {
  const size = feedSizes.medium;
  const base = { width: 1280, height: 720, k: 1, size, obstacles: [] };
  assert.deepEqual(feedPlacement({ ...base, chat: { left: 10, right: 400, top: 400, bottom: 700 } }),
    { left: 1280 - 12 - 360, top: 12, width: 360, lines: 6, side: 'right' });
  const left = feedPlacement({ ...base, chat: { left: 900, right: 1270, top: 400, bottom: 700 } });
  assert.deepEqual([left.left, left.side], [12, 'left']);
  const below = feedPlacement({ ...base, obstacles: [{ left: 1000, right: 1270, top: 0, bottom: 100 }] });
  assert.equal(below.top, 108);
  const squeezed = feedPlacement({ ...base, obstacles: [{ left: 1000, right: 1270, top: 0, bottom: 100 }, { left: 900, right: 1280, top: 180, bottom: 300 }] });
  assert.equal(squeezed.lines, 3, 'the lines are cut to the room between the boxes');
  assert.equal(feedPlacement({ ...base, width: 480 }), undefined, 'a window under 500 pixels leaves the feed under 160 pixels');
  assert.equal(feedPlacement({ ...base, obstacles: [{ left: 0, right: 1280, top: 0, bottom: 690 }] }), undefined);
});

test('a place in window pixels is set in HUD pixels under a scaled HUD, and as it is at scale 1', () => {
  const feed = new ArenaFeed(feedSettings.read());
  const spot = { left: 900, top: 12, width: 360, lines: 6, side: 'right' };
  try {
    // A window with room for the whole 2.
    local.page.resize(2400, 1200);
    for (const [choice, box] of [[2, ['450px', '6px', '180px']], [1, ['900px', '12px', '360px']]]) {
      applyHudScale(true, choice);
      feed.place(spot);
      assert.deepEqual([feed.el.style.left, feed.el.style.top, feed.el.style.width], box);
    }
  } finally {
    applyHudScale(false);
    feed.dispose();
  }
});
