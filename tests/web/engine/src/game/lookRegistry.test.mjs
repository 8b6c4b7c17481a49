// The look registry: validation of the looks list against the fixed looks,
// lookups, season-rank rewards, size factors and access texts.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  LookRegistry, lookRegistry, lookSizeFactor, lookAccessText, isRgbaLookArt, baseLookOf, lookModelOfWire,
} from "../../../../../web/engine/src/game/lookRegistry.js";

const entry = (id, wire, extra = {}) => ({ id, name: `Look ${id}`, model: 1, wire, female: false, ...extra });

test("the registry holds base looks, accepted entries, test looks and non-player looks in that order", () => {
  const reg = new LookRegistry([entry("a-look", 30)]);
  const ids = reg.looks.map((l) => l.id);
  assert.deepEqual(ids.slice(0, 8), ["ash", "birch", "cedar", "elm", "fir", "hazel", "oak", "yew"]);
  assert.equal(ids[8], "a-look");
  assert.deepEqual(ids.slice(9, 11), ["test-look", "test-look-may"]);
  assert.equal(ids[11], "chaos-goblin");
  assert.equal(ids.at(-1), "monster-pilgrim-musketeer");
  assert.deepEqual(reg.byId("oak").access, { kind: "restricted" });
  assert.deepEqual(reg.byId("ash").access, { kind: "base" });
  assert.equal(reg.byWire(245).id, "monster-ghoul");
  assert.equal(reg.byId(undefined), undefined);
  assert.equal(reg.byWire(undefined), undefined);
});

test("looks-list entries that break a rule are left out and reserve nothing", () => {
  const cases = [
    ["reusing a base look's wire", entry("reuser", 5), "reuser", 40],
    ["a taken id", entry("ash", 40), "ash-again", 41],
    ["an id in upper case", entry("Shiny", 40), "shiny", 40],
    ["a blank name", entry("blank", 40, { name: "   " }), "blank", 40],
    ["a name of 25 characters", entry("long", 40, { name: "n".repeat(25) }), "long", 40],
    ["a name with a tab", entry("tabbed", 40, { name: "a\tb" }), "tabbed", 40],
    ["model 8", entry("m8", 40, { model: 8 }), "m8", 40],
    ["wire 8", entry("w8", 8), "w8", 40],
    ["wire 250", entry("w250", 250), "w250", 40],
    ["an art that is no key", entry("artless", 40, { art: "Art Key" }), "artless", 40],
    ["rank 3 without a season", entry("r3", 40, { unlock: "r3", rank: 3 }), "r3", 40],
    ["rank 51", entry("r51", 40, { unlock: "r51", rank: 51, season: 1 }), "r51", 40],
    ["a season without a rank", entry("s1", 40, { unlock: "s1", season: 1 }), "s1", 40],
    ["admin with an unlock", entry("adm", 40, { admin: true, unlock: "adm" }), "adm", 40],
    ["rgba without art", entry("rgb", 40, { rgba: true }), "rgb", 40],
    ["bots not a boolean", entry("bot", 40, { bots: "no" }), "bot", 40],
    ["no female flag", { id: "nof", name: "No flag", model: 1, wire: 40 }, "nof", 40],
  ];
  for (const [name, bad, laterId, laterWire] of cases) {
    const reg = new LookRegistry([bad, entry(laterId, laterWire, { name: "Later" })]);
    const later = reg.byId(laterId);
    assert.equal(later?.wire, laterWire, `${name}: the later entry takes its place`);
    assert.equal(reg.looks.some((l) => l.name === bad.name.trim()), false, `${name}: left out`);
  }
});

test("an accepted entry keeps its trimmed name, access, ranking and flags", () => {
  const reg = new LookRegistry([
    entry("ranked", 40, { name: "  Ranked  ", art: "ranked-art", unlock: "key-r", rank: 3, season: 2, rgba: true, female: true }),
    entry("admin-look", 41, { admin: true, art: "admin-art" }),
    entry("plain", 42, { bots: false }),
  ]);
  assert.deepEqual({ ...reg.byId("ranked") }, {
    id: "ranked", name: "Ranked", model: 1, wire: 40, art: "ranked-art", access: { kind: "unlock", key: "key-r" },
    rank: 3, season: 2, rgba: true, female: true,
  });
  assert.equal(reg.byId("admin-look").bots, false, "an admin-only look is never worn by bots");
  assert.deepEqual(reg.byId("admin-look").access, { kind: "admin" });
  assert.equal(reg.byId("plain").bots, false);
  assert.equal(reg.isRgbaArt("ranked-art"), true);
  assert.equal(reg.isRgbaArt("admin-art"), false);
  assert.equal(reg.isRgbaArt("ghoul"), true, "the ghoul monster's look is full-colour");
  assert.equal(reg.isRgbaArt(undefined), false);
});

