import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { GridMap } from "../../../../../../web/engine/src/world/gridMap.js";
import {
  BEYOND_REACH, CEILING, CEILING_BIT, FLOOR, FLOOR_BIT, LevelLines, NORMAL, WorldMesher, beyondGrid, buildChunk, lineKey,
} from "../../../../../../web/engine/src/render/gl/worldMesher.js";
import { ROOM, buildGridDat } from "../../fixtures/grid.js";
import { seededRandom } from "../../fixtures/fuzz.js";

const SOLID = { wallTex: 1, floorTex: 2, ceilTex: 3, floorH: 0, ceilH: 0, roofH: 32767 };

function gridOf(width, height, cells, fill = SOLID) {
  return new GridMap(buildGridDat({ width, height, cells, fill }));
}

function roomCells(x0, y0, x1, y1, desc = ROOM) {
  const cells = {};
  for (let y = y0; y <= y1; y++) for (let x = x0; x <= x1; x++) cells[`${x},${y}`] = { ...desc };
  return cells;
}

// The chunk's vertices read back in world units.
function vertices(mesh) {
  const out = [];
  const d = mesh.data;
  for (let k = 0; k < d.length; k += 4) {
    out.push({
      x: d[k] / 4, y: d[k + 1] / 4, z: ((d[k + 2] << 16) >> 16) / 4,
      tex: d[k + 3] & 255, normal: (d[k + 3] >> 8) & 7, floor: (d[k + 3] & FLOOR_BIT) !== 0, ceiling: (d[k + 3] & CEILING_BIT) !== 0,
    });
  }
  return out;
}

function triangles(mesh) {
  const v = vertices(mesh);
  const out = [];
  for (let k = 0; k < v.length; k += 3) out.push([v[k], v[k + 1], v[k + 2]]);
  return out;
}

// Wall quads (six vertices a b c a c d each) as {normal, tex, line, from, to, bottom, top}.
function walls(mesh) {
  const v = vertices(mesh).filter((p) => p.normal !== NORMAL.flat);
  const out = [];
  for (let k = 0; k < v.length; k += 6) {
    const [a, b, c, , , d] = v.slice(k, k + 6);
    const alongX = a.normal === NORMAL.minusY || a.normal === NORMAL.plusY;
    out.push({
      normal: a.normal, tex: a.tex, line: alongX ? a.y : a.x, from: alongX ? a.x : a.y, to: alongX ? b.x : b.y,
      bottom: [a.z, b.z], top: [d.z, c.z],
    });
  }
  return out;
}

function area2(t) {
  return Math.abs((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y)) / 2;
}

