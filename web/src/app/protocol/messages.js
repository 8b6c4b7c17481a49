// Messages to frames and back. A message is a plain record: its `type` (the
// key of its table entry) and one property per named field.
//
// The client encodes with clientMessages and decodes with serverMessages; the
// server-side functions at the end do the reverse for the tests' fake game
// server.

import { ByteWriter, ProtocolError, minimumPayload, payloadReader, readPayload, writeFields } from './codec.js';
import { clientMessages } from './clientMessages.js';
import { serverMessages } from './serverMessages.js';
import { serverDecoders } from './serverDecoders.js';
import { encodeFrame, encodeServerFrame } from './frames.js';

// Function code (the index) to {type, head, min, read}; a client alias
// decodes as its message. Each entry's reader is prepared here, once.
function indexByOp(table, withAliases) {
  const index = new Array(256).fill(undefined);
  for (const [type, entry] of Object.entries(table)) {
    const decoding = { type, head: entry.head, min: minimumPayload(entry.fields), read: payloadReader(entry.fields) };
    index[entry.op] = decoding;
    if (withAliases && entry.alias !== undefined) index[entry.alias] = decoding;
  }
  return index;
}

const clientByOp = indexByOp(clientMessages, true);
// Decoders written out at build time (web/build/wireDecoders.mjs) for the
// server messages whose layout allows it (serverDecoders); the table walk
// reads the rest, and every client message.
const NONE = [];
const serverByOp = indexByOp(serverMessages, false);

function entryOf(table, message) {
  const type = message?.type;
  return typeof type === 'string' && Object.hasOwn(table, type) ? table[type] : undefined;
}

function encodeWith(entry, message) {
  return writeFields(new ByteWriter(), entry.fields, message).finish();
}

// The message of function code `func` whose payload is bytes [start, end).
function decodeAt(byOp, side, func, headByte, bytes, start, end, written) {
  const decoding = typeof func === 'number' ? byOp[func] : undefined;
  if (decoding === undefined) {
    throw new ProtocolError(`unknown ${side} opcode 0x${Number(func).toString(16)}`);
  }
  const { type, head, min, read } = decoding;
  if (end - start < min) throw new ProtocolError(`${type}: payload ${end - start} < ${min}`);
  const decode = written[func];
  if (decode !== undefined) return decode(bytes, start, end, headByte);
  const message = { type };
  if (head !== undefined) message[head] = headByte;
  return readPayload(read, bytes, start, end, message);
}

// A client message to {func, payload}.
export function encodeMessage(message) {
  const entry = entryOf(clientMessages, message);
  if (!entry) throw new ProtocolError(`unknown client message ${String(message?.type)}`);
  return { func: entry.op, payload: encodeWith(entry, message) };
}

export function messageFrame(message, seq) {
  return encodeFrame({ seq, ...encodeMessage(message) });
}

// The message of a server frame as FrameDecoder's push hands it over: its
// payload bytes [start, end), the head byte and function code before it.
// Bytes after the last field are ignored, so the server may extend a message
// at its end.
export function decodeServerPayload(bytes, start, end) {
  return decodeAt(serverByOp, 'server', bytes[start - 1], bytes[start - 2], bytes, start, end, serverDecoders);
}

// --- The server's side -----------------------------------------------------

// A server message to {head, func, payload}; the head byte comes from the
// entry's head field, else it is 0.
export function encodeServerMessage(message) {
  const entry = entryOf(serverMessages, message);
  if (!entry) throw new ProtocolError(`unknown server message ${String(message?.type)}`);
  const head = entry.head === undefined ? 0 : encodeWith({ fields: [[entry.head, 'u8']] }, message)[0];
  return { head, func: entry.op, payload: encodeWith(entry, message) };
}

export function serverMessageFrame(message) {
  return encodeServerFrame(encodeServerMessage(message));
}

// A decoded client frame {seq, func, payload} to a message.
export function decodeClientMessage(frame) {
  const { payload } = frame;
  return decodeAt(clientByOp, 'client', frame.func, undefined, payload, 0, payload.length, NONE);
}
