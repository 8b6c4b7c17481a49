import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { arenaFolder, loadArena } from "../../../../../web/engine/src/world/arena.js";
import { GridMap } from "../../../../../web/engine/src/world/gridMap.js";
import { lightKernels } from "../../../../../web/engine/src/world/lighting.js";
import { TranslucencyTable } from "../../../../../web/engine/src/art/translucency.js";
import { TextureBank } from "../../../../../web/engine/src/art/textureBank.js";
import { SpriteBank } from "../../../../../web/engine/src/art/spriteBank.js";
import { ImageDefs } from "../../../../../web/engine/src/data/imageDefs.js";
import { createGameDerivedData, derivedDataUrl } from "../../../../../web/engine/src/files/gameDerivedData.js";
import { ARENA_IMAGES, ARENA_LAYOUT, ARENA_OBJECTS, ARENA_OBJECT_TYPES, ARENA_TEXTURES, ARENA_WORLD } from "../fixtures/arena.js";
import {
  ARENA_COL_ENTRY,
  SABLE_ENTRY,
  SKY_HEIGHT,
  SKY_WIDTH,
  arenaDir,
  arenaSource,
  skyPcx,
} from "../fixtures/gameFiles.js";
import { buildCol, texelPalette } from "../fixtures/col.js";
import { indexTexturePcx, testPalette } from "../fixtures/pcx.js";
import { jsonAnswer, scriptedFetch, instantSleep } from "../fixtures/fetch.js";

const O = ARENA_LAYOUT.objects;
const DIR = arenaDir();
const NO_KERNELS = "light kernels unavailable: object lights are off";
const reads = (source) => source.calls.filter((call) => call.startsWith("read ")).map((call) => call.slice(5));

describe("arena folder and arena list entry", () => {
  test("the folder is Grids/Grid and the number with at least two digits; other numbers are refused", () => {
    for (const [grid, folder] of [
      [7, "Grids/Grid07"],
      [0, "Grids/Grid00"],
      [42, "Grids/Grid42"],
      [181, "Grids/Grid181"],
    ]) {
      assert.equal(arenaFolder(grid), folder);
    }
    for (const bad of [-1, 1.5, Number.NaN, "7", undefined]) {
      assert.throws(() => arenaFolder(bad), /invalid grid number/);
    }
  });

  test("grid 7 loads from Grids/Grid07, grid 181 from Grids/Grid181, each with its arena list entry", async () => {
    for (const [grid, name] of [
      [7, "Ring of Stones"],
      [181, "Far Ring"],
    ]) {
      const source = arenaSource({ gridId: grid });
      const arena = await loadArena(source, grid);
      assert.equal(arena.gridId, grid);
      assert.equal(arena.dir, arenaDir(grid));
      assert.ok(reads(source).includes(`${arenaDir(grid)}/Grid.dat`));
      assert.equal(arena.info?.name, name, "the entry's grid matches in any letter case");
    }
  });

  test("without an entry for the grid, or without Arenas.dat, the arena has no info", async () => {
    const other = "[arena1]\nname = Elsewhere\ngrid = Grid70\n";
    for (const replace of [{ "Arenas.dat": other }, { "Arenas.dat": undefined }]) {
      const arena = await loadArena(arenaSource({ replace }), 7);
      assert.equal(arena.info, undefined);
    }
  });
});

