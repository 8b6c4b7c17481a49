// The sprite bank: the order of its sources, the legacy sheets and when they
// may not be fetched or drawn, the verdicts over pack states, the art audit
// and the once-only report of a failed pack.
import { test } from "node:test";
import assert from "node:assert/strict";
import { SpriteBank, ArtAudit, artAuditMode, columnFrame } from "../../../../../web/engine/src/art/spriteBank.js";
import { ImageDefs } from "../../../../../web/engine/src/data/imageDefs.js";
import { textureCrc } from "../../../../../web/engine/src/art/textureBank.js";
import { buildCim } from "../fixtures/cim.js";

const flush = () => new Promise((resolve) => setImmediate(resolve));

const def = (index, base, extra = {}) => ({
  index, base, name: `${base}.cim`, wpixels: 1, hpixels: 3, wbits: 10, hbits: 30, numviews: 1, colorTable: 4,
  imageseq: [0, 1], numinseq: 0, deathseq: [], mirror: 0, mirrorAnimations: 1, viewimage: new Array(12).fill(0), ...extra,
});

const SPARK = 500;
const TREE = 501;
const SHRINE = 502;
const IMAGES = ImageDefs.fromDefs(600, [
  def(SPARK, "spark"),
  def(TREE, "tree"),
  def(SHRINE, "shrine"),
  def(10, "wizwalk"), // a legacy figure image (model 0's walk)
]);

// Two frames of one column each, three rows high: [5, 6, 7] and [8, 9, 10].
const CIM = buildCim({
  columns: [{ bot: 0, top: 0, pixels: [5, 6, 7] }, { bot: 0, top: 0, pixels: [8, 9, 10] }],
  frames: [{ first: 0, cols: 1 }, { first: 1, cols: 1 }],
  sheetCols: 2,
});

function bank({ files = { "IMAGES/SPARK.CIM": CIM, "IMAGES/TREE.CIM": CIM }, ...options } = {}) {
  const reads = [];
  const readFile = async (path) => {
    reads.push(path);
    if (!(path in files)) throw new Error(`missing game file: ${path}`);
    return files[path];
  };
  const warnings = [];
  const reports = [];
  const sprites = new SpriteBank(IMAGES, readFile, { warn: (t) => warnings.push(t), report: (t) => reports.push(t), ...options });
  return { sprites, reads, warnings, reports };
}

// ----------------------------------------------------------- legacy sheets

test("a legacy frame is decoded column by column, once, with each column's first and last rows", async () => {
  const { sprites, reads } = bank();
  assert.equal(sprites.look(SPARK, 0, 1), undefined, "requested on first use");
  await sprites.preload(SPARK);
  const look = sprites.look(SPARK, 0, 1);
  assert.deepEqual([...look.frame.columns], [8, 9, 10]);
  assert.deepEqual([...look.frame.top], [0]);
  assert.deepEqual([...look.frame.bottom], [2]);
  assert.deepEqual({ mirrored: look.mirrored, colorTable: look.colorTable, worldW: look.worldW, worldH: look.worldH }, { mirrored: false, colorTable: 4, worldW: 10, worldH: 30 });
  assert.equal(sprites.look(SPARK, 0, 3).frame, look.frame, "step 3 wraps to frame 1, decoded once");
  assert.deepEqual(reads, ["IMAGES/SPARK.CIM"]);
  assert.equal(sprites.loaded, 1);
  assert.deepEqual(sprites.sheet(SPARK), { cols: 2, rows: 1 });
  assert.deepEqual(sprites.sheetMeta(IMAGES.byNumber(SPARK)), [2, 2, 1, 3]);
  assert.equal(sprites.overlayFrame(SPARK, 0).columns[0], 5);
});

test("a missing sheet is remembered and named, and not fetched again", async () => {
  const { sprites, reads } = bank({ files: {} });
  await sprites.preloadAll(new Set([SPARK, TREE, 9999]));
  assert.deepEqual(sprites.missing.sort(), ["spark", "tree"]);
  assert.equal(sprites.loadedCim("SPARK"), null);
  assert.equal(sprites.look(SPARK, 0, 0), undefined);
  await sprites.preload(SPARK);
  assert.equal(reads.length, 2);
});

