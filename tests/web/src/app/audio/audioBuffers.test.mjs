// Sample work on decoded buffers: loop regions, baked gains, music parts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { joinParts, loopRegion, partFrames, scaleSamples, soundingSpan } from '../../../../../web/src/app/audio/audioBuffers.js';
import { FakeBuffer } from './fakeAudio.mjs';

// A buffer of `length` frames at 100 frames a second; `sound` picks the frames that are heard per channel.
const buffer = (channels, length, sound) => new FakeBuffer(channels, length, 100, (c, i) => (sound(c, i) ? 0.5 : 0.00005));

test('the sounding span runs from the first to just after the last heard frame of any channel', () => {
  assert.deepEqual(soundingSpan(buffer(1, 100, (c, i) => i >= 10 && i <= 89)), [0.1, 0.9]);
  assert.deepEqual(soundingSpan(buffer(2, 100, (c, i) => (c === 0 ? i === 30 : i === 5 || i === 60))), [0.05, 0.61]);
  assert.deepEqual(soundingSpan(buffer(1, 100, () => false)), [0, 1], 'silence: the whole buffer');
  assert.deepEqual(soundingSpan(new FakeBuffer(1, 10, 100, () => -0.2)), [0, 0.1], 'negative samples are heard');
});

test('a given loop region is used when it fits the buffer, else the sounding span', () => {
  const b = buffer(1, 100, (c, i) => i >= 20);
  assert.deepEqual(loopRegion(b, [0.1, 1.0005]), [0.1, 1.0005]);
  assert.deepEqual(loopRegion(b, [0.1, 1.002]), [0.2, 1]);
  assert.deepEqual(loopRegion(b, undefined), [0.2, 1]);
});

test('a gain is baked into every sample of every channel', () => {
  const b = new FakeBuffer(2, 3, 100, (c, i) => (c + 1) * 0.1 * (i + 1));
  scaleSamples(b, 2);
  assert.deepEqual([...b.getChannelData(1)].map((v) => Math.round(v * 100) / 100), [0.4, 0.8, 1.2]);
});

test('music parts: the expected length, an MP3\'s lead skipped, shorter buffers used whole', () => {
  const cases = [
    // frames, expected, from MP3, sample rate → offset, length
    [50000, 44100, true, 44100, 1105, 44100],
    [44200, 44100, true, 44100, 100, 44100],
    [52000, 48000, true, 48000, 1203, 48000],
    [50000, 44100, false, 44100, 0, 44100],
    [40000, 44100, true, 44100, 0, 40000],
  ];
  for (const [frames, expected, mp3, rate, offset, length] of cases) {
    assert.deepEqual(partFrames({ length: frames }, expected, mp3, rate), { offset, length }, `${frames} ${mp3}`);
  }
});

test('an intro and a loop join into one buffer; a part with fewer channels repeats its last', () => {
  const intro = { buffer: new FakeBuffer(1, 5, 100, (c, i) => i + 1), offset: 1, length: 3 };
  const loop = { buffer: new FakeBuffer(2, 4, 100, (c, i) => (c + 1) * 10 + i), offset: 0, length: 4 };
  const made = [];
  const create = (channels, length) => {
    made.push([channels, length]);
    return new FakeBuffer(channels, length, 100, () => 0);
  };
  const joined = joinParts(create, intro, loop);
  assert.deepEqual(made, [[2, 7]]);
  assert.equal(joined.loopStart, 3);
  assert.deepEqual([...joined.buffer.getChannelData(0)], [2, 3, 4, 10, 11, 12, 13]);
  assert.deepEqual([...joined.buffer.getChannelData(1)], [2, 3, 4, 20, 21, 22, 23]);
  const alone = joinParts(create, undefined, { buffer: new FakeBuffer(1, 2, 100, () => 1), offset: 0, length: 2 });
  assert.deepEqual([alone.loopStart, alone.buffer.numberOfChannels], [0, 1]);
});
