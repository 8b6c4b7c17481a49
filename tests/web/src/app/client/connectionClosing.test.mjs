// A Connection closed while it is still connecting, and delivery that
// survives a failing listener.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { startFakeServer, WebSocket } from '../../../../fake-server/server.mjs';
import { Connection, ConnectionClosed } from '../../../../../web/src/app/client/connection.js';

let server;
const realQueueMicrotask = globalThis.queueMicrotask;
afterEach(async () => {
  Connection.resolveUrl = undefined;
  globalThis.queueMicrotask = realQueueMicrotask;
  await server?.stop();
});

// A socket address that arrives when the test says so.
function heldAddress() {
  let release;
  const asked = [];
  Connection.resolveUrl = (url) => {
    asked.push(url);
    return new Promise((resolve) => { release = resolve; });
  };
  return { asked, release: (address) => release(address) };
}

test('a close while the address is being fetched abandons the connect: no socket is opened', async () => {
  server = await startFakeServer();
  const conn = new Connection('ws://example.invalid/ws', { WebSocket });
  const address = heldAddress();
  const connecting = conn.connect();
  assert.equal(address.asked.length, 1);
  conn.close();
  address.release(server.wsUrl);
  await assert.rejects(connecting, (e) => e instanceof ConnectionClosed);
  assert.equal(conn.ws, undefined);
  assert.equal(conn.sockets, 0);
  assert.equal(server.sessions.length, 0);

  // The connection itself stays usable for the next connect.
  Connection.resolveUrl = async () => server.wsUrl;
  await conn.connect();
  assert.equal(conn.open, true);
  conn.close();
});

test('a throwing listener costs no one the message: later listeners, waiters and the next frame still get theirs', async () => {
  server = await startFakeServer();
  const conn = new Connection(server.wsUrl, { WebSocket });
  await conn.connect();
  const raised = [];
  globalThis.queueMicrotask = (fn) => {
    try {
      fn();
    } catch (error) {
      raised.push(error.message);
    }
  };
  const seen = [];
  conn.on((m) => {
    if (m.type === 'serverHello') throw new Error('view broke');
  });
  conn.on((m) => seen.push(m.type));
  const hello = conn.next('serverHello');
  const reply = conn.next('heartbeatReply');
  // Two frames in one socket message.
  server.session.send({ type: 'serverHello', build: 'b1' }, { type: 'heartbeatReply', time: 5 });
  assert.equal((await hello).build, 'b1');
  assert.equal((await reply).time, 5);
  assert.deepEqual(seen, ['serverHello', 'heartbeatReply']);
  assert.deepEqual(raised, ['view broke'], 'the error still reaches the page\'s error reporting');
  conn.close();
});
