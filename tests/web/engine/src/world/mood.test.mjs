import { describe, test } from "node:test";
import assert from "node:assert/strict";

import {
  decodeMood,
  flickerOffset,
  lightName,
  moodBase,
  moodColorTable,
  moodGains,
  moodHash,
  moodRandom,
  MoodController,
  moodSkyPixel,
  moodSkyPixels,
  moodWithFlicker,
} from "../../../../../web/engine/src/world/mood.js";

// Mood values: mode bits, step in bits 2-6, reduced in bit 7, counter in 8-15.
const mood = (mode, step = 16, { reduced = false, flicker = 0 } = {}) =>
  ({ normal: 0, night: 1, halloween: 2 })[mode] | (step << 2) | (reduced ? 128 : 0) | (flicker << 8);
const NIGHT = mood("night");
const HALLOWEEN = mood("halloween");

const pack = (r, g, b, a = 255) => ((a << 24) | (b << 16) | (g << 8) | r) >>> 0;
const unpack = (p) => [p & 255, (p >>> 8) & 255, (p >>> 16) & 255, p >>> 24];

// A colour table whose row r holds grey levels scaled by r / 32, with a
// distinct colour 0 per row.
function greyTable() {
  const table = new Uint32Array(33 * 256);
  for (let r = 0; r < 33; r++) {
    table[r * 256] = pack(r, 0, 0, 0);
    for (let i = 1; i < 256; i++) {
      const v = Math.round((i * r) / 32);
      table[r * 256 + i] = pack(v, v, v);
    }
  }
  return table;
}

// The hash as written, in exact integer arithmetic.
function bigHash(i) {
  const M = (1n << 32n) - 1n;
  let h = (BigInt.asUintN(32, BigInt(i)) ^ 2654435769n) & M;
  h = ((h ^ (h >> 16n)) * 2246822507n) & M;
  h = ((h ^ (h >> 13n)) * 3266489909n) & M;
  return Number(h ^ (h >> 16n));
}

describe("mood codes and values", () => {
  test("lightName names the server's codes", () => {
    const cases = [
      [0, "normal"],
      [1, "night"],
      [2, "halloween"],
      [3, "normal"],
      [-1, "normal"],
      [undefined, "normal"],
    ];
    for (const [code, name] of cases) assert.equal(lightName(code), name, String(code));
  });

  test("a value's parts, its base and the renderers' code", () => {
    const value = mood("halloween", 9, { flicker: 200 });
    assert.deepEqual(decodeMood(value), { mode: "halloween", step: 9, reduced: false, flicker: 200 });
    assert.deepEqual(decodeMood(0), { mode: "normal", step: 0, reduced: false, flicker: 0 });
    assert.deepEqual(decodeMood(mood("night", 16, { reduced: true })), { mode: "night", step: 16, reduced: true, flicker: 0 });
    assert.equal(moodBase(value), 2 | (9 << 2));

    assert.equal(moodWithFlicker(0), 0);
    assert.equal(moodWithFlicker(mood("night", 16, { flicker: 7 })), NIGHT | (2 << 8), "night has no flicker");
    assert.equal(moodWithFlicker(mood("halloween", 16, { reduced: true, flicker: 7 })), (HALLOWEEN | 128) | (2 << 8));
    const offsets = new Set();
    for (let counter = 0; counter < 256; counter++) {
      const code = moodWithFlicker(mood("halloween", 16, { flicker: counter }));
      assert.equal(code & 255, HALLOWEEN);
      assert.equal(code >> 8, flickerOffset(counter) + 2);
      offsets.add(code >> 8);
    }
    assert.ok([...offsets].every((o) => o >= 0 && o <= 4) && offsets.size >= 3, [...offsets].join());
  });

  test("the hash is exact 32-bit arithmetic, and the random source repeats per seed", () => {
    for (const i of [0, 1, 7, 31 * 255 + 7, 255 * 2654435761, 0xffffffff, -5]) {
      assert.equal(moodHash(i), bigHash(i), String(i));
    }
    const a = moodRandom(42);
    const b = moodRandom(42);
    const draws = Array.from({ length: 50 }, () => a());
    assert.deepEqual(Array.from({ length: 50 }, () => b()), draws);
    assert.ok(draws.every((d) => d >= 0 && d < 1));
    assert.notDeepEqual(Array.from({ length: 5 }, moodRandom(43)), draws.slice(0, 5));
  });
});

