import { describe, it } from 'node:test';
import assert from 'node:assert/strict';

import {
  ByteReader,
  ByteWriter,
  ProtocolError,
  minimumPayload,
  readFields,
  recordSize,
  writeFields,
} from '../../../../../web/src/app/protocol/codec.js';
import { bytes, hex } from './fixtures.mjs';

function encode(fields, message) {
  return writeFields(new ByteWriter(), fields, message).finish();
}

function decode(fields, data) {
  return readFields(new ByteReader(data), fields);
}

function protocolError(text) {
  return (err) => err instanceof ProtocolError && err.name === 'ProtocolError' && err.message === text;
}

describe('ByteWriter', () => {
  it('grows past its starting capacity without losing bytes', () => {
    const w = new ByteWriter();
    const expected = [];
    for (let i = 0; i < 300; i++) {
      w.u8(i).u16(i * 7);
      expected.push(i & 255, ((i * 7) >> 8) & 255, (i * 7) & 255);
    }
    w.str('abc', 5).ascii('xy').fill(3, 9).bytes(bytes(1, 2)).u16le(0x1234).u32(0xdeadbeef);
    expected.push(97, 98, 99, 0, 0, 120, 121, 9, 9, 9, 1, 2, 0x34, 0x12, 0xde, 0xad, 0xbe, 0xef);
    assert.equal(w.length, expected.length);
    assert.deepEqual([...w.finish()], expected);
  });

  it('finish returns a copy that later writes do not change', () => {
    const w = new ByteWriter().u8(1);
    const first = w.finish();
    w.u8(2);
    first[0] = 99;
    assert.deepEqual([...w.finish()], [1, 2]);
    assert.deepEqual([...first], [99]);
  });
});

describe('ByteReader', () => {
  it('reads within its window and reports positions from the window start', () => {
    const r = new ByteReader(bytes(9, 9, 0x12, 0x34, 0x56, 9), 2, 5);
    assert.equal(r.remaining, 3);
    assert.equal(r.u16(), 0x1234);
    assert.throws(() => r.u32(), protocolError('read past end: need 4 at 2, have 1'));
    assert.equal(r.u8(), 0x56);
    assert.equal(r.remaining, 0);
    assert.throws(() => r.skip(1), protocolError('read past end: need 1 at 3, have 0'));
  });

  it('reads text byte for byte up to the first zero byte', () => {
    const r = new ByteReader(bytes(0x41, 0xe9, 0, 0x42, 0x43, 0xff, 0x44, 0, 0x45));
    assert.equal(r.str(4), 'A\u00e9');
    assert.equal(r.rest(), 'C\u00ffD');
    assert.equal(r.remaining, 0);
  });

  it('bytes returns a copy', () => {
    const source = bytes(1, 2, 3);
    const copy = new ByteReader(source).bytes(2);
    source[0] = 7;
    assert.deepEqual([...copy], [1, 2]);
  });
});

describe('number fields', () => {
  // [type, value given, bytes written, value read back]
  const cases = [
    ['u8', 300, '2c', 44],
    ['u8', -1, 'ff', 255],
    ['u8', 3.9, '03', 3],
    ['u8', -1.5, 'ff', 255],
    ['u8', true, '01', 1],
    ['u8', false, '00', 0],
    ['u8', undefined, '00', 0],
    ['u16', 0x1234, '1234', 0x1234],
    ['u16', 70000, '1170', 4464],
    ['i16', -2, 'fffe', -2],
    ['i16', 40000, '9c40', -25536],
    ['u16le', 0x1234, '3412', 0x1234],
    ['i16le', -2, 'feff', -2],
    ['u32', 0xdeadbeef, 'deadbeef', 0xdeadbeef],
    ['u32', -1, 'ffffffff', 4294967295],
    ['u32', 2 ** 32 + 5, '00000005', 5],
    ['i32', -5, 'fffffffb', -5],
    ['i32', 2 ** 31, '80000000', -(2 ** 31)],
    ['z12', -1, '0801', -1],
    ['z12', 3000, '07ff', 2047],
    ['z12', -3000, '0fff', -2047],
    ['z12', -0.4, '0000', 0],
    ['z12', 2.5, '0003', 3],
    ['z12', -2.5, '0802', -2],
    ['z12c', -1, '0ffe', -1],
    ['z12c', 3000, '07ff', 2047],
    ['z12c', -2047, '0800', -2047],
    ['z12c', -0.4, '0000', 0],
  ];
  for (const [type, value, written, read] of cases) {
    it(`${type} ${String(value)} is ${written} and reads ${read}`, () => {
      const fields = [['v', type]];
      const out = encode(fields, { v: value });
      assert.equal(hex(out), written);
      assert.deepEqual(decode(fields, out), { v: read });
    });
  }

  it('packed heights read their own words', () => {
    // z12 ignores bits 12..15; z12c reads a word with bit 15 set as signed.
    const words = [
      ['z12', 0xf801, -1],
      ['z12', 0x0800, 0],
      ['z12c', 0xfffb, -5],
      ['z12c', 0x8000, -32768],
      ['z12c', 0x0fff, 0],
      ['z12c', 0x07ff, 2047],
    ];
    for (const [type, word, value] of words) {
      const got = decode([['v', type]], bytes(word >> 8, word & 255)).v;
      assert.ok(Object.is(got, value), `${type} ${word.toString(16)} read ${got}, want ${value}`);
    }
  });

  it('refuses values that are not numbers, naming the field and the kind', () => {
    const cases = [
      [null, 'object'],
      [NaN, 'number'],
      [Infinity, 'number'],
      ['5', 'string'],
      [{}, 'object'],
      [10n, 'bigint'],
    ];
    for (const [value, kind] of cases) {
      assert.throws(
        () => encode([['level', 'u8']], { level: value }),
        protocolError(`field level: expected a number, got ${kind}`),
      );
    }
  });
});