test("the look a character wears, and its wire", () => {
  const reg = new LookRegistry([entry("worn", 40)]);
  const cases = [
    [{ look: "worn", model: 3 }, "worn", 40],
    [{ look: "gone", model: 3 }, "elm", 4],
    [{ model: 0 }, "ash", 1],
    [{ model: 8 }, undefined, 0],
    [{ model: 1.5 }, undefined, 0],
    [{}, undefined, 0],
    [undefined, undefined, 0],
  ];
  for (const [character, id, wire] of cases) {
    assert.equal(reg.of(character)?.id, id, JSON.stringify(character));
    assert.equal(reg.wireOf(character), wire, JSON.stringify(character));
  }
  assert.equal(baseLookOf(6).id, "oak");
  assert.equal(baseLookOf(8), undefined);
  assert.equal(lookModelOfWire(246), 3);
});

test("season-rank rewards come from ranked looks and from the rank list", () => {
  const reg = new LookRegistry([
    entry("early", 40, { unlock: "early-key", rank: 2, season: 5 }),
    entry("late", 41, { unlock: "late-key", rank: 7, season: 5 }),
    entry("other", 42, { unlock: "other-key", rank: 1, season: 6 }),
    entry("twin", 43, { unlock: "early-key", rank: 2, season: 5 }),
  ]);
  const ranks = [{}, { look: "early-key", season: 5 }, { look: "listed-key", season: 5 }, { look: "late-key", season: 6 }];
  assert.deepEqual([...reg.rankRewards(ranks, 5)], [[2, ["early-key"]], [7, ["late-key"]], [3, ["listed-key"]]]);
  assert.deepEqual([...reg.rankRewards(ranks, 6)], [[1, ["other-key"]], [4, ["late-key"]]]);
  assert.deepEqual([...reg.rankRewards(ranks, undefined)], []);
  assert.deepEqual(reg.keysUpTo(ranks, 3, 5).sort(), ["early-key", "listed-key"]);
  assert.equal(reg.rankOfLook(reg.byId("late"), ranks, 6), 4);
  assert.equal(reg.rankOfLook(reg.byId("late"), ranks, 5), 7);
  assert.equal(reg.rankOfLook(reg.byId("ash"), ranks, 5), 0, "not an unlock look");
  assert.equal(reg.rankOfLook(reg.byId("other"), ranks, 5), 0);
  assert.deepEqual(reg.rewardSeasons(reg.byId("late"), ranks), [5, 6]);
  assert.deepEqual(reg.rewardSeasons(reg.byId("ash"), ranks), []);
  assert.deepEqual(reg.byKey("early-key").map((l) => l.id), ["early", "twin"]);
  assert.ok(reg.unlockables().every((l) => l.access.kind === "unlock"));
  assert.ok(reg.unlockables().some((l) => l.id === "test-look"));
});

test("size factors and access texts", () => {
  assert.equal(lookSizeFactor("heartwood-colossus"), 2.2);
  assert.equal(lookSizeFactor("jack-o-lantern"), 0.88);
  for (const art of ["not-listed", undefined, "constructor", "__proto__"]) assert.equal(lookSizeFactor(art), 1, String(art));
  const cases = [
    [lookRegistry.byId("oak"), undefined, "Game masters only"],
    [lookRegistry.byId("ash"), 3, ""],
    [{ access: { kind: "admin" } }, undefined, ""],
    [lookRegistry.byId("test-look"), 4, "Unlocked at season rank 4"],
    [lookRegistry.byId("test-look"), 0, "A reward: not unlocked yet"],
  ];
  for (const [look, rank, text] of cases) assert.equal(lookAccessText(look, rank), text);
  assert.equal(isRgbaLookArt("spirit-wolf"), true);
});
