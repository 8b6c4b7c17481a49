// Byte-level codec of the game protocol: a growable writer, a bounds-checked
// reader and the schema walker that turns a message record into payload bytes
// and back. The message tables (clientMessages.js, serverMessages.js) describe
// each message as an ordered list of [name, type] pairs; this module reads
// those lists and knows nothing about particular messages.
//
// Field types: 'u8', 'u16', 'i16', 'u16le', 'i16le', 'u32', 'i32', 'z12',
// 'z12c', 'text', 'zstr', { str: N }, { bytes: N }, { pad: N, fill: F },
// { array: fields, count: N }, { array: fields, rest: true, padTo: P } and
// { opt: fields }. Multi-byte integers are big-endian unless named ...le.

export class ProtocolError extends Error {
  constructor(message) {
    super(message);
    this.name = 'ProtocolError';
  }
}

const INITIAL_CAPACITY = 64;

// Writes each character's code & 127; the server only understands 7-bit text.
function writeAscii(buf, at, text, count) {
  for (let i = 0; i < count; i++) buf[at + i] = text.charCodeAt(i) & 127;
}

// Bytes become characters of the same code (0..255). Chunked so that a long
// JSON document does not overflow the argument list of fromCharCode.
function latin1(bytes, from, to) {
  let out = '';
  for (let i = from; i < to; i += 8192) {
    out += String.fromCharCode.apply(null, bytes.subarray(i, Math.min(to, i + 8192)));
  }
  return out;
}

export class ByteWriter {
  #buf = new Uint8Array(INITIAL_CAPACITY);
  #length = 0;

  get length() {
    return this.#length;
  }