describe('text fields', () => {
  const name = [['name', { str: 12 }]];

  it('str keeps 7 bits of each character and fills with zeros', () => {
    assert.equal(hex(encode(name, { name: '\u00c4b' })), '4462' + '00'.repeat(10));
    assert.equal(hex(encode(name, {})), '00'.repeat(12));
  });

  it('str writes 12 characters without a terminator and cuts a 13th', () => {
    assert.equal(hex(encode(name, { name: 'abcdefghijkl' })), hex(Buffer.from('abcdefghijkl')));
    assert.equal(hex(encode(name, { name: 'abcdefghijklm' })), hex(Buffer.from('abcdefghijkl')));
    assert.deepEqual(decode(name, Buffer.from('abcdefghijklm')), { name: 'abcdefghijkl' });
  });

  it('text has no terminator and zstr has one; both read the rest up to a zero', () => {
    const fields = [['n', 'u8'], ['t', 'text']];
    assert.equal(hex(encode(fields, { n: 1, t: 'hi\u00ff' })), '0168697f');
    assert.equal(hex(encode([['t', 'zstr']], { t: 'hi' })), '686900');
    assert.deepEqual(decode(fields, bytes(1, 0x68, 0x69, 0, 0x6a)), { n: 1, t: 'hi' });
    assert.deepEqual(decode([['t', 'zstr']], bytes()), { t: '' });
  });

  it('refuses text values that are not strings', () => {
    assert.throws(() => encode(name, { name: null }), protocolError('field name: expected a string, got object'));
    assert.throws(() => encode([['t', 'text']], { t: 5 }), protocolError('field t: expected a string, got number'));
  });
});

describe('bytes, pad and ignored properties', () => {
  it('bytes takes a byte array, cut or zero-filled to its width', () => {
    const fields = [['b', { bytes: 4 }]];
    assert.equal(hex(encode(fields, { b: bytes(1, 2, 3, 4, 5) })), '01020304');
    assert.equal(hex(encode(fields, { b: bytes(1) })), '01000000');
    // A plain list of byte values is taken as bytes; anything else is refused
    // rather than sent as zeros.
    assert.equal(hex(encode(fields, { b: [1, 2] })), '01020000');
    assert.equal(hex(encode(fields, {})), '00000000');
    for (const bad of [[1, 256], [-1], ['a'], 'abcd', 7, { 0: 1 }]) {
      assert.throws(() => encode(fields, { b: bad }), protocolError('field b: expected bytes'), JSON.stringify(bad));
    }
    assert.deepEqual(decode(fields, bytes(9, 8, 7, 6)), { b: bytes(9, 8, 7, 6) });
  });

  it('pad writes its fill byte and reads as nothing', () => {
    const fields = [['a', 'u8'], ['_p0', { pad: 2, fill: 255 }], ['_p1', { pad: 1 }], ['b', 'u8']];
    assert.equal(hex(encode(fields, { a: 1, b: 2, _p0: 7, other: 'x' })), '01ffff0002');
    assert.deepEqual(decode(fields, bytes(1, 5, 5, 5, 2)), { a: 1, b: 2 });
  });
});

