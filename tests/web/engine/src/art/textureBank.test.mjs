import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { TextureBank, textureCrc } from "../../../../../web/engine/src/art/textureBank.js";
import { ColourTables, colPalette, parseCol } from "../../../../../web/engine/src/data/colourTables.js";
import { MiscTables } from "../../../../../web/engine/src/world/miscTables.js";
import { neutralIndex } from "../../../../../web/engine/src/art/translucency.js";
import { buildMiscDat } from "../fixtures/misc.js";
import { buildCol, texelCol, texelPalette } from "../fixtures/col.js";
import { buildPcx, indexTexturePcx } from "../fixtures/pcx.js";

const COLOR_DAT = "[color_tables]\n0 = texel.col\n3 = three.col\n5 = five.col\n";

function misc(textures) {
  return new MiscTables(buildMiscDat({ textures }));
}

// A file store over a map of texture names to bytes and colour-table paths to
// bytes; `col` answers can be held back with `hold`.
function store(textures = {}, cols = { "LIGHT/TEXEL.COL": texelCol() }) {
  const calls = [];
  const held = [];
  return {
    calls,
    held,
    hold: false,
    texture(name) {
      calls.push(`texture ${name}`);
      return textures[name];
    },
    col(path, id) {
      calls.push(`col ${path} ${id}`);
      if (this.hold) return new Promise((resolve) => held.push(() => resolve(cols[path])));
      return cols[path];
    },
    read(path) {
      calls.push(`read ${path}`);
      return textures[path];
    },
  };
}

const colours = () => new ColourTables(COLOR_DAT);

describe("building from legacy art", () => {
  test("frames are column-major table indices; pictures without colours keep theirs", async () => {
    // The palette of "swapped" lists the table's colours for indices 1 and 2
    // the other way round, so mapping by colour swaps those indices back.
    const palette = texelPalette(32);
    const swapped = palette.slice();
    swapped.set(palette.subarray(6, 9), 3);
    swapped.set(palette.subarray(3, 6), 6);
    const rgbTexture = buildPcx({
      width: 2,
      height: 1,
      planes: 3,
      pixel: (x, y, plane) => palette[3 * (x === 0 ? 200 : 7) + plane],
    });
    const files = {
      plain: indexTexturePcx({ palette }),
      swapped: buildPcx({ width: 2, height: 2, pixel: (x, y) => 1 + x, palette: swapped }),
      bare: buildPcx({ width: 2, height: 2, pixel: (x, y) => 100 + 10 * x + y }),
      rgb: rgbTexture,
    };
    const bank = await TextureBank.build(
      misc([
        { slot: 0, name: "", frames: ["plain"], colorTable: 0 },
        { slot: 1, name: "Swap", frames: ["swapped"], colorTable: 0, translucent: 1 },
        { slot: 2, name: "Bare", frames: ["bare"], colorTable: 0 },
        { slot: 3, name: "Rgb", frames: ["rgb"], colorTable: 0 },
      ]),
      colours(),
      store(files),
    );
    assert.deepEqual(bank.missing, []);
    const plain = bank.get(1);
    assert.equal(plain.name, "plain", "the image base names an unnamed definition");
    assert.deepEqual([plain.width, plain.height, plain.heightShift, plain.colorTable], [16, 16, 4, 0]);
    for (const [x, y] of [[0, 0], [3, 9], [15, 15]]) assert.equal(plain.columns[x * 16 + y], 16 * x + y);
    const swap = bank.get(2);
    assert.deepEqual([...swap.columns], [2, 2, 1, 1]);
    assert.equal(swap.translucent, true);
    assert.equal(swap.name, "Swap");
    assert.deepEqual([...bank.get(3).columns], [100, 101, 110, 111]);
    assert.deepEqual([...bank.get(4).columns], [200, 7]);
    assert.equal(plain.translucent, undefined);
  });

  test("missing and broken frames are listed and left out; a slot without frames draws the fallback", async () => {
    const palette = texelPalette(32);
    const huge = buildPcx({ width: 2, height: 2, palette });
    huge.set([0xff, 0x7f, 0xff, 0x7f], 8); // claims 32768 x 32768
    const bank = await TextureBank.build(
      misc([
        { slot: 0, name: "Wall", frames: ["gone", "ok"], animMs: 100, colorTable: 0 },
        { slot: 4, name: "Broken", frames: ["junk", "huge"], colorTable: 0 },
        { slot: 6, name: "Unused", frames: [" x"], colorTable: 0 },
      ]),
      colours(),
      store({ ok: indexTexturePcx({ palette }), junk: new Uint8Array([1, 2, 3]), huge }),
    );
    assert.deepEqual(bank.missing, ["gone.pcx", "junk.pcx", "huge.pcx"]);
    assert.equal(bank.count, 1);
    assert.equal(bank.slots[0].frames.length, 1);
    const fallback = bank.get(5);
    assert.equal(fallback, bank.fallback);
    assert.equal(fallback.name, "(missing)");
    assert.deepEqual([fallback.width, fallback.height, fallback.colorTable], [64, 64, 0]);
    const at = (x, y) => fallback.columns[x * 64 + y];
    assert.deepEqual([at(0, 0), at(15, 15), at(16, 0), at(0, 16), at(16, 16), at(63, 47)], [16, 16, 8, 8, 16, 8]);
  });

  test("engine ids 0 and 1 both read slot 0", async () => {
    const palette = texelPalette(32);
    const bank = await TextureBank.build(
      misc([
        { slot: 0, name: "First", frames: ["a"], colorTable: 0 },
        { slot: 1, name: "Second", frames: ["b"], colorTable: 0 },
      ]),
      colours(),
      store({ a: indexTexturePcx({ palette }), b: indexTexturePcx({ palette, shift: 16 }) }),
    );
    assert.equal(bank.get(0), bank.get(1));
    assert.equal(bank.get(0).name, "First");
    assert.equal(bank.get(2).name, "Second");
    assert.equal(bank.get(-3).name, "First");
  });

  test("the listings", async () => {
    const palette = texelPalette(32);
    const bank = await TextureBank.build(
      misc([
        { slot: 0, name: "Still", frames: ["a"], colorTable: 0 },
        { slot: 2, name: "Moving", frames: ["b", "c"], animMs: 200, colorTable: 0 },
        { slot: 3, name: "Paused", frames: ["b", "c"], animMs: 0, colorTable: 0 },
      ]),
      colours(),
      store({ a: indexTexturePcx({ palette }), b: indexTexturePcx({ palette }), c: indexTexturePcx({ palette }) }),
    );
    assert.equal(bank.count, 3);
    assert.equal(bank.animated, 1);
    assert.deepEqual(bank.originalSlots, [
      { engineId: 1, bases: ["a"] },
      { engineId: 3, bases: ["b", "c"] },
      { engineId: 4, bases: ["b", "c"] },
    ]);
    assert.deepEqual(bank.neutralSlots, []);
    assert.deepEqual(
      bank.nativeFrames.map(({ engineId, base, texture }) => [engineId, base, texture.name]),
      [[1, "a", "Still"], [3, "b", "Moving"], [3, "c", "Moving"], [4, "b", "Paused"], [4, "c", "Paused"]],
    );
  });
});

