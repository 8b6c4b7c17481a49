// What the game-client tests share: a client and a scripted game server on
// 127.0.0.1 (the server accepts any sign-in until a test scripts otherwise),
// their tear-down, and ways to wait on the client's messages.
import { mock } from 'node:test';
import assert from 'node:assert/strict';
import { startFakeServer, WebSocket } from '../../../../fake-server/server.mjs';
import { acceptSignIn } from '../../../../fake-server/scripts.mjs';
import { GameClient } from '../../../../../web/src/app/client/gameClient.js';

// Lets pending callbacks run.
export const flush = () => new Promise((resolve) => setImmediate(resolve));

// A fresh server and a client for it, not yet signed in. `clock` stands in
// for the client's clock when given.
export async function startClient({ clock } = {}) {
  const server = await startFakeServer({ handlers: { authenticate: acceptSignIn() } });
  return { server, client: clientOf(server, { clock }) };
}

// A further client for `server`.
export function clientOf(server, { clock } = {}) {
  return new GameClient(server.wsUrl, clock ? { WebSocket, clock } : { WebSocket });
}

// Ends what startClient began and any mocked timers, and fails the test if
// the server saw a malformed or out-of-order frame.
export async function stopClient({ server, client }) {
  mock.timers.reset();
  client.stopHeartbeat();
  client.conn.close();
  await server.stop();
  assert.deepEqual(server.faults, []);
}

// The next message of that type the client receives (after the dispatcher)
// for which `test` holds.
export function arrival(client, type, test = () => true) {
  return new Promise((resolve) => {
    const off = client.conn.on((m) => {
      if (m.type === type && test(m)) {
        off();
        resolve(m);
      }
    });
  });
}
