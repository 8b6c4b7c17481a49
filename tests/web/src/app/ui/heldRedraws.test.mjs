// Redraws held while the player's hand is down on a screen, drawn once after.
import { test, beforeEach, afterEach, mock } from 'node:test';
import assert from 'node:assert/strict';
import { heldRedraws, pageHand } from '../../../../../web/src/app/ui/heldRedraws.js';

let screen;
let draws;
let redraws;

beforeEach(() => {
  mock.timers.enable({ apis: ['setTimeout'] });
  globalThis.window = new EventTarget();
  screen = new EventTarget();
  draws = 0;
  redraws = heldRedraws(screen, () => { draws += 1; }, { drags: true });
});

afterEach(() => {
  redraws.dispose();
  delete globalThis.window;
  mock.timers.reset();
});

const on = (target, type) => target.dispatchEvent(new Event(type));

test('free, a redraw is drawn at once', () => {
  redraws.request();
  redraws.request();
  assert.equal(draws, 2);
});

// [what holds, what lets go]
const holds = [
  ['a press', 'pointerdown', 'pointerup'],
  ['a press', 'pointerdown', 'pointercancel'],
  ['a press', 'pointerdown', 'blur'],
  ['a drag', 'dragstart', 'dragend'],
  ['a drag', 'dragstart', 'drop'],
];
for (const [what, start, end] of holds) {
  test(`under ${what} redraws wait; after its ${end} they are drawn once, in a task of their own`, () => {
    on(screen, start);
    redraws.request();
    redraws.request();
    assert.equal(draws, 0);
    on(window, end);
    assert.equal(draws, 0, 'not before the click or drop that the release makes');
    mock.timers.tick(0);
    assert.equal(draws, 1);
    mock.timers.tick(10);
    assert.equal(draws, 1);
  });
}

// Pressing the screen takes the focus from the chat field: its blur passes
// the window in the capture phase, and is no release.
test('the blur of an element the press took the focus from keeps the hold', () => {
  const field = new EventTarget();
  const blur = Object.defineProperty(new Event('blur'), 'target', { value: field });
  on(screen, 'pointerdown');
  redraws.request();
  window.dispatchEvent(blur);
  mock.timers.tick(0);
  assert.equal(draws, 0, 'still held');
  on(window, 'pointerup');
  mock.timers.tick(0);
  assert.equal(draws, 1);
});

test('a drawing spread over two elements is held by a press on either', () => {
  const other = new EventTarget();
  let both = 0;
  const spread = heldRedraws([screen, other], () => { both += 1; });
  for (const pressed of [screen, other]) {
    on(pressed, 'pointerdown');
    spread.request();
    assert.equal(both, 0);
    on(window, 'pointerup');
    mock.timers.tick(0);
    assert.equal(both, 1);
    both = 0;
  }
  spread.dispose();
});

test('a release with nothing waiting draws nothing; a draw of the screen\'s own meanwhile settles what waited', () => {
  on(screen, 'pointerdown');
  on(window, 'pointerup');
  mock.timers.tick(0);
  assert.equal(draws, 0);
  on(screen, 'pointerdown');
  redraws.request();
  redraws.drawn();
  on(window, 'pointerup');
  mock.timers.tick(0);
  assert.equal(draws, 0);
});

test('a drag and a press both hold until both are over', () => {
  on(screen, 'pointerdown');
  on(screen, 'dragstart');
  redraws.request();
  on(window, 'pointerup');
  mock.timers.tick(0);
  assert.equal(draws, 0);
  on(window, 'dragend');
  mock.timers.tick(0);
  assert.equal(draws, 1);
});

test('without drags a drag does not hold; once disposed nothing is drawn', () => {
  const plain = heldRedraws(screen, () => { draws += 10; });
  on(screen, 'dragstart');
  plain.request();
  assert.equal(draws, 10);
  on(screen, 'pointerdown');
  plain.request();
  plain.dispose();
  on(window, 'pointerup');
  mock.timers.tick(0);
  plain.request();
  assert.equal(draws, 10);
});

// A whole screen built again of its own accord waits for the page's hand.
test('the page\'s hand: free at once with nothing held; under presses, free in a task after the last release', async () => {
  const page = new EventTarget();
  const hand = pageHand(page);
  const press = (type, pointerId) => page.dispatchEvent(Object.assign(new Event(type), { pointerId }));
  const blur = (target) => page.dispatchEvent(Object.defineProperty(new Event('blur'), 'target', { value: target }));
  const freed = [];
  const settle = async () => {
    mock.timers.tick(0);
    await Promise.resolve();
  };
  assert.equal(await hand.free(), false, 'nothing was held');
  press('pointerdown', 1);
  press('pointerdown', 2);
  hand.free().then((held) => freed.push(held));
  press('pointerup', 1);
  await settle();
  assert.deepEqual(freed, [], 'a finger is still down');
  press('pointercancel', 2);
  await Promise.resolve();
  assert.deepEqual(freed, [], 'not before the click that the release makes');
  await settle();
  assert.deepEqual(freed, [true]);
  // A release outside the window: the window's own blur lets go; an
  // element's blur passing it does not.
  press('pointerdown', 3);
  hand.free().then((held) => freed.push(held));
  blur(new EventTarget());
  await settle();
  assert.deepEqual(freed, [true]);
  blur(page);
  await settle();
  assert.deepEqual(freed, [true, true]);
  hand.dispose();
  press('pointerdown', 4);
  assert.equal(await hand.free(), false, 'once disposed nothing holds');
});
