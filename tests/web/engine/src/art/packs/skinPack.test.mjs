// Spell skins: every validation text of a VSK1 pack, decoding parts on the
// page (shared rectangles cut once, yielding, the atlases released), and the
// page's library that loads skins from /art/skins.json.
import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { SpellSkinPack, SpellSkinLibrary, readSkinPack } from "../../../../../../web/engine/src/art/packs/skinPack.js";
import { skinPackBytes, SKIN_CORRUPTIONS, manifestEntry, siteFetch, atlasPixel, glowPixel } from "../../fixtures/artPacks.js";
import { pngDecoder } from "../../fixtures/png.js";

const unpack = (word) => [word & 255, (word >>> 8) & 255, (word >>> 16) & 255, word >>> 24];

// A part queue that runs each task at once and counts its yields.
function countingQueue() {
  const queue = (task) => Promise.resolve().then(() => task(async () => {
    queue.yields += 1;
  }));
  queue.yields = 0;
  return queue;
}

const skin = (options = {}, queue = countingQueue()) => new SpellSkinPack(skinPackBytes(options), pngDecoder, { queue });

test("every broken rule of a VSK1 pack is refused with its own text", () => {
  for (const [corrupt, reason] of Object.entries(SKIN_CORRUPTIONS)) {
    assert.throws(() => readSkinPack(skinPackBytes({ corrupt })), { message: `spell skin pack: ${reason}` }, corrupt);
  }
  assert.throws(() => readSkinPack(new Uint8Array(4 * 1048576 + 1)), { message: "spell skin pack: invalid size" });
});

describe("a skin's parts", () => {
  test("parts decode when asked; identical rectangles are cut once; frames are held to the part", async () => {
    const queue = countingQueue();
    const pack = skin({}, queue);
    assert.deepEqual(pack.parts, ["flight", "impact", "particles"]);
    assert.deepEqual([pack.count("impact"), pack.count("sparks"), pack.has("sparks")], [6, 0, false]);
    assert.equal(pack.ensure("impact"), undefined, "nothing until decoded");
    await pack.settled();
    assert.equal(queue.yields, 1 + 4, "after the atlas, and before each of the four distinct rectangles");
    const frames = pack.ensure("impact");
    assert.equal(frames[0], frames[2]);
    assert.equal(frames[0], frames[5]);
    assert.notEqual(frames[0], frames[1]);
    assert.equal(pack.frame("impact", 99), frames[5]);
    assert.equal(pack.frame("impact", 3.7), frames[3]);
    assert.equal(pack.frame("impact", -2), frames[0]);
    const level = frames[3].levels[0];
    assert.deepEqual([level.w, level.h, level.ox, level.oy, level.cw, level.ch], [8, 8, 2, 2, 4, 4]);
    assert.deepEqual(unpack(level.rgba[0]), atlasPixel(1)(8, 0));
    assert.equal(level.emit[0], glowPixel(8, 0)[0]);
    // Atlas (8, 0) has max channel 170: strength round(170 × 31/255) = 21, × 1.5 → 31 at most.
    assert.equal(level.inten[0], Math.min(31, Math.round(21 * 1.5)));
    assert.equal(frames[0].levels.length, 2, "scale 2");
  });

  test("a part with its own frame size; a failed part is named; atlases are released once every part is done", async () => {
    const pack = skin({ edit: (index) => { index.blobs[1].height = 9; index.blobs[2].height = 9; } });
    pack.warm();
    await pack.settled();
    assert.deepEqual([pack.ready("flight"), pack.ready("impact"), pack.failed("impact"), pack.ready("particles")], [true, false, true, true]);
    assert.deepEqual(pack.failures, ["impact: the image is 16x8, the pack declares 16x9"]);
    assert.deepEqual([pack.frame("particles", 1).levels[0].w, pack.frame("particles", 1).levels[0].h], [4, 4]);
    assert.throws(() => pack.blob(0), { message: "its compressed atlases were released (every part decoded): re-read the pack to decode again" });
  });

  test("the blob area stays while a part is still to decode", async () => {
    const pack = skin();
    pack.ensure("flight");
    await pack.settled();
    assert.equal(pack.blob(1).width, 16);
    const decoded = [];
    pack.onDecoded = (part) => decoded.push(part);
    pack.warm();
    await pack.settled();
    assert.deepEqual(decoded.sort(), ["impact", "particles"]);
  });
});