describe("building neutral frames from the natives", () => {
  test("frames of the natives' sizes filled with the table's neutral index", async () => {
    const table = buildCol((level, index) => (index === 77 ? 0x2946 : level * 256 + index)); // 77: near (44, 42, 50)
    const natives = new Map([
      ["a|0", [32, 8, 0xdeadbeef]],
      ["b|0", [32, 8, 7]],
      ["c|0", [16, 16, 9]],
    ]);
    const s = store({}, { "LIGHT/TEXEL.COL": table });
    const bank = await TextureBank.build(
      misc([
        { slot: 0, name: "Wall", frames: ["A", "B"], colorTable: 0 },
        { slot: 1, name: "Floor", frames: ["c", "gone"], colorTable: 0 },
      ]),
      colours(),
      s,
      "marine",
      natives,
    );
    assert.equal(bank.neutral, true);
    assert.deepEqual(s.calls, ["col LIGHT/TEXEL.COL 0"], "no picture is read");
    assert.deepEqual(bank.missing, ["gone.pcx"]);
    const [a, b] = bank.slots[0].frames;
    assert.deepEqual([a.width, a.height, a.heightShift], [32, 8, 3]);
    assert.equal(a.columns, b.columns, "frames of one size and index share their texels");
    assert.ok(a.columns.every((i) => i === 77));
    assert.deepEqual(bank.slots[0].crcs, [0xdeadbeef, 7]);
    assert.equal(neutralIndex(colPalette(parseCol(table))), 77, "the fixture's table puts the neutral colour at 77");
    assert.equal(bank.fallback.columns[0], 77);
    assert.equal(bank.fallback.columns.length, 64 * 64);
    assert.deepEqual(bank.originalSlots, []);
    assert.deepEqual(bank.neutralSlots, [
      { engineId: 1, bases: ["A", "B"] },
      { engineId: 2, bases: ["c"] },
    ]);
  });

  test("without any colour table the neutral index is 1", async () => {
    const bank = await TextureBank.build(
      misc([{ slot: 0, name: "Wall", frames: ["a"], colorTable: 9 }]),
      colours(),
      store({}, {}),
      "marine",
      { "a|9": [4, 4, 1] },
    );
    assert.deepEqual([...bank.get(1).columns], new Array(16).fill(1));
    assert.equal(bank.fallback.columns[100], 1);
  });
});

