// A scripted game server for tests: HTTP and the game WebSocket on one
// loopback port. It speaks the server side of the real message tables,
// checks every client frame's checksum and sequence number, answers the JSON
// endpoints from per-test data, and lets each test script its answers.
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import { ClientFrameDecoder } from '../../web/src/app/protocol/frames.js';
import { decodeClientMessage, serverMessageFrame } from '../../web/src/app/protocol/messages.js';
import { waitLimit } from '../support/waitLimit.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));
const requireFromWeb = createRequire(join(root, 'web', 'package.json'));
const ws = requireFromWeb('ws');

export const { WebSocket } = ws;

const SEQUENCE_LIMIT = 10000;
// How long a wait for a client message or socket lasts before it fails. It
// bounds a wait on an event, so it only matters when the event never comes:
// long enough for a page in a software-drawn browser on a busy machine.
const WAIT_MS = waitLimit(30000);

// One client socket as the server sees it.
export class FakeSession {
  received = [];
  faults = [];
  #socket;
  #decoder = new ClientFrameDecoder();
  #expectedSeq = 0;
  #waiters = [];
  #server;

  constructor(socket, server, request) {
    this.#socket = socket;
    this.#server = server;
    this.url = request.url;
    socket.on('message', (data) => this.#receive(new Uint8Array(data)));
    socket.on('close', () => server.socketClosed(this));
  }

  #receive(bytes) {
    let frames;
    try {
      frames = this.#decoder.push(bytes);
    } catch (error) {
      this.#fault(`framing: ${error.message}`);
      return;
    }
    for (const frame of frames) {
      if (frame.seq !== this.#expectedSeq) this.#fault(`sequence ${frame.seq}, expected ${this.#expectedSeq}`);
      this.#expectedSeq = (frame.seq + 1) % SEQUENCE_LIMIT;
      let message;
      try {
        message = decodeClientMessage(frame);
      } catch (error) {
        this.#fault(`decode: ${error.message}`);
        continue;
      }
      message.seq = frame.seq;
      this.received.push(message);
      this.#waiters = this.#waiters.filter((w) => {
        if (!w.test(message)) return true;
        w.resolve(message);
        return false;
      });
      this.#server.dispatch(message, this);
    }
  }

  #fault(text) {
    this.faults.push(text);
    this.#server.faults.push(text);
  }

  get open() {
    return this.#socket.readyState === WebSocket.OPEN;
  }

  // Sends server messages, all in one socket message.
  send(...messages) {
    const frames = messages.map((m) => serverMessageFrame(m));
    const size = frames.reduce((n, f) => n + f.length, 0);
    const out = new Uint8Array(size);
    let at = 0;
    for (const f of frames) {
      out.set(f, at);
      at += f.length;
    }
    this.#socket.send(out);
  }

  sendRaw(bytes) {
    this.#socket.send(bytes);
  }

  // The next client message of that type (or matching the test), also one
  // already received when `seen` is true.
  next(typeOrTest, { seen = false, timeoutMs = WAIT_MS } = {}) {
    const test = typeof typeOrTest === 'function' ? typeOrTest : (m) => m.type === typeOrTest;
    if (seen) {
      const found = this.received.find(test);
      if (found) return Promise.resolve(found);
    }
    return new Promise((resolve, reject) => {
      const entry = { test, resolve };
      this.#waiters.push(entry);
      setTimeout(() => {
        this.#waiters = this.#waiters.filter((w) => w !== entry);
        reject(new Error(`fake server: no ${typeof typeOrTest === 'string' ? typeOrTest : 'matching message'}`));
      }, timeoutMs).unref?.();
    });
  }

  of(type) {
    return this.received.filter((m) => m.type === type);
  }

  // The client messages of that type (or matching the test), in order, once
  // at least `count` of them have arrived, those already received included.
  atLeast(typeOrTest, count, { timeoutMs = WAIT_MS } = {}) {
    const test = typeof typeOrTest === 'function' ? typeOrTest : (m) => m.type === typeOrTest;
    const matching = () => this.received.filter(test);
    if (matching().length >= count) return Promise.resolve(matching());
    return new Promise((resolve, reject) => {
      const entry = {
        test: (m) => test(m) && matching().length >= count,
        resolve: () => resolve(matching()),
      };
      this.#waiters.push(entry);
      setTimeout(() => {
        this.#waiters = this.#waiters.filter((w) => w !== entry);
        reject(new Error(`fake server: fewer than ${count} ${typeof typeOrTest === 'string' ? typeOrTest : 'matching messages'}`));
      }, timeoutMs).unref?.();
    });
  }

  close(code = 1000, reason = '') {
    this.#socket.close(code, reason);
  }

  // Drops the connection without a closing handshake.
  drop() {
    this.#socket.terminate();
  }
}

