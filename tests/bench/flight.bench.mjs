// Benchmark, not a test: spells in flight in the test arena (its rooms,
// courtyard, doors, ladder, props, with four more fences, two obstacles,
// 30 bodies and 20 spell walls, some wading, some sealed), against
// GridMap.surfaceAt as the yardstick, all measured in one run with the
// workloads interleaved:
//   flights     400 flights of mixed spells (fast, lobbed, rolling, ethereal,
//               spread and wide ones) stepped through 60 frames at 60 Hz; a
//               flight that stops is replaced by the next cast, so that 400
//               fly all the time. Counted in flight sub-steps (2 units each).
//   clearLine   lines of sight 256 units long at heights from 20 to 150
//   surfaceAt   the grid's surface at open points (the yardstick)
//
//   node tests/bench/jsc.mjs tests/bench/flight.bench.mjs   (the app's engine)
//   node tests/bench/flight.bench.mjs                        (node's V8)
//
// Goals, as shares of the yardstick's rate: sub-steps 1/50 (400 flights
// then take at most a quarter of a 60 Hz frame), clearLine 1/200. The ratios
// come last. Each workload counts its fastest round: other work on the
// machine only ever slows a round down. The module uses nothing but
// console.log and performance.now, so that it runs in either engine.

import './webShims.mjs';
import { measureInterleaved, printRates, printShares, surfaceAtWorkload } from './interleaved.mjs';
import { clearLine, flightPattern, launchSweep, stepFlight } from '../../web/engine/src/rules/flight.js';
import { SpellWalls, cutWall, sealWall } from '../../web/engine/src/spells/spellWalls.js';
import { SpellBook } from '../../web/engine/src/game/spells/spellBook.js';
import { ARENA_THINS, buildArena } from '../web/engine/src/fixtures/arena.js';
import { spellFile } from '../web/engine/src/spellFileFixture.mjs';
import { seededRandom } from '../web/src/app/protocol/fixtures.mjs';

const ROUNDS = 21;
const FLIGHTS = 400;
const FRAMES = 60;
const DT = 1 / 60;
const CASTS = 6000;
const LINES = 4000;
const LINE_LENGTH = 256;
const SURFACES = 200000;

const fences = [
  { slot: 6, x1: 560, y1: 384, x2: 560, y2: 448, kind: 0, height: 128, thickness: 4, enabled: 1 },
  { slot: 7, x1: 96, y1: 300, x2: 160, y2: 300, kind: 0, height: 96, thickness: 4, enabled: 1 },
  { slot: 8, x1: 640, y1: 100, x2: 640, y2: 180, kind: 0, height: 128, thickness: 8, enabled: 1 },
  { slot: 9, x1: 200, y1: 80, x2: 260, y2: 140, kind: 0, height: 128, thickness: 4, enabled: 1 },
];
const arena = buildArena({ thins: [...ARENA_THINS, ...fences] }, { kernels: null });
arena.obstacles = [
  { x: 500, y: 160, z: 0, r: 20, h: 60 },
  { x: 160, y: 400, z: 0, r: 16, h: 48 },
];
const grid = arena.grid;
const rng = seededRandom(5121);

// Open points: inside open cells, with their floor.
const openPoints = [];
while (openPoints.length < 4000) {
  const x = 64 + rng() * 640;
  const y = 64 + rng() * 512;
  const s = grid.surfaceAt(x, y, {});
  if (grid.isVoid(Math.floor(x / 64), Math.floor(y / 64)) || s.floorH >= s.ceilH) continue;
  openPoints.push({ x, y, floor: s.floorH, ceil: s.ceilH });
}
const pick = (list) => list[rng.int(0, list.length - 1)];

// 20 spell walls, some thick, some wading, some see-through, cut at fences
// and sealed to the world.
const walls = new SpellWalls(() => 10000);
for (let id = 1; id <= 20; id++) {
  const p = pick(openPoints);
  const height = rng.int(60, 150);
  let wall = {
    id, spellId: 60, owner: 0, team: 1, x: p.x, y: p.y, z: p.floor, direction: rng.int(0, 4095),
    length: rng.int(48, 160), thick: rng() < 0.4 ? 16 : 0, startHeight: height, maxHeight: height,
    cv: rng() < 0.25 ? 60 : 0, seeThrough: rng() < 0.3, bornAt: 0, until: 1e9, hp: 100,
  };
  wall = sealWall(arena, cutWall(arena, wall));
  walls.add(wall);
}
arena.walls = walls;

// 30 bodies standing about.
const bodies = Array.from({ length: 30 }, (_, i) => {
  const p = pick(openPoints);
  return { id: i + 1, x: p.x, y: p.y, z: p.floor, half: 18, height: 64, round: i % 5 !== 0, dead: false, team: i % 3 };
});

