// Benchmark, not a test: one frame of the largest size delivered one byte per
// socket message, through FrameDecoder, against a hand-written reassembler
// that copies each byte once into a buffer of the frame's size, in one run
// with the two sides interleaved. A decoder that copies everything it holds
// on every push needs about a second here; the goal is a ratio of 2 or less.
//
//   node tests/bench/jsc.mjs tests/bench/frame_split.bench.mjs   (the app's engine)
//   node tests/bench/frame_split.bench.mjs                        (node's V8)
//
// The ratio (decoder time / hand-written time) comes last.

import { FrameDecoder, encodeServerFrame } from '../../web/src/app/protocol/frames.js';

const ROUNDS = 9;

const payload = new Uint8Array(65533);
for (let i = 0; i < payload.length; i++) payload[i] = (i * 31) & 255;
const frame = encodeServerFrame({ head: 4, func: 9, payload });
// Each byte in a buffer of its own, as a WebSocket hands messages over.
const pieces = Array.from(frame, (b) => Uint8Array.of(b).buffer);

function viaDecoder() {
  const decoder = new FrameDecoder();
  let got = null;
  const take = (bytes, start, end) => {
    got = bytes.subarray(start, end);
  };
  for (const piece of pieces) decoder.push(piece, take);
  return got;
}

function viaHand() {
  let first = -1;
  let buffer = null;
  let have = 0;
  let got = null;
  for (const piece of pieces) {
    const byte = new Uint8Array(piece)[0];
    if (buffer === null) {
      // The length is known with the second byte.
      if (first < 0) {
        first = byte;
        continue;
      }
      buffer = new Uint8Array(((first << 8) | byte) + 5);
      buffer[0] = first;
      buffer[1] = byte;
      have = 2;
      continue;
    }
    buffer[have++] = byte;
    if (have === buffer.length) got = buffer.subarray(5, have - 2);
  }
  return got;
}

function check(got) {
  if (got.length !== payload.length || !got.every((b, i) => b === payload[i])) throw new Error('wrong payload');
}

function timed(fn) {
  const start = performance.now();
  check(fn());
  return performance.now() - start;
}

function median(values) {
  const sorted = [...values].sort((x, y) => x - y);
  return sorted[sorted.length >> 1];
}

timed(viaDecoder);
timed(viaHand);
const decoder = [];
const hand = [];
for (let r = 0; r < ROUNDS; r++) {
  if (r % 2 === 0) {
    decoder.push(timed(viaDecoder));
    hand.push(timed(viaHand));
  } else {
    hand.push(timed(viaHand));
    decoder.push(timed(viaDecoder));
  }
}
const a = median(decoder);
const b = median(hand);
console.log(`${frame.length} bytes, one per push`);
console.log(`FrameDecoder: ${a.toFixed(2)} ms`);
console.log(`hand-written: ${b.toFixed(2)} ms`);
console.log(`ratio (decoder / hand-written): ${(a / b).toFixed(2)}`);
