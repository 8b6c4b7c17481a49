// Benchmark, not a test: drawing 64 remote bodies, as the arena does every
// frame, against the plainest way to do it, all in one run with the two
// workloads interleaved:
//   RemoteMotion  a second of play at 60 frames a second: every body sends a
//                 move every 66 ms (with a little jitter) through `push`;
//                 each frame runs `frame` once and `sample` for every body
//   linear        the same moves kept as each body's last two snapshots; each
//                 frame places every body by linear interpolation between them
// Both keep what they draw by player id, as the arena controller does, and
// both take the moves that arrived before each frame.
//
//   node tests/bench/jsc.mjs tests/bench/remoteMotion.bench.mjs   (the app's engine)
//   node tests/bench/remoteMotion.bench.mjs                        (node's V8)
//
// Goal: RemoteMotion takes at most 4 times as long as linear. Each workload
// counts its fastest round: other work on the machine only ever slows a round
// down. The ratio comes last. Uses nothing but console.log and
// performance.now, so that it runs in either engine.

import { measureInterleaved, printRates } from './interleaved.mjs';
import { RemoteMotion } from '../../web/engine/src/rules/remoteMotion.js';

const ROUNDS = 31;
const BODIES = 64;
const FRAMES = 60;
const FRAME_MS = 1000 / 60;
const SEND_MS = 66;
const GOAL = 4;

// A fixed jitter pattern, the same for both workloads.
const JITTER = [0, 3, 11, 1, 0, 7, 2, 0, 14, 4];
const pathX = (id, t) => 100 + id * 40 + 0.15 * t;
const pathY = (id, t) => 200 + 80 * Math.sin(t / 700 + id);

// Moves due in (from, to] of server time, for every body: calls `send`.
function sendDue(from, to, send) {
  const first = Math.floor(from / SEND_MS) + 1;
  for (let k = first; k * SEND_MS <= to; k++) {
    const t = k * SEND_MS;
    for (let id = 0; id < BODIES; id++) send(id, t, JITTER[(k + id) % JITTER.length]);
  }
}

function remoteMotionWorkload() {
  const m = new RemoteMotion();
  m.configure({ enabled: true });
  const shown = new Map();
  const offset = 10000;
  let clock = 0;
  let sink = 0;
  return {
    name: 'RemoteMotion',
    calls: FRAMES * BODIES,
    times: [],
    get sink() { return sink; },
    run() {
      for (let f = 0; f < FRAMES; f++) {
        const next = clock + FRAME_MS;
        sendDue(clock, next, (id, t, late) => {
          m.push(id, pathX(id, t), pathY(id, t), 0, 0x8000 | (t & 0x1fff), offset + t + late, 256);
        });
        clock = next;
        const now = offset + clock;
        m.frame(now);
        for (let id = 0; id < BODIES; id++) {
          const p = m.sample(id, now, shown.get(id));
          if (p) {
            shown.set(id, p);
            sink += p.x;
          }
        }
      }
    },
  };
}

function linearWorkload() {
  // Each body's last two snapshots, by player id as the client keys them.
  const tracks = new Map();
  for (let id = 0; id < BODIES; id++) tracks.set(id, { prev: { at: 0, x: 0, y: 0, z: 0 }, last: { at: 0, x: 0, y: 0, z: 0 } });
  const shown = new Map();
  const offset = 10000;
  let clock = 0;
  let sink = 0;
  return {
    name: 'linear',
    calls: FRAMES * BODIES,
    times: [],
    get sink() { return sink; },
    run() {
      for (let f = 0; f < FRAMES; f++) {
        const next = clock + FRAME_MS;
        sendDue(clock, next, (id, t, late) => {
          const track = tracks.get(id);
          const a = track.prev;
          const b = track.last;
          a.at = b.at;
          a.x = b.x;
          a.y = b.y;
          a.z = b.z;
          b.at = offset + t + late;
          b.x = pathX(id, t);
          b.y = pathY(id, t);
          b.z = 0;
        });
        clock = next;
        const now = offset + clock;
        for (let id = 0; id < BODIES; id++) {
          const { prev: a, last: b } = tracks.get(id);
          const span = b.at - a.at;
          const k = span > 0 ? Math.min(1, Math.max(0, (now - b.at) / span)) : 1;
          const p = { x: a.x + (b.x - a.x) * k, y: a.y + (b.y - a.y) * k, z: a.z + (b.z - a.z) * k };
          shown.set(id, p);
          sink += p.x;
        }
      }
    },
  };
}

const workloads = [remoteMotionWorkload(), linearWorkload()];
measureInterleaved(workloads, ROUNDS);
if (!workloads.every((w) => Number.isFinite(w.sink) && w.sink !== 0)) throw new Error('the workloads did nothing');

printRates(workloads);
const ms = (w) => Math.min(...w.times);
console.log(`${BODIES} bodies over ${FRAMES} frames: RemoteMotion ${ms(workloads[0]).toFixed(3)} ms, linear ${ms(workloads[1]).toFixed(3)} ms`);
const ratio = ms(workloads[0]) / ms(workloads[1]);
console.log(`ratio RemoteMotion / linear: ${ratio.toFixed(2)} (goal at most ${GOAL}${ratio <= GOAL ? '' : ', MISSED'})`);