test("with noOriginals no sheet is ever fetched", async () => {
  const { sprites, reads } = bank();
  sprites.noOriginals = true;
  await sprites.preloadAll([SPARK, TREE]);
  assert.equal(sprites.look(SPARK, 0, 0), undefined);
  assert.equal(sprites.originalLook({ imagenum: SPARK, step: 0 }, 0), undefined);
  assert.equal(sprites.sheetMeta(IMAGES.byNumber(SPARK)), null);
  assert.equal(sprites.needsOriginal(1, "imagenum", SPARK), false);
  await flush();
  assert.deepEqual(reads, []);
  sprites.setNatives({ spark: [6, 3, 2, 40] }, {});
  assert.deepEqual(sprites.sheetMeta(IMAGES.byNumber(SPARK)), [6, 3, 2, 40]);
  assert.deepEqual(sprites.sheet(SPARK), { cols: 3, rows: 2 });
});

test("columnFrame keeps -1 for empty columns", () => {
  const frame = columnFrame(Uint8Array.from([0, 1, 0, 0, 2, 0]), 3, 2);
  assert.deepEqual([...frame.columns], [0, 0, 1, 2, 0, 0]);
  assert.deepEqual([...frame.top], [-1, 0, -1]);
  assert.deepEqual([...frame.bottom], [-1, 1, -1]);
});

// ---------------------------------------------------------------- the chain

test("the indexed chain: look art, then body packs (whatever they give), then the character pack, then legacy", async () => {
  const { sprites } = bank();
  await sprites.preload(SPARK);
  const source = (name, gives) => ({ look: () => (gives ? name : undefined) });
  const cases = [
    [{ look: true, body: true, chars: true }, "art", {}, "look art"],
    [{ look: false, body: true, chars: true }, "art", { mage: 1 }, "body"],
    [{ look: false, body: false, chars: true }, undefined, { mage: 1 }, undefined],
    [{ look: true, body: true, chars: true }, undefined, undefined, "character"],
    [{ look: true, body: true, chars: false }, undefined, undefined, "legacy"],
  ];
  for (const [gives, art, body, want] of cases) {
    sprites.setLookArt(source("look art", gives.look));
    sprites.setBodyArt(source("body", gives.body));
    sprites.setCharArt(source("character", gives.chars));
    const look = sprites.look(SPARK, 0, 0, false, art, body);
    assert.equal(typeof look === "object" ? "legacy" : look, want, JSON.stringify(gives));
  }
  assert.equal(sprites.bodyArtSet.look(), "body");
});

test("strict mode draws no legacy sprite and the audit records why", async () => {
  const { sprites } = bank();
  await sprites.preload(SPARK);
  let now = 100;
  sprites.audit = new ArtAudit({ now: () => now });
  sprites.strict = true;
  const billboard = { imagenum: SPARK, step: 0 };
  assert.equal(sprites.originalLook(billboard, 0), null);
  now = 200;
  assert.equal(sprites.originalLook(billboard, 0), null);
  sprites.strict = false;
  assert.deepEqual([...sprites.originalLook(billboard, 0).frame.columns], [5, 6, 7]);
  assert.deepEqual(sprites.audit.list(), [
    { kind: "sprite", image: SPARK, name: "spark", reason: "never-replaced", what: "object", drawn: true, count: 1, first: 200, last: 200 },
    { kind: "sprite", image: SPARK, name: "spark", reason: "never-replaced", what: "object", drawn: false, count: 2, first: 100, last: 200 },
  ]);
  assert.equal(sprites.audit.unexpected().length, 1);
  assert.equal(sprites.originalLook({ imagenum: 0 }, 0), undefined);
  sprites.setBodyArt({ look: () => undefined });
  assert.equal(sprites.originalLook({ imagenum: 10, body: { mage: 1 } }, 0), null, "no body pack look is a final refusal");
});

// ------------------------------------------------------------------ verdicts

