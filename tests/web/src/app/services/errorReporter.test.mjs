// Error records and the reporter's limits.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { errorRecord, ErrorReporter } from '../../../../../web/src/app/services/errorReporter.js';

test('an error event becomes a record with its source, without query or fragment', () => {
  const error = new Error('boom');
  error.stack = 'Error: boom\n at x';
  const record = errorRecord(
    { message: 'Uncaught Error: boom', error, filename: 'http://h/assets/main.js?v=2#x', lineno: 12, colno: 7 },
    'error', 'abcd1234-202601011200', '/play?x=1#y', 'session:7',
  );
  assert.deepEqual(record, {
    kind: 'error',
    message: 'Uncaught Error: boom',
    source: 'http://h/assets/main.js:12:7',
    stack: 'Error: boom\n at x',
    build: 'abcd1234-202601011200',
    page: '/play',
    account: 'session:7',
  });
});

test('rejections, empty messages, missing builds and the caps', () => {
  assert.equal(errorRecord({ reason: new Error('nope') }, 'unhandledrejection', 'b', '/', undefined).message, 'nope');
  assert.equal(errorRecord({ reason: 42 }, 'unhandledrejection', 'b', '/', undefined).message, '42');
  const bare = errorRecord({ message: '', filename: 'f.js' }, 'error', '', '/', undefined);
  assert.equal(bare.message, '(no message)');
  assert.equal(bare.source, 'f.js:0:0');
  assert.equal(bare.build, 'dev');
  assert.equal('account' in bare, false);
  assert.equal(errorRecord({ message: 'x' }, 'error', 'b', '/', undefined).source, '');
  const short = { message: 'x', error: { stack: 's'.repeat(120) } };
  assert.equal(errorRecord(short, 'error', 'b', '/', undefined).stack.length, 120);
  const long = { message: 'm'.repeat(900), error: { stack: 's'.repeat(3000) }, filename: 'f'.repeat(400) };
  const cut = errorRecord(long, 'error', 'b'.repeat(80), `/${'p'.repeat(300)}`, `session:${'9'.repeat(80)}`);
  assert.deepEqual([cut.message.length, cut.stack.length, cut.source.length, cut.build.length, cut.page.length, cut.account.length], [500, 2000, 300, 64, 200, 64]);
});

test('the reporter sends at most ten per load, five seconds apart, each message and source once', () => {
  let now = 0;
  const sent = [];
  const reporter = new ErrorReporter({ build: 'b', now: () => now, send: (endpoint, record) => sent.push([endpoint, record.message]), target: null });
  const rec = (message, source = '') => ({ message, source });
  assert.equal(reporter.report(rec('a')), true);
  now = 4999;
  assert.equal(reporter.report(rec('b')), false, 'too soon');
  now = 5000;
  assert.equal(reporter.report(rec('a')), false, 'already sent');
  assert.equal(reporter.report(rec('a', 'other.js:1:1')), true);
  for (let i = 0; i < 12; i++) {
    now += 5000;
    reporter.report(rec(`e${i}`));
  }
  assert.equal(sent.length, 10);
  assert.equal(sent[0][0], '/api/client-error');
  assert.equal(sent.at(-1)[1], 'e7');
});

test('the reporter listens to error events with a message and to every rejection', () => {
  const target = new EventTarget();
  const sent = [];
  let now = 0;
  new ErrorReporter({ build: 'b', account: () => 'session:3', target, now: () => (now += 10000), send: (_e, r) => sent.push(r) });
  const event = (type, props) => Object.assign(new Event(type), props);
  globalThis.ErrorEvent ??= class extends Event {};
  target.dispatchEvent(event('error', {})); // a failed image, not an error event
  target.dispatchEvent(Object.assign(new ErrorEvent('error'), { message: '' }));
  target.dispatchEvent(Object.assign(new ErrorEvent('error'), { message: 'real' }));
  target.dispatchEvent(event('unhandledrejection', { reason: new Error('later') }));
  assert.deepEqual(sent.map((r) => [r.kind, r.message, r.account]), [['error', 'real', 'session:3'], ['unhandledrejection', 'later', 'session:3']]);
});
