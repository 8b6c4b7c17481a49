// The sprite bank answering from real packs (spell effects, skins, props and
// objects), and a spell effect from the pack drawn by the column renderer in
// its atlas colours.
import { before, describe, test } from "node:test";
import assert from "node:assert/strict";

import { SpriteBank } from "../../../../../web/engine/src/art/spriteBank.js";
import { ImageDefs } from "../../../../../web/engine/src/data/imageDefs.js";
import { readSpellFxPack } from "../../../../../web/engine/src/art/packs/spellFxPack.js";
import { PropPack } from "../../../../../web/engine/src/art/packs/propPack.js";
import { SpellSkinLibrary } from "../../../../../web/engine/src/art/packs/skinPack.js";
import { ColumnRenderer } from "../../../../../web/engine/src/render/column/columnRenderer.js";
import { spellFxPackBytes, propPackBytes, skinPackBytes, manifestEntry, siteFetch, atlasPixel } from "../fixtures/artPacks.js";
import { pngDecoder } from "../fixtures/png.js";
import { renderArena, GLASS_TABLE } from "../fixtures/renderArena.js";
import { stubCanvas } from "../fixtures/canvas.js";

const def = (index, base, extra = {}) => ({
  index, base, name: `${base}.cim`, wpixels: 4, hpixels: 3, wbits: 40, hbits: 30, numviews: 1, colorTable: 6,
  imageseq: [0, 1], numinseq: 0, deathseq: [], mirror: 0, mirrorAnimations: 1, viewimage: new Array(12).fill(0), ...extra,
});
const BOLT = 501;
const TREE = 510;
const BANNER = 511;
const IMPACT = 520;
const IMAGES = ImageDefs.fromDefs(600, [
  def(BOLT, "bolt"), def(TREE, "Tree"), def(BANNER, "banner", { wpixels: 2, hpixels: 2 }), def(IMPACT, "boom", { deathseq: new Array(11).fill(0) }),
]);

function bank() {
  const warnings = [];
  const sprites = new SpriteBank(IMAGES, async () => undefined, { warn: (t) => warnings.push(t), report: () => {} });
  sprites.noOriginals = true;
  sprites.strict = true;
  return { sprites, warnings };
}

describe("spell effects", () => {
  test("looks, triggers and walls come from the pack once decoded", async () => {
    const { sprites } = bank();
    const fx = readSpellFxPack(spellFxPackBytes(), pngDecoder);
    sprites.setSpellFx(fx);
    assert.equal(sprites.spellFxPack, fx);
    assert.equal(sprites.fxLook(10, "imagenum", BOLT, 0, 0), undefined, "decoding starts on the first ask");
    assert.equal(sprites.needsOriginal(10, "imagenum", BOLT), false, "covered while decoding");
    sprites.warmFx(10);
    fx.warmTrigger(300);
    fx.warmUlt("bastion-wall");
    sprites.fxWall(77, 5, 0, 0);
    await fx.settled();
    const look = sprites.fxLook(10, "imagenum", BOLT, 0, 0);
    assert.deepEqual([look.colorTable, look.worldW, look.ownColour], [6, 40, false]);
    assert.equal(sprites.fxLook(300, "trigger", 0, 0, 1).colorTable, 0);
    assert.ok(sprites.fxWall(77, 5, 150, 0));
    assert.equal(sprites.fxWall(32518, 4, 0, 0), fx.ultWall("bastion-wall", 0, 0), "the Bastion's wall is its ultimate's");
    assert.deepEqual([sprites.fxWallOwn(78, 5), sprites.fxWallOwn(77, 5)], [true, false]);
    assert.equal(sprites.ultLook({ key: "bastion-wall", part: "wall", frame: 0 }).worldW, 2);
  });

  test("a spell field the pack does not cover still needs its legacy image; a failed atlas is reported once", async () => {
    const { sprites, warnings } = bank();
    sprites.noOriginals = false;
    const fx = readSpellFxPack(spellFxPackBytes({ corrupt: "decodedSize" }), pngDecoder);
    sprites.setSpellFx(fx);
    assert.equal(sprites.needsOriginal(20, "imagenum", BOLT), true);
    await fx.warm(10);
    assert.equal(sprites.needsOriginal(10, "imagenum", BOLT), true, "its atlas failed");
    const billboard = { imagenum: BOLT, fx: { spell: 10, field: "imagenum" } };
    assert.equal(sprites.originalVerdict(billboard).reason, "pack-failed");
    sprites.originalLook(billboard, 0);
    sprites.originalLook(billboard, 0);
    assert.deepEqual(warnings, ["[art] a spell effects atlas would not decode (spell 10 imagenum): nothing is drawn for it until it loads (tried again)"]);
  });
});