describe("flats", () => {
  test("a plain room gives one floor and one ceiling rectangle per row run, walls only against the solid", () => {
    const grid = gridOf(6, 5, roomCells(1, 1, 4, 3));
    const mesh = buildChunk(grid, 0, 0);
    const tris = triangles(mesh);
    const floors = tris.filter((t) => t[0].floor);
    const ceilings = tris.filter((t) => t[0].ceiling);
    assert.equal(floors.length, 3 * 2, "one quad a row");
    assert.equal(ceilings.length, 3 * 2);
    for (const t of floors) assert.ok(t.every((p) => p.z === 0 && p.tex === 2));
    for (const t of ceilings) assert.ok(t.every((p) => p.z === 128 && p.tex === 3));
    const floorArea = floors.reduce((s, t) => s + area2(t), 0);
    assert.equal(floorArea, 4 * 3 * 64 * 64);
    const faces = walls(mesh);
    assert.equal(faces.length, 2 * (4 + 3), "one face per edge of the room, none from the solid side");
    for (const f of faces) {
      assert.deepEqual([f.bottom, f.top], [[-0.25, -0.25], [128.25, 128.25]], "seams grow every end with height");
      assert.equal(f.tex, 1);
    }
    // Normals point into the room.
    const west = faces.filter((f) => f.line === 64 && (f.normal === NORMAL.plusX || f.normal === NORMAL.minusX));
    assert.equal(west.length, 3);
    assert.ok(west.every((f) => f.normal === NORMAL.plusX));
    const south = faces.filter((f) => f.line === 256 && (f.normal === NORMAL.plusY || f.normal === NORMAL.minusY));
    assert.ok(south.length === 4 && south.every((f) => f.normal === NORMAL.minusY));
  });

  test("cells on the grid's outer border get no walls on the outer side", () => {
    const grid = gridOf(4, 3, roomCells(0, 0, 3, 2));
    const faces = walls(buildChunk(grid, 0, 0));
    assert.deepEqual(faces, []);
  });

  test("a T-junction shares its meeting point, and the fan covers the rectangle exactly", () => {
    // Row 1: one run of floor 0 over x 64..256; row 2: two runs (textures
    // differ) meeting at x = 128, so the row-1 floor gets the point (128, 128).
    const cells = { ...roomCells(1, 1, 3, 1), ...roomCells(1, 2, 1, 2, { ...ROOM, floorTex: 5 }), ...roomCells(2, 2, 3, 2) };
    const tris = triangles(buildChunk(gridOf(6, 4, cells), 0, 0));
    const upper = tris.filter((t) => t[0].floor && t.every((p) => p.y <= 128 && p.y >= 64));
    const points = new Set(upper.flatMap((t) => t.map((p) => `${p.x},${p.y}`)));
    assert.ok(points.has("128,128"), "the junction is a vertex of the row above");
    assert.equal(upper.length, 3, "fanned from a corner whose edges carry no extra point");
    assert.equal(upper.reduce((s, t) => s + area2(t), 0), 3 * 64 * 64);
  });

  test("a floor is not split by a ceiling at its height, nor by a floor at another height", () => {
    // Row 2: a pit whose ceiling lies at 0 under x 64..128 and a floor at 8
    // under x 128..192; neither splits row 1's floor at 0.
    const cells = { ...roomCells(1, 1, 3, 1), "1,2": { ...ROOM, floorH: -64, ceilH: 0 }, "2,2": { ...ROOM, floorH: 8 } };
    const tris = triangles(buildChunk(gridOf(6, 4, cells), 0, 0));
    const row1 = tris.filter((t) => t[0].floor && t.every((p) => p.y <= 128 && p.y >= 64 && p.z === 0));
    assert.equal(row1.length, 2, "one plain quad");
  });

  test("level lines list only the points strictly inside an edge, per kind and height", () => {
    const lines = new LevelLines([
      { x0: 0, y0: 0, x1: 64, y1: 64, z: 0, kind: FLOOR },
      { x0: 0, y0: 64, x1: 32, y1: 128, z: 0, kind: FLOOR },
      { x0: 32, y0: 64, x1: 64, y1: 128, z: 8, kind: FLOOR },
      { x0: 16, y0: 64, x1: 48, y1: 128, z: 0, kind: CEILING },
    ]);
    assert.deepEqual(lines.inside(lineKey(0, FLOOR, 1, 64), 0, 64), [32]);
    assert.deepEqual(lines.inside(lineKey(0, CEILING, 1, 64), 0, 64), [16, 48]);
    assert.deepEqual(lines.inside(lineKey(8, FLOOR, 1, 64), 0, 32), []);
  });
});