export async function startFakeServer({ routes = {}, handlers = {} } = {}) {
  const http = createServer((req, res) => answerHttp(server, req, res));
  const wss = new ws.WebSocketServer({ noServer: true });
  const server = {
    routes: { ...routes },
    handlers: { ...handlers },
    sessions: [],
    faults: [],
    requests: [],
    closeListeners: [],
    port: 0,
    url: '',
    wsUrl: '',
    // Replaces the scripted answer to one client message type.
    handle(type, fn) {
      this.handlers[type] = fn;
    },
    dispatch(message, session) {
      const fn = this.handlers[message.type];
      if (fn) fn(message, session, this);
    },
    // `fn(session)` runs whenever a client socket closes, however it went.
    onClose(fn) {
      this.closeListeners.push(fn);
    },
    socketClosed(session) {
      for (const fn of this.closeListeners) fn(session, this);
    },
    nextSession(timeoutMs = WAIT_MS) {
      const have = this.sessions.length;
      return new Promise((resolve, reject) => {
        const started = Date.now();
        const poll = () => {
          if (this.sessions.length > have) return resolve(this.sessions[have]);
          if (Date.now() - started > timeoutMs) return reject(new Error('fake server: no new socket'));
          setTimeout(poll, 5);
        };
        poll();
      });
    },
    get session() {
      return this.sessions[this.sessions.length - 1];
    },
    async stop() {
      for (const client of wss.clients) client.terminate();
      wss.close();
      await new Promise((resolve) => http.close(resolve));
      http.closeAllConnections?.();
    },
  };
  http.on('upgrade', (req, socket, head) => {
    if (!req.url.startsWith('/ws')) {
      socket.destroy();
      return;
    }
    wss.handleUpgrade(req, socket, head, (client) => {
      server.sessions.push(new FakeSession(client, server, req));
    });
  });
  await new Promise((resolve) => http.listen(0, '127.0.0.1', resolve));
  server.port = http.address().port;
  server.url = `http://127.0.0.1:${server.port}`;
  server.wsUrl = `ws://127.0.0.1:${server.port}/ws`;
  return server;
}

// Routes are keyed "METHOD /path"; a value is {status, json} / {status, body,
// headers} or a function (request, body text) giving one.
async function answerHttp(server, req, res) {
  const chunks = [];
  for await (const chunk of req) chunks.push(chunk);
  const body = Buffer.concat(chunks).toString('utf8');
  const path = req.url.split('?')[0];
  server.requests.push({ method: req.method, url: req.url, headers: req.headers, body });
  let route = server.routes[`${req.method} ${path}`];
  // A route marked `caseless` (under its lower-case path) answers any letter
  // case, as the game files are served.
  if (!route) {
    const folded = server.routes[`${req.method} ${path.toLowerCase()}`];
    if (folded?.caseless) route = folded;
  }
  if (typeof route === 'function') route = await route(req, body);
  if (!route) {
    res.writeHead(404, { 'content-type': 'text/plain; charset=utf-8' });
    res.end('not found');
    return;
  }
  if (route.json !== undefined) {
    res.writeHead(route.status ?? 200, { 'content-type': 'application/json', ...(route.headers ?? {}) });
    res.end(JSON.stringify(route.json));
  } else {
    res.writeHead(route.status ?? 200, route.headers ?? {});
    res.end(route.body ?? '');
  }
}
