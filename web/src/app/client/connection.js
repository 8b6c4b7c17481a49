// The client's end of the game socket: one WebSocket at a time, binary
// frames out and in, message listeners, and waiters that turn a request and
// its awaited answer into a promise with a time-out.
//
// The WebSocket constructor is looked up when a socket is opened (the
// `WebSocket` option, else `Connection.WebSocket`, else the page's global),
// so node tests can hand in another implementation without touching globals.

import { FrameDecoder, SequenceCounter } from '../protocol/frames.js';
import { decodeServerPayload, messageFrame } from '../protocol/messages.js';

export class ConnectionClosed extends Error {
  constructor(message) {
    super(message);
    this.name = 'ConnectionClosed';
  }
}

export class Timeout extends Error {
  constructor(message) {
    super(message);
    this.name = 'Timeout';
  }
}

const DEFAULT_WAIT_MS = 5000;
const OPEN = 1;
const CONNECTING = 0;

const CLOSED_WHILE_CONNECTING = 'closed while connecting';

const INACTIVE = /^inactive (\d+) min$/;

// N of an inactivity close ("inactive N min"), else undefined.
export function inactiveMinutes(reason) {
  const m = INACTIVE.exec(String(reason ?? ''));
  return m ? Number(m[1]) : undefined;
}

// The close reason as the player reads it.
export function closeText(reason) {
  const minutes = inactiveMinutes(reason);
  if (minutes !== undefined) {
    return `Signed out after ${minutes} ${minutes === 1 ? 'minute' : 'minutes'} of inactivity.`;
  }
  if (reason === 'signed in elsewhere') {
    return 'Signed in elsewhere: your account was opened in another window or on another device, so this one was closed.';
  }
  return `Disconnected: ${reason}`;
}

// True for the closes after which reconnecting would only fight the other
// session.
export function signedInElsewhere(reason, code) {
  return reason === 'signed in elsewhere' || code === 4000;
}

export function signInClosed(reason) {
  return String(reason ?? '').includes('Sign-in is closed.');
}

function joinFrames(frames) {
  let size = 0;
  for (const f of frames) size += f.length;
  const out = new Uint8Array(size);
  let at = 0;
  for (const f of frames) {
    out.set(f, at);
    at += f.length;
  }
  return out;
}

export class Connection {
  // Set by the desktop edition: given `url`, a promise of the address to open
  // (a fresh one-use ticket every time).
  static resolveUrl = undefined;
  // Replaceable WebSocket constructor for environments without a global one.
  static WebSocket = undefined;

  url;
  ws = undefined;
  seq = new SequenceCounter();
  decoder = new FrameDecoder();
  listeners = new Set();
  waiters = [];
  closeReason = undefined;
  sockets = 0;
  onClose = undefined;
  quiet = false;
  onBadFrame = undefined;
  lastDataAt = 0;
  lastClose = undefined;
  closedByPage = undefined;

  #WebSocket;
  #clock;
  // Counts the calls of close(): a connect that was still waiting for its
  // address when the page closed the connection must not open a socket.
  #closes = 0;

  constructor(url, options = {}) {
    this.url = url;
    this.#WebSocket = options.WebSocket;
    this.#clock = options.clock ?? (() => Date.now());
  }

  get closedWhy() {
    return this.closeReason;
  }

  get open() {
    return this.ws !== undefined && this.ws.readyState === OPEN;
  }

  get buffered() {
    return this.ws ? this.ws.bufferedAmount ?? 0 : 0;
  }

  async connect(timeoutMs = DEFAULT_WAIT_MS) {
    const closes = this.#closes;
    let address = this.url;
    const resolve = Connection.resolveUrl;
    if (typeof resolve === 'function') address = await resolve(this.url);
    if (closes !== this.#closes) throw new ConnectionClosed(CLOSED_WHILE_CONNECTING);
    await this.#openSocket(address, timeoutMs);
    if (closes !== this.#closes) {
      // Closed while the socket was opening: that socket is not wanted either.
      this.close();
      throw new ConnectionClosed(CLOSED_WHILE_CONNECTING);
    }
  }

  #socketClass() {
    const Ctor = this.#WebSocket ?? Connection.WebSocket ?? globalThis.WebSocket;
    if (typeof Ctor !== 'function') throw new ConnectionClosed(`cannot connect to ${this.url}: no WebSocket`);
    return Ctor;
  }

  #openSocket(address, timeoutMs) {
    const previous = this.ws;
    if (previous && (previous.readyState === CONNECTING || previous.readyState === OPEN)) {
      try {
        previous.close();
      } catch {
        // A socket that refuses to close is dropped all the same.
      }
    }
    const Ctor = this.#socketClass();
    this.seq = new SequenceCounter();
    this.decoder = new FrameDecoder();
    this.closeReason = undefined;
    this.sockets += 1;

