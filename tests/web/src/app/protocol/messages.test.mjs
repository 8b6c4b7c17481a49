import { describe, it } from 'node:test';
import assert from 'node:assert/strict';

import { ProtocolError } from '../../../../../web/src/app/protocol/codec.js';
import { clientMessages } from '../../../../../web/src/app/protocol/clientMessages.js';
import { serverMessages } from '../../../../../web/src/app/protocol/serverMessages.js';
import { FrameDecoder, encodeServerFrame } from '../../../../../web/src/app/protocol/frames.js';
import {
  decodeClientMessage,
  encodeMessage,
  encodeServerMessage,
  messageFrame,
  serverMessageFrame,
} from '../../../../../web/src/app/protocol/messages.js';
import { bytes, decodeFrame, decodeFrameRecord, hex, pushFrames, sampleMessage, seededRandom } from './fixtures.mjs';

function protocolError(text) {
  return (err) => err instanceof ProtocolError && err.message === text;
}

function ascii(text, width) {
  const out = new Uint8Array(width);
  for (let i = 0; i < Math.min(width, text.length); i++) out[i] = text.charCodeAt(i) & 127;
  return out;
}

function concat(...parts) {
  return Uint8Array.from(parts.flatMap((p) => [...p]));
}

function serverFrame(head, func, payload) {
  return { head, func, payload: Uint8Array.from(payload) };
}

describe('client messages on the wire', () => {
  it('heartbeat is the worked example frame', () => {
    assert.equal(hex(messageFrame({ type: 'heartbeat', time: 1000 }, 7)), '1b1b0004000700000000000b000003e87908');
    assert.deepEqual(encodeMessage({ type: 'requestAllPlayers' }), { func: 51, payload: bytes() });
  });

  it('enterWorld goes out with function code 3, never its alias', () => {
    const frame = messageFrame({ type: 'enterWorld', worldId: 255, team: 2, name: 'Aldric' }, 1);
    assert.equal(frame[11], 3);
    assert.equal(hex(frame.subarray(12, 28)), '0000ff02' + hex(ascii('Aldric', 12)));
    // A server that receives the alias reads the same message.
    const viaAlias = decodeClientMessage({ seq: 1, func: 184, payload: frame.subarray(12, 28) });
    assert.deepEqual(viaAlias, { type: 'enterWorld', worldId: 255, team: 2, name: 'Aldric' });
  });

  it('authenticate lays out version, password, serial and username', () => {
    const password = 'p\u00e4ss-word-much-too-long';
    const { func, payload } = encodeMessage({
      type: 'authenticate',
      version: bytes(0, 0, 2, 0),
      password,
      serial: 'web',
      username: 'mage',
    });
    assert.equal(func, 15);
    const want = concat(
      bytes(0),
      bytes(0, 0, 2, 0),
      ascii('pdss-word-much-too-l', 20),
      ascii('web', 32),
      new Uint8Array(18),
      ascii('mage', 20),
    );
    assert.equal(hex(payload), hex(want));
  });

  it('saveCharacter for a new character is 145 bytes, the record zero but name, class, model and level', () => {
    const { func, payload } = encodeMessage({
      type: 'saveCharacter',
      username: 'acct',
      slot: 3,
      name: 'Ysolde',
      class: 2,
      model: 1,
      level: 1,
    });
    assert.equal(func, 87);
    assert.equal(payload.length, 145);
    const want = new Uint8Array(145);
    want.set(ascii('acct', 20), 0);
    want[20] = 3;
    want.set(ascii('Ysolde', 20), 24); // the record starts after 3 filler bytes
    want[24 + 68] = 2; // class
    want[24 + 69] = 1; // level
    want[24 + 72] = 1; // model
    assert.equal(hex(payload), hex(want));
  });

  it('chat ends in its text without a terminator', () => {
    const { payload } = encodeMessage({ type: 'chat', target: -1, chatType: 2, text: '/sync 5 1' });
    assert.equal(hex(payload), '0000ffff02000000' + hex(Buffer.from('/sync 5 1')));
  });

  it('refuses unknown types and bad values without producing a frame', () => {
    assert.throws(() => encodeMessage({ type: 'teleport' }), protocolError('unknown client message teleport'));
    assert.throws(() => encodeMessage({ type: 'toString' }), protocolError('unknown client message toString'));
    assert.throws(() => messageFrame(null, 0), protocolError('unknown client message undefined'));
    assert.throws(() => encodeMessage({ type: Symbol('x') }), protocolError('unknown client message Symbol(x)'));
    assert.throws(
      () => messageFrame({ type: 'heartbeat', time: null }, 0),
      protocolError('field time: expected a number, got object'),
    );
  });
});

