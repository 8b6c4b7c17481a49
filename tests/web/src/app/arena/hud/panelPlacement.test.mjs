import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  gearRight, helpPlacement, midTop, toastsTop, topBarDrop, topColBottoms, topColCrowded, topColLeft, topColWidth, touchChatBottom,
} from '../../../../../../web/src/app/arena/hud/panelPlacement.js';

const box = (left, top, width, height) => ({ left, top, right: left + width, bottom: top + height, width, height });

describe('the gear and the top bar', () => {
  test('the gear sits 8 pixels left of the player list, or 12 from the edge without one, in unscaled pixels', () => {
    assert.equal(gearRight(1280, box(1000, 12, 268, 300), 1), 288);
    assert.equal(gearRight(1280, box(1000, 12, 268, 300), 1.25), 288 / 1.25);
    assert.equal(gearRight(1280, undefined, 1.25), 12 / 1.25);
  });

  test("the top bar's middle limit: twice the room to 8k left of the list, at least 160", () => {
    assert.equal(midTop(1280, box(1000, 12, 268, 300), 1.5), 2 * (1000 - 12 - 640));
    assert.equal(midTop(1280, box(700, 12, 268, 300), 1.5), 160);
    assert.equal(midTop(1280, undefined, 1.5), undefined);
  });

  test('the top bar drops 8k below the lowest top-column piece within 8k of it sideways', () => {
    const bar = box(12, 8, 400, 60);
    const k = 1.5;
    assert.equal(topBarDrop(bar, [box(418, 8, 300, 40), box(430, 8, 300, 90)], k), 48 + 12);
    assert.equal(topBarDrop(bar, [box(425, 8, 300, 40), undefined], k), undefined, 'more than 8k away');
    assert.equal(topBarDrop(undefined, [box(0, 0, 10, 10)], k), undefined);
  });
});

describe('the key-help panel', () => {
  const size = { width: 400, height: 120 };
  const list = box(1000, 12, 268, 300);
  const gear = box(1200, 8, 40, 40);
  const anchor = { left: 1000, top: 8, right: 1268, bottom: 312 };

  test('its right edge 8k left of the player list and gear, at the list top; without them at the margins', () => {
    assert.deepEqual(helpPlacement({ width: 1280, anchor, list, size }), { left: 592, top: 12, width: 400 });
    assert.deepEqual(helpPlacement({ width: 1280, k: 1.5, size }), { left: 1280 - 18 - 400, top: 18, width: 400 });
    assert.ok(gear.left > anchor.left);
  });

  test('a top-column piece in its way narrows it when 220k remain, else it goes below by the gap', () => {
    const narrow = helpPlacement({ width: 1280, anchor, list, size, column: [box(500, 0, 200, 80)] });
    assert.deepEqual(narrow, { left: 700, top: 12, width: 292 });
    const below = helpPlacement({ width: 1280, anchor, list, size, column: [box(500, 0, 300, 80)] });
    assert.deepEqual(below, { left: 592, top: 88, width: 400 }, 'only 192 would remain');
    const above = helpPlacement({ width: 1280, anchor, list, size, column: [box(500, 0, 300, 10)] });
    assert.deepEqual(above, { left: 592, top: 12, width: 400 }, 'a piece ending above its top is not in its way');
  });

  test('the chat box in its way narrows it to end 8k right of the chat box when 220k remain', () => {
    assert.deepEqual(helpPlacement({ width: 1280, anchor, list, size, chat: box(12, 40, 640, 200) }), { left: 660, top: 12, width: 332 });
    assert.deepEqual(helpPlacement({ width: 1280, anchor, list, size, chat: box(12, 40, 800, 200) }), { left: 592, top: 12, width: 400 }, 'too little room: it stays');
  });
});