describe("walls", () => {
  test("a roofed building's wall seen from a courtyard reaches 384 above the higher floor", () => {
    const yard = { ...ROOM, ceilH: 32767 };
    const plain = gridOf(4, 3, { ...roomCells(0, 0, 3, 2, yard), "2,1": { ...ROOM } });
    const faces = walls(buildChunk(plain, 0, 0)).filter((f) => f.line === 128 && f.normal === NORMAL.minusX);
    assert.deepEqual(faces.map((f) => [f.bottom[0], f.top[0]]), [[127.75, 384.25]]);
    const roofed = gridOf(4, 3, {
      ...roomCells(0, 0, 3, 2, yard),
      "2,1": { ...ROOM, roofH: 160, upperCeilH: 320, upperWallTex: 6, roofTex: 4, upperCeilTex: 5 },
    });
    const upper = walls(buildChunk(roofed, 0, 0)).filter((f) => f.line === 128 && f.normal === NORMAL.minusX);
    assert.deepEqual(upper.map((f) => [f.bottom[0], f.top[0], f.tex]).sort((a, b) => a[0] - b[0]), [[127.75, 160.25, 6], [319.75, 384.25, 6]]);
  });

  test("a ramp's side wall is cut where the boundary lines cross and follows the slope", () => {
    // (1,1) rises 0 -> 32 along y; (2,1) is level at 16: the wall on x = 128
    // shows (2,1)'s floor above the ramp for y < 96 and the ramp above it after.
    const grid = gridOf(4, 3, { ...roomCells(1, 1, 2, 1), "1,1": { ...ROOM, floorSlope: 3 }, "2,1": { ...ROOM, floorH: 16 } });
    const faces = walls(buildChunk(grid, 0, 0)).filter((f) => f.line === 128 && f.bottom[0] < 64);
    const fromRamp = faces.find((f) => f.normal === NORMAL.minusX);
    const fromLevel = faces.find((f) => f.normal === NORMAL.plusX);
    assert.ok(fromRamp && fromLevel, "a face each way");
    // Cut at the crossing, near y = 96 (the ramp is 16 high half way).
    assert.ok(Math.abs(fromRamp.to - 96) < 0.75, `ramp face ends at ${fromRamp.to}`);
    assert.ok(Math.abs(fromLevel.from - 96) < 0.75, `level face starts at ${fromLevel.from}`);
    // The level side's face runs from the crossing (no height) to the ramp's
    // top near the far end: its top follows the slope.
    assert.ok(Math.abs(fromLevel.top[1] - (16 + (128 - 96) / 2)) < 0.5, `top ${fromLevel.top[1]}`);
    assert.equal(fromLevel.bottom[1], 16 - 0.25);
    assert.ok(fromLevel.top[0] - fromLevel.bottom[0] < 0.01, "no height at the crossing");
  });
});

describe("incremental builds", () => {
  function lift(grid, x, y, floor) {
    grid.cells[(y * grid.width + x) * 19 + 3] = floor;
  }

  test("a clean chunk returns the very same data; a lift rebuilds only the sections round it", () => {
    const grid = gridOf(40, 40, roomCells(1, 1, 38, 38));
    const mesher = new WorldMesher();
    const first = mesher.build(grid, 1, 1);
    assert.equal(mesher.build(grid, 1, 1), first, "nothing changed: same mesh");
    assert.equal(mesher.build(grid, 1, 1).data, first.data);
    lift(grid, 20, 20, 24);
    const again = mesher.build(grid, 1, 1);
    assert.notEqual(again.data, first.data);
    assert.deepEqual(mesher.redone, { rows: 1, levels: 3, cells: 9 });
    assert.deepEqual(Array.from(again.data), Array.from(buildChunk(grid, 1, 1).data));
  });

  test("a change on a chunk's edge marks the neighbour's sections too", () => {
    const grid = gridOf(40, 40, roomCells(1, 1, 38, 38));
    const mesher = new WorldMesher();
    for (let cy = 0; cy < 3; cy++) for (let cx = 0; cx < 3; cx++) mesher.build(grid, cx, cy);
    lift(grid, 16, 20, 40);
    const left = mesher.build(grid, 0, 1);
    assert.deepEqual(mesher.redone, { rows: 0, levels: 3, cells: 3 }, "the walls of the three cells beside it, the level rows round it");
    assert.deepEqual(Array.from(left.data), Array.from(buildChunk(grid, 0, 1).data));
    const far = mesher.build(grid, 2, 2);
    assert.equal(mesher.redone.cells, 0);
    assert.ok(far);
  });

  test("after seeded random height changes an incremental build equals a full build, vertex for vertex", () => {
    const random = seededRandom(50);
    const cells = roomCells(1, 1, 38, 30);
    cells["5,5"] = { ...ROOM, floorSlope: 1 };
    cells["6,20"] = { ...ROOM, floorShape: 3 };
    cells["25,9"] = { ...ROOM, tileId: 0, ceilH: 32767 };
    cells["17,17"] = { ...ROOM, roofH: 160, upperCeilH: 320, ceilH: 128 };
    const grid = gridOf(40, 32, cells);
    const mesher = new WorldMesher();
    for (let cy = 0; cy < 2; cy++) for (let cx = 0; cx < 3; cx++) mesher.build(grid, cx, cy);
    for (let round = 0; round < 12; round++) {
      for (let k = 0; k < 4; k++) {
        const x = 1 + Math.floor(random() * 38);
        const y = 1 + Math.floor(random() * 30);
        const at = (y * grid.width + x) * 19;
        const field = 3 + Math.floor(random() * 2);
        grid.cells[at + field] = field === 3 ? Math.floor(random() * 6) * 16 : 96 + Math.floor(random() * 4) * 32;
      }
      for (let cy = 0; cy < 2; cy++) {
        for (let cx = 0; cx < 3; cx++) {
          const got = mesher.build(grid, cx, cy);
          const want = buildChunk(grid, cx, cy);
          assert.deepEqual(Array.from(got.data), Array.from(want.data), `round ${round}, chunk ${cx},${cy}`);
          assert.deepEqual([...got.textures].sort(), [...want.textures].sort());
        }
      }
    }
  });
});

