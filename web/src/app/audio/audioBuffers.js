// Sample work on decoded audio buffers (anything with `numberOfChannels`,
// `length`, `sampleRate`, `duration` and `getChannelData`).

const SILENCE = 0.0001;
// MP3 encoders put this much padding (at 44,100 Hz) before the first sample.
const MP3_LEAD_FRAMES = 1105;
const MP3_LEAD_RATE = 44100;

// From the first to just after the last frame where any channel is heard,
// in seconds; the whole buffer when all of it is silent.
export function soundingSpan(buffer) {
  let first = buffer.length;
  let last = -1;
  for (let c = 0; c < buffer.numberOfChannels; c++) {
    const data = buffer.getChannelData(c);
    for (let i = 0; i < first; i++) {
      if (Math.abs(data[i]) > SILENCE) {
        first = i;
        break;
      }
    }
    for (let i = data.length - 1; i > last; i--) {
      if (Math.abs(data[i]) > SILENCE) {
        last = i;
        break;
      }
    }
  }
  if (last < 0) return [0, buffer.duration];
  return [first / buffer.sampleRate, (last + 1) / buffer.sampleRate];
}

// The given [start, end] when it fits the buffer, else the sounding span.
export function loopRegion(buffer, region) {
  if (Array.isArray(region) && region.length === 2 && region[1] <= buffer.duration + 0.001) return [region[0], region[1]];
  return soundingSpan(buffer);
}

// Bakes a gain into every sample, once, so playing needs no extra node.
export function scaleSamples(buffer, gain) {
  for (let c = 0; c < buffer.numberOfChannels; c++) {
    const data = buffer.getChannelData(c);
    for (let i = 0; i < data.length; i++) data[i] *= gain;
  }
  return buffer;
}

// Which frames of a decoded music part to use: `expected` frames at the
// context's `sampleRate` (fewer when the buffer is shorter). A decoded MP3
// longer than expected starts after its encoder padding.
export function partFrames(buffer, expected, fromMp3, sampleRate) {
  let offset = 0;
  if (fromMp3 && buffer.length > expected) {
    offset = Math.min(buffer.length - expected, Math.round((MP3_LEAD_FRAMES * sampleRate) / MP3_LEAD_RATE));
  }
  return { offset, length: Math.min(expected, buffer.length - offset) };
}

// One buffer of an intro (or none) followed by a loop; each part is
// {buffer, offset, length}. A part with fewer channels repeats its last one.
export function joinParts(createBuffer, intro, loop) {
  const channels = Math.max(intro ? intro.buffer.numberOfChannels : 1, loop.buffer.numberOfChannels);
  const introLength = intro ? intro.length : 0;
  const out = createBuffer(channels, introLength + loop.length);
  for (let c = 0; c < channels; c++) {
    const target = out.getChannelData(c);
    let at = 0;
    for (const part of intro ? [intro, loop] : [loop]) {
      const source = part.buffer.getChannelData(Math.min(c, part.buffer.numberOfChannels - 1));
      target.set(source.subarray(part.offset, part.offset + part.length), at);
      at += part.length;
    }
  }
  return { buffer: out, loopStart: introLength };
}
