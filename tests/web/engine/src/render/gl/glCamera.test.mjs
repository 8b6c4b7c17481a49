import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { GridMap } from "../../../../../../web/engine/src/world/gridMap.js";
import { boxOutOfView, cameraOf, clearCamera, screenPointOf, wallDistanceAhead } from "../../../../../../web/engine/src/render/gl/glCamera.js";
import { ROOM, buildGridDat } from "../../fixtures/grid.js";

const SOLID = { wallTex: 1, floorTex: 2, ceilTex: 3, floorH: 0, ceilH: 0, roofH: 32767 };

// Solid all round, a room of cells 1..6 x 1..4 (x 64..448, y 64..320), and
// void cells (3, 5), (3, 6) and (4, 6) south of it.
function world() {
  const cells = {};
  for (let y = 0; y < 8; y++) for (let x = 0; x < 8; x++) cells[`${x},${y}`] = { ...SOLID };
  for (let y = 1; y <= 4; y++) for (let x = 1; x <= 6; x++) cells[`${x},${y}`] = { ...ROOM };
  delete cells["3,5"];
  delete cells["3,6"];
  delete cells["4,6"];
  return new GridMap(buildGridDat({ width: 8, height: 8, cells }));
}

const project = (c, [x, y, z]) => {
  const m = c.viewProj;
  const w = m[3] * x + m[7] * y + m[11] * z + m[15];
  return [(m[0] * x + m[4] * y + m[8] * z + m[12]) / w, (m[1] * x + m[5] * y + m[9] * z + m[13]) / w];
};

describe("camera", () => {
  test("a point on the column view's ray of column x lands on the centre of pixel x, and rows alike", () => {
    const W = 160;
    const H = 100;
    const cam = { x: 200, y: 150, z: 54, yaw: 0.7, pitch: 0 };
    const c = cameraOf(cam, W, H, 1.6);
    for (const [col, row] of [[0, 0], [37, 62], [159, 99]]) {
      // Column x: direction d + p (2x/W - 1) with |p| = tan(fov/2); row r: slope (H/2 - r) / P.
      const f = (2 * col) / W - 1;
      const P = W / 2 / c.tx;
      const t = 300;
      const point = [
        cam.x + t * (Math.cos(cam.yaw) - Math.sin(cam.yaw) * c.tx * f),
        cam.y + t * (Math.sin(cam.yaw) + Math.cos(cam.yaw) * c.tx * f),
        cam.z + (t * (H / 2 - row)) / P,
      ];
      const [nx, ny] = project(c, point);
      assert.ok(Math.abs(((nx + 1) / 2) * W - (col + 0.5)) < 1e-3, `column ${col}`);
      assert.ok(Math.abs(((1 - ny) / 2) * H - (row + 0.5)) < 1e-3, `row ${row}`);
    }
  });

  test("screen points are in units of a screen one unit away, nothing within a unit of the eye", () => {
    const c = cameraOf({ x: 0, y: 0, z: 0, yaw: 0, pitch: 0 }, 160, 100, 1.6);
    assert.deepEqual(screenPointOf(c, 10, 0, 0), { x: 0, y: 0 });
    assert.deepEqual(screenPointOf(c, 10, 5, 2), { x: 0.5, y: 0.2 });
    assert.equal(screenPointOf(c, 0.5, 0, 0), undefined);
    assert.equal(screenPointOf(c, -10, 0, 0), undefined);
  });

  test("boxes behind the eye or wholly beside the view are out of view", () => {
    const c = cameraOf({ x: 0, y: 0, z: 0, yaw: 0, pitch: 0 }, 160, 100, Math.PI / 2);
    assert.equal(boxOutOfView(c, 10, -5, -5, 20, 5, 5), false);
    assert.equal(boxOutOfView(c, -20, -5, -5, -10, 5, 5), true);
    assert.equal(boxOutOfView(c, 10, 30, -5, 20, 40, 5), true, "left of a 45 degree half field");
    assert.equal(boxOutOfView(c, 10, 5, -5, 20, 40, 5), false, "partly in view");
  });
});

describe("clearance from walls", () => {
  const cases = [
    { name: "1 unit from the east wall", eye: [447, 200], want: [445.75, 200] },
    { name: "1 unit from the south wall", eye: [200, 319], want: [200, 317.75] },
    { name: "3 units away", eye: [445, 200], want: [445, 200] },
    { name: "in a corner", eye: [447, 319], want: [445.75, 317.75] },
    { name: "in a solid cell", eye: [20, 20], want: [20, 20] },
  ];
  for (const { name, eye, want } of cases) {
    test(name, () => {
      const cam = { x: eye[0], y: eye[1], z: 54, yaw: 0, pitch: 0 };
      const moved = clearCamera(world(), cam);
      assert.deepEqual([moved.x, moved.y], want);
      assert.equal(moved.z, 54);
    });
  }
});

describe("wall distance ahead", () => {
  const grid = world();
  test("the first step at or past a wall, floor or ceiling; nothing past the grid counts as far", () => {
    assert.equal(wallDistanceAhead(grid, { x: 100, y: 200, z: 54, yaw: 0, pitch: 0 }), 348);
    assert.equal(wallDistanceAhead(grid, { x: 100, y: 200, z: 54, yaw: 0, pitch: -Math.PI / 4 }), 80);
    assert.equal(wallDistanceAhead(grid, { x: 100, y: 200, z: 54, yaw: 0, pitch: Math.PI / 4 }), 108);
  });

  test("void cells are passed over until the walk leaves the grid", () => {
    const out = wallDistanceAhead(grid, { x: 224, y: 300, z: 54, yaw: Math.PI / 2, pitch: 0 });
    assert.equal(out, 148, "over the void cells of rows 5 and 6 to the solid row 7 at y 448");
    assert.equal(wallDistanceAhead(null, { x: 0, y: 0, z: 0, yaw: 0, pitch: 0 }), Infinity);
  });
});
