import { test } from "node:test";
import assert from "node:assert/strict";

import { ObjectList } from "../../../../../web/engine/src/world/objectList.js";
import { buildObjectsDat } from "../fixtures/objects.js";
import { fuzz } from "../fixtures/fuzz.js";

const TORCH = {
  slot: 0,
  imagenum: 12,
  thingClass: 4,
  frameMs: 100,
  radius: 9,
  height: 64,
  soundFrame: 2,
  effectSound: 31,
  lightPattern: 3,
  maxFlicker: 5,
  lightRadius: 80,
  effectPeriodMs: 250,
  ambientSound: 7,
  soundRange: 512,
  flickerRate: 60,
  flickerAmount: 20,
  name: "Torch \t ",
};

test("reads each record's fields by slot and type", () => {
  const list = new ObjectList(buildObjectsDat({ records: [TORCH, { slot: 120, imagenum: 5, name: "Pedestal" }] }));
  assert.deepEqual(
    list.defs.map((d) => [d.slot, d.type]),
    [
      [0, 1],
      [120, 121],
    ],
  );
  const { name, ...fields } = TORCH;
  assert.deepEqual(list.byType(1), { ...fields, type: 1, name: "Torch" });
  assert.equal(list.byType(121).name, "Pedestal");
  assert.equal(list.byType(2), undefined);
});

test("the name stops at the first zero byte", () => {
  const list = new ObjectList(buildObjectsDat({ records: [{ slot: 2, name: "Ab\0cd" }] }));
  assert.equal(list.byType(3).name, "Ab");
});

test("empty records are skipped: all zero, or zero with a name of spaces", () => {
  const list = new ObjectList(buildObjectsDat({ records: [{ slot: 3, id: 0, name: "    " }, { slot: 4, name: "x" }] }));
  assert.deepEqual(list.defs.map((d) => d.slot), [4]);
});

test("both file sizes are accepted; the padding must be zero", () => {
  assert.equal(new ObjectList(buildObjectsDat({ records: [TORCH], padded: false })).defs.length, 1);
  assert.throws(() => new ObjectList(buildObjectsDat({ trailing: [[25, 1]] })), {
    message: "non-zero trailing bytes in OBJECTS.DAT",
  });
});

test("a wrong id fails below slot 99 and only skips the record from slot 99 on", () => {
  assert.throws(() => new ObjectList(buildObjectsDat({ records: [{ slot: 5, id: 9 }] })), { message: "olist slot 5 has id 9" });
  const list = new ObjectList(buildObjectsDat({ records: [{ slot: 120, id: 9 }, { slot: 99, id: 100 }] }));
  assert.deepEqual(list.defs.map((d) => d.slot), [99]);
});

test("any other length is refused", () => {
  for (const length of [0, 16123, 16151]) {
    assert.throws(() => new ObjectList(new Uint8Array(length)), {
      message: `OBJECTS.DAT is ${length} bytes, expected 16150 or 16124`,
    });
  }
});

test("fuzz: mutated files give a list or one of the reader's errors", () => {
  const readable = fuzz({
    seed: 0x0b1,
    rounds: 300,
    base: buildObjectsDat({ records: [TORCH, { slot: 98, name: "Last lit" }] }),
    headerSize: 232,
    read: (bytes) => new ObjectList(bytes),
    clear: (message) => /^(OBJECTS\.DAT is \d+ bytes|olist slot \d+ has id -?\d+$|non-zero trailing bytes in OBJECTS\.DAT$)/.test(message),
  });
  assert.ok(readable > 0);
});
