import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Listeners } from '../../../../../web/src/app/client/listeners.js';

test('an isolated listener that fails is reported once with its cause, and the others still hear', (t) => {
  const logged = t.mock.method(console, 'error', () => {});
  const listeners = new Listeners({ isolated: true });
  const heard = [];
  const broken = new Error('the view is gone');
  listeners.add(() => { throw broken; });
  listeners.add((n) => heard.push(n));
  listeners.call(1);
  listeners.call(2);
  assert.deepEqual(heard, [1, 2]);
  assert.equal(logged.mock.callCount(), 1);
  assert.equal(logged.mock.calls[0].arguments[0], broken);
  const second = new Error('another view');
  listeners.add(() => { throw second; });
  listeners.call(3);
  assert.deepEqual(logged.mock.calls.map((c) => c.arguments[0]), [broken, second]);
});

test('a plain listener\'s failure goes to whoever told the news', () => {
  const listeners = new Listeners();
  listeners.add(() => { throw new Error('loud'); });
  assert.throws(() => listeners.call(), /loud/);
});