describe("animation", () => {
  async function animatedBank(chance, animMs = 100) {
    const palette = texelPalette(32);
    return TextureBank.build(
      misc([
        { slot: 0, name: "Flicker", frames: ["a", "b", "c"], animMs, randomChance: chance, colorTable: 0 },
        { slot: 1, name: "Cycle", frames: ["a", "b", "c"], animMs: 50, colorTable: 0 },
      ]),
      colours(),
      store({ a: indexTexturePcx({ palette }), b: indexTexturePcx({ palette, shift: 1 }), c: indexTexturePcx({ palette, shift: 2 }) }),
    );
  }

  test("ordinary slots cycle by the clock; any slot shows its first frame at time 0", async () => {
    const bank = await animatedBank(0);
    const [a, b, c] = bank.slots[1].frames;
    assert.deepEqual([0, 49, 50, 120, 150, 1000].map((t) => bank.get(2, t)), [a, a, b, c, a, c]);
    assert.deepEqual(bank.animationState, [], "a chance of 0 makes no random slot");
    assert.equal(bank.get(1, 150), bank.slots[0].frames[1]);
  });

  test("a chance of 100 flips to the second frame on the first period and stays; a clock going back resets", async () => {
    const bank = await animatedBank(100);
    const [first, second] = bank.slots[0].frames;
    const draws = [];
    const random = () => {
      draws.push(1);
      return 0.999;
    };
    bank.updateAnimations(1000, random);
    assert.equal(bank.get(1, 1000), first);
    bank.updateAnimations(1099, random);
    assert.equal(bank.get(1, 1099), first, "not a whole period yet");
    bank.updateAnimations(1100, random);
    assert.equal(bank.get(1, 1100), second);
    bank.updateAnimations(1450, random);
    assert.equal(bank.get(1, 1450), second, "100 - 100 percent never flips back");
    assert.equal(draws.length, 2, "one draw per period reached, the remainder kept");
    bank.updateAnimations(Number.NaN, random);
    bank.updateAnimations(Infinity, random);
    assert.equal(draws.length, 2, "times that are not finite are ignored");
    bank.updateAnimations(300, random);
    assert.deepEqual(bank.animationState, [0]);
    assert.equal(bank.get(1, 300), first);
  });

  test("a draw below the chance flips, as percent", async () => {
    const bank = await animatedBank(30);
    const seq = [0.29, 0.69, 0.7, 0.5];
    const random = () => seq.shift();
    bank.updateAnimations(0, random);
    const states = [];
    for (const t of [100, 200, 300, 400]) {
      bank.updateAnimations(t, random);
      states.push(bank.animationState[0]);
    }
    // 29 < 30 flips to 1; on 1 the chance is 70 and 69 flips back; 70 and 50
    // are not below 30.
    assert.deepEqual(states, [1, 0, 0, 0]);
  });

  test("setAnimationState makes another bank draw the same random frames", async () => {
    const page = await animatedBank(50);
    const worker = await animatedBank(50);
    const flips = [0.1, 0.9, 0.9];
    page.updateAnimations(0, () => 0);
    for (const t of [100, 200, 300]) {
      const draw = flips.shift();
      page.updateAnimations(t, () => draw);
    }
    assert.deepEqual(page.animationState, [1]);
    assert.deepEqual(worker.animationState, [0]);
    worker.setAnimationState(page.animationState, 300);
    assert.deepEqual(worker.animationState, [1]);
    assert.equal(worker.get(1, 300), worker.slots[0].frames[1]);
    assert.deepEqual(worker.get(1, 300).columns, page.get(1, 300).columns);
  });
});

