// A GameClient closed while a sign-in is still on its way stays closed: no
// socket, no sign-in message, no heartbeat afterwards.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { startFakeServer, WebSocket } from '../../../../fake-server/server.mjs';
import { acceptSignIn } from '../../../../fake-server/scripts.mjs';
import { GameClient } from '../../../../../web/src/app/client/gameClient.js';
import { Connection, ConnectionClosed } from '../../../../../web/src/app/client/connection.js';

const TOKEN = 'abcdefghijklmnopqrstuvwx';
let server;
let client;

afterEach(async () => {
  Connection.resolveUrl = undefined;
  client?.stopHeartbeat();
  client?.conn.close();
  await server?.stop();
});

// Signs in, then loses the socket as a reconnect would find it.
async function lostClient({ token } = {}) {
  server = await startFakeServer({ handlers: { authenticate: acceptSignIn({ token }), tokenResume: acceptSignIn() } });
  client = new GameClient(server.wsUrl, { WebSocket });
  await client.login('alice', 'pw');
  const lost = new Promise((resolve) => { client.onLost = () => { resolve(); return true; }; });
  server.session.drop();
  await lost;
  client.conn.quiet = true;
  return server.sessions.length;
}

function deferred() {
  let resolve;
  const promise = new Promise((r) => { resolve = r; });
  return { promise, resolve };
}

test('closed while the ticket source is asked, signInAgain opens no socket and fails', async () => {
  const sessions = await lostClient();
  const ticket = deferred();
  const again = client.signInAgain(() => ticket.promise);
  client.close();
  ticket.resolve({ username: 'alice', password: 'fresh' });
  await assert.rejects(again, (e) => e instanceof ConnectionClosed);
  assert.equal(server.sessions.length, sessions, 'no new socket');
  assert.equal(client.heartbeat, undefined);
});

test('closed while the desktop host gives the socket address, the token resume goes no further', async () => {
  const sessions = await lostClient({ token: { token: TOKEN, ttl: 60 } });
  assert.equal(client.hasResumeToken, true);
  const address = deferred();
  Connection.resolveUrl = () => address.promise;
  let asked = 0;
  const again = client.signInAgain(async () => {
    asked += 1;
    return { username: 'alice', password: 'fresh' };
  });
  client.close();
  address.resolve(server.wsUrl);
  await assert.rejects(again, (e) => e instanceof ConnectionClosed);
  assert.equal(server.sessions.length, sessions, 'no new socket');
  assert.equal(asked, 0, 'no ticket either');
  assert.equal(client.hasResumeToken, false, 'the closed client does not take its token back');
  assert.equal(client.heartbeat, undefined);
});

test('closed while the sign-in waits for the server build, no heartbeat is started', async () => {
  server = await startFakeServer({
    // The server build never comes: the sign-in waits for it.
    handlers: { authenticate: (m, s) => s.send({ type: 'loginConnected', username: 'alice', flags: 0 }, { type: 'playerId', playerId: 7 }) },
  });
  client = new GameClient(server.wsUrl, { WebSocket });
  const signingIn = client.login('alice', 'pw');
  await client.conn.next('playerId');
  client.close();
  await assert.rejects(signingIn, (e) => e instanceof ConnectionClosed);
  assert.equal(client.heartbeat, undefined);
});