describe('arrays and optional fields', () => {
  const twelve = [['id', 'u16'], ['_p0', { pad: 2 }], ['v', 'u32'], ['name', { str: 4 }]];

  it('a counted array writes missing records as zeros and reads exactly its count', () => {
    const fields = [['keys', { array: [['spell', 'u16']], count: 3 }]];
    assert.equal(hex(encode(fields, { keys: [{ spell: 5 }, null] })), '000500000000');
    assert.equal(hex(encode(fields, { keys: 'nope' })), '000000000000');
    assert.deepEqual(decode(fields, bytes(0, 5, 0, 0, 0, 7, 9)), {
      keys: [{ spell: 5 }, { spell: 0 }, { spell: 7 }],
    });
  });

  it('an open array reads whole records only and drops all-zero ones', () => {
    const fields = [['rows', { array: twelve, rest: true }]];
    const first = encode(twelve, { id: 1, v: 2, name: 'ab' });
    const data = new Uint8Array(30);
    data.set(first, 0);
    // Second record all zero, then 6 bytes that do not make a record.
    data.fill(7, 24);
    assert.deepEqual(decode(fields, data), { rows: [{ id: 1, v: 2, name: 'ab' }] });

    data.set(first, 12);
    assert.equal(decode(fields, data).rows.length, 2);
  });

  it('an open array pads to padTo with zero records but never truncates', () => {
    const fields = [['rows', { array: [['id', 'u8']], rest: true, padTo: 4 }]];
    assert.equal(hex(encode(fields, { rows: [{ id: 1 }, { id: 2 }] })), '01020000');
    assert.equal(hex(encode(fields, { rows: [1, 2, 3, 4, 5, 6].map((id) => ({ id })) })), '010203040506');
    assert.equal(hex(encode(fields, {})), '00000000');
    assert.deepEqual(decode(fields, bytes(1, 0, 2, 0)), { rows: [{ id: 1 }, { id: 2 }] });
  });

  it('an optional field is written only with a value and read only when bytes remain', () => {
    const fields = [['a', 'u8'], ['sync', { opt: [['realLevel', 'u8'], ['x', 'u16']] }]];
    assert.equal(hex(encode(fields, { a: 1 })), '01');
    assert.equal(hex(encode(fields, { a: 1, sync: null })), '01');
    assert.equal(hex(encode(fields, { a: 1, sync: { realLevel: 9 } })), '01090000');
    assert.deepEqual(decode(fields, bytes(1)), { a: 1, sync: null });
    assert.deepEqual(decode(fields, bytes(1, 9, 0, 3)), { a: 1, sync: { realLevel: 9, x: 3 } });
    assert.throws(() => decode(fields, bytes(1, 9)), protocolError('read past end: need 2 at 2, have 0'));
  });

  it('an array of records without a fixed size fails before writing any of it', () => {
    const bad = [['rows', { array: [['t', 'text']], rest: true }]];
    const w = new ByteWriter().u8(1);
    assert.throws(() => writeFields(w, bad, { rows: [{ t: 'x' }] }), protocolError('array rows needs fixed-size records'));
    assert.equal(w.length, 1);
    assert.throws(() => decode(bad, bytes(1)), protocolError('array rows needs fixed-size records'));
  });
});

describe('recordSize and minimumPayload', () => {
  const cases = [
    [[], 0, 0],
    [[['a', 'u8'], ['b', 'i16le'], ['c', 'z12c'], ['d', 'i32']], 9, 9],
    [[['s', { str: 12 }], ['b', { bytes: 3 }], ['_p0', { pad: 2, fill: 1 }]], 17, 17],
    [[['k', { array: [['a', 'u16'], ['b', { array: [['c', 'u8']], count: 3 }]], count: 4 }]], 20, 20],
    [[['a', 'u16'], ['t', 'text']], null, 2],
    [[['a', 'u16'], ['z', 'zstr']], null, 2],
    [[['a', 'u32'], ['rows', { array: [['x', 'u8']], rest: true }]], null, 4],
    [[['a', 'u8'], ['o', { opt: [['x', 'u8']] }]], null, 1],
    [[['k', { array: [['t', 'text']], count: 2 }], ['a', 'u8']], null, 0],
  ];
  for (const [fields, size, min] of cases) {
    it(`${JSON.stringify(fields)}: size ${size}, minimum ${min}`, () => {
      assert.equal(recordSize(fields), size);
      assert.equal(minimumPayload(fields), min);
    });
  }
});
