// The server messages' decoders written at build time against the table walk
// they stand in for: the kept module is what the writer makes from today's
// table, and every message of the table, sampled and fuzzed, decodes to the
// same record (same keys in the same order, same values) or fails alike.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { DECODERS_PATH, currentDecoders } from '../../../../../web/build/wireDecoders.mjs';
import { FrameDecoder } from '../../../../../web/src/app/protocol/frames.js';
import { serverMessageFrame } from '../../../../../web/src/app/protocol/messages.js';
import { decodeFrame, pushFrames } from './fixtures.mjs';
import { minimumPayload, payloadReader, readPayload } from '../../../../../web/src/app/protocol/codec.js';
import { serverDecoders } from '../../../../../web/src/app/protocol/serverDecoders.js';
import { serverMessages } from '../../../../../web/src/app/protocol/serverMessages.js';
import { sampleMessage, seededRandom } from './fixtures.mjs';

// What the table walk alone makes of a payload: the record, or the error's
// message.
function byTable(type, entry, head, bytes) {
  if (bytes.length < minimumPayload(entry.fields)) return { error: 'short' };
  const message = { type };
  if (entry.head !== undefined) message[entry.head] = head;
  try {
    return { record: readPayload(payloadReader(entry.fields), bytes, 0, bytes.length, message) };
  } catch (error) {
    return { error: error.message };
  }
}

// What the page's decoding makes of the same payload sent as a whole frame.
function byDecoder(entry, head, bytes) {
  const frame = new Uint8Array(bytes.length + 7);
  frame[0] = (bytes.length + 2) >> 8;
  frame[1] = (bytes.length + 2) & 255;
  frame[3] = head;
  frame[4] = entry.op;
  frame.set(bytes, 5);
  const [decoded] = pushFrames(new FrameDecoder(), frame);
  try {
    return { record: decodeFrame(decoded) };
  } catch (error) {
    return { error: /payload \d+ < \d+/.test(error.message) ? 'short' : error.message };
  }
}

function assertSame(type, table, decoder, what) {
  assert.deepEqual(decoder, table, `${type}: ${what}`);
  if (table.record) assert.deepEqual(Object.keys(decoder.record), Object.keys(table.record), `${type}: key order, ${what}`);
}

test('the kept decoders module is what the writer makes from the table today', async () => {
  assert.equal(readFileSync(DECODERS_PATH, 'utf8'), await currentDecoders());
});

test('the busy messages of a match have written decoders', () => {
  for (const type of ['moveState', 'moveStateShort', 'updateHealth', 'vitals', 'spellImpact', 'chat']) {
    assert.equal(typeof serverDecoders[serverMessages[type].op], 'function', type);
  }
});

test('every server message, sampled, decodes as the table walk decodes it', () => {
  const rng = seededRandom(7);
  for (const [type, entry] of Object.entries(serverMessages)) {
    for (let round = 0; round < 8; round++) {
      const message = sampleMessage(type, entry, rng);
      const frame = serverMessageFrame(message);
      const head = frame[3];
      const payload = frame.subarray(5, frame.length - 2);
      assertSame(type, byTable(type, entry, head, payload), byDecoder(entry, head, payload), `sample ${round}`);
    }
  }
});

test('fuzzed payloads of every length near each message size decode alike, or fail alike', () => {
  const rng = seededRandom(11);
  for (const [type, entry] of Object.entries(serverMessages)) {
    const least = minimumPayload(entry.fields);
    for (let round = 0; round < 24; round++) {
      // Short, exact and long payloads, some with zero runs that end texts
      // and look like the padding of open arrays.
      const length = Math.max(0, least + rng.int(-3, 40));
      const payload = rng.bytes(length);
      if (round % 3 === 0) payload.fill(0, rng.int(0, length), rng.int(0, length));
      const head = rng.int(0, 255);
      assertSame(type, byTable(type, entry, head, payload), byDecoder(entry, head, payload), `fuzz ${round}, ${length} bytes`);
    }
  }
});