const fxPack = (coverage, extra = {}) => ({ coverage: () => coverage, role: () => undefined, look: () => undefined, ...extra });
const icons = (state, fits = true) => ({ stateOf: () => state, fits: () => fits, look: () => undefined });

test("verdicts over pack states", () => {
  const cases = [
    // [setup, billboard, draw, reason, what, failedPack]
    [{}, { imagenum: SHRINE }, false, "retired", "shrine object no shrine owns"],
    [{ shrine: { state: "failed", failure: "pack checksum differs" } }, { imagenum: SHRINE, colorTable: 1 }, true, "pack-failed", "shrine", "the Keystone shrine pack did not load (pack checksum differs)"],
    [{ shrine: { state: "ready" } }, { imagenum: SHRINE, keystone: { state: "66" } }, false, "missing-in-pack", "shrine"],
    [{ shrine: { state: "ready" } }, { imagenum: SHRINE, colorTable: 2 }, false, "not-loaded", "shrine (no state yet)"],
    [{ shrine: { state: "loading" } }, { imagenum: SHRINE, colorTable: 2 }, false, "not-loaded", "shrine"],
    [{ fx: fxPack("decoding") }, { imagenum: SPARK, fx: { spell: 7, field: "imagenum" } }, false, "decoding", "spell 7 imagenum"],
    [{ fx: fxPack("failed") }, { imagenum: SPARK, fx: { spell: 7, field: "imagenum" } }, true, "pack-failed", "spell 7 imagenum", "a spell effects atlas would not decode (spell 7 imagenum)"],
    [{ fx: fxPack("ready") }, { imagenum: SPARK, fx: { spell: 7, field: "imagenum" } }, true, "missing-in-pack", "spell 7 imagenum (frame)"],
    [{ fx: fxPack("mismatch") }, { imagenum: SPARK, fx: { spell: 7, field: "imagenum" } }, true, "missing-in-pack", "spell 7 imagenum (made for another image)"],
    [{ fx: fxPack(undefined), icons: icons("loading") }, { imagenum: SPARK, fx: { spell: 7, field: "imagenum" } }, false, "decoding", "spell 7 imagenum"],
    [{ fx: fxPack(undefined), icons: icons("failed") }, { imagenum: SPARK, fx: { spell: 7, field: "imagenum" } }, true, "pack-failed", "spell 7 imagenum", "the buff icon sheet of spark did not load"],
    [{ fx: fxPack(undefined), icons: icons("ready", false), natives: true }, { imagenum: SPARK, fx: { spell: 7, field: "imagenum" } }, true, "missing-in-pack", "spell 7 imagenum (icon sheet does not fit)"],
    [{ fx: fxPack(undefined) }, { imagenum: SPARK, fx: { spell: 7, field: "imagenum" } }, true, "never-replaced", "spell 7 imagenum"],
    [{ fx: fxPack("ready") }, { imagenum: SPARK, fx: { spell: 7, field: "trigger" } }, false, "retired", "spell 7 trigger"],
    [{ states: { spellFx: ["failed", "pack unavailable (503)"] } }, { imagenum: SPARK, fx: { spell: 7, field: "imagenum" } }, true, "pack-failed", "spell 7 imagenum", "the spell effects pack did not load (pack unavailable (503))"],
    [{ states: { spellFx: ["loading"] } }, { imagenum: SPARK, fx: { spell: 7, field: "imagenum" } }, false, "not-loaded", "spell 7 imagenum"],
    [{}, { imagenum: 10 }, false, "retired", "old-model figure"],
    [{}, { imagenum: 10, prop: true }, false, "retired", "old-model figure placed as an object"],
    [{ props: { frameState: () => undefined } }, { imagenum: TREE, prop: true }, true, "never-replaced", "prop"],
    [{ props: { frameState: () => "failed" } }, { imagenum: TREE, prop: true }, true, "pack-failed", "prop", "a prop would not decode (tree)"],
    [{ props: { frameState: () => "ready" } }, { imagenum: TREE, prop: true }, false, "not-loaded", "prop"],
    [{ props: { frameState: () => "decoding" } }, { imagenum: TREE, prop: true }, false, "decoding", "prop"],
    [{ states: { props: ["failed", "down"] } }, { imagenum: TREE, prop: true }, true, "pack-failed", "prop", "the props pack did not load (down)"],
    [{ states: { props: ["ready"] } }, { imagenum: TREE, prop: true }, true, "never-replaced", "prop (no pack for this grid)"],
    [{}, { imagenum: TREE, prop: true }, false, "not-loaded", "prop"],
    [{ objects: { frameState: () => undefined } }, { imagenum: TREE, team: 2 }, true, "never-replaced", "object (not in the objects pack)"],
    [{ objects: { frameState: () => "failed" } }, { imagenum: TREE, team: 2 }, true, "pack-failed", "object", "an object would not decode (tree)"],
    [{ objects: { frameState: () => "ready" } }, { imagenum: TREE, team: 2 }, true, "missing-in-pack", "object (tree: made for another cell)"],
    [{ objects: { frameState: () => "decoding" } }, { imagenum: TREE, team: 2 }, false, "decoding", "object"],
    [{ states: { objects: ["failed", "gone"] } }, { imagenum: TREE, team: 2 }, true, "pack-failed", "object", "the objects pack did not load (gone)"],
    [{ states: { objects: ["ready"] } }, { imagenum: TREE, team: 2 }, true, "never-replaced", "object (no objects pack)"],
    [{}, { imagenum: TREE, team: 2 }, true, "never-replaced", "tree (the objects pack is off)"],
    [{ states: { objects: ["loading"] } }, { imagenum: TREE, team: 2 }, false, "not-loaded", "object"],
    [{ looks: "loading" }, { imagenum: TREE, art: "ghoul" }, false, "not-loaded", "look ghoul (image 501)"],
    [{ looks: "decoding" }, { imagenum: TREE, art: "ghoul" }, false, "decoding", "look ghoul (image 501)"],
    [{ looks: "missing" }, { imagenum: TREE, art: "ghoul", dying: true }, true, "missing-in-pack", "look ghoul (image 501, dying)"],
    [{ looks: "failed" }, { imagenum: TREE, art: "ghoul" }, true, "pack-failed", "look ghoul (image 501)", "the look art ghoul did not load"],
    [{}, { imagenum: TREE, body: { mage: 1 } }, true, "never-replaced", "body"],
    [{}, { imagenum: TREE }, true, "never-replaced", "object"],
  ];
  for (const [setup, billboard, draw, reason, what, failedPack] of cases) {
    const { sprites } = bank();
    if (setup.shrine) sprites.setShrineArt(setup.shrine);
    if (setup.fx) sprites.setSpellFx(setup.fx);
    if (setup.icons) sprites.setIconArt(setup.icons);
    if (setup.natives) sprites.setNatives({ spark: [2, 2, 1, 3] }, {});
    if (setup.props) sprites.setProps(setup.props);
    if (setup.objects) sprites.setObjects(setup.objects);
    if (setup.looks) sprites.setLookArt({ artState: () => setup.looks, look: () => undefined });
    for (const [name, [state, why]] of Object.entries(setup.states ?? {})) sprites.setPackState(name, state, why);
    const want = failedPack ? { draw, reason, what, failedPack } : { draw, reason, what };
    assert.deepEqual(sprites.originalVerdict(billboard), want, JSON.stringify([setup, billboard]));
  }
});