    return new Promise((resolve, reject) => {
      let settled = false;
      let timer;
      const settle = (error) => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        if (error) reject(error);
        else resolve();
      };
      let ws;
      try {
        ws = new Ctor(address);
      } catch {
        settle(new ConnectionClosed(`cannot connect to ${this.url}`));
        return;
      }
      ws.binaryType = 'arraybuffer';
      this.ws = ws;
      timer = setTimeout(() => {
        settle(new Timeout(`connect ${this.url}`));
        try {
          ws.close();
        } catch {
          // Already closing.
        }
      }, timeoutMs);

      ws.onopen = () => settle();
      ws.onerror = () => settle(new ConnectionClosed(`cannot connect to ${this.url}`));
      ws.onmessage = (event) => {
        if (this.ws !== ws) return;
        this.lastDataAt = this.#clock();
        this.#receive(event.data);
      };
      ws.onclose = (event) => {
        clearTimeout(timer);
        // A close before open that produced no error event still ends the attempt.
        settle(new ConnectionClosed(`cannot connect to ${this.url}`));
        if (this.ws !== ws) return;
        this.#closed(event.code, event.reason, event.wasClean);
      };
    });
  }

  #closed(code, reason, clean) {
    const now = this.#clock();
    this.closeReason = reason ? reason : `closed (${code})`;
    this.lastClose = {
      code,
      reason: reason ?? '',
      clean: Boolean(clean),
      at: now,
      sinceDataMs: this.lastDataAt ? now - this.lastDataAt : -1,
    };
    if (this.closedByPage !== undefined) this.lastClose.byPage = this.closedByPage;
    this.closedByPage = undefined;
    const waiting = this.waiters;
    this.waiters = [];
    for (const w of waiting) {
      clearTimeout(w.timer);
      w.reject(new ConnectionClosed(this.closeReason));
    }
    this.onClose?.(this.closeReason, code);
  }

  #receive(data) {
    try {
      this.decoder.push(data, this.#receiveFrame);
    } catch (error) {
      this.onBadFrame?.(error);
      this.closedByPage = error.message;
      try {
        this.ws?.close();
      } catch {
        // Closing anyway.
      }
    }
  }

  // One whole frame from the decoder: a frame that does not decode is told
  // of and skipped, the socket kept.
  #receiveFrame = (bytes, start, end) => {
    let message;
    try {
      message = decodeServerPayload(bytes, start, end);
    } catch (error) {
      this.onBadFrame?.(error);
      return;
    }
    this.#deliver(message);
  };

  #deliver(message) {
    for (const listener of [...this.listeners]) {
      try {
        listener(message);
      } catch (error) {
        // A failing listener must not cost the waiters, the other listeners
        // or the later frames their message; the page's error reporting
        // still gets the error.
        queueMicrotask(() => {
          throw error;
        });
      }
    }
    const matched = [];
    this.waiters = this.waiters.filter((w) => {
      let accepts = false;
      try {
        accepts = w.test(message);
      } catch {
        accepts = false;
      }
      if (accepts) matched.push(w);
      return !accepts;
    });
    for (const w of matched) {
      clearTimeout(w.timer);
      w.resolve(message);
    }
  }

  // True when sending may go ahead; false when it is to be dropped quietly.
  #mayWrite() {
    if (this.open) return true;
    if (this.quiet) return false;
    throw new ConnectionClosed(this.closeReason ?? 'not connected');
  }

  send(message) {
    if (!this.#mayWrite()) return;
    const frame = messageFrame(message, this.seq.peek());
    this.ws.send(frame);
    this.seq.take();
  }

  sendAll(messages) {
    if (messages.length === 0) return;
    if (!this.#mayWrite()) return;
    const frames = [];
    let seq = this.seq.peek();
    for (const message of messages) {
      frames.push(messageFrame(message, seq));
      seq = (seq + 1) % 10000;
    }
    this.ws.send(joinFrames(frames));
    for (let i = 0; i < messages.length; i++) this.seq.take();
  }

  on(listener) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  next(type, filter, timeoutMs = DEFAULT_WAIT_MS) {
    return this.nextOf((m) => m.type === type && (!filter || filter(m)), timeoutMs, type);
  }

  nextOf(test, timeoutMs = DEFAULT_WAIT_MS, label = 'message') {
    if (this.closeReason !== undefined) return Promise.reject(new ConnectionClosed(this.closeReason));
    return this.#wait(test, timeoutMs, label).promise;
  }

  requestOf(test, send, timeoutMs = DEFAULT_WAIT_MS, label = 'message') {
    if (!this.open) return Promise.reject(new ConnectionClosed(this.closeReason ?? 'not connected'));
    const waiter = this.#wait(test, timeoutMs, label);
    try {
      send();
    } catch (error) {
      this.#dropWaiter(waiter.entry);
      waiter.entry.reject(error);
    }
    return waiter.promise;
  }

  request(type, send, filter, timeoutMs = DEFAULT_WAIT_MS) {
    return this.requestOf((m) => m.type === type && (!filter || filter(m)), send, timeoutMs, type);
  }

  #wait(test, timeoutMs, label) {
    const entry = { test };
    const promise = new Promise((resolve, reject) => {
      entry.resolve = resolve;
      entry.reject = reject;
    });
    entry.timer = setTimeout(() => {
      this.waiters = this.waiters.filter((w) => w !== entry);
      entry.reject(new Timeout(`waiting for ${label}`));
    }, timeoutMs);
    this.waiters.push(entry);
    return { entry, promise };
  }

  #dropWaiter(entry) {
    clearTimeout(entry.timer);
    this.waiters = this.waiters.filter((w) => w !== entry);
  }

  close() {
    this.#closes += 1;
    if (!this.ws) return;
    try {
      this.ws.close();
    } catch {
      // Closing a socket that never opened.
    }
  }
}
