// Benchmark, not a test: server frames decoded per second by FrameDecoder and
// decodeMessage, against a hand-written DataView loop over the same bytes in
// the same run.
//
//   node tests/web/src/app/protocol/decode.bench.mjs

import { performance } from 'node:perf_hooks';

import { FrameDecoder } from '../../../../../web/src/app/protocol/frames.js';
import { decodeMessage, serverMessageFrame } from '../../../../../web/src/app/protocol/messages.js';
import { seededRandom } from './fixtures.mjs';

const FRAMES = 20000;
const CHUNK = 4096;
const ROUNDS = 5;

// The messages of a busy match: mostly moves, then vitals, impacts and kills.
function buildStream(rng) {
  const frames = [];
  for (let i = 0; i < FRAMES; i++) {
    const pick = rng();
    if (pick < 0.7) {
      frames.push(serverMessageFrame({
        type: 'moveState', id: rng.int(1, 40), status: rng.int(0, 255), speed: rng.int(0, 9),
        z: rng.int(-500, 500), x: rng.int(-8000, 8000), y: rng.int(-8000, 8000),
        direction: rng.int(0, 4095), unknown: rng.int(0, 65535),
      }));
    } else if (pick < 0.85) {
      frames.push(serverMessageFrame({
        type: 'vitals', hp: rng.int(0, 300), maxHp: 300, mana: rng.int(0, 200), maxMana: 200,
        fatigue: rng.int(0, 100), maxFatigue: 100, flags: rng.int(0, 3), ley: 0, respawnMs: 0,
      }));
    } else if (pick < 0.97) {
      frames.push(serverMessageFrame({
        type: 'spellImpact', casterId: rng.int(1, 40), group: rng.int(0, 999), index: rng.int(0, 9),
        spellId: rng.int(1, 90), x: rng.int(-8000, 8000), y: rng.int(-8000, 8000), z: rng.int(0, 900),
        targetId: rng.int(0, 40), kind: rng.int(0, 3),
      }));
    } else {
      frames.push(serverMessageFrame({
        type: 'kill', victimId: rng.int(1, 40), killerId: rng.int(1, 40), spellId: rng.int(1, 90), cause: 1,
      }));
    }
  }
  const total = frames.reduce((n, f) => n + f.length, 0);
  const stream = new Uint8Array(total);
  let at = 0;
  for (const f of frames) {
    stream.set(f, at);
    at += f.length;
  }
  return stream;
}

function chunks(stream) {
  const out = [];
  for (let at = 0; at < stream.length; at += CHUNK) out.push(stream.slice(at, at + CHUNK));
  return out;
}

// Decoded messages land here so that neither loop can skip building them.
let sink = null;

function viaCodec(parts) {
  const decoder = new FrameDecoder();
  let count = 0;
  for (const part of parts) {
    for (const frame of decoder.push(part)) {
      sink = decodeMessage(frame);
      count++;
    }
  }
  return count;
}

// What a decoder written by hand for these four messages would do.
function viaDataView(parts) {
  let held = new Uint8Array(0);
  let count = 0;
  for (const part of parts) {
    const bytes = new Uint8Array(held.length + part.length);
    bytes.set(held);
    bytes.set(part, held.length);
    const view = new DataView(bytes.buffer);
    let at = 0;
    while (bytes.length - at >= 5) {
      const length = view.getUint16(at);
      if (bytes.length - at < length + 5) break;
      const head = bytes[at + 3];
      const func = bytes[at + 4];
      const p = at + 5;
      let message;
      if (func === 1) {
        const word = view.getUint16(p + 2) & 0xfff;
        message = {
          type: 'moveState', id: head, status: bytes[p], speed: bytes[p + 1],
          z: word <= 2047 ? word : 2048 - word, x: view.getInt16(p + 4), y: view.getInt16(p + 6),
          direction: view.getUint16(p + 8), unknown: view.getUint16(p + 10),
        };
      } else if (func === 192) {
        message = {
          type: 'vitals', hp: view.getUint16(p), maxHp: view.getUint16(p + 2), mana: view.getUint16(p + 4),
          maxMana: view.getUint16(p + 6), fatigue: view.getUint16(p + 8), maxFatigue: view.getUint16(p + 10),
          flags: bytes[p + 12], ley: bytes[p + 13], respawnMs: view.getUint16(p + 14),
        };
      } else if (func === 193) {
        message = {
          type: 'spellImpact', casterId: head, group: view.getUint16(p), index: bytes[p + 2],
          spellId: view.getInt16(p + 4), x: view.getInt16(p + 6), y: view.getInt16(p + 8),
          z: view.getInt16(p + 10), targetId: bytes[p + 12], kind: bytes[p + 13],
        };
      } else {
        message = {
          type: 'kill', victimId: bytes[p], killerId: bytes[p + 1], spellId: view.getInt16(p + 2), cause: bytes[p + 4],
        };
      }
      sink = message;
      count++;
      at += length + 5;
    }
    held = bytes.slice(at);
  }
  return count;
}

function measure(fn, parts) {
  fn(parts); // warm-up
  let best = Infinity;
  for (let r = 0; r < ROUNDS; r++) {
    const start = performance.now();
    const count = fn(parts);
    const ms = performance.now() - start;
    if (count !== FRAMES) throw new Error(`decoded ${count} of ${FRAMES} frames`);
    best = Math.min(best, ms);
  }
  return (FRAMES / best) * 1000;
}

const parts = chunks(buildStream(seededRandom(1)));
const codec = measure(viaCodec, parts);
const plain = measure(viaDataView, parts);
const fmt = (n) => Math.round(n).toLocaleString('en');
console.log(`codec:    ${fmt(codec)} frames/s`);
console.log(`DataView: ${fmt(plain)} frames/s`);
if (sink === null) throw new Error('nothing decoded');
console.log(`ratio (codec / DataView): ${(codec / plain).toFixed(2)}`);