test("a failed pack is reported once, to the console and the error reporter", () => {
  const { sprites, warnings, reports } = bank();
  sprites.setPackState("spellFx", "failed", "pack checksum differs");
  sprites.strict = true;
  for (let i = 0; i < 3; i++) sprites.originalLook({ imagenum: SPARK, fx: { spell: 9, field: "imagenum" } }, 0);
  sprites.originalWall(154, 1, "wall");
  const line = "[art] the spell effects pack did not load (pack checksum differs): nothing is drawn for it until it loads (tried again)";
  assert.deepEqual(warnings, [line]);
  assert.deepEqual(reports, [line]);
  sprites.setPackState("props", "failed", "gone");
  sprites.originalLook({ imagenum: TREE, prop: true }, 0);
  assert.equal(warnings.length, 2);
});

test("spell walls without spell-effect art", () => {
  const cases = [
    [undefined, [], false, false],
    [undefined, ["failed", "x"], true, false],
    ["decoding", [], false, false],
    ["failed", [], true, false],
    ["ready", [], true, false],
    [undefined, [], true, false, true],
  ];
  for (const [coverage, state, lenientDraw, strictDraw, withPack] of cases) {
    const { sprites } = bank();
    if (coverage !== undefined || withPack) sprites.setSpellFx({ wallCoverage: () => coverage });
    if (state.length) sprites.setPackState("spellFx", ...state);
    sprites.audit = new ArtAudit();
    assert.equal(sprites.originalWall(154, 3, "lava"), lenientDraw, `lenient ${coverage} ${state}`);
    sprites.strict = true;
    assert.equal(sprites.originalWall(154, 3, "lava"), strictDraw, `strict ${coverage} ${state}`);
    assert.equal(sprites.audit.list()[0].kind, "wall");
  }
});

