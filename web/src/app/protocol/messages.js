// Messages to frames and back. A message is a plain record: its `type` (the
// key of its table entry) and one property per named field.
//
// The client encodes with clientMessages and decodes with serverMessages; the
// server-side functions at the end do the reverse for the tests' fake game
// server.

import { ByteReader, ByteWriter, ProtocolError, minimumPayload, readFields, writeFields } from './codec.js';
import { clientMessages } from './clientMessages.js';
import { serverMessages } from './serverMessages.js';
import { encodeFrame, encodeServerFrame } from './frames.js';

// Function code to {type, entry, min}; a client alias decodes as its message.
function indexByOp(table, withAliases) {
  const index = new Map();
  for (const [type, entry] of Object.entries(table)) {
    const decoding = { type, entry, min: minimumPayload(entry.fields) };
    index.set(entry.op, decoding);
    if (withAliases && entry.alias !== undefined) index.set(entry.alias, decoding);
  }
  return index;
}

const clientByOp = indexByOp(clientMessages, true);
const serverByOp = indexByOp(serverMessages, false);

function entryOf(table, message) {
  const type = message?.type;
  return typeof type === 'string' && Object.hasOwn(table, type) ? table[type] : undefined;
}

function encodeWith(entry, message) {
  return writeFields(new ByteWriter(), entry.fields, message).finish();
}

function decodeWith(byOp, side, frame) {
  const decoding = byOp.get(frame.func);
  if (decoding === undefined) {
    throw new ProtocolError(`unknown ${side} opcode 0x${Number(frame.func).toString(16)}`);
  }
  const { type, entry, min } = decoding;
  const { payload } = frame;
  if (payload.length < min) throw new ProtocolError(`${type}: payload ${payload.length} < ${min}`);
  const message = { type };
  if (entry.head !== undefined) message[entry.head] = frame.head;
  return readFields(new ByteReader(payload), entry.fields, message);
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

// A decoded server frame {head, func, payload} to a message. Bytes after the
// last field are ignored, so the server may extend a message at its end.
export function decodeMessage(frame) {
  return decodeWith(serverByOp, 'server', frame);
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
  return decodeWith(clientByOp, 'client', frame);
}
