import { test } from 'node:test';
import assert from 'node:assert/strict';
import { afterShown, PICTURES_WAIT_MS } from '../../../../../web/src/app/ui/afterShown.js';

// A page whose fonts, pictures, frames and timers the test moves by hand.
function fakePage(pictureCount) {
  const settle = () => {
    let resolve;
    let reject;
    const promise = new Promise((res, rej) => {
      resolve = res;
      reject = rej;
    });
    return { promise, resolve, reject };
  };
  const fonts = settle();
  const pictures = Array.from({ length: pictureCount }, settle);
  const frames = [];
  const timers = [];
  return {
    fonts,
    pictures,
    parts: {
      document: { fonts: { ready: fonts.promise }, images: pictures.map((p) => ({ decode: () => p.promise })) },
      frame: (fn) => frames.push(fn),
      later: (fn, ms) => timers.push({ fn, ms }),
    },
    // Runs the frame callbacks waiting now, as one frame.
    frame() {
      for (const fn of frames.splice(0)) fn(0);
    },
    // Runs the timers of `ms` waiting now.
    timers(ms) {
      const due = timers.filter((t) => t.ms === ms);
      for (const t of due) timers.splice(timers.indexOf(t), 1);
      for (const t of due) t.fn();
      return due.length;
    },
  };
}

const settled = () => new Promise((done) => setImmediate(done));

// Moves the page on step by step and records after which step `then` ran.
async function stepAt(page, steps) {
  let ranAt = 'never';
  const done = afterShown(() => {
    ranAt = current;
    return 'ran';
  }, page.parts);
  let current = 'start';
  await settled();
  for (const [name, step] of steps) {
    current = name;
    step();
    await settled();
    if (ranAt !== 'never') break;
  }
  return { ranAt, done };
}

test('waits for the fonts, the pictures, two frames and a task, in that order', async () => {
  const page = fakePage(2);
  const { ranAt, done } = await stepAt(page, [
    ['frame before the fonts', () => page.frame()],
    ['task before the fonts', () => page.timers(0)],
    ['fonts', () => page.fonts.resolve()],
    ['one picture', () => page.pictures[0].resolve()],
    ['frame before the last picture', () => page.frame()],
    ['the other picture fails to decode', () => page.pictures[1].reject(new Error('broken'))],
    ['first frame', () => page.frame()],
    ['task after one frame', () => page.timers(0)],
    ['second frame', () => page.frame()],
    ['task', () => page.timers(0)],
  ]);
  assert.equal(ranAt, 'task');
  assert.equal(await done, 'ran');
});

test('a picture that never decodes holds nothing up past its wait', async () => {
  const page = fakePage(1);
  const { ranAt } = await stepAt(page, [
    ['fonts', () => page.fonts.resolve()],
    ['frame', () => page.frame()],
    ['wait over', () => assert.equal(page.timers(PICTURES_WAIT_MS), 1)],
    ['first frame', () => page.frame()],
    ['second frame', () => page.frame()],
    ['task', () => page.timers(0)],
  ]);
  assert.equal(ranAt, 'task');
});

test('a page without pictures or font list waits for two frames and a task', async () => {
  const page = fakePage(0);
  delete page.parts.document.fonts;
  const { ranAt } = await stepAt(page, [
    ['task first', () => page.timers(0)],
    ['first frame', () => page.frame()],
    ['second frame', () => page.frame()],
    ['task', () => page.timers(0)],
  ]);
  assert.equal(ranAt, 'task');
});
