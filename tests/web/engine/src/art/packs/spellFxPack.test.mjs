// The spell-effect pack: every validation text, the looks of roles (own,
// preferred, sequences, mismatched cells), walls, triggers and ultimates with
// their strips, the chain of attached packs, and decoding through the worker
// pool with the fall-back to the page.
import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { readSpellFxPack } from "../../../../../../web/engine/src/art/packs/spellFxPack.js";
import { WorkerLost } from "../../../../../../web/engine/src/art/fxDecode.js";
import { ImageDefs } from "../../../../../../web/engine/src/data/imageDefs.js";
import { spellFxPackBytes, SPELL_FX_CORRUPTIONS, atlasPixel, glowPixel } from "../../fixtures/artPacks.js";
import { pngDecoder } from "../../fixtures/png.js";

const unpack = (word) => [word & 255, (word >>> 8) & 255, (word >>> 16) & 255, word >>> 24];

// Image 501 as the pack's asset "bolt" was made for: 4 × 3 pixels, one view,
// two frames; 502 the same picture at another size.
const def = (index, extra = {}) => ({
  index, base: `img${index}`, name: `img${index}.cim`, wpixels: 4, hpixels: 3, wbits: 40, hbits: 30, numviews: 1, colorTable: 2,
  imageseq: [0, 1], numinseq: 0, deathseq: [1, 1, 0], mirror: 0, mirrorAnimations: 1, viewimage: new Array(12).fill(0), ...extra,
});
const IMAGES = ImageDefs.fromDefs(600, [def(501), def(502, { wpixels: 5 })]);
const BOLT = IMAGES.byNumber(501);

const pack = (options = {}, cutter = undefined) => readSpellFxPack(spellFxPackBytes(options), pngDecoder, cutter);

test("every broken rule of a VSFX pack is refused with its own text", () => {
  for (const [corrupt, reason] of Object.entries(SPELL_FX_CORRUPTIONS)) {
    assert.throws(() => pack({ corrupt }), { message: `spell fx pack: ${reason}` }, corrupt);
  }
});

describe("roles", () => {
  test("a role's look is its decoded sheet frame, once the blob is decoded", async () => {
    const fx = pack();
    assert.equal(fx.look(BOLT, 10, "imagenum", 501, 0, 1), undefined, "nothing until decoded");
    assert.equal(fx.coverage(BOLT, 10, "imagenum", 501), "decoding");
    await fx.settled();
    assert.equal(fx.coverage(BOLT, 10, "imagenum", 501), "ready");
    const look = fx.look(BOLT, 10, "imagenum", 501, 0, 1);
    assert.deepEqual({ mirrored: look.mirrored, worldW: look.worldW, worldH: look.worldH, ownColour: look.ownColour }, { mirrored: false, worldW: 40, worldH: 30, ownColour: false });
    const level = look.frame.levels[0];
    assert.deepEqual([level.w, level.h, level.ox, level.oy, level.cw, level.ch], [8, 6, 1, 1, 6, 4]);
    assert.equal(look.frame.levels.length, 2, "scale 2: two levels");
    // Content (0, 0) is atlas (8, 0): (80, 0, 200) at light 1.5.
    assert.deepEqual(unpack(level.rgba[0]), [120, 0, 255, 255]);
    assert.equal(fx.look(BOLT, 10, "imagenum", 501, 0, 3).frame, look.frame, "steps wrap over the image sequence");
    assert.equal(fx.look(BOLT, 10, "imagenum", 501, 0, Infinity), undefined);
  });

  test("a role's sequence steps a living one-view image; dying ones follow the death sequence", async () => {
    const fx = pack();
    await fx.warm(10);
    const frameN = (look) => look.frame.levels[0].cw === 6 ? 1 : 0;
    const at = (step, dying = false) => frameN(fx.look(BOLT, 10, "death_imagenum", 501, 0, step, dying));
    assert.deepEqual([at(0), at(1), at(7), at(-3)], [1, 0, 0, 1], "seq [1, 0], the step held to it");
    assert.deepEqual([at(0, true), at(2, true), at(9, true)], [1, 0, 0], "death sequence [1, 1, 0], clamped");
    assert.equal(fx.look(BOLT, 10, "death_imagenum", 501, 0, 0).ownColour, true);
  });

  test("an image another role draws takes its preferred role; a spell without a role has no coverage", async () => {
    const fx = pack();
    await fx.warm(10);
    const look = fx.look(BOLT, 20, "imagenum", 501, 0, 0);
    assert.equal(look.ownColour, false, "the shaded role scores higher than the own-coloured one");
    assert.equal(fx.coverage(BOLT, 20, "imagenum", 501), undefined);
    assert.equal(fx.role(20, "imagenum"), undefined);
    assert.equal(fx.entryFor(10, "imagenum", 501).role.field, "imagenum");
  });

  test("an image of another size marks the asset mismatched and draws nothing", async () => {
    const fx = pack();
    await fx.warm(10);
    const other = IMAGES.byNumber(502);
    assert.equal(fx.look(other, 10, "imagenum", 502, 0, 0), undefined);
    assert.equal(fx.coverage(other, 10, "imagenum", 502), "mismatch", "the spell's role names another image");
    assert.equal(fx.look({ ...BOLT, wpixels: 8 }, 10, "imagenum", 501, 0, 0), undefined);
    assert.deepEqual(fx.mismatchedAssets, ["bolt"]);
    assert.equal(fx.coverage({ ...BOLT, hpixels: 4 }, 10, "imagenum", 501), "mismatch");
  });

  test("rank variants use their base spell's art", async () => {
    const fx = pack({ edit: (index) => index.roles.forEach((r) => { r.spellId = 30; }) });
    await fx.warm(355);
    assert.ok(fx.look(BOLT, 355, "imagenum", 501, 0, 0), "spell 355 is a rank of spell 30");
    assert.equal(fx.role(355, "imagenum").spellId, 30);
  });

  test("an atlas that decodes to another size fails its blob and names it", async () => {
    const fx = pack({ corrupt: "decodedSize" });
    assert.equal(fx.blobState(0), "decoding");
    await fx.settled();
    assert.equal(fx.coverage(BOLT, 10, "imagenum", 501), "failed");
    assert.deepEqual(fx.failures, ["blob 0: the image is 16x6, the pack declares 17x6"]);
    assert.equal(fx.blobState(2), "decoding", "other blobs still decode");
  });

  test("the byte estimate of a blob: five bytes a texel and a third more", () => {
    assert.equal(pack().blobBytes(0), Math.ceil((8 * 6 * 20) / 3) + Math.ceil((6 * 4 * 20) / 3));
  });
});

