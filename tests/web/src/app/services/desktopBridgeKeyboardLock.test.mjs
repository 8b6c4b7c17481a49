// The keyboard lock in fullscreen: overlapping syncs lock once and show the
// hold-Esc hint once.
import { test, afterEach, mock } from 'node:test';
import assert from 'node:assert/strict';
import { createKeyboardLock } from '../../../../../web/src/app/services/desktopBridge.js';

const saved = Object.getOwnPropertyDescriptors(globalThis);
afterEach(() => {
  mock.timers.reset();
  for (const name of ['document', 'navigator']) {
    if (saved[name]) Object.defineProperty(globalThis, name, saved[name]);
    else delete globalThis[name];
  }
});

// A page in fullscreen whose keyboard lock answers when the test says so.
function fullscreenPage() {
  const hints = [];
  const locks = [];
  const element = () => ({ style: {}, setAttribute() {}, remove() {}, className: '', textContent: '' });
  Object.defineProperty(globalThis, 'document', {
    configurable: true,
    value: {
      fullscreenElement: {},
      querySelector: () => null,
      createElement: element,
      body: { appendChild: (el) => hints.push(el.textContent) },
    },
  });
  Object.defineProperty(globalThis, 'navigator', {
    configurable: true,
    value: {
      keyboard: {
        lock: (codes) => new Promise((resolve) => locks.push({ codes, resolve })),
        unlock: () => locks.push({ unlock: true }),
      },
    },
  });
  return { hints, locks };
}

test('two syncs that overlap lock the keys once and show the hold-Esc hint once', async () => {
  mock.timers.enable({ apis: ['setTimeout'] });
  const page = fullscreenPage();
  const lock = createKeyboardLock(() => ['KeyE']);
  const first = lock.sync();
  const second = lock.sync();
  const third = lock.sync();
  await Promise.resolve();
  assert.equal(page.locks.length, 1, 'one lock request while the first is pending');
  page.locks[0].resolve();
  assert.deepEqual(await Promise.all([first, second, third]), [true, false, false]);
  assert.equal(page.locks.length, 1);
  assert.ok(page.locks[0].codes.includes('KeyE') && page.locks[0].codes.includes('Escape'));
  assert.deepEqual(page.hints, ['Press and hold Esc to leave fullscreen']);
  assert.equal(lock.locked, page.locks[0].codes.join(','));

  // Leaving fullscreen while nothing else runs unlocks at once.
  document.fullscreenElement = null;
  await lock.sync();
  assert.deepEqual(page.locks.at(-1), { unlock: true });
  assert.equal(lock.locked, '');
});
