import { describe, it } from 'node:test';
import assert from 'node:assert/strict';

import { ProtocolError } from '../../../../../web/src/app/protocol/codec.js';
import {
  ClientFrameDecoder,
  FrameDecoder,
  SequenceCounter,
  encodeFrame,
  encodeServerFrame,
  frameChecksum,
} from '../../../../../web/src/app/protocol/frames.js';
import { bytes, hex } from './fixtures.mjs';

function protocolError(text) {
  return (err) => err instanceof ProtocolError && err.message === text;
}

// A server frame written out by hand: length, marker, head, function code,
// payload, two trailer bytes.
function serverFrame(head, func, ...payload) {
  const length = payload.length + 2;
  return bytes(length >> 8, length & 255, 0, head, func, ...payload, 0xaa, 0xbb);
}

function concat(...parts) {
  return Uint8Array.from(parts.flatMap((p) => [...p]));
}

// The frames of one push as {head, func, payload} records, each payload a
// view of the bytes the decoder handed over.
function pushed(decoder, data) {
  const frames = [];
  decoder.push(data, (b, start, end) => frames.push({ head: b[start - 2], func: b[start - 1], payload: b.subarray(start, end) }));
  return frames;
}

describe('client frames', () => {
  it('match the two worked checksum examples byte for byte', () => {
    const allPlayers = encodeFrame({ seq: 0, func: 51, payload: bytes() });
    assert.equal(hex(allPlayers), '1b1b00000000000000000033b29d');
    assert.equal(frameChecksum(allPlayers), 0xb29d);

    const heartbeat = encodeFrame({ seq: 7, func: 11, payload: bytes(0, 0, 3, 0xe8) });
    assert.equal(hex(heartbeat), '1b1b0004000700000000000b000003e87908');
    assert.equal(frameChecksum(heartbeat), 0x7908);
  });

  it('take the low 16 bits of the sequence number and refuse an oversized payload', () => {
    const frame = encodeFrame({ seq: 0x12345, func: 300, payload: bytes(1) });
    assert.equal(hex(frame.subarray(0, 12)), '1b1b0001234500000000002c');

    assert.equal(encodeFrame({ seq: 0, func: 1, payload: new Uint8Array(65521) }).length, 65535);
    assert.throws(
      () => encodeFrame({ seq: 0, func: 1, payload: new Uint8Array(65522) }),
      protocolError('payload too long: 65522'),
    );
  });
});

describe('SequenceCounter', () => {
  it('peeks without advancing and wraps from 9999 to 0', () => {
    const counter = new SequenceCounter();
    assert.equal(counter.peek(), 0);
    assert.equal(counter.peek(), 0);
    assert.equal(counter.take(), 0);
    assert.equal(counter.take(), 1);
    counter.next = 9998;
    assert.deepEqual([counter.take(), counter.take(), counter.take()], [9998, 9999, 0]);
    assert.equal(counter.peek(), 1);
  });
});