describe("the assembled arena", () => {
  test("holds every part, built from the arena's files", async () => {
    const arena = await loadArena(arenaSource(), 7);
    assert.ok(arena.grid instanceof GridMap);
    assert.equal(arena.grid.misc, arena.misc, "the misc tables are attached to the grid");
    assert.equal(arena.olist.byType(3).name, "Lantern");
    assert.equal(arena.worldText, ARENA_WORLD);
    assert.equal(arena.world.teams.sable.startA, 180);
    assert.equal(arena.images.byName("shrine").index, 40);
    assert.deepEqual(arena.colors.resolve(20), { path: "LIGHT/ARENA.COL", inPack: true }, "the arena's Light folder");
    assert.ok(arena.textures instanceof TextureBank);
    assert.equal(arena.textures.count, ARENA_TEXTURES.length);
    assert.ok(arena.sprites instanceof SpriteBank);
    assert.equal(arena.sprites.loaded, 4, "tree, barrel, lantern and shrine");
    assert.ok(arena.doors.door(ARENA_LAYOUT.thins.handDoor));
    assert.deepEqual([...arena.shrineObjects], [[O.pedestal, 1]]);
    assert.equal(arena.objectZ.get(O.floatingTree), 10);
    assert.equal(arena.objectZ.has(O.marker), true);
    assert.ok(arena.translucency instanceof TranslucencyTable);
    assert.deepEqual(arena.translucency.tables(), [1]);
    assert.equal(arena.props.at(224, 288).length, 1, "the solid tree is in the prop index");
    assert.deepEqual(arena.warnings, []);
  });

  test("the built-in kernels are copied and light the objects; kernels given are used as they are", async () => {
    const builtIn = await loadArena(arenaSource(), 7);
    assert.deepEqual(builtIn.kernels, lightKernels);
    assert.notEqual(builtIn.kernels[1], lightKernels[1]);
    assert.equal(builtIn.lighting.lights.length, 1, "the lantern");

    const own = [null, lightKernels[2]];
    const given = await loadArena(arenaSource(), 7, { kernels: async () => own });
    assert.equal(given.kernels, own);
    assert.equal(given.lighting.lights[0].kernel, own[1]);

    const none = await loadArena(arenaSource(), 7, { kernels: async () => undefined });
    assert.equal(none.kernels, null);
    assert.equal(none.lighting.lights.length, 0, "no object lights without kernels");
  });

  test("a texture frame comes from the arena's Textures folder before the shared one", async () => {
    const own = indexTexturePcx({ palette: texelPalette(32), shift: 5 });
    const shared = await loadArena(arenaSource(), 7);
    const local = await loadArena(arenaSource({ replace: { [`${DIR}/Textures/STONE.PCX`]: own } }), 7);
    assert.equal(shared.textures.get(1).columns[0], 0);
    assert.equal(local.textures.get(1).columns[0], 5);
  });

  test("a colour table below 16 comes from the shared Light folder first, from 16 on from the arena's", async () => {
    const source = arenaSource({
      replace: { [`${DIR}/Light/Base.col`]: buildCol(() => 0x3333), "Light/Arena.col": buildCol(() => 0x4444) },
    });
    const arena = await loadArena(source, 7);
    await arena.textures.preloadCols([20]);
    assert.equal(arena.textures.colById(0).entries[1], 1, "the shared texel table");
    assert.equal(arena.textures.colById(20).entries[0], ARENA_COL_ENTRY);
  });
});

