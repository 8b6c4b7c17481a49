// Moving about menus with a pad: which moves a reading makes against the one
// before it, and the watch over every connected pad, frame by frame.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PadButton as B } from '../../../../../web/src/app/input/gamepadTable.js';
import { padNavEdges, watchPadNav } from '../../../../../web/src/app/input/gamepad.js';

// A reading: the left stick and the buttons held ({button: value}).
function reading(stick = [0, 0], down = {}) {
  return {
    axes: [...stick, 0, 0],
    buttons: Array.from({ length: 17 }, (_, i) => ({ pressed: (down[i] ?? 0) > 0.5, value: down[i] ?? 0 })),
  };
}
const on = (edges) => Object.keys(edges).filter((k) => edges[k]).sort();

test('a move comes only on the reading where it comes on', () => {
  const cases = [
    { name: 'd-pad up', now: reading([0, 0], { [B.Up]: 1 }), before: reading(), expect: ['up'] },
    { name: 'd-pad still held', now: reading([0, 0], { [B.Up]: 1 }), before: reading([0, 0], { [B.Up]: 1 }), expect: [] },
    { name: 'a d-pad by value only', now: reading([0, 0], { [B.Right]: 0.6 }), before: reading(), expect: ['right'] },
    { name: 'the stick up past 0.7 after the 0.5 zone', now: reading([0, -1]), before: reading(), expect: ['up'] },
    { name: 'the stick at 0.8 reads 0.6: not yet', now: reading([0, 0.8]), before: reading(), expect: [] },
    { name: 'the stick at 0.9 reads 0.8: down', now: reading([0, 0.9]), before: reading(), expect: ['down'] },
    { name: 'the stick diagonally counts both ways', now: reading([-0.99, -0.99]), before: reading(), expect: ['left', 'up'] },
    { name: 'the stick held over from the d-pad is no new move', now: reading([0, -1]), before: reading([0, 0], { [B.Up]: 1 }), expect: [] },
    {
      name: 'the fixed buttons', now: reading([0, 0], { [B.A]: 1, [B.B]: 1, [B.RB]: 1, [B.LB]: 1, [B.Y]: 1 }), before: reading(),
      expect: ['back', 'nextTab', 'open', 'press', 'prevTab'],
    },
    { name: 'a held A presses once', now: reading([0, 0], { [B.A]: 1 }), before: reading([0, 0], { [B.A]: 1 }), expect: [] },
    { name: 'other buttons are no menu moves', now: reading([0, 0], { [B.X]: 1, [B.Start]: 1, [B.RT]: 1 }), before: reading(), expect: [] },
    { name: 'nothing before: all that is down counts', now: reading([0, 0], { [B.A]: 1 }), before: undefined, expect: ['press'] },
  ];
  for (const c of cases) assert.deepEqual(on(padNavEdges(c.now, c.before)), c.expect, c.name);
});

// A list of pads the test changes, and a page whose animation frames run by
// hand and which says when a pad connects.
function fakePads() {
  const pads = [];
  let refuse = false;
  const frames = new Map();
  let next = 1;
  const events = new EventTarget();
  return {
    pads,
    refuse: (v) => { refuse = v; },
    source: {
      getGamepads() {
        if (refuse) throw new Error('not allowed');
        return pads;
      },
    },
    frames: {
      requestAnimationFrame(fn) {
        frames.set(next, fn);
        return next++;
      },
      cancelAnimationFrame(id) {
        frames.delete(id);
      },
      addEventListener: (type, fn) => events.addEventListener(type, fn),
      removeEventListener: (type, fn) => events.removeEventListener(type, fn),
    },
    connect: () => events.dispatchEvent(new Event('gamepadconnected')),
    run() {
      const due = [...frames.values()];
      frames.clear();
      for (const fn of due) fn();
    },
    pending: () => frames.size,
  };
}

test('the watch compares each pad with its own previous reading and stops', () => {
  const f = fakePads();
  const heard = [];
  const pad = (stick, down, connected = true) => ({ ...reading(stick, down), connected });
  f.pads.push(pad([0, 0], { [B.A]: 1 }), null, pad([0, 0]));
  const stop = watchPadNav((edges, index) => heard.push([index, on(edges)]), f.source, f.frames);
  f.run();
  assert.deepEqual(heard, [], 'the first reading is only a baseline: a button already held does nothing');
  f.pads[0] = pad([0, 0], { [B.A]: 1, [B.Down]: 1 });
  f.pads[2] = pad([0, 0], { [B.B]: 1 });
  f.run();
  assert.deepEqual(heard, [[0, ['down']], [2, ['back']]]);
  f.run();
  assert.equal(heard.length, 2, 'held buttons do not repeat');
  f.pads[2] = pad([0, 0], {}, false);
  f.run();
  f.pads[2] = pad([0, 0], { [B.B]: 1 });
  f.run();
  assert.equal(heard.length, 2, 'a pad that comes back starts from a new baseline');
  f.refuse(true);
  f.run();
  f.refuse(false);
  f.run();
  assert.equal(heard.length, 2, 'a refused query reads as no pads');
  stop();
  assert.equal(f.pending(), 0, 'stopping cancels the next frame');
});

test('with no pad connected the watch asks for no frame: a pad that connects starts the frames, the last one gone stops them', () => {
  const f = fakePads();
  const heard = [];
  const stop = watchPadNav((edges, index) => heard.push([index, on(edges)]), f.source, f.frames);
  assert.equal(f.pending(), 0, 'a panel open with no pad draws nothing');
  f.pads.push({ ...reading([0, 0], { [B.A]: 1 }), connected: true });
  f.connect();
  f.connect();
  assert.equal(f.pending(), 1, 'one frame for the pad, however often it is told');
  f.run();
  assert.deepEqual(heard, [], 'the button that woke the pad sets its baseline');
  f.pads[0] = { ...reading([0, 0], { [B.Down]: 1 }), connected: true };
  f.run();
  assert.deepEqual(heard, [[0, ['down']]]);
  f.pads[0] = null;
  f.run();
  assert.equal(f.pending(), 0, 'no frames once the last pad is gone');
  f.pads[0] = { ...reading([0, 0], { [B.Up]: 1 }), connected: true };
  f.connect();
  f.run();
  f.pads[0] = { ...reading([0, 0], { [B.Up]: 1, [B.B]: 1 }), connected: true };
  f.run();
  assert.deepEqual(heard, [[0, ['down']], [0, ['back']]], 'a pad back again starts from a new baseline');
  stop();
  f.connect();
  assert.equal(f.pending(), 0, 'a stopped watch hears no more connections');
});

test('without the Gamepad interface the watch does nothing', () => {
  const f = fakePads();
  const stop = watchPadNav(() => assert.fail('called'), {}, f.frames);
  assert.equal(f.pending(), 0);
  assert.equal(typeof stop, 'function');
  stop();
});