describe('FrameDecoder', () => {
  const frames = [
    serverFrame(3, 128, 0x34, 0x12),
    serverFrame(0, 131),
    serverFrame(250, 7, 0, 0, 0, 0, 1, 0, 0, 0, 0x68, 0x69),
  ];
  const decoded = [
    { head: 3, func: 128, payload: bytes(0x34, 0x12) },
    { head: 0, func: 131, payload: bytes() },
    { head: 250, func: 7, payload: bytes(0, 0, 0, 0, 1, 0, 0, 0, 0x68, 0x69) },
  ];
  const stream = concat(...frames);

  it('returns several frames of one chunk in order', () => {
    const decoder = new FrameDecoder();
    assert.deepEqual(pushed(decoder, stream), decoded);
    assert.equal(decoder.buffered, 0);
  });

  it('reassembles the stream split at every byte position', () => {
    for (let cut = 0; cut <= stream.length; cut++) {
      const decoder = new FrameDecoder();
      const got = [...pushed(decoder, stream.slice(0, cut)), ...pushed(decoder, stream.slice(cut))];
      assert.deepEqual(got, decoded, `split at ${cut}`);
      assert.equal(decoder.buffered, 0);
    }
  });

  it('yields nothing until the last byte of a frame arrives byte by byte', () => {
    const decoder = new FrameDecoder();
    const frame = frames[2];
    for (let i = 0; i < frame.length - 1; i++) {
      assert.deepEqual(pushed(decoder, frame.subarray(i, i + 1)), [], `byte ${i}`);
      assert.equal(decoder.buffered, i + 1);
    }
    assert.deepEqual(pushed(decoder, frame.subarray(frame.length - 1)), [decoded[2]]);
  });

  it('accepts an ArrayBuffer', () => {
    const decoder = new FrameDecoder();
    const chunk = stream.slice(0, frames[0].length + 3);
    assert.deepEqual(pushed(decoder, chunk.buffer), decoded.slice(0, 1));
    assert.deepEqual(pushed(decoder, stream.slice(frames[0].length + 3).buffer), decoded.slice(1));
  });

  it('hands out payloads that later pushes cannot change', () => {
    // Two frames of one size, each split in two: both are put together in
    // held bytes, so a decoder that reused its held buffer for the second
    // would overwrite the first one's payload.
    const one = serverFrame(1, 7, 1, 2, 3, 4, 5, 6);
    const two = serverFrame(2, 7, 9, 9, 9, 9, 9, 9);
    const decoder = new FrameDecoder();
    const got = [];
    for (const frame of [one, two]) {
      for (const cut of [1, 4]) got.push(...pushed(decoder, frame.slice(0, cut)), ...pushed(decoder, frame.slice(cut)));
    }
    assert.deepEqual(got.map((f) => [f.head, [...f.payload]]), [
      [1, [1, 2, 3, 4, 5, 6]], [1, [1, 2, 3, 4, 5, 6]], [2, [9, 9, 9, 9, 9, 9]], [2, [9, 9, 9, 9, 9, 9]],
    ]);
  });

  it('puts a frame of the largest size together from single bytes', () => {
    const payload = Uint8Array.from({ length: 65533 }, (_, i) => (i * 31) & 255);
    const frame = encodeServerFrame({ head: 4, func: 9, payload });
    const decoder = new FrameDecoder();
    let got = [];
    let at = 0;
    while (got.length === 0 && at < frame.length) got = pushed(decoder, frame.subarray(at, ++at));
    assert.equal(at, frame.length, 'nothing before the last byte');
    assert.equal(decoder.buffered, 0);
    assert.equal(got.length, 1);
    assert.deepEqual([got[0].head, got[0].func], [4, 9]);
    assert.deepEqual(got[0].payload, payload);
  });

  it('fails on a bad marker as soon as three bytes are there', () => {
    assert.throws(() => pushed(new FrameDecoder(), bytes(0, 5, 1)), protocolError('bad server frame marker at 0'));
    // The offset counts from the start of the held bytes plus the new ones.
    const decoder = new FrameDecoder();
    pushed(decoder, frames[0].subarray(0, 4));
    assert.throws(() => pushed(decoder, concat(frames[0].subarray(4), bytes(0, 2, 9))), protocolError('bad server frame marker at 9'));
  });

  it('fails on a length below 2 and takes a length of 2 as an empty payload', () => {
    assert.throws(() => pushed(new FrameDecoder(), bytes(0, 1, 0)), protocolError('server frame too short: 1'));
    assert.throws(() => pushed(new FrameDecoder(), bytes(0, 0, 0, 1, 2)), protocolError('server frame too short: 0'));
    assert.deepEqual(pushed(new FrameDecoder(), bytes(0, 2, 0, 1, 2, 0, 0)), [{ head: 1, func: 2, payload: bytes() }]);
  });

  it('keeps the held bytes of before a failing push', () => {
    const decoder = new FrameDecoder();
    pushed(decoder, frames[0].subarray(0, 4));
    assert.throws(() => pushed(decoder, concat(frames[0].subarray(4), bytes(0, 2, 7))), ProtocolError);
    assert.equal(decoder.buffered, 4);
    assert.deepEqual(pushed(decoder, frames[0].subarray(4)), [decoded[0]]);
  });
});

describe('server side of the wire', () => {
  it('encodeServerFrame writes the server layout that FrameDecoder reads', () => {
    const frame = encodeServerFrame({ head: 9, func: 192, payload: bytes(1, 2, 3) });
    assert.equal(hex(frame), '000500' + '09c0' + '010203' + '0000');
    assert.deepEqual(pushed(new FrameDecoder(), frame), [{ head: 9, func: 192, payload: bytes(1, 2, 3) }]);
    assert.equal(encodeServerFrame({ func: 1, payload: new Uint8Array(65533) }).length, 65540);
    assert.throws(() => encodeServerFrame({ func: 1, payload: new Uint8Array(65534) }), protocolError('payload too long: 65534'));
  });

  it('ClientFrameDecoder reassembles client frames split anywhere', () => {
    const stream = concat(
      encodeFrame({ seq: 9999, func: 11, payload: bytes(0, 0, 3, 0xe8) }),
      encodeFrame({ seq: 0, func: 51, payload: bytes() }),
    );
    const want = [
      { seq: 9999, func: 11, payload: bytes(0, 0, 3, 0xe8) },
      { seq: 0, func: 51, payload: bytes() },
    ];
    for (let cut = 0; cut <= stream.length; cut++) {
      const decoder = new ClientFrameDecoder();
      assert.deepEqual([...decoder.push(stream.slice(0, cut)), ...decoder.push(stream.slice(cut))], want);
      assert.equal(decoder.buffered, 0);
    }
  });

  it('ClientFrameDecoder refuses a bad start byte or checksum', () => {
    const good = encodeFrame({ seq: 1, func: 11, payload: bytes(0, 0, 0, 1) });
    assert.throws(() => new ClientFrameDecoder().push(bytes(0x1b, 0x1c)), protocolError('bad client frame start at 0'));
    const corrupt = good.slice();
    corrupt[13] ^= 1;
    assert.throws(() => new ClientFrameDecoder().push(concat(good, corrupt)), protocolError('bad client frame checksum at 18'));
  });
});
