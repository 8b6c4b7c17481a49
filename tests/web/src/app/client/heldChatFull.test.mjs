// Chat typed while reconnecting once the hold is full: the player sees the
// refusal, never the line as if it had been said.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { GameClient } from '../../../../../web/src/app/client/gameClient.js';
import { IgnoreList } from '../../../../../web/engine/src/rules/ignoreList.js';

let client;
let sent;

beforeEach(() => {
  client = new GameClient('ws://127.0.0.1:9/ws', { clock: () => 5000 });
  sent = [];
  client.conn = { quiet: true, open: true, send: (m) => sent.push(m), on: () => () => {} };
  client.ignoreList = new IgnoreList('vq.ignore', installMemoryStorage());
  client.playerId = 7;
});

// What the tavern screen does with a line typed into its chat input.
function typeInTavern(text) {
  if (!client.chat(text)) client.saidInTavern('Mira', text, 2, 7);
}

const texts = () => client.tavernChat.map((l) => (l.own ? `Mira: ${l.text}` : l.text));

test('the 21st line while reconnecting shows only the refusal, not an own line', () => {
  for (let i = 0; i < 20; i++) typeInTavern(`line ${i}`);
  assert.ok(client.tavernChat.every((l) => l.held), 'the 20 held lines are marked held');
  assert.equal(client.chat('one too many'), true, 'refused: not to be shown as said');
  typeInTavern('and another');
  assert.deepEqual(texts().slice(-3), [
    'Mira: line 19', 'Not sent (still reconnecting): one too many', 'Not sent (still reconnecting): and another',
  ]);
  assert.equal(client.heldChat, 20);
  client.conn.quiet = false;
  client.flushHeld();
  assert.equal(sent.length, 20);
  assert.ok(sent.every((m) => !['one too many', 'and another'].includes(m.text)));
});

test('a refused slash command is not echoed as if it went out', () => {
  for (let i = 0; i < 20; i++) client.chat(`line ${i}`);
  assert.equal(client.chat('/t regroup'), true);
  assert.deepEqual(texts().slice(-1), ['Not sent (still reconnecting): /t regroup']);
  assert.ok(!texts().includes('> /t regroup'));
});

test('resending an unsent line into a full hold keeps it unsent where it was', () => {
  const line = client.saidInTavern('Mira', 'lost line', 2, 7);
  line.unsent = true;
  for (let i = 0; i < 20; i++) client.chat(`/g line ${i}`);
  assert.equal(client.resendUnsent(), true);
  assert.equal(client.tavernChat[0], line, 'still there, in its place');
  assert.equal(line.unsent, true);
  assert.equal(client.tavernChat.filter((l) => l.text === 'lost line').length, 1);
  assert.equal(texts().at(-1), 'Not sent (still reconnecting): lost line');
});
