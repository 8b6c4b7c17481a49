// Stand-ins for node: a Web Audio context that records what the engine asks
// of it (its clock moves only when the test moves it), timers on a fake
// clock, a document with just what `install` uses, and a fetch that serves
// "recordings" as small JSON descriptions the fake decoder turns into buffers.
import { answer, jsonAnswer } from '../../../engine/src/fixtures/fetch.js';

export class FakeParam {
  constructor(value = 0) {
    this.value = value;
    this.events = [];
  }

  setValueAtTime(v, t) {
    this.events.push(['set', v, t]);
    this.value = v;
  }

  setTargetAtTime(v, t, constant) {
    this.events.push(['target', v, t, constant]);
    this.value = v;
  }

  linearRampToValueAtTime(v, t) {
    this.events.push(['linear', v, t]);
    this.value = v;
  }

  exponentialRampToValueAtTime(v, t) {
    this.events.push(['exponential', v, t]);
    this.value = v;
  }

  cancelScheduledValues(t) {
    this.events.push(['cancel', t]);
  }
}

class FakeNode {
  constructor(ctx, kind) {
    this.ctx = ctx;
    this.kind = kind;
    this.outputs = [];
    ctx.nodes.push(this);
  }

  connect(node) {
    this.outputs.push(node);
    return node;
  }

  disconnect() {
    this.outputs = [];
    this.disconnected = true;
  }
}

export class FakeBuffer {
  constructor(channels, length, sampleRate, fill = () => 0.5) {
    this.numberOfChannels = channels;
    this.length = length;
    this.sampleRate = sampleRate;
    this.data = Array.from({ length: channels }, (_, c) => Float32Array.from({ length }, (_, i) => fill(c, i)));
  }

  get duration() {
    return this.length / this.sampleRate;
  }

  getChannelData(c) {
    return this.data[c];
  }
}

class FakeSource extends FakeNode {
  constructor(ctx) {
    super(ctx, 'source');
    this.buffer = null;
    this.loop = false;
    this.loopStart = 0;
    this.loopEnd = 0;
    this.playbackRate = new FakeParam(1);
    this.startedAt = undefined;
    this.stoppedAt = undefined;
  }

  start(when = 0, offset = 0) {
    this.startedAt = when;
    this.offset = offset;
    this.ctx.started.push(this);
  }

  stop(when = this.ctx.currentTime) {
    this.stoppedAt = when;
  }
}

// The recording a fetch answer stands for: its length, channel count and the
// one sample value of each channel (a number for all), as JSON text; anything
// else does not decode.
export const recording = ({ seconds = 1, channels = 1, value = 0.5 } = {}) => JSON.stringify({ seconds, channels, value });

export class FakeAudioContext {
  constructor({ state = 'running', sampleRate = 48000, resume = 'runs' } = {}) {
    this.state = state;
    this.sampleRate = sampleRate;
    this.currentTime = 0;
    this.nodes = [];
    this.started = [];
    this.decoded = 0;
    this.resumeMode = resume;
    this.resumeCalls = 0;
    this.listeners = [];
    this.destination = new FakeNode(this, 'destination');
  }

  addEventListener(type, fn) {
    if (type === 'statechange') this.listeners.push(fn);
  }

  setState(state) {
    this.state = state;
    for (const fn of this.listeners) fn();
  }

  // Like a browser's: without a user gesture a resume is refused.
  resume() {
    this.resumeCalls += 1;
    if (this.resumeMode === 'refused') return Promise.reject(new Error('not allowed'));
    return Promise.resolve().then(() => this.setState('running'));
  }

  suspend() {
    this.suspendCalls = (this.suspendCalls ?? 0) + 1;
    return Promise.resolve().then(() => this.setState('suspended'));
  }

  createGain() {
    const node = new FakeNode(this, 'gain');
    node.gain = new FakeParam(1);
    return node;
  }

  createStereoPanner() {
    const node = new FakeNode(this, 'panner');
    node.pan = new FakeParam(0);
    return node;
  }

  createDynamicsCompressor() {
    const node = new FakeNode(this, 'compressor');
    for (const name of ['threshold', 'knee', 'ratio', 'attack', 'release']) node[name] = new FakeParam(0);
    return node;
  }

  createBufferSource() {
    return new FakeSource(this);
  }

  createOscillator() {
    const node = new FakeSource(this);
    node.kind = 'oscillator';
    node.frequency = new FakeParam(440);
    return node;
  }

  createMediaElementSource(media) {
    const node = new FakeNode(this, 'media');
    node.media = media;
    return node;
  }

  createBuffer(channels, length, sampleRate) {
    return new FakeBuffer(channels, length, sampleRate, () => 0);
  }

  decodeAudioData(bytes) {
    return Promise.resolve().then(() => {
      const spec = JSON.parse(new TextDecoder().decode(bytes));
      this.decoded += 1;
      const frames = Math.round(spec.seconds * this.sampleRate);
      const value = spec.value;
      return new FakeBuffer(spec.channels, frames, this.sampleRate, (c) => (typeof value === 'number' ? value : value[c] ?? 0));
    });
  }
}

// Timers on a clock that moves only with `advance`.
export function fakeTimers() {
  let now = 0;
  let nextId = 1;
  const pending = new Map();
  return {
    setTimeout(fn, ms) {
      const id = nextId++;
      pending.set(id, { at: now + Math.max(0, ms), fn });
      return id;
    },
    clearTimeout(id) {
      pending.delete(id);
    },
    async advance(ms) {
      const end = now + ms;
      for (;;) {
        let due;
        for (const [id, t] of pending) if (t.at <= end && (!due || t.at < due[1].at)) due = [id, t];
        if (!due) break;
        pending.delete(due[0]);
        now = due[1].at;
        due[1].fn();
        await settle();
      }
      now = end;
    },
    get pending() {
      return pending.size;
    },
  };
}

// Lets every promise chain that can move on do so (no time passes).
export async function settle(rounds = 30) {
  for (let i = 0; i < rounds; i++) await new Promise((resolve) => setImmediate(resolve));
}

// A document with listeners, elements and a body.
export function fakeDocument() {
  const listeners = [];
  const doc = {
    body: { children: [], appendChild(el) { this.children.push(el); } },
    addEventListener(type, fn, options) {
      listeners.push({ type, fn, options });
    },
    createElement(tag) {
      return {
        tagName: tag.toUpperCase(),
        attributes: {},
        hidden: false,
        textContent: '',
        className: '',
        setAttribute(name, value) {
          this.attributes[name] = value;
        },
      };
    },
    dispatch(type, event = {}) {
      for (const l of listeners.filter((x) => x.type === type)) l.fn({ type, ...event });
    },
    listeners,
  };
  return doc;
}

// Serves the art lists and recordings: `files` maps a path to a JSON value,
// a recording text, a status number, an Error, an answer, or a function of
// the request giving one of these. Every request is recorded.
export function artFetch(files) {
  const requests = [];
  const fetch = async (url, init) => {
    requests.push({ url, init });
    const entry = files[url];
    const item = typeof entry === 'function' ? await entry(url, init) : entry;
    if (item === undefined) return answer(404, 'not found');
    if (item instanceof Error) throw item;
    if (typeof item === 'number') return answer(item, '');
    if (typeof item === 'string') return answer(200, item);
    if (typeof item.status === 'number') return item;
    return jsonAnswer(item);
  };
  fetch.requests = requests;
  fetch.count = (url) => requests.filter((r) => r.url === url).length;
  return fetch;
}

export const stamp = (n) => n.toString(16).padStart(12, '0');
