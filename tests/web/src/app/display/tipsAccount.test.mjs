// The page's tips account: what the server's record confirms, what is sent,
// and the older local record taken over once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TipsAccount, legacyHints } from '../../../../../web/src/app/display/tipsAccount.js';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { fakeClient, record } from './tipsClient.mjs';

function bound(tips = record()) {
  const storage = installMemoryStorage();
  const account = new TipsAccount({ storage });
  const client = fakeClient(tips);
  account.bind(client);
  return { account, client, storage };
}

test('the account: server ids confirm the unconfirmed ones; reset and off are sent', () => {
  const { account, client } = bound();
  account.shown('welcome', 100);
  assert.deepEqual(client.sent, [[1, 'welcome']]);
  assert.equal(account.lastShownAt, 100);
  client.push(record({ seen: [] }));
  assert.equal(account.isSeen('welcome'), true, 'kept until the server lists it');
  client.push(record({ seen: ['welcome'] }));
  assert.equal(account.unconfirmed.size, 0);
  assert.equal(account.seenCount, 1);
  account.setOff(true);
  account.reset();
  assert.deepEqual(client.sent.slice(1), [[2], [4]]);
  assert.equal(account.seenCount, 0);
  assert.equal(account.off, false);
});

test('a fresh record takes over the older local record: "off" and the counted tips, sent once', () => {
  const table = [
    ['"off"', 'off', [[2]]],
    ['a count', '2', [[1, 'welcome', 'controls']]],
    ['an object', JSON.stringify({ off: true, seen: ['pool'] }), [[2], [1, 'pool']]],
    ['junk', '{nope', []],
  ];
  for (const [name, stored, sent] of table) {
    const storage = installMemoryStorage();
    storage.setItem('vq.hints', stored);
    const account = new TipsAccount({ storage });
    const client = fakeClient(record({ fresh: true }));
    account.bind(client);
    assert.deepEqual(client.sent, sent, name);
    assert.equal(storage.getItem('vq.hints'), null, `${name}: the key is gone`);
  }
  // A record that is not fresh leaves the key alone.
  const storage = installMemoryStorage();
  storage.setItem('vq.hints', 'off');
  const account = new TipsAccount({ storage });
  account.bind(fakeClient(record()));
  assert.equal(storage.getItem('vq.hints'), 'off');
  assert.deepEqual(legacyHints('0'), { off: false, seen: [] });
});