describe('server messages from the wire', () => {
  it('reads playerId little-endian', () => {
    const [frame] = pushFrames(new FrameDecoder(), bytes(0, 4, 0, 7, 128, 0x34, 0x12, 0, 0));
    assert.deepEqual(decodeFrame(frame), { type: 'playerId', playerId: 4660 });
  });

  it('reads a moveState with its head byte as id and its packed height', () => {
    const payload = [0x70, 3, 0x08, 0x05, 0x01, 0x00, 0xff, 0x38, 0x0f, 0xff, 0xa0, 0x10];
    assert.deepEqual(decodeFrameRecord(serverFrame(12, 1, payload)), {
      type: 'moveState',
      id: 12,
      status: 0x70,
      speed: 3,
      z: -5,
      x: 256,
      y: -200,
      direction: 4095,
      unknown: 0xa010,
    });
  });

  it('gives the head byte to casterId for spellImpact and to nothing for vitals', () => {
    const impact = decodeFrameRecord(serverFrame(77, 193, [0, 9, 2, 0, 0, 40, 0, 1, 0, 2, 0, 3, 5, 6]));
    assert.equal(impact.casterId, 77);
    assert.equal(impact.spellId, 40);
    const vitals = decodeFrameRecord(serverFrame(99, 192, new Array(16).fill(0)));
    assert.ok(!Object.values(vitals).includes(99));
    assert.deepEqual(Object.keys(vitals), ['type', ...serverMessages.vitals.fields.map(([name]) => name)]);
  });

  it('reads characterInSlot without a character as null and with one as a record', () => {
    const head = [...ascii('acct', 20), 4, 0, 0, 0];
    assert.equal(decodeFrameRecord(serverFrame(0, 85, head)).character, null);

    const record = new Uint8Array(120);
    record.set(ascii('Ysolde', 20));
    record[69] = 12; // level
    record[116] = 3; // opLevel
    const msg = decodeFrameRecord(serverFrame(0, 85, [...head, ...record]));
    assert.equal(msg.slot, 4);
    assert.equal(msg.character.name, 'Ysolde');
    assert.equal(msg.character.level, 12);
    assert.equal(msg.character.opLevel, 3);
    assert.equal(msg.character.spellKeys.length, 14);
  });

  it('drops the all-zero padding records of playerEnterLarge', () => {
    const records = new Uint8Array(210);
    for (const [slot, name] of [[0, 'Ann'], [4, 'Bo'], [9, 'Cy']]) {
      records.set(ascii(name, 12), slot * 21);
      records[slot * 21 + 13] = slot + 1; // playerId low byte
    }
    const msg = decodeFrameRecord(serverFrame(0, 52, records));
    assert.deepEqual(
      msg.players.map((p) => [p.name, p.playerId]),
      [['Ann', 1], ['Bo', 5], ['Cy', 10]],
    );
  });

  it('refuses a payload shorter than the message minimum', () => {
    assert.throws(
      () => decodeFrameRecord(serverFrame(0, 130, new Array(42).fill(0))),
      protocolError('loginConnected: payload 42 < 43'),
    );
    assert.throws(() => decodeFrameRecord(serverFrame(0, 1, [])), protocolError('moveState: payload 0 < 12'));
    assert.throws(() => decodeClientMessage({ seq: 0, func: 11, payload: bytes(1) }), protocolError('heartbeat: payload 1 < 4'));
  });

  it('refuses an unknown function code and decodes the frames after it', () => {
    const stream = concat(
      encodeServerFrame({ func: 9, payload: bytes(1, 2) }),
      encodeServerFrame({ func: 129, payload: bytes(0, 0, 1, 0) }),
    );
    const frames = pushFrames(new FrameDecoder(), stream);
    assert.equal(frames.length, 2);
    assert.throws(() => decodeFrame(frames[0]), protocolError('unknown server opcode 0x9'));
    assert.deepEqual(decodeFrame(frames[1]), { type: 'heartbeatReply', time: 256 });
    assert.throws(() => decodeFrameRecord(serverFrame(0, 0, [])), protocolError('unknown server opcode 0x0'));
    assert.throws(() => decodeClientMessage({ seq: 0, func: 0xfe, payload: bytes() }), protocolError('unknown client opcode 0xfe'));
  });

  it('reads each frame of one socket message within its own bytes', () => {
    // Fields that run to the end of the payload (text, an open array, an
    // optional part) stop at the frame's end, though more bytes follow it.
    const player = { name: 'Ann', playerId: 5, worldId: 1, team: 2, class: 3, level: 4, opLevel: 0, look: 1, skin: 2 };
    const join = { ...player, type: 'playerJoin', id: 8, mage: 1, tone: 2 };
    const messages = [
      { type: 'chat', from: 3, target: 0, chatType: 1, text: 'hi' },
      { type: 'playerEnterLarge', players: [player] },
      join,
      { type: 'chat', from: 4, target: 0, chatType: 1, text: 'ok' },
    ];
    // Trailer bytes that are not zero: the client ignores them, and a text
    // read past its frame would take them.
    const wire = messages.map((m) => serverMessageFrame(m).map((b, i, f) => (i >= f.length - 2 ? 0x41 : b)));
    const frames = pushFrames(new FrameDecoder(), concat(...wire));
    assert.deepEqual(frames.map(decodeFrame), [
      messages[0],
      messages[1],
      { ...join, sync: null },
      messages[3],
    ]);
  });

  it('ignores bytes after the last field', () => {
    assert.deepEqual(decodeFrameRecord(serverFrame(0, 129, [0, 0, 0, 5, 9, 9])), { type: 'heartbeatReply', time: 5 });
  });
});