test("a skin's impact of 6 frames over a sequence of 11 steps shows frame round(step × 5/10)", async () => {
  const bytes = skinPackBytes();
  const library = new SpellSkinLibrary({
    fetch: siteFetch({ "/art/skins.json": { skins: [manifestEntry("ember", "/art/ember.vsk", bytes)] }, "/art/ember.vsk": bytes }),
    decoder: pngDecoder,
    queue: (task) => Promise.resolve().then(() => task(async () => {})),
  });
  const { sprites } = bank();
  sprites.setSkinArt(library);
  const ready = new Promise((resolve) => library.addReadyListener(() => library.ready("ember", "impact") && resolve()));
  assert.equal(sprites.skinLook("ember", "impact", IMPACT, 3), undefined, "asking requests the skin");
  await ready;
  const frames = [0, 1, 2, 3, 4, 5].map((n) => library.frame("ember", "impact", n));
  for (const step of [0, 1, 3, 5, 8, 10, 14]) {
    const look = sprites.skinLook("ember", "impact", IMPACT, step);
    assert.equal(look.frame, frames[Math.round((Math.min(step, 10) * 5) / 10)], `step ${step}`);
    assert.equal(look.ownColour, true);
  }
  await library.pack("ember").settled();
  assert.equal(sprites.skinLook("ember", "flight", IMPACT, 3).frame, library.frame("ember", "flight", 1), "flights loop over their two frames");
});

describe("props and objects", () => {
  test("a prop is drawn from the pack only when it was made from this legacy image", async () => {
    const { sprites } = bank();
    const props = new PropPack(propPackBytes(), pngDecoder);
    sprites.setProps(props);
    sprites.setNatives({}, { tree: [2, 2, 1, 3, 1234] });
    assert.equal(sprites.propLook(TREE, 0, 0), undefined);
    await props.settled();
    assert.equal(sprites.propLook(TREE, 0, 1).frame, props.frames("tree")[1]);
    sprites.setNatives({}, { tree: [2, 2, 1, 3, 4321] });
    assert.equal(sprites.propLook(TREE, 0, 0), undefined);
    assert.equal(sprites.propSkipped("tree"), "native art differs (another image of that name)");
  });

  test("an order-coloured object takes its order's frames in its own colours", async () => {
    const { sprites } = bank();
    const objects = new PropPack(propPackBytes({ key: "objects" }), pngDecoder);
    sprites.setObjects(objects);
    objects.decodeAll();
    await objects.settled();
    const look = sprites.teamLook(BANNER, 2, 0, 0);
    assert.equal(look.frame, objects.teamFrames("banner", 2)[0]);
    assert.equal(look.ownColour, true);
  });
});

describe("drawn by the column renderer", () => {
  let arena;
  before(async () => {
    arena = await renderArena();
  });

  test("an ultimate's frame from the pack shows its atlas colours", async () => {
    const { sprites } = bank();
    const fx = readSpellFxPack(spellFxPackBytes(), pngDecoder);
    sprites.setSpellFx(fx);
    fx.warmUlt("bastion-wall");
    await fx.settled();
    const r = new ColumnRenderer(stubCanvas(160, 120));
    r.resolutionScale = 1;
    r.setWorld(arena.grid, arena.textures, sprites);
    r.setDoors(arena.doors);
    r.setLighting(arena.lighting);
    r.sky = arena.sky;
    r.translucency = arena.translucency;
    const cam = { x: 950.3, y: 470.2, z: 54, yaw: Math.PI / 2, pitch: 0 };
    const frame = () => {
      const { rgba } = r.frame();
      return new Uint32Array(rgba.buffer.slice(rgba.byteOffset, rgba.byteOffset + rgba.byteLength));
    };
    r.render(cam, []);
    const empty = frame();
    // Own-colour art through a translucency table is drawn unshaded.
    r.render(cam, [{
      x: 950.3, y: 590.2, z: 20, height: 40, imagenum: 0, noTarget: true, translucencyTable: GLASS_TABLE, ult: { key: "bastion-wall", part: "wall", frame: 0 },
    }]);
    const drawn = frame();
    const atlas = new Set();
    for (let x = 0; x < 16; x++) {
      for (let y = 0; y < 8; y++) {
        const [red, green, blue, alpha] = atlasPixel(3)(x, y);
        if (alpha) atlas.add(((255 << 24) | (blue << 16) | (green << 8) | red) >>> 0);
      }
    }
    const changedPixels = [...drawn].filter((p, i) => p !== empty[i]);
    assert.ok(changedPixels.length > 50, `${changedPixels.length} pixels drawn`);
    assert.ok(changedPixels.every((p) => atlas.has(p)), "every drawn pixel is an atlas colour");
    assert.ok(new Set(changedPixels).size > 4, "the frame's texels, not one colour");
    assert.equal(r.stats.fxSprites, 1);
  });
});
