import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { startFakeServer, WebSocket } from '../../../../fake-server/server.mjs';
import { Connection, ConnectionClosed, closeText, inactiveMinutes } from '../../../../../web/src/app/client/connection.js';

let server;
afterEach(async () => {
  Connection.resolveUrl = undefined;
  await server?.stop();
});

test('every new socket starts at sequence 0; sendAll wraps 9999 to 0 in one socket message', async () => {
  server = await startFakeServer();
  const conn = new Connection(server.wsUrl, { WebSocket });
  await conn.connect();
  conn.send({ type: 'requestMyStats' });
  await server.session.next('requestMyStats');
  conn.seq.next = 9998;
  server.session.faults.length = 0;
  conn.sendAll([{ type: 'activity' }, { type: 'activity' }, { type: 'activity' }]);
  await server.session.next((m) => m.seq === 0 && m.type === 'activity');
  assert.deepEqual(server.session.of('activity').map((m) => m.seq), [9998, 9999, 0]);
  assert.equal(conn.seq.peek(), 1);
  assert.throws(() => conn.sendAll([{ type: 'activity' }, { type: 'nope' }]), /unknown client message/);
  assert.equal(conn.seq.peek(), 1, 'a failed batch sends nothing');
  server.faults.length = 0;
  await conn.connect();
  conn.send({ type: 'activity' });
  assert.equal((await server.session.next('activity')).seq, 0);
  conn.close();
});

test('a close with an empty reason reads "closed (code)"; waits fail at once after it', async () => {
  server = await startFakeServer();
  const conn = new Connection(server.wsUrl, { WebSocket });
  await conn.connect();
  const waiting = conn.next('vitals');
  const seen = [];
  conn.onClose = (reason, code) => seen.push([reason, code]);
  server.session.close(4001, '');
  await assert.rejects(waiting, (e) => e instanceof ConnectionClosed && e.message === 'closed (4001)');
  assert.deepEqual(seen, [['closed (4001)', 4001]]);
  await assert.rejects(conn.nextOf(() => true), /closed \(4001\)/);
  assert.throws(() => conn.send({ type: 'activity' }), ConnectionClosed);
  conn.quiet = true;
  conn.send({ type: 'activity' });
});

test('resolveUrl supplies the address; errors name the constructed one', async () => {
  server = await startFakeServer();
  const conn = new Connection('ws://example.invalid/ws', { WebSocket });
  Connection.resolveUrl = async (url) => {
    assert.equal(url, 'ws://example.invalid/ws');
    return `${server.wsUrl}?wst=1`;
  };
  await conn.connect();
  assert.equal(server.session.url, '/ws?wst=1');
  conn.close();
  Connection.resolveUrl = async () => 'ws://127.0.0.1:1/ws';
  await assert.rejects(conn.connect(), (e) => e instanceof ConnectionClosed && e.message === 'cannot connect to ws://example.invalid/ws');
});

test('listeners see a message before both waiters resolve with it', async () => {
  server = await startFakeServer();
  const conn = new Connection(server.wsUrl, { WebSocket });
  await conn.connect();
  const order = [];
  conn.on((m) => order.push(`listener ${m.type}`));
  const a = conn.next('serverHello').then(() => order.push('a'));
  const b = conn.next('serverHello').then(() => order.push('b'));
  server.session.send({ type: 'serverHello', build: 'x' });
  await Promise.all([a, b]);
  assert.deepEqual(order, ['listener serverHello', 'a', 'b']);
  conn.close();
});

test('closeText and inactiveMinutes', () => {
  for (const [reason, text, minutes] of [
    ['inactive 1 min', 'Signed out after 1 minute of inactivity.', 1],
    ['inactive 15 min', 'Signed out after 15 minutes of inactivity.', 15],
    ['signed in elsewhere', 'Signed in elsewhere: your account was opened in another window or on another device, so this one was closed.', undefined],
    ['server restart', 'Disconnected: server restart', undefined],
  ]) {
    assert.equal(closeText(reason), text);
    assert.equal(inactiveMinutes(reason), minutes);
  }
});
