// The two frame layouts of the game socket.
//
// Client to server (n + 14 bytes):
//   1B 1B | n (u16) | sequence (u16) | 4 reserved zero bytes | 0 | function
//   code | payload (n) | checksum (u16)
// Server to client (L + 5 bytes):
//   L (u16, counts head byte, function code and payload) | 0 | head byte |
//   function code | payload (L - 2) | 2 trailer bytes
//
// The client sends the first kind and reassembles the second; the tests' fake
// game server does the opposite, so both directions live here.

import { ProtocolError } from './codec.js';

const START = 0x1b;
const CLIENT_HEADER = 12;
const CLIENT_OVERHEAD = 14;
export const MAX_CLIENT_PAYLOAD = 65535 - CLIENT_OVERHEAD;
const SERVER_HEADER = 5;
export const MAX_SERVER_PAYLOAD = 65535 - 2;
const SEQUENCE_LIMIT = 10000;

function toBytes(data) {
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  throw new ProtocolError(`expected bytes, got ${typeof data}`);
}

function concat(held, bytes) {
  if (held.length === 0) return bytes;
  const all = new Uint8Array(held.length + bytes.length);
  all.set(held);
  all.set(bytes, held.length);
  return all;
}

// Two running sums over everything from the length field through the last
// payload byte; the start bytes and the checksum itself are not summed.
export function frameChecksum(frame) {
  let a = 126;
  let c = 126;
  const end = frame.length - 2;
  for (let i = 2; i < end; i++) {
    a = (a + frame[i]) & 255;
    c = (c + a) & 255;
  }
  return ((-(a + c) & 255) << 8) | c;
}

export function encodeFrame({ seq, func, payload = new Uint8Array(0) }) {
  const n = payload.length;
  if (n > MAX_CLIENT_PAYLOAD) throw new ProtocolError(`payload too long: ${n}`);
  const frame = new Uint8Array(n + CLIENT_OVERHEAD);
  frame[0] = START;
  frame[1] = START;
  frame[2] = n >>> 8;
  frame[3] = n & 255;
  frame[4] = (seq >>> 8) & 255;
  frame[5] = seq & 255;
  // Bytes 6..10 stay zero: the reserved word and byte 10.
  frame[11] = func & 255;
  frame.set(payload, CLIENT_HEADER);
  const checksum = frameChecksum(frame);
  frame[n + CLIENT_HEADER] = checksum >>> 8;
  frame[n + CLIENT_HEADER + 1] = checksum & 255;
  return frame;
}

// One counter per socket. The connection takes a number only once a frame was
// handed to the socket, so a failed encoding leaves no gap.
export class SequenceCounter {
  next = 0;

  peek() {
    return this.next;
  }

  take() {
    const seq = this.next;
    this.next = (seq + 1) % SEQUENCE_LIMIT;
    return seq;
  }
}

// Reassembles server frames from socket messages of any size. A frame that
// arrives whole stays in the pushed bytes, so the caller must not change them
// afterwards (a WebSocket gives every message its own buffer). Only a frame
// split over several messages is copied: into a buffer of its own size,
// allocated once its length is known and filled as its pieces arrive, so each
// push costs its own bytes, not all the held ones. No buffer is written again
// once a frame in it was handed out.
//
// push(data, take) hands each whole frame to take(bytes, start, end), in
// order: its payload is bytes [start, end), its head byte and function code
// the two bytes before. No record is made of a frame: a busy match brings
// some tens of thousands a second, and a record each costs the page's engine
// about as much as decoding a small message. A failing push keeps the bytes
// held before it (frames before the fault were handed over already); the
// connection drops the socket anyway.
export class FrameDecoder {
  // The first bytes of a frame whose marker byte has not arrived yet.
  #start = new Uint8Array(2);
  // The frame being completed, once its length is known; its first #have
  // bytes are held.
  #frame = null;
  #have = 0;

  get buffered() {
    return this.#have;
  }

