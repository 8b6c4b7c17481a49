import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { SLOPE_LIMIT, SteepView, steepnessOf } from "../../../../../web/engine/src/render/steepView.js";

const deg = (d) => (d * Math.PI) / 180;
const OW = 320;
const OH = 200;
const D = OW / 2 / Math.tan(deg(45));

function view(pitchDeg, { retail = false, s = steepnessOf(deg(pitchDeg)), w = OW, h = OH, budget } = {}) {
  const v = new SteepView();
  v.set(deg(pitchDeg), s, retail, w / 2 / Math.tan(deg(45)), w, h, budget);
  return v;
}

describe("steepness", () => {
  const cases = [[0, 0], [30, 0], [-30, 0], [37.5, 0.5], [45, 1], [-60, 1], [89, 1]];
  for (const [d, s] of cases) test(`${d}°`, () => assert.ok(Math.abs(steepnessOf(deg(d)) - s) < 1e-12));
});

describe("SteepView", () => {
  test("set reports a change only when a value changed", () => {
    const v = new SteepView();
    assert.equal(v.set(deg(50), 1, false, D, OW, OH), true);
    assert.equal(v.set(deg(50), 1, false, D, OW, OH), false);
    assert.equal(v.set(deg(50), 1, true, D, OW, OH), true);
  });

  for (const retail of [false, true]) {
    for (const p of [45, 60, -70]) {
      test(`at ${p}° (${retail ? "retail" : "shifted"}) the ray is the true perspective and outOf inverts it`, () => {
        const v = view(p, { retail });
        const cos = Math.cos(deg(p));
        const sin = Math.sin(deg(p));
        for (const [x, y] of [[0, 0], [0.7, 0.4], [-0.9, -0.5], [0.3, -0.6]]) {
          const r = v.ray(x, y, {});
          assert.ok(Math.abs(r.f - (cos - y * sin)) < 1e-12);
          assert.ok(Math.abs(r.l - x) < 1e-12);
          assert.ok(Math.abs(r.u - (sin + y * cos)) < 1e-12);
          const back = v.outOf(r.f, r.l, r.u);
          assert.ok(Math.abs(back.x - x) < 1e-9 && Math.abs(back.y - y) < 1e-9, `${x},${y} → ${back.x},${back.y}`);
        }
        assert.equal(v.outOf(-cos, 0, -sin), undefined, "behind the camera");
      });
    }
  }

  test("rowOf and slopeOfRow invert each other; the limits clamp", () => {
    const v = view(60);
    for (const row of [0, 10, v.c0, v.H - 1]) assert.ok(Math.abs(v.rowOf(v.slopeOfRow(row)) - row) < 1e-6, `row ${row}`);
    assert.ok(Number.isNaN(v.rowOf(NaN)));
    assert.ok(Math.abs(v.slopeOfRow(-1e12)) <= SLOPE_LIMIT);
  });

  test("the centre of the output maps to the aim pixel of the panorama", () => {
    for (const p of [40, 55, -80]) {
      const v = view(p);
      const { u, v: row } = v.mapOut(0, 0);
      assert.ok(Math.abs(u - v.W / 2) < 1e-9);
      assert.ok(Math.abs(row - v.c0) < 1e-6, `pitch ${p}: ${row} against ${v.c0}`);
    }
  });

  test("the panorama is a multiple of 16 wide and at most three output widths", () => {
    for (const [p, w, h, budget] of [[35, 320, 200], [45, 320, 200], [60, 1280, 800], [89, 640, 400], [-75, 200, 320], [50, 96, 72, 2]]) {
      const v = view(p, { w, h, budget });
      assert.equal(v.W % 16, 0, `${p}° ${w}x${h}`);
      assert.ok(v.W >= 16 && v.W <= 3 * w, `${p}°: ${v.W}`);
      assert.ok(v.H >= 8 && v.H <= 3 * h + 2, `${p}°: ${v.H}`);
    }
  });

  test("at full steepness the panorama holds about the budget of the output's pixels", () => {
    const v = view(60, { w: 640, h: 400 });
    assert.ok(v.W * v.H <= 1.1 * 0.8 * 640 * 400, `${v.W}x${v.H}`);
  });

  test("looking straight up covers all azimuths and the columns wrap at the seam", () => {
    for (const p of [88, -88]) {
      const v = view(p);
      assert.equal(v.phiMax, Math.PI);
      assert.ok(Math.abs(v.colX(Math.PI) - v.W) < 1e-6, "+π is the right edge");
      assert.ok(Math.abs(v.colX(-Math.PI)) < 1e-6, "-π is the left edge, the same azimuth");
      assert.ok(v.colPhi[0] < -3 && v.colPhi[v.W - 1] > 3);
    }
    const ahead = view(50);
    assert.ok(ahead.phiMax < Math.PI, "an ordinary steep look needs only part of the circle");
  });

  test("column azimuths increase and colX gives each column back", () => {
    const v = view(70);
    for (let c = 1; c < v.W; c++) assert.ok(v.colPhi[c] > v.colPhi[c - 1], `column ${c}`);
    for (const c of [1, v.W / 4, v.W / 2, v.W - 2]) assert.ok(Math.abs(v.colX(v.colPhi[c]) - c) < 1e-6, `column ${c}`);
  });

  test("the column length factor is 1 at full steepness and 1/cos in the flat case", () => {
    assert.equal(view(60).length(1), 1);
    const flat = view(20, { s: 0 });
    assert.ok(Math.abs(flat.length(0.5) - 1 / Math.cos(0.5)) < 1e-12);
    assert.equal(flat.length(1.5), 5, "capped where the column is nearly sideways");
  });
});
