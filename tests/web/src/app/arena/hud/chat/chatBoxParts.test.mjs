import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { clampFrame, moved, parseChatBox, resized } from '../../../../../../../web/src/app/arena/hud/chat/chatFrame.js';
import { jumpText, scrolled } from '../../../../../../../web/src/app/arena/hud/chat/stickToEnd.js';
import { newCustomTab, unreadText } from '../../../../../../../web/src/app/arena/hud/chat/chatBox.js';

describe('the chat frame', () => {
  test('a 300 × 200 viewport clamps a stored 960 × 800 frame to 292 × 192 at 4, 4', () => {
    assert.deepEqual(clampFrame({ left: 500, bottom: 300, w: 960, h: 800 }, 300, 200), { left: 4, bottom: 4, w: 292, h: 192 });
  });

  test('a small frame keeps its size and place; a viewport smaller than the least size gives the room left', () => {
    assert.deepEqual(clampFrame({ left: 10.4, bottom: 20.6, w: 300, h: 150 }, 1280, 800), { left: 10, bottom: 21, w: 300, h: 150 });
    assert.deepEqual(clampFrame({ left: 0, bottom: 0, w: 50, h: 50 }, 100, 60), { left: 4, bottom: 4, w: 92, h: 52 });
  });

  const stored = [
    ['{"left":1,"bottom":2,"w":300,"h":200}', { left: 1, bottom: 2, w: 300, h: 200 }],
    ['{"left":1,"bottom":2,"w":0,"h":200}', undefined],
    ['{"left":1,"bottom":2,"w":300}', undefined],
    ['{"left":"1","bottom":2,"w":300,"h":200}', undefined],
    ['[1,2,3,4]', undefined],
    ['not json', undefined],
    ['null', undefined],
    ['', undefined],
  ];
  for (const [text, want] of stored) test(`stored ${JSON.stringify(text)}`, () => assert.deepEqual(parseChatBox(text), want));

  test('a resize keeps the corner, grows right and up, and stops at the margins', () => {
    const start = { left: 100, bottom: 50, w: 300, h: 150 };
    assert.deepEqual(resized(start, 40, -30, 1280, 800), { left: 100, bottom: 50, w: 340, h: 180 });
    assert.deepEqual(resized(start, 5000, -5000, 1280, 800), { left: 100, bottom: 50, w: 960, h: 746 });
    assert.deepEqual(resized(start, -500, 500, 1280, 800), { left: 100, bottom: 50, w: 240, h: 110 });
  });

  test('a move is clamped inside the viewport', () => {
    assert.deepEqual(moved({ left: 100, bottom: 50, w: 300, h: 150 }, -500, 30, 1280, 800), { left: 4, bottom: 20, w: 300, h: 150 });
  });
});

describe('sticking to the end', () => {
  test('the jump button counts, capped at 99+', () => {
    assert.deepEqual([jumpText(1), jumpText(2), jumpText(99), jumpText(120)], ['New message ↓', '2 new messages ↓', '99 new messages ↓', '99+ new messages ↓']);
  });

  test('content growth never unsticks; the player scrolling does; near the bottom sticks again', () => {
    const model = { atEnd: true, unseen: 0, userAt: -Infinity, held: false };
    assert.equal(scrolled(model, 300, 1000).atEnd, true);
    model.userAt = 499;
    assert.equal(scrolled(model, 300, 1000).atEnd, true);
    model.userAt = 500;
    assert.equal(scrolled(model, 300, 1000).atEnd, false);
    model.unseen = 7;
    assert.deepEqual(scrolled(model, 23, 5000), { ...model, atEnd: true, unseen: 0 });
    model.atEnd = true;
    model.held = true;
    assert.equal(scrolled(model, 100, 9000).atEnd, false);
  });
});

describe('the tab strip', () => {
  test('unread counts read empty, the count, or 99+', () => assert.deepEqual([0, 1, 99, 100].map(unreadText), ['', '1', '99', '99+']));

  test('a new tab takes the first free id and the next default name; no third', () => {
    const first = newCustomTab([]);
    assert.deepEqual(first, { id: 'c1', name: 'Mine', cats: ['chat', 'team', 'whisper'] });
    assert.deepEqual(newCustomTab([first]), { id: 'c2', name: 'Mine 2', cats: ['chat', 'team', 'whisper'] });
    assert.deepEqual(newCustomTab([{ id: 'c2', name: 'Mine 2', cats: [] }]), { id: 'c1', name: 'Mine', cats: ['chat', 'team', 'whisper'] });
    assert.equal(newCustomTab([first, { id: 'c2', name: 'X', cats: [] }]), undefined);
  });
});
