import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { MiscTables } from "../../../../../web/engine/src/world/miscTables.js";
import { buildMiscDat } from "../fixtures/misc.js";
import { fuzz } from "../fixtures/fuzz.js";

const DOOR = {
  slot: 3,
  x1: 0,
  y1: 0,
  x2: 30,
  y2: 41,
  texture: 12,
  texture2: 13,
  textureHigh: 0xabcd,
  texlength: 0,
  height: 96,
  unk48: 1,
  kind: 1,
  unk56: 1,
  unk60: 4,
  trigger: 7,
  angleDeg: 90,
  enabled: 1,
  z: 16,
  lightOffset: -3,
  unk84: 2,
  thickness: 0,
};

describe("MiscTables", () => {
  const misc = new MiscTables(
    buildMiscDat({
      thins: [DOOR, { slot: 9, kind: 2, trigger: 7, x2: 64, texlength: 32, thickness: 0 }],
      textures: [
        { slot: 0, name: "rocka", frames: ["rocka", "rockb", "0", ""], animMs: 200, stepSound: 40, animFrames: 2, translucent: 1, colorTable: 6, randomChance: 150 },
        { slot: 1, name: "hidden", frames: [" gap"] },
        { slot: 2, raw: new Uint8Array(104).fill(0x20) },
      ],
      tiles: [{ slot: 4, floorUp: (x8, y8) => x8 * 10 + y8, ceilDown: (x8) => x8 }],
      slopes: [
        { slot: 0, dx: -16, dy: 32 },
        { slot: 1, dx: 0, dy: 0 },
      ],
    }),
  );

  test("thin walls read back, with the texture's upper bytes ignored", () => {
    assert.deepEqual(misc.thins.map((t) => t.slot), [3, 9]);
    const door = misc.thins[0];
    const { textureHigh, ...fields } = DOOR;
    for (const [key, value] of Object.entries(fields)) assert.equal(door[key], value, key);
  });

  test("derived values of thin walls", () => {
    const [door, wall] = misc.thins;
    assert.equal(door.length(), 50);
    assert.equal(door.effectiveTexlength(), 50);
    assert.equal(wall.effectiveTexlength(), 32);
    assert.equal(door.effectiveTrigger(), 7);
    assert.equal(wall.effectiveTrigger(), 0, "a kind-2 wall carries no trigger");
    assert.equal(door.effectiveThickness(), 4, "a door of thickness 0 is 4 thick");
    assert.equal(wall.effectiveThickness(), 0);
    door.x2 = 3;
    door.y2 = 4;
    assert.equal(door.length(), 5, "moved walls measure anew");
  });

  test("texture definitions, their frames and use", () => {
    assert.deepEqual(misc.textures.map((t) => t.slot), [0, 1]);
    const rock = misc.texture(1);
    assert.equal(rock.name, "rocka");
    assert.equal(rock.engineId, 1);
    assert.deepEqual(rock.frames, ["rocka", "rockb", "0", ""]);
    assert.deepEqual(rock.usedFrames(), ["rocka", "rockb"]);
    assert.deepEqual([rock.animMs, rock.stepSound, rock.animFrames, rock.translucent, rock.colorTable, rock.randomChance], [200, 40, 2, 1, 6, 150]);
    assert.equal(rock.inUse(), true);
    assert.equal(misc.texture(2).inUse(), false, "a first frame starting with a space");
    assert.equal(misc.texture(0), rock, "texture 0 looks up slot 0 as texture 1 does");
    assert.equal(misc.texture(3), undefined, "a record of spaces is skipped");
  });

  test("tiles are indexed by (x div 8) * 8 + (y div 8)", () => {
    const tile = misc.tile(5);
    assert.equal(tile.engineId, 5);
    assert.equal(tile.floorUp[2 * 8 + 5], 25);
    assert.equal(tile.floorUp[5 * 8 + 2], 52);
    assert.equal(tile.ceilDown[7 * 8 + 0], 7);
    assert.equal(misc.tile(1), undefined);
    assert.equal(misc.tiles.length, 1);
  });

  test("slopes; all-zero ones are skipped", () => {
    assert.deepEqual(misc.slopes, [{ slot: 0, engineId: 1, dx: -16, dy: 32 }]);
  });

  test("any length but 81,850 is refused", () => {
    assert.throws(() => new MiscTables(new Uint8Array(81849)), { message: "MISC.DAT is 81849 bytes, expected 81850" });
  });
});

test("fuzz: mutated files give tables or the length error", () => {
  const base = buildMiscDat({ thins: [DOOR], textures: [{ slot: 0, name: "a", frames: ["a"] }], tiles: [{ slot: 0, floorUp: () => 1 }] });
  const readable = fuzz({
    seed: 0x315c,
    rounds: 120,
    base,
    headerSize: 92,
    read: (bytes) => {
      const misc = new MiscTables(bytes);
      for (const thin of misc.thins) thin.length();
    },
    clear: (message) => /^MISC\.DAT is \d+ bytes, expected 81850$/.test(message),
  });
  assert.ok(readable > 0);
});
