// The billboards' sight and light rules, on the renderer fixture arena: a
// plate shows only when a line from the eye reaches the body, which a closed
// door or a wall stops; the light at the feet follows the light map, else the
// distance; static props keep their cards for a while; decal frames come
// from the ring, the ultimate or the skin pack; the textures of art that is no
// longer drawn are deleted.
import { before, describe, test } from "node:test";
import assert from "node:assert/strict";

import {
  ART_TEXTURE_KEEP, ArtTextures, GlSprites, PropMemory, bodyInSight, inSight, levelAt, staticProp,
} from "../../../../../../web/engine/src/render/gl/glSprites.js";
import { decalFrame } from "../../../../../../web/engine/src/render/billboards.js";
import { RENDER_LAYOUT, RENDER_LIGHT, renderArena } from "../../fixtures/renderArena.js";

let arena;
before(async () => {
  arena = await renderArena();
});

// In room R in front of the doorway, looking south into the courtyard.
const EYE = Object.freeze({ x: 224.5, y: 300.5, z: 54 });

describe("lines of sight", () => {
  test("a closed door stops the line; open, the body behind it is in sight", () => {
    const door = arena.doors.door(RENDER_LAYOUT.thins.door);
    const saw = [];
    for (const openness of [0, 1]) {
      door.managed = false;
      door.openness = openness;
      saw.push(bodyInSight(EYE, 224.5, 540.5, 0, 56, arena.grid, arena.doors));
    }
    door.openness = 0;
    assert.deepEqual(saw, [false, true]);
  });

  const cases = [
    ["across the open room", [300.5, 200.5, 40], true],
    ["through the solid pillar", [224.5, 100.5, 40], false],
    ["into the solid outer wall", [224.5, 10.5, 40], false],
    ["above the room's ceiling", [300.5, 200.5, 200], false],
    ["outside the grid", [224.5, -300, 40], false],
  ];
  for (const [name, [x, y, z], seen] of cases) {
    test(name, () => assert.equal(inSight(EYE, x, y, z, arena.grid, arena.doors), seen));
  }

  test("a tall body is seen by its middle when its head is hidden", () => {
    // A head above the room's ceiling (128): the middle is in the open.
    assert.equal(inSight(EYE, 300.5, 200.5, 196, arena.grid, arena.doors), false);
    assert.equal(bodyInSight(EYE, 300.5, 200.5, 0, 200, arena.grid, arena.doors), true);
    assert.equal(bodyInSight(EYE, 300.5, 200.5, 150, 166, arena.grid, arena.doors), false, "16 tall: only its head counts");
  });
});

describe("the light at the feet", () => {
  test("the light map's level plus the glow, within 0..32", () => {
    assert.equal(levelAt({ x: 300, y: 200 }, 100, arena.lighting), RENDER_LIGHT);
    assert.equal(levelAt({ x: 300, y: 200, glow: 4 }, 100, arena.lighting), Math.min(32, RENDER_LIGHT + 4));
    assert.equal(levelAt({ x: 300, y: 200, glow: 40 }, 100, arena.lighting), 32);
  });

  test("without a light map: 32 at the eye, falling with the square of the distance", () => {
    const table = [[0, 32], [400, 18], [800, 8], [1600, 0], [3000, 0]];
    assert.deepEqual(table.map(([d]) => [d, levelAt({ x: 0, y: 0 }, d, null)]), table);
    assert.equal(levelAt({ x: 0, y: 0, glow: 3 }, 1600, null), 3);
  });
});

