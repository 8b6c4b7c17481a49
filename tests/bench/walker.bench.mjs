// Benchmark, not a test: the walker in a 64 x 64 arena built like the test
// arena (rooms with doorways, steps, slopes, water, low ceilings, thin walls
// and doors, 100 props and two obstacles), against GridMap.surfaceAt as the
// yardstick, all measured in one run with the workloads interleaved:
//   walkerStep          a body running laps, turning and jumping, 60 frames a second
//   probe               the floor probe at open points, still and moving
//   propSegmentHit      spell paths against the props
//   obstacleSegmentHit  the same against the obstacles
//   surfaceAt           the grid's surface at open points (the yardstick)
//
//   node tests/bench/jsc.mjs tests/bench/walker.bench.mjs   (the app's engine)
//   node tests/bench/walker.bench.mjs                        (node's V8)
//
// Goals, as shares of the yardstick's rate: walkerStep 1/200, probe 1/30,
// each segment test 1/10. The ratios come last. Each workload counts its
// fastest round: other work on the machine only ever slows a round down. The
// module uses nothing but console.log and performance.now, so that it runs in
// either engine.

import './webShims.mjs';
import { measureInterleaved, printRates, printShares, surfaceAtWorkload } from './interleaved.mjs';
import { probe, propSegmentHit, obstacleSegmentHit, walkerStep } from '../../web/engine/src/world/walker.js';
import { arenaFiles, assembleArena, ARENA_WORLD, ARENA_TRIGGERS } from '../web/engine/src/fixtures/arena.js';
import { ROOM } from '../web/engine/src/fixtures/grid.js';
import { seededRandom } from '../web/src/app/protocol/fixtures.mjs';

const SIZE = 64;
const BLOCK = 8; // a room is 7 x 7 cells with a wall on its east and south sides
const ROUNDS = 21;
const FRAMES = 3000;
const PROBES = 4000;
const SEGMENTS = 4000;
const SURFACES = 200000;

// The map: rooms with ceilings of 128, 192 or open sky, two doorways in each
// wall, and in the rooms steps, slopes, water and low ceilings.
function buildCells(rng) {
  const cells = {};
  const solid = { wallTex: 1, floorTex: 2, ceilTex: 3, floorH: 0, ceilH: 0, roofH: 32767 };
  for (let y = 1; y < SIZE - 1; y++) {
    for (let x = 1; x < SIZE - 1; x++) {
      const wallX = x % BLOCK === 0;
      const wallY = y % BLOCK === 0;
      const door = (wallX && y % BLOCK >= 3 && y % BLOCK <= 4) || (wallY && x % BLOCK >= 3 && x % BLOCK <= 4);
      if ((wallX || wallY) && !(door && !(wallX && wallY))) {
        cells[`${x},${y}`] = solid;
        continue;
      }
      const room = (Math.floor(x / BLOCK) + Math.floor(y / BLOCK)) % 3;
      const ceilH = [128, 192, 32767][room];
      const cell = { ...ROOM, ceilH };
      if (!door) {
        const pick = rng();
        if (pick < 0.08) cell.floorH = 16;
        else if (pick < 0.12) cell.floorH = 32;
        else if (pick < 0.2) cell.floorSlope = rng.int(1, 8);
        else if (pick < 0.25) cell.water = 30;
        else if (pick < 0.28) cell.water = 60;
        else if (pick < 0.3 && ceilH !== 32767) cell.ceilH = 50;
        else if (pick < 0.32) cell.floorTex = 4;
      }
      cells[`${x},${y}`] = cell;
    }
  }
  return cells;
}

// Plain walls standing in the rooms, and a hand door in some doorways.
function buildThins(rng) {
  const thins = [];
  for (let by = 0; by < SIZE / BLOCK; by++) {
    for (let bx = 0; bx < SIZE / BLOCK; bx++) {
      const x = bx * BLOCK * 64 + rng.int(96, 352);
      const y = by * BLOCK * 64 + rng.int(96, 352);
      const slot = thins.length;
      const across = rng() < 0.5;
      const [x2, y2] = across ? [x + 48, y] : [x, y + 48];
      thins.push({ slot, x1: x, y1: y, x2, y2, kind: 0, height: 128, enabled: 1 });
      if ((bx + by) % 4 === 0 && bx < SIZE / BLOCK - 1) {
        const dx = (bx + 1) * BLOCK * 64;
        const dy = by * BLOCK * 64 + 3 * 64;
        thins.push({ slot: thins.length, x1: dx, y1: dy, x2: dx, y2: dy + 128, kind: 1, height: 128, enabled: 1 });
      }
    }
  }
  return thins;
}

// 100 barrels and trees on open dry cells.
function buildObjects(rng, cells) {
  const objects = [];
  while (objects.length < 100) {
    const x = rng.int(2, SIZE - 3);
    const y = rng.int(2, SIZE - 3);
    const cell = cells[`${x},${y}`];
    if (!cell || cell.ceilH === 0 || cell.water || cell.floorSlope || cell.floorH || cell.ceilH === 50) continue;
    const type = rng() < 0.6 ? 2 : 1;
    objects.push({ slot: objects.length + 10, type, x: x * 64 + rng.int(16, 48), y: y * 64 + rng.int(16, 48), z: 0 });
  }
  return objects;
}