describe('the top column', () => {
  const size = { width: 300, height: 120 };
  const bar = box(8, 8, 420, 70);
  const chat = box(12, 300, 360, 200);
  const minimap = box(0, 84, 200, 200);
  const help = box(200, 100, 400, 250);

  test('on the left it sits 12 pixels in and 6 below the top bar or, on a touch screen, the chat box', () => {
    const cases = [
      { name: 'below the top bar', o: { bar }, want: { left: 12, top: 84 } },
      { name: 'below the chat box on touch', o: { bar, chat: box(12, 8, 360, 150), touch: true }, want: { left: 12, top: 164 } },
      { name: 'nothing above', o: {}, want: { left: 12, top: 12 } },
    ];
    for (const { name, o, want } of cases) assert.deepEqual(topColLeft({ size, height: 900, ...o }), want, name);
  });

  test('on the left it keeps clear of the minimap, the help panel and the chat box, all in turn', () => {
    // Below the bar it meets the minimap, below that the help panel, below
    // that the chat box; the chat box it passed first is met again.
    assert.deepEqual(topColLeft({ size, bar, minimap, help, chat, height: 1200 }), { left: 12, top: 506 });
    assert.deepEqual(topColLeft({ size, bar, minimap, help, chat: box(12, 480, 360, 100), height: 1200 }), { left: 12, top: 356 });
    assert.deepEqual(topColLeft({ size, bar, minimap, chat: box(12, 480, 360, 100), height: 1200 }), { left: 12, top: 290 }, 'no help panel');
    // Off a chain: the help panel is not avoided on a touch screen.
    const touch = topColLeft({ size, bar, minimap, help, chat: box(700, 0, 100, 20), touch: true, height: 1200 });
    assert.deepEqual(touch, { left: 12, top: 290 });
    // Pieces beside its column do not push it.
    assert.deepEqual(topColLeft({ size, bar, minimap: box(400, 0, 200, 400), height: 900 }), { left: 12, top: 84 });
  });

  test('on the left, when pushed off the bottom it goes right of what it sits under, at its top', () => {
    assert.deepEqual(topColLeft({ size, bar, minimap, help, chat, height: 600 }), { left: bar.right + 6, top: bar.top });
  });

  test('centred, its greatest width is twice the smaller room to the top bar and the gear, at least 240', () => {
    const width = 1280;
    const gear = box(1000, 8, 40, 40);
    const cases = [
      { name: 'the gear is nearer', bar: box(8, 8, 100, 60), gear, want: 2 * (1000 - 8 - 640) },
      { name: 'the bar is nearer', bar: box(8, 8, 500, 60), gear, want: 2 * (640 - 516) },
      { name: 'a bar lower than 60 pixels is not counted', bar: box(8, 61, 600, 60), gear, want: 2 * (1000 - 8 - 640) },
      { name: 'little room still leaves 240', bar: box(8, 8, 600, 60), gear, want: 240 },
      { name: 'without a gear only the bar', bar: box(8, 8, 500, 60), gear: undefined, want: 2 * (640 - 516) },
      { name: 'neither', bar: undefined, gear: undefined, want: undefined },
    ];
    for (const c of cases) assert.equal(topColWidth({ width, bar: c.bar, gear: c.gear }), c.want, c.name);
  });

  test('on a touch screen it goes below the chat box and the top cluster when they are under 220 apart, below the cluster with the chat at the foot', () => {
    const width = 800;
    const near = topColCrowded({ width, chat: box(8, 8, 300, 90), cluster: box(527, 8, 200, 50) });
    assert.deepEqual(near, { top: 98 + 6, maxWidth: 776 }, '219 pixels apart');
    assert.equal(topColCrowded({ width, chat: box(8, 8, 300, 90), cluster: box(528, 8, 200, 50) }), undefined, '220 apart');
    assert.deepEqual(topColCrowded({ width, chat: box(500, 8, 290, 40), cluster: box(100, 8, 300, 120) }), { top: 134, maxWidth: 776 }, 'the chat on the right');
    assert.equal(topColCrowded({ width, chat: undefined, cluster: box(100, 8, 300, 120) }), undefined);
    assert.deepEqual(topColCrowded({ width, chat: box(4, 312, 306, 164), cluster: box(278, 8, 254, 44) }), { top: 52 + 6, maxWidth: 776 },
      'the chat at the foot of the window: below the cluster alone');
  });

  test('on a phone it keeps 6 pixels clear of the shrine bars and the player list, at least 240 wide', () => {
    const width = 800;
    const chat = box(4, 345, 306, 24);
    const cluster = box(278, 8, 250, 44);
    // Sites 12..144, list 588..788: the nearer is the list, 188 from the centre.
    assert.deepEqual(topColCrowded({ width, chat, cluster, sides: [box(12, 96, 132, 54), box(588, 52, 200, 80)] }), { top: 58, maxWidth: 2 * (188 - 6) });
    assert.deepEqual(topColCrowded({ width, chat, cluster, sides: [box(12, 96, 132, 54), box(500, 52, 288, 80)] }), { top: 58, maxWidth: 240 }, 'a wide list');
    assert.deepEqual(topColCrowded({ width, chat, cluster, sides: [undefined, undefined] }), { top: 58, maxWidth: 776 }, 'no side panels');
  });

  test('what other pieces keep clear by: 6 below its lowest piece in unscaled pixels, else the defaults', () => {
    const pieces = [box(500, 8, 300, 60), undefined, box(520, 74, 260, 40)];
    assert.deepEqual(topColBottoms(pieces, 1), { topcol: '120px', mi: '120px' });
    assert.deepEqual(topColBottoms(pieces, 1.5), { topcol: '80px', mi: '80px' });
    const defaults = { topcol: 'calc(8px + var(--tc-safe-t, 0px))', mi: '12px' };
    assert.deepEqual(topColBottoms([undefined, undefined], 1), defaults, 'nothing shows');
    assert.deepEqual(topColBottoms(pieces, 1, true), defaults, 'on the left');
  });
});

