// The post chain's plain rules: its label, the sample count it asks for and
// the sizes of the bloom levels. The drawing itself is checked in a browser.
import { test } from "node:test";
import assert from "node:assert/strict";

import { bloomSizes, postLabel, sampleCount } from "../../../../../../web/engine/src/render/gl/postFx.js";

test("the label names the smoothing, then bloom and soft when on, always additive", () => {
  const cases = [
    [{ aa: "msaa", bloom: 0.9, soft: 24 }, 4, "msaa4+bloom+soft+additive"],
    [{ aa: "msaa", bloom: 0.9, soft: 24 }, 2, "msaa2+bloom+soft+additive"],
    [{ aa: "msaa", bloom: 0, soft: 24 }, 0, "fxaa+soft+additive"],
    [{ aa: "fxaa", bloom: 3, soft: 0 }, 0, "fxaa+bloom+additive"],
    [{ aa: "none", bloom: 0, soft: 0 }, 0, "no-aa+additive"],
  ];
  for (const [cfg, samples, label] of cases) assert.equal(postLabel(cfg, samples), label);
});

test("multisampling takes up to 4 samples, and none below 2 or for other smoothing", () => {
  const cases = [["msaa", 16, 4], ["msaa", 4, 4], ["msaa", 2, 2], ["msaa", 1, 0], ["msaa", 0, 0], ["fxaa", 8, 0], ["none", 8, 0]];
  assert.deepEqual(cases.map(([aa, max]) => [aa, max, sampleCount({ aa }, max)]), cases);
});

test("bloom levels at a half, a quarter, an eighth, a quarter and a half, never below 1", () => {
  assert.deepEqual(bloomSizes(320, 200), [[160, 100], [80, 50], [40, 25], [80, 50], [160, 100]]);
  assert.deepEqual(bloomSizes(65, 7), [[32, 3], [16, 1], [8, 1], [16, 1], [32, 3]]);
});