describe("walls and triggers", () => {
  test("walls sharing one blob as a group step through their frames by their timers", async () => {
    const fx = pack();
    assert.equal(fx.wallCoverage(77, 5), "decoding");
    await fx.settled();
    const first = fx.wall(77, 5, 1000, 1000);
    const second = fx.wall(77, 5, 1150, 1000);
    assert.notEqual(first, second);
    assert.equal(fx.wall(77, 5, 1250, 1000), first, "frame floor(age / timer) mod 2");
    assert.equal(fx.wall(77, 5, 900, 1000), first, "an age before birth is frame 0");
    assert.equal(fx.wall(78, 5, 1150, 1000), first, "timer 0 holds frame 0, from the same group");
    assert.equal(fx.wall(77, 6, 1000, 1000), undefined);
    assert.deepEqual([fx.wallOwnColour(77, 5), fx.wallOwnColour(78, 5)], [false, true]);
    // A wall frame is a whole scaled cell: 4 × 4 texels from atlas (4, 0) for frame 1.
    const level = second.levels[0];
    assert.deepEqual([level.w, level.h, level.cw, level.ch, level.ox], [4, 4, 4, 4, 0]);
    assert.deepEqual(unpack(level.rgba[0]).slice(0, 3), atlasPixel(1)(4, 0).slice(0, 3));
  });

  test("a trigger's frames are its own colours at its world size", async () => {
    const fx = pack();
    assert.equal(fx.trigger(300).key, "rune-flash");
    assert.equal(fx.triggerLook(300, 0), undefined);
    await fx.warmTrigger(300);
    const look = fx.triggerLook(300, 1);
    assert.deepEqual({ ownColour: look.ownColour, worldW: look.worldW, worldH: look.worldH }, { ownColour: true, worldW: 32, worldH: 32 });
    assert.equal(fx.triggerLook(300, 2), undefined);
    assert.equal(fx.trigger(301), undefined);
  });
});