describe("missing and broken files", () => {
  test("each required file missing fails the load with its path", async () => {
    for (const path of [`${DIR}/Grid.dat`, `${DIR}/Objects.dat`, `${DIR}/Misc.dat`, "Image.dat"]) {
      await assert.rejects(loadArena(arenaSource({ replace: { [path]: undefined } }), 7), (error) => {
        assert.equal(error.message, `missing game file: ${path}`);
        assert.equal(error.kind, "missing");
        return true;
      });
    }
  });

  test("a missing World.dat or Light folder does not", async () => {
    const arena = await loadArena(
      arenaSource({ replace: { [`${DIR}/World.dat`]: undefined, [`${DIR}/Light/Arena.col`]: undefined } }),
      7,
    );
    assert.equal(arena.worldText, "");
    assert.deepEqual(arena.world.shrines, []);
    assert.equal(arena.shrineObjects.size, 0);
    assert.equal(arena.colors.resolve(20).inPack, false);
    assert.deepEqual(arena.warnings, []);
  });

  test("a broken map file fails the load with the reader's error", async () => {
    await assert.rejects(
      loadArena(arenaSource({ replace: { [`${DIR}/Misc.dat`]: new Uint8Array(12) } }), 7),
      /^Error: MISC\.DAT is 12 bytes/,
    );
  });

  test("whatever else is missing or broken becomes a warning with its own text", async () => {
    const cases = [
      ["a texture frame", { replace: { "Textures/flags.pcx": undefined } }, ["texture flags.pcx"]],
      ["a texture that is no picture", { replace: { "Textures/beams.pcx": new Uint8Array(200) } }, ["texture beams.pcx"]],
      ["a sprite sheet", { replace: { "IMAGES/BARREL.CIM": undefined } }, ["sprite barrel"]],
      [
        "kernels that fail",
        { options: { kernels: async () => Promise.reject(new Error("kernel file unreadable")) } },
        ["light kernels: kernel file unreadable", NO_KERNELS],
      ],
      ["kernels that give none", { options: { kernels: async () => null } }, [NO_KERNELS]],
      ["kernels that give an empty list", { options: { kernels: async () => [] } }, [NO_KERNELS]],
      [
        "no see-through lookup",
        { replace: { "Light/Tran565.tra": undefined } },
        ["Light/Tran565.tra missing: translucent surfaces are drawn solid"],
      ],
      [
        "a broken see-through colour file",
        { replace: { "Light/Glass.col": new Uint8Array(10) } },
        ["translucency: COL: expected 16896 bytes, got 10"],
      ],
      [
        "a see-through lookup of the wrong size",
        { replace: { "Light/Tran565.tra": new Uint8Array(100) } },
        ["translucency: TRAN565.TRA must contain 65536 indices"],
      ],
      [
        "several at once, in the order of assembly",
        {
          replace: { "Light/Tran565.tra": undefined, "IMAGES/TREE.CIM": undefined, "Textures/plank.pcx": undefined },
          options: { kernels: async () => null },
        },
        [
          "texture plank.pcx",
          "sprite tree",
          NO_KERNELS,
          "Light/Tran565.tra missing: translucent surfaces are drawn solid",
        ],
      ],
    ];
    for (const [what, { replace, options }, warnings] of cases) {
      const arena = await loadArena(arenaSource({ replace }), 7, options);
      assert.deepEqual(arena.warnings, warnings, what);
    }
  });

  test("a see-through colour file that is missing leaves its table out", async () => {
    const arena = await loadArena(arenaSource({ replace: { "Light/Glass.col": undefined } }), 7);
    assert.deepEqual(arena.translucency.tables(), []);
    assert.deepEqual(arena.warnings, []);
  });
});

describe("sky", () => {
  const palette = testPalette();
  const opaque = (r, g, b) => ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0;

  test("an indexed Backgrnd.pcx gives its palette colours, opaque", async () => {
    const { sky } = await loadArena(arenaSource(), 7);
    assert.deepEqual([sky.width, sky.height, sky.horizonRow, sky.pixelsPerRadian], [SKY_WIDTH, SKY_HEIGHT, 1, 225]);
    const expected = [];
    for (let y = 0; y < SKY_HEIGHT; y++) {
      for (let x = 0; x < SKY_WIDTH; x++) {
        const i = 3 * (1 + x + SKY_WIDTH * y);
        expected.push(opaque(palette[i], palette[i + 1], palette[i + 2]));
      }
    }
    assert.deepEqual([...sky.abgr], expected);
    assert.equal(sky.neutral, undefined);
  });

  test("an RGB Backgrnd.pcx gives its own colours, opaque", async () => {
    const { sky } = await loadArena(arenaSource({ replace: { [`${DIR}/Backgrnd.pcx`]: skyPcx({ rgb: true }) } }), 7);
    assert.equal(sky.abgr[0], opaque(0, 0, 200));
    assert.equal(sky.abgr[SKY_WIDTH + 3], opaque(30, 20, 200), "point (3, 1)");
  });

  test("a broken Backgrnd.pcx fails the load", async () => {
    await assert.rejects(
      loadArena(arenaSource({ replace: { [`${DIR}/Backgrnd.pcx`]: new Uint8Array(130) } }), 7),
      /PCX: bad manufacturer byte/,
    );
  });

  test("no Backgrnd.pcx and no natives: no sky; natives naming 512 x 128: a neutral sky with their checksum", async () => {
    const none = await loadArena(arenaSource({ replace: { [`${DIR}/Backgrnd.pcx`]: undefined } }), 7);
    assert.equal(none.sky, null);

    const source = arenaSource();
    const natives = async () => ({ grid: { textures: {}, props: {}, sky: [512, 128, 0xfeedf00d] }, images: {} });
    const { sky } = await loadArena(source, 7, { natives });
    assert.deepEqual(
      [sky.width, sky.height, sky.horizonRow, sky.pixelsPerRadian, sky.neutral, sky.nativeCrc],
      [512, 128, 83, 225, true, 0xfeedf00d],
    );
    assert.equal(sky.abgr.length, 512 * 128);
    assert.ok(sky.abgr.every((pixel) => pixel === opaque(16, 16, 24)));
    assert.ok(!reads(source).some((path) => /backgrnd/i.test(path)), "the legacy sky is not read with natives");

    const noSky = await loadArena(arenaSource(), 7, { natives: async () => ({ grid: { textures: {}, props: {} }, images: {} }) });
    assert.equal(noSky.sky, null);
  });
});