// The spells: fast, lobbed, rolling, ethereal (273 is one), a spread of
// three and a wide slow one.
const book = new SpellBook(spellFile({
  spells: {
    10: { type: 1, velocity: 400, width: 4, tall: 4, cast_distance: 20 },
    11: { type: 1, velocity: 150, gravity: 1, max_step: 0, width: 6, tall: 6, cast_distance: 20 },
    12: { type: 1, velocity: 160, gravity: 1, max_step: 8, width: 6, tall: 6, cast_distance: 20 },
    273: { type: 1, velocity: 250, width: 8, tall: 8, cast_distance: 20 },
    14: { type: 1, velocity: 300, num_projectiles: 3, side_by_side: 1, projectile_spacing: 12, cast_distance: 20 },
    15: { type: 1, velocity: 100, width: 20, tall: 20, cast_distance: 20 },
  },
}));
const spells = [10, 11, 12, 273, 14, 15].map((id) => book.get(id));

// The casts, launched once: the flights that get into the air.
const casts = [];
while (casts.length < CASTS) {
  const p = pick(openPoints);
  const spell = pick(spells);
  const eye = Math.min(54, p.ceil - p.floor - 8);
  const flights = flightPattern(spell, {
    group: 0, owner: 0, team: 0, x: p.x, y: p.y, z: p.floor, eye, direction: rng.int(0, 4095), pitch: rng.int(-10, 15),
  });
  for (const flight of flights) if (!launchSweep(arena, flight, bodies)) casts.push(flight);
}

let sink = 0;
let subSteps = 0;
let stops = 0;
const kinds = new Map();

// The sub-steps a flight flies in this step, up to where it stopped.
function plannedSteps(f) {
  const vz = f.gravity ? f.vz - 256 * DT : f.vz;
  return Math.max(1, Math.ceil((Math.hypot(f.vx, f.vy, vz) * DT) / 2));
}

function runFlights() {
  const active = [];
  let next = 0;
  for (let i = 0; i < FLIGHTS; i++) active.push({ ...casts[next++] });
  subSteps = 0;
  stops = 0;
  kinds.clear();
  for (let frame = 0; frame < FRAMES; frame++) {
    for (let i = 0; i < FLIGHTS; i++) {
      const f = active[i];
      const n = plannedSteps(f);
      const x = f.x;
      const y = f.y;
      const z = f.z;
      const stop = stepFlight(arena, f, DT, bodies);
      if (stop) {
        const part = Math.hypot(f.vx, f.vy, f.vz) * DT / n;
        subSteps += Math.min(n, Math.floor(Math.hypot(stop.x - x, stop.y - y, stop.z - z) / (part || 1)) + 1);
        stops++;
        kinds.set(stop.kind, (kinds.get(stop.kind) ?? 0) + 1);
        active[i] = { ...casts[next++ % casts.length] };
      } else {
        subSteps += n;
      }
      sink += f.x;
    }
  }
}

// Lines of sight of 256 units from open points at heights 20 to 150, half
// of them clear (the whole line walked) and half blocked somewhere.
const lines = [];
let wantClear = LINES / 2;
let wantBlocked = LINES / 2;
while (lines.length < LINES) {
  const p = pick(openPoints);
  const angle = rng() * 2 * Math.PI;
  const z0 = p.floor + rng.int(20, 150);
  const z1 = p.floor + rng.int(20, 150);
  const dz = z1 - z0;
  const flat = Math.sqrt(Math.max(0, LINE_LENGTH * LINE_LENGTH - dz * dz));
  const line = [p.x, p.y, z0, p.x + Math.cos(angle) * flat, p.y + Math.sin(angle) * flat, z1];
  const clear = clearLine(arena, ...line);
  if (clear ? wantClear-- > 0 : wantBlocked-- > 0) lines.push(line);
}
let clearCount = 0;
function runLines() {
  clearCount = 0;
  for (const l of lines) if (clearLine(arena, l[0], l[1], l[2], l[3], l[4], l[5])) clearCount++;
  sink += clearCount;
}

// Every round flies the same casts, so each counts the same sub-steps.
const workloads = [
  { name: 'flight sub-steps', calls: () => subSteps, run: runFlights, times: [] },
  { name: 'clearLine', calls: LINES, run: runLines, times: [] },
  surfaceAtWorkload(grid, openPoints, SURFACES),
];
measureInterleaved(workloads, ROUNDS);
if (!Number.isFinite(sink + workloads[2].sink) || subSteps === 0 || stops === 0 || clearCount !== LINES / 2) {
  throw new Error('the workloads did nothing');
}

const flightsMs = Math.min(...workloads[0].times) / FRAMES;
console.log(
  `arena ${grid.width}x${grid.height}, ${arena.doors.thinCount()} thin walls, ${walls.size} spell walls, ` +
    `${bodies.length} bodies; ${FLIGHTS} flights over ${FRAMES} frames: ${subSteps} sub-steps, ${stops} stops ` +
    `(${[...kinds].map(([k, n]) => `${k} ${n}`).join(', ')}); ${clearCount} of ${LINES} lines clear`,
);
printRates(workloads);
console.log(`${FLIGHTS} flights take ${flightsMs.toFixed(3)} ms a frame (a quarter of a 60 Hz frame is 4.167 ms)`);
printShares(workloads, [
  ['flight sub-steps', 50],
  ['clearLine', 200],
]);