describe("colour tables", () => {
  test("tables load on demand, one fetch per table while pending; a failed one is asked again", async () => {
    const s = store({}, { "LIGHT/TEXEL.COL": texelCol(), "LIGHT/FIVE.COL": texelCol() });
    const bank = await TextureBank.build(misc([]), colours(), s);
    const zero = bank.colById(0);
    assert.ok(zero, "table 0 is loaded by the build");
    assert.equal(bank.defaultCol, zero);
    s.calls.length = 0;
    s.hold = true;
    assert.equal(bank.colById(5), zero, "the default while fetching");
    assert.equal(bank.colById(5), zero);
    assert.deepEqual(s.calls, ["col LIGHT/FIVE.COL 5"]);
    s.held.shift()();
    await bank.preloadCols([5]);
    assert.notEqual(bank.colById(5), zero);
    assert.equal(bank.colFor({ colorTable: 5 }), bank.colById(5));
    assert.equal(bank.colFor({ colorTable: 8 }), zero, "unknown tables fall back to the default");

    s.calls.length = 0;
    s.hold = false;
    bank.colById(3);
    await bank.preloadCols([3]);
    bank.colById(3);
    await bank.preloadCols([3]);
    assert.deepEqual(s.calls, ["col LIGHT/THREE.COL 3", "col LIGHT/THREE.COL 3"], "a table that did not load is asked for again");
  });

  test("a table's palette (for the HUD's effect icons): nothing while the table loads, then its brightest row", async () => {
    const s = store({}, { "LIGHT/TEXEL.COL": texelCol(), "LIGHT/FIVE.COL": texelCol() });
    const bank = await TextureBank.build(misc([]), colours(), s);
    s.hold = true;
    assert.equal(bank.paletteOf(5), undefined, "not here yet: no palette, not the default's");
    s.held.shift()();
    await bank.preloadCols([5]);
    const palette = bank.paletteOf(5);
    assert.deepEqual([...palette], [...texelPalette(32)]);
    assert.equal(bank.paletteOf(5), palette, "made once per table");
    assert.equal(bank.paletteOf(8), undefined, "a table the arena does not list");
  });

  test("the default is table 0, else the first table that loaded", async () => {
    const bank = await TextureBank.build(misc([{ slot: 0, name: "W", frames: ["a"], colorTable: 5 }]), colours(), store({}, { "LIGHT/FIVE.COL": texelCol() }));
    assert.equal(bank.defaultCol, bank.colById(5));
    const empty = await TextureBank.build(misc([]), colours(), store({}, {}));
    assert.equal(empty.defaultCol, null);
    assert.equal(empty.colById(4), null);
  });

  test("local palettes take ids from 10,000 up", async () => {
    const bank = await TextureBank.build(misc([]), colours(), store());
    assert.throws(() => bank.registerLocalPalette(9999, texelCol()), { message: "Local palette overlaps native tables" });
    bank.registerLocalPalette(10000, texelCol());
    assert.equal(bank.colById(10000).entries[32 * 256 + 5], 32 * 256 + 5);
  });
});

describe("native wall textures", () => {
  test("frames read from Textures/, or one-texel frames without the originals", async () => {
    const palette = texelPalette(32);
    const s = store({ "Textures/ice1": indexTexturePcx({ palette }), "Textures/ice2": new Uint8Array(4) });
    const bank = await TextureBank.build(misc([]), colours(), s);
    const defs = [
      { id: 4, frames: ["ice1", "ice2"], colorTable: 0, timer: 120, translucent: 1 },
      { id: 7, frames: ["gone"], colorTable: 0, timer: 0, translucent: 0 },
    ];
    const loaded = await bank.loadNativeTextures(s, defs);
    assert.deepEqual([...loaded.keys()], [4]);
    const ice = loaded.get(4);
    assert.deepEqual([ice.id, ice.timer, ice.translucent, ice.frames.length], [4, 120, 1, 1]);
    assert.equal(ice.frames[0].columns[3 * 16 + 9], 3 * 16 + 9);

    s.calls.length = 0;
    const bare = await bank.loadNativeTextures(s, [...defs, { id: 9, frames: [], colorTable: 0 }], { noOriginals: true });
    assert.deepEqual(s.calls, [], "nothing is read");
    assert.deepEqual([...bare.keys()].sort(), [4, 7, 9]);
    assert.deepEqual([bare.get(4).frames[0].name, bare.get(9).frames[0].name], ["ice1", "texture9"]);
    assert.deepEqual([bare.get(7).frames[0].width, bare.get(7).frames[0].height], [1, 1]);
  });
});

test("textureCrc is the CRC-32 of gzip and PNG", () => {
  assert.equal(textureCrc("123456789"), 0xcbf43926);
  assert.equal(textureCrc(new Uint8Array(0)), 0);
  assert.equal(textureCrc(new TextEncoder().encode("123456789")), 0xcbf43926);
});