describe("decal frames", () => {
  const ring = { levels: [{}] };
  const frames = [{ n: 0 }, { n: 1 }, { n: 2 }];
  const sprites = (ready) => {
    const wanted = [];
    return {
      wanted,
      waystoneRing: () => ring,
      ultLook: ({ key }) => ({ frame: { key } }),
      skinArtSet: {
        ready: () => ready,
        want: (art) => wanted.push(art),
        count: () => frames.length,
        frame: (art, part, i) => frames[i],
      },
    };
  };
  test("a ring, an ultimate's art, a skin part's frame modulo its count; an absent pack is asked for", () => {
    assert.equal(decalFrame({ decal: { art: "waystone-ring", part: "ring" } }, sprites(true)), ring);
    assert.deepEqual(decalFrame({ decal: { ult: true, art: "nova", part: "ring" } }, sprites(true)), { key: "nova" });
    assert.equal(decalFrame({ decal: { art: "frost", part: "ground", frame: -1 } }, sprites(true)), frames[2]);
    assert.equal(decalFrame({ decal: { art: "frost", part: "ground", frame: 7 } }, sprites(true)), frames[1]);
    const absent = sprites(false);
    assert.equal(decalFrame({ decal: { art: "frost", part: "ground" } }, absent), undefined);
    assert.deepEqual(absent.wanted, ["frost"]);
  });
});

describe("static props", () => {
  test("a plain prop is static; anything of its own makes it not", () => {
    const plain = { prop: true, imagenum: 40, x: 0, y: 0 };
    assert.equal(staticProp(plain), true);
    const own = [{ art: {} }, { nameplate: {} }, { colorTable: 2 }, { translucencyTable: 1 }, { tint: "ghoul" }, { height: 30 },
      { squash: 0.5 }, { drawScale: 2 }, { dying: true }, { team: 1 }, { rankMod: {} }, { prop: false }];
    for (const extra of own) assert.equal(staticProp({ ...plain, ...extra }), false, JSON.stringify(extra));
  });

  test("cards are kept per image and step until their own number of frames has passed", () => {
    const memory = new PropMemory();
    memory.remember(40, 2, 100, 18, 60);
    const keep = PropMemory.keep(40, 2);
    assert.equal(keep, 512 + ((40 * 7 + 2 * 13) % 256));
    assert.deepEqual(memory.card(40, 2, 100 + keep), { halfW: 18, height: 60, until: 100 + keep });
    assert.equal(memory.card(40, 3, 101), undefined, "another step");
    assert.equal(memory.card(40, 2, 101 + keep), undefined, "forgotten after its frames");
    assert.equal(memory.card(40, 2, 102), undefined, "and gone for good");
    memory.remember(40, 8, 100, 18, 60);
    assert.equal(memory.card(40, 8, 101), undefined, "at most 8 steps an image");
  });
});

// A WebGL2 stand-in that records the textures made and deleted and what each
// texture unit holds (`bound`, by unit number); every other call does nothing
// and every other constant is a number.
function recordingGl() {
  const made = [];
  const deleted = [];
  const bound = new Map();
  let active = 0;
  const own = {
    TEXTURE0: 0x84c0,
    createTexture: () => {
      const tex = { n: made.length };
      made.push(tex);
      return tex;
    },
    deleteTexture: (tex) => deleted.push(tex),
    activeTexture: (unit) => {
      active = unit - own.TEXTURE0;
    },
    bindTexture: (target, tex) => bound.set(active, tex),
  };
  const gl = new Proxy(own, {
    get(target, name) {
      if (name in target) return target[name];
      if (typeof name === "string" && /^[A-Z0-9_]+$/.test(name)) return 1;
      return () => ({});
    },
  });
  return { gl, made, deleted, bound };
}

// A renderer's side for plain indexed props, lit at full strength.
function propHost(frameOf) {
  const program = { program: {}, set() {} };
  return {
    programs: { get: () => program },
    flags: 0,
    hasLight: false,
    lighting: null,
    translucency: null,
    sprites: { propLook: (image) => ({ frame: frameOf(image), worldW: 32, worldH: 64, colorTable: 0 }) },
    colourTable: () => ({}),
    gainsOf: () => new Float32Array(99).fill(1),
    rowOf: () => 0,
    tintUniforms() {},
    gainTexture: () => null,
    depthCopy: () => null,
    postActive: () => false,
    softRange: () => 0,
    stats: { fxWalls: 0 },
  };
}