const rng = seededRandom(5113);
const cells = buildCells(rng);
const arena = assembleArena(
  arenaFiles({
    width: SIZE,
    height: SIZE,
    cells,
    objects: buildObjects(rng, cells),
    thins: buildThins(rng),
    world: ARENA_WORLD,
    triggers: ARENA_TRIGGERS,
  }),
  { kernels: null },
);
arena.feel = { poolBrake: 2, airKeep: true, airControl: 0.125, supportRadius: 10, strafeRun: true };
arena.obstacles = [
  { x: 20 * 64 + 32, y: 20 * 64 + 32, z: 0, r: 24, h: 48 },
  { x: 43 * 64 + 32, y: 36 * 64 + 32, z: 0, r: 24, h: 48 },
];
const grid = arena.grid;

// Open points with the floor a standing body finds there.
const openPoints = [];
while (openPoints.length < PROBES) {
  const x = rng.int(64, (SIZE - 1) * 64 - 1) + rng();
  const y = rng.int(64, (SIZE - 1) * 64 - 1) + rng();
  const surface = grid.surfaceAt(x, y, {});
  if (grid.isVoid(Math.floor(x / 64), Math.floor(y / 64)) || surface.floorH >= surface.ceilH) continue;
  openPoints.push({ x, y, z: surface.floorH - grid.waterDepthAt(x, y), dirX: rng.int(-1, 1), dirY: rng.int(-1, 1) });
}

// Spell paths of 40 to 400 units at heights up to 150, half of them near the
// props and obstacles.
const segments = [];
const targets = [...arena.props.props, ...arena.obstacles];
for (let i = 0; i < SEGMENTS; i++) {
  const aim = i % 2 === 0 ? targets[rng.int(0, targets.length - 1)] : openPoints[rng.int(0, openPoints.length - 1)];
  const angle = rng() * 2 * Math.PI;
  const length = rng.int(40, 400);
  const x0 = aim.x - Math.cos(angle) * length * rng();
  const y0 = aim.y - Math.sin(angle) * length * rng();
  segments.push([x0, y0, rng.int(0, 150), x0 + Math.cos(angle) * length, y0 + Math.sin(angle) * length, rng.int(0, 150)]);
}

// The runner: forward and fast, turning slowly, jumping now and then,
// turning away when it stops making way, and starting again elsewhere when
// it stays stuck (deep water holds it still). Every round runs the same lap
// from the same start, so that the rounds measure the same work.
const mods = { speed: 1, jump: 159, fly: 0, ghost: false };
const opts = { autoCrouch: true, passOperable: false };
const starts = openPoints.filter((p) => grid.waterDepthAt(p.x, p.y) === 0);
const placeAt = (p) => ({
  body: { x: p.x, y: p.y, z: p.z, vz: 0, grounded: true, peak: p.z, air: false },
  gait: { forward: 0 },
  crouching: false,
});
let walker;
let yaw;
let frame;
let stuck;
let jumps;
let restarts;
let travelled;
let sink = 0;
const input = { forward: true, fast: true, jump: false };

function runLap(count) {
  walker = placeAt(starts[0]);
  yaw = 0;
  frame = 0;
  stuck = 0;
  jumps = 0;
  restarts = 0;
  travelled = 0;
  for (let i = 0; i < count; i++) {
    frame++;
    input.jump = frame % 97 === 0;
    const before = walker.body;
    const answer = walkerStep(arena, walker, input, yaw, 1 / 60, { agility: 80, mods, canRun: true, opts, launch: 0 });
    walker = answer.walker;
    if (answer.jumped) jumps++;
    const made = Math.hypot(walker.body.x - before.x, walker.body.y - before.y);
    travelled += made;
    stuck = made < 0.5 ? stuck + 1 : 0;
    yaw += stuck > 3 ? 1.9 : 0.004;
    if (stuck > 30) {
      walker = placeAt(starts[++restarts % starts.length]);
      stuck = 0;
    }
    if (walker.crouching && frame % 120 === 0) walker = { ...walker, crouching: false };
    sink += walker.body.x;
  }
}

function runProbes() {
  for (const p of openPoints) {
    const found = probe(arena, p.x, p.y, p.z, opts, p.dirX, p.dirY);
    if (found) sink += found.floor;
  }
}

function runProps() {
  for (const s of segments) {
    const t = propSegmentHit(arena, s[0], s[1], s[2], s[3], s[4], s[5], 2);
    if (t !== undefined) sink += t;
  }
}

function runObstacles() {
  for (const s of segments) {
    const t = obstacleSegmentHit(arena, s[0], s[1], s[2], s[3], s[4], s[5], 2);
    if (t !== undefined) sink += t;
  }
}

const workloads = [
  { name: 'walkerStep', calls: FRAMES, run: () => runLap(FRAMES), times: [] },
  { name: 'probe', calls: PROBES, run: runProbes, times: [] },
  { name: 'propSegmentHit', calls: SEGMENTS, run: runProps, times: [] },
  { name: 'obstacleSegmentHit', calls: SEGMENTS, run: runObstacles, times: [] },
  surfaceAtWorkload(grid, openPoints, SURFACES),
];
measureInterleaved(workloads, ROUNDS);
if (!Number.isFinite(sink + workloads[4].sink) || jumps === 0 || travelled < FRAMES) throw new Error('the workloads did nothing');

console.log(
  `arena ${SIZE}x${SIZE}, ${arena.props.props.length} props, ${arena.doors.thinCount()} thin walls; ` +
    `a lap of ${frame} frames: ${Math.round(travelled)} units run, ${jumps} jumps, ${restarts} restarts`,
);
printRates(workloads);
printShares(workloads, [
  ['walkerStep', 200],
  ['probe', 30],
  ['propSegmentHit', 10],
  ['obstacleSegmentHit', 10],
]);
