// HD sky packs: every validation text, placeholders, and matching an HD sky
// to the arena's native sky.
import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { loadSkyPack, readSkyPack, matchSky } from "../../../../../../web/engine/src/art/packs/skyPack.js";
import { skyPack, skyPackBytes, nativeSkyRecord, SKY_CORRUPTIONS, basePalette } from "../../fixtures/artPacks.js";

describe("reading", () => {
  test("every broken rule of a VSY1 pack is refused with its own text", () => {
    for (const [corrupt, reason] of Object.entries(SKY_CORRUPTIONS)) {
      const bytes = skyPackBytes({ corrupt, placeholder: corrupt === "placeholder" });
      assert.throws(() => readSkyPack(bytes), { message: `HD sky pack: ${reason}` }, corrupt);
    }
  });

  test("a served pack is inflated and read; placeholders only when allowed", async () => {
    const pack = await loadSkyPack(skyPack());
    assert.deepEqual([pack.key, pack.placeholder, pack.bytes], ["grid07", false, 32]);
    await assert.rejects(loadSkyPack(skyPack({ placeholder: true })), { message: "HD sky pack: a placeholder pack (never shipped) - refused" });
    assert.equal((await loadSkyPack(skyPack({ placeholder: true }), { allowPlaceholder: true })).placeholder, true);
    await assert.rejects(loadSkyPack(new Uint8Array([1, 2, 3])), (e) => e.message.startsWith("HD sky pack: "));
  });
});

describe("matching the native sky", () => {
  test("an indexed sky made from this native sky is drawn at its scale through its palette", () => {
    const native = nativeSkyRecord();
    const { sky, why } = matchSky(readSkyPack(skyPackBytes()), native);
    assert.equal(why, undefined);
    assert.deepEqual([sky.width, sky.height, sky.scale, sky.horizonRow, sky.pixelsPerRadian], [8, 4, 2, 2, 20]);
    const palette = basePalette();
    const index = (5 + 3 * 2) % 256;
    const expected = ((255 << 24) | (palette[3 * index + 2] << 16) | (palette[3 * index + 1] << 8) | palette[3 * index]) >>> 0;
    assert.equal(sky.abgr[2 * 8 + 5], expected);
    assert.equal(sky.indices[2 * 8 + 5], index);
    assert.equal(sky.palette[index], expected);
  });

  test("an rgba sky is opaque whatever its alpha bytes say", () => {
    const { sky } = matchSky(readSkyPack(skyPackBytes({ kind: "rgba" })), nativeSkyRecord());
    assert.equal(sky.abgr[1 * 8 + 3], ((255 << 24) | (7 << 16) | (1 << 8) | 3) >>> 0);
    assert.equal(sky.indices, undefined);
  });

  test("the reasons an HD sky is not used", () => {
    const pack = readSkyPack(skyPackBytes());
    const native = nativeSkyRecord();
    assert.deepEqual(matchSky(pack, { ...native, width: 5 }), { why: "native size 5x2, the pack's 4x2" });
    const repainted = { ...native, abgr: native.abgr.map((v, i) => (i === 3 ? v ^ 1 : v)) };
    assert.deepEqual(matchSky(pack, repainted), { why: "native sky differs (another Backgrnd.pcx)" });
    assert.deepEqual(matchSky(pack, { ...repainted, nativeCrc: pack.index.nativeCrc }).why, undefined, "a native sky's own checksum wins");
    assert.deepEqual(matchSky(pack, { ...native, nativeCrc: 5 }), { why: "native sky differs (another Backgrnd.pcx)" });
  });
});