const artFrame = (tag) => ({ tag, width: 2, height: 2, columns: new Uint8Array(4) });
const CAM = Object.freeze({ eye: [0, 0, 40], yaw: 0, right: [0, -1, 0], distance: 200, view: [], proj: [] });
const prop = (imagenum) => ({ prop: true, imagenum, x: 300, y: 0, z: 0 });

describe("art textures", () => {
  test("a record unused for longer than the keep is deleted with all its textures; one used since is kept", () => {
    const { gl, deleted } = recordingGl();
    const cache = new ArtTextures(gl, 2);
    const a = cache.get("a", () => ({ img: "a.img", inten: null, emit: "a.emit" }));
    cache.get("b", () => ({ img: "b.img" }));
    assert.deepEqual(a, { img: "a.img", inten: null, emit: "a.emit" });
    for (let f = 0; f < 3; f++) {
      cache.nextFrame();
      cache.get("b", () => assert.fail("made once"));
    }
    cache.sweep();
    assert.deepEqual(deleted, ["a.img", "a.emit"]);
    assert.equal(cache.size, 1);
    assert.deepEqual(cache.get("a", () => ({ img: "a2" })), { img: "a2" }, "art seen again is made again");
    cache.dispose();
    assert.deepEqual(deleted.slice(2).sort(), ["a2", "b.img"]);
    assert.equal(cache.size, 0);
  });

  test("a record used in the current frame survives a sweep even with no keep at all", () => {
    const { gl, deleted } = recordingGl();
    const cache = new ArtTextures(gl, 0);
    cache.get("drawn", () => ({ img: "d" }));
    cache.sweep();
    assert.deepEqual(deleted, []);
    cache.nextFrame();
    cache.sweep();
    assert.deepEqual(deleted, ["d"]);
  });

  test("the billboards free the texture of replaced art once it is no longer drawn, and everything on dispose", () => {
    const { gl, made, deleted } = recordingGl();
    let art = artFrame("old");
    const sprites = new GlSprites(gl, propHost(() => art));
    const blank = made[0];
    const draw = () => sprites.drawSprites(CAM, [prop(40)], [], [], [], 320, 200, 0, {});
    assert.equal(draw().sprites, 1);
    const oldTex = made.at(-1);
    for (let f = 0; f < 10; f++) draw();
    assert.equal(made.length, 2, "drawn again, not uploaded again");
    art = artFrame("new");
    draw();
    const newTex = made.at(-1);
    assert.notEqual(newTex, oldTex);
    for (let f = 0; f < ART_TEXTURE_KEEP + 60; f++) draw();
    assert.deepEqual(deleted, [oldTex], "the replaced art's texture went; the drawn one stays");
    assert.equal(sprites.artTextures, 1);
    sprites.dispose();
    assert.deepEqual(new Set(deleted), new Set([oldTex, newTex, blank]));
  });

  test("art uploaded in the middle of a frame leaves the view's own texture units as they were", () => {
    // The world's tables stay bound on their units (0 to 7) across the
    // billboards, which the renderer enters with one of them active; the
    // world drawn after the billboards must still find its own tables there.
    const { gl, made, bound } = recordingGl();
    const sprites = new GlSprites(gl, propHost((image) => artFrame(image)));
    for (let unit = 0; unit <= 8; unit++) {
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, `world ${unit}`);
    }
    for (const active of [7, 2]) {
      gl.activeTexture(gl.TEXTURE0 + active);
      const before = made.length;
      sprites.drawSprites(CAM, [prop(40 + active)], [], [], [], 320, 200, 0, {});
      assert.equal(made.length, before + 1, "the new art was uploaded");
      for (let unit = 0; unit < 8; unit++) assert.equal(bound.get(unit), `world ${unit}`, `unit ${unit}, active ${active}`);
    }
  });
});
