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

function unpackZ12(word) {
  const w = word & 0xfff;
  return w <= 2047 ? w : 2048 - w;
}

function packZ12c(value) {
  const [negative, m] = heightParts(value);
  return negative ? 4095 - m : m;
}

function unpackZ12c(word) {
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

function isZeroRecord(reader, size) {
  const { buf, pos } = reader;
  for (let i = pos; i < pos + size; i++) if (buf[i] !== 0) return false;
  return true;
}

function readRecords(reader, name, type) {
  const size = arrayRecordSize(name, type);
  const list = [];
  if (type.count !== undefined) {
    for (let i = 0; i < type.count; i++) list.push(readFieldsInto(reader, type.array, {}));
    return list;
  }
  // Open arrays run to the end of the payload: a trailing partial record is
  // ignored and all-zero records are the sender's padding.
  while (size > 0 && reader.remaining >= size) {
    if (isZeroRecord(reader, size)) reader.skip(size);
    else list.push(readFieldsInto(reader, type.array, {}));
  }
  return list;
}

function readFieldsInto(reader, fields, out) {
  for (const [name, type] of fields) {
    if (typeof type === 'string') {
      switch (type) {
        case 'u8':
          out[name] = reader.u8();
          break;
        case 'u16':
          out[name] = reader.u16();
          break;
        case 'i16':
          out[name] = (reader.u16() << 16) >> 16;
          break;
        case 'u16le':
          out[name] = reader.u16le();
          break;
        case 'i16le':
          out[name] = (reader.u16le() << 16) >> 16;
          break;
        case 'u32':
          out[name] = reader.u32();
          break;
        case 'i32':
          out[name] = reader.u32() | 0;
          break;
        case 'z12':
          out[name] = unpackZ12(reader.u16());
          break;
        case 'z12c':
          out[name] = unpackZ12c(reader.u16());
          break;
        case 'text':
        case 'zstr':
          out[name] = reader.rest();
          break;
        default:
          throw new ProtocolError(`field ${name}: unknown field type ${type}`);
      }
    } else if (type.str !== undefined) {
      out[name] = reader.str(type.str);
    } else if (type.bytes !== undefined) {
      out[name] = reader.bytes(type.bytes);
    } else if (type.pad !== undefined) {
      reader.skip(type.pad);
    } else if (type.array !== undefined) {
      out[name] = readRecords(reader, name, type);
    } else if (type.opt !== undefined) {
      out[name] = reader.remaining > 0 ? readFieldsInto(reader, type.opt, {}) : null;
    } else {
      throw new ProtocolError(`field ${name}: unknown field type`);
    }
  }
  return out;
}

// Decodes one record of the fields; filler fields produce nothing. The fields
// go into `into` when given (the message decoders start it with the type).
export function readFields(reader, fields, into = {}) {
  return readFieldsInto(reader, fields, into);
}