describe("the skin library", () => {
  // A server with skins "ember" and "frost" (frost's pack claims to be ember)
  // and a manifest entry with bytes 0, which is skipped.
  function site(extra = {}) {
    const ember = skinPackBytes();
    const files = new Map([
      ["/art/skin-ember-v1.vsk", ember],
      ["/art/skin-frost-v1.vsk", ember],
      ["/art/skins.json", { skins: [
        manifestEntry("ember", "/art/skin-ember-v1.vsk", ember),
        manifestEntry("frost", "/art/skin-frost-v1.vsk", ember),
        { ...manifestEntry("ash", "/art/skin-ash-v1.vsk", ember), bytes: 0 },
      ] }],
    ]);
    for (const [k, v] of Object.entries(extra)) files.set(k, v);
    return siteFetch(files);
  }

  // Resolves when the library has announced `key`.
  const announced = (library, key) => new Promise((resolve) => {
    const off = library.addReadyListener((k) => {
      if (k === key) {
        off();
        resolve();
      }
    });
  });

  test("a wanted skin loads, announces itself, and decodes all its parts", async () => {
    const fetch = site();
    const library = new SpellSkinLibrary({ fetch, decoder: pngDecoder, queue: countingQueue() });
    const seen = [];
    library.onReady = (key) => seen.push(key);
    const ready = announced(library, "ember");
    assert.equal(library.frame("ember", "flight", 0), undefined, "asking for a frame requests the pack");
    assert.deepEqual(library.state, { ready: [], loading: ["ember"], failed: [] });
    await ready;
    await library.pack("ember").settled();
    assert.ok(library.ready("ember", "impact"));
    assert.equal(library.count("ember", "impact"), 6);
    assert.equal(library.frame("ember", "impact", 99), library.pack("ember").frame("impact", 5));
    assert.ok(seen.filter((k) => k === "ember").length >= 2, "announced when loaded and as parts decode");
    library.want("ember");
    assert.equal(fetch.calls.filter((c) => c.url === "/art/skins.json").length, 1, "the manifest is read once");
    assert.equal(fetch.calls.find((c) => c.url === "/art/skins.json").init.cache, "no-store");
  });

  test("failures: not on this server, another skin's pack, a bad entry; a failed skin stays failed", async () => {
    const fetch = site();
    const library = new SpellSkinLibrary({ fetch, decoder: pngDecoder, queue: countingQueue() });
    const waits = ["frost", "none", "ash"].map((k) => announced(library, k));
    for (const k of ["frost", "none", "ash"]) library.want(k);
    await Promise.all(waits);
    assert.deepEqual(library.state.failed, ["ash", "frost", "none"]);
    assert.equal(library.failure("frost"), "Spell skin frost: the pack is ember's");
    assert.equal(library.failure("none"), "Spell skin none: not on this server");
    assert.equal(library.failure("ash"), "Spell skin ash: not on this server", "an entry with bytes 0 is skipped");
    assert.ok(library.missing("frost"));
    assert.equal(library.drawn("frost", "ember"), "ember");
    assert.equal(library.drawn("frost"), "frost");
    assert.deepEqual(library.state.loading, ["ember"], "the fallback is requested");
    const calls = fetch.calls.length;
    library.want("frost");
    assert.equal(fetch.calls.length, calls, "not tried again");
  });

  test("a manifest that cannot be read is read again next time", async () => {
    let broken = true;
    const good = site();
    const fetch = async (url, init) => (broken && url === "/art/skins.json" ? new Response("", { status: 503 }) : good(url, init));
    const library = new SpellSkinLibrary({ fetch, decoder: pngDecoder, queue: countingQueue() });
    const failed = announced(library, "ember");
    library.want("ember");
    await failed;
    assert.equal(library.failure("ember"), "Spell skins unavailable (503)");
    broken = false;
    const other = new SpellSkinLibrary({ fetch, decoder: pngDecoder, queue: countingQueue() });
    const ok = announced(other, "ember");
    other.want("ember");
    await ok;
    assert.deepEqual(other.state.ready, ["ember"]);
  });

  test("prefetching reads a listed pack at low priority without keeping it", async () => {
    const served = site();
    let packFetched;
    const done = new Promise((resolve) => {
      packFetched = resolve;
    });
    const fetch = async (url, init) => {
      const answer = await served(url, init);
      if (url === "/art/skin-ember-v1.vsk") packFetched();
      return answer;
    };
    const library = new SpellSkinLibrary({ fetch, decoder: pngDecoder, queue: countingQueue() });
    library.prefetch("ember");
    library.prefetch("ember");
    library.prefetch("Not a key");
    assert.deepEqual(library.prefetched, ["ember"]);
    await done;
    const call = served.calls.find((c) => c.url === "/art/skin-ember-v1.vsk");
    assert.equal(call.init.priority, "low");
    assert.equal(library.pack("ember"), undefined);
    assert.equal(served.calls.filter((c) => c.url === "/art/skin-ember-v1.vsk").length, 1);
  });
});
