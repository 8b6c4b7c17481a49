// The billboards' sight and light rules, on the renderer fixture arena: a
// plate shows only when a line from the eye reaches the body, which a closed
// door or a wall stops; the light at the feet follows the light map, else the
// distance; static props keep their cards for a while; decal frames come
// from the ring, the ultimate or the skin pack.
import { before, describe, test } from "node:test";
import assert from "node:assert/strict";

import { PropMemory, bodyInSight, decalFrame, inSight, levelAt, staticProp } from "../../../../../../web/engine/src/render/gl/glSprites.js";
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
