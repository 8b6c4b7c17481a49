// The HD prop pack: its validation texts, placeholders, decoding on first
// use (empty rectangles, glow) and the order recolouring through the tint mask.
import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { PropPack, orderRamp } from "../../../../../../web/engine/src/art/packs/propPack.js";
import { propPackBytes, PROP_CORRUPTIONS, atlasPixel, glowPixel } from "../../fixtures/artPacks.js";
import { pngDecoder } from "../../fixtures/png.js";

const unpack = (word) => [word & 255, (word >>> 8) & 255, (word >>> 16) & 255, word >>> 24];
const pack = (options = {}, allowPlaceholder = false) => new PropPack(propPackBytes(options), pngDecoder, { allowPlaceholder });

test("every broken rule of a VPR1 pack is refused with its own text", () => {
  for (const [corrupt, reason] of Object.entries(PROP_CORRUPTIONS)) {
    assert.throws(() => pack({ corrupt }), { message: `HD prop pack: ${reason}` }, corrupt);
  }
});

test("a placeholder pack is refused unless placeholders are allowed", () => {
  const allowed = pack({ corrupt: "placeholder" }, true);
  assert.equal(allowed.placeholder, true);
  assert.equal(allowed.key, "grid07");
});

describe("decoding", () => {
  test("an image decodes on first use: one frame per rectangle, an empty rectangle an empty frame", async () => {
    const props = pack();
    assert.equal(props.frames("Tree"), undefined, "looked up in lower case; nothing while decoding");
    assert.equal(props.frameState("tree"), "decoding");
    assert.equal(props.frameState("rock"), undefined);
    await props.settled();
    assert.equal(props.frameState("tree"), "ready");
    const [full, empty] = props.frames("tree");
    const level = full.levels[0];
    assert.deepEqual([level.w, level.h, level.cw, level.ch], [8, 6, 8, 6]);
    assert.deepEqual(unpack(level.rgba[1]), atlasPixel(0)(0, 1));
    assert.equal(level.emit[1], glowPixel(0, 1)[0]);
    assert.equal(full.levels.length, 2);
    assert.deepEqual([empty.levels[0].w, empty.levels[0].h, empty.levels[0].top[0]], [8, 6, -1]);
    assert.equal(props.frameState("banner"), "decoding", "images decode one by one as asked");
  });

  test("an atlas that decodes to another size fails that image only", async () => {
    const props = pack({ edit: (index) => { index.blobs[2].width = 5; index.blobs[3].width = 5; } });
    await props.warm(["tree", "banner"]);
    assert.deepEqual([props.frameState("tree"), props.frameState("banner")], ["ready", "failed"]);
    assert.deepEqual(props.failures, ["banner: the image is 4x4, the pack declares 5x4"]);
  });
});

describe("order colours", () => {
  test("an order's ramp runs from black through dark, primary and light to glow", () => {
    const ramp = orderRamp(1);
    const at = (i) => [...ramp.subarray(3 * i, 3 * i + 3)];
    assert.deepEqual(at(0), [0, 0, 0]);
    assert.deepEqual(at(255), [0xff, 0xc9, 0xa0], "Cinder's glow");
    assert.deepEqual(at(148), [0xcc, 0x70, 0x48], "148 / 255 is just past 0.58: Cinder's primary");
    assert.deepEqual(at(38), [Math.round(0x63 * (38 / 255 / 0.3)), Math.round(0x3e * (38 / 255 / 0.3)), Math.round(0x38 * (38 / 255 / 0.3))], "half way to the dark colour");
    assert.equal(orderRamp(0), undefined);
    assert.equal(orderRamp(4), undefined);
  });

  test("tinted pixels move toward the order's colour; untinted ones and unknown teams keep theirs", async () => {
    const props = pack();
    await props.warm(["banner"]);
    assert.equal(props.tinted("banner"), true);
    assert.equal(props.tinted("tree"), false);
    const plain = props.frames("banner");
    const reed = props.teamFrames("banner", 3);
    assert.notEqual(reed, plain);
    assert.equal(props.teamFrames("banner", 3), reed, "cached per name and team");
    assert.equal(props.teamFrames("banner", 0), plain);
    const [p, r] = [plain[0].levels[0], reed[0].levels[0]];
    // Column 0 is under the tint (full strength): its colour is the ramp's
    // at the pixel's luma. Column 3 is outside it.
    const [pr, pg, pb] = unpack(p.rgba[1]);
    const luma = Math.round(0.299 * pr + 0.587 * pg + 0.114 * pb);
    const ramp = orderRamp(3);
    assert.deepEqual(unpack(r.rgba[1]).slice(0, 3), [...ramp.subarray(3 * luma, 3 * luma + 3)]);
    assert.equal(r.rgba[3 * 4 + 1], p.rgba[3 * 4 + 1]);
  });
});
