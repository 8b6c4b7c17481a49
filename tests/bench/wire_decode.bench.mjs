// Benchmark, not a test: server frames through FrameDecoder and the message
// decoders, as the page's connection reads them, against a hand-written
// DataView loop that builds the same records, in one
// run with the two sides interleaved. The stream is a busy match as the page
// receives it: moves, short moves with their byte field, health and vitals,
// impacts and chat lines, 1 to 16 frames per socket message, each message in
// its own ArrayBuffer as a WebSocket hands it over.
//
//   node tests/bench/jsc.mjs tests/bench/wire_decode.bench.mjs   (the app's engine)
//   node tests/bench/wire_decode.bench.mjs                        (node's V8)
//
// The desktop window runs the page in JavaScriptCore, so the goal, a ratio
// (codec time / hand-written time, the medians of the rounds) of 1.5 or
// less, holds there; that ratio comes last, the ratio of each side's fastest
// round just above it. The module uses nothing but
// console.log and performance.now, so that it runs in either engine.

import { FrameDecoder } from '../../web/src/app/protocol/frames.js';
import { decodeServerPayload, serverMessageFrame } from '../../web/src/app/protocol/messages.js';
import { seededRandom } from '../web/src/app/protocol/fixtures.mjs';

const MESSAGES = 4000;
const ROUNDS = 31;

function chatLine(rng) {
  const words = ['heal', 'me', 'north', 'shrine', 'gg', 'orb', 'left', 'wait', 'go', 'now', 'behind', 'you'];
  const parts = [];
  for (let i = rng.int(1, 12); i > 0; i--) parts.push(words[rng.int(0, words.length - 1)]);
  return parts.join(' ');
}

function serverMessage(rng) {
  const pick = rng();
  const id = rng.int(1, 40);
  if (pick < 0.5) {
    return {
      type: 'moveState', id, status: rng.int(0, 255), speed: rng.int(0, 9), z: rng.int(-500, 500),
      x: rng.int(-8000, 8000), y: rng.int(-8000, 8000), direction: rng.int(0, 4095), unknown: rng.int(0, 65535),
    };
  }
  if (pick < 0.62) return { type: 'moveStateShort', id, direction: rng.int(0, 4095), unknown: rng.bytes(6) };
  if (pick < 0.74) {
    return { type: 'updateHealth', attackerId: rng.int(0, 40), damage: rng.int(0, 255), power: rng.int(0, 255), hp: rng.int(-300, 300) };
  }
  if (pick < 0.84) {
    return {
      type: 'vitals', hp: rng.int(0, 300), maxHp: 300, mana: rng.int(0, 200), maxMana: 200,
      fatigue: rng.int(0, 100), maxFatigue: 100, flags: rng.int(0, 3), ley: rng.int(0, 9), respawnMs: 0,
    };
  }
  if (pick < 0.93) {
    return {
      type: 'spellImpact', casterId: id, group: rng.int(0, 999), index: rng.int(0, 9), spellId: rng.int(1, 90),
      x: rng.int(-8000, 8000), y: rng.int(-8000, 8000), z: rng.int(0, 900), targetId: rng.int(0, 40), kind: rng.int(0, 3),
    };
  }
  return { type: 'chat', from: id, target: rng.int(0, 40), chatType: rng.int(0, 4), text: chatLine(rng) };
}

// Socket messages of 1 to 16 frames, each in a buffer of its own.
function buildMessages(rng) {
  const out = [];
  let frames = 0;
  for (let m = 0; m < MESSAGES; m++) {
    const parts = [];
    for (let n = rng.int(1, 16); n > 0; n--) parts.push(serverMessageFrame(serverMessage(rng)));
    const bytes = new Uint8Array(parts.reduce((sum, p) => sum + p.length, 0));
    let at = 0;
    for (const p of parts) {
      bytes.set(p, at);
      at += p.length;
    }
    out.push(bytes.buffer);
    frames += parts.length;
  }
  return { messages: out, frames };
}

function viaCodec(messages, emit) {
  const decoder = new FrameDecoder();
  const take = (bytes, start, end) => emit(decodeServerPayload(bytes, start, end));
  for (const data of messages) decoder.push(data, take);
}

function text(bytes, from, to) {
  const zero = bytes.subarray(from, to).indexOf(0);
  return String.fromCharCode.apply(null, bytes.subarray(from, zero < 0 ? to : from + zero));
}

function need(size, least) {
  if (size < least) throw new Error(`payload ${size} < ${least}`);
}