describe('the chat in touch play', () => {
  test('it stands 6k above the bottom HUD when the two meet side by side, else it keeps its place', () => {
    const bar = box(44, 375, 598, 97);
    assert.equal(touchChatBottom({ height: 480, bar, chat: box(4, 452, 306, 24) }), 480 - 375 + 6);
    assert.equal(touchChatBottom({ height: 480, bar, chat: box(4, 452, 306, 24), k: 1.5 }), 480 - 375 + 9);
    assert.equal(touchChatBottom({ height: 800, bar: box(524, 695, 598, 97), chat: box(4, 630, 306, 166) }), undefined, 'side by side on a large screen');
    assert.equal(touchChatBottom({ height: 480, bar: undefined, chat: box(4, 452, 306, 24) }), undefined, 'no bar shows');
    assert.equal(touchChatBottom({ height: 480, bar, chat: undefined }), undefined);
  });
});

describe('the toasts', () => {
  test('they go 8k below the keys help when it reaches into their band below 22% of the height, else stay', () => {
    const width = 1280;
    const height = 800;
    const cases = [
      { name: 'the help right of the centre, across the line', help: box(642, 52, 376, 215), k: 1, want: 267 + 8 },
      { name: 'scaled', help: box(642, 52, 376, 215), k: 1.5, want: 267 + 12 },
      { name: 'the help left of the band', help: box(8, 52, 311, 215), k: 1, want: undefined },
      { name: 'the help right of the band', help: box(961, 52, 300, 215), k: 1, want: undefined },
      { name: 'the help above the line', help: box(642, 20, 376, 150), k: 1, want: undefined },
      { name: 'the help far below the line', help: box(500, 500, 376, 100), k: 1, want: undefined },
      { name: 'no help', help: undefined, k: 1, want: undefined },
    ];
    for (const c of cases) assert.equal(toastsTop({ width, height, help: c.help, k: c.k }), c.want, c.name);
  });
});
