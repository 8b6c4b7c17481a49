// The lockdown check: only a JSON answer whose `on` is exactly true is closed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fetchLockdown, lockdownTitle } from '../../../../../web/src/app/services/lockdown.js';

const answer = (body, type = 'application/json', status = 200) => new Response(body, { status, headers: { 'content-type': type } });

test('the lockdown state read from the answer', async () => {
  const cases = [
    [answer('{"on":true,"message":"maintenance","text":"Back soon."}'), { on: true, message: 'maintenance', text: 'Back soon.' }],
    [answer('{"on":"yes","message":"m"}'), { on: false, message: 'm', text: '' }],
    [answer('{"on":true,"message":5}'), { on: true, message: '', text: '' }],
    [answer('{"on":true}', 'text/html'), { on: false, message: '', text: '' }],
    [answer('{"on":true}', 'application/json', 503), { on: false, message: '', text: '' }],
    [answer('not json'), { on: false, message: '', text: '' }],
    [new Error('offline'), { on: false, message: '', text: '' }],
  ];
  for (const [reply, expected] of cases) {
    const fetch = async (url, init) => {
      assert.equal(url, '/api/lockdown');
      assert.equal(init.cache, 'no-store');
      if (reply instanceof Error) throw reply;
      return reply;
    };
    assert.deepEqual(await fetchLockdown(2500, fetch), expected);
  }
});

test('a server that does not answer in time counts as open', async () => {
  const fetch = (url, init) => new Promise((_, reject) => init.signal.addEventListener('abort', () => reject(new Error('aborted'))));
  assert.deepEqual(await fetchLockdown(20, fetch), { on: false, message: '', text: '' });
});

test('the banner title names the message when there is one', () => {
  assert.equal(lockdownTitle('tests'), 'Sign-in lockdown is ON: tests (only administrators can sign in)');
  assert.equal(lockdownTitle(''), 'Sign-in lockdown is ON (only administrators can sign in)');
});