  push(data, take) {
    const bytes = toBytes(data);
    const end = bytes.length;
    const held = this.#have;
    let frame = this.#frame;
    let have = held;
    let pos = 0;

    if (have > 0 && frame === null) {
      // Up to two bytes of a frame: complete its first three, then size it.
      if (have + end < 3) {
        this.#start.set(bytes, have);
        this.#have = have + end;
        return;
      }
      const first = this.#start;
      const b0 = first[0];
      const b1 = have > 1 ? first[1] : bytes[1 - have];
      const marker = bytes[2 - have];
      frame = new Uint8Array(checkedSize(b0, b1, marker, 0));
      frame.set(first.subarray(0, have));
    }
    if (frame !== null) {
      const taken = Math.min(frame.length - have, end);
      frame.set(taken === end ? bytes : bytes.subarray(0, taken), have);
      have += taken;
      if (have < frame.length) {
        this.#frame = frame;
        this.#have = have;
        return;
      }
      take(frame, SERVER_HEADER, frame.length - 2);
      pos = taken;
    }

    // Whole frames, left where they are in the pushed bytes.
    while (end - pos >= 3) {
      const size = checkedSize(bytes[pos], bytes[pos + 1], bytes[pos + 2], pos + held);
      if (end - pos < size) break;
      // The two trailer bytes are not part of the payload.
      take(bytes, pos + SERVER_HEADER, pos + size - 2);
      pos += size;
    }

    // The start of the next frame stays held.
    const rest = end - pos;
    if (rest === 0) {
      this.#frame = null;
    } else if (rest < 3) {
      this.#start.set(bytes.subarray(pos), 0);
      this.#frame = null;
    } else {
      const next = new Uint8Array(((bytes[pos] << 8) | bytes[pos + 1]) + SERVER_HEADER);
      next.set(bytes.subarray(pos));
      this.#frame = next;
    }
    this.#have = rest;
  }
}

// The whole size of a server frame from its first three bytes; `at` is where
// it starts, counted from the first held byte.
function checkedSize(b0, b1, marker, at) {
  // Checked before the frame is complete, so a stream that lost its framing
  // fails at once instead of waiting for up to 64 KiB.
  if (marker !== 0) throw new ProtocolError(`bad server frame marker at ${at}`);
  const length = (b0 << 8) | b1;
  if (length < 2) throw new ProtocolError(`server frame too short: ${length}`);
  return length + SERVER_HEADER;
}

// The server side of the wire, spoken by the tests' fake game server.

export function encodeServerFrame({ head = 0, func, payload = new Uint8Array(0) }) {
  const n = payload.length;
  if (n > MAX_SERVER_PAYLOAD) throw new ProtocolError(`payload too long: ${n}`);
  const length = n + 2;
  const frame = new Uint8Array(n + 7);
  frame[0] = length >>> 8;
  frame[1] = length & 255;
  frame[3] = head & 255;
  frame[4] = func & 255;
  frame.set(payload, SERVER_HEADER);
  // The marker byte and the two trailer bytes stay zero.
  return frame;
}

// Reassembles client frames into {seq, func, payload}, checking the start
// bytes and the checksum of each.
export class ClientFrameDecoder {
  #held = new Uint8Array(0);

  get buffered() {
    return this.#held.length;
  }

  push(data) {
    const bytes = concat(this.#held, toBytes(data));
    const frames = [];
    let cursor = 0;
    while (bytes.length > cursor) {
      const starts = Math.min(2, bytes.length - cursor);
      for (let i = 0; i < starts; i++) {
        if (bytes[cursor + i] !== START) throw new ProtocolError(`bad client frame start at ${cursor}`);
      }
      if (bytes.length - cursor < 4) break;
      const n = (bytes[cursor + 2] << 8) | bytes[cursor + 3];
      if (bytes.length - cursor < n + CLIENT_OVERHEAD) break;
      const frame = bytes.subarray(cursor, cursor + n + CLIENT_OVERHEAD);
      const stored = (frame[n + CLIENT_HEADER] << 8) | frame[n + CLIENT_HEADER + 1];
      if (stored !== frameChecksum(frame)) throw new ProtocolError(`bad client frame checksum at ${cursor}`);
      frames.push({
        seq: (frame[4] << 8) | frame[5],
        func: frame[11],
        payload: frame.slice(CLIENT_HEADER, CLIENT_HEADER + n),
      });
      cursor += n + CLIENT_OVERHEAD;
    }
    this.#held = bytes.slice(cursor);
    return frames;
  }
}