  #reserve(n) {
    const need = this.#length + n;
    if (need <= this.#buf.length) return;
    let capacity = this.#buf.length;
    while (capacity < need) capacity *= 2;
    const grown = new Uint8Array(capacity);
    grown.set(this.#buf.subarray(0, this.#length));
    this.#buf = grown;
  }

  u8(value) {
    this.#reserve(1);
    this.#buf[this.#length++] = value & 255;
    return this;
  }

  u16(value) {
    this.#reserve(2);
    const b = this.#buf;
    b[this.#length++] = (value >>> 8) & 255;
    b[this.#length++] = value & 255;
    return this;
  }

  u16le(value) {
    this.#reserve(2);
    const b = this.#buf;
    b[this.#length++] = value & 255;
    b[this.#length++] = (value >>> 8) & 255;
    return this;
  }

  u32(value) {
    this.#reserve(4);
    const v = value >>> 0;
    const b = this.#buf;
    b[this.#length++] = v >>> 24;
    b[this.#length++] = (v >>> 16) & 255;
    b[this.#length++] = (v >>> 8) & 255;
    b[this.#length++] = v & 255;
    return this;
  }

  bytes(bytes) {
    this.#reserve(bytes.length);
    this.#buf.set(bytes, this.#length);
    this.#length += bytes.length;
    return this;
  }

  fill(count, value = 0) {
    this.#reserve(count);
    this.#buf.fill(value & 255, this.#length, this.#length + count);
    this.#length += count;
    return this;
  }

  // Fixed width: the first `width` characters, then zero bytes. A text of
  // exactly `width` characters gets no terminator.
  str(text, width) {
    this.#reserve(width);
    const n = Math.min(text.length, width);
    writeAscii(this.#buf, this.#length, text, n);
    this.#buf.fill(0, this.#length + n, this.#length + width);
    this.#length += width;
    return this;
  }

  ascii(text) {
    this.#reserve(text.length);
    writeAscii(this.#buf, this.#length, text, text.length);
    this.#length += text.length;
    return this;
  }

  finish() {
    return this.#buf.slice(0, this.#length);
  }
}

// Reads the window [start, end) of `buf`; `pos` is absolute within `buf`.
export class ByteReader {
  constructor(bytes, start = 0, end = bytes.length) {
    this.buf = bytes;
    this.start = start;
    this.end = end;
    this.pos = start;
  }

  get remaining() {
    return this.end - this.pos;
  }

  #need(n) {
    if (this.end - this.pos < n) {
      throw new ProtocolError(
        `read past end: need ${n} at ${this.pos - this.start}, have ${this.end - this.pos}`,
      );
    }
  }

  u8() {
    this.#need(1);
    return this.buf[this.pos++];
  }

  u16() {
    this.#need(2);
    const b = this.buf;
    const v = (b[this.pos] << 8) | b[this.pos + 1];
    this.pos += 2;
    return v;
  }

  u16le() {
    this.#need(2);
    const b = this.buf;
    const v = b[this.pos] | (b[this.pos + 1] << 8);
    this.pos += 2;
    return v;
  }

  u32() {
    this.#need(4);
    const b = this.buf;
    const p = this.pos;
    const v = ((b[p] << 24) | (b[p + 1] << 16) | (b[p + 2] << 8) | b[p + 3]) >>> 0;
    this.pos += 4;
    return v;
  }

  bytes(count) {
    this.#need(count);
    const out = this.buf.slice(this.pos, this.pos + count);
    this.pos += count;
    return out;
  }

  skip(count) {
    this.#need(count);
    this.pos += count;
  }

  str(width) {
    this.#need(width);
    const text = latin1(this.buf, this.pos, this.#textEnd(this.pos + width));
    this.pos += width;
    return text;
  }

  rest() {
    const text = latin1(this.buf, this.pos, this.#textEnd(this.end));
    this.pos = this.end;
    return text;
  }

  // The text stops at the first zero byte before `limit`.
  #textEnd(limit) {
    const zero = this.buf.subarray(this.pos, limit).indexOf(0);
    return zero < 0 ? limit : this.pos + zero;
  }
}

// ---------------------------------------------------------------------------
// Sizes

const FIXED_SIZES = {
  u8: 1,
  u16: 2,
  i16: 2,
  u16le: 2,
  i16le: 2,
  z12: 2,
  z12c: 2,
  u32: 4,
  i32: 4,
};

const recordSizes = new WeakMap();
const minimumSizes = new WeakMap();

function fieldSize(type) {
  if (typeof type === 'string') return FIXED_SIZES[type] ?? null;
  if (type.str !== undefined) return type.str;
  if (type.bytes !== undefined) return type.bytes;
  if (type.pad !== undefined) return type.pad;
  if (type.array !== undefined && type.count !== undefined) {
    const size = recordSize(type.array);
    return size === null ? null : size * type.count;
  }
  return null;
}

// The byte size of a list of fields when every field has a fixed size, else
// null.
export function recordSize(fields) {
  let size = recordSizes.get(fields);
  if (size !== undefined) return size;
  size = 0;
  for (const [, type] of fields) {
    const n = fieldSize(type);
    if (n === null) {
      size = null;
      break;
    }
    size += n;
  }
  recordSizes.set(fields, size);
  return size;
}

// The size of the leading fixed-size fields: no valid payload is shorter.
export function minimumPayload(fields) {
  let size = minimumSizes.get(fields);
  if (size !== undefined) return size;
  size = 0;
  for (const [, type] of fields) {
    const n = fieldSize(type);
    if (n === null) break;
    size += n;
  }
  minimumSizes.set(fields, size);
  return size;
}

function arrayRecordSize(name, type) {
  const size = recordSize(type.array);
  if (size === null) throw new ProtocolError(`array ${name} needs fixed-size records`);
  return size;
}

// ---------------------------------------------------------------------------
// Packed heights

// Rounds halves upward and keeps the magnitude within 11 bits; a value that
// rounds to zero is 0 (never a negative zero with the sign bit set).
function heightParts(value) {
  const rounded = Math.floor(value + 0.5);
  return [rounded < 0, Math.min(2047, Math.abs(rounded))];
}

function packZ12(value) {
  const [negative, m] = heightParts(value);
  return negative ? 0x800 + m : m;
}

export function unpackZ12(word) {
  const w = word & 0xfff;
  return w <= 2047 ? w : 2048 - w;
}

function packZ12c(value) {
  const [negative, m] = heightParts(value);
  return negative ? 4095 - m : m;
}

export function unpackZ12c(word) {
  const s = (word << 16) >> 16;
  return s <= 2047 ? s : (s & 2047) - 2047;
}

// ---------------------------------------------------------------------------
// Value coercion

function numberValue(name, value) {
  if (value === undefined) return 0;
  if (typeof value === 'boolean') return value ? 1 : 0;
  if (typeof value === 'number' && Number.isFinite(value)) return value;
  throw new ProtocolError(`field ${name}: expected a number, got ${typeof value}`);
}

// Raw bytes: a Uint8Array, or a plain array of byte values. Anything else
// would silently go out as zeros, so it is refused.
function bytesValue(name, value) {
  if (value === undefined) return new Uint8Array(0);
  if (value instanceof Uint8Array) return value;
  if (Array.isArray(value) && value.every((b) => Number.isInteger(b) && b >= 0 && b <= 255)) return Uint8Array.from(value);
  throw new ProtocolError(`field ${name}: expected bytes`);
}

function textValue(name, value) {
  if (value === undefined) return '';
  if (typeof value === 'string') return value;
  throw new ProtocolError(`field ${name}: expected a string, got ${typeof value}`);
}

function isRecord(value) {
  return value !== null && typeof value === 'object';
}

// ---------------------------------------------------------------------------
// Writing

function writeNumber(writer, type, value) {
  switch (type) {
    case 'u8':
      return writer.u8(value);
    case 'u16':
    case 'i16':
      return writer.u16(value);
    case 'u16le':
    case 'i16le':
      return writer.u16le(value);
    case 'u32':
    case 'i32':
      return writer.u32(value);
    case 'z12':
      return writer.u16(packZ12(value));
    case 'z12c':
      return writer.u16(packZ12c(value));
  }
  return null;
}

function writeRecords(writer, name, type, value) {
  const size = arrayRecordSize(name, type);
  const list = Array.isArray(value) ? value : [];
  const total = type.count !== undefined ? type.count : Math.max(list.length, type.padTo ?? 0);
  for (let i = 0; i < total; i++) {
    const record = list[i];
    if (isRecord(record)) writeFields(writer, type.array, record);
    else writer.fill(size);
  }
}

// Encodes the message's values field by field. Properties the fields do not
// name are ignored; missing ones are written as zeros or empty text.
export function writeFields(writer, fields, message) {
  const values = isRecord(message) ? message : {};
  for (const [name, type] of fields) {
    const value = values[name];
    if (typeof type === 'string') {
      if (type === 'text') writer.ascii(textValue(name, value));
      else if (type === 'zstr') writer.ascii(textValue(name, value)).u8(0);
      else if (writeNumber(writer, type, numberValue(name, value)) === null) {
        throw new ProtocolError(`field ${name}: unknown field type ${type}`);
      }
    } else if (type.str !== undefined) {
      writer.str(textValue(name, value), type.str);
    } else if (type.bytes !== undefined) {
      const bytes = bytesValue(name, value).subarray(0, type.bytes);
      writer.bytes(bytes).fill(type.bytes - bytes.length);
    } else if (type.pad !== undefined) {
      writer.fill(type.pad, type.fill ?? 0);
    } else if (type.array !== undefined) {
      writeRecords(writer, name, type, value);
    } else if (type.opt !== undefined) {
      if (value !== undefined && value !== null) writeFields(writer, type.opt, value);
    } else {
      throw new ProtocolError(`field ${name}: unknown field type`);
    }
  }
  return writer;
}

// ---------------------------------------------------------------------------
// Reading
//
// Each field list is prepared once, when it is first read: consecutive fields
// of fixed size become a run whose offsets are known in advance, so a run
// costs one bounds check however many fields it holds; the variable fields
// (text, open arrays, optional parts) stand between runs. No code is made at
// run time (the page's security policy forbids it): a run is data, read by
// readRun.

// Field codes within a run. SMALL covers u8, u16, i16, u16le and i16le: two
// bytes placed in bits 24..31 and 16..23, shifted down and masked, which
// reads all five without a branch on the type.
const SMALL = 0;
const U32 = 1;
const I32 = 2;
const Z12 = 3;
const Z12C = 4;
const STR = 5;
const BYTES = 6;
const RECORDS = 7;
// Steps between runs.
const TEXT = 8;
const OPEN = 9;
const OPT = 10;
// A field the codec cannot read: fails when the read gets there.
const BROKEN = 11;

// Of the small types: [byte to bits 24..31, byte to bits 16..23, shift,
// mask]; a u8 reads its one byte twice.
const SMALL_READS = {
  u8: [0, 0, 24, 0xff],
  u16: [0, 1, 16, 0xffff],
  i16: [0, 1, 16, -1],
  u16le: [1, 0, 16, 0xffff],
  i16le: [1, 0, 16, -1],
};
const OTHER_CODES = { u32: U32, i32: I32, z12: Z12, z12c: Z12C };

// Words per field in Run.layout: code, then for a small number the offsets of
// its two bytes, the shift and the mask, for any other field its offset.
const LAYOUT = 5;

// Fixed-size fields read from known offsets. Per field that gives a value:
// its name, its words in `layout`, its width (str and bytes widths, record
// counts) and, for a counted array, the run of its records.
class Run {
  names = [];
  layout = null;
  widths = [];
  subs = [];
  size = 0;
  // Every read of the run in order, filler and record fields included, as
  // [offset, size]: only for the message of a read past the end.
  reads = [];
  // The layout's words while fields are added; `seal` packs them.
  words = [];

  add(name, code, size, { small, width = 0, sub = null } = {}) {
    const at = this.size;
    if (small) this.words.push(code, at + small[0], at + small[1], small[2], small[3]);
    else this.words.push(code, at, 0, 0, 0);
    this.names.push(name);
    this.widths.push(width);
    this.subs.push(sub);
    if (code !== RECORDS) this.reads.push([at, size]);
    this.size += size;
  }

  // Once every field is in.
  seal() {
    this.layout = Int32Array.from(this.words);
    this.words = null;
    return this;
  }
}

// A field list as runs and variable steps, in order.
class Plan {
  steps = [];
}

const plans = new WeakMap();

function planOf(fields) {
  let plan = plans.get(fields);
  if (plan === undefined) {
    plan = preparePlan(fields);
    plans.set(fields, plan);
  }
  return plan;
}

// The fixed-size run of a record's fields, or null when a field has no fixed
// size.
function runOf(fields) {
  if (fields.length === 0) return new Run().seal();
  const { steps } = planOf(fields);
  return steps.length === 1 && steps[0] instanceof Run ? steps[0] : null;
}

function variableStep(name, type) {
  if (type === 'text' || type === 'zstr') return { code: TEXT, name };
  if (type.array !== undefined) {
    const run = runOf(type.array);
    if (run === null) return { code: BROKEN, error: `array ${name} needs fixed-size records` };
    return { code: OPEN, name, run };
  }
  if (type.opt !== undefined) return { code: OPT, name, plan: planOf(type.opt) };
  const error = typeof type === 'string' ? `field ${name}: unknown field type ${type}` : `field ${name}: unknown field type`;
  return { code: BROKEN, error };
}

// Adds a fixed-size field to the run; false when it has no fixed size.
function addFixed(run, name, type) {
  if (typeof type === 'string') {
    if (Object.hasOwn(SMALL_READS, type)) run.add(name, SMALL, FIXED_SIZES[type], { small: SMALL_READS[type] });
    else if (Object.hasOwn(OTHER_CODES, type)) run.add(name, OTHER_CODES[type], FIXED_SIZES[type]);
    else return false;
  } else if (type.str !== undefined) {
    run.add(name, STR, type.str, { width: type.str });
  } else if (type.bytes !== undefined) {
    run.add(name, BYTES, type.bytes, { width: type.bytes });
  } else if (type.pad !== undefined) {
    run.reads.push([run.size, type.pad]);
    run.size += type.pad;
  } else if (type.array !== undefined && type.count !== undefined) {
    const sub = runOf(type.array);
    if (sub === null) return false;
    for (let i = 0; i < type.count; i++) {
      for (const [offset, n] of sub.reads) run.reads.push([run.size + i * sub.size + offset, n]);
    }
    run.add(name, RECORDS, sub.size * type.count, { width: type.count, sub });
  } else {
    return false;
  }
  return true;
}

function preparePlan(fields) {
  const plan = new Plan();
  // Stored before the fields are walked, so a record list that names itself
  // cannot recurse without end.
  plans.set(fields, plan);
  let run = null;
  for (const [name, type] of fields) {
    if (run === null) run = new Run();
    if (addFixed(run, name, type)) continue;
    if (run.size > 0 || run.names.length > 0) plan.steps.push(run.seal());
    run = null;
    plan.steps.push(variableStep(name, type));
  }
  if (run !== null) plan.steps.push(run.seal());
  return plan;
}

function pastEnd(run, pos, start, end) {
  for (const [offset, n] of run.reads) {
    if (end - (pos + offset) < n) {
      return new ProtocolError(`read past end: need ${n} at ${pos + offset - start}, have ${end - (pos + offset)}`);
    }
  }
  return new ProtocolError('read past end');
}

// Text from `from` up to the first zero byte before `limit`.
export function textAt(bytes, from, limit) {
  let to = from;
  while (to < limit && bytes[to] !== 0) to++;
  return latin1(bytes, from, to);
}

// The value of the run's field i, for the run starting at `at`. Small enough
// for the engine to inline into each store of readRun.
function fieldValue(run, i, bytes, at) {
  const layout = run.layout;
  const k = i * LAYOUT;
  if (layout[k] === SMALL) {
    const word = (bytes[at + layout[k + 1]] << 24) | (bytes[at + layout[k + 2]] << 16);
    return (word >> layout[k + 3]) & layout[k + 4];
  }
  return otherValue(run, i, bytes, at + layout[k + 1]);
}

function otherValue(run, i, bytes, p) {
  switch (run.layout[i * LAYOUT]) {
    case U32:
      return ((bytes[p] << 24) | (bytes[p + 1] << 16) | (bytes[p + 2] << 8) | bytes[p + 3]) >>> 0;
    case I32:
      return (bytes[p] << 24) | (bytes[p + 1] << 16) | (bytes[p + 2] << 8) | bytes[p + 3];
    case Z12:
      return unpackZ12((bytes[p] << 8) | bytes[p + 1]);
    case Z12C:
      return unpackZ12c((bytes[p] << 8) | bytes[p + 1]);
    case STR:
      return textAt(bytes, p, p + run.widths[i]);
    case BYTES:
      return bytes.slice(p, p + run.widths[i]);
    default: {
      const sub = run.subs[i];
      const records = [];
      for (let k = 0; k < run.widths[i]; k++) records.push(readRun(sub, bytes, p + k * sub.size, {}));
      return records;
    }
  }
}

// The first fields are stored one line each on purpose: a store that only
// ever sees the n-th field of the few frequent messages stays cached in the
// page's engine, where one store shared by every field of every message does
// not, and costs several times as much.
function readRun(run, bytes, at, out) {
  const { names } = run;
  const n = names.length;
  if (n === 0) return out;
  out[names[0]] = fieldValue(run, 0, bytes, at);
  if (n === 1) return out;
  out[names[1]] = fieldValue(run, 1, bytes, at);
  if (n === 2) return out;
  out[names[2]] = fieldValue(run, 2, bytes, at);
  if (n === 3) return out;
  out[names[3]] = fieldValue(run, 3, bytes, at);
  if (n === 4) return out;
  out[names[4]] = fieldValue(run, 4, bytes, at);
  if (n === 5) return out;
  out[names[5]] = fieldValue(run, 5, bytes, at);
  if (n === 6) return out;
  out[names[6]] = fieldValue(run, 6, bytes, at);
  if (n === 7) return out;
  out[names[7]] = fieldValue(run, 7, bytes, at);
  if (n === 8) return out;
  out[names[8]] = fieldValue(run, 8, bytes, at);
  if (n === 9) return out;
  out[names[9]] = fieldValue(run, 9, bytes, at);
  for (let i = 10; i < n; i++) out[names[i]] = fieldValue(run, i, bytes, at);
  return out;
}

export function isZeroAt(bytes, at, size) {
  for (let i = at; i < at + size; i++) if (bytes[i] !== 0) return false;
  return true;
}

// Reads the plan's fields from bytes [pos, end) into `out`; `start` is where
// the window begins, for error positions. Gives the position after the last
// field read.
function readPlan(plan, bytes, pos, end, start, out) {
  const { steps } = plan;
  for (let s = 0; s < steps.length; s++) {
    const step = steps[s];
    if (step instanceof Run) {
      if (end - pos < step.size) throw pastEnd(step, pos, start, end);
      readRun(step, bytes, pos, out);
      pos += step.size;
      continue;
    }
    switch (step.code) {
      case TEXT:
        out[step.name] = textAt(bytes, pos, end);
        pos = end;
        break;
      case OPEN: {
        // Open arrays run to the end of the payload: a trailing partial
        // record is ignored and all-zero records are the sender's padding.
        const { run } = step;
        const list = [];
        while (run.size > 0 && end - pos >= run.size) {
          if (!isZeroAt(bytes, pos, run.size)) list.push(readRun(run, bytes, pos, {}));
          pos += run.size;
        }
        out[step.name] = list;
        break;
      }
      case OPT:
        if (end > pos) {
          const part = {};
          pos = readPlan(step.plan, bytes, pos, end, start, part);
          out[step.name] = part;
        } else {
          out[step.name] = null;
        }
        break;
      default:
        throw new ProtocolError(step.error);
    }
  }
  return pos;
}

// Decodes one record of the fields; filler fields produce nothing. The fields
// go into `into` when given (the message decoders start it with the type).
export function readFields(reader, fields, into = {}) {
  reader.pos = readPlan(planOf(fields), reader.buf, reader.pos, reader.end, reader.start, into);
  return into;
}

// The fields prepared for reading whole payloads with readPayload; prepare
// once per field list.
export function payloadReader(fields) {
  return planOf(fields);
}

// The prepared reading of a field list as plain records, for the build step
// that writes the message decoders out as code (web/build/wireDecoders.mjs),
// so the written decoders read exactly the offsets this module would. A run
// lists its fields as { name, kind, at, ... }: kind "small" with the two byte
// offsets, shift and mask of fieldValue, "u32", "i32", "z12", "z12c", "str"
// and "bytes" with their offset and width, "records" with the count and the
// records' own run. Variable steps are { kind: "text" | "open" | "opt" |
// "broken", name, run }.
const KIND_NAMES = ['small', 'u32', 'i32', 'z12', 'z12c', 'str', 'bytes', 'records'];

function runOutline(run) {
  const fields = run.names.map((name, i) => {
    const k = i * LAYOUT;
    const code = run.layout[k];
    const field = { name, kind: KIND_NAMES[code], at: run.layout[k + 1] };
    if (code === SMALL) Object.assign(field, { second: run.layout[k + 2], shift: run.layout[k + 3], mask: run.layout[k + 4] });
    if (code === STR || code === BYTES || code === RECORDS) field.width = run.widths[i];
    if (code === RECORDS) field.record = runOutline(run.subs[i]);
    return field;
  });
  return { kind: 'run', size: run.size, fields };
}

export function planOutline(fields) {
  return planOf(fields).steps.map((step) => {
    if (step instanceof Run) return runOutline(step);
    if (step.code === TEXT) return { kind: 'text', name: step.name };
    if (step.code === OPEN) return { kind: 'open', name: step.name, run: runOutline(step.run) };
    if (step.code === OPT) return { kind: 'opt', name: step.name };
    return { kind: 'broken' };
  });
}

// Reads the payload held in bytes [start, end) with a prepared reader into
// `into` and returns it.
export function readPayload(reader, bytes, start, end, into) {
  const { steps } = reader;
  if (steps.length === 1 && steps[0] instanceof Run) {
    // Most messages: fixed-size fields only.
    const only = steps[0];
    if (end - start < only.size) throw pastEnd(only, start, start, end);
    return readRun(only, bytes, start, into);
  }
  readPlan(reader, bytes, start, end, start, into);
  return into;
}