describe("beyond the grid", () => {
  // 6 x 4 cells: open rooms on the whole border but a solid cell at (0, 0),
  // a different floor texture at (3, 3), a roofed cell with an upper level at
  // (5, 2); and a single room in the middle of it all.
  const BUILT = { ...ROOM, roofH: 160, upperCeilH: 320, roofTex: 4, upperCeilTex: 5, upperWallTex: 6 };
  const cells = roomCells(0, 0, 5, 3);
  cells["0,0"] = { ...SOLID };
  cells["3,3"] = { ...ROOM, floorTex: 7 };
  cells["5,2"] = { ...BUILT };
  const grid = gridOf(6, 4, cells);
  const EYE = { x: 200.5, y: 130.25 };

  const inside = (q, x, y) => {
    const p = q.corners;
    let sign = 0;
    for (let k = 0; k < p.length; k++) {
      const [ax, ay] = p[k];
      const [bx, by] = p[(k + 1) % p.length];
      const c = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
      if (Math.abs(c) < 1e-9) continue;
      if (sign === 0) sign = Math.sign(c);
      else if (Math.sign(c) !== sign) return false;
    }
    return true;
  };

  test("each open border cell's floor and ceiling go on along the rays from the eye, out to the reach", () => {
    const quads = beyondGrid(grid, EYE);
    const floors = quads.filter((q) => q.kind === FLOOR && q.corners[0][2] === 0);
    const near = (q) => [q.corners[0].slice(0, 2), q.corners[1].slice(0, 2)];
    // The top border from x 64 (the solid corner lends nothing); the bottom
    // one in three runs split at the other texture; the sides cell by cell.
    assert.deepEqual(floors.filter((q) => q.corners[0][1] === 0 && q.corners[1][1] === 0).map(near), [[[64, 0], [384, 0]]]);
    assert.deepEqual(floors.filter((q) => q.corners[0][1] === 256 && q.corners[1][1] === 256).map((q) => [...near(q), q.tex]),
      [[[0, 256], [192, 256], 2], [[192, 256], [256, 256], 7], [[256, 256], [384, 256], 2]]);
    assert.equal(floors.filter((q) => q.corners[0][0] === 384 && q.corners[1][0] === 384).length, 4);
    assert.equal(floors.filter((q) => q.corners[0][0] === 0 && q.corners[1][0] === 0).length, 3);
    for (const q of quads) {
      const rim = q.corners.slice(2);
      for (const [x, y] of rim) assert.ok(Math.abs(Math.hypot(x - EYE.x, y - EYE.y) - BEYOND_REACH) < 1e-6, "the far side at the reach");
      for (const [[nx, ny], [fx, fy]] of [[q.corners[1], rim[0]], [q.corners[0], rim.at(-1)]]) {
        const cross = (nx - EYE.x) * (fy - EYE.y) - (ny - EYE.y) * (fx - EYE.x);
        assert.ok(Math.abs(cross) < 1e-6 * BEYOND_REACH, "the sides on the rays through the near ends");
      }
    }
    const ceilings = quads.filter((q) => q.kind === CEILING && q.corners[0][2] === 128);
    assert.equal(ceilings.length, floors.length, "the rooms' ceilings beside their floors");
  });

  test("along the top and bottom borders a run of alike cells stops at each chunk's edge, where the chunk's own flats stop", () => {
    const wide = gridOf(40, 3, roomCells(0, 0, 39, 2));
    const floors = beyondGrid(wide, { x: 1280, y: 96 }).filter((q) => q.kind === FLOOR);
    const along = (y) => floors.filter((q) => q.corners[0][1] === y && q.corners[1][1] === y).map((q) => [q.corners[0][0], q.corners[1][0]]);
    for (const y of [0, 192]) assert.deepEqual(along(y), [[0, 1024], [1024, 2048], [2048, 2560]], `y ${y}`);
  });

  test("a point beyond the grid lies in the floor of the cell its ray leaves the grid through, and in no other", () => {
    const floors = beyondGrid(grid, EYE).filter((q) => q.kind === FLOOR && q.corners[0][2] === 0);
    for (let angle = 0.013; angle < 2 * Math.PI; angle += 0.05) {
      const dx = Math.cos(angle);
      const dy = Math.sin(angle);
      // Where the ray leaves the 384 x 256 grid.
      const t = Math.min(dx > 0 ? (384 - EYE.x) / dx : dx < 0 ? -EYE.x / dx : Infinity, dy > 0 ? (256 - EYE.y) / dy : dy < 0 ? -EYE.y / dy : Infinity);
      const exitX = Math.min(5, Math.max(0, Math.floor((EYE.x + dx * t - dx * 1e-6) / 64)));
      const exitY = Math.min(3, Math.max(0, Math.floor((EYE.y + dy * t - dy * 1e-6) / 64)));
      const solid = exitX === 0 && exitY === 0;
      for (const far of [t + 1, t + 500, 0.9 * BEYOND_REACH]) {
        const x = EYE.x + dx * far;
        const y = EYE.y + dy * far;
        const hits = floors.filter((q) => inside(q, x, y));
        assert.equal(hits.length, solid ? 0 : 1, `angle ${angle.toFixed(3)} at ${far}`);
        if (!solid) assert.equal(hits[0].tex, exitX === 3 && exitY === 3 ? 7 : 2, `angle ${angle.toFixed(3)}: the exit cell's floor`);
      }
    }
  });

  test("a roofed border cell lends its roof and its upper ceiling; an eye outside the grid gets nothing", () => {
    const quads = beyondGrid(grid, EYE).filter((q) => q.corners[0][0] === 384 && q.corners[0][1] === 128);
    assert.deepEqual(quads.map((q) => [q.kind, q.tex, q.corners[0][2], q.corners[1][2]]), [
      [FLOOR, 2, 0, 0], [CEILING, 3, 128, 128], [FLOOR, 4, 160, 160], [CEILING, 5, 320, 320],
    ]);
    for (const eye of [{ x: -5, y: 100 }, { x: 100, y: 256 }, { x: 384, y: 10 }]) assert.deepEqual(beyondGrid(grid, eye), [], JSON.stringify(eye));
  });
});