describe("MoodController", () => {
  test("night to halloween falls to normal in 2,500 ms and rises in another 2,500", () => {
    const c = new MoodController();
    c.reducedMotion = true;
    c.snap("night");
    assert.equal(c.update("night", 0), NIGHT);
    const steps = [];
    for (let t = 100; t <= 5000; t += 100) steps.push([t, c.update("halloween", t)]);
    const at = (t) => steps.find(([time]) => time === t)[1];
    assert.equal(at(2400) & 3, 1, "still night, fading");
    assert.ok(((at(2400) >> 2) & 31) > 0);
    assert.equal(at(2500), 0, "normal levels at 2,500");
    assert.equal(at(2600) & 3, 2);
    assert.equal(at(4900) & 3, 2);
    assert.ok(((at(4900) >> 2) & 31) < 16);
    assert.equal(at(5000), HALLOWEEN);
    for (let k = 1; k < steps.length; k++) {
      const [, before] = steps[k - 1];
      const [, now] = steps[k];
      const step = (v) => (v >> 2) & 31;
      if (steps[k][0] <= 2500) assert.ok(step(now) <= step(before));
      else assert.ok(step(now) >= step(before));
    }
  });

  test("from normal a mood switches at once and fades in; a long gap counts as 250 ms", () => {
    const c = new MoodController();
    assert.equal(c.update("night", 0), 0);
    assert.equal(c.mode, "night");
    assert.equal(c.update("night", 10000), mood("night", Math.round((250 / 2500) * 16)));
    assert.equal(c.update("bogus", 10100), mood("night", 1), "an unknown mood is normal: fade out");
    c.snap("normal");
    assert.equal(c.update("normal", 10200), 0);
  });

  test("the halloween flicker counter runs only without reduced effects or motion", () => {
    const counters = (setup) => {
      const c = new MoodController();
      setup(c);
      c.snap("halloween");
      const seen = new Set();
      for (let t = 0; t <= 5000; t += 20) seen.add(c.update("halloween", t) >> 8);
      return { seen, last: c.update("halloween", 5020) };
    };
    const running = counters(() => {});
    assert.ok(running.seen.size >= 15 && running.seen.size <= 32, `${running.seen.size} flicker steps in 5 s`);
    const reduced = counters((c) => {
      c.reduce = true;
    });
    assert.deepEqual([...reduced.seen], [0]);
    assert.equal(reduced.last, HALLOWEEN | 128);
    assert.deepEqual([...counters((c) => (c.reducedMotion = true)).seen], [0]);
  });
});

describe("mood colour tables and gains", () => {
  const table = greyTable();

  test("normal, and any mood at step 0, copy the table", () => {
    for (const code of [0, mood("night", 0), mood("halloween", 0) | (4 << 8)]) {
      const out = moodColorTable(table, code);
      assert.notEqual(out, table);
      assert.deepEqual(out, table);
    }
  });

  test("full night: rows tinted blue below, white warmed at the top, nothing darker than row 7", () => {
    const night = moodColorTable(table, moodWithFlicker(NIGHT));
    assert.deepEqual(unpack(night[32 * 256 + 255]), [255, 242, 224, 255]);
    assert.deepEqual(unpack(night[32 * 256]), [32, 0, 0, 0], "colour 0 as it was");
    assert.deepEqual(unpack(night[3 * 256]), [7, 0, 0, 0], "rows below the floor read the floor row");
    assert.deepEqual(night.subarray(0, 256), night.subarray(7 * 256, 8 * 256));
    const [r, g, b] = unpack(night[10 * 256 + 255]);
    assert.ok(b > r && b > g, `a dark row leans blue: ${r},${g},${b}`);
    const reduced = moodColorTable(table, moodWithFlicker(NIGHT | 128));
    assert.deepEqual(unpack(reduced[3 * 256]), [12, 0, 0, 0], "reduced effects raise the floor to 12");
  });

  test("halloween's flicker brightens or dims its tables", () => {
    const code = (offset) => HALLOWEEN | ((offset + 2) << 8);
    const bright = moodColorTable(table, code(2));
    const plain = moodColorTable(table, code(0));
    const dim = moodColorTable(table, code(-2));
    const red = (t) => unpack(t[20 * 256 + 200])[0];
    assert.ok(red(bright) > red(plain) && red(plain) > red(dim), `${red(bright)} ${red(plain)} ${red(dim)}`);
    assert.deepEqual(moodColorTable(table, (HALLOWEEN | 128) | (4 << 8)), moodColorTable(table, (HALLOWEEN | 128) | (2 << 8)));
  });

  test("gains: per row and channel, the sums against the plain table's brightest row", () => {
    const gains = moodGains(table, table);
    assert.equal(gains.length, 33 * 3);
    assert.deepEqual([...gains.subarray(32 * 3)], [1, 1, 1]);
    assert.ok(Math.abs(gains[16 * 3] - 0.5) < 0.01);
    const night = moodGains(moodColorTable(table, moodWithFlicker(NIGHT)), table);
    assert.ok(night[32 * 3 + 2] < night[32 * 3], "full light warms: less blue than red");
    assert.deepEqual([...moodGains(table, new Uint32Array(33 * 256))].slice(0, 3), [0, 0, 0], "a black table gives 0");
  });
});

describe("mood skies", () => {
  test("a pixel under each mood", () => {
    const cases = [
      [pack(0, 0, 0), 0, [0, 0, 0]],
      [pack(90, 120, 200, 17), mood("night", 0), [90, 120, 200, 17]],
      [pack(0, 0, 0), NIGHT, [4, 6, 14]],
      [pack(255, 255, 255), NIGHT, [55, 72, 121]],
      [pack(0, 0, 0), NIGHT | 128, [2, 4, 8]],
      [pack(0, 0, 0), HALLOWEEN | (4 << 8), [10, 3, 0]],
      [pack(0, 0, 0, 99), mood("night", 8), [2, 3, 7, 99]],
    ];
    for (const [pixel, code, rgba] of cases) {
      assert.deepEqual(unpack(moodSkyPixel(pixel, code)).slice(0, rgba.length), rgba, `${pixel.toString(16)} ${code}`);
    }
  });

  test("a picture, packed or as an RGB palette, maps every pixel", () => {
    const pixels = Uint32Array.from([pack(0, 0, 0), pack(255, 255, 255), pack(0, 0, 0)]);
    const out = moodSkyPixels(pixels, NIGHT);
    assert.ok(out instanceof Uint32Array);
    assert.deepEqual([...out], [...pixels].map((p) => moodSkyPixel(p, NIGHT)));
    assert.deepEqual(moodSkyPixels(pixels, 0), pixels);
    const palette = Uint8Array.from([0, 0, 0, 255, 255, 255]);
    assert.deepEqual([...moodSkyPixels(palette, NIGHT)], [4, 6, 14, 55, 72, 121]);
  });
});
