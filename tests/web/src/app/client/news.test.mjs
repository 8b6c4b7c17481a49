import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ClientNews } from '../../../../../web/src/app/client/news.js';
import { CLIENT_NEWS } from '../../../../../web/src/app/client/newsTable.js';

test('listeners hear their own news in the order they came, until they go', () => {
  const news = new ClientNews();
  const heard = [];
  const offA = news.on('chat', (line) => heard.push(['a', line]));
  news.on('chat', (line) => heard.push(['b', line]));
  news.on('vitals', (v) => heard.push(['vitals', v]));
  assert.equal(news.heard('chat'), true);
  assert.equal(news.heard('closed'), false);
  news.tell('chat', 'hi');
  offA();
  offA();
  news.tell('chat', 'again');
  news.tell('closed', 'bye');
  assert.deepEqual(heard, [['a', 'hi'], ['b', 'hi'], ['b', 'again']]);
  news.clear();
  news.tell('chat', 'nobody');
  news.tell('vitals', {});
  assert.equal(heard.length, 3);
  assert.equal(news.heard('chat'), false);
});

test('a name not in the table is refused wherever it is used', () => {
  const news = new ClientNews();
  for (const use of [() => news.on('chats', () => {}), () => news.tell('Chat'), () => news.heard('')]) {
    assert.throws(use, /The game client has no news called/);
  }
  for (const name of Object.keys(CLIENT_NEWS)) assert.doesNotThrow(() => news.tell(name));
});