describe("natives", () => {
  test("with natives no legacy sprite or texture is read; textures are neutral, sized by the natives", async () => {
    const source = arenaSource();
    const natives = {
      grid: { textures: { "stone|0": [32, 16, 7] }, props: { tree: [1, 1, 1, 3, 9] } },
      images: { tree: [1, 1, 1, 3] },
    };
    const arena = await loadArena(source, 7, { natives: async () => natives });
    assert.ok(!reads(source).some((path) => /\.(cim|pcx)$/i.test(path)));
    assert.equal(arena.sprites.noOriginals, true);
    assert.deepEqual(arena.sprites.sheetMeta(arena.images.byNumber(10)), [1, 1, 1, 3], "the image natives reach the bank");
    assert.equal(arena.textures.neutral, true);
    assert.deepEqual([arena.textures.get(1).width, arena.textures.get(1).height], [32, 16]);
    const others = ARENA_TEXTURES.slice(1).map((t) => `texture ${t.frames[0]}.pcx`);
    assert.deepEqual(arena.warnings, others);
  });

  test("natives that cannot be had fail the load", async () => {
    const failure = new Error("natives of grid 7 unavailable (404)");
    await assert.rejects(loadArena(arenaSource(), 7, { natives: async () => Promise.reject(failure) }), (error) => error === failure);
  });
});

describe("standing objects and shrines", () => {
  const images = `${ARENA_IMAGES}[image13]\nname = marker.cim\n[image41]\nname = pedestal.cim\n`;
  const types = ARENA_OBJECT_TYPES.map((t) =>
    t.slot === 100 ? { ...t, imagenum: 41 } : t.slot === 101 ? { ...t, imagenum: 13 } : t,
  );
  const cimReads = (source) => reads(source).filter((path) => path.startsWith("IMAGES/")).sort();

  test("types from slot 99 on are not drawn unless they are shrine pedestals, which take the image named shrine", async () => {
    const source = arenaSource({ arena: { images, objectTypes: types } });
    const arena = await loadArena(source, 7);
    assert.deepEqual(cimReads(source), ["IMAGES/BARREL.CIM", "IMAGES/LANTERN.CIM", "IMAGES/SHRINE.CIM", "IMAGES/TREE.CIM"]);
    assert.deepEqual(arena.warnings, []);
  });

  test("a pedestal is found from its cell's location code; a later object in the shrine replaces it", async () => {
    const objects = [...ARENA_OBJECTS, { slot: 9, type: 2, x: 660, y: 290 }];
    const source = arenaSource({ arena: { images, objectTypes: types, objects } });
    const arena = await loadArena(source, 7);
    assert.deepEqual([...arena.shrineObjects], [[9, 1]]);
    assert.ok(!cimReads(source).includes("IMAGES/SHRINE.CIM"), "the old pedestal is an undrawn type now");
  });

  test("with shrine pedestals the colour tables 1 to 4 are loaded with the arena", async () => {
    const shrines = await loadArena(arenaSource(), 7);
    assert.equal(shrines.textures.colById(1).entries[0], SABLE_ENTRY);

    const world = ARENA_WORLD.replace("[shrine1]", "[notashrine]");
    const plain = await loadArena(arenaSource({ arena: { world } }), 7);
    assert.equal(plain.shrineObjects.size, 0);
    assert.equal(plain.textures.colById(1), plain.textures.defaultCol, "not loaded yet");
  });
});

