import { describe, test } from "node:test";
import assert from "node:assert/strict";

import {
  PROGRAMS, STIPPLE4, ghostViewTint, grayscaleMatrix, hueRotateMatrix, invert3, multiply3, programSources, saturateMatrix,
  spriteFragment, stipple4, tintColour, tooFar,
} from "../../../../../../web/engine/src/render/gl/shaders.js";
import { MONSTER_TINTS } from "../../../../../../web/engine/src/render/billboardTables.js";
import { monsterTint } from "../../../../../../web/engine/src/render/billboards.js";

const IDENTITY = [1, 0, 0, 0, 1, 0, 0, 0, 1];

function near(a, b, eps, what) {
  a.forEach((v, i) => assert.ok(Math.abs(v - b[i]) <= eps, `${what}[${i}]: ${v} vs ${b[i]}`));
}

describe("programs", () => {
  test("eighteen programs: world, packed world and sprite in four variants, two skies, four post passes", () => {
    const keys = PROGRAMS.map(([kind, f]) => `${kind}:${f.far}:${f.tint}`);
    assert.equal(new Set(keys).size, 18);
    for (const [kind, flags] of PROGRAMS) {
      const { vertex, fragment } = programSources(kind, flags);
      assert.ok(vertex.startsWith("#version 300 es") && fragment.startsWith("#version 300 es"), kind);
    }
  });

  test("the variant flags splice in the far limit, the glass and the tint-undoing step", () => {
    const cases = [
      { far: false, tint: false, has: [], lacks: ["tooFar(gl_FragCoord", "glassPixel(", "c = viewUntint(c)", "uniform mat3 uVt1"] },
      { far: true, tint: false, has: ["tooFar(gl_FragCoord", "glassPixel(", "uniform vec3 uFar"], lacks: ["c = viewUntint(c)"] },
      { far: false, tint: true, has: ["c = viewUntint(c)", "uniform mat3 uVtInv"], lacks: ["tooFar(gl_FragCoord"] },
      { far: true, tint: true, has: ["tooFar(gl_FragCoord", "c = viewUntint(c)"], lacks: [] },
    ];
    for (const { far, tint, has, lacks } of cases) {
      for (const kind of ["world", "packedWorld"]) {
        const { fragment } = programSources(kind, { far, tint });
        for (const text of has) assert.ok(fragment.includes(text), `${kind} far=${far} tint=${tint} has ${text}`);
        for (const text of lacks) assert.ok(!fragment.includes(text), `${kind} far=${far} tint=${tint} lacks ${text}`);
      }
    }
    assert.ok(programSources("sky", { tint: true }).fragment.includes("uniform mat3 uVt1"));
    assert.ok(!programSources("sky", { tint: false }).fragment.includes("uVt1"));
    assert.ok(programSources("sprite", { far: true }).fragment.includes("stipplePixel("));
  });

  test("the sprite shader's creature tints come from the table the column view tints with", () => {
    const source = spriteFragment();
    const cases = [...source.matchAll(/if \(code == (\d+)\) return vec3\((.*)\);/g)];
    assert.equal(cases.length, Object.keys(MONSTER_TINTS).length);
    const colour = [0.62, 0.31, 0.12];
    for (const [, code, body] of cases) {
      // GLSL arithmetic on floats reads the same in JS.
      const tintC = new Function("c", "l", `return [${body}];`);
      const name = Object.keys(MONSTER_TINTS).find((k) => MONSTER_TINTS[k].code === Number(code));
      const c = { r: colour[0], g: colour[1], b: colour[2] };
      const l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
      const got = tintC(c, l).map((v) => Math.min(255, Math.max(0, Math.round(v * 255))));
      const pixel = ((255 << 24) | (Math.round(colour[2] * 255) << 16) | (Math.round(colour[1] * 255) << 8) | Math.round(colour[0] * 255)) >>> 0;
      const want = monsterTint(pixel, name);
      near(got, [want & 255, (want >>> 8) & 255, (want >>> 16) & 255], 1, name);
    }
  });
});

describe("view tint", () => {
  test("the filter matrices reduce to the identity at their neutral settings and grey at full grayscale", () => {
    near(grayscaleMatrix(0), IDENTITY, 1e-12, "grayscale 0");
    near(hueRotateMatrix(0), IDENTITY, 1e-12, "hue 0");
    near(saturateMatrix(1), IDENTITY, 1e-12, "saturate 1");
    const grey = grayscaleMatrix(1);
    near([grey[0], grey[3], grey[6]], [0.2126, 0.2126, 0.2126], 1e-12, "red under full grayscale");
  });

  test("the ghost's three matrices times their inverse is the identity", () => {
    const { m1, m2, m3, inverse } = ghostViewTint;
    near(multiply3(inverse, multiply3(m3, multiply3(m2, m1))), IDENTITY, 1e-9, "inverse x tint");
    near(invert3(inverse), multiply3(m3, multiply3(m2, m1)), 1e-9, "inverse of the inverse");
  });

  test("the clear colour is tinted on the CPU step by step and undone by the inverse", () => {
    const sky = [20 / 255, 28 / 255, 42 / 255];
    const tinted = tintColour(sky, ghostViewTint);
    const { m1, m2, m3, inverse } = ghostViewTint;
    const apply = (m, c) => [0, 1, 2].map((r) => m[3 * r] * c[0] + m[3 * r + 1] * c[1] + m[3 * r + 2] * c[2]);
    // No step leaves 0..1 for this colour, so the clamps do nothing here.
    near(tinted, apply(multiply3(m3, multiply3(m2, m1)), sky), 1e-12, "tinted");
    near(apply(inverse, tinted), sky, 1e-9, "untinted");
    assert.notDeepEqual(tinted, sky);
    assert.deepEqual(tintColour([2, -1, 0.5], null), [1, 0, 0.5], "no tint only clamps");
    for (const v of tintColour([1, 1, 1], ghostViewTint)) assert.ok(v >= 0 && v <= 1);
  });
});

describe("far limit", () => {
  test("the ordered dither has sixteen distinct thresholds (M + 0.5) / 16", () => {
    const all = [];
    for (let y = 0; y < 4; y++) for (let x = 0; x < 4; x++) all.push(stipple4(x, y) * 16 - 0.5);
    assert.deepEqual(all, [...STIPPLE4]);
    assert.deepEqual([...all].sort((a, b) => a - b), [...Array(16).keys()]);
    assert.equal(stipple4(5, 6), stipple4(1, 2), "repeats every four pixels");
  });

  test("nothing is dropped before four fifths of the limit, everything past it, a share in between", () => {
    const share = (d) => {
      let n = 0;
      for (let y = 0; y < 4; y++) for (let x = 0; x < 4; x++) if (tooFar(x, y, d, 1000)) n++;
      return n / 16;
    };
    assert.equal(share(799), 0);
    assert.equal(share(1001), 1);
    assert.equal(share(900), 0.5);
    assert.equal(share(950), 0.75);
    assert.equal(tooFar(0, 0, 1e9, 0), false, "no limit");
  });
});