test("whether a spell field still needs its legacy image", () => {
  const { sprites } = bank();
  assert.equal(sprites.needsOriginal(7, "imagenum", SPARK), true, "no pack yet");
  sprites.strict = true;
  sprites.setPackState("spellFx", "loading");
  assert.equal(sprites.needsOriginal(7, "imagenum", SPARK), false, "strict, while the pack loads");
  for (const [coverage, needs] of [[undefined, true], ["mismatch", true], ["failed", true], ["ready", false], ["decoding", false]]) {
    sprites.setSpellFx(fxPack(coverage));
    assert.equal(sprites.needsOriginal(7, "imagenum", SPARK), needs, String(coverage));
  }
});

// ------------------------------------------------------------ other looks

test("a skin impact of 6 frames over a sequence of 11 steps shows frame round(step × 5/10)", () => {
  const { sprites } = bank();
  const wanted = [];
  const skins = {
    ready: (art) => art === "frost",
    want: (art) => wanted.push(art),
    count: () => 6,
    frame: (art, part, n) => ({ n, levels: [{ w: 8, h: 8 }] }),
  };
  sprites.setSkinArt(skins);
  assert.equal(sprites.skinLook("ember", "impact", SPARK, 0), undefined);
  assert.deepEqual(wanted, ["ember"]);
  const frames = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14].map((step) => sprites.skinLook("frost", "impact", SPARK, step, 11).frame.n);
  assert.deepEqual(frames, [0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5]);
  assert.deepEqual([7, -1].map((s) => sprites.skinLook("frost", "flight", SPARK, s).frame.n), [1, 5], "flights loop");
  const look = sprites.skinLook("frost", "impact", SPARK, 0);
  assert.deepEqual({ mirrored: look.mirrored, ownColour: look.ownColour, worldW: look.worldW }, { mirrored: false, ownColour: true, worldW: 10 });
  assert.equal(sprites.skinArtSet, skins);
});

test("an HD prop is drawn only when it was made from this legacy image", async () => {
  const packImage = { frames: 2, sheetCols: 2, sheetRows: 1, cellW: 1, cellH: 3, nativeCrc: textureCrc(Uint8Array.from([5, 6, 7, 8, 9, 10])) };
  const props = (image) => ({ image: () => image, frames: () => ["f0", "f1"], frameState: () => "ready" });
  const { sprites } = bank();
  sprites.setProps(props(packImage));
  assert.equal(sprites.propLook(TREE, 0, 1), undefined, "the legacy facts are still loading");
  await sprites.preload(TREE);
  assert.equal(sprites.propLook(TREE, 0, 1).frame, "f1", "the CRC of the legacy frames, column by column");
  const cases = [
    [{ nativeCrc: 1 }, "native art differs (another image of that name)"],
    [{ cellH: 4 }, "cell size differs"],
    [{ frames: 3 }, "frames or sheet differ"],
    [{ sheetRows: 2 }, "frames or sheet differ"],
  ];
  for (const [change, reason] of cases) {
    sprites.setProps(props({ ...packImage, ...change }));
    assert.equal(sprites.propLook(TREE, 0, 1), undefined);
    assert.equal(sprites.propSkipped("TREE"), reason);
    assert.deepEqual(sprites.originalVerdict({ imagenum: TREE, prop: true }), { draw: true, reason: "missing-in-pack", what: `prop (${reason})` });
  }
  // Prop natives stand in for the legacy sheet.
  const { sprites: strictBank, reads } = bank();
  strictBank.noOriginals = true;
  strictBank.setProps(props({ ...packImage, nativeCrc: 77 }));
  strictBank.setNatives({}, { tree: [2, 2, 1, 3, 77] });
  assert.equal(strictBank.propLook(TREE, 0, 0).frame, "f0");
  assert.deepEqual(reads, []);
});

