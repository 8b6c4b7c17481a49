import { test } from "node:test";
import assert from "node:assert/strict";

import { iniInt, iniNumbers, parseIni } from "../../../../../web/engine/src/data/ini.js";

test("parseIni reads sections and keys, skipping comments, blanks and stray lines", () => {
  const text = [
    "stray = before any section",
    "[Image12] : the big oak",
    "Name = Foo.Cim ; note",
    "  WBits=6",
    "",
    "; a whole comment line",
    "no equals sign here",
    "=no key",
    "path = a=b",
    "[ Second ]\r",
    "Key =  spaced value  \r",
  ].join("\n");
  const { sections, order } = parseIni(text);
  assert.deepEqual(order, ["Image12", "Second"]);
  assert.deepEqual({ ...sections.Image12 }, { name: "Foo.Cim", wbits: "6", path: "a=b" });
  assert.deepEqual({ ...sections.Second }, { key: "spaced value" });
});

test("a repeated section starts afresh and is listed again", () => {
  const { sections, order } = parseIni("[a]\nx=1\ny=2\n[b]\n[a]\nx=3\n");
  assert.deepEqual(order, ["a", "b", "a"]);
  assert.deepEqual({ ...sections.a }, { x: "3" });
});

test("names from the file stay ordinary entries", () => {
  const { sections } = parseIni("[__proto__]\nconstructor=1\n__proto__=2\n[toString]\n");
  assert.equal(sections.__proto__.constructor, "1");
  assert.equal(sections.__proto__.__proto__, "2");
  assert.deepEqual(Object.keys(sections), ["__proto__", "toString"]);
  assert.equal({}.constructor, Object);
});

test("iniInt reads the leading integer, else the default", () => {
  const section = { a: "42", b: "-7 units", c: "x9", d: "", e: "3.9", f: "+5" };
  const cases = [
    ["a", 0, 42],
    ["b", 0, -7],
    ["c", 11, 11],
    ["d", 1, 1],
    ["e", 0, 3],
    ["f", 0, 5],
    ["missing", -1, -1],
  ];
  for (const [key, fallback, expected] of cases) assert.equal(iniInt(section, key, fallback), expected, key);
  assert.equal(iniInt(undefined, "a"), 0);
});

test("iniNumbers splits at whitespace and commas and drops what is not a number", () => {
  assert.deepEqual(iniNumbers({ s: "1, 2  3,x" }, "s"), [1, 2, 3]);
  assert.deepEqual(iniNumbers({ s: "12,40 , q,1000,,-3" }, "s"), [12, 40, 1000, -3]);
  assert.deepEqual(iniNumbers({ s: "" }, "s"), []);
  assert.deepEqual(iniNumbers({}, "s"), []);
});
