import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { startFakeServer, WebSocket } from '../../../../fake-server/server.mjs';
import { Connection, ConnectionClosed, closeText, inactiveMinutes } from '../../../../../web/src/app/client/connection.js';
import { serverMessageFrame } from '../../../../../web/src/app/protocol/messages.js';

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

// Sockets the test opens and feeds by hand: events fire when the test says.
function handSockets() {
  const made = [];
  class HandSocket {
    readyState = 0;
    bufferedAmount = 0;
    constructor(url) {
      this.url = url;
      made.push(this);
    }
    send() {}
    close() {
      this.readyState = 3;
    }
    open() {
      this.readyState = 1;
      this.onopen?.();
    }
    frame(message) {
      this.onmessage?.({ data: serverMessageFrame(message).buffer });
    }
  }
  return { HandSocket, made };
}

test('after a reconnect, frames and the close of the replaced socket are ignored; the new socket is heard', async () => {
  const { HandSocket, made } = handSockets();
  const conn = new Connection('ws://127.0.0.1:9/ws', { WebSocket: HandSocket });
  const heard = [];
  const closes = [];
  conn.on((m) => heard.push(m.build));
  conn.onClose = (reason) => closes.push(reason);
  const first = conn.connect();
  made[0].open();
  await first;
  made[0].frame({ type: 'serverHello', build: 'first' });
  const second = conn.connect();
  made[1].open();
  await second;
  const cases = [
    [made[0], 'late on the replaced socket', []],
    [made[1], 'on the new socket', ['on the new socket']],
  ];
  for (const [socket, build, more] of cases) {
    heard.length = 1;
    socket.frame({ type: 'serverHello', build });
    assert.deepEqual(heard, ['first', ...more], build);
  }
  made[0].onclose({ code: 1006, reason: '', wasClean: false });
  assert.deepEqual(closes, [], 'the replaced socket closing closes nothing');
  assert.equal(conn.open, true);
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

test('in one socket message, the frames before a broken one are delivered, a frame that does not decode is skipped, and broken framing closes the socket', async () => {
  server = await startFakeServer();
  const conn = new Connection(server.wsUrl, { WebSocket });
  await conn.connect();
  const got = [];
  const bad = [];
  conn.listeners.add((message) => got.push(message));
  conn.onBadFrame = (error) => bad.push(error.message);
  const closed = new Promise((resolve) => {
    conn.onClose = resolve;
  });
  const first = { type: 'heartbeatReply', time: 5 };
  const second = { type: 'chat', from: 3, target: 0, chatType: 1, text: 'hi' };
  // An unknown function code (9), then three bytes whose marker is not 0.
  const unknown = Uint8Array.of(0, 4, 0, 0, 9, 1, 2, 0, 0);
  const parts = [serverMessageFrame(first), unknown, serverMessageFrame(second), Uint8Array.of(0, 2, 7)];
  const wire = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  parts.reduce((at, p) => (wire.set(p, at), at + p.length), 0);
  server.session.sendRaw(wire);
  await closed;
  assert.deepEqual(got, [first, second]);
  assert.deepEqual(bad, ['unknown server opcode 0x9', `bad server frame marker at ${wire.length - 3}`]);
  assert.equal(conn.lastClose.byPage, `bad server frame marker at ${wire.length - 3}`);
});
