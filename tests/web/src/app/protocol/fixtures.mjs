// Shared test fixtures for the wire protocol: a seeded random source and a
// builder of sample messages that fill every field of a table entry with a
// value that survives an encode-decode round trip; and the frames and
// messages of wire bytes, as the page's connection reads them.

import { decodeServerPayload } from '../../../../../web/src/app/protocol/messages.js';

// Small seeded generator (mulberry32): the same seed gives the same inputs on
// every run, so a failure can be replayed.
export function seededRandom(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  // An integer in [lo, hi].
  next.int = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
  next.bytes = (n) => Uint8Array.from({ length: n }, () => next.int(0, 255));
  return next;
}

export function bytes(...values) {
  return Uint8Array.from(values);
}

export function hex(data) {
  return Buffer.from(data).toString('hex');
}

function nonZero(rng, lo, hi) {
  const v = rng.int(lo, hi);
  return v === 0 ? 1 : v;
}

function asciiText(rng, length) {
  let s = '';
  for (let i = 0; i < length; i++) s += String.fromCharCode(rng.int(33, 126));
  return s;
}

const NUMBER_RANGES = {
  u8: [1, 255],
  u16: [1, 65535],
  u16le: [1, 65535],
  i16: [-32768, 32767],
  i16le: [-32768, 32767],
  u32: [1, 4294967295],
  i32: [-2147483648, 2147483647],
  z12: [-2047, 2047],
  z12c: [-2047, 2047],
};

// Numbers are never zero and texts never empty, so no record of an open array
// is all zero bytes (the decoder drops those as padding).
function sampleValue(type, rng) {
  if (typeof type === 'string') {
    if (type === 'text' || type === 'zstr') return asciiText(rng, rng.int(1, 40));
    const [lo, hi] = NUMBER_RANGES[type];
    return nonZero(rng, lo, hi);
  }
  if (type.str !== undefined) return asciiText(rng, rng.int(1, type.str));
  if (type.bytes !== undefined) return rng.bytes(type.bytes);
  if (type.array !== undefined) {
    const count = type.count ?? rng.int(1, 3);
    return Array.from({ length: count }, () => sampleRecord(type.array, rng));
  }
  if (type.opt !== undefined) return sampleRecord(type.opt, rng);
  throw new Error(`no sample for ${JSON.stringify(type)}`);
}

export function sampleRecord(fields, rng) {
  const record = {};
  for (const [name, type] of fields) {
    if (type.pad === undefined) record[name] = sampleValue(type, rng);
  }
  return record;
}

// A message of the given type with every field (and the head field) set.
export function sampleMessage(type, entry, rng) {
  const message = { type, ...sampleRecord(entry.fields, rng) };
  if (entry.head !== undefined) message[entry.head] = rng.int(0, 255);
  return message;
}

// Field lists of an entry and of every record nested in it.
export function* fieldLists(fields) {
  yield fields;
  for (const [, type] of fields) {
    if (type.array !== undefined) yield* fieldLists(type.array);
    if (type.opt !== undefined) yield* fieldLists(type.opt);
  }
}

export function isVariable(type) {
  return (
    type === 'text' ||
    type === 'zstr' ||
    type.opt !== undefined ||
    (type.array !== undefined && type.count === undefined)
  );
}

// The whole server frames of one push, each its payload's place
// {bytes, start, end} as FrameDecoder hands it over.
export function pushFrames(decoder, data) {
  const frames = [];
  decoder.push(data, (b, start, end) => frames.push({ bytes: b, start, end }));
  return frames;
}

// The message of a frame from pushFrames.
export const decodeFrame = ({ bytes, start, end }) => decodeServerPayload(bytes, start, end);

// The message of a server frame given as {head, func, payload}, read from the
// bytes the wire would carry: the head byte and function code, then the
// payload.
export function decodeFrameRecord({ head, func, payload }) {
  const wire = new Uint8Array(payload.length + 2);
  wire[0] = head;
  wire[1] = func;
  wire.set(payload, 2);
  return decodeServerPayload(wire, 2, wire.length);
}