test("an order-coloured object needs its cell width to match", () => {
  const { sprites } = bank();
  const teams = [];
  const objects = (cellW) => ({ image: () => ({ cellW, frames: 2, sheetCols: 2, sheetRows: 1 }), teamFrames: (base, team) => { teams.push(team); return ["a", "b"]; } });
  sprites.setObjects(objects(1));
  const look = sprites.teamLook(TREE, 3, 0, 1);
  assert.deepEqual({ frame: look.frame, ownColour: look.ownColour }, { frame: "b", ownColour: true });
  assert.deepEqual(teams, [3]);
  sprites.setObjects(objects(2));
  assert.equal(sprites.teamLook(TREE, 3, 0, 1), undefined);
});

test("spell-effect looks fall back to the buff icon sheet only when the pack has no role", () => {
  const { sprites } = bank();
  sprites.setNatives({ spark: [2, 2, 1, 3] }, {});
  const asked = [];
  const sheet = { stateOf: () => "ready", fits: () => true, look: (image, cells, view) => { asked.push({ image, cells, view }); return { frame: "icon" }; } };
  sprites.setIconArt(sheet);
  sprites.setSpellFx(fxPack(undefined));
  const look = sprites.fxLook(7, "imagenum", SPARK, 0, 1);
  assert.equal(look.frame, "icon");
  assert.deepEqual(asked[0].cells, { cellW: 1, cellH: 3, cols: 2, rows: 1, frames: 2 });
  assert.equal(asked[0].view.frame, 1);
  sprites.setSpellFx(fxPack(undefined, { role: () => ({}) }));
  assert.equal(sprites.fxLook(7, "imagenum", SPARK, 0, 1), undefined);
  sprites.setSpellFx(fxPack(undefined, { look: () => ({ frame: "pack" }) }));
  assert.deepEqual(sprites.fxLook(7, "imagenum", SPARK, 0, 1), { frame: "pack", colorTable: 4 });
  sprites.setSpellFx({ triggerLook: (spell, step) => ({ frame: `trigger ${spell} ${step}`, colorTable: 9 }) });
  assert.deepEqual(sprites.fxLook(7, "trigger", SPARK, 0, 2), { frame: "trigger 7 2", colorTable: 0 });
  const states = [["loading", undefined, "loading"], ["ready", false, "unfit"], ["ready", true, "ready"], [undefined, true, undefined]];
  for (const [state, fits, want] of states) {
    sprites.setIconArt({ stateOf: () => state, fits: () => fits });
    assert.equal(sprites.iconState(IMAGES.byNumber(SPARK)), want);
  }
});

