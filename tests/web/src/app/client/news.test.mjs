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

test('every on… registration of the client subscribes to its news on the same listeners and answers the unsubscribe', async () => {
  const { GameClient } = await import('../../../../../web/src/app/client/gameClient.js');
  const { CLIENT_REGISTRATIONS } = await import('../../../../../web/src/app/client/newsTable.js');
  const client = new GameClient('ws://127.0.0.1:9/');
  for (const [method, name] of Object.entries(CLIENT_REGISTRATIONS)) {
    const heard = [];
    const off = client[method]((...args) => heard.push(['on', ...args]));
    const offNews = client.news.on(name, (...args) => heard.push(['news', ...args]));
    client.news.tell(name, 1, 2);
    off();
    client.news.tell(name, 3);
    offNews();
    assert.deepEqual(heard, [['on', 1, 2], ['news', 1, 2], ['news', 3]], method);
  }
});

test('what the dispatcher keeps reaches a registration and a news subscription alike, backlog and isolation included', async () => {
  const { ChatState } = await import('../../../../../web/src/app/client/chatState.js');
  const s = new ChatState();
  s.track({ type: 'questDone', kind: 1, flags: 4, rank: 2, season: 1, points: 5, total: 9, label: 'early', title: '' });
  const quests = [];
  s.news.on('questDone', (r) => quests.push(`news ${r.label}`));
  s.onQuestDone((r) => quests.push(`on ${r.label}`));
  assert.deepEqual(quests, ['news early'], 'the waiting completion goes to the first listener only');
  const shares = [];
  s.onAccountShare(() => { throw new Error('one broken view'); });
  s.news.on('accountShare', () => shares.push('heard'));
  s.track({ type: 'accountShareState', flags: 4, settings: 1, rows: [] });
  assert.deepEqual(shares, ['heard']);
  const phases = [];
  s.onMatchPhase((p) => phases.push(p?.phase));
  s.arenaId = 3;
  s.track({ type: 'matchPhase', phase: 2, waitS: 0, countS: 5, leftMs: 5000, match: 1, guardMs: 0 });
  s.track({ type: 'matchPhase', phase: 0, waitS: 0, countS: 0, leftMs: 0, match: 1, guardMs: 0 });
  assert.deepEqual(phases, [2, undefined]);
});