describe("progress and lost connections", () => {
  test("progress counts every read and listing, stage map and then textures, done never above total", async () => {
    const events = [];
    const source = arenaSource();
    await loadArena(source, 7, { progress: (event) => events.push({ ...event }) });
    assert.equal(events[0].stage, "map");
    const firstTextures = events.findIndex((e) => e.stage === "textures");
    assert.ok(firstTextures > 0);
    assert.ok(events.slice(firstTextures).every((e) => e.stage === "textures"), "the stage never goes back");
    assert.ok(events.every((e) => e.done <= e.total));
    const last = events.at(-1);
    assert.deepEqual([last.done, last.total], [source.calls.length, source.calls.length]);
    assert.equal(events.length, 2 * source.calls.length, "one event as each starts and one as it ends");
  });

  test("a progress listener that throws does not stop the load", async () => {
    const arena = await loadArena(arenaSource(), 7, {
      progress: () => {
        throw new Error("display gone");
      },
    });
    assert.deepEqual(arena.warnings, []);
  });

  test("a lost connection or an ended sign-in fails the load after the rest was assembled", async () => {
    const cases = [
      [`${DIR}/World.dat`, "connection"],
      ["Textures/flags.pcx", "signed-out"],
      ["IMAGES", "connection"],
      ["Light/Glass.col", "signed-out"],
    ];
    for (const [path, kind] of cases) {
      const source = arenaSource({ fail: { path, kind } });
      await assert.rejects(loadArena(source, 7), (error) => error.name === "FetchFailure" && error.kind === kind, path);
      const done = reads(source);
      for (const later of ["Light/Tran565.tra", "Textures/plank.pcx", `${DIR}/Backgrnd.pcx`, "Arenas.dat"]) {
        assert.ok(done.includes(later), `${path}: ${later} is still read`);
      }
    }
  });

  test("a required file lost to the connection fails as the lost connection, not as a missing file", async () => {
    const source = arenaSource({ fail: { path: `${DIR}/Grid.dat`, kind: "connection" } });
    await assert.rejects(loadArena(source, 7), (error) => error.kind === "connection" && !/missing game file/.test(error.message));
  });

  test("a file the server reports missing is only missing; other read errors fail the load", async () => {
    const arena = await loadArena(arenaSource({ fail: { path: `${DIR}/World.dat`, kind: "missing" } }), 7);
    assert.equal(arena.worldText, "");
    const broken = new Error("disk unreadable");
    await assert.rejects(loadArena(arenaSource({ fail: { path: `${DIR}/World.dat`, error: broken } }), 7), (e) => e === broken);
  });
});

describe("with the derived data", () => {
  test("image definitions and the arena list come from the loaders; Image.dat and Arenas.dat are not read", async () => {
    const defs = ImageDefs.parse(ARENA_IMAGES).all.map((def) => ({ ...def }));
    const docs = {
      [derivedDataUrl("images")]: { declared: 64, defs },
      [derivedDataUrl("arenas")]: [{ index: 5, name: "Ring (derived)", grid: "Grid07" }],
    };
    const fetch = scriptedFetch((url) => jsonAnswer(docs[url]));
    const install = createGameDerivedData({ fetch, sleep: instantSleep() });
    const source = arenaSource();
    const arena = await loadArena(source, 7, { install });
    assert.ok(!reads(source).includes("Image.dat"));
    assert.ok(!reads(source).includes("Arenas.dat"));
    assert.equal(arena.info.name, "Ring (derived)");
    assert.equal(arena.images.declared, 64);
    assert.equal(arena.images.byName("lantern").index, 12);
    assert.equal(arena.sprites.loaded, 4);
    assert.deepEqual(fetch.calls.map((c) => c.url).sort(), [derivedDataUrl("arenas"), derivedDataUrl("images")]);
  });
});