test("spell walls: ultimate walls, Druid walls drawn in their own colours, ramped walls recoloured once", () => {
  const { sprites } = bank();
  const asked = [];
  const level = { w: 1, h: 2, ox: 0, oy: 0, cw: 1, ch: 2, rgba: Uint32Array.from([0xff0000ff, 0]), inten: Uint8Array.from([9, 0]) };
  const wallFrame = { levels: [level] };
  sprites.setSpellFx({
    ultWall: (key, now, bornAt) => { asked.push([key, now, bornAt]); return { key }; },
    wall: (spell, id) => (spell === 154 ? wallFrame : { spell, id }),
    wallOwnColour: (spell) => spell === 5,
  });
  assert.deepEqual(sprites.fxWall(32518, 1, 10, 2), { key: "bastion-wall" });
  assert.deepEqual(sprites.fxWall(439, 1, 10, 2), { key: "druid-walls-living-wall" });
  assert.deepEqual(sprites.fxWall(32499, 1, 10, 2), { key: "druid-walls-earthen-rampart" });
  assert.deepEqual(sprites.fxWall(5, 3, 10, 2), { spell: 5, id: 3 });
  const ramped = sprites.fxWall(154, 3, 10, 2);
  assert.notEqual(ramped, wallFrame);
  assert.equal(sprites.fxWall(154, 3, 11, 2), ramped, "recoloured once per frame");
  assert.equal(level.rgba[0], 0xff0000ff, "the pack's own frame is left alone");
  assert.equal(ramped.levels[0].rgba[1], 0, "a clear texel stays clear");
  assert.notEqual(ramped.levels[0].rgba[0], 0xff0000ff);
  assert.equal(ramped.levels[0].inten[1], 0);
  for (const [spell, own] of [[431, true], [32497, true], [5, true], [32518, false], [6, false]]) {
    assert.equal(sprites.fxWallOwn(spell, 1), own, `spell ${spell}`);
  }
});

// --------------------------------------------------------------- the audit

test("audit rows: counted per distinct row, drawn first then most seen; the mode from the address or storage", () => {
  const audit = new ArtAudit({ now: () => 5 });
  const row = (reason, drawn, image = 1) => ({ kind: "sprite", image, name: "x", reason, what: "object", drawn });
  audit.record(row("legit", true));
  for (let i = 0; i < 3; i++) audit.record(row("not-loaded", false));
  for (let i = 0; i < 2; i++) audit.record(row("never-replaced", true));
  audit.record(row("never-replaced", true, 2));
  assert.deepEqual(audit.list().map((r) => [r.reason, r.drawn, r.image, r.count]), [
    ["never-replaced", true, 1, 2], ["legit", true, 1, 1], ["never-replaced", true, 2, 1], ["not-loaded", false, 1, 3],
  ]);
  assert.deepEqual(audit.unexpected().map((r) => r.image), [1, 2]);
  audit.list()[0].count = 99;
  assert.equal(audit.list()[0].count, 2, "copies");
  audit.reset();
  assert.deepEqual(audit.list(), []);
  const storage = (items) => ({ getItem: (k) => items[k] ?? null });
  const cases = [
    ["", {}, { enabled: false, lenient: false }],
    ["?artaudit=1", {}, { enabled: true, lenient: false }],
    ["?artaudit=1", { "vq.dev.artstrict": "0" }, { enabled: true, lenient: true }],
    ["", { "vq.dev.artaudit": "1", "vq.dev.artstrict": "0" }, { enabled: true, lenient: true }],
    ["", { "vq.dev.artstrict": "0" }, { enabled: false, lenient: false }],
  ];
  for (const [search, items, want] of cases) assert.deepEqual(artAuditMode({ search, storage: storage(items) }), want);
});

test("the world textures' audit rows: legacy slots drawn, neutral slots not, waiting for the HD pack or missing from it", () => {
  const cases = [
    ["legacy art, no HD pack", { hdPack: null, originalSlots: [{ engineId: 4, bases: ["brick", "brick2"] }], neutralSlots: [] }, [[4, "brick+brick2", "not-loaded", true]]],
    ["legacy art, an HD pack without it", { hdPack: {}, originalSlots: [{ engineId: 4, bases: ["brick"] }], neutralSlots: [] }, [[4, "brick", "missing-in-pack", true]]],
    ["neutral, no HD pack", { hdPack: null, originalSlots: [], neutralSlots: [{ engineId: 7, bases: ["moss"] }] }, [[7, "moss", "not-loaded", false]]],
    ["every slot replaced", { hdPack: {}, originalSlots: [], neutralSlots: [] }, []],
  ];
  for (const [name, bank, want] of cases) {
    const audit = new ArtAudit({ now: () => 1 });
    audit.recordWorldTextures(bank);
    assert.deepEqual(audit.list().map((r) => [r.image, r.name, r.reason, r.drawn]), want, name);
    assert.ok(audit.list().every((r) => r.kind === "wall" && r.what === "world texture"), name);
  }
});