describe('the server side', () => {
  it('puts the head field into the head byte and writes zero without one', () => {
    assert.deepEqual(encodeServerMessage({ type: 'playerLeave', id: 7, playerId: -2 }), {
      head: 7,
      func: 4,
      payload: bytes(0xff, 0xfe),
    });
    assert.equal(hex(serverMessageFrame({ type: 'arenaDeleted', arenaId: 3 })), '000300002403' + '0000');
    assert.throws(() => encodeServerMessage({ type: 'nope' }), protocolError('unknown server message nope'));
  });
});

describe('fuzzed input', () => {
  const serverOps = Object.values(serverMessages).map((e) => e.op);
  const clientOps = Object.values(clientMessages).map((e) => e.op);

  function expectMessageOrProtocolError(fn, what) {
    try {
      const message = fn();
      assert.equal(typeof message.type, 'string', what);
    } catch (err) {
      if (!(err instanceof ProtocolError)) {
        assert.fail(`${what}: ${err?.stack ?? err}`);
      }
    }
  }

  // Valid frames of random messages, then bytes flipped, inserted or cut.
  function mutatedStream(rng) {
    const types = Object.keys(serverMessages);
    const parts = [];
    for (let i = rng.int(1, 4); i > 0; i--) {
      const type = types[rng.int(0, types.length - 1)];
      parts.push(serverMessageFrame(sampleMessage(type, serverMessages[type], rng)));
    }
    let stream = [...concat(...parts)];
    for (let i = rng.int(0, 4); i > 0; i--) {
      const at = rng.int(0, stream.length);
      const kind = rng.int(0, 2);
      if (kind === 0 && at < stream.length) stream[at] = rng.int(0, 255);
      else if (kind === 1) stream.splice(at, 0, ...rng.bytes(rng.int(1, 8)));
      else stream.splice(at, rng.int(1, 8));
    }
    return Uint8Array.from(stream);
  }

  it('every input ends in messages or a ProtocolError', () => {
    const rng = seededRandom(20240611);
    for (let round = 0; round < 1500; round++) {
      const input = round % 3 === 0 ? rng.bytes(rng.int(0, 300)) : mutatedStream(rng);
      let decoder = new FrameDecoder();
      let at = 0;
      while (at < input.length) {
        const chunk = input.subarray(at, at + rng.int(1, 64));
        at += chunk.length;
        let frames = [];
        try {
          frames = pushFrames(decoder, chunk);
        } catch (err) {
          if (!(err instanceof ProtocolError)) assert.fail(`round ${round}: ${err.stack}`);
          // As the connection does: the broken stream is given up.
          decoder = new FrameDecoder();
        }
        // The decoder never holds more than one unfinished frame.
        assert.ok(decoder.buffered < 65540 + 64, `round ${round} holds ${decoder.buffered}`);
        for (const frame of frames) {
          expectMessageOrProtocolError(() => decodeFrame(frame), `round ${round}`);
        }
      }
    }
  });

  it('every payload of every function code decodes or fails with a ProtocolError', () => {
    const rng = seededRandom(7);
    for (let round = 0; round < 4000; round++) {
      const server = round % 2 === 0;
      const ops = server ? serverOps : clientOps;
      const func = rng() < 0.9 ? ops[rng.int(0, ops.length - 1)] : rng.int(0, 255);
      const payload = rng() < 0.3 ? new Uint8Array(rng.int(0, 700)) : rng.bytes(rng.int(0, 700));
      const frame = { head: rng.int(0, 255), seq: 0, func, payload };
      expectMessageOrProtocolError(
        () => (server ? decodeFrameRecord(frame) : decodeClientMessage(frame)),
        `round ${round} op ${func}`,
      );
    }
  });

  it('every kind of value given to the encoder gives a payload or a ProtocolError', () => {
    const rng = seededRandom(99);
    const odd = [null, undefined, NaN, -Infinity, 1e300, -0.5, true, '', 'x'.repeat(300), 5n, {}, [], [1, 2], bytes(1, 2, 3), () => 1, Symbol('s')];
    const types = Object.keys(clientMessages);
    for (let round = 0; round < 3000; round++) {
      const type = types[rng.int(0, types.length - 1)];
      const message = sampleMessage(type, clientMessages[type], rng);
      for (const key of Object.keys(message)) {
        if (rng() < (key === 'type' ? 0.05 : 0.3)) message[key] = odd[rng.int(0, odd.length - 1)];
      }
      try {
        const { payload } = encodeMessage(message);
        assert.ok(payload instanceof Uint8Array);
      } catch (err) {
        if (!(err instanceof ProtocolError)) assert.fail(`${type}: ${err.stack}`);
      }
    }
  });
});