// What a decoder written by hand for these six messages would do.
function viaDataView(messages, emit) {
  let held = null;
  for (const data of messages) {
    let bytes = new Uint8Array(data);
    if (held !== null) {
      const all = new Uint8Array(held.length + bytes.length);
      all.set(held);
      all.set(bytes, held.length);
      bytes = all;
    }
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const end = bytes.length;
    let at = 0;
    while (end - at >= 3) {
      // The same checks as the codec's: marker, length, each message's size.
      const length = view.getUint16(at);
      if (bytes[at + 2] !== 0) throw new Error(`bad marker at ${at}`);
      if (length < 2) throw new Error(`frame too short: ${length}`);
      if (end - at < length + 5) break;
      const head = bytes[at + 3];
      const func = bytes[at + 4];
      const p = at + 5;
      const size = length - 2;
      switch (func) {
        case 1: {
          need(size, 12);
          const word = view.getUint16(p + 2) & 0xfff;
          emit({
            type: 'moveState', id: head, status: bytes[p], speed: bytes[p + 1],
            z: word <= 2047 ? word : 2048 - word, x: view.getInt16(p + 4), y: view.getInt16(p + 6),
            direction: view.getUint16(p + 8), unknown: view.getUint16(p + 10),
          });
          break;
        }
        case 18:
          need(size, 8);
          emit({ type: 'moveStateShort', id: head, direction: view.getUint16(p), unknown: bytes.slice(p + 2, p + 8) });
          break;
        case 19:
          need(size, 6);
          emit({
            type: 'updateHealth', attackerId: bytes[p + 1], damage: bytes[p + 2], power: bytes[p + 3],
            hp: view.getInt16(p + 4, true),
          });
          break;
        case 192:
          need(size, 16);
          emit({
            type: 'vitals', hp: view.getUint16(p), maxHp: view.getUint16(p + 2), mana: view.getUint16(p + 4),
            maxMana: view.getUint16(p + 6), fatigue: view.getUint16(p + 8), maxFatigue: view.getUint16(p + 10),
            flags: bytes[p + 12], ley: bytes[p + 13], respawnMs: view.getUint16(p + 14),
          });
          break;
        case 193:
          need(size, 14);
          emit({
            type: 'spellImpact', casterId: head, group: view.getUint16(p), index: bytes[p + 2],
            spellId: view.getInt16(p + 4), x: view.getInt16(p + 6), y: view.getInt16(p + 8),
            z: view.getInt16(p + 10), targetId: bytes[p + 12], kind: bytes[p + 13],
          });
          break;
        case 7:
          need(size, 8);
          emit({
            type: 'chat', from: view.getInt16(p), target: view.getInt16(p + 2), chatType: bytes[p + 4],
            text: text(bytes, p + 8, at + 3 + length),
          });
          break;
        default:
          throw new Error(`no hand-written reader for ${func}`);
      }
      at += length + 5;
    }
    held = at < end ? bytes.slice(at) : null;
  }
}

// Records of numbers, texts, byte arrays and lists of such records.
function same(a, b) {
  if (a === b) return true;
  if (a instanceof Uint8Array && b instanceof Uint8Array) return a.length === b.length && a.every((x, i) => x === b[i]);
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((x, i) => same(x, b[i]));
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') return false;
  if (Object.getPrototypeOf(a) !== Object.getPrototypeOf(b)) return false;
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((k) => Object.hasOwn(b, k) && same(a[k], b[k]));
}

// Both sides must build the same records before their speed means anything.
function checkSame(messages) {
  const a = [];
  const b = [];
  viaCodec(messages, (m) => a.push(m));
  viaDataView(messages, (m) => b.push(m));
  if (a.length !== b.length) throw new Error(`${a.length} records against ${b.length}`);
  a.forEach((record, i) => {
    if (!same(record, b[i])) throw new Error(`record ${i} differs: ${JSON.stringify(record)} against ${JSON.stringify(b[i])}`);
  });
  return a.length;
}

// The records go somewhere, so neither side can skip building them: kept a
// while, as the page's listeners keep them. Reading a field alone is not
// enough: once JavaScriptCore's top tier inlines such a sink into the
// hand-written loop, it no longer builds the records at all (it sinks their
// allocation), while the codec's records, built behind its table of
// decoders, are still made; how soon that tier arrives decided which of
// two groups a run fell in.
const KEPT = 64;
const kept = new Array(KEPT).fill(null);
let sink = 0;
const emit = (m) => {
  kept[sink & (KEPT - 1)] = m;
  sink += 1;
};

function timed(fn, messages) {
  const start = performance.now();
  fn(messages, emit);
  return performance.now() - start;
}

function median(values) {
  const sorted = [...values].sort((x, y) => x - y);
  return sorted[sorted.length >> 1];
}

const { messages, frames } = buildMessages(seededRandom(19));
if (checkSame(messages) !== frames) throw new Error('not every frame was decoded');
// Warm both sides up, then alternate which one runs first.
for (let i = 0; i < 5; i++) {
  timed(viaCodec, messages);
  timed(viaDataView, messages);
}
const codec = [];
const plain = [];
for (let r = 0; r < ROUNDS; r++) {
  if (r % 2 === 0) {
    codec.push(timed(viaCodec, messages));
    plain.push(timed(viaDataView, messages));
  } else {
    plain.push(timed(viaDataView, messages));
    codec.push(timed(viaCodec, messages));
  }
}
if (sink === 0) throw new Error('nothing decoded');
const rate = (ms) => Math.round((frames / ms) * 1000).toLocaleString('en');
console.log(`server frames through FrameDecoder and the message decoders, as the page's connection reads them, against a hand-written DataView loop: ${frames} frames in ${messages.length} socket messages, ${ROUNDS} rounds`);
for (const [name, times] of [['codec:       ', codec], ['hand-written:', plain]]) {
  const [fastest, middle] = [Math.min(...times), median(times)];
  console.log(`${name} fastest ${fastest.toFixed(2)} ms (${rate(fastest)} frames/s), median ${middle.toFixed(2)} ms`);
}
// A round lasts a few milliseconds, so on a busy machine the medians also
// measure how often other work took the processor from either side; other
// work only ever slows a round down, so the fastest rounds, shown beside
// them, measure the code alone.
console.log(`ratio of the fastest rounds: ${(Math.min(...codec) / Math.min(...plain)).toFixed(2)}`);
const ratio = median(codec) / median(plain);
console.log(`ratio (codec / hand-written, medians of the rounds): ${ratio.toFixed(2)} (goal 1.5${ratio <= 1.5 ? '' : ', MISSED'})`);
