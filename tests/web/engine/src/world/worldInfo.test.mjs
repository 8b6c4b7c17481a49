import { test } from "node:test";
import assert from "node:assert/strict";

import { cellLocation, readWorld } from "../../../../../web/engine/src/world/worldInfo.js";

const WORLD = `
[noteam]
starta = 90
[sable]
StartA = 180 ; facing +y
[vert]
raise = 4
[earthblooddefs]
numearthblood = 3
[earthblood2]
power = 7
[earthblood0]
[earthBlood1]
power = 9
[shrine1]
power = 5
alignment = Sable
bias = 40
[Shrine2]
power = 1
[shrine0]
[props]
solid = 12, 40 , x, 1000
nonsolid = -1 999
`;

test("readWorld: teams, pools, shrines and prop overrides", () => {
  const world = readWorld(WORLD);
  assert.deepEqual(world.teams, { noteam: { startA: 90 }, sable: { startA: 180 }, vert: { startA: -1 } });
  assert.equal(world.declaredPools, 3);
  assert.deepEqual(world.pools, [
    { index: 0, power: 0 },
    { index: 2, power: 7 },
  ]);
  assert.deepEqual(world.shrines, [
    { index: 0, power: 0, alignment: "", bias: 0 },
    { index: 1, power: 5, alignment: "sable", bias: 40 },
  ]);
  assert.deepEqual(world.props, { solid: [12, 40], nonsolid: [999] });
});

test("readWorld of an empty text, and a props section without numbers", () => {
  assert.deepEqual(readWorld(""), { teams: {}, declaredPools: 0, pools: [], shrines: [], props: null });
  assert.equal(readWorld("[props]\nsolid = x\n").props, null);
});

test("cellLocation names what a cell belongs to", () => {
  const cases = [
    [0, { kind: "none", id: 0 }],
    [119, { kind: "other", id: 119 }],
    [120, { kind: "pool", id: 0 }],
    [149, { kind: "pool", id: 29 }],
    [150, { kind: "shrine", id: 0 }],
    [179, { kind: "shrine", id: 29 }],
    [180, { kind: "other", id: 180 }],
    [210, { kind: "elysium", id: 210 }],
    [0x10000 + 125, { kind: "pool", id: 5 }],
    [-1, { kind: "other", id: 65535 }],
  ];
  for (const [code, location] of cases) assert.deepEqual(cellLocation(code), location, String(code));
});
