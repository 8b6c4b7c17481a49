// The quest requests against the fake game server: the title choices,
// refusals, and the season board.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { startClient, stopClient } from './clientFixture.mjs';
import { progressStore, questsState } from '../../../../fake-server/progress.mjs';

let server;
let client;
let store;

beforeEach(async () => {
  ({ server, client } = await startClient());
  await client.login('alice', 't');
  store = progressStore({ quests: questsState({ title: 'Novice' }) });
  for (const [type, fn] of Object.entries(store.handlers)) server.handle(type, fn);
});

afterEach(() => stopClient({ server, client }));

test('"No title" and "Automatic" are two different requests', async () => {
  const table = [
    [[''], { index: 0, title: '', season: 0 }],
    [[], { index: 1, title: '', season: 0 }],
    [[undefined, 3], { index: 1, title: '', season: 0 }],
    [['Adept', 2], { index: 0, title: 'Adept', season: 2 }],
  ];
  for (const [args, want] of table) {
    const state = await client.questTitle(...args);
    const sent = store.received.at(-1);
    assert.deepEqual({ index: sent.index, title: sent.title, season: sent.season }, want, JSON.stringify(args));
    assert.equal(sent.action, 2);
    assert.equal(state, client.quests);
    assert.equal(typeof state.at, 'number', 'the kept state carries its time of receipt');
  }
});

test('a refusal fails the request with its text; the board answers action 3', async () => {
  store.refuse = (m) => (m.action === 1 ? 'No rerolls left today.' : undefined);
  await assert.rejects(client.questReroll(0), { name: 'Refused', message: 'No rerolls left today.' });
  store.board = { flags: 0, seasonNo: 3, total: 1, ends: 0, season: 'Frost', rows: [{ place: 1, rank: 2, flags: 1, points: 1200, name: 'Mira', title: 'Adept' }] };
  const board = await client.seasonBoard();
  assert.equal(board.rows[0].name, 'Mira');
  assert.equal(store.received.at(-1).action, 3);
});