describe("ultimates", () => {
  test("an ultimate part decodes whole, with its glow, at a quarter of its canvas", async () => {
    const fx = pack();
    assert.equal(fx.ultState("bastion-wall", "wall"), "decoding");
    assert.equal(fx.ultState("bastion-wall", "impact"), undefined);
    await fx.settled();
    assert.equal(fx.ultState("bastion-wall", "wall"), "ready");
    const look = fx.ultLook("bastion-wall", "wall", 7);
    assert.deepEqual({ worldW: look.worldW, worldH: look.worldH, ownColour: look.ownColour }, { worldW: 2, worldH: 2, ownColour: true });
    const level = look.frame.levels[0];
    assert.deepEqual([level.w, level.h, level.ox, level.oy, level.cw, level.ch], [8, 8, 2, 2, 6, 6], "frame index held to the last");
    assert.equal(level.emit[0], glowPixel(8, 2)[0]);
    assert.equal(look.frame.levels.length, 2, "mips 2");
  });

  test("an ultimate wall plays its frame times in a loop", async () => {
    const fx = pack();
    fx.warmUlt("bastion-wall");
    await fx.settled();
    const [a, b] = [0, 1].map((i) => fx.ultLook("bastion-wall", "wall", i).frame);
    const at = (age) => fx.ultWall("bastion-wall", 5000 + age, 5000);
    assert.deepEqual([at(0), at(99), at(100), at(299), at(300), at(-50)], [a, a, b, b, a, a]);
  });

  test("strips cut the canvas into columns, cached; a count of 1 is the whole frame", async () => {
    const fx = pack();
    fx.warmUlt("bastion-wall");
    await fx.settled();
    const whole = fx.ultLook("bastion-wall", "wall", 1);
    assert.equal(fx.ultLook("bastion-wall", "wall", 1, { count: 1, i: 0 }).frame, whole.frame);
    const right = fx.ultLook("bastion-wall", "wall", 1, { count: 2, i: 1 });
    assert.equal(right.worldW, 1);
    const level = right.frame.levels[0];
    // Canvas columns 4..8; the content (2..8) gives columns 4..8 at 0 in the strip.
    assert.deepEqual([level.w, level.h, level.ox, level.oy, level.cw, level.ch], [4, 8, 0, 2, 4, 6]);
    assert.equal(level.rgba[0], whole.frame.levels[0].rgba[2 * 6]);
    assert.equal(fx.ultLook("bastion-wall", "wall", 1, { count: 2, i: 1 }).frame, right.frame);
    const left = fx.ultLook("bastion-wall", "wall", 1, { count: 4, i: -3 }).frame.levels[0];
    assert.deepEqual([left.w, left.cw, left.ch, left.top[0]], [2, 1, 1, -1], "nothing lies in columns 0..2: an empty crop");
  });

  test("attached packs give their ultimates; roles, walls and triggers come from the first pack only", async () => {
    const main = pack({ edit: (index) => { index.ults = []; index.blobs = index.blobs.slice(0, 3); } });
    const second = pack({ edit: (index) => { index.roles[0].spellId = 11; index.triggers[0].spellIds = [301]; } });
    assert.equal(main.ult("bastion-wall", "wall"), undefined);
    main.attach(second);
    assert.deepEqual(main.attachedAll, [main, second]);
    assert.equal(main.ult("bastion-wall", "wall").canvasW, 8);
    assert.deepEqual(main.ultParts("bastion-wall"), ["wall"]);
    assert.equal(main.ultState("bastion-wall", "wall"), "decoding");
    await main.settled();
    assert.ok(main.ultLook("bastion-wall", "wall", 0));
    assert.ok(main.ultWall("bastion-wall", 10, 0));
    assert.equal(main.role(11, "imagenum"), undefined);
    assert.equal(main.trigger(301), undefined);
  });
});

describe("decoding through the worker pool", () => {
  // A cutter whose answers a test scripts: "lost", "fail" or a decoding.
  function cutter(answers) {
    const calls = [];
    return {
      calls,
      async cut(req) {
        calls.push(req);
        const answer = answers.shift();
        if (answer === "lost") throw new WorkerLost("the decode worker was lost");
        if (answer === "fail") throw new Error("bad webp");
        const { decodeRequest } = await import("../../../../../../web/engine/src/art/fxDecode.js");
        return decodeRequest(req, pngDecoder);
      },
    };
  }

  test("a lost worker moves this and every later blob to the page", async () => {
    const pool = cutter(["lost"]);
    const fx = pack({}, pool);
    fx.warmBlob(0);
    await fx.settled();
    assert.equal(fx.blobState(0), "ready", "decoded on the page instead");
    await fx.warmBlob(2);
    assert.equal(fx.blobState(2), "ready");
    assert.equal(pool.calls.length, 1, "the pool is never asked again");
  });

  test("the worker's own failure fails the blob; background warming asks for low priority", async () => {
    const pool = cutter(["fail", "ok"]);
    const fx = pack({}, pool);
    await fx.warmBlob(0);
    assert.equal(fx.blobState(0), "failed");
    assert.deepEqual(fx.failures, ["blob 0: bad webp"]);
    await fx.warmBlob(2, true);
    assert.equal(pool.calls[1].low, true);
    assert.equal(fx.blobState(2), "ready");
  });

  test("blobStarted tells a blob never asked for from one decoding or decoded, without starting it", async () => {
    const pool = cutter(["ok"]);
    const fx = pack({}, pool);
    assert.equal(fx.blobStarted(2), false);
    assert.equal(fx.blobStarted(2), false, "asking does not start a decode");
    assert.equal(pool.calls.length, 0);
    const warming = fx.warmBlob(2);
    assert.equal(fx.blobStarted(2), true);
    await warming;
    assert.equal(fx.blobStarted(2), true);
    assert.equal(fx.blobStarted(0), false);
  });
});
